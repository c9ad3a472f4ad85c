// The playlists root shows the "Playlists/index.html" data page the program installs in a web
// view; a playlist never shows the page.

#include <filesystem>

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "system/folders/Folders.h"
#include "ui/main/views/PlayingNowViewInfo.h"
#include "ui/main/views/PlaylistViewInfo.h"

namespace {

using speciallists_test::CSpecialListsFixture;

class PlaylistRootPageTest : public CSpecialListsFixture {
protected:
    void SetUp() override
    {
        CSpecialListsFixture::SetUp();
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
        // The installed maker captures this fixture, so it has to go before the fixture does.
        ResetViewInfoWindowMakers();
        ResetViewInfoKinds();
        CSpecialListsFixture::TearDown();
    }
    std::vector<std::string> m_astrPages;
};

TEST_F(PlaylistRootPageTest, TheRootShowsTheInstalledPageAndAPlaylistItsOwnView)
{
    const VXWndRef refParent = VXWndRef::FromWnd(m_spParent.get());
    CHVPlaylistViewInfo root(0);
    EXPECT_EQ(nullptr, root.CreateView(refParent, 0)) << "the recorded web view makes no window";
    const std::string strInstalled = (GetInstallFolder() + u"Data/Default Webpages/Playlists/index.html").ToUtf8();
    EXPECT_EQ(std::vector<std::string>{strInstalled}, m_astrPages);
    EXPECT_TRUE(std::filesystem::exists(strInstalled));

    const int nId = Library().GetPLDB()->CreatePlaylistByPath(u"Mix", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0,
                                                              false);
    CHVPlaylistViewInfo playlist(nId);
    EXPECT_NE(nullptr, playlist.CreateView(refParent, 0));
    // The count is still the one from the root, so the playlist's view never reached the web view
    // maker.
    EXPECT_EQ(1u, m_astrPages.size()) << "a playlist has its own view";
}

} // namespace
