// The shortcuts and command texts of Resource.xml over fake neighbours: key texts, custom
// files over defaults, texts with product names, menus' shortcut texts, the translate flags,
// the modal-popup rule and the global hot keys on the frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/application/PlayerApp.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/main/commands/ResourceHelper.h"

namespace {

// Drives the shortcut helper with small XML texts and with the shipped file, and reads the outcome
// from a fake that records each command, program start, click and posted command instead of
// acting. A key text becomes a key word, FindAccelerator turns the word into an index, and
// RunAccelerator checks mode, focus and windows before it calls the fake. The fixture loads
// kDefaults before each test; further loads merge in front of those entries or replace them. Tests
// steer the rules through the fake's public fields and through real windows, since focus and
// window class matter.
class CFakeResourceServices final : public IHVResourceHelperServices {
public:
    int GetUIMode() override { return m_nMode; }
    // The two checks hold for each command that a test causes: a shortcut asks first and names no
    // particular target. The parameter is narrowed to int so that tests can compare plain pairs.
    LRESULT SendCommand(const HVCommand& command) override
    {
        m_aSent.push_back({command.code, static_cast<int>(command.param)});
        EXPECT_EQ(command.askFirst, 1);
        EXPECT_EQ(command.target, -1);
        return 1;
    }
    bool RunProgram(const CWString& strProgram, const CWString& strArguments) override
    {
        m_aPrograms.emplace_back(strProgram, strArguments);
        return true;
    }
    // Knows a single path. For any other it returns false and leaves nId untouched.
    bool FindPlaylistId(const CWString& strPath, int& nId) override
    {
        if (strPath != u"Lists\\Party")
            return false;
        nId = 4711;
        return true;
    }
    CWString GetRouterText(int nCode) override { return nCode == 23010 ? CWString(u"Copy") : CWString(); }
    // The web address contains a placeholder itself, which shows whether a filled-in value is
    // expanded a second time. An unknown name gives an empty value.
    CWString GetProductValue(const CWString& strName) override
    {
        if (strName == u"Product Name")
            return u"Halvora";
        return strName == u"Web Address" ? CWString(u"[Product Name].example") : CWString();
    }
    // The tilde marks a text that went through translation, so a test can tell whether the helper
    // asked for it.
    CWString TranslateText(const CWString& strText) override { return u"~" + strText; }
    bool IsMessageBoxShowing() override { return m_bMessageBox; }
    bool IsZoneShortcutEnabled(int, intptr_t, HWND) override { return m_bZoneEnabled; }
    HWND GetFrameWindow() override { return m_hFrame; }
    int GetZoneCount() override { return static_cast<int>(m_ahVideo.size()); }
    // Zones count from 0 here, and nZone must be below GetZoneCount because the vector is indexed
    // unchecked.
    HWND GetZoneVideoWindow(int nZone) override { return m_ahVideo[static_cast<size_t>(nZone)]; }
    HWND GetZoneWindow(int) override { return nullptr; }
    void ZoneDisplayClick(int nZone, bool bDouble) override { m_aClicks.emplace_back(nZone, bDouble); }
    BOOL PostCommand(int nCode, intptr_t nParam) override
    {
        m_aPosted.emplace_back(nCode, nParam);
        return TRUE;
    }

    int m_nMode = 0;
    bool m_bMessageBox = false;
    bool m_bZoneEnabled = false;
    HWND m_hFrame = nullptr;
    std::vector<std::pair<int, int>> m_aSent;
    std::vector<std::pair<CWString, CWString>> m_aPrograms;
    std::vector<HWND> m_ahVideo;
    std::vector<std::pair<int, bool>> m_aClicks;
    std::vector<std::pair<int, intptr_t>> m_aPosted;
};

CWString Resources(const char16_t* pszBody, const char16_t* pszVersion = u"1.0")
{
    return CWString::FormatNew(u"<ZNRS Version=\"%s\">%s</ZNRS>", CWString(pszVersion), CWString(pszBody));
}

// Six shortcuts of which five are kept, as the one with an empty key is dropped. Indexes follow
// the order written here: Ctrl;P is 0 and the global Ctrl;Alt;P is 4, which the hot key test
// relies on. The spaces around Play/Pause are there to be trimmed.
constexpr const char16_t* kDefaults = u"<COMMANDS><Entry Command=\"10000\" Param=\"0\" Text=\" Play/Pause \"/>"
                                      u"<Entry Command=\"10000\" Param=\"5\" Text=\"Five\"/></COMMANDS>"
                                      u"<ACCELERATORS Action=\"Replace\">"
                                      u"<Entry Key=\"Ctrl;P\" Command=\"10000\"/>"
                                      u"<Entry Key=\"Space\" Command=\"10000\" NoShowAsShortcut=\"1\"/>"
                                      u"<Entry Key=\"Ctrl;Shift;F12\" Command=\"10000\"/>"
                                      u"<Entry Key=\"F25\" Command=\"10003\"/>"
                                      u"<Entry Key=\"Ctrl;Alt;P\" Command=\"10000\" Global=\"1\"/>"
                                      u"<Entry Key=\"\" Command=\"10004\"/>"
                                      u"</ACCELERATORS>";

class ResourceHelperTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(m_helper.LoadText(Resources(kDefaults), false));
    }
    void TearDown() override
    {
        // Only windows without a parent are listed, because destroying a window destroys its
        // children with it.
        for (HWND hWnd : m_ahWindows)
            DestroyWindow(hWnd);
        CHalvoraTest::TearDown();
    }
    HWND MakeWindow(const char16_t* pszClass, DWORD dwStyle, HWND hParent = nullptr)
    {
        WNDCLASSW wc{};
        // A class is registered only once per process, so one that the platform or an earlier test
        // already registered is used as it is. New classes get the default window procedure; what
        // counts for the tests is the class name.
        if (!GetClassInfoW(nullptr, pszClass, &wc)) {
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = pszClass;
            RegisterClassW(&wc);
        }
        HWND hWnd = CreateWindowExW(0, pszClass, u"", dwStyle, 0, 0, 100, 100, hParent, nullptr, nullptr, nullptr);
        EXPECT_NE(hWnd, nullptr);
        if (!hParent)
            m_ahWindows.push_back(hWnd);
        return hWnd;
    }
    // Runs the first shortcut of the key word; the commands it sent.
    std::vector<std::pair<int, int>> Run(uint32_t nKey)
    {
        // Cleared first so that the result holds this key's commands alone. An empty result can
        // mean that the shortcut was held back, but also that it started a program, which is
        // recorded in m_aPrograms instead.
        m_services.m_aSent.clear();
        (void)m_helper.RunAccelerator(m_helper.FindAccelerator(nKey));
        return m_services.m_aSent;
    }

    // Declared before the helper, which is given its address: members are built in this order and
    // destroyed in reverse, so the fake outlives the helper.
    CFakeResourceServices m_services;
    CHVResourceHelper m_helper{&m_services};
    std::vector<HWND> m_ahWindows;
};

TEST_F(ResourceHelperTest, KeyTextsReadAsKeyWordsAndShowInTheMenusOrder)
{
    // A key word is the virtual key code with modifier flags added: 33 is Page Up, 99 is NumPad3,
    // and F4 is 111 + 4 = 115. Names are read in any letter case and modifiers in any order, while
    // the shown text has the fixed order Ctrl, Alt, Shift, Win. Empty parts, as in ctrl;;+, are
    // skipped.
    const struct {
        const char16_t* pszKey;
        uint32_t nWord;
        const char16_t* pszShown;
    } kCases[] = {
        {u"ctrl;shift;page up", kShortcutCtrl | kShortcutShift | 33, u"Ctrl+Shift+Page Up"},
        {u"A", 65, u"A"},
        {u"shift;alt;ctrl;win;numpad3", kShortcutCtrl | kShortcutShift | kShortcutAlt | kShortcutWin | 99,
         u"Ctrl+Alt+Shift+Win+NumPad3"},
        {u"Alt;F4", kShortcutAlt | 115, u"Alt+F4"},
        {u"F24", 135, u"F24"},
        {u"F25", 'F', u"F"}, // not a key name: its first letter
        {u"A;B", 'B', u"B"}, // a later key replaces an earlier one
        {u"ctrl;;+", kShortcutCtrl | 107, u"Ctrl++"},
        {u"ctrl", kShortcutCtrl, nullptr}, // no key: such an entry is dropped
        {u"", 0, nullptr},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(CHVResourceHelper::ParseKey(test.pszKey), test.nWord) << CWString(test.pszKey).ToUtf8();
        if (test.pszShown) {
            EXPECT_EQ(CHVResourceHelper::KeyText(test.nWord), CWString(test.pszShown));
        }
    }
    EXPECT_EQ(m_helper.GetAccelerators().size(), 5u) << "an entry without a key is dropped";
}

TEST_F(ResourceHelperTest, ACustomFileWinsOverTheDefaultsAndOnlyOurFilesAreRead)
{
    const uint32_t nCtrlP = kShortcutCtrl | 'P';
    // Without an Action the entries are merged in front of the defaults, so the default Ctrl+P
    // moves from index 0 to 2.
    ASSERT_TRUE(m_helper.LoadText(Resources(u"<ACCELERATORS><Entry Key=\"Ctrl;P\" Command=\"10003\"/>"
                                            u"<Entry Key=\"Ctrl;P\" Command=\"10004\"/></ACCELERATORS>"),
                                  true));
    EXPECT_EQ(Run(nCtrlP), (std::vector<std::pair<int, int>>{{10003, 0}})) << "merged entries come first, in order";
    EXPECT_EQ(m_helper.FindAccelerator(nCtrlP), 0);
    // The second argument is the index to start from, itself included: a search from 1 finds 1. To
    // step through the shortcuts of one key, go on from the last hit plus one.
    EXPECT_EQ(m_helper.FindAccelerator(nCtrlP, 1), 1);
    EXPECT_EQ(m_helper.FindAccelerator(nCtrlP, 2), 2);

    const size_t nBefore = m_helper.GetAccelerators().size();
    // A wrong version, a wrong root element and a cut-off text. The first two ask for a replace,
    // so accepting either by mistake would empty the list and show in the count.
    EXPECT_FALSE(m_helper.LoadText(Resources(u"<ACCELERATORS Action=\"replace\"/>", u"2.0"), true));
    EXPECT_FALSE(m_helper.LoadText(u"<OTHER Version=\"1.0\"><ACCELERATORS Action=\"replace\"/></OTHER>", true));
    EXPECT_FALSE(m_helper.LoadText(u"<ZNRS Version=\"1.0\"", true));
    EXPECT_EQ(m_helper.GetAccelerators().size(), nBefore) << "a file that is not ours changes nothing";
    EXPECT_TRUE(m_helper.LoadText(Resources(u"<ACCELERATORS Action=\"REPLACE\"/>", u"10"), true));
    EXPECT_TRUE(m_helper.GetAccelerators().empty()) << "version 10 is 1.0 without its dot; replace empties the list";
}

TEST_F(ResourceHelperTest, CommandTextsTakeProductNamesOnceAndMenusShowTheShortestVisibleShortcut)
{
    ASSERT_TRUE(
        m_helper.LoadText(Resources(u"<COMMANDS><Entry Command=\"10000\" Param=\"5\" Text=\"Later five\"/>"
                                    u"<Entry Command=\"20007\" Text=\"Exit [Product Name]\"/>"
                                    u"<Entry Command=\"20008\" Text=\"Visit [Web Address] [Unknown]\"/>"
                                    u"<Entry Command=\"27000\" Param=\"Q\" Text=\"Press [Character]\"/></COMMANDS>"),
                          true));
    EXPECT_EQ(m_helper.GetCommandText(10000, 5, false, false), CWString(u"Later five")) << "the later text wins";
    // The zone sits above the low 24 bits. Here it is 1, so the whole parameter is 16777221, and
    // cutting it to 24 bits leaves 5.
    EXPECT_EQ(m_helper.GetCommandText(10000, (1 << 24) | 5, false, false), CWString(u"Later five"))
        << "a zone command's parameter loses its zone";
    // Command 10000 has texts for 0 and 5 but none for 9, so the text for 0 is used. The last
    // argument asks for the translation, hence the tilde.
    EXPECT_EQ(m_helper.GetCommandText(10000, 9, false, true), CWString(u"~Play/Pause")) << "parameter 0 stands in";
    EXPECT_EQ(m_helper.GetCommandText(20007, 0, false, false), CWString(u"Exit Halvora"));
    EXPECT_EQ(m_helper.GetCommandText(20008, 0, false, false), CWString(u"Visit [Product Name].example [Unknown]"))
        << "a value is not expanded again";
    // The letter comes from the entry's own Param, not from the 0 that was asked for.
    EXPECT_EQ(m_helper.GetCommandText(27000, 0, false, false), CWString(u"Press Q"));
    EXPECT_EQ(m_helper.GetCommandText(23010, 0, true, false), CWString(u"Copy")) << "the router's text first";

    // With the third argument set, the shortcut follows the text after a tab. Ctrl+P has 6
    // characters, Ctrl+Alt+P 10 and Ctrl+Shift+F12 14. Space, with 5, would win if
    // NoShowAsShortcut did not keep it out.
    EXPECT_EQ(m_helper.GetCommandText(10000, 0, true, false), CWString(u"Play/Pause\tCtrl+P"))
        << "Space is hidden; Ctrl+P is shorter than Ctrl+Shift+F12 and Ctrl+Alt+P";
    EXPECT_EQ(Run(' '), (std::vector<std::pair<int, int>>{{10000, 0}})) << "a hidden shortcut still runs";
}

// The program's own Resource.xml, as it ships beside the program.
CWString ResourceHelperShippedText()
{
    namespace fs = std::filesystem;
    // Found from the running binary's own path, so the working directory does not matter.
    const fs::path shipped = fs::read_symlink("/proc/self/exe").parent_path() / "Data" / "Default Resources" /
                             "Resource.xml";
    std::ifstream file(shipped, std::ios::binary);
    return CWString::FromUtf8(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
}

// The remote control's default commands are listed by their texts, not their numbers.
TEST_F(ResourceHelperTest, TheShippedTextsNameEveryDefaultRemoteCommand)
{
    // A helper of its own, without kDefaults: otherwise a text from there could hide one that the
    // shipped file lacks.
    CHVResourceHelper shippedHelper{&m_services};
    ASSERT_TRUE(shippedHelper.LoadText(ResourceHelperShippedText(), false));
    const std::pair<int, int> aDefaults[] = {
        {10000, 0}, {10002, 0}, {10018, 1}, {10019, 1}, {10017, 0}, {10003, 0},     {10004, 0},     {10025, 0},
        {10026, 0}, {27001, 0}, {10005, 0}, {10008, 0}, {10009, 0}, {10034, 30000}, {10035, 10000}, {10012, 0},
        {22005, 0}, {22006, 0}, {22001, 0}, {22001, 8}, {10033, 0}, {30007, 0},     {10011, 0},     {10022, -1},
    };
    for (const auto& [nCommand, nParameter] : aDefaults) {
        const CWString strText = shippedHelper.GetCommandText(nCommand, nParameter, false, false);
        EXPECT_TRUE(strText.IsNotEmpty()) << nCommand << "," << nParameter << " has no text";
    }
    EXPECT_EQ(CWString(u"Volume Up"), shippedHelper.GetCommandText(10018, 1, false, false))
        << "a command with one text has it for every parameter";
}

// The tree's folder and drive menus name their commands.
TEST_F(ResourceHelperTest, TheShippedTextsNameTheFolderAndDriveCommands)
{
    CHVResourceHelper shippedHelper{&m_services};
    ASSERT_TRUE(shippedHelper.LoadText(ResourceHelperShippedText(), false));
    const std::pair<int, const char16_t*> aTexts[] = {
        {25008, u"New Folder"}, {25009, u"Import This Folder"}, {25010, u"New Folder"}, {25013, u"Rip Disc"},
        {25020, u"Eject"},
    };
    for (const auto& [nCommand, pszText] : aTexts)
        EXPECT_EQ(CWString(pszText), shippedHelper.GetCommandText(nCommand, 0, false, false)) << nCommand;
}

// A command's text and a key stand once in the shipped file: a second entry silently replaces
// the first.
TEST_F(ResourceHelperTest, TheShippedFileListsEachCommandTextAndEachKeyOnce)
{
    const std::string strText = ResourceHelperShippedText().ToUtf8();
    // Cuts the file in two, command texts before this tag and keys after it, so the commands must
    // come first in the file.
    const size_t nKeys = strText.find("<ACCELERATORS");
    ASSERT_NE(nKeys, std::string::npos);
    // Collects the first capture group of each match and returns how many different ones there
    // are, along with those met again.
    const auto fnTwice = [](const std::string& strPart, const std::regex& pattern) {
        std::set<std::string> aSeen;
        std::vector<std::string> aTwice;
        for (std::sregex_iterator it(strPart.begin(), strPart.end(), pattern), end; it != end; ++it)
            if (!aSeen.insert(it->str(1)).second)
                aTwice.push_back(it->str(1));
        return std::make_pair(aSeen.size(), aTwice);
    };
    // The group runs from the command number through the parameter, as in 10000" Param="5, so one
    // command may have several texts as long as their parameters differ.
    const auto [nCommands, aCommandsTwice] = fnTwice(strText.substr(0, nKeys),
                                                     std::regex("<Entry Command=\"(-?\\d+\" Param=\"[^\"]*)\""));
    // Guards the check below it: a pattern that no longer fits the file would find nothing, and so
    // no duplicates either.
    EXPECT_GT(nCommands, 100u);
    // The message is built only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(aCommandsTwice.empty()) << "listed twice: " << aCommandsTwice.front();
    const auto [nKeyCount, aKeysTwice] = fnTwice(strText.substr(nKeys), std::regex("<Entry Key=\"([^\"]*)\""));
    EXPECT_GT(nKeyCount, 10u);
    EXPECT_TRUE(aKeysTwice.empty()) << "listed twice: " << aKeysTwice.front();
}

// View As and the list style buttons name each list mode ("Panes and Thumbnails").
TEST_F(ResourceHelperTest, TheShippedTextsNameEveryListStyle)
{
    CHVResourceHelper shippedHelper{&m_services};
    ASSERT_TRUE(shippedHelper.LoadText(ResourceHelperShippedText(), false));
    EXPECT_EQ(shippedHelper.GetCommandText(22008, 1, false, false), CWString(u"Details"));
    EXPECT_EQ(shippedHelper.GetCommandText(22008, 2, false, false), CWString(u"Thumbnails"));
    EXPECT_EQ(shippedHelper.GetCommandText(22008, 3, false, false), CWString(u"Albums"));
    // Parameter -1 names no style but the step to the next one, and it has a text of its own.
    EXPECT_EQ(shippedHelper.GetCommandText(22008, -1, false, false), CWString(u"Next List Style"));
}

TEST_F(ResourceHelperTest, TranslateFlagsAndModalPopupsDecideWhetherAShortcutRuns)
{
    ASSERT_TRUE(m_helper.LoadText(
        Resources(u"<ACCELERATORS>"
                  u"<Entry Key=\"F1\" Command=\"22000\" Param=\"1\" TranslateFlags=\"2\"/>"
                  u"<Entry Key=\"F2\" Command=\"22000\" Param=\"0\" TranslateFlags=\"8\"/>"
                  u"<Entry Key=\"F3\" Command=\"10000\" TranslateFlags=\"1\"/>"
                  u"<Entry Key=\"F4\" Command=\"10000\" TranslateFlags=\"32\"/>"
                  u"<Entry Key=\"F5\" Command=\"30007\" Param=\"Lists\\Party\"/>"
                  u"<Entry Key=\"F6\" Type=\"Program\" Command=\"/usr/bin/tool\" Param=\"&quot;a b&quot; c\"/>"
                  u"<Entry Key=\"F7\" Command=\"10000\" TranslateFlags=\"4\"/>"
                  u"</ACCELERATORS>"),
        true));
    // F1 is virtual key 112, so kF + n is the key Fn.
    const uint32_t kF = 111;
    using Sent = std::vector<std::pair<int, int>>;
    // F1 and F2 carry opposite flags and are tried in both modes, so each is seen once running and
    // once held back.
    m_services.m_nMode = 2;
    EXPECT_TRUE(Run(kF + 1).empty()) << "0x02: not in the display modes";
    EXPECT_EQ(Run(kF + 2), (Sent{{22000, 0}})) << "0x08: only in the display mode";
    m_services.m_nMode = 0;
    EXPECT_EQ(Run(kF + 1), (Sent{{22000, 1}}));
    EXPECT_TRUE(Run(kF + 2).empty());

    HWND hTop = MakeWindow(u"HvShortcutTop", WS_POPUP | WS_VISIBLE);
    HWND hEdit = MakeWindow(u"Edit", WS_CHILD | WS_VISIBLE, hTop);
    // Focus decides for flag 1: in the Edit child F3 is held back, and with focus on the parent
    // the same key runs.
    SetFocus(hEdit);
    EXPECT_TRUE(Run(kF + 3).empty()) << "0x01: not while typing";
    SetFocus(hTop);
    EXPECT_EQ(Run(kF + 3), (Sent{{10000, 0}}));

    EXPECT_TRUE(Run(kF + 4).empty()) << "0x20: the zone must say yes";
    m_services.m_bZoneEnabled = true;
    EXPECT_EQ(Run(kF + 4), (Sent{{10000, 0}}));
    EXPECT_EQ(Run(kF + 5), (Sent{{30007, 4711}})) << "a playlist path is its ID";

    // A Program entry sends no command, so the result of Run is of no use here. Its Param reaches
    // RunProgram as one string with the quotes kept.
    Run(kF + 6);
    ASSERT_EQ(m_services.m_aPrograms.size(), 1u);
    EXPECT_EQ(m_services.m_aPrograms[0].first, CWString(u"/usr/bin/tool"));
    EXPECT_EQ(m_services.m_aPrograms[0].second, CWString(u"\"a b\" c"));

    HWND hDialog = MakeWindow(u"HvShortcutDialog", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    SetFocus(hDialog);
    EXPECT_TRUE(Run(kF + 7).empty()) << "0x04: not inside a captioned popup";
    // The same captioned window now counts as the frame, which lifts the rule for F7. It stays the
    // frame for the rest of the test, so disabling it further down disables the frame.
    m_services.m_hFrame = hDialog;
    EXPECT_EQ(Run(kF + 7), (Sent{{10000, 0}})) << "the main frame is no such popup";

    // Whatever the flags, nothing runs under a message box, a menu or a disabled frame.
    m_services.m_bMessageBox = true;
    // F5 has no TranslateFlags, so a refusal can only come from the general rule. Each obstacle is
    // removed before the next is set up, which shows that each one suffices alone.
    EXPECT_TRUE(Run(kF + 5).empty());
    m_services.m_bMessageBox = false;
    // The menu window is never made visible; that a window of this class exists is enough to hold
    // shortcuts back.
    HWND hMenu = MakeWindow(kVantrelMenuClass, WS_POPUP);
    EXPECT_TRUE(Run(kF + 5).empty());
    DestroyWindow(hMenu);
    EnableWindow(hDialog, FALSE);
    EXPECT_TRUE(Run(kF + 5).empty());
    EnableWindow(hDialog, TRUE);
    EXPECT_EQ(Run(kF + 5), (Sent{{30007, 4711}}));
}

// The shipped Space plays or pauses from the main window; under the full-screen interface
// every key is the interface's own and no shortcut takes it first.
TEST_F(ResourceHelperTest, TheFullScreenInterfaceKeepsEveryKeyFromTheMainWindowsShortcuts)
{
    m_helper.LoadResourceFiles();
    HWND hTop = MakeWindow(u"HvShortcutFrame", WS_POPUP | WS_VISIBLE);
    m_services.m_hFrame = hTop;
    SetFocus(hTop);
    using Sent = std::vector<std::pair<int, int>>;
    // Sends a key-down message through TranslateKey, the way a pressed key comes in, where Run
    // looks up a shortcut directly. The key must be reported as taken exactly when a command was
    // sent.
    const auto Press = [&](WPARAM nKey) {
        m_services.m_aSent.clear();
        const MSG msg{hTop, WM_KEYDOWN, nKey, 0, 0, {}};
        const bool bTaken = m_helper.TranslateKey(msg, false);
        EXPECT_EQ(bTaken, !m_services.m_aSent.empty());
        return m_services.m_aSent;
    };
    EXPECT_EQ(Press(VK_SPACE), (Sent{{10000, 0}})) << "the main window's Space";
    m_services.m_nMode = 3;
    for (const WPARAM nKey : {WPARAM(VK_SPACE), WPARAM(VK_BACK), WPARAM(VK_ESCAPE)})
        EXPECT_TRUE(Press(nKey).empty()) << "key " << nKey << " under the full-screen interface";
    // Mode 2 runs Space again, so the refusal belongs to mode 3 and not to each mode other than 0.
    m_services.m_nMode = 2;
    EXPECT_EQ(Press(VK_SPACE), (Sent{{10000, 0}})) << "the display view keeps Space";
}

TEST_F(ResourceHelperTest, OurCtrlWClosesTheActiveTabButLeavesTheKeyToABoxBeingTypedIn)
{
    m_helper.LoadResourceFiles();
    const uint32_t nCtrlW = kShortcutCtrl | 'W';
    // Needed before the loop: if no shortcut had this key, the empty results there would prove
    // nothing.
    ASSERT_GE(m_helper.FindAccelerator(nCtrlW), 0) << "the shipped shortcuts are read";
    HWND hTop = MakeWindow(u"HvShortcutFrame", WS_POPUP | WS_VISIBLE);
    m_services.m_hFrame = hTop;
    using Sent = std::vector<std::pair<int, int>>;
    for (const char16_t* pszBox : {u"Vantrel Search Class", u"Vantrel Edit Class", u"Edit"}) {
        SCOPED_TRACE(CWString(pszBox).ToUtf8());
        // Each class gets a new child with the focus, and the frame destroys them all at the end.
        SetFocus(MakeWindow(pszBox, WS_CHILD | WS_VISIBLE, hTop));
        EXPECT_TRUE(Run(nCtrlW).empty()) << "the box's own Ctrl+W";
    }
    SetFocus(hTop);
    EXPECT_EQ(Run(nCtrlW), (Sent{{22024, -1}})) << "the active tab, whichever it is";
}

TEST_F(ResourceHelperTest, GlobalShortcutsAreHotKeysOfTheFrameFromId1000)
{
    // The hot keys belong to the frame window, so it has to exist before they are registered.
    m_services.m_hFrame = MakeWindow(u"HvShortcutFrame", WS_POPUP);
    m_helper.RegisterGlobalHotKeys(true);
    // Id 7 is free, so the refusal must come from the key combination, which can be registered
    // only once.
    EXPECT_FALSE(RegisterHotKey(m_services.m_hFrame, 7, MOD_CONTROL | MOD_ALT, 'P')) << "Ctrl+Alt+P is taken";
    // The id is the first id plus the index in the list: Ctrl+Alt+P is at index 4, so 1000 + 4 =
    // 1004. Unregistering succeeds only for an id in use, which proves the number.
    EXPECT_TRUE(UnregisterHotKey(m_services.m_hFrame, kGlobalShortcutFirstId + 4)) << "the fifth shortcut's id";
    // Registers once more because the line above took the hot key away; the next call then has
    // something to remove.
    m_helper.RegisterGlobalHotKeys(true);
    m_helper.RegisterGlobalHotKeys(false);
    EXPECT_TRUE(RegisterHotKey(m_services.m_hFrame, 7, MOD_CONTROL | MOD_ALT, 'P')) << "unregistered again";
    EXPECT_TRUE(UnregisterHotKey(m_services.m_hFrame, 7));

    m_services.m_aSent.clear();
    // Takes the index in the list, not the hot key's id. Index 99 lies past the five entries, so
    // it returns false and sends nothing.
    EXPECT_TRUE(m_helper.RunGlobalShortcut(4));
    EXPECT_FALSE(m_helper.RunGlobalShortcut(99));
    EXPECT_EQ(m_services.m_aSent.size(), 1u);
}

TEST_F(ResourceHelperTest, EscapeAndClicksOnAZonesVideoWindowGoToThatZone)
{
    HWND hTop = MakeWindow(u"HvShortcutTop", WS_POPUP | WS_VISIBLE);
    // The position in this vector is the zone's number, so the inner window made next lies in zone
    // 1, the second.
    m_services.m_ahVideo = {MakeWindow(u"HvShortcutVideo", WS_CHILD | WS_VISIBLE, hTop),
                            MakeWindow(u"HvShortcutVideo", WS_CHILD | WS_VISIBLE, hTop)};
    HWND hInVideo = MakeWindow(u"HvShortcutInner", WS_CHILD | WS_VISIBLE, m_services.m_ahVideo[1]);
    const auto Message = [](HWND hWnd, UINT nMessage, WPARAM wParam = 0) {
        return MSG{hWnd, nMessage, wParam, 0, 0, {}};
    };

    CInputHook& hook = m_helper.GetInputHook();
    SetFocus(hInVideo);
    // The focus is on a child of the video window, not on the video window itself, so the zone is
    // found through the parents.
    EXPECT_TRUE(hook.Translate(Message(hInVideo, WM_KEYDOWN, VK_ESCAPE)));
    EXPECT_FALSE(hook.Translate(Message(hInVideo, WM_KEYDOWN, VK_SPACE)));
    ASSERT_EQ(m_services.m_aPosted.size(), 1u);
    // The posted zone counts from 1, unlike the index 1 in the vector. -2 in 24 bits is 0xFFFFFE,
    // or 16777214; with 2 shifted up by 24 the parameter is 50331646.
    EXPECT_EQ(m_services.m_aPosted[0], std::make_pair(kZoneDisplayClickCommand, (intptr_t{2} << 24) | 0xFFFFFE))
        << "the second zone, -2 in the low 24 bits";

    // A double click is used up by the hook. A single click is reported on button up but still
    // passed on, and button down does nothing, so one click is not counted twice.
    EXPECT_TRUE(hook.Translate(Message(m_services.m_ahVideo[0], WM_LBUTTONDBLCLK)));
    EXPECT_FALSE(hook.Translate(Message(m_services.m_ahVideo[0], WM_LBUTTONUP))) << "the click goes on";
    EXPECT_FALSE(hook.Translate(Message(m_services.m_ahVideo[0], WM_LBUTTONDOWN)));
    EXPECT_FALSE(hook.Translate(Message(hTop, WM_LBUTTONDBLCLK))) << "outside every video window";
    // Clicks name the zone by its index from 0, without the shift by one of the posted command.
    EXPECT_EQ(m_services.m_aClicks, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));

    m_services.m_bMessageBox = true;
    // A message box also stops the hook: Escape is passed on, and the count of posted commands
    // stays at 1.
    EXPECT_FALSE(hook.Translate(Message(hInVideo, WM_KEYDOWN, VK_ESCAPE)));
    EXPECT_EQ(m_services.m_aPosted.size(), 1u);
}

} // namespace
