// Halvora's entry point: the command line is checked, the display chosen, and the application
// object's start-up, message loop and shutdown run. The shutdown ends the process itself.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/frame/MainFrame.h"
#include "app/frame/MainUIHelper.h"
#include "app/startup/AppCommandLineActions.h"
#include "app/startup/AppStartup.h"
#include "app/startup/CommandLine.h"
#include "app/startup/EndSessionSignal.h"
#include "app/startup/MainFrameSteps.h"
#include "automation/plugins/InterfacePluginHost.h"
#include "automation/plugins/PluginManagerDlg.h"
#include "automation/plugins/RemoteControlHost.h"
#include "automation/plugins/RemoteServerHelper.h"
#include "automation/server/AutomationInstall.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/options/HandheldOptionsPage.h"
#include "dialogs/about/AboutWnd.h"
#include "dialogs/access/AccessControlDlg.h"
#include "dialogs/access/PasswordDlg.h"
#include "dialogs/links/LinkManagerDlg.h"
#include "dialogs/packages/PackageInstaller.h"
#include "dialogs/recorder/RecorderDlg.h"
#include "dialogs/scheduler/TaskScheduler.h"
#include "dialogs/streamrecorder/RecordStreamTaskAction.h"
#include "dialogs/sysinfo/DebugLoggingDlg.h"
#include "dialogs/sysinfo/TextEditorDlg.h"
#include "dialogs/updates/UpdateCheck.h"
#include "disc/burn/BurnManager.h"
#include "disc/dvd/DVDRipManager.h"
#include "disc/lookup/DiscLookup.h"
#include "disc/rip/FolderDiscArrivals.h"
#include "disc/rip/NewDiscActions.h"
#include "disc/rip/RipManager.h"
#include "media/download/DownloadFailedDlg.h"
#include "media/podcast/PodcastInstall.h"
#include "media/podcast/PodcastPropertiesDlgs.h"
#include "media/tv/TVInstall.h"
#include "media/webmedia/WebMediaDialogs.h"
#include "media/webmedia/WebMediaInstall.h"
#include "platform/afx/Dialog.h"
#include "platform/base/ThreadId.h"
#include "platform/browser/WebEngineEnvironment.h"
#include "platform/shell/KnownFolders.h"
#include "platform/window/DesktopInputScript.h"
#include "platform/window/Hook.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/sdl/SdlBackend.h"
#include "platform/window/UiThread.h"
#include "platform/window/WindowManager.h"
#include "store/framework/AudibleActivation.h"
#include "store/framework/StoreInstall.h"
#include "store/giants/MGStore.h"
#include "store/music/ZezudIriStore.h"
#include "store/partners/PartnerStores.h"
#include "store/suggest/SuggestHelper.h"
#include "store/views/StoreSearchTypes.h"
#include "store/views/StoreView.h"
#include "system/commands/HVCommand.h"
#include "system/folders/Folders.h"
#include "system/log/DebugLog.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "tools/acquire/AcquireImagesHelper.h"
#include "tools/analysis/ImportAnalysisStep.h"
#include "tools/analysis/ReplayGainDlg.h"
#include "tools/convert/ConvertFilesDlg.h"
#include "tools/convert/VideoConversionQueue.h"
#include "tools/coverart/CoverArtTools.h"
#include "tools/dvdrip/DVDRipHelper.h"
#include "tools/export/OutputGeneratorDlg.h"
#include "tools/images/ResizeImagesDlg.h"
#include "tools/import/ImportFolderChoice.h"
#include "tools/import/ImportProgressPageInstall.h"
#include "tools/import/SynchronizeDatabase.h"
#include "tools/library/LibraryBackup.h"
#include "tools/library/LibraryManagerServices.h"
#include "tools/library/LibraryTools.h"
#include "tools/library/ScriptedRenameDialog.h"
#include "tools/mediacheck/NewDiscWatcher.h"
#include "tools/sharing/gallery/GalleryInstall.h"
#include "tools/sharing/photosites/PhotoSitesInstall.h"
#include "tools/sharing/service/ServiceInstall.h"
#include "tools/sharing/transfer/EmailInstall.h"
#include "tools/sync/LibrarySyncJob.h"
#include "tools/tagging/FieldToolDlgs.h"
#include "tools/tagging/FillFromFilenameDlg.h"
#include "tools/tagging/MoveCopyFieldsDlg.h"
#include "tools/tagging/PaneTaggingDlgs.h"
#include "tools/tagging/RenameFromInfoDlg.h"
#include "ui/framework/BasicWnd.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/kit/EditMenuTracker.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/ComboDropList.h"
#include "ui/framework/lists/UniversalEditTagList.h"
#include "ui/fullscreen/DivantaModeWindows.h"
#include "ui/main/actionwindow/ActionWindowPageCart.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/actionwindow/ActionWindowsInstall.h"
#include "ui/main/actionwindow/CartStores.h"
#include "ui/main/actionwindow/InfoPagesInstall.h"
#include "ui/main/actionwindow/TagPagesInstall.h"
#include "ui/main/actionwindow/WaitingPageClient.h"
#include "ui/main/actionwindow/WebCartStore.h"
#include "ui/main/commands/DeleteFromLibraryDlg.h"
#include "ui/main/commands/FileCommandHelper.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/commands/GeneralCommandServices.h"
#include "ui/main/commands/KeyboardInput.h"
#include "ui/main/commands/OtherCommandHandler.h"
#include "ui/main/commands/RecentCommands.h"
#include "ui/main/commands/SendToExecutor.h"
#include "ui/main/commands/ServerMode.h"
#include "ui/main/editors/ExpressionEditorDlg.h"
#include "ui/main/editors/FileListCellEditor.h"
#include "ui/main/editors/KeywordPresets.h"
#include "ui/main/editors/SmartlistEditorDlg.h"
#include "ui/main/explorer/ExplorerViewInfo.h"
#include "ui/main/explorer/HandheldViewInfo.h"
#include "ui/main/frame/SkinnedMainFrame.h"
#include "ui/main/handlers/FlavorUI.h"
#include "ui/main/handlers/InstallHandlers.h"
#include "ui/main/handlers/SkinManagerInstall.h"
#include "ui/main/headers/PlaceViewHeaders.h"
#include "ui/main/headers/SchedulerViewHeaderWnd.h"
#include "ui/main/headers/ServiceViewHeaders.h"
#include "ui/main/headers/StoreViewHeaderWnd.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/jobpages/JobPagesInstall.h"
#include "ui/main/jobpages/RipProgressPages.h"
#include "ui/main/jobpages/ScriptedJobs.h"
#include "ui/main/jobpages/TaskViewHeaders.h"
#include "ui/main/libraryview/LibraryView.h"
#include "ui/main/libraryview/ViewOptions.h"
#include "ui/main/mainmenus/ContextMenus.h"
#include "ui/main/mainmenus/MainMenus.h"
#include "ui/main/mainparts/StatusBarWnd.h"
#include "ui/main/options/FileAssociationsPage.h"
#include "ui/main/options/OptionsDlgHelper.h"
#include "ui/main/options/StartupPage.h"
#include "ui/main/search/SearchBox.h"
#include "ui/main/transfer/DragSource.h"
#include "ui/main/tree/NavigationTreeWnd.h"
#include "ui/main/tree/PlaceKinds.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/UIModes.h"
#include "ui/main/viewinfo/StartViewInfo.h"
#include "ui/main/viewinfo/StoreViewInfo.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/ViewSettings.h"
#include "ui/main/webviews/PodcastView.h"
#include "ui/main/webviews/WebPlaceMenus.h"
#include "ui/main/webviews/WebView.h"
#include "ui/skins/engine/StandardSkin.h"
#include "ui/wall3d/DXWallView.h"

namespace {

bool HasEnvironment(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue && *pszValue;
}

// The in-memory desktop shows nothing to anyone: unless snapshots or scripted input read it,
// its windows are not painted at all.
void UseHeadlessDesktop()
{
    if (HasEnvironment("HALVORA_SCREENSHOT") || HasEnvironment("HALVORA_SCREENSHOT_LATER") ||
        HasEnvironment("HALVORA_DESKTOP_INPUT"))
        return;
    CWindowManager::Get().SetDesktopSeen(false);
    LogLine(eLogGeneral, u"ChooseDisplayBackend", u"Headless, nothing reads the desktop: no painting");
}

// HALVORA_DISPLAY: "sdl", "headless", or unset / "auto" (SDL when a display is announced).
// SDL that cannot start leaves the headless desktop in place.
void ChooseDisplayBackend()
{
    const char* pszChoice = std::getenv("HALVORA_DISPLAY");
    const bool bAuto = !pszChoice || !*pszChoice || std::strcmp(pszChoice, "auto") == 0;
    const bool bWantSdl = bAuto ? HasEnvironment("DISPLAY") || HasEnvironment("WAYLAND_DISPLAY")
                                : std::strcmp(pszChoice, "sdl") == 0;
    if (!bAuto && !bWantSdl && std::strcmp(pszChoice, "headless") != 0)
        LogLine(eLogGeneral, u"ChooseDisplayBackend", u"HALVORA_DISPLAY=%s is not known: headless",
                CWString::FromUtf8(pszChoice));
    if (!bWantSdl) {
        UseHeadlessDesktop();
        return;
    }
    CWString strError;
    std::unique_ptr<IWindowBackend> spBackend = CreateSdlBackend(strError);
    if (!spBackend) {
        LogLine(eLogGeneral, u"ChooseDisplayBackend", u"SDL did not start (%s): headless", strError);
        UseHeadlessDesktop();
        return;
    }
    CWindowManager::Get().InstallBackend(std::move(spBackend));
    LogLine(eLogGeneral, u"ChooseDisplayBackend", u"SDL display");
}

void WriteSnapshot(const std::string& strPath)
{
    if (!WriteMainUISnapshot(strPath))
        LogLine(eLogGeneral, u"ScheduleMainUISnapshot", u"No snapshot written to %s", CWString::FromUtf8(strPath));
}

constexpr UINT kLaterSnapshotMs = 2000;

void CALLBACK WriteLaterSnapshot(HWND, UINT, UINT_PTR nId, DWORD)
{
    KillTimer(nullptr, nId);
    if (const char* pszPath = std::getenv("HALVORA_SCREENSHOT_LATER"))
        WriteSnapshot(pszPath);
}

// HALVORA_SCREENSHOT=<file.png>: once start-up has shown the main window and it has painted,
// the desktop and the main UI window's layout are written there (the end-to-end test reads them).
// HALVORA_SCREENSHOT_LATER=<file.png>: the same again 2 s later, so a test sees what moved.
void ScheduleMainUISnapshot()
{
    const char* pszPath = std::getenv("HALVORA_SCREENSHOT");
    if (!pszPath || !*pszPath)
        return;
    PostToUiThread([strPath = std::string(pszPath)] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        WriteSnapshot(strPath);
        const char* pszLater = std::getenv("HALVORA_SCREENSHOT_LATER");
        if (pszLater && *pszLater)
            SetTimer(nullptr, 0, kLaterSnapshotMs, WriteLaterSnapshot);
    });
}

// "command <code> [<parameter>]" of the desktop input: the command goes to the command bus as a
// menu or a key would send it.
void PostScriptedCommand(const std::string& strText)
{
    char* pszEnd = nullptr;
    const long nCode = std::strtol(strText.c_str(), &pszEnd, 0);
    const long long nParam = pszEnd && *pszEnd ? std::strtoll(pszEnd, nullptr, 0) : 0;
    if (nCode <= 0 || !PostHVCommandArgs(static_cast<int>(nCode), static_cast<intptr_t>(nParam)))
        LogLine(eLogGeneral, u"StartDesktopInput", u"The command \"%s\" was not posted", CWString::FromUtf8(strText));
}

// "choose <path>" of the desktop input: the headless desktop shows no chooser, so the next one
// the program opens takes the path as its user's pick (a chooser with none queued is cancelled).
void QueueScriptedChoice(const std::string& strPath)
{
    static std::deque<std::u16string> s_astrChoices;
    static bool s_bAnswering = false;
    if (!std::exchange(s_bAnswering, true))
        SetFileDialogResponder([](const SFileDialogRequest&) {
            SFileDialogAnswer answer;
            if (!s_astrChoices.empty()) {
                answer.m_bChosen = true;
                answer.m_astrPaths.push_back(s_astrChoices.front());
                s_astrChoices.pop_front();
            }
            return answer;
        });
    s_astrChoices.push_back(CWString::FromUtf8(strPath).GetString());
}

// HALVORA_DESKTOP_INPUT=<file or named pipe>: input the headless desktop takes from there (the
// end-to-end tests' drops, keys, clicks and snapshots, DesktopInputScript.h), once start-up has
// shown the main window.
void StartDesktopInput()
{
    const char* pszPath = std::getenv("HALVORA_DESKTOP_INPUT");
    if (pszPath && *pszPath) {
        SetDesktopSnapshotHandler(WriteSnapshot);
        SetDesktopCommandHandler(PostScriptedCommand);
        SetDesktopChooseHandler(QueueScriptedChoice);
    }
    if (pszPath && *pszPath && !StartDesktopInputScript(pszPath))
        LogLine(eLogGeneral, u"StartDesktopInput", u"No desktop input from %s", CWString::FromUtf8(pszPath));
}

// Top-level windows that come and go while a test walks the menus: what an item opened.
LRESULT CALLBACK LogWindowActivation(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE || nCode == HCBT_DESTROYWND) {
        const HWND hWnd = reinterpret_cast<HWND>(wParam);
        if (nCode == HCBT_ACTIVATE || (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) == 0) {
            WCHAR szClass[128] = {};
            (void)GetClassNameW(hWnd, szClass, 128);
            std::u16string strCaption(static_cast<size_t>(GetWindowTextLengthW(hWnd)) + 1, u'\0');
            (void)GetWindowTextW(hWnd, strCaption.data(), static_cast<int>(strCaption.size()));
            LogLine(eLogGeneral, u"MenuWalk", u"Window %s: %s \"%s\"",
                    CWString(nCode == HCBT_ACTIVATE ? u"activated" : u"destroyed"), CWString(szClass),
                    CWString(strCaption.c_str()));
        }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// HALVORA_LOG_MENUS=1: every menu shown lists its items in the log, with the end of each
// tracking, the top-level windows activated and destroyed, and the input's marks (the
// end-to-end test that walks the menus reads them).
void StartMenuWalkLog()
{
    if (!HasEnvironment("HALVORA_LOG_MENUS"))
        return;
    SetMenuWalkLog(true);
    (void)SetWindowsHookExW(WH_CBT, LogWindowActivation, nullptr, GetCurrentThreadId());
    SetDesktopMarkHandler([](const std::string& strText) {
        LogLine(eLogGeneral, u"MenuWalk", u"Desktop mark %s", CWString::FromUtf8(strText));
    });
}

// HALVORA_SCRIPTED_JOBS=<names>: stand-ins for the managers not built yet ("download") play
// their scripts once start-up has shown the main window (the job pages' end-to-end test).
void StartScriptedJobs()
{
    const char* pszJobs = std::getenv("HALVORA_SCRIPTED_JOBS");
    if (pszJobs && *pszJobs)
        InstallScriptedJobs(CWString::FromUtf8(pszJobs));
}

// HALVORA_SCRIPTED_RENAME=<action>: a stand-in for the rename dialog answers with that action
// and the base path of its settings (the Library Tools' end-to-end test; the dialog comes later).
void StartScriptedRename()
{
    const char* pszAction = std::getenv("HALVORA_SCRIPTED_RENAME");
    if (pszAction && *pszAction >= '0' && *pszAction <= '3' && pszAction[1] == '\0')
        InstallScriptedRenameDialog(*pszAction - '0');
}

// HALVORA_SCRIPTED_CART=1: a stand-in store with two items in its cart (the stores come later)
// and the "Shopping Cart" page opened on it (the cart page's end-to-end test).
// The modeless class-library dialogs (Analyze Audio, Convert Files) take their dialog keys
// (Enter, Escape, Tab) before the main frame's accelerators see them.
bool ProgramFramePreTranslate(MSG* pMsg)
{
    const HWND hRoot = pMsg->hwnd ? ::GetAncestor(pMsg->hwnd, GA_ROOT) : nullptr;
    if (hRoot && dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hRoot)) && CWnd::WalkPreTranslateTree(hRoot, pMsg))
        return true;
    return MainFramePreTranslate(pMsg);
}

void StartScriptedCart()
{
    const char* pszCart = std::getenv("HALVORA_SCRIPTED_CART");
    if (!pszCart || !*pszCart)
        return;
    static CListedCart s_cart;
    static CJobScript s_showCart;
    s_cart.strTitle = u"Scripted Store Cart";
    s_cart.strPurchase = u"Buy now";
    s_cart.nColumns = 2;
    s_cart.aRows = {{{u"First Song", u"$0.99"}, {u"store:first", CWString()}},
                    {{u"Second Song", u"$1.29"}, {CWString(), CWString()}}};
    SetCartStores({&s_cart});
    s_showCart.Add(0, [] {
        CActionWindows* pActions = GetActionWindows();
        if (!pActions)
            return false;
        pActions->ShowPage(kCartPageName, CWString(), false, true, nullptr, true);
        return true;
    });
    s_showCart.Start();
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists, so that only the watcher ever takes these signals.
    BlockEndSessionSignals();
    PinHalvoraHome();
    PrepareWebEngineEnvironment();
    KeepDBusFromAutolaunching();

    const std::vector<std::string> aArguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    SCommandLine commandLine = ParseCommandLineArguments(aArguments, argc > 0 ? argv[0] : "halvora");
    if (commandLine.eOutcome != SCommandLine::EOutcome::Run) {
        std::FILE* pOut = commandLine.eOutcome == SCommandLine::EOutcome::Help ? stdout : stderr;
        std::fputs(commandLine.strMessage.c_str(), pOut);
        return commandLine.nExitCode;
    }
    // The environment is settled: the media framework loads beside the rest of the start.
    CAppStartup::StartEarlySteps();

    // Clients start the program from the record that "/Register" writes.
    if (commandLine.HasFlag(ESwitchId::Register) || commandLine.HasFlag(ESwitchId::Regserver))
        (void)RegisterAutomationProgram(true);
    if (commandLine.HasFlag(ESwitchId::Unregister) || commandLine.HasFlag(ESwitchId::Unregserver))
        (void)RegisterAutomationProgram(false);

    static CMainFrameSteps s_frame(commandLine.strCommandLine);
    s_frame.PrepareWebEngineWhen(CPropertiesStartupDlg::FirstViewShowsWebPage);
    static CAppStartup s_startup(std::move(commandLine), &s_frame);
    s_startup.SetDisplayChooser(ChooseDisplayBackend);
    // The kit draws from the chosen skin (a damaged skin is reported and falls back to ours).
    s_startup.SetSkinLoader([] { return InstallStandardSkin(GetChosenStandardSkinName()); });
    // The window kit ranks above the application: its message filters, the edit's context menu,
    // the combo box's drop-down and the editor's tag list are handed down from here.
    s_startup.GetApp().SetKitPreTranslator(PreTranslateChain);
    s_startup.GetApp().SetFramePreTranslator(ProgramFramePreTranslate);
    InstallVXEditMenuTracker();
    InstallVXComboDropDown();
    InstallVXTagListFactory();
    // The factory's makers and the file lists' services, before start-up makes the core.
    InstallMainUIHelperMaker();
    InstallSkinnedMainFrame();
    // The clipboard helper and the drag payload, which the tools core keeps.
    InstallTransferTools();
    InstallMainUIWindowMaker();
    InstallFileListProgramServices();
    InstallFileListCellEditor();
    // The general commands, a second start's hand-over among them, and the menus' recent list.
    InstallGeneralCommandHandler(&s_startup.GetActions());
    InstallFileCommandHandler();
    InstallToolsPlaylistsHelpHandlers();
    InstallMainParts();
    InstallRecentCommandsHelper();
    // The file-command executor behind double-clicks and Send To, and the last destination.
    InstallFileCommandExecutor();
    // Server mode's tray icon.
    InstallServerModeHelper();
    // Keyboard shortcuts, hot keys and media keys; start-up loads the shortcuts' files.
    InstallKeyboardInput(s_startup.GetApp());
    // The view informations behind the tree and the view tabs.
    InstallViewInfoFactory();
    InstallStoreViewInfo();
    // Playing Now, the playlists and the web-page places, their views and headers.
    InstallPlaceKinds();
    // Their views' header strips.
    InstallViewHeaderMakers();
    // The headers of the scheduler, the web-media searches, the recommendations, the stores,
    // the downloads, the video converter, the drives and devices and the services.
    InstallSchedulerViewHeader();
    InstallServiceViewHeaders();
    InstallStoreViewHeader();
    InstallTaskViewHeaders();
    InstallPlaceViewHeaders();
    // The views of the view tabs: file views, the tabs' history and the default view.
    InstallViewTabs();
    // The places of the library's view schemes, their settings and the media modes' schemes.
    InstallViewSettings();
    // Their expression columns are edited in the Expression Editor.
    InstallExpressionEditor();
    // Their library views.
    InstallLibraryView();
    // Web pages (the start page, links, information pages) in web views over the browser engine.
    InstallWebViews();
    InstallPodcastView();
    // The menus of the podcast places and the web-media sites.
    InstallWebPlaceMenus();
    // The navigation tree in the main window, filled by the application's tree handler.
    InstallNavigationTree();
    // The computer's folders in the tree (under the drives) and their explorer views.
    InstallExplorer();
    // Portable devices among the drives, their folders, views and headers.
    InstallHandheldPlaces();
    // The device engine behind them: remembered devices, folder devices and device plug-ins.
    InstallHandheldEngine();
    // Tools > Options > Handheld: the devices' options and what they synchronise.
    InstallHandheldOptionsPage();
    // The full-screen interface Divanta in the main UI window, and its Options page.
    InstallDivanta();
    // The library view's 3D mode: the wall of its files.
    InstallDXWallView();
    // Files leaving the library ask how far to go: library, trash or disk.
    InstallDeleteFromLibraryDialog();
    // The commands of no other block: places shown by command, play requests, the drive scan.
    InstallOtherCommandHandler();
    // "View options" in the pane and tree menus opens the view options dialog.
    SetViewOptionsRunner(&RunViewOptions);
    // Their categories, and the panes', are edited in the View Scheme Item dialog.
    InstallViewSchemeItemEditor();
    // The action window below the tree: its navigation and file-list pages, and the tag panel,
    // image and playlists pages.
    InstallActionWindowTagPages();
    InstallActionWindowInfoPages();
    // Library jobs (Library Sync, building thumbnails) show their progress there.
    InstallWaitingPageClient();
    InstallImportProgressPage();
    InstallActionWindows();
    // The action window's job pages: downloads, burning, ripping and device transfers.
    InstallJobPages();
    // The flavor's steps in the main window: start views, action pages, the burn list's menu.
    InstallFlavorUI();
    // Their image acquisition: cameras mounted as drives and the clipboard.
    InstallAcquireImages();
    InstallDVDRipHelper();
    // Audio CDs: the rip manager, its track list and the encoder plug-ins.
    InstallRipManager();
    // Their analysis: the CD analyser lists an audio CD's tracks, named by Kordex, and edits them.
    InstallDiscLookup();
    // DVDs: a DVD in a drive is one library entry with its titles; "Rip Disc" copies it to disk.
    InstallDVDRipping();
    // The menu bar's menus and the right-click menus of the file lists, the tree and the player.
    InstallMainMenus();
    InstallContextMenus();
    // Their display's templates (Customize Display...) are edited in keyword controls.
    InstallKeywordWndEdits();
    // Their Cover Art tools, and the side panel's picture of the selection.
    InstallCoverArtTools();
    // Send To > Email / Web > Gallery > "Local Web Gallery...": the web gallery and its upload.
    InstallWebGalleryTools();
    // Send To > ... > "Share to Web...": the gallery service's page and its upload worker.
    InstallGalleryService();
    InstallAudioAnalysisTool();
    InstallImportAnalysisStep();
    InstallConvertFilesTool();
    InstallLibrarySync();
    InstallExportList();
    InstallVideoConversionQueue();
    // Downloads and podcasts: the download queue and the podcasting engine, made on first use.
    InstallPodcasting();
    // The online stores, made with the download queue on first use.
    InstallStores();
    RegisterMusicStore();
    RegisterPartnerMusicStores();
    RegisterMusicGiantsStore();
    InstallStoreViews();
    // The search box searches the store a store view shows.
    InstallStoreSearch();
    InstallTelevision();
    // Burning: the writer drives found at start-up, their burners and queues. After the disc
    // analysers, the drives and the file lists' cells, which it wraps.
    InstallBurnManager();
    // Add Feed and Edit Feed open the feed's properties.
    InstallPodcastPropertiesDialogs();
    // Links and pages of media sites in the web views become media, as the user chooses.
    InstallWebMedia();
    // The scheduler of timed tasks; a stream link's "Record" becomes a recording task of it.
    InstallScheduler();
    InstallStreamRecorder();
    // Tools > "Sound Recorder...", and the timer recordings of "/StartRecord".
    InstallSoundRecorder();
    // Tools > "Access Control...": its password, then the library-wide filter.
    InstallAccessControl();
    // Party mode: its password, then the library loaded again in the new mode.
    SPartyModeHooks partyMode;
    partyMode.fnAskPassword = CheckPartyModePassword;
    partyMode.fnReloadLibrary = [](bool bPartyMode) { (void)LoadDefaultLibrary(false, bPartyMode ? 1 : 0); };
    partyMode.fnRefreshFrameTitle = [] {
        if (CMainFrame* pFrame = GetMainFrame())
            pFrame->UpdateTitle();
    };
    SetProgramPartyMode(std::move(partyMode));
    // Help > "System Information...".
    InstallSystemInformation();
    // Help > "Debug Logging...".
    InstallDebugLogging();
    // Help > "About...".
    InstallAboutBox();
    // The file lists' web links and "Manage Links...".
    InstallWebLinks();
    // Options > "File Associations".
    InstallFileAssociationsPage();
    // The loader's check for updates.
    InstallUpdateCheck();
    // The loader's usage report and suggestion page.
    InstallSuggestHelper();
    // 30020: the audiobook service's activation.
    InstallAudibleActivation();
    // The skin manager installs skin packages through the package installer.
    InstallPackageInstaller();
    SetStreamRecorder([](const CWString& strLink, const CWString& strName, int nMinutes, const CWString& strPlay) {
        CTaskScheduler* pScheduler = GetTaskScheduler();
        return pScheduler && pScheduler->AddRecordStreamTask(nMinutes, strLink, strName, strPlay) == 1;
    });
    // The stores' "Download Failed" dialog, which the factory makes.
    InstallDownloadFailedDialog();
    // The search box of the main window, in the player bar.
    InstallSearchBox();
    // The box's wizard is the search editor.
    SetSearchWizard(&RunSearchEditor);
    // The import control: command-line imports and auto-import; the menus' imports ask for a folder.
    InstallImportTools();
    InstallImportFolderChoice();
    // The Library Tools menu's tag and file tools.
    InstallLibraryTools();
    // Its tag dialogs: "Rename, Move, & Copy Files...", "Fill Properties From Filename...".
    InstallRenameFromInfoDialog();
    InstallFillFromFilenameDialog();
    InstallFieldToolDialogs();
    InstallMoveCopyFieldsDialog();
    // The category panes' tagging dialogs.
    InstallPaneTaggingDialogs();
    // The image tools' Resize Images.
    InstallResizeImages();
    // Send To > "Flickr...", "Facebook...", "Menalto Gallery..." and "Mail Recipient...".
    InstallPhotoSiteSharing();
    InstallEmailSharing();
    // Tools > Skin Manager.
    InstallSkinManager();
    StartScriptedRename();
    // Mode changes and tab activation move the windows of the user interface.
    InstallUICoreOperations();
    // Start-up opens the library that the library manager keeps as current.
    InstallLibraryManager();
    InstallLibraryBackup();
    // Every "Options" command opens the Options dialog with its General and File Location pages.
    InstallOptionsDialog();
    // Each view tab starts in the view the Startup options choose.
    InstallStartupViews();
    // Other programs reach the running program through the automation root.
    InstallAutomation();
    // Interface plug-ins, and Tools > "Plug-in Manager..." that installs and removes plug-ins.
    InstallInterfacePluginHost();
    InstallPluginManager();
    // The remote server helper: the module is the server's maker's, none ships here.
    InstallRemoteServerHelper();
    // Remote controls: the remote-control plug-ins and their buttons as commands.
    InstallRemoteControlHost();
    s_startup.WatchEndSessionSignals();
    if (s_startup.InitInstance()) {
        ScheduleMainUISnapshot();
        StartMenuWalkLog();
        StartDesktopInput();
        StartScriptedJobs();
        // The store's cart service of the preferences, when one is set.
        InstallWebCartStore();
        StartScriptedCart();
        SDiscArrivals arrivals = MachineDiscArrivals();
        arrivals.fnGetRipPage = [] {
            const std::optional<bool> bAutoRip = QueryShownRipPageAutoRip(GetActionWindows());
            return !bAutoRip ? ERipPage::NotShown : *bAutoRip ? ERipPage::ShownAutoRipOn : ERipPage::ShownAutoRipOff;
        };
        StartNewDiscWatcher(WithFolderDiscArrivals(std::move(arrivals)), &HandleNewDiscAction);
        if (!s_startup.IsEndingAtOnce()) {
            std::printf("Halvora is running; Ctrl+C or SIGTERM ends it.\nData: %s\nLog: %s\n",
                        GetApplicationDataFolder().ToUtf8().c_str(), GetLogFilePath().ToUtf8().c_str());
            std::fflush(stdout);
        }
        s_startup.RunMessageLoop();
        StopNewDiscWatcher();
    }
    return s_startup.ExitInstance();
}
