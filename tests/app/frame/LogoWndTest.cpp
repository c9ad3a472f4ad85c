/*
 * Checks the logo pane in two layers: the size and placement arithmetic on plain values, then a
 * real window driven by mouse messages. For the window, the fixture swaps in a skinning object
 * whose items have fixed sizes and paint nothing, so the geometry can be worked out by hand.
 * Clicks are judged by the home commands that reach the recorder window of the base fixture.
 */
#include "app/frame/LogoWnd.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "MainFrameTestSupport.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"

namespace {

class CLogoTestItem final : public CVXSkinItem {
public:
    explicit CLogoTestItem(SIZE size) : m_size(size) {}
    int GetStateCount() const override { return 1; }
    SIZE GetSize() const override { return m_size; }
    bool Draw(HDC, const RECT&, int, int) const override { return true; }

private:
    SIZE m_size;
};

class CLogoTestSkinning final : public CVXSkinning {
public:
    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Test"; }
    int GetInt(std::u16string_view, std::u16string_view, int nDefault) const override { return nDefault; }
    // An unknown section or item gives null, the same answer as a skin that lacks it. The pointer
    // leads into m_mapItems; std::map does not move its entries, so it stays valid when others are
    // added, until its own entry goes.
    const CVXSkinItem* GetItem(std::u16string_view strSection, std::u16string_view strItem) const override
    {
        if (strSection != u"MainFrame")
            return nullptr;
        auto it = m_mapItems.find(std::u16string(strItem));
        return it == m_mapItems.end() ? nullptr : &it->second;
    }
    std::map<std::u16string, CLogoTestItem> m_mapItems;
};

TEST(LogoWndLayoutTest, IdealSizeAndPlacementFollowTheSkinItems)
{
    struct SLogoCase {
        SIZE logo;
        bool bFooter;
        SIZE footer;
        SIZE caption;
        SIZE ideal;
        const char* szWhy;
    };
    // The ideal height is the logo plus the footer strip: 40 + 8 = 48. From 9 px on the strip has
    // to hold the caption too and takes the taller of the two, so 40 + 12 = 52. The caption counts
    // for the width only then: 130 beats 100.
    const SLogoCase kCases[] = {
        {{100, 40}, false, {0, 0}, {30, 12}, {100, 40}, "no footer: the logo's size"},
        {{100, 40}, true, {80, 8}, {30, 12}, {100, 48}, "an 8 px footer carries no caption"},
        {{100, 40}, true, {80, 9}, {30, 12}, {100, 52}, "a 9 px footer carries the caption"},
        {{100, 40}, true, {80, 9}, {130, 12}, {130, 52}, "a wide caption widens the logo"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        SLogoSizes sizes;
        sizes.logoImage = c.logo;
        sizes.bHasFooter = c.bFooter;
        sizes.footer = c.footer;
        sizes.caption = c.caption;
        const SIZE ideal = GetLogoIdealSize(sizes);
        EXPECT_EQ(c.ideal.cx, ideal.cx);
        EXPECT_EQ(c.ideal.cy, ideal.cy);
    }

    SLogoSizes sizes;
    sizes.logoImage = {100, 40};
    sizes.bHasFooter = true;
    sizes.footer = {80, 20};
    sizes.caption = {30, 12};
    // In a 200 by 100 pane the strip starts at 100 - 20 = 80, and the logo's left edge is (200 -
    // 100) / 2 = 50.
    const SLogoPlacement placement = PlaceLogoItems(sizes, RECT{0, 0, 200, 100});
    EXPECT_EQ(80, placement.rcFooter.top) << "the footer strip at the bottom";
    EXPECT_EQ(100, placement.rcFooter.bottom);
    EXPECT_EQ(placement.rcFooter.top, placement.rcCaption.top) << "the caption shares the strip";
    EXPECT_EQ(50, placement.rcLogoImage.left) << "the logo is centred";
    EXPECT_EQ(0, placement.rcLogoImage.top);
    EXPECT_EQ(40, placement.rcLogoImage.bottom);
    EXPECT_EQ(200, placement.rcBackground.right);
}

class LogoWndTest : public CMainFrameTest {
protected:
    void SetUp() override
    {
        CMainFrameTest::SetUp();
        m_skinning.m_mapItems.emplace(u"LogoImage", CLogoTestItem(SIZE{60, 30}));
        m_skinning.m_mapItems.emplace(u"LogoFooter", CLogoTestItem(SIZE{60, 20}));
        m_skinning.m_mapItems.emplace(u"LogoBackground", CLogoTestItem(SIZE{-1, -1}));
        // The skinning object is a member of the fixture, so the pointer set here must be taken
        // back before the fixture dies; TearDown does that first.
        m_pOldSkinning = SetSkinningForTests(&m_skinning);
    }
    void TearDown() override
    {
        SetSkinningForTests(m_pOldSkinning);
        CMainFrameTest::TearDown();
    }

    CLogoTestSkinning m_skinning;
    CVXSkinning* m_pOldSkinning = nullptr;
};

TEST_F(LogoWndTest, OnlyAClickOnTheLogoImageShowsTheHomeView)
{
    ShowWindow(m_hFrame, SW_SHOW);
    const HWND hLogo = CreateLogoWindow(GetMainFrame()->GetMainUIWindow());
    ASSERT_NE(nullptr, hLogo);
    const SIZE ideal = GetLogoWindowIdealSize(hLogo);
    EXPECT_EQ(30 + 20, ideal.cy) << "the logo over the footer";
    // With the 60 by 30 logo centred in 120 px, the image covers x 30 to 90 and y 0 to 30, and the
    // footer starts at y 80. The points below are chosen from these edges.
    MoveWindow(hLogo, 0, 0, 120, 100, TRUE);
    struct SClick {
        int x, y;
        size_t nHome;
        const char* szWhy;
    };
    // nHome is the running total, not the count for one click: it stays at 1 over the two misses
    // and reaches 2 with the last row.
    const SClick kClicks[] = {
        {60, 15, 1, "the logo image"},
        {5, 60, 1, "the background sends nothing"},
        {60, 90, 1, "the footer sends nothing"},
        {60, 20, 2, "the logo again"},
    };
    for (const auto& click : kClicks) {
        SCOPED_TRACE(click.szWhy);
        SendMessageW(hLogo, WM_LBUTTONDOWN, 0x0001, MAKELPARAM(click.x, click.y));
        SendMessageW(hLogo, WM_LBUTTONUP, 0, MAKELPARAM(click.x, click.y));
        EXPECT_EQ(click.nHome, CommandsWithCode(kLogoGoHomeCommand).size());
    }
    SendMessageW(hLogo, WM_LBUTTONDOWN, 0x0001, MAKELPARAM(5, 60));
    SendMessageW(hLogo, WM_LBUTTONUP, 0, MAKELPARAM(60, 15));
    EXPECT_EQ(2u, CommandsWithCode(kLogoGoHomeCommand).size()) << "a press that began elsewhere is no click";
    DestroyWindow(hLogo);
}

} // namespace
