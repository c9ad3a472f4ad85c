// The side-panel pages' menus and the device plug-in's: the statistics styles checked, the
// selection-only copy offered only with a selection and "all" selecting every row first, the
// format page's copy, the drop page's empty menu and a busy device's placeholder.

#include "ui/main/menus/SidePanelMenuSections.h"

#include "ui/framework/controls/EditClipboard.h"
#include "ui/main/mainmenus/MainMenusTestSupport.h"

using namespace mainmenus_test;

namespace {

// Stands in for the statistics page and keeps the selection as a mere row count, so a test can
// read from m_anCopied how many rows were selected at each copy.
class CFakeStatisticsPage final : public IStatisticsPage {
public:
    int GetStyle() override { return m_nStyle; }
    void SetStyle(int nStyle) override { m_nStyle = nStyle; }
    bool HasSelectedRows() override { return m_nSelected > 0; }
    // Five differs from the two rows the test selects by hand, which lets the copy log tell "all"
    // from the selection.
    void SelectAllRows() override { m_nSelected = 5; }
    bool CopySelectedRows() override
    {
        // The count is taken at the moment of copying: selecting all rows only after the copy
        // would log the old selection.
        m_anCopied.push_back(m_nSelected);
        return true;
    }
    void PrintReport(const CWString& strTitle) override { m_astrPrinted.push_back(strTitle); }

    // Style 2 is "Albums", counting the four style items from 0, so that item must carry the check
    // mark; "Rating Breakdown" is style 3.
    int m_nStyle = 2;
    int m_nSelected = 0;
    std::vector<int> m_anCopied;
    std::vector<CWString> m_astrPrinted;
};

class CFakeCopyTextPage final : public ICopyTextPage {
public:
    CWString GetPageText() override { return u"Bitrate: 320 kbps"; }
    HWND GetPageWindow() override { return nullptr; }
};

class CFakeDevicePlugin final : public IHandheldPluginMenu {
public:
    bool HasPlugin() override { return m_bPlugin; }
    bool IsBusy() override { return m_bBusy; }
    void FillPluginMenu(const CWString& strPath, VXMenuLevel* pPopup) override
    {
        // The path goes into the item's text, so the test sees that the section handed it on when
        // filling.
        pPopup->AddItem(77, u"Format Card " + strPath);
    }
    void ExecutePluginMenu(const CWString& strPath, VXMenuResult& chosen) override
    {
        // Logs the chosen id and the path together, as in "77 /Music", proving that both come back
        // on execution.
        m_astrRun.push_back(CWString::FormatNew(u"%d ", chosen.m_nId) + strPath);
    }

    bool m_bPlugin = true;
    bool m_bBusy = false;
    std::vector<CWString> m_astrRun;
};

class SidePanelMenuSectionsTest : public CMainMenusTest {
protected:
    // Each call builds a new menu in place of the last one, so items taken from an earlier Fill
    // must not be used afterwards. nExpected is what AddSection must return: 1 for a section with
    // items here, 0 for one that adds none.
    VXMenuLevel* Fill(std::unique_ptr<VXCommandHandler> spSection, int nExpected = 1)
    {
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
        EXPECT_EQ(nExpected, m_spMenu->AddSection(CWString(), std::move(spSection)));
        return Root();
    }
};

TEST_F(SidePanelMenuSectionsTest, TheStatisticsMenuChecksTheStyleAndCopiesAllOrTheSelection)
{
    CFakeStatisticsPage page;
    VXMenuLevel* pRoot = Fill(std::make_unique<CStatisticsMenuSection>(page));
    EXPECT_EQ(Texts(pRoot), (std::vector<CWString>{u"Overview", u"Artist / Album", u"Albums", u"Rating Breakdown", u"-",
                                                   u"Copy To Clipboard (all)", u"-", u"Print"}));
    EXPECT_TRUE(FindItem(pRoot, u"Albums")->flags & kVXMenuChecked);
    (void)Choose(FindItem(pRoot, u"Rating Breakdown"));
    EXPECT_EQ(page.m_nStyle, 3);
    (void)Choose(FindItem(pRoot, u"Print"));
    EXPECT_EQ(page.m_astrPrinted, std::vector<CWString>{u"Statistics"});

    // The menu is filled again because the first one, made with no rows selected, has no
    // "selection only" item.
    page.m_nSelected = 2;
    pRoot = Fill(std::make_unique<CStatisticsMenuSection>(page));
    (void)Choose(FindItem(pRoot, u"Copy To Clipboard (selection only)"));
    (void)Choose(FindItem(pRoot, u"Copy To Clipboard (all)"));
    // The selection is copied first because "all" raises the count to 5; in the other order both
    // copies would log 5.
    EXPECT_EQ(page.m_anCopied, (std::vector<int>{2, 5}));
}

TEST_F(SidePanelMenuSectionsTest, TheFormatPageCopiesItsTextAndTheDropPageHasNoMenu)
{
    CFakeCopyTextPage page;
    VXMenuLevel* pRoot = Fill(std::make_unique<CCopyTextMenuSection>(page));
    EXPECT_EQ(Texts(pRoot), std::vector<CWString>{u"Copy to Clipboard"});
    (void)Choose(FindItem(pRoot, u"Copy to Clipboard"));
    EXPECT_EQ(GetEditTextFromClipboard(nullptr), CWString(u"Bitrate: 320 kbps"));

    EXPECT_TRUE(Texts(Fill(std::make_unique<CEmptyMenuSection>(), 0)).empty());
}

TEST_F(SidePanelMenuSectionsTest, TheDevicePluginAddsItsItemsUnlessTheDeviceIsBusy)
{
    CFakeDevicePlugin device;
    VXMenuLevel* pRoot = Fill(std::make_unique<CHandheldPluginMenuSection>(&device, u"/Music"));
    EXPECT_EQ(Texts(pRoot), std::vector<CWString>{u"Format Card /Music"});
    (void)Choose(FindItem(pRoot, u"Format Card /Music"));
    EXPECT_EQ(device.m_astrRun, std::vector<CWString>{u"77 /Music"});

    // The section looks at the busy state when it fills, so a new menu is needed to see the
    // placeholder.
    device.m_bBusy = true;
    pRoot = Fill(std::make_unique<CHandheldPluginMenuSection>(&device, u"/Music"));
    EXPECT_EQ(Texts(pRoot), std::vector<CWString>{u"n/a (device busy)"});
    EXPECT_TRUE(pRoot->GetItem(0)->flags & kVXMenuDisabled);

    // The device is still busy here: a missing plug-in counts before the busy state and gives no
    // placeholder. A null device likewise adds nothing.
    device.m_bPlugin = false;
    (void)Fill(std::make_unique<CHandheldPluginMenuSection>(&device, u"/Music"), 0);
    (void)Fill(std::make_unique<CHandheldPluginMenuSection>(nullptr, u""), 0);
}

} // namespace
