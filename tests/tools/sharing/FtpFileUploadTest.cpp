// "Web or FTP Server...": names made unique per upload, the address split into host and
// folder, the five remembered servers, and a transfer of files with one name from two folders
// into a server folder made on the way.

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "support/FtpTestServer.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "tools/import/ImportTestSupport.h"
#include "tools/sharing/transfer/FtpFileUpload.h"

namespace {

namespace fs = std::filesystem;

// Opens the preferences key, which the remembered servers are written to, and answers each message
// box with its default while keeping its text. The transfer tests read the outcome shown to the
// user from m_aBoxes.
class FtpFileUploadTest : public CImportTest {
protected:
    void SetUp() override
    {
        CImportTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            return DefaultMessageBoxAnswer(request);
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it is taken out before the fixture goes away.
        SetMessageBoxResponder(nullptr);
        ClosePreferencesKey();
        CImportTest::TearDown();
    }
    std::vector<std::string> m_aBoxes;
};

TEST_F(FtpFileUploadTest, ACollidingNameGetsANumberBeforeItsExtension)
{
    // The same string goes into each call and carries the names already taken; without it the
    // second "a.mp3" could not be told from the first.
    CWString strUsed = u"*";
    // "notes" has no extension, so its number goes at the end. "A.mp3" keeps its name after three
    // "a.mp3", as the comparison minds case.
    const char16_t* kNames[] = {u"a.mp3", u"a.mp3", u"a.mp3", u"notes", u"notes", u"A.mp3"};
    const char16_t* kExpected[] = {u"a.mp3", u"a_1.mp3", u"a_2.mp3", u"notes", u"notes_1", u"A.mp3"};
    for (size_t i = 0; i < std::size(kNames); ++i)
        EXPECT_EQ(CWString(kExpected[i]), CFtpUploadJob::MakeRemoteName(kNames[i], strUsed)) << i;
}

TEST_F(FtpFileUploadTest, TheAddressSplitsAndTheServersAreRememberedFiveDeep)
{
    struct SCase {
        const char16_t* pszAddress;
        const char16_t* pszPath;
        const char16_t* pszHost;
        const char16_t* pszFolder;
    };
    // A folder in the address goes in front of the path, and slashes around the path are dropped:
    // "/photos//" after "/web" gives "web/photos". The "localhost/web" row is not split: the host
    // stays whole and the folder is the path alone.
    const SCase kCases[] = {
        {u"ftp.example.com/web", u"photos", u"ftp.example.com", u"web/photos"},
        {u"ftp.example.com/web", u"/photos//", u"ftp.example.com", u"web/photos"},
        {u"localhost/web", u"photos", u"localhost/web", u"photos"},
        {u"ftp.example.com", u"", u"ftp.example.com", u""},
    };
    for (const SCase& c : kCases) {
        CFtpUploadJob job;
        job.m_strHost = c.pszAddress;
        job.m_strPath = c.pszPath;
        job.SplitAddress();
        EXPECT_EQ(CWString(c.pszHost), job.m_strHost) << CWString(c.pszAddress).ToUtf8();
        EXPECT_EQ(CWString(c.pszFolder), job.m_strRemoteFolder) << CWString(c.pszAddress).ToUtf8();
    }
    // Seven saves, with two.example among them twice. After five the order is five, four, three,
    // two, one; the second two.example moves to the front instead of being added, and six.example
    // then pushes one.example out.
    for (const char16_t* pszHost : {u"one.example", u"two.example", u"three.example", u"four.example", u"five.example",
                                    u"two.example", u"six.example"}) {
        // A fresh job each round has to read back what the job before it saved.
        CFtpUploadJob job;
        job.ReadStoredServers(nullptr);
        job.m_strHost = pszHost;
        job.m_strLogin = u"me";
        job.SaveServerList();
    }
    CFtpUploadJob read;
    read.ReadStoredServers(nullptr);
    const std::array<CWString, kFtpStoredServers> aExpected = {u"six.example", u"two.example", u"five.example",
                                                               u"four.example", u"three.example"};
    EXPECT_EQ(aExpected, read.m_astrHosts) << "the latest first, none twice, the oldest dropped";
    EXPECT_EQ(CWString(u"me"), read.m_astrLogins[0]);
    // The login is remembered, but no password turns up under the first server's index.
    EXPECT_TRUE(g_PreferencesKey.ReadString(u"FtpPassword0").IsEmpty());
}

TEST_F(FtpFileUploadTest, FilesOfOneNameArriveSideBySideInTheServerFolder)
{
    // Different titles make the two files differ in their bytes, so the check below can tell which
    // of them got the plain name.
    Write(HomePath() / "Music" / "a" / "song.mp3", Mp3("First"));
    Write(HomePath() / "Music" / "b" / "song.mp3", Mp3("Second"));
    ImportAndWait(Paths({HomePath() / "Music"}));
    CMediaInfoArray files(m_spCore->GetDatabase());
    // The order matters: the file from "a" is appended first and keeps "song.mp3", the one from
    // "b" becomes "song_1.mp3".
    for (const char* pszFolder : {"a", "b"})
        files.Append(Find(HomePath() / "Music" / pszFolder / "song.mp3")->GetKey());

    CFtpTestServer server;
    CFtpUploadJob job;
    job.m_strHost = u"127.0.0.1";
    // The server starts without this folder, so the transfer has to make both levels.
    job.m_strPath = u"music/new";
    job.m_strPort = CWString::FormatNew(u"%d", server.GetPort());
    job.m_bAnonymous = 1;
    // Stops the test on failure, since the at() below would throw for a file that never arrived.
    ASSERT_EQ(1, job.Transfer(files));
    const std::map<std::string, std::string> mapFiles = server.GetFiles();
    std::ifstream first(HomePath() / "Music" / "a" / "song.mp3", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), mapFiles.at("/music/new/song.mp3"));
    EXPECT_EQ(1U, mapFiles.count("/music/new/song_1.mp3"));
    ASSERT_FALSE(m_aBoxes.empty());
    EXPECT_EQ("2 of 2 files transferred", m_aBoxes.back());

    // Nothing is expected to listen on port 1, so the connection fails before any file is sent.
    // The result 0 and the last box's text are what tell this from a finished transfer.
    CFtpUploadJob unreachable;
    unreachable.m_strHost = u"127.0.0.1";
    unreachable.m_strPort = u"1";
    EXPECT_EQ(0, unreachable.Transfer(files)) << "the dialog comes again";
    EXPECT_EQ("Unable to connect to host", m_aBoxes.back());
}

} // namespace
