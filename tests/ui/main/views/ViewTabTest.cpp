// A view tab's views: showing a place makes its view with the tab's id as its key and a
// history entry; back and forward re-show entries without recording; new views drop the
// forward history; the limit drops the oldest; invalid entries are purged first; the current
// view accessors and the per-tab history serials.

#include "ViewsTestSupport.h"

#include "platform/window/Window.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/commands/OtherCommandHandler.h"
#include "ui/main/headers/ViewHeaderPlace.h"

namespace views_test {
namespace {

class ViewTabTest : public CViewsTest {
protected:
    std::vector<std::string> HistoryNames()
    {
        std::vector<std::string> astrNames;
        for (int i = 0; i < ActiveView().GetHistoryCount(); ++i)
            astrNames.push_back(ActiveView().GetHistoryEntry(i)->spViewInfo->GetDisplayName().ToUtf8());
        return astrNames;
    }
};

TEST_F(ViewTabTest, ShowingRecordsHistoryAndBackAndForwardReshowWithoutRecording)
{
    Show(u"A");
    Show(u"B");
    const HWND hOld = ActiveTab().GetCurrentViewWindow();
    CRecordingView* pView = Show(u"C");
    ASSERT_NE(nullptr, pView);
    EXPECT_FALSE(IsWindow(hOld)) << "the old view went";
    EXPECT_EQ(pView->GetHwnd(), ActiveTab().GetCurrentViewWindow());
    EXPECT_EQ(ActiveTab().GetId(), pView->GetViewInfo()->GetInt(kViewInfoViewKey, -1));
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), HistoryNames());
    EXPECT_EQ(2, ActiveView().GetHistoryIndex());

    EXPECT_EQ(1, ActiveView().GoHistory(-1));
    EXPECT_EQ(CWString(u"B"), ShownName());
    EXPECT_EQ(1, ActiveView().GetHistoryIndex());
    EXPECT_EQ(3, ActiveView().GetHistoryCount()) << "re-showing records nothing";
    EXPECT_FALSE(ActiveView().IsNavigating());

    Show(u"D");
    EXPECT_EQ((std::vector<std::string>{"A", "B", "D"}), HistoryNames()) << "the forward history goes";
    EXPECT_EQ(0, ActiveView().GoHistory(1)) << "nothing ahead";
    EXPECT_EQ(CWString(u"D"), ShownName());
    EXPECT_EQ(1, ActiveView().GoHistory(-2 + 1));
    EXPECT_EQ(0, ActiveView().GoHistory(-5));
}

// Command 30000 makes the views anew: the tab shows its place again with a new view, and its
// history neither grows nor loses what lies ahead.
TEST_F(ViewTabTest, ReloadingTheViewsMakesEachViewAnewWithoutANewHistoryStep)
{
    Show(u"A");
    Show(u"B");
    ASSERT_EQ(1, ActiveView().GoHistory(-1));
    const HWND hOld = ActiveTab().GetCurrentViewWindow();
    CMainFrameOtherHelper handler;
    EXPECT_EQ(1, handler.HandleCommand(HVC_RELOAD_VIEWS, 0));
    EXPECT_FALSE(IsWindow(hOld)) << "a new view";
    EXPECT_EQ(CWString(u"A"), ShownName());
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), HistoryNames());
    EXPECT_EQ(0, ActiveView().GetHistoryIndex());
    EXPECT_EQ(0, ActiveView().TopState());
}

// Every place a tab shows is stored at once as the tab's last view (the start-up option "Last
// Location" reads it), not only when the program ends in order.
TEST_F(ViewTabTest, EachPlaceShownIsStoredAsTheTabsLastView)
{
    for (const char16_t* pszName : {u"A", u"B"}) {
        SCOPED_TRACE(CWString(pszName).ToUtf8());
        Show(pszName);
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(u"Properties\\Views", key));
        EXPECT_EQ(ActiveView().GetViewInfo()->SaveToText(),
                  key.ReadString(CWString::FormatNew(u"Last View (%d)", ActiveTab().GetId()), CWString()));
    }
}

TEST_F(ViewTabTest, HeadersFindTheCurrentPlaceOfATab)
{
    Show(u"A");
    Show(u"B");
    CHVViewInfo* pInfo = TabViewInfo(ActiveTab().GetId());
    ASSERT_NE(nullptr, pInfo);
    EXPECT_EQ(CWString(u"B"), pInfo->GetDisplayName());
    EXPECT_EQ(nullptr, TabViewInfo(4711));
}

TEST_F(ViewTabTest, TheLimitKeepsTheNewestEntries)
{
    ActiveView().SetHistoryLimit(2);
    Show(u"A");
    EXPECT_FALSE(ActiveView().HasHistoryChanged());
    Show(u"B");
    Show(u"C");
    EXPECT_EQ((std::vector<std::string>{"B", "C"}), HistoryNames());
    EXPECT_EQ(1, ActiveView().GetHistoryIndex());
    EXPECT_TRUE(ActiveView().HasHistoryChanged());
}

TEST_F(ViewTabTest, InvalidEntriesArePurgedBeforeMovingAndTheIndexFollows)
{
    Show(u"A");
    Show(u"B");
    Show(u"C");
    CTestPlaceInfo::Invalid().insert("B");
    EXPECT_EQ(1, ActiveView().GoHistory(-1));
    EXPECT_EQ(CWString(u"A"), ShownName()) << "B is gone: one step back from C is A";
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), HistoryNames());
    EXPECT_EQ(0, ActiveView().GetHistoryIndex());

    CTestPlaceInfo::Invalid().insert("A");
    EXPECT_EQ(1, ActiveView().PurgeHistory());
    EXPECT_EQ(0, ActiveView().GetHistoryIndex()) << "never below 0";
    EXPECT_EQ(0, ActiveView().IsCurrentViewValid(true)) << "the shown A is invalid";
    EXPECT_EQ(1, ActiveView().IsCurrentViewValid(false));
}

TEST_F(ViewTabTest, AccessorsReachTheActiveTabsViewAndEachEntryHasItsOwnSerial)
{
    EXPECT_EQ(-1, GetCurrentViewKind()) << "the stand-in view has no view information";
    Show(u"A");
    EXPECT_EQ(CTestPlaceInfo::kKind, GetCurrentViewKind());
    EXPECT_EQ(ActiveTab().GetCurrentViewWindow(), GetActiveViewWindow().GetHwnd());
    EXPECT_EQ(&ActiveTab(), GetViewTab(-1));
    const int nFirst = ActiveView().GetCurrentSerial();
    Show(u"B");
    EXPECT_LT(nFirst, ActiveView().GetCurrentSerial());

    SetContextViewInfo(std::make_unique<CTestPlaceInfo>(u"Context"));
    EXPECT_EQ(CWString(u"Context"), ShownName());
    SetContextViewInfo(nullptr);
    EXPECT_EQ(CWString(u"B"), ShownName());
}

TEST_F(ViewTabTest, ANewTabShowsTheViewBesideAndKeepsThisTabsView)
{
    Show(u"A");
    const int nFirstId = ActiveTab().GetId();
    CTestPlaceInfo info(u"B");
    EXPECT_EQ(1, ActiveView().ShowViewInfo(info, 0, true));
    EXPECT_NE(nFirstId, ActiveTab().GetId());
    EXPECT_EQ(CWString(u"B"), ShownName());
    const auto* pFirst = dynamic_cast<CHVViewTabView*>(GetUICore()->FindViewTab(nFirstId)->GetPart());
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(CWString(u"A"), pFirst->GetViewInfo()->GetDisplayName());
}

} // namespace
} // namespace views_test
