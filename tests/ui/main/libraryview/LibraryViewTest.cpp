// The library view of a scheme's place: which mode it starts in, how it keeps its levels in
// history entries, the files at the bottom, the choices when opening values, and its layout's
// windows as modes change.

#include "LibraryViewTestSupport.h"
#include "ui/main/libraryview/CategoryStackList.h"
#include "ui/main/libraryview/LibraryViewHeaderWnd.h"
#include "ui/main/panes/CategoryPaneWnd.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/Splitter.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace libraryview_test {
namespace {

// The expected counts in these tests come from this library: three songs, each on its own album,
// two by Abba and one by Queen. Changing the songs changes those counts.
class LibraryViewTest : public CLibraryViewTest {
protected:
    void SetUp() override
    {
        // The base has to run first, as it creates the database and the fields that the scheme and
        // the songs name.
        CLibraryViewTest::SetUp();
        // Four categories give the mode indexes used below: 0 is Panes, 1 to 4 are the lists of
        // Artist, Album, Genre and Name, and 5 is 3D when an engine is set.
        m_nScheme = AddScheme(u"Music", {u"Artist", u"Album", u"Genre", u"Name"});
        AddSong(u"One", u"Abba", u"Arrival");
        AddSong(u"Two", u"Abba", u"Gold");
        AddSong(u"Three", u"Queen", u"Jazz");
    }
    static int CurrentKind(CLibraryView& view) { return view.GetLayout()->GetCurrentKind(); }
    static std::vector<std::string> ChoiceTexts(const std::vector<CLibraryViewChoice>& aChoices)
    {
        std::vector<std::string> astrTexts;
        for (const CLibraryViewChoice& choice : aChoices)
            astrTexts.push_back(choice.Text.ToUtf8());
        return astrTexts;
    }
    // Opens the category list's first value with a choice of the given category.
    static void OpenFirst(CLibraryView& view, int nCategory)
    {
        const CCategoryStackList* pList = view.GetLayout()->GetCategoryList();
        // A failed assertion here leaves only this helper. The calling test runs on and finds the
        // missing level in its own checks.
        ASSERT_NE(nullptr, pList);
        ASSERT_GT(pList->GetValues().GetCount(), 0);
        CLibraryViewChoice choice{eLibraryChoiceCategory, CWString(), nCategory};
        // Opening a value adds a level on top of the current one, so the view has one level more
        // after each call.
        ASSERT_EQ(1, view.OpenItems({pList->GetValues().GetAt(0)}, &choice));
    }

    int m_nScheme = 0;
};

TEST_F(LibraryViewTest, AFreshViewStartsInTheStoredModeClampedToTheList)
{
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(eLibraryModePanes, CurrentKind(*pView)) << "nothing stored: the first mode";
    EXPECT_EQ(u"Music: Panes", GetCurrentViewInfo()->GetString(kViewInfoHeaderText));

    // Without an engine the last index is 4, the Name list. As Panes takes index 0, that list
    // shows category 3.
    StoreModeIndex(m_nScheme, u"99");
    pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    EXPECT_EQ(eLibraryModeCategory, CurrentKind(*pView)) << "99 is the last mode";
    EXPECT_EQ(3, pView->GetLayout()->GetCurrentLevel()->ShownCategory);
}

TEST_F(LibraryViewTest, AHistoryEntryReshownWhileTheTabHoldsOneRestoresItsLevels)
{
    StoreModeIndex(m_nScheme, u"1");
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    // The first value is Abba and category 1 is Album, which gives the second level its title,
    // Abba Album, and its search for the artist.
    OpenFirst(*pView, 1);
    ASSERT_EQ(2U, pView->GetLayout()->GetLevels().size());
    // The copy is taken while both levels are open, so it keeps them whatever the tab shows
    // afterwards.
    const std::unique_ptr<CHVViewInfo> spEntry = GetCurrentViewInfo()->Clone();
    EXPECT_EQ(u"Music: Abba Album", spEntry->GetString(kViewInfoHeaderText));

    // The same entry is shown twice. Between PushState and PopState it gets its two levels back;
    // shown again after PopState it starts with one.
    ActiveView().PushState();
    ActiveView().ShowViewInfo(*spEntry, 0, false);
    ActiveView().PopState();
    Pump();
    // The view is looked up again after each showing, because pView need not be the view that the
    // tab now holds.
    auto* pRestored = dynamic_cast<CLibraryView*>(GetActiveViewWindow().GetRegisteredWnd());
    ASSERT_NE(nullptr, pRestored);
    ASSERT_EQ(2U, pRestored->GetLayout()->GetLevels().size());
    EXPECT_EQ(u"Abba Album", pRestored->GetLayout()->GetCurrentLevel()->Title);
    EXPECT_EQ(u"[Artist]=[Abba]", pRestored->GetLayout()->GetCurrentLevel()->Search);

    ActiveView().ShowViewInfo(*spEntry, 0, false);
    Pump();
    auto* pFresh = dynamic_cast<CLibraryView*>(GetActiveViewWindow().GetRegisteredWnd());
    ASSERT_NE(nullptr, pFresh);
    EXPECT_EQ(1U, pFresh->GetLayout()->GetLevels().size()) << "an empty stack starts at the stored mode";
}

TEST_F(LibraryViewTest, ShowingTheBottomFilesRaisesASmallPositionTo135)
{
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    // A stored 40 is below 135 and is raised to it, while 200 is large enough and stays.
    for (const auto& [nStored, nExpected] : {std::pair{40, 135}, std::pair{200, 200}}) {
        SCOPED_TRACE(nStored);
        // Lock mode 2 hides the bottom files. It is set in each pass because the pass before has
        // turned them on.
        CHVSplitter::SetLockModeSetting(kLibraryPaneFilesList, 2);
        CHVSplitter::SetPositionSetting(kLibraryPaneFilesList, nStored);
        EXPECT_FALSE(pView->AreFilesAtBottom());
        pView->SetFilesAtBottom(true, false);
        EXPECT_TRUE(pView->AreFilesAtBottom());
        EXPECT_EQ(nExpected, CHVSplitter::GetPositionSetting(kLibraryPaneFilesList));
    }
}

TEST_F(LibraryViewTest, TurningAlwaysShowFilesAtBottomOnShowsThemAndANewModeIndexSwitches)
{
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    // The files are hidden first, so that only the applied setting can bring them back.
    CHVSplitter::SetLockModeSetting(kLibraryPaneFilesList, 2);
    CHVViewInfo& info = *GetCurrentViewInfo();
    ASSERT_EQ(1, info.SetViewState(kLibraryViewGroupName, u"Library View Always Show Files At Bottom", u"1"));
    // The handler is called directly with the notification, so the stored state is applied before
    // the next line looks at the view.
    EXPECT_EQ(1, pView->OnViewNotify(HVC_VIEW_SETTINGS_APPLIED, 0x40));
    EXPECT_TRUE(pView->AreFilesAtBottom());

    // Index 2 is the Album list, since Panes comes first, so the category shown is 1.
    ASSERT_EQ(1, info.SetViewState(kLibraryViewGroupName, kLibraryViewModeIndex, u"2"));
    EXPECT_EQ(1, pView->OnViewNotify(HVC_VIEW_SETTINGS_APPLIED, 0x40));
    EXPECT_EQ(eLibraryModeCategory, CurrentKind(*pView));
    EXPECT_EQ(1, pView->GetLayout()->GetCurrentLevel()->ShownCategory);
}

TEST_F(LibraryViewTest, ChoicesFollowTheSchemesBidirectionalFiltering)
{
    for (const bool bBidirectional : {false, true}) {
        SCOPED_TRACE(bBidirectional);
        // Each pass adds a scheme of its own, so the mode stored and the levels opened in one pass
        // do not reach the other.
        const int nScheme = AddScheme(bBidirectional ? u"Both" : u"Down", {u"Artist", u"Album", u"Genre", u"Name"},
                                      bBidirectional);
        StoreModeIndex(nScheme, u"1");
        CLibraryView* pView = ShowScheme(nScheme);
        ASSERT_NE(nullptr, pView);
        // Abba is opened by Genre, so Artist and Genre are used up. With bidirectional filtering
        // the categories left are Album and Name; without it only those after Genre are left,
        // which is Name. File comes last in both cases.
        OpenFirst(*pView, 2);
        std::vector<CLibraryViewChoice> aChoices;
        pView->BuildChoices(aChoices, nullptr, true);
        if (bBidirectional)
            EXPECT_EQ((std::vector<std::string>{"Album", "Name", "File"}), ChoiceTexts(aChoices));
        else
            EXPECT_EQ((std::vector<std::string>{"Name", "File"}), ChoiceTexts(aChoices));
    }
}

TEST_F(LibraryViewTest, OpeningSeveralValuesNamesTheLevelSelected)
{
    StoreModeIndex(m_nScheme, u"1");
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    const CCategoryStackList* pList = pView->GetLayout()->GetCategoryList();
    ASSERT_NE(nullptr, pList);
    ASSERT_EQ(2, pList->GetValues().GetCount()) << "Abba and Queen";
    CLibraryViewChoice choice{eLibraryChoiceCategory, CWString(), 1};
    // With one value the title would name it, as in Abba Album. Two values have no single name, so
    // the title says Selected.
    ASSERT_EQ(1, pView->OpenItems({pList->GetValues().GetAt(0), pList->GetValues().GetAt(1)}, &choice));
    EXPECT_EQ(u"Selected Album", pView->GetLayout()->GetCurrentLevel()->Title);
    // The list is fetched again because the level has changed. It now holds Arrival, Gold and
    // Jazz.
    EXPECT_EQ(3, pView->GetLayout()->GetCategoryList()->GetItemCount()) << "the albums of both artists";
}

TEST_F(LibraryViewTest, APaneSelectionNarrowsThePanesModeFilesAndResetShowsThemAll)
{
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    CLibraryViewLayout& layout = *pView->GetLayout();
    ASSERT_NE(nullptr, layout.GetPanes());
    CFileViewListCtrl* pFiles = layout.GetPanesFileList();
    ASSERT_NE(nullptr, pFiles);
    EXPECT_EQ(3, pFiles->GetShownFiles().GetCount());

    // The layout gives only a window handle here. The registered object behind it is looked up and
    // cast, which yields null if the window is of another class.
    auto* pPanes = dynamic_cast<CPanesWnd*>(VXWndRef::FromHwnd(layout.GetPanes()->GetPanesWindow()).GetRegisteredWnd());
    ASSERT_NE(nullptr, pPanes);
    // Pane 0 belongs to the scheme's first category, Artist.
    auto* pArtists = dynamic_cast<CCategoryPaneWnd*>(pPanes->GetPane(0));
    ASSERT_NE(nullptr, pArtists);
    VXViewItem* pAbba = nullptr;
    // The row is found by its text, so the test does not depend on which rows stand above it. The
    // loop ends at the first match or leaves pAbba null.
    for (VXViewItem* pItem = pArtists->GetFirstItem(); pItem && !pAbba; pItem = pArtists->NextItem(pItem, 1, 0))
        pAbba = pItem->m_strText == u"Abba" ? pItem : nullptr;
    ASSERT_NE(nullptr, pAbba);
    pArtists->SelectItem(pAbba, 0, 1, 0);
    // The timer's handler is called by hand, so the selection takes effect without waiting for the
    // timer.
    pArtists->OnSelectionTimer();
    Pump();
    EXPECT_EQ(2, pFiles->GetShownFiles().GetCount()) << "Abba's two songs";
    EXPECT_TRUE(layout.GetPanes()->HasSelection());
    std::vector<std::string> astrItems;
    CHVBarWnd* pBar = layout.GetHeader()->GetTitleBar();
    // The bar's items depend on whether a pane has a selection, so the header is brought up to
    // date before they are read.
    layout.GetHeader()->UpdateUI();
    for (int i = 0; i < pBar->GetItemCount(); ++i)
        astrItems.push_back(pBar->GetItem(i)->GetString(u"Name").ToUtf8());
    EXPECT_EQ((std::vector<std::string>{"Title", "Reset Panes"}), astrItems);

    // The link is known by the same name as the bar item, and 1 means that the header handled it.
    EXPECT_EQ(1, layout.GetHeader()->OnLinkClicked(u"Reset Panes"));
    Pump();
    EXPECT_EQ(3, pFiles->GetShownFiles().GetCount());
    EXPECT_FALSE(layout.GetPanes()->HasSelection());
}

TEST_F(LibraryViewTest, SelectingValuesNarrowsTheFilesBelowAndCaptionsThem)
{
    StoreModeIndex(m_nScheme, u"1");
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    CLibraryViewLayout& layout = *pView->GetLayout();
    ::MoveWindow(layout.GetFilesList()->GetHwnd(), 0, 0, 300, 200, FALSE);
    // Updating the caption can be put off, so a pending update is carried out before the caption
    // is read.
    layout.UpdateFilesCaptionIfDeferred();
    EXPECT_EQ(u"All Files", layout.GetFilesHeader()->GetCaption());
    EXPECT_EQ(3, layout.GetFilesList()->GetShownFiles().GetCount());

    CCategoryStackList* pList = layout.GetCategoryList();
    // An item's data is the index of its value, so 0 finds Abba.
    pList->SelectItem(pList->FindTopLevelItemByData(0), 0, 1, 1);
    Pump();
    EXPECT_EQ(u"Abba Files", layout.GetFilesHeader()->GetCaption());
    EXPECT_EQ(2, layout.GetFilesList()->GetShownFiles().GetCount());

    // With both artists selected no single name fits the caption, and the files are those of all
    // three songs.
    pList->SelectAll(1);
    Pump();
    EXPECT_EQ(u"Selected Files", layout.GetFilesHeader()->GetCaption());
    EXPECT_EQ(3, layout.GetFilesList()->GetShownFiles().GetCount());
}

TEST_F(LibraryViewTest, TheCategoryListDrawsItsValuesAsStacksOfTheirFilesAndRowsInDetails)
{
    StoreModeIndex(m_nScheme, u"1");
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    CCategoryStackList* pList = pView->GetLayout()->GetCategoryList();
    ASSERT_NE(nullptr, pList);
    ::MoveWindow(pList->GetHwnd(), 0, 0, 600, 400, FALSE);
    Pump();
    // UpdateWindow paints at once, so the list is laid out and drawn before its presenters are
    // counted.
    UpdateWindow(pList->GetHwnd());
    ASSERT_TRUE(pList->IsIconMode()) << "stacks are tiles";
    ASSERT_EQ(2, pList->GetBoundPresenterCount()) << "a stack for Abba and one for Queen";
    std::vector<int> anFiles;
    for (int i = 0; i < pList->GetItemCount(); ++i) {
        VXViewItem* pItem = pList->GetItemByIndex(i);
        const VXListPresenter* pTile = pList->GetPresenter(pItem);
        ASSERT_NE(nullptr, pTile);
        EXPECT_GE(pTile->GetRect().Width(), kStackTileWidth) << "tiles share out the row";
        // At twice the width another column would have fitted, so a tile that shares out the row's
        // spare width stays below that.
        EXPECT_LT(pTile->GetRect().Width(), 2 * kStackTileWidth);
        EXPECT_EQ(pList->GetItemDrawer()->GetTileHeight(), pTile->GetRect().Height());
        anFiles.push_back(pList->GetStackFiles(pItem)->GetCount());
    }
    EXPECT_EQ((std::vector<int>{2, 1}), anFiles) << "each stack holds its value's files";
    // Tiles of one width standing one above the other would have equal right edges. A smaller one
    // for the first tile shows that the second stands beside it.
    EXPECT_LT(pList->GetPresenter(pList->GetItemByIndex(0))->GetRect().right,
              pList->GetPresenter(pList->GetItemByIndex(1))->GetRect().right)
        << "the stacks share a row";

    // The mode is set on the list itself here, past the level, which checks the list's own switch
    // from tiles to rows.
    pList->SetCategoryListMode(kListModeDetails);
    Pump();
    UpdateWindow(pList->GetHwnd());
    EXPECT_FALSE(pList->IsIconMode());
    EXPECT_EQ(0, pList->GetBoundPresenterCount()) << "details are text rows";

    // A level's list mode reaches the list through the view, which fills it again.
    const auto ShowListMode = [&](int nListMode) {
        pView->GetLayout()->GetCurrentLevel()->Mode.ListMode = nListMode;
        ASSERT_EQ(1, pView->Update(false, false, false));
        // The lambda and the checks after it go on using pList, so an update that made a new list
        // would leave them with the wrong one.
        ASSERT_EQ(pList, pView->GetLayout()->GetCategoryList()) << "the list stays";
        ASSERT_EQ(2, pList->GetItemCount());
    };
    ShowListMode(kListModeDetails);
    EXPECT_EQ(u"Abba", pList->GetItemByIndex(0)->GetText(0));
    EXPECT_EQ(u"Queen", pList->GetItemByIndex(1)->GetText(0));
    ShowListMode(kListModeThumbnails);
    EXPECT_TRUE(pList->IsIconMode());
    anFiles.clear();
    for (int i = 0; i < pList->GetItemCount(); ++i) {
        const CMediaInfoArray* pFiles = pList->GetStackFiles(pList->GetItemByIndex(i));
        // A stack without files is recorded as -1, so the comparison fails with a readable value
        // instead of the loop using a null pointer.
        anFiles.push_back(pFiles ? pFiles->GetCount() : -1);
    }
    EXPECT_EQ((std::vector<int>{2, 1}), anFiles) << "stacks shown again hold their files";
}

TEST_F(LibraryViewTest, ApplyingTwiceKeepsTheWindowsAnd3DDropsBothFileLists)
{
    Enable3D(true);
    StoreModeIndex(m_nScheme, u"1");
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    CLibraryViewLayout& layout = *pView->GetLayout();
    ASSERT_NE(nullptr, layout.GetCategoryList());
    ASSERT_NE(nullptr, layout.GetFilesList());
    ASSERT_NE(nullptr, layout.GetFilesHeader());
    const CLibraryViewHeaderWnd* pHeader = layout.GetHeader();
    // Apply returns whether it changed anything. With the same mode it must keep the windows, so
    // the header pointer taken above is still the current one.
    EXPECT_FALSE(layout.Apply()) << "nothing changed";
    EXPECT_EQ(pHeader, layout.GetHeader());

    // Index 5 exists only while an engine is set. The same index is refused below once the engine
    // is gone.
    ASSERT_EQ(1, pView->SwitchMode(5)) << "the 3D mode after Panes and four lists";
    EXPECT_EQ(nullptr, layout.GetCategoryList());
    EXPECT_EQ(nullptr, layout.GetPanesFileList());
    EXPECT_EQ(nullptr, layout.GetFilesHeader());
    EXPECT_NE(nullptr, layout.Get3DWall());
    EXPECT_NE(nullptr, layout.GetHeader()) << "the header is made anew";

    Enable3D(false);
    EXPECT_EQ(0, pView->SwitchMode(5)) << "no 3D mode without an engine";
    // SwitchMode refuses an index outside the list, unlike the stored index, which is clamped to
    // it.
    EXPECT_EQ(0, pView->SwitchMode(-1));
}

TEST_F(LibraryViewTest, TheTrailLinksGoBackByTheirNumber)
{
    StoreModeIndex(m_nScheme, u"1");
    CLibraryView* pView = ShowScheme(m_nScheme);
    ASSERT_NE(nullptr, pView);
    OpenFirst(*pView, 1);
    // This opens the first value of the list that the call before brought up, so there are now
    // three levels.
    OpenFirst(*pView, 2);
    CLibraryViewHeaderWnd* pHeader = pView->GetLayout()->GetHeader();
    ASSERT_NE(nullptr, pHeader);
    CHVBarWnd* pBar = pHeader->GetTitleBar();
    std::vector<std::pair<std::string, int>> aItems;
    for (int i = 0; i < pBar->GetItemCount(); ++i)
        aItems.emplace_back(pBar->GetItem(i)->GetString(u"Name").ToUtf8(), pBar->GetItem(i)->GetInt(u"Flags", 0));
    // A flag of 1 marks a link. Title stands for the first level, the number in a Navigation name
    // is how many levels back it lies, and Navigation 0 is the current level.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Title", 1}, {"Navigation 1", 1}, {"Navigation 0", 0}}),
              aItems);

    // The recorder has to be in place before the items are chosen, as the test reads the back
    // commands from it.
    MakeRecorder();
    pHeader->OnBarItemChosen(pBar, u"Title", 0);
    pHeader->OnBarItemChosen(pBar, u"Navigation 1", 0);
    pHeader->OnBarItemChosen(pBar, u"Navigation 0", 0);
    Pump();
    std::vector<intptr_t> anBacks;
    for (const SUICoreTestCommand& command : CommandsWithCode(HVC_VIEW_BACK))
        anBacks.push_back(command.nParam);
    // Three items are chosen but two commands arrive: Title goes back two of the three levels,
    // Navigation 1 goes back one, and the current level sends none.
    EXPECT_EQ((std::vector<intptr_t>{2, 1}), anBacks);

    // The bar is the view's path: the levels with " > " between them, whose links go back the same.
    const VXToolbarItemList& entries = pBar->GetItems();
    // Three levels and the two separators between them make five entries, so the levels stand at
    // 0, 2 and 4.
    ASSERT_EQ(5, entries.GetCount());
    EXPECT_EQ(u" > ", entries[1].m_strLabel);
    EXPECT_EQ(u" > ", entries[3].m_strLabel);
    for (const int nEntry : {0, 2, 4})
        pBar->ActivateItem(nEntry, 0);
    Pump();
    // Only the local list is emptied. The recorder still holds the first two commands, so the
    // second reading gives 2, 1 from before and 2, 1 from these links.
    anBacks.clear();
    for (const SUICoreTestCommand& command : CommandsWithCode(HVC_VIEW_BACK))
        anBacks.push_back(command.nParam);
    EXPECT_EQ((std::vector<intptr_t>{2, 1, 2, 1}), anBacks) << "the current level is no link";
}

} // namespace
} // namespace libraryview_test
