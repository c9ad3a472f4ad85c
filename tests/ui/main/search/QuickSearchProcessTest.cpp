// The built program: typing into the search box shows the popup of matches under it, and
// Enter on the best match searches the view for that value.

#include <regex>

#include "platform/window/Keyboard.h"
#include "SearchProcessTest.h"
#include "ui/main/playerbar/StandardPlayerBarWnd.h"

namespace fs = std::filesystem;

namespace {

class QuickSearchProcessTest : public CSearchProcessTest {};

// The most rows a display of the popup listed so far.
int MostPopupRows(const fs::path& log)
{
    const std::string strLog = ReadTextFile(log);
    static const std::regex s_rows("CQuickSearch::UpdateDisplay\t([0-9]+) rows");
    int nMost = 0;
    for (auto it = std::sregex_iterator(strLog.begin(), strLog.end(), s_rows); it != std::sregex_iterator(); ++it)
        nMost = std::max(nMost, std::stoi((*it)[1].str()));
    return nMost;
}

TEST_F(QuickSearchProcessTest, TypingShowsThePopupOfMatchesAndEnterSearchesForTheBest)
{
    ImportSongs({{"One", "Zenith"},
                 {"Two", "Zenith"},
                 {"Three", "Zebra Crossing"},
                 {"Four", "Zebra Crossing"},
                 {"Five", "Zebra Crossing"},
                 {"Six", "Plain"}});
    SProgramStart start;
    const pid_t nProgram = StartWithInput(start);
    ASSERT_GT(nProgram, 0);
    const bool bAudioShown = ShowAudioView(start, 6);

    // "ze" matches both artists: a heading and two results at least, drawn under the box.
    const fs::path log = HomePath() / "data" / "Log.txt";
    const fs::path clickedShot = HomePath() / "clicked.png";
    const fs::path popupShot = HomePath() / "popup.png";
    bool bShown = false;
    bool bChosen = false;
    int nChangedBelowBox = 0;
    if (bAudioShown) {
        const int x = m_rcPlayer.right - 8 - kStandardSearchColumnWidth / 2;
        bShown = WriteInput(Click(x, (m_rcPlayer.top + m_rcPlayer.bottom) / 2) + Snapshot(clickedShot)) &&
                 WaitForScreenshot(clickedShot) && WriteInput(Type("ZE")) &&
                 WaitUntil([&] { return MostPopupRows(log) >= 3; }) && WriteInput(Snapshot(popupShot)) &&
                 WaitForScreenshot(popupShot);
        if (bShown) {
            const RECT rcBelowBox{m_rcPlayer.right - kStandardSearchColumnWidth - 150, m_rcPlayer.bottom,
                                  m_rcPlayer.right, m_rcPlayer.bottom + 60};
            nChangedBelowBox = CountChangedPixels(clickedShot, popupShot, rcBelowBox);
        }
        // Zenith scores best ("ze" is a third of it): Enter searches its two songs.
        bChosen = bShown && WriteInput("type " + std::to_string(VK_RETURN) + '\n') &&
                  WaitForProgramLog("CFileViewListCtrl::ReloadFiles\t2 files");
    }
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bAudioShown) << "no click on the tree showed the Audio view";
    ASSERT_TRUE(bShown) << "typing \"ze\" showed no popup with matches";
    EXPECT_GT(nChangedBelowBox, 200) << "nothing was drawn under the search box";
    EXPECT_TRUE(bChosen) << "Enter did not search the view for the best match";
}

} // namespace
