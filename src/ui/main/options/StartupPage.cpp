/*
 * Fills the Startup page's rows from settings and product options, writes them back on OK, and
 * turns the stored location into a view for each tab the main window makes. LoadOptions builds the
 * rows in the constructor and again in OnInitialize. OnOK then finds the same rows by their
 * translated paths, so both sides must build a path from the same label. Most rows are bound to a
 * setting and saved in one call; the mode, the remote server and the autostart file need steps of
 * their own. A start-up view that can't be made falls back to the factory's default view.
 */
#include "ui/main/options/StartupPage.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "app/core/ServerHelper.h"
#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/shell/KnownFolders.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/uicore/UIModes.h"
#include "ui/main/viewinfo/StartViewInfo.h"
#include "ui/main/views/PlayingNowViewInfo.h"
#include "ui/main/views/PlaylistViewInfo.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

// Group names stay untranslated here; Path and LoadOptions translate them on use, so the
// translated text is part of every row path.
constexpr char16_t kStartupInterfaceGroup[] = u"Startup Interface";
constexpr char16_t kStartupActionsGroup[] = u"Startup Actions";
constexpr char16_t kStartupVolumeGroup[] = u"Startup Volume";
constexpr char16_t kStartupSessionGroup[] = u"Desktop Session";
// These numbers belong to separate tables: those ending in Setting are setting ids, those with
// Option go to GetProductOption and those ending in Text to GetProductText. The same number may
// therefore appear twice, as 11 does for the mode setting and for the disc text.
constexpr int kStartupModeSetting = 11;
constexpr int kStartupLocationSetting = 12;
constexpr int kStartupLocationOption = 59;
constexpr int kStartupDisplayText = 6;
constexpr int kStartupDiscText = 11;
constexpr int kStartupPlaylistText = 12;
constexpr int kStartupSplashSetting = 13;
constexpr int kStartupCheckVersionSetting = 0;
constexpr int kStartupStartPlaybackSetting = 14;
constexpr int kStartupOptimizeVolumeSetting = 15;
constexpr int kStartupSetVolumeSetting = 16;
constexpr int kStartupRunModeSetting = 21;
constexpr int kStartupModeOption = 58;
constexpr int kStartupSplashOptionA = 61;
constexpr int kStartupSplashOptionB = 60;
constexpr int kStartupServerOption = 27;
constexpr int kStartupRemoteServerOption = 41;
// The interface modes offered are 0 to 3; LoadModeList puts the last exit mode in front of them,
// which makes five entries.
constexpr int kStartupBaseModeCount = 4;
// The port field takes the place of "%s". LoadOptions and OnOK both build the row's path from this
// text, so it must stay one shared constant.
constexpr char16_t kStartupRemoteServerRow[] = u"Run Remote Server on port: %s";

// Null while there is no tools core, so both callers check the result.
CServerHelper* StartupServerHelper()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? pTools->GetServerHelper() : nullptr;
}

// A product name as one file name: no folder separators, never "." or "..".
CWString StartupAutostartTitle(const CWString& strName)
{
    CWString strTitle = strName;
    strTitle.Replace(u"/", u"_");
    // An empty name would otherwise leave a file called just ".desktop". A name such as "A/B" has
    // already become "A_B" and stays one file in the autostart folder.
    if (strTitle.IsEmpty() || strTitle == u"." || strTitle == u"..")
        return u"halvora";
    return strTitle;
}

// The program as the desktop's Exec line names it: the path quoted, with the characters that
// quoting keeps special escaped.
CWString StartupQuotedExec(const CWString& strPath)
{
    CWString strQuoted = u"\"";
    for (char16_t ch : strPath.View()) {
        // Two backslashes go in because the line is unescaped twice: "$" is written as two
        // backslashes and "$", the desktop file's string rules reduce them to one, and the Exec
        // quoting rules then use that one up.
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\')
            strQuoted += u"\\\\";
        // A single "%" starts a field code in an Exec line, so a literal one is doubled: "50%" is
        // written as "50%%".
        if (ch == u'%')
            strQuoted += u"%";
        strQuoted += CWString(std::u16string(1, ch));
    }
    return strQuoted + u"\"";
}

// Prefers the program file name that the product information gives, inside the install folder, and
// falls back to the path of the running executable. The result is empty when neither can be had.
CWString StartupProgramPath()
{
    CProductInfo* pInfo = GetProductInfo(1);
    const CWString strFile = pInfo ? CWString(pInfo->GetProgramFileName()) : CWString();
    if (strFile.IsNotEmpty())
        return GetInstallFolder() + u"/" + strFile;
    char szPath[4096] = {};
    // readlink doesn't end its text with a null, so the string is built from the returned length;
    // a failure returns -1 and gives an empty path.
    const ssize_t nLength = readlink("/proc/self/exe", szPath, sizeof(szPath) - 1);
    return nLength > 0 ? CWString::FromUtf8(std::string(szPath, static_cast<size_t>(nLength))) : CWString();
}

// The last resort of CreateStartupViewInfo; null when there is no factory or it makes no view.
std::unique_ptr<CHVViewInfo> StartupDefaultViewInfo()
{
    CHVFactory* pFactory = GetFactory();
    return std::unique_ptr<CHVViewInfo>(pFactory ? pFactory->CreateDefaultViewInfo() : nullptr);
}

// The library's own scheme of the media type (0 audio, 1 images, 2 video); null without one.
std::unique_ptr<CHVViewInfo> StartupSchemeViewInfo(int nMediaType)
{
    HVDB* pDatabase = GetHVDB();
    CBrowserDB* pSchemes = pDatabase ? pDatabase->GetBSDB() : nullptr;
    // Scheme id 0 stands for no scheme here, which also covers a library that isn't open; the
    // caller then shows the default view.
    const int nSchemeID = pSchemes ? pSchemes->GetMediaTypeSchemeID(false, nMediaType) : 0;
    if (nSchemeID == 0)
        return nullptr;
    return std::make_unique<CHVLibraryViewInfo>(nSchemeID);
}

// Rebuilds the view from the text stored for this tab. A key that doesn't open, an empty text or a
// missing factory all give null, which the caller answers with the default view.
std::unique_ptr<CHVViewInfo> StartupLastViewInfo(int nTabId)
{
    CSettingsKey key;
    CWString strText;
    if (OpenSettingsKey(u"Properties\\Views", key, 0))
        strText = key.ReadString(CPropertiesStartupDlg::GetLastViewValueName(nTabId), CWString());
    CHVFactory* pFactory = GetFactory();
    if (strText.IsEmpty() || !pFactory)
        return nullptr;
    return std::unique_ptr<CHVViewInfo>(pFactory->CreateViewInfo(strText));
}

// A start-up view for the main UI window, which owns it while it makes the view.
class CStartupMainUIView final : public IMainUIViewInfo {
public:
    // The view info must not be null: GetName and CreateView use it without a check, and
    // InstallStartupViews tests it before making this object.
    explicit CStartupMainUIView(std::unique_ptr<CHVViewInfo> spViewInfo) : m_spViewInfo(std::move(spViewInfo)) {}
    CWString GetName() const override { return m_spViewInfo->GetDisplayName(); }
    HWND CreateView(HWND hParent, int nTabId) override
    {
        // The wrapper lives only for this call and works on the view info owned here, so that
        // object must outlast the call.
        return CViewInfoMainUIView(*m_spViewInfo).CreateView(hParent, nTabId);
    }

private:
    std::unique_ptr<CHVViewInfo> m_spViewInfo;
};

} // namespace

// Registers a callback, so nothing is read yet. Each call builds a fresh page without a window,
// and so goes by the settings as they stand when that tab is made. A null result passes the lack
// of a view on to the main window.
void InstallStartupViews()
{
    SetMainUIStartupView([](int nTabId) -> std::unique_ptr<IMainUIViewInfo> {
        std::unique_ptr<CHVViewInfo> spViewInfo = CPropertiesStartupDlg().CreateStartupViewInfo(nTabId);
        if (!spViewInfo)
            return nullptr;
        return std::make_unique<CStartupMainUIView>(std::move(spViewInfo));
    });
}

bool CPropertiesStartupDlg::FirstViewShowsWebPage()
{
    // Makes the view info for tab 0 just as the main window's callback would, looks only at its
    // kind and discards it. Without a view the kind is -1, which ends in the default case as
    // false.
    const std::unique_ptr<CHVViewInfo> spView = CPropertiesStartupDlg().CreateStartupViewInfo(0);
    switch (spView ? spView->GetKind() : -1) {
    case eViewKindStart:
        // A start view counts only when it has a start page, unlike the kinds below, which count
        // in every case.
        return CHVStartViewInfo::HasStartPage();
    case eViewKindFindCD:
    case eViewKindArtistInfo:
    case eViewKindLink:
    case eViewKindDrivesAndDevices:
        return true;
    default:
        return false;
    }
}

CWString CPropertiesStartupDlg::GetLastViewValueName(int nTabId)
{
    return CWString::FormatNew(u"Last View (%d)", nTabId);
}

// The order must match EStartupLocation, since the choice is stored and looked up by position:
// entry 3 is "Images", as is eStartupLocationImages. An entry without a text is still added,
// because leaving it out would shift those after it.
CWStringArray CPropertiesStartupDlg::GetLocationNames() const
{
    CWStringArray aNames;
    const std::unique_ptr<CHVViewInfo> spDefault = StartupDefaultViewInfo();
    aNames.Add(spDefault ? spDefault->GetDisplayName() : CWString());
    aNames.Add(GetProductText(kStartupDisplayText));
    for (const char16_t* pszScheme : {u"Audio", u"Images", u"Video"})
        aNames.Add(Translate(pszScheme));
    aNames.Add(GetProductText(kStartupPlaylistText));
    aNames.Add(GetProductText(kStartupDiscText));
    aNames.Add(Translate(u"Last Location"));
    return aNames;
}

int CPropertiesStartupDlg::GetStartupLocation() const
{
    if (!GetProductOption(kStartupLocationOption))
        return -1;
    // A page without a window has no rows: it reads the stored choice.
    const CWString strPath = Path(kStartupInterfaceGroup, Translate(u"Location"));
    const int nIndex = GetRows().FindRowByPath(strPath) ? GetRows().GetRowValueNumber(strPath)
                                                        : GetSettingsHelper().GetInt(kStartupLocationSetting);
    // A stored number outside 0 to 7 becomes -1, so GetStartupLocationText can index the names
    // without a further check.
    return nIndex >= eStartupLocationDefault && nIndex <= eStartupLocationLast ? nIndex : -1;
}

CWString CPropertiesStartupDlg::GetStartupLocationText() const
{
    const int nIndex = GetStartupLocation();
    return nIndex < 0 ? CWString() : GetLocationNames()[nIndex];
}

// The entry is taken by its place in the list: product texts may be empty or alike, which
// would make two entries one by their texts.
std::unique_ptr<CHVViewInfo> CPropertiesStartupDlg::CreateStartupViewInfo(int nTabId) const
{
    std::unique_ptr<CHVViewInfo> spViewInfo;
    // A location of -1 and the default entry both take the default branch and leave the pointer
    // null, to be filled at the end.
    switch (GetStartupLocation()) {
    case eStartupLocationLast:
        spViewInfo = StartupLastViewInfo(nTabId);
        break;
    case eStartupLocationDisplay:
        spViewInfo = std::make_unique<CHVPlayingNowViewInfo>();
        break;
    case eStartupLocationAudio:
    case eStartupLocationImages:
    case eStartupLocationVideo:
        // The media type is the distance from the audio entry: images are 3 - 2 = 1 and video is 4
        // - 2 = 2, so these three entries must stay adjacent and in this order.
        spViewInfo = StartupSchemeViewInfo(GetStartupLocation() - eStartupLocationAudio);
        break;
    case eStartupLocationPlaylist:
        spViewInfo = std::make_unique<CHVPlaylistViewInfo>(0);
        break;
    case eStartupLocationDisc:
        spViewInfo = MakeViewInfoOfKind(eViewKindDisc);
        break;
    default:
        break;
    }
    // A place that shows another in its stead (a scheme that opens its last child) opens that.
    if (spViewInfo) {
        if (std::unique_ptr<CHVViewInfo> spReplacement = spViewInfo->GetSelectionTarget(0))
            spViewInfo = std::move(spReplacement);
    }
    // Each branch that came to nothing ends here: no stored last view, no scheme, or no valid
    // location.
    return spViewInfo ? std::move(spViewInfo) : StartupDefaultViewInfo();
}

CWString CPropertiesStartupDlg::Path(const char16_t* pszGroup, const CWString& strLabel)
{
    return Translate(pszGroup) + u"\\" + strLabel;
}

CWString CPropertiesStartupDlg::GetAutostartPath(const CWString& strName)
{
    // The config folder's text must already end in a separator, as "autostart/" is added straight
    // to it.
    return CWString::FromUtf8(GetXdgBaseFolderUtf8(EXdgBase::Config)) + u"autostart/" + StartupAutostartTitle(strName) +
           u".desktop";
}

CPropertiesStartupDlg::CPropertiesStartupDlg()
{
    LoadOptions();
}

void CPropertiesStartupDlg::OnInitialize()
{
    // The base class is initialized first, then the rows are built anew from the current settings
    // before LoadRows is called on the finished list.
    CPropertiesBaseDlg::OnInitialize();
    LoadOptions();
    GetRows().LoadRows(nullptr, nullptr);
}

void CPropertiesStartupDlg::OnHelp()
{
    (void)OpenHelpTopic(kStartupHelpTopic);
}

void CPropertiesStartupDlg::LoadModeList()
{
    // The two lists run in parallel: position n in one belongs to position n in the other. Both
    // are reset here because the method runs each time the options are loaded.
    m_anModeValues = {kStartupLastExitMode};
    m_astrModeNames.RemoveAll();
    m_astrModeNames.Add(Translate(u"Last Exit View"));
    for (int nMode = 0; nMode < kStartupBaseModeCount; ++nMode) {
        m_anModeValues.push_back(nMode);
        m_astrModeNames.Add(GetUIModeName(nMode));
    }
}

void CPropertiesStartupDlg::LoadOptions()
{
    VXPropertyList& rows = GetRows();
    // Without clearing, the second load in OnInitialize would add every row again.
    rows.ClearRows();
    for (const char16_t* pszGroup :
         {kStartupInterfaceGroup, kStartupActionsGroup, kStartupVolumeGroup, kStartupSessionGroup})
        (void)rows.AddGroupRows(Translate(pszGroup) + u"\\", 0);
    LoadModeList();
    if (GetProductOption(kStartupModeOption)) {
        const int nStored = GetSettingsHelper().GetInt(kStartupModeSetting);
        // The row works with a list position, not with the mode itself: a stored mode of 2 is
        // position 3, after -4, 0 and 1. A stored mode that isn't listed shows as mode 0, at
        // position 1.
        auto it = std::find(m_anModeValues.begin(), m_anModeValues.end(), nStored);
        if (it == m_anModeValues.end())
            it = std::find(m_anModeValues.begin(), m_anModeValues.end(), 0);
        const int nIndex = it == m_anModeValues.end() ? -1 : static_cast<int>(it - m_anModeValues.begin());
        (void)rows.AddNumberRow(Path(kStartupInterfaceGroup, Translate(u"Mode")), nIndex, m_astrModeNames.Join(u"|"),
                                nullptr, 1);
    }
    if (GetProductOption(kStartupLocationOption))
        (void)rows.AddChoiceSettingRow(Path(kStartupInterfaceGroup, Translate(u"Location")), kStartupLocationSetting,
                                       GetLocationNames().Join(u"|"));
    // The splash screen row needs both product options.
    if (GetProductOption(kStartupSplashOptionA) && GetProductOption(kStartupSplashOptionB))
        (void)rows.AddChoiceSettingRow(Path(kStartupInterfaceGroup, Translate(u"Show splash screen")),
                                       kStartupSplashSetting, CWString());
    if (GetProductOption(kStartupRemoteServerOption)) {
        int bAutoStart = 0;
        CWString strPort;
        // This row isn't bound to a setting: its check comes from the preferences and its port
        // from the server helper. Without a helper it stays unchecked with an empty port.
        if (const CServerHelper* pServer = StartupServerHelper()) {
            bAutoStart = g_PreferencesKey.ReadInt(kRemoteServerAutoStartSetting, 0) != 0 ? 1 : 0;
            strPort = CWString::FormatNew(u"%d", pServer->GetPort());
        }
        (void)rows.AddCheckEditRow(Path(kStartupActionsGroup, Translate(kStartupRemoteServerRow)), bAutoStart, strPort);
    }
    (void)rows.AddCheckEditSettingRow(Path(kStartupActionsGroup, Translate(u"Check for updates every: %s days")),
                                      kStartupCheckVersionSetting, 1);
    (void)rows.AddChoiceSettingRow(Path(kStartupActionsGroup, Translate(u"Start playing current playlist")),
                                   kStartupStartPlaybackSetting, CWString());
    (void)rows.AddChoiceSettingRow(Path(kStartupVolumeGroup, Translate(u"Optimize volume for best sound quality")),
                                   kStartupOptimizeVolumeSetting, CWString());
    // The row puts its text in place of "%s" and shows the rest as it stands: one "%".
    (void)rows.AddCheckEditSettingRow(Path(kStartupVolumeGroup, Translate(u"Set volume to") + u": %s%"),
                                      kStartupSetVolumeSetting, 0);
    const CWString strProduct = GetProductDisplayName();
    CWStringArray aRunModes;
    // The row stores the position in this list: 0 for nothing and 1 for the product, with 2 and 3
    // existing only when the server option is on.
    aRunModes.Add(Translate(u"Nothing"));
    aRunModes.Add(strProduct);
    if (GetProductOption(kStartupServerOption)) {
        aRunModes.Add(Translate(u"Quillon (allows library sharing, television recording, etc.)"));
        aRunModes.Add(CWString::FormatNew(Translate(u"%s and Quillon").GetString(), strProduct));
    }
    (void)rows.AddChoiceSettingRow(Path(kStartupSessionGroup, Translate(u"Run when the desktop session starts")),
                                   kStartupRunModeSetting, aRunModes.Join(u"|"));
    // Must come after all rows are added. The interface group, for one, has only rows that depend
    // on product options and can end up empty.
    rows.RemoveEmptyGroups();
}

int CPropertiesStartupDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    VXPropertyList& rows = GetRows();
    // Saves the bound rows; the mode, server and autostart steps below handle what this call
    // doesn't cover.
    rows.SaveBoundSettings();
    const CWString strModePath = Path(kStartupInterfaceGroup, Translate(u"Mode"));
    if (rows.FindRowByPath(strModePath)) {
        const int nIndex = rows.GetRowValueNumber(strModePath);
        // Turns the list position back into the mode: position 0 gives -4 and position 3 gives 2.
        // A position outside the list, such as -1 without a choice, stores mode 0.
        const bool bListed = nIndex >= 0 && nIndex < static_cast<int>(m_anModeValues.size());
        (void)GetSettingsHelper().SetInt(kStartupModeSetting,
                                         bListed ? m_anModeValues[static_cast<size_t>(nIndex)] : 0);
    }
    const CWString strServerPath = Path(kStartupActionsGroup, Translate(kStartupRemoteServerRow));
    // Only a page with a window applies the server values, and only when the row was offered.
    if (GetHwnd() && GetProductOption(kStartupRemoteServerOption) && rows.FindRowByPath(strServerPath)) {
        if (CServerHelper* pServer = StartupServerHelper()) {
            int bChecked = 0;
            CWString strPort;
            (void)rows.GetCheckEditValue(strServerPath, bChecked, strPort);
            (void)pServer->Apply(bChecked != 0, ParseLeadingInt(strPort.View()), bChecked != 0);
        }
    }
    // Runs on every OK, even with an unchanged choice, so the entry is rewritten with the current
    // program path.
    WriteAutostart(
        rows.GetRowValueNumber(Path(kStartupSessionGroup, Translate(u"Run when the desktop session starts"))));
    return 1;
}

void CPropertiesStartupDlg::WriteAutostart(int nRunMode) const
{
    CLogScope scope(eLogGeneral, u"CPropertiesStartupDlg::WriteAutostart");
    const CWString strProduct = GetProductDisplayName();
    // Both possible entries go first, so a changed choice leaves no old one behind. A file that
    // isn't there is the normal case and isn't logged; another failure is logged and the work goes
    // on.
    for (const CWString& strName : {strProduct, CWString::FormatNew(u"%s Quillon", strProduct)}) {
        if (::unlink(GetAutostartPath(strName).ToUtf8().c_str()) != 0 && errno != ENOENT)
            scope.Log(u"The autostart entry %s could not be removed", GetAutostartPath(strName));
    }
    // With "Nothing" chosen, the removal above is the whole job.
    if (nRunMode == 0)
        return;
    const CWString strPath = GetAutostartPath(strProduct);
    // The output stream creates the file but no folders, and the autostart folder may not exist
    // yet.
    if (!CreateFolderTreeUtf8(GetPathFolder(strPath).ToUtf8())) {
        scope.Log(u"No autostart folder for %s", strPath);
        return;
    }
    std::ofstream file(strPath.ToUtf8(), std::ios::binary | std::ios::trunc);
    // "/Boot" stands outside the quoted path so that it reaches the program as an argument of its
    // own.
    file << "[Desktop Entry]\nType=Application\nName=" << strProduct.ToUtf8()
         << "\nExec=" << StartupQuotedExec(StartupProgramPath()).ToUtf8() << " /Boot\nX-GNOME-Autostart-enabled=true\n";
    if (!file.good())
        scope.Log(u"The autostart entry %s could not be written", strPath);
}
