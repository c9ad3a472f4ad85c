/*
 * Tests the decisions behind the file list's commands as plain functions, without a window, a list
 * or a library. They cover which rows a command takes, which action a double click runs, and how
 * list modes and the selection step. The cases stand in tables with the input, the expected result
 * and a reason that is printed when a case fails.
 */
#include "ui/framework/filelist/FileListCommandRules.h"

#include <gtest/gtest.h>

namespace {

// The plans are made for a list of four rows. When a plan takes the whole list, m_bAll is set and
// m_anRows still names rows 0 to 3.
TEST(FileListCommandRulesTest, CollectFilesTakesTheRowsOfItsMode)
{
    struct SCase {
        int nMode;
        std::vector<int> anSelected;
        bool bCategorised;
        int nContextRow;
        bool bAll;
        std::vector<int> anRows;
        // Index into the collected rows, not a row number: context row 3 within {0, 2, 3} gives 2.
        // It is -1 when there is no current file.
        int nCurrent;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kCollectSelected, {}, false, -1, false, {}, -1, "mode 0 without a selection takes nothing"},
        {kCollectSelected, {1, 3}, false, -1, false, {1, 3}, -1, "mode 0 takes the selected rows"},
        {kCollectSelectedOrAll, {}, false, -1, true, {0, 1, 2, 3}, -1, "mode 1 without a selection takes all"},
        {kCollectSelectedOrAll, {2}, false, -1, false, {2}, -1, "mode 1 with a selection takes it"},
        {kCollectSeveralOrAll, {2}, false, -1, true, {0, 1, 2, 3}, 2, "mode 2: one row is none, starting there"},
        {kCollectSeveralOrAll, {2}, true, -1, false, {2}, -1, "mode 2: one row of a categorised list counts"},
        {kCollectSeveralOrAll, {0, 2}, false, -1, false, {0, 2}, -1, "mode 2 with several rows takes them"},
        {kCollectAll, {3}, false, -1, true, {0, 1, 2, 3}, 3, "mode 3 takes all, current the first selected"},
        {kCollectContextCurrent, {0, 2, 3}, false, 3, false, {0, 2, 3}, 2, "mode 4: current is the context row"},
        {kCollectContextCurrent, {0, 2}, false, 1, false, {0, 2}, -1, "mode 4: an unselected context row is none"},
        {kCollectSelected, {2, 9}, false, -1, false, {2}, -1, "rows outside the list are ignored"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const SCollectPlan plan = PlanCollectFiles(c.nMode, 4, c.anSelected, c.bCategorised, c.nContextRow);
        EXPECT_EQ(c.bAll, plan.m_bAll);
        EXPECT_EQ(c.anRows, plan.m_anRows);
        EXPECT_EQ(c.nCurrent, plan.m_nCurrent);
    }
}

// The explicit action comes first, then the list's override, then the configured action, with -1
// meaning not given.
TEST(FileListCommandRulesTest, TheDoubleClickActionAndItsFiles)
{
    struct SCase {
        int nAction, nOverride;
        bool bImage;
        int nConfigured;
        int nExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {-1, -1, false, 3, 3, "the configured action"},
        {-1, 2, false, 3, 2, "the list's override wins"},
        {4, 2, false, 3, 4, "an explicit action wins"},
        {-1, -1, true, 3, kOpenActionPlay, "an image plays from that file"},
        {-1, -1, true, kOpenActionProperties, kOpenActionProperties, "except with the properties action"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nExpected, ResolveOpenAction(c.nAction, c.nOverride, c.bImage, c.nConfigured));
    }
    // Play takes several selected rows or else the whole list, and with true as second argument
    // the whole list. Properties collects nothing, which -1 stands for.
    EXPECT_EQ(kCollectSeveralOrAll, OpenActionCollectMode(kOpenActionPlay, false));
    EXPECT_EQ(kCollectAll, OpenActionCollectMode(kOpenActionPlay, true));
    EXPECT_EQ(kCollectSelected, OpenActionCollectMode(3, false));
    EXPECT_EQ(-1, OpenActionCollectMode(kOpenActionProperties, true));
    EXPECT_TRUE(OpenActionFollowsPlaying(kOpenActionPlay, false));
    EXPECT_FALSE(OpenActionFollowsPlaying(kOpenActionPlay, true));
    EXPECT_FALSE(OpenActionFollowsPlaying(2, false));
}

// A step goes on until the callback accepts a mode. With 1 and 2 valid, four steps from 1 give 2,
// 1, 2, 1; with every mode valid, 3 wraps to 1.
TEST(FileListCommandRulesTest, ListModeStepsThroughTheValidModes)
{
    const auto fnNoAlbums = [](int nMode) { return nMode == 1 || nMode == 2; };
    int nMode = 1;
    std::vector<int> anSeen;
    for (int i = 0; i < 4; ++i) {
        nMode = NextListMode(nMode, fnNoAlbums);
        anSeen.push_back(nMode);
    }
    EXPECT_EQ((std::vector<int>{2, 1, 2, 1}), anSeen);
    EXPECT_EQ(3, NextListMode(2, [](int) { return true; }));
    EXPECT_EQ(1, NextListMode(3, [](int) { return true; })) << "0 is never a step";

    // The answer is a set of flags, so a mode can be available without being checked, as -1 is
    // here.
    EXPECT_EQ(kCommandAvailable | kCommandChecked, QueryListMode(2, false, true, 2, true));
    EXPECT_EQ(kCommandAvailable | kCommandChecked, QueryListMode(2, false, true, 3, false));
    EXPECT_EQ(kCommandAvailable, QueryListMode(-1, false, false, 2, true));
    EXPECT_EQ(kCommandUnavailable, QueryListMode(5, false, false, 2, true));
    EXPECT_EQ(kCommandUnavailable, QueryListMode(1, true, true, 2, true));
}

// Row plus step is wrapped into the list: of 5 rows, 4 + 1 gives 0 and 0 - 1 gives 4. Without a
// selection a step of 0 stays at -1, which wraps to 4. An empty list has no row to offer and
// answers -1.
TEST(FileListCommandRulesTest, SelectionStepWrapsIntoTheRows)
{
    EXPECT_EQ(0, StepSelectionRow(-1, 1, 5)) << "no selection counts as row -1";
    EXPECT_EQ(4, StepSelectionRow(-1, 0, 5));
    EXPECT_EQ(0, StepSelectionRow(4, 1, 5));
    EXPECT_EQ(4, StepSelectionRow(0, -1, 5));
    EXPECT_EQ(-1, StepSelectionRow(0, 1, 0));
}

} // namespace
