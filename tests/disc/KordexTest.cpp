// The Kordex client against a loopback server: the track documents as golden bytes (escaping,
// files that send nothing, empty batches), the answers (versions, counts, matching to the files
// that sent a track), the tag tools' batches of 10 with Cancel and the submission summary, the
// test addresses and the two album answers.

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "core/DateTime.h"
#include "disc/lookup/Kordex.h"
#include "disc/lookup/KordexTagTools.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"

namespace fs = std::filesystem;

namespace kordex_test {

// A busy display that reports Cancel once it was asked to show the text.
class CCancellingBusy final : public CBusyDisplay {
public:
    // An empty text means that no text cancels; PressCancel() still does.
    explicit CCancellingBusy(std::u16string strCancelAt) : m_strCancelAt(std::move(strCancelAt)) {}
    void SetText(std::u16string_view svText) override
    {
        m_strText = svText;
        // Once set, the flag stays: later texts do not take the cancellation back.
        m_bCancelled = m_bCancelled || (!m_strCancelAt.empty() && m_strText == m_strCancelAt);
    }
    void SetSubText(std::u16string_view) override {}
    void SetPercent(int) override {}
    bool IsCancelled() const override { return m_bCancelled; }
    void Destroy(int) override {}
    std::u16string GetText() const override { return m_strText; }
    std::u16string GetSubText() const override { return {}; }
    int GetPercent() const override { return 0; }
    int GetDelayMs() const override { return 0; }
    bool IsOpen() const override { return true; }
    bool HasCancelButton() const override { return true; }
    bool PressCancel() override { return m_bCancelled = true; }

private:
    std::u16string m_strCancelAt;
    std::u16string m_strText;
    bool m_bCancelled = false;
};

// Builds an answer with nCount Matches elements of one track each, titled "found 0", "found 1" and
// so on, with positions from 1. The empty genre and the year 0 stand for details the service does
// not know.
std::string Matches(int nCount, const std::string& strTitle = "found")
{
    std::string strAnswer = "<Kordex version=\"1.0\">";
    for (int i = 0; i < nCount; ++i)
        strAnswer += "<Matches><Track><Title>" + strTitle + " " + std::to_string(i) +
                     "</Title><Artist>Found Artist</Artist><Album>Found Album</Album><Genre></Genre><Year>0</Year>"
                     "<Position>" +
                     std::to_string(i + 1) + "</Position></Track></Matches>";
    return strAnswer + "</Kordex>";
}

// Moves on by one character after each hit, so overlapping hits would count too. The "<Track>" the
// tests look for does not match the closing tag.
int CountOf(const std::string& strText, const std::string& strPart)
{
    int nCount = 0;
    for (size_t nAt = strText.find(strPart); nAt != std::string::npos; nAt = strText.find(strPart, nAt + 1))
        ++nCount;
    return nCount;
}

class KordexTest : public CHalvoraTest {
protected:
    // The order matters: the preferences are open before the core is created, and the core must
    // exist before its library can be loaded from the new folder.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const fs::path library = HomePath() / "Library";
        fs::create_directories(library);
        ASSERT_EQ(eLibraryLoaded,
                  g_pCore->GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8(library.string() + "/"), false, -1));
        // Cuts the scheme and the final slash from the server's address, since the setting holds
        // only host and port.
        SetHost(m_server.Url("/").substr(7, m_server.Url("/").size() - 8), 0);
        // Answers at once, so no test waits for a user, and keeps the text for later checks. The 6
        // lets the question before a lookup or a submission go ahead.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = request.m_nButtonSet == 0 ? 1 : 6;
            return answer;
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it is removed before anything else is taken
        // down. The rest goes in the reverse order of SetUp(): first the core, then the
        // preferences it was created with.
        SetMessageBoxResponder(nullptr);
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Tests call it again to point the client elsewhere in the middle of a run, so the address has
    // to be read from the settings for each request.
    static void SetHost(const std::string& strHost, int nTestUrls)
    {
        CSettingsKey kordex;
        ASSERT_TRUE(kordex.Open(u"Kordex", kSettingsCreate));
        ASSERT_TRUE(kordex.WriteString(u"Host", CWString::FromUtf8(strHost)));
        ASSERT_TRUE(kordex.WriteInt(u"Test URLs", nTestUrls));
    }
    // Adds a record to the open library and fills in its tags. Nothing is written at the path in
    // Filename, so the tests work on the library's data alone.
    CMediaFile* MakeFile(const std::string& strName, const CWString& strArtist = u"Artist",
                         const CWString& strMediaType = u"Audio")
    {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // nothing.
        EXPECT_NE(pFile, nullptr);
        (void)pFile->SetString(u"Filename", CWString::FromUtf8((HomePath() / (strName + ".mp3")).string()), false);
        (void)pFile->SetString(u"File Type", u"mp3", false);
        (void)pFile->SetString(u"Media Type", strMediaType, false);
        (void)pFile->SetString(u"Name", CWString::FromUtf8(strName), false);
        (void)pFile->SetString(u"Artist", strArtist, false);
        (void)pFile->SetString(u"Album", u"Album", false);
        return pFile;
    }
    // Names the files by their index, "song0" onwards, so a test can tell from a name which file
    // was changed and where it stood in a batch.
    CMediaInfoArray MakeSelection(int nCount, const std::string& strPrefix = "song")
    {
        CMediaInfoArray files(GetHVDB());
        for (int i = 0; i < nCount; ++i)
            files.Append(MakeFile(strPrefix + std::to_string(i))->GetKey());
        return files;
    }
    static std::vector<std::string> Names(CMediaInfoArray& files)
    {
        std::vector<std::string> astrNames;
        for (int i = 0; i < files.GetCount(); ++i)
            astrNames.push_back(files.GetFieldByNameAt(i, u"Name").ToUtf8());
        return astrNames;
    }

    CHttpTestServer m_server;
    // The texts in the order shown. After a completed run, entry 0 is the question and entry 1 the
    // summary.
    std::vector<std::string> m_astrBoxes;
};

TEST_F(KordexTest, TrackDocumentIsEscapedAndFilesWithoutTrackSendNothing)
{
    CMediaFile* pAudio = MakeFile("song", u"Rock & Roll <Live>");
    (void)pAudio->SetString(u"Genre", u"Pop's \"best\"", false);
    CDateTime date;
    ASSERT_TRUE(date.SetParts(2001, 5, 3));
    (void)pAudio->SetString(u"Date", date.ToLibraryText(), false);
    (void)pAudio->SetInt64(u"Track #", 7, false);
    CMediaFile* pVideo = MakeFile("clip", u"Artist", u"Video");
    CWString strIdentity;
    // Taken from the function itself, since the hash cannot be written down here; its stability
    // and form are checked further down.
    ASSERT_TRUE(GetTrackIdentityText(pAudio, strIdentity));
    std::vector<int> anSent;
    // Three entries that are treated differently: the audio file sends a track, while the video
    // and the null entry send nothing and do not disturb the rest.
    const CWString strRequest = BuildKordexTrackRequest({pAudio, pVideo, nullptr}, anSent);
    // The order of the elements is part of the check. Length and program name are taken from their
    // sources, so the text does not depend on the product's name.
    const CWString strExpected =
        u"<Kordex version=\"1.0\"><Track>" + strIdentity +
        u"<Artist>Rock &amp; Roll &lt;Live&gt;</Artist><Album>Album</Album><Title>song</Title>"
        u"<Genre>Pop&apos;s &quot;best&quot;</Genre><Year>2001</Year><Position>7</Position><Length>" +
        pAudio->GetString(u"Duration") + u"</Length><Program>" + EscapeXmlText(GetProductDisplayName()) +
        u"</Program></Track></Kordex>";
    EXPECT_EQ(strRequest.ToUtf8(), strExpected.ToUtf8());
    // Lists the keys of the files that sent a track, in order; the answer is later matched to the
    // files by this list.
    EXPECT_EQ(anSent, std::vector<int>{pAudio->GetKey()});
    // The list still held a key from the call above and must come back empty, so each call starts
    // it afresh.
    EXPECT_EQ(BuildKordexTrackRequest({pVideo}, anSent), u"<Kordex version=\"1.0\"></Kordex>");
    EXPECT_TRUE(anSent.empty());
    // The identity is our own stable hash of the recording, not its path or the session.
    CWString strAgain;
    ASSERT_TRUE(GetTrackIdentityText(pAudio, strAgain));
    EXPECT_EQ(strAgain, strIdentity);
    EXPECT_EQ(strIdentity.Left(4), u"<ID>");
    // Four characters for the opening tag, sixteen for the hash and five for the closing tag.
    EXPECT_EQ(strIdentity.GetLength(), 4 + 16 + 5);
    CWString strOther;
    ASSERT_TRUE(GetTrackIdentityText(MakeFile("other"), strOther));
    EXPECT_NE(strOther, strIdentity);
}

TEST_F(KordexTest, AnswersAreReadOnlyWithTheirVersionAndCountAndMapToTheFilesThatSent)
{
    struct SCase {
        std::string strAnswer;
        bool bRead;
        const char* szWhy;
    };
    // Needs cleaning in each field: the title "t" becomes "T", the year "19x" is read up to the
    // first letter as 19, and the space before the position 4 is skipped.
    const std::string strTrack = "<Track><Title>t</Title><Year>19x</Year><Position> 4</Position></Track>";
    // Each answer is read for two files, so exactly two Matches elements are accepted. An empty
    // one counts as well: it says that nothing was found for that file.
    const SCase kCases[] = {
        {"<Kordex version=\"1.0\"><Matches>" + strTrack + "</Matches><Matches></Matches></Kordex>", true, "two"},
        {"<Kordex version=\"1.00\"><Matches>" + strTrack + "</Matches><Matches></Matches></Kordex>", false, "1.00"},
        {"<Kordex version=\"1.0\"><Matches>" + strTrack + "</Matches></Kordex>", false, "a count short"},
        {"<Kordex version=\"1.0\"><Matches/><Matches/><Matches/></Kordex>", false, "a count over"},
        {"<Kordex version=\"1.0\"><Matches>", false, "does not parse"},
        {"<Other version=\"1.0\"><Matches/><Matches/></Other>", false, "no root"},
        {"<kordex version=\"1.0\"><Matches/><Matches/></kordex>", false, "the root's name in another case"},
        {"<Kordex version=\"1.0\"><Matches/><Matches/></Kordex>trailing", false, "text after the root"},
        {"<Kordex version=\"1.0\"><Matches/><Matches/></Kordex><Kordex/>", false, "two roots"},
        {"<Kordex version=\"1.0\"><Matches>" + strTrack + "</Matches><matches/><Matches/></Kordex>", true,
         "an element in another case is not a Matches"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        KordexMatches matches;
        EXPECT_EQ(ReadKordexTrackAnswer(CWString::FromUtf8(c.strAnswer), {11, 13}, matches), c.bRead);
        // A refused answer must leave no matches behind, not even those read before the fault was
        // found.
        EXPECT_EQ(matches.size(), c.bRead ? 2u : 0u);
        if (c.bRead) {
            // The first Matches element belongs to key 11 and the second, which is empty, to key
            // 13. The size check above comes first because the index operator would add a missing
            // key.
            ASSERT_EQ(matches[11].size(), 1u);
            EXPECT_EQ(matches[11][0].strTitle, u"T");
            EXPECT_EQ(matches[11][0].nYear, 19);
            EXPECT_EQ(matches[11][0].nPosition, 4);
            EXPECT_TRUE(matches[13].empty());
        }
    }
}

// One reader serves a run's answers: a value repeated from the track before is cleaned once,
// and a new value is never given the one before it.
TEST_F(KordexTest, AnAnswerReaderCleansEachValueAndTakesTheFirstElementOfEachName)
{
    // Carries two genres, so each answer also shows that the first is taken and "pop" is ignored.
    auto Answer = [](const std::string& strArtist, const std::string& strTitleXml) {
        return "<Kordex version=\"1.0\"><Matches><Track><Artist>" + strArtist + "</Artist>" + strTitleXml +
               "<Genre>rock</Genre><Genre>pop</Genre></Track></Matches></Kordex>";
    };
    // The first two answers repeat the artist, the third changes it. Double spaces shrink to one,
    // a trailing dash goes, and words get capitals. A comment inside a title does not cut it
    // short, and a CDATA section counts as text.
    const struct {
        std::string strAnswer;
        std::u16string_view svArtist;
        std::u16string_view svTitle;
    } kAnswers[] = {
        {Answer("the  band", "<Title>one</Title>"), u"The Band", u"One"},
        {Answer("the  band", "<Title>t<!-- note -->wo</Title>"), u"The Band", u"Two"},
        {Answer("other - ", "<Title><![CDATA[a & b]]></Title><Title>second</Title>"), u"Other", u"A & B"},
    };
    // Must stay outside the loop: with a new reader for each answer there would be no earlier
    // value to reuse or to confuse.
    CKordexTrackAnswerReader reader;
    for (const auto& answer : kAnswers) {
        SCOPED_TRACE(answer.strAnswer);
        KordexMatches matches;
        ASSERT_TRUE(reader.Read(answer.strAnswer, {7}, matches));
        ASSERT_EQ(matches[7].size(), 1u);
        EXPECT_EQ(matches[7][0].strArtist.View(), answer.svArtist);
        EXPECT_EQ(matches[7][0].strTitle.View(), answer.svTitle);
        EXPECT_EQ(matches[7][0].strGenre, u"Rock");
    }
}

TEST_F(KordexTest, LookupSendsBatchesOfTenAndAppliesTheFirstCandidates)
{
    CMediaInfoArray files = MakeSelection(25);
    (void)files.GetFileAt(3)->SetString(u"Media Type", u"Video", false);
    (void)files.GetFileAt(3)->SetString(u"Genre", u"Kept", false);
    // Every batch gets the same nine matches, so only a batch that sent exactly nine tracks can
    // use them.
    m_server.SetAnswer("/cgi-bin/TrackLookup.cgi", Matches(9));
    CKordexTagTools tools;
    EXPECT_EQ(tools.LookupTagsKordex(&files, nullptr), 1);
    const std::vector<CHttpTestServer::SRequest> aRequests = m_server.GetRequests();
    ASSERT_EQ(aRequests.size(), 3u);
    EXPECT_EQ(aRequests[0].strMethod, "PUT");
    EXPECT_EQ(aRequests[0].headers.at("content-type"), "text/xml");
    // Batch 1 covers ten files, but the video among them adds no track. It still takes up its
    // place: the batch is not filled from the next one.
    EXPECT_EQ(CountOf(aRequests[0].strBody, "<Track>"), 9) << "the video sends no track";
    EXPECT_EQ(CountOf(aRequests[1].strBody, "<Track>"), 10);
    EXPECT_EQ(CountOf(aRequests[2].strBody, "<Track>"), 5);
    EXPECT_NE(aRequests[0].strBody.find("<Title>song0</Title>"), std::string::npos);
    EXPECT_NE(aRequests[2].strBody.find("<Title>song24</Title>"), std::string::npos);
    // Batch 1's nine answers go to its nine audio files; the video keeps its tags. Batches 2
    // and 3 sent 10 and 5 tracks, so their answers of 9 are dropped whole.
    const std::vector<std::string> astrNames = Names(files);
    EXPECT_EQ(astrNames[0], "Found 0");
    EXPECT_EQ(astrNames[2], "Found 2");
    EXPECT_EQ(astrNames[3], "song3");
    // The file after the video takes the fourth match, "found 3", because the matches follow the
    // files that sent and not their places in the selection.
    EXPECT_EQ(astrNames[4], "Found 3");
    EXPECT_EQ(astrNames[9], "Found 8");
    EXPECT_EQ(astrNames[10], "song10");
    EXPECT_EQ(files.GetFileAt(0)->GetString(u"Artist"), u"Found Artist");
    EXPECT_EQ(files.GetFileAt(0)->GetString(u"Genre"), u"") << "an empty genre changes nothing";
    EXPECT_EQ(files.GetFileAt(3)->GetString(u"Genre"), u"Kept");
    // The fourth match has position 4, since positions start at 1.
    EXPECT_EQ(files.GetFileAt(4)->GetInt64(u"Track #"), 4);
    ASSERT_EQ(m_astrBoxes.size(), 2u);
    // Tests the beginning only, so the box may say more after this sentence. The count is of files
    // that got an answer, not of files asked about.
    EXPECT_EQ(m_astrBoxes[1].rfind("File information was retrieved for 9 of 25 files.", 0), 0u) << m_astrBoxes[1];
}

TEST_F(KordexTest, ALookupCancelledInTheThirdBatchChangesNothing)
{
    CMediaInfoArray files = MakeSelection(25);
    // Ten matches fit the first two batches, so their answers were usable. That the names stay
    // unchanged shows that nothing is applied before the last batch is done.
    m_server.SetAnswer("/cgi-bin/TrackLookup.cgi", Matches(10));
    // File 23 lies in the third batch, files 21 to 25. Cancel therefore comes after two requests
    // and before the third is sent.
    CKordexTagTools tools([](HWND, const CWString&) -> std::unique_ptr<CBusyDisplay> {
        return std::make_unique<CCancellingBusy>(u"Analyzing file 23 of 25...");
    });
    EXPECT_EQ(tools.LookupTagsKordex(&files, nullptr), 1);
    EXPECT_EQ(m_server.GetRequests().size(), 2u);
    for (const std::string& strName : Names(files))
        EXPECT_EQ(strName.rfind("song", 0), 0u) << strName;
    EXPECT_EQ(m_astrBoxes.size(), 1u) << "only the question";
}

TEST_F(KordexTest, SubmissionReportsTheFilesSentAndTheFailures)
{
    CMediaInfoArray files = MakeSelection(12);
    // For a submission an empty root element is enough as an answer. Twelve files make two
    // requests, one of ten and one of two.
    m_server.SetAnswer("/cgi-bin/TrackAdd.cgi", "<Kordex version=\"1.0\"/>");
    CKordexTagTools tools;
    EXPECT_EQ(tools.SubmitTagsKordex(&files, nullptr), 1);
    ASSERT_EQ(m_server.GetRequests().size(), 2u);
    EXPECT_EQ(m_server.GetRequests()[1].strPath, "/cgi-bin/TrackAdd.cgi");
    ASSERT_EQ(m_astrBoxes.size(), 2u);
    EXPECT_EQ(m_astrBoxes[1], "12 of 12 selected files were sent to Kordex.");
    // Without the service's answer (404) nothing counts as sent.
    SetHost(m_server.Url("/").substr(7, m_server.Url("/").size() - 8) + "/nowhere", 0);
    // Cleared so that entries 0 and 1 are again the question and the summary of the new run.
    m_astrBoxes.clear();
    EXPECT_EQ(tools.SubmitTagsKordex(&files, nullptr), 1);
    ASSERT_EQ(m_astrBoxes.size(), 2u);
    EXPECT_EQ(m_astrBoxes[1], "0 of 12 selected files were sent to Kordex.\r\n12 files could not be sent.");
}

TEST_F(KordexTest, TestUrlsUsePort8888UnderTheTestFolder)
{
    // Only addresses are built here and nothing is sent. In test mode the port given with the host
    // is replaced by 8888 and the "test" folder is added; without it the host is used as it
    // stands.
    SetHost("kordex.example:8080", 1);
    EXPECT_EQ(GetKordexUrl(EKordexRequest::TrackLookup), u"http://kordex.example:8888/cgi-bin/test/TrackLookup.cgi");
    EXPECT_EQ(GetKordexUrl(EKordexRequest::AlbumTracks), u"http://kordex.example:8888/cgi-bin/test/CDLookupByID.cgi");
    SetHost("kordex.example", 0);
    EXPECT_EQ(GetKordexUrl(EKordexRequest::TrackAdd), u"http://kordex.example/cgi-bin/TrackAdd.cgi");
    EXPECT_EQ(GetKordexUrl(EKordexRequest::AlbumSearch), u"http://kordex.example/cgi-bin/CDLookupByArtistTitle.cgi");
}

TEST_F(KordexTest, AlbumQueriesAndAnswers)
{
    // An empty artist is left out even though its flag is set, and the space in the title is
    // escaped.
    EXPECT_EQ(BuildKordexAlbumQuery(u"", true, u"Abbey Road", true, false), u"?title=Abbey%20Road&case=0&exact=0");
    // The ampersand inside the name has to be escaped, or it would start a new parameter.
    EXPECT_EQ(BuildKordexAlbumQuery(u"A&B", true, u"x", true, true), u"?artist=A%26B&title=x&case=0&exact=1");
    // The artist is switched off and the title is empty, so nothing is left to search for and the
    // query is empty, without even the two flags.
    EXPECT_EQ(BuildKordexAlbumQuery(u"A", false, u"", true, true), u"");
    struct SCase {
        bool bTransferred;
        const char* szAnswer;
        const char16_t* szError;
        size_t nAlbums;
    };
    // An album without an ID is passed over, so the first answer yields one album. The version
    // "10" is accepted here and "1.1" is not. An Error element's own text becomes the message, and
    // each other failure has a fixed one.
    const SCase kCases[] = {
        {true,
         "<Kordex version=\"1.0\"><Summary><ID>7</ID><Title>T</Title></Summary><Summary><ID></ID>"
         "<Title>U</Title></Summary></Kordex>",
         u"", 1},
        {true, "<Kordex version=\"10\"><Summary><ID>7</ID><Title>T</Title></Summary></Kordex>", u"", 1},
        {true, "<Kordex version=\"1.1\"><Summary><ID>7</ID><Title>T</Title></Summary></Kordex>",
         u"Invalid version of Kordex data.", 0},
        {true, "<Kordex version=\"1.0\"><Error>Busy</Error></Kordex>", u"Busy", 0},
        {true, "<Kordex version=\"1.0\"></Kordex>", u"No matches found.", 0},
        {true, "<Other/>", u"Invalid data returned by Kordex server.", 0},
        {false, "", u"Failed to connect to Kordex server.", 0},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szAnswer);
        std::vector<SKordexAlbum> aAlbums;
        CWString strError;
        EXPECT_EQ(ReadKordexAlbumAnswer(c.bTransferred, CWString::FromUtf8(c.szAnswer), aAlbums, strError),
                  c.nAlbums > 0);
        EXPECT_EQ(aAlbums.size(), c.nAlbums);
        // The error text is compared only where no album was read.
        if (c.nAlbums == 0)
            EXPECT_EQ(strError, c.szError);
    }
    std::vector<CWString> astrTitles;
    CWString strError;
    EXPECT_TRUE(ReadKordexTracksAnswer(true,
                                       u"<Kordex version=\"1.0\"><Media><Track><Title>A</Title></Track><Track><Title>"
                                       u"</Title></Track><Track><Title>C</Title></Track></Media></Kordex>",
                                       astrTitles, strError));
    // A track with an empty title is skipped and leaves no gap, so "C" moves up to second place.
    EXPECT_EQ(astrTitles, (std::vector<CWString>{u"A", u"C"}));
    // A document that breaks off gets the message for a failed connection, although the transfer
    // itself worked; an answer that parses but lists no tracks has its own text.
    EXPECT_FALSE(ReadKordexTracksAnswer(true, u"<Kordex", astrTitles, strError));
    EXPECT_EQ(strError, u"Failed to connect to Kordex server or parse return XML.");
    EXPECT_FALSE(ReadKordexTracksAnswer(true, u"<Kordex version=\"1.0\"><Media/></Kordex>", astrTitles, strError));
    EXPECT_EQ(strError, u"No tracks found for this title.");
}

} // namespace kordex_test
