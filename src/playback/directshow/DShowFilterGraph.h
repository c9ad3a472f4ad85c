#pragma once
// CDShowFilterGraph: a media graph (platform/media) with a hidden notify window that turns
// the graph's events into calls of its owner's CDShowGraphEventSink on the UI thread.
//
// The graph's events arrive as the registered message "Vantrel Direct Show Filter Graph
// Event Handler"; OnDXEvent drains the queue, calls the sink per event, and after the queue
// is empty calls OnGraphEnded once when an event ended the graph (EC_COMPLETE with its
// parameter, EC_USERABORT and EC_STREAM_ERROR_STOPPED with 0, a lost audio device with 0).
// EC_ERRORABORT records its parameter for a later end but does not end the graph.
//
// A graph that is reset or destroyed from inside one of its own sink calls (an owner that
// releases its video when it ends) is released after that handling returns: its window and
// pipeline stay until then, no frame sink is called any more, and no further event is
// handled.
// Thread: the UI thread (the thread that creates it).

#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "platform/media/MediaGraph.h"

inline constexpr long kTimeShiftEvent = 0x8701;
inline constexpr long kTimeShiftValueEvent = 0x8702;
// The private events carry this text's hash as their second parameter.
inline constexpr const char16_t* kTimeShiftEventsId = u"VantrelTVTimeShiftingReaderEventsID";
inline constexpr const char16_t* kFilterGraphEventMessage = u"Vantrel Direct Show Filter Graph Event Handler";

// The owner's side of the graph's events; the base does nothing.
class CDShowGraphEventSink {
public:
    virtual ~CDShowGraphEventSink() = default;
    virtual void OnOpeningFile() {}
    virtual void OnBufferingStarted(int /*nValue*/) {}
    virtual void OnBufferingEnded() {}
    virtual void OnStreamErrorStopped(LONG_PTR /*nParam1*/) {}
    virtual void OnVideoSizeChanged() {}
    virtual HRESULT OnWindowsMediaEvent(LONG_PTR /*nParam2*/, LONG_PTR /*nParam1*/) { return E_FAIL; }
    virtual void OnGraphEnded(HRESULT /*hrResult*/) {}
    virtual HRESULT OnTimeShiftEvent() { return 0; }
    virtual void OnTimeShiftValue(LONG_PTR /*nParam1*/) {}
    virtual void OnAudioDeviceLost(LONG_PTR /*nParam1*/, LONG_PTR /*nParam2*/) {}
};

class CDShowFilterGraph {
public:
    CDShowFilterGraph();
    virtual ~CDShowFilterGraph();
    CDShowFilterGraph(const CDShowFilterGraph&) = delete;
    CDShowFilterGraph& operator=(const CDShowFilterGraph&) = delete;

    // A new graph and notify window for the sink; false (and the graph reset) on failure.
    bool Create(CDShowGraphEventSink* pSink);
    int Reset();
    bool IsReady() const;

    // The renderless video renderer: a frame renderer whose frames go to the sink. False
    // without a ready graph.
    bool AddRenderlessVmr9(IMediaFrameSink* pFrameSink);
    // Builds the graph for the file with a file renderer of zone 0 with audio muted, then
    // drops the filters that stayed unconnected. True when the render succeeded.
    bool RenderFile(const CWString& strFile);
    // Runs the graph; after a failure it waits, stops and tries once more.
    void Run();
    // Rewinds to the start; false when the stream cannot seek or has no duration.
    bool SetCurrentPosition();

    // Null when not ready.
    CMediaGraph* GetGraph() const { return m_spGraph.get(); }
    CDShowGraphEventSink* GetSink() const { return m_pSink; }
    const CWString& GetVideoRenderer() const { return m_strVideoRenderer; }
    HWND GetNotifyWindow() const;

    // The notify window's handler of the graph's event message.
    LRESULT OnDXEvent();

private:
    class CDShowFilterGraphNotifyWindow;
    struct SHandling;

    // Takes the graph and window apart now, or hands them to the handling in progress.
    void Release();

    CDShowGraphEventSink* m_pSink = nullptr;
    std::unique_ptr<CMediaGraph> m_spGraph;
    CWString m_strVideoRenderer;
    std::unique_ptr<CDShowFilterGraphNotifyWindow> m_spNotifyWindow;
    // Set while OnDXEvent runs; shared with it so a release from a sink call can wait.
    std::shared_ptr<SHandling> m_spHandling;
};
