#pragma once
// What the skinned mini player asks of the current player zone: its commands, mixer, position
// and the track it plays. CCurrentZoneMiniPlayer is the program's, over the player core's
// current zone; tests hand the player a fake.
// Thread: the UI thread.

#include <vector>

#include "platform/window/WinUser.h"
#include "ui/skins/engine/TessarkItems.h"

// Asks the engine's display window whether it shows in the window given (non-zero: yes).
inline constexpr UINT kMiniDisplayQueryShowIn = WM_USER + 3;

class IMiniPlayerZone {
public:
    virtual ~IMiniPlayerZone() = default;
    // Posts a player command (10000 play/pause, 10002 stop, ...) for the current zone.
    virtual void PostZoneCommand(int nCode) = 0;
    // 0..1.
    virtual double GetVolume() = 0;
    virtual void SetVolume(double dVolume) = 0;
    // -1 (left) .. 1 (right).
    virtual double GetBalance() = 0;
    virtual void SetBalance(double dBalance) = 0;
    // Bands 0..10, values -100..100; other bands are ignored.
    virtual int GetEqualizerBand(int nBand) = 0;
    virtual void SetEqualizerBand(int nBand, int nValue) = 0;
    virtual bool IsEqualizerOn() = 0;
    virtual void SetEqualizerOn(bool bOn) = 0;
    // A track is starting or the engine is active: a seek may go.
    virtual bool CanSeek() = 0;
    // Milliseconds; the duration is negative when unknown.
    virtual int GetDurationMs() = 0;
    virtual int GetElapsedMs() = 0;
    virtual void SeekTo(int nPositionMs) = 0;
    // The playing track's texts; false when the playlist has no current file.
    virtual bool GetTrackInfo(CTrackInfoRecord& track) = 0;
    // 2 while a track is starting or playing, 1 paused, 0 stopped or without an engine, the
    // engine's own state otherwise (3 waiting).
    virtual int GetPlayState() = 0;
    // The stream: kbit/s, Hz, channels (0 each when nothing plays).
    virtual void GetStreamInfo(int& nBitRate, int& nSampleRate, int& nChannels) = 0;
    // The current entry's number (from 1, 0 without one), artist and name.
    virtual void GetTitleParts(int& nEntry, CWString& strArtist, CWString& strName) = 0;
    // Adds the files to the library as they come and appends them to the zone's playlist.
    virtual void AppendFiles(const std::vector<CWString>& astrPaths) = 0;
    // The playback engine's display window (video or visualisation); null without one.
    virtual HWND GetDisplayWindow() { return nullptr; }
    // A window that shows the engine's display joins the main window's display windows, and
    // leaves them when it goes.
    virtual void AttachDisplayWindow(HWND /*hWindow*/) {}
    virtual void DetachDisplayWindow(HWND /*hWindow*/) {}
    // The properties of the file now playing (nothing when the library does not know it).
    virtual void ShowNowPlayingProperties() {}
    // Tells the playback engine the player was minimized (2) or restored (3).
    virtual void SetDisplayState(int /*nState*/) {}
    // What the zone says of itself while it neither plays nor stands ("Buffering...").
    virtual CWString GetStatusText() { return CWString(); }
};

// The program's player: the player core's current zone, looked up on every call.
class CCurrentZoneMiniPlayer : public IMiniPlayerZone {
public:
    void PostZoneCommand(int nCode) override;
    double GetVolume() override;
    void SetVolume(double dVolume) override;
    double GetBalance() override { return m_dBalance; }
    void SetBalance(double dBalance) override { m_dBalance = dBalance; }
    int GetEqualizerBand(int nBand) override;
    void SetEqualizerBand(int nBand, int nValue) override;
    bool IsEqualizerOn() override;
    void SetEqualizerOn(bool bOn) override;
    bool CanSeek() override;
    int GetDurationMs() override;
    int GetElapsedMs() override;
    void SeekTo(int nPositionMs) override;
    bool GetTrackInfo(CTrackInfoRecord& track) override;
    int GetPlayState() override;
    void GetStreamInfo(int& nBitRate, int& nSampleRate, int& nChannels) override;
    void GetTitleParts(int& nEntry, CWString& strArtist, CWString& strName) override;
    void AppendFiles(const std::vector<CWString>& astrPaths) override;
    void ShowNowPlayingProperties() override;
    void SetDisplayState(int nState) override;
    CWString GetStatusText() override;

private:
    // The engine has no balance stage yet: the player keeps what was set.
    double m_dBalance = 0.0;
};
