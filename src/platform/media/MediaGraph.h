#pragma once
// CMediaGraph: a DirectShow-like filter graph over one GStreamer pipeline. Filters are
// elements, named uniquely within the graph; pins are pads.
//
// Rendering works as the graph builder's does, synchronously: RenderOutputPins and
// RenderFile link the source to a decoder, and each decoded stream goes to a renderer of
// its kind (video to a free frame renderer, else a null renderer; audio to the audio
// renderer, or to a null renderer while audio is muted; anything else to a null renderer),
// through the graph's unconnected transform filters of that kind, in the order they were
// added. The graph then prerolls (paused, the first frames at the renderers), so a file that
// does not render fails the call, and what the failed attempt added and reported is gone.
//
// Events: the bus's messages become event codes, queued for GetEvent, and the notify
// callback runs for each one (on whatever thread posted the message):
// - end of stream: EC_COMPLETE (S_OK);
// - an error of an audio renderer or capture element: EC_SNDDEV_OUT_ERROR or
//   EC_SNDDEV_IN_ERROR (E_FAIL, 0); any other error: EC_ERRORABORT (E_FAIL), then
//   EC_COMPLETE (E_FAIL), since GStreamer stops the stream on an error;
// - buffering: EC_BUFFERING_DATA 1 when it starts, 0 when it ends;
// - a frame renderer's new frame size: EC_VIDEO_SIZE_CHANGED (MAKELONG(width, height));
// - PostEvent's events, in order with the rest.
// Positions are in 100-ns units. Stop pauses (the connections stay, as DirectShow's do).
// Thread: one owner thread for the calls; frame sinks and the notify callback are called on
// GStreamer's threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "platform/media/MediaMoniker.h"

using REFERENCE_TIME = int64_t;

inline constexpr long EC_COMPLETE = 0x01;
inline constexpr long EC_USERABORT = 0x02;
inline constexpr long EC_ERRORABORT = 0x03;
inline constexpr long EC_STREAM_ERROR_STOPPED = 0x06;
inline constexpr long EC_VIDEO_SIZE_CHANGED = 0x0A;
inline constexpr long EC_OPENING_FILE = 0x10;
inline constexpr long EC_BUFFERING_DATA = 0x11;
inline constexpr long EC_SNDDEV_IN_ERROR = 0x200;
inline constexpr long EC_SNDDEV_OUT_ERROR = 0x201;
inline constexpr long EC_WMT_EVENT = 0x252;

inline constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
inline constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
// HRESULT_FROM_WIN32(ERROR_NOT_FOUND)
inline constexpr HRESULT kMediaErrorNotFound = static_cast<HRESULT>(0x80070490u);

struct SMediaEvent {
    long nCode = 0;
    LONG_PTR nParam1 = 0;
    LONG_PTR nParam2 = 0;
};

// One video frame: A8R8G8B8, that is 4 bytes per pixel in the order blue, green, red, alpha.
struct SMediaVideoFrame {
    int nWidth = 0;
    int nHeight = 0;
    int nStride = 0;
    const uint8_t* pPixels = nullptr;
};

// Receives a frame renderer's frames. Thread: GStreamer's streaming thread.
class IMediaFrameSink {
public:
    virtual ~IMediaFrameSink() = default;
    virtual void OnVideoFrame(const SMediaVideoFrame& frame) = 0;
};

enum class EMediaState { Stopped, Paused, Running };

class CMediaGraph {
public:
    CMediaGraph();
    ~CMediaGraph();
    CMediaGraph(const CMediaGraph&) = delete;
    CMediaGraph& operator=(const CMediaGraph&) = delete;

    // False when GStreamer could not make the pipeline; every call then fails.
    bool IsValid() const;

    // ---- Events
    // Null stops notifying. The callback must not call back into the graph.
    void SetEventNotify(std::function<void()> fnNotify);
    bool GetEvent(SMediaEvent& event);
    void PostEvent(const SMediaEvent& event);

    // ---- Filters
    // Adds an element of the factory under a unique name made from strName (" 0002"... on
    // a clash); the name given is returned in strAdded. E_FAIL for an unknown factory.
    HRESULT AddFilter(const CWString& strFactory, const CWString& strName, CWString* pstrAdded = nullptr);
    // A filter from a moniker: its factory, with its device when it names one.
    HRESULT AddFilterFromMoniker(const CMediaMoniker& moniker, const CWString& strName, CWString* pstrAdded = nullptr);
    // Removes the filter (and the reader LoadFile put before it); E_FAIL when absent.
    HRESULT RemoveFilter(const CWString& strName);
    // Every filter, in the order added.
    std::vector<CWString> GetFilterNames() const;
    bool HasFilter(const CWString& strName) const;
    CWString GetFilterFactory(const CWString& strName) const;
    // True when any pad of the filter is linked.
    bool IsFilterConnected(const CWString& strName) const;

    // ---- Sources
    // Gives the filter its file: a "location" or "uri" property takes it, else a reader
    // element is linked before the filter's input. E_FAIL when neither can be done.
    HRESULT LoadFile(const CWString& strFilter, const CWString& strPath);
    // A generic source for the path (any scheme), added under strName.
    HRESULT AddSourceFilter(const CWString& strPath, const CWString& strName, CWString* pstrAdded = nullptr);
    // Renders the filter's unlinked outputs (see above); S_FALSE when it has none.
    HRESULT RenderOutputPins(const CWString& strFilter);
    // A source and decoder for the path, rendered as above.
    HRESULT RenderFile(const CWString& strPath);

    // ---- Renderers
    // A video renderer whose frames go to the sink (not owned; it must outlive the graph's
    // running).
    HRESULT AddFrameRenderer(const CWString& strName, IMediaFrameSink* pSink, CWString* pstrAdded = nullptr);
    // From now on no frame sink is called; waits for a call in progress to return.
    void DetachFrameSinks();
    // While muted, newly decoded audio goes to a null renderer.
    void SetAudioMuted(bool bMuted);
    // Replaces one audio renderer by a null renderer; kMediaErrorNotFound when none is left.
    HRESULT ReplaceAudioRenderer();
    // The audio renderers' volume in hundredths of a decibel, -10000 (silent) to 0.
    HRESULT SetVolume(long nVolume);

    // ---- Control
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    // Waits up to the time-out for a pending change; VFW_S_STATE_INTERMEDIATE when it is
    // still pending.
    HRESULT GetState(DWORD nTimeoutMs, EMediaState& eState);

    // ---- Seeking
    // S_OK when the stream can seek to an absolute position, S_FALSE when not.
    HRESULT CheckCanSeek();
    HRESULT GetDuration(REFERENCE_TIME& nDuration);
    HRESULT GetAvailable(REFERENCE_TIME& nEarliest, REFERENCE_TIME& nLatest);
    HRESULT GetCurrentPosition(REFERENCE_TIME& nPosition);
    enum class ESeek { Exact, KeyFrame };
    HRESULT SetPosition(REFERENCE_TIME nPosition, ESeek eSeek);

    // The private state (named here so the .cpp's helpers can refer to it).
    struct CImpl;

private:
    std::unique_ptr<CImpl> m_spImpl;
};
