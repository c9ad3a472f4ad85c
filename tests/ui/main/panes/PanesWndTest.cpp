// The panes window's model: which panes refresh after a selection, with and without
// bidirectional filtering, the stored "Filter Order", clearing every pane, the scheme-save
// question, and the sizes and rectangles of its layout.

#include "PanesTestSupport.h"

#include "platform/window/Window.h"
#include "system/tools/MessageBox.h"

namespace panes_test {
namespace {

using PanesWndTest = CPanesTest;

// The selection is in the middle pane, so a refresh that follows position and one that follows the
// filter order give different logs.
TEST_F(PanesWndTest, ASelectionRefreshesThePanesAfterItInTheFilterOrder)
{
    struct SCase {
        int nBidirectional;
        std::vector<std::string> aFills;
        std::string strOrder;
    };
    const SCase aCases[] = {
        // Without bidirectional filtering only the third pane follows the second.
        {0, {"fill 2 clear"}, "1"},
        // With it the second pane moves first; the first and third refresh from its selection.
        {1, {"fill 0 clear", "fill 2 clear"}, "1"},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.nBidirectional);
        m_aLog.clear();
        // Drops the pointers of the previous case, so that Pane(1) below is a pane of the new
        // window.
        m_apPanes.clear();
        const int nScheme = m_spLibrary->AddScheme({u"Genre", u"Artist", u"Album"}, test.nBidirectional);
        CPanesWnd& panes = MakeRecordingPanes(nScheme);
        ASSERT_EQ(3, panes.GetPaneCount());
        panes.UpdatePanes(-1, false, false, false);
        // The update before this filled the panes for the first time. Emptying the log leaves only
        // the fills caused by the selection.
        m_aLog.clear();

        Pane(1).m_strSelection = u"[Artist]=[Artist 1]";
        EXPECT_EQ(1, panes.UpdatePanes(1, true, true, false));
        EXPECT_EQ(test.aFills, m_aLog);
        EXPECT_EQ(test.strOrder, m_place.State(kPanesStateType, kPanesFilterOrder));
        EXPECT_EQ(test.nBidirectional, panes.GetBidirectional());
        panes.Destroy();
    }
}

// The order lists the panes with a selection by when they were chosen, not by position: pane 2 and
// then pane 0 are stored as "2;0".
TEST_F(PanesWndTest, ClearingASelectionTakesThePaneOutOfTheFilterOrder)
{
    m_spLibrary->AddFiles(30, 3);
    CPanesWnd& panes = MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre", u"Artist", u"Album"}, 1));
    Pane(2).m_strSelection = u"[Album]=[Album 1]";
    panes.UpdatePanes(2, true, true, false);
    Pane(0).m_strSelection = u"[Genre]=[Rock]";
    panes.UpdatePanes(0, true, true, false);
    EXPECT_EQ("2;0", m_place.State(kPanesStateType, kPanesFilterOrder));
    EXPECT_EQ((std::vector<int>{2, 0}), panes.GetFilterOrder());

    // An update of a pane that no longer has a selection removes its index and leaves the others,
    // so "2;0" becomes "0".
    Pane(2).m_strSelection.Empty();
    panes.UpdatePanes(2, true, true, false);
    EXPECT_EQ("0", m_place.State(kPanesStateType, kPanesFilterOrder));

    m_aLog.clear();
    // With -1 the command applies to all panes: each is refilled without its selection, from first
    // to last, and the stored order ends up empty.
    EXPECT_EQ(1, panes.OnHVCommand(kHVCRefreshPane, -1));
    EXPECT_EQ((std::vector<std::string>{"fill 0 clear", "fill 1 clear", "fill 2 clear"}), m_aLog);
    EXPECT_EQ("", m_place.State(kPanesStateType, kPanesFilterOrder));
    EXPECT_TRUE(Pane(0).m_strSelection.IsEmpty());
}

// Of 60 files, 20 have i % 3 == 0 and are Rock. Of those, the ones with i % 4 == 0 are Artist 0:
// files 0, 12, 24, 36 and 48, which makes 5.
TEST_F(PanesWndTest, TheResultIsTheLibraryNarrowedByEverySelection)
{
    m_spLibrary->AddFiles(60, 4);
    CPanesWnd& panes = MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre", u"Artist"}, 0));
    panes.UpdatePanes(-1, false, false, true);
    EXPECT_EQ(60, panes.GetResult().GetCount());
    EXPECT_EQ(60, Pane(0).m_nFiles);

    Pane(0).m_strSelection = u"[Genre]=[Rock]";
    panes.UpdatePanes(0, true, true, true);
    EXPECT_EQ(20, Pane(1).m_nFiles) << "the artists among the rock songs";
    EXPECT_EQ(20, panes.GetResult().GetCount());

    Pane(1).m_strSelection = u"[Artist]=[Artist 0]";
    panes.UpdatePanes(1, true, true, true);
    EXPECT_EQ(5, panes.GetResult().GetCount()) << "i % 3 == 0 and i % 4 == 0";
    CMediaInfoArray files(&Library());
    // The files through pane 0 include its own selection but not that of pane 1, so this is 20
    // although the result is down to 5.
    EXPECT_EQ(1, panes.GetPaneFiles(0, files, kPaneFilesThrough));
    EXPECT_EQ(20, files.GetCount());
}

TEST_F(PanesWndTest, WithoutASchemeThePanesAreArtistAndAlbumAndAnEmptySchemeHasOneEmptyPane)
{
    CPanesWnd& panes = MakeRecordingPanes(0);
    ASSERT_EQ(2, panes.GetPaneCount());
    EXPECT_EQ("Artist", panes.GetPane(0)->GetCategory().GetField().ToUtf8());
    EXPECT_EQ("Album", panes.GetPane(1)->GetCategory().GetField().ToUtf8());
    EXPECT_EQ(0, panes.GetBidirectional());
    // The next MakeRecordingPanes replaces m_spPanes, after which this reference is no longer
    // valid.
    panes.Destroy();

    CPanesWnd& empty = MakeRecordingPanes(m_spLibrary->AddScheme({}, 1));
    ASSERT_EQ(1, empty.GetPaneCount());
    EXPECT_EQ(BROWSER_CATEGORY_EMPTY, empty.GetPane(0)->GetCategory().GetKind());
}

TEST_F(PanesWndTest, AChangedSchemeIsOfferedForSavingOnceAndNoKeepsItsCategories)
{
    int nAsked = 0;
    // Answers the question with No in place of a real message box and counts how often it is
    // asked.
    SetMessageBoxResponder([&nAsked](const SMessageBoxRequest&) {
        ++nAsked;
        SMessageBoxAnswer answer;
        answer.m_nResult = IDNO;
        return answer;
    });
    const int nScheme = m_spLibrary->AddScheme({u"Genre", u"Artist"}, 1);
    CPanesWnd& panes = MakeRecordingPanes(nScheme);
    EXPECT_FALSE(panes.GetPanesChanged());
    ASSERT_EQ(1,
              panes.AddPane(CBrowserCategory(&Library(), BROWSER_CATEGORY_FIELD, u"Album", CWString(), false, 3), -1));
    EXPECT_TRUE(panes.GetPanesChanged());
    // Closing the window brings up the question, so the responder has to be in place until after
    // this call.
    panes.Destroy();
    // The responder refers to the local nAsked and must be gone before the test returns.
    SetMessageBoxResponder(nullptr);
    EXPECT_EQ(1, nAsked);
    // The scheme still has Genre and Artist only; the added Album pane went with the window.
    EXPECT_EQ(2, Library().GetBSDB()->GetScheme(nScheme)->GetCategories().GetCount());
}

TEST_F(PanesWndTest, ThePanesShareTheLengthByAlignment)
{
    CPanesWnd& panes = MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre", u"Artist", u"Album"}, 0), 600);
    Pane(0).m_nIdealWidth = 100;
    Pane(1).m_nIdealWidth = 150;
    Pane(2).m_nIdealWidth = 120;
    CPanesWnd::SetAlignment(&panes, nullptr, 0, u"Panes");
    panes.Layout();
    // The first two panes keep their ideal widths of 100 and 150, and the last takes the rest: 600
    // - 250 = 350, not its ideal 120.
    EXPECT_EQ(350, panes.GetPaneRect(2).Width());
    EXPECT_EQ(100, panes.GetPaneRect(1).left);
    EXPECT_EQ(panes.GetHeaderHeight(), panes.GetPaneRect(0).top);
    // x = 120 lies between 100 and 250, the span of pane 1, and y = 2 is in the header strip above
    // the panes.
    EXPECT_EQ(1, panes.HitTestPane(VXPoint(120, 2)));
    std::vector<HWND> aWindows;
    panes.CollectPaneWindows(aWindows);
    panes.Destroy();

    m_apPanes.clear();
    CPanesWnd& row = MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre", u"Artist", u"Album", u"Name", u"Year"}, 0));
    CPanesWnd::SetAlignment(&row, nullptr, 3, u"Panes");
    ::SetWindowPos(row.GetHwnd(), nullptr, 0, 0, 1000, 300, SWP_NOZORDER);
    row.Layout();
    // With this alignment the ideal widths do not count: 1000 is split evenly over five panes.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(200, row.GetPaneRect(i).Width()) << i;
    EXPECT_EQ(0, row.GetPaneRect(0).top) << "no header strip";
    EXPECT_TRUE(row.GetHeaderRect(0).IsRectEmpty());
    // The point lies over pane 0, but without a header strip there is nothing to hit.
    EXPECT_EQ(-1, row.HitTestPane(VXPoint(20, 2)));
    aWindows.clear();
    row.CollectPaneWindows(aWindows);
    EXPECT_TRUE(aWindows.empty());
}

TEST_F(PanesWndTest, DropDownItemsAreNamedPerPaneAndAnUnknownNumberOpensNothing)
{
    CPanesWnd& panes = MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre", u"Artist", u"Album"}, 0));
    std::vector<std::string> aItems;
    AddPaneDropdownItems(
        [&aItems](const CWString& strName, const CWString& strCaption) {
            aItems.push_back(strName.ToUtf8() + "=" + strCaption.ToUtf8());
        },
        panes);
    // The name carries the pane's index and the caption its field; the "=" comes from the callback
    // above.
    EXPECT_EQ((std::vector<std::string>{"Pane Dropdown 0=Genre", "Pane Dropdown 1=Artist", "Pane Dropdown 2=Album"}),
              aItems);
    // 7 is past the last of the three panes and "x" is no number. Both give 0.
    EXPECT_EQ(0, ShowPaneDropdown(panes, u"Pane Dropdown 7", VXRect(0, 0, 10, 10), 0, VXWndRef()));
    EXPECT_EQ(0, ShowPaneDropdown(panes, u"Pane Dropdown x", VXRect(0, 0, 10, 10), 0, VXWndRef()));
}

TEST_F(PanesWndTest, CheckBoxCommandsFollowTheConfigurableFlag)
{
    CPanesWnd& panes = MakeRecordingPanes(0);
    // A negated code asks for the state without running the command. The answer gains the checked
    // flag only after the positive code has toggled the check boxes.
    EXPECT_EQ(kHVQueryEnabled, panes.OnHVCommand(-kHVCToggleCheckBoxes, 0));
    EXPECT_EQ(1, panes.OnHVCommand(kHVCToggleCheckBoxes, 0));
    EXPECT_EQ(kHVQueryEnabled | kHVQueryChecked, panes.OnHVCommand(-kHVCToggleCheckBoxes, 0));
    std::vector<HWND> aWindows;
    // The parameter carries a pointer to the vector that receives the windows.
    EXPECT_EQ(1, panes.OnHVCommand(kHVCCollectPaneWindows, reinterpret_cast<LPARAM>(&aWindows)));
}

} // namespace
} // namespace panes_test

namespace panes_test {
namespace {

// The sort must go while the filter beside it stays, so both the search text and the count are
// checked: 10 of the 30 files are Rock.
TEST_F(PanesWndTest, WithTheStripSortFlagAPaneSearchRunsWithoutItsSort)
{
    m_spLibrary->AddFiles(30, 3);
    CPanesWnd& panes = MakeRecordingPanes(m_spLibrary->AddScheme({u"Genre", u"Artist"}, 0));
    // Set before the update, since that is when the search of pane 0 is taken and run.
    panes.SetStripSort(true);
    Pane(0).m_strSelection = u"[Genre]=[Rock] ~sort=[Artist]";
    panes.UpdatePanes(0, true, true, false);
    const CWString strSearches = panes.GetCombinedSearch();
    // FindNoCase gives -1 when the text does not occur.
    EXPECT_EQ(-1, strSearches.FindNoCase(u"~sort")) << strSearches.ToUtf8();
    EXPECT_NE(-1, strSearches.FindNoCase(u"[Genre]=[Rock]"));
    EXPECT_EQ(10, panes.GetResult().GetCount());
}

} // namespace
} // namespace panes_test
