#pragma once
// CTVPlaybackEngine: a zone's engine as the television pseudo-files see it. A ".tvlb" request
// goes to the TV manager's tuners: a channel is watched on the player the request names (its
// id, checked by the manager) or on a tuner that can show it, "TV Channel.tvlb" with an empty
// channel watches the last played one, and the actions "scan", "options" and "reset" open the
// channel scan, the Television Options and put the shared TV settings back to their defaults. Every other
// request goes to the player module's engine inside, when there is one.
// While a channel is watched the engine is in TV mode: value 10 and info 10 answer 11, and
// info 33 is the channel's place in the channel list. Stop and a request for a file end the
// watching.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "system/modules/IPlaybackEngine.h"

class CFileName;
class CTVDeviceManager;
class CTVPlayer;

inline constexpr int kTVEngineKind = 11;
inline constexpr int kTVEngineModeCode = 10;
inline constexpr int kTVEngineChannelNumberInfo = 33;

class CTVPlaybackEngine final : public VXPlaybackEngine {
public:
    // spInner (may be null) plays every request that is not a television pseudo-file.
    CTVPlaybackEngine(std::unique_ptr<VXPlaybackEngine> spInner, VXPlaybackEngineSink* pSink);
    ~CTVPlaybackEngine() override;

    bool IsWatching() const { return m_nWatchingId != kNoPlayer; }

    HWND GetWindow(int nReserved) override;
    void ShowWindow(int nReserved, int nShow) override;
    void SetInfo(int nCode, const CWString& strText) override;
    CWString GetInfo(int nCode) override;
    int GetValue(int nCode) override;
    void PlayPause() override;
    int PreviousChapter() override;
    int NextChapter() override;
    void Stop(int nReserved) override;
    int Play(const CWString& strPackedFileName, const CWString& strOptions) override;
    int Preroll(const CWString& strPackedFileName) override;
    void SetColor(int nWhich, COLORREF color) override;
    void FastForward(int nStep) override;
    void Rewind(int nStep) override;
    double GetFloat(int nCode) override;
    void SetFloat(int nCode, double dValue) override;
    void SetImages(IDispatch* pFileList) override;
    void Initialize(IDispatch* pRoot, int nZoneIndex, HWND hZoneWnd) override;
    int ExecuteCommand(int nCode, intptr_t nParam) override;
    std::shared_ptr<const SEngineVideoFrame> GetVideoFrame() override;

private:
    int PlayAction(CTVDeviceManager& manager, const CFileName& file);
    int WatchChannel(CTVDeviceManager& manager, const CFileName& file);
    // The player watched, looked up by its id: the manager may have gone at shutdown.
    CTVPlayer* WatchingPlayer() const;
    void StopWatching();
    void ReportState(int nState);

    std::unique_ptr<VXPlaybackEngine> m_spInner;
    VXPlaybackEngineSink* m_pSink;
    int m_nZone = 0;
    HWND m_hWindow = nullptr;
    static constexpr int kNoPlayer = -1;
    int m_nWatchingId = kNoPlayer;
    int m_nChannelNumber = 0;
};

// What "scan" opens (the channel scan); false when it could not.
void SetTVChannelScanOpener(std::function<bool()> fnOpener);

// The zones' engines become television engines around the player module's (start-up).
void InstallTVPlaybackEngine();
