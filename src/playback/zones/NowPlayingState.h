#pragma once
// CNowPlayingState: what the user of one zone hears now. With gapless playback the engine
// opens the next file while the previous one is still audible, so the state keeps a short
// queue of streams, each with the time left until it stops being audible; entry 0 is the
// audible one. It caches the engine's values, reads stream titles, posts the now-playing
// notification 34004 at most every 500 ms and keeps the zone's status text.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "playback/zones/CoverImageThread.h"

class CMediaFile;
class CPlayerZone;
class CVXImage;

// The 34004 parameter bits this state produces (the zone index + 1 sits in bits 24-31).
inline constexpr int kNotifyEngineValues = 4;
inline constexpr int kNotifyPlaylist = 8;
inline constexpr int kNotifyCover = 32;
inline constexpr int kNotifyPosition = 64;
inline constexpr int kNotifyPlayerCommand = 34004;
inline constexpr uint32_t kNotifyThrottleMs = 500;

// The zone a 34004 parameter names: bits 24-31 hold the zone index + 1; a sender that leaves
// them out means the current zone (-1).
inline int GetNotifiedZoneIndex(intptr_t nParam)
{
    return int((uint32_t(nParam) >> 24) & 0xFF) - 1;
}

struct CNowPlayingEntry {
    int fileKey = -1;
    int positionMs = 0;
    int sampleRate = 0;
    int channels = 0;
    int bitrate = 0;
    int value7 = 0;
    int durationMs = 0;
    // Time until this stream stops being audible; -1 open-ended.
    int remainingMs = -1;
};

class CNowPlayingState {
public:
    explicit CNowPlayingState(CPlayerZone* pZone);
    ~CNowPlayingState();
    CNowPlayingState(const CNowPlayingState&) = delete;
    CNowPlayingState& operator=(const CNowPlayingState&) = delete;

    // The engine opened a new stream, audible after nDelayMs.
    void AddStream(int nFileKey, int nDelayMs);
    // True when the engine's values changed.
    bool Update(bool bFirst, bool bQuiet, bool bSendNow);
    int Reset(bool bQuiet);
    void SetStatusText(const CWString& strText) { statusText = strText; }
    int KeepLatestStream();

    int GetAudibleFileKey(bool bFallBack) const;
    CMediaFile* GetAudibleRecord(bool bFallBack) const;
    bool IsAudibleRecord(CMediaFile* pRecord) const;
    bool IsAudiblePlaylistCurrent() const;
    CMediaFile* GetNextRecord() const;

    CWString GetTitle() const;
    CWString GetArtist() const;
    CWString GetAlbum() const;
    int GetDurationSeconds() const;
    // nSeconds -1: entry 0's position.
    CWString GetPositionText(int nSeconds = -1) const;
    CWString GetRemainingText(int nSeconds = -1) const;
    CWString GetDurationText() const;

    // Makes playlistPosition the playlist's current index; positionChanged when it moved.
    void RefreshPlaylistPosition();
    // The cover thread finished (UI thread).
    void OnCoverLoaded(CCoverImageThread* pThread);
    // One stream that runs out at no set time, and no notice waiting: until something changes,
    // a refresh finds nothing to do.
    bool IsSettled() const;
    CVXImage* GetCoverImage() const { return coverImage.get(); }

    CPlayerZone* zone;
    CWString statusText;
    std::vector<CNowPlayingEntry> entries;
    int playlistPosition = -1;
    int playlistStamp = 0;
    uint32_t tickBase = 0;
    uint32_t lastNotifyTick = 0;
    bool positionChanged = false;
    bool listChanged = false;
    int changeCounter = 1;
    CMediaFile* audibleRecord = nullptr;
    CWString streamTitle;
    CWString streamArtist;
    CWString streamAlbum;
    CCoverImageThreadPtr coverThread;
    bool coverPending = false;
    std::unique_ptr<CVXImage> coverImage;

private:
    bool UpdateStreamTitles();
    void StartCoverLoad();
    // The engine state the refresh goes by: 2 while a Play runs.
    int GetEngineState() const;
    int GetPlaylistCurrentIndex() const;
    int GetPlaylistCount() const;
};
