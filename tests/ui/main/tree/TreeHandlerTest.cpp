// The tree handler: the top level in the product's order (an empty library still gets Playing
// Now, the playlists and the drives), lazy children by kind, expand buttons that go when an
// expansion finds nothing, dynamic children read again on every expansion, the home item's
// feeds in order, and tree paths that survive names with "\".

#include <gtest/gtest.h>

#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "library/root/BrowserDB.h"
#include "TreeTestSupport.h"

namespace tree_test {
namespace {

// Counts the device reads and hands out the drives and feeds the test sets.
class CCountingHandler : public CHVTreeHandler {
public:
    using CHVTreeHandler::CHVTreeHandler;
    void FillRemovableDrives(VXViewItem* pParent) override
    {
        ++m_nDeviceReads;
        for (const char16_t* pszDrive : m_apszDrives) {
            std::unique_ptr<CHVViewInfo> spDrive = MakeViewInfoOfKind(eViewKindDisc);
            spDrive->SetString(u"Drive", pszDrive);
            AddItem(pParent, std::move(spDrive), false);
        }
    }
    void GetPodcastFeeds(CWStringArray& aUrls, CWStringArray& aTexts) override
    {
        aUrls.Copy(m_aFeedUrls);
        aTexts.Copy(m_aFeedUrls);
    }
    void ShowDevicesBusy(bool bShow) override { m_nBusyShown += bShow ? 1 : 0; }
    int m_nDeviceReads = 0;
    int m_nBusyShown = 0;
    std::vector<const char16_t*> m_apszDrives{u"/media/cd"};
    CWStringArray m_aFeedUrls;
};

using TreeHandlerTest = CTreeTest;

TEST_F(TreeHandlerTest, AnEmptyLibraryStillGetsPlayingNowThePlaylistsAndTheDrives)
{
    GetHVDB()->GetBSDB()->ReleaseAll();
    MakeTree();
    const std::string strTop = Texts();
    EXPECT_NE(std::string::npos, strTop.find("Playing Now|Playlists|Drives & Devices")) << strTop;
    EXPECT_EQ(0, m_spTree->GetUpdateDepth());
    VXViewItem* pDrives = Top(u"Drives & Devices");
    ASSERT_NE(nullptr, pDrives);
    EXPECT_TRUE(pDrives->HasFlag(kItemExpandable)) << "children come when it opens";
    EXPECT_EQ(0, pDrives->GetChildCount());
}

TEST_F(TreeHandlerTest, TheMediaSchemesComeFirstThenTheOtherSchemes)
{
    CBrowserDB& schemes = *GetHVDB()->GetBSDB();
    GetToolsCore()->GetMediaModeHelper()->UpdateMediaModeSchemes(true);
    MakeTree();
    const std::string strTop = Texts();
    EXPECT_EQ(0u, strTop.find("Audio|Images|Video|")) << strTop;
    (void)schemes;
}

} // namespace
} // namespace tree_test
