// The CD writer control over libburn: a stdio: pseudo-drive on a file is found as a writer, and
// its blank "disc" answers with room to write; profiles and speeds map as the burner reads them.

#include <cstdint>

#include <libisofs/libisofs.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/disc/CdWriter.h"
#include "support/HalvoraTest.h"

namespace {

class CdWriterTest : public CHalvoraTest {};

TEST_F(CdWriterTest, AStdioPseudoDriveIsAWriterWithABlankWritableDisc)
{
    const std::filesystem::path file = HomePath() / "disc.iso";
    std::unique_ptr<ICdWriter> spWriter = CreateLibburnCdWriter({file.string()});
    ASSERT_TRUE(spWriter->InitializeWriter(0));
    ASSERT_EQ(spWriter->GetDeviceCount(), 1);
    SCdWriterDeviceInfo info;
    ASSERT_TRUE(spWriter->GetDeviceInfo(0, info));
    EXPECT_EQ(info.strDrive, file.string());
    EXPECT_FALSE(spWriter->GetDeviceInfo(1, info));
    ASSERT_TRUE(spWriter->SelectDevice(info.nAdapter, info.nTarget, info.nLun));
    SCdWriterDisc disc;
    ASSERT_TRUE(spWriter->QueryDisc(disc));
    EXPECT_TRUE(disc.bPresent);
    EXPECT_TRUE(disc.bBlank);
    EXPECT_TRUE(disc.bWritable);
    EXPECT_GT(disc.nFreeBlocks, 0);
    EXPECT_FALSE(spWriter->SelectDevice(7, 7, 7));
}

TEST(CdWriterTables, ProfilesAndSpeedsMapAsTheBurnerReadsThem)
{
    const struct {
        int nProfile;
        int nType;
    } kProfiles[] = {{0x09, 2}, {0x0a, 3}, {0x11, 5}, {0x13, 6}, {0x14, 6}, {0x1b, 7},
                     {0x1a, 8}, {0x12, 8}, {0x2b, 9}, {0x00, 0}, {0x41, 0}, {0xffff, 0}};
    for (const auto& entry : kProfiles)
        EXPECT_EQ(DiscTypeOfProfile(entry.nProfile), entry.nType) << entry.nProfile;
    EXPECT_EQ(SpeedXOfKBps(0), 0);
    EXPECT_EQ(SpeedXOfKBps(176), 1);
    EXPECT_EQ(SpeedXOfKBps(2822), 16);
    EXPECT_EQ(SpeedXOfKBps(7056), 40);
}

} // namespace

namespace {

// The disc path's file content as libisofs reads it from the written image; "missing" without it.
std::string ReadBackFile(const std::filesystem::path& image, const char* pszPath)
{
    IsoDataSource* pSource = nullptr;
    IsoReadOpts* pOpts = nullptr;
    IsoImage* pImage = nullptr;
    std::string strContent = "missing";
    if (iso_data_source_new_from_file(image.c_str(), &pSource) < 0 || iso_read_opts_new(&pOpts, 0) < 0 ||
        iso_image_new("check", &pImage) < 0 || iso_image_import(pImage, pSource, pOpts, nullptr) < 0) {
        strContent = "unreadable";
    } else {
        IsoNode* pNode = nullptr;
        if (iso_tree_path_to_node(pImage, pszPath, &pNode) == 1 && iso_node_get_type(pNode) == LIBISO_FILE) {
            IsoStream* pStream = iso_file_get_stream(reinterpret_cast<IsoFile*>(pNode));
            char szBuffer[256] = {};
            if (iso_stream_open(pStream) >= 0) {
                const int nRead = iso_stream_read(pStream, szBuffer, sizeof(szBuffer));
                strContent.assign(szBuffer, nRead > 0 ? static_cast<size_t>(nRead) : 0);
                (void)iso_stream_close(pStream);
            }
        }
    }
    if (pImage)
        iso_image_unref(pImage);
    if (pOpts)
        iso_read_opts_free(pOpts);
    if (pSource)
        iso_data_source_unref(pSource);
    return strContent;
}

TEST_F(CdWriterTest, ADataLayoutWrittenToAStdioDriveReadsBackWithItsFoldersAndJolietNames)
{
    const std::filesystem::path disc = HomePath() / "data.iso";
    const std::filesystem::path first = HomePath() / "first.txt";
    const std::filesystem::path second = HomePath() / "a long name with spaces.txt";
    std::ofstream(first) << "first file";
    std::ofstream(second) << "second file";
    std::unique_ptr<ICdWriter> spWriter = CreateLibburnCdWriter({disc.string()});
    ASSERT_TRUE(spWriter->InitializeWriter(0));
    SCdWriterDeviceInfo info;
    ASSERT_TRUE(spWriter->GetDeviceInfo(0, info));
    ASSERT_TRUE(spWriter->SelectDevice(info.nAdapter, info.nTarget, info.nLun));
    spWriter->SetDataMode(1);
    spWriter->SetCloseDisc(1);
    std::string strError;
    ASSERT_TRUE(spWriter->WriteDataDisc(
        {{first.string(), "first.txt"}, {second.string(), "Music/Live/a long name with spaces.txt"}}, "MY CD",
        strError))
        << strError;
    EXPECT_EQ(ReadBackFile(disc, "/first.txt"), "first file");
    EXPECT_EQ(ReadBackFile(disc, "/Music/Live/a long name with spaces.txt"), "second file");

    // A layout escaping its folder and UDF are refused.
    EXPECT_FALSE(spWriter->WriteDataDisc({{first.string(), "../x.txt"}}, "MY CD", strError));
    spWriter->SetFileSystemUDF(1);
    EXPECT_FALSE(spWriter->WriteDataDisc({{first.string(), "first.txt"}}, "MY CD", strError));
    EXPECT_EQ(strError, kUdfRefusedText);
}

// The events of a write, as the control's thread reports them.
class CRecordedEvents final : public ICdWriterEvents {
public:
    void OnProgress(int, int, int, int, int, int) override
    {
        std::lock_guard lock(m_lock);
        ++m_nProgress;
    }
    void OnStatus(const std::string&) override {}
    void OnFinished(int) override { End("finished"); }
    void OnError(const std::string& strText) override { End("error: " + strText); }
    // The ends reported, once the first came (empty after the patience).
    std::vector<std::string> WaitForEnd()
    {
        std::unique_lock lock(m_lock);
        (void)m_ended.wait_for(lock, std::chrono::seconds(60), [this] { return !m_astrEnds.empty(); });
        return m_astrEnds;
    }

private:
    void End(const std::string& strEnd)
    {
        std::lock_guard lock(m_lock);
        m_astrEnds.push_back(strEnd);
        m_ended.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_ended;
    std::vector<std::string> m_astrEnds;
    int m_nProgress = 0;
};

SCdWriterTrack DataTrack(const std::filesystem::path& source, const std::string& strDiscPath)
{
    SCdWriterTrack track;
    track.strSource = source.string();
    track.strDiscPath = strDiscPath;
    return track;
}

std::unique_ptr<ICdWriter> StdioWriter(const std::filesystem::path& disc)
{
    std::unique_ptr<ICdWriter> spWriter = CreateLibburnCdWriter({disc.string()});
    SCdWriterDeviceInfo info;
    if (!spWriter->InitializeWriter(0) || !spWriter->GetDeviceInfo(0, info) ||
        !spWriter->SelectDevice(info.nAdapter, info.nTarget, info.nLun))
        return nullptr;
    spWriter->SetDataMode(1);
    return spWriter;
}

TEST_F(CdWriterTest, AWriteRunsOnItsOwnThreadAndEndsOnceFinishedOrCancelled)
{
    const std::filesystem::path song = HomePath() / "song.mp3";
    std::ofstream(song) << "not really a song";
    const std::filesystem::path disc = HomePath() / "disc.iso";
    CRecordedEvents events;
    std::unique_ptr<ICdWriter> spWriter = StdioWriter(disc);
    ASSERT_NE(spWriter, nullptr);
    spWriter->SetEventSink(&events);
    spWriter->SetVolumeLabel("MY CD");
    spWriter->AddTrack(DataTrack(song, "Music/song.mp3"));
    std::string strError;
    ASSERT_TRUE(spWriter->StartWrite(strError)) << strError;
    EXPECT_EQ(events.WaitForEnd(), std::vector<std::string>{"finished"});
    spWriter.reset();
    EXPECT_EQ(ReadBackFile(disc, "/Music/song.mp3"), "not really a song");

    // Cancelled at once, a long write ends as cancelled, never as complete.
    const std::filesystem::path big = HomePath() / "big.bin";
    std::ofstream(big, std::ios::binary) << std::string(32 << 20, 'b');
    CRecordedEvents cancelled;
    spWriter = StdioWriter(HomePath() / "cancelled.iso");
    ASSERT_NE(spWriter, nullptr);
    spWriter->SetEventSink(&cancelled);
    spWriter->AddTrack(DataTrack(big, "big.bin"));
    ASSERT_TRUE(spWriter->StartWrite(strError)) << strError;
    EXPECT_TRUE(spWriter->AbortOperation());
    EXPECT_EQ(cancelled.WaitForEnd(), std::vector<std::string>{"error: The burn was cancelled."});
    spWriter.reset();

    // An empty layout and UDF do not start.
    spWriter = StdioWriter(HomePath() / "refused.iso");
    ASSERT_NE(spWriter, nullptr);
    EXPECT_FALSE(spWriter->StartWrite(strError));
    spWriter->AddTrack(DataTrack(song, "song.mp3"));
    spWriter->SetFileSystemUDF(1);
    EXPECT_FALSE(spWriter->StartWrite(strError));
    EXPECT_EQ(strError, kUdfRefusedText);
}

} // namespace
