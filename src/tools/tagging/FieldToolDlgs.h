#pragma once
// The field tools' dialogs over a list of the library's editable fields with check boxes:
// CFindReplaceFieldsDlg ("Find & Replace") replaces a text in the checked fields, with or
// without matching case, and counts the replacements; CCleanPropertiesDlg ("Clean File
// Properties") tidies them (underscores, spacing, trimming, capitalization, a leading "The").
// Each remembers its choices in the settings; the library tools run them and apply them to
// every selected file.
// Thread: the UI thread.

#include "core/TextCleanup.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kFindReplaceFieldsDlgId = 538;
inline constexpr UINT kCleanPropertiesDlgId = 7053;
inline constexpr int kFieldToolListId = 1209;
inline constexpr int kFieldToolSelectAllId = 1455;
inline constexpr int kFieldToolSelectNoneId = 1454;
inline constexpr int kFieldToolHelpId = 9;
inline constexpr int kFieldToolHelpTopic = 20;
inline constexpr int kFindWhatId = 1631;
inline constexpr int kReplaceWithId = 1632;
inline constexpr int kMatchCaseId = 1630;
inline constexpr int kCleanUnderscoresId = 1055;
inline constexpr int kCleanCapitalizationId = 1056;
inline constexpr int kCleanWhiteSpacesId = 1057;
inline constexpr int kCleanSingleSpaceId = 1058;
inline constexpr int kCleanMoveArticlesId = 1059;
inline constexpr int kCleanCaseStyleId = 1540;

// The fields both dialogs offer: edit kinds 0, 2, 4 and 5; "Filename" (and for cleaning its
// two parts) only when allowed; cleaning never offers "File Type" or "Media Type".
CWStringArray GetFieldToolFields(HVDB* pDatabase, bool bCleaning, bool bAllowFilename);

// The shared part: the field list, its buttons and the checked fields.
class CFieldChoiceDlg : public CDialog {
public:
    CFieldChoiceDlg(UINT nTemplateId, HVDB* pDatabase, bool bCleaning, bool bAllowFilename, CWnd* pParentWnd);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The list rows: the fields' names (each row shows its translated display name).
    const CWStringArray& GetRowFields() const { return m_aRowFields; }
    bool IsRowChecked(int nRow) const;
    void SetRowChecked(int nRow, bool bChecked);
    // The chosen fields after OK.
    const CWStringArray& GetChosenFields() const { return m_aChosen; }

protected:
    // Which rows start checked, from the stored names.
    virtual bool IsCheckedAtStart(const CWString& strField, const CWStringArray& aStored) const = 0;
    virtual CWString GetFieldsSetting() const = 0;
    // The checked rows' fields into m_aChosen; false, with the message shown, when there are none.
    bool CollectChosenFields();
    void StoreChosenFields();

    HVDB* m_pDatabase;
    CWStringArray m_aRowFields;
    CWStringArray m_aChosen;
};

class CFindReplaceFieldsDlg final : public CFieldChoiceDlg {
public:
    CFindReplaceFieldsDlg(HVDB* pDatabase, bool bAllowFilename, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Replaces the find text in one value; the number of replacements. Without match case the
    // value and the text are compared in lower case and the rest of the value keeps its case.
    static int ReplaceInText(CWString& strValue, const CWString& strFind, const CWString& strReplace, bool bMatchCase);
    // The chosen fields of one file; the count goes into the total.
    void ApplyToFile(CMediaFile* pFile);
    void ShowResult() const;

    const CWString& GetFindText() const { return m_strFind; }
    const CWString& GetReplaceText() const { return m_strReplace; }
    int GetReplaceCount() const { return m_nReplaceCount; }

private:
    bool IsCheckedAtStart(const CWString& strField, const CWStringArray& aStored) const override;
    CWString GetFieldsSetting() const override { return u"Find And Replace - Fields"; }

    CWString m_strFind;
    CWString m_strReplace;
    bool m_bMatchCase = false;
    int m_nReplaceCount = 0;
};

class CCleanPropertiesDlg final : public CFieldChoiceDlg {
public:
    CCleanPropertiesDlg(HVDB* pDatabase, bool bAllowFilename, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Cleans one value of the field: the extension of "Filename" and "Filename (name)" is kept
    // aside, in lower case, and put back after the cleaned name.
    static CWString CleanFieldValue(const CWString& strField, const CWString& strValue,
                                    const SCleanUpNameOptions& options);
    void ApplyToFile(CMediaFile* pFile);
    const SCleanUpNameOptions& GetOptions() const { return m_options; }

private:
    bool IsCheckedAtStart(const CWString& strField, const CWStringArray& aStored) const override;
    CWString GetFieldsSetting() const override { return u"Clean Properties - Fields"; }

    SCleanUpNameOptions m_options;
};

// Start-up: Library Tools > "Find & Replace..." and "Clean File Properties..." open these.
void InstallFieldToolDialogs();
