// The album analyzer: complete albums, mix albums and album gain, the 10 s throttle, the
// pending flag and writing only values that moved.

#include <thread>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/storage/AlbumAnalyzer.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"

namespace {

// Builds albums from library records and checks the Complete Album, Mix Album and Album Gain
// values found for them. Reading one of these fields is what starts an analysis: it runs when the
// pending flag is set and the interval below has passed since the last one, and it clears the
// flag. Tests therefore add their tracks first, read afterwards, and move Clock() forward instead
// of waiting. One analysis covers the whole library, so a table of cases can share it as long as
// each case keeps to a folder of its own.
constexpr uint64_t kIntervalMs = 10000;

// Tracks nFirstTrack..nLastTrack of one album on one disc, with what each must get.
struct SGroup {
    const char16_t* szAlbum;
    const char16_t* szArtist;
    int nDisc;
    // Both ends are included: 1 and 3 make three tracks, 4 and 4 make one.
    int nFirstTrack;
    int nLastTrack;
    // The gain stored on each track of the group. A track with 0 does not enter the average.
    double dReplayGain;
    // The three expected results are doubles because they are compared with what GetNumber
    // returns.
    double dComplete;
    double dMix;
    double dAlbumGain;
    // The last two members have defaults, so a row names them just when the record is not an
    // ordinary library song.
    uint32_t nSavedFlags = kSavedInLibrary;
    const char16_t* szMediaType = u"Audio";
};

// The groups of one case lie in the same folder and are judged together, which is how a second
// album there can turn a short one into strays.
struct SAlbumCase {
    const char* szWhy;
    std::vector<SGroup> aGroups;
};

class CAlbumAnalyzerTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddAlbumFields();
    }

    // Kept apart from SetUp because a test that loads the library adds the fields again
    // afterwards.
    void AddAlbumFields()
    {
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Disc #", TypeInteger);
        AddField(u"Replay Gain", TypeDecimal);
        // The three result fields carry m_bAlbumInfo; the fields they are worked out from do not.
        AddField(u"Complete Album", TypeInteger)->m_bAlbumInfo = true;
        AddField(u"Mix Album", TypeInteger)->m_bAlbumInfo = true;
        AddField(u"Album Gain", TypeDecimal)->m_bAlbumInfo = true;
    }

    // Sets the values with notification off. A change made that way does not by itself mark the
    // analysis pending, as AnalysesAtMostOncePerIntervalAndOnlyWhenPending shows with "Track #".
    CMediaFile* AddTrack(const CWString& strFilename, const CWString& strAlbum, const CWString& strArtist, int nTrack,
                         int nDisc = 1, double dGain = 0, uint32_t nFlags = kSavedInLibrary,
                         const CWString& strMediaType = u"Audio")
    {
        CMediaFile* pRecord = AddRecord(nFlags);
        pRecord->SetString(u"Filename", strFilename, false);
        pRecord->SetString(u"Media Type", strMediaType, false);
        pRecord->SetString(u"Album", strAlbum, false);
        pRecord->SetString(u"Artist", strArtist, false);
        pRecord->SetInt64(u"Track #", nTrack, false);
        pRecord->SetInt64(u"Disc #", nDisc, false);
        pRecord->SetNumber(u"Replay Gain", dGain, -1, false);
        return pRecord;
    }

    // The next GET of an album field may analyse again.
    void LetIntervalPass() { Clock().Advance(kIntervalMs); }
};

TEST_F(CAlbumAnalyzerTest, AlbumValuesOfEachCase)
{
    // A row reads album, artist, disc, first and last track, own gain, then the expected complete,
    // mix and album gain. In the case with gains 0, -6 and -8 the first track is left out, (-6 -
    // 8) / 2 = -7, and all three tracks get -7. In the case of two albums, A with tracks 1-2 gets
    // 0 and B with tracks 1-5 gets 1; alone in its folder, A's run from track 1 would have been
    // enough.
    const SAlbumCase kCases[] = {
        {"tracks 1-3 of the only album in the folder", {{u"A", u"X", 1, 1, 3, 0, 1, 0, 0}}},
        {"tracks 1, 2 and 4: a gap", {{u"A", u"X", 1, 1, 2, 0, 0, 0, 0}, {u"A", u"X", 1, 4, 4, 0, 0, 0, 0}}},
        {"a track number twice", {{u"A", u"X", 1, 1, 2, 0, 0, 0, 0}, {u"A", u"X", 1, 2, 2, 0, 0, 0, 0}}},
        {"disc 2 goes on from disc 1", {{u"A", u"X", 1, 1, 10, 0, 1, 0, 0}, {u"A", u"X", 2, 11, 20, 0, 1, 0, 0}}},
        {"disc 2 numbers anew", {{u"A", u"X", 1, 1, 10, 0, 1, 0, 0}, {u"A", u"X", 2, 1, 10, 0, 1, 0, 0}}},
        {"disc 2 neither goes on nor numbers anew",
         {{u"A", u"X", 1, 1, 10, 0, 0, 0, 0}, {u"A", u"X", 2, 12, 20, 0, 0, 0, 0}}},
        {"discs 1 and 3 without disc 2", {{u"A", u"X", 1, 1, 3, 0, 0, 0, 0}, {u"A", u"X", 3, 4, 6, 0, 0, 0, 0}}},
        {"two albums: two tracks alone are strays, five are an album",
         {{u"A", u"X", 1, 1, 2, 0, 0, 0, 0}, {u"B", u"X", 1, 1, 5, 0, 1, 0, 0}}},
        {"the first present disc starts at track 2", {{u"A", u"X", 2, 2, 5, 0, 0, 0, 0}}},
        {"only disc 2, from track 1", {{u"A", u"X", 2, 1, 3, 0, 1, 0, 0}}},
        {"album names compare ignoring case",
         {{u"Abbey Road", u"X", 1, 1, 2, 0, 1, 0, 0}, {u"abbey road", u"X", 1, 3, 3, 0, 1, 0, 0}}},
        {"\"Beatles, The\" is \"the beatles\": no mix",
         {{u"A", u"Beatles, The", 1, 1, 1, 0, 1, 0, 0}, {u"A", u"the beatles", 1, 2, 2, 0, 1, 0, 0}}},
        {"two artists alone in a folder: a mix",
         {{u"A", u"Artist A", 1, 1, 1, 0, 1, 1, 0}, {u"A", u"Artist B", 1, 2, 2, 0, 1, 1, 0}}},
        {"two artists beside another album: no mix",
         {{u"A", u"Artist A", 1, 1, 1, 0, 0, 0, 0},
          {u"A", u"Artist B", 1, 2, 2, 0, 0, 0, 0},
          {u"B", u"Artist C", 1, 1, 3, 0, 1, 0, 0}}},
        {"\", The\" with nothing before it is not turned round",
         {{u"A", u", The", 1, 1, 1, 0, 1, 1, 0}, {u"A", u"The ", 1, 2, 2, 0, 1, 1, 0}}},
        {"\"Abc,The\" without the space is not turned round",
         {{u"A", u"Abc,The", 1, 1, 1, 0, 1, 1, 0}, {u"A", u"The Abc", 1, 2, 2, 0, 1, 1, 0}}},
        {"replay gains 0, -6 and -8 average to -7",
         {{u"A", u"X", 1, 1, 1, 0, 1, 0, -7},
          {u"A", u"X", 1, 2, 2, -6, 1, 0, -7},
          {u"A", u"X", 1, 3, 3, -8, 1, 0, -7}}},
        {"an average kept in single precision is written short",
         {{u"A", u"X", 1, 1, 1, -6.5, 1, 0, -6.9f}, {u"A", u"X", 1, 2, 2, -7.3, 1, 0, -6.9f}}},
        {"records outside the library or not audio keep their own gain and count as no album",
         {{u"A", u"X", 1, 1, 2, -3, 1, 0, -3},
          {u"B", u"X", 1, 1, 1, -5, 0, 0, -5, kSavedExplorer},
          {u"B", u"X", 1, 2, 2, -4, 0, 0, -4, kSavedInLibrary, u"Video"}}},
        {"a CD's tracks are albums too", {{u"A", u"X", 1, 1, 3, -2, 1, 0, -2, kSavedCD}}},
        {"disc 0 counts as disc 1", {{u"A", u"X", 0, 1, 2, 0, 1, 0, 0}, {u"A", u"X", 1, 3, 3, 0, 1, 0, 0}}},
        {"disc 40 counts as disc 32", {{u"A", u"X", 40, 1, 2, 0, 1, 0, 0}, {u"A", u"X", 32, 3, 3, 0, 1, 0, 0}}},
        {"tracks up to 40: only bits up to 31 compared", {{u"A", u"X", 1, 1, 40, 0, 1, 0, 0}}},
        {"track 0 is no start", {{u"A", u"X", 1, 0, 3, 0, 0, 0, 0}}},
    };
    // Points into kCases, which lives until the end of the test.
    struct SAdded {
        CMediaFile* pRecord;
        const SGroup* pGroup;
        const char* szWhy;
    };
    std::vector<SAdded> aAdded;
    int nCase = 0;
    for (const SAlbumCase& c : kCases) {
        // Each case has a folder of its own, so that the cases share one analysis.
        const CWString strFolder = CWString::FormatNew(u"/music/case %d/", ++nCase);
        for (const SGroup& g : c.aGroups) {
            for (int nTrack = g.nFirstTrack; nTrack <= g.nLastTrack; ++nTrack) {
                // Album "A", disc 2, track 11 gives "A 2-11.mp3". Where a case repeats a track
                // number, two records share one name, and both are still added.
                const CWString strFile = strFolder + CWString::FormatNew(u"%s %d-%d.mp3", g.szAlbum, g.nDisc, nTrack);
                aAdded.push_back({AddTrack(strFile, g.szAlbum, g.szArtist, nTrack, g.nDisc, g.dReplayGain,
                                           g.nSavedFlags, g.szMediaType),
                                  &g, c.szWhy});
            }
        }
    }
    // The first read analyses every case added above. Reading between the adds would start the
    // interval early and leave the later cases with stale values.
    for (const SAdded& added : aAdded) {
        SCOPED_TRACE(added.szWhy);
        CMediaFile* pRecord = added.pRecord;
        EXPECT_EQ(added.pGroup->dComplete, pRecord->GetNumber(u"Complete Album"))
            << pRecord->GetString(u"Filename").ToUtf8();
        EXPECT_EQ(added.pGroup->dMix, pRecord->GetNumber(u"Mix Album")) << pRecord->GetString(u"Filename").ToUtf8();
        // The tolerance allows for single precision: -6.9f differs from -6.9 by about 1e-7.
        EXPECT_NEAR(added.pGroup->dAlbumGain, pRecord->GetNumber(u"Album Gain"), 1e-6);
        // An exact comparison is sound here because widening a float loses nothing, so it picks
        // the rows whose expectation was written as -6.9f. Their text must be the short "-6.9" and
        // not the digits of the widened float.
        if (added.pGroup->dAlbumGain == double(-6.9f)) {
            EXPECT_EQ(CWString(u"-6.9"), pRecord->GetString(u"Album Gain"));
        }
    }
    EXPECT_FALSE(MFDB().IsAlbumAnalysisPending());
}

TEST_F(CAlbumAnalyzerTest, FoldersAreParentDirectoriesComparedExactly)
{
    // Hides the type of the same name above; this table needs a row per file and a single result.
    struct SAlbumCase {
        const char16_t* szFilename;
        const char16_t* szAlbum;
        int nTrack;
        int nComplete;
    };
    // Compared without regard to case, the first four files would share a folder holding two
    // albums of two tracks each, and such short albums count as strays with 0 instead of 1.
    const SAlbumCase kCases[] = {
        // On a case-sensitive disk these are two folders, each with one album.
        {u"/music/Case/a1.mp3", u"A", 1, 1},
        {u"/music/Case/a2.mp3", u"A", 2, 1},
        {u"/music/case/b1.mp3", u"B", 1, 1},
        {u"/music/case/b2.mp3", u"B", 2, 1},
        // A name without a folder has the empty folder.
        {u"c1.mp3", u"C", 1, 1},
        {u"c2.mp3", u"C", 2, 1},
        // A backslash separates nothing: one folder "/music/" with two albums of one track.
        {u"/music/x\\d1.mp3", u"D", 1, 0},
        {u"/music/y\\e1.mp3", u"E", 1, 0},
    };
    std::vector<CMediaFile*> apRecords;
    for (const SAlbumCase& c : kCases)
        apRecords.push_back(AddTrack(c.szFilename, c.szAlbum, u"X", c.nTrack));
    // A second loop, so that all the records exist when the first read runs the analysis.
    for (size_t i = 0; i < apRecords.size(); ++i)
        EXPECT_EQ(kCases[i].nComplete, apRecords[i]->GetInt(u"Complete Album"))
            << apRecords[i]->GetString(u"Filename").ToUtf8();
}

TEST_F(CAlbumAnalyzerTest, AnalysesAtMostOncePerIntervalAndOnlyWhenPending)
{
    CMediaFile* pTrack1 = AddTrack(u"/m/1.mp3", u"A", u"X", 1);
    AddTrack(u"/m/2.mp3", u"A", u"X", 2);
    CMediaFile* pTrack3 = AddTrack(u"/m/3.mp3", u"A", u"X", 3);
    // The first read analyses at once, and the interval counts from here.
    ASSERT_EQ(1, pTrack1->GetInt(u"Complete Album"));
    EXPECT_FALSE(MFDB().IsAlbumAnalysisPending());

    // Set with notification, which marks the analysis pending. The tracks are now 1, 2 and 4, so
    // the album has a gap.
    pTrack3->SetString(u"Track #", u"4", true);
    EXPECT_TRUE(MFDB().IsAlbumAnalysisPending());
    Clock().Advance(kIntervalMs / 2);
    EXPECT_EQ(1, pTrack1->GetInt(u"Complete Album")) << "5 s after the last analysis: the old value";
    EXPECT_TRUE(MFDB().IsAlbumAnalysisPending());
    // Brings the total to exactly 10000 ms, so the limit itself is already enough for a new
    // analysis.
    Clock().Advance(kIntervalMs / 2);
    EXPECT_EQ(0, pTrack1->GetInt(u"Complete Album")) << "10 s after: analysed again";
    EXPECT_FALSE(MFDB().IsAlbumAnalysisPending());

    // Without a relevant change nothing is analysed, however long it has been.
    pTrack3->SetString(u"Genre", u"Rock", true);
    pTrack3->SetString(u"Track #", u"3", false);
    LetIntervalPass();
    // The tracks are 1, 2 and 3 again, which would give 1. That change came without notification
    // and Genre does not count, so the flag is clear and the old 0 stays.
    EXPECT_EQ(0, pTrack1->GetInt(u"Complete Album"));
}

TEST_F(CAlbumAnalyzerTest, FieldsThatMarkTheAnalysisPending)
{
    struct SAlbumCase {
        const char16_t* szField;
        const char16_t* szValue;
        bool bPending;
    };
    // Each value differs from what the record holds, because SetString must report a change. The
    // same record is used throughout, so the edits add up.
    const SAlbumCase kCases[] = {
        {u"Media Type", u"Video", true}, {u"Filename", u"/n/1.mp3", true}, {u"Album", u"B", true},
        {u"Artist", u"Y", true},         {u"Track #", u"7", true},         {u"Disc #", u"2", true},
        {u"Replay Gain", u"-4", true},   {u"Genre", u"Rock", false},       {u"Name", u"Song", false},
    };
    CMediaFile* pRecord = AddTrack(u"/m/1.mp3", u"A", u"X", 1);
    for (const SAlbumCase& c : kCases) {
        SCOPED_TRACE(CWString(c.szField).ToUtf8());
        // Cleared before every row; a flag left over from an earlier row would make the Genre and
        // Name rows fail.
        MFDB().SetAlbumAnalysisPending(false);
        ASSERT_TRUE(pRecord->SetString(c.szField, c.szValue, true));
        EXPECT_EQ(c.bPending, MFDB().IsAlbumAnalysisPending());
    }
}

TEST_F(CAlbumAnalyzerTest, WritesOnlyValuesThatMovedAndWithoutNotification)
{
    CMediaFile* pTrack1 = AddTrack(u"/m/1.mp3", u"A", u"X", 1, 1, -6);
    CMediaFile* pTrack2 = AddTrack(u"/m/2.mp3", u"A", u"X", 2, 1, -8);
    // The group is opened before the read that analyses, so a notified write by the analyzer would
    // be recorded in it.
    ASSERT_TRUE(FileMap().BeginChangeGroup());
    EXPECT_EQ(-7.0, pTrack1->GetNumber(u"Album Gain"));
    // An empty group is dropped and gives false, which is the proof that nothing was recorded. The
    // negative threshold rules out a question.
    EXPECT_FALSE(FileMap().ConfirmChangeGroup(-1)) << "the analysis records no change";
    EXPECT_EQ(nullptr, pTrack1->GetPendingTagWrite());

    // A stored value within 0.0001 of the result stays as it is; one further off is replaced.
    pTrack1->SetString(u"Album Gain", u"-7.00005", false);
    pTrack2->SetString(u"Album Gain", u"-7.001", false);
    // The values above were set without notification, so the flag has to be raised by hand, and
    // the interval must pass as well. The result is -7 again: -7.00005 is off by 0.00005 and
    // stays, -7.001 is off by 0.001 and is replaced.
    MFDB().SetAlbumAnalysisPending();
    LetIntervalPass();
    EXPECT_EQ(CWString(u"-7.00005"), pTrack1->GetString(u"Album Gain"));
    EXPECT_EQ(CWString(u"-7"), pTrack2->GetString(u"Album Gain"));
}

TEST_F(CAlbumAnalyzerTest, ResultsAndPendingFlagSurviveASave)
{
    // Stores are written only for a loaded library.
    ASSERT_TRUE(Db().Load());
    // Adds the album fields again now that the library has been loaded.
    AddAlbumFields();
    CMediaFile* pTrack = AddTrack(u"/m/1.mp3", u"A", u"X", 1, 1, -5);
    // The key is kept because the record is fetched anew by it after Reopen.
    const int nKey = pTrack->GetKey();
    // This read also runs the analysis and clears the flag, so the first save stores a clear one.
    ASSERT_EQ(-5.0, pTrack->GetNumber(u"Album Gain"));
    const CWString strFile = LibraryFolder() + u"mediafiles.zrd";
    ASSERT_TRUE(MFDB().Save(true, strFile));

    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_FALSE(MFDB().IsAlbumAnalysisPending());
    // The flag is clear, so no analysis is due and the value must come from the saved file.
    EXPECT_EQ(-5.0, FileMap().GetFile(nKey)->GetNumber(u"Album Gain"));

    // No album field is read between this and the save, as a read could analyse and clear the flag
    // again.
    MFDB().SetAlbumAnalysisPending();
    ASSERT_TRUE(MFDB().Save(true, strFile));
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_TRUE(MFDB().IsAlbumAnalysisPending());
}

TEST_F(CAlbumAnalyzerTest, ThreadsAskingAtOnceSeeOneFinishedAnalysis)
{
    std::vector<CMediaFile*> apTracks;
    // The remainder keeps the sign in C++, so the gains run from 0 to -6: track 6 gets -6, track 7
    // gets 0, track 8 gets -1. They give the analysis an average to work out, which the test does
    // not check.
    for (int nTrack = 1; nTrack <= 200; ++nTrack)
        apTracks.push_back(AddTrack(CWString::FormatNew(u"/m/%d.mp3", nTrack), u"A", u"X", nTrack, 1, -nTrack % 7));
    std::vector<std::thread> aThreads;
    // Filled with -1, so a thread that wrote nothing fails the check below.
    std::vector<int> anComplete(4, -1);
    for (int i = 0; i < 4; ++i) {
        aThreads.emplace_back([&, i] {
            // One 0 among the 200 values turns the result to 0 for good, so a single early read is
            // enough to fail.
            int nAll = 1;
            for (CMediaFile* pTrack : apTracks)
                nAll &= pTrack->GetInt(u"Complete Album");
            // Each thread writes an element of its own, so no lock is needed.
            anComplete[size_t(i)] = nAll;
        });
    }
    for (std::thread& thread : aThreads)
        thread.join();
    for (int nComplete : anComplete)
        EXPECT_EQ(1, nComplete) << "no thread read a value before the analysis finished";
    EXPECT_FALSE(MFDB().IsAlbumAnalysisPending());
}

} // namespace
