// The view modes from the keyboard as a user meets them: Theater View (Ctrl+4), which this
// build does not have yet, says so in the log and the status bar and leaves the window as it
// was, the tree still there.

#include <filesystem>
#include <string>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr char kNotBuilt[] = "Theater View is not built yet";

class DesktopViewModesTest : public CDesktopTest {
protected:
    fs::path LogPath() const { return HomePath() / "data" / "Log.txt"; }
};

TEST_F(DesktopViewModesTest, TheaterViewSaysItIsNotBuiltAndTheWindowStaysAsItWas)
{
    ASSERT_TRUE(StartOnDesktop());
    const RECT& rcTree = Parts().at("Main Frame - Tree");
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    Desktop().Click(ptAudio.x, ptAudio.y);
    const SScreenImage before = SettledScreen();
    const size_t nMark = ProgramLogMark();
    Desktop().PressKey("4", {"Control_L"});
    EXPECT_TRUE(WaitUntil([&] { return ReadTextFileFrom(LogPath(), nMark).find(kNotBuilt) != std::string::npos; }))
        << "Ctrl+4 said nothing";
    Desktop().PressKey("Escape");
    SScreenChange change;
    EXPECT_TRUE(WaitForScreen("after-theater",
                              [&](const SScreenImage& now) {
                                  change = FindScreenChange(before, now, rcTree);
                                  return change.IsEmpty();
                              }))
        << "the tree changed: " << change.nPixels << " pixels";
}

} // namespace
