/*
 * Runs two list controls in real windows: the view list, through a subclass that answers drops,
 * and the text list, whose rows are made from strings. Both fixtures create a recording parent
 * window first, then the list as its child, and then the columns. The view list is also filled,
 * laid out and painted, because the drag test needs row rectangles and room to scroll. Options
 * such as dropOnRows and plainRows are plain members that take effect at the next PreparePaint, so
 * the tests call it after each change. Time comes from the test clock and not from waiting.
 */
#include "ui/framework/filelist/ViewListCtrl.h"

#include <gtest/gtest.h>

#include "platform/controls/CommonControls.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "ui/framework/filelist/TextListCtrl.h"
#include "ui/framework/KitMessages.h"
#include "ui/framework/KitTestSupport.h"

namespace {

// Drops go to the row under the point, as a copy.
class CViewListTestList : public VXViewListCtrl {
public:
    // Fills nRow on every call, even when the effect refuses the drop, so the list itself has to
    // discard the row in that case. The data object is not read, which lets a test drag without
    // one.
    DWORD DecideDrop(IDataObject* /*pData*/, DWORD /*nKeys*/, POINT ptClient, int& nRow) override
    {
        nRow = HitTestPoint(ptClient, nullptr);
        return m_nEffect;
    }
    // Tests change this in the middle of a drag to refuse the drop.
    DWORD m_nEffect = DROPEFFECT_COPY;
};

class ViewListCtrlTestFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        RegisterStandardControls();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 400, 300)));
        m_spList = MakeVXWnd<CViewListTestList>();
        ASSERT_TRUE(m_spList->CreateWithStyle(VXWndRef::FromWnd(m_spParent.get()), WS_CHILD | WS_VISIBLE,
                                              VXRect(0, 0, 380, 280), 3));
        m_spList->InsertColumn(u"Text", 0, 0, 200);
        // Far more rows than fit into a height of 280 pixels, so the list can scroll down when the
        // drag test asks for it.
        m_spList->SetItemCount(200);
        // Messages from creating the window are handled before the layout is made, and painting is
        // forced afterwards, so each test starts with settled row positions and no leftovers in
        // the queue.
        Pump();
        m_spList->RecalcLayout(0);
        UpdateWindow(m_spList->GetHwnd());
        Pump();
    }
    void TearDown() override
    {
        // The child list goes before its parent. The Pump that follows handles what their
        // destruction left in the queue while the base fixture still stands.
        m_spList.reset();
        m_spParent.reset();
        Pump();
        kit_test::CKitTest::TearDown();
    }
    // Gives a client point 5 pixels in from the row's left edge and halfway down its height, clear
    // of the borders where the hit test could pick a neighbour. It holds only for the current
    // scroll position.
    POINT RowPoint(int nRow)
    {
        const VXItemRect rc = m_spList->GetItemRect(m_spList->GetItemByIndex(nRow), 1, 1, 0);
        return POINT{static_cast<LONG>(rc.left + 5), static_cast<LONG>((rc.top + rc.bottom) / 2)};
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CViewListTestList> m_spList;
};

TEST_F(ViewListCtrlTestFixture, RowImageSizesMakeSpacersOfAtLeastSeventeenPixels)
{
    struct SViewListImageCase {
        int nWidth;
        int nHeight;
        bool bInstalled;
        int nExpectedWidth;
        int nExpectedHeight;
    };
    // The width is kept and only the height is raised: 20 x 10 becomes 20 x 17, while 24 x 24 is
    // already tall enough. The 0 x 0 row stands last on purpose of order: by then lists are
    // installed, so a null handle shows that they were removed.
    const SViewListImageCase kCases[] = {
        {20, 10, true, 20, 17},
        {16, 16, true, 16, 17},
        {24, 24, true, 24, 24},
        {0, 0, false, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.nWidth) + " x " + std::to_string(c.nHeight));
        EXPECT_EQ(1, m_spList->SetRowImageSize(c.nWidth, c.nHeight));
        // Both image list kinds must be present or absent together and have the same size.
        for (int nKind : {0, 1}) {
            HIMAGELIST hList = m_spList->GetImageList(nKind);
            ASSERT_EQ(c.bInstalled, hList != nullptr) << nKind;
            if (!hList)
                continue;
            int cx = 0;
            int cy = 0;
            ImageList_GetIconSize(hList, &cx, &cy);
            EXPECT_EQ(c.nExpectedWidth, cx);
            EXPECT_EQ(c.nExpectedHeight, cy);
        }
    }
}

TEST_F(ViewListCtrlTestFixture, FocusNoticeRepaintsOnlyOneMessageLater)
{
    // The notice with 0 does not repaint at once but posts the same command to the list with
    // lParam 1. The test takes that message out of the queue before it is dispatched and then
    // makes the second call itself.
    EXPECT_EQ(1, m_spList->OnCommand(HVC_FOCUS_CHANGED, 0));
    MSG msg;
    // Filtered by the list's window and by this one message, so unrelated messages cannot satisfy
    // the check.
    ASSERT_TRUE(PeekMessageW(&msg, m_spList->GetHwnd(), WM_HVCOMMAND, WM_HVCOMMAND, PM_REMOVE));
    EXPECT_EQ(WPARAM(HVC_FOCUS_CHANGED), msg.wParam);
    EXPECT_EQ(LPARAM(1), msg.lParam);
    EXPECT_EQ(1, m_spList->OnCommand(HVC_FOCUS_CHANGED, 1));
}

TEST_F(ViewListCtrlTestFixture, PaneCycleCollectsTheListOnlyWhenItJoins)
{
    for (int bJoin : {1, 0}) {
        SCOPED_TRACE(bJoin);
        m_spList->joinPaneCycle = bJoin;
        std::vector<HWND> aPanes;
        // The address of the vector travels in the LPARAM and the list appends its own window to
        // it. The result is 1 whether or not it joins, so only the vector tells the two cases
        // apart.
        EXPECT_EQ(1, m_spList->OnCommand(HVC_COLLECT_PANE_WINDOWS, reinterpret_cast<LPARAM>(&aPanes)));
        EXPECT_EQ(bJoin ? std::vector<HWND>{m_spList->GetHwnd()} : std::vector<HWND>{}, aPanes);
    }
}

TEST_F(ViewListCtrlTestFixture, StripesFollowTheOptionUnlessRowsArePlain)
{
    // Remembers whether this test opened the key, so that it closes only what it opened itself and
    // leaves a key that was already open alone.
    const bool bOpened = !g_PreferencesKey.IsOpen();
    ASSERT_TRUE(!bOpened || OpenPreferencesKey());
    struct SViewListStripeCase {
        int nOption;
        int bPlain;
        int nExpected;
    };
    // The last row has the option on and plain rows set: plain rows win and the stripes stay off.
    const SViewListStripeCase kCases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.nOption) + " plain " + std::to_string(c.bPlain));
        GetSettingsHelper().Set(32, c.nOption);
        m_spList->plainRows = c.bPlain;
        // The stripe state is worked out here from the option and plainRows, so it has to run
        // after both are set and before alternateRows is read.
        m_spList->PreparePaint();
        EXPECT_EQ(c.nExpected, m_spList->alternateRows);
    }
    // Written while the key is still open, so the striped setting does not carry over into later
    // tests.
    GetSettingsHelper().Set(32, 0);
    if (bOpened)
        ClosePreferencesKey();
}

TEST_F(ViewListCtrlTestFixture, DragOverMarksTheDropRowAndScrollsOnlyAfterHalfASecond)
{
    // Taken before any scrolling, while the rows are still where the layout put them.
    const POINT ptRow3 = RowPoint(3);
    m_spList->DragEnter();
    // DragOver passes on the effect chosen by DecideDrop and keeps the row it reported as the drop
    // row.
    EXPECT_EQ(DROPEFFECT_COPY, m_spList->DragOver(0, ptRow3));
    EXPECT_EQ(3, m_spList->GetDropRow());

    struct SViewListDropCase {
        int bDropOnRows;
        int nInsertMark;
        int bEmphasised3;
    };
    // The same drop row is shown in one of two ways. With dropOnRows at 0 the insert mark sits at
    // row 3 and no row is emphasised; with 1 the mark is -1 and row 3 itself is emphasised. Row 2
    // is checked along with it to show that its neighbour stays plain.
    for (const SViewListDropCase& c : {SViewListDropCase{0, 3, 0}, SViewListDropCase{1, -1, 1}}) {
        SCOPED_TRACE(c.bDropOnRows);
        m_spList->dropOnRows = c.bDropOnRows;
        m_spList->PreparePaint();
        EXPECT_EQ(c.nInsertMark, m_spList->insertMarkRow);
        for (int nRow : {2, 3}) {
            // A new info for each row, so that emphasis set for one cannot leak into the next.
            VXListCellInfo info;
            InitCellInfo(info, m_spList.get(), nRow, 0);
            m_spList->FillCellInfo(info);
            EXPECT_EQ(nRow == 3 ? c.bEmphasised3 : 0, info.bEmphasised) << nRow;
        }
    }

    // Near the bottom edge: no scrolling within the first 500 ms.
    RECT rcClient{};
    GetClientRect(m_spList->GetHwnd(), &rcClient);
    const POINT ptEdge{20, rcClient.bottom - 2};
    const int64_t nTop = m_spList->GetScrollY();
    // At 400 ms the edge must not scroll yet; 200 ms later, at 600, it must. The pointer has then
    // been at the edge for only 200 ms, so the half second runs from DragEnter and not from
    // reaching the edge.
    Clock().Advance(400);
    m_spList->DragOver(0, ptEdge);
    EXPECT_EQ(nTop, m_spList->GetScrollY());
    Clock().Advance(200);
    m_spList->DragOver(0, ptEdge);
    EXPECT_GT(m_spList->GetScrollY(), nTop);

    // The point still hits a row, but a refused effect has to clear the drop row to -1.
    m_spList->m_nEffect = DROPEFFECT_NONE;
    m_spList->DragOver(0, ptRow3);
    EXPECT_EQ(-1, m_spList->GetDropRow()) << "no drop possible: no drop row";
    m_spList->DragLeave();
    // A tick of 0 means that no drag is in progress.
    EXPECT_EQ(0u, m_spList->GetDragEnterTick());
}

} // namespace

// The text row list, a view list of plain rows.
namespace {

// Starts without rows, since each test adds its own. The three columns match the three that Texts
// reads.
class TextListCtrlTestFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        RegisterStandardControls();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 400, 300)));
        m_spList = MakeVXWnd<VXTextListCtrl>();
        ASSERT_TRUE(m_spList->CreateWithStyle(VXWndRef::FromWnd(m_spParent.get()), WS_CHILD | WS_VISIBLE,
                                              VXRect(0, 0, 380, 280), 3));
        m_spList->InsertColumn(u"One", 0, 0, 100);
        m_spList->InsertColumn(u"Two", 1, 0, 100);
        m_spList->InsertColumn(u"Three", 2, 0, 100);
    }
    void TearDown() override
    {
        m_spList.reset();
        m_spParent.reset();
        Pump();
        kit_test::CKitTest::TearDown();
    }
    // Reads three columns whatever the row holds, so a column that was never filled compares as an
    // empty string.
    std::vector<std::string> Texts(VXViewItem* pItem)
    {
        std::vector<std::string> aTexts;
        for (int i = 0; i < 3; ++i)
            aTexts.push_back(m_spList->GetRowText(pItem, i).ToUtf8());
        return aTexts;
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<VXTextListCtrl> m_spList;
};

TEST_F(TextListCtrlTestFixture, RowsComeFromCountedTokensOrSeparatedText)
{
    struct STextListCase {
        const char16_t* szText;
        const char16_t* szSeparator;
        std::vector<std::string> aExpected;
        const char* szWhy;
    };
    // Counted tokens are recognised first, even though a separator is passed as well. The two
    // forms treat gaps differently: "(3:abc)(0:)(1:x)" stops at the empty token and x never
    // reaches the third column, whereas "a||c" keeps the empty piece and puts c there.
    const STextListCase kCases[] = {
        {u"(3:abc)(2:de)", u"|", {"abc", "de", ""}, "counted tokens, each one column"},
        {u"(3:abc)(0:)(1:x)", u"|", {"abc", "", ""}, "an empty token ends the columns"},
        {u"a|b", u"|", {"a", "b", ""}, "split at the separator"},
        {u"a||c", u"|", {"a", "", "c"}, "empty pieces inside stay"},
        {u"a|b", u"", {"a|b", "", ""}, "no separator: one column"},
        {u"", u"|", {"", "", ""}, "an empty text adds an empty row"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The rows pile up in one list, as nothing is cleared between cases. The 7 is the item
        // data, which must reach the row unchanged however its text is split.
        VXViewItem* pItem = m_spList->AddRow(c.szText, 7, c.szSeparator, ETextListRelayout::Yes);
        ASSERT_NE(nullptr, pItem);
        EXPECT_EQ(c.aExpected, Texts(pItem));
        EXPECT_EQ(VXItemData(7), pItem->m_nData);
    }
    // Equal to the number of cases, so no text was split into several rows and the empty one got
    // its row too.
    EXPECT_EQ(int(std::size(kCases)), m_spList->GetItemCount());
}

TEST_F(TextListCtrlTestFixture, RowsGoWhereAskedAndTheSecondColumnChangesInPlace)
{
    // Without a position a row goes to the end: b, then a in front at 0, then c last gives a, b,
    // c. Only the last call asks for a relayout, so a batch of rows is laid out once.
    m_spList->AddRow(u"b", 2, u"", ETextListRelayout::No);
    m_spList->AddRow(u"a", 1, u"", ETextListRelayout::No, 0);
    m_spList->AddRow(u"c", 3, u"", ETextListRelayout::Yes);
    ASSERT_EQ(3, m_spList->GetItemCount());
    EXPECT_EQ("a", m_spList->GetItemText(0, 0).ToUtf8());
    EXPECT_EQ("c", m_spList->GetItemText(2, 0).ToUtf8());
    // Writes to the column at index 1 and leaves the first one alone. Rows 0 to 2 exist, so row 3
    // below is just past the end and gives 0.
    EXPECT_EQ(1, m_spList->SetRowText(1, u"two"));
    EXPECT_EQ("two", m_spList->GetItemText(1, 1).ToUtf8());
    EXPECT_EQ(0, m_spList->SetRowText(3, u"none"));
}

TEST_F(TextListCtrlTestFixture, ActivationTogglesTheCheckBoxOnlyWhenShown)
{
    VXViewItem* pItem = m_spList->AddRow(u"row", 0, u"", ETextListRelayout::Yes);
    m_spList->OnItemActivate(pItem, VXPoint(5, 5));
    EXPECT_EQ(0, pItem->GetCheckBits()) << "no check boxes: nothing toggles";
    m_spList->SetShowChecks(1);
    struct STextListCheckCase {
        int nBefore;
        int nAfter;
    };
    // Not a plain flip of bits: only 1 goes to 0, while both 0 and 2 become 1.
    for (const auto& c : {STextListCheckCase{0, 1}, STextListCheckCase{1, 0}, STextListCheckCase{2, 1}}) {
        SCOPED_TRACE(c.nBefore);
        m_spList->SetCheck(pItem, c.nBefore);
        m_spList->OnItemActivate(pItem, VXPoint(5, 5));
        EXPECT_EQ(c.nAfter, pItem->GetCheckBits());
    }
}

} // namespace
