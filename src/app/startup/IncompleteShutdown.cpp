/*
 * Counts starts in a preferences value and offers to reset some settings when the count it finds
 * is two or more. CheckIncompleteShutdown reads the count, asks through CResetSettingsDlg or,
 * where no dialog can be shown, takes the default answer, and then writes the count plus one. Both
 * ways carry out the chosen rows through RunResetAction. Two of the actions are callbacks, which
 * have to be installed before InstalledResetSettingsServices is called for them.
 */
#include "app/startup/IncompleteShutdown.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kResetConfirmKey[] = u"Properties\\Confirm";
constexpr int kResetTextId = 1202;
constexpr int kResetListId = 1949;
constexpr int kResetDontShowId = 1973;

struct SResetActionRow {
    int m_nData;
    const char16_t* m_pszText;
};

// Feeds both the dialog's list and the unattended answer, so the two offer the same actions in the
// same order. The texts are also the keys for their translations.
const SResetActionRow kResetActionRows[] = {
    {eResetWindowsAndSkins, u"Use default window size, position, skin, and startup view"},
    {eResetDisablePlugins, u"Disable 3rd party plug-ins"},
    {eResetUseDefaultLibrary, u"Use default library"},
};

// An empty path stands for the real /proc/self/status; only SetProcessStatusPathForTests changes
// it.
std::filesystem::path& ResetProcessStatusPath()
{
    static std::filesystem::path s_path;
    return s_path;
}

CWString ResetProductName()
{
    CProductInfo* pProduct = GetProductInfo();
    const std::u16string strName = pProduct ? pProduct->GetProductName() : std::u16string();
    return strName.empty() ? CWString(u"Halvora") : CWString(strName);
}

// The skin selection's setting of a kind: named by the product definition, else the default.
CWString ResetSkinSettingName(const char16_t* pszDefinitionPath, const char16_t* pszDefault)
{
    std::u16string strName;
    CProductInfo* pProduct = GetProductInfo();
    // An empty text in the definition counts as missing, so the default name is used and
    // DeleteValue is not handed an empty one.
    if (pProduct && pProduct->GetDefinitionText(pszDefinitionPath, strName) && !strName.empty())
        return CWString(strName);
    return CWString(pszDefault);
}

void ShowRepairSteps()
{
    const CWString strName = GetProductDisplayName();
    CWString strSteps = Translate(u"If you continue to experience problems, please follow these steps:\r\n\r\n");
    strSteps += Translate(u"   1) Backup your library from File > Library > Backup Library...\r\n");
    // Translated first and filled in afterwards: the lookup needs the text with its %s, and a
    // translation has to keep that %s.
    strSteps += CWString::FormatNew(Translate(u"   2) Uninstall %s\r\n").GetString(), strName.GetString());
    strSteps += Translate(u"   3) Reboot your machine\r\n");
    strSteps += CWString::FormatNew(Translate(u"   4) Reinstall the latest version of %s\r\n").GetString(),
                                    strName.GetString());
    strSteps += Translate(u"   5) Restore your library backup from step #1");
    ShowMessageBox(strSteps, Translate(u"Information"));
}

// The dialog's default button, OK, with every action checked as the dialog opens.
void TakeDefaultResetAnswer(const SResetSettingsServices& services)
{
    ReportLine(u"CheckIncompleteShutdown",
               u"%s did not shut down correctly the last times it ran; no desktop to ask on: the default answer "
               u"is taken (OK: default window size, position, skin and startup view; plug-ins disabled; default "
               u"library)",
               ResetProductName());
    // Runs every row, as OK does with all boxes checked. Nothing is stored about not asking again,
    // so a later start that finds the count still high does the same again.
    for (const auto& row : kResetActionRows)
        RunResetAction(row.m_nData, services);
    ShowRepairSteps();
}

} // namespace

// The first line that begins with the field decides: "TracerPid:\t0" gives false and
// "TracerPid:\t4711" true. A text without the field, or with no number after it, gives false.
bool IsTracerInProcessStatus(std::string_view svStatus)
{
    constexpr std::string_view kField = "TracerPid:";
    size_t nPos = 0;
    while (nPos < svStatus.size()) {
        size_t nEnd = svStatus.find('\n', nPos);
        // The last line may lack its line end. nPos then becomes the size plus one, which ends the
        // loop.
        if (nEnd == std::string_view::npos)
            nEnd = svStatus.size();
        std::string_view svLine = svStatus.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        if (svLine.substr(0, kField.size()) != kField)
            continue;
        svLine.remove_prefix(kField.size());
        // from_chars skips no leading blanks, and the kernel writes a tab after the colon.
        while (!svLine.empty() && (svLine.front() == ' ' || svLine.front() == '\t'))
            svLine.remove_prefix(1);
        long nPid = 0;
        const auto result = std::from_chars(svLine.data(), svLine.data() + svLine.size(), nPid);
        return result.ec == std::errc() && nPid != 0;
    }
    return false;
}

BOOL IsDebuggerPresent()
{
    const std::filesystem::path& pathTest = ResetProcessStatusPath();
    std::ifstream file(pathTest.empty() ? std::filesystem::path("/proc/self/status") : pathTest);
    if (!file)
        return FALSE;
    std::ostringstream text;
    // Read to the end of the stream, because files under /proc report a size of 0.
    text << file.rdbuf();
    return IsTracerInProcessStatus(text.str()) ? TRUE : FALSE;
}

void SetProcessStatusPathForTests(const std::filesystem::path& path)
{
    ResetProcessStatusPath() = path;
}

bool IsIncompleteShutdownCheckOn()
{
    // A debugger outranks the setting, which is then not read at all.
    if (IsDebuggerPresent())
        return false;
    CSettingsKey key;
    // A key that does not open leaves the check on.
    if (!OpenSettingsKey(kResetConfirmKey, key))
        return true;
    // Stays on until StoreDontShowAgain has written a 0.
    return key.ReadInt(kIncompleteShutdownConfirmSetting, 1) != 0;
}

bool CheckIncompleteShutdown(const SResetSettingsServices& services)
{
    // Without the preferences there is no count to read or raise.
    if (!g_PreferencesKey.IsOpen())
        return false;
    const int nRunning = g_PreferencesKey.ReadInt(kRunningCounterSetting, 0);
    bool bShown = false;
    // Starts that find 0 or 1 pass silently and leave 1 or 2; the next one, finding 2, asks.
    if (nRunning >= 2 && IsIncompleteShutdownCheckOn()) {
        // A missing callback means that a dialog can be shown.
        if (services.fnCanShowDialog && !services.fnCanShowDialog()) {
            TakeDefaultResetAnswer(services);
        } else {
            CResetSettingsDlg dialog(services);
            dialog.DoModal();
        }
        bShown = true;
    }
    // The start is counted even when the check is off or was answered. The value comes from the
    // count read at the top, so it overwrites whatever a reset action may have put there.
    g_PreferencesKey.WriteInt(kRunningCounterSetting, nRunning + 1);
    return bShown;
}

CResetSettingsDlg::CResetSettingsDlg(SResetSettingsServices services, CWnd* pParentWnd)
    : CDialog(kResetSettingsDlgId, pParentWnd), m_services(std::move(services))
{
}

BOOL CResetSettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int nId : {2005, kResetDontShowId, IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    SetWindowText(Translate(GetWindowText()).GetString());

    CWnd* pList = GetDlgItem(kResetListId);
    RECT rcClient{};
    ::GetClientRect(pList->m_hWnd, &rcClient);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = rcClient.right - rcClient.left - 20;
    pList->SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // The check boxes are state images that this style brings in, so it has to be set before the
    // rows get their check state.
    pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    pList->SetFont(GetFont(), FALSE);
    for (const auto& row : kResetActionRows) {
        // Needs a name of its own: item.pszText points into this string until the insert message
        // has returned.
        CWString strText = Translate(row.m_pszText);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(pList->SendMessage(LVM_GETITEMCOUNT));
        item.pszText = const_cast<LPWSTR>(strText.GetString());
        // The action number travels with the row, so OnOK does not depend on the row's position.
        item.lParam = row.m_nData;
        const int nIndex = static_cast<int>(pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        LVITEMW state{};
        state.stateMask = LVIS_STATEIMAGEMASK;
        // State image 1 is an empty box and 2 a checked one; shifted into the mask's bits, 2
        // becomes 0x2000. Every row starts checked, which is the answer TakeDefaultResetAnswer
        // takes.
        state.state = INDEXTOSTATEIMAGEMASK(2);
        pList->SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&state));
    }

    CWString strText = Translate(u"[Product Name] has detected that it did not shutdown correctly after it was last "
                                 u"run.\r\n\r\nIt is recommended that you allow [Product Name] to reset some settings "
                                 u"in an effort to prevent the problem from happening again.");
    // Replaced after translating, so a translation must keep "[Product Name]" exactly as it is
    // written.
    strText.Replace(u"[Product Name]", ResetProductName().GetString());
    SetDlgItemText(kResetTextId, strText.GetString());

    CenterWindow();
    ::SetForegroundWindow(m_hWnd);
    return TRUE;
}

void CResetSettingsDlg::OnOK()
{
    CWnd* pList = GetDlgItem(kResetListId);
    const int nCount = static_cast<int>(pList->SendMessage(LVM_GETITEMCOUNT));
    for (int nIndex = 0; nIndex < nCount; ++nIndex) {
        const auto nState = static_cast<UINT>(pList->SendMessage(LVM_GETITEMSTATE, nIndex, LVIS_STATEIMAGEMASK));
        // An unchecked row holds 0x1000 here and is passed over.
        if ((nState & LVIS_STATEIMAGEMASK) != INDEXTOSTATEIMAGEMASK(2))
            continue;
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = nIndex;
        pList->SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        RunResetAction(static_cast<int>(item.lParam), m_services);
    }

    // Shown even when no row was checked.
    ShowRepairSteps();
    // Has to come before EndDialog, while the check box can still be asked.
    StoreDontShowAgain();
    EndDialog(IDOK);
}

void CResetSettingsDlg::OnCancel()
{
    // Cancelling resets nothing, but the wish not to be asked again still counts.
    StoreDontShowAgain();
    EndDialog(IDCANCEL);
}

bool CResetSettingsDlg::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    // Minimised or maximised: this dialog only makes sense at its own size.
    if (nMessage == WM_SIZE && wParam != 0) {
        // wParam 0 is SIZE_RESTORED, so the WM_SIZE that this restore causes goes to the base
        // class and does not come back here.
        ShowWindow(SW_RESTORE);
        nResult = 0;
        return true;
    }
    return CDialog::OnMessage(nMessage, wParam, lParam, nResult);
}

namespace {

SResetSettingsServices& InstalledResetActions()
{
    static SResetSettingsServices s_actions;
    return s_actions;
}

} // namespace

// Sets one callback and leaves the other alone, so the two installers may run in either order; a
// second call replaces the first callback.
void InstallResetDisablePluginsAction(std::function<int()> fnDisable)
{
    InstalledResetActions().fnDisableInterfacePlugins = std::move(fnDisable);
}

void InstallResetDefaultLibraryAction(std::function<void()> fnUseDefault)
{
    InstalledResetActions().fnUseDefaultLibrary = std::move(fnUseDefault);
}

// Returns a copy: an action installed later does not reach services already taken. Neither
// installer sets fnCanShowDialog, so that is left to the caller.
SResetSettingsServices InstalledResetSettingsServices()
{
    return InstalledResetActions();
}

void RunResetAction(int nAction, const SResetSettingsServices& services)
{
    switch (nAction) {
    case eResetWindowsAndSkins: {
        CSettingsKey key;
        if (!OpenSettingsKey(kPreferencesKeyName, key))
            return;
        key.DeleteValue(u"Placement (Standard)");
        key.DeleteValue(u"Placement (Slim View)");
        // The two skin settings may carry names from the product definition, so they are looked
        // up, not spelled out.
        key.DeleteValue(ResetSkinSettingName(u"/*/General/MegaSkinKey", u"Standard View Skin"));
        key.DeleteValue(ResetSkinSettingName(u"/*/General/MiniSkinKey", u"Mini View Skin"));
        // Clears "Last View (0)" to "Last View (15)".
        for (int nView = 0; nView < 16; ++nView)
            key.DeleteValue(CWString::FormatNew(u"Last View (%d)", nView));
        return;
    }
    case eResetDisablePlugins:
        // The callback returns how many plug-ins it disabled; at 0 there is nothing to restart,
        // and no message appears.
        if (services.fnDisableInterfacePlugins && services.fnDisableInterfacePlugins() > 0)
            ShowMessageBox(Translate(u"One or more interface plug-in has been disabled.\r\n\r\n") +
                               Translate(u"You can restart them using:\r\nTools > Plug-in Manager... > Interface"),
                           Translate(u"Information"));
        return;
    case eResetUseDefaultLibrary:
        if (services.fnUseDefaultLibrary)
            services.fnUseDefaultLibrary();
        return;
    default:
        return;
    }
}

void CResetSettingsDlg::StoreDontShowAgain()
{
    // An unchecked box leaves the setting as it was; it does not turn the check back on.
    if (::IsDlgButtonChecked(m_hWnd, kResetDontShowId) != BST_CHECKED)
        return;
    CSettingsKey key;
    // Created if need be, since the key may not exist before the first such answer.
    if (OpenSettingsKey(kResetConfirmKey, key, kSettingsCreate))
        key.WriteInt(kIncompleteShutdownConfirmSetting, 0);
}
