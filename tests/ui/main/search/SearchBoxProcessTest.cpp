// The built program on a small generated library: text typed into the player bar's search box
// narrows the Audio view's file list to the songs that match it.

#include "SearchProcessTest.h"
#include "ui/main/playerbar/StandardPlayerBarWnd.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSearchSongs = 24;
// Every eighth song is a zebra song.
constexpr int kSearchZebraSongs = 3;

class SearchBoxProcessTest : public CSearchProcessTest {};

TEST_F(SearchBoxProcessTest, TextTypedIntoTheSearchBoxNarrowsTheViewsFilesToTheMatchingSongs)
{
    std::vector<SProcessSong> aSongs;
    for (int nSong = 0; nSong < kSearchSongs; ++nSong)
        aSongs.push_back({(nSong % 8 == 0 ? "Zebra Song " : "Plain Song ") + std::to_string(nSong), "Artist"});
    ImportSongs(aSongs);
    SProgramStart start;
    const pid_t nProgram = StartWithInput(start);
    ASSERT_GT(nProgram, 0);
    const bool bAudioShown = ShowAudioView(start, kSearchSongs);

    // The search box stands in the player bar's right column. Keys go to the window that has
    // the focus when they arrive: the snapshot after the click shows that the click was taken.
    bool bNarrowed = false;
    if (bAudioShown) {
        const int x = m_rcPlayer.right - 8 - kStandardSearchColumnWidth / 2;
        const fs::path clickedShot = HomePath() / "clicked.png";
        bNarrowed = WriteInput(Click(x, (m_rcPlayer.top + m_rcPlayer.bottom) / 2) + Snapshot(clickedShot)) &&
                    WaitForScreenshot(clickedShot) && WriteInput(Type("ZEBRA")) &&
                    WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t" + std::to_string(kSearchZebraSongs) +
                                      " files");
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bAudioShown) << "no click on the tree showed the Audio view with its " << kSearchSongs << " songs";
    EXPECT_TRUE(bNarrowed) << "typing \"zebra\" did not narrow the files to the " << kSearchZebraSongs
                           << " zebra songs";
}

} // namespace
