// The Web Gallery Creator's values (FTP host and folder, web address), its output folder (made,
// used, erased only when it is ours, refused when it is not) and the publishing job's upload
// of a folder tree: missing levels made, nested folders recreated, a failure deep inside
// reported.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "support/FtpTestServer.h"
#include "support/HalvoraTest.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "tools/sharing/gallery/HTMLGalleryDlg.h"
#include "tools/sharing/gallery/HTMLGalleryJob.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the user at message boxes: the responder notes each text in m_aBoxes and answers
// with m_nAnswer. A test therefore steers the dialog by setting m_nAnswer before a call and counts
// the questions afterwards.
class HTMLGalleryJobTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        // The default answer is taken first and just its result replaced, so its other fields stay
        // as the program would have them. The lambda holds this, which is why TearDown removes the
        // responder before the fixture goes.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            SMessageBoxAnswer answer = DefaultMessageBoxAnswer(request);
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    static void Touch(const fs::path& path, const std::string& strContent = "x")
    {
        // An ofstream makes no folders: without this step the open would fail and the file would
        // silently be missing.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << strContent;
    }

    CMediaInfoArray m_files;
    std::vector<std::string> m_aBoxes;
    // Read when a box opens, not when the responder is set, so a test may change it between two
    // calls.
    int m_nAnswer = IDOK;
};

TEST_F(HTMLGalleryJobTest, TheFtpPathSplitsIntoHostAndFolderAndWebAddressesKeepTheirScheme)
{
    struct SCase {
        const char16_t* pszPath;
        const char16_t* pszHost;
        const char16_t* pszFolder;
    };
    // The scheme may be in capitals, shortened to its two slashes or absent. In the fourth row the
    // slashes in front are dropped, the first backslash ends the host and the second becomes a
    // slash: host.example and a/b. A scheme with nothing behind it gives two empty strings.
    const SCase kCases[] = {
        {u"ftp://host.example/gallery/2024", u"host.example", u"gallery/2024"},
        {u"FTP://host.example/g", u"host.example", u"g"},
        {u"host.example", u"host.example", u""},
        {u"//host.example\\a\\b", u"host.example", u"a/b"},
        {u"ftp://", u"", u""},
    };
    CHTMLGalleryDlg dialog(&m_files);
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszPath).ToUtf8());
        dialog.m_strFtpPath = c.pszPath;
        EXPECT_EQ(CWString(c.pszHost), dialog.GetFtpHost());
        EXPECT_EQ(CWString(c.pszFolder), dialog.GetFtpFolder());
    }
    const std::pair<const char16_t*, const char16_t*> kUrls[] = {
        {u"www.example.com/g", u"http://www.example.com/g"},
        {u"HTTP://www.example.com", u"HTTP://www.example.com"},
        {u"https://secure.example/g", u"https://secure.example/g"},
    };
    for (const auto& [pszUrl, pszExpected] : kUrls) {
        dialog.m_strWebUrl = pszUrl;
        EXPECT_EQ(CWString(pszExpected), dialog.GetWebUrl());
    }
    // The stored folder is set on purpose: with the choice off it has to be ignored in favour of
    // WebGallery/ under the temporary folder.
    dialog.m_bUseCustomFolder = 0;
    dialog.m_strOutputFolder = u"/somewhere/else";
    EXPECT_EQ(GetTempFolder() + u"WebGallery/", dialog.GetOutputFolder()) << "without the local choice";
}

TEST_F(HTMLGalleryJobTest, OnlyAFolderOfOursIsErasedAndTheQuestionIsAskedEveryTime)
{
    CHTMLGalleryDlg dialog(&m_files);
    dialog.m_bUseCustomFolder = 1;
    const fs::path folder = HomePath() / "gallery";
    dialog.m_strOutputFolder = CWString::FromUtf8(folder.string());

    // The first call also leaves the marker file in the new folder. That marker is what sets this
    // folder apart from "letters" below, which has contents but no marker and is refused.
    EXPECT_EQ(1, dialog.PrepareOutputFolder()) << "a missing folder is made";
    EXPECT_TRUE(fs::exists(folder / ".halvora-gallery"));
    // The folder now holds the marker and Thumbs.db. Neither counts as contents, so the call
    // succeeds and no question appears.
    Touch(folder / "Thumbs.db");
    EXPECT_EQ(1, dialog.PrepareOutputFolder()) << "Thumbs.db alone counts as empty";
    EXPECT_TRUE(m_aBoxes.empty());

    // One real file is enough to bring up the question. Cancel gives 0 and leaves the file, OK
    // gives 1 and erases it.
    Touch(folder / "index.html");
    m_nAnswer = IDCANCEL;
    EXPECT_EQ(0, dialog.PrepareOutputFolder());
    EXPECT_TRUE(fs::exists(folder / "index.html")) << "Cancel keeps the folder";
    m_nAnswer = IDOK;
    EXPECT_EQ(1, dialog.PrepareOutputFolder());
    EXPECT_FALSE(fs::exists(folder / "index.html"));
    // No box had appeared before index.html was written, so the two are the cancelled question and
    // the confirmed one.
    EXPECT_EQ(2U, m_aBoxes.size()) << "the answer is never kept";
    // A find result of 0 means the text begins this way. The folder is shown with a slash at its
    // end although it was set without one.
    EXPECT_EQ(0U, m_aBoxes.back().find("Directory " + folder.string() + "/ exists."));

    const fs::path foreign = HomePath() / "letters";
    Touch(foreign / "letter.txt");
    dialog.m_strOutputFolder = CWString::FromUtf8(foreign.string());
    EXPECT_EQ(0, dialog.PrepareOutputFolder());
    EXPECT_TRUE(fs::exists(foreign / "letter.txt")) << "a folder we did not make is never erased";
    // The root and the home itself are refused as well, even with m_nAnswer still at OK.
    for (const CWString& strProtected : {CWString(u"/"), CWString::FromUtf8(HomePath().string())}) {
        dialog.m_strOutputFolder = strProtected;
        EXPECT_EQ(0, dialog.PrepareOutputFolder());
    }

    const fs::path temporary = fs::path(GetTempFolder().ToUtf8()) / "WebGallery";
    Touch(temporary / "old.html");
    dialog.m_bUseCustomFolder = 0;
    // The refusals above may have shown boxes of their own, so the count is taken afresh here and
    // compared after the call.
    const size_t nBoxes = m_aBoxes.size();
    EXPECT_EQ(1, dialog.PrepareOutputFolder());
    EXPECT_FALSE(fs::exists(temporary / "old.html")) << "the temporary folder is erased without a question";
    EXPECT_EQ(nBoxes, m_aBoxes.size());
}

TEST_F(HTMLGalleryJobTest, TheFolderTreeGoesUpLevelByLevelAndAFailureInsideFailsTheUpload)
{
    CFtpTestServer server;
    const fs::path local = HomePath() / "site";
    // The files have different contents, so the map comparison below also catches a file stored
    // under another one's name.
    Touch(local / "index.html", "index");
    Touch(local / ".halvora-gallery", "");
    Touch(local / "style" / "gallery.css", "css");
    Touch(local / "style" / "fonts" / "a.woff", "font");
    Touch(local / "zeta" / "z.txt", "zed");
    const CWString strLocal = CWString::FromUtf8(local.string() + "/");
    const CWString strPort = CWString::FormatNew(u"%d", server.GetPort());

    CHTMLGalleryJob job(m_files, CWString());
    // The server picks its own port, which goes in as text; the local folder is passed with its
    // closing slash.
    ASSERT_EQ(1, job.UploadGallery(u"127.0.0.1", u"pub/2024", CWString(), CWString(), 1, strPort, strLocal));
    const std::map<std::string, std::string> mapFiles = server.GetFiles();
    // The maps are compared whole, so a file too many, such as the marker, fails the test just as
    // a missing one does.
    const std::map<std::string, std::string> mapExpected = {{"/pub/2024/index.html", "index"},
                                                            {"/pub/2024/style/gallery.css", "css"},
                                                            {"/pub/2024/style/fonts/a.woff", "font"},
                                                            {"/pub/2024/zeta/z.txt", "zed"}};
    EXPECT_EQ(mapExpected, mapFiles) << "our marker stays at home";
    const std::vector<std::string> aCommands = server.GetCommands();
    // The target pub/2024 is made with one command per level, each naming a single folder, and not
    // with the whole path at once.
    EXPECT_NE(std::find(aCommands.begin(), aCommands.end(), "MKD pub"), aCommands.end());
    EXPECT_NE(std::find(aCommands.begin(), aCommands.end(), "MKD 2024"), aCommands.end());

    // Again with a file that fails inside a sub-folder: its siblings still go, the whole fails.
    CFtpTestServer failing;
    // The name ends in .part because a file is first stored under that name; the map above shows
    // it finally without the suffix. The remote folder is empty this time, so the paths start at
    // the root.
    failing.FailStore("/style/fonts/" + std::string("a.woff.part"));
    CHTMLGalleryJob again(m_files, CWString());
    EXPECT_EQ(0, again.UploadGallery(u"127.0.0.1", CWString(), CWString(), CWString(), 1,
                                     CWString::FormatNew(u"%d", failing.GetPort()), strLocal));
    EXPECT_EQ(1U, failing.GetFiles().count("/zeta/z.txt")) << "a later sibling folder still goes up";

    CHTMLGalleryJob refused(m_files, CWString());
    EXPECT_EQ(0, refused.UploadGallery(u"127.0.0.1", u"x", CWString(), CWString(), 1, u"1", strLocal))
        << "no server there";
}

} // namespace
