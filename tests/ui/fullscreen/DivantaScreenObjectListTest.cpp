// The full-screen interface's screen object list on its own: the three layout styles and
// alignment, the scroll range and paging text, HitTest's visiting order, the sink's hearing of
// selection changes, and the input actions (type-ahead on the telephone keypad, page steps that
// wrap only after a pause, the wheel at the ends).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DXEffectObject.h"

namespace {

class CListTestObject final : public CDivantaScreenObject {
public:
    CListTestObject(const char16_t* pszText, SIZE size, VXRect rc = VXRect())
        : m_strText(pszText), m_size(size), m_rc(rc)
    {
    }
    int GetKind() const override { return eDivantaObjectImageOnRequest; }
    SIZE GetSize(const VXRect& /*rcView*/) override { return m_size; }
    VXRect GetRect() const override { return m_rc; }
    CWString GetText() const override { return m_strText; }
    int MatchesPrefix(const CWString& strText, int nLength) const override
    {
        return m_strText.StartsWith(strText.Left(nLength).View(), ECase::Insensitive) ? 1 : 0;
    }

private:
    CWString m_strText;
    SIZE m_size;
    VXRect m_rc;
};

// An item that paints itself in one colour.
class CListColourObject final : public CDivantaScreenObject {
public:
    explicit CListColourObject(uint32_t nColour) : m_nColour(nColour) {}
    int GetKind() const override { return eDivantaObjectImageOnRequest; }
    int Draw(int nWidth, int nHeight, VXPaintImage* pImage) override
    {
        std::fill_n(pImage->GetBits(), size_t(nWidth) * size_t(nHeight), m_nColour);
        return 1;
    }

private:
    uint32_t m_nColour;
};

class CListTestSink final : public IDivantaListSink {
public:
    void OnSelectionChanging(CDivantaScreenObjectList* /*pList*/, int nOld, int nNew) override
    {
        m_astrHeard.push_back("changing " + std::to_string(nOld) + ">" + std::to_string(nNew));
    }
    void OnSelectionChanged(CDivantaScreenObjectList* /*pList*/, int nOld, int nNew) override
    {
        m_astrHeard.push_back("changed " + std::to_string(nOld) + ">" + std::to_string(nNew));
    }
    std::vector<std::string> m_astrHeard;
};

class DivantaScreenObjectListTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        GetDivantaState().SetActiveScreen(-1);
    }
    void TearDown() override
    {
        GetDivantaState().SetActiveScreen(-1);
        CHalvoraTest::TearDown();
    }
    // A list of the texts, each item of the size (for the flexible style).
    std::unique_ptr<CDivantaScreenObjectList> MakeList(const std::vector<const char16_t*>& apszTexts,
                                                       SIZE size = SIZE{-1, -1})
    {
        auto spList = std::make_unique<CDivantaScreenObjectList>(&m_theme);
        for (const char16_t* pszText : apszTexts)
            EXPECT_EQ(1, spList->AddItem(new CListTestObject(pszText, size)));
        return spList;
    }
    static std::vector<const char16_t*> Numbered(int nCount)
    {
        static const char16_t* const kNames[] = {
            u"alpha", u"bravo", u"charlie", u"delta", u"echo",  u"foxtrot", u"golf",   u"hotel", u"india",  u"juliet",
            u"kilo",  u"lima",  u"mike",    u"nov",   u"oscar", u"papa",    u"quebec", u"romeo", u"sierra", u"tango"};
        return std::vector<const char16_t*>(kNames, kNames + nCount);
    }

    CDivantaTheme m_theme{nullptr};
};

TEST_F(DivantaScreenObjectListTest, TheStylesPlaceTheItemsAndTheScrollRangeFollowsThem)
{
    std::unique_ptr<CDivantaScreenObjectList> spList = MakeList(Numbered(20));
    CDivantaScreenObjectList& list = *spList;
    list.SetStyle(u"items per screen");
    EXPECT_EQ(CWString(kDivantaStyleItemsPerScreen), list.GetStyle()) << "the names are matched exactly";
    list.SetItemsPerScreen(0, -3);
    EXPECT_EQ(1, list.GetRows());
    EXPECT_EQ(1, list.GetColumns());

    // 1 x 12 in 400 pixels with 6 between: cells of (400 - 66) / 12 = 27.
    list.SetItemsPerScreen(12, 1);
    const VXRect rcView(0, 0, 100, 400);
    ASSERT_EQ(1, list.Layout(&rcView));
    EXPECT_EQ(VXRect(0, 0, 100, 27), list.GetItemRect(0));
    EXPECT_EQ(VXRect(0, 33, 100, 60), list.GetItemRect(1));
    EXPECT_EQ(CWString(u"1-13 of 20"), list.GetPageText()) << "the 13th is partly shown";
    EXPECT_EQ(0, list.GetScrollMin());
    EXPECT_EQ(19 * 33 + 27 - 400, list.GetScrollMax()) << "the last item's end at the view's bottom";
    EXPECT_EQ(1, list.ScrollTo(19, false));
    EXPECT_EQ(CWString(u"8-20 of 20"), list.GetPageText());
    EXPECT_EQ(VXRect(0, 400 - 27, 100, 400), list.GetItemRect(19));

    // A grid fills rows first, a horizontal one columns first.
    list.SetItemsPerScreen(2, 3);
    list.SetSpacing(0, 0);
    (void)list.SetScrollOffset(0, true);
    const VXRect rcGrid(0, 0, 300, 100);
    ASSERT_EQ(1, list.Layout(&rcGrid));
    EXPECT_EQ(VXRect(100, 0, 200, 50), list.GetItemRect(1));
    EXPECT_EQ(VXRect(0, 50, 100, 100), list.GetItemRect(3));
    (void)list.SetHorizontal(true);
    ASSERT_EQ(1, list.Layout(nullptr));
    EXPECT_EQ(VXRect(0, 50, 100, 100), list.GetItemRect(1));
    EXPECT_EQ(VXRect(100, 0, 200, 50), list.GetItemRect(2));

    // The flexible style flows the items' own sizes into rows; "Freeform" takes their own places.
    std::unique_ptr<CDivantaScreenObjectList> spFlex = MakeList(Numbered(3), SIZE{70, 20});
    spFlex->SetStyle(kDivantaStyleFlexibleHeight);
    spFlex->SetSpacing(10, 5);
    const VXRect rcFlex(0, 0, 160, 300);
    ASSERT_EQ(1, spFlex->Layout(&rcFlex));
    EXPECT_EQ(VXRect(80, 0, 150, 20), spFlex->GetItemRect(1));
    EXPECT_EQ(VXRect(0, 25, 70, 45), spFlex->GetItemRect(2)) << "past the right edge starts a row";
    EXPECT_EQ(0, spFlex->GetScrollMax()) << "everything fits: no scrolling";
    EXPECT_EQ(1, spFlex->SetScrollOffset(50, false));
    EXPECT_EQ(0.0, spFlex->GetScrollOffset());
    // Aligned to the end and to the centre along the scroll axis.
    for (const auto& [nAlignment, nTop] : {std::pair{2, 300 - 45}, std::pair{0, (300 - 45) / 2}}) {
        spFlex->SetAlignment(nAlignment);
        ASSERT_EQ(1, spFlex->Layout(nullptr));
        EXPECT_EQ(nTop, spFlex->GetItemRect(0).top) << "alignment " << nAlignment;
    }
    auto spFree = std::make_unique<CDivantaScreenObjectList>(&m_theme);
    (void)spFree->AddItem(new CListTestObject(u"a", SIZE{-1, -1}, VXRect(40, 40, 90, 60)));
    spFree->SetStyle(kDivantaStyleFreeform);
    ASSERT_EQ(1, spFree->Layout(&rcFlex));
    EXPECT_EQ(VXRect(40, 40, 90, 60), spFree->GetItemRect(0));
}

TEST_F(DivantaScreenObjectListTest, HitTestVisitsTheSelectionsNeighboursFirstAndTheSinkHearsEachChangeOnce)
{
    // Five overlapping items: the visiting order decides which one a shared point hits.
    auto spList = std::make_unique<CDivantaScreenObjectList>(&m_theme);
    CDivantaScreenObjectList& list = *spList;
    for (int i = 0; i < 5; ++i)
        (void)list.AddItem(new CListTestObject(u"x", SIZE{-1, -1}, VXRect(0, 0, 100, 100)));
    list.SetStyle(kDivantaStyleFreeform);
    const VXRect rcView(0, 0, 200, 200);
    ASSERT_EQ(1, list.Layout(&rcView));
    CListTestSink sink;
    list.SetSink(&sink);
    EXPECT_EQ(1, list.SetSelection(3, false));
    EXPECT_EQ(0, list.SetSelection(3, false)) << "the same index changes nothing";
    EXPECT_EQ((std::vector<std::string>{"changing 0>3", "changed 0>3"}), sink.m_astrHeard);
    EXPECT_EQ(3, list.HitTest(50, 50, false, false));
    EXPECT_EQ(-1, list.HitTest(150, 150, false, false));
    EXPECT_EQ(-1, list.HitTest(500, 500, true, true)) << "outside the list";

    // Nearest: the item whose centre is closer; a tie goes to the first visited.
    std::unique_ptr<CDivantaScreenObjectList> spRows = MakeList(Numbered(5));
    spRows->SetItemsPerScreen(5, 1);
    spRows->SetSpacing(0, 20);
    const VXRect rcRows(0, 0, 100, 180);
    ASSERT_EQ(1, spRows->Layout(&rcRows));
    EXPECT_EQ(VXRect(0, 80, 100, 100), spRows->GetItemRect(2));
    EXPECT_EQ(-1, spRows->HitTest(50, 63, false, false)) << "in the gap";
    EXPECT_EQ(1, spRows->HitTest(50, 63, false, true));
    EXPECT_EQ(2, spRows->HitTest(50, 77, false, true));
    for (int nSelection : {1, 2}) {
        EXPECT_EQ(1, spRows->SetSelection(nSelection, false));
        EXPECT_EQ(nSelection, spRows->HitTest(50, 70, false, true)) << "a tie: the selection is visited first";
    }
    EXPECT_EQ(1, spRows->SetSelection(3, false));

    // The state text keeps the selection and offset; a selection past the end becomes 0.
    EXPECT_EQ(spRows->GetSelection(), 3);
    const CWString strState = spRows->GetStateText();
    (void)spRows->SetSelection(0, false);
    spRows->SetStateText(strState);
    EXPECT_EQ(3, spRows->GetSelection());
    CWString strPast;
    strPast.AppendCountedToken(u"9");
    spRows->SetStateText(strPast);
    EXPECT_EQ(0, spRows->GetSelection());
}

// The arrows' rule walked literally: a probe a pixel a step from the selection's centre,
// HitTest at each pixel in the bounds outside the selection, the shorter last row below, one
// wrap; for the active list alone, with no window to leave to. -1: nothing found.
int ListProbeWalk(const CDivantaScreenObjectList& list, int nAction)
{
    static constexpr POINT kSteps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const POINT step = kSteps[nAction - eDivantaActionLeft];
    const int nSelection = list.GetSelection();
    const VXRect rcSelected = list.GetItemRect(nSelection);
    const VXRect rcBounds = list.GetItemsBounds();
    POINT pt{(rcSelected.left + rcSelected.right) / 2, (rcSelected.top + rcSelected.bottom) / 2};
    bool bWrapped = false;
    bool bDownTried = false;
    const auto Holds = [](const VXRect& rc, POINT p) {
        return p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom;
    };
    const int nLimit = 4 * (rcBounds.Width() + rcBounds.Height()) + 8;
    for (int nSteps = 0; nSteps < nLimit && !rcSelected.IsRectEmpty(); ++nSteps) {
        pt.x += step.x;
        pt.y += step.y;
        if (Holds(rcSelected, pt))
            continue;
        if (Holds(rcBounds, pt)) {
            const int nHit = list.HitTest(pt.x, pt.y, false, false);
            if (nHit >= 0 && nHit != nSelection)
                return nHit;
            continue;
        }
        if (nAction == eDivantaActionDown && !bDownTried) {
            bDownTried = true;
            const int nBelow = list.HitTest(rcBounds.left + rcSelected.Width() / 2,
                                            rcSelected.bottom + rcSelected.Height() / 2, false, false);
            if (nBelow >= 0 && nBelow != nSelection)
                return nBelow;
        }
        if (bWrapped)
            return -1;
        bWrapped = true;
        if (pt.x <= rcBounds.left)
            pt.x = rcBounds.right;
        else if (pt.x >= rcBounds.right)
            pt.x = rcBounds.left;
        else if (pt.y <= rcBounds.top)
            pt.y = rcBounds.bottom;
        else if (pt.y >= rcBounds.bottom)
            pt.y = rcBounds.top;
    }
    return -1;
}

TEST_F(DivantaScreenObjectListTest, ArrowsSelectWhatAProbeAPixelAStepFindsInEveryLayout)
{
    // Grids with gaps, none and overlaps, a short last row, both orientations, a scrolled
    // column, cells of a pixel, rows of mixed sizes (some a pixel high or wide) and a flow whose
    // order does not follow the scroll axis.
    const struct {
        const char* pszName;
        const char16_t* pszStyle;
        int nCount;
        int nRows;
        int nColumns;
        int nSpacing;
        bool bHorizontal;
        int nAlignment;
        int nScrollTo;
    } kLayouts[] = {
        {"grid with gaps", kDivantaStyleItemsPerScreen, 10, 3, 4, 6, false, 1, -1},
        {"grid, no gaps", kDivantaStyleItemsPerScreen, 11, 3, 4, 0, false, 1, -1},
        {"overlapping grid", kDivantaStyleItemsPerScreen, 10, 3, 4, -4, false, 1, -1},
        {"horizontal grid", kDivantaStyleItemsPerScreen, 10, 3, 4, 6, true, 1, -1},
        {"scrolled column", kDivantaStyleItemsPerScreen, 30, 8, 1, 5, false, 1, 17},
        {"centred column", kDivantaStyleItemsPerScreen, 3, 8, 1, 5, false, 0, -1},
        {"one-pixel cells", kDivantaStyleItemsPerScreen, 70, 60, 2, 3, false, 1, 40},
        {"touching one-pixel cells", kDivantaStyleItemsPerScreen, 70, 240, 2, 0, false, 1, -1},
        {"one-pixel columns", kDivantaStyleItemsPerScreen, 50, 2, 80, 3, false, 1, -1},
        {"mixed rows", kDivantaStyleFlexibleHeight, 14, 1, 1, 7, false, 1, 9},
        {"horizontal flow", kDivantaStyleFlexibleHeight, 14, 1, 1, 7, true, 1, -1},
    };
    const VXRect rcView(10, 20, 330, 260);
    for (const auto& layout : kLayouts) {
        auto spList = std::make_unique<CDivantaScreenObjectList>(&m_theme);
        CDivantaScreenObjectList& list = *spList;
        for (int i = 0; i < layout.nCount; ++i)
            (void)list.AddItem(new CListTestObject(
                u"x", SIZE{i % 5 == 3 ? 1 : 40 + (i * 37) % 110, i % 4 == 1 ? 1 : 18 + (i * 23) % 40}));
        list.SetStyle(layout.pszStyle);
        list.SetItemsPerScreen(layout.nRows, layout.nColumns);
        list.SetSpacing(layout.nSpacing, layout.nSpacing);
        (void)list.SetHorizontal(layout.bHorizontal);
        list.SetAlignment(layout.nAlignment);
        list.SetEdgeBehaviour(true, true, false, false);
        ASSERT_EQ(1, list.Layout(&rcView)) << layout.pszName;
        // The active screen: the focus has nowhere else to go.
        ASSERT_EQ(1, list.Activate());
        if (layout.nScrollTo >= 0)
            ASSERT_EQ(1, list.ScrollTo(layout.nScrollTo, true)) << layout.pszName;
        VXRect rcUnion;
        for (int i = 0; i < list.GetCount(); ++i)
            if (const VXRect rc = list.GetItemRect(i); !rc.IsRectEmpty())
                rcUnion = rcUnion.IsRectEmpty()
                              ? rc
                              : VXRect(std::min(rcUnion.left, rc.left), std::min(rcUnion.top, rc.top),
                                       std::max(rcUnion.right, rc.right), std::max(rcUnion.bottom, rc.bottom));
        EXPECT_EQ(rcUnion, list.GetItemsBounds()) << layout.pszName;
        for (int nFrom = 0; nFrom < list.GetCount(); ++nFrom) {
            for (int nAction = eDivantaActionLeft; nAction <= eDivantaActionDown; ++nAction) {
                (void)list.SetSelection(nFrom, false);
                const int nExpected = ListProbeWalk(list, nAction);
                // Past the wrap pause, so that a wrapped walk selects too.
                Clock().Advance(600);
                (void)list.HandleAction(nAction, 0);
                EXPECT_EQ(nExpected >= 0 ? nExpected : nFrom, list.GetSelection())
                    << layout.pszName << ": action " << nAction << " from " << nFrom;
            }
        }
        // Turned to the other axis and not laid out again, the walk still finds what it finds.
        (void)list.SetHorizontal(!layout.bHorizontal);
        for (int nFrom = 0; nFrom < list.GetCount(); nFrom += 3) {
            (void)list.SetSelection(nFrom, false);
            const int nExpected = ListProbeWalk(list, eDivantaActionDown);
            Clock().Advance(600);
            (void)list.HandleAction(eDivantaActionDown, 0);
            EXPECT_EQ(nExpected >= 0 ? nExpected : nFrom, list.GetSelection())
                << layout.pszName << " turned: down from " << nFrom;
        }
    }
}

TEST_F(DivantaScreenObjectListTest, TypingPagingAndTheWheelMoveTheSelectionAsAUserExpects)
{
    std::unique_ptr<CDivantaScreenObjectList> spList = MakeList(Numbered(20));
    CDivantaScreenObjectList& list = *spList;
    list.SetItemsPerScreen(8, 1);
    list.SetSpacing(0, 0);
    const VXRect rcView(0, 0, 100, 160);
    ASSERT_EQ(1, list.Layout(&rcView));
    ASSERT_EQ(1, list.Activate());
    EXPECT_EQ(CWString(u"1-8 of 20"), list.GetPageText());

    // The keypad: 2 three times within 2 s is "c", a fourth time "a"; 7 and 9 have four letters.
    const struct {
        int nKey;
        uint64_t nAfterMs;
        const char* pszTyped;
        int nSelected;
    } kTyped[] = {
        {'2', 0, "a", 0},          {'2', 500, "b", 1},       {'2', 500, "c", 2},  {'2', 500, "a", 0},
        {0x60 + 7, 6000, "p", 15}, {0x60 + 7, 100, "q", 16}, {'7', 100, "r", 17}, {'7', 100, "s", 18},
        {'7', 100, "p", 15},       {'9', 5001, "w", 15},     {'H', 2000, "h", 7}, {'O', 100, "ho", 7},
        {'I', 1600, "i", 8},       {'0', 0, "i", 19},        {'1', 0, "", 0},
    };
    for (const auto& typed : kTyped) {
        Clock().Advance(typed.nAfterMs);
        EXPECT_EQ(1, list.HandleAction(eDivantaActionTypedKey, typed.nKey));
        EXPECT_EQ(typed.pszTyped, list.GetTypedText().ToUtf8()) << "key " << typed.nKey;
        EXPECT_EQ(typed.nSelected, list.GetSelection()) << "key " << typed.nKey;
    }

    // The wheel: not past the ends, and the selection stays.
    EXPECT_EQ(0, list.HandleAction(eDivantaActionWheel, 1)) << "item 0 is shown";
    EXPECT_EQ(1, list.HandleAction(eDivantaActionWheel, -1));
    EXPECT_EQ(CWString(u"2-9 of 20"), list.GetPageText());
    EXPECT_EQ(0, list.GetSelection());

    // Page down by 0.85 of the screen; on the last item it wraps only after 500 ms.
    Clock().Advance(600);
    EXPECT_EQ(1, list.HandleAction(eDivantaActionPageDown, 0));
    EXPECT_EQ(7, list.GetSelection()) << "136 pixels on from item 0's centre";
    EXPECT_EQ(1, list.HandleAction(eDivantaActionLast, 0));
    EXPECT_EQ(1, list.HandleAction(eDivantaActionPageDown, 0));
    EXPECT_EQ(19, list.GetSelection()) << "too soon after the last step";
    Clock().Advance(500);
    EXPECT_EQ(1, list.HandleAction(eDivantaActionPageDown, 0));
    EXPECT_EQ(0, list.GetSelection());
    EXPECT_EQ(0, list.HandleAction(eDivantaActionWheel, 1));
    EXPECT_EQ(1, list.HandleAction(eDivantaActionPageUp, 0)) << "page up on item 0 is handled";
    EXPECT_EQ(0, list.GetSelection()) << "too soon to wrap";
}

TEST_F(DivantaScreenObjectListTest, EachShownItemIsAnEffectObjectThatFadesInFollowsItsItemAndFadesOutOfView)
{
    // Six items of colours, three to a 100 x 300 view: cells of 100 x 96.
    CDivantaScreenObjectList list(&m_theme);
    const uint32_t anColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (const uint32_t nColour : anColours)
        ASSERT_EQ(1, list.AddItem(new CListColourObject(nColour)));
    list.SetItemsPerScreen(3, 1);
    const VXRect rcView(0, 100, 100, 400);
    ASSERT_EQ(1, list.Layout(&rcView));
    VXPaintImage frame;
    ASSERT_TRUE(frame.SetSize(100, 600));
    const auto DrawnAt = [&](int x, int y) {
        frame.Clear();
        list.Draw(frame.GetDC());
        GdiFlush();
        return frame.GetBits()[y * 100 + x];
    };
    // Frames 50 ms apart for the time.
    const auto Frames = [&](int nMs) {
        for (int i = 0; i < nMs / 50; ++i) {
            Clock().Advance(50);
            (void)DrawnAt(50, 150);
        }
    };
    EXPECT_EQ(0U, DrawnAt(50, 150) >> 24) << "a new item fades in";
    ASSERT_NE(nullptr, list.GetItemEffect(0));
    EXPECT_EQ(nullptr, list.GetItemEffect(3)) << "only the items shown have effect objects";
    Frames(50);
    Clock().Advance(50);
    EXPECT_NEAR(146, int(DrawnAt(50, 150) >> 24), 2) << "100 of its 175 ms";
    Frames(100);
    EXPECT_EQ(anColours[0], DrawnAt(50, 150));
    EXPECT_EQ(list.GetEffectObject(), list.GetItemEffect(0)->GetParent()) << "the list's own effect object holds them";

    // Scrolled down a page: the items that come in rise from where they stood while hidden, and
    // those that leave fade out where they were in the fade-out time.
    const VXRect rcFourthBefore = list.GetItemRect(3);
    ASSERT_EQ(1, list.ScrollTo(5, false));
    (void)DrawnAt(50, 150);
    ASSERT_NE(nullptr, list.GetItemEffect(3));
    EXPECT_EQ(nullptr, list.GetItemEffect(0));
    EXPECT_EQ(rcFourthBefore, list.GetItemEffect(3)->GetShownRect());
    EXPECT_EQ(6, list.GetEffectObject()->GetChildCount());
    // A frame a second late ages the scene by 50 ms only: the item is still on its way.
    Clock().Advance(1000);
    (void)DrawnAt(50, 150);
    const VXRect rcRising = list.GetItemEffect(3)->GetShownRect();
    EXPECT_EQ(rcFourthBefore.top - 122, rcRising.top) << "0.4 of the way at 8 a second";
    Frames(200);
    EXPECT_EQ(6, list.GetEffectObject()->GetChildCount());
    Frames(100);
    EXPECT_EQ(3, list.GetEffectObject()->GetChildCount()) << "the leaving ones went after 300 ms";
    Frames(700);
    EXPECT_EQ(list.GetItemRect(3), list.GetItemEffect(3)->GetShownRect());
    EXPECT_EQ(anColours[3], DrawnAt(50, list.GetItemRect(3).top + 5));

    // The clip window keeps the drawing inside the list; mode 0 does not clip.
    ASSERT_EQ(1, list.SetScrollOffset(list.GetScrollOffset() - 50, true));
    Frames(700);
    ASSERT_LT(list.GetItemRect(2).top, rcView.top);
    EXPECT_EQ(0U, DrawnAt(50, rcView.top - 5)) << "clipped at the list's top";
    EXPECT_EQ(1, list.SetClipWindow(0, 0.0F, false)) << "applied to the own effect object";
    EXPECT_EQ(anColours[2], DrawnAt(50, rcView.top - 5));
    EXPECT_EQ(1, list.SetClipWindow(1, 0.02F, true));

    // "Flip Out" sends the list back toward its centre, fading out over a second.
    // Inside the item at the list's centre, as the item draws nearer the centre.
    const int yMiddle = list.GetItemRect(4).top + 40;
    EXPECT_EQ(1, list.PlayTransition(u"flip out"));
    Frames(450);
    Clock().Advance(50);
    EXPECT_NEAR(128, int(DrawnAt(50, yMiddle) >> 24), 3);
    EXPECT_EQ(1, list.PlayTransition(u"Spin")) << "an unknown transition does nothing";
    Frames(550);
    EXPECT_EQ(0U, DrawnAt(50, yMiddle) >> 24);

    // Closed, the list is empty and lays nothing out; a second close does nothing.
    EXPECT_EQ(1, list.Close());
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(0, list.Layout(&rcView));
    EXPECT_EQ(0, list.Close());
}

TEST_F(DivantaScreenObjectListTest, TheSingleImagePresetIsOneItemThatTakesNeitherFocusNorClicks)
{
    std::unique_ptr<CDivantaScreenObjectList> spList = MakeList(Numbered(2));
    const VXRect rcView(0, 0, 50, 50);
    ASSERT_EQ(1, spList->Layout(&rcView));
    EXPECT_EQ(0, spList->ApplyPreset(u"Double Image"));
    EXPECT_EQ(1, spList->CanFocus());
    EXPECT_EQ(1, spList->ApplyPreset(u"single image"));
    EXPECT_EQ(1, spList->GetRows());
    EXPECT_EQ(1, spList->GetColumns());
    EXPECT_EQ(0, spList->CanFocus());
    EXPECT_EQ(0, spList->CanClick());
    ASSERT_EQ(1, spList->Layout(nullptr));
    EXPECT_EQ(VXRect(0, 0, 50, 50), spList->GetItemRect(0));
}

} // namespace
