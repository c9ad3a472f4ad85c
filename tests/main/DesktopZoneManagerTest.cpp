// The Zone Manager as a user works it: Player > Playback Options > "Zone Manager...", Add makes
// a second zone, the user names it and makes it the active one, and the zones the program
// starts with next time are those.

#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"

namespace {

// The "Player" title of the menu bar, from the main window's top left corner.
constexpr POINT kPlayerTitle{125, 14};

class DesktopZoneManagerTest : public CDesktopTest {
protected:
    void SetUp() override
    {
        CDesktopTest::SetUp();
        SetProgramEnvironment("HALVORA_LOG_MENUS", "1");
    }
    // Home, then Down over the selectable items to the one with the text, and Return; false
    // when the level has no such item.
    bool ChooseInLevel(const std::vector<SLoggedMenuItem>& aItems, const std::string& strText, bool bOpenSubmenu)
    {
        int nDowns = 0;
        bool bFound = false;
        for (const SLoggedMenuItem& item : aItems) {
            std::string strItem = item.strText;
            std::erase(strItem, '&');
            if (!item.IsSelectable())
                continue;
            if (strItem == strText) {
                bFound = true;
                break;
            }
            ++nDowns;
        }
        if (!bFound)
            return false;
        Desktop().PressKey("Home");
        for (int i = 0; i < nDowns; ++i)
            Desktop().PressKey("Down");
        Desktop().PressKey(bOpenSubmenu ? "Right" : "Return");
        return true;
    }
    static std::string Texts(const std::vector<SLoggedMenuItem>& aItems)
    {
        std::string strTexts;
        for (const SLoggedMenuItem& item : aItems)
            strTexts += item.strState + "|" + item.strText + "\n";
        return strTexts;
    }
    // Empties the focused edit with the keyboard.
    void EmptyFocusedEdit()
    {
        Desktop().PressKey("End");
        Desktop().PressKey("Home", {"Shift_L"});
        Desktop().PressKey("Delete");
    }
    static CWString ReadPreference(const CWString& strKey, const CWString& strName)
    {
        CSettingsKey key;
        return OpenSettingsKey(strKey, key) ? key.ReadString(strName, u"<none>") : CWString(u"<none>");
    }
};

TEST_F(DesktopZoneManagerTest, TheZoneManagerAddsNamesAndActivatesAZone)
{
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_TRUE(WaitForProgramLog("CLoaderThread::Thread\tFinish"));

    size_t nMark = ProgramLogMark();
    ASSERT_TRUE(OpenMenuBarMenu("player-menu", kPlayerTitle));
    const std::vector<SLoggedMenuItem> aPlayer = WaitForLoggedMenuLevel(nMark);
    nMark = ProgramLogMark();
    ASSERT_TRUE(ChooseInLevel(aPlayer, "Playback Options", true)) << Texts(aPlayer);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Menu shown at depth 1"));
    const std::vector<SLoggedMenuItem> aOptions = WaitForLoggedMenuLevel(nMark);
    ASSERT_TRUE(ChooseInLevel(aOptions, "Zone Manager...", false)) << Texts(aOptions);
    RECT rcDialog{};
    ASSERT_TRUE(WaitForWindow("zone-manager", "Zone Manager", rcDialog)) << "no Zone Manager came";

    // The list has the focus: Tab to Add.
    Desktop().PressKey("Tab");
    Desktop().PressKey("space");
    // Back to the list, down to the new zone; Tab over the five buttons to its name.
    Desktop().PressKey("Tab", {"Shift_L"});
    Desktop().PressKey("End");
    for (int i = 0; i < 6; ++i)
        Desktop().PressKey("Tab");
    EmptyFocusedEdit();
    Desktop().TypeText("Kitchen");
    // Back over Configure and Synchronize to Activate.
    for (int i = 0; i < 3; ++i)
        Desktop().PressKey("Tab", {"Shift_L"});
    Desktop().PressKey("space");
    SettledScreen();
    WaitForScreen("zone-manager-kitchen-active", [](const SScreenImage&) { return true; });
    nMark = ProgramLogMark();
    Desktop().PressKey("Escape");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Window destroyed: #32770 \"Zone Manager\""));
    ASSERT_TRUE(EndOnDesktop());

    EXPECT_EQ(u"2", ReadPreference(u"Properties", u"Player Zone Count"));
    EXPECT_EQ(u"1", ReadPreference(u"Properties", u"Player Zone Current")) << "the new zone is the active one";
    EXPECT_EQ(u"Kitchen", ReadPreference(u"Properties", u"Player Zone Name (1)"));
    EXPECT_EQ(u"<none>", ReadPreference(u"Properties", u"Player Zone Name (0)")) << "the first zone keeps its name";
}

} // namespace
