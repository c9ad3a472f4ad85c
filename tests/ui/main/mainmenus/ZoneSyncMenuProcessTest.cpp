// The built program's Zone Manager as a user reaches it: Player > Zones > "Zone Manager...",
// then its "Synchronize" button shows the synchronisation menu below the button; with the one
// zone of a new user it offers only the greyed "requires at least two zones".

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace {

namespace fs = std::filesystem;

// The "Player" title of the menu bar.
constexpr int kPlayerTitleX = 125;

class ZoneSyncMenuProcessTest : public CHalvoraTest {
protected:
    fs::path Input() const { return HomePath() / "desktop-input"; }
    static std::string Key(int nKey) { return "type " + std::to_string(nKey) + '\n'; }

    // The level the input opens at the depth, once all of its items are logged.
    std::vector<SLoggedMenuItem> OpenLevel(const std::string& strOpen, int nDepth)
    {
        const size_t nMark = ProgramLogMark();
        const std::string strMark = "menu level " + std::to_string(nDepth) + " at " + std::to_string(nMark);
        if (!WriteProgramInput(Input(), strOpen) ||
            !WaitForProgramLogAfter(nMark, "Menu shown at depth " + std::to_string(nDepth)) ||
            !WriteProgramInput(Input(), "mark " + strMark + '\n') ||
            !WaitForProgramLogAfter(nMark, "Desktop mark " + strMark))
            return {};
        return WaitForLoggedMenuLevel(nMark);
    }
    // Home, then Down over the selectable items to the one with the text; empty when the level
    // has no such selectable item.
    static std::string KeysTo(const std::vector<SLoggedMenuItem>& aItems, const std::string& strText)
    {
        std::string strKeys = Key(VK_HOME);
        bool bFirst = true;
        for (const SLoggedMenuItem& item : aItems) {
            std::string strItem = item.strText;
            std::erase(strItem, '&');
            if (!item.IsSelectable()) {
                if (bFirst)
                    strKeys += Key(VK_DOWN);
                bFirst = false;
                continue;
            }
            if (strItem == strText)
                return strKeys;
            bFirst = false;
            strKeys += Key(VK_DOWN);
        }
        return std::string();
    }
    static std::string Texts(const std::vector<SLoggedMenuItem>& aItems)
    {
        std::string strTexts;
        for (const SLoggedMenuItem& item : aItems)
            strTexts += item.strState + "|" + item.strText + "\n";
        return strTexts;
    }
};

TEST_F(ZoneSyncMenuProcessTest, TheZoneManagersSynchronizeButtonShowsItsMenu)
{
    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("CLoaderThread::Thread\tFinish");

    const RECT rcBar = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - Menu Bar"] : RECT{};
    const std::vector<SLoggedMenuItem> aPlayer =
        bShown ? OpenLevel("click " + std::to_string(kPlayerTitleX) + ' ' + std::to_string((rcBar.top + rcBar.bottom) / 2) +
                               '\n',
                           0)
               : std::vector<SLoggedMenuItem>();
    const std::string strToOptions = KeysTo(aPlayer, "Playback Options");
    const std::vector<SLoggedMenuItem> aOptions =
        strToOptions.empty() ? std::vector<SLoggedMenuItem>() : OpenLevel(strToOptions + Key(VK_RIGHT), 1);
    const std::string strToManager = KeysTo(aOptions, "Zone Manager...");
    size_t nMark = ProgramLogMark();
    const bool bOpened = !strToManager.empty() && WriteProgramInput(Input(), strToManager + Key(VK_RETURN)) &&
                         WaitForProgramLogAfter(nMark, "Window activated: #32770 \"Zone Manager\"");
    // The list has the focus; Add, Delete and Activate come before Synchronize.
    const std::vector<SLoggedMenuItem> aSync =
        bOpened ? OpenLevel(Key(VK_TAB) + Key(VK_TAB) + Key(VK_TAB) + Key(VK_TAB) + Key(VK_SPACE), 0)
                : std::vector<SLoggedMenuItem>();
    nMark = ProgramLogMark();
    const bool bClosed = !aSync.empty() && WriteProgramInput(Input(), Key(VK_ESCAPE) + Key(VK_ESCAPE)) &&
                         WaitForProgramLogAfter(nMark, "Window destroyed: #32770 \"Zone Manager\"");
    EXPECT_EQ(0, EndProgram(nProgram));

    ASSERT_TRUE(bShown) << "the main window did not come";
    ASSERT_FALSE(strToOptions.empty()) << "the Player menu has no Playback Options:\n" << Texts(aPlayer);
    ASSERT_FALSE(strToManager.empty()) << "Playback Options has no Zone Manager...:\n" << Texts(aOptions);
    ASSERT_TRUE(bOpened) << "the Zone Manager did not open";
    EXPECT_EQ("greyed|requires at least two zones\n", Texts(aSync)) << "Synchronize showed no menu";
    EXPECT_TRUE(bClosed) << "Escape left the Zone Manager open";
}

} // namespace
