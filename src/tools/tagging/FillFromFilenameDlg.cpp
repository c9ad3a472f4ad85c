/*
 * Lets the user choose a directory rule and a file-name rule, and turns them into one template for
 * filling fields from paths. The check boxes are the source of the two flags, which in turn enable
 * the keyword boxes and decide which rules enter the template. OK copies the texts and flags into
 * members before the window closes, so the template can be built afterwards. A small adapter keeps
 * that template and applies it to each record it is given, and an install function registers the
 * adapter with the library tools.
 */
#include "tools/tagging/FillFromFilenameDlg.h"

#include <memory>
#include <utility>

#include "platform/controls/Button.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "tools/library/LibraryToolDialogs.h"

namespace {

// A missing control reads as unchecked.
bool IsBoxChecked(const CWnd& dialog, int nId)
{
    const CWnd* pBox = dialog.GetDlgItem(nId);
    return pBox && pBox->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetBoxChecked(const CWnd& dialog, int nId, bool bChecked)
{
    if (CWnd* pBox = dialog.GetDlgItem(nId))
        pBox->SendMessage(BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// These texts are the keys of the saved values; changing one makes existing choices fall back to
// the defaults.
constexpr char16_t kFillUseFilenameSetting[] = u"Fill From Filename - Use Filename Rule";
constexpr char16_t kFillUseDirectorySetting[] = u"Fill From Filename - Use Directory Rule";
constexpr char16_t kFillFilenamePresets[] = u"[Artist] - [Name]|[Artist] - [Album] - [Name]|"
                                            u"[Artist] - [Album] - [Track #] - [Name]|[Artist] - [Track #] - [Name]";
// The "/" here works as well as "\", because the template is split at both.
constexpr char16_t kFillDirectoryPresets[] = u"[Artist]/[Album]|[Artist] - [Album]|[Genre]/[Artist]/[Album]";
// Suggestions only: a template may name other fields too, since names are looked up in the
// library's field list when it is applied.
constexpr char16_t kFillKeywords[] = u"[Name]|[Artist]|[Album]|[Track #]|[Genre]|[Date (year)]|[Comment]|[Rating]";

// The dialog behind the library tool's interface.
class CFillFromFilenameRun final : public IFillFromFilenameDialog {
public:
    // The dialog lives only for this call, so its template is copied out for the later ApplyFill
    // calls. Cancel leaves the earlier template as it was.
    bool DoModal(HWND hOwner) override
    {
        CFillFromFilenameDlg dialog(CWnd::FromHandle(hOwner));
        if (dialog.DoModal() != IDOK)
            return false;
        m_strTemplate = dialog.GetTemplate();
        return true;
    }
    void ApplyFill(const CWString& strFilename, CMediaFile* pRecord) override
    {
        FillFieldsFromFilename(strFilename, pRecord, m_strTemplate);
    }

private:
    CWString m_strTemplate;
};

} // namespace

CFillFromFilenameDlg::CFillFromFilenameDlg(CWnd* pParentWnd) : CDialog(kFillFromFilenameDlgId, pParentWnd)
{
}

BOOL CFillFromFilenameDlg::OnInitDialog()
{
    // The base call comes first because the code below needs the child controls.
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {kFillUseDirectoryId, kFillUseFilenameId, IDOK, IDCANCEL, 9})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    (void)m_filename.Initialize(m_hWnd, kFillFilenameId, kFillFilenamePresets, kFillKeywords, u"FFF Template Filename",
                                false, false);
    (void)m_directory.Initialize(m_hWnd, kFillDirectoryId, kFillDirectoryPresets, kFillKeywords,
                                 u"FFF Template Directory", false, false);
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName);
    // With nothing saved, only the file-name rule is on; these values replace the members' initial
    // ones.
    m_bUseFilenameRule = key.ReadInt(kFillUseFilenameSetting, 1) != 0;
    m_bUseDirectoryRule = key.ReadInt(kFillUseDirectorySetting, 0) != 0;
    SetBoxChecked(*this, kFillUseFilenameId, m_bUseFilenameRule);
    SetBoxChecked(*this, kFillUseDirectoryId, m_bUseDirectoryRule);
    // Has to follow both the keyword boxes' set-up and the setting of the check boxes: it reads
    // the flags back from the check boxes and enables the windows created above.
    EnableBoxes();
    return TRUE;
}

BOOL CFillFromFilenameDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && (nID == kFillUseDirectoryId || nID == kFillUseFilenameId)) {
        EnableBoxes();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

// Brings the flags in line with the check boxes, then greys or enables each rule's box. The box
// and its edit control are separate windows, so each is switched if it exists.
void CFillFromFilenameDlg::EnableBoxes()
{
    m_bUseDirectoryRule = IsBoxChecked(*this, kFillUseDirectoryId);
    m_bUseFilenameRule = IsBoxChecked(*this, kFillUseFilenameId);
    for (const auto& [pBox, bOn] : {std::pair{&m_directory, m_bUseDirectoryRule}, {&m_filename, m_bUseFilenameRule}}) {
        if (pBox->GetHwnd())
            ::EnableWindow(pBox->GetHwnd(), bOn ? TRUE : FALSE);
        if (pBox->GetEdit())
            ::EnableWindow(pBox->GetEdit(), bOn ? TRUE : FALSE);
    }
}

void CFillFromFilenameDlg::OnOK()
{
    // Refreshes the flags, so that what is saved and what GetTemplate uses match the check boxes
    // at this moment.
    EnableBoxes();
    m_directory.SavePresets();
    m_filename.SavePresets();
    // Copied while the controls still exist; GetTemplate is called after DoModal has returned.
    m_strDirectoryRule = m_directory.GetText();
    m_strFilenameRule = m_filename.GetText();
    CSettingsKey key;
    // If the key can't be opened, the choice is not remembered but still applies to this run.
    if (key.Open(kPreferencesKeyName, kSettingsCreate)) {
        (void)key.WriteInt(kFillUseFilenameSetting, m_bUseFilenameRule ? 1 : 0);
        (void)key.WriteInt(kFillUseDirectorySetting, m_bUseDirectoryRule ? 1 : 0);
        (void)key.Flush();
    }
    EndDialog(IDOK);
}

// "[Artist]/[Album]" and "[Name]" give "[Artist]/[Album]\[Name]". With the file-name rule off, the
// trailing "\" remains and stands for an empty file-name part, so "[Album]" still meets the folder
// and not the file name. Both rules off give an empty template, which changes nothing.
CWString CFillFromFilenameDlg::GetTemplate() const
{
    CWString strTemplate;
    if (m_bUseDirectoryRule) {
        strTemplate = m_strDirectoryRule;
        strTemplate.EnsureTrailingBackslash();
    }
    if (m_bUseFilenameRule)
        strTemplate += m_strFilenameRule;
    return strTemplate;
}

void InstallFillFromFilenameDialog()
{
    // The whole set is read, one entry replaced and the set written back, so the other tools'
    // dialogs stay registered.
    SLibraryToolDialogs dialogs = GetLibraryToolDialogs();
    dialogs.fnFillFromFilename = []() -> std::unique_ptr<IFillFromFilenameDialog> {
        return std::make_unique<CFillFromFilenameRun>();
    };
    SetLibraryToolDialogs(std::move(dialogs));
}
