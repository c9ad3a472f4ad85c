// The built program, headless, with no printer but "Print to PDF": on the Audio view of a
// library of three generated tracks the user chooses File > "Print List...", the preview shows
// "Page 1 of 1", Print saves the list where the user picks, one page of PDF.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

// Used both for writing the library and for the file count expected in the log, so the two stay in
// step.
constexpr int kPrintTracks = 3;
constexpr int kPrintListCommand = 33001;
// The preview (800 x 600, centred on the main window of the 1920 x 1080 headless desktop): its
// "Print" button in the bar at the bottom.
constexpr int kPrintButtonX = 1226;
// Both are desktop coordinates, so a change to the preview's size, its layout or the main window's
// place moves the button away from them.
constexpr int kPrintButtonY = 795;
constexpr auto kPrintSettling = std::chrono::milliseconds(400);

class PrintListProcessTest : public CHalvoraTest {
protected:
    // Builds the library on disk through the library classes and saves it before the program
    // starts, so the program finds the tracks when it loads.
    void WriteLibrary()
    {
        HVDB library(u"Library", CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
        ASSERT_TRUE(library.Load());
        CFieldArray* pFields = library.GetFieldArray();
        CLibraryField* pMediaType = pFields->FindField(u"Media Type");
        CLibraryField* pName = pFields->FindField(u"Name");
        CLibraryField* pFilename = pFields->FindField(u"Filename");
        ASSERT_TRUE(pMediaType && pName && pFilename);
        {
            // The lock covers the creation of the records and is released at the end of this
            // block, before Save is called.
            CScopedLock lock(library.GetLock());
            for (int i = 0; i < kPrintTracks; ++i) {
                CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
                pFile->SetFieldValue(pMediaType, u"Audio", false);
                pFile->SetFieldValue(pName, CWString::FormatNew(u"Printed Track %d", i), false);
                pFile->SetFieldValue(pFilename, CWString::FormatNew(u"/generated/printed%d.mp3", i), false);
            }
        }
        ASSERT_TRUE(library.Save(false, true));
    }
    // Sends lines to the program, then waits a fixed time, because writing them does not tell when
    // the program has acted on them. The result says just that they were written.
    static bool Input(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kPrintSettling);
        return bWritten;
    }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
};

TEST_F(PrintListProcessTest, TheAudioViewsListPrintsToAOnePagePdf)
{
    WriteLibrary();
    const fs::path input = HomePath() / "desktop-input";
    // The pipe must exist before the program starts, as its path is handed over in the
    // environment.
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "start.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const fs::path log = HomePath() / "data" / "Log.txt";
    const fs::path pdf = HomePath() / "printed list.pdf";
    const std::string strListed = "CFileViewListCtrl::ReloadFiles\t" + std::to_string(kPrintTracks) + " files";
    bool bShown = false;
    // Failures are gathered in flags from here on. An ASSERT would leave the test at once and skip
    // EndProgram, and the program would go on running.
    if (WaitForScreenshot(start.screenshot)) {
        const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
        // Start, Playing Now, then Audio: its row first, the others only when the layout moved it.
        for (const int nRow : {2, 3, 1, 0, 4}) {
            // The mark is taken before the click, so log lines from an earlier view cannot satisfy
            // the wait. With row 2 the click lands at top + 10 + 34.
            const size_t nMark = ProgramLogMark();
            if (Input(input, Click(rcTree.left + 30, rcTree.top + 10 + nRow * 17)) &&
                WaitUntil(
                    [&] { return ReadTextFileFrom(log, nMark).find("View info name: Audio") != std::string::npos; },
                    std::chrono::seconds(5))) {
                // Once the Audio view is named in the log, the search for its row is over, whether
                // or not the expected file count follows.
                bShown = WaitForProgramLogAfter(nMark, strListed);
                break;
            }
        }
    }
    bool bPrinted = false;
    if (bShown) {
        const size_t nMark = ProgramLogMark();
        const fs::path preview = HomePath() / "preview.png";
        // The path is sent ahead of the command so that it is ready when Print asks where to save.
        // The chain stops at the first failure, and the snapshot proves the preview is up before
        // its button is clicked.
        bPrinted = Input(input, "choose " + pdf.string() + '\n') &&
                   Input(input, "command " + std::to_string(kPrintListCommand) + '\n') &&
                   Input(input, "snapshot " + preview.string() + '\n') && WaitForScreenshot(preview) &&
                   Input(input, Click(kPrintButtonX, kPrintButtonY)) &&
                   WaitForProgramLogAfter(nMark, "1 pages on Print to PDF: 1");
    }
    // Ended before the assertions, so a failed one leaves no process behind.
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "no click on the tree showed the Audio view with its " << kPrintTracks << " tracks";
    ASSERT_TRUE(bPrinted) << "the preview's Print did not save the list as a PDF";
    std::ifstream file(pdf, std::ios::binary);
    const std::string strPdf{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(0u, strPdf.rfind("%PDF-", 0));
    size_t nPages = 0;
    // The page tree's "/Type /Pages" matches the search as well and is left out by comparing one
    // more character.
    for (size_t nAt = strPdf.find("/Type /Page"); nAt != std::string::npos; nAt = strPdf.find("/Type /Page", nAt + 1))
        nPages += strPdf.compare(nAt, 12, "/Type /Pages") == 0 ? 0 : 1;
    EXPECT_EQ(1u, nPages);
}

} // namespace
