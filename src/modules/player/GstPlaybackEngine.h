#pragma once
// CGstPlaybackEngine: the player module's playback engine, one GStreamer playbin per zone
// (local files and http/https addresses), with ReplayGain and files joined without a gap. A
// file's pictures are kept for the program to draw (GetVideoFrame).
// Thread: every VXPlaybackEngine call on the UI thread (checked). GStreamer's threads run only
// the engine's callbacks, which hand their news to the UI thread through the host.

#include <memory>

#include "system/modules/IPlaybackEngine.h"

class CGstPlaybackEngine final : public VXPlaybackEngine {
public:
    CGstPlaybackEngine(HWND hZoneWnd, VXPlaybackEngineSink* pSink, IPlaybackEngineHost* pHost);
    ~CGstPlaybackEngine() override;
    CGstPlaybackEngine(const CGstPlaybackEngine&) = delete;
    CGstPlaybackEngine& operator=(const CGstPlaybackEngine&) = delete;

    // False when GStreamer or one of the elements the engine needs is missing.
    bool IsUsable() const;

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
    class CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};
