/*
 * Drives a path bar through its public calls and checks the toolbar entries it builds, their
 * widths, their hover menus and the list for a bar that is too narrow. The fixture creates the bar
 * on a recording parent and fills it with three elements, and the bar reports menu requests and
 * executed items to a host that stores them. Tests change the path or the size, lay the bar out,
 * then read the entry list or the host's records. Entry rectangles come from layout, so a test
 * that uses them resizes the bar first.
 */
#include "ui/framework/kit/PathBarWnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "../KitTestSupport.h"
#include "platform/window/InputInjector.h"
#include "ui/framework/SkinItem.h"

namespace {

// Stands in for the toolbar's owner: drawing and colour requests get 0, while menu requests keep
// the entry index and the way the menu was asked for, so a test can tell a hover menu from another
// kind.
class CPathHost final : public VXToolbarHost {
public:
    int DrawToolbarBackground(VXDrawContext&, const VXRect&) override { return 0; }
    int GetToolbarTextColors(COLORREF&, COLORREF&, COLORREF&) override { return 0; }
    void ShowToolbarItemMenu(VXToolbarWnd*, int nIndex, const VXToolbarItem&, int, int, int, int, int nHow) override
    {
        m_aMenus.emplace_back(nIndex, nHow);
    }
    void ExecuteToolbarItem(VXToolbarWnd*, const VXToolbarItem& item, int) override
    {
        m_astrExecuted.push_back(item.m_strParameter);
    }

    std::vector<std::pair<int, int>> m_aMenus;
    std::vector<CWString> m_astrExecuted;
};

class PathBarWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 800, 100)));
        m_spBar = MakeVXWnd<VXPathBarWnd>();
        ASSERT_EQ(1, m_spBar->Create(&m_host, VXWndRef::FromWnd(m_spParent.get())));
        m_spBar->SetPathColors(RGB(0, 0, 0), RGB(0, 0, 255));
        // The two flags choose the entry type: true with false becomes a command, true with true a
        // menu button, and false with false plain text.
        m_spBar->AddPathElement(u"Library", u"home", true, false);
        m_spBar->AddPathElement(u"Audio", u"audio", true, true);
        m_spBar->AddPathElement(u"Abba", u"", false, false);
    }
    void TearDown() override
    {
        // The bar goes before the parent it was created on, and both go before the base fixture
        // closes down.
        m_spBar.reset();
        m_spParent.reset();
        kit_test::CKitTest::TearDown();
    }
    void Resize(int nWidth)
    {
        SetWindowPos(m_spBar->GetHwnd(), nullptr, 0, 0, nWidth, 24, SWP_NOZORDER);
        // Layout runs at once so that the entry rectangles fit the new width; pumping then handles
        // the messages the resize left behind.
        m_spBar->Layout();
        Pump();
    }

    CPathHost m_host;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<VXPathBarWnd> m_spBar;
};

TEST_F(PathBarWndTest, ThreeElementsMakeFiveEntriesWithSeparatorsBetween)
{
    // A reference, not a copy: the checks after the rename and after the clearing read the same
    // list and see it change.
    const VXToolbarItemList& list = m_spBar->GetItems();
    ASSERT_EQ(5, list.GetCount());
    const struct {
        int nType;
        const char16_t* pszLabel;
        DWORD dwFlags;
    } aWant[] = {{ItemCommand, u"Library", 6},
                 {ItemText, u" > ", 3},
                 {ItemMenuButton, u"Audio", 6},
                 {ItemText, u" > ", 3},
                 {ItemText, u"Abba", 2}};
    // Three names and two separators give five entries, with names at 0, 2 and 4 and separators at
    // 1 and 3. A command number of 0 is expected on every entry.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(aWant[i].nType, list[i].m_nType) << i;
        EXPECT_EQ(CWString(aWant[i].pszLabel), list[i].m_strLabel) << i;
        EXPECT_EQ(aWant[i].dwFlags, list[i].m_dwFlags) << i;
        EXPECT_EQ(0, list[i].m_nCommand) << i;
    }
    EXPECT_EQ(1, m_spBar->GetTextMode());
    EXPECT_TRUE(m_spBar->GetSettingsName(BarKindPath).IsEmpty());

    m_spBar->SetFirstElementText(u"Music");
    EXPECT_EQ(CWString(u"Music"), list[0].m_strLabel);
    m_spBar->ClearPath();
    EXPECT_EQ(0, list.GetCount());
    // With an empty path there is no first element to rename, and the call must not create one.
    m_spBar->SetFirstElementText(u"Nothing");
    EXPECT_EQ(0, list.GetCount());
}

// A place named "Drives & Devices" shows its "&": a name holds no mnemonic.
TEST_F(PathBarWndTest, AnAmpersandInANameIsShownAndTakesItsRoom)
{
    m_spBar->ClearPath();
    m_spBar->AddPathElement(u"AB", u"", false, false);
    m_spBar->AddPathElement(u"A&B", u"", false, false);
    m_spBar->AddPathElement(u"A&&B", u"", false, false);
    Resize(600);
    const VXToolbarItemList& list = m_spBar->GetItems();
    ASSERT_EQ(5, list.GetCount());
    // If "&" were taken as a mnemonic prefix, "A&B" would be as wide as "AB" and "A&&B" would show
    // a single "&". Strictly growing widths rule out both.
    const int nPlain = list[0].m_rect.Width();
    const int nOne = list[2].m_rect.Width();
    EXPECT_GT(nOne, nPlain) << "the \"&\" takes no room";
    EXPECT_GT(list[4].m_rect.Width(), nOne) << "both of two are shown";
    m_spBar->SetFirstElementText(u"A&B");
    // The new text changes the width after a layout, so the bar is laid out again before entry 0
    // is compared with entry 2, which holds the same text.
    Resize(600);
    EXPECT_EQ(nOne, list[0].m_rect.Width());
}

TEST_F(PathBarWndTest, OnlyMenuElementsOpenTheirMenuByThemselves)
{
    Resize(600);
    const VXToolbarItemList& list = m_spBar->GetItems();
    EXPECT_EQ(nullptr, m_spBar->ItemFromPoint(list[0].m_rect.CenterPoint())) << "a link";
    EXPECT_EQ(nullptr, m_spBar->ItemFromPoint(list[1].m_rect.CenterPoint())) << "a separator";
    VXSkinItem* pMark = m_spBar->ItemFromPoint(list[2].m_rect.CenterPoint());
    ASSERT_NE(nullptr, pMark);
    EXPECT_EQ(pMark, m_spBar->ItemFromPoint(list[2].m_rect.CenterPoint())) << "the same element, the same mark";

    EXPECT_TRUE(m_spBar->OnItemAutoMenu(pMark));
    ASSERT_EQ(1u, m_host.m_aMenus.size());
    EXPECT_EQ(std::make_pair(2, kToolbarHowAutoMenu), m_host.m_aMenus[0]);
    // An item the bar did not hand out is refused, and the host's count stays at 1.
    VXSkinItem foreign;
    EXPECT_FALSE(m_spBar->OnItemAutoMenu(&foreign));
    EXPECT_EQ(1u, m_host.m_aMenus.size());
}

// Input is taken before the repaint that lays a changed bar out again: the pointer that comes
// to rest on a menu element in between still finds it, and no further move comes to help.
TEST_F(PathBarWndTest, ThePointerRestingOnAMenuElementJustAfterTheBarChangedSizeOpensItsMenu)
{
    Resize(600);
    // Taken at 600 by 24, the size the bar ends with, so the point is still the middle of the
    // entry after the two size changes below.
    const VXPoint ptAudio = m_spBar->GetItems()[2].m_rect.CenterPoint();
    // As a header places its bar: laid out before it has its height, then given it.
    SetWindowPos(m_spBar->GetHwnd(), nullptr, 0, 0, 600, 0, SWP_NOZORDER);
    m_spBar->Layout();
    // Resize would be wrong here: it lays out and pumps, which would remove the very gap between
    // size change and layout that this test needs.
    SetWindowPos(m_spBar->GetHwnd(), nullptr, 0, 0, 600, 24, SWP_NOZORDER);

    CInputInjector::MoveMouse(ptAudio.x, ptAudio.y);
    Pump();
    // The hover delay runs on the test clock, so advancing it replaces real waiting; the second
    // pump delivers what became due.
    Clock().Advance(1000);
    Pump();
    ASSERT_EQ(1u, m_host.m_aMenus.size());
    EXPECT_EQ(std::make_pair(2, kToolbarHowAutoMenu), m_host.m_aMenus[0]);
}

TEST_F(PathBarWndTest, ANarrowBarsChevronListsNoSeparators)
{
    Resize(0);
    const int nTotal = m_spBar->GetIdealSize().cx;
    Resize(nTotal / 3);
    const VXToolbarItemList& list = m_spBar->GetItems();
    const std::vector<int> anMenu = m_spBar->GetOverflowMenuEntries();
    // The loop below would pass on an empty list, so the overflow itself is asserted first.
    ASSERT_FALSE(anMenu.empty()) << "the path does not fit a third of its width";
    for (const int nIndex : anMenu)
        EXPECT_NE(CWString(u" > "), list[nIndex].m_strLabel) << nIndex;
}

} // namespace
