// E-mail of files through a stand-in `xdg-email` on PATH that records its arguments: the
// attachments exactly, a subject with "%d" as typed, the names in the default subject, a zip
// that holds every file, the estimate in 64 bits, and a missing mail program that tells the
// user how to send by hand and removes the copies made for the message.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "system/folders/Folders.h"
#include "tools/library/LibraryToolTestSupport.h"
#include "tools/sharing/transfer/EmailJob.h"

namespace {

namespace fs = std::filesystem;

// Puts a shell script named xdg-email first on PATH. It writes each argument followed by a zero
// byte, which no argument can contain, so spaces, semicolons and line breaks come back unchanged.
class EmailJobTest : public CLibraryToolTest {
protected:
    void SetUp() override
    {
        CLibraryToolTest::SetUp();
        const char* pszPath = std::getenv("PATH");
        m_strOldPath = pszPath ? pszPath : "";
        fs::create_directories(Bin());
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before it can be started.
        std::ofstream(Bin() / "xdg-email") << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << Recorded().string() << "'\n";
        // Without the execute permission the search along PATH would not start the script.
        fs::permissions(Bin() / "xdg-email", fs::perms::owner_all);
        setenv("PATH", (Bin().string() + ":" + m_strOldPath).c_str(), 1);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so a changed PATH would reach the tests
        // that follow.
        setenv("PATH", m_strOldPath.c_str(), 1);
        CLibraryToolTest::TearDown();
    }

    fs::path Bin() const { return HomePath() / "bin"; }
    fs::path Recorded() const { return HomePath() / "xdg-email.args"; }

    // The arguments the mail program was started with.
    std::vector<std::string> RecordedArguments() const
    {
        // If the script never ran, there is no file, the text is empty and so is the list.
        std::ifstream in(Recorded(), std::ios::binary);
        const std::string strAll{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<std::string> aArguments;
        // Relies on the zero byte after every argument, the last included. For "--utf8", zero,
        // "--body", zero the ends are found at 6 and 13, and the next start of 14 equals the size
        // and ends the loop.
        for (size_t nStart = 0; nStart < strAll.size();) {
            const size_t nEnd = strAll.find('\0', nStart);
            aArguments.push_back(strAll.substr(nStart, nEnd - nStart));
            nStart = nEnd + 1;
        }
        return aArguments;
    }

    // Waits for the job to end and only then pumps, so that messages it posted are handled before
    // a test looks at the boxes or the recorded arguments.
    void Run(CEmailJob& job)
    {
        ASSERT_TRUE(job.IsPrepared());
        ASSERT_TRUE(job.Start());
        job.WaitForExit();
        PumpAll();
    }

    std::string m_strOldPath;
};

TEST_F(EmailJobTest, TheMailProgramGetsSubjectBodyAndEveryAttachmentAsArguments)
{
    CMediaInfoArray files = ImportSongs(2);
    // Only "%s" is replaced, by the file names. "%d" must reach the mail program as typed.
    CEmailJob job(files, u"Hello", u"100%d sure: %s", false, false);
    Run(job);
    const std::vector<std::string> aExpected = {"--utf8",
                                                "--subject",
                                                "100%d sure: Song 0.mp3; Song 1.mp3",
                                                "--body",
                                                "Hello",
                                                "--attach",
                                                (Music() / "Album" / "Song 0.mp3").string(),
                                                "--attach",
                                                (Music() / "Album" / "Song 1.mp3").string()};
    EXPECT_EQ(aExpected, RecordedArguments());
    EXPECT_TRUE(m_aBoxes.empty());

    // Never started: an empty body and subject are already replaced by the defaults when the job
    // is built.
    CEmailJob defaults(files, CWString(), CWString(), false, false);
    EXPECT_EQ(CWString(u"Emailing: Song 0.mp3; Song 1.mp3"), defaults.GetSubject());
    EXPECT_NE(-1, defaults.GetBody().Find(u"Your files are attached"));
}

TEST_F(EmailJobTest, AZipHoldsEveryFileAndIsTheOneAttachment)
{
    CMediaInfoArray files = ImportSongs(3);
    CEmailJob job(files, u"b", u"s", true, false);
    Run(job);
    const std::vector<std::string> aArguments = RecordedArguments();
    // "--utf8", "--subject", "s", "--body", "b", "--attach" and the archive make seven, so the
    // archive is at index 6.
    ASSERT_EQ(7U, aArguments.size());
    const fs::path archive = aArguments[6];
    // Appending an empty name adds a trailing separator, without which the path would not equal
    // the temporary folder's.
    EXPECT_EQ(fs::path(GetTempFolder().ToUtf8()), archive.parent_path() / "");
    EXPECT_EQ(0U, archive.filename().string().rfind("Email", 0));
    std::ifstream in(archive, std::ios::binary);
    const std::string strZip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A zip with entries starts with "PK". It keeps the entry names uncompressed, so a plain
    // search finds them.
    ASSERT_EQ(0U, strZip.rfind("PK", 0));
    for (int n = 0; n < 3; ++n)
        EXPECT_NE(std::string::npos, strZip.find("Song " + std::to_string(n) + ".mp3")) << n;
}

TEST_F(EmailJobTest, WithoutAMailProgramTheUserIsToldHowAndTheCopiesGo)
{
    CMediaInfoArray files = ImportSongs(2);
    setenv("PATH", (HomePath() / "empty").string().c_str(), 1);
    CEmailJob job(files, u"b", u"s", true, false);
    // The archive is made by the constructor, so it exists before the job starts.
    const fs::path archive = job.GetAttachments().at(0).ToUtf8();
    EXPECT_TRUE(fs::exists(archive));
    // Start still succeeds without a mail program. The failure shows only afterwards, as the
    // message box.
    Run(job);
    ASSERT_EQ(1U, m_aBoxes.size());
    const std::string strText = CWString(m_aBoxes[0].strText.c_str()).ToUtf8();
    EXPECT_EQ(0U, strText.rfind("Failed to email items.", 0));
    EXPECT_NE(std::string::npos, strText.find("by hand"));
    // The text names the user's own file, not the archive, which is gone by then.
    EXPECT_NE(std::string::npos, strText.find((Music() / "Album" / "Song 1.mp3").string()));
    EXPECT_FALSE(fs::exists(archive)) << "the zip made for the message is removed";
}

TEST_F(EmailJobTest, NoFilesIsRefusedAndTheEstimateHasSixtyFourBits)
{
    CMediaInfoArray none(m_spCore->GetDatabase());
    // The refusal and its message come from the constructor, so the job must not be started.
    CEmailJob job(none, CWString(), CWString(), false, false);
    EXPECT_FALSE(job.IsPrepared());
    ASSERT_EQ(1U, m_aBoxes.size());
    EXPECT_EQ(u"Please select the files you want to email.", m_aBoxes[0].strText);
    // The estimate is a fifth of the pixel count: 12,000,000 pixels give 2,400,000.
    EXPECT_EQ(2400000, EstimateResizedSize(4000, 3000));
    // The result would fit in 32 bits, but the 10,000,000,000 pixels it is computed from would
    // not.
    EXPECT_EQ(int64_t{2000000000}, EstimateResizedSize(100000, 100000));
}

} // namespace

namespace {

// The logs of Help > "Debug Logging..." go as they are: no library record is made for them,
// and a log that is missing or empty is left out.
TEST_F(EmailJobTest, PlainFilesAreAttachedWithoutBecomingLibraryRecords)
{
    (void)ImportSongs(1);
    // Counted after the import, so the comparison at the end sees only what the job adds.
    const int nRecords = FileMap()->GetCount();
    const fs::path log = HomePath() / "Log.txt";
    std::ofstream(log) << "Starting logging\n";
    std::ofstream(HomePath() / "Empty.txt");
    // One file with content, one empty and one that doesn't exist. Only the first may show up in
    // the attachments and in the default subject.
    CEmailJob job({CWString::FromUtf8(log.string()), CWString::FromUtf8((HomePath() / "Empty.txt").string()),
                   CWString::FromUtf8((HomePath() / "Previous Log.txt").string())},
                  u"System Information:", CWString());
    Run(job);
    const std::vector<std::string> aExpected = {
        "--utf8", "--subject", "Emailing: Log.txt", "--body", "System Information:", "--attach", log.string()};
    EXPECT_EQ(aExpected, RecordedArguments());
    EXPECT_EQ(nRecords, FileMap()->GetCount());
}

} // namespace
