// The full-screen interface as a user meets it: View > Theater View covers the whole screen
// with the interface's own skin, borderless, drawn by its 3D engine; Escape brings the standard
// window back as it was; a start with "/Divanta" opens in it. Its size is set on the Options
// dialog's "Divanta" page.

#include <filesystem>
#include <string>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTheaterSongs = 20;
constexpr POINT kTheaterViewMenuTitle{82, 14};
// The View menu's full-screen entry, from the main window's top left corner.
constexpr POINT kTheaterViewItem{116, 94};
constexpr char kTheaterEngineStarted[] = "CDXCore::Initialize\tSuccess";
constexpr POINT kTheaterToolsTitle{169, 14};
constexpr POINT kTheaterOptionsItem{190, 286};
// In the Options dialog, from its client area's top left corner: the Divanta page in the list.
constexpr POINT kDivantaPage{61, 331};
// On the page: the "Size" row's value, and the dialog's OK button.
constexpr POINT kDivantaSizeRow{233, 101};
constexpr POINT kOptionsOk{575, 552};

class DesktopViewModesTest : public CDesktopTest {
protected:
    fs::path LogPath() const { return HomePath() / "data" / "Log.txt"; }

    // The skin's background of deep water over the whole screen: night blue at the top, teal
    // further down, a lighter band two thirds down, the same across every column.
    static bool ShowsDivanta(const SScreenImage& screen)
    {
        if (screen.nWidth != kDesktopWidth || screen.nHeight != kDesktopHeight)
            return false;
        const auto channel = [](uint32_t nPixel, int nShift) { return int((nPixel >> nShift) & 0xFF); };
        for (int x : {0, kDesktopWidth / 2, kDesktopWidth - 1}) {
            const uint32_t nTop = screen.At(x, 2);
            const uint32_t nLow = screen.At(x, kDesktopHeight - 3);
            const uint32_t nBand = screen.At(x, kDesktopHeight * 68 / 100);
            if (channel(nTop, 0) < 40 || channel(nTop, 16) > 20 || channel(nTop, 8) > 40)
                return false; // night blue
            if (channel(nLow, 8) < 80 || channel(nLow, 16) > 30)
                return false; // teal
            if (channel(nBand, 8) <= channel(nLow, 8))
                return false; // the band is lighter
            if (screen.At(x, 2) != screen.At(kDesktopWidth / 2, 2))
                return false;
        }
        return true;
    }
};

TEST_F(DesktopViewModesTest, TheaterViewCoversTheScreenAndEscapeBringsTheWindowBack)
{
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, kTheaterSongs);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(StartOnDesktop());
    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const SScreenImage before = SettledScreen();

    const size_t nMark = ProgramLogMark();
    Desktop().Click(MainWindow().left + kTheaterViewMenuTitle.x, MainWindow().top + kTheaterViewMenuTitle.y);
    SettledScreen();
    Desktop().Click(MainWindow().left + kTheaterViewItem.x, MainWindow().top + kTheaterViewItem.y);
    EXPECT_TRUE(WaitForScreen("theater", ShowsDivanta)) << "the full-screen interface did not cover the screen";
    EXPECT_NE(ReadTextFileFrom(LogPath(), nMark).find(kTheaterEngineStarted), std::string::npos)
        << "its 3D engine did not start";

    Desktop().PressKey("Escape");
    SScreenChange change;
    EXPECT_TRUE(WaitForScreen("standard-again",
                              [&](const SScreenImage& now) {
                                  change = FindScreenChange(before, now, rcTree);
                                  return change.IsEmpty();
                              }))
        << "the standard window did not come back: " << change.nPixels << " pixels of the tree differ";

    ASSERT_TRUE(EndOnDesktop());
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    EXPECT_TRUE(WaitForScreen("started-in-theater", ShowsDivanta)) << "\"/Divanta\" did not open the interface";
    Desktop().PressKey("Escape");
    EXPECT_TRUE(WaitForScreen("started-then-standard", [&](const SScreenImage& now) { return !ShowsDivanta(now); }));
}

TEST_F(DesktopViewModesTest, TheDivantaPageOfTheOptionsSetsTheInterfacesSize)
{
    ASSERT_TRUE(StartOnDesktop());
    Desktop().Click(MainWindow().left + kTheaterToolsTitle.x, MainWindow().top + kTheaterToolsTitle.y);
    SettledScreen();
    Desktop().Click(MainWindow().left + kTheaterOptionsItem.x, MainWindow().top + kTheaterOptionsItem.y);
    RECT rcDialog{};
    ASSERT_TRUE(WaitForWindow("options", "Options", rcDialog));
    Desktop().Click(rcDialog.left + kDivantaPage.x, rcDialog.top + kDivantaPage.y);
    SettledScreen();
    Desktop().Click(rcDialog.left + kDivantaSizeRow.x, rcDialog.top + kDivantaSizeRow.y);
    SettledScreen();
    Desktop().PressKey("a", {"Control_L"});
    Desktop().TypeText("150");
    Desktop().PressKey("Return");
    SettledScreen();
    Desktop().Click(rcDialog.left + kOptionsOk.x, rcDialog.top + kOptionsOk.y);
    RECT rcGone{};
    EXPECT_TRUE(
        WaitForScreen("options-closed", [&](const SScreenImage&) { return !Desktop().FindWindow("Options", rcGone); }));
    ASSERT_TRUE(EndOnDesktop());
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Divanta", key));
    EXPECT_EQ(key.ReadInt(u"Size", 0), 150) << "the page did not save the size";
}

} // namespace
