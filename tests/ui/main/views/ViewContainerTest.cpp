// The view container: the update mask, the first update's search reset and the state stack,
// the search box brought into line with the tab at every content update, search changes only
// for the active tab's view, the teardown order, the pane layout and the file view's child.

#include "ViewsTestSupport.h"

#include "platform/window/Window.h"
#include "ui/main/views/FileView.h"

namespace views_test {
namespace {

using ViewContainerTest = CViewsTest;

// SendMessageW returns only after the view has handled the command, so its answer and the calls it
// recorded can be checked on the next line.
LRESULT Notify(CHVViewContainerWnd* pView, int nCode, intptr_t nParam)
{
    return SendMessageW(pView->GetHwnd(), WM_HVCOMMAND, static_cast<WPARAM>(nCode), nParam);
}

TEST_F(ViewContainerTest, ContentUpdatesNeedTheirMaskBitAndTheFirstOneResetsTheSearch)
{
    CRecordingView* pView = Show(u"A");
    ASSERT_NE(nullptr, pView);
    // Showing sent 34007 with 0x7fffffbf already: the first update happened.
    EXPECT_FALSE(pView->IsFirstUpdatePending());
    EXPECT_EQ(1, CTestPlaceInfo::SearchResets());

    // Show has already recorded the refresh of the first update. Emptying the list leaves only
    // what the two sends below cause.
    CRecordingView::Calls().clear();
    EXPECT_EQ(0, Notify(pView, HVC_UPDATE_VIEW, 0x04)) << "not the content bit";
    EXPECT_TRUE(CRecordingView::Calls().empty());
    EXPECT_EQ(1, Notify(pView, HVC_UPDATE_VIEW, 0x10));
    EXPECT_EQ((std::vector<std::string>{"refresh 0"}), CRecordingView::Calls());
}

TEST_F(ViewContainerTest, AViewShownWhileTheTabHoldsOneKeepsItsSearch)
{
    // The pushed state is in place while Show runs the view's first update, and that alone keeps
    // the reset count at the 0 that SetUp gave it. Popping it afterwards brings the top state back
    // to 0.
    ActiveView().PushState();
    Show(u"A");
    ActiveView().PopState();
    EXPECT_EQ(0, CTestPlaceInfo::SearchResets());
    EXPECT_EQ(0, ActiveView().TopState());
}

TEST_F(ViewContainerTest, EveryContentUpdateBringsTheSearchBoxInLineWithTheViewsTab)
{
    std::vector<int> anSynced;
    // The callback holds a reference to the local vector, so the test replaces it with an empty
    // one before the vector goes out of scope.
    SetTabSearchSync([&anSynced](int nTabId) { anSynced.push_back(nTabId); });
    CRecordingView* pView = Show(u"A");
    ASSERT_NE(nullptr, pView);
    const int nTab = ActiveTab().GetId();
    EXPECT_EQ(std::vector<int>{nTab}, anSynced) << "the first update, after the search reset";
    Notify(pView, HVC_UPDATE_VIEW, 0x04);
    Notify(pView, HVC_UPDATE_VIEW, 0x10);
    // Two entries from three updates: one from Show, none from 0x04, one from 0x10.
    EXPECT_EQ((std::vector<int>{nTab, nTab}), anSynced) << "only content updates";

    CHVViewTab* pOther = GetUICore()->AddViewTab();
    CTestPlaceInfo info(u"B");
    // The last argument, false, shows the place in pOther itself; true would open a further tab
    // for it.
    ASSERT_EQ(1, CHVViewTabView::Of(*pOther).ShowViewInfo(info, 0, false));
    ASSERT_NE(nullptr, pOther->GetCurrentViewWindow());
    SendMessageW(pOther->GetCurrentViewWindow(), WM_HVCOMMAND, HVC_UPDATE_VIEW, 0x10);
    // Only the last entry is compared, because showing B may have synced the second tab already.
    EXPECT_EQ(pOther->GetId(), anSynced.back()) << "a view syncs its own tab";
    SetTabSearchSync({});
}

TEST_F(ViewContainerTest, SearchChangesRefreshOnlyTheActiveTabsView)
{
    CRecordingView* pActive = Show(u"A");
    CHVViewTab* pOther = GetUICore()->AddViewTab();
    CTestPlaceInfo info(u"B");
    ASSERT_EQ(1, CHVViewTabView::Of(*pOther).ShowViewInfo(info, 0, false));
    // Both views write to one shared list, so it is emptied once both are made. A refresh of the
    // second tab's view would then appear as an extra entry.
    CRecordingView::Calls().clear();
    SendHVCommandArgs(kHVCSearchChanged);
    EXPECT_EQ((std::vector<std::string>{"refresh 0"}), CRecordingView::Calls()) << "one view: the active tab's";
    EXPECT_NE(nullptr, pActive);
}

TEST_F(ViewContainerTest, TeardownRefreshesOnceWithOneBeforeTheChildrenAndIgnoresLateCommands)
{
    CRecordingView* pView = Show(u"A");
    ASSERT_NE(nullptr, pView);
    // The handle is copied first because the view object dies with its window, after which pView
    // must not be used.
    const HWND hView = pView->GetHwnd();
    CRecordingView::Calls().clear();
    ActiveView().ReleaseView();
    EXPECT_FALSE(IsWindow(hView));
    // The whole list is compared, so a second refresh, or children destroyed before the refresh
    // with 1, would fail here.
    EXPECT_EQ((std::vector<std::string>{"refresh 1", "children"}), CRecordingView::Calls());
    EXPECT_EQ(nullptr, ActiveTab().GetCurrentViewWindow());
}

TEST_F(ViewContainerTest, RebuildingKeepsAHiddenViewHidden)
{
    CRecordingView* pView = Show(u"A");
    ASSERT_NE(nullptr, pView);
    ShowWindow(pView->GetHwnd(), SW_HIDE);
    EXPECT_EQ(1, Notify(pView, kHVCViewAreaUpdating, 0));
    EXPECT_FALSE(IsWindowVisible(pView->GetHwnd()));
    ASSERT_NE(nullptr, pView->GetPaneLayout());
    EXPECT_FALSE(pView->GetPaneLayout()->HasRoot()) << "the base adds no pane";
}

TEST_F(ViewContainerTest, AFileViewLaysItsChildOverTheWholeAreaAndFailsWithoutOne)
{
    auto spView = std::make_unique<CFileView>();
    EXPECT_EQ(0, spView->Create(VXWndRef::FromHwnd(m_hMainUI), nullptr, 0)) << "no child";
    spView.reset();

    auto spList = MakeVXWnd<CFileViewListCtrl>(nullptr);
    ASSERT_TRUE(spList->Create(VXWndRef::FromHwnd(m_hMainUI), VXRect()));
    // The handle is kept because the next lines hand the list over to the file view, leaving
    // spList empty.
    const HWND hList = spList->GetHwnd();
    auto spFileView = MakeVXWnd<CFileView>();
    // The child has to be set before Create, which returns 0 without one, as the first part of
    // this test shows.
    spFileView->SetChild(VXWndPtr<VXWnd>(spList.release()));
    ASSERT_EQ(1, spFileView->Create(VXWndRef::FromHwnd(m_hMainUI), nullptr, 0));
    // The list was created under the main UI window. Once it is a child of the file view, sizing
    // that view to 300 x 200 must give the list a client area of 300 x 200.
    SetParent(hList, spFileView->GetHwnd());
    MoveWindow(spFileView->GetHwnd(), 0, 0, 300, 200, TRUE);
    EXPECT_EQ(hList, spFileView->GetPaneLayout()->FindPaneWindow(kFileViewListPane));
    RECT rc{};
    GetClientRect(hList, &rc);
    EXPECT_EQ(300, rc.right);
    EXPECT_EQ(200, rc.bottom);

    EXPECT_EQ(0, spFileView->SetChild(nullptr));
    EXPECT_FALSE(IsWindow(hList)) << "the old child is destroyed";
    EXPECT_FALSE(spFileView->GetPaneLayout()->HasRoot());
}

TEST_F(ViewContainerTest, AnEmptyWholeLibraryListOffersToAddFiles)
{
    MakeRecorder();
    auto spList = MakeVXWnd<CFileViewListCtrl>(nullptr);
    ASSERT_TRUE(spList->Create(VXWndRef::FromHwnd(m_hMainUI), VXRect()));
    spList->ReloadFiles();
    EXPECT_EQ(CWString(u"There are no files.\r\nDouble-click here to add files to library."), spList->GetBusyText());
    EXPECT_EQ(1, spList->OnEmptyListDoubleClick());
    // The messages are pumped before the recorded commands are read, so a command that was posted
    // rather than sent is counted too.
    Pump();
    ASSERT_EQ(1u, CommandsWithCode(kHVCImportFiles).size());
    EXPECT_EQ(0, CommandsWithCode(kHVCImportFiles)[0].nParam);

    CTestPlaceInfo info(u"A");
    spList->SetViewInfo(&info);
    EXPECT_TRUE(spList->GetBusyText().IsEmpty()) << "a place of its own explains nothing yet";
}

// A place whose search is what the test sets.
class CSearchedPlaceInfo : public CTestPlaceInfo {
public:
    using CTestPlaceInfo::CTestPlaceInfo;
    // Both out parameters are left untouched; only the returned text carries the search. Tests
    // change m_strSearch directly, without setting the view information again.
    CWString GetSearch(CWString* /*pSearch*/, CWString* /*pField*/) const override { return m_strSearch; }
    CWString m_strSearch;
};

// A search that finds nothing while the panes above the list narrow its files says so, and a
// double-click clears the panes' selection to search everything; without a selection, or without
// a search, the list tells nothing of the panes.
TEST_F(ViewContainerTest, AnEmptySearchInsideThePanesSelectionSaysSoAndClearsItOnADoubleClick)
{
    MakeRecorder();
    auto spList = MakeVXWnd<CFileViewListCtrl>(nullptr);
    ASSERT_TRUE(spList->Create(VXWndRef::FromHwnd(m_hMainUI), VXRect()));
    CSearchedPlaceInfo info(u"A");
    spList->SetViewInfo(&info);
    bool bNarrowing = true;
    int nCleared = 0;
    // The first function tells whether the panes narrow the files, the second clears their
    // selection. Both capture by reference, so changing bNarrowing later takes effect without
    // another call. The second only counts and leaves bNarrowing true.
    spList->SetPaneSelection({[&] { return bNarrowing; }, [&] { ++nCleared; }});
    info.m_strSearch = u"zebra";
    spList->ReloadFiles();
    ASSERT_EQ(0, spList->GetShownFiles().GetCount());
    EXPECT_EQ(CWString(u"There are no search results inside current pane selection.\r\n"
                       u"Double-click here to search entire library."),
              spList->GetBusyText());
    EXPECT_EQ(1, spList->OnEmptyListDoubleClick());
    EXPECT_EQ(1, nCleared);

    // The list is not reloaded from here on: the text has to follow the current selection and
    // search each time it is asked for.
    bNarrowing = false;
    EXPECT_TRUE(spList->GetBusyText().IsEmpty()) << "no pane narrows the files";
    bNarrowing = true;
    info.m_strSearch.Empty();
    EXPECT_TRUE(spList->GetBusyText().IsEmpty()) << "no search was made";
    // The double-click returns 1 here as well, so only the counter, still 1, shows that the
    // selection was not cleared again.
    EXPECT_EQ(1, spList->OnEmptyListDoubleClick());
    EXPECT_EQ(1, nCleared);
}

} // namespace
} // namespace views_test
