// The logo window: its four skin items, its preferred size, where the items go, the hand over
// the logo image and the click that shows the home view.

#include "ui/frame/LogoWnd.h"

#include <map>
#include <string>
#include <vector>

#include "../framework/KitTestSupport.h"
#include "app/core/HVCore.h"
#include "platform/window/Cursor.h"
#include "platform/window/Monitors.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"
#include "ui/framework/SkinItems.h"
#include "ui/framework/SkinTextItem.h"

namespace {

// A skin item that has a size but no picture: Draw reports success without painting, so the tests
// below can check layout and clicks without image files.
class CLogoTestItem final : public CVXSkinItem {
public:
    explicit CLogoTestItem(SIZE size) : m_size(size) {}
    int GetStateCount() const override { return 1; }
    SIZE GetSize() const override { return m_size; }
    bool Draw(HDC, const RECT&, int, int) const override { return true; }

private:
    SIZE m_size;
};

// A skin held in memory. A test changes an entry in m_mapItems and the next logo window made sees
// the new item.
class CLogoTestSkinning final : public CVXSkinning {
public:
    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Test"; }
    // Hands back the caller's own default, so a number read from this skin is the one the calling
    // code falls back to.
    int GetInt(std::u16string_view, std::u16string_view, int nDefault) const override { return nDefault; }
    const CVXSkinItem* GetItem(std::u16string_view strSection, std::u16string_view strItem) const override
    {
        // Items exist under MainFrame alone; a null from here or from the lookup below means that
        // the skin lacks the item.
        if (strSection != u"MainFrame")
            return nullptr;
        auto it = m_mapItems.find(std::u16string(strItem));
        // The pointer leads into the map. It outlives changes to other items, but erasing or
        // setting the same item ends it.
        return it == m_mapItems.end() ? nullptr : &it->second;
    }
    void Set(const char16_t* pszItem, SIZE size)
    {
        // emplace leaves an existing key untouched, so without the erase a second Set would keep
        // the old size.
        m_mapItems.erase(pszItem);
        m_mapItems.emplace(pszItem, CLogoTestItem(size));
    }
    std::map<std::u16string, CLogoTestItem> m_mapItems;
};

// The codes of the commands that reach the frame.
std::vector<int>& LogoTestCommands()
{
    // The window procedure is a free function that can't reach the fixture, so the codes sit in a
    // static list. It outlives each test, which is why SetUp clears it.
    static std::vector<int> s_anCodes;
    return s_anCodes;
}

LRESULT LogoTestFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND_RECORD) {
        // WPARAM carries a pointer to the command. The code is copied while the message is being
        // handled, so the list doesn't depend on how long the command lives.
        LogoTestCommands().push_back(reinterpret_cast<HVCommand*>(wParam)->code);
        return 1;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// Sets up what a logo window needs around it: the skin, the core with its UI, a hidden frame that
// records commands, and a parent window. Each test makes the logo itself through MakeLogo, after
// any change to the skin.
class LogoWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_skinning.Set(u"LogoImage", SIZE{60, 30});
        m_skinning.Set(u"LogoFooter", SIZE{60, 20});
        m_skinning.Set(u"LogoBackground", SIZE{-1, -1});
        // The skin goes in before the core's UI and the windows are made, so they find it from the
        // start. The earlier one is kept for TearDown to put back.
        m_pOldSkinning = SetSkinningForTests(&m_skinning);
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateUI());
        WNDCLASSW wc{};
        wc.lpfnWndProc = LogoTestFrameProc;
        wc.lpszClassName = u"Halvora Logo Test Frame";
        RegisterClassW(&wc);
        m_hFrame = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
        SetCommandFrameWindow(m_hFrame);
        LogoTestCommands().clear();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(100, 100, 400, 300)));
    }
    // Undoes SetUp from the inside out: the logo before its parent, the command target before the
    // frame it names, and the skin last, since m_skinning dies with the fixture and must not stay
    // installed.
    void TearDown() override
    {
        m_spLogo.reset();
        m_spParent.reset();
        SetCommandFrameWindow(nullptr);
        DestroyWindow(m_hFrame);
        // Windows refuses to unregister a class that still has a window, so the frame goes first.
        // The next SetUp registers the same name again.
        UnregisterClassW(u"Halvora Logo Test Frame", nullptr);
        DestroyHVCore();
        SetSkinningForTests(m_pOldSkinning);
        kit_test::CKitTest::TearDown();
    }
    CLogoWnd& MakeLogo(int cx = 120, int cy = 100)
    {
        // A second call in one test replaces the earlier logo, so references to that one are no
        // longer valid.
        m_spLogo = MakeVXWnd<CLogoWnd>();
        EXPECT_TRUE(m_spLogo->CreateLogo(VXWndRef::FromWnd(m_spParent.get())));
        ::MoveWindow(m_spLogo->GetHwnd(), 0, 0, cx, cy, TRUE);
        Pump();
        return *m_spLogo;
    }

    CLogoTestSkinning m_skinning;
    CVXSkinning* m_pOldSkinning = nullptr;
    HWND m_hFrame = nullptr;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CLogoWnd> m_spLogo;
};

TEST_F(LogoWndTest, AChildOfTheMainUIWindowWithFourSkinItems)
{
    CLogoWnd& logo = MakeLogo();
    EXPECT_EQ(CWString(u"Vantrel Owner Draw Class"), logo.GetClassNameText());
    EXPECT_EQ(m_spParent->GetHwnd(), ::GetParent(logo.GetHwnd()));
    EXPECT_EQ(static_cast<DWORD>(0x52000000), static_cast<DWORD>(logo.GetStyle()));
    EXPECT_EQ(4, logo.GetChildCount()) << "background, logo image, footer and caption";
    ASSERT_NE(nullptr, logo.GetFooterText());
    EXPECT_EQ(CWString(u"Source"), logo.GetFooterText()->GetString(u"Text"));
    // The fallback of 1 makes a missing property fail here: a result of 0 means that the caption
    // really is stored as disabled.
    EXPECT_EQ(0, logo.GetFooterText()->GetInt(u"Enabled", 1));
    EXPECT_EQ(4101, logo.GetFooterText()->GetInt(u"Text Draw Flags"));
    EXPECT_EQ(175, logo.GetFooterText()->GetInt(u"Text Weight Scale"));
}

TEST_F(LogoWndTest, PreferredSizeFollowsTheFooterAndTheCaption)
{
    struct SCase {
        SIZE logo;
        SIZE footer; // cy 0: no footer in the skin
        bool bCaption;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {{60, 30}, {0, 0}, false, "no footer: the logo image's size"},
        {{60, 30}, {50, 8}, false, "a footer of 8 pixels carries no caption"},
        {{60, 30}, {50, 9}, true, "a footer of 9 pixels carries the caption"},
        {{10, 30}, {8, 12}, true, "a caption wider than the logo widens the window"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_skinning.Set(u"LogoImage", c.logo);
        // Removes the footer that SetUp or the row before put in; otherwise the first row would
        // still find one of 60 by 20.
        m_skinning.m_mapItems.erase(u"LogoFooter");
        if (c.footer.cy)
            m_skinning.Set(u"LogoFooter", c.footer);
        CLogoWnd& logo = MakeLogo();
        ASSERT_EQ(c.bCaption, logo.GetFooterText() != nullptr);
        const VXSize caption = c.bCaption ? logo.GetFooterText()->GetSize() : VXSize();
        // With a footer the width is the largest of the three and the height is the logo's plus
        // the taller of footer and caption. The second row has no caption, so it gives 60 by 30 +
        // 8 = 38.
        const VXSize expected = c.footer.cy ? VXSize(std::max({c.logo.cx, c.footer.cx, caption.cx}),
                                                     c.logo.cy + std::max<int>(c.footer.cy, caption.cy))
                                            : VXSize(c.logo.cx, c.logo.cy);
        EXPECT_EQ(expected, logo.GetIdealSize());
        if (!c.footer.cy) {
            EXPECT_TRUE(logo.GetLogoFooter()->GetRect().IsRectEmpty()) << "the footer is never placed";
        }
    }
    // The last row's window is still held here. Its logo is 10 wide and its footer 8, so a greater
    // width can come from the caption alone.
    EXPECT_GT(m_spLogo->GetIdealSize().cx, 10);
}

TEST_F(LogoWndTest, ItemsGoToTheBackgroundTheFooterStripAndTheCentredLogo)
{
    CLogoWnd& logo = MakeLogo(120, 100);
    EXPECT_EQ(VXRect(0, 0, 120, 100), logo.GetLogoBackground()->GetRect());
    // The strip is as tall as the 20 pixel footer, or as the caption if that is taller. At 20 it
    // runs from 80 to 100.
    const int nStrip = std::max(20, logo.GetFooterText()->GetSize().cy);
    EXPECT_EQ(VXRect(0, 100 - nStrip, 120, 100), logo.GetLogoFooter()->GetRect());
    EXPECT_EQ(logo.GetLogoFooter()->GetRect(), logo.GetFooterText()->GetRect()) << "the caption shares the strip";
    // Centred from side to side only: (120 - 60) / 2 = 30, so it spans 30 to 90. It stays at the
    // top edge whatever space is left above the strip.
    EXPECT_EQ(VXRect(30, 0, 90, 30), logo.GetLogoImage()->GetRect());
}

TEST_F(LogoWndTest, OnlyAClickOnTheUsableLogoImageShowsTheHomeViewUnderAHand)
{
    CLogoWnd& logo = MakeLogo(120, 100);
    struct SClick {
        int x, y;
        // The total of commands so far, not those of this click: it stays at 1 over the background
        // and the footer.
        size_t nHome;
        ECursorShape eCursor;
        const char* szWhy;
    };
    const SClick kClicks[] = {
        {60, 15, 1, ECursorShape::Hand, "the logo image"},
        {5, 50, 1, ECursorShape::Arrow, "the background sends nothing"},
        {60, 95, 1, ECursorShape::Arrow, "the footer sends nothing"},
        {61, 20, 2, ECursorShape::Hand, "the logo again"},
    };
    for (const auto& click : kClicks) {
        SCOPED_TRACE(click.szWhy);
        POINT pt{click.x, click.y};
        ::ClientToScreen(logo.GetHwnd(), &pt);
        CInputInjector::MoveMouse(pt.x, pt.y);
        Pump();
        EXPECT_EQ(click.eCursor, GetCursorShape(GetCursor()));
        CInputInjector::Click(pt.x, pt.y);
        Pump();
        EXPECT_EQ(click.nHome, LogoTestCommands().size());
    }
    // The counts above don't show which command was sent, so the codes are compared too.
    EXPECT_EQ(std::vector<int>(2, kLogoGoHomeCommand), LogoTestCommands());
    logo.GetLogoImage()->SetInt(u"Enabled", 0);
    POINT pt{60, 15};
    ::ClientToScreen(logo.GetHwnd(), &pt);
    // The pointer still rests at (61, 20) from the last click. Moving it to (61, 15), inside the
    // logo as well, makes the window choose a cursor again now that the item is disabled.
    CInputInjector::MoveMouse(pt.x + 1, pt.y);
    Pump();
    EXPECT_EQ(ECursorShape::Arrow, GetCursorShape(GetCursor())) << "no hand over a disabled logo";
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    EXPECT_EQ(2u, LogoTestCommands().size()) << "a disabled logo image sends nothing";
}

} // namespace
