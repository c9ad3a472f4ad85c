#include "playback/zones/CoverImageThread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/FileDescriptor.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Waitable.h"
#include "playback/zones/PlayerZone.h"
#include "system/tools/Image.h"
#include "ZonesTestSupport.h"

namespace {

constexpr auto kRealLimit = std::chrono::seconds(20);

// A loader that says when it is deleted, on whichever thread deletes it.
class CWatchedCoverLoader final : public CCoverImageThread {
public:
    CWatchedCoverLoader(CNowPlayingState* pState, CMediaFile* pRecord, std::promise<void>& deleted)
        : CCoverImageThread(pState, pRecord), m_deleted(deleted)
    {
    }
    ~CWatchedCoverLoader() override { m_deleted.set_value(); }

private:
    std::promise<void>& m_deleted;
};

class CoverImageThreadTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        auto* pField = new CLibraryField(&Db());
        pField->m_strName = u"Image File";
        pField->m_strDisplayName = u"Image File";
        pField->m_nDataType = TypeImageFile;
        Db().GetFieldArray()->AddField(pField, MergeNone);
        MakeZones(1);
    }

    // The bytes of a small picture the image object reads.
    std::vector<char> PictureBytes()
    {
        const std::string strPath = (HomePath() / "cover.png").string();
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        if (!spImage || !spImage->CreateBlank(4, 4, 0x336699, 255) ||
            !spImage->SavePng(CWString::FromUtf8(strPath).View()))
            return {};
        std::ifstream file(strPath, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(file), {});
    }
};

// The record's picture is a pipe no one writes to yet: the load stays inside its read until the
// test writes the picture, long past the loader's stop time-out.
TEST_F(CoverImageThreadTest, ADeletedLoaderWhoseLoadRunsOnIsLeftToTheLoad)
{
    const std::vector<char> aPicture = PictureBytes();
    ASSERT_FALSE(aPicture.empty());
    const std::string strPipe = (HomePath() / "cover-pipe.png").string();
    ASSERT_EQ(0, ::mkfifo(strPipe.c_str(), 0600));
    CMediaFile* pRecord = AddAudio(u"/m/a.flac");
    pRecord->SetString(u"Image File", CWString::FromUtf8(strPipe), false);
    m_aCommands.clear();

    std::promise<void> deleted;
    CCoverImageThreadPtr spLoader(new CWatchedCoverLoader(&Zone().GetNowPlaying(), pRecord, deleted));
    ASSERT_TRUE(spLoader->Start(THREAD_PRIORITY_BELOW_NORMAL));
    // A writer can open the pipe without waiting once the load has it open for reading; the
    // load then waits in its read.
    CFileDescriptor pipe;
    const auto openDeadline = std::chrono::steady_clock::now() + kRealLimit;
    while (!pipe.IsValid() && std::chrono::steady_clock::now() < openDeadline) {
        pipe.Reset(::open(strPipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(pipe.IsValid()) << "the load never opened its picture";
    std::atomic<bool> bDeleteReturned{false};
    std::atomic<bool> bPictureWritten{false};
    // Writes the picture once the delete has returned, or after the limit, so that a delete
    // that waits for the load cannot hang the test.
    std::thread writer([&] {
        const auto deadline = std::chrono::steady_clock::now() + kRealLimit;
        while (!bDeleteReturned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)WriteAllToFd(pipe.Get(), aPicture.data(), aPicture.size());
        pipe.Close();
        bPictureWritten = true;
    });
    // The stop time-out runs on the test's clock: move it on once the delete waits.
    const size_t nWaitersBefore = GetBlockedWaiterCount();
    std::thread timeOut([&] {
        if (WaitForBlockedWaiters(nWaitersBefore + 1, kRealLimit))
            Clock().Advance(2500);
    });

    spLoader.reset();
    const bool bReturnedBeforeTheLoad = !bPictureWritten;
    bDeleteReturned = true;
    timeOut.join();
    writer.join();
    EXPECT_TRUE(bReturnedBeforeTheLoad) << "the delete waited for the load past the stop time-out";

    // The load reads the picture, sees the stop flag and takes its loader with it.
    EXPECT_EQ(std::future_status::ready, deleted.get_future().wait_for(kRealLimit))
        << "the load's thread never deleted its loader";
    Pump();
    EXPECT_TRUE(Commands(kNotifyPlayerCommand).empty()) << "a deleted loader reports nothing";
}

} // namespace
