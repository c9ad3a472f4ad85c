/*
 * Carries out the numbered commands of a player zone and answers the queries that go with them.
 * OnCommand is the entry: a negative code is a query and goes to OnQuery with its sign turned, a
 * positive one runs through the switch and acts on the engine, the playlist or the zone's own play
 * methods. Codes 110000 to 110999 stand for 10000 to 10999 in both. The playlist and the engine
 * can each be absent, so the cases test for them before use. Any zone may change its playlist, but
 * only the current zone sends the view updates.
 */
#include "playback/zones/PlayerZone.h"

#include <algorithm>

#include "library/databases/CurPlaylistDB.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "playback/zones/PlaybackUsage.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayRequest.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kEngineInfoOption = 15;
constexpr int kEngineInfoSkipsSeek = 30;
constexpr int kEngineValueSeekable = 14;
constexpr int kDefaultSkipForwardMs = 30000;
constexpr int kDefaultSkipBackMs = 10000;

const char16_t* const kZoneStatusTexts[] = {
    u"Buffering...",
    u"Locating...",
    u"Connecting...",
    u"Downloading missing codec...",
    u"Acquiring License...",
    u"Starting Individualization...",
    u"Individualization (connecting)...",
    u"Individualization (requesting)...",
    u"Individualization (receiving)...",
    u"Individualization completed",
};

// Packs the play window into one command parameter as whole seconds, the start in bits 12 to 23
// and the end in bits 0 to 11. 90000 and 120000 ms give 90 << 12 | 120 = 368760. Twelve bits hold
// at most 4095 seconds, and a later time wraps around. Command 10031 unpacks the same layout, so
// the two must change together.
int PackZoneWindow(int nStartMs, int nEndMs)
{
    return ((nStartMs / 1000) & 0xFFF) << 12 | ((nEndMs / 1000) & 0xFFF);
}

} // namespace

// Shuffles the playlist and puts the playing entry back on top. The playlist must exist, which
// command 10005 tests before it calls. nParam is that command's parameter and decides how the view
// learns of the new order.
void CPlayerZone::ShuffleNow(intptr_t nParam)
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    CMediaInfoArray& list = pPlaylist->GetList();
    // The key is taken before the shuffle, because an index says nothing about the entry
    // afterwards.
    const int nPlayingKey = m_NowPlaying.GetAudibleFileKey(true);
    pPlaylist->Shuffle(false);
    const int nPlaying = list.FindKey(nPlayingKey);
    // A negative index means the playing file is not in this list, and 0 means it is on top
    // already, so only a positive one needs the move.
    if (nPlaying > 0)
        list.Move(nPlaying, 0);
    // A zone in the background keeps its new order without touching the view, which shows the
    // current zone.
    if (!IsCurrentZone())
        return;
    const SPlayerZoneServices& services = GetPlayerZoneServices();
    if (nParam == 1 && services.fnGetViewFileCount() != 1) {
        // The Playing Now view shows the new order.
        if (list.GetCount() >= 2)
            services.fnShowPlayingNowView();
        return;
    }
    services.fnSendCommand(kUpdateViewCommand, 0, 0);
    services.fnSendCommand(kPlaylistChangedCommand, 1, 0);
}

// Returns 1 for a command it took, 0 for an unknown code and for the 34xxx codes, and the callee's
// own result where a case ends in PlayIndex or HandlePlaybackError.
LRESULT CPlayerZone::OnCommand(int nCode, intptr_t nParam)
{
    // Code -10005, for example, asks about the state of command 10005 and must change nothing.
    if (nCode < 0)
        return OnQuery(-nCode, nParam);
    // 110005 becomes 10005 here, before the log line and the switch, so both see one number per
    // command.
    if (nCode >= 110000 && nCode <= 110999)
        nCode -= 100000;
    // What the user asked of the zone (menus, keys, buttons), before the zone acts on it.
    if (nCode >= 10000 && nCode <= 10999)
        LogLine(eLogGeneral, u"CPlayerZone::OnCommand", u"Zone %d: command %d (%d)", GetZoneIndex(), nCode,
                static_cast<int>(nParam));
    const SPlayerZoneServices& services = GetPlayerZoneServices();
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    switch (nCode) {
    case 10000:
        // With nothing active, play/pause turns into the start command 10001. It goes through the
        // zone's window with SendMessageW, so the start has been tried by the time this case
        // returns.
        if (IsActive() && m_pEngine)
            m_pEngine->PlayPause();
        else if (m_hWnd)
            SendMessageW(m_hWnd, WM_HVCOMMAND, 10001, 0);
        return 1;
    case 10001: {
        // In full screen the interface may take the start for itself. If fnRunInterfaceCommand
        // returns 0, the zone starts playing below.
        const int nUIMode = services.fnGetUIMode();
        if (nUIMode == kFullScreenUIMode && services.fnRunInterfaceCommand(this, nCode, nParam))
            return 1;
        if (nUIMode == kDisplayViewUIMode && IsActive() && m_pEngine) {
            // The engine gets command 28006 first, and PlayPause follows only when that returns 0.
            if (!m_pEngine->ExecuteCommand(28006, 0))
                m_pEngine->PlayPause();
            return 1;
        }
        // A start by command gets the full allowance of failures again. OnNothingToPlay gives up
        // by the first counter, and a count left over from an earlier list would end this one too
        // soon.
        m_nConsecutiveFailures = 0;
        m_Usage.m_nErrorCount = 0;
        // A media-mode view plays only files of the start file's kind.
        PlayFile(this, CWString(), false, !services.fnIsMediaModeView());
        return 1;
    }
    case 10002:
        // 10039 does the second stop and deals with the error text; nParam goes along, so 10002
        // with 1 can show the message too.
        Stop(1);
        return OnCommand(10039, nParam);
    case 10039:
        Stop(0);
        // Parameter 1 marks a stop caused by an error, as HandlePlaybackError posts it. Only the
        // current zone speaks up, and not when the engine asked for silence with its suppress
        // text.
        if (nParam == 1 && IsCurrentZone() && !m_bSuppressErrorMessage) {
            const CWString strDetails = m_strPlaybackError.IsNotEmpty()
                                            ? u"\r\n\r\nError details:\r\n\r\n" + m_strPlaybackError
                                            : CWString();
            if (services.fnGetProductOption(129))
                ShowZoneMessage(services.fnGetPlayFailedText(strDetails), Translate(u"Information"));
        }
        // The text goes whether or not it was shown, so a later stop cannot report an old error.
        m_strPlaybackError.Empty();
        return 1;
    case 10003:
        // Parameter 1 is the automatic step posted after a failure, and it leaves m_bUserNext
        // alone. For a step by the user the flag is up just while Next runs; left up, it would
        // mark later automatic steps as the user's.
        if (nParam == 1)
            return (Next(), 1);
        m_bUserNext = 1;
        Next();
        m_bUserNext = 0;
        return 1;
    case 10004:
        Previous();
        return 1;
    case 10005: {
        if (!pPlaylist)
            return 1;
        // Parameter 0 goes round the three modes, 1 and 2 shuffle once without changing the mode,
        // and 3 to 5 choose mode 0 to 2. Entering mode 1 shuffles at once on either way: from mode
        // 0, parameter 0 gives (0 + 1) % 3 = 1, and parameter 4 gives 4 - 3 = 1.
        const int nMode = pPlaylist->GetShuffleMode();
        switch (nParam) {
        case 0:
            pPlaylist->SetShuffleMode((nMode + 1) % 3);
            if ((nMode + 1) % 3 == 1)
                ShuffleNow(nParam);
            break;
        case 1:
        case 2:
            ShuffleNow(nParam);
            break;
        case 3:
        case 4:
        case 5:
            pPlaylist->SetShuffleMode(int(nParam) - 3);
            if (nParam == 4)
                ShuffleNow(nParam);
            break;
        default:
            break;
        }
        return 1;
    }
    case 10006: {
        if (!pPlaylist || nParam < 0 || nParam > 3)
            return 1;
        // Parameter 0 goes round the modes, so mode 2 is followed by (2 + 1) % 3 = 0, while 1 to 3
        // choose mode 0 to 2 directly.
        const int nMode = nParam == 0 ? (pPlaylist->GetContinuousMode() + 1) % 3 : int(nParam) - 1;
        pPlaylist->SetContinuousMode(nMode);
        // The engine gets the playback state again after the change. While Play is still running
        // the state is given as 2, since the engine may not report itself as playing yet.
        if (m_pEngine)
            m_pEngine->SetInfo(6, CWString::FormatNew(u"%d", m_bInPlay ? 2 : GetEngineState()));
        return 1;
    }
    case 10008:
    case 10009:
    case 10034:
    case 10035: {
        const bool bForward = nCode == 10008 || nCode == 10034;
        const bool bSkipsSeek = IsEngineInfoSet(m_pEngine.get(), kEngineInfoSkipsSeek);
        // 10008/10009 seek only where skips seek; 10034/10035 step the engine only there.
        if ((nCode == 10008 || nCode == 10009) == bSkipsSeek) {
            // 10008 and 10009 take the fixed steps of 30 seconds forward and 10 back here,
            // whatever nParam says. 10034 and 10035 take nParam in milliseconds, and 0 means the
            // same defaults. A step back is negated for Seek, so 10035 with 5000 seeks by -5000.
            const int nStep = nCode <= 10009 ? (bForward ? kDefaultSkipForwardMs : kDefaultSkipBackMs)
                                             : (nParam != 0 ? int(nParam)
                                                            : (bForward ? kDefaultSkipForwardMs : kDefaultSkipBackMs));
            Seek(bForward ? nStep : -nStep, true, true);
        } else if (m_pEngine) {
            // Only 10008 and 10009 hand their parameter to the engine as the step; 10034 and 10035
            // pass 0.
            const int nStep = nCode <= 10009 ? int(nParam) : 0;
            if (bForward)
                m_pEngine->FastForward(nStep);
            else
                m_pEngine->Rewind(nStep);
            m_NowPlaying.KeepLatestStream();
        }
        return 1;
    }
    case 10010: {
        // Without an engine the kind counts as 0 and nothing is stopped.
        const int nKind = m_pEngine ? ZoneTextToInt(m_pEngine->GetInfo(10)) : 0;
        if (nKind == 1 || nKind == 2)
            Stop(0);
        return 1;
    }
    case 10011:
        if (CHVPlayerCore* pCore = GetPlayerCore())
            pCore->SetCurrentZone(int(nParam));
        return 1;
    case 10012:
        services.fnSetUIMode(nParam != 0 ? -6 : -5, m_nZoneIndex);
        return 1;
    case 10013:
        if (IsCurrentZone()) {
            services.fnSendCommand(30004, 0, 0);
            if (nParam == 1)
                services.fnShowPlayingNowView();
        }
        return 1;
    case 10014:
        if (IsCurrentZone() && GetCommandFrameWindow())
            PostMessageW(GetCommandFrameWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return 1;
    case 10015:
        return PlayIndex(int(nParam));
    case 10016:
        // The test looks at the playlist's current entry, not at the stream that is audible.
        if (pPlaylist &&
            pPlaylist->GetList().GetFieldByNameAt(pPlaylist->GetList().GetCurrent(), u"Media Type") == u"Audio") {
            if (VXPlaybackEngine* pEngine = GetPlaybackEngine(true))
                pEngine->ShowWindow(0, 1);
        } else {
            ShowZoneMessage(Translate(u"Sonwerk is only accessible when playing audio files."),
                            Translate(u"Information"));
        }
        return 1;
    case 10017:
        if (m_pEngine) {
            // Parameter 1 mutes, 2 unmutes, and any other value turns the present state over.
            const bool bMute = nParam == 1 ? true : nParam == 2 ? false : m_pEngine->GetFloat(eEngineFloatMute) == 0.0;
            m_pEngine->SetFloat(eEngineFloatMute, bMute ? 1.0 : 0.0);
        }
        m_dwVolumeChangeTick = DWORD(GetTickCount64());
        return 1;
    case 10018:
    case 10019:
    case 10020:
        if (m_pEngine) {
            // The parameter is in hundredths of full volume. 10018 with 5 adds 0.05, 10019 takes
            // it away, and 10020 with 50 sets 0.5. SetVolume limits the sum, so 0.98 + 0.05 ends
            // at 1.0.
            const double dStep = double(nParam) / 100.0;
            const double dVolume = m_pEngine->GetFloat(eEngineFloatVolume);
            SetVolume(nCode == 10018 ? dVolume + dStep : nCode == 10019 ? dVolume - dStep : dStep);
        }
        // SetVolume notes the tick as well; here it is also noted when there is no engine and
        // SetVolume was not called.
        m_dwVolumeChangeTick = DWORD(GetTickCount64());
        return 1;
    case 10022: {
        // A file that Play is just opening counts as playing, so it can be paused.
        const int nState = m_bInPlay ? eEnginePlaying : GetEngineState();
        if (nState == eEngineStopped || !m_pEngine)
            return 1;
        // The engine has one switch for both ways, so it is used only when the state differs from
        // the wish: 0 resumes a paused engine, other values pause a playing one, and -1 switches
        // regardless.
        if (nParam == -1 || (nParam == 0 && nState == eEnginePaused) || (nParam != 0 && nState == eEnginePlaying))
            m_pEngine->PlayPause();
        return 1;
    }
    case 10023:
        if (pPlaylist) {
            CMediaInfoArray& list = pPlaylist->GetList();
            if (CMediaFile* pRecord = list.GetFileAt(list.GetCurrent())) {
                // Rating 0 clears the field instead of storing a zero, so the file counts as
                // unrated.
                if (nParam == 0)
                    pRecord->ClearField(u"Rating", true);
                else
                    pRecord->SetInt64(u"Rating", nParam, true);
            }
            if (IsCurrentZone())
                services.fnSendCommand(kUpdateViewCommand, 0, 0);
        }
        return 1;
    case 10021:
    case 10024:
    case 10032:
    case 10037:
        services.fnRunInterfaceCommand(this, nCode, nParam);
        return 1;
    case 10033:
        if (m_pEngine && ZoneTextToInt(m_pEngine->GetInfo(kEngineInfoKind)) == 10) {
            m_pEngine->ExecuteCommand(28016, 0);
            return 1;
        }
        // The question is asked only while something is active, because playing the disc would
        // interrupt it.
        if (IsActive() && services.fnAskQuestion(Translate(u"Would you like to play the disc currently in your drive?"),
                                                 Translate(u"Confirm Action"), MB_YESNO, IDYES) != IDYES)
            return 1;
        PlayDisc();
        return 1;
    case 10025:
    case 10026:
        PlayAdjacentPlaylist(nCode == 10025 ? 1 : -1);
        return 1;
    case 10027:
    case 10028:
        if (IsCurrentZone()) {
            const int nUIMode = services.fnGetUIMode();
            if (nUIMode == kDisplayViewUIMode)
                services.fnSetUIMode(nCode == 10027 ? -995 : -996, m_nZoneIndex);
            else if (nUIMode == -997)
                services.fnSetUIMode(0, m_nZoneIndex);
            else if (GetCommandFrameWindow())
                ShowWindow(GetCommandFrameWindow(), nCode == 10027 ? SW_MAXIMIZE : SW_RESTORE);
        }
        return 1;
    case 10029:
        // The parameter is an index into kZoneStatusTexts, so 1 shows "Locating...". An index
        // outside the table still sets the engine's state to 3 but leaves the text alone, and an
        // idle zone ignores the command.
        if (IsActive() && nParam >= 0 && nParam < int(std::size(kZoneStatusTexts))) {
            if (m_pEngine)
                m_pEngine->SetInfo(6, u"3");
            m_NowPlaying.SetStatusText(Translate(kZoneStatusTexts[nParam]));
        } else if (IsActive() && m_pEngine) {
            m_pEngine->SetInfo(6, u"3");
        }
        return 1;
    case 10030:
        if (m_pEngine) {
            // -1 turns the option over by its present value; any other parameter is stored as it
            // is.
            const int nValue = nParam == -1 ? (IsEngineInfoSet(m_pEngine.get(), kEngineInfoOption) ? 0 : 1)
                                            : int(nParam);
            m_pEngine->SetInfo(kEngineInfoOption, CWString::FormatNew(u"%d", nValue));
        }
        return 1;
    case 10031: {
        // Takes apart what PackZoneWindow put together: 368760 gives 368760 >> 12 = 90 and 368760
        // & 0xFFF = 120.
        const int nStart = int((nParam >> 12) & 0xFFF);
        const int nEnd = int(nParam & 0xFFF);
        // Zero for both ends removes the window without a stop; the engine is told the range again
        // and goes on playing.
        if (nStart == 0 && nEnd == 0) {
            m_nWindowStart = 0;
            m_nWindowEnd = 0;
            if (m_pEngine)
                SendPlayingRange(this);
            return 1;
        }
        Stop(0);
        // The window must be in place before the restart, since Play hands the range to the engine
        // before it opens the file.
        m_nWindowStart = nStart * 1000;
        m_nWindowEnd = nEnd * 1000;
        PlayIndex(-1);
        return 1;
    }
    case 10036:
        // Play clears this flag when it comes to its end, so the wish holds for one file.
        m_bStopAfterCurrent = nParam == -1 ? !m_bStopAfterCurrent : nParam != 0;
        return 1;
    case 10038:
        services.fnSetUIMode(int(nParam), m_nZoneIndex);
        return 1;
    case 10040:
        if (pPlaylist) {
            pPlaylist->GetList().RemoveDuplicates(false, u"Filename", 1, -1);
            if (IsCurrentZone())
                services.fnSendCommand(kUpdateViewCommand, 0, 0);
        }
        return 1;
    case 10041:
        if (pPlaylist) {
            pPlaylist->Shuffle(true);
            if (IsCurrentZone())
                services.fnSendCommand(kUpdateViewCommand, 0, 0);
        }
        return 1;
    case 10042:
        PlayIndex(0);
        return 1;
    case 10043:
        // For an empty list this is PlayIndex(-1), the same call as command 10045.
        if (pPlaylist)
            PlayIndex(pPlaylist->GetList().GetCount() - 1);
        return 1;
    // The text has to stay valid until the command returns, so this code must be sent and never
    // posted with a temporary buffer.
    case 10044:
        // The parameter points to the typed text.
        if (nParam)
            TuneByChannelNumber(CWString(reinterpret_cast<const char16_t*>(nParam)));
        return 1;
    case 10045:
        PlayIndex(-1);
        return 1;
    case 10046:
        return HandlePlaybackError(nParam == 1);
    case 10047:
        if (nParam == 1)
            StartAutomaticPlaylist(false, nullptr);
        else
            AskAutomaticPlaylist(true);
        return 1;
    case 34001:
        if (m_nZoneMode == kZoneModeImages) {
            CMediaInfoArray viewFiles(pPlaylist ? pPlaylist->GetList().GetDatabase() : nullptr);
            services.fnGetViewFiles(viewFiles);
            // An empty view stops nothing; only a view that has files, none of them an image, ends
            // the slide show.
            if (viewFiles.GetCount() > 0 && (viewFiles.GetMediaTypeMask() & kMediaTypeImage) == 0)
                Stop(0);
        }
        return 0;
    case 34010:
        ApplyColors(-1);
        return 0;
    case 34045:
        SaveShutdownState();
        return 0;
    default:
        return 0;
    }
}

// Limits the volume to 0.0 to 1.0, so callers may add steps without checking. The tick is noted
// even without an engine.
void CPlayerZone::SetVolume(double dVolume)
{
    if (m_pEngine)
        m_pEngine->SetFloat(eEngineFloatVolume, std::clamp(dVolume, 0.0, 1.0));
    m_dwVolumeChangeTick = DWORD(GetTickCount64());
}

// Takes the code with its sign already turned and answers with flags for enabled and checked. It
// must not change the zone, as it can be asked at any moment; 0 means the code has no answer here.
LRESULT CPlayerZone::OnQuery(int nCode, intptr_t nParam)
{
    if (nCode >= 110000 && nCode <= 110999)
        nCode -= 100000;
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    const int nCount = pPlaylist ? pPlaylist->GetList().GetCount() : 0;
    switch (nCode) {
    case 10002:
    case 10039:
        return kHVQueryEnabled;
    case 10003:
    case 10004:
        return IsStepAvailable(nCode == 10004, true) ? kHVQueryEnabled : kHVQueryDisabled;
    case 10005: {
        // Shuffling once needs at least two entries, while the modes can be chosen even for an
        // empty list.
        if ((nParam == 1 || nParam == 2) && nCount <= 1)
            return kHVQueryDisabled;
        const int nMode = pPlaylist ? pPlaylist->GetShuffleMode() : 0;
        // Parameters 3 to 5 stand for mode 0 to 2 as in the command, so mode 1 puts the check on
        // parameter 4.
        return kHVQueryEnabled | (nParam >= 3 && nParam <= 5 && nMode == nParam - 3 ? kHVQueryChecked : 0);
    }
    case 10006: {
        const int nMode = pPlaylist ? pPlaylist->GetContinuousMode() : 0;
        return kHVQueryEnabled | (nParam >= 1 && nParam <= 3 && nMode == nParam - 1 ? kHVQueryChecked : 0);
    }
    case 10008:
    case 10009:
    case 10034:
    case 10035:
        // A negative duration in the first stream entry counts as not seekable, even if the engine
        // says otherwise.
        return m_pEngine && m_pEngine->GetValue(kEngineValueSeekable) != 0 &&
                       m_NowPlaying.entries.front().durationMs >= 0
                   ? kHVQueryEnabled
                   : kHVQueryDisabled;
    case 10015:
        return kHVQueryEnabled | (pPlaylist && nParam == pPlaylist->GetList().GetCurrent() ? kHVQueryChecked : 0);
    case 10017:
        return kHVQueryEnabled | (m_pEngine && m_pEngine->GetFloat(eEngineFloatMute) != 0.0 ? kHVQueryChecked : 0);
    case 10030:
        return kHVQueryEnabled | (IsEngineInfoSet(m_pEngine.get(), kEngineInfoOption) ? kHVQueryChecked : 0);
    case 10031:
        // The check compares packed values. A window of 90000 to 120000 ms checks the entry with
        // 368760, and no window checks the one with 0.
        return kHVQueryEnabled | (nParam == PackZoneWindow(m_nWindowStart, m_nWindowEnd) ? kHVQueryChecked : 0);
    case 10036:
        return (IsActive() ? kHVQueryEnabled : kHVQueryDisabled) | (m_bStopAfterCurrent ? kHVQueryChecked : 0);
    case 10037:
        if (nParam == -1)
            GetPlayerZoneServices().fnRunInterfaceCommand(this, -nCode, nParam);
        return kHVQueryEnabled;
    case 10047:
        return kHVQueryEnabled | (m_nZoneMode == kZoneModeAutomaticPlaylist ? kHVQueryChecked : 0);
    default:
        return 0;
    }
}

// Replaces the playlist with the tracks of the disc and plays them. Returns 0 if the user gives
// up, otherwise 1, even if the playing itself fails.
int CPlayerZone::PlayDisc()
{
    const SPlayerZoneServices& services = GetPlayerZoneServices();
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    CMediaInfoArray tracks(pPlaylist ? pPlaylist->GetList().GetDatabase() : nullptr);
    services.fnGetDiscTracks(CWString(), tracks);
    // Asks again for as long as the drive gives no tracks and the user chooses Retry, and reads
    // the disc anew each time.
    while (tracks.GetCount() == 0) {
        const int nAnswer = services.fnAskQuestion(Translate(u"There is no disc in the drive.\r\n\r\n") +
                                                       Translate(u"Please insert a disc and try again."),
                                                   Translate(u"No Disc"), MB_RETRYCANCEL, IDCANCEL);
        if (nAnswer != IDRETRY)
            return 0;
        services.fnGetDiscTracks(CWString(), tracks);
    }
    CPlayRequest request(tracks, kInsertReplace);
    PlayFiles(request);
    return 1;
}

// Plays the entry that fits a typed text. If a TV channel is playing, the text is matched with
// channel numbers; for other media it is a search in the playlist. No match leaves playback as it
// is.
void CPlayerZone::TuneByChannelNumber(const CWString& strNumber)
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    CMediaFile* pNowPlaying = GetNowPlayingFile(true);
    if (strNumber.IsEmpty() || !pPlaylist || !pNowPlaying || pPlaylist->GetList().GetCount() == 0)
        return;
    CMediaInfoArray& list = pPlaylist->GetList();
    int nFound = -1;
    if (pNowPlaying->GetString(u"Media Type").CompareNoCase(u"TV") == 0) {
        // Each pass is looser than the one before and covers the whole list, so an exact match far
        // down beats a prefix match near the top: "7" finds channel 7 even when channel 70 comes
        // first.
        for (int nPass = 0; nPass < 4 && nFound < 0; ++nPass) {
            for (int i = 0; i < list.GetCount() && nFound < 0; ++i) {
                CWString strChannel = list.GetFieldByNameAt(i, u"TV Channel Number");
                // The exact pass uses the channel number only; the later ones fall back on the
                // name.
                if (strChannel.IsEmpty() && nPass > 0)
                    strChannel = list.GetFieldByNameAt(i, u"Name");
                int nDigit = 0;
                // Everything before the first digit goes, so "DTV-7-1" is compared as "7-1". A
                // text without digits becomes empty and cannot match.
                while (nDigit < strChannel.GetLength() && (strChannel[nDigit] < u'0' || strChannel[nDigit] > u'9'))
                    ++nDigit;
                strChannel = strChannel.MidFrom(nDigit);
                // Lets a subchannel be typed without its separator. "7-1" becomes "701" in this
                // pass and "71" in the next, so both inputs find it.
                if (nPass == 2) {
                    strChannel.ReplaceChar(u'-', u'0');
                    strChannel.ReplaceChar(u',', u'0');
                    strChannel.ReplaceChar(u'.', u'0');
                } else if (nPass == 3) {
                    strChannel.Remove(u'-');
                    strChannel.Remove(u',');
                    strChannel.Remove(u'.');
                }
                const bool bMatch = nPass == 0 ? strChannel == strNumber
                                               : strChannel.StartsWith(strNumber.View(), ECase::Sensitive);
                if (bMatch && strChannel.IsNotEmpty())
                    nFound = i;
            }
        }
    } else {
        // The text as a search; the playlist's first match plays.
        CMediaInfoArray matches(list);
        matches.FilterBySearch(strNumber, -1, nullptr);
        // The filter works on a separate list, so the match is carried back to a playlist index by
        // its key.
        if (matches.GetCount() > 0)
            nFound = list.FindKey(matches.GetKeyAt(0));
    }
    if (nFound >= 0)
        PlayIndex(nFound);
}
