// The radio: what it learns from played and skipped files, how it scores and weighs the
// audio files of the library, and how it draws the next one.

#include <cmath>
#include <numeric>
#include <vector>

#include "core/DateTime.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Radio.h"
#include "library/support/LibraryTest.h"
#include "system/settings/SettingsKey.h"

namespace {

// The fixed present, in seconds. Play and skip times in the tests are offsets from it, so the
// recency checks do not depend on the real clock.
constexpr int64_t kRadioNow = 1700000000;

// Meant for designated initialisers: a test names the values it cares about and the rest keep
// their defaults. A 0 means the field is not written at all, so a file without a rating differs
// from one with a rating of 0.
struct SFileSpec {
    const char16_t* m_pszArtist = u"";
    const char16_t* m_pszAlbum = u"";
    const char16_t* m_pszGenre = u"";
    int m_nYear = 0;
    int m_nIntensity = 0;
    int m_nRating = 0;
    int64_t m_nLastPlayed = 0;
    int64_t m_nLastSkipped = 0;
    const char16_t* m_pszMediaType = u"Audio";
};

class CRadioTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Date", TypeDate);
        AddField(u"Intensity", TypeInteger);
        AddField(u"Rating", TypeInteger);
        AddField(u"Last Played", TypeTimestamp);
        AddField(u"Last Skipped", TypeTimestamp);
        // The clock takes microseconds, while the played and skipped fields hold seconds.
        Clock().SetUnixTimeMicroseconds(kRadioNow * 1000000);
        // A fixed seed makes the draws the same in each run, so the counts in the weighted test
        // cannot vary by chance.
        Db().GetRandom().Seed(7);
        // Created last, once the fields, clock and random numbers it works with are in place.
        m_spRadio = std::make_unique<CRadio>(&Db());
    }
    void TearDown() override
    {
        // The radio was given a pointer to the database, so it has to go before the base class
        // takes the library down.
        m_spRadio.reset();
        CLibraryTest::TearDown();
    }

    CMediaFile* AddFile(const SFileSpec& spec)
    {
        CMediaFile* pFile = AddRecord();
        // The key makes the path unique, so files with otherwise equal values stay distinct.
        pFile->SetString(u"Filename", CWString::FormatNew(u"/music/%d.mp3", pFile->GetKey()), false);
        pFile->SetString(u"Media Type", spec.m_pszMediaType, false);
        pFile->SetString(u"Artist", spec.m_pszArtist, false);
        pFile->SetString(u"Album", spec.m_pszAlbum, false);
        pFile->SetString(u"Genre", spec.m_pszGenre, false);
        if (spec.m_nYear != 0) {
            CDateTime date;
            // Only the year matters to the radio tests; a day in the middle of it keeps clear of
            // the year's edges.
            date.SetParts(spec.m_nYear, 6, 15);
            pFile->SetDateTime(u"Date", date, false);
        }
        if (spec.m_nIntensity != 0)
            pFile->SetInt64(u"Intensity", spec.m_nIntensity, false);
        if (spec.m_nRating != 0)
            pFile->SetInt64(u"Rating", spec.m_nRating, false);
        if (spec.m_nLastPlayed != 0)
            pFile->SetInt64(u"Last Played", spec.m_nLastPlayed, false);
        if (spec.m_nLastSkipped != 0)
            pFile->SetInt64(u"Last Skipped", spec.m_nLastSkipped, false);
        return pFile;
    }

    CMediaInfoArray ListOf(const std::vector<CMediaFile*>& apFiles)
    {
        CMediaInfoArray list(&Db());
        for (CMediaFile* pFile : apFiles)
            list.Append(pFile->GetKey());
        return list;
    }

    // Weights come back in the order of the files given, before normalising, so they can be
    // compared one by one with the expected values.
    std::vector<double> WeightsOf(const std::vector<CMediaFile*>& apFiles)
    {
        std::vector<double> adWeights;
        m_spRadio->ComputeWeights(ListOf(apFiles), adWeights);
        return adWeights;
    }

    // The key PickNext chose, -1 when it chose nothing.
    int Pick()
    {
        // A new list for every draw, so the first entry can only be the file just chosen.
        CMediaInfoArray destination(&Db());
        if (m_spRadio->PickNext(destination) != 1)
            return -1;
        return destination.GetKeyAt(0);
    }

    std::unique_ptr<CRadio> m_spRadio;
};

double Factor(const CRadioCounts& counts, double dWeight)
{
    // Starts from 1, the neutral score, so that the result is the bare factor. ApplyPreference
    // multiplies into the score it is given.
    double dScore = 1.0;
    CRadio::ApplyPreference(dWeight, counts, dScore);
    return dScore;
}

TEST_F(CRadioTest, PreferenceFactorFollowsLikedMinusFourTimesSkipped)
{
    struct SCase {
        int nLiked;
        int nSkipped;
        double dWeight;
        double dExpected;
        const char* szWhy;
    };
    // Here a is liked minus four times skipped. From a = 1 to 4 the strength c is 1.25, 1.75, 2.5
    // and 4, and the factor is (c - 1) x w + 1. Below zero, q is a divided by 4 and rounded toward
    // zero; c doubles with each step from 4, and the factor divides instead. One skip at weight
    // 0.5 gives c = 4 and 1 / (3 x 0.5 + 1) = 0.4.
    const SCase kCases[] = {
        {1, 0, 1.0, 1.25, "a = 1"},
        {2, 0, 1.0, 1.75, "a = 2"},
        {3, 0, 1.0, 2.5, "a = 3"},
        {4, 0, 1.0, 4.0, "a = 4"},
        {40, 0, 1.0, 4.0, "a above 4 counts as 4"},
        {3, 0, 0.5, 1.75, "the weight scales the change: 1.5 x 0.5 + 1"},
        {0, 0, 1.0, 1.0, "a = 0 changes nothing"},
        {2, 1, 1.0, 1.0, "liked twice, skipped once: a = -2, q = 0"},
        {1, 1, 1.0, 1.0, "a = -3 still rounds to q = 0"},
        {0, 1, 1.0, 1.0 / 4.0, "a = -4: c = 4, divided by 3w + 1"},
        {0, 1, 0.5, 1.0 / 2.5, "a = -4 at weight 0.5"},
        {0, 2, 1.0, 1.0 / 8.0, "a = -8: c = 8, divided by 7w + 1"},
        {0, 3, 1.0, 1.0 / 16.0, "a = -12: c = 16"},
        {0, 100000, 1.0, 0.0, "countless skips drive the score to 0, never below"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_DOUBLE_EQ(c.dExpected, Factor(CRadioCounts{c.nLiked, c.nSkipped}, c.dWeight));
    }
}

TEST_F(CRadioTest, ThreeSeedPlaysGiveAffinityByArtistAlbumAndGenre)
{
    CMediaFile* pSeed = AddFile({.m_pszArtist = u"Abba", .m_pszAlbum = u"Gold", .m_pszGenre = u"Pop"});
    const CMediaInfoArray seed = ListOf({pSeed});
    // Three plays of one file count as three likes for each of its values, so a = 3 and c = 2.5.
    // The played list keeps the repeats, which is why it has three entries.
    for (int i = 0; i < 3; ++i)
        m_spRadio->RecordPlayed(seed);
    EXPECT_EQ(3, m_spRadio->GetPlayed().GetCount());

    struct SCase {
        const char16_t* pszArtist;
        const char16_t* pszAlbum;
        const char16_t* pszGenre;
        double dExpected;
        const char* szWhy;
    };
    // The factors multiply, with weights of 1 for the artist, 0.5 for the album and 0.75 for the
    // genre. All three together give 2.5 x 1.75 x 2.125 = 9.296875. An empty text matches nothing
    // and leaves the score as it is.
    const SCase kCases[] = {
        {u"Abba", u"", u"", 2.5, "artist only: 1.5 x 1 + 1"},
        {u"Abba", u"Gold", u"", 2.5 * 1.75, "album too: x (1.5 x 0.5 + 1)"},
        {u"Abba", u"Gold", u"Pop", 2.5 * 1.75 * 2.125, "genre too: x (1.5 x 0.75 + 1)"},
        {u"ABBA", u"gold", u"POP", 2.5 * 1.75 * 2.125, "texts ignore case"},
        {u"Other", u"Silver", u"Rock", 1.0, "nothing shared"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_DOUBLE_EQ(c.dExpected, m_spRadio->GetAffinity(c.pszArtist, c.pszAlbum, c.pszGenre, 0, 0));
    }

    // Reset has to clear both the played list and the learned counts; with only the list emptied,
    // the affinity would remain above 1.
    m_spRadio->Reset();
    EXPECT_EQ(0, m_spRadio->GetPlayed().GetCount());
    EXPECT_DOUBLE_EQ(1.0, m_spRadio->GetAffinity(u"Abba", u"Gold", u"Pop", 0, 0));
}

TEST_F(CRadioTest, YearsAndIntensitiesReachTheirNeighbours)
{
    // One play: liked 1, so c = 1.25 and each record multiplies by 0.25 w + 1.
    m_spRadio->RecordPlayed(ListOf({AddFile({.m_nYear = 2000, .m_nIntensity = 3})}));
    struct SCase {
        int nYear;
        int nIntensity;
        double dExpected;
        const char* szWhy;
    };
    // The year's weight falls evenly from 0.25 to 0 over ten years: five years off leaves 0.25 x 5
    // / 10 = 0.125, and so a factor of 1.03125. It reaches in both directions, as 1991 and 2005
    // show. An argument of 0 means the value is unknown and adds no factor.
    const SCase kCases[] = {
        {2000, 0, 1.0 + 0.25 * 0.25, "the year itself: w = 0.25"},
        {2005, 0, 1.0 + 0.25 * 0.125, "five years off: w = 0.125"},
        {1991, 0, 1.0 + 0.25 * 0.025, "nine years off: w = 0.025"},
        {2010, 0, 1.0, "ten years off: w = 0"},
        {0, 3, 1.0 + 0.25 * 0.15, "the intensity itself: w = 0.15"},
        {0, 2, 1.0 + 0.25 * 0.05, "one below: w = 0.05"},
        {0, 5, 1.0, "two above: no record in reach"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_DOUBLE_EQ(c.dExpected, m_spRadio->GetAffinity(u"", u"", u"", c.nYear, c.nIntensity));
    }
}

TEST_F(CRadioTest, SkippedFilesLowerTheirValues)
{
    CMediaFile* pFile = AddFile({.m_pszArtist = u"Abba"});
    const CMediaInfoArray list = ListOf({pFile});
    // Sets up one skip by hand: the file goes on the skipped list and its values are then learned.
    // That gives a = -4, so the artist's factor is 1/4.
    m_spRadio->GetSkipped().Append(list);
    m_spRadio->LearnFromFiles(list, 1);
    EXPECT_DOUBLE_EQ(0.25, m_spRadio->GetAffinity(u"Abba", u"", u"", 0, 0));

    // Two plays bring a back to -2: no effect either way.
    m_spRadio->RecordPlayed(list);
    m_spRadio->RecordPlayed(list);
    EXPECT_DOUBLE_EQ(1.0, m_spRadio->GetAffinity(u"Abba", u"", u"", 0, 0));
}

TEST_F(CRadioTest, WeightsFollowRatingRecencyAndRecentArtists)
{
    // The files that ended most recently, newest last.
    for (const char16_t* pszArtist : {u"Recent4", u"Recent3", u"Recent2", u"Recent1"})
        m_spRadio->PushRecentKey(AddFile({.m_pszArtist = pszArtist})->GetKey());

    struct SCase {
        SFileSpec spec;
        double dExpected;
        const char* szWhy;
    };
    // The reasons name the factor applied to the score, while the expected weight is the square of
    // that score. Rating 1 gives 0.1 and so 0.01; an artist heard last gives 0.0001 and so 1e-8.
    // The recent artists are tested on new files, which shows that the penalty goes by artist and
    // not by file.
    const SCase kCases[] = {
        {{.m_pszArtist = u"Plain"}, 1.0, "nothing learned: weight 1"},
        {{.m_nRating = 1}, 0.01, "rating 1: x 0.1"},
        {{.m_nRating = 2}, 0.25, "rating 2: x 0.5"},
        {{.m_nRating = 3}, 1.0, "rating 3: unchanged"},
        {{.m_nRating = 4}, 4.0, "rating 4: x 2"},
        {{.m_nRating = 5}, 16.0, "rating 5: x 4, 16 after squaring"},
        {{.m_nLastPlayed = kRadioNow - 10 * 60}, 1e-6, "played 10 minutes ago: one millionth"},
        {{.m_nLastPlayed = kRadioNow - 45 * 60}, 1e-4, "45 minutes: x 0.01"},
        {{.m_nLastPlayed = kRadioNow - 90 * 60}, 0.01, "90 minutes: x 0.1"},
        {{.m_nLastPlayed = kRadioNow - 200 * 60}, 0.25, "200 minutes: x 0.5"},
        {{.m_nLastPlayed = kRadioNow - 240 * 60}, 1.0, "four hours: unchanged"},
        {{.m_nLastPlayed = kRadioNow - 86400, .m_nLastSkipped = kRadioNow - 60},
         1e-6,
         "the later of played and skipped"},
        {{.m_pszArtist = u"Recent1"}, 1e-8, "the artist of the newest recent file: x 0.0001"},
        {{.m_pszArtist = u"recent2"}, 1e-6, "the second, any case: x 0.001"},
        {{.m_pszArtist = u"Recent4"}, 0.01, "the fourth: x 0.1"},
    };
    std::vector<CMediaFile*> apFiles;
    for (const SCase& c : kCases)
        apFiles.push_back(AddFile(c.spec));
    // All files are weighed in one call, which also shows that they do not influence each other's
    // weights.
    const std::vector<double> adWeights = WeightsOf(apFiles);
    // Stops the test on a size mismatch, since the loop below indexes kCases by position in the
    // result.
    ASSERT_EQ(std::size(kCases), adWeights.size());
    for (size_t i = 0; i < adWeights.size(); ++i) {
        SCOPED_TRACE(kCases[i].szWhy);
        // The tolerance is relative because the weights run from 1e-8 to 16. A fixed one that
        // suits 16 would accept almost anything for the smallest.
        EXPECT_NEAR(kCases[i].dExpected, adWeights[i], kCases[i].dExpected * 1e-9);
    }
}

TEST_F(CRadioTest, NormalisedWeightsAddUpToExactlyOne)
{
    struct SCase {
        std::vector<double> adWeights;
        std::vector<double> adExpected;
        const char* szWhy;
    };
    // When all weights are 0, dividing by their sum is impossible, so the shares become equal. An
    // empty list has to stay empty.
    const SCase kCases[] = {
        {{1.0, 1.0, 2.0}, {0.25, 0.25, 0.5}, "shares of the sum"},
        {{0.003}, {1.0}, "a single weight becomes 1"},
        {{0.0, 0.0}, {0.5, 0.5}, "weights that all vanished share evenly"},
        {{}, {}, "no weights"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // NormalizeWeights changes its argument in place, so it works on a copy of the constant
        // case.
        std::vector<double> adWeights = c.adWeights;
        CRadio::NormalizeWeights(adWeights);
        EXPECT_EQ(c.adExpected, adWeights);
    }
    // Seven equal weights, because 1/7 has no exact binary form and plain shares can add up to
    // slightly less than 1. The sum must be exactly 1, as a draw near the top could otherwise fall
    // past the last file.
    std::vector<double> adThirds = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    CRadio::NormalizeWeights(adThirds);
    EXPECT_EQ(1.0, std::accumulate(adThirds.begin(), adThirds.end(), 0.0));
}

TEST_F(CRadioTest, PickNextWithoutAudioChoosesNothing)
{
    AddFile({.m_pszMediaType = u"Image"});
    CMediaInfoArray destination(&Db());
    // Filled beforehand to show that the list is emptied even when nothing is chosen, so a caller
    // cannot mistake an old entry for a new pick.
    destination.Append(AddFile({.m_pszMediaType = u"Video"})->GetKey());
    EXPECT_EQ(0, m_spRadio->PickNext(destination));
    EXPECT_EQ(0, destination.GetCount());
}

TEST_F(CRadioTest, PickNextChoosesTheOnlyCandidateWhateverItsWeight)
{
    AddFile({.m_pszMediaType = u"Image"});
    // Rating 1 and played this very moment: 0.1 x 0.001, squared, is a weight of 1e-8. As the only
    // audio file it still becomes 1 after normalising.
    CMediaFile* pOnly = AddFile({.m_nRating = 1, .m_nLastPlayed = kRadioNow});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(pOnly->GetKey(), Pick());
}

TEST_F(CRadioTest, PickNextDrawsByWeight)
{
    CMediaFile* pHeavy = AddFile({.m_nRating = 5});
    CMediaFile* pLight = AddFile({.m_nRating = 3});
    int nHeavy = 0;
    constexpr int kPicks = 1700;
    for (int i = 0; i < kPicks; ++i) {
        const int nKey = Pick();
        // Also catches the -1 for no choice, which would otherwise quietly count as a pick of the
        // light file.
        ASSERT_TRUE(nKey == pHeavy->GetKey() || nKey == pLight->GetKey());
        nHeavy += nKey == pHeavy->GetKey();
    }
    // 16 : 1, so about 1,600 of 1,700.
    EXPECT_GT(nHeavy, 1500);
    EXPECT_LT(nHeavy, 1680);
}

TEST_F(CRadioTest, RadioSearchSettingRestrictsTheChoice)
{
    // Rating 5 against rating 1 would favour this file 1,600 to 1, so the wanted file can win all
    // the draws only if the search shuts this one out. The image by Blur matches the search but is
    // still not audio.
    AddFile({.m_pszArtist = u"Abba", .m_nRating = 5});
    CMediaFile* pWanted = AddFile({.m_pszArtist = u"Blur", .m_nRating = 1});
    AddFile({.m_pszArtist = u"Blur", .m_pszMediaType = u"Image"});
    m_spRadio->SetRadioSearch(u"[Artist]=[Blur]");
    EXPECT_EQ(u"[Artist]=[Blur]", m_spRadio->GetRadioSearch());

    CSettingsKey key;
    // The search is written to the settings of this library at once, and not only held in the
    // radio object.
    ASSERT_TRUE(OpenSettingsKey(u"Library Specific\\Test", key));
    EXPECT_EQ(u"[Artist]=[Blur]", key.ReadString(u"Radio - All Files Search"));

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(pWanted->GetKey(), Pick());
}

} // namespace
