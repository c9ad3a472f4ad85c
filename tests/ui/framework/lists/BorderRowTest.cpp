/*
 * Tests the layout, drawing order and click handling of a row of overlapping tab buttons against a
 * small skin built in the test. The skin object registers itself as the current skinning while the
 * fixture lives and supplies metrics and items of known size, so the expected pixel values can be
 * worked out by hand. MakeRow builds a row in the host window from given text widths, and the
 * tests then read the button and text rectangles or click on points derived from them. A test that
 * needs a second row removes the first from the host before calling MakeRow again.
 */
#include "ui/framework/lists/BorderRow.h"

#include <map>
#include <string>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "system/tools/Skinning.h"
#include "ui/framework/ItemHostWnd.h"
#include "ui/framework/KitTestSupport.h"

namespace {

// Used by Draw for the unpainted strip and by the click test to find a point inside it.
constexpr int kBorderRowTestCorner = 12;

// "Button" fills its rectangle except a transparent strip along its left edge (the slanted
// corner of a tab); "BorderRow" and "Close" are plain.
class CBorderRowTestItem : public CVXSkinItem {
public:
    CBorderRowTestItem(SIZE size, bool bCorner) : m_size(size), m_bCorner(bCorner) {}
    int GetStateCount() const override { return 3; }
    SIZE GetSize() const override { return m_size; }
    bool Draw(HDC hDC, const RECT& rc, int, int) const override
    {
        // The fill works on a copy of the rectangle. With a corner, a button at left 50 is painted
        // from 62 on, and the 12 pixels before that stay untouched.
        RECT rcFill = rc;
        if (m_bCorner)
            rcFill.left += kBorderRowTestCorner;
        const HBRUSH hBrush = CreateSolidBrush(RGB(40, 80, 120));
        FillRect(hDC, &rcFill, hBrush);
        DeleteObject(hBrush);
        return true;
    }

private:
    SIZE m_size;
    bool m_bCorner;
};

// Takes the place of the current skinning when constructed and puts the previous one back when
// destroyed, so other tests do not see it.
class CBorderRowTestSkinning : public CVXSkinning {
public:
    CBorderRowTestSkinning() { m_pPrevious = SetSkinningForTests(this); }
    ~CBorderRowTestSkinning() override { SetSkinningForTests(m_pPrevious); }
    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Test"; }
    // The section is ignored. A key missing from the map gives the caller's default, so a test can
    // tell an absent metric from one set to 0.
    int GetInt(std::u16string_view, std::u16string_view strKey, int nDefault) const override
    {
        const auto it = m_mapMetrics.find(std::u16string(strKey));
        return it != m_mapMetrics.end() ? it->second : nDefault;
    }
    const CVXSkinItem* GetItem(std::u16string_view strSection, std::u16string_view strItem) const override
    {
        if (strSection != u"Tabs")
            return nullptr;
        if (strItem == u"Button")
            return &m_button;
        if (strItem == u"BorderRow")
            return &m_strip;
        return strItem == u"Close" ? &m_close : nullptr;
    }

    // Public so that a test can change a metric; it has to do so before MakeRow, which lays the
    // row out.
    std::map<std::u16string, int> m_mapMetrics{{u"OverlapLeft", 10}, {u"OverlapRight", 10}};

private:
    CVXSkinning* m_pPrevious = nullptr;
    CBorderRowTestItem m_button{SIZE{60, 20}, true};
    // The height of 4 is what GetBorderHeight reports when the row has a current button.
    CBorderRowTestItem m_strip{SIZE{10, 4}, false};
    CBorderRowTestItem m_close{SIZE{10, 10}, false};
};

class BorderRowTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spHost = MakeVXWnd<VXItemHostWnd>();
        ASSERT_TRUE(CreateTop(m_spHost.get(), VXRect(0, 0, 600, 60)));
    }
    void TearDown() override
    {
        m_spHost->Destroy();
        m_spHost.reset();
        kit_test::CKitTest::TearDown();
    }
    // A row of buttons with fixed text widths, current as given, laid out in (0, 0, 600, 30).
    VXBorderRow& MakeRow(const std::vector<int>& anTextWidths, int nCurrent, int nMaximumWidth = -1)
    {
        // m_pRow follows the newest row, so Width and the tests read that one after a second call.
        m_pRow = new VXBorderRow(m_spHost.get(), CWString(u"Tabs"));
        m_spHost->AddChild(VXWndRef::FromItem(m_pRow));
        for (size_t i = 0; i < anTextWidths.size(); ++i) {
            VXBorderRowButton button;
            button.text = CWString::FormatNew(u"Tab %d", static_cast<int>(i));
            button.values[0] = 100 + static_cast<int>(i);
            button.fixedTextWidth = anTextWidths[i];
            m_pRow->AddButton(button);
        }
        // Both settings are in place before SetRect hands the row its rectangle.
        m_pRow->current = nCurrent;
        m_pRow->maximumWidth = nMaximumWidth;
        m_pRow->SetRect(VXRect(0, 0, 600, 30));
        return *m_pRow;
    }
    int Width(int nIndex) const { return m_pRow->GetButton(nIndex).rcButton.Width(); }

    CBorderRowTestSkinning m_skinning;
    VXWndPtr<VXItemHostWnd> m_spHost;
    VXBorderRow* m_pRow = nullptr;
};

TEST_F(BorderRowTest, AClickOnATransparentCornerSelectsTheButtonBeneath)
{
    VXBorderRow& row = MakeRow({40, 40, 40}, 1);
    const VXRect rcFirst = row.GetButton(0).rcButton;
    const VXRect rcSecond = row.GetButton(1).rcButton;
    ASSERT_LT(rcSecond.left + kBorderRowTestCorner, rcFirst.right) << "the buttons overlap past the corner";
    // Three pixels in from the left edge lies within the 12 pixel corner, and the overlap checked
    // above puts the first button under that point.
    const VXPoint ptCorner(rcSecond.left + 3, rcSecond.top + 5);
    EXPECT_EQ((std::vector<int>{2, 0, 1}), row.GetDrawingOrder()) << "the current button lies on top";

    struct SCase {
        VXPoint pt;
        int nAnswer;
        int nCurrent;
        const char* szWhy;
    };
    // The cases share one row and their order matters: the first two must leave button 1 current,
    // so that the third still hits the corner of the current button.
    const SCase kCases[] = {
        {VXPoint(rcSecond.left + 30, rcSecond.top + 5), 0, 1, "the current button itself: unchanged"},
        {VXPoint(590, 5), 0, 1, "outside every button: unchanged"},
        {ptCorner, 1, 0, "the current button's transparent corner: its left neighbour"},
    };
    // OnClick answers 1 when the current button changed and 0 when it did not.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.nAnswer, row.OnClick(c.pt));
        EXPECT_EQ(c.nCurrent, row.current);
    }
    row.allowNoCurrent = 1;
    EXPECT_EQ(1, row.OnClick(VXPoint(590, 5)));
    EXPECT_EQ(-1, row.current) << "allowed: a click outside clears the current button";
}

TEST_F(BorderRowTest, TheLastButtonKeepsItsRightOverlapOnlyWhenTheSkinSaysSo)
{
    MakeRow({40}, 0);
    const int nSameWidth = Width(0);
    m_spHost->RemoveItemChild(m_pRow);
    // The first row was laid out without this key. Setting it to 0 takes 10 pixels off the last
    // button, the value of OverlapRight.
    m_skinning.m_mapMetrics[u"MakeFinalItemSameWidth"] = 0;
    MakeRow({40}, 0);
    EXPECT_EQ(nSameWidth - 10, Width(0));
}

TEST_F(BorderRowTest, WithoutACurrentButtonThereIsNoStripAndTextsTakeTheFullHeight)
{
    VXBorderRow& row = MakeRow({40, 40}, -1);
    EXPECT_EQ(0, row.GetBorderHeight());
    EXPECT_EQ(28, row.GetTextRect(0).Height());
    EXPECT_EQ(0, row.GetTextRect(0).top) << "no current button: no text is shifted down";
    m_spHost->RemoveItemChild(m_pRow);

    VXBorderRow& current = MakeRow({40, 40}, 0);
    EXPECT_EQ(4, current.GetBorderHeight());
    // The strip takes its 4 pixels from the texts, 28 - 4 = 24, and from the content, 30 - 4 = 26.
    EXPECT_EQ(24, current.GetTextRect(1).Height());
    EXPECT_EQ(1, current.GetTextRect(0).top) << "the current button's text stands on the strip";
    EXPECT_EQ(0, current.GetTextRect(1).top);
    EXPECT_EQ(26, current.GetContentRect().Height());
}

TEST_F(BorderRowTest, AMaximumWidthNarrowsTheOtherButtonsFirst)
{
    MakeRow({100, 100, 100}, 1);
    // The right edge without a limit is measured first, so that the second row can be given
    // exactly 60 pixels less.
    const int nFullRight = m_pRow->GetButton(2).rcButton.right;
    m_spHost->RemoveItemChild(m_pRow);

    MakeRow({100, 100, 100}, 1, nFullRight - 60);
    EXPECT_EQ(100, m_pRow->GetTextRect(1).Width()) << "the current button keeps its natural width";
    // The two other buttons each drop from 100 to 65, which frees 70 pixels and covers the 60
    // demanded. The right edge may therefore end below the limit, and the last check asks for at
    // most.
    EXPECT_EQ(65, m_pRow->GetTextRect(0).Width()) << "the others share what is left";
    EXPECT_EQ(65, m_pRow->GetTextRect(2).Width());
    EXPECT_LE(m_pRow->GetButton(2).rcButton.right, nFullRight - 60);
}

} // namespace
