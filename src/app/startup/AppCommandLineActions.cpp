/*
 * Carries out command line switches and the requests of a second start by calling the player core,
 * library, tools and flavor. Play, import and export lines go to m_player, which works through the
 * callbacks that AppCommandLinePlayServices puts together; whole command lines go to m_executor,
 * which is given this object for the actions. The library manager, disc view and ripper are
 * reached through functions installed at run time, held in function-local statics. Core pointers
 * are fetched at the moment of use and tested, so a switch without its core ends in a log line, a
 * fallback value or no effect.
 */
#include "app/startup/AppCommandLineActions.h"

#include <algorithm>
#include <cstdio>

#include "app/application/RegisteredMessages.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "app/startup/CommandLine.h"
#include "app/startup/Shutdown.h"
#include "library/filelists/FileListXml.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "system/commands/HVCommand.h"
#include "system/files/DVDPaths.h"
#include "system/files/FileName.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

// "/data" and "/data/" both give "/data/Library/". The empty test comes first because the last
// character of an empty string would be at index -1.
CWString GetDefaultLibraryFolder()
{
    CWString strFolder = GetApplicationDataFolder();
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u"/";
    return strFolder + u"Library/";
}

namespace {

// Created on first use, so the services can be installed or asked for at any point of start-up.
// Until they are installed both functions are empty, and callers test them before the call.
SLibraryManagerServices& LibraryManagerServices()
{
    static SLibraryManagerServices s_services;
    return s_services;
}

} // namespace

void InstallLibraryManagerServices(SLibraryManagerServices services)
{
    LibraryManagerServices() = std::move(services);
}

// False means that the tools stay and the caller must leave the loaded library alone. Without a
// loaded library or a tools core there is nothing to stop.
bool StopToolsForLibrarySwitch()
{
    const HVDB* pDatabase = GetHVDB();
    CHVToolsCore* pTools = GetToolsCore();
    if (!pDatabase || !pDatabase->IsLoaded() || !pTools)
        return true;
    return pTools->StopTools(kStopToolsLibrarySwitch, true);
}

// The tools are stopped before anything is loaded, since they may still be working on the library
// that is about to be replaced. Callers should compare the result with eLibraryLoaded, because
// kLibraryKept also means that no new library came in.
int LoadDefaultLibrary(bool bReadOnly, int nPartyMode)
{
    CHVDBCore* pDBCore = GetDBCore();
    if (!pDBCore)
        return eLibraryLoadFailed;
    if (!StopToolsForLibrarySwitch())
        return kLibraryKept;
    CWString strName = kDefaultLibraryName;
    CWString strFolder = GetDefaultLibraryFolder();
    // The manager gets both strings by reference with the defaults already in them; without a
    // manager the defaults stand.
    if (const auto& fnGetCurrentLibrary = LibraryManagerServices().fnGetCurrentLibrary)
        fnGetCurrentLibrary(strName, strFolder);
    const int nResult = pDBCore->LoadLibrary(strName, strFolder, bReadOnly, nPartyMode);
    // The media modes' view schemes follow what the library holds.
    CHVToolsCore* pTools = GetToolsCore();
    // The condition groups as (pTools && loaded) ? helper : nullptr, so the helper is fetched only
    // after a successful load.
    if (CMediaModeHelper* pModes = pTools && nResult == eLibraryLoaded ? pTools->GetMediaModeHelper() : nullptr)
        (void)pModes->UpdateMediaModeSchemes(false);
    return nResult;
}

namespace {

// A waited-for import tells its caller the outcome, its summary lines joined into one.
void PrintImportSummary(const CWString& strSummary)
{
    CWStringArray astrLines;
    // Empty lines are dropped, so "3 added", an empty line and "1 skipped" print as "3 added 1
    // skipped".
    astrLines.Split(strSummary.GetString(), u"\r\n", true, ESplitEmpty::DropAll);
    std::printf("%s\n", astrLines.Join(u" ").ToUtf8().c_str());
    // Output to a pipe is buffered; the flush lets a waiting script read the line before the
    // program ends.
    std::fflush(stdout);
}

// Empty until InstallDiscTracksFiller is called; fnFillFromDisc tests it before each use.
std::function<void(CMediaInfoArray&, const CWString&)>& DiscTracksFiller()
{
    static std::function<void(CMediaInfoArray&, const CWString&)> s_fnFill;
    return s_fnFill;
}

// The lambdas capture nothing and look up the cores when called, so the constructor can build this
// table before any core exists.
SCommandLinePlayServices AppCommandLinePlayServices()
{
    SCommandLinePlayServices services;
    // A library that was kept because the tools stayed counts as not loaded here, just like a
    // failed load.
    services.fnLoadDefaultLibrary = [] { return LoadDefaultLibrary(false, -1) == eLibraryLoaded; };
    // "/Import ", "/SilentImport " and "/ImportAndPlay ": background, play when done, wait for finish.
    services.fnQueueImport = [](const std::vector<CWString>& astrItems, bool bSilent, bool bPlay, bool bWait) {
        CHVToolsCore* pTools = GetToolsCore();
        CSynchronizeDatabase* pImport = pTools ? pTools->GetSynchronizeDatabase(true) : nullptr;
        if (!pImport) {
            LogLine(eLogGeneral, u"ImportFromCommandLine", u"No import tools: %d items not imported",
                    static_cast<int>(astrItems.size()));
            return;
        }
        CWStringArray astrPaths;
        for (const CWString& strItem : astrItems)
            astrPaths.Add(strItem);
        pImport->ImportPath(astrPaths, bSilent, bPlay, bWait);
        // Only a waited-for import prints a summary; otherwise ImportPath may return before there
        // is an outcome to tell.
        if (bWait && pImport->GetWaitedSummary().IsNotEmpty())
            PrintImportSummary(pImport->GetWaitedSummary());
    };
    services.fnExportLibraryXml = &ExportLibraryXml;
    // The installation's "Free Media!" playlist.
    services.fnCreatePlaylist = [](const CWString& strName, const CMediaInfoArray& files) {
        HVDB* pDatabase = GetHVDB();
        CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
        if (!pPlaylists)
            return;
        const int nID = pPlaylists->CreatePlaylistByPath(strName, PLAYLIST_KIND_PLAYLIST, 0, true, true,
                                                         CRefPtr<CPlaylistEx>(), 0, true);
        // 0 means that no playlist was made, so there is nothing to put the files in.
        if (nID == 0)
            return;
        CMediaInfoArray list(files);
        pPlaylists->SetPlaylistFiles(nID, list, false);
        pPlaylists->SetChanged();
    };
    services.fnFillFromTreePath = [](CMediaInfoArray& files, const CWString& strTreePath) {
        if (IHVFlavorUI* pUI = GetFlavorUI())
            pUI->FillFromTreePath(files, strTreePath);
    };
    // "Device=<drive>", or a track file of the disc ("<drive>/TrackNN.cda").
    services.fnFillFromDisc = [](CMediaInfoArray& files, const CWString& strDrive) {
        CWString strDevice = strDrive;
        // "D:/Track01.cda" has its last separator at index 2 and becomes "D:". Taking the larger
        // of the two positions handles both kinds of slash. A plain "D:" has no "cda" type and
        // passes unchanged.
        if (CFileName(strDrive).GetFileType().CompareNoCase(u"cda") == 0)
            strDevice = strDrive.Left(std::max(strDrive.ReverseFind(u'/'), strDrive.ReverseFind(u'\\')));
        if (DiscTracksFiller())
            DiscTracksFiller()(files, strDevice);
    };
    return services;
}

} // namespace

CAppCommandLineActions::CAppCommandLineActions() : m_player(AppCommandLinePlayServices()), m_executor(*this)
{
}

// Only logs; the caller goes on as if the switch had been dealt with.
void CAppCommandLineActions::Skipped(const char16_t* pszAction, const CWString& strArgument)
{
    LogLine(eLogGeneral, u"CAppCommandLineActions", u"%s (%s): not available in this build", CWString(pszAction),
            strArgument);
}

void CAppCommandLineActions::Play(const CWString& strCommandLine)
{
    (void)m_player.Play(strCommandLine);
}

void CAppCommandLineActions::ImportFromCommandLine(const CWString& strArgument, bool bSilent, bool bPlay, bool bThird)
{
    (void)m_player.ImportFromCommandLine(strArgument, bSilent, bPlay, bThird);
}

bool CAppCommandLineActions::ExportLibraryToXml(const CWString& strCommandLine, bool bLibraryLoaded)
{
    return m_player.ExportLibraryToXml(strCommandLine, bLibraryLoaded);
}

void CAppCommandLineActions::ClearCurrentPlaylist(bool bKeepCurrent)
{
    if (CHVPlayerCore* pPlayerCore = GetPlayerCore())
        (void)pPlayerCore->ClearCurrentPlaylist(bKeepCurrent);
}

namespace {
// The one place that holds the rip function, shared by InstallRipDiscAction and RipDisc; empty
// until it is installed.
std::function<void(const CWString&)>& RipDiscAction()
{
    static std::function<void(const CWString&)> s_fnRip;
    return s_fnRip;
}
} // namespace

void InstallDiscTracksFiller(std::function<void(CMediaInfoArray& files, const CWString& strDrive)> fnFill)
{
    DiscTracksFiller() = std::move(fnFill);
}

void InstallRipDiscAction(std::function<void(const CWString& strDrive)> fnRip)
{
    RipDiscAction() = std::move(fnRip);
}

void CAppCommandLineActions::RipDisc(const CWString& strDrive)
{
    if (RipDiscAction())
        RipDiscAction()(strDrive);
    else
        Skipped(u"Rip", strDrive);
}

// Starts at track 1 of the disc. Without a player core nothing happens and nothing is logged.
void CAppCommandLineActions::PlayAudioCD(const CWString& strDrive)
{
    if (CHVPlayerCore* pPlayerCore = GetPlayerCore())
        pPlayerCore->PlayAudioCDTrack(strDrive, 1, false);
}

// Goes from the drive to its DVD folder, from there to the IFO file, and plays that file in the
// current zone. An empty strIfo covers a failure of either lookup.
void CAppCommandLineActions::PlayDVD(const CWString& strDrive)
{
    CWString strFolder;
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    const CWString strIfo = GetDVDFolderOfDrive(strFolder, strDrive) ? GetDVDIfoFilename(strFolder) : CWString();
    if (strIfo.IsEmpty() || !pPlayerCore) {
        LogLine(eLogGeneral, u"CAppCommandLineActions", u"DVDVideo (%s): no DVD-Video disc", strDrive);
        return;
    }
    pPlayerCore->PlayInCurrentZone(strIfo);
}

void CAppCommandLineActions::ConnectLibrary(const CWString& strPath)
{
    CHVDBCore* pDBCore = GetDBCore();
    if (!pDBCore || strPath.IsEmpty())
        return;
    if (!StopToolsForLibrarySwitch()) {
        LogLine(eLogGeneral, u"CAppCommandLineActions", u"Connecting %s: the running tools stay", strPath);
        return;
    }
    // The path serves as both the library's name and its folder, unlike LoadDefaultLibrary, which
    // passes the two separately.
    if (pDBCore->LoadLibrary(strPath, strPath, false, -1) != eLibraryLoaded)
        LogLine(eLogGeneral, u"CAppCommandLineActions", u"Connecting %s failed", strPath);
}

// An installed manager has the final say, even for "Default", and strPath is then overwritten even
// when nothing is found. Without a manager only the default library is known, in any letter case,
// and strPath stays untouched for other names.
bool CAppCommandLineActions::FindLibrary(const CWString& strName, CWString& strPath)
{
    if (const auto& fnFindLibrary = LibraryManagerServices().fnFindLibrary) {
        strPath = fnFindLibrary(strName);
        return strPath.IsNotEmpty();
    }
    if (strName.CompareNoCase(kDefaultLibraryName) != 0)
        return false;
    strPath = GetDefaultLibraryFolder();
    return true;
}

void CAppCommandLineActions::Subscribe(const CWString& strUrl)
{
    // The window comes back first, so this happens even when there is no podcasting tool and the
    // subscription is skipped.
    RestoreWindow();
    CHVToolsCore* pTools = GetToolsCore();
    CPodcastingTool* pPodcasting = pTools ? pTools->GetPodcasting(true) : nullptr;
    if (!pPodcasting) {
        Skipped(u"Subscribe", strUrl);
        return;
    }
    (void)pPodcasting->Subscribe(strUrl, true, false, false);
}

bool CAppCommandLineActions::CacheStoreData(const CWString& strZipPath, const CWString& strStoreName)
{
    CHVToolsCore* pTools = GetToolsCore();
    CStoreManagerTool* pStores = pTools ? pTools->GetStoreManager(true) : nullptr;
    // The tool takes the store name first and the zip path second, the reverse of this method's
    // parameters. A missing store manager counts as not made.
    const bool bMade = pStores && pStores->CacheStoreData(strStoreName, strZipPath);
    LogLine(eLogGeneral, u"CAppCommandLineActions::CacheStoreData",
            bMade ? u"Store data of %s cached" : u"Store data of %s not cached", strStoreName);
    // The packager's script must hear that no package was written.
    if (!bMade)
        SetShutdownExitCode(kCommandLineExitNotSaved);
    return bMade;
}

bool CAppCommandLineActions::LoadTextFromFile(const CWString& strPath, CWString& strText)
{
    // A text handed in from outside never makes the program fetch an address.
    if (strPath.IsEmpty() || strPath.Find(u"://") >= 0)
        return false;
    return LoadTextFromFileOrUrl(strPath, strText) != 0;
}

void CAppCommandLineActions::HandleStoreMime(const CWString& strText)
{
    CHVToolsCore* pTools = GetToolsCore();
    CStoreManagerTool* pStores = pTools ? pTools->GetStoreManager(true) : nullptr;
    // The log gets the length of the text only, not its content.
    if (!pStores || !pStores->HandleMimeText(strText))
        Skipped(u"Store MIME", CWString::FormatNew(u"%d characters", strText.GetLength()));
}

void CAppCommandLineActions::HandleStoreUrl(const CWString& strUrl)
{
    CHVToolsCore* pTools = GetToolsCore();
    CStoreManagerTool* pStores = pTools ? pTools->GetStoreManager(true) : nullptr;
    // A missing store manager and an address it does not accept are logged alike.
    if (!pStores || !pStores->HandleProtocolText(strUrl))
        Skipped(u"Store address", strUrl);
}

void CAppCommandLineActions::ShowHelpTopic(const CWString& strTopic)
{
    if (!OpenHelpForCommand(strTopic))
        Skipped(u"Help", strTopic);
}

void CAppCommandLineActions::SelectTreePath(const CWString& strPath)
{
    IHVFlavorUI* pUI = GetFlavorUI();
    const bool bSelected = pUI && pUI->SelectTreePath(strPath);
    LogLine(eLogGeneral, u"CAppCommandLineActions",
            bSelected ? u"Tree path %s selected" : u"Tree path %s: no such place in the tree", strPath);
}

// The store is named as the user typed it; an empty name is the first store.
void CAppCommandLineActions::ShowStore(const CWString& strStore)
{
    CHVToolsCore* pTools = GetToolsCore();
    CStoreManagerTool* pStores = pTools ? pTools->GetStoreManager(true) : nullptr;
    CWStringArray astrNames;
    if (pStores)
        pStores->GetStoreNames(astrNames, false);
    // With stores "Alpha" and "Beta", the name "beta" passes over the first and shows the second.
    // An empty name matches at once.
    for (int i = 0; i < astrNames.GetCount(); ++i) {
        if (!strStore.IsEmpty() && astrNames[i].CompareNoCase(strStore) != 0)
            continue;
        IHVFlavorUI* pUI = GetFlavorUI();
        if (pUI && pUI->ShowStoreView(astrNames[i])) {
            LogLine(eLogGeneral, u"CAppCommandLineActions", u"Showing store %s", astrNames[i].GetString());
            return;
        }
        // Only the first match is tried. If it cannot be shown, the loop ends and the request is
        // logged as skipped instead of opening a store nobody asked for.
        break;
    }
    Skipped(u"Store", strStore);
}

// The translation is switched before the flavor is told and the UI reload is posted, so that both
// work with the new language. An unknown language changes nothing and posts nothing.
void CAppCommandLineActions::SetLanguage(const CWString& strLanguage)
{
    CTranslationHelper* pTranslation = GetTranslationHelper();
    if (!pTranslation || !pTranslation->SwitchLanguage(strLanguage.View())) {
        LogLine(eLogGeneral, u"CAppCommandLineActions", u"Language %s: not among the languages", strLanguage);
        return;
    }
    LogLine(eLogGeneral, u"CAppCommandLineActions", u"Language switched to %s", strLanguage);
    if (CHVFlavor* pFlavor = GetFlavor())
        pFlavor->OnLanguageChanged(CWString());
    (void)PostHVCommandArgs(HVC_RELOAD_UI);
}

void CAppCommandLineActions::SetSkin(const CWString& strSkin)
{
    IHVFlavorUI* pUI = GetFlavorUI();
    // The skin has to be chosen before HVC_APPLY_SKIN is posted; an unknown name leaves early,
    // without the command.
    if (!pUI || !pUI->ChooseSkinByName(strSkin)) {
        LogLine(eLogGeneral, u"CAppCommandLineActions", u"Skin %s: no such skin", strSkin);
        return;
    }
    LogLine(eLogGeneral, u"CAppCommandLineActions", u"Skin %s chosen", strSkin);
    (void)PostHVCommandArgs(HVC_APPLY_SKIN);
}

// The timer recording of an earlier "/StartRecord" stops, processes its tracks and ends the
// program.
void CAppCommandLineActions::StopRecording()
{
    // The recorder is found by its window title alone, so this text must match the title that
    // window carries. The message is then posted, which means that this method does not wait for
    // the recording to stop.
    const HWND hRecorder = FindWindowW(nullptr, u"Timer Recording");
    if (!hRecorder) {
        LogLine(eLogGeneral, u"CAppCommandLineActions", u"StopRecord: no timer recording runs");
        return;
    }
    (void)PostMessageW(hRecorder, RegisteredMessage(ERegisteredMessage::StopRecording), 0, 0);
}

// Both texts pass through Translate, so callers hand in the untranslated ones.
void CAppCommandLineActions::ShowMessage(const CWString& strText, const CWString& strCaption)
{
    ShowMessageBox(Translate(strText), Translate(strCaption));
}

bool CAppCommandLineActions::IsShuttingDown()
{
    return CHVShutdownHelper::IsShuttingDown();
}

// kUIModeUnset stands for "no UI core yet"; any other mode is normalised before the caller sees
// it.
int CAppCommandLineActions::GetUIMode()
{
    CHVUICore* pUICore = GetUICore();
    return pUICore ? NormalizeUIMode(pUICore->GetMode()) : kUIModeUnset;
}

void CAppCommandLineActions::ShowStartupViews()
{
    if (CHVFlavor* pFlavor = GetFlavor())
        (void)pFlavor->ShowStartupViews();
}

int CAppCommandLineActions::GetStartupModeSetting()
{
    return GetSettingsHelper().GetInt(kStartupModeSetting);
}

// The result tells whether the mode changed, not whether the call worked: setting the mode that is
// already active gives false, as does a missing UI core.
bool CAppCommandLineActions::SetUIMode(int nMode)
{
    CHVUICore* pUICore = GetUICore();
    if (!pUICore)
        return false;
    // A mode that changed shows its windows; one that stays needs the window brought back.
    int nChanged = 0;
    (void)pUICore->SetMode(nMode, &nChanged);
    return nChanged != 0;
}

void CAppCommandLineActions::RestoreWindow()
{
    (void)SendHVCommandArgs(HVC_RESTORE_WINDOW);
}

// The executor was given this object at construction, so the switches it finds come back as calls
// to the action methods above.
void CAppCommandLineActions::ExecuteCommandLine(const CWString& strCommandLine)
{
    (void)m_executor.ExecuteCommandLine(strCommandLine, true);
}
