/*
 * Moves a zone through its playlist and within the current file: stop, next, previous, the step
 * after a file ends, and seeking. Next and Previous try the engine's chapters first, then choose
 * an index from the TV channels, the stream entry or the playlist, and hand it to Play or, when
 * the zone is idle, to StopAndShowPosition. They share the list's current entry, the displayed
 * position in m_NowPlaying and the flags that disable stepping. Stop brings the list back to the
 * displayed position and resets that state, so anything that depends on it has to run earlier.
 */
#include "playback/zones/PlayerZone.h"

#include <algorithm>

#include "library/databases/CurPlaylistDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsHelper.h"

namespace {

constexpr int kPreviousButtonModeSetting = 26;
constexpr int kEngineInfoNoTrackStartSeek = 19;
// Compared in Previous with the displayed position: at 1500 ms the track restarts, at 1499 ms the
// zone steps back.
constexpr int kRestartThresholdMs = 1500;
constexpr int kErrorsBeforeStop = 3;

bool IsVideoEngineKind(VXPlaybackEngine* pEngine)
{
    // A missing engine counts as kind 0 and so is not video.
    const int nKind = pEngine ? ZoneTextToInt(pEngine->GetInfo(kEngineInfoKind)) : 0;
    return nKind == 1 || nKind == 2;
}

} // namespace

void CPlayerZone::ApplyDatabaseChanges()
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    HVDB* pDatabase = pPlaylist ? pPlaylist->GetList().GetDatabase() : nullptr;
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    // With no change group open there is nothing to confirm, so callers may call this after every
    // step.
    if (pMap && pMap->IsChangeGroupOpen())
        pMap->ConfirmChangeGroup(-1);
}

void CPlayerZone::ResetErrorThread()
{
    m_spErrorThread.reset();
}

bool CPlayerZone::StepStreamEntry(bool bPrevious, bool bGuarded)
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    if (!pPlaylist)
        return false;
    // The guarded form is used by Stop. It rolls the entry only while m_bNextDisabled is set, and
    // not when an active engine has chapters to step through itself.
    if (bGuarded && ((IsEngineInfoSet(m_pEngine.get(), kEngineInfoChapters) && IsActive()) || !m_bNextDisabled))
        return false;
    return pPlaylist->RollActualFilename(pPlaylist->GetList().GetCurrent(), bPrevious, true);
}

int CPlayerZone::StepPlaylist(bool bForward, bool bForceWrap) const
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    return pPlaylist ? pPlaylist->GetNextIndex(bForward ? u"+" : u"-", bForceWrap) : -1;
}

bool CPlayerZone::IsTVChannelCurrent() const
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    const CMediaInfoArray* pList = pPlaylist ? &pPlaylist->GetList() : nullptr;
    return pList && pList->GetFieldByNameAt(pList->GetCurrent(), u"File Type").CompareNoCase(u"tvlb") == 0;
}

// Finds the nearest favorite channel in the given direction, wrapping at the ends. The caller must
// have a playlist and pass an index inside it, because the search ends when it comes back to
// nIndex.
int CPlayerZone::StepTVChannel(int nIndex, bool bPrevious) const
{
    const CMediaInfoArray& list = GetCPLDB()->GetList();
    const int nCount = list.GetCount();
    if (nCount == 0)
        return nIndex;
    // Adding nCount - 1 modulo nCount is one step back without going negative: with 5 channels,
    // previous from 0 gives (0 + 4) % 5 = 4.
    const int nStep = bPrevious ? nCount - 1 : 1;
    const int nAdjacent = (nIndex + nStep) % nCount;
    for (int nAt = nAdjacent; nAt != nIndex; nAt = (nAt + nStep) % nCount) {
        CMediaFile* pRecord = list.GetFileAt(nAt);
        if (!pRecord || GetPlayerZoneServices().fnIsFavoriteTVChannel(pRecord->GetKey()))
            return nAt;
    }
    // A full round without a favorite falls back to the plain neighbour, so the step still moves.
    return nAdjacent;
}

void CPlayerZone::StopAndShowPosition(int nIndex)
{
    CMediaInfoArray& list = GetCPLDB()->GetList();
    if (nIndex >= 0 && nIndex < list.GetCount())
        list.SetCurrent(nIndex);
    // Stop sets the list's current entry from m_NowPlaying.playlistPosition, so the display is
    // refreshed after the move and before Stop; otherwise the old position would come back.
    m_NowPlaying.RefreshPlaylistPosition();
    Stop(0);
    SendListChangedNotifications();
}

int CPlayerZone::Stop(int bUser)
{
    CLogScope scope(eLogPlayback, u"CPlayerZone::Stop");
    ResetErrorThread();
    // Off the UI thread, or when called again while a stop is running, this returns 0 and leaves
    // the engine alone. The error thread has already been dropped by then.
    if (!IsUiThread() || m_bStopping)
        return 0;
    scope.Log(u"Checking for not loaded playback engine");
    if (!m_pEngine)
        return 1;
    // Both values describe the state before the engine stops, so they are read before the stop is
    // sent to it.
    const bool bWasActive = IsActive();
    CMediaFile* pNowPlaying = GetNowPlayingFile(true);
    // While this is set, CanPlayNext, CanPlayPrevious, Seek and a nested Stop refuse to act. Each
    // way out below must clear it, or the zone stays blocked.
    m_bStopping = 1;
    // An active engine can rule out being stopped; shutdown overrides that.
    if (bWasActive && IsEngineInfoSet(m_pEngine.get(), kEngineInfoNoStop) && !IsShutdownStarted()) {
        m_bStopping = 0;
        return 1;
    }
    scope.Log(u"Firing stop to playback engine");
    m_pEngine->Stop(0);
    if (bWasActive) {
        scope.Log(u"Processing internal previous / next");
        // This must come before m_bNextDisabled is cleared below, since the guarded step does
        // nothing without that flag.
        StepStreamEntry(false, true);
    } else if (bUser && pNowPlaying) {
        // Reached only by a user's stop on a zone that was already inactive, so stopping active
        // playback keeps the bookmark.
        scope.Log(u"Clearing bookmark");
        pNowPlaying->ClearField(u"Bookmark", true);
    }
    scope.Log(u"Clearing display info");
    if (CCurPlaylistDB* pPlaylist = GetCPLDB()) {
        CMediaInfoArray& list = pPlaylist->GetList();
        if (m_NowPlaying.playlistPosition >= 0 && m_NowPlaying.playlistPosition < list.GetCount())
            list.SetCurrent(m_NowPlaying.playlistPosition);
    }
    m_NowPlaying.Reset(false);
    m_bNextDisabled = 0;
    m_bPreviousDisabled = 0;
    m_nWindowStart = 0;
    m_nWindowEnd = 0;
    m_bStopAfterCurrent = 0;
    scope.Log(u"Updating statistics");
    UpdateStatistics();
    scope.Log(u"Updating playback state");
    m_pEngine->SetInfo(6, u"0");
    scope.Log(u"Updating UI");
    if (IsCurrentZone() && GetPlayerZoneServices().fnGetUIMode() == kDisplayViewUIMode)
        GetPlayerZoneServices().fnPostCommand(22009, -2);
    scope.Log(u"Applying database changes");
    ApplyDatabaseChanges();
    if (m_nZoneMode == kZoneModeImages) {
        // The image zone gives the current zone back and goes; it cannot delete itself
        // while its own Stop runs, so the removal waits for the UI thread's next turn.
        CHVPlayerCore* pCore = GetPlayerCore();
        // The mode data holds the index of the zone to go back to, so it is saved before being
        // cleared.
        const int nSaved = m_nZoneModeData;
        m_nZoneMode = kZoneModeNormal;
        m_nZoneModeData = 0;
        if (pCore) {
            pCore->SetCurrentZone(nSaved);
            CPlayerZone* pThis = this;
            PostToUiThread([pThis] {
                CHVPlayerCore* pOwner = GetPlayerCore();
                // By the time this runs the zone may have moved or gone, so it is looked up again
                // by pointer. The pointer is only compared, never followed.
                for (int i = 0; pOwner && i < pOwner->GetZoneCount(); ++i) {
                    if (pOwner->GetZone(i) == pThis) {
                        pOwner->RemoveZone(i);
                        break;
                    }
                }
            });
        }
    } else if (m_nZoneMode == kZoneModeAutomaticPlaylist) {
        // A completed stop ends the radio; the generator object itself is kept for the next start.
        SetZoneMode(kZoneModeNormal, 0);
    }
    m_bStopping = 0;
    return 1;
}

bool CPlayerZone::CanPlayNext()
{
    if (m_bStopping)
        return false;
    // Stop-after-current holds back only automatic steps; a step by the user passes.
    if (!m_bUserNext && m_bStopAfterCurrent)
        return false;
    // The radio can add files, so the end of the list does not limit it.
    if (m_nZoneMode == kZoneModeAutomaticPlaylist)
        return true;
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    return pPlaylist && pPlaylist->CanPlayNext();
}

bool CPlayerZone::CanPlayPrevious()
{
    if (m_bStopping)
        return false;
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    return pPlaylist && pPlaylist->CanPlayPrevious();
}

// Tells whether a step can be offered. The disabled flag overrules everything else, while
// chapters, or a Previous that restarts the track, make a step possible even at the end of the
// list. The playlist is asked directly, so stop-after-current has no influence here.
bool CPlayerZone::IsStepAvailable(bool bPrevious, bool bCheckPlaylist)
{
    if (bPrevious ? m_bPreviousDisabled : m_bNextDisabled)
        return false;
    bool bAvailable = true;
    if (bCheckPlaylist) {
        CCurPlaylistDB* pPlaylist = GetCPLDB();
        if (bPrevious)
            bAvailable = pPlaylist && pPlaylist->CanPlayPrevious();
        else
            bAvailable = m_nZoneMode == kZoneModeAutomaticPlaylist || (pPlaylist && pPlaylist->CanPlayNext());
    }
    if (IsActive() && IsEngineInfoSet(m_pEngine.get(), kEngineInfoChapters))
        return true;
    if (bPrevious && !IsEngineInfoSet(m_pEngine.get(), kEngineInfoNoTrackStartSeek) &&
        GetSettingsHelper().GetInt(kPreviousButtonModeSetting) == 1)
        return true;
    return bAvailable;
}

int CPlayerZone::Next()
{
    CLogScope scope(eLogPlayback, u"CPlayerZone::Next");
    ResetErrorThread();
    scope.Log(u"Checking for invalid position");
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    if (!pPlaylist || pPlaylist->GetList().GetCount() == 0 || pPlaylist->GetList().GetCurrent() < 0)
        return 0;
    CMediaInfoArray& list = pPlaylist->GetList();
    scope.Log(u"Attempting next chapter");
    if (IsEngineInfoSet(m_pEngine.get(), kEngineInfoChapters) && m_pEngine->NextChapter())
        return 1;
    scope.Log(u"Checking for next disabled");
    if (m_bNextDisabled)
        return 0;
    scope.Log(u"Checking for display / internal mismatch");
    const bool bUser = m_bUserNext != 0;
    bool bPlay = true;
    if (bUser) {
        // A user steps from the entry shown, not from the one the list has internally reached, so
        // the list is first set to the displayed position.
        if (!m_NowPlaying.IsAudiblePlaylistCurrent()) {
            scope.Log(u"Display and playback not in step -- updating position");
            if (m_NowPlaying.playlistPosition >= 0 && m_NowPlaying.playlistPosition < list.GetCount())
                list.SetCurrent(m_NowPlaying.playlistPosition);
        }
        // A user's step on an idle zone only moves the position.
        bPlay = IsActive();
    }
    // During a run of failed files the zone may be inactive, yet the step must still lead to
    // playback.
    if (m_nConsecutiveFailures > 0)
        bPlay = true;
    scope.Log(u"Checking can play next state");
    if (!CanPlayNext()) {
        scope.Log(u"Next track not playable");
        // At the end of the list a user's step changes nothing and returns 0; an automatic one
        // ends playback and sends the notifications.
        if (bUser)
            return 0;
        if (!IsVideoEngineKind(m_pEngine.get()))
            Stop(0);
        if (IsCurrentZone()) {
            GetPlayerZoneServices().fnSendCommand(34007, 0, 0);
            // The zone index plus one goes above bit 24 and the event 5 below it: zone 2 gives (3
            // << 24) | 5 = 50331653.
            GetPlayerZoneServices().fnSendCommand(kNotifyPlayerCommand, ((m_nZoneIndex + 1) << 24) | 5, 0);
        }
        return 1;
    }
    const int nOld = list.GetCurrent();
    scope.Log(u"Updating position, old=%d", nOld);
    // The index stays at nOld when StepStreamEntry succeeds, because the move then happened inside
    // the entry. In radio mode nOld + 1 may lie just past the end, the case TopUpAutomaticPlaylist
    // fills. Only a user's step forces the playlist to wrap.
    int nIndex = nOld;
    if (IsTVChannelCurrent())
        nIndex = StepTVChannel(nOld, false);
    else if (m_nZoneMode == kZoneModeAutomaticPlaylist)
        nIndex = nOld + 1;
    else if (!StepStreamEntry(false, false))
        nIndex = StepPlaylist(true, bUser);
    scope.Log(u"  new=%d", nIndex);
    if (bPlay) {
        scope.Log(u"Play");
        Play(nIndex, 1);
    } else {
        scope.Log(u"Stop");
        StopAndShowPosition(nIndex);
    }
    // While failures are being counted, the open change group is left for a later step.
    if (m_nConsecutiveFailures == 0) {
        scope.Log(u"Applying database changes");
        ApplyDatabaseChanges();
    }
    return 1;
}

int CPlayerZone::Previous()
{
    CLogScope scope(eLogPlayback, u"CPlayerZone::Previous");
    ResetErrorThread();
    scope.Log(u"Checking for invalid position");
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    if (!pPlaylist || pPlaylist->GetList().GetCount() == 0)
        return 0;
    CMediaInfoArray& list = pPlaylist->GetList();
    scope.Log(u"Checking for no position");
    // With no current entry, the first one is selected without starting playback.
    if (list.GetCurrent() < 0) {
        list.SetCurrent(0);
        SendListChangedNotifications();
        return 1;
    }
    scope.Log(u"Checking for previous chapter");
    if (IsEngineInfoSet(m_pEngine.get(), kEngineInfoChapters) && m_pEngine->PreviousChapter())
        return 1;
    scope.Log(u"Checking for seek to start of track");
    if (!IsEngineInfoSet(m_pEngine.get(), kEngineInfoNoTrackStartSeek) &&
        GetSettingsHelper().GetInt(kPreviousButtonModeSetting) == 1 &&
        m_NowPlaying.entries.front().positionMs >= kRestartThresholdMs) {
        // Seeking is not used when several entries are playing together, a case Seek refuses too;
        // the displayed entry is played anew instead.
        if (m_NowPlaying.entries.size() > 1) {
            scope.Log(u"Restarting track");
            Play(m_NowPlaying.playlistPosition, 1);
        } else {
            scope.Log(u"Seeking to beginning of track");
            if (m_pEngine)
                m_pEngine->SetInfo(0, u"0");
        }
        return 1;
    }
    scope.Log(u"Checking for previous disabled");
    if (m_bPreviousDisabled)
        return 0;
    scope.Log(u"Checking for previous possible");
    if (!CanPlayPrevious())
        return 0;
    int nIndex = list.GetCurrent();
    if (IsTVChannelCurrent())
        nIndex = StepTVChannel(nIndex, true);
    else if (!StepStreamEntry(true, false))
        nIndex = StepPlaylist(false, false);
    // The -1 passed to Play marks a backward step, where Next passes 1.
    if (IsActive()) {
        scope.Log(u"Play");
        Play(nIndex, -1);
    } else {
        scope.Log(u"Stop");
        StopAndShowPosition(nIndex);
    }
    return 1;
}

// Decides what follows a finished or failed file and posts it as a zone command instead of
// stepping directly. Clearing the disabled flags first keeps them from blocking the step.
int CPlayerZone::PlayNextFile(int nValue)
{
    CLogScope scope(eLogPlayback, u"CPlayerZone::PlayNextFile");
    if (m_pEngine)
        m_pEngine->SetInfo(6, u"3");
    m_bNextDisabled = 0;
    m_bPreviousDisabled = 0;
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    // The present failure is added to the stored count: two earlier errors plus this one make 3,
    // which reaches kErrorsBeforeStop and ends the run.
    const int nErrors = m_Usage.m_nErrorCount + (m_bPlaybackError ? 1 : 0);
    const bool bContinue = nErrors < kErrorsBeforeStop;
    bool bCanPlayNext = false;
    if (pPlaylist) {
        // Having fewer errors than entries means some entry may still work. In a list of one, a
        // single error gives 1 < 1, so only a further stream entry allows going on.
        bCanPlayNext = pPlaylist->RollActualFilename(pPlaylist->GetList().GetCurrent(), false, false) ||
                       nErrors < pPlaylist->GetList().GetCount();
    }
    scope.Log(u"bContinue=%d, bCanPlayNext=%d, m_bPlaybackError=%d", int(bContinue), int(bCanPlayNext),
              m_bPlaybackError);
    if (!bContinue) {
        // The count restarts at zero, so the next playback gets its full number of attempts.
        m_Usage.m_nErrorCount = 0;
        PostZoneCommand(10039, nValue);
    } else if (m_bPlaybackError) {
        scope.Log(u"error = %s", u"true");
        PostZoneCommand(10046, bCanPlayNext ? 1 : 0);
    } else if (bCanPlayNext) {
        PostZoneCommand(10003, 1);
    } else {
        m_Usage.m_nErrorCount = 0;
        PostZoneCommand(10039, nValue);
    }
    return 1;
}

int CPlayerZone::Seek(int nPositionMs, bool bRelative, bool bDeferred)
{
    // A position is ambiguous with several entries playing, and a seek during Play or Stop would
    // interfere with the change under way.
    if (m_bInPlay || m_bStopping || m_NowPlaying.entries.size() > 1)
        return 0;
    int nTarget = nPositionMs;
    if (bRelative) {
        // A waiting seek serves as the base, so quick relative steps add up: 30000 pending plus
        // 5000 gives 35000, even though the engine has not moved yet.
        const int nBase = m_nPendingSeek != -1 ? m_nPendingSeek
                                               : (m_pEngine ? ZoneTextToInt(m_pEngine->GetInfo(0)) : 0);
        const int nDuration = m_pEngine ? ZoneTextToInt(m_pEngine->GetInfo(1)) : 0;
        nTarget = std::max(nBase + nPositionMs, 0);
        // A duration of zero or less sets no upper limit. Absolute positions skip both limits and
        // are used as given.
        if (nDuration > 0)
            nTarget = std::min(nTarget, nDuration);
    }
    if (bDeferred) {
        // Only the first deferred seek starts the timer. Later ones just replace the target, so
        // they do not push the timer back.
        if (m_nPendingSeek == -1 && m_hWnd)
            SetTimer(m_hWnd, kZoneSeekTimer, kZoneSeekTimerMs, nullptr);
        m_nPendingSeek = nTarget;
        return 1;
    }
    // An immediate seek cancels the waiting one, which would otherwise move playback again when
    // the timer fires.
    m_nPendingSeek = -1;
    if (m_hWnd)
        KillTimer(m_hWnd, kZoneSeekTimer);
    // The display gets whole seconds while the engine gets the exact target: 83456 is shown as
    // 83000.
    m_NowPlaying.entries.front().positionMs = nTarget / 1000 * 1000;
    if (m_pEngine)
        m_pEngine->SetInfo(0, CWString::FormatNew(u"%d", nTarget));
    return 1;
}
