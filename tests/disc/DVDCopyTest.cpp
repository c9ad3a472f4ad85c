// Copying a DVD folder the test builds to the hard disk: IFO and BUP files, then each VOB set
// by sectors; byte-identical copies under upper-case names, the failures that end a set or the
// job, CSS-scrambled sectors, cancelling, and the VOB set reader's positions. Title jobs: one
// title's sector ranges into one file with one audio stream, and a clip of it.

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "disc/dvd/DVDCopyThread.h"
#include "disc/dvd/DVDRipInfo.h"
#include "disc/dvd/DVDVobFile.h"
#include "disc/DVDFixtures.h"
#include "support/HalvoraTest.h"

namespace fs = std::filesystem;
using namespace dvdtest;

namespace {

// Lets the test thread wait for a job that reports from the copy thread. The result passes between
// them under the mutex; -1 means not finished, so result codes have to be 0 or higher.
class CWaitingCallback final : public IDVDCopyCallback {
public:
    void SetStatusCode(int) override
    {
        // The first status code proves the job is running, so a cancel needs no timing. The call
        // comes from inside the job's own callback and passes false, while the tests pass true
        // once Wait() has returned.
        if (m_pStopWhenStarted)
            m_pStopWhenStarted->Stop(false);
    }
    void OnProgress(float) override {}
    void OnFinished(int nError) override
    {
        std::lock_guard lock(m_mutex);
        m_nResult = nError;
        // Notifying with the lock held keeps Wait() from returning, and its caller from destroying
        // this object, while the condition variable is still in use.
        m_cv.notify_all();
    }
    int Wait()
    {
        std::unique_lock lock(m_mutex);
        // The predicate also covers a job that finished before Wait() was called, whose
        // notification nobody heard.
        m_cv.wait(lock, [&] { return m_nResult >= 0; });
        return m_nResult;
    }
    // Not owned. It has to be set before the job is added, since the job may report at once.
    IDVDCopyJob* m_pStopWhenStarted = nullptr;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_nResult = -1;
};

class DVDCopyTest : public CHalvoraTest {
protected:
    fs::path Source() const { return HomePath() / "disc"; }
    fs::path Target() const { return HomePath() / "Videos" / "DVD Movies" / "my Film"; }

    // Copies Source() to Target(); the result.
    int Copy(bool bCancel = false)
    {
        // The callback lives only for this call while the thread object stays in m_spThread, so
        // the thread is stopped before returning.
        CWaitingCallback callback;
        m_spThread = std::make_unique<CDVDCopyThread>(callback, u"Film", CWString());
        if (bCancel)
            callback.m_pStopWhenStarted = m_spThread.get();
        EXPECT_TRUE(m_spThread->AddJob(CWString::FromUtf8(Source().string()), CWString::FromUtf8(Target().string())));
        const int nResult = callback.Wait();
        m_spThread->Stop(true);
        return nResult;
    }
    // File names without folders, in the order the thread lists them. Copy() has to have run,
    // since it creates the thread object.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> names;
        for (const CWString& strFile : m_spThread->GetWrittenFiles())
            names.push_back(fs::path(strFile.ToUtf8()).filename().string());
        return names;
    }
    // Takes two names because a source file may be in lower case while its copy is in upper case.
    bool SameBytes(const char* pszSource, const char* pszTarget) const
    {
        return ReadBytes(Source() / "VIDEO_TS" / pszSource) == ReadBytes(Target() / "VIDEO_TS" / pszTarget);
    }

    // Kept after Copy() so that tests can ask for the written files and the error text; the next
    // Copy() replaces it.
    std::unique_ptr<CDVDCopyThread> m_spThread;
};

// A 2,048-byte MPEG-2 pack of one packet of the stream (and substream for private stream 1),
// filled with the byte.
std::vector<uint8_t> Pack(uint8_t nStream, uint8_t nSubstream, uint8_t nFill)
{
    // The pack header takes bytes 0-13 and the packet starts at 14, with the stream number at 17.
    // Its length 0x07EC is 2028, which from byte 20 ends exactly at 2048. Byte 20 holds the
    // scrambling bits, clear in 0x81, and the substream at 28 is the first payload byte after a
    // five-byte time stamp.
    std::vector<uint8_t> p(kSector, nFill);
    const uint8_t aHeader[] = {0, 0, 1,       0xBA, 0x44, 0,    4,    0, 4,    1, 1, 0x89, 0xC3, 0xF8,      0,
                               0, 1, nStream, 0x07, 0xEC, 0x81, 0x80, 5, 0x21, 0, 1, 0,    1,    nSubstream};
    std::copy(std::begin(aHeader), std::end(aHeader), p.begin());
    return p;
}

TEST(DVDPackTest, AudioPacksAreKnownByTheirStreamNumber)
{
    struct SCase {
        uint8_t nStream, nSubstream;
        int nAudio;
    };
    // In private stream 1 the low three bits give the number within a format: 0x82 is AC3 stream
    // 2, 0x89 DTS stream 1, 0xA3 LPCM stream 3. 0xC1 is MPEG audio stream 1 and needs no
    // substream. Video, the subpicture 0x21, a system header and private stream 2 give -1, even
    // where the payload byte looks like AC3.
    const SCase kCases[] = {{0xE0, 0x80, -1}, {0xBD, 0x82, 2},  {0xBD, 0x89, 1},  {0xBD, 0xA3, 3},
                            {0xC1, 0x00, 1},  {0xBD, 0x21, -1}, {0xBB, 0x80, -1}, {0xBF, 0x80, -1}};
    for (const SCase& c : kCases)
        EXPECT_EQ(DVDPackAudioStream(Pack(c.nStream, c.nSubstream, 0).data()), c.nAudio)
            << int(c.nStream) << "/" << int(c.nSubstream);
    std::vector<uint8_t> noPack = Pack(0xBD, 0x80, 0);
    // Breaks the pack start code only. The AC3 packet behind it is intact and would otherwise give
    // stream 0.
    noPack[3] = 0xBB;
    EXPECT_EQ(DVDPackAudioStream(noPack.data()), -1);
}

TEST(DVDPackTest, ScramblingIsReadFromThePacketsThatCarryIt)
{
    std::vector<uint8_t> nav(kSector, 0);
    WriteNavPack(nav.data());
    // Checks the premise first: byte 20 of this pack does have bits of 0x30 set, so a reader that
    // looked only at that offset would take it for scrambled.
    ASSERT_NE(nav[0x14] & 0x30, 0);
    EXPECT_FALSE(IsScrambledDVDSector(nav.data())) << "a navigation pack's system header has no scrambling bits";
    // The filler 0x55 has one of the 0x30 bits set as well, so an answer taken from payload bytes
    // would be wrong for the clear pack.
    std::vector<uint8_t> video(kSector, 0x55);
    WriteVideoPack(video.data(), false);
    EXPECT_FALSE(IsScrambledDVDSector(video.data()));
    WriteVideoPack(video.data(), true);
    EXPECT_TRUE(IsScrambledDVDSector(video.data()));
    // Private stream 1 audio, after a padding packet.
    std::vector<uint8_t> audio = Pack(0xBD, 0x80, 0);
    EXPECT_FALSE(IsScrambledDVDSector(audio.data()));
    // 0x81 becomes 0xB1, which sets both scrambling bits and leaves the rest of the byte alone.
    audio[20] = 0xB1;
    EXPECT_TRUE(IsScrambledDVDSector(audio.data()));
    // The padding packet starts at 14 and carries four bytes, so the audio packet begins at 24 and
    // its flag byte is at 30. Byte 20 is padding of 0xFF with the same bits set; once byte 30 is
    // cleared to 0x80, the answer is false only if the padding is stepped over.
    std::vector<uint8_t> padded(kSector, 0xFF);
    const uint8_t aPadding[] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8, 0, 0, 1, 0xBE, 0x00, 0x04};
    std::copy(std::begin(aPadding), std::end(aPadding), padded.begin());
    const uint8_t aAudio[] = {0, 0, 1, 0xC0, 0x07, 0xE2, 0x90, 0x00, 0x00};
    std::copy(std::begin(aAudio), std::end(aAudio), padded.begin() + 24);
    EXPECT_TRUE(IsScrambledDVDSector(padded.data()));
    padded[30] = 0x80;
    EXPECT_FALSE(IsScrambledDVDSector(padded.data()));
}

TEST_F(DVDCopyTest, ATitleIsCopiedByItsRangesWithOneAudioStreamAndAsAClip)
{
    // Title sectors 0-11 over two VOBs: video, AC3 stream 0, AC3 stream 1 in turn. The title's
    // two chapters are sectors 0-3 and 6-9, 10 s each.
    std::vector<std::vector<uint8_t>> aPacks;
    // The remainder picks the kind: 0 is video, 1 gives substream 0x80 and 2 gives 0x81. The fill
    // byte is the sector number, so a wrong sector of the right kind is still noticed.
    for (int s = 0; s < 12; ++s)
        aPacks.push_back(s % 3 == 0 ? Pack(0xE0, 0, uint8_t(s)) : Pack(0xBD, uint8_t(0x80 + s % 3 - 1), uint8_t(s)));
    // From nFrom up to but not including nTo.
    auto Joined = [&](int nFrom, int nTo) {
        std::vector<uint8_t> bytes;
        for (int s = nFrom; s < nTo; ++s)
            bytes.insert(bytes.end(), aPacks[size_t(s)].begin(), aPacks[size_t(s)].end());
        return bytes;
    };
    STitleSet set;
    set.audio = {Ac3(6, "en"), Ac3(2, "fr")};
    set.pgcs = {{{1, 2}, {{0, 3, Time30(0, 0, 10)}, {6, 9, Time30(0, 0, 10)}}}};
    set.titles = {{{1, 1}, {1, 2}}};
    const fs::path videoTS = Source() / "VIDEO_TS";
    ASSERT_TRUE(WriteBytes(videoTS / "VIDEO_TS.IFO", MakeVmgIfo(1, {{1, 1}})));
    ASSERT_TRUE(WriteBytes(videoTS / "VTS_01_0.IFO", MakeVtsIfo(set)));
    // A menu VOB does not count towards title sectors; if it did, each range would be off by its
    // length.
    ASSERT_TRUE(WriteBytes(videoTS / "VTS_01_0.VOB", MakeVob(3, 5)));
    // The split after sector 4 puts the second chapter into the second file, as its sectors 1-4,
    // so the job has to carry its position across files.
    ASSERT_TRUE(WriteBytes(videoTS / "VTS_01_1.VOB", Joined(0, 5)));
    ASSERT_TRUE(WriteBytes(videoTS / "vts_01_2.vob", Joined(5, 12)));

    struct SCase {
        int nAudio;
        int nClipSeconds;
        std::vector<int> expected;
    };
    // Chapters cover 0-3 and 6-9. With stream 1 chosen, sectors 1 and 7 are dropped as stream 0,
    // leaving 0, 2, 3, 6, 8, 9. The clip is cut before audio is filtered: 8 * 15 / 20 = 6 sectors,
    // 0-3 and 6-7, of which 1 and 7 go.
    const SCase kCases[] = {
        {1, 0, {0, 2, 3, 6, 8, 9}},
        {0, 0, {0, 1, 3, 6, 7, 9}},
        // 15 of 20 seconds: 6 of the 8 sectors.
        {1, 15, {0, 2, 3, 6}},
    };
    for (const SCase& c : kCases) {
        // Both values in one number: 115 is audio stream 1 with a 15-second clip.
        SCOPED_TRACE(c.nAudio * 100 + c.nClipSeconds);
        CDVDRipInfo info;
        ASSERT_TRUE(info.ScanDisc(CWString::FromUtf8((videoTS / "VIDEO_TS.IFO").string())));
        ASSERT_TRUE(info.SelectLongestTitle());
        // The choices are made before MakeDVDTitleJob(), which builds the job from info.
        info.Titles[0].SelectedAudioStream = c.nAudio;
        info.ClipSeconds = c.nClipSeconds;
        const fs::path output = Target() / "TITLE01.VOB";
        SDVDTitleJob job;
        ASSERT_TRUE(MakeDVDTitleJob(info, CWString::FromUtf8((videoTS / "VIDEO_TS.IFO").string()),
                                    CWString::FromUtf8(output.string()), job));
        // Declared before the thread, so it is destroyed after it.
        CWaitingCallback callback;
        CDVDCopyThread thread(callback, u"Film", CWString());
        ASSERT_TRUE(thread.AddTitleJob(job));
        EXPECT_EQ(callback.Wait(), kDVDCopySuccess);
        thread.Stop(true);
        std::vector<uint8_t> expected;
        for (int s : c.expected)
            expected.insert(expected.end(), aPacks[size_t(s)].begin(), aPacks[size_t(s)].end());
        EXPECT_EQ(ReadBytes(output), expected);
        EXPECT_EQ(fs::path(thread.GetMainFile().ToUtf8()), output);
    }

    // A range past the end of the set fails the job.
    SDVDTitleJob damaged;
    damaged.strIfo = CWString::FromUtf8((videoTS / "VTS_01_0.IFO").string());
    // The set has 12 title sectors: the first range can be read, the second starts beyond the end.
    damaged.aRanges = {{0, 2}, {40, 2}};
    damaged.strOutputFile = CWString::FromUtf8((Target() / "DAMAGED.VOB").string());
    CWaitingCallback callback;
    CDVDCopyThread thread(callback, u"Film", CWString());
    ASSERT_TRUE(thread.AddTitleJob(damaged));
    EXPECT_EQ(callback.Wait(), kDVDCopyFailed);
    thread.Stop(true);
    EXPECT_FALSE(thread.GetErrorText().IsEmpty());
}

TEST_F(DVDCopyTest, ADiscIsCopiedWholeUnderUpperCaseNamesInItsOwnFolder)
{
    // The inner lists are VOB sizes in sectors: title set 1 has VOBs of 600 and 5, title set 2 one
    // of 3.
    ASSERT_TRUE(WriteDVDFolder(Source(), {{600, 5}, {3}}));
    // A title set with a lower-case menu VOB and no VTS_02_0.VOB: counted from VTS_02_1.VOB.
    fs::rename(Source() / "VIDEO_TS" / "VTS_01_1.VOB", Source() / "VIDEO_TS" / "vts_01_1.vob");
    ASSERT_TRUE(WriteBytes(Source() / "VIDEO_TS" / "VTS_01_0.VOB", MakeVob(3, 7)));
    ASSERT_EQ(Copy(), kDVDCopySuccess);
    EXPECT_EQ(Written(), (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_0.IFO",
                                                   "VTS_02_0.BUP", "VTS_02_0.IFO", "VIDEO_TS.VOB", "VTS_01_0.VOB",
                                                   "VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_02_1.VOB"}));
    for (const char* pszName :
         {"VIDEO_TS.IFO", "VTS_02_0.BUP", "VIDEO_TS.VOB", "VTS_01_0.VOB", "VTS_01_2.VOB", "VTS_02_1.VOB"})
        EXPECT_TRUE(SameBytes(pszName, pszName)) << pszName;
    EXPECT_TRUE(SameBytes("vts_01_1.vob", "VTS_01_1.VOB"));
    // Only the names change case: the folder the user's rule gave stays as it is.
    EXPECT_TRUE(fs::exists(Target() / "VIDEO_TS" / "VTS_01_1.VOB"));
    EXPECT_EQ(fs::path(m_spThread->GetMainFile().ToUtf8()), Target() / "VIDEO_TS" / "VIDEO_TS.IFO");
    EXPECT_EQ(m_spThread->GetOutputFile(0).IsEmpty(), false);
    // An index past the written files gives an empty name.
    EXPECT_TRUE(m_spThread->GetOutputFile(99).IsEmpty());
}

TEST_F(DVDCopyTest, FailuresEndTheSetOrTheJobAsTheyShould)
{
    struct SCase {
        const char* pszWhat;
        std::function<void(const fs::path&)> damage;
        int nResult;
        bool bTitleCopied;
    };
    // Damage to a title VOB or a missing title set IFO fails the job; a bad menu VOB is given up
    // and the job still succeeds with the title copied. 4 * kSector + 5 is 8,197 bytes, four whole
    // sectors and a rest.
    const SCase kCases[] = {
        {"no VTS_01_0.IFO", [](const fs::path& v) { fs::remove(v / "VTS_01_0.IFO"); }, kDVDCopyFailed, false},
        {"a title VOB of part of a sector",
         [](const fs::path& v) { fs::resize_file(v / "VTS_01_1.VOB", 4 * kSector + 5); }, kDVDCopyFailed, false},
        {"a menu VOB of part of a sector", [](const fs::path& v) { fs::resize_file(v / "VIDEO_TS.VOB", 100); },
         kDVDCopySuccess, true},
        {"a scrambled title VOB", [](const fs::path& v) { WriteBytes(v / "VTS_01_1.VOB", MakeVob(4, 1, true)); },
         kDVDCopyFailed, false},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        fs::remove_all(Source());
        // The target goes too, or a file copied in an earlier case could satisfy the checks of
        // this one.
        fs::remove_all(Target());
        ASSERT_TRUE(WriteDVDFolder(Source(), {{4}}));
        c.damage(Source() / "VIDEO_TS");
        EXPECT_EQ(Copy(), c.nResult);
        // Holds in all four cases, because the disc's own IFO and BUP are copied before the
        // damaged parts are reached.
        EXPECT_TRUE(fs::exists(Target() / "VIDEO_TS" / "VIDEO_TS.IFO"));
        EXPECT_TRUE(fs::exists(Target() / "VIDEO_TS" / "VIDEO_TS.BUP"));
        // A partial or altered copy counts as not copied; the existence test comes first so that a
        // missing target is not read.
        EXPECT_EQ(c.bTitleCopied,
                  fs::exists(Target() / "VIDEO_TS" / "VTS_01_1.VOB") && SameBytes("VTS_01_1.VOB", "VTS_01_1.VOB"));
        // The case is recognised by the word "scrambled" in pszWhat, so that word has to stay in
        // its text.
        if (c.nResult == kDVDCopyFailed && std::string(c.pszWhat).find("scrambled") != std::string::npos)
            EXPECT_NE(m_spThread->GetErrorText().Find(u"CSS"), -1);
    }
}

TEST_F(DVDCopyTest, CancellingEndsWithResultOne)
{
    ASSERT_TRUE(WriteDVDFolder(Source(), {{4}}));
    // The callback stops the job at its first status code, so the size of the disc does not
    // matter.
    EXPECT_EQ(Copy(true), kDVDCopyCancelled);
}

TEST_F(DVDCopyTest, TheVobReaderSeeksFromTheFirstTitleVob)
{
    ASSERT_TRUE(WriteDVDFolder(Source(), {{3, 5}}));
    ASSERT_TRUE(WriteBytes(Source() / "VIDEO_TS" / "VTS_01_0.VOB", MakeVob(2, 7)));
    const CWString strIfo = CWString::FromUtf8((Source() / "VIDEO_TS" / "VTS_01_0.IFO").string());
    CDVDVobFile reader;
    CWStringArray astrFiles;
    // With false the menu VOB is listed too: 2 + 3 + 5 = 10 sectors in three files. Seek() still
    // counts from the first title VOB, so its range is 0 to 7; with true below, only the two title
    // VOBs are listed.
    ASSERT_TRUE(reader.Open(strIfo, astrFiles, false));
    EXPECT_EQ(astrFiles.GetSize(), 3);
    EXPECT_EQ(reader.GetTotalSectors(), 10);
    // Sector 4 of the titles is sector 1 of VTS_01_2.VOB.
    EXPECT_EQ(reader.Seek(4), 4);
    std::vector<uint8_t> sector(kSector);
    int nSectors = 0, nIndex = -1;
    bool bEnd = false;
    ASSERT_TRUE(reader.Read(sector.data(), 1, nSectors, bEnd, nIndex));
    // Rebuilds the content of VTS_01_2.VOB for comparison; its second sector starts at kSector.
    const std::vector<uint8_t> second = MakeVob(5, 1);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), second.begin() + kSector));
    // Positions outside the eight title sectors are held to the nearest valid one, and Seek()
    // returns where it ended up.
    EXPECT_EQ(reader.Seek(100), 7);
    EXPECT_EQ(reader.Seek(-5), 0);
    ASSERT_TRUE(reader.Open(strIfo, astrFiles, true));
    EXPECT_EQ(astrFiles.GetSize(), 2);
    // The set is opened by its IFO; the name of one of its VOBs is refused.
    EXPECT_FALSE(reader.Open(CWString::FromUtf8((Source() / "VIDEO_TS" / "VTS_01_1.VOB").string()), astrFiles, false));
}

} // namespace
