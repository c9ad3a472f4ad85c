/*
 * Turns what reaches a zone from its engine, its window and its timers into zone state. The
 * engine's callbacks write status texts, streams and error flags, and leave the next step to
 * posted commands or to PlayNextFile. An error takes two steps: the callback stores the text and
 * flag, then HandlePlaybackError decides between a licence, the next file and a stop. The update
 * timer keeps m_NowPlaying and the usage record in step with the engine while the zone plays, and
 * goes to sleep once nothing changes any more.
 */
#include "playback/zones/PlayerZone.h"

#include "library/databases/CurPlaylistDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kTVChannelChangedPrefix[] = u"PlaybackEng: TV Channel Changed: ";
constexpr char16_t kLiveTVProgramPrefix[] = u"LiveTV Program: ";
constexpr char16_t kSuppressErrorText[] = u"<Suppress Error Message>";
constexpr char16_t kLicenceErrorText[] = u"DRM License Acquisition Error";
constexpr int kEngineInfoCurrentZone = 17;
constexpr int kEngineInfoUIMode = 34;
constexpr int kEngineInfoDisplayName = 24;
constexpr int kEngineInfoBookmark = 20;
constexpr int kDisplayClickCommand = 10038;
constexpr int kDisplayClickUIMode = -7;

} // namespace

void CPlayerZone::OnEngineStateChange(VXPlaybackEngine* pEngine, int nState)
{
    (void)pEngine;
    static const char16_t* const kStateTexts[] = {u"Stopped", u"Paused", u"Playing", u"Waiting"};
    // The state is the index into the table, so 2 shows "Playing". A state outside 0 to 3 leaves
    // the text as it was.
    if (nState >= 0 && nState < 4)
        m_NowPlaying.SetStatusText(Translate(kStateTexts[nState]));
    // The first entry would otherwise go on showing the figures of the stream that has ended.
    if (nState == eEngineStopped) {
        m_NowPlaying.entries.front().bitrate = 0;
        m_NowPlaying.entries.front().value7 = 0;
    }
    PostZoneNotify(1);
}

void CPlayerZone::OnEnginePlaybackComplete(VXPlaybackEngine* pEngine, int* pnOut)
{
    (void)pEngine;
    // The engine gets its answer before the test for a stop, so *pnOut is filled in either way.
    if (pnOut)
        *pnOut = CanPlayNext() ? 1 : 0;
    // An end reported while the zone is stopping must not start the next file.
    if (m_bStopping)
        return;
    // Set before the next file starts, because Play reads it to tell a natural end from a change
    // by the user: it decides the stream delay and goes into the usage of the finished file. Play
    // clears it at its end.
    m_bCompleted = 1;
    PlayNextFile(1);
}

// Records an error without acting on it. The flag stays up until UpdateStatistics counts it, and
// the text until a stop has dealt with it or another error replaces it.
void CPlayerZone::VXPlaybackEngine_PlaybackError(VXPlaybackEngine* pEngine, int nValue, const CWString& strText)
{
    (void)pEngine;
    (void)nValue;
    CLogScope scope(eLogPlayback, u"CPlayerZone::VXPlaybackEngine_PlaybackError");
    scope.Log(u"error=%s", strText);
    // Cleared first, so an error without a text does not keep the words of the one before.
    m_strPlaybackError.Empty();
    CWString strPrefix;
    if (m_pEngine) {
        switch (ZoneTextToInt(m_pEngine->GetInfo(10))) {
        case 6:
            strPrefix = u"Real Player: ";
            break;
        case 3:
            strPrefix = u"DirectShow: ";
            break;
        case 4:
            strPrefix = u"QuickTime: ";
            break;
        default:
            break;
        }
    }
    m_bSuppressErrorMessage = 0;
    // The file that failed, also when it has left the playlist since.
    HVDB* pDatabase = GetCPLDB() ? GetCPLDB()->GetList().GetDatabase() : nullptr;
    // Play stores this key before it starts the engine, so an error during the opening already
    // marks the right file. Play also takes the mark back when it tries the file again.
    if (CMediaFile* pRecord = pDatabase && m_Usage.nFileKey != -1 ? pDatabase->GetFileMap()->GetFile(m_Usage.nFileKey)
                                                                  : nullptr)
        pRecord->SetInt(kPlaybackErrorProperty, 1);
    if (strText.IsNotEmpty()) {
        // The marker is compared before the prefix is added, since the joined text would no longer
        // match it.
        if (strText == kSuppressErrorText)
            m_bSuppressErrorMessage = 1;
        m_strPlaybackError = strPrefix + strText;
    }
    m_bPlaybackError = 1;
}

// Decides what follows a recorded error. A licence error starts a thread to fetch the licence,
// once for the same file; all else moves to the next file or stops with the message. Returns 1 in
// each case.
int CPlayerZone::HandlePlaybackError(bool bCanPlayNext)
{
    CLogScope scope(eLogPlayback, u"CPlayerZone::HandlePlaybackError");
    if (m_bPlaybackError && m_strPlaybackError == kLicenceErrorText) {
        CMediaFile* pRecord = GetNowPlayingFile(false);
        // A thread that already belongs to this record means the licence was tried for it, so the
        // code falls through instead of fetching again without end.
        if (!pRecord || !m_spErrorThread || m_spErrorThread->GetRecord() != pRecord) {
            scope.Log(u"starting thread");
            m_NowPlaying.SetStatusText(Translate(u"Acquiring license..."));
            const SPlayerZoneServices& services = GetPlayerZoneServices();
            // The thread gets a copy of the post function, not a reference to the services, so the
            // callback depends on nothing local here.
            m_spErrorThread = CPlaybackErrorHandlerThread::StartFor(
                pRecord, services.fnAcquireStoreLicence,
                [fnPost = services.fnPostCommand](int nCode, intptr_t nParam) { (void)fnPost(nCode, nParam); });
            return 1;
        }
        // The licence came, and the same file failed again.
        scope.Log(u"same file again, proceed to next...");
    }
    // Without this, a later failure of the same file would be taken for a second try and get no
    // new licence.
    ResetErrorThread();
    // 10003 with 1 is a step that does not count as the user's; 10039 with 1 stops and shows the
    // stored text.
    if (bCanPlayNext) {
        PostZoneCommand(10003, 1);
    } else {
        m_Usage.m_nErrorCount = 0;
        PostZoneCommand(10039, 1);
    }
    return 1;
}

void CPlayerZone::OnNewStream(VXPlaybackEngine* pEngine)
{
    (void)pEngine;
    CLogScope scope(eLogPlayback, u"CPlayerZone::OnNewStream");
    PostZoneNotify(5);
}

void CPlayerZone::OnEngineBuffering(VXPlaybackEngine* pEngine, int nPercent)
{
    (void)pEngine;
    // A late report from a stopped engine would put "Buffering" over the final status. During Play
    // the engine may still be stopped, so reports count then.
    if (!m_bInPlay && GetEngineState() == eEngineStopped)
        return;
    // 0 shows "Buffering..." and 40 shows "Buffering 40%".
    if (nPercent == 0)
        m_NowPlaying.SetStatusText(Translate(u"Buffering") + u"...");
    else
        m_NowPlaying.SetStatusText(CWString::FormatNew(u"%s %d%%", Translate(u"Buffering"), nPercent));
}

// The text carries three kinds of message told apart by their prefix: a channel change with a
// playlist index, a programme title, and plain status. "PlaybackEng: TV Channel Changed: 3" makes
// entry 3 current and adds its stream.
void CPlayerZone::OnEngineTVChannelChange(VXPlaybackEngine* pEngine, const CWString& strText)
{
    (void)pEngine;
    const CWString strChannelPrefix(kTVChannelChangedPrefix);
    const CWString strProgramPrefix(kLiveTVProgramPrefix);
    if (strText.StartsWith(strChannelPrefix.View(), ECase::Sensitive)) {
        const int nIndex = ZoneTextToInt(strText.MidFrom(strChannelPrefix.GetLength()));
        if (nIndex < 0)
            return;
        if (m_pEngine)
            m_pEngine->SetInfo(6, u"2");
        // An index past the end of the list leaves the key at -1 and the current entry unchanged,
        // but the stream is still added.
        int nKey = -1;
        if (CCurPlaylistDB* pPlaylist = GetCPLDB(); pPlaylist && nIndex < pPlaylist->GetList().GetCount()) {
            pPlaylist->GetList().SetCurrent(nIndex);
            nKey = pPlaylist->GetList().GetKeyAt(nIndex);
        }
        const int nDelay = m_bCompleted && m_pEngine ? ZoneTextToInt(m_pEngine->GetInfo(16)) : 0;
        m_NowPlaying.AddStream(nKey, nDelay);
        return;
    }
    if (strText.StartsWith(strProgramPrefix.View(), ECase::Sensitive)) {
        m_NowPlaying.SetStatusText(strText.MidFrom(strProgramPrefix.GetLength()));
        return;
    }
    // A status text also puts the engine into state 3; an empty one just clears the display.
    if (strText.IsNotEmpty() && m_pEngine)
        m_pEngine->SetInfo(6, u"3");
    m_NowPlaying.SetStatusText(strText);
}

void CPlayerZone::OnEngineInfoChange(VXPlaybackEngine* pEngine)
{
    (void)pEngine;
    if (IsCurrentZone())
        GetPlayerZoneServices().fnPostCommand(kNotifyPlayerCommand, 2);
}

LRESULT CPlayerZone::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_HVCOMMAND:
        // The cast to int brings back the sign of a query code such as -10005, which arrives as a
        // large unsigned wParam. The result goes straight back to the sender.
        return OnCommand(int(wParam), intptr_t(lParam));
    case WM_TIMER:
        OnTimer(UINT_PTR(wParam));
        break;
    default:
        break;
    }
    return DefWindowProcW(m_hWnd, nMessage, wParam, lParam);
}

// Carries the position of the audible stream over to the usage record on each timer tick.
void CPlayerZone::UpdateUsageFromNowPlaying()
{
    const CNowPlayingEntry& audible = m_NowPlaying.entries.front();
    // While a new file is already opened but the old one is still heard, the keys differ, and the
    // old position must not be booked on the new file.
    if (m_Usage.nFileKey == -1 || audible.fileKey != m_Usage.nFileKey)
        return;
    m_Usage.bStarted = true;
    // The largest value is kept, so seeking back takes nothing away: after 200000 ms the count
    // stays at 200 even when the position returns to 10000.
    m_Usage.nDurationSeconds = std::max(m_Usage.nDurationSeconds, audible.durationMs / 1000);
    m_Usage.nSecondsPlayed = std::max(m_Usage.nSecondsPlayed, audible.positionMs / 1000);
    m_Usage.nPlaylistPosition = m_NowPlaying.playlistPosition;
    // The engine's resume point goes to the record as it plays.
    CMediaFile* pRecord = m_NowPlaying.GetAudibleRecord(false);
    const CWString strBookmark = m_pEngine ? m_pEngine->GetInfo(kEngineInfoBookmark) : CWString();
    if (pRecord && strBookmark.IsNotEmpty())
        pRecord->SetString(u"Bookmark", strBookmark, false);
}

void CPlayerZone::OnTimer(UINT_PTR nId)
{
    if (nId == kZoneUpdateTimer) {
        CCurPlaylistDB* pPlaylist = GetCPLDB();
        const CMediaInfoArray* pList = pPlaylist ? &pPlaylist->GetList() : nullptr;
        // The current index can lie past the end after entries were removed; there is nothing left
        // to follow then, and the zone stops.
        if (!pList || pList->GetCurrent() < pList->GetCount()) {
            const bool bChanged = m_NowPlaying.Update(false, false, false);
            if (IsActive())
                UpdateUsageFromNowPlaying();
            const bool bCurrent = IsCurrentZone();
            // Written on every tick, while the notification goes out only on a change in the
            // current zone.
            GetPlayerZoneServices().fnWriteSharedMemory(this, false, bCurrent);
            if (bCurrent && bChanged)
                GetPlayerZoneServices().fnPostCommand(kNotifyPlayerCommand, kNotifyEngineValues);
            // The timer rests only when the zone is idle and the display has settled. Play wakes
            // it again.
            if (!bChanged && !IsActive() && m_NowPlaying.IsSettled())
                SleepUpdateTimer();
        } else {
            Stop(0);
        }
        return;
    }
    if (nId == kZoneClickTimer) {
        // Windows timers repeat, so this one is ended at its first tick to act just once.
        KillTimer(m_hWnd, kZoneClickTimer);
        m_dwLastClickTick = DWORD(GetTickCount64());
        if (m_pEngine && m_pEngine->GetInfo(kEngineInfoDisplayName) == u"Cover Art")
            GetPlayerZoneServices().fnOnCoverArtShown(this);
        return;
    }
    if (nId == kZoneSeekTimer) {
        KillTimer(m_hWnd, kZoneSeekTimer);
        const int nTarget = m_nPendingSeek;
        // Emptied before the call, so a target that Seek may store anew is not wiped out. -1 means
        // no seek is waiting.
        m_nPendingSeek = -1;
        if (nTarget != -1)
            Seek(nTarget, false, false);
    }
}

// Gives the engine the current zone, the interface mode and the colours of its display. nDisplay 1
// means white on black, -1 lets the method find out, and other values take the window colours.
void CPlayerZone::ApplyColors(int nDisplay)
{
    if (!m_pEngine)
        return;
    const CHVPlayerCore* pCore = GetPlayerCore();
    const int nUIMode = GetPlayerZoneServices().fnGetUIMode();
    m_pEngine->SetInfo(kEngineInfoCurrentZone, CWString::FormatNew(u"%d", pCore ? pCore->GetCurrentZone() : 0));
    m_pEngine->SetInfo(kEngineInfoUIMode, CWString::FormatNew(u"%d", nUIMode));
    if (nDisplay == -1) {
        nDisplay = GetPlayerZoneServices().fnIsZoneDisplayShown(m_nZoneIndex) || nUIMode == -996 || nUIMode == -995 ||
                           nUIMode == -994
                       ? 1
                       : 0;
    }
    if (nDisplay == 1) {
        m_pEngine->SetColor(1, 0xFFFFFF);
        m_pEngine->SetColor(0, 0);
        return;
    }
    COLORREF text = GetSysColor(COLOR_BTNTEXT);
    COLORREF back = GetSysColor(COLOR_WINDOW);
    if (CVXSkinning* pSkinning = GetSkinning(); pSkinning && pSkinning->IsActive()) {
        // The skin's list colours replace the system ones, which are passed along as the values to
        // fall back on.
        text = COLORREF(pSkinning->GetInt(u"List", u"TextColor", int(text)));
        back = COLORREF(pSkinning->GetInt(u"List", u"BackColor", int(back)));
    }
    m_pEngine->SetColor(1, text);
    m_pEngine->SetColor(0, back);
}

// A click acts only when the timer runs out, which leaves a double click time to cancel it. The
// tick difference is unsigned, so it stays right when the 32-bit counter wraps: 0x10 - 0xFFFFFFF0
// gives 32 ms.
void CPlayerZone::OnDisplayClick()
{
    // The release that ends a double click comes within 750 ms of it and starts nothing.
    if (m_hWnd && DWORD(GetTickCount64()) - m_dwLastClickTick > kZoneClickTimerMs)
        SetTimer(m_hWnd, kZoneClickTimer, kZoneClickTimerMs, nullptr);
}

void CPlayerZone::OnDisplayDoubleClick()
{
    // The first click of the pair has started the timer; without this its action would follow the
    // double click.
    if (m_hWnd)
        KillTimer(m_hWnd, kZoneClickTimer);
    m_dwLastClickTick = DWORD(GetTickCount64());
    if (m_hWnd)
        SendMessageW(m_hWnd, WM_HVCOMMAND, kDisplayClickCommand, kDisplayClickUIMode);
}
