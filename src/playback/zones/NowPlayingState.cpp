/*
 * Tracks the streams of one zone as a queue and derives from it what the user hears. AddStream
 * puts a new stream at the back and gives the one before it a countdown; Update charges the
 * elapsed time, drops streams that ran out at the front, copies the engine's values into the back
 * entry and sends the notices. The getters read the front entry, or the library record its key
 * names, with stream titles taking precedence. They call front() unchecked, so each method here
 * that removes entries must leave at least one.
 */
#include "playback/zones/NowPlayingState.h"

#include <algorithm>

#include "library/databases/CurPlaylistDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "playback/zones/CoverImageThread.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/files/DVDPaths.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr int kEngineInfoStreamTitle = 21;
constexpr int kEngineInfoStreamArtist = 22;
constexpr int kEngineInfoStreamAlbum = 23;
constexpr int kNoTimeProductText = 52;

uint32_t NowPlayingTick()
{
    // Cut to 32 bits, which wraps after about 49.7 days; unsigned differences still come out
    // right: tick 5 minus base 0xFFFFFFFB is 10.
    return uint32_t(GetTickCount64());
}

// Stores a fresh engine value; bKeepKnown keeps a known value against a reported 0.
bool StoreNowPlayingValue(int& nField, int nValue, bool bKeepKnown)
{
    // With bKeepKnown a sample rate of 44100 survives a reported 0, and the result is false
    // because nothing was stored.
    if (nField == nValue || (bKeepKnown && nValue == 0 && nField != 0))
        return false;
    nField = nValue;
    return true;
}

CWString NowPlayingTimeText(int nSeconds, bool bNegative)
{
    // Minutes are not split into hours: 125 gives "2:05", 3725 gives "62:05".
    return CWString::FormatNew(bNegative ? u"-%d:%02d" : u"%d:%02d", nSeconds / 60, nSeconds % 60);
}

} // namespace

CNowPlayingState::CNowPlayingState(CPlayerZone* pZone) : zone(pZone), tickBase(NowPlayingTick())
{
    entries.emplace_back();
}

CNowPlayingState::~CNowPlayingState() = default;

void CNowPlayingState::StartCoverLoad()
{
    CMediaFile* pRecord = GetAudibleRecord(false);
    // Leaves before the old thread is dropped, so a running load and the present cover both stay.
    if (!pRecord && GetPlayerZoneServices().fnShowNowPlayingExtras())
        return;
    coverThread.reset();
    coverPending = true;
    if (IsShutdownStarted())
        return;
    coverThread = CCoverImageThread::StartFor(this, pRecord);
}

void CNowPlayingState::OnCoverLoaded(CCoverImageThread* pThread)
{
    // A thread that StartCoverLoad has since replaced no longer matches, so its late image is
    // ignored.
    if (pThread != coverThread.get())
        return;
    std::unique_ptr<CVXImage> spImage = pThread->TakeImage();
    if (VXPlaybackEngine* pEngine = zone->GetPlaybackEngine(false)) {
        // The window gets the new image while the old coverImage still exists; the assignment
        // below frees the old one only after the message has been handled.
        if (HWND hEngineWnd = pEngine->GetWindow(0))
            SendMessageW(hEngineWnd, WM_USER + 10, reinterpret_cast<WPARAM>(spImage.get()), 0);
    }
    coverImage = std::move(spImage);
    // The thread is inside its own notice: it goes once that has returned.
    std::shared_ptr<CCoverImageThread> spDone(std::move(coverThread));
    // The empty lambda only carries a reference, which keeps the thread object alive until the UI
    // thread has run it.
    PostToUiThread([spDone] {});
    coverPending = false;
    GetPlayerZoneServices().fnSendCommand(kNotifyPlayerCommand, kNotifyCover, 0);
}

bool CNowPlayingState::IsSettled() const
{
    return entries.size() == 1 && entries.front().remainingMs == -1 && !positionChanged && !listChanged;
}

int CNowPlayingState::GetPlaylistCurrentIndex() const
{
    CCurPlaylistDB* pPlaylist = zone->GetCPLDB();
    return pPlaylist ? pPlaylist->GetList().GetCurrent() : -1;
}

int CNowPlayingState::GetPlaylistCount() const
{
    CCurPlaylistDB* pPlaylist = zone->GetCPLDB();
    return pPlaylist ? pPlaylist->GetList().GetCount() : 0;
}

int CNowPlayingState::GetEngineState() const
{
    if (zone->IsInPlay())
        return eEnginePlaying;
    return zone->GetEngineState();
}

void CNowPlayingState::RefreshPlaylistPosition()
{
    const int nCurrent = GetPlaylistCurrentIndex();
    if (nCurrent != playlistPosition) {
        playlistPosition = nCurrent;
        positionChanged = true;
    }
}

void CNowPlayingState::AddStream(int nFileKey, int nDelayMs)
{
    // The next Update charges all time since tickBase, including the part before this call, so
    // that part is added up front. With tickBase 200 ms back and a delay of 3000, remainingMs
    // becomes 3200, and an Update right now brings it to 3000.
    const uint32_t nElapsed = NowPlayingTick() - tickBase;
    // Only the open-ended entry gets the countdown; earlier ones keep theirs. The entry added
    // below is then the queue's one open-ended stream, and always its last.
    for (auto& entry : entries) {
        if (entry.remainingMs == -1) {
            entry.remainingMs = nDelayMs + int(nElapsed);
            break;
        }
    }
    CNowPlayingEntry added;
    added.fileKey = nFileKey;
    entries.push_back(added);
    Update(entries.size() == 1, false, false);
}

// bFirst forces the notice branch even when nothing changed. bQuiet discards waiting position and
// list changes before that test, and bSendNow skips the throttle and sends the command instead of
// posting it.
bool CNowPlayingState::Update(bool bFirst, bool bQuiet, bool bSendNow)
{
    const uint32_t nNow = NowPlayingTick();
    const int nState = GetEngineState();
    // A pause charges nothing, yet tickBase still moves on at the end, so paused time is dropped
    // rather than caught up later.
    const int nElapsed = nState == eEnginePaused ? 0 : int(nNow - tickBase);
    for (auto& entry : entries) {
        // The clamp also protects the -1 marker: 49 ms left minus 50 elapsed would otherwise turn
        // into "open-ended".
        if (entry.remainingMs != -1)
            entry.remainingMs = std::max(entry.remainingMs - nElapsed, 0);
    }
    // Streams that ran out leave the queue; the position moves on with each.
    int nExpired = 0;
    // The last expired index decides, so entries ahead of it leave too: 20 and 0 ms left give
    // nExpired 2.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].remainingMs == 0)
            nExpired = int(i) + 1;
    }
    for (int i = 0; i < nExpired; ++i) {
        entries.erase(entries.begin());
        const int nCount = GetPlaylistCount();
        // Wraps at the end of the list: position 9 of 10 moves to 0. In a list of one, 0 stays 0
        // and raises no position change here.
        const int nPosition = nCount > 0 ? (playlistPosition + 1) % nCount : -1;
        if (nPosition != playlistPosition) {
            playlistPosition = nPosition;
            positionChanged = true;
        }
    }
    if (entries.empty())
        entries.emplace_back();

    bool bChanged = false;
    // The engine reports the stream it opened last, so its values belong to the back entry, not to
    // the audible one.
    CNowPlayingEntry& last = entries.back();
    VXPlaybackEngine* pEngine = zone->GetPlaybackEngine(true);
    if (pEngine && nState != eEngineStopped) {
        // The result is left out of bChanged, so a varying bit rate alone does not make Update
        // return true.
        StoreNowPlayingValue(last.bitrate, pEngine->GetValue(eEngineValueBitRate), true);
        bChanged |= StoreNowPlayingValue(last.positionMs, pEngine->GetValue(eEngineValuePosition), true);
        bChanged |= StoreNowPlayingValue(last.sampleRate, pEngine->GetValue(eEngineValueSampleRate), true);
        bChanged |= StoreNowPlayingValue(last.channels, pEngine->GetValue(eEngineValueChannels), true);
        bChanged |= StoreNowPlayingValue(last.value7, pEngine->GetValue(eEngineValueWatched), false);
        bChanged |= StoreNowPlayingValue(last.durationMs, pEngine->GetValue(eEngineValueDuration), false);
    } else {
        last.positionMs = last.sampleRate = last.channels = last.bitrate = last.value7 = last.durationMs = 0;
    }
    if (entries.size() > 1) {
        // The audible stream keeps running while the engine reports the next one.
        entries.front().positionMs += nElapsed;
        bChanged = true;
    } else {
        // While several streams are queued only the expiry loop moves the position; the playlist's
        // own index could already name a file that is not audible yet.
        RefreshPlaylistPosition();
    }
    // Has to run before the tests below, because it raises positionChanged when the audible record
    // is another one.
    UpdateStreamTitles();
    if (CCurPlaylistDB* pPlaylist = zone->GetCPLDB()) {
        const int nStamp = pPlaylist->GetList().GetChangeCount();
        if (nStamp != playlistStamp) {
            playlistStamp = nStamp;
            listChanged = true;
        }
    }
    if (bQuiet) {
        positionChanged = false;
        listChanged = false;
    }
    if (bFirst || positionChanged || listChanged) {
        // Strictly more than 500 ms: after a notice at tick 1000, an update at 1500 is held and
        // one at 1501 goes out.
        if (bSendNow || nNow > lastNotifyTick + kNotifyThrottleMs) {
            int nFlags = (listChanged ? kNotifyPlaylist : 0) + (positionChanged ? kNotifyPosition : 0);
            // The flags and the zone byte share no bits, so the XOR joins them: zone 0 with both
            // changes gives 0x01000048.
            nFlags = ((zone->GetZoneIndex() + 1) << 24) ^ nFlags;
            const SPlayerZoneServices& services = GetPlayerZoneServices();
            if (bSendNow)
                services.fnSendCommand(kNotifyPlayerCommand, nFlags, 0);
            else
                services.fnPostCommand(kNotifyPlayerCommand, nFlags);
            lastNotifyTick = nNow;
            positionChanged = false;
            listChanged = false;
        } else {
            // Throttled: the notice goes out with a later update.
            positionChanged = true;
        }
        // The cover and the shared block are not throttled; they are brought up to date even when
        // the notice is held back.
        StartCoverLoad();
        const bool bCurrent = zone->IsCurrentZone();
        GetPlayerZoneServices().fnWriteSharedMemory(zone, true, bCurrent);
        if (bCurrent)
            GetPlayerZoneServices().fnRefreshFrameTitle();
    }
    // Moves only after the countdowns were charged, so each stretch of time counts once.
    tickBase = nNow;
    return bChanged;
}

int CNowPlayingState::Reset(bool bQuiet)
{
    entries.clear();
    entries.emplace_back();
    RefreshPlaylistPosition();
    // Forgetting the record makes the same file count as a change when it becomes audible again.
    audibleRecord = nullptr;
    if (bQuiet)
        Update(false, true, false);
    else
        Update(true, false, false);
    return 1;
}

int CNowPlayingState::KeepLatestStream()
{
    // The survivor is the open-ended entry, so no countdown remains. The position then comes from
    // the playlist instead of being advanced for each dropped stream.
    if (entries.size() > 1)
        entries.erase(entries.begin(), entries.end() - 1);
    RefreshPlaylistPosition();
    return 1;
}

int CNowPlayingState::GetAudibleFileKey(bool bFallBack) const
{
    const int nKey = entries.front().fileKey;
    if (nKey != -1 || !bFallBack)
        return nKey;
    CCurPlaylistDB* pPlaylist = zone->GetCPLDB();
    return pPlaylist ? pPlaylist->GetList().GetCurrentKey() : -1;
}

CMediaFile* CNowPlayingState::GetAudibleRecord(bool bFallBack) const
{
    const int nKey = GetAudibleFileKey(bFallBack);
    CCurPlaylistDB* pPlaylist = zone->GetCPLDB();
    if (nKey == -1 || !pPlaylist || !pPlaylist->GetList().GetDatabase())
        return nullptr;
    return pPlaylist->GetList().GetDatabase()->GetFileMap()->GetFile(nKey);
}

bool CNowPlayingState::IsAudibleRecord(CMediaFile* pRecord) const
{
    return pRecord && pRecord->GetKey() == GetAudibleFileKey(true);
}

bool CNowPlayingState::IsAudiblePlaylistCurrent() const
{
    CCurPlaylistDB* pPlaylist = zone->GetCPLDB();
    // No fallback here: an entry without a key would otherwise compare the playlist's current key
    // with itself and pass.
    const int nKey = GetAudibleFileKey(false);
    return pPlaylist && nKey != -1 && nKey == pPlaylist->GetList().GetCurrentKey();
}

CMediaFile* CNowPlayingState::GetNextRecord() const
{
    CCurPlaylistDB* pPlaylist = zone->GetCPLDB();
    if (!pPlaylist || playlistPosition < 0)
        return nullptr;
    return pPlaylist->GetList().GetFileAt(playlistPosition + 1);
}

CWString CNowPlayingState::GetTitle() const
{
    if (streamTitle.IsNotEmpty())
        return streamTitle;
    if (CMediaFile* pRecord = GetAudibleRecord(false))
        return pRecord->GetString(u"Name");
    return GetProductDisplayName();
}

CWString CNowPlayingState::GetArtist() const
{
    if (streamArtist.IsNotEmpty())
        return streamArtist;
    CMediaFile* pRecord = GetAudibleRecord(false);
    return pRecord ? pRecord->GetString(u"Artist") : CWString();
}

CWString CNowPlayingState::GetAlbum() const
{
    if (streamAlbum.IsNotEmpty())
        return streamAlbum;
    CMediaFile* pRecord = GetAudibleRecord(false);
    return pRecord ? pRecord->GetString(u"Album") : CWString();
}

int CNowPlayingState::GetDurationSeconds() const
{
    const int nDuration = entries.front().durationMs;
    if (nDuration < 0)
        return nDuration;
    // A negative value has been passed through above. A duration below one second, say 900 ms,
    // divides to 0 and falls on to the record's field.
    if (nDuration / 1000 != 0)
        return nDuration / 1000;
    CMediaFile* pRecord = GetAudibleRecord(false);
    if (!pRecord)
        return 0;
    const int nFieldSeconds = ZoneTextToInt(pRecord->GetString(u"Duration"));
    VXPlaybackEngine* pEngine = zone->GetPlaybackEngine(true);
    if (!pEngine)
        return nFieldSeconds;
    const int nStart = pEngine->GetValue(eEngineValuePartStart);
    const int nEnd = pEngine->GetValue(eEngineValuePartEnd);
    // A file that is part of a larger one is limited to its part: 60000 to 180000 ms gives 120 s,
    // even if the field says 300.
    if (nStart >= 0 && nEnd > 0)
        return std::min(nFieldSeconds, (nEnd - nStart) / 1000);
    return nFieldSeconds;
}

CWString CNowPlayingState::GetPositionText(int nSeconds) const
{
    // -1 asks for entry 0's position; other negative values have no time to show.
    if (nSeconds < 0 && nSeconds != -1)
        return u"...";
    const int nValue = nSeconds == -1 ? entries.front().positionMs / 1000 : nSeconds;
    return nValue < 0 ? CWString(u"...") : NowPlayingTimeText(nValue, false);
}

CWString CNowPlayingState::GetRemainingText(int nSeconds) const
{
    const int nDuration = GetDurationSeconds();
    if (nDuration <= 0)
        return GetProductText(kNoTimeProductText);
    const int nPosition = nSeconds == -1 ? entries.front().positionMs / 1000 : nSeconds;
    // Duration 245 at position 60 gives "-3:05"; a position past the end stays at "-0:00".
    return NowPlayingTimeText(std::max(nDuration - nPosition, 0), true);
}

CWString CNowPlayingState::GetDurationText() const
{
    const int nDuration = GetDurationSeconds();
    return nDuration > 0 ? NowPlayingTimeText(nDuration, false) : GetProductText(kNoTimeProductText);
}

bool CNowPlayingState::UpdateStreamTitles()
{
    streamTitle.Empty();
    streamArtist.Empty();
    streamAlbum.Empty();
    // The titles are already cleared, but audibleRecord stays, so stopping and resuming the same
    // record does not count as a change.
    if (!zone->IsInPlay() && zone->GetEngineState() == eEngineStopped)
        return false;
    CMediaFile* pRecord = GetAudibleRecord(false);
    bool bChanged = false;
    if (pRecord != audibleRecord) {
        audibleRecord = pRecord;
        bChanged = true;
    }
    if (pRecord) {
        const CWString strPath = pRecord->GetString(u"Filename");
        const bool bStream = strPath.StartsWith(u"http://", ECase::Insensitive) ||
                             strPath.StartsWith(u"https://", ECase::Insensitive) ||
                             strPath.StartsWith(u"mms://", ECase::Insensitive) || IsDVDFilename(strPath);
        const bool bStoreFile = pRecord->GetString(u"Store Field: Store Name").IsNotEmpty();
        // Only network streams and DVD paths without a store name take titles from the engine; for
        // others the getters fall back to the record's fields.
        if (bStream && !bStoreFile) {
            if (VXPlaybackEngine* pEngine = zone->GetPlaybackEngine(false)) {
                streamArtist = pEngine->GetInfo(kEngineInfoStreamArtist);
                streamAlbum = pEngine->GetInfo(kEngineInfoStreamAlbum);
                streamTitle = pEngine->GetInfo(kEngineInfoStreamTitle);
            }
        }
    }
    if (bChanged) {
        // WriteSharedMemory copies this counter into the block, where readers see by it that the
        // record changed.
        ++changeCounter;
        positionChanged = true;
    }
    return bChanged;
}
