/*
 * Carries out program-wide commands by number, reaching the player, library, views, skins and main
 * window through the core objects. HandleCommand picks a step by code; a negated code asks whether
 * the command is on offer, and an answer of 0 lets the router go on to the registered windows.
 * Work belonging to television, podcasts, audiobooks and the view options sits in replaceable
 * functions, which are empty until their setter runs. Some parameters are addresses of heap
 * objects: the sender gives them up only when its post succeeds, and the handler wraps them in a
 * unique_ptr before anything else.
 */
#include "ui/main/commands/OtherCommandHandler.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/OptionsDialogRunner.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "app/frame/DeviceWatcher.h"
#include "app/frame/MainFrame.h"
#include "app/startup/Shutdown.h"
#include "library/databases/DatabaseRights.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/associations/FileAssociations.h"
#include "system/commands/HVCommand.h"
#include "system/files/DVDPaths.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "system/window/WindowGeometry.h"
#include "ui/framework/BasicWnd.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/commands/SendToExecutor.h"
#include "ui/main/commands/SendToServices.h"
#include "ui/main/transfer/ClipboardHelper.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/uicore/UICoreWindows.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ViewInfoState.h"
#include "ui/main/views/ViewTab.h"
#include "ui/skins/engine/StandardSkin.h"
#include "ui/skins/selection/SkinSelection.h"

namespace {

constexpr int kRefreshCommand = 22007;
// The mode request that opens the mini view (the skinned player or the slim view).
constexpr int kUIModeIndexMini = 1;
// Answers to the negated codes. They are not the only ones in use: a query here may also give 0 or
// kHVQueryDisabled, so a caller cannot treat every nonzero answer as "available".
constexpr LRESULT kAvailable = 1;
constexpr LRESULT kUnavailable = 2;
constexpr int kViewOptionsCommand = 25001;
constexpr char16_t kNotAvailable[] = u"This tool is not available in this version.";

// The texts 30013 shows, by handle: a parameter from a key binding or a remote control names
// no memory, so the text never travels as an address.
std::map<intptr_t, CWString>& PendingStatusTexts()
{
    static std::map<intptr_t, CWString> s_map;
    return s_map;
}

// This accessor and the ones after it keep their function in a local static, built on the first
// call, so a setter may run before anything else here has been used. An empty function means
// nothing is installed; it has to be tested before the call, since calling an empty std::function
// throws.
std::function<int()>& ViewOptionsRunner()
{
    static std::function<int()> s_fnRunner;
    return s_fnRunner;
}

std::function<void(bool)>& PodcastPurgeRunner()
{
    static std::function<void(bool)> s_fnRunner;
    return s_fnRunner;
}

std::function<int(bool)>& AudiobookActivationRunner()
{
    static std::function<int(bool)> s_fnRunner;
    return s_fnRunner;
}

std::function<bool()>& PlayTelevisionHandler()
{
    static std::function<bool()> s_fnHandler;
    return s_fnHandler;
}

std::function<void()>& TuneTelevisionHandler()
{
    static std::function<void()> s_fnHandler;
    return s_fnHandler;
}

std::function<void(CMediaInfoArray&)>& DiscInformationSubmitter()
{
    static std::function<void(CMediaInfoArray&)> s_fnSubmit;
    return s_fnSubmit;
}

// Stops at the first DVD entry, so one among many files is enough. An empty list gives false.
bool HoldsDVDEntry(const CMediaInfoArray& files)
{
    for (int i = 0; i < files.GetCount(); ++i) {
        if (IsDVDFilename(files.GetFieldByNameAt(i, u"Filename")))
            return true;
    }
    return false;
}

} // namespace

// The optional parts are built first, each with its own leading blank, so leaving one out leaves
// no double blank. With the name "A", no album, the artist "B" and the product "P" the result is
// "Listening to: 'A' by 'B' on P". The name has no such test: an empty one still shows its quotes.
CWString FormatListeningTo(const CWString& strName, const CWString& strAlbum, const CWString& strArtist,
                           const CWString& strProduct)
{
    const CWString strFrom = strAlbum.IsEmpty() ? CWString() : CWString::FormatNew(u" from '%s'", strAlbum.GetString());
    const CWString strBy = strArtist.IsEmpty() ? CWString() : CWString::FormatNew(u" by '%s'", strArtist.GetString());
    return CWString::FormatNew(u"Listening to: '%s'%s%s on %s", strName.GetString(), strFrom.GetString(),
                               strBy.GetString(), strProduct.GetString());
}

// The parameter is an index into the names, so their order is part of the command and an entry
// must not be moved or removed. 2 gives "Default Editor"; 3 is a gap held open by the null entry,
// and it gives an empty text just as -1 and 7 do, which lie outside the seven entries.
CWString ExternalTargetName(intptr_t nParam)
{
    static constexpr const char16_t* kNames[] = {
        u"VO Vozover",          u"Pictavo", u"Default Editor", nullptr, u"Mail Recipient...", u"Menalto Gallery...",
        u"Local Web Gallery..."};
    if (nParam < 0 || nParam >= static_cast<intptr_t>(std::size(kNames)) || !kNames[nParam])
        return CWString();
    return kNames[nParam];
}

// A command that finds nothing to work on mostly still answers 1, because 0 means "not mine" and
// would send the code on to the windows. Choose the answer of a new case with that in mind.
LRESULT CMainFrameOtherHelper::HandleCommand(int nCode, intptr_t nParam)
{
    switch (nCode) {
    case HVC_SHOW_VIEW_INFO:
        return ShowViewInfo(nParam);
    case HVC_PLAY_FILE_LIST:
        return PlayFileList(nParam);
    case HVC_PLAY_PLAYLIST:
        return PlayPlaylist(static_cast<int>(nParam));
    case HVC_CLEAR_PLAYING_NOW:
        if (CHVPlayerCore* pPlayerCore = GetPlayerCore())
            pPlayerCore->ClearCurrentPlaylist(nParam != 0);
        return 1;
    case kFrameDrivesChangedCommand:
        return ScanDrives(nParam);
    case HVC_COPY_LISTENING_TO:
        return CopyListeningTo();
    case -HVC_COPY_LISTENING_TO: {
        // Only a playing file has a "Listening to" line.
        CHVPlayerCore* pPlayerCore = GetPlayerCore();
        CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr;
        return pZone && pZone->GetNowPlayingFile(true) ? kAvailable : kUnavailable;
    }
    case HVC_SEND_TO_EXTERNAL:
        return SendToExternal(nParam);
    case kViewOptionsCommand:
        // Without a runner the answer is 0, so the command stays open to another taker. The
        // dialog's own result is dropped.
        if (!ViewOptionsRunner())
            return 0;
        (void)ViewOptionsRunner()();
        return 1;
    case -kViewOptionsCommand:
        // Needs both the runner and a current view. Either one missing gives 0 here, not
        // kUnavailable.
        return ViewOptionsRunner() && GetCurrentViewInfo() ? kAvailable : 0;
    case HVC_RELOAD_VIEWS:
        return ReloadViews();
    case HVC_TOOLBARS_CHANGED:
        return ReloadToolbar();
    case HVC_PLAY_TV:
        return PlayTelevision();
    case -HVC_PLAY_TV:
        return PlayTelevisionHandler() ? kAvailable : kHVQueryDisabled;
    case kFrameRestoreWindowCommand:
        return RestoreWindow(nParam);
    case HVC_TUNE_TV:
        if (TuneTelevisionHandler()) {
            TuneTelevisionHandler()();
            return 1;
        }
        ShowMessageBox(Translate(kNotAvailable), Translate(u"Information"));
        return 1;
    case HVC_SHOW_OPTIONS: {
        SOptionsRequest request;
        request.nStartPage = kOptionsPageDivanta;
        (void)RunOptionsDialog(request);
        return 1;
    }
    case HVC_SHOW_TEXT:
        return ShowText(nParam);
    case HVC_FOCUS_MAIN_FRAME:
        // The frame is asked for only when the UI core exists; without either, the command still
        // counts as done.
        if (CMainFrame* pFrame = GetUICore() ? GetMainFrame() : nullptr)
            pFrame->RestoreFocus();
        return 1;
    case HVC_REENUM_PORTABLE_DEVICES:
        if (CHHManagerMap* pDevices = GetToolsCore() ? GetToolsCore()->GetHandheldEngine(true) : nullptr) {
            pDevices->ReenumerateDevices();
            return 1;
        }
        LogLine(eLogGeneral, u"CMainFrameOtherHelper", u"Command %d: no engine to run it", nCode);
        return 1;
    case HVC_AUDIOBOOK_ACTIVATION:
        if (AudiobookActivationRunner()) {
            // A nonzero parameter activates. The result goes to the log only and does not change
            // the answer.
            const int nResult = AudiobookActivationRunner()(nParam != 0);
            LogLine(eLogGeneral, u"CMainFrameOtherHelper", u"Audiobook activation (%d): %d", static_cast<int>(nParam),
                    nResult);
            return 1;
        }
        LogLine(eLogGeneral, u"CMainFrameOtherHelper", u"Command %d: no engine to run it", nCode);
        return 1;
    // Both codes share one runner; the code itself, not the parameter, says whether the purge is
    // forced.
    case HVC_PODCAST_PURGE:
    case HVC_PODCAST_PURGE_FORCED:
        if (PodcastPurgeRunner())
            PodcastPurgeRunner()(nCode == HVC_PODCAST_PURGE_FORCED);
        else
            LogLine(eLogGeneral, u"CMainFrameOtherHelper", u"Command %d: no engine to run it", nCode);
        return 1;
    case -HVC_AUDIOBOOK_ACTIVATION:
        return kAvailable;
    case HVC_DISC_VOLUME_ERROR:
        return ReportVolumeError(nParam);
    case HVC_DISC_ACTION_1:
    case HVC_DISC_ACTION_2:
    case HVC_DISC_ACTION_3:
        return RunDiscAction(nCode);
    case HVC_FILE_TYPES_CHANGED:
        ReloadFileAssociationTable();
        return 1;
    case HVC_APPLY_SKIN:
        return ApplySkin(nParam);
    // Only rights that say read-only make the library unavailable; with no database or no rights
    // object the answer is kAvailable. The value is also the negation of HVC_TOOLBARS_CHANGED, so
    // that command cannot get a query case of its own in this switch.
    case kQueryLibraryWritable: {
        HVDB* pDatabase = GetHVDB();
        const CDatabaseRights* pRights = pDatabase ? pDatabase->GetDatabaseRights() : nullptr;
        return pRights && pRights->IsReadOnly() ? kUnavailable : kAvailable;
    }
    default:
        return 0;
    }
}

LRESULT CMainFrameOtherHelper::RunDiscAction(int nCode)
{
    // A drive's view runs the action on its drive.
    CHVViewInfo* pViewInfo = GetCurrentViewInfo();
    // In a drive's view the view has the last word: when it answers 0, the code goes on to the
    // windows and the DVD check below is not tried.
    if (pViewInfo && pViewInfo->GetKind() == eViewKindDisc)
        return pViewInfo->HandleCommand(nCode, 0) != 0 ? 1 : 0;
    // Elsewhere a file list holding a DVD entry submits its DVDs; any other code goes on to the
    // windows (a drive's item in the tree).
    CMediaInfoArray files = GetCurrentViewFiles();
    // The walk through the files comes last, after the two cheap tests. Actions 2 and 3 end here
    // with 0 whatever the list holds.
    if (nCode != HVC_DISC_ACTION_1 || !DiscInformationSubmitter() || !HoldsDVDEntry(files))
        return 0;
    DiscInformationSubmitter()(files);
    return 1;
}

LRESULT CMainFrameOtherHelper::ReportVolumeError(intptr_t nParam)
{
    // Takes over the text that PostDiscVolumeError let go, so it is freed on return. A parameter
    // of 0 gives an empty pointer, and the drive in the message is then an empty text.
    const std::unique_ptr<CWString> spDrive(reinterpret_cast<CWString*>(nParam));
    const CWString strText =
        CWString::FormatNew(
            Translate(u"%s has detected a new CD in drive %s but can't get the correct volume information.\r\n")
                .GetString(),
            GetProductDisplayName(), spDrive ? *spDrive : CWString()) +
        Translate(u"Please try ejecting and reinserting the CD.");
    ShowMessageBox(strText, Translate(u"Information"));
    return 1;
}

void PostDiscVolumeError(const CWString& strDrive)
{
    // The copy has to outlive this call, because the command is handled later. It is released only
    // once the post has succeeded and the handler owns it; after a failed post the unique_ptr
    // frees it here. Releasing it earlier would leak it on failure, and not releasing it would
    // free it twice.
    auto spDrive = std::make_unique<CWString>(strDrive);
    if (PostHVCommandArgs(HVC_DISC_VOLUME_ERROR, reinterpret_cast<intptr_t>(spDrive.get())))
        (void)spDrive.release();
}

std::function<bool()>& WatchTelevisionRecorder()
{
    static std::function<bool()> s_fnRecorder;
    return s_fnRecorder;
}

void SetWatchTelevisionRecorder(std::function<bool()> fnRecorder)
{
    WatchTelevisionRecorder() = std::move(fnRecorder);
}

bool RunWatchTelevisionRecorder()
{
    // False both without a recorder and when the recorder declines, so the caller needs no test of
    // its own before going on.
    return WatchTelevisionRecorder() && WatchTelevisionRecorder()();
}

void SetTuneTelevisionHandler(std::function<void()> fnHandler)
{
    TuneTelevisionHandler() = std::move(fnHandler);
}

void SetPlayTelevisionHandler(std::function<bool()> fnHandler)
{
    PlayTelevisionHandler() = std::move(fnHandler);
}

void SetPodcastPurgeRunner(std::function<void(bool bForced)> fnRunner)
{
    PodcastPurgeRunner() = std::move(fnRunner);
}

void SetAudiobookActivationRunner(std::function<int(bool bActivate)> fnRunner)
{
    AudiobookActivationRunner() = std::move(fnRunner);
}

void SetViewOptionsRunner(std::function<int()> fnRunner)
{
    ViewOptionsRunner() = std::move(fnRunner);
}

LRESULT CMainFrameOtherHelper::ShowViewInfo(intptr_t nParam)
{
    // Owned from the first line, so the place is freed also when there is no UI core or no active
    // tab to show it in.
    const std::unique_ptr<CHVViewInfo> spViewInfo(reinterpret_cast<CHVViewInfo*>(nParam));
    CHVUICore* pUICore = GetUICore();
    CHVViewTab* pTab = pUICore ? pUICore->GetActiveViewTab() : nullptr;
    if (spViewInfo && pTab)
        CHVViewTabView::Of(*pTab).ShowViewInfo(*spViewInfo, 0, false);
    return 1;
}

LRESULT CMainFrameOtherHelper::PlayFileList(intptr_t nParam)
{
    // The request is taken over before the player is looked up, so it is freed even when there is
    // no current zone. PlayPlaylist relies on this too: it calls here directly with a new object.
    const std::unique_ptr<CPlayRequest> spRequest(reinterpret_cast<CPlayRequest*>(nParam));
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr;
    if (spRequest && pZone)
        pZone->PlayFiles(*spRequest);
    return 1;
}

LRESULT CMainFrameOtherHelper::PlayPlaylist(int nPlaylistId)
{
    HVDB* pDatabase = GetHVDB();
    CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
    const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByID(nPlaylistId) : nullptr;
    // An unknown id, like a missing database, ends the command quietly as done, and what is
    // playing stays untouched.
    if (!spPlaylist)
        return 1;
    CMediaInfoArray files(pDatabase);
    spPlaylist->GetFiles(&files, true, true, nullptr);
    // Builds the same owned request that a posted HVC_PLAY_FILE_LIST carries, so both ways share
    // one path; PlayFileList deletes it. kInsertReplace is the insert mode handed over with the
    // files.
    return PlayFileList(reinterpret_cast<intptr_t>(new CPlayRequest(files, kInsertReplace)));
}

LRESULT CMainFrameOtherHelper::ScanDrives(intptr_t nParam)
{
    // The record is owned before the shutdown test, so leaving early does not leak it.
    const std::unique_ptr<SDrivesChangedRecord> spRecord(reinterpret_cast<SDrivesChangedRecord*>(nParam));
    if (IsShutdownStarted())
        return 1;
    // Passes only flags of exactly 0 or DBTF_MEDIA, that is, a plain volume or a change of the
    // medium in a drive. A network volume (DBTF_NET) is left to others with 0, as is a missing
    // record.
    if (!spRecord || (spRecord->nFlags != 0 && spRecord->nFlags != DBTF_MEDIA))
        return 0;
    CLogScope scope(eLogGeneral, u"CMainFrameOtherHelper::ScanDrives");
    scope.Log(u"Volumes %s (mask 0x%x)", spRecord->nEvent == DBT_DEVICEARRIVAL ? u"arrived" : u"went",
              static_cast<int>(spRecord->nUnitMask));
    HVDB* pDatabase = GetHVDB();
    // The rescan comes before the refresh, so that the views read the new state of the drives. The
    // refresh is posted, not sent, and therefore runs after this handler has returned.
    if (CRemovableDB* pRemovable = pDatabase ? pDatabase->GetRMDB() : nullptr)
        pRemovable->RescanDrives();
    PostHVCommandArgs(kRefreshCommand, 1);
    return 1;
}

// The paste after the copy (a nonzero parameter) would type into another program; that stays
// with the user.
LRESULT CMainFrameOtherHelper::CopyListeningTo()
{
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr;
    // No player, no zone and no playing file all end in the same null, and the clipboard then
    // keeps what it held.
    CMediaFile* pFile = pZone ? pZone->GetNowPlayingFile(true) : nullptr;
    if (!pFile)
        return 1;
    const CWString strText = FormatListeningTo(pFile->GetString(u"Name"), pFile->GetString(u"Album"),
                                               pFile->GetString(u"Artist"), GetProductDisplayName());
    CHVToolsCore* pTools = GetToolsCore();
    // The tools core hands out the clipboard under a more general type, hence the cast. A missing
    // helper, one of another type and a failed copy all lead to the same message. The line is
    // passed for both texts of SListText.
    auto* pClipboard = pTools ? dynamic_cast<CClipboardHelper*>(pTools->GetClipboard()) : nullptr;
    if (!pClipboard || !pClipboard->CopyText(SListText{strText, strText}))
        ShowMessageBox(Translate(u"Failed to copy Listening to information into clipboard."), Translate(u"Error"));
    return 1;
}

LRESULT CMainFrameOtherHelper::SendToExternal(intptr_t nParam)
{
    // The name stays untranslated for the test and the log, so log lines read alike in every
    // language; only the target gets the translation. A number without a program ends here before
    // the view's files are gathered.
    const CWString strName = ExternalTargetName(nParam);
    if (strName.IsEmpty())
        return 1;
    const CMediaInfoArray files = GetCurrentViewFiles();
    CLogScope(eLogGeneral, u"CMainFrameOtherHelper::SendToExternal")
        .Log(u"%d files to %s", files.GetCount(), strName.GetString());
    CSendToInfo target;
    target.SetExternal(Translate(strName));
    (void)SendFilesToTarget(GetProgramSendToServices(), files, target, true, false, 1);
    return 1;
}

void PostStatusText(const CWString& strText)
{
    static intptr_t s_nNext = 0;
    // Handles run from 1 to 0x7FFFFFFF and then start again at 1: the first call gives 0 %
    // 0x7FFFFFFF + 1 = 1, and after 0x7FFFFFFF the remainder is 0, which gives 1 again. So 0 and
    // negative numbers never name a text.
    s_nNext = s_nNext % 0x7FFFFFFF + 1;
    // Stored before the post, so the text is there when the command arrives. When the post fails
    // no one would come for it, so the entry is taken out again.
    PendingStatusTexts()[s_nNext] = strText;
    if (!PostHVCommandArgs(HVC_SHOW_TEXT, s_nNext))
        PendingStatusTexts().erase(s_nNext);
}

// Every tab's place is shown again, so its view is made anew, without a new history entry; a
// tab without a view, or whose place is gone, shows the default view.
LRESULT CMainFrameOtherHelper::ReloadViews()
{
    CHVUICore* pUICore = GetUICore();
    if (!pUICore)
        return 1;
    // The ids are collected first because showing a view can run code that changes the list of
    // tabs, which would break a loop over the list itself. Each tab is then looked up anew, and
    // one that has gone meanwhile is skipped.
    std::vector<int> anTabIds;
    for (const std::unique_ptr<CHVViewTab>& spTab : pUICore->GetViewTabs())
        anTabIds.push_back(spTab->GetId());
    for (const int nTabId : anTabIds) {
        CHVViewTab* pTab = pUICore->FindViewTab(nTabId);
        if (!pTab)
            continue;
        CHVViewTabView& view = CHVViewTabView::Of(*pTab);
        const CHVViewInfo* pViewInfo = view.GetViewInfo();
        if (!view.GetViewWindow() || !pViewInfo || !pViewInfo->IsValid()) {
            if (CMainUIWnd* pMainUI = GetMainUIWnd())
                (void)pMainUI->ShowDefaultView(nTabId);
            continue;
        }
        // A copy is shown because pViewInfo points at the place the tab's view holds, which is the
        // one ShowViewInfo is about to set. The pushed state spans just this one call and has to
        // be popped after it.
        const std::unique_ptr<CHVViewInfo> spPlace = pViewInfo->Clone();
        view.PushState();
        (void)view.ShowViewInfo(*spPlace, 0, false);
        view.PopState();
    }
    return 1;
}

LRESULT CMainFrameOtherHelper::ApplySkin(intptr_t nParam)
{
    if (nParam != 0) {
        // Nonzero means the mini view's skin. The slim skin is left out of the reopening branch
        // below, since it is no skinned player; it takes the way through SetMode, as does a
        // program that shows no mini player yet.
        CHVUICore* pUICore = GetUICore();
        // A mini player already showing closes its skin and opens the newly chosen one.
        if (pUICore && pUICore->GetMode() == kUIModeSkinPlayer && pUICore->GetSkinMiniPlayer() &&
            GetCurrentSkinPath(eSkinKindMini) != kSlimSkinPath) {
            // When the chosen skin does not open, the program falls back to the standard view, so
            // the user is not left without a window.
            if (!GetUIModeWindows().OpenSkinPlayer())
                (void)pUICore->SetMode(kUIModeStandard);
            return 1;
        }
        if (pUICore)
            (void)pUICore->SetMode(kUIModeIndexMini);
        return 1;
    }
    // A false answer means the running windows cannot take up this skin. They are then not told to
    // reload, and the user hears that it waits for the next start.
    if (!ReplaceStandardSkin(GetChosenStandardSkinName())) {
        ShowMessageBox(Translate(u"The skin is used from the next start of the program."), Translate(u"Skins"));
        return 1;
    }
    // The windows look their skin up again, lay out and repaint.
    (void)SendHVCommandArgs(HVC_RELOAD_UI);
    return 1;
}

// Without channels (or a tuner to show one) the user is told and the television place opens
// for its set-up.
LRESULT CMainFrameOtherHelper::PlayTelevision()
{
    // A handler that is missing and one that plays nothing lead to the same message, which is why
    // the handler has to report truthfully whether a channel plays.
    if (PlayTelevisionHandler() && PlayTelevisionHandler()())
        return 1;
    ShowMessageBox(
        CWString::FormatNew(
            Translate(u"%s found no TV channels to play. Please run TV Options to set up channels first.").GetString(),
            GetProductDisplayName().GetString()),
        Translate(u"Information"));
    if (std::unique_ptr<CHVViewInfo> spPlace = MakeViewInfoOfKind(eViewKindTelevision)) {
        // The posted command owns the place and ShowViewInfo frees it; if the post fails, the
        // unique_ptr still holds it and frees it here.
        if (PostHVCommandArgs(HVC_SHOW_VIEW_INFO, reinterpret_cast<intptr_t>(spPlace.get())))
            (void)spPlace.release();
    }
    return 1;
}

LRESULT CMainFrameOtherHelper::RestoreWindow(intptr_t nParam)
{
    CHVUICore* pUICore = GetUICore();
    // The program's own modes come before the state of the frame window. In the skinned player and
    // in the hidden mode the change of mode is the whole job, and the window tests below are not
    // reached.
    if (pUICore && pUICore->GetMode() == kUIModeSkinPlayer) {
        if (IHVSkinMiniPlayer* pMiniPlayer = pUICore->GetSkinMiniPlayer())
            pMiniPlayer->LeaveSkinMode();
        return 1;
    }
    if (pUICore && pUICore->GetMode() == kUIModeHidden) {
        (void)pUICore->SetMode(0);
        return 1;
    }
    CMainFrame* pFrame = GetMainFrame();
    const HWND hFrame = pFrame ? pFrame->GetSafeHwnd() : nullptr;
    if (!hFrame)
        return 1;
    // Tested before visibility, because Windows counts a minimised window as visible: the next
    // test alone would take it for one already on screen.
    if (::IsIconic(hFrame)) {
        ::ShowWindow(hFrame, SW_RESTORE);
    } else if (!::IsWindowVisible(hFrame)) {
        // A window with WS_EX_NOACTIVATE does not come to the foreground when the user clicks it.
        // The style is cleared before the window is shown, so that it can be used normally from
        // then on.
        const LONG nExStyle = GetWindowLongW(hFrame, GWL_EXSTYLE);
        if (nExStyle & WS_EX_NOACTIVATE)
            SetWindowLongW(hFrame, GWL_EXSTYLE, nExStyle & ~static_cast<LONG>(WS_EX_NOACTIVATE));
        ::ShowWindow(hFrame, SW_SHOW);
    } else if (nParam != 0 && ::GetForegroundWindow() == hFrame) {
        // A second click on the tray icon puts the shown program away again.
        ::ShowWindow(hFrame, SW_MINIMIZE);
        return 1;
    }
    // Reached after restoring or showing the window, and also for a visible one that was not put
    // away above. With a parameter of 0 the window is only ever brought forward, never minimised.
    ForceForegroundWindow(hFrame);
    return 1;
}

// The bar's entries were customised: an open bar shows them again.
LRESULT CMainFrameOtherHelper::ReloadToolbar()
{
    CMainUIWnd* pMainUI = GetMainUIWnd();
    CHVToolbarWnd* pBar = pMainUI && pMainUI->GetHelper() ? pMainUI->GetHelper()->GetMenuBarWnd() : nullptr;
    // The bar object can outlast its window, so the kept handle is also checked with IsWindow
    // before the reload.
    if (pBar && pBar->GetHwnd() && ::IsWindow(pBar->GetHwnd()))
        pBar->Reload();
    return 1;
}

LRESULT CMainFrameOtherHelper::ShowText(intptr_t nParam)
{
    auto& mapTexts = PendingStatusTexts();
    // A number that PostStatusText did not give out, or one already used, finds no entry and shows
    // nothing.
    const auto it = mapTexts.find(nParam);
    if (it == mapTexts.end())
        return 1;
    const CWString strText = it->second;
    // The entry goes before the text is shown, and even when there is no main window to show it,
    // so a handle works once and the map does not grow.
    mapTexts.erase(it);
    CMainUIWnd* pMainUI = GetMainUIWnd();
    if (pMainUI && pMainUI->GetHelper())
        pMainUI->GetHelper()->SetStatusText(strText, false);
    return 1;
}

LRESULT CKeyCommandHelper::HandleCommand(int nCode, intptr_t nParam)
{
    switch (nCode) {
    case HVC_PRESS_KEY: {
        // Only the low byte counts: 0x141 presses the key 0x41, the "A" key.
        const auto nKey = static_cast<BYTE>(nParam & 0xFF);
        const auto nScan = static_cast<BYTE>(MapVirtualKeyW(nKey, 0));
        // The system gets the key as if typed, so it goes to the window that has the keyboard
        // focus, which may be another program's. The release has to follow, or the key would stay
        // down for the whole system.
        keybd_event(nKey, nScan, 0, 0);
        keybd_event(nKey, nScan, KEYEVENTF_KEYUP, 0);
        return 1;
    }
    case HVC_SHUTDOWN:
        ExecuteShutdownCommand(static_cast<int>(nParam));
        return 1;
    default:
        return 0;
    }
}

// The tools core receives functions that make a new handler, not the handlers themselves. The
// command numbers only reach the two classes once this has run.
void InstallOtherCommandHandler()
{
    CHVToolsCore::SetToolCreator(EHVTool::OtherCommandHandler,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CMainFrameOtherHelper; });
    CHVToolsCore::SetToolCreator(EHVTool::KeyCommandHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CKeyCommandHelper; });
}

// Replaces the function set before; an empty one takes it away, and HVC_DISC_ACTION_1 outside a
// drive's view then answers 0.
void SetDiscInformationSubmitter(std::function<void(CMediaInfoArray& files)> fnSubmit)
{
    DiscInformationSubmitter() = std::move(fnSubmit);
}
