// The built program, headless, with the links bar of the view headers switched on and one link
// of the user's that opens in the external browser: on the Audio view of a library of three
// generated tracks the header's links bar offers it, and a click on it opens its search address
// for the shown files through the desktop's opener.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/ScopedLock.h"
#include "dialogs/links/LinkManager.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/files/TextFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLinksBarTracks = 3;
// The links bar sits at the right end of the header's top row.
constexpr int kLinksBarFromRight = 24;
constexpr int kLinksBarFromTop = 12;

// The test prepares everything on disk first, a library, a links file and an opener script. Only
// then does it start the program, which takes its input from a FIFO and is watched through its
// log, its screenshots and the script's output file.
class LinksBarProcessTest : public CHalvoraTest {
protected:
    fs::path LibraryFolder() const { return HomePath() / "data" / "Library"; }

    void WriteLibraryAndLinks()
    {
        HVDB library(u"Library", CWString::FromUtf8(LibraryFolder().string() + "/"));
        ASSERT_TRUE(library.Load());
        CFieldArray* pFields = library.GetFieldArray();
        CLibraryField* pMediaType = pFields->FindField(u"Media Type");
        CLibraryField* pName = pFields->FindField(u"Name");
        CLibraryField* pArtist = pFields->FindField(u"Artist");
        CLibraryField* pFilename = pFields->FindField(u"Filename");
        ASSERT_TRUE(pMediaType && pName && pArtist && pFilename);
        {
            CScopedLock lock(library.GetLock());
            for (int i = 0; i < kLinksBarTracks; ++i) {
                CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
                pFile->SetFieldValue(pMediaType, u"Audio", false);
                pFile->SetFieldValue(pName, CWString::FormatNew(u"Linked Track %d", i), false);
                pFile->SetFieldValue(pArtist, u"Harbour", false);
                pFile->SetFieldValue(pFilename, CWString::FormatNew(u"/generated/linked%d.mp3", i), false);
            }
        }
        ASSERT_TRUE(library.Save(false, true));
        CLinkManager links;
        // Only one link may remain, so that the fixed click position in the bar falls on it and
        // not on a default.
        links.GetLinks().RemoveAll();
        auto* pLink = new CLink(u"https://example.org", u"https:////example.org//find?q=Hexify([Artist])", u"Finder",
                                u"[Media Type]=[Audio]");
        pLink->SetInt(u"Action", eLinkOpenExternal);
        (void)links.GetLinks().Add(pLink);
        ASSERT_TRUE(SaveTextFile(links.SaveToText(), CWString::FromUtf8((LibraryFolder() / "links.xml").string()),
                                 eTextFileUtf8));
    }
    // An opener in place of the desktop's that notes what it was asked to open.
    fs::path WriteOpener() const
    {
        const fs::path bin = HomePath() / "bin";
        fs::create_directories(bin);
        // The script writes to a .part file and then renames it, so opened.txt appears only when
        // it is complete. The waiting test looks just for the file's existence and could otherwise
        // read it half written.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '"
                                        << (HomePath() / "opened.txt").string() << ".part' && mv '"
                                        << (HomePath() / "opened.txt").string() << ".part' '"
                                        << (HomePath() / "opened.txt").string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        return bin;
    }
    static bool Input(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        // A pause after each write lets the program act on it before the next is sent; the write
        // itself says nothing about when that happens.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return bWritten;
    }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
};

TEST_F(LinksBarProcessTest, TheHeadersLinkOpensItsSearchForTheShownFiles)
{
    WriteLibraryAndLinks();
    const fs::path bin = WriteOpener();
    const fs::path input = HomePath() / "desktop-input";
    // The FIFO has to exist before the program is started with its path in the environment.
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "start.png";
    const char* pszPath = std::getenv("PATH");
    // The script's folder stands first in PATH, so xdg-open is found there before an installed
    // one; the rest of PATH stays for other tools.
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()},
                          {"PATH", bin.string() + ':' + (pszPath ? pszPath : "/usr/bin:/bin")}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const fs::path log = HomePath() / "data" / "Log.txt";
    const std::string strListed = "CFileViewListCtrl::ReloadFiles\t" + std::to_string(kLinksBarTracks) + " files";
    bool bShown = false;
    RECT rcView{};
    if (WaitForScreenshot(start.screenshot)) {
        const auto mapParts = ReadScreenshotLayout(start.screenshot);
        const RECT rcTree = mapParts.at("Main Frame - Tree");
        rcView = mapParts.at("Main Frame - HV View 1");
        // Start, Playing Now, then Audio: its row first, the others only when the layout moved it.
        for (const int nRow : {2, 3, 1, 0, 4}) {
            // The mark is taken before the click, so lines logged for an earlier row cannot count
            // for this one.
            const size_t nMark = ProgramLogMark();
            // Rows are 17 pixels apart: row 2 is clicked at top + 10 + 34, that is 44 below the
            // tree's top.
            if (Input(input, Click(rcTree.left + 30, rcTree.top + 10 + nRow * 17)) &&
                WaitUntil(
                    [&] { return ReadTextFileFrom(log, nMark).find("View info name: Audio") != std::string::npos; },
                    std::chrono::seconds(5))) {
                bShown = WaitForProgramLogAfter(nMark, strListed);
                break;
            }
        }
    }
    const fs::path opened = HomePath() / "opened.txt";
    const fs::path shot = HomePath() / "links-bar.png";
    // The first step that fails ends the chain, and the later ones are not sent. The pointer is
    // moved onto the link before the click, and the wait of up to 30 seconds leaves time for the
    // script to start.
    const bool bOpened = bShown && Input(input, "snapshot " + shot.string() + '\n') && WaitForScreenshot(shot) &&
                         Input(input, "move " + std::to_string(rcView.right - kLinksBarFromRight) + ' ' +
                                          std::to_string(rcView.top + kLinksBarFromTop) + '\n') &&
                         Input(input, Click(rcView.right - kLinksBarFromRight, rcView.top + kLinksBarFromTop)) &&
                         Input(input, "snapshot " + (HomePath() / "after-links.png").string() + '\n') &&
                         WaitUntil([&] { return fs::exists(opened); }, std::chrono::seconds(30));
    // Ended before the ASSERTs, which return at once and would leave the program running.
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "no click on the tree showed the Audio view with its " << kLinksBarTracks << " tracks";
    ASSERT_TRUE(bOpened) << "the links bar's link opened nothing";
    // Three files are shown but share one artist, so a single address is expected; the line end
    // comes from the script's printf.
    EXPECT_EQ(ReadTextFile(opened), "https://example.org/find?q=Harbour\n");
}

} // namespace
