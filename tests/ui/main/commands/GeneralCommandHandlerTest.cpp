// The general command handler over fake neighbours: the full-screen cycle on the settable
// clock, back and forward with the re-entry guard, the second start while shutting down,
// the mode queries, closing, search handles and the web-information link.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/core/UICore.h"
#include "app/startup/SingleInstance.h"
#include "support/HalvoraTest.h"
#include "ui/main/commands/CommandHandles.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/commands/GeneralCommandServices.h"

namespace {

// These are raw mode values as GetUIMode reports them, kept apart from the base codes 0 to 3 that
// commands carry. SetUIMode below turns base 0 into -999 and base 3 into -994, while -996 is set
// directly by the tests.
constexpr int kTestModeStandard = -999;
constexpr int kTestModeDivanta = -994;
constexpr int kTestModeDisplay = -996;

// The neighbours as plain state; every call that changes something is recorded.
class CFakeGeneralServices final : public IHVGeneralCommandServices {
public:
    // One switch drives the five part queries together, so a test can compare a program with these
    // parts to one without them and change nothing else.
    bool bPartsBuilt = true;
    bool CanSwitchPartyMode() override { return bPartsBuilt; }
    bool HasAccessControl() override { return bPartsBuilt; }
    bool HasStartPage() override { return bPartsBuilt; }
    bool HasTabSearch() override { return bPartsBuilt; }
    bool HasSplitGroups() override { return bPartsBuilt; }
    // As the router: the handler first (unless only views are asked), then the windows' table.
    LRESULT SendCommand(const HVCommand& command) override
    {
        // Recorded before the handler runs, so a send the handler makes from inside this call
        // lands after its outer one, and commands nobody answers are recorded too.
        m_aSent.push_back(command);
        if (m_pHandler && !command.viewsOnly) {
            // This calls back into the handler while its outer HandleCommand is still running. The
            // handler has to answer 0 for a command it is itself re-sending, otherwise back or
            // forward would go round in circles.
            const LRESULT nAnswer = m_pHandler->HandleCommand(command.code, command.param);
            m_anHandlerAnswers.push_back(nAnswer);
            if (nAnswer != 0)
                return nAnswer;
        }
        // The table is reached only when the handler answered 0 or was skipped by viewsOnly. It is
        // keyed by code alone, so the parameter has no influence, and a code without an entry
        // counts as unanswered.
        const auto it = m_mapAnswers.find(command.code);
        return it == m_mapAnswers.end() ? 0 : it->second;
    }
    BOOL PostCommand(const HVCommand& command) override
    {
        // Posting only notes the code and runs nothing, which lets a test see HVC_EXIT requested
        // without anything reacting to it.
        m_anPosted.push_back(command.code);
        return TRUE;
    }
    int GetUIMode() override { return m_nMode; }
    void SetUIMode(int nMode, bool bToggle, bool* pChanged) override
    {
        // The mode is noted as the caller passed it, before translation, so tests can check codes
        // such as -7 that never become the current mode.
        m_aModeCalls.push_back({nMode, bToggle});
        // The base codes 0 and 3 stand for the standard window and the interface.
        const int nRaw = nMode == 0 ? kTestModeStandard : nMode == 3 ? kTestModeDivanta : nMode;
        // The comparison needs the old m_nMode, so it must come before the assignment below.
        // Asking for 3 while at -994 gives nRaw -994 and reports no change.
        if (pChanged)
            *pChanged = nRaw != m_nMode;
        // Codes from -7 to -1 are recorded but leave the mode as it was. A test that expects one
        // of them has to look at m_aModeCalls, not at m_nMode.
        if (nMode > -8 && nMode < 0)
            return;
        m_nMode = nRaw;
    }
    bool HasActiveViewTab() override { return m_bActiveTab; }
    int GetHistoryIndex() override { return m_nHistoryIndex; }
    int GetHistoryCount() override { return m_nHistoryCount; }
    void StepHistory(int nSteps) override { m_anHistorySteps.push_back(nSteps); }
    void ShowDefaultView() override { ++m_nDefaultViews; }
    void SearchActiveTab(const CWString& strText) override { m_astrSearches.push_back(strText); }
    void FocusSearch() override { ++m_nSearchFocus; }
    void CycleViewTab(int) override {}
    void AddViewTabToActiveGroup() override {}
    void ActivateViewTab(int) override {}
    int GetSplitGroupTabCount(int) override { return m_nGroupTabs; }
    void CloseViewTab(int nTabId) override { m_anClosedTabs.push_back(nTabId); }
    void RefreshAllViews() override {}
    // Derived from the current mode instead of a flag of its own, so a test that sets m_nMode
    // directly also decides whether the container exists.
    bool HasDivantaContainer() override { return NormalizeUIMode(m_nMode) == 3; }
    void ShowDivantaLocation(int nLocation) override { m_anLocations.push_back(nLocation); }
    bool DivantaCurrentHasOpenedLevels() override { return m_bOpenedLevels; }
    bool DivantaTryOther(bool bKeep) override
    {
        // Only a call with bKeep moves the opened levels to the current state. With false it is a
        // pure question and DivantaCurrentHasOpenedLevels answers as before.
        if (bKeep && m_bOtherHasOpenedLevels)
            m_bOpenedLevels = true;
        return m_bOtherHasOpenedLevels;
    }
    void DivantaSwitchToOther() override { m_bOpenedLevels = false; }
    void DivantaStorePositions() override {}
    bool IsCurrentZoneActive() override { return m_bPlaying; }
    bool IsPartyModeOn() override { return m_bPartyMode; }
    bool AskPartyModePassword(const SPartyModePrompt&) override { return false; }
    void ReloadLibrary(bool) override {}
    void SetStatusText(const CWString&) override {}
    void RelayoutMainUI() override {}
    void RefreshFrameTitle() override {}
    bool ShowLocationView(int) override { return false; }
    bool ShowStartPageView() override { return false; }
    bool ShowPlaylistView(int) override { return false; }
    void SetMediaMode(int) override {}
    void ShowAccessControl() override {}
    void SetServerMode(bool bOn) override { m_bServerMode = bOn; }
    bool IsServerModeOn() override { return m_bServerMode; }
    void RecheckLibrary() override {}
    bool GetFirstLibraryFile(SWebInfoFile& file) override
    {
        // The file is filled in even when the answer is false, so a handler that ignored the
        // result would put stale fields into the link.
        file = m_webFile;
        return m_bHasFile;
    }
    // The address already has a query part, so whatever the handler appends has to start with &
    // and not with a question mark.
    CWString GetWebInfoAddress() override { return u"https://info.example/lookup?id=7"; }
    CWString GetProductName() override { return u"Halvora"; }
    void OpenLink(const CWString& strAddress) override { m_astrLinks.push_back(strAddress); }
    bool AskYesNo(const CWString&, const CWString&) override
    {
        ++m_nQuestions;
        return m_bAnswerYes;
    }
    void ShowInformation(const CWString& strText) override { m_astrMessages.push_back(strText); }
    ISecondInstanceHost* GetSecondInstanceHost() override { return m_pHost; }

    int CountSent(int nCode) const
    {
        int nCount = 0;
        for (const HVCommand& command : m_aSent)
            nCount += command.code == nCode ? 1 : 0;
        return nCount;
    }

    // The defaults describe a standard window with one active tab, an empty history and nothing
    // playing. Each test changes only the state its case depends on.
    int m_nMode = kTestModeStandard;
    bool m_bServerMode = false;
    std::vector<CWString> m_astrMessages;
    bool m_bActiveTab = true;
    int m_nHistoryIndex = 0;
    int m_nHistoryCount = 0;
    bool m_bOpenedLevels = false;
    bool m_bOtherHasOpenedLevels = false;
    bool m_bPlaying = false;
    bool m_bPartyMode = false;
    bool m_bHasFile = false;
    bool m_bAnswerYes = false;
    int m_nGroupTabs = 1;
    SWebInfoFile m_webFile;
    ISecondInstanceHost* m_pHost = nullptr;
    CHVCommandHandler* m_pHandler = nullptr;
    std::vector<LRESULT> m_anHandlerAnswers;
    // Queries use the negated command code, so an answer for HVC_BACK and one for -HVC_BACK are
    // separate entries and do not affect each other.
    std::map<int, LRESULT> m_mapAnswers;
    std::vector<HVCommand> m_aSent;
    std::vector<int> m_anPosted;
    std::vector<std::pair<int, bool>> m_aModeCalls;
    std::vector<int> m_anHistorySteps;
    std::vector<int> m_anLocations;
    std::vector<int> m_anClosedTabs;
    std::vector<CWString> m_astrSearches;
    std::vector<CWString> m_astrLinks;
    int m_nDefaultViews = 0;
    int m_nSearchFocus = 0;
    int m_nQuestions = 0;
};

// A second start's answers, recorded.
class CFakeSecondInstanceHost final : public ISecondInstanceHost {
public:
    bool IsShuttingDown() override { return m_bShuttingDown; }
    int GetUIMode() override { return 0; }
    void ShowStartupViews() override {}
    int GetStartupModeSetting() override { return 0; }
    // The false answer is deliberate input for the handler: the second-start test still expects
    // exactly one RestoreWindow after it.
    bool SetUIMode(int nMode) override
    {
        m_anModes.push_back(nMode);
        return false;
    }
    void RestoreWindow() override { ++m_nRestores; }
    void ExecuteCommandLine(const CWString&) override {}

    bool m_bShuttingDown = false;
    std::vector<int> m_anModes;
    int m_nRestores = 0;
};

class GeneralCommandHandlerTest : public CHalvoraTest {
protected:
    // The two objects point at each other. m_services is declared first because the handler takes
    // its address on construction, and the back pointer is set in the body, when both exist. On
    // destruction the handler goes first, while its services are still alive.
    GeneralCommandHandlerTest() { m_services.m_pHandler = &m_handler; }

    CFakeGeneralServices m_services;
    CHVGeneralCommandHandler m_handler{&m_services};
};

// Walks one cycle through its states: 1 is the interface, 2 needs opened levels and 3 needs
// something playing. The clock decides whether a press continues the cycle or starts a new list,
// so the order of the Advance calls matters.
TEST_F(GeneralCommandHandlerTest, FullScreenPressesWithinTheCycleWalkOnAndAPauseStartsAgain)
{
    // Nothing plays and no navigation state has opened levels.
    EXPECT_EQ(m_handler.HandleCommand(HVC_FULL_SCREEN, 0), 1);
    EXPECT_EQ(m_services.m_nMode, kTestModeDivanta) << "the first press opens the interface";
    Clock().Advance(2000);
    EXPECT_EQ(m_handler.HandleCommand(HVC_FULL_SCREEN, 0), 1);
    EXPECT_EQ(m_services.CountSent(HVC_RESTORE_WINDOW), 1) << "neither 2 nor 3 allowed: back at 1, restored";
    EXPECT_EQ(m_services.m_nMode, kTestModeDivanta);

    // Something plays now: within the cycle the next press goes to the display view.
    m_services.m_bPlaying = true;
    // Exactly 2500 after the previous press still continues the cycle, while 2501 further down
    // begins again, which pins the limit from both sides. The third press comes 4500 after the
    // first, so the time is counted from the latest press.
    Clock().Advance(2500);
    EXPECT_EQ(m_handler.HandleCommand(HVC_FULL_SCREEN, 0), 1);
    // SetUIMode translates only 0 and 3, so -995 is the very code the handler asked for.
    EXPECT_EQ(m_services.m_nMode, -995);

    // From the display view after a pause the list is [3, 2, 1]: 2 when a state has opened levels.
    m_services.m_bOtherHasOpenedLevels = true;
    // The levels are open only in the other state, so DivantaCurrentHasOpenedLevels stays false
    // until the handler calls DivantaTryOther with bKeep set.
    Clock().Advance(2501);
    EXPECT_EQ(m_handler.GetFullScreenState(), 3);
    EXPECT_EQ(m_handler.HandleCommand(HVC_FULL_SCREEN, 0), 1);
    EXPECT_EQ(m_services.m_nMode, kTestModeDivanta);
    EXPECT_EQ(m_handler.GetFullScreenState(), 2);
}

TEST_F(GeneralCommandHandlerTest, FromTheDisplayViewWithoutOpenedLevelsTheNextStateIsTheStartMenu)
{
    m_services.m_nMode = kTestModeDisplay;
    EXPECT_EQ(m_handler.HandleCommand(HVC_FULL_SCREEN, 0), 1);
    EXPECT_EQ(m_services.m_nMode, kTestModeDivanta);
    EXPECT_EQ(m_handler.GetFullScreenState(), 1);
    // A location in the parameter opens the interface there.
    EXPECT_EQ(m_handler.HandleCommand(HVC_FULL_SCREEN, 6), 1);
    // The list is never cleared here, so a single 6 also proves that the earlier press with
    // parameter 0 opened no location.
    EXPECT_EQ(m_services.m_anLocations, std::vector<int>{6});
}

TEST_F(GeneralCommandHandlerTest, BackAndForwardAskTheWindowsFirstThenStepTheHistory)
{
    // nWindowAnswer is what the table returns for the re-sent command, and anSteps is what should
    // reach StepHistory afterwards: negative for back, positive for forward, empty when a window
    // took the command.
    struct SCase {
        int nCode;
        intptr_t nParam;
        LRESULT nWindowAnswer;
        std::vector<int> anSteps;
    };
    // Back with -3 is sent to the windows as 3 and then steps -3; a parameter of 0 counts as one
    // step. History index and count stay 0 throughout, so the handler passes the steps on without
    // limiting them itself.
    const SCase aCases[] = {
        {HVC_BACK, -3, 0, {-3}},
        {HVC_BACK, 0, 0, {-1}},
        {HVC_FORWARD, 2, 0, {2}},
        {HVC_BACK, 1, 1, {}}, // a view with its own history took it
    };
    for (const SCase& testCase : aCases) {
        m_services.m_anHistorySteps.clear();
        m_services.m_aSent.clear();
        m_services.m_mapAnswers[testCase.nCode] = testCase.nWindowAnswer;
        EXPECT_EQ(m_handler.HandleCommand(testCase.nCode, testCase.nParam), 1);
        EXPECT_EQ(m_services.m_anHistorySteps, testCase.anSteps) << testCase.nCode << " " << testCase.nParam;
        // A second entry here would mean the handler had treated its own re-send as a new command
        // and sent it again.
        ASSERT_EQ(m_services.m_aSent.size(), 1u);
        EXPECT_EQ(m_services.m_aSent[0].param, testCase.nParam == 0 ? 1 : std::abs(testCase.nParam));
    }
    // This list is not cleared in the loop, so it holds one declined re-send for each of the four
    // cases.
    EXPECT_EQ(m_services.m_anHandlerAnswers, std::vector<LRESULT>(4, 0)) << "the handler declined its own re-send";
    // In the display view back leaves it.
    m_services.m_nMode = kTestModeDisplay;
    EXPECT_EQ(m_handler.HandleCommand(HVC_BACK, 1), 1);
    // The fake keeps its mode for -7, so the recorded call is the only trace of leaving the
    // display view.
    EXPECT_EQ(m_services.m_aModeCalls.back().first, -7);
}

TEST_F(GeneralCommandHandlerTest, TheHandlerDeclinesItsOwnResentCommandAndAnswersHistoryQueries)
{
    m_services.m_nHistoryIndex = 0;
    m_services.m_nHistoryCount = 3;
    // A disabled answer from the windows does not end the query. The handler then looks at the
    // history, where index 0 of 3 leaves nothing to go back to but two entries ahead, so back is
    // disabled and forward enabled.
    m_services.m_mapAnswers[-HVC_BACK] = kHVQueryDisabled; // the router's default for nobody
    EXPECT_EQ(m_handler.HandleCommand(-HVC_BACK, 0), kHVQueryDisabled);
    EXPECT_EQ(m_handler.HandleCommand(-HVC_FORWARD, 0), kHVQueryEnabled);
    // An answer other than the disabled default is handed through unchanged, even though the
    // history alone would still say disabled.
    m_services.m_mapAnswers[-HVC_BACK] = 5; // a web view answers for itself
    EXPECT_EQ(m_handler.HandleCommand(-HVC_BACK, 0), 5);
    // The history still has entries ahead, but without an active tab there is nothing to step, so
    // forward turns disabled.
    m_services.m_bActiveTab = false;
    EXPECT_EQ(m_handler.HandleCommand(-HVC_FORWARD, 0), kHVQueryDisabled);
    for (const LRESULT nAnswer : m_services.m_anHandlerAnswers)
        EXPECT_EQ(nAnswer, 0);
}

TEST_F(GeneralCommandHandlerTest, ModeQueriesAreCheckedForTheCurrentBaseAndOnlySetModeToggles)
{
    struct SCase {
        int nMode;
        int nQuery;
        intptr_t nParam;
        LRESULT nAnswer;
    };
    // A query answers 5 when the asked base is the current one and 1 when it is not: -998 belongs
    // to base 1 and -996 to base 2, while -994 is not base 0. The refresh query gets 0, meaning
    // the handler leaves it to others.
    const SCase aCases[] = {{kTestModeStandard, -HVC_SET_UI_MODE, 0, 5},
                            {kTestModeStandard, -HVC_SET_UI_MODE, 1, 1},
                            {-998, -HVC_APPLY_UI_MODE, 1, 5},
                            {kTestModeDisplay, -HVC_SET_UI_MODE, 2, 5},
                            {kTestModeDivanta, -HVC_APPLY_UI_MODE, 0, 1},
                            {kTestModeStandard, -HVC_SET_MEDIA_MODE, 9, 1},
                            {kTestModeStandard, -HVC_REFRESH, 0, 0},
                            {kTestModeStandard, -HVC_PARTY_MODE, 0, 1}};
    for (const SCase& testCase : aCases) {
        m_services.m_nMode = testCase.nMode;
        EXPECT_EQ(m_handler.HandleCommand(testCase.nQuery, testCase.nParam), testCase.nAnswer)
            << testCase.nMode << " " << testCase.nQuery << " " << testCase.nParam;
    }
    m_services.m_bPartyMode = true;
    EXPECT_EQ(m_handler.HandleCommand(-HVC_PARTY_MODE, 0), 5);

    EXPECT_EQ(m_handler.HandleCommand(HVC_SET_UI_MODE, 1), 1);
    EXPECT_EQ(m_handler.HandleCommand(HVC_APPLY_UI_MODE, 1), 1);
    // Exactly two calls also shows that the queries in the loop above asked without switching any
    // mode.
    ASSERT_EQ(m_services.m_aModeCalls.size(), 2u);
    EXPECT_TRUE(m_services.m_aModeCalls[0].second);
    EXPECT_FALSE(m_services.m_aModeCalls[1].second);
    // An answer of 0 marks a command as not handled, which is what lets SendCommand go on to the
    // windows.
    EXPECT_EQ(m_handler.HandleCommand(22008, 0), 0);
    EXPECT_EQ(m_handler.HandleCommand(22021, 0), 0);
}

TEST_F(GeneralCommandHandlerTest, ASecondStartWhileShuttingDownDoesNothingAndLeavesTheFlag)
{
    CLaunchHandledBlock waiting;
    ASSERT_TRUE(waiting.Map(true));
    // Cleared first, so that a 1 read later can only come from the handler. The command answers 1
    // in both cases below, which makes this flag the way to tell whether the second start was
    // really served.
    waiting.SetHandled(0);
    CFakeSecondInstanceHost host;
    m_services.m_pHost = &host;

    host.m_bShuttingDown = true;
    EXPECT_EQ(m_handler.HandleCommand(HVC_SECOND_INSTANCE_LAUNCHED, -998), 1);
    EXPECT_EQ(waiting.GetHandled(), 0u);
    EXPECT_TRUE(host.m_anModes.empty());
    EXPECT_EQ(host.m_nRestores, 0);

    host.m_bShuttingDown = false;
    EXPECT_EQ(m_handler.HandleCommand(HVC_SECOND_INSTANCE_LAUNCHED, -998), 1);
    EXPECT_EQ(waiting.GetHandled(), 1u);
    // The parameter reaches the host as the raw -998, not reduced to its base code.
    EXPECT_EQ(host.m_anModes, std::vector<int>{-998});
    EXPECT_EQ(host.m_nRestores, 1);
    waiting.Unmap(true);

    m_services.m_pHost = nullptr;
    EXPECT_EQ(m_handler.HandleCommand(HVC_SECOND_INSTANCE_LAUNCHED, -2000), 0) << "no host: the frame answers";
}

TEST_F(GeneralCommandHandlerTest, ClosingTheOnlyTabAsksAndNoKeepsTheProgram)
{
    // With a second tab in the group the close goes straight through, and the id -1 is passed on
    // as it is.
    m_services.m_nGroupTabs = 2;
    EXPECT_EQ(m_handler.HandleCommand(HVC_CLOSE_TAB, -1), 1);
    EXPECT_EQ(m_services.m_anClosedTabs, std::vector<int>{-1});
    EXPECT_EQ(m_services.m_nQuestions, 0);

    m_services.m_nGroupTabs = 1;
    EXPECT_EQ(m_handler.HandleCommand(HVC_CLOSE_TAB, 4), 1);
    EXPECT_EQ(m_services.m_nQuestions, 1);
    // Answering no still counts as handled, since the command returns 1, but neither an exit nor a
    // close may follow.
    EXPECT_TRUE(m_services.m_anPosted.empty());
    m_services.m_bAnswerYes = true;
    EXPECT_EQ(m_handler.HandleCommand(HVC_CLOSE_TAB, 4), 1);
    EXPECT_EQ(m_services.m_anPosted, std::vector<int>{HVC_EXIT});
    // Still the one entry from the first close: after a yes the handler posts the exit and does
    // not close the last tab as well.
    EXPECT_EQ(m_services.m_anClosedTabs.size(), 1u);
}

TEST_F(GeneralCommandHandlerTest, SearchTakesItsTextByHandleOnceAndIgnoresUnknownHandles)
{
    // Command parameters are plain integers, so the text travels as a handle that is looked up in
    // a registry. The handler must never treat the number as a pointer, which the made-up value
    // below would expose.
    const intptr_t nHandle = RegisterSearchText(u"Miles Davis");
    EXPECT_EQ(m_handler.HandleCommand(HVC_SEARCH, nHandle), 1);
    EXPECT_EQ(m_handler.HandleCommand(HVC_SEARCH, nHandle), 1) << "a stale handle";
    EXPECT_EQ(m_handler.HandleCommand(HVC_SEARCH, 0x7fff1234), 1) << "a made-up address";
    EXPECT_EQ(m_handler.HandleCommand(HVC_SEARCH, 0), 1);
    // Four commands give two searches and two focus calls: the valid handle brings its text and 0
    // brings an empty one. The stale and the made-up handle are answered with 1 but do nothing
    // else.
    EXPECT_EQ(m_services.m_astrSearches, (std::vector<CWString>{u"Miles Davis", CWString()}));
    EXPECT_EQ(m_services.m_nSearchFocus, 2);
    EXPECT_EQ(GetPendingSearchTextCount(), 0u);
    // Without a frame the post is refused and the text is not kept.
    EXPECT_FALSE(PostSearchCommand(u"lost"));
    EXPECT_EQ(GetPendingSearchTextCount(), 0u);
}

TEST_F(GeneralCommandHandlerTest, TheWebInfoLinkEncodesEveryFieldSoNoneAddsAParameter)
{
    m_services.m_bHasFile = true;
    m_services.m_webFile = {u"Simon & Garfunkel", u"Bridge=Water #1", u"Cecilia ü"};
    EXPECT_EQ(m_handler.HandleCommand(HVC_WEB_INFO, 0), 1);
    // m_webFile keeps its fields, so the plain address expected from the second command shows that
    // the handler goes by the returned bool.
    m_services.m_bHasFile = false;
    EXPECT_EQ(m_handler.HandleCommand(HVC_WEB_INFO, 0), 1);
    ASSERT_EQ(m_services.m_astrLinks.size(), 2u);
    // Only the field values are encoded; the separators between them stay as they are. The & in
    // the artist becomes %26, the = and # in the album %3D and %23, and ü its two UTF-8 bytes,
    // %C3%BC.
    EXPECT_EQ(m_services.m_astrLinks[0],
              CWString(u"https://info.example/lookup?id=7&command=Artist=Simon%20%26%20Garfunkel"
                       u"&Album=Bridge%3DWater%20%231&Title=Cecilia%20%C3%BC"));
    EXPECT_EQ(m_services.m_astrLinks[1], CWString(u"https://info.example/lookup?id=7"));
}

TEST_F(GeneralCommandHandlerTest, RefreshSendsTheUpdateMaskOfItsFlagAndHomeFallsBackToTheDefaultView)
{
    EXPECT_EQ(m_handler.HandleCommand(HVC_REFRESH, 1), 1);
    EXPECT_EQ(m_handler.HandleCommand(HVC_REFRESH, 0), 1);
    ASSERT_EQ(m_services.m_aSent.size(), 2u);
    EXPECT_EQ(m_services.m_aSent[0].param, kRefreshMaskFlagged);
    EXPECT_EQ(m_services.m_aSent[1].param, kRefreshMaskPlain);

    EXPECT_EQ(m_handler.HandleCommand(HVC_GO_HOME, 0), 1);
    EXPECT_EQ(m_services.m_nDefaultViews, 1);
    // With viewsOnly set the handler is not asked about its own command, so a nonzero answer can
    // only come from a view. Without one, ShowDefaultView is the fallback.
    EXPECT_EQ(m_services.m_aSent.back().viewsOnly, 1);
    m_services.m_mapAnswers[HVC_GO_HOME] = 1;
    EXPECT_EQ(m_handler.HandleCommand(HVC_GO_HOME, 0), 1);
    EXPECT_EQ(m_services.m_nDefaultViews, 1) << "a view went home itself";
}

TEST_F(GeneralCommandHandlerTest, CommandsOfPartsNotInTheProgramAreGreyedTheOthersOffered)
{
    // bNeedsPart marks the rows that must turn disabled once the parts are missing. HVC_SPLIT_VIEW
    // appears on both sides, because its parameter decides: -3 and 2 need the split groups, -1 and
    // -2 do not.
    struct SCase {
        int nCode;
        intptr_t nParam;
        bool bNeedsPart;
    };
    const SCase aCases[] = {
        {HVC_PARTY_MODE, 0, true},   {HVC_ACCESS_CONTROL, 0, true}, {HVC_SHOW_START_PAGE, 0, true},
        {HVC_SEARCH, 0, true},       {HVC_SPLIT_VIEW, -3, true},    {HVC_SPLIT_VIEW, 2, true},
        {HVC_SPLIT_VIEW, -1, false}, {HVC_SPLIT_VIEW, -2, false},
    };
    // Two tabs are needed here, as -1 and -2 would be disabled with a single tab whether or not
    // the parts are built.
    m_services.m_nGroupTabs = 2;
    for (const bool bBuilt : {true, false}) {
        m_services.bPartsBuilt = bBuilt;
        for (const SCase& c : aCases) {
            SCOPED_TRACE(std::to_string(c.nCode) + " " + std::to_string(c.nParam) + (bBuilt ? " built" : " missing"));
            const LRESULT nAnswer = m_handler.HandleCommand(-c.nCode, c.nParam);
            // The mask drops the check mark, so an answer of 5 compares as 1. The condition reads
            // as (built or needs no part), then enabled, otherwise disabled.
            EXPECT_EQ(bBuilt || !c.bNeedsPart ? kHVQueryEnabled : kHVQueryDisabled, nAnswer & 3);
        }
    }
}

TEST_F(GeneralCommandHandlerTest, CyclingTheTabsIsOfferedOnlyWithASecondTab)
{
    m_services.m_nGroupTabs = 1;
    EXPECT_EQ(kHVQueryDisabled, m_handler.HandleCommand(-HVC_SPLIT_VIEW, -1));
    m_services.m_nGroupTabs = 2;
    EXPECT_EQ(kHVQueryEnabled, m_handler.HandleCommand(-HVC_SPLIT_VIEW, -2));
}

// Parameter 1 flips the mode and 0 only switches it off. The message belongs to switching on,
// because from then on closing the window no longer ends the program.
TEST_F(GeneralCommandHandlerTest, QuillonFromTheMenuSwitchesOnSayingWhatItDoesAndAgainOff)
{
    EXPECT_EQ(m_handler.HandleCommand(-HVC_SERVER_MODE, 1), kHVQueryEnabled) << "off: unchecked";
    EXPECT_EQ(m_handler.HandleCommand(HVC_SERVER_MODE, 1), 1);
    EXPECT_TRUE(m_services.m_bServerMode);
    ASSERT_EQ(m_services.m_astrMessages.size(), 1u) << "switching on said nothing";
    EXPECT_EQ(m_services.m_astrMessages[0].ToUtf8(),
              "Quillon is on: closing the window keeps Halvora running in the background. This program does not "
              "serve your library itself, so it is not shared. Choose Tools > Advanced Tools > Quillon... again to "
              "stop.");
    EXPECT_EQ(m_handler.HandleCommand(-HVC_SERVER_MODE, 1), kHVQueryEnabled | kHVQueryChecked) << "on: checked";

    // The item again stops it, silently; the tray's close stops it too.
    EXPECT_EQ(m_handler.HandleCommand(HVC_SERVER_MODE, 1), 1);
    EXPECT_FALSE(m_services.m_bServerMode);
    // The count is still the one from switching on, so stopping added no message.
    EXPECT_EQ(m_services.m_astrMessages.size(), 1u);
    (void)m_handler.HandleCommand(HVC_SERVER_MODE, 1);
    // The line above switched the mode on again, so that parameter 0 has something to stop.
    EXPECT_EQ(m_handler.HandleCommand(HVC_SERVER_MODE, 0), 1);
    EXPECT_FALSE(m_services.m_bServerMode);
}

} // namespace
