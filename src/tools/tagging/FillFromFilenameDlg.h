#pragma once
// CFillFromFilenameDlg ("Fill Properties From Filename"): the folder and file-name templates in
// keyword boxes with their remembered presets, each turned on by its check box. OK keeps the
// two boxes' texts as presets and the two flags in the settings; GetTemplate then gives the
// whole template. The library tool "Fill Properties From Filename..." runs it.
// Thread: the UI thread.

#include "platform/afx/Dialog.h"
#include "tools/tagging/FillFromFilename.h"
#include "ui/main/editors/KeywordPresets.h"

inline constexpr UINT kFillFromFilenameDlgId = 7051;
inline constexpr int kFillUseDirectoryId = 1055;
inline constexpr int kFillDirectoryId = 1004;
inline constexpr int kFillUseFilenameId = 1056;
inline constexpr int kFillFilenameId = 1029;

class CFillFromFilenameDlg : public CDialog {
public:
    explicit CFillFromFilenameDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnOK() override;

    // The directory rule with one trailing "\" followed by the file-name rule; a rule that is
    // off is left out.
    CWString GetTemplate() const;
    CKeywordWnd& GetDirectoryBox() { return m_directory; }
    CKeywordWnd& GetFilenameBox() { return m_filename; }

private:
    void EnableBoxes();

    CKeywordWnd m_directory;
    CKeywordWnd m_filename;
    bool m_bUseDirectoryRule = true;
    bool m_bUseFilenameRule = true;
    CWString m_strDirectoryRule;
    CWString m_strFilenameRule;
};

// Start-up: Library Tools > "Fill Properties From Filename..." opens this dialog.
void InstallFillFromFilenameDialog();
