// The built program's Zone Manager as a user reaches it with the keyboard: Player > Playback
// Options > "Zone Manager...", whose "Synchronize" button shows the synchronisation menu below
// the button; with the one zone of a new user it offers only the greyed "requires at least two
// zones".

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

namespace {

namespace fs = std::filesystem;

// The "Player" title of the menu bar.
constexpr int kPlayerTitleX = 125;
constexpr int kMenuTitleY = 14;

class ZoneManagerProcessTest : public CHalvoraTest {
protected:
    fs::path Input() const { return HomePath() / "desktop-input"; }
    // Starts the program on its desktop input with its menus logged; false when its main window
    // did not come.
    bool Start()
    {
        if (mkfifo(Input().c_str(), 0600) != 0)
            return false;
        SProgramStart start;
        start.screenshot = HomePath() / "desktop.png";
        start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}, {"HALVORA_LOG_MENUS", "1"}};
        m_nPid = StartProgram({}, start);
        if (m_nPid <= 0 || !WaitForScreenshot(start.screenshot) || !WaitForProgramLog("CLoaderThread::Thread\tFinish"))
            return false;
        m_layout = ReadScreenshotLayout(start.screenshot);
        return true;
    }
    int End() { return EndProgram(m_nPid); }
    // Where a part of the main window is on the screen, pt from its top left corner.
    std::string ClickIn(const std::string& strPart, POINT pt)
    {
        const RECT& rc = m_layout[strPart];
        return "click " + std::to_string(rc.left + pt.x) + ' ' + std::to_string(rc.top + pt.y) + '\n';
    }
    // Chooses the item of the level the input opens; false when the level has no such enabled item.
    bool Choose(const std::string& strOpen, const std::string& strItem, int nDepth, std::string& strLevel)
    {
        const std::vector<SLoggedMenuItem> aLevel = OpenLevel(strOpen, nDepth);
        strLevel = Texts(aLevel);
        const std::string strKeys = KeysTo(aLevel, strItem);
        return !strKeys.empty() && WriteProgramInput(Input(), strKeys + Key(VK_RETURN));
    }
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

    pid_t m_nPid = -1;
    std::map<std::string, RECT> m_layout;
};

TEST_F(ZoneManagerProcessTest, TheZoneManagersSynchronizeButtonShowsItsMenu)
{
    const bool bShown = Start();
    const std::vector<SLoggedMenuItem> aPlayer =
        bShown ? OpenLevel(ClickIn("Main Frame - Menu Bar", POINT{kPlayerTitleX, kMenuTitleY}), 0)
               : std::vector<SLoggedMenuItem>();
    const std::string strToOptions = KeysTo(aPlayer, "Playback Options");
    std::string strOptions;
    size_t nMark = ProgramLogMark();
    const bool bOpened = !strToOptions.empty() &&
                         Choose(strToOptions + Key(VK_RIGHT), "Zone Manager...", 1, strOptions) &&
                         WaitForProgramLogAfter(nMark, "Window activated: #32770 \"Zone Manager\"");
    // The list has the focus; Add, Delete and Activate come before Synchronize.
    const std::vector<SLoggedMenuItem> aSync =
        bOpened ? OpenLevel(Key(VK_TAB) + Key(VK_TAB) + Key(VK_TAB) + Key(VK_TAB) + Key(VK_SPACE), 0)
                : std::vector<SLoggedMenuItem>();
    nMark = ProgramLogMark();
    const bool bClosed = !aSync.empty() && WriteProgramInput(Input(), Key(VK_ESCAPE) + Key(VK_ESCAPE)) &&
                         WaitForProgramLogAfter(nMark, "Window destroyed: #32770 \"Zone Manager\"");
    EXPECT_EQ(0, End());

    ASSERT_TRUE(bShown) << "the main window did not come";
    ASSERT_FALSE(strToOptions.empty()) << "the Player menu has no Playback Options:\n" << Texts(aPlayer);
    ASSERT_TRUE(bOpened) << "Playback Options opened no Zone Manager:\n" << strOptions;
    EXPECT_EQ("greyed|requires at least two zones\n", Texts(aSync)) << "Synchronize showed no menu";
    EXPECT_TRUE(bClosed) << "Escape left the Zone Manager open";
}

// Player > Playback Options > "Playback Options..." is the zone's command 10021: the Options
// dialog opens on its Playback page.
TEST_F(ZoneManagerProcessTest, TheZonesPlaybackOptionsOpenTheOptionsOnThePlaybackPage)
{
    const bool bShown = Start();
    const std::vector<SLoggedMenuItem> aPlayer =
        bShown ? OpenLevel(ClickIn("Main Frame - Menu Bar", POINT{kPlayerTitleX, kMenuTitleY}), 0)
               : std::vector<SLoggedMenuItem>();
    const std::string strToOptions = KeysTo(aPlayer, "Playback Options");
    std::string strOptions;
    size_t nMark = ProgramLogMark();
    const bool bOpened = !strToOptions.empty() &&
                         Choose(strToOptions + Key(VK_RIGHT), "Playback Options...", 1, strOptions) &&
                         WaitForProgramLogAfter(nMark, "Options page: Playback");
    nMark = ProgramLogMark();
    const bool bClosed = bOpened && WriteProgramInput(Input(), Key(VK_ESCAPE)) &&
                         WaitForProgramLogAfter(nMark, "Ending modal loop");
    EXPECT_EQ(0, End());

    ASSERT_TRUE(bShown) << "the main window did not come";
    ASSERT_FALSE(strToOptions.empty()) << "the Player menu has no Playback Options:\n" << Texts(aPlayer);
    ASSERT_TRUE(bOpened) << "Playback Options... opened no Playback page:\n" << strOptions;
    EXPECT_TRUE(bClosed) << "Escape left the Options dialog open";
}

} // namespace
