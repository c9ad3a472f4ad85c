/*
 * Fills the pages that present one plug-in or store each, and carries out their button clicks. A
 * page needs m_strName before OnInitDialog runs, since that name is its key into the settings, the
 * store manager or a plug-in host. A click goes first to the page's own OnCmdMsg, if it has one,
 * then to CPluginPage for the web button, then to CDialog. The interface, store and remote pages
 * keep no running state of their own: they change it in the host or manager, and UpdateButtons
 * reads it back. The input and DSP pages instead probe the library at m_strPath once and keep the
 * result for later clicks.
 */
#include "automation/plugins/PluginPages.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "automation/plugins/ClassicPlugins.h"
#include "automation/plugins/InterfacePluginHost.h"
#include "automation/plugins/PluginManagerDlg.h"
#include "automation/plugins/RemoteControlHost.h"
#include "disc/encode/EncoderPlugin.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/RemotePluginAbi.h"
#include "system/process/RunProgram.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/HyperLink.h"
#include "ui/main/commands/GeneralCommandHandler.h"

namespace {

// Null when there is no tools core, so callers test the result before using it. The pointer is
// fetched anew for each use and not kept in a page.
CStoreManagerTool* PageStoreManager()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? pTools->GetStoreManager(true) : nullptr;
}

// The static_cast is unchecked: it relies on GetInterfacePlugins handing out a
// CInterfacePluginHost. A null from it stays null through the cast.
CInterfacePluginHost* PageInterfaceHost()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? static_cast<CInterfacePluginHost*>(pTools->GetInterfacePlugins()) : nullptr;
}

// The version the package installer recorded for the plug-in.
CWString InstalledPluginVersion(const CWString& strName)
{
    // An unopened key gives an empty version, which shows as a blank field, not as an error.
    CSettingsKey key;
    return OpenSettingsKey(kPluginsKeyName, key) ? key.ReadString(strName) : CWString();
}

// What a plug-in's dialog run came to: 128 and above, the plug-in crashed the helper.
void ReportPluginDialog(int nResult, const CWString& strName, const char16_t* pszNoDialog)
{
    // Logged before the tests, so that results which show no message leave a trace too.
    LogLine(eLogGeneral, u"ReportPluginDialog", u"%s: %d", strName, nResult);
    // By the usual Unix convention a process ended by a signal reports 128 plus its number: 139 is
    // signal 11, a segmentation fault, and lands here. With a null pszNoDialog the missing dialog
    // passes in silence, and only a crash is told to the user.
    if (nResult >= 128)
        ShowInformationBox(u"'%s' plug-in performed illegal operation.", strName);
    else if (nResult == kPluginDialogNone && pszNoDialog)
        ShowInformationBox(pszNoDialog, strName);
}

} // namespace

CWString MakePluginWebAddress(const CWString& strUrl)
{
    // The lower-case copy serves the prefix test alone; the address returned keeps its case,
    // because paths on a server may depend on it. Empty input would come back as the bare prefix,
    // so callers test for an empty address first.
    CWString strLower = strUrl;
    strLower.MakeLower();
    if (strLower.Left(7) == u"http://" || strLower.Left(8) == u"https://")
        return strUrl;
    return CWString(u"http://") + strUrl;
}

BOOL CPluginPage::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kPageGoId) {
        OnGo();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

// The page is a child of the manager and doesn't close itself; Enter is passed on as the manager's
// own IDOK. It is posted, not sent, so this handler has returned before the manager acts on it and
// possibly destroys the page.
void CPluginPage::OnOK()
{
    if (const HWND hManager = ::GetParent(m_hWnd))
        ::PostMessageW(hManager, WM_COMMAND, IDOK, 0);
}

void CPluginPage::OnCancel()
{
    OnOK();
}

// Shows the fields common to several pages and keeps the URL for OnGo. The name comes from
// m_strName, not from the key. The web button's state is set here as well, so a page that disables
// it beforehand gets it back only if its key was opened and holds a URL.
void CPluginPage::FillFields(const CSettingsKey& key)
{
    m_strUrl = key.ReadString(u"URL");
    SetDlgItemText(kPageNameId, m_strName.GetString());
    SetDlgItemText(kPageVersionId, key.ReadString(u"Version").GetString());
    SetDlgItemText(kPageCopyrightId, key.ReadString(u"Copyright").GetString());
    SetDlgItemText(kPageCompanyId, key.ReadString(u"Company").GetString());
    SetDlgItemText(kPageUrlId, m_strUrl.GetString());
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageGoId), m_strUrl.IsNotEmpty());
}

void CPluginPage::OnGo()
{
    if (m_strUrl.IsNotEmpty())
        (void)OpenUrl(MakePluginWebAddress(m_strUrl));
}

BOOL CPluginsInterfaceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Disabled before the key is looked up, so the early return below leaves no live button on a
    // page without data.
    for (int nId : {kPageGoId, kPageShowId, kPageHideId})
        ::EnableWindow(::GetDlgItem(m_hWnd, nId), FALSE);
    std::unique_ptr<CSettingsKey> spKey = OpenPluginKey(kInterfaceCategory, m_strName, kInterfacePluginVersion);
    if (!spKey)
        return FALSE;
    FillFields(*spKey);
    // A missing PluginMode reads as 0, and every value other than kPluginModeAlwaysActive is shown
    // as "Active when visible".
    const bool bAlways = spKey->ReadInt(u"PluginMode", 0) == kPluginModeAlwaysActive;
    SetDlgItemText(kPageModeId, Translate(bAlways ? u"Always active" : u"Active when visible").GetString());
    UpdateButtons();
    return TRUE;
}

BOOL CPluginsInterfaceDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && (nID == kPageShowId || nID == kPageHideId)) {
        if (CInterfacePluginHost* pHost = PageInterfaceHost())
            pHost->SetPluginActive(m_strName, nID == kPageShowId ? 1 : 0);
        // The buttons follow what the host reports now, not what was asked for, so a request it
        // didn't carry out isn't shown as done.
        UpdateButtons();
        return TRUE;
    }
    return CPluginPage::OnCmdMsg(nID, nCode);
}

void CPluginsInterfaceDlg::UpdateButtons()
{
    CInterfacePluginHost* pHost = PageInterfaceHost();
    // Without a host bActive is false and both buttons end up disabled; with one, exactly one of
    // them is enabled.
    const bool bActive = pHost && pHost->IsPluginActive(m_strName) != 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageShowId), pHost && !bActive);
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageHideId), bActive);
}

BOOL CPluginsStoreDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kPageNameId, m_strName.GetString());
    CStoreManagerTool* pStores = PageStoreManager();
    // A store the manager doesn't know gets its name shown but neither button, and UpdateButtons
    // is skipped because it would enable Show for it.
    if (!pStores || !pStores->FindStore(m_strName)) {
        for (int nId : {kPageStoreShowId, kPageStoreHideId})
            ::EnableWindow(::GetDlgItem(m_hWnd, nId), FALSE);
        return FALSE;
    }
    UpdateButtons();
    return TRUE;
}

BOOL CPluginsStoreDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && (nID == kPageStoreShowId || nID == kPageStoreHideId)) {
        CStoreManagerTool* pStores = PageStoreManager();
        const bool bShow = nID == kPageStoreShowId;
        // Hiding needs the manager's consent, asked again at the click since it may have changed
        // after the button was enabled; showing needs none.
        if (pStores && (bShow || pStores->CanHideStore(m_strName))) {
            pStores->SetStoreShown(m_strName, bShow);
            LogLine(eLogGeneral, u"CPluginsStoreDlg::OnCmdMsg", u"%s %s", bShow ? u"Showing" : u"Hiding",
                    m_strName.GetString());
            (void)PostHVCommandArgs(HVC_REFRESH, 0);
            UpdateButtons();
        }
        return TRUE;
    }
    return CPluginPage::OnCmdMsg(nID, nCode);
}

void CPluginsStoreDlg::UpdateButtons()
{
    CStoreManagerTool* pStores = PageStoreManager();
    // bShown can be true only with a non-null pStores, which is what allows the Hide line below to
    // call through the pointer.
    const bool bShown = pStores && pStores->IsStoreShown(m_strName);
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageStoreShowId), pStores && !bShown);
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageStoreHideId), bShown && pStores->CanHideStore(m_strName));
}

BOOL CPluginsHandheldDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::unique_ptr<CSettingsKey> spKey = OpenPluginKey(u"Handheld", m_strName, kHandheldPluginVersion);
    if (!spKey)
        return FALSE;
    FillFields(*spKey);
    return TRUE;
}

BOOL CPluginsOutputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageGoId), FALSE);
    CSettingsKey key;
    // m_strName is the last part of the key path. If the key can't be opened, the fields stay
    // unfilled and the web button stays disabled.
    if (OpenSettingsKey(CWString(kPluginsKeyName) + u"\\Output\\" + m_strName, key, kSettingsCreate)) {
        FillFields(key);
        SetDlgItemText(kPageDescriptionId, key.ReadString(u"Description").GetString());
    }
    return TRUE;
}

BOOL CPluginsDisplayDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageGoId), FALSE);
    CSettingsKey key;
    if (OpenSettingsKey(CWString(kPluginsKeyName) + u"\\Display\\" + m_strName, key, kSettingsCreate))
        FillFields(key);
    return TRUE;
}

// Constructor and destructor are defined here, where CHyperLink is a complete type; a unique_ptr
// can't delete a type that is only declared.
CPluginsEncoderDlg::CPluginsEncoderDlg() = default;

CPluginsEncoderDlg::~CPluginsEncoderDlg() = default;

BOOL CPluginsEncoderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::unique_ptr<CSettingsKey> spKey = ReadPluginEntry(kEncodersCategory, m_strName, kEncoderInterfaceVersion,
                                                          kEncoderInterfaceVersion);
    if (!spKey)
        return FALSE;
    FillFields(*spKey);
    // The link object is a member because it must live as long as the control it subclasses.
    // SetLinkText and SetTarget wait until the subclassing has succeeded.
    m_spLink = std::make_unique<CHyperLink>();
    if (m_spLink->SubclassDlgItem(kPageFormatLinkId, this)) {
        m_spLink->SetLinkText(Translate(u"Format web site"));
        if (m_strUrl.IsEmpty())
            m_spLink->EnableWindow(FALSE);
        else
            m_spLink->SetTarget(MakePluginWebAddress(m_strUrl));
    }
    // A trial load only, to tell the user at once when the plug-in can't be used. The local
    // encoder is unloaded again whatever the result, and the page keeps nothing of it.
    CEncoderPlugin encoder(m_strName, kEncodersCategory);
    if (!encoder.Load(nullptr))
        ShowInformationBox(u"Cannot create encoder plug-in '%s'.", m_strName);
    encoder.Unload();
    return TRUE;
}

BOOL CPluginsDivantaDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::unique_ptr<CSettingsKey> spKey = ReadPluginEntry(u"Divanta", m_strName, kDivantaPluginVersion,
                                                          kDivantaPluginVersion);
    if (!spKey)
        return FALSE;
    FillFields(*spKey);
    return TRUE;
}

BOOL CPluginsRemoteDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageGoId), FALSE);
    std::unique_ptr<CSettingsKey> spKey = OpenPluginKey(kRemoteControlCategory, m_strName, kRemotePluginVersion);
    if (!spKey)
        return FALSE;
    FillFields(*spKey);
    // Read before UpdateButtons, which takes the state of the Configure button from it.
    m_nConfigurable = spKey->ReadInt(u"Configurable", 0);
    UpdateButtons();
    if (CRCPluginsZN* pHost = GetRemoteControlHost())
        (void)pHost->LoadPluginByName(m_strName);
    return TRUE;
}

BOOL CPluginsRemoteDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kPageShowId) {
        OnStart();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == kPageHideId) {
        OnStop();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == kPageConfigureId) {
        if (CRCPluginsZN* pHost = GetRemoteControlHost())
            pHost->ConfigurePluginByName(m_strName);
        return TRUE;
    }
    return CPluginPage::OnCmdMsg(nID, nCode);
}

void CPluginsRemoteDlg::UpdateButtons()
{
    CRCPluginsZN* pHost = GetRemoteControlHost();
    // GetPluginState needs this output argument, but the page doesn't use it.
    int nFailed = 0;
    // Any state other than 0 counts as started. With no host, Start and Stop are both disabled,
    // while Configure depends on m_nConfigurable alone.
    const bool bStarted = pHost && pHost->GetPluginState(m_strName, nFailed) != 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageShowId), pHost && !bStarted);
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageHideId), bStarted);
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageConfigureId), m_nConfigurable != 0);
}

void CPluginsRemoteDlg::OnStart()
{
    CRCPluginsZN* pHost = GetRemoteControlHost();
    if (!pHost)
        return;
    // Whatever was running is stopped first, so the plug-in started below doesn't run beside
    // another.
    pHost->StopAllPlugins();
    // The dynamic_cast gives null when the parent isn't the manager; the plug-in then still
    // starts, and only the tree images are left alone.
    auto* pManager = dynamic_cast<CPluginManagerDlg*>(CWnd::FromHandle(::GetParent(m_hWnd)));
    if (!pHost->SelectPluginByName(m_strName, 1, 1)) {
        if (pManager)
            pManager->SetActivePluginImages(m_strName, false);
        return;
    }
    // Written only after the plug-in was selected, so a failed start is never recorded as the
    // active one.
    CSettingsKey key;
    if (OpenSettingsKey(kRemoteControlKey, key, kSettingsCreate))
        key.WriteString(kActiveRemotePluginSetting, m_strName);
    if (pManager)
        pManager->SetActivePluginImages(m_strName, true);
    UpdateButtons();
}

// The setting and the tree images are reset before the host is asked for, so this happens even
// without one. UpdateButtons comes last because it reads the state that the host calls have
// changed.
void CPluginsRemoteDlg::OnStop()
{
    CSettingsKey key;
    if (OpenSettingsKey(kRemoteControlKey, key, kSettingsCreate))
        key.WriteString(kActiveRemotePluginSetting, CWString());
    if (auto* pManager = dynamic_cast<CPluginManagerDlg*>(CWnd::FromHandle(::GetParent(m_hWnd))))
        pManager->SetActivePluginImages(m_strName, false);
    if (CRCPluginsZN* pHost = GetRemoteControlHost()) {
        pHost->StopAllPlugins();
        (void)pHost->SelectPluginByName(m_strName, 0, 0);
    }
    UpdateButtons();
}

BOOL CPluginsInputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageAboutId), FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageConfigureId), FALSE);
    CWString strName, strVersion, strDescription, strTypes;
    CSettingsKey input;
    // The entry is found by its "Name" value, not by its subkey name, so the subkeys are read in
    // turn until the first match. With no match strName and m_strPath stay empty: the name field
    // is blank and the probe below is skipped.
    if (OpenSettingsKey(u"Plugins\\Input", input)) {
        const CWStringArray aKeys = input.GetSubKeyNames();
        for (int i = 0; i < aKeys.GetCount(); ++i) {
            CSettingsKey entry;
            if (!OpenSettingsKey(CWString(u"Plugins\\Input\\") + aKeys[i], entry) ||
                entry.ReadString(u"Name") != m_strName)
                continue;
            strName = m_strName;
            strDescription = entry.ReadString(u"PlugIn Description");
            m_strPath = entry.ReadString(u"Path");
            strVersion = InstalledPluginVersion(m_strName);
            break;
        }
    }
    SPluginProbe probe;
    // An empty path is never probed, and a probe that ran still counts only if the library was
    // loaded.
    const bool bProbed = m_strPath.IsNotEmpty() && ProbePluginLibrary(m_strPath, probe) && probe.bLoaded;
    // -1 marks a page without a usable library; RunDialog tests for it and does nothing.
    m_nKind = bProbed ? GetClassicPluginKind(probe) : -1;
    if (!bProbed) {
        ShowInformationBox(u"Cannot find input plug-in '%s'.", m_strName);
    } else if (m_nKind == 0 && probe.bSource) {
        ::EnableWindow(::GetDlgItem(m_hWnd, kPageAboutId), probe.bAbout);
        ::EnableWindow(::GetDlgItem(m_hWnd, kPageConfigureId), probe.bConfig);
        // For this kind the library itself supplies the description, replacing the one from the
        // settings, and it is the only source of the file types. Kind 1 keeps the settings'
        // description and has both buttons enabled without asking the probe.
        strTypes = GetInputSourceText(probe, 4, CWString());
        strDescription = GetInputSourceText(probe, 2, CWString());
    } else if (m_nKind == 1) {
        ::EnableWindow(::GetDlgItem(m_hWnd, kPageAboutId), TRUE);
        ::EnableWindow(::GetDlgItem(m_hWnd, kPageConfigureId), TRUE);
    }
    SetDlgItemText(kPageNameId, strName.GetString());
    SetDlgItemText(kPageVersionId, strVersion.GetString());
    SetDlgItemText(kPageFileTypesId, strTypes.GetString());
    SetDlgItemText(kPageDescriptionId, strDescription.GetString());
    SetDlgItemText(kPagePathId, m_strPath.GetString());
    return TRUE;
}

BOOL CPluginsInputDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kPageAboutId) {
        RunDialog(u"about", u"'%s' plug-in doesn't have 'About' information.");
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == kPageConfigureId) {
        RunDialog(u"configure", u"'%s' plug-in doesn't have any configuration.");
        return TRUE;
    }
    return CPluginPage::OnCmdMsg(nID, nCode);
}

void CPluginsInputDlg::RunDialog(const char16_t* pszAction, const char16_t* pszNoDialog)
{
    if (m_nKind < 0)
        return;
    // Only our own sources say that they have no such dialog.
    ReportPluginDialog(RunPluginDialog(m_strPath, pszAction), m_strName, m_nKind == 0 ? pszNoDialog : nullptr);
}

BOOL CPluginsDSPDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::unique_ptr<CSettingsKey> spKey = OpenPluginKey(u"DSP", m_strName, 1);
    if (!spKey)
        return FALSE;
    // Kept for the Configure click, which passes it to RunPluginDialog. The version shown comes
    // from the installer's record, not from this key.
    m_strPath = spKey->ReadString(u"Path");
    SetDlgItemText(kPageDescriptionId, spKey->ReadString(u"Description").GetString());
    SetDlgItemText(kPagePathId, m_strPath.GetString());
    SetDlgItemText(kPageNameId, m_strName.GetString());
    SetDlgItemText(kPageVersionId, InstalledPluginVersion(m_strName).GetString());
    SPluginProbe probe;
    // Stays false without probing when the path is empty; Configure is then disabled,
    // m_bClassicConfig is false and the user is told.
    const bool bLoaded = m_strPath.IsNotEmpty() && ProbePluginLibrary(m_strPath, probe) && probe.bLoaded;
    // Our own DSP plug-ins have no configuration of this kind.
    m_bClassicConfig = bLoaded && !probe.bGetDsp && probe.bDsp;
    ::EnableWindow(::GetDlgItem(m_hWnd, kPageConfigureId), bLoaded && !probe.bGetDsp);
    if (!bLoaded)
        ShowInformationBox(u"Cannot find DSP plug-in '%s'.", m_strName);
    return TRUE;
}

BOOL CPluginsDSPDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kPageConfigureId) {
        // The null text means that a plug-in without such a dialog gets no message; a crash is
        // still reported.
        if (m_bClassicConfig)
            ReportPluginDialog(RunPluginDialog(m_strPath, u"dspconfigure"), m_strName, nullptr);
        return TRUE;
    }
    return CPluginPage::OnCmdMsg(nID, nCode);
}
