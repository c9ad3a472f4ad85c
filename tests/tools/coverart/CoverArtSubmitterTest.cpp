// The cover-art submission against a loopback Kordex server: the size limits of an automatic
// run, the upload of a picture the server lacks with the two halves of its checksum, the
// metadata after an "already there" answer, and what counts as failed or not submittable.

#include "tools/coverart/CoverArtSubmitter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "core/Crc64.h"
#include "support/TagFixtures.h"
#include "tools/coverart/CoverArtFiles.h"
#include "tools/coverart/CoverArtTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Points the program's server setting at the loopback server and answers each script from a table.
// A test fills the table with Answer, runs a submitter on library songs, then compares its
// counters with the requests the server recorded.
class CoverArtSubmitterTest : public CCoverArtTest {
protected:
    void SetUp() override
    {
        CCoverArtTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        // The answer is looked up when the request comes in, so a test can change it between runs.
        // A path without an entry returns false, which leaves the request unanswered by this
        // handler.
        m_server.SetHandler([this](const CHttpTestServer::SRequest& request, std::string& strBody) {
            // Requests can arrive while the test's own thread is calling Answer, so both sides
            // take this lock around the map.
            std::lock_guard lock(m_answerLock);
            const auto it = m_mapAnswers.find(request.strPath);
            if (it == m_mapAnswers.end())
                return false;
            strBody = it->second;
            return true;
        });
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kKordexSettingsKey, kSettingsCreate));
        // The address is stored without a script path; the scripts are expected below /cgi-bin/,
        // where Answer files them.
        ASSERT_TRUE(key.WriteString(kKordexServerSetting, CWString::FromUtf8(m_server.Url(""))));
    }
    // Sets the body for one script and replaces an earlier one, which lets the table tests reuse
    // the same server for every row.
    void Answer(const std::string& strScript, const std::string& strBody)
    {
        std::lock_guard lock(m_answerLock);
        m_mapAnswers["/cgi-bin/" + strScript] = strBody;
    }
    // The server lacks the picture, takes it and its album's names.
    void AnswerAsForAPictureItLacks()
    {
        Answer("CoverArtExists.cgi", "no");
        Answer("CoverArtSubmitFile.cgi", "ok");
        Answer("CoverArtSubmitMetadata.cgi", "SUCCESS");
    }
    // A song of its own album whose picture is the file of these bytes.
    CMediaFile* AddSongWithPicture(const std::string& strName, const std::string& strBytes, const char* pszType = "jpg")
    {
        CMediaFile* pFile = AddSong(strName, u"Ånder Band", CWString::FromUtf8("Album " + strName));
        const fs::path picture = HomePath() / "covers" / (strName + "." + pszType);
        fs::create_directories(picture.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the picture is
        // complete on disk before the song refers to it.
        std::ofstream(picture, std::ios::binary) << strBytes;
        pFile->SetString(kFieldImageFile, Utf(picture), false);
        return pFile;
    }
    // The requests in order of arrival, as method and script name: a GET of
    // /cgi-bin/CoverArtExists.cgi becomes "GET CoverArtExists.cgi".
    std::vector<std::string> Scripts()
    {
        std::vector<std::string> aScripts;
        for (const auto& request : m_server.GetRequests())
            aScripts.push_back(request.strMethod + " " + request.strPath.substr(request.strPath.rfind('/') + 1));
        return aScripts;
    }
    // The 64-bit checksum goes out as two decimal numbers, upper 32 bits first. A checksum of
    // 0x0000000100000002 would give "High=1&Low=2".
    static std::string ChecksumQuery(const std::string& strBytes)
    {
        const uint64_t nCrc = CCrc64Table::Shared().Compute(strBytes.data(), strBytes.size());
        return "High=" + std::to_string(nCrc >> 32) + "&Low=" + std::to_string(nCrc & 0xFFFFFFFFu);
    }

    // Guards m_mapAnswers, which the server's handler reads and the test writes.
    std::mutex m_answerLock;
    std::map<std::string, std::string> m_mapAnswers;
};

TEST_F(CoverArtSubmitterTest, APictureTheServerLacksIsUploadedUnderItsChecksumAndItsAlbumNamed)
{
    const std::string strBytes = PictureBytes(300, 300);
    CMediaFile* pFile = AddSongWithPicture("one", strBytes);
    AnswerAsForAPictureItLacks();
    CMediaInfoArray files(Library());
    files.Append(pFile->GetKey());

    // The second argument makes this an automatic run; 300 x 300 pixels lie within its limits.
    CCoverArtSubmitter submitter(nullptr, true);
    submitter.SetFiles(files);
    submitter.SubmitAll();

    EXPECT_EQ((std::vector<std::string>{"GET CoverArtExists.cgi", "PUT CoverArtSubmitFile.cgi",
                                        "GET CoverArtSubmitMetadata.cgi"}),
              Scripts());
    const auto aRequests = m_server.GetRequests();
    ASSERT_EQ(3U, aRequests.size());
    // The recorded query starts with its question mark, which ChecksumQuery leaves out.
    EXPECT_EQ(ChecksumQuery(strBytes), aRequests[0].strQuery.substr(1));
    EXPECT_EQ(strBytes, aRequests[1].strBody);
    // The names are sent as UTF-8 with percent escapes in lower-case hex: the letter Å is the
    // bytes C3 85, and a space becomes %20 rather than a plus sign.
    EXPECT_EQ("?" + ChecksumQuery(strBytes) + "&Artist=%c3%85nder%20Band&Album=Album%20one", aRequests[2].strQuery);
    EXPECT_EQ(1, submitter.GetSubmitted());
    EXPECT_EQ(0, submitter.GetFailed());
}

// The picture was just put into the song: the tag saver still has it queued. The run waits for
// the file to hold it and sends that picture.
TEST_F(CoverArtSubmitterTest, APictureStillQueuedForTheSongsTagIsSentOnceTheFileHoldsIt)
{
    const std::string strBytes = PictureBytes(300, 300);
    CMediaFile* pFile = AddSong("queued", u"Ånder Band", u"Album queued");
    pFile->SetString(kFieldImageFile, kImageFileInternal, false);
    // Set before the run starts, so the submitter sees the song as queued from its first look at
    // it.
    pFile->AddStateFlags(kStateQueuedForTags);
    AnswerAsForAPictureItLacks();
    CMediaInfoArray files(Library());
    files.Append(pFile->GetKey());

    CCoverArtSubmitter submitter(nullptr, true);
    submitter.SetFiles(files);
    // SubmitAll blocks while the song is queued, so it needs its own thread. The lambda refers to
    // the local submitter, hence the join before the test ends.
    std::thread run([&] { submitter.SubmitAll(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // An EXPECT and not an ASSERT: returning here would destroy a thread that is still joinable,
    // which ends the whole program.
    EXPECT_EQ(0, m_server.GetRequestCount()) << "the file was read before its tag was written";
    // The body of an APIC frame: a text encoding byte of 0, the MIME type with its zero, picture
    // type 3 for the front cover, an empty description that is just its zero, then the picture.
    // The zeros are built as strings of length one because a "\0" literal would be taken as empty.
    const std::string strApic = std::string(1, '\0') + "image/jpeg" + std::string(1, '\0') + "\x03" +
                                std::string(1, '\0') + strBytes;
    // Replaces the three bytes AddSong wrote with a real tag and audio frames. This must be
    // finished before the flag is cleared, since clearing it is what lets the waiting run read the
    // file.
    std::ofstream(pFile->GetString(kFieldFilename).ToUtf8(), std::ios::binary)
        << Id3v23Tag(Id3v2Frame("APIC", strApic)) + MpegFrames(20);
    pFile->ClearStateFlags(kStateQueuedForTags);
    run.join();

    const auto aRequests = m_server.GetRequests();
    ASSERT_EQ(3U, aRequests.size());
    EXPECT_EQ(strBytes, aRequests[1].strBody);
    EXPECT_EQ(1, submitter.GetSubmitted());
}

TEST_F(CoverArtSubmitterTest, TheServersAnswersDecideTheCounters)
{
    // One row holds the three scripts' answers and what must follow. nRequests shows where the run
    // stopped: 1 after the question, 2 after a failed upload or when no upload was needed, 3 after
    // all steps.
    struct SCase {
        const char* pszExists;
        const char* pszUpload;
        const char* pszMetadata;
        int nAlreadyOnServer;
        int nSubmitted;
        int nFailed;
        size_t nRequests;
        const char* pszWhy;
    };
    // A picture that is already there counts twice, as already on the server and as submitted once
    // its metadata is accepted. "No" is handled like "yes", because just the lower-case "no" leads
    // to an upload.
    const SCase kCases[] = {
        {"yes", "", "success", 1, 1, 0, 2, "a picture already there still gets its metadata"},
        {"No", "", "success", 1, 1, 0, 2, "the server's \"no\" is case-sensitive"},
        {"", "", "success", 0, 0, 1, 1, "an empty answer tells nothing and counts as failed"},
        {"no", "Upload FAILED", "success", 0, 0, 1, 2, "a failed upload sends no metadata"},
        {"no", "ok", "error", 0, 0, 1, 3, "metadata without success"},
    };
    int nSong = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        Answer("CoverArtExists.cgi", c.pszExists);
        Answer("CoverArtSubmitFile.cgi", c.pszUpload);
        Answer("CoverArtSubmitMetadata.cgi", c.pszMetadata);
        CMediaInfoArray files(Library());
        // The library and the server live through all rows, so a fresh number gives each row a
        // song, picture file and album of its own.
        files.Append(AddSongWithPicture("song" + std::to_string(++nSong), PictureBytes(200, 150))->GetKey());
        // The server's count is never reset, so each row compares the difference.
        const int nBefore = m_server.GetRequestCount();
        CCoverArtSubmitter submitter(nullptr, true);
        submitter.SetFiles(files);
        submitter.SubmitAll();
        EXPECT_EQ(c.nAlreadyOnServer, submitter.GetAlreadyOnServer());
        EXPECT_EQ(c.nSubmitted, submitter.GetSubmitted());
        EXPECT_EQ(c.nFailed, submitter.GetFailed());
        EXPECT_EQ(c.nRequests, static_cast<size_t>(m_server.GetRequestCount() - nBefore));
    }
}

TEST_F(CoverArtSubmitterTest, AutomaticRunsKeepToTheLimitsAndOnlyJpegPicturesAreSent)
{
    Answer("CoverArtExists.cgi", "yes");
    Answer("CoverArtSubmitMetadata.cgi", "success");
    // A JPEG with padding after its end is still the same picture, only larger.
    const std::string strLarge = PictureBytes(300, 300) + std::string(600 * 1024, '\0');
    // A picture outside the limits is passed over: it raises neither nSubmitted nor
    // nNotSubmittable. The second counter is for pictures of the wrong type.
    struct SCase {
        std::string strBytes;
        const char* pszType;
        bool bAutomatic;
        int nSubmitted;
        int nNotSubmittable;
        const char* pszWhy;
    };
    // The 99 x 400 row shows that one short side is enough to rule a picture out, and 100 x 1250
    // that both bounds are inclusive. The extensions "jpeg" and "JPE" are taken as JPEG too,
    // whatever their case.
    const SCase kCases[] = {
        {PictureBytes(1300, 1300), "jpg", true, 0, 0, "1300 pixels is too large for an automatic run"},
        {PictureBytes(99, 400), "jpg", true, 0, 0, "99 pixels is too small"},
        {strLarge, "jpg", true, 0, 0, "a 600 KB file is too large for an automatic run"},
        {PictureBytes(100, 1250), "jpeg", true, 1, 0, "the limits themselves are allowed"},
        {PictureBytes(1300, 1300), "JPE", false, 1, 0, "a user's submission has no limits"},
        {PictureBytes(200, 200, true), "png", true, 0, 1, "a PNG picture is not submittable"},
    };
    int nSong = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        CMediaInfoArray files(Library());
        files.Append(AddSongWithPicture("limit" + std::to_string(++nSong), c.strBytes, c.pszType)->GetKey());
        const int nBefore = m_server.GetRequestCount();
        CCoverArtSubmitter submitter(nullptr, c.bAutomatic);
        submitter.SetFiles(files);
        submitter.SubmitAll();
        EXPECT_EQ(c.nSubmitted, submitter.GetSubmitted());
        EXPECT_EQ(c.nNotSubmittable, submitter.GetNotSubmittable());
        EXPECT_EQ(0, submitter.GetFailed());
        // The server says it has every picture, so a submission is two requests, the question and
        // the metadata. A picture that is passed over must not cause even the question.
        EXPECT_EQ(c.nSubmitted > 0 ? 2 : 0, m_server.GetRequestCount() - nBefore);
    }
}

TEST_F(CoverArtSubmitterTest, OneFilePerAlbumAndOnlyAudioIsListed)
{
    CMediaFile* pFirst = AddSong("a1", u"Band", u"Record");
    CMediaFile* pSecond = AddSong("a2", u"Band", u"Record");
    CMediaFile* pVideo = AddSong("v1", u"Band", u"Film");
    pVideo->SetString(kFieldMediaType, u"Video", false);
    CMediaFile* pOther = AddSong("b1", u"Band", u"Other");
    CMediaInfoArray files(Library());
    // The second song shares artist and album with the first and is dropped, as is the video. The
    // order of the rest is kept, so an album is represented by its first file.
    for (CMediaFile* pFile : {pFirst, pSecond, pVideo, pOther})
        files.Append(pFile->GetKey());
    CCoverArtSubmitter submitter(nullptr, false);
    submitter.SetFiles(files);
    // SubmitAll is not called: the list is already reduced by SetFiles. An ASSERT, because the
    // lines below index into it.
    ASSERT_EQ(2, submitter.GetTotal());
    EXPECT_EQ(pFirst->GetKey(), submitter.GetAlbums().GetKeyAt(0));
    EXPECT_EQ(pOther->GetKey(), submitter.GetAlbums().GetKeyAt(1));
}

} // namespace
