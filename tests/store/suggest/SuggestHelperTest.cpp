// The recommendation client: scores and the 1,000 files a report holds, the report sent as
// UTF-8 to a loopback suggestion service, its answer turned into suggestion records and the
// suggestion page, and when the next full report is due.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/suggest/SuggestHelper.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/folders/Folders.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/speciallists/SpecialListServices.h"
#include "ui/main/webviews/RecommendationsView.h"

namespace fs = std::filesystem;

namespace {

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". Counting "<Item>" does not pick up "<Items>" or "</Item>", because the closing
// bracket is part of the searched text.
int CountOf(const std::string& strText, const std::string& strPart)
{
    int nCount = 0;
    for (size_t nAt = strText.find(strPart); nAt != std::string::npos; nAt = strText.find(strPart, nAt + 1))
        ++nCount;
    return nCount;
}

// Strict UTF-8: every sequence complete, no overlong forms, no lone continuation bytes.
bool SuggestBodyIsUtf8(const std::string& strBytes)
{
    for (size_t i = 0; i < strBytes.size();) {
        const auto c = static_cast<unsigned char>(strBytes[i]);
        // The lead byte gives the length of the sequence. A byte such as 0x96, which can only
        // continue a sequence, matches no case and yields 0, which ends the check.
        const size_t nLength = c < 0x80                       ? 1
                               : (c >> 5) == 0x6 && c >= 0xC2 ? 2
                               : (c >> 4) == 0xE              ? 3
                               : (c >> 3) == 0x1E             ? 4
                                                              : 0;
        // Checked before the inner loop, so that a sequence cut off at the end of the text is
        // refused and the loop never reads past it.
        if (nLength == 0 || i + nLength > strBytes.size())
            return false;
        // Text left in a single-byte encoding fails here: Latin-1 "Är" is C4 72, C4 announces two
        // bytes, and 0x72 >> 6 is 1 instead of 2.
        for (size_t j = 1; j < nLength; ++j) {
            if ((static_cast<unsigned char>(strBytes[i + j]) >> 6) != 0x2)
                return false;
        }
        i += nLength;
    }
    return true;
}

TEST(SuggestFormulasTest, ScoresRatingsIdsAndTexts)
{
    // Nothing played or skipped: the rating alone decides.
    EXPECT_DOUBLE_EQ(ComputeSuggestScore(0, 0, 5, 0, 0, 0), 1.0);
    // No rating counts as the middle, 0.5, so an unrated file ranks above a one-star file (0.0)
    // and below a five-star file (1.0).
    EXPECT_DOUBLE_EQ(ComputeSuggestScore(0, 0, 0, 0, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(ComputeSuggestScore(0, 0, 1, 0, 0, 0), 0.0);
    // Played twice as often as the average of a library whose most played file has 10 plays.
    EXPECT_DOUBLE_EQ(ComputeSuggestScore(8, 0, 0, 4, 10, 2), (0.8 + 4) * 0.125);
    EXPECT_DOUBLE_EQ(ComputeSuggestScore(0, 50, 1, 4, 10, 50), 0.0) << "clamped below";

    // The rows fit 1 + 4 * score, rounded and held within 1 to 5: 0.125 gives 1.5 and so 2 stars,
    // -3 stops at 1 and 4 stops at 5.
    const struct {
        double dScore;
        int nStars;
    } aRatings[] = {{0, 1}, {0.5, 3}, {1, 5}, {0.125, 2}, {-3, 1}, {4, 5}};
    for (const auto& row : aRatings)
        EXPECT_EQ(SuggestRatingFromScore(row.dScore), row.nStars) << row.dScore;

    // The hash is pinned to a literal, so any change to the algorithm that alters this key's
    // result fails here.
    EXPECT_EQ(HashSuggestKey(u"a/b/c"), 116831748u);
    // One key shows all the steps: outer spaces go, the slash is dropped, the underscore becomes a
    // space and capitals become small letters.
    EXPECT_EQ(NormalizeSuggestKeyPart(u"  AC/DC_Live  "), u"acdc live");

    // A trailing line break is removed both as a real newline and as the two characters backslash
    // and n, in either order. In the second row the masked words start with a small letter, while
    // the letters after the mask keep their case.
    const struct {
        const char16_t* pszIn;
        const char16_t* pszOut;
    } aTexts[] = {{u"Fuck the Pain Away\\n\n", u"F*** the Pain Away"},
                  {u"CUNTry FUCKER", u"c***ry f***ER"},
                  {u"Plain\n\\n", u"Plain"},
                  {u"Snow", u"Snow"}};
    for (const auto& row : aTexts)
        EXPECT_EQ(FilterSuggestionText(row.pszIn), CWString(row.pszOut)) << CWString(row.pszIn).ToUtf8();

    // Ids end up in cover file names, so separators and dots are refused. The whole text has to be
    // an id: "B000002UAL.jpg" fails although it begins with a valid one.
    for (const char16_t* pszBad : {u"../x", u"B00/../../a", u"short", u"B000002UAL.jpg", u""})
        EXPECT_FALSE(IsValidProductId(pszBad)) << CWString(pszBad).ToUtf8();
    EXPECT_TRUE(IsValidProductId(u"B000002UAL"));
}

// Gives each test a library of its own under the test home, with ratings submission switched on,
// user number 77 and a locator that leads to the loopback server. Tests that need a different
// state change these settings themselves.
class SuggestHelperTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_spLibrary = std::make_unique<HVDB>(u"Library", CWString::FromUtf8((HomePath() / "library").string() + "/"));
        (void)m_spLibrary->Load();
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"General - Online Metadata Automatic Ratings Submit", 1));
        ASSERT_TRUE(key.WriteString(u"Suggest User ID", u"77"));
        // The upload address is not set directly: the setting names a locator file, and that file
        // holds the address. The stream is a temporary, so the file is closed and complete at the
        // end of its statement.
        const fs::path locator = HomePath() / "locator.txt";
        std::ofstream(locator) << m_server.Url("/suggest/put.cgi?") << "method=1&v=2\n";
        ASSERT_TRUE(key.WriteString(kSuggestLocatorSetting, CWString::FromUtf8(locator.string())));
    }
    void TearDown() override
    {
        // The library goes first, while the environment set up by the base class still stands.
        m_spLibrary.reset();
        CHalvoraTest::TearDown();
    }
    // Creates a file that a report can take if its type and duration fit. A rating of 0 leaves the
    // Rating field unset, which makes the file unrated, not badly rated.
    CMediaFile* AddAudio(const std::u16string& strName, double dDuration, int nRating,
                         const char16_t* pszType = u"Audio")
    {
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFile* pFile = m_spLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        (void)pFile->SetString(u"Media Type", pszType, false);
        (void)pFile->SetString(u"Name", CWString(strName.c_str()), false);
        (void)pFile->SetString(u"Artist", u"Ärtist & Söhne", false);
        (void)pFile->SetString(u"Album", u"Album", false);
        (void)pFile->SetNumber(u"Duration", dDuration, 0, false);
        if (nRating > 0)
            (void)pFile->SetString(u"Rating", CWString::FormatNew(u"%d", nRating), false);
        return pFile;
    }
    // Collects the suggestion records from the file map anew on each call. It takes no lock
    // itself; the caller holds the library's lock while using the result.
    CMediaInfoArray Suggestions()
    {
        CMediaInfoArray files(m_spLibrary.get());
        CMediaInfoArray::FillFromFileMap(files, m_spLibrary->GetFileMap(), kSavedRecommendation);
        return files;
    }

    // Declared before the library, so the server outlives it at destruction, and it already exists
    // when SetUp asks for its address.
    CHttpTestServer m_server;
    std::unique_ptr<HVDB> m_spLibrary;
};

TEST_F(SuggestHelperTest, AReportHoldsTheThousandBestOfTheUnreportedAudioFilesWithinTheDurations)
{
    // With 1500 unscaled, nEach is 300: 600 five-star, 600 unrated and 300 one-star files, which
    // is 1500 candidates for 1,000 places.
    const int nEach = ScaledUnderSanitizers(1500) / 5;
    for (int i = 0; i < 2 * nEach; ++i)
        AddAudio(u"Five " + std::u16string(CWString::FormatNew(u"%d", i).View()), 200, 5);
    for (int i = 0; i < 2 * nEach; ++i)
        AddAudio(u"Unrated " + std::u16string(CWString::FormatNew(u"%d", i).View()), 200, 0);
    for (int i = 0; i < nEach; ++i)
        AddAudio(u"One " + std::u16string(CWString::FormatNew(u"%d", i).View()), 200, 1);
    // These must stay out for their duration or type alone, so they carry the best rating. Both 30
    // and 600 seconds are already outside the range, while the 200 seconds used above are inside.
    // The record after them has a media type and nothing else, and the count below leaves no place
    // for it either.
    AddAudio(u"Thirty seconds", 30, 5);
    AddAudio(u"Ten minutes", 600, 5);
    AddAudio(u"A film", 200, 5, u"Video");
    (void)m_spLibrary->GetFileMap()
        ->CreateFile(kSourceLibrary, kSavedInLibrary)
        ->SetString(u"Media Type", u"Audio", false);

    CSuggestHelper helper(m_spLibrary.get());
    CWString strReport;
    ASSERT_TRUE(helper.BuildReport(strReport));
    const std::string strText = strReport.ToUtf8();
    EXPECT_TRUE(strText.starts_with("<VXSuggestUsageReport version=\"1\">\r\n<Items>\r\n")) << strText.substr(0, 80);
    EXPECT_TRUE(strText.ends_with("</Items>\r\n</VXSuggestUsageReport>\r\n"));
    // When a sanitizer build shrinks the numbers below the limit, every candidate is reported and
    // the limit plays no part.
    const int nWanted = std::min(kMaxReportFiles, 5 * nEach);
    EXPECT_EQ(CountOf(strText, "<Item>"), nWanted);
    // All the five-star files get in. With 300 per group they take 600 places, leaving 400 of the
    // 600 unrated files and no one-star file.
    EXPECT_EQ(CountOf(strText, "<R>1.0000</R>"), 2 * nEach);
    // Ties at the threshold fill up in list order.
    EXPECT_EQ(CountOf(strText, "<R>0.5000</R>"), std::min(2 * nEach, nWanted - 2 * nEach));
    for (const char* pszLeftOut : {"Thirty seconds", "Ten minutes", "A film"})
        EXPECT_EQ(strText.find(pszLeftOut), std::string::npos) << pszLeftOut;
    // Only the markup character is escaped; the umlauts stay as they are.
    EXPECT_NE(strText.find("<A>Ärtist &amp; Söhne</A>"), std::string::npos);
    EXPECT_EQ(helper.GetReportFiles().GetCount(), nWanted);
}

TEST_F(SuggestHelperTest, TheReportGoesAsUtf8AndTheAnswerBecomesSuggestionsAndTheirPage)
{
    // Cyrillic lies outside Latin-1, so a conversion through that encoding on the way to the
    // request would lose the name.
    AddAudio(u"Жёлтый трамвай", 200, 4);
    AddAudio(u"Second", 200, 2);
    // Five items come back and three may become suggestions. The one with "../x" has no usable id
    // and the last has none at all, while a disc id alone is enough to be kept.
    m_server.SetAnswer(
        "/suggest/put.cgi",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VXSuggestions><Items>"
        "<Item><N>Low &lt;script&gt;</N><A>Ärtist</A><B>Album</B><G>Rock</G><R>0</R><MP3ASIN>B000000001</MP3ASIN></Item>"
        "<Item><N>Middle</N><A>B</A><B>C</B><R>0.5</R><MP3ASIN>B000000002</MP3ASIN><CDASIN>B00000000C</CDASIN></Item>"
        "<Item><N>Disc only</N><A>B</A><B>C</B><R>1</R><CDASIN>B00000000D</CDASIN></Item>"
        "<Item><N>Escaping</N><A>B</A><B>C</B><R>1</R><MP3ASIN>../x</MP3ASIN></Item>"
        "<Item><N>No ids</N><A>B</A><B>C</B><R>1</R></Item>"
        "</Items></VXSuggestions>",
        "Content-Type: text/xml\r\n");
    // An earlier suggestion goes when the new ones come.
    (void)m_spLibrary->GetFileMap()
        ->CreateFile(kSourceLibrary, kSavedRecommendation)
        ->SetString(u"Name", u"Old", false);

    CSuggestHelper helper(m_spLibrary.get());
    // Starts with the opposite of the expected value, so the check shows that the call really sets
    // it. No upload has been recorded yet, hence a full report is due.
    bool bEarlier = true;
    ASSERT_TRUE(helper.IsReportDue(bEarlier));
    EXPECT_FALSE(bEarlier);
    ASSERT_TRUE(helper.SubmitNow(false, true));

    const CHttpTestServer::SRequest request = m_server.GetLastRequest();
    EXPECT_EQ(request.strMethod, "PUT");
    // The user number comes from the settings, and the locator's own "method=1&v=2" is not passed
    // on.
    EXPECT_EQ(request.strQuery, "?UID=77&version=1");
    EXPECT_EQ(request.headers.at("content-type"), "text/xml; charset=utf-8");
    EXPECT_TRUE(SuggestBodyIsUtf8(request.strBody)) << "the body is not the UTF-8 its header says";
    EXPECT_NE(request.strBody.find("<N>Жёлтый трамвай</N>"), std::string::npos) << request.strBody;
    EXPECT_EQ(CountOf(request.strBody, "<Item>"), 2);

    // Taken only after the submission has returned, and held while the records are read below.
    CScopedLock lock(m_spLibrary->GetLock());
    CMediaInfoArray suggestions = Suggestions();
    // Five answered items less the two without a valid id. The earlier suggestion "Old" would make
    // it four.
    ASSERT_EQ(suggestions.GetCount(), 3);
    EXPECT_EQ(suggestions.GetFieldByNameAt(0, u"Name").ToUtf8(), "Low <script>");
    // The answered scores 0, 0.5 and 1 become 1, 3 and 5 stars, and the records keep the order of
    // the answer.
    const char* apszRatings[] = {"1", "3", "5"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(suggestions.GetFieldByNameAt(i, u"Rating").ToUtf8(), apszRatings[i]);
    EXPECT_EQ(suggestions.GetFieldByNameAt(0, u"File Type").ToUtf8(), "mp3");
    EXPECT_TRUE(suggestions.GetFieldByNameAt(0, u"Filename").ToUtf8().find("ASIN=B000000001&") != std::string::npos);
    EXPECT_TRUE(suggestions.GetFieldByNameAt(2, u"Filename").IsEmpty()) << "a disc-only suggestion has a sample";
    for (int i = 0; i < helper.GetReportFiles().GetCount(); ++i)
        EXPECT_EQ(helper.GetReportFiles().GetFieldByNameAt(i, kUsageReportingField).ToUtf8(), "1");

    std::ifstream in(fs::path(GetSuggestFolder().ToUtf8()) / "home.html", std::ios::binary);
    const std::string strPage((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name was decoded when the record was made and has to be escaped again for the page.
    // Otherwise text from the service would run as script there.
    EXPECT_NE(strPage.find("Low &lt;script&gt;"), std::string::npos) << strPage;
    EXPECT_EQ(strPage.find("<script>"), std::string::npos);
    EXPECT_NE(strPage.find("<img src=1stars.png"), std::string::npos);
    EXPECT_NE(strPage.find("<img src=5stars.png"), std::string::npos);
    EXPECT_EQ(CountOf(strPage, "class=\"searchitem\""), 3);
    EXPECT_EQ(CountOf(strPage, "<tr><td width="), 1) << "three cells make one row";
    // The page names its star pictures without a path, so they have to lie next to it in the
    // folder.
    EXPECT_TRUE(fs::exists(fs::path(GetSuggestFolder().ToUtf8()) / "5stars.png"));
    // The refused id must not have led to a file outside the suggestion folder.
    EXPECT_FALSE(fs::exists(fs::path(GetSuggestFolder().ToUtf8()) / "../x.jpg"));
    // Each cell's preview link names its suggestion as the recommendations view reads it.
    const std::string strPreview = "suggest://preview?" + std::to_string(suggestions.GetKeyAt(1));
    // The closing bracket ends the number, so a key such as 12 is not found inside 123.
    const size_t nPreview = strPage.find(strPreview + ">");
    ASSERT_NE(nPreview, std::string::npos) << strPage;
    EXPECT_EQ(PreviewAddressKey(CWString::FromUtf8(strPreview)), suggestions.GetKeyAt(1));

    // The suggestion list's retailer column shows the small preview picture of the folder.
    InstallSuggestListServices();
    // The path is copied before the services are taken away again. They are shared by the whole
    // process and would otherwise stay in place for later tests.
    const CWString strSmall = GetSpecialListServices().GetSuggestionImagePath();
    SetSpecialListServices(nullptr);
    EXPECT_EQ(strSmall, GetSuggestFolder() + u"PreviewSmall.png");
    EXPECT_TRUE(fs::exists(fs::path(strSmall.ToUtf8())));
}

TEST_F(SuggestHelperTest, AFullReportIsDueAgainOnlyAfterTheIntervalAndOnlyWithTheSettingAndAUser)
{
    CSuggestHelper helper(m_spLibrary.get());
    // Records an upload at the current time, from which the clock is then moved on by hand.
    SaveLastRatingsUpload(GetLocalTimeAsDate());
    bool bEarlier = false;
    EXPECT_FALSE(helper.IsReportDue(bEarlier));
    EXPECT_TRUE(bEarlier) << "a recent upload asks for suggestions only";
    // The interval is pinned from both sides: after 11 hours no report is due, and one more hour,
    // 12 in all, makes it due.
    Clock().Advance(11 * 3600 * 1000);
    EXPECT_FALSE(helper.IsReportDue(bEarlier));
    Clock().Advance(1 * 3600 * 1000);
    EXPECT_TRUE(helper.IsReportDue(bEarlier));

    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"General - Online Metadata Automatic Ratings Submit", 0));
    }
    // The interval has just been shown to be over, so the refusal can only come from the setting.
    // The flag is false as well: with the setting off, not even a request for suggestions alone is
    // wanted.
    EXPECT_FALSE(helper.IsReportDue(bEarlier));
    EXPECT_FALSE(bEarlier);
    EXPECT_FALSE(helper.SubmitNow(false, true));
    // Counts from the start of the test, so the IsReportDue calls above have sent nothing either.
    EXPECT_EQ(m_server.GetRequestCount(), 0) << "the setting is off and something was sent";

    // A user number is made once the user asks for ratings to be submitted, and kept.
    CSettingsKey key;
    ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
    ASSERT_TRUE(key.DeleteValue(u"Suggest User ID"));
    // A new helper is made for each question, so the number has to come from the settings and not
    // from a value an earlier helper kept.
    EXPECT_EQ(CSuggestHelper(m_spLibrary.get()).GetUserId(), 0u);
    EXPECT_TRUE(key.ReadString(u"Suggest User ID").IsEmpty()) << "a number without the user's choice";
    ASSERT_TRUE(key.WriteInt(u"General - Online Metadata Automatic Ratings Submit", 1));
    const uint32_t nMade = CSuggestHelper(m_spLibrary.get()).GetUserId();
    EXPECT_NE(nMade, 0u);
    // The number is stored as decimal text. The next helper must return this one instead of making
    // another.
    EXPECT_EQ(key.ReadString(u"Suggest User ID"), CWString::FormatNew(u"%u", nMade));
    EXPECT_EQ(CSuggestHelper(m_spLibrary.get()).GetUserId(), nMade);
}

TEST_F(SuggestHelperTest, TheReportGoesOverHttpsExceptToThisMachine)
{
    // The loopback address keeps its plain http. The locator's line is cut where "method=" begins,
    // so "method=1&v=2" leaves an address that ends in the question mark.
    EXPECT_EQ(GetSuggestUploadURL().ToUtf8(), m_server.Url("/suggest/put.cgi?"));
    // The scheme is recognised in capitals too, and http to another machine becomes https.
    // Parameters before "method=1" stay, as "a=b&" does. Another scheme or another method number
    // gives an empty address.
    const struct {
        const char* pszLocated;
        const char* pszBase;
    } aCases[] = {{"HTTP://suggest.example/put?method=1", "https://suggest.example/put?"},
                  {"https://suggest.example/put?a=b&method=1", "https://suggest.example/put?a=b&"},
                  {"ftp://suggest.example/put?method=1", ""},
                  {"https://suggest.example/put?method=2", ""}};
    const fs::path locator = HomePath() / "other-locator.txt";
    CSettingsKey key;
    ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
    ASSERT_TRUE(key.WriteString(kSuggestLocatorSetting, CWString::FromUtf8(locator.string())));
    for (const auto& row : aCases) {
        // Opening the file this way empties it first, so each row stands alone in it. The address
        // must be read anew on every call for the rows to differ.
        std::ofstream(locator) << row.pszLocated << "\n";
        EXPECT_EQ(GetSuggestUploadURL().ToUtf8(), row.pszBase) << row.pszLocated;
    }
}

} // namespace
