/*
 * Connects television to the rest of the program by registering callbacks with the tools core, the
 * command handlers, the player zones, the option pages, standby and the full-screen interface.
 * InstallTelevision does the registering once at start-up. The callbacks that need the TV manager
 * hold no pointer to it but look it up when they run, through GetTVDeviceManager or the tools
 * core. Lookups that pass true may bring the manager into being, while those that pass false
 * accept that there is none and answer with an empty or negative value. Recording rules are
 * reached through the manager's recording database.
 */
#include "media/tv/TVInstall.h"

#include <utility>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "app/frame/FrameServices.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "media/tv/ChannelScanWizard.h"
#include "media/tv/GuideScanner.h"
#include "media/tv/GuideWindow.h"
#include "media/tv/PowerService.h"
#include "media/tv/ProgramActions.h"
#include "media/tv/RecordingFiles.h"
#include "media/tv/RecordWizard.h"
#include "media/tv/TelevisionOptionsPage.h"
#include "media/tv/TuneTVDialog.h"
#include "media/tv/TVEngine.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVPseudoFiles.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "media/tv/TVStation.h"
#include "platform/window/Input.h"
#include "playback/zones/ZoneServices.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaTelevision.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/commands/OpenUrl.h"
#include "ui/main/commands/OtherCommandHandler.h"
#include "ui/main/handlers/HandlerServices.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/options/PlaybackPage.h"
#include "ui/main/views/TelevisionView.h"

namespace {

// The location code of the full-screen interface's television section.
constexpr int kDivantaTelevisionLocation = 8;

// The display view's base UI mode.
constexpr int kDisplayBaseMode = 2;

// The channel list is read before the manager is requested, so a library without channels ends
// here without this function making one. The result is false when the list can't be had, when
// there is no manager, or when PlayTVChannel gets no tuner to show the channel.
bool PlayFirstChannel()
{
    CMediaInfoArray channels;
    if (!GetTVChannels(channels, true, CWString()))
        return false;
    CTVDeviceManager* pManager = GetTVDeviceManager(true);
    return pManager && pManager->PlayTVChannel(channels.GetFileAt(0));
}

// Makes the manager if needed and returns null when that fails, so callers test the pointer on
// each use. The database belongs to the manager's recording manager; fetch it again for each call
// rather than keep the pointer.
CTVRecordingDatabase* TVRecordingDatabase()
{
    CTVDeviceManager* pManager = GetTVDeviceManager(true);
    return pManager ? &pManager->GetRecordingDatabase() : nullptr;
}

// Builds the text from its parts in a fixed order. A scheduled programme "News" on channel "Five"
// gives its time text followed by ": News (Five) [Record]". The channel part is dropped when the
// name is empty, the record mark when there is no database or no schedule entry, and a record that
// is not a programme gives an empty string.
CWString DivantaProgramCaption(CMediaFile* pRecord)
{
    if (!IsTVProgram(pRecord))
        return CWString();
    CWString strCaption = GetTVProgramTimeText(pRecord) + u": " + pRecord->GetString(u"Name");
    if (const CWString strChannel = GetTVProgramChannelName(pRecord); strChannel.IsNotEmpty())
        strCaption += u" (" + strChannel + u")";
    CTVRecordingDatabase* pDatabase = TVRecordingDatabase();
    if (pDatabase && IsTVProgramScheduled(*pDatabase, pRecord))
        strCaption += Translate(u" [Record]");
    return strCaption;
}

// Theater View's television level: the guide, recordings and channels, and their commands.
void InstallDivantaTelevision()
{
    SDivantaTelevisionServices services;
    services.fnIsTVChannelFile = IsTVProgram;
    services.fnIsTVChannelRecord = IsTVChannelOrProgram;
    services.fnIsTVRecordingFile = IsTVRecordingFile;
    services.fnGetTVProgramTimes = GetTVProgramTimes;
    // This check and the two callbacks after it share one pattern: without a recording database
    // the command counts as unavailable, does nothing and has an empty menu text.
    services.fnCanExecuteTVProgramCommand = [](CMediaFile* pRecord, int nCommand) {
        CTVRecordingDatabase* pDatabase = TVRecordingDatabase();
        return pDatabase && IsTVProgramActionAvailable(*pDatabase, pRecord, nCommand) != 0;
    };
    services.fnExecuteTVProgramCommand = [](CMediaFile* pRecord, int nCommand) {
        CTVRecordingDatabase* pDatabase = TVRecordingDatabase();
        return pDatabase && DoTVProgramAction(*pDatabase, pRecord, nCommand);
    };
    services.fnFillTVProgramMenu = [](CMediaFile* pRecord, int nCommand) {
        CTVRecordingDatabase* pDatabase = TVRecordingDatabase();
        return pDatabase ? GetTVProgramActionText(*pDatabase, nCommand, pRecord) : CWString();
    };
    services.fnGetCurrentTimeAsDate = GetCurrentTimeAsDate;
    services.fnHasTVRecordings = [] { return HasTVRecordings(); };
    services.fnFillTVChannelList = [](CMediaInfoArray& files) { (void)GetTVChannels(files, true, CWString()); };
    services.fnFillTVProgramList = [](CMediaInfoArray& files, bool bRecordings, const CDateTime& start) {
        CTVRecordingDatabase* pDatabase = TVRecordingDatabase();
        // GetTVGuideList needs a date to pass here, but nothing reads it afterwards; the caller
        // gets its answer in files alone. Without a database files stays as it was handed in.
        CDateTime end;
        if (pDatabase)
            (void)GetTVGuideList(*pDatabase, files, nullptr, false, bRecordings, CWString(), end, true, start);
    };
    services.fnGetTVProgramCaption = DivantaProgramCaption;
    services.fnGetTVDurationText = GetTVItemDetailText;
    SetDivantaTelevisionServices(std::move(services));
}

} // namespace

// The cast holds because the creator that InstallTelevision registers for EHVTool::TVControl makes
// a CTVDeviceManager. Registering another type under that tool would break every caller. The
// result can be null even with bCreate, as when there is no tools core, so callers must test it.
CTVDeviceManager* GetTVDeviceManager(bool bCreate)
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? static_cast<CTVDeviceManager*>(pTools->GetTVControl(bCreate)) : nullptr;
}

// Does its work by registration: the lambdas capture nothing and run later, so their order here
// matters little. The tool creators come first because later callbacks reach the manager through
// them.
void InstallTelevision()
{
    CHVToolsCore::SetToolCreator(EHVTool::TVControl, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        return new CTVDeviceManager(CreateTunerEnumerator());
    });
    // The scanner is built on the manager, so asking for the scanner also brings the manager into
    // being. Without a manager there is no scanner either, and the creator returns null.
    CHVToolsCore::SetToolCreator(EHVTool::TVGuideScanner, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        CTVDeviceManager* pManager = GetTVDeviceManager(true);
        return pManager ? new CTVGuideScanner(*pManager) : nullptr;
    });
    // CTVPlayer has no way of its own to the recording database in Record. It calls this when the
    // user refuses to leave the watched channel, so that the refused recording is cancelled in the
    // rules too.
    CTVPlayer::SetCancelRecording([](int nRuleID, int nProgramKey) {
        if (CTVDeviceManager* pManager = GetTVDeviceManager(true))
            pManager->GetRecordingDatabase().CancelRecording(nRuleID, nProgramKey);
    });
    SetPlayTelevisionHandler(PlayFirstChannel);
    SetTuneTelevisionHandler(ShowTuneTVDialog);
    // "Watch TV" in the display view while the current zone shows television records what it
    // shows, or stops that recording.
    SetWatchTelevisionRecorder([] {
        // False means the display view is not showing television and nothing was done here. From
        // that point on the result is true, whether or not a player is found or the recording
        // starts, because both results below are dropped.
        CHVUICore* pUI = GetUICore();
        if (!pUI || NormalizeUIMode(pUI->GetMode()) != kDisplayBaseMode || !GetZoneTVEngine(-1))
            return false;
        CTVDeviceManager* pManager = GetTVDeviceManager(true);
        CTVPlayer* pPlayer = pManager ? pManager->GetTVPlayer(-1) : nullptr;
        if (!pPlayer)
            return true;
        // GetTVPlayer returns players that are watching, recording or both, so the other branch
        // normally means plain watching. Mode 0 there lets RecordWatched look for the programme on
        // air and fall back to a time slot when the guide has none.
        const int nState = pPlayer->GetStatus().nState;
        if (nState == eTVRecording || nState == eTVWatchingAndRecording)
            (void)pPlayer->StopRecording();
        else
            (void)pPlayer->RecordWatched(0, pManager->GetRecordingDatabase());
        return true;
    });
    SetTelevisionStationLoader([](const CWString& strLocation, auto& aShows) {
        CEPGReader station(strLocation);
        // A station whose guide loads no entries returns before aShows is assigned, so the
        // caller's list keeps its old content.
        if (station.LoadEPG() == 0)
            return false;
        aShows = MakeTVStationShowEntries(station, kTVStationChannelName);
        return true;
    });
    InstallTVPlaybackEngine();
    // The zones step through the favourite channels and ask whether the tuner may switch.
    SPlayerZoneServices zoneServices;
    // Asking for the last channel must not create the manager as a side effect, hence false. With
    // no manager the answer is an empty string.
    zoneServices.fnGetLastPlayedTVChannel = [] {
        CTVDeviceManager* pManager = GetTVDeviceManager(false);
        return pManager ? GetLastPlayedChannel(*pManager) : CWString();
    };
    zoneServices.fnIsFavoriteTVChannel = &IsFavoriteTVChannel;
    AddPlayerZoneServices(std::move(zoneServices));
    // The Playback options page's "TV Tuner" rows.
    CPropertiesPlaybackDlg::SetTelevisionCommands(
        {[] {
             (void)GetTVDeviceManager(true);
             (void)ShowTelevisionOptions();
         },
         [](HWND hWindow, int nZone) { (void)ResetTVEngine(hWindow, nZone); }});
    // Tools > Watch TV: the television section of the full-screen interface.
    SetHandlerToolOpener(EHandlerTool::Television, [](const std::vector<SHandlerFile>&) {
        // The files given to the tool are ignored. The location code alone selects the television
        // section, and a zero answer from the command is reported as failure.
        return SendHVCommandArgs(HVC_FULL_SCREEN, kDivantaTelevisionLocation) != 0;
    });
    // The zone menu's "TV Playback Settings...".
    SetTVOptionsRunner([](int) {
        (void)GetTVDeviceManager(true);
        (void)ShowTelevisionOptions();
    });
    // The TV engine's "scan" action opens the scan wizard that the guide's menu opens.
    SetTVChannelScanOpener([] {
        // The callback reports true once the opener has been called; it does not tell whether a
        // wizard really appeared.
        OpenTVChannelScan();
        return true;
    });
    // When the guide window can't be created inside the given parent, the caller gets an empty
    // pointer instead of a window object without its window.
    SetProgrammeGuideMaker([](CHVViewInfo&, const VXWndRef& refView) -> VXWndPtr<VXWnd> {
        auto spGuide = MakeVXWnd<CTVGuideWnd>();
        if (!spGuide->CreateGuide(refView))
            return {};
        return spGuide;
    });
    // A programme's record, configure and cancel actions go through the record wizard.
    SetTVRecordingWizardRunner([](CMediaFile* pProgram, CMediaFile* pChannel, int nAction) {
        // The order of the tests picks the wizard. A channel without a programme goes to the
        // channel wizard, and a programme goes to the programme wizard even if a channel came with
        // it. With neither, or without a manager, the result is 0. The window active at the time
        // of the call becomes the wizard's owner.
        CTVDeviceManager* pManager = GetTVDeviceManager(true);
        if (pManager && !pProgram && pChannel)
            return RunTVChannelRecordWizard(pManager->GetRecordingDatabase(), pChannel, nAction,
                                            VXWndRef::FromHwnd(::GetActiveWindow()));
        if (!pManager || !pProgram)
            return 0;
        return RunTVProgramRecordWizard(pManager->GetRecordingDatabase(), pProgram, nAction,
                                        VXWndRef::FromHwnd(::GetActiveWindow()));
    });
    // The settings object is made anew for each deletion, so the recording folder is looked up at
    // that time and not fixed at start-up.
    SetTVRecordingDeleter(
        [](const CWString& strPath) { DeleteTVRecordingFiles(strPath, CTVSettings().strRecordingFolder); });
    InstallDivantaTelevision();
    // Standby asks only a TV manager that exists.
    SetStandbyHooks({[]() -> int64_t {
                         CHVToolsCore* pTools = GetToolsCore();
                         auto* pManager = pTools ? static_cast<CTVDeviceManager*>(pTools->GetTVControl(false))
                                                 : nullptr;
                         // GetMillisecondsToNextWake also gives -1 when nothing is to be recorded,
                         // so standby sees one value for "no wake-up" in both cases. Passing false
                         // above keeps a machine that never used television from building the
                         // manager on its way to sleep.
                         return pManager ? pManager->GetMillisecondsToNextWake() : -1;
                     },
                     [](int64_t nMs) { return GetPowerService().SetWakeTimer(nMs); }});
}
