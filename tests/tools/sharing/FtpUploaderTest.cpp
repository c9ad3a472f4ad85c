// The FTP uploader against the loopback FTP server: progress texts at their byte points, a
// replaced remote file, an empty file, the login, and a failed transfer that keeps the old file.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FtpTestServer.h"
#include "support/HalvoraTest.h"
#include "system/net/FtpConnection.h"
#include "tools/sharing/transfer/FtpUploader.h"

namespace {

namespace fs = std::filesystem;

// Runs one uploader against one loopback server and collects the status text at each callback, so
// a test can check both the texts and their order. A test calls Connect itself, as some need to
// see what happens before it.
class FtpUploaderTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The lambda captures nothing and gets the fixture through m_pUserData. The text is read
        // inside the callback because the next step replaces it.
        m_uploader.m_pfnCallback = [](int, void* pUser) {
            auto* pThis = static_cast<FtpUploaderTest*>(pUser);
            pThis->m_aStatus.push_back(pThis->m_uploader.GetStatusText().ToUtf8());
        };
        m_uploader.m_pUserData = this;
    }
    CWString Local(const std::string& strName, const std::string& strContent)
    {
        const fs::path path = HomePath() / strName;
        std::ofstream(path, std::ios::binary) << strContent;
        return CWString::FromUtf8(path.string());
    }
    bool Connect() { return m_uploader.Connect(u"127.0.0.1", CWString(), CWString(), m_server.GetPort()) == 1; }
    int CountProgressTexts() const
    {
        // With the position 0, rfind only matches at the start, so "Opening..." and "Upload
        // Complete" are not counted.
        int nCount = 0;
        for (const std::string& str : m_aStatus)
            nCount += str.rfind("Uploading (", 0) == 0 ? 1 : 0;
        return nCount;
    }

    // Declared before the uploader, so it is destroyed after it and the uploader never outlives
    // its server.
    CFtpTestServer m_server;
    CFtpUploader m_uploader;
    std::vector<std::string> m_aStatus;
};

TEST_F(FtpUploaderTest, ProgressTextsComeAfterEachWhole16KilobytesAndTheFileArrivesWhole)
{
    struct SCase {
        size_t nSize;
        int nTexts;
    };
    // A text comes after a whole block of 16384 bytes only when more bytes follow. So 16384 gives
    // none and 16385 gives one; 49152 is three blocks but gives two, and one byte more gives the
    // third.
    const SCase kCases[] = {{0, 0}, {16384, 0}, {16385, 1}, {3 * 16384, 2}, {3 * 16384 + 1, 3}};
    ASSERT_TRUE(Connect());
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nSize);
        // Texts of the case before would otherwise be counted again and spoil the check of the
        // first one.
        m_aStatus.clear();
        std::string strContent(c.nSize, '\0');
        // The factor 7 is odd, so each run of 256 bytes holds every byte value, zeros and line
        // breaks included. A transfer that changed line ends would show.
        for (size_t i = 0; i < c.nSize; ++i)
            strContent[i] = static_cast<char>(i * 7 + 3);
        const std::string strName = "file" + std::to_string(c.nSize) + ".bin";
        EXPECT_EQ(1, m_uploader.PutFile(Local(strName, strContent), CWString()));
        EXPECT_EQ(c.nTexts, CountProgressTexts());
        ASSERT_FALSE(m_aStatus.empty());
        EXPECT_EQ("Opening...", m_aStatus.front());
        EXPECT_EQ("Upload Complete", m_aStatus.back());
        // A missing file would read as an empty string here, so for the size 0 it is the count
        // after the loop that proves the file arrived.
        EXPECT_EQ(strContent, m_server.GetFiles()["/" + strName]);
    }
    EXPECT_EQ(5U, m_server.GetFiles().size()) << "no temporary file is left";
}

TEST_F(FtpUploaderTest, AFailedTransferKeepsTheOldRemoteFileAndIsNotComplete)
{
    m_server.AddFile("/photo.jpg", "old picture");
    m_server.AddFile("/other.jpg", "old other");
    ASSERT_TRUE(Connect());
    // An empty remote name means the local file's own name is used; the failing upload below gives
    // a different one.
    EXPECT_EQ(1, m_uploader.PutFile(Local("other.jpg", "new other"), CWString()));
    EXPECT_EQ("new other", m_server.GetFiles()["/other.jpg"]) << "an existing file is replaced";
    // The failure is set on the temporary name, not on "/photo.jpg": the bytes go there first, so
    // a broken transfer never touches the old picture.
    m_server.FailStore("/" + MakeFtpTemporaryName(u"photo.jpg").ToUtf8());
    EXPECT_EQ(0, m_uploader.PutFile(Local("new.jpg", std::string(100000, 'x')), u"photo.jpg"));
    EXPECT_EQ("old picture", m_server.GetFiles()["/photo.jpg"]);
    EXPECT_NE("Upload Complete", m_uploader.GetStatusText().ToUtf8());
}

TEST_F(FtpUploaderTest, ConnectingTakesTheHostWithoutItsSchemeOnceAndLogsInAsGiven)
{
    CFtpUploader idle;
    EXPECT_EQ(0, idle.PutFile(Local("a.txt", "a"), CWString())) << "nothing before a connection";
    m_server.SetLogin("me", "secret word");
    // A refused login leaves the uploader free to try again, which the next line relies on.
    EXPECT_EQ(0, m_uploader.Connect(u"FTP://127.0.0.1", u"me", u"wrong", m_server.GetPort()));
    EXPECT_EQ(1, m_uploader.Connect(u"FTP://127.0.0.1", u"me", u"secret word", m_server.GetPort()));
    EXPECT_EQ("Connecting to 127.0.0.1", m_aStatus.back());
    // The uploader is already connected, so even a correct second call is turned down.
    EXPECT_EQ(0, m_uploader.Connect(u"127.0.0.1", u"me", u"secret word", m_server.GetPort()));
    const std::vector<std::string> aCommands = m_server.GetCommands();
    EXPECT_NE(std::find(aCommands.begin(), aCommands.end(), "USER me"), aCommands.end());

    CFtpTestServer anonymous;
    CFtpConnection connection;
    // An empty login is sent as the user "anonymous", and it is the first command the server sees.
    ASSERT_TRUE(connection.Open(u"127.0.0.1", anonymous.GetPort(), CWString(), CWString()));
    EXPECT_EQ("USER anonymous", anonymous.GetCommands().at(0));
    EXPECT_FALSE(connection.ChangeDirectory(u"x\r\nDELE y")) << "a line break never starts another command";
}

} // namespace
