// The rows a full-screen menu lets go of: opening a level explodes the chosen row's effect object
// out of the screen while the others shrink away, and the other transitions shrink or fade every
// row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DivantaTileColumn.h"
#include "platform/gdi/DeviceContext.h"
#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DXEffectObject.h"

namespace {

// Where a leaving row is drawn now and how opaque.
struct SDivantaLeavingRow {
    VXRect rc;
    double dAlpha = 1.0;
};

class DivantaRowTransitionTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        GetDivantaState().SetActiveScreen(-1);
        (void)GetDivantaState().JumpToView(1);
    }
    void TearDown() override
    {
        (void)GetDivantaState().JumpToView(1);
        GetDivantaState().SetActiveScreen(-1);
        CHalvoraTest::TearDown();
    }
    // Home's list in a column of three tiles, the first selected, shown once they faded in.
    CDivantaMenuList& HomeList()
    {
        CDivantaMenuList& list = m_theme.GetMenuList();
        EXPECT_EQ(1, list.Layout(DivantaTileColumn(m_theme, 3)));
        EXPECT_EQ(1, m_theme.GetScreens().Activate(&list));
        EXPECT_TRUE(m_frame.SetSize(list.GetRect().right + 10, list.GetRect().bottom + 10));
        Frames(list, 200);
        return list;
    }
    // The list drawn in frames 50 ms apart for the time.
    void Frames(CDivantaMenuList& list, int nMs)
    {
        list.Draw(m_frame.GetDC());
        for (int i = 0; i < nMs / 50; ++i) {
            Clock().Advance(50);
            list.Draw(m_frame.GetDC());
        }
    }
    // The effect objects of the list's scene whose own effect object is ending: the leaving rows.
    static std::vector<CDXEffectObject*> Leaving(CDivantaMenuList& list)
    {
        std::vector<CDXEffectObject*> apLeaving;
        for (int i = 0; CDXObject* pOwn = list.GetScene()->GetChild(i); ++i)
            if (const auto* pEnding = dynamic_cast<CDXEffectObject*>(pOwn); pEnding && pEnding->IsEnding())
                for (int j = 0; CDXObject* pRow = pOwn->GetChild(j); ++j)
                    if (auto* pEffect = dynamic_cast<CDXEffectObject*>(pRow))
                        apLeaving.push_back(pEffect);
        return apLeaving;
    }
    static std::vector<SDivantaLeavingRow> LeavingRows(CDivantaMenuList& list)
    {
        std::vector<SDivantaLeavingRow> aRows;
        for (const CDXEffectObject* pEffect : Leaving(list))
            aRows.push_back({pEffect->GetShownRect(), pEffect->GetShownAlpha()});
        return aRows;
    }
    // The rectangle scaled about its centre.
    static VXRect Scaled(const VXRect& rc, double dScale)
    {
        const double dCx = (rc.left + rc.right) / 2.0, dCy = (rc.top + rc.bottom) / 2.0;
        const double dW = rc.Width() * dScale / 2.0, dH = rc.Height() * dScale / 2.0;
        return VXRect(int(std::lround(dCx - dW)), int(std::lround(dCy - dH)), int(std::lround(dCx + dW)),
                      int(std::lround(dCy + dH)));
    }

    CDivantaTheme m_theme{nullptr};
    VXPaintImage m_frame;
};

TEST_F(DivantaRowTransitionTest, OpeningALevelExplodesTheChosenRowAndShrinksTheOthersAway)
{
    CDivantaMenuList& list = HomeList();
    std::vector<VXRect> aRows;
    for (int i = 0; i < 3; ++i)
        aRows.push_back(list.GetItemRect(i));
    ASSERT_EQ(0, list.GetSelection());
    ASSERT_EQ(1, list.ActivateEntry(0)) << "the first root entry opens the audio level";
    std::vector<SDivantaLeavingRow> aLeaving = LeavingRows(list);
    ASSERT_EQ(3U, aLeaving.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(aRows[i], aLeaving[i].rc) << "row " << i << " leaves from where it was";
        EXPECT_DOUBLE_EQ(1.0, aLeaving[i].dAlpha);
    }
    // The rows leave as they were drawn: the chosen one's caption is in its picture.
    VXPaintImage canvas;
    ASSERT_TRUE(canvas.SetSize(aRows[2].right + 10, aRows[2].bottom + 10));
    canvas.Clear();
    for (const CDXEffectObject* pEffect : Leaving(list))
        pEffect->DrawFlat(canvas.GetDC(), 1.0, 1.0, POINT{0, 0});
    int nDrawn = 0;
    for (int y = aRows[0].top; y < aRows[0].bottom; ++y)
        for (int x = aRows[0].left; x < aRows[0].right; ++x)
            nDrawn += canvas.GetAlphaAt(x, y) > 0 ? 1 : 0;
    EXPECT_GT(nDrawn, 20);

    Frames(list, 250);
    aLeaving = LeavingRows(list);
    ASSERT_EQ(3U, aLeaving.size());
    EXPECT_EQ(Scaled(aRows[0], 2.5), aLeaving[0].rc) << "half way to four times its size";
    EXPECT_NEAR(0.5, aLeaving[0].dAlpha, 1e-5);
    EXPECT_EQ(Scaled(aRows[1], 0.375), aLeaving[1].rc);
    EXPECT_NEAR(0.375, aLeaving[1].dAlpha, 1e-5);

    Frames(list, 200);
    aLeaving = LeavingRows(list);
    ASSERT_EQ(1U, aLeaving.size()) << "the shrinking rows are gone after 400 ms";
    EXPECT_EQ(Scaled(aRows[0], 3.7), aLeaving[0].rc);
    Frames(list, 100);
    EXPECT_TRUE(Leaving(list).empty()) << "the explosion is over after 500 ms";
}

TEST_F(DivantaRowTransitionTest, TheOtherTransitionsShrinkOrFadeEveryRowAndAnUnknownOneNone)
{
    struct SCase {
        const char16_t* pszTransition;
        size_t nRows;
        double dScaleAt200; // every row's, the selected one's too
    };
    const SCase aCases[] = {
        {u"Shrink All", 3, 0.5},
        {u"fade all", 3, 1.0},
        {u"Spin", 0, 0.0},
    };
    for (const SCase& test : aCases) {
        const std::string strName = CWString(test.pszTransition).ToUtf8();
        CDivantaMenuList& list = HomeList();
        const VXRect rcSelected = list.GetItemRect(0);
        EXPECT_EQ(1, list.RemoveAll(test.pszTransition)) << strName;
        EXPECT_TRUE(list.GetCount() == 0) << strName;
        EXPECT_EQ(0, list.GetSelection()) << strName << ": the selection index stays";
        Frames(list, 200);
        const std::vector<SDivantaLeavingRow> aLeaving = LeavingRows(list);
        ASSERT_EQ(test.nRows, aLeaving.size()) << strName;
        if (test.nRows == 0)
            continue;
        EXPECT_EQ(Scaled(rcSelected, test.dScaleAt200), aLeaving[0].rc) << strName;
        EXPECT_NEAR(0.5, aLeaving[0].dAlpha, 1e-5) << strName;
        Frames(list, 250);
        EXPECT_TRUE(Leaving(list).empty()) << strName;
    }
}

} // namespace
