// The video conversion queue with a scripted converter and with GStreamer's: one entry per
// file, the states each file goes through, the status texts, Enqueue refused while the worker
// converts, a stop that cancels the rest and keeps no partial file, and a real conversion of a
// test clip whose result joins the library.

#include "tools/convert/VideoConversionQueue.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/OptionsDialogRunner.h"
#include "library/storage/MediaFile.h"
#include "support/ChildProcess.h"
#include "system/modules/FieldNames.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/xml/XmlPropertyHolder.h"
#include "tools/library/LibraryToolTestSupport.h"
#include "ui/main/jobpages/JobServices.h"

namespace {

namespace fs = std::filesystem;

// Completes each conversion after a number of polls (or never while held), writing the output.
struct SScript {
    // While this is true IsComplete answers false without counting a poll, so a started conversion
    // can only end through a stop.
    std::atomic<bool> bHold{false};
    // The worker raises this in Start while the test thread reads it in a loop, which is why it is
    // atomic.
    std::atomic<int> nStarted{0};
    // A plain bool is enough here because the test sets it before the queue starts and leaves it
    // alone during the run.
    bool bFail = false;
};

// The factory in MakeQueue builds a new object at each call. The poll count therefore belongs to
// one object, while the script is shared by reference between all of them and has to outlive them.
class CScriptedConverter final : public IVideoConverter {
public:
    explicit CScriptedConverter(SScript& script) : m_script(script) {}
    CWString GetProfileText(CWString& strExtension) override
    {
        // The extension carries no dot; the tests expect "clip 0.wav" to become "clip 0.ogv".
        strExtension = u"ogv";
        return u"scripted";
    }
    bool Start(const CWString&, const CWString& strOutput, const CWString&) override
    {
        ++m_script.nStarted;
        // The output exists from the moment of the start, so a canceled or failed run has a
        // leftover for the queue to delete. The temporary stream closes the file at the end of the
        // statement.
        std::ofstream(strOutput.ToUtf8()) << "partial";
        return true;
    }
    bool IsRunning() override { return true; }
    // The first poll raises the count to 1 and answers false, the second raises it to 2 and
    // answers true. While held, the short circuit skips the increment, so the count stays where it
    // was.
    bool IsComplete() override { return !m_script.bHold.load() && ++m_nPolls > 1; }
    double GetProgress() override { return m_nPolls > 0 ? 0.5 : 0.0; }
    // A failing script still completes after two polls and still has written its file; only this
    // answer differs.
    bool Succeeded() override { return !m_script.bFail; }
    // No thread or process stands behind the script, and the written file stays on disk, so
    // removing it is left to the queue.
    void Cancel() override {}

private:
    SScript& m_script;
    int m_nPolls = 0;
};

class VideoConversionQueueTest : public CLibraryToolTest {
protected:
    fs::path Videos() const { return HomePath() / "Videos"; }
    fs::path Output() const { return HomePath() / "Converted"; }

    // Files the library takes as they are (the scripted converter never reads them).
    CMediaInfoArray ImportClips(int nCount)
    {
        fs::create_directories(Videos());
        // The output folder lies beside the imported one, so importing Videos again does not pick
        // up converted files.
        fs::create_directories(Output());
        CMediaInfoArray files(m_spCore->GetDatabase());
        std::vector<fs::path> aPaths;
        for (int i = 0; i < nCount; ++i) {
            aPaths.push_back(Videos() / ("clip " + std::to_string(i) + ".wav"));
            WriteWav(aPaths.back());
        }
        ImportAndWait(Paths({Videos()}));
        for (const fs::path& path : aPaths)
            if (CMediaFile* pRecord = Find(path))
                files.Append(pRecord->GetKey());
        // A clip without a library record is left out, so the array can be shorter than nCount; a
        // test that indexes into it should check the count first.
        return files;
    }
    static void WriteWav(const fs::path& path)
    {
        std::ofstream out(path, std::ios::binary);
        // The literal is broken before "data" because a hex escape takes every hex digit that
        // follows: \x00 directly before "da" would be read as one longer escape.
        const char kHeader[] = "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88"
                               "\x58\x01\x00\x02\x00\x10\x00"
                               "data\x00\x00\x00\x00";
        // The header contains zero bytes, so its length comes from sizeof, less the terminator the
        // compiler adds.
        out.write(kHeader, sizeof(kHeader) - 1);
    }
    std::unique_ptr<CVideoConversionQueue> MakeQueue(SScript& script)
    {
        // The lambda keeps a reference to the script, so a test declares its SScript before the
        // queue and the queue is destroyed first.
        return std::make_unique<CVideoConversionQueue>(
            m_spCore->GetDatabase(), [&script] { return std::make_unique<CScriptedConverter>(script); },
            CWString::FromUtf8(Output().string()));
    }
    // Pumps until the worker is done and its notifications are delivered; the program's clock
    // moves on by the poll interval meanwhile.
    bool WaitForRun(CVideoConversionQueue& queue)
    {
        // The deadline uses real time, since the program's clock is moved by the loop itself.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < end) {
            PumpAll();
            // Both conditions are needed: the worker may have ended while notifications for the
            // queue still wait, and the states would then be read too early.
            if (!queue.IsConverting() && CThreadNotificationWindow::GetPendingCount(&queue) == 0)
                return true;
            // Each pass takes about 5 ms of real time but moves the program's clock by a whole
            // poll interval.
            Clock().Advance(kVideoConversionPollMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    static std::string State(CMediaFile* pRecord)
    {
        // The qualified call selects CPropertyObject's GetString even if CMediaFile declares its
        // own. The record must not be null.
        return pRecord->CPropertyObject::GetString(kConvertStatusField).ToUtf8();
    }
};

// The converter page's Options > Output Location: the Options dialog on its File Location page.
TEST(VideoConversionJobsTest, OutputLocationOpensTheFileLocationPageOfTheOptions)
{
    // The job service is shared by the whole process, so the previous pointer is kept and put back
    // at the end.
    IConvertJobs* pBefore = JobServices().pConversions;
    InstallVideoConversionQueue();
    ASSERT_NE(nullptr, JobServices().pConversions);
    std::vector<SOptionsRequest> aRequests;
    SetOptionsDialogRunner(
        [&aRequests](const SOptionsRequest& request) {
            // The request is recorded instead of a dialog being opened. The lambda refers to the
            // local vector, so the runner is cleared before the test returns.
            aRequests.push_back(request);
            return true;
        },
        [](int) { return true; });
    JobServices().pConversions->ShowOutputOptions(nullptr);
    SetOptionsDialogRunner({}, {});
    JobServices().pConversions = pBefore;
    ASSERT_EQ(1u, aRequests.size());
    EXPECT_EQ(kOptionsPageFileLocation, aRequests[0].nPageMask);
    EXPECT_EQ(kOptionsPageFileLocation, aRequests[0].nStartPage);
}

TEST_F(VideoConversionQueueTest, ThreeFilesConvertOneAfterAnotherAndJoinTheLibrary)
{
    const CMediaInfoArray files = ImportClips(3);
    ASSERT_EQ(3, files.GetCount());
    SScript script;
    auto spQueue = MakeQueue(script);
    ASSERT_TRUE(spQueue->Enqueue(files));
    CMediaInfoArray again(m_spCore->GetDatabase());
    again.Append(files.GetKeyAt(1));
    // Enqueuing a file already in the list succeeds but adds nothing, so the count stays at 3.
    ASSERT_TRUE(spQueue->Enqueue(again));
    EXPECT_EQ(3, spQueue->GetFileCount()) << "a file enqueued twice is there once";
    // The state is written to the record by Enqueue, before any worker runs.
    EXPECT_EQ("In Queue", State(files.GetFileAt(0)));
    EXPECT_EQ("3 files to convert", spQueue->GetStatusText().ToUtf8());
    ASSERT_TRUE(spQueue->Start());
    ASSERT_TRUE(WaitForRun(*spQueue));
    EXPECT_EQ(3, script.nStarted.load());
    EXPECT_EQ("Processing 3 of 3 files", spQueue->GetStatusText().ToUtf8());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ("Completed", State(files.GetFileAt(i)));
        const fs::path output = Output() / ("clip " + std::to_string(i) + ".ogv");
        EXPECT_TRUE(fs::exists(output));
        EXPECT_NE(nullptr, Find(output)) << "the converted file joins the library";
    }
    // After the run the list may change again.
    EXPECT_TRUE(spQueue->ClearFiles());
    EXPECT_EQ("0 files to convert", spQueue->GetStatusText().ToUtf8());
}

TEST_F(VideoConversionQueueTest, AnExistingOutputNameGetsANumber)
{
    const CMediaInfoArray files = ImportClips(1);
    // This takes the name the conversion would use, which forces the queue on to "clip 0 (1).ogv".
    std::ofstream(Output() / "clip 0.ogv") << "someone else's";
    SScript script;
    auto spQueue = MakeQueue(script);
    ASSERT_TRUE(spQueue->Enqueue(files));
    ASSERT_TRUE(spQueue->Start());
    ASSERT_TRUE(WaitForRun(*spQueue));
    std::string strKept;
    // Had the queue written over the file, this line would read "partial", the text the scripted
    // converter writes.
    std::getline(std::ifstream(Output() / "clip 0.ogv"), strKept);
    EXPECT_EQ("someone else's", strKept);
    EXPECT_TRUE(fs::exists(Output() / "clip 0 (1).ogv"));
    EXPECT_NE(nullptr, Find(Output() / "clip 0 (1).ogv"));
}

TEST_F(VideoConversionQueueTest, EnqueueIsRefusedWhileConvertingAndAStopCancelsTheRest)
{
    const CMediaInfoArray files = ImportClips(3);
    SScript script;
    // Set before the start, so the first conversion cannot complete however quickly the worker
    // polls.
    script.bHold = true;
    auto spQueue = MakeQueue(script);
    ASSERT_TRUE(spQueue->Enqueue(files));
    ASSERT_TRUE(spQueue->Start());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (script.nStarted.load() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Exactly one start proves that the worker is inside the first file and has not gone on to the
    // second.
    ASSERT_EQ(1, script.nStarted.load());
    // This writes the first three clips again and adds a fourth. The array thus holds one file the
    // queue does not know, and a count still at 3 shows that nothing was added.
    const CMediaInfoArray more = ImportClips(4);
    EXPECT_FALSE(spQueue->Enqueue(more)) << "the list does not change under the worker";
    EXPECT_FALSE(spQueue->ClearFiles());
    EXPECT_EQ(3, spQueue->GetFileCount());
    ASSERT_TRUE(spQueue->Stop());
    // Stop is called with the hold still on. Pumping afterwards delivers what the worker posted,
    // so that the states below are final.
    PumpAll();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("Canceled", State(files.GetFileAt(i))) << i;
    EXPECT_FALSE(fs::exists(Output() / "clip 0.ogv")) << "the partial output is deleted";
}

TEST_F(VideoConversionQueueTest, AFailedConversionLeavesNoFile)
{
    const CMediaInfoArray files = ImportClips(1);
    SScript script;
    script.bFail = true;
    auto spQueue = MakeQueue(script);
    ASSERT_TRUE(spQueue->Enqueue(files));
    ASSERT_TRUE(spQueue->Start());
    ASSERT_TRUE(WaitForRun(*spQueue));
    EXPECT_EQ("Failed", State(files.GetFileAt(0)));
    EXPECT_FALSE(fs::exists(Output() / "clip 0.ogv"));
}

TEST_F(VideoConversionQueueTest, GStreamerConvertsATestClipThroughEncodebin)
{
    // Without a converter there is nothing to test, so a machine lacking the plugins skips instead
    // of failing.
    if (!CreateVideoConverter())
        GTEST_SKIP() << "GStreamer's encodebin and uridecodebin are needed";
    fs::create_directories(Videos());
    fs::create_directories(Output());
    const fs::path clip = Videos() / "clip.ogv";
    // Made before the fork: the child of a threaded process only runs the program.
    const std::string strLocation = "location=" + clip.string();
    const int nResult = RunInChildProcess([&] {
        // Fifteen frames at 15 per second make one second of video. The arguments go straight to
        // the program without a shell, so "!" and spaces in the path need no quoting.
        execlp("gst-launch-1.0", "gst-launch-1.0", "-q", "videotestsrc", "num-buffers=15", "!",
               "video/x-raw,width=160,height=120,framerate=15/1", "!", "theoraenc", "!", "oggmux", "!", "filesink",
               strLocation.c_str(), static_cast<char*>(nullptr));
        // Reached only when execlp could not start the program; the nonzero result then fails the
        // assertion below.
        return 127;
    });
    ASSERT_EQ(0, nResult) << "gst-launch-1.0 made no test clip";
    ImportAndWait(Paths({clip}));
    CMediaFile* pRecord = Find(clip);
    ASSERT_NE(pRecord, nullptr);
    CMediaInfoArray files(m_spCore->GetDatabase());
    files.Append(pRecord->GetKey());
    // The empty factory replaces the scripted one, so the queue works with its own converter. The
    // source and the result share the name "clip.ogv" but lie in different folders.
    CVideoConversionQueue queue(m_spCore->GetDatabase(), {}, CWString::FromUtf8(Output().string()));
    ASSERT_TRUE(queue.Enqueue(files));
    ASSERT_TRUE(queue.Start());
    ASSERT_TRUE(WaitForRun(queue));
    EXPECT_EQ("Completed", State(pRecord));
    const fs::path output = Output() / "clip.ogv";
    ASSERT_TRUE(fs::exists(output));
    // Only the presence of data is checked; the picture content is not decoded.
    EXPECT_GT(fs::file_size(output), 0U);
    EXPECT_NE(nullptr, Find(output));
}

} // namespace
