/*
 * These tests drive a media graph through its public calls: its event queue, adding and removing
 * filters, parsing moniker names, and playing a small generated video. Playback hands frames to a
 * recorder sink, while the test polls the graph's queue for the completion event. Since frames and
 * notifications may arrive while the test thread is waiting, the recorder is guarded by a mutex
 * and the playback test counts notifications in an atomic.
 */
#include "platform/media/MediaGraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/media/MediaDevices.h"
#include "platform/media/MediaMoniker.h"
#include "support/HalvoraTest.h"
#include "support/MediaTestVideo.h"

namespace {

// Counts the frames and keeps only the latest one's size and checks, so the fields describe the
// last frame delivered. The pixels are inspected during the call and no pointer to them is kept.
class CMediaGraphFrameRecorder : public IMediaFrameSink {
public:
    void OnVideoFrame(const SMediaVideoFrame& frame) override
    {
        std::lock_guard lock(m_mutex);
        ++m_nFrames;
        m_nWidth = frame.nWidth;
        m_nHeight = frame.nHeight;
        // Four bytes a pixel: a frame 64 wide needs a stride of at least 256, and padding beyond
        // that is accepted.
        m_bStrideFits = frame.nStride >= frame.nWidth * 4;
        // Byte 3 is the alpha of the first pixel, as A8R8G8B8 lies in memory on a little-endian
        // machine. A frame without pixels counts as not opaque.
        m_bOpaque = frame.pPixels && frame.pPixels[3] == 0xFF;
    }
    int Frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_nFrames;
    }

    // Public so that a test can hold it while reading several fields together; mutable so that the
    // const Frames() can lock it.
    mutable std::mutex m_mutex;
    int m_nFrames = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bStrideFits = false;
    bool m_bOpaque = false;
};

// Takes events until one with the code arrives or the wait runs out; the codes taken, in order.
std::vector<long> MediaGraphWaitForEvent(CMediaGraph& graph, long nCode, std::vector<SMediaEvent>* paEvents = nullptr)
{
    std::vector<long> anCodes;
    // After a timeout the codes gathered so far are returned, so callers must check that the last
    // one is the code they wanted.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        SMediaEvent event;
        // An empty queue returns false at once, hence the short sleep between polls.
        if (!graph.GetEvent(event)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        anCodes.push_back(event.nCode);
        if (paEvents)
            paEvents->push_back(event);
        if (event.nCode == nCode)
            break;
    }
    return anCodes;
}

} // namespace

class MediaGraphTest : public CHalvoraTest {};

TEST_F(MediaGraphTest, PostedEventsQueueInOrderAndNotifyOncePerEvent)
{
    CMediaGraph graph;
    ASSERT_TRUE(graph.IsValid());
    int nNotified = 0;
    graph.SetEventNotify([&nNotified] { ++nNotified; });
    graph.PostEvent({0x8701, 7, 8});
    graph.PostEvent({EC_COMPLETE, 0, 0});
    graph.SetEventNotify(nullptr);
    // Posted after the callback is cleared, this event is still queued: two notifications, but
    // three events to take.
    graph.PostEvent({EC_USERABORT, 1, 2});

    EXPECT_EQ(2, nNotified) << "a cleared callback is not called";
    SMediaEvent event;
    ASSERT_TRUE(graph.GetEvent(event));
    EXPECT_EQ(0x8701, event.nCode);
    EXPECT_EQ(7, event.nParam1);
    EXPECT_EQ(8, event.nParam2);
    ASSERT_TRUE(graph.GetEvent(event));
    EXPECT_EQ(EC_COMPLETE, event.nCode);
    ASSERT_TRUE(graph.GetEvent(event));
    EXPECT_EQ(EC_USERABORT, event.nCode);
    EXPECT_FALSE(graph.GetEvent(event));
}

TEST_F(MediaGraphTest, FailedRenderTakesBackWhatItAddedAndReported)
{
    const auto path = HomePath() / "not-a-video.ogg";
    {
        std::ofstream file(path);
        file << "this is text, not a stream";
    }
    CMediaGraph graph;
    CMediaGraphFrameRecorder recorder;
    CWString strRenderer;
    ASSERT_EQ(S_OK, graph.AddFrameRenderer(u"Video Renderer", &recorder, &strRenderer));

    EXPECT_TRUE(FAILED(graph.RenderFile(CWString::FromUtf8(path.string()))));
    // Only the renderer added beforehand may remain; filters the failed render brought in must be
    // gone.
    EXPECT_EQ(std::vector<CWString>{strRenderer}, graph.GetFilterNames());
    SMediaEvent event;
    EXPECT_FALSE(graph.GetEvent(event)) << "the failed attempt's errors must not end the graph later";
    // An unknown factory adds nothing, so removing the same name afterwards fails as well.
    EXPECT_EQ(E_FAIL, graph.AddFilter(u"no-such-factory", u"X"));
    EXPECT_EQ(E_FAIL, graph.RemoveFilter(u"X"));
}

TEST_F(MediaGraphTest, FilterNamesStayUniqueAndARemovedFilterTakesItsReader)
{
    CMediaGraph graph;
    CWString strFirst;
    CWString strSecond;
    ASSERT_EQ(S_OK, graph.AddFilter(u"oggdemux", u"Splitter", &strFirst));
    ASSERT_EQ(S_OK, graph.AddFilter(u"oggdemux", u"Splitter", &strSecond));
    EXPECT_EQ(CWString(u"Splitter"), strFirst);
    EXPECT_NE(strFirst, strSecond);
    // The lookup uses the name handed back by AddFilter, not the requested one, which belongs to
    // the first filter.
    EXPECT_EQ(CWString(u"oggdemux"), graph.GetFilterFactory(strSecond));

    // A demuxer has no location: a reader is put before it, and goes with it.
    ASSERT_EQ(S_OK, graph.LoadFile(strFirst, CWString::FromUtf8((HomePath() / "any.ogg").string())));
    EXPECT_TRUE(graph.IsFilterConnected(strFirst));
    // Two demuxers and the reader make three. The file itself is never written, since the graph is
    // not run here.
    EXPECT_EQ(3u, graph.GetFilterNames().size());
    ASSERT_EQ(S_OK, graph.RemoveFilter(strFirst));
    EXPECT_EQ(std::vector<CWString>{strSecond}, graph.GetFilterNames());
}

TEST_F(MediaGraphTest, MonikerDisplayNamesParseOnlyForInstalledFactories)
{
    struct SCase {
        const char16_t* pszText;
        bool bParses;
        const char16_t* pszDevice;
        const char* szWhy;
    };
    // The device "hw:1,0" contains a colon of its own, so the text after "device=" must not be
    // split again.
    const SCase kCases[] = {
        {u"@gst:oggdemux", true, u"", "an installed factory"},
        {u"@gst:fakesink:device=hw:1,0", true, u"hw:1,0", "a device keeps its text after the marker"},
        {u"@gst:no-such-factory", false, u"", "an uninstalled filter"},
        {u"oggdemux", false, u"", "no prefix"},
        {u"@gst:", false, u"", "no factory"},
        {u"", false, u"", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaMonikerPtr spMoniker = ParseMediaMonikerDisplayName(c.pszText);
        ASSERT_EQ(c.bParses, spMoniker != nullptr);
        // Names that must not parse have nothing further to check.
        if (!spMoniker)
            continue;
        EXPECT_EQ(CWString(c.pszText), spMoniker->GetDisplayName()) << "round trip";
        EXPECT_EQ(CWString(c.pszDevice), spMoniker->GetDevice());
        CWString strName;
        EXPECT_TRUE(spMoniker->ReadProperty(u"FriendlyName", strName));
        EXPECT_FALSE(strName.IsEmpty());
    }
    // The property is supplied, yet reading it must fail, because the moniker is built with no
    // property bag.
    const CMediaMoniker noBag(u"oggdemux", CWString(), {{u"FriendlyName", u"x"}}, CMediaMoniker::EBag::None);
    CWString strValue;
    EXPECT_FALSE(noBag.ReadProperty(u"FriendlyName", strValue));
}

TEST_F(MediaGraphTest, ThreadRenderedVideoReachesTheFrameRendererAtItsSizeAndEnds)
{
    const auto path = HomePath() / "pattern.ogg";
    ASSERT_TRUE(WriteMediaTestVideo(path, 64, 48, 6));
    CMediaGraph graph;
    CMediaGraphFrameRecorder recorder;
    CWString strRenderer;
    ASSERT_EQ(S_OK, graph.AddFrameRenderer(u"Video Renderer", &recorder, &strRenderer));
    ASSERT_EQ(S_OK, graph.RenderFile(CWString::FromUtf8(path.string())));
    EXPECT_TRUE(graph.IsFilterConnected(strRenderer));
    EXPECT_EQ(S_OK, graph.CheckCanSeek());
    REFERENCE_TIME nDuration = 0;
    EXPECT_EQ(S_OK, graph.GetDuration(nDuration));
    EXPECT_GT(nDuration, 0);

    // Atomic because the callback may run on another thread than the one that waits below.
    std::atomic<int> nNotified{0};
    graph.SetEventNotify([&nNotified] { ++nNotified; });
    ASSERT_TRUE(SUCCEEDED(graph.Run()));
    std::vector<SMediaEvent> aEvents;
    const std::vector<long> anCodes = MediaGraphWaitForEvent(graph, EC_COMPLETE, &aEvents);
    ASSERT_FALSE(anCodes.empty());
    EXPECT_EQ(EC_COMPLETE, anCodes.back());
    EXPECT_EQ(S_OK, aEvents.back().nParam1);
    // At least, not exactly: further events may be posted after the wait has taken EC_COMPLETE.
    EXPECT_GE(nNotified.load(), static_cast<int>(anCodes.size()));
    bool bSizeEvent = false;
    // MAKELONG puts the width in the low word and the height in the high word, so 64 by 48 is
    // 0x00300040. Any one matching event is enough.
    for (const auto& event : aEvents)
        bSizeEvent = bSizeEvent || (event.nCode == EC_VIDEO_SIZE_CHANGED && event.nParam1 == MAKELONG(64, 48));
    EXPECT_TRUE(bSizeEvent);
    // The callback refers to nNotified, which is destroyed before the graph, so it has to be
    // cleared before the test ends.
    graph.SetEventNotify(nullptr);

    // The fields are read directly under this lock; calling Frames() here would lock the same
    // non-recursive mutex twice.
    std::lock_guard lock(recorder.m_mutex);
    EXPECT_GE(recorder.m_nFrames, 1);
    EXPECT_EQ(64, recorder.m_nWidth);
    EXPECT_EQ(48, recorder.m_nHeight);
    EXPECT_TRUE(recorder.m_bStrideFits);
    EXPECT_TRUE(recorder.m_bOpaque) << "A8R8G8B8 frames carry an opaque alpha";
}
