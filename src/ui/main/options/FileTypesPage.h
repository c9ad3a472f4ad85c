#pragma once
// The "File Types" page of the Options dialog: every file type the program knows, grouped, with
// its association and playback method, and a pane that sets those for the selected types.
//
// The page edits copies of the file-type settings array's types: the array's own objects, which
// playback reads, change only on OK (the page hands every copy back, then saves and applies);
// Cancel leaves them as they were.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/framework/lists/ListCtrl.h"
#include "ui/main/options/FileTypeSettingsWnd.h"
#include "ui/main/options/OptionsPage.h"

class CFileTypeSettingsArray;

inline constexpr int kFileTypesHelpTopic = 25;

// The grouped list: one bold group row per group, one row per type under it.
class CFileTypeListCtrl : public VXListCtrl {
public:
    const char* GetTypeName() const override { return "CFileTypeListCtrl"; }

    bool Create(const VXWndRef& refParent);
    // Lists the types in their order under the group of each (groups in the order of their
    // first type).
    void Fill(const std::vector<CFileTypeSettings*>& aTypes);
    // The types of the selected rows in list order; group rows are skipped.
    std::vector<CFileTypeSettings*> GetSelectedTypes() const;
    // The row of a type; null when it is not listed.
    VXViewItem* FindTypeRow(const CFileTypeSettings* pType) const;
    // The text a cell of a type row shows.
    static CWString GetCellText(const CFileTypeSettings* pType, int nColumn);
    void RedrawCells();

    std::function<void()> onSelectionChanged;

    int FillCellInfo(VXListCellInfo& info) override;
    int OnSelectionChanged() override;
};

class CFileTypesWnd : public VXContainerWnd {
public:
    explicit CFileTypesWnd(std::vector<CFileTypeSettings*> aTypes);
    ~CFileTypesWnd() override;
    const char* GetTypeName() const override { return "CFileTypesWnd"; }

    bool Create(const VXWndRef& refParent);
    CFileTypeListCtrl& GetList() { return *m_spList; }
    CFileTypeSettingsWnd& GetPane() { return *m_spPane; }
    // The types in list order, as OK hands them back.
    const std::vector<CFileTypeSettings*>& GetTypes() const { return m_aTypes; }
    void SelectAll();
    void SelectNone();

    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;

protected:
    void OnDestroy() override;

private:
    std::vector<CFileTypeSettings*> m_aTypes;
    VXWndPtr<CFileTypeListCtrl> m_spList;
    VXWndPtr<CFileTypeSettingsWnd> m_spPane;
    VXWndRef m_refSelectAll;
    VXWndRef m_refSelectNone;
    VXWndRef m_refResetAssociations;
    VXWndRef m_refResetMethods;
};

class CPropertiesFileTypesDlg : public CPropertiesPageWnd {
public:
    // The types of that array (null: the program's), copied for editing.
    explicit CPropertiesFileTypesDlg(CFileTypeSettingsArray* pArray = nullptr);
    ~CPropertiesFileTypesDlg() override;
    const char* GetTypeName() const override { return "CPropertiesFileTypesDlg"; }

    void OnInitialize() override;
    void LayoutChildren(VXLayoutRect& area) override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;

    CFileTypesWnd* GetTypesWnd() const { return m_spTypes.get(); }

protected:
    void OnDestroy() override;

private:
    CFileTypeSettingsArray* m_pArray;
    std::vector<std::unique_ptr<CFileTypeSettings>> m_aCopies;
    VXWndPtr<CFileTypesWnd> m_spTypes;
};
