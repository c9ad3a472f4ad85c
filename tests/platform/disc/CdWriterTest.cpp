// The CD writer control over libburn: a stdio: pseudo-drive on a file is found as a writer, and
// its blank "disc" answers with room to write; profiles and speeds map as the burner reads them.

#include <cstdint>

#include <libisofs/libisofs.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "platform/disc/CdWriter.h"
#include "support/HalvoraTest.h"

namespace {

class CdWriterTest : public CHalvoraTest {};

TEST_F(CdWriterTest, AStdioPseudoDriveIsAWriterWithABlankWritableDisc)
{
    // The path is just named here, not created: a drive on a file that does not exist yet still
    // has to count as a present, blank disc.
    const std::filesystem::path file = HomePath() / "disc.iso";
    std::unique_ptr<ICdWriter> spWriter = CreateLibburnCdWriter({file.string()});
    ASSERT_TRUE(spWriter->InitializeWriter(0));
    ASSERT_EQ(spWriter->GetDeviceCount(), 1);
    SCdWriterDeviceInfo info;
    ASSERT_TRUE(spWriter->GetDeviceInfo(0, info));
    EXPECT_EQ(info.strDrive, file.string());
    // Indexes start at 0, so with one device index 1 is already out of range.
    EXPECT_FALSE(spWriter->GetDeviceInfo(1, info));
    // A device is selected by the adapter, target and unit that GetDeviceInfo reported, not by its
    // index.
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
    // Several profiles may share a type, as 0x13 and 0x14 both give 6, and a profile without a
    // type gives 0. The failing profile is printed in decimal.
    for (const auto& entry : kProfiles)
        EXPECT_EQ(DiscTypeOfProfile(entry.nProfile), entry.nType) << entry.nProfile;
    EXPECT_EQ(SpeedXOfKBps(0), 0);
    // With 1x at 176.4 kB/s, 176 and 2822 lie just below 1x and 16x and must still count as 1 and
    // 16. Dividing by 176.4 and cutting off the fraction would give 0 and 15.
    EXPECT_EQ(SpeedXOfKBps(176), 1);
    EXPECT_EQ(SpeedXOfKBps(2822), 16);
    EXPECT_EQ(SpeedXOfKBps(7056), 40);
}

} // namespace

namespace {

// The disc path's file content as libisofs reads it from the written image; "missing" without it.
std::string ReadBackFile(const std::filesystem::path& image, const char* pszPath)
{
    // All three start as null so that the cleanup at the end can release just what was made,
    // whichever step failed.
    IsoDataSource* pSource = nullptr;
    IsoReadOpts* pOpts = nullptr;
    IsoImage* pImage = nullptr;
    std::string strContent = "missing";
    // libisofs reports failure as a negative number, and the chain stops at the first one.
    // "unreadable" thus means that the image could not be loaded at all, while "missing" means
    // that it loaded but gave no such file.
    if (iso_data_source_new_from_file(image.c_str(), &pSource) < 0 || iso_read_opts_new(&pOpts, 0) < 0 ||
        iso_image_new("check", &pImage) < 0 || iso_image_import(pImage, pSource, pOpts, nullptr) < 0) {
        strContent = "unreadable";
    } else {
        IsoNode* pNode = nullptr;
        // A result of 1 means the path was found; 0 means it was not. A folder at that path also
        // leaves "missing".
        if (iso_tree_path_to_node(pImage, pszPath, &pNode) == 1 && iso_node_get_type(pNode) == LIBISO_FILE) {
            IsoStream* pStream = iso_file_get_stream(reinterpret_cast<IsoFile*>(pNode));
            // A single read of at most 256 bytes is made, which covers the short texts these tests
            // burn. Longer content would come back cut; ReadImage further down reads in a loop.
            char szBuffer[256] = {};
            if (iso_stream_open(pStream) >= 0) {
                const int nRead = iso_stream_read(pStream, szBuffer, sizeof(szBuffer));
                // The length is passed along because the bytes carry no terminator of their own
                // when they fill the buffer. A read error, being negative, gives an empty string.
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
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the writer reads it.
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
    // Each pair is a source file and its path on the disc. The folders Music and Live are not
    // listed anywhere; they come from the disc path alone. The call returns when the image is
    // written, so it can be read back directly, without an event sink.
    ASSERT_TRUE(spWriter->WriteDataDisc(
        {{first.string(), "first.txt"}, {second.string(), "Music/Live/a long name with spaces.txt"}}, "MY CD",
        strError))
        << strError;
    EXPECT_EQ(ReadBackFile(disc, "/first.txt"), "first file");
    EXPECT_EQ(ReadBackFile(disc, "/Music/Live/a long name with spaces.txt"), "second file");

    // A layout escaping its folder and UDF are refused.
    EXPECT_FALSE(spWriter->WriteDataDisc({{first.string(), "../x.txt"}}, "MY CD", strError));
    // The same layout without the ".." is used here, so UDF is the one reason left for a refusal.
    spWriter->SetFileSystemUDF(1);
    EXPECT_FALSE(spWriter->WriteDataDisc({{first.string(), "first.txt"}}, "MY CD", strError));
    EXPECT_EQ(strError, kUdfRefusedText);
}

// The events of a write, as the control's thread reports them.
class CRecordedEvents final : public ICdWriterEvents {
public:
    // Runs on the writer's thread while the test waits on its own, so the count changes under the
    // lock and the waiter is woken.
    void OnProgress(int, int, int, int, int, int) override
    {
        std::lock_guard lock(m_lock);
        ++m_nProgress;
        m_ended.notify_all();
    }
    void OnStatus(const std::string&) override {}
    // Both kinds of end go into the same list. Comparing that list with a single entry therefore
    // checks the kind of end and also that no second one had come by then.
    void OnFinished(int) override { End("finished"); }
    void OnError(const std::string& strText) override { End("error: " + strText); }
    // The ends reported, once the first came (empty after the patience).
    std::vector<std::string> WaitForEnd()
    {
        // The whole list is copied under the lock. If nothing ends within 60 seconds the list is
        // empty, so the comparison in the test fails instead of the test hanging.
        std::unique_lock lock(m_lock);
        (void)m_ended.wait_for(lock, std::chrono::seconds(60), [this] { return !m_astrEnds.empty(); });
        return m_astrEnds;
    }

    // Whether the write reported its progress before it ended.
    bool WaitForProgress()
    {
        // An end wakes this wait too, so a write that fails early does not use up the 60 seconds.
        // The result depends on the count alone: it is true for a write that has both progressed
        // and ended, and false for one that ended without progress.
        std::unique_lock lock(m_lock);
        (void)m_ended.wait_for(lock, std::chrono::seconds(60),
                               [this] { return m_nProgress > 0 || !m_astrEnds.empty(); });
        return m_nProgress > 0;
    }

private:
    void End(const std::string& strEnd)
    {
        // The list is changed under the same lock the waiters hold while testing it; otherwise an
        // end could slip in between their test and their sleep and go unnoticed.
        std::lock_guard lock(m_lock);
        m_astrEnds.push_back(strEnd);
        m_ended.notify_all();
    }

    // Guards m_astrEnds and m_nProgress, which the writer's thread changes and the test's thread
    // reads.
    std::mutex m_lock;
    // Signalled for progress as well as for ends. Both waits share it, so each has to test its own
    // condition after waking.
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

// Brings a writer to the state the tests start from: initialized, its first device selected, data
// mode set. The steps run in this order because each needs the one before it. Any failure gives
// null, which callers must check before use.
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
    // Declared before the writer, so it is destroyed after it: the writer's thread calls into this
    // object, which has to outlive the writer.
    CRecordedEvents events;
    std::unique_ptr<ICdWriter> spWriter = StdioWriter(disc);
    ASSERT_NE(spWriter, nullptr);
    spWriter->SetEventSink(&events);
    spWriter->SetVolumeLabel("MY CD");
    spWriter->AddTrack(DataTrack(song, "Music/song.mp3"));
    std::string strError;
    // Returns once the write has begun. True says nothing about its success, which arrives later
    // through the event sink.
    ASSERT_TRUE(spWriter->StartWrite(strError)) << strError;
    EXPECT_EQ(events.WaitForEnd(), std::vector<std::string>{"finished"});
    spWriter.reset();
    EXPECT_EQ(ReadBackFile(disc, "/Music/song.mp3"), "not really a song");

    // Cancelled at once, a long write ends as cancelled, never as complete.
    const std::filesystem::path big = HomePath() / "big.bin";
    // 32 << 20 is 33,554,432 bytes, enough that the write should still have work left when the
    // abort arrives.
    std::ofstream(big, std::ios::binary) << std::string(32 << 20, 'b');
    CRecordedEvents cancelled;
    spWriter = StdioWriter(HomePath() / "cancelled.iso");
    ASSERT_NE(spWriter, nullptr);
    spWriter->SetEventSink(&cancelled);
    spWriter->AddTrack(DataTrack(big, "big.bin"));
    ASSERT_TRUE(spWriter->StartWrite(strError)) << strError;
    EXPECT_TRUE(spWriter->AbortOperation());
    EXPECT_EQ(cancelled.WaitForEnd(), std::vector<std::string>{"error: The burn was cancelled."});
    // The writer goes while its sink still exists. The sink was declared after spWriter, so
    // leaving both to the end of the scope would destroy the sink first.
    spWriter.reset();

    // An empty layout and UDF do not start.
    spWriter = StdioWriter(HomePath() / "refused.iso");
    ASSERT_NE(spWriter, nullptr);
    EXPECT_FALSE(spWriter->StartWrite(strError));
    // With a track added the layout is no longer empty, so the next refusal can come from UDF
    // alone, which the compared text confirms.
    spWriter->AddTrack(DataTrack(song, "song.mp3"));
    spWriter->SetFileSystemUDF(1);
    EXPECT_FALSE(spWriter->StartWrite(strError));
    EXPECT_EQ(strError, kUdfRefusedText);
}

// libburn calls every stdio: file blank; one that holds a file system says so.
TEST_F(CdWriterTest, AStdioFileThatHoldsAnImageHoldsData)
{
    const std::filesystem::path song = HomePath() / "song.mp3";
    std::ofstream(song) << "not really a song";
    const std::filesystem::path disc = HomePath() / "disc.iso";
    std::unique_ptr<ICdWriter> spWriter = StdioWriter(disc);
    ASSERT_NE(spWriter, nullptr);
    SCdWriterDisc before;
    ASSERT_TRUE(spWriter->QueryDisc(before));
    EXPECT_TRUE(before.bBlank);
    EXPECT_FALSE(before.bHoldsData);
    std::string strError;
    ASSERT_TRUE(spWriter->WriteDataDisc({{song.string(), "song.mp3"}}, "OLD", strError)) << strError;
    // Released before the next writer is made: a plain assignment would first build the new writer
    // while the old one still had the same file.
    spWriter.reset();

    spWriter = StdioWriter(disc);
    ASSERT_NE(spWriter, nullptr);
    SCdWriterDisc after;
    ASSERT_TRUE(spWriter->QueryDisc(after));
    // The two flags are independent: blank stays true for a file with an image in it, so a caller
    // that wants to know whether data would be overwritten has to look at bHoldsData.
    EXPECT_TRUE(after.bBlank) << "libburn's own status";
    EXPECT_TRUE(after.bHoldsData);
    spWriter.reset();

    // Bytes that are no file system are not taken for one.
    const std::filesystem::path noise = HomePath() / "noise.bin";
    // 64 KiB reach beyond the 32 KiB mark, where the volume descriptors of an ISO 9660 image begin
    // (sector 16 of 2,048 bytes). There are bytes to find at that place, but they are no
    // descriptor.
    std::ofstream(noise, std::ios::binary) << std::string(64 * 1024, 'n');
    spWriter = StdioWriter(noise);
    ASSERT_NE(spWriter, nullptr);
    SCdWriterDisc other;
    ASSERT_TRUE(spWriter->QueryDisc(other));
    EXPECT_FALSE(other.bHoldsData);
}

// libburn winds a cancelled write down for a while after the drive reads as idle; a burn on
// the next drive made meanwhile is still written whole, not turned down and called finished.
TEST_F(CdWriterTest, ABurnRightAfterOneCancelledWhileWritingIsWrittenWhole)
{
    const std::filesystem::path big = HomePath() / "big.bin";
    std::ofstream(big, std::ios::binary) << std::string(8 << 20, 'b');
    CRecordedEvents cancelled;
    std::unique_ptr<ICdWriter> spWriter = StdioWriter(HomePath() / "cancelled.iso");
    ASSERT_NE(spWriter, nullptr);
    spWriter->SetEventSink(&cancelled);
    // At 10x the file takes seconds: the cancel comes while it is being written.
    spWriter->SetWriteSpeed(10);
    spWriter->AddTrack(DataTrack(big, "big.bin"));
    std::string strError;
    ASSERT_TRUE(spWriter->StartWrite(strError)) << strError;
    // Waiting for the first progress puts the cancel in the middle of the writing. Cancelling
    // right after StartWrite, as an earlier test does, could come before any block is written.
    ASSERT_TRUE(cancelled.WaitForProgress());
    EXPECT_TRUE(spWriter->AbortOperation());
    EXPECT_EQ(cancelled.WaitForEnd(), std::vector<std::string>{"error: The burn was cancelled."});
    spWriter.reset();

    const std::filesystem::path song = HomePath() / "song.mp3";
    std::ofstream(song) << "not really a song";
    const std::filesystem::path disc = HomePath() / "next.iso";
    CRecordedEvents next;
    // The next burn begins straight after the cancelled one reported its end, with no pause, as
    // that is the moment under test.
    spWriter = StdioWriter(disc);
    ASSERT_NE(spWriter, nullptr);
    spWriter->SetEventSink(&next);
    spWriter->AddTrack(DataTrack(song, "Music/song.mp3"));
    ASSERT_TRUE(spWriter->StartWrite(strError)) << strError;
    EXPECT_EQ(next.WaitForEnd(), std::vector<std::string>{"finished"});
    spWriter.reset();
    // The event alone is not enough: a burn that was turned down could still report "finished", so
    // the bytes in the image decide.
    EXPECT_EQ(ReadBackFile(disc, "/Music/song.mp3"), "not really a song");
}

} // namespace

namespace cd_writer_tree {

// Every file of the written image by its path, with its bytes: through Rock Ridge, or through
// the Joliet tree alone as a reader without Rock Ridge sees it.
void ReadTree(IsoDir* pDir, const std::string& strPath, std::map<std::string, std::string>& files)
{
    // Walks the tree depth first and adds each file under its full path. The root is passed as an
    // empty string, so a file in it becomes "/name". A folder that cannot be listed adds nothing,
    // and its files then show up as missing in the tests.
    IsoDirIter* pIter = nullptr;
    if (iso_dir_get_children(pDir, &pIter) < 0)
        return;
    IsoNode* pNode = nullptr;
    while (iso_dir_iter_next(pIter, &pNode) == 1) {
        const std::string strChild = strPath + "/" + iso_node_get_name(pNode);
        // Whatever is not a folder is treated as a file, which holds for these images because the
        // tests burn nothing else.
        if (iso_node_get_type(pNode) == LIBISO_DIR) {
            ReadTree(reinterpret_cast<IsoDir*>(pNode), strChild, files);
            continue;
        }
        // The entry is made before the stream is opened, so a file that cannot be opened is listed
        // with empty content and fails as different, not as missing.
        std::string& strContent = files[strChild];
        IsoStream* pStream = iso_file_get_stream(reinterpret_cast<IsoFile*>(pNode));
        char szBuffer[4096];
        if (iso_stream_open(pStream) < 0)
            continue;
        // Reads 4,096 bytes at a time until 0 for the end or a negative error. A file of 19,000
        // bytes takes five reads with data; an error leaves the part read so far, which then fails
        // the comparison.
        for (int nRead; (nRead = iso_stream_read(pStream, szBuffer, sizeof(szBuffer))) > 0;)
            strContent.append(szBuffer, static_cast<size_t>(nRead));
        (void)iso_stream_close(pStream);
    }
    iso_dir_iter_free(pIter);
}

std::map<std::string, std::string> ReadImage(const std::filesystem::path& image, bool bJolietOnly)
{
    // A failure at any step leaves this map empty, so the caller sees it as all files missing.
    std::map<std::string, std::string> files;
    IsoDataSource* pSource = nullptr;
    IsoReadOpts* pOpts = nullptr;
    IsoImage* pImage = nullptr;
    // The options have to be set before the import that uses them. Both are needed for the Joliet
    // view: one keeps Rock Ridge names from being used, the other picks the Joliet tree over the
    // plain ISO 9660 one.
    if (iso_data_source_new_from_file(image.c_str(), &pSource) >= 0 && iso_read_opts_new(&pOpts, 0) >= 0 &&
        iso_read_opts_set_no_rockridge(pOpts, bJolietOnly ? 1 : 0) >= 0 &&
        iso_read_opts_set_preferjoliet(pOpts, bJolietOnly ? 1 : 0) >= 0 && iso_image_new("check", &pImage) >= 0) {
        // Filled in by the import and owned by the caller, so it is freed separately from the
        // image.
        IsoReadImageFeatures* pFeatures = nullptr;
        if (iso_image_import(pImage, pSource, pOpts, &pFeatures) >= 0)
            ReadTree(iso_image_get_root(pImage), "", files);
        if (pFeatures)
            iso_read_image_features_destroy(pFeatures);
    }
    if (pImage)
        iso_image_unref(pImage);
    if (pOpts)
        iso_read_opts_free(pOpts);
    if (pSource)
        iso_data_source_unref(pSource);
    return files;
}

// A tree as users have it: long names, names alike in their first 64 characters, names in
// several scripts and outside the BMP, and folders nested deeper and longer than ISO 9660 takes.
std::map<std::string, std::string> TreeFiles()
{
    std::map<std::string, std::string> files;
    // With "1.txt" or "2.txt" added the names have 100 characters and differ in the 96th alone.
    // Cutting them to 64 would make them the same, yet they still fit the 103 that Joliet names
    // may have, so both trees must keep them whole.
    const std::string strLong(95, 'n');
    const std::vector<std::string> astrNames = {
        strLong + "1.txt",
        strLong + "2.txt",
        "Größe und Übermaß – Ärger.txt",
        "日本語のファイル名と長い説明のある曲.txt",
        "Ελληνικά και Кириллица.txt",
        "song \xF0\x9F\x8E\xB5 with a note.txt",
        "plain.txt",
    };
    std::string strDeep;
    // The path grows by one folder per round. Ten folder names of 47 characters and two of 48,
    // with their slashes, make 578 characters at a depth of 12, where plain ISO 9660 stops at 255
    // and 8. Upper levels get two or three of the seven names in turn (level 0 takes 0, 3 and 6),
    // the deepest gets all. The content holds level and index, so a file that lands in the wrong
    // place is noticed.
    for (int nLevel = 0; nLevel < 12; ++nLevel) {
        strDeep += "level " + std::to_string(nLevel) + " of a folder tree with rather long names/";
        for (size_t i = 0; i < astrNames.size(); ++i)
            if ((i + static_cast<size_t>(nLevel)) % 3 == 0 || nLevel == 11)
                files[strDeep + astrNames[i]] = "content of " + std::to_string(nLevel) + "/" + std::to_string(i);
    }
    // Sizes run from 1,000 to 19,000 bytes in steps of 3,000, so files take from one to several
    // 2,048-byte sectors, and each is filled with its own letter to expose mixed-up content.
    for (size_t i = 0; i < astrNames.size(); ++i)
        files["Música/" + astrNames[i]] = std::string(1000 + i * 3000, static_cast<char>('a' + i));
    return files;
}

TEST_F(CdWriterTest, ATreeOfLongNonLatinNamesAndDeepPathsReadsBackWholeThroughRockRidgeAndJoliet)
{
    const std::map<std::string, std::string> tree = TreeFiles();
    const std::filesystem::path sources = HomePath() / "sources";
    const std::filesystem::path disc = HomePath() / "tree.iso";
    CRecordedEvents events;
    std::unique_ptr<ICdWriter> spWriter = StdioWriter(disc);
    ASSERT_NE(spWriter, nullptr);
    spWriter->SetEventSink(&events);
    spWriter->SetVolumeLabel("TREE");
    int nFile = 0;
    for (const auto& [strPath, strContent] : tree) {
        // The sources get plain numbered names, so the difficult names exist in the disc paths
        // alone and the local file system's limits play no part.
        const std::filesystem::path source = sources / (std::to_string(nFile++) + ".bin");
        std::filesystem::create_directories(sources);
        std::ofstream(source, std::ios::binary) << strContent;
        spWriter->AddTrack(DataTrack(source, strPath));
    }
    std::string strError;
    ASSERT_TRUE(spWriter->StartWrite(strError)) << strError;
    ASSERT_EQ(events.WaitForEnd(), std::vector<std::string>{"finished"});
    spWriter.reset();
    for (const bool bJolietOnly : {false, true}) {
        SCOPED_TRACE(bJolietOnly ? "Joliet" : "Rock Ridge");
        const std::map<std::string, std::string> read = ReadImage(disc, bJolietOnly);
        std::map<std::string, std::string> expected;
        // ReadTree's paths begin with a slash, the burned ones do not.
        for (const auto& [strPath, strContent] : tree)
            expected["/" + strPath] = strContent;
        // Compared in both directions: this loop finds files that are lost or changed, the next
        // one finds files under names that were not asked for, such as shortened ones.
        for (const auto& [strPath, strContent] : expected) {
            const auto it = read.find(strPath);
            if (it == read.end())
                ADD_FAILURE() << "missing: " << strPath;
            else
                EXPECT_TRUE(it->second == strContent) << "differs: " << strPath;
        }
        for (const auto& entry : read)
            EXPECT_TRUE(expected.contains(entry.first)) << "not burned so: " << entry.first;
    }
}

// UTF-16 units of each part of a path read back, the longest.
size_t LongestPartUnits(const std::string& strPath)
{
    size_t nLongest = 0;
    size_t nUnits = 0;
    // The added slash closes the last part, which would otherwise not be counted. "/ab/c" gives
    // parts of 0, 2 and 1 units, so the result is 2.
    for (const char ch : strPath + "/") {
        // Plain char may be signed, and then a byte such as 0xF0 would be negative and fail the
        // comparisons below.
        const auto nByte = static_cast<unsigned char>(ch);
        if (ch == '/') {
            nLongest = std::max(nLongest, nUnits);
            nUnits = 0;
        } else if ((nByte & 0xC0) != 0x80) {
            // Continuation bytes (10xxxxxx) are skipped, so a character counts once, at its lead
            // byte. A lead byte from 0xF0 up starts a character outside the BMP, which takes two
            // units in UTF-16: C3 A9 counts 1, F0 9F 8E B5 counts 2.
            nUnits += nByte >= 0xF0 ? 2 : 1;
        }
    }
    return nLongest;
}

// A collection as users have it: 2,002 files whose names of 113 characters and more are alike
// in their first 103, half of them ten folders of such names deep. At every ISO level Rock Ridge
// keeps every name whole; the Joliet tree holds every file under a name of its own, shortened
// to what Joliet takes there.
TEST_F(CdWriterTest, ADeepTreeOfNamesLongerThanJolietTakesIsWrittenWhole)
{
    const std::string strAlike =
        "A rather long song title from a collection with a great many songs that all begin alike";
    std::string strDeep;
    // Each folder name has 87 + 12 + 1 + 12 = 112 characters, so the folders are too long for
    // Joliet as well. All ten with their slashes come to 1,130 characters before the file name.
    for (int nLevel = 0; nLevel < 10; ++nLevel)
        strDeep += strAlike + " and folder " + std::to_string(nLevel) + " of them all/";
    std::map<std::string, std::string> tree;
    // Even numbers go into the deep folder and odd ones into the root, 1,001 files each. 1000 + i
    // stays between 1000 and 3001, so the names all have the same length.
    for (int i = 0; i < 2002; ++i) {
        const std::string strName = strAlike + " and track number " + std::to_string(1000 + i) + ".mp3";
        // The content is unique to the file, so it can still be recognized once Joliet has
        // shortened its name.
        tree[(i % 2 == 0 ? strDeep : std::string()) + strName] = "song " + std::to_string(i);
    }
    const std::filesystem::path sources = HomePath() / "sources";
    std::filesystem::create_directories(sources);
    std::vector<SCdWriterTrack> aTracks;
    for (const auto& [strPath, strContent] : tree) {
        const std::filesystem::path source = sources / (strContent + ".mp3");
        std::ofstream(source, std::ios::binary) << strContent;
        aTracks.push_back(DataTrack(source, strPath));
    }
    const struct {
        int nLevel;
        size_t nJolietUnits;
    } kLevels[] = {{1, 104}, {2, 65}, {4, 104}}; // libisofs' Joliet names: 103 or 64 and the dot
    for (const auto& level : kLevels) {
        SCOPED_TRACE("ISO level " + std::to_string(level.nLevel));
        const std::filesystem::path disc = HomePath() / ("level" + std::to_string(level.nLevel) + ".iso");
        CRecordedEvents events;
        std::unique_ptr<ICdWriter> spWriter = StdioWriter(disc);
        ASSERT_NE(spWriter, nullptr);
        spWriter->SetEventSink(&events);
        spWriter->SetISOLevel(level.nLevel);
        for (const SCdWriterTrack& track : aTracks)
            spWriter->AddTrack(track);
        std::string strError;
        ASSERT_TRUE(spWriter->StartWrite(strError)) << strError;
        ASSERT_EQ(events.WaitForEnd(), std::vector<std::string>{"finished"});
        spWriter.reset();

        const std::map<std::string, std::string> whole = ReadImage(disc, false);
        // The equal count, together with finding each burned path below, shows that nothing was
        // added or renamed.
        EXPECT_EQ(whole.size(), tree.size());
        for (const auto& [strPath, strContent] : tree) {
            const auto it = whole.find("/" + strPath);
            EXPECT_TRUE(it != whole.end() && it->second == strContent) << "not whole: " << strPath;
        }
        // Shortened Joliet names cannot be predicted here, so the files are matched by content. A
        // multiset keeps count, so a file that is lost, replaced by another or present twice makes
        // the two sets differ.
        std::multiset<std::string> contents;
        for (const auto& [strPath, strContent] : tree)
            contents.insert(strContent);
        std::multiset<std::string> jolietContents;
        for (const auto& [strPath, strContent] : ReadImage(disc, true)) {
            // Checks the folder names in the path as well as the file name.
            EXPECT_LE(LongestPartUnits(strPath), level.nJolietUnits) << strPath;
            jolietContents.insert(strContent);
        }
        EXPECT_TRUE(jolietContents == contents) << "the Joliet tree lost or merged files";
    }
}

TEST_F(CdWriterTest, AFileThatCannotGoOnTheDiscStopsTheBurnBeforeItStarts)
{
    const std::filesystem::path small = HomePath() / "small.txt";
    std::ofstream(small) << "small";
    const std::filesystem::path huge = HomePath() / "huge.bin";
    std::ofstream(huge).close();
    // Grows the empty file to exactly the limit without writing its bytes. That size is already
    // too large for levels 1 and 2, so the limit itself is the first size refused.
    std::filesystem::resize_file(huge, static_cast<uintmax_t>(kIsoSmallFileLimit));
    // Names over Joliet's 64 or 103 characters are accepted, as they can be shortened there, while
    // 255 bytes is the hard limit: 255 of 'x' pass and 256 do not. Bytes count, not characters:
    // 252 of 'e' and two two-byte letters are just 254 characters but 256 bytes, and are refused.
    const struct {
        std::filesystem::path source;
        std::string strDiscPath;
        int nLevel;
        const char* pszNamed; // in the refusal; null: accepted
    } kCases[] = {
        {small, std::string(104, 'x'), 1, nullptr},
        {small, "a/" + std::string(212, 'y') + "/b.txt", 3, nullptr},
        {small, std::string(65, 'z'), 2, nullptr},
        {small, std::string(255, 'x'), 4, nullptr},
        {small, std::string(256, 'x'), 1, "255"},
        {small, "a/" + std::string(252, 'e') + "\xC3\xA9\xC3\xA9/b.txt", 3, "256 bytes"},
        {small, "a/../b.txt", 1, "\"..\""},
        {huge, "huge.bin", 1, "ISO level 3"},
        {huge, "huge.bin", 2, "ISO level 2 cannot"},
        {huge, "huge.bin", 3, nullptr},
        {huge, "huge.bin", 4, nullptr},
    };
    for (const auto& c : kCases) {
        std::string strError;
        // The check takes the layout and level alone, so these cases need neither a drive nor a
        // burn.
        const bool bAccepted = CheckDataDiscLayout({{c.source.string(), c.strDiscPath}}, c.nLevel, strError);
        EXPECT_EQ(bAccepted, c.pszNamed == nullptr) << c.strDiscPath << " at level " << c.nLevel << ": " << strError;
        if (c.pszNamed) {
            // A refusal has to name the source file as well as the reason, so that the user can
            // tell which of many files is meant.
            EXPECT_NE(strError.find(c.source.string()), std::string::npos) << strError;
            EXPECT_NE(strError.find(c.pszNamed), std::string::npos) << strError;
        }
    }
    // The burn itself does not start, and says why.
    CRecordedEvents events;
    std::unique_ptr<ICdWriter> spWriter = StdioWriter(HomePath() / "refused.iso");
    ASSERT_NE(spWriter, nullptr);
    spWriter->SetEventSink(&events);
    spWriter->AddTrack(DataTrack(small, "fine.txt"));
    // One file that cannot be burned stops the whole burn, although the first track is fine. No
    // ISO level is set, so this relies on the writer's default being one that refuses the large
    // file.
    spWriter->AddTrack(DataTrack(huge, "Video/huge.bin"));
    std::string strError;
    EXPECT_FALSE(spWriter->StartWrite(strError));
    EXPECT_NE(strError.find(huge.string()), std::string::npos) << strError;
    // An empty file at the drive's path is allowed, but nothing may have been written to it.
    EXPECT_FALSE(std::filesystem::exists(HomePath() / "refused.iso") &&
                 std::filesystem::file_size(HomePath() / "refused.iso") > 0);
}

} // namespace cd_writer_tree
