/*
 * Edits the library's global filter through two views of one value: a combo of presets and a
 * search box that holds the text to be stored. Picking a preset writes its search into the box,
 * and a timer carries typed changes back to the combo. The box is therefore the source of truth,
 * and OK reads only it and the check box. ShowAccessControl asks for the password before it opens
 * the dialog.
 */
#include "dialogs/access/AccessControlDlg.h"

#include "dialogs/access/PasswordDlg.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/commands/GeneralCommandServices.h"

namespace {

constexpr UINT_PTR kAlignTimer = 1;

CWString CustomText()
{
    return Translate(u"(Custom)");
}

// A missing control counts as not checked.
bool IsChecked(const CWnd& dialog, int nId)
{
    const CWnd* pButton = dialog.GetDlgItem(nId);
    return pButton && pButton->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

} // namespace

// The presets are translated once here and kept, because OnPresetChanged finds a preset again by
// comparing its display text with the text in the combo.
CAccessControlDlg::CAccessControlDlg(HVDB* pDatabase, CWnd* pParent)
    : CDialog(kAccessControlDlgId, pParent), m_pDatabase(pDatabase), m_aPresets(GetPresets())
{
}

// Only the display texts are translated. The searches are compared as whole strings with the
// stored filter, so changing the spelling of one makes a filter stored with the old spelling show
// up as custom.
std::vector<std::pair<CWString, CWString>> CAccessControlDlg::GetPresets()
{
    return {{Translate(u"Prevent access to ratings: R, NC-17, Adult"), u"-[Access Rating]=[R],[NC-17],[Adult]"},
            {Translate(u"Prevent access to ratings: PG-13, R, NC-17, Adult"),
             u"-[Access Rating]=[PG-13],[R],[NC-17],[Adult]"}};
}

BOOL CAccessControlDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kAccessControlEnable, kAccessControlChangePassword, IDOK, IDCANCEL});
    // The two reads serve different controls: the first only decides the check box, the second
    // supplies the text. A stored filter can thus be shown while the box is clear.
    const CWString strEnabled = m_pDatabase ? m_pDatabase->GetGlobalFilter(true) : CWString();
    const CWString strCurrent = m_pDatabase ? m_pDatabase->GetGlobalFilter(false) : CWString();
    GetDlgItem(kAccessControlEnable)->SendMessage(BM_SETCHECK, strEnabled.IsNotEmpty() ? BST_CHECKED : BST_UNCHECKED);

    CWnd* pCombo = GetDlgItem(kAccessControlPresets);
    bool bSelected = false;
    for (const auto& [strText, strSearch] : m_aPresets) {
        // The returned index is used rather than a loop count, since a sorted combo may insert the
        // text at another position.
        const LRESULT nIndex = pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
        if (strSearch == strCurrent) {
            (void)pCombo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nIndex));
            bSelected = true;
        }
    }

    // The search box takes over the placeholder's rectangle, which Windows gives in screen
    // coordinates and the child window needs in client coordinates.
    RECT rcPlace{};
    GetDlgItem(kAccessControlPlaceholder)->GetWindowRect(&rcPlace);
    ScreenToClient(&rcPlace);
    (void)m_searchBox.CreateEx(WS_EX_CLIENTEDGE, u"Edit", u"", WS_CHILD | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                               rcPlace, this, kAccessControlSearch);
    m_searchBox.SetFont(GetFont(), FALSE);
    (void)::SetWindowPos(m_searchBox.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // A filter that equals no preset, an empty one included, is shown as custom text in advanced
    // mode. UpdateControls below takes advanced mode back when the filter is off.
    if (!bSelected) {
        const LRESULT nIndex = pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(CustomText().GetString()));
        (void)pCombo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nIndex));
        m_searchBox.SetWindowText(strCurrent.GetString());
        m_bAdvanced = true;
    }
    OnPresetChanged();
    UpdateControls();
    // Taken after the calls above have settled the text, so the first timer tick sees no change.
    m_strLastSearch = GetSearchText();
    SetTimer(kAlignTimer, kAccessControlTimerMs);
    return TRUE;
}

CWString CAccessControlDlg::GetSearchText() const
{
    return m_searchBox.GetSafeHwnd() ? m_searchBox.GetWindowText() : CWString();
}

CWString CAccessControlDlg::GetSelectedPresetText() const
{
    CWnd* pCombo = GetDlgItem(kAccessControlPresets);
    const LRESULT nIndex = pCombo->SendMessage(CB_GETCURSEL);
    // CB_GETCURSEL gives a negative value when nothing is selected.
    if (nIndex < 0)
        return CWString();
    const LRESULT nLength = pCombo->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex));
    // CB_GETLBTEXTLEN leaves out the terminating null, hence the extra character; an error result
    // of -1 is raised to 0 first.
    std::u16string strText(static_cast<size_t>(std::max<LRESULT>(nLength, 0)) + 1, u'\0');
    (void)pCombo->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(strText.data()));
    return CWString(strText.c_str());
}

void CAccessControlDlg::OnPresetChanged()
{
    const CWString strText = GetSelectedPresetText();
    // The custom entry has no search of its own, so the text already in the box is kept.
    if (strText == CustomText())
        return;
    CWString strSearch;
    for (const auto& [strPreset, strPresetSearch] : m_aPresets) {
        if (strPreset == strText)
            strSearch = strPresetSearch;
    }
    m_searchBox.SetWindowText(strSearch.GetString());
}

void CAccessControlDlg::UpdateControls()
{
    const bool bEnabled = IsChecked(*this, kAccessControlEnable);
    GetDlgItem(kAccessControlPresets)->EnableWindow(bEnabled);
    GetDlgItem(kAccessControlAdvanced)->EnableWindow(bEnabled);
    // Switching the filter off also leaves advanced mode, and switching it on again brings back
    // the combo, not the search box.
    if (!bEnabled)
        m_bAdvanced = false;
    // The box and the combo share one place, so exactly one of them is shown.
    m_searchBox.ShowWindow(m_bAdvanced ? SW_SHOW : SW_HIDE);
    GetDlgItem(kAccessControlPresets)->ShowWindow(m_bAdvanced ? SW_HIDE : SW_SHOW);
    SetDlgItemText(kAccessControlAdvanced, Translate(m_bAdvanced ? u"Advanced <<" : u"Advanced >>").GetString());
    AlignCombo();
}

// Removes the custom entry and adds it again only when the search equals no preset, so it never
// appears twice. For example, typing one more character after a preset's search selects the custom
// entry, and deleting that character selects the preset again. CB_SETCURSEL sends no
// CBN_SELCHANGE, so this does not run OnPresetChanged and overwrite the typed text.
void CAccessControlDlg::AlignCombo()
{
    const CWString strSearch = GetSearchText();
    CWString strMatch;
    for (const auto& [strPreset, strPresetSearch] : m_aPresets) {
        if (strPresetSearch == strSearch)
            strMatch = strPreset;
    }
    CWnd* pCombo = GetDlgItem(kAccessControlPresets);
    const CWString strCustom = CustomText();
    const LRESULT nCustom = pCombo->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(strCustom.GetString()));
    if (nCustom >= 0)
        (void)pCombo->SendMessage(CB_DELETESTRING, static_cast<WPARAM>(nCustom));
    if (strMatch.IsEmpty()) {
        (void)pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strCustom.GetString()));
        strMatch = strCustom;
    }
    // Looked up only now, because the deletion and insertion above can shift the indexes.
    const LRESULT nIndex = pCombo->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(strMatch.GetString()));
    (void)pCombo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nIndex));
}

void CAccessControlDlg::OnTimer()
{
    const CWString strSearch = GetSearchText();
    // Without this test every tick would rebuild the selection, even while the user has the list
    // open.
    if (strSearch == m_strLastSearch)
        return;
    m_strLastSearch = strSearch;
    AlignCombo();
}

BOOL CAccessControlDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    const int nCode = HIWORD(wParam);
    if (nId == kAccessControlPresets && nCode == CBN_SELCHANGE) {
        OnPresetChanged();
        return TRUE;
    }
    if (nId == kAccessControlEnable && nCode == BN_CLICKED) {
        UpdateControls();
        return TRUE;
    }
    if (nId == kAccessControlAdvanced && nCode == BN_CLICKED) {
        m_bAdvanced = !m_bAdvanced;
        UpdateControls();
        return TRUE;
    }
    if (nId == kAccessControlChangePassword && nCode == BN_CLICKED) {
        (void)CheckAccessControlPassword(true);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

bool CAccessControlDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage == WM_TIMER && wParam == kAlignTimer) {
        OnTimer();
        nResult = 0;
        return true;
    }
    return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
}

void CAccessControlDlg::OnOK()
{
    // The text is stored even when the filter is switched off, so it is there when the dialog
    // opens next. Without a database nothing is stored.
    if (m_pDatabase)
        m_pDatabase->SetGlobalFilter(IsChecked(*this, kAccessControlEnable), GetSearchText());
    KillTimer(kAlignTimer);
    CDialog::OnOK();
    (void)PostHVCommandArgs(HVC_REFRESH);
}

void ShowAccessControl()
{
    if (!CheckAccessControlPassword(false))
        return;
    CAccessControlDlg dialog(GetHVDB());
    (void)dialog.DoModal();
}

void InstallAccessControl()
{
    SetProgramAccessControl(ShowAccessControl);
}
