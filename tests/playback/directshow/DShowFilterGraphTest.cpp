/*
 * Checks how CDShowFilterGraph turns queued media events into calls on its event sink. A test
 * creates the graph with a sink, posts events to the inner graph, and then either calls OnDXEvent
 * directly or pumps the thread's messages so that the notify window does it. The recording sink
 * keeps the calls in order as texts, which lets one comparison cover both which calls came and
 * their sequence. Its two callbacks let a test release or recreate the graph while a handler is
 * still running.
 */
#include "playback/directshow/DShowFilterGraph.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Hash.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "playback/directshow/FilterOperations.h"
#include "support/HalvoraTest.h"

namespace {

// Records the sink calls as short texts.
class CFilterGraphRecordingSink : public CDShowGraphEventSink {
public:
    void OnOpeningFile() override { m_aCalls.push_back("opening"); }
    void OnBufferingStarted(int nValue) override { m_aCalls.push_back("buffering " + std::to_string(nValue)); }
    void OnBufferingEnded() override { m_aCalls.push_back("buffered"); }
    // The text is stored before the callback runs, so the call is on record even when the callback
    // destroys the graph. The sink has to outlive the graph for the same reason.
    void OnStreamErrorStopped(LONG_PTR nParam1) override
    {
        m_aCalls.push_back("stream error " + std::to_string(nParam1));
        if (m_fnOnStreamError)
            m_fnOnStreamError();
    }
    void OnVideoSizeChanged() override { m_aCalls.push_back("size"); }
    // The second event parameter comes first here: the event {EC_WMT_EVENT, 1, 2} is recorded as
    // "wm 2 1". The returned 0x55, like 0x66 for time shift, is not what the cases below expect
    // from OnDXEvent.
    HRESULT OnWindowsMediaEvent(LONG_PTR nParam2, LONG_PTR nParam1) override
    {
        m_aCalls.push_back("wm " + std::to_string(nParam2) + " " + std::to_string(nParam1));
        return 0x55;
    }
    void OnGraphEnded(HRESULT hrResult) override
    {
        m_aCalls.push_back("ended " + std::to_string(hrResult));
        if (m_fnOnEnded)
            m_fnOnEnded();
    }
    HRESULT OnTimeShiftEvent() override
    {
        m_aCalls.push_back("time shift");
        return 0x66;
    }
    void OnTimeShiftValue(LONG_PTR nParam1) override { m_aCalls.push_back("time shift " + std::to_string(nParam1)); }
    void OnAudioDeviceLost(LONG_PTR nParam1, LONG_PTR nParam2) override
    {
        m_aCalls.push_back("device lost " + std::to_string(nParam1) + " " + std::to_string(nParam2));
    }

    std::vector<std::string> m_aCalls;
    // Both callbacks may stay empty; they are tested before being called.
    std::function<void()> m_fnOnEnded;
    std::function<void()> m_fnOnStreamError;
};

// Dispatches what is waiting for this thread's windows and returns as soon as the queue is empty,
// without blocking. The limit of 1000 ends the loop if handlers keep posting new messages.
void FilterGraphPump()
{
    MSG msg;
    for (int nGuard = 0; nGuard < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++nGuard)
        DispatchMessageW(&msg);
}

// Time-shift events carry this value as their second parameter. One with another id, such as 123
// below, is not passed to the sink.
const LONG_PTR kFilterGraphTimeShiftId = HashString(kTimeShiftEventsId, false);

} // namespace

class DShowFilterGraphTest : public CHalvoraTest {
protected:
    // Messages a test left in the thread's queue are dispatched here, so that they do not turn up
    // in the next test.
    void TearDown() override
    {
        FilterGraphPump();
        CHalvoraTest::TearDown();
    }
};

TEST_F(DShowFilterGraphTest, EventsOfOneMessageCallTheSinkAndEndTheGraphOnceDrained)
{
    // Each event is given as code, first parameter, second parameter. aCalls is the full expected
    // record and nResult is what OnDXEvent returns for the whole batch.
    struct SCase {
        std::vector<SMediaEvent> aEvents;
        std::vector<std::string> aCalls;
        LRESULT nResult;
        const char* szWhy;
    };
    // An end carries a result that depends on its cause. EC_COMPLETE passes its own parameter, so
    // 5 gives "ended 5". EC_ERRORABORT with 9 makes no call by itself, but the device loss after
    // it reports "device lost 3 4" and then "ended 9". A stream error with 2 or a user abort with
    // 8 still ends with 0. The cases returning 0 hold only events that were not handled.
    const SCase kCases[] = {
        {{{EC_COMPLETE, 5, 0}, {EC_VIDEO_SIZE_CHANGED, 0, 0}, {EC_COMPLETE, 7, 0}},
         {"ended 5"},
         1,
         "events after the end are only taken off the queue"},
        {{{EC_ERRORABORT, 9, 0}}, {}, 1, "an error abort alone keeps the graph running"},
        {{{EC_ERRORABORT, 9, 0}, {EC_SNDDEV_OUT_ERROR, 3, 4}},
         {"device lost 3 4", "ended 9"},
         1,
         "the error abort's parameter is the result of a later end"},
        {{{EC_STREAM_ERROR_STOPPED, 2, 0}}, {"stream error 2", "ended 0"}, 1, "a stream error ends with 0"},
        {{{EC_USERABORT, 8, 0}}, {"ended 0"}, 1, "a user abort ends with 0"},
        {{{EC_OPENING_FILE, 0, 0}, {EC_OPENING_FILE, 1, 0}, {EC_BUFFERING_DATA, 1, 0}, {EC_BUFFERING_DATA, 0, 0}},
         {"opening", "buffering 0", "buffered"},
         1,
         "opening only for 1; buffering start and end"},
        {{{EC_WMT_EVENT, 1, 2}, {EC_USERABORT, 0, 0}}, {"wm 2 1", "ended 0"}, 1, "the parameters swap"},
        {{{kTimeShiftEvent, 0, 123}}, {}, 0, "a time-shift event with another id"},
        {{{kTimeShiftEvent, 0, kFilterGraphTimeShiftId}, {kTimeShiftValueEvent, 42, kFilterGraphTimeShiftId}},
         {"time shift", "time shift 42"},
         1,
         "time-shift events with the reader's id"},
        {{{0x999, 0, 0}}, {}, 0, "an unknown event"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CFilterGraphRecordingSink sink;
        CDShowFilterGraph graph;
        ASSERT_TRUE(graph.Create(&sink));
        for (const auto& event : c.aEvents)
            graph.GetGraph()->PostEvent(event);
        // Called directly and before any pumping, so the posted events are still queued together
        // and are handled as one batch.
        EXPECT_EQ(c.nResult, graph.OnDXEvent());
        EXPECT_EQ(c.aCalls, sink.m_aCalls);
        // The notifications still queued find nothing more to handle.
        FilterGraphPump();
        EXPECT_EQ(c.aCalls, sink.m_aCalls);
    }
}

TEST_F(DShowFilterGraphTest, EventsArriveThroughTheNotifyWindow)
{
    CFilterGraphRecordingSink sink;
    CDShowFilterGraph graph;
    ASSERT_TRUE(graph.Create(&sink));
    ASSERT_TRUE(IsWindow(graph.GetNotifyWindow()));
    graph.GetGraph()->PostEvent({EC_VIDEO_SIZE_CHANGED, 0, 0});
    EXPECT_TRUE(sink.m_aCalls.empty()) << "events are handled on the window's thread, from its queue";
    FilterGraphPump();
    EXPECT_EQ(std::vector<std::string>{"size"}, sink.m_aCalls);

    // The handle is kept from before Reset, because IsWindow needs it to show that the window
    // itself was destroyed.
    const HWND hWnd = graph.GetNotifyWindow();
    graph.Reset();
    EXPECT_FALSE(graph.IsReady());
    EXPECT_FALSE(IsWindow(hWnd));
    // After Reset there is no graph to position, and the call has to answer false.
    EXPECT_FALSE(graph.SetCurrentPosition());
}

TEST_F(DShowFilterGraphTest, AGraphReleasedByItsOwnHandlerIsReleasedAfterTheHandlerReturns)
{
    CFilterGraphRecordingSink sink;
    auto spGraph = std::make_unique<CDShowFilterGraph>();
    ASSERT_TRUE(spGraph->Create(&sink));
    const HWND hWnd = spGraph->GetNotifyWindow();
    bool bWindowDuringHandler = false;
    // The callback destroys the graph object whose event handling is still on the call stack. The
    // window flag starts as false, so the later check also proves that the callback ran.
    sink.m_fnOnStreamError = [&] {
        spGraph.reset();
        bWindowDuringHandler = IsWindow(hWnd) != FALSE;
    };
    // Both events are queued before pumping. Normally a stream error is followed by "ended 0", and
    // the second event would add "size"; neither may appear once the owner is gone.
    spGraph->GetGraph()->PostEvent({EC_STREAM_ERROR_STOPPED, 1, 0});
    spGraph->GetGraph()->PostEvent({EC_VIDEO_SIZE_CHANGED, 0, 0});

    FilterGraphPump();
    EXPECT_TRUE(bWindowDuringHandler) << "the window handling the event outlives the handler";
    EXPECT_FALSE(IsWindow(hWnd)) << "and goes once the handling returned";
    EXPECT_EQ(std::vector<std::string>{"stream error 1"}, sink.m_aCalls)
        << "a released graph handles no further event and does not end";
}

TEST_F(DShowFilterGraphTest, AGraphRecreatedInsideItsHandlerKeepsHandlingEvents)
{
    CFilterGraphRecordingSink sink;
    CDShowFilterGraph graph;
    ASSERT_TRUE(graph.Create(&sink));
    // Create runs on a graph that is in the middle of reporting its own end, with the same sink.
    // The ASSERT inside the lambda leaves only the lambda, so IsReady is checked again after
    // pumping.
    sink.m_fnOnEnded = [&] { ASSERT_TRUE(graph.Create(&sink)); };
    graph.GetGraph()->PostEvent({EC_COMPLETE, 0, 0});
    FilterGraphPump();
    // Cleared so that a further end would not create the graph once more.
    sink.m_fnOnEnded = nullptr;
    ASSERT_TRUE(graph.IsReady());
    graph.GetGraph()->PostEvent({EC_VIDEO_SIZE_CHANGED, 0, 0});
    FilterGraphPump();
    EXPECT_EQ((std::vector<std::string>{"ended 0", "size"}), sink.m_aCalls);
}

TEST_F(DShowFilterGraphTest, VideoRendererChoicesAndAudioFileTypes)
{
    // The choices are not a continuous range: 4 is missing between 3 and 5, so a position in this
    // list is not the renderer's number.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 5}), GetAvailableVideoRenderers());
    EXPECT_EQ(CWString(u"VMR9 Renderless Mode"), GetVideoRendererName(5));
    // The automatic choice is absent from the list above and has an empty name.
    EXPECT_EQ(CWString(), GetVideoRendererName(kVideoRendererAutomatic));
    EXPECT_TRUE(IsAudioFileType(u"aifc"));
    EXPECT_FALSE(IsAudioFileType(u"WAV")) << "compared exactly";
    EXPECT_FALSE(IsAudioFileType(u"mp3")) << "not in the list";
}
