/*
 * Checks the header window above a view: its rollup, the parts its top row shows at a given width,
 * the places of picture and buttons, and the commands it posts for tabs, files and links. The
 * fixture makes a header whose virtual methods answer from plain members, places it at a width,
 * and then reads rectangles or the commands its recorder window received. Posted commands arrive
 * through the message queue, so tests pump before counting them. The tab switch and the link
 * services live outside the header, and the tests that set them put them back at their end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../uicore/UICoreTestSupport.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "platform/controls/CommonControls.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/window/Compositor.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "playback/zones/PlayRequest.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/filelist/ThumbnailSlider.h"
#include "ui/framework/kit/ImageWnd.h"
#include "ui/framework/lists/BorderRow.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/main/headers/HVBarWnd.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/uicore/ViewTabs.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ViewInfoState.h"

namespace {

// The pane name is also part of the preference key: the rollup is stored under "View Header -
// Rollup (Test View - Header)". The tests spell that key out, so both must change together.
constexpr const char16_t* kHeaderPane = u"Test View - Header";

// A place kind whose rollup, picture and buttons the test decides.
class CTestViewHeader final : public CViewHeaderWnd {
public:
    // The expanded state is set before CreateHeader runs, so the window is built expanded or
    // compact from the start.
    CTestViewHeader(int nCanRollUp, int nExpanded) : m_nCanRollUp(nCanRollUp) { m_nExpanded = nExpanded; }
    int CanRollUp() override { return m_nCanRollUp; }
    CWString GetDefaultImage() override { return m_strImage; }
    int WantsWebLinksBar() override { return m_nWebLinks; }
    // The links bar works on the test's files (none needed: the fake links take any).
    bool CollectLinkFiles(CMediaInfoArray&) override { return m_nWebLinks != 0; }
    // Copies the test's lists at every call, so a test can change them and call Place to see the
    // new row. The pointers stay those that AddTextItem or AddImageItem handed out.
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override
    {
        apLeft = m_apLeft;
        apRight = m_apRight;
        return 1;
    }

    int m_nCanRollUp;
    int m_nWebLinks = 0;
    CWString m_strImage;
    std::vector<VXSkinItem*> m_apLeft;
    std::vector<VXSkinItem*> m_apRight;
};

// Makes ApplyListMode public, so a test can switch between thumbnails and details without going
// through commands.
class CHeaderTestList final : public CZNFileListCtrl {
public:
    using CZNFileListCtrl::ApplyListMode;
    using CZNFileListCtrl::CZNFileListCtrl;
};

// A place with a menu.
class CMenuViewInfo final : public CHVViewInfo {
public:
    CMenuViewInfo() : CHVViewInfo(0) { SetString(kViewInfoHeaderText, u"Rock Albums"); }
    // The menu exists for mode 1 alone; the title's menu mark is expected from this answer.
    int HasMenu(int nMode) const override { return nMode == 1 ? 1 : 0; }
};

// Stands in for the frame's layout and keeps the arguments of the last AddPane call.
class CRecordingPaneLayout final : public IHVHeaderPaneLayout {
public:
    int AddPane(HWND hWnd, int nHeight, const CWString& strName, int nFlags) override
    {
        m_hWnd = hWnd;
        m_nHeight = nHeight;
        m_strName = strName;
        m_nFlags = nFlags;
        return 1;
    }
    HWND m_hWnd = nullptr;
    // Starts at -1, like the flags, so that a call that did not happen cannot pass for a height or
    // flag of 0.
    int m_nHeight = -1;
    CWString m_strName;
    int m_nFlags = -1;
};

class CViewHeaderTest : public CUICoreTest {
protected:
    void SetUp() override
    {
        CUICoreTest::SetUp();
        RegisterStandardControls();
        m_hView = MakeRecorder();
    }
    void TearDown() override
    {
        // Users go before what they use: the header may hold the list, and the list was built on
        // the library's raw pointer. The base then takes down the core after them.
        m_spHeader.reset();
        m_spList.reset();
        m_spLibrary.reset();
        CUICoreTest::TearDown();
    }
    CTestViewHeader& MakeHeader(int nCanRollUp, int nExpanded, int nWidth = 600, CZNFileListCtrl* pList = nullptr,
                                const CWString& strImage = CWString(), int nWebLinks = 0)
    {
        // The new header replaces the previous one, so a reference from an earlier call is dead
        // from here on. The answers are set between construction and CreateHeader, so the virtual
        // methods already give them while the window is being created.
        m_spHeader = std::make_unique<CTestViewHeader>(nCanRollUp, nExpanded);
        m_spHeader->m_strImage = strImage;
        m_spHeader->m_nWebLinks = nWebLinks;
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and this method has
        // to return a reference.
        EXPECT_TRUE(m_spHeader->CreateHeader(VXWndRef::FromHwnd(m_hView), nullptr, pList));
        Place(nWidth);
        return *m_spHeader;
    }
    void Place(int nWidth)
    {
        MoveWindow(m_spHeader->GetHwnd(), 0, 0, nWidth, m_spHeader->GetIdealSize().cy, TRUE);
        // The explicit layout matters when a test calls Place with the width the header already
        // has, after changing buttons or list mode: the move alone may then change no size.
        m_spHeader->RecalcLayout(true);
    }
    CZNFileListCtrl* MakeThumbnailList()
    {
        // The library comes first, since the list is built on its raw pointer. The fixture keeps
        // both, and the caller gets a pointer it must not delete.
        m_spLibrary = std::make_unique<HVDB>(u"Header Test",
                                             CWString::FromUtf8((HomePath() / "Library").string() + "/"));
        EXPECT_TRUE(m_spLibrary->Load());
        m_spList = std::make_unique<CHeaderTestList>(m_spLibrary.get());
        m_spList->ApplyListMode(kFileListModeThumbnails);
        return m_spList.get();
    }
    int CountCode(int nCode) { return static_cast<int>(CommandsWithCode(nCode).size()); }
    // The view tab that shows m_hView, alone in its pane or with others.
    void ShowInTabs(const std::vector<int>& anIds, int nCurrent)
    {
        // Creates a tab for each id, joins them in one split group and gives m_hView to the
        // current one, which becomes active. nCurrent is an index into anIds, not an id: {1000,
        // 1001} with 1 makes tab 1001 show the view.
        CHVSplitGroup group;
        for (const int nId : anIds)
            group.aTabIds.push_back(Core().AddViewTab(nId)->GetId());
        group.nCurrent = nCurrent;
        Core().GetSplitGroups().push_back(group);
        Core().FindViewTab(anIds[static_cast<size_t>(nCurrent)])->SetCurrentViewWindow(m_hView);
        CHVViewTabs(Core()).SetActiveViewTab(anIds[static_cast<size_t>(nCurrent)], true);
    }

    HWND m_hView = nullptr;
    std::unique_ptr<HVDB> m_spLibrary;
    std::unique_ptr<CHeaderTestList> m_spList;
    std::unique_ptr<CTestViewHeader> m_spHeader;
};

TEST_F(CViewHeaderTest, AStoredRollupCollapsesOnlyAHeaderThatCanRollUp)
{
    struct SCase {
        const char* szWhy;
        int nCanRollUp;
        int nStored;
        int nExpandedAfter;
        LRESULT nQuery;
    };
    const SCase kCases[] = {
        {"a header that cannot roll up ignores the setting", 0, 1, 1, kHVQueryDisabled},
        {"a stored rollup collapses", 1, 1, 0, kHVQueryEnabled | kHVQueryChecked},
        {"no stored rollup keeps it expanded", 1, 0, 1, kHVQueryEnabled},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The key holds the rolled-up state, the opposite of IsExpanded. It is written before
        // AttachToLayout, because the header learns the pane name, and with it the key, from that
        // call.
        g_PreferencesKey.WriteInt(CWString(u"View Header - Rollup (Test View - Header)"), c.nStored);
        CTestViewHeader& header = MakeHeader(c.nCanRollUp, 1);
        CRecordingPaneLayout layout;
        EXPECT_EQ(1, header.AttachToLayout(&layout, CWString(kHeaderPane)));
        EXPECT_EQ(c.nExpandedAfter, header.IsExpanded());
        EXPECT_EQ(header.GetHwnd(), layout.m_hWnd);
        // A collapsed header is added with flag 1, an expanded one with 0; so the second case
        // expects 1 and the other two expect 0.
        EXPECT_EQ(c.nExpandedAfter ? 0 : 1, layout.m_nFlags);
        EXPECT_EQ(header.GetIdealSize().cy, layout.m_nHeight);
        // The negated command asks for the state instead of changing it. The check mark means
        // rolled up: the second case answers enabled and checked, the third enabled only, and the
        // header that cannot roll up answers disabled.
        EXPECT_EQ(c.nQuery, SendHVCommandArgs(-HVC_HEADER_ROLLUP, 0));
    }
    // Uses the header of the last case; without a layout there is nothing to attach to, and 0
    // reports it.
    EXPECT_EQ(0, m_spHeader->AttachToLayout(nullptr, CWString(kHeaderPane)));
}

TEST_F(CViewHeaderTest, RollupRequestsStoreTheStateAndNotifyOnlyOnAChange)
{
    g_PreferencesKey.WriteInt(CWString(u"View Header - Rollup (Test View - Header)"), 1);
    CTestViewHeader& header = MakeHeader(1, 1);
    CRecordingPaneLayout layout;
    header.AttachToLayout(&layout, CWString(kHeaderPane));
    // The stored 1 has collapsed the header, so the first request below is a real change.
    ASSERT_EQ(0, header.IsExpanded());

    EXPECT_EQ(1, SendHVCommandArgs(HVC_HEADER_ROLLUP, 0));
    // The repeated request is answered with 1 as well, so the answer tells that the command was
    // handled, not that the state changed. The number of notifications tells that.
    EXPECT_EQ(1, SendHVCommandArgs(HVC_HEADER_ROLLUP, 0));
    Pump();
    EXPECT_EQ(1, header.IsExpanded());
    // Expanding stores 0. The default of -1 would show that no value was written.
    EXPECT_EQ(0, g_PreferencesKey.ReadInt(CWString(u"View Header - Rollup (Test View - Header)"), -1));
    EXPECT_EQ(1, CountCode(HVC_HEADER_ROLLUP_CHANGED)) << "the second expand changes nothing";
    EXPECT_EQ(u"CollapseArrowsUp", header.GetCollapseItem()->GetString(u"Tessark Item Name"));

    EXPECT_EQ(1, SendHVCommandArgs(HVC_HEADER_ROLLUP, -1));
    Pump();
    EXPECT_EQ(0, header.IsExpanded());
    EXPECT_EQ(1, g_PreferencesKey.ReadInt(CWString(u"View Header - Rollup (Test View - Header)"), -1));
    // The recorder's count adds up over the test: three requests, of which the first and the third
    // changed the state.
    EXPECT_EQ(2, CountCode(HVC_HEADER_ROLLUP_CHANGED));
    EXPECT_EQ(u"CollapseArrowsDown", header.GetCollapseItem()->GetString(u"Tessark Item Name"));
}

TEST_F(CViewHeaderTest, ANarrowTopRowHasNoSliderAndAWideOneGivesIt120Pixels)
{
    CTestViewHeader& header = MakeHeader(0, 0, 600, MakeThumbnailList());
    ASSERT_NE(header.GetSlider(), nullptr);
    EXPECT_EQ(120, header.GetSlider()->GetRect().Width());
    // The slider is the last part of the row and ends exactly at the right margin.
    EXPECT_EQ(600 - header.GetInternalMargins().right, header.GetSlider()->GetRect().right);

    // The title bar is empty here: the row loses the margins, the navigation bar with the 4
    // pixels after it and the 4 + 16 pixels after the title, leaving 164 - 36 = 128 besides the
    // navigation bar, not more than 128.
    const int nNavigation = header.GetToolbar() ? header.GetToolbar()->GetIdealSize().cx + 4 : 0;
    Place(164 + nNavigation);
    EXPECT_TRUE(header.GetSlider()->GetRect().IsRectEmpty());
    // One pixel more leaves 129, just above the limit, and the slider appears at its full 120
    // pixels; it does not grow in step by step.
    Place(165 + nNavigation);
    EXPECT_EQ(120, header.GetSlider()->GetRect().Width());

    m_spList->ApplyListMode(kFileListModeDetails);
    // Back at the width where the slider was shown before, so the list mode alone explains why it
    // is gone.
    Place(600);
    EXPECT_TRUE(header.GetSlider()->GetRect().IsRectEmpty()) << "only thumbnail modes show the slider";
}

TEST_F(CViewHeaderTest, APictureTwiceAsWideAsHighIsLaidOutAtOneAndAHalfTimesTheBoxHeight)
{
    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    if (!spPicture)
        GTEST_SKIP() << "no image module";
    ASSERT_TRUE(spPicture->CreateBlank(200, 100, RGB(40, 90, 160), 255));
    const CWString strPath = CWString::FromUtf8((HomePath() / "wide.jpg").string());
    ASSERT_TRUE(spPicture->SaveJpeg(strPath.View(), 90));
    CTestViewHeader& header = MakeHeader(1, 1, 600, nullptr, strPath);
    ASSERT_NE(header.GetImageItem(), nullptr);
    // The item keeps the true ratio, 200 / 100 = 2.0; the limit below applies to the layout alone.
    EXPECT_FLOAT_EQ(2.0F, header.GetImageItem()->GetAspectRatio());
    const VXRect rcPicture = header.GetImageItem()->GetRect();
    ASSERT_GT(rcPicture.Height(), 0);
    // A box 60 pixels high gives the picture 90 pixels, not the 120 its ratio asks for. The cast
    // cuts the fraction: a height of 61 gives 91.5 and so 91.
    EXPECT_EQ(static_cast<int>(rcPicture.Height() * 1.5F), rcPicture.Width());
    EXPECT_EQ(header.GetIconRect(), rcPicture);
}

TEST_F(CViewHeaderTest, ButtonsAreAtLeast70PixelsWideAndNoButtonsMeanNoRow)
{
    CTestViewHeader& header = MakeHeader(1, 1);
    // Starts null and is filled by AddTextItem, which takes the pointer by reference. The item
    // exists then, but gets no place in the row until GetButtons hands it out.
    CSkinTextItem* pShort = nullptr;
    header.AddTextItem(pShort, true, CWString(u"Go"), false, 0, 0, 0, 100, 100, true);
    CSkinTextItem* pLong = nullptr;
    header.AddTextItem(pLong, true, CWString(u"A rather long button caption"), false, 0, 0, 0, 100, 100, true);
    // Taken while both button lists are empty, to compare with the box's position once there is a
    // row.
    RECT rcDescriptionWithout{};
    GetWindowRect(header.GetDescriptionBox()->GetSafeHwnd(), &rcDescriptionWithout);

    // The null entry has to be skipped: the list still gives a row with one button on the left.
    header.m_apLeft = {pShort, nullptr};
    header.m_apRight = {pLong};
    Place(600);
    EXPECT_EQ(70, pShort->GetRect().Width());
    // The minimum of 70 applies to short captions such as "Go"; a caption that needs more keeps
    // its own width.
    EXPECT_EQ(std::max(70, pLong->GetSize().cx), pLong->GetRect().Width());
    EXPECT_EQ(600 - header.GetInternalMargins().right, pLong->GetRect().right);
    EXPECT_EQ(pShort->GetRect().top, pLong->GetRect().top);
    // The description box takes the header's text and edit colours.
    const HWND hDescription = header.GetDescriptionBox()->GetSafeHwnd();
    const HDC hDC = GetDC(hDescription);
    // Windows sends this message to an edit box's parent before drawing. The answer is the
    // background brush, so 0 would mean no colour was supplied, and the text colour is set in the
    // device context itself, which is why it is read back from there.
    EXPECT_NE(0, SendMessageW(header.GetHwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(hDC),
                              reinterpret_cast<LPARAM>(hDescription)));
    EXPECT_EQ(header.GetTextColor(), GetTextColor(hDC));
    ReleaseDC(hDescription, hDC);
    RECT rcDescriptionWith{};
    GetWindowRect(header.GetDescriptionBox()->GetSafeHwnd(), &rcDescriptionWith);
    // With buttons 23 pixels high the box moves down by 23 + 6 = 29 pixels.
    EXPECT_EQ(rcDescriptionWithout.top + pShort->GetRect().Height() + 6, rcDescriptionWith.top)
        << "the button row and its gap push the description down";
}

TEST_F(CViewHeaderTest, SkinButtonsGetARowOfTheirOwnWithOrWithoutTheirSkinItem)
{
    CTestViewHeader& header = MakeHeader(1, 1);
    CSkinButtonItem* pSkinned = nullptr;
    header.AddImageItem(pSkinned, CWString(u"Play"), CWString(u"Frame"), CWString(u"Button"));
    CSkinButtonItem* pPlain = nullptr;
    // No skin item has these names, so this button must get its size without a picture.
    header.AddImageItem(pPlain, CWString(u"Refresh"), CWString(u"No Such"), CWString(u"Item"));
    header.m_apLeft = {pSkinned, pPlain};
    Place(600);
    for (CSkinButtonItem* pButton : {pSkinned, pPlain}) {
        SCOPED_TRACE(pButton->GetString(u"Text").ToUtf8());
        EXPECT_GE(pButton->GetRect().Width(), 70);
        EXPECT_GE(pButton->GetRect().Height(), 23) << "a button is laid out at least a standard button's size";
    }
    EXPECT_EQ(pSkinned->GetRect().top, pPlain->GetRect().top);
    // The left list is laid out from left to right in its own order.
    EXPECT_LT(pSkinned->GetRect().right, pPlain->GetRect().left);
}

TEST_F(CViewHeaderTest, AHeaderOutsideTheActiveTabDimsItsBackgroundTowardTheText)
{
    struct SCase {
        COLORREF crBack;
        COLORREF crText;
        int nWeight;
        COLORREF crExpected;
    };
    // The weight counts in 128ths and the fraction is cut off. 255 toward 0 at 63 is 255 * 65 /
    // 128 = 129.49, so 129; the other way round 255 * 63 / 128 = 125.5, so 125. Red in the third
    // case is (238 * 103 + 32 * 25) / 128 = 197.8, so 197. Equal colours stay as they are.
    const SCase kCases[] = {
        {RGB(255, 255, 255), RGB(0, 0, 0), 63, RGB(129, 129, 129)},
        {RGB(0, 0, 0), RGB(255, 255, 255), 63, RGB(125, 125, 125)},
        {RGB(238, 242, 246), RGB(32, 40, 48), 25, RGB(197, 202, 207)},
        {RGB(10, 200, 30), RGB(10, 200, 30), 63, RGB(10, 200, 30)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.crExpected);
        EXPECT_EQ(c.crExpected, CViewHeaderWnd::BlendColor(c.crBack, c.crText, c.nWeight));
    }

    CTestViewHeader& header = MakeHeader(0, 0);
    // Read before the first UpdateUI, which already dims the background because no tab shows the
    // view yet.
    const COLORREF crFull = header.GetBackgroundColor();
    header.UpdateUI();
    EXPECT_EQ(CViewHeaderWnd::BlendColor(crFull, header.GetTextColor(), 63), header.GetBackgroundColor())
        << "no view tab shows the header";
    ShowInTabs({1000}, 0);
    header.UpdateUI();
    // The exact full colour has to come back, so dimming may not lose the colour it started from.
    EXPECT_EQ(crFull, header.GetBackgroundColor());
}

TEST_F(CViewHeaderTest, TheTabRowOffersANewTabCellBelowSixTabsAndPostsItsIdOnAPress)
{
    // Switched on before the header's UpdateUI, which builds the tab row checked below.
    CHVViewTabs(Core()).SetTabsEnabled(true);
    ShowInTabs({1000, 1001}, 1);
    CTestViewHeader& header = MakeHeader(1, 0);
    header.UpdateUI();
    VXBorderRow* pRow = header.GetTabRow();
    ASSERT_EQ(3, pRow->GetButtonCount()) << "two tabs and the new-tab cell";
    EXPECT_EQ(1, pRow->current);
    EXPECT_EQ((std::vector<int>{1000, 1001}), header.GetSplitTabIds());
    const VXRect rcTitle = VXWndRef::FromWnd(header.GetTitleBar()).GetRectInParent();
    // The title bar is a window of its own, placed 8 pixels inside the current cell. That is why
    // the row leaves this cell's text empty: the name would otherwise be drawn twice.
    EXPECT_EQ(pRow->GetButton(1).rcButton.left + 8, rcTitle.left) << "the title sits in the current tab";
    EXPECT_TRUE(pRow->GetButton(1).text.IsEmpty()) << "only the title writes the current tab's name";
    const VXRect rcCollapse = header.GetCollapseItem()->GetRect();
    EXPECT_FALSE(rcCollapse.IsRectEmpty());
    EXPECT_GE(rcCollapse.left, pRow->GetButton(2).rcButton.right) << "the right area starts after the cells";

    const VXRect rcNewTab = pRow->GetButton(2).rcButton;
    ASSERT_FALSE(rcNewTab.IsRectEmpty());
    // Two pixels inside the right edge at half height, in the header's client coordinates. The
    // same point is used again below for dragging.
    const VXPoint pt(rcNewTab.right - 2, (rcNewTab.top + rcNewTab.bottom) / 2);
    SendMessageW(header.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    SendMessageW(header.GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Pump();
    const auto aShown = CommandsWithCode(HVC_SHOW_SPLIT_TAB);
    ASSERT_EQ(1u, aShown.size());
    // The cell stands for no tab yet, so it posts a reserved id in place of a tab's id.
    EXPECT_EQ(kHeaderNewTabId, aShown[0].nParam);

    // Dragging over a tab shows it once; the "new tab" cell does nothing.
    const VXRect rcFirst = pRow->GetButton(0).rcButton;
    const VXPoint ptFirst((rcFirst.left + rcFirst.right) / 2, (rcFirst.top + rcFirst.bottom) / 2);
    header.DragOver(ptFirst);
    header.DragOver(ptFirst);
    header.DragOver(pt);
    Pump();
    const auto aDragged = CommandsWithCode(HVC_SHOW_SPLIT_TAB);
    // The recorded commands add up: one from the press above and one from three drag steps. The
    // second step over the same tab and the step over the new-tab cell add nothing.
    ASSERT_EQ(2u, aDragged.size());
    EXPECT_EQ(1000, aDragged[1].nParam);

    ShowInTabs({2000, 2001, 2002, 2003, 2004, 2005}, 0);
    // Tab 1001 still holds m_hView from the first group. Unless it lets go, two tabs claim the
    // view and the header could be matched to the old group of two.
    Core().FindViewTab(1001)->SetCurrentViewWindow(nullptr);
    header.UpdateUI();
    EXPECT_EQ(6, pRow->GetButtonCount()) << "six tabs leave no room for a new one";
    // CHVViewTabs is a temporary here, so the switch lives outside it and has to be turned off by
    // hand.
    CHVViewTabs(Core()).SetTabsEnabled(false);
}

TEST_F(CViewHeaderTest, AClickBesideTheTitleInTheOnlyTabShowsItAndClosesNothing)
{
    CHVViewTabs(Core()).SetTabsEnabled(true);
    ShowInTabs({1000}, 0);
    CTestViewHeader& header = MakeHeader(1, 0);
    header.UpdateUI();
    VXBorderRow* pRow = header.GetTabRow();
    ASSERT_EQ(2, pRow->GetButtonCount()) << "the tab and the new-tab cell";
    const VXRect rcText = pRow->GetTextRect(0);
    ASSERT_FALSE(rcText.IsRectEmpty());
    // A point near the right end of the cell's text area, away from the title. The messages go
    // straight to the header, so the header itself has to find the cell.
    const VXPoint pt(rcText.right - 2, (rcText.top + rcText.bottom) / 2);
    SendMessageW(header.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    SendMessageW(header.GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Pump();
    EXPECT_EQ(0, CountCode(HVC_SPLIT_TAB_CLICKED)) << "the tab's own cell asked to close it";
    const auto aShown = CommandsWithCode(HVC_SHOW_SPLIT_TAB);
    ASSERT_EQ(1u, aShown.size());
    // The tab is current already, yet the press posts its id again.
    EXPECT_EQ(1000, aShown[0].nParam);
    CHVViewTabs(Core()).SetTabsEnabled(false);
}

TEST_F(CViewHeaderTest, ThePlaceMakesACompactHeaderTitledWithItsHeaderTextAndMenuMark)
{
    InstallViewHeaderMakers();
    CMenuViewInfo place;
    std::unique_ptr<CViewHeaderWnd> spHeader(place.CreateHeaderWnd(VXWndRef::FromHwnd(m_hView), 0));
    // The makers are needed for the one call above. They are reset before the first ASSERT, which
    // could otherwise leave the test with them still installed.
    ResetViewInfoWindowMakers();
    ASSERT_NE(spHeader, nullptr);
    EXPECT_EQ(0, spHeader->IsExpanded());
    EXPECT_EQ(nullptr, spHeader->GetDescriptionBox());
    EXPECT_EQ(nullptr, spHeader->GetSlider()) << "no list window, no slider";
    EXPECT_EQ(spHeader->GetTopRowHeight(), spHeader->GetIdealSize().cy) << "only the top row";

    SendHVCommandArgs(HVC_UPDATE_VIEW, 16);
    CHVBarWnd* pTitle = spHeader->GetTitleBar();
    ASSERT_EQ(1, pTitle->GetItemCount());
    EXPECT_EQ(u"Title", pTitle->GetItem(0)->GetString(u"Name"));
    EXPECT_EQ(u"Rock Albums", pTitle->GetItem(0)->GetString(u"Text"));
    EXPECT_EQ(1, pTitle->GetItem(0)->GetInt(u"Menu", 0));
    // The title is the first element of the path: it drops the place's menu.
    ASSERT_EQ(1, pTitle->GetItems().GetCount());
    EXPECT_EQ(ItemMenuButton, pTitle->GetItems()[0].m_nType);
    EXPECT_EQ(u"Title", pTitle->GetItems()[0].m_strParameter);

    // The navigation bar heads the view with Back and Forward.
    CHVToolbarWnd* pNavigation = spHeader->GetToolbar();
    ASSERT_NE(nullptr, pNavigation);
    EXPECT_EQ(BarKindViewNavigation, pNavigation->GetKind());
    std::vector<int> anCommands;
    for (int i = 0; i < pNavigation->GetItems().GetCount(); ++i)
        anCommands.push_back(pNavigation->GetItems()[i].m_nCommand);
    EXPECT_EQ((std::vector<int>{22005, 22006}), anCommands);
}

TEST_F(CViewHeaderTest, TheHeaderPictureFollowsTheSelectionOfItsOwnTab)
{
    CMenuViewInfo place;
    CViewInfoState* pState = place.GetSavedState(true);
    // The selection is put into the place's saved state before the header exists. The header takes
    // the files from there when the command below announces a change.
    place.GetSavedSelection(*pState).Append(7);
    place.GetSavedSelection(*pState).Append(9);
    ShowInTabs({1000}, 0);
    m_spHeader = std::make_unique<CTestViewHeader>(0, 1);
    ASSERT_TRUE(m_spHeader->CreateHeader(VXWndRef::FromHwnd(m_hView), &place, nullptr));

    const HWND hOther = MakeRecorder();
    // The command carries the window of the view whose selection changed. A window other than the
    // header's own view must leave the picture alone, although the place already has two files
    // saved.
    SendHVCommandArgs(HVC_VIEW_SELECTION_CHANGED, reinterpret_cast<intptr_t>(hOther));
    EXPECT_EQ(0, m_spHeader->GetImageItem()->GetFiles().GetCount()) << "another tab's selection";
    SendHVCommandArgs(HVC_VIEW_SELECTION_CHANGED, reinterpret_cast<intptr_t>(m_hView));
    // Files without pictures leave the item the first of them.
    ASSERT_EQ(1, m_spHeader->GetImageItem()->GetFiles().GetCount());
    // Of the saved 7 and 9 the item keeps the first.
    EXPECT_EQ(7, m_spHeader->GetImageItem()->GetFiles().GetKeyAt(0));
}

TEST_F(CViewHeaderTest, TheTopRowEndsInASeparatorLineUnlessTabsAreShown)
{
    CMenuViewInfo place;
    for (const bool bTabs : {false, true}) {
        SCOPED_TRACE(bTabs);
        CHVViewTabs(Core()).SetTabsEnabled(bTabs);
        SetWindowPos(m_hView, nullptr, 0, 0, 640, 120, SWP_NOZORDER);
        m_spHeader = std::make_unique<CTestViewHeader>(0, 0);
        ASSERT_TRUE(m_spHeader->CreateHeader(VXWndRef::FromHwnd(m_hView), &place, nullptr));
        m_spHeader->UpdateUI();
        Place(600);
        // Paints the header and its child windows at once, so the pixels read below are those of
        // this pass of the loop.
        RedrawWindow(m_spHeader->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const std::filesystem::path path = HomePath() / (bTabs ? "header-tabs.png" : "header.png");
        ASSERT_TRUE(CCompositor::Get().SaveWindowPng(m_hView, path.string()));

        // The last pixel row of the top row: a top margin of 4 and a row of 24 would put it at 4 +
        // 24 - 1 = 27.
        const int nLine = m_spHeader->GetInternalMargins().top + m_spHeader->GetTopRowHeight() - 1;
        const COLORREF crBack = m_spHeader->GetBackgroundColor();
        // The line is the background moved 25/128 toward the text colour, so it follows the
        // header's colours.
        const COLORREF crLine = CViewHeaderWnd::BlendColor(crBack, m_spHeader->GetTextColor(), 25);
        HDC hDC = GetDC(m_spHeader->GetHwnd());
        EXPECT_EQ(bTabs ? crBack : crLine, GetPixel(hDC, 300, nLine));
        // The row above stays background in both passes, which shows that the line is one pixel
        // high.
        EXPECT_EQ(crBack, GetPixel(hDC, 300, nLine - 1));
        ReleaseDC(m_spHeader->GetHwnd(), hDC);
        const VXRect rcTitle = VXWndRef::FromWnd(m_spHeader->GetTitleBar()).GetRectInParent();
        // The bottom of a rectangle is exclusive: nLine + 1 lets the title cover the line's row,
        // while nLine stops just above it.
        EXPECT_EQ(bTabs ? nLine + 1 : nLine, rcTitle.bottom) << "without tabs the title stops above the line";
    }
    CHVViewTabs(Core()).SetTabsEnabled(false);
}

TEST_F(CViewHeaderTest, PlayingTheHeaderFilesPostsARequestForTheListWithoutFallingBackToTheView)
{
    CTestViewHeader& header = MakeHeader(0, 0, 600, MakeThumbnailList());
    EXPECT_EQ(1, header.PlayHeaderFiles());
    // The request is posted, not sent, so it reaches the recorder with the next pump.
    Pump();
    const auto aPlays = CommandsWithCode(HVC_PLAY_FILE_LIST);
    ASSERT_EQ(1u, aPlays.size());
    // The receiver owns the request.
    std::unique_ptr<CPlayRequest> spRequest(reinterpret_cast<CPlayRequest*>(aPlays[0].nParam));
    // With 0 the request does not ask for the view's files in place of an empty list.
    EXPECT_EQ(0, spRequest->UseViewWhenEmpty);
    EXPECT_EQ(kInsertReplace, spRequest->InsertPosition);
}

// The links bar lists the links that fit the header's files at the right of the top row and
// runs the chosen one for them, in a new tab when asked; a header without the bar has none.
TEST_F(CViewHeaderTest, TheLinksBarOffersTheFittingLinksAndRunsTheChosenOne)
{
    // Filled by the run callback through a reference, so the services must be cleared before this
    // list goes away.
    std::vector<std::pair<CWString, bool>> aRuns;
    SHeaderLinkServices services;
    services.fnGetLinks = [](const CMediaInfoArray&) {
        return std::vector<SHeaderLink>{{u"Wiki", u"https://wiki.example/[Artist]"},
                                        {u"Lyrics", u"https://lyrics.example/[Name]"}};
    };
    services.fnRunLink = [&aRuns](const SHeaderLink& link, CMediaInfoArray&, bool bNewTab) {
        aRuns.emplace_back(link.strName, bNewTab);
        return true;
    };
    SetHeaderLinkServices(services);
    CTestViewHeader& header = MakeHeader(0, 0, 800, nullptr, CWString(), 1);
    header.UpdateUI();
    Place(800);
    CHVBarWnd* pBar = header.GetWebLinksBar();
    ASSERT_NE(nullptr, pBar);
    EXPECT_EQ(2, pBar->GetItemCount());
    RECT rcBar{};
    GetWindowRect(pBar->GetHwnd(), &rcBar);
    RECT rcHeader{};
    GetWindowRect(header.GetHwnd(), &rcHeader);
    EXPECT_GT(rcBar.right - rcBar.left, 0);
    EXPECT_GT(rcBar.left, rcHeader.left + (rcHeader.right - rcHeader.left) / 2) << "at the right of the top row";

    // The name is the link's index, so "1" is "Lyrics". The last argument asks for a new tab and
    // reaches the callback as true.
    EXPECT_EQ(1, header.OnBarItemChosen(pBar, u"1", 1));
    EXPECT_EQ(0, header.OnBarItemChosen(pBar, u"7", 0)) << "no such link";
    // "0" would be a valid link index, so it is the bar passed in that decides.
    EXPECT_EQ(0, header.OnBarItemChosen(header.GetTitleBar(), u"0", 0)) << "the title bar runs no link";
    ASSERT_EQ(1u, aRuns.size());
    EXPECT_EQ(CWString(u"Lyrics"), aRuns[0].first);
    EXPECT_TRUE(aRuns[0].second);

    // This call destroys the header made above; header and pBar may not be used after it.
    EXPECT_EQ(nullptr, MakeHeader(0, 0, 800).GetWebLinksBar());
    SetHeaderLinkServices({});
}

// The links bar follows its list's fills; while the list does not fill, its check waits for the
// thread's next message instead of looking every 400 ms.
TEST_F(CViewHeaderTest, TheLinksBarsCheckOfTheListWaitsForAMessageWhileTheListDoesNotFill)
{
    SHeaderLinkServices services;
    services.fnGetLinks = [](const CMediaInfoArray&) {
        return std::vector<SHeaderLink>{{u"Wiki", u"https://wiki.example/[Artist]"}};
    };
    services.fnRunLink = [](const SHeaderLink&, CMediaInfoArray&, bool) { return true; };
    SetHeaderLinkServices(services);
    CTestViewHeader& header = MakeHeader(0, 0, 800, MakeThumbnailList(), CWString(), 1);
    ASSERT_NE(nullptr, header.GetWebLinksBar());
    MSG msg;
    // Moves the test clock on by one interval of 400 ms and tells whether a timer message waits
    // for the header. PM_NOREMOVE leaves the message in the queue, so the next fnPump delivers it.
    const auto fnCheckDue = [&] {
        Clock().Advance(400);
        return PeekMessageW(&msg, header.GetHwnd(), WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
    };
    const auto fnPump = [] {
        MSG pumped;
        while (PeekMessageW(&pumped, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&pumped);
    };
    fnPump();
    // Lets the check come to rest: up to three due checks are delivered, and the loop ends as soon
    // as one interval passes without a timer message.
    for (int i = 0; i < 3 && fnCheckDue(); ++i)
        fnPump();
    EXPECT_FALSE(fnCheckDue()) << "the list did not fill: nothing to look at";
    // WM_NULL carries no work and goes to the view, not to the header. Its passing through the
    // thread's queue is enough to bring the check back.
    PostMessageW(m_hView, WM_NULL, 0, 0);
    fnPump();
    EXPECT_TRUE(fnCheckDue()) << "a message brings the check back";
    fnPump();
    SetHeaderLinkServices({});
}

// With the link editor installed, the links bar starts with "Customize Links...", which runs it;
// without a fitting link the bar stays hidden, the button with it.
TEST_F(CViewHeaderTest, TheLinksBarStartsWithTheButtonThatRunsTheLinkEditor)
{
    std::vector<SHeaderLink> aLinks{{u"Wiki", u"https://wiki.example/[Artist]"}};
    int nCustomized = 0;
    SHeaderLinkServices services;
    // Returns the local list as it is at the time of the call, so clearing aLinks further down
    // changes the header's next answer.
    services.fnGetLinks = [&aLinks](const CMediaInfoArray&) { return aLinks; };
    services.fnRunLink = [](const SHeaderLink&, CMediaInfoArray&, bool) { return true; };
    services.fnCustomize = [&nCustomized] { ++nCustomized; };
    SetHeaderLinkServices(services);
    CTestViewHeader& header = MakeHeader(0, 0, 800, nullptr, CWString(), 1);
    header.UpdateUI();
    CHVBarWnd* pBar = header.GetWebLinksBar();
    ASSERT_NE(nullptr, pBar);
    // One button for the editor and one link.
    ASSERT_EQ(2, pBar->GetItemCount());
    EXPECT_EQ(CWString(u"Customize Links..."), pBar->GetItem(0)->GetString(u"Text"));
    // The button is chosen by the name it carries, read from the item, since link names are plain
    // indexes.
    EXPECT_EQ(1, header.OnBarItemChosen(pBar, pBar->GetItem(0)->GetString(u"Name"), 0));
    EXPECT_EQ(1, nCustomized);

    aLinks.clear();
    header.UpdateUI();
    // Zero and not one: once no link fits, the editor's button goes as well.
    EXPECT_EQ(0, pBar->GetItemCount());
    // The callbacks refer to aLinks and nCustomized, so they are dropped before those locals end.
    SetHeaderLinkServices({});
}

TEST_F(CViewHeaderTest, AnAdvertisementPictureTopsTheTopRowCentred)
{
    CTestViewHeader& plain = MakeHeader(0, 0);
    EXPECT_EQ(nullptr, plain.GetAdvertisement()) << "no picture, no advertisement";
    // Kept as a number, because the next MakeHeader destroys this header.
    const int nPlainTop = plain.GetTopRowHeight();

    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    if (!spPicture)
        GTEST_SKIP() << "no image module";
    ASSERT_TRUE(spPicture->CreateBlank(300, 40, RGB(200, 60, 20), 255));
    const std::filesystem::path art = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Data" /
                                      "Custom Art";
    std::filesystem::create_directories(art);
    ASSERT_TRUE(spPicture->SaveJpeg(CWString::FromUtf8((art / "ViewHeaderAd.jpg").string()).View(), 90));

    // A new header is made after the file is saved; the one above was created without a picture
    // and has no advertisement.
    CTestViewHeader& header = MakeHeader(0, 0);
    ASSERT_NE(nullptr, header.GetAdvertisement());
    // The picture's full height of 40 pixels is added to the row.
    EXPECT_EQ(nPlainTop + 40, header.GetTopRowHeight());
    const VXRect rcAd = VXWndRef::FromWnd(header.GetAdvertisement()).GetRectInParent();
    // With margins of 8 the 300 pixels are centred by (584 - 300) / 2 = 142, so the left edge is 8
    // + 142 = 150 and the right edge 450.
    EXPECT_EQ(VXRect(150, 0, 450, 40), rcAd) << "centred in the 584 pixels between the margins";
    const VXRect rcTitle = VXWndRef::FromWnd(header.GetTitleBar()).GetRectInParent();
    EXPECT_EQ(40, rcTitle.top) << "the title row follows below it";
}

} // namespace
