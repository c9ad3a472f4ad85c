// The store header: its buttons and links come from the store named by the place; the menu
// button lists the favorites and opens the chosen one, "Favorites" shows the store's object
// and takes dropped files, a link chosen in the bar opens; without the store nothing happens;
// a narrow row drops the favorites button before the menu button.

#include "ui/main/headers/StoreViewHeaderWnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "../uicore/UICoreTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "platform/controls/CommonControls.h"
#include "support/FakeStore.h"
#include "ui/framework/kit/KitStepRunner.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// Puts a fake store named "Shop" behind the tools core, so a header made from a place finds it by
// name through the store manager tool. Tests edit m_store directly and call UpdateUI to make the
// header read it again.
class StoreViewHeaderWndTest : public CUICoreTest {
protected:
    void SetUp() override
    {
        CUICoreTest::SetUp();
        ASSERT_TRUE(g_pCore->CreateTools());
        m_store.strButtonText = u"Music Shop";
        // The four entries are the cases the menu must tell apart: a text with a marker can be
        // chosen, an empty text with marker 0 becomes a separator, and "Retired", a text with
        // marker 0, is listed but disabled.
        m_store.aFavorites = {{u"Top Albums", 1}, {CWString(), 0}, {u"New Releases", 2}, {u"Retired", 0}};
        m_store.aLinks = {{u"Charts", u"store://charts"}, {u"Help", u"store://help"}};
        // The map keeps the address of the fixture's store, so a later change to m_store is what
        // the header finds.
        m_stores.stores[u"Shop"] = &m_store;
        // The lambda captures this, so the creator may not outlast the fixture; TearDown replaces
        // it with an empty one.
        CHVToolsCore::SetToolCreator(EHVTool::StoreManager,
                                     [this](CHVToolsCore&, intptr_t) -> CHVTool* { return new CStoresTool(m_stores); });
        RegisterStandardControls();
        m_hView = MakeRecorder();
        // MakeHeader depends on these makers: the place must produce a CStoreViewHeaderWnd, or the
        // cast there fails and the test gets null.
        InstallViewHeaderMakers();
        InstallStoreViewHeader();
    }
    void TearDown() override
    {
        // The makers are kept outside the fixture, so they are taken back here and do not carry
        // over into tests that expect none.
        ResetViewInfoWindowMakers();
        CUICoreTest::TearDown();
        CHVToolsCore::SetToolCreator(EHVTool::StoreManager, {});
    }
    // The tools core owns its tools: it gets a forwarder to the test's manager.
    class CStoresTool final : public CStoreManagerTool {
    public:
        explicit CStoresTool(CListedStores& stores) : m_stores(stores) {}
        CStore* GetFirstStore() override { return m_stores.GetFirstStore(); }
        CStore* FindStore(const CWString& strName) override { return m_stores.FindStore(strName); }
        void OnEvent(int) override {}

    private:
        // A reference, not a copy: destroying the tool leaves the fixture's stores alone, and
        // lookups see changes made after the tool was created.
        CListedStores& m_stores;
    };
    // Makes the header the way the program does, through the place: it writes the store name, lets
    // the place create the window, updates it, gives it the width and its ideal height, and lays
    // it out. Null means that the place made no store header; a name without a store still gives a
    // header.
    std::unique_ptr<CStoreViewHeaderWnd> MakeHeader(const CWString& strStore, int nWidth = 800)
    {
        m_place.SetString(kViewInfoStoreName, strStore);
        std::unique_ptr<CViewHeaderWnd> spHeader(m_place.CreateHeaderWnd(VXWndRef::FromHwnd(m_hView), 0));
        auto* pHeader = dynamic_cast<CStoreViewHeaderWnd*>(spHeader.get());
        if (!pHeader)
            return nullptr;
        // Ownership changes hands once the cast has succeeded. Until then spHeader deletes the
        // window on the early return; without this release both pointers would delete the same
        // object.
        spHeader.release();
        std::unique_ptr<CStoreViewHeaderWnd> spStore(pHeader);
        // The update comes first, so the ideal height and the layout below are worked out with the
        // store's texts and links in place.
        spStore->UpdateUI();
        MoveWindow(spStore->GetHwnd(), 0, 0, nWidth, spStore->GetIdealSize().cy, TRUE);
        spStore->RecalcLayout(true);
        return spStore;
    }
    // The point is in the header's client coordinates, as TakesDropAt and DropPaths expect it. The
    // button must have been laid out, since an empty rectangle has no inside.
    static VXPoint Centre(const CSkinButtonItem* pButton) { return pButton->GetRect().CenterPoint(); }

    CListedStore m_store;
    CListedStores m_stores;
    // Shared by the headers of one test; each MakeHeader call overwrites the store name in it.
    CHVViewInfo m_place{eViewKindStore};
    HWND m_hView = nullptr;
};

TEST_F(StoreViewHeaderWndTest, TheStoreLabelsTheButtonsAndFillsTheLinksBar)
{
    const auto spHeader = MakeHeader(u"Shop");
    ASSERT_NE(nullptr, spHeader);
    EXPECT_EQ(CWString(u"Music Shop"), spHeader->GetMenuButton()->GetString(u"Text"));
    EXPECT_EQ(CWString(u"Favorites"), spHeader->GetFavoritesButton()->GetString(u"Text"));
    EXPECT_EQ(1, spHeader->GetMenuButton()->GetInt(u"Enabled"));
    CHVBarWnd* pLinks = spHeader->GetLinksBar();
    ASSERT_NE(nullptr, pLinks);
    ASSERT_EQ(2, pLinks->GetItemCount());
    // An item is named by its index in the store's links, written as text: "1" is "Help".
    // OnBarItemChosen below takes the same name.
    EXPECT_EQ(CWString(u"1"), pLinks->GetItem(1)->GetString(u"Name"));
    EXPECT_EQ(CWString(u"Help"), pLinks->GetItem(1)->GetString(u"Text"));
    // Right to left: the menu button, then the favorites button, then the links.
    const VXRect rcMenu = spHeader->GetMenuButton()->GetRect();
    const VXRect rcFavorites = spHeader->GetFavoritesButton()->GetRect();
    EXPECT_FALSE(rcMenu.IsRectEmpty());
    EXPECT_LE(rcFavorites.right, rcMenu.left);
    EXPECT_FALSE(rcFavorites.IsRectEmpty());
    EXPECT_LE(VXWndRef::FromWnd(pLinks).GetRectInParent().right, rcFavorites.left);
    EXPECT_GE(spHeader->GetTopRowHeight(), rcMenu.Height() + 4);

    EXPECT_EQ(1, spHeader->OnBarItemChosen(pLinks, u"1", 0));
    EXPECT_EQ(1, spHeader->IsUpdateNotification(34067, 0));
    EXPECT_EQ(0, spHeader->IsUpdateNotification(34011, 0));
    EXPECT_EQ(0, spHeader->OnBarItemChosen(pLinks, u"7", 0)) << "an index past the links opens nothing";
    // The single entry proves both calls: "1" opened the second link, and "7" left no trace.
    EXPECT_EQ(std::vector<CWString>{u"store://help"}, m_store.astrOpenedLinks);

    // A header that kept the values from its creation would still say "Music Shop" and stay
    // enabled after this change, so UpdateUI has to ask the store for both again.
    m_store.bEnabled = false;
    m_store.strButtonText = u"Shop Closed";
    spHeader->UpdateUI();
    EXPECT_EQ(CWString(u"Shop Closed"), spHeader->GetMenuButton()->GetString(u"Text"));
    EXPECT_EQ(0, spHeader->GetMenuButton()->GetInt(u"Enabled"));
}

TEST_F(StoreViewHeaderWndTest, TheMenuButtonOpensTheChosenFavoriteAndFavoritesShowsTheStoresObject)
{
    const auto spHeader = MakeHeader(u"Shop");
    ASSERT_NE(nullptr, spHeader);
    CKitStepRunner runner(Clock());
    std::vector<CWString> astrShown;
    std::vector<DWORD> anFlags;
    runner.Add([&] {
        // Without an open menu the step records nothing, and the comparison after the click fails
        // on an empty list instead of the step using a null pointer.
        VXMenu* pMenu = VXMenu::GetCurrentMenu();
        VXMenuLevel* pRoot = pMenu ? pMenu->GetRoot() : nullptr;
        if (!pRoot)
            return;
        VXMenuItem* pChosen = nullptr;
        for (int i = 0; i < pRoot->GetCount(); ++i) {
            VXMenuItem* pItem = pRoot->GetItem(i);
            astrShown.push_back(pItem->text);
            anFlags.push_back(pItem->flags);
            if (pItem->text == u"New Releases")
                pChosen = pItem;
        }
        pMenu->Choose(pChosen);
    });
    // Started before the click, because OnItemClicked comes back after the menu has closed. The
    // step chooses the item meanwhile, so the checks below can read the result without pumping.
    runner.Start();
    spHeader->OnItemClicked(0, spHeader->GetMenuButton());
    // The menu keeps the positions of the favorites, separator included: index 2 is "New Releases"
    // in both.
    EXPECT_EQ((std::vector<CWString>{u"Top Albums", CWString(), u"New Releases", u"Retired"}), astrShown);
    // An ASSERT, because the lines below index the flags up to 3.
    ASSERT_EQ(4U, anFlags.size());
    EXPECT_TRUE(anFlags[1] & kVXMenuSeparator);
    EXPECT_TRUE(anFlags[3] & kVXMenuDisabled) << "a favorite without marker cannot be chosen";
    EXPECT_EQ(std::vector<CWString>{u"New Releases"}, m_store.astrOpenedFavorites);

    spHeader->OnItemClicked(0, spHeader->GetFavoritesButton());
    ASSERT_EQ(1U, m_store.aShownFavorites.size());
    // The store receives the button's place in screen coordinates, hence the conversion from the
    // header's client area before comparing.
    EXPECT_EQ(spHeader->ClientToScreenRect(spHeader->GetFavoritesButton()->GetRect()),
              VXRect(m_store.aShownFavorites[0]));

    // An empty favorites list: the menu button shows nothing, "Favorites" still works.
    m_store.aFavorites.clear();
    spHeader->UpdateUI();
    // No step answers this click, so it has to return by itself without opening a menu.
    spHeader->OnItemClicked(0, spHeader->GetMenuButton());
    EXPECT_EQ(nullptr, VXMenu::GetCurrentMenu());
    spHeader->OnItemClicked(0, spHeader->GetFavoritesButton());
    EXPECT_EQ(2U, m_store.aShownFavorites.size());
}

TEST_F(StoreViewHeaderWndTest, TheAccountButtonIsTitledByTheStoreAndRunsTheChosenCommand)
{
    {
        // The inner scope destroys this header before the store gains its account menu. A second
        // header is then made, because the button is expected from creation on.
        const auto spHeader = MakeHeader(u"Shop");
        ASSERT_NE(nullptr, spHeader);
        EXPECT_EQ(nullptr, spHeader->GetAccountButton()) << "a store without an account menu has no button";
    }
    m_store.strAccountTitle = u"Sign up";
    // Each entry holds a command, its text and whether it can be chosen. The empty text becomes a
    // separator, and false disables the last item.
    m_store.aAccountItems = {{1000, u"Log in...", true},
                             {0, CWString(), true},
                             {1001, u"Sign Up...", true},
                             {1002, u"Update Billing Information...", false}};
    const auto spHeader = MakeHeader(u"Shop");
    ASSERT_NE(nullptr, spHeader);
    ASSERT_NE(nullptr, spHeader->GetAccountButton());
    EXPECT_EQ(CWString(u"Sign up"), spHeader->GetAccountButton()->GetString(u"Text"));
    // Right to left: the account button, then the menu button.
    EXPECT_FALSE(spHeader->GetAccountButton()->GetRect().IsRectEmpty());
    EXPECT_LE(spHeader->GetMenuButton()->GetRect().right, spHeader->GetAccountButton()->GetRect().left);

    CKitStepRunner runner(Clock());
    std::vector<CWString> astrShown;
    std::vector<DWORD> anFlags;
    runner.Add([&] {
        VXMenu* pMenu = VXMenu::GetCurrentMenu();
        VXMenuLevel* pRoot = pMenu ? pMenu->GetRoot() : nullptr;
        if (!pRoot)
            return;
        for (int i = 0; i < pRoot->GetCount(); ++i) {
            astrShown.push_back(pRoot->GetItem(i)->text);
            anFlags.push_back(pRoot->GetItem(i)->flags);
        }
        // The separator counts as an item: 0 is "Log in...", 1 the separator and 2 "Sign Up...".
        pMenu->Choose(pRoot->GetItem(2));
    });
    runner.Start();
    spHeader->OnItemClicked(0, spHeader->GetAccountButton());
    EXPECT_EQ((std::vector<CWString>{u"Log in...", CWString(), u"Sign Up...", u"Update Billing Information..."}),
              astrShown);
    ASSERT_EQ(4U, anFlags.size());
    EXPECT_TRUE(anFlags[1] & kVXMenuSeparator);
    EXPECT_TRUE(anFlags[3] & kVXMenuDisabled);
    // The store gets the item's command, 1001, and not its position 2.
    EXPECT_EQ(std::vector<int>{1001}, m_store.anAccountCommands);
}

TEST_F(StoreViewHeaderWndTest, FilesDroppedOnFavoritesAreAddedAndOtherDropsAreNotTaken)
{
    const auto spHeader = MakeHeader(u"Shop");
    ASSERT_NE(nullptr, spHeader);
    const VXPoint ptFavorites = Centre(spHeader->GetFavoritesButton());
    const VXPoint ptMenu = Centre(spHeader->GetMenuButton());
    EXPECT_EQ(1, spHeader->TakesDropAt(ptFavorites));
    EXPECT_EQ(0, spHeader->TakesDropAt(ptMenu));
    // An empty list is refused even over the right button, and files are refused over the wrong
    // one. The single entry counted below shows that neither call reached the store.
    EXPECT_EQ(0, spHeader->DropPaths(ptFavorites, {}));
    EXPECT_EQ(0, spHeader->DropPaths(ptMenu, {u"/m/a.mp3"}));
    // Both files arrive in one call, as one entry with two paths, and the space in the second name
    // does not split it.
    EXPECT_EQ(1, spHeader->DropPaths(ptFavorites, {u"/m/a.mp3", u"/m/b c.mp3"}));
    ASSERT_EQ(1U, m_store.aAddedFavorites.size());
    ASSERT_EQ(2, m_store.aAddedFavorites[0].GetCount());
    EXPECT_EQ(CWString(u"/m/b c.mp3"), m_store.aAddedFavorites[0][1]);
}

TEST_F(StoreViewHeaderWndTest, WithoutItsStoreTheButtonsShowButDoNothing)
{
    const auto spHeader = MakeHeader(u"Gone Shop");
    ASSERT_NE(nullptr, spHeader);
    // With no store to say otherwise, both buttons stay enabled; the clicks below must then end
    // without effect.
    EXPECT_EQ(1, spHeader->GetMenuButton()->GetInt(u"Enabled"));
    EXPECT_EQ(1, spHeader->GetFavoritesButton()->GetInt(u"Enabled"));
    EXPECT_EQ(0, spHeader->GetLinksBar()->GetItemCount());
    spHeader->OnItemClicked(0, spHeader->GetMenuButton());
    spHeader->OnItemClicked(0, spHeader->GetFavoritesButton());
    EXPECT_EQ(0, spHeader->TakesDropAt(Centre(spHeader->GetFavoritesButton())));
    EXPECT_EQ(nullptr, VXMenu::GetCurrentMenu());
    // The fixture's store is still listed as "Shop", so a header that fell back on some other
    // store would leave an entry here.
    EXPECT_TRUE(m_store.aShownFavorites.empty());
    EXPECT_TRUE(m_store.astrOpenedFavorites.empty());
}

TEST_F(StoreViewHeaderWndTest, ANarrowRowDropsTheFavoritesButtonBeforeTheMenuButton)
{
    const auto spWide = MakeHeader(u"Shop");
    ASSERT_NE(nullptr, spWide);
    // Measured on a wide header, so the narrow width below fits whatever size the texts give the
    // buttons.
    const int nMenuWidth = spWide->GetMenuButton()->GetRect().Width();
    const int nFavoritesWidth = spWide->GetFavoritesButton()->GetRect().Width();
    // The right area starts 200 pixels in, after the left margin of 8 and right margin of 8.
    const int nNarrow = 8 + 200 + nMenuWidth + 8 + nFavoritesWidth + 8 + 8 - 4;
    // With buttons of 90 and 80 pixels, all parts need 8 + 200 + 90 + 8 + 80 + 8 + 8 = 402 pixels
    // and nNarrow is 398. That is 4 too few for both buttons, but 84 more than the 314 the menu
    // button needs alone.
    const auto spNarrow = MakeHeader(u"Shop", nNarrow);
    ASSERT_NE(nullptr, spNarrow);
    EXPECT_FALSE(spNarrow->GetMenuButton()->GetRect().IsRectEmpty());
    EXPECT_TRUE(spNarrow->GetFavoritesButton()->GetRect().IsRectEmpty());
}

} // namespace
