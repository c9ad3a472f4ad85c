/*
 * Checks how the router passes a command on: to the handler of its number block, then to the
 * registered windows, and for notices straight to the windows. Recording handlers and windows
 * write each call to m_log in order, so an expected log shows both who was reached and who was
 * not. A nonzero answer ends the walk for a command, while notices go on to all that match.
 * Negative codes are queries, answered with 1 for enabled and 2 for disabled when nobody replies.
 * The later tests cover the walk itself: its order, its filters and changes made while it runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/DebugOutput.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "RouterTestSupport.h"
#include "system/log/DebugLog.h"
#include "system/log/LogCategories.h"

namespace {

using RouterTableTest = CRouterTest;

// One command with the result and the complete log it must give; a handler or window too many
// fails the row as much as one missing.
struct SRouterRow {
    int nCode;
    intptr_t nParam;
    std::vector<std::string> aExpectedLog;
    LRESULT nExpected;
    const char* szWhy;
};

} // namespace

TEST_F(RouterTableTest, CommandsReachTheirBlockHandlerOrTheWindows)
{
    MakeWindow(1);
    // The numbers show how a block is cut: 24010 reaches help as 10, while 24050 and 124010 pass
    // help by, and 110002 reaches the player core without losing its 100000. The lowest code is
    // written as a subtraction because 2147483648 does not fit an int; for the same reason it has
    // no positive counterpart, so the router must cope without negating it.
    const SRouterRow kRows[] = {
        {110002,
         7,
         {"zone 110002 7", "window 1 110002"},
         0,
         "the high range reaches the player core as the code itself"},
        {10002, 7, {"zone 10002 7", "window 1 10002"}, 0, "a zone command reaches the player core"},
        {24010, 0, {"help 10", "window 1 24010"}, 0, "a help command goes to help with its number"},
        {24050, 0, {"window 1 24050"}, 0, "the rest of the help block goes to the windows only"},
        {-24010, 0, {"help -24010 0", "window 1 -24010"}, 1, "a help query asks the help handler, then the windows"},
        {124010, 0, {"window 1 124010"}, 0, "the high help block goes to the windows only"},
        {-21000, 0, {"playlists -21000 0", "window 1 -21000"}, 2, "an unanswered copy query is disabled"},
        {-22001, 0, {"general -22001 0", "window 1 -22001"}, 1, "an unanswered query is enabled"},
        {20007, 3, {"file 20007 3", "window 1 20007"}, 0, "file commands with the parameter first"},
        {27001, 3, {"key 27001 3", "window 1 27001"}, 0, "key commands"},
        {31005, 0, {"tools 31005 0", "window 1 31005"}, 0, "the 31000 block belongs to the tools handler"},
        {28004, 0, {"window 1 28004"}, 0, "without an engine the engine block goes to the windows"},
        {33000, 0, {"library list", "other 33000 0", "window 1 33000"}, 0, "a library list change is refreshed"},
        {0x7FFFFFFF, 0, {"other 2147483647 0", "window 1 2147483647"}, 0, "a code beyond every block"},
        {-2147483647 - 1, 0, {"other -2147483648 0", "window 1 -2147483648"}, 1, "the lowest code"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.szWhy);
        m_log.clear();
        EXPECT_EQ(row.nExpected, Execute(row.nCode, row.nParam));
        EXPECT_EQ(row.aExpectedLog, m_log);
    }
}

TEST_F(RouterTableTest, AHandlerThatTakesACommandEndsItAndWindowsAnswerQueries)
{
    const HWND hWnd = MakeWindow(1);
    // A nonzero answer from the handler becomes the result of the command, so the 5 can only come
    // from the zone handler.
    m_services.m_nZoneAnswer = 5;
    EXPECT_EQ(5, Execute(10002));
    m_services.m_general.m_nAnswer = 6;
    EXPECT_EQ(6, Execute(-22001));
    // The tools handler gets this query first but answers 0, which lets it go on to the window.
    SetAnswer(hWnd, [](int, intptr_t) -> LRESULT { return 2; });
    EXPECT_EQ(2, Execute(-23001)) << "a window's answer stands";
    GetUICore()->AddViewTab()->SetCurrentViewWindow(hWnd);
    // The general handler is still set to answer 6, so a result of 2 proves that it was never
    // asked. The window counts as a view because the tab above holds it.
    EXPECT_EQ(2, Router().ExecuteCommand(22001, 0, -1, nullptr, 1, 0, nullptr, 0)) << "views only skips the handlers";
}

TEST_F(RouterTableTest, NotificationsReachEveryWindowAndOnly34007StaysInside)
{
    SetDebugOutputEnabled(false);
    CDebugLog::Instance().SaveSettings(eLogGeneral, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    MakeWindow(1);
    MakeWindow(2, false);
    m_log.clear();
    EXPECT_EQ(1, Execute(34007));
    EXPECT_EQ(1, Execute(34004, 5));
    // 134007 is 34007 plus 100000. Other blocks treat such a code like the lower one, but here it
    // must be logged as an ordinary notice.
    EXPECT_EQ(1, Execute(134007)) << "only the exact code stays inside";
    CDebugLog::Instance().Stop();
    EXPECT_EQ((CRouterTestLog{"window 1 34007", "window 2 34007", "window 1 34004", "window 2 34004", "window 1 134007",
                              "window 2 134007"}),
              m_log)
        << "hidden windows get notices too, handlers none";

    std::vector<std::string> aSentOut;
    std::ifstream file(GetLogFilePath().ToUtf8());
    for (std::string strLine; std::getline(file, strLine);) {
        // Cutting at "Notification" removes the fields in front, which differ from run to run.
        // 34007 must leave no such line at all.
        if (strLine.find("not broadcast") != std::string::npos)
            aSentOut.push_back(strLine.substr(strLine.find("Notification")));
    }
    EXPECT_EQ((std::vector<std::string>{"Notification 34004 (5) not broadcast to other programs",
                                        "Notification 134007 (0) not broadcast to other programs"}),
              aSentOut);
}

TEST_F(RouterTableTest, ANoticeRepeatedBackToBackIsLoggedOnceButStillReachesTheWindows)
{
    SetDebugOutputEnabled(false);
    CDebugLog::Instance().SaveSettings(eLogGeneral, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    MakeWindow(1);
    m_log.clear();
    // The parameters run 4, 4, 4, 2, 4. The windows get all five, but the log gets 4, 2, 4: a
    // notice is compared only with the one just before it, so the last 4 is written again.
    for (const auto& [nCode, nParam] : {std::pair{34004, 4}, {34004, 4}, {34004, 4}, {34004, 2}, {34004, 4}})
        EXPECT_EQ(1, Execute(nCode, nParam));
    CDebugLog::Instance().Stop();
    EXPECT_EQ(5u, m_log.size());

    std::vector<std::string> aSentOut;
    std::ifstream file(GetLogFilePath().ToUtf8());
    for (std::string strLine; std::getline(file, strLine);) {
        if (strLine.find("not broadcast") != std::string::npos)
            aSentOut.push_back(strLine.substr(strLine.find("Notification")));
    }
    EXPECT_EQ((std::vector<std::string>{"Notification 34004 (4) not broadcast to other programs",
                                        "Notification 34004 (2) not broadcast to other programs",
                                        "Notification 34004 (4) not broadcast to other programs"}),
              aSentOut);
}

TEST_F(RouterTableTest, AWindowRegisteredTwiceIsHeldOnceAtTheEnd)
{
    const HWND h1 = MakeWindow(1);
    const HWND h2 = MakeWindow(2);
    // Registering again succeeds and moves the window behind window 2 instead of adding a second
    // entry, so a notice still reaches it once.
    EXPECT_EQ(1, Router().RegisterWindow(h1));
    ASSERT_EQ(2u, Router().GetEntries().size());
    EXPECT_EQ(h2, Router().GetEntries()[0]->window);
    EXPECT_EQ(h1, Router().GetEntries()[1]->window);
    m_log.clear();
    Execute(34001);
    EXPECT_EQ((CRouterTestLog{"window 2 34001", "window 1 34001"}), m_log);
    EXPECT_TRUE(Router().UnregisterWindow(h1));
    // The second removal finds nothing, which shows that no duplicate was left behind.
    EXPECT_FALSE(Router().UnregisterWindow(h1));
    EXPECT_EQ(0, Router().RegisterWindow(nullptr));
}

TEST_F(RouterTableTest, WindowsAreOfferedTheFocusedPaneThenTheActiveViewTabThenTheRest)
{
    const HWND hOther = MakeWindow(1);
    const HWND hView = MakeWindow(2);
    // Window 3 lies inside window 2, so it belongs to the active view without being set on a tab
    // itself.
    const HWND hInView = MakeWindow(3, true, hView);
    const HWND hPane = MakeWindow(4);
    CHVUICore* pUICore = GetUICore();
    CHVViewTab* pTab = pUICore->AddViewTab();
    pTab->SetCurrentViewWindow(hView);
    pUICore->SetActiveViewTab(pTab);
    Router().SetGlobalFocusedWindow(hPane, false);
    m_log.clear();
    Execute(23001);
    // The windows were registered as 1, 2, 3, 4, so this order can only come from the focus and
    // the active tab. The tools handler precedes them all.
    EXPECT_EQ((CRouterTestLog{"tools 23001 0", "window 4 23001", "window 2 23001", "window 3 23001", "window 1 23001"}),
              m_log);

    SetAnswer(hInView, [](int, intptr_t) -> LRESULT { return 9; });
    m_log.clear();
    EXPECT_EQ(9, Execute(23001));
    EXPECT_EQ((CRouterTestLog{"tools 23001 0", "window 4 23001", "window 2 23001", "window 3 23001"}), m_log)
        << "the first answer ends the search";
    (void)hOther;
}

TEST_F(RouterTableTest, FocusedOnlyCommandsGoToTheFocusedPaneEvenUnregistered)
{
    MakeWindow(1);
    // The last argument leaves this window out of the router's list; it can be reached only
    // because it holds the program focus.
    const HWND hPane = MakeWindow(2, true, nullptr, false);
    Router().SetGlobalFocusedWindow(hPane, false);
    m_log.clear();
    EXPECT_EQ(0, Execute(21004));
    EXPECT_EQ((CRouterTestLog{"playlists 21004 0", "window 2 21004"}), m_log) << "delete is offered to no other window";

    // Without a program focus the keyboard focus decides, when its window registered.
    Router().SetGlobalFocusedWindow(nullptr, false);
    const HWND hFocus = MakeWindow(3);
    SetFocus(hFocus);
    m_log.clear();
    Execute(21004);
    EXPECT_EQ((CRouterTestLog{"playlists 21004 0", "window 3 21004"}), m_log);

    // Their queries ask the same window only, and nobody's answer greys them: a menu never
    // offers a delete that no window would carry out.
    m_log.clear();
    // Most unanswered queries give enabled, as -22001 does in the table above; for the commands
    // bound to the focused pane silence has to mean disabled.
    EXPECT_EQ(kHVQueryDisabled, Execute(-21004));
    EXPECT_EQ((CRouterTestLog{"playlists -21004 0", "window 3 -21004"}), m_log);
}

TEST_F(RouterTableTest, EntriesMatchTargetWithinExceptViewsAndVisibility)
{
    struct CRouterTestTarget final : IHVCommandTarget {
        int GetCommandTargetId() const override { return 42; }
    } target;
    const HWND hParent = MakeWindow(1);
    const HWND hChild = MakeWindow(2, true, hParent);
    const HWND hHidden = MakeWindow(3, false);
    const HWND hTargeted = MakeWindow(4);
    // The window is already registered; this replaces its entry with one that carries the target.
    // It was last before, so the order of the windows stays 1 to 4.
    Router().RegisterWindow(hTargeted, &target);
    CHVViewTab* pTab = GetUICore()->AddViewTab();
    pTab->SetCurrentViewWindow(hParent);
    // Without a keyboard focus no window is moved to the front.
    SetFocus(nullptr);

    struct SMatchRow {
        int nTarget;
        HWND hWithin;
        HWND hExcept;
        int nViewsOnly;
        int nVisibleOnly;
        CRouterTestLog aExpected;
        const char* szWhy;
    };
    // Window 2 is a child of window 1, so limiting to window 1 keeps both and excepting it drops
    // both. The tab holds only window 1, yet views only reaches its child too. Window 3 is hidden
    // and appears only where visibility is not asked for.
    const SMatchRow kRows[] = {
        {-1, nullptr, nullptr, 0, 1, {"window 1 30001", "window 2 30001", "window 4 30001"}, "visible only"},
        {-1, nullptr, nullptr, 0, 0, {"window 1 30001", "window 2 30001", "window 3 30001", "window 4 30001"}, "all"},
        {42, nullptr, nullptr, 0, 0, {"window 4 30001"}, "the target's identifier"},
        {-1, hParent, nullptr, 0, 0, {"window 1 30001", "window 2 30001"}, "within a window"},
        {-1, nullptr, hParent, 0, 0, {"window 3 30001", "window 4 30001"}, "except a window"},
        {-1, nullptr, nullptr, 1, 0, {"window 1 30001", "window 2 30001"}, "views only"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.szWhy);
        m_log.clear();
        Router().ExecuteCommand(30001, 0, row.nTarget, row.hWithin, row.nViewsOnly, 0, row.hExcept, row.nVisibleOnly);
        // Views only skips the handlers; otherwise the other handler comes first.
        CRouterTestLog aExpected = row.aExpected;
        if (!row.nViewsOnly)
            aExpected.insert(aExpected.begin(), "other 30001 0");
        EXPECT_EQ(aExpected, m_log);
    }
    m_log.clear();
    // Both conditions meet here: a notice would go to all four windows, but views only narrows it
    // to the view and its child.
    Router().ExecuteCommand(34010, 0, -1, nullptr, 1, 0, nullptr, 0);
    EXPECT_EQ((CRouterTestLog{"window 1 34010", "window 2 34010"}), m_log)
        << "a notice for the views reaches them only";
    (void)hChild;
    (void)hHidden;
}

TEST_F(RouterTableTest, AnUpdateOfAHiddenTabsViewMarksTheTabInstead)
{
    const HWND hShownView = MakeWindow(1);
    const HWND hHiddenView = MakeWindow(2, false);
    CHVUICore* pUICore = GetUICore();
    CHVViewTab* pShown = pUICore->AddViewTab();
    pShown->SetCurrentViewWindow(hShownView);
    // The other tab is never marked as shown, and that is what makes the difference: a hidden
    // window that is no tab's view still gets 34007.
    pShown->SetShown(true);
    CHVViewTab* pHidden = pUICore->AddViewTab();
    pHidden->SetCurrentViewWindow(hHiddenView);
    m_log.clear();
    // The withheld update is not lost: the tab keeps it as pending. The shown tab's window got the
    // notice directly, so its tab stays unmarked.
    Execute(34007);
    EXPECT_EQ((CRouterTestLog{"window 1 34007"}), m_log);
    EXPECT_TRUE(pHidden->IsUpdatePending());
    EXPECT_FALSE(pShown->IsUpdatePending());
    m_log.clear();
    Execute(34001);
    EXPECT_EQ((CRouterTestLog{"window 1 34001", "window 2 34001"}), m_log) << "other notices are sent";
}

TEST_F(RouterTableTest, WindowsMayUnregisterWhileANoticeRuns)
{
    const HWND h1 = MakeWindow(1);
    const HWND h2 = MakeWindow(2);
    MakeWindow(3);
    // Window 1 changes the list while the router walks it: it removes itself and window 2 and then
    // registers anew at the end. The walk must neither lose its place, which would skip window 3,
    // nor reach the new entry, which would repeat window 1.
    SetAnswer(h1, [&](int, intptr_t) -> LRESULT {
        Router().UnregisterWindow(h1);
        Router().UnregisterWindow(h2);
        Router().RegisterWindow(h1);
        return 0;
    });
    m_log.clear();
    Execute(34001);
    EXPECT_EQ((CRouterTestLog{"window 1 34001", "window 3 34001"}), m_log)
        << "a window unregistered during the walk is skipped; one registered anew waits for the next";
    ASSERT_EQ(2u, Router().GetEntries().size()) << "emptied places are gone afterwards";
    EXPECT_NE(nullptr, Router().GetEntries()[0]);
    EXPECT_NE(nullptr, Router().GetEntries()[1]);
}

TEST_F(RouterTableTest, CommandTextsLiveForOneCommand)
{
    const HWND hWnd = MakeWindow(1);
    SetAnswer(hWnd, [&](int nCode, intptr_t) -> LRESULT {
        // The query arrives as -23010 and the text is stored under 23010, the code of the command
        // it describes.
        SetCommandText(CWString(u"Copy"), -nCode, Router().GetCommandTexts());
        return 1;
    });
    EXPECT_EQ(1, Execute(-23010));
    EXPECT_EQ(CWString(u"Copy"), Router().GetCommandText(23010));
    SetAnswer(hWnd, nullptr);
    // Any later command empties the texts first, even one that sets none itself. A caller must
    // therefore fetch a text before it runs the next command.
    Execute(-23011);
    EXPECT_TRUE(Router().GetCommandText(23010).IsEmpty());
}

TEST_F(RouterTableTest, ACallbackWithTheSameIdentifierReplacesTheEarlierOne)
{
    struct CRouterTestCallback final : CHVCommandListener {
        CRouterTestCallback(CRouterTestLog& log, const char* pszName) : m_log(log), m_pszName(pszName) {}
        LRESULT OnHVCommand(int nCode, intptr_t) override
        {
            m_log.push_back(std::string(m_pszName) + " " + std::to_string(nCode));
            return 0;
        }
        // Both callbacks return this same identifier, and the router tells callbacks apart by it,
        // not by their address.
        GUID GetCallbackId() const override { return GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}; }
        CRouterTestLog& m_log;
        const char* m_pszName;
    };
    CRouterTestCallback first(m_log, "first");
    CRouterTestCallback second(m_log, "second");
    EXPECT_EQ(1, Router().RegisterCallback(&first));
    EXPECT_EQ(1, Router().RegisterCallback(&second));
    m_log.clear();
    Execute(34001);
    EXPECT_EQ((CRouterTestLog{"second 34001"}), m_log);
    // The entry held at this point is that of the second callback; passing the first removes it
    // because the identifiers agree.
    EXPECT_TRUE(Router().UnregisterCallback(&first)) << "found by its identifier";
    EXPECT_TRUE(Router().GetEntries().empty());
}

TEST_F(RouterTableTest, AFocusChangeTellsTheOldAndNewPanesAndTheToolbars)
{
    const HWND hOld = MakeWindow(1);
    const HWND hNew = MakeWindow(2);
    Router().SetGlobalFocusedWindow(hOld, false);
    m_log.clear();
    Router().SetGlobalFocusedWindow(hNew, true);
    // The old pane hears of the change before the new one, and the toolbars follow once both know.
    EXPECT_EQ((CRouterTestLog{"window 1 34008", "window 2 34008", "toolbars"}), m_log);
    EXPECT_EQ(hNew, GetUICore()->GetReportedFocusedWindow());
    m_log.clear();
    Router().SetGlobalFocusedWindow(hNew, true);
    EXPECT_TRUE(m_log.empty()) << "the same pane again changes nothing";
}

TEST_F(RouterTableTest, TheCurrentZonesEngineGetsItsBlockAndHearsOfTrackChanges)
{
    MakeWindow(1);
    // The engine's window is hidden and not registered, so it can appear in the log only when the
    // router addresses it through the engine.
    const HWND hEngineWnd = MakeWindow(9, false, nullptr, false);
    CRouterTestEngine engine(m_log, hEngineWnd);
    m_services.m_pEngine = &engine;
    struct CRouterTestMiniPlayer final : IHVSkinMiniPlayer {
        explicit CRouterTestMiniPlayer(CRouterTestLog& log) : m_log(log) {}
        void OnPlayerNotify(intptr_t nParam) override { m_log.push_back("mini player " + std::to_string(nParam)); }
        CRouterTestLog& m_log;
    } miniPlayer(m_log);
    GetUICore()->SetSkinMiniPlayer(&miniPlayer);

    struct SEngineRow {
        int nCode;
        intptr_t nParam;
        int nEngineAnswer;
        CRouterTestLog aExpected;
        const char* szWhy;
    };
    // 0x40 | 2 is 66, and the 0x40 bit marks a track change: with it the engine's window is told,
    // with 2 alone only the mini player is. For 28004 an engine answer of 1 ends the command,
    // while 0 lets it go on to window 1.
    const SEngineRow kRows[] = {
        {28004, 3, 1, {"engine 28004 3"}, "the engine takes its block"},
        {128004, 3, 1, {"engine 128004 3"}, "also 100000 higher"},
        {28004, 3, 0, {"engine 28004 3", "window 1 28004"}, "what it does not take goes to the windows"},
        {34004, 0x40 | 2, 0, {"window 1 34004", "mini player 66", "window 9 track changed"}, "a track change"},
        {34004, 2, 0, {"window 1 34004", "mini player 2"}, "another player notice"},
        {34059, 0, 0, {"window 1 34059"}, "the main window hidden, with no library to save"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.szWhy);
        engine.m_nAnswer = row.nEngineAnswer;
        m_log.clear();
        Execute(row.nCode, row.nParam);
        EXPECT_EQ(row.aExpected, m_log);
    }
    // The mini player is a local of this test, so the UI core must let go of it before it is
    // destroyed.
    GetUICore()->SetSkinMiniPlayer(nullptr);
}

TEST_F(RouterTableTest, TreeCommandsSelectTheViewsItemBeforeTheTreeActs)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"systreeview32";
    // Registering fails when the class already exists. The result is kept so that the end of the
    // test removes the class only if this test added it.
    const bool bRegistered = RegisterClassW(&wc) != 0;
    const HWND hTree = CreateWindowExW(0, u"systreeview32", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(nullptr, hTree);
    Router().RegisterWindow(hTree);
    SetFocus(nullptr);
    m_log.clear();
    Execute(26001);
    // The tree is registered as a window as well, which is why 26001 shows up there twice. For
    // 26002 the tree logs nothing, although it is offered that code too.
    EXPECT_EQ((CRouterTestLog{"other 26001 0", "tree 26001", "tree 26001"}), m_log)
        << "once for the command, once more as the tree is offered it";
    m_log.clear();
    Execute(26002);
    EXPECT_EQ((CRouterTestLog{"other 26002 0"}), m_log) << "other codes act without it";
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(hTree);
    if (bRegistered)
        UnregisterClassW(u"systreeview32", nullptr);
}

TEST(RouterUICoreTest, RawUIModesNormaliseToTheirBaseMode)
{
    // Raw modes from -999 to -994 fold onto 0 to 3, with two raw values each for 1 and 2. -993
    // lies just past that range and comes back unchanged, as does 2, which is a base mode already.
    const std::pair<int, int> kModes[] = {{-999, 0}, {-998, 1}, {-997, 1},    {-996, 2},
                                          {-995, 2}, {-994, 3}, {-993, -993}, {2, 2}};
    for (const auto& [nRaw, nBase] : kModes) {
        SCOPED_TRACE(nRaw);
        EXPECT_EQ(nBase, NormalizeUIMode(nRaw));
    }
}
