// The built program, headless, over a library of one imported MP3 file: from the tag panel the
// user opens the file's format details with a click on the format line; closing the Format pane
// brings the tag panel back, and a click on its picture opens the Image page.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"

namespace fs = std::filesystem;

namespace tag_panel_pages_process {

// Places in the program's standard layout, from the top left corner of the named part.
constexpr POINT kAudioInTree{24, 43};
constexpr POINT kFirstFileInView{208, 208};
// The home list: Shopping Cart, Burner, Rip Disc, Handheld, Camera, Build Playlist, Tag.
constexpr POINT kTagEntry{34, 132};
// In the tag panel's header: the format line right of the picture, and the picture.
constexpr POINT kFormatLine{117, 30};
constexpr POINT kPicture{30, 50};
// A pane's Close button, from the panel's top right corner.
constexpr int kCloseFromRight = 12;
constexpr int kHeaderCentre = 12;

class TagPanelPagesProcessTest : public CHalvoraTest {
protected:
    fs::path Music() const { return HomePath() / "music"; }
    static std::string Click(const RECT& rcPart, POINT pt)
    {
        return "click " + std::to_string(rcPart.left + pt.x) + ' ' + std::to_string(rcPart.top + pt.y) + '\n';
    }
};

TEST_F(TagPanelPagesProcessTest,
       TheFormatLineOpensTheFormatPageWhoseCloseBringsTheTagPanelBackAndThePictureOpensTheImagePage)
{
    fs::create_directories(Music());
    std::ofstream(Music() / "a1.mp3", std::ios::binary)
        << Id3v23Tag(Id3v2TextFrame("TPE1", "Aardvark Ensemble") + Id3v2TextFrame("TIT2", "Aardvark One")) +
               MpegFrames(40);
    const pid_t nImport = StartProgram({"/SilentImport", Music().string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    auto layout = ReadScreenshotLayout(start.screenshot);
    const RECT rcTree = layout["Main Frame - Tree"];
    const RECT rcView = layout["Main Frame - HV View 1"];
    const RECT rcActions = layout["Main Frame - Action Window"];

    const size_t nBefore = ProgramLogMark();
    const bool bTag = bShown && WriteProgramInput(input, Click(rcTree, kAudioInTree)) &&
                      WaitForProgramLogAfter(nBefore, "CFileViewListCtrl::ReloadFiles\t1 files") &&
                      WriteProgramInput(input, Click(rcView, kFirstFileInView)) &&
                      WaitForProgramLogAfter(nBefore, "Status: Aardvark One") &&
                      WriteProgramInput(input, Click(rcActions, kTagEntry)) &&
                      WaitForProgramLogAfter(nBefore, "Showing 1 files");
    const size_t nFormat = ProgramLogMark();
    const bool bFormat = bTag && WriteProgramInput(input, Click(rcActions, kFormatLine)) &&
                         WaitForProgramLogAfter(nFormat, "Expanded 'Format'");
    // The pane's Close: the tag panel comes back in its place.
    const size_t nClose = ProgramLogMark();
    const POINT ptClose{rcActions.right - rcActions.left - kCloseFromRight, kHeaderCentre};
    const bool bBack = bFormat && WriteProgramInput(input, Click(rcActions, ptClose)) &&
                       WaitForProgramLogAfter(nClose, "Expanded 'File Properties'") &&
                       WaitForProgramLogAfter(nClose, "Showing 1 files");
    const size_t nPicture = ProgramLogMark();
    const bool bImage = bBack && WriteProgramInput(input, Click(rcActions, kPicture)) &&
                        WaitForProgramLogAfter(nPicture, "Expanded 'Image'");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bTag) << "the Tag entry showed no tag panel for the file";
    ASSERT_TRUE(bFormat) << "a click on the format line opened no Format page";
    ASSERT_TRUE(bBack) << "closing the Format pane did not bring the tag panel back";
    EXPECT_TRUE(bImage) << "a click on the picture opened no Image page";
}

} // namespace tag_panel_pages_process
