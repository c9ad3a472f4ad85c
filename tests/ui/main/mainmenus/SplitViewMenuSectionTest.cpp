// View > Split View over the UI core's split groups: the checks follow the count and the
// orientation, a choice changes only what it names, and a tab outside every group gets no
// items.

#include <memory>
#include <vector>

#include "../uicore/UICoreTestSupport.h"
#include "MainMenusTestSupport.h"
#include "ui/main/mainmenus/NavigationMenuSections.h"
#include "ui/main/uicore/ViewTabs.h"

namespace {

using mainmenus_test::ChosenRecord;
using mainmenus_test::FindItem;

// Fills a menu from CSplitViewMenuSection over the core's split groups, then reads the items'
// checks and the core's state. MakeGroups appends groups to whatever the core already holds; Fill
// builds a new menu each time, so item pointers from an earlier Fill are dead. Choose fills again
// before it looks for the text, then runs the item through the section its record's stamp names,
// so every choice acts on the groups as they are then.
class SplitViewMenuSectionTest : public CUICoreTest {
protected:
    // One new tab a group; the first is active.
    void MakeGroups(int nGroups)
    {
        for (int i = 0; i < nGroups; ++i) {
            CHVSplitGroup group;
            group.aTabIds.push_back(Core().AddViewTab(1000 + i)->GetId());
            Core().GetSplitGroups().push_back(group);
        }
        CHVViewTabs(Core()).SetActiveViewTab(1000, true);
    }
    VXMenuLevel* Fill()
    {
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        // A section that adds no items makes AddSection fail and Fill return null, but m_spMenu
        // stays, so a test can still look at the empty root level.
        return m_spMenu->AddSection(CWString(), std::make_unique<CSplitViewMenuSection>()) ? m_spMenu->GetRootPopup()
                                                                                           : nullptr;
    }
    static bool IsChecked(const VXMenuLevel* pLevel, const char16_t* pszText)
    {
        const VXMenuItem* pItem = FindItem(pLevel, pszText);
        return pItem && (pItem->flags & kVXMenuChecked);
    }
    void Choose(const char16_t* pszText)
    {
        VXMenuItem* pItem = FindItem(Fill(), pszText);
        // A fatal assertion ends only Choose, not the test that called it; the checks after the
        // call still run.
        ASSERT_NE(pItem, nullptr) << CWString(pszText).ToUtf8();
        VXMenuResult record = ChosenRecord(pItem);
        EXPECT_EQ(1, m_spMenu->GetSection(record.m_nStamp)->Execute(record, *m_spMenu));
    }

    std::unique_ptr<CHVMenu> m_spMenu;
};

TEST_F(SplitViewMenuSectionTest, ThreeViewsInColumnsAreCheckedAndRowsStacksThemWithoutChangingTheCount)
{
    Core().AddViewTab(999);
    Core().StoreActiveViewTabId(999);
    EXPECT_EQ(nullptr, Fill()) << "a tab outside every group gets no items";
    EXPECT_EQ(0, m_spMenu->GetRootPopup()->GetCount());

    MakeGroups(3);
    Core().SetSplitOrientation(1);
    const VXMenuLevel* pRoot = Fill();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_TRUE(IsChecked(pRoot, u"Show 3 Views"));
    EXPECT_FALSE(IsChecked(pRoot, u"Show 1 View"));
    EXPECT_FALSE(IsChecked(pRoot, u"Show 2 Views"));
    EXPECT_TRUE(IsChecked(pRoot, u"Columns"));
    EXPECT_FALSE(IsChecked(pRoot, u"Rows"));
    EXPECT_EQ(IsChecked(pRoot, u"Show Tabs"), CHVViewTabs::AreTabsEnabled());

    // Counted after the groups and orientation are set up, so only layouts caused by choosing Rows
    // can raise it.
    const int nLayouts = m_host.m_nLayouts;
    Choose(u"Rows");
    EXPECT_EQ(0, Core().GetSplitOrientation());
    EXPECT_EQ(3u, Core().GetSplitGroups().size());
    EXPECT_GT(m_host.m_nLayouts, nLayouts) << "the views are laid out again";

    Choose(u"Show 2 Views");
    EXPECT_EQ(2u, Core().GetSplitGroups().size());
    EXPECT_EQ(0, Core().GetSplitOrientation());

    // The starting value is read, not assumed, so the test holds whether tabs begin on or off.
    const bool bTabs = CHVViewTabs::AreTabsEnabled();
    Choose(u"Show Tabs");
    EXPECT_NE(bTabs, CHVViewTabs::AreTabsEnabled());
    EXPECT_EQ(IsChecked(Fill(), u"Show Tabs"), CHVViewTabs::AreTabsEnabled());
}

} // namespace
