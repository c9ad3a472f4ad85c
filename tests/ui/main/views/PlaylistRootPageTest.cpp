// The playlists root shows the "Playlists/index.html" data page in a web view when that page
// exists, and its playlist view otherwise; a playlist never shows the page.

#include <filesystem>
#include <fstream>

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "ui/main/views/PlayingNowViewInfo.h"
#include "ui/main/views/PlaylistViewInfo.h"

namespace {

using speciallists_test::CSpecialListsFixture;

class PlaylistRootPageTest : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
        // Below the test's own home, which SetUp has just set.
        m_pathPages = HomePath() / "data" / "Data" / "Default Webpages" / "Playlists";
        InstallPlaylistViewInfos();
        SHVViewInfoWindowMakers makers;
        // The page's web view is only recorded; its window is not made.
        makers.fnWebView = [this](const CWString& strUrl) -> std::unique_ptr<IHVViewWindow> {
            m_astrPages.push_back(strUrl.ToUtf8());
            return nullptr;
        };
        InstallViewInfoWindowMakers(std::move(makers));
    }
    void TearDown() override
    {
        ResetViewInfoWindowMakers();
        ResetViewInfoKinds();
        CSpecialListsFixture::TearDown();
    }
    std::string WritePage()
    {
        std::filesystem::create_directories(m_pathPages);
        std::ofstream(m_pathPages / "index.html") << "<html/>";
        return (m_pathPages / "index.html").string();
    }

    std::filesystem::path m_pathPages;
    std::vector<std::string> m_astrPages;
};

TEST_F(PlaylistRootPageTest, TheRootShowsTheDataPageOnlyWhenItExists)
{
    const VXWndRef refParent = VXWndRef::FromWnd(m_spParent.get());
    CHVPlaylistViewInfo root(0);
    EXPECT_NE(nullptr, root.CreateView(refParent, 0)) << "no page: the playlist view";
    EXPECT_TRUE(m_astrPages.empty());

    const std::string strPage = WritePage();
    EXPECT_EQ(nullptr, root.CreateView(refParent, 0)) << "the recorded web view makes no window";
    EXPECT_EQ(std::vector<std::string>{strPage}, m_astrPages);

    const int nId = Library().GetPLDB()->CreatePlaylistByPath(u"Mix", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0,
                                                              false);
    CHVPlaylistViewInfo playlist(nId);
    EXPECT_NE(nullptr, playlist.CreateView(refParent, 0));
    EXPECT_EQ(1u, m_astrPages.size()) << "a playlist has its own view";
}

} // namespace
