// The stores on the loopback as a person runs them (scripts/loopback-stores): the sample audio
// made by its script, the loopback program started as its own process, then the program with the
// settings and start pages that program wrote, and the shipped store list. Calvent Halvora's
// home page shows the sample catalog's popular tracks; its album opens the album's page, the
// header's Artist tab the artist's page, whose Album tab the album of the file the list shows;
// Back shows the artist's page again, through the panes.
// The second store's home page loads, and CD Baby shows its loopback start page. Back in the
// music store, words typed into the search box find the sample track, a double click on it
// plays its sample, streamed from the loopback, and its Buy button buys it with the sample
// account: the file is downloaded. The track the service sells without a file is bought too:
// the buyer is told with its order reference, and the next start names it as kept. The second
// store's search finds the first track too, and its Buy button buys it there with the same
// account: its file lands in the library.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

extern char** environ;

namespace {

constexpr char kLoopbackServices[] = "Children of Services & Plug-ins: Scheduler, Downloads, Amazon, Audible, "
                                     "Audio Lunchbox, Calvent Halvora, CD Baby, Music Giants";
// The stores in the tree, after Scheduler and Downloads.
constexpr int kLoopbackMusicStore = 3;
constexpr int kLoopbackCdBaby = 4;
constexpr int kLoopbackGiants = 5;
// The search box in the player bar, from the main window's top right corner.
constexpr POINT kLoopbackSearchBox{-60, 61};
// The popular albums' colour in the shipped home page.
constexpr uint32_t kLoopbackAlbumColour = 0x2f8f4e;

pid_t Spawn(const std::vector<std::string>& aArguments, const std::filesystem::path& output)
{
    std::vector<char*> apszArguments;
    for (const std::string& str : aArguments)
        apszArguments.push_back(const_cast<char*>(str.c_str()));
    apszArguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t nPid = -1;
    if (posix_spawn(&nPid, apszArguments[0], &actions, nullptr, apszArguments.data(), environ) != 0)
        nPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return nPid;
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The quoted value the env file exports under the name.
std::string ExportedValue(const std::string& strEnv, const std::string& strName)
{
    const std::string strStart = "export " + strName + "='";
    const size_t nAt = strEnv.find(strStart);
    if (nAt == std::string::npos)
        return std::string();
    const size_t nFrom = nAt + strStart.size();
    return strEnv.substr(nFrom, strEnv.find('\'', nFrom) - nFrom);
}

// The text after the last log line past the mark that holds the prefix; empty when none.
std::string LoopbackLogAfter(size_t nMark, const std::string& strPrefix)
{
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    const size_t nAt = strLog.rfind(strPrefix);
    if (nAt == std::string::npos)
        return std::string();
    const size_t nEnd = strLog.find('\n', nAt);
    return strLog.substr(nAt + strPrefix.size(),
                         nEnd == std::string::npos ? std::string::npos : nEnd - nAt - strPrefix.size());
}

// The horizontal runs of columns that differ from the rectangle's background (its top left
// pixel) within it: the words of a line of text.
std::vector<std::pair<int, int>> InkRuns(const SScreenImage& screen, const RECT& rc)
{
    const uint32_t nBack = screen.At(rc.left + 1, rc.top + 1);
    const auto fnDiffers = [nBack](uint32_t n) {
        int nSum = 0;
        for (int nShift = 0; nShift < 24; nShift += 8)
            nSum += std::abs(static_cast<int>((n >> nShift) & 0xff) - static_cast<int>((nBack >> nShift) & 0xff));
        return nSum > 120;
    };
    std::vector<std::pair<int, int>> aRuns;
    int nStart = -1;
    int nLast = -1;
    for (int x = rc.left; x < rc.right; ++x) {
        bool bInk = false;
        for (int y = rc.top + 2; y < rc.bottom - 2 && !bInk; ++y)
            bInk = fnDiffers(screen.At(x, y));
        if (!bInk)
            continue;
        if (nStart < 0 || x - nLast > 3) {
            if (nStart >= 0)
                aRuns.emplace_back(nStart, nLast);
            nStart = x;
        }
        nLast = x;
    }
    if (nStart >= 0)
        aRuns.emplace_back(nStart, nLast);
    return aRuns;
}

class DesktopLoopbackStoresTest : public CDesktopTest {
protected:
    void TearDown() override
    {
        if (m_nStores > 0) {
            kill(m_nStores, SIGTERM);
            int nStatus = 0;
            (void)waitpid(m_nStores, &nStatus, 0);
        }
        CDesktopTest::TearDown();
    }

    // The samples by their script, then the loopback program, which writes the settings into
    // the test's home and the env file beside the samples.
    void StartLoopbackStores()
    {
        {
            // What the walk plays goes to the test's silent output.
            CSettingsKey key;
            ASSERT_TRUE(key.Open(u"Playback Engine", kSettingsCreate));
            ASSERT_TRUE(key.WriteString(u"Audio Output", u"fakesink"));
        }
        CloseSettingsRegistry();
        const std::filesystem::path folder = HomePath() / "loopback";
        const pid_t nSamples = Spawn(
            {"/bin/bash", std::string(HALVORA_SOURCE_DIR) + "/scripts/make-store-samples", folder.string()},
            HomePath() / "samples.txt");
        ASSERT_GT(nSamples, 0);
        int nStatus = 0;
        ASSERT_EQ(waitpid(nSamples, &nStatus, 0), nSamples);
        ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "the samples' script failed";
        ASSERT_TRUE(std::filesystem::file_size(folder / "sample-1.mp3") > 10000);
        const std::filesystem::path output = HomePath() / "loopback-stores.txt";
        m_nStores = Spawn({HALVORA_LOOPBACK_STORES_PATH, folder.string()}, output);
        ASSERT_GT(m_nStores, 0);
        ASSERT_TRUE(WaitUntil([&] {
            return ReadWholeFile(output).find("Start the program with") != std::string::npos;
        })) << "the loopback stores did not start: "
            << ReadWholeFile(output);
        const std::string strEnv = ReadWholeFile(folder / "env");
        EXPECT_EQ(ExportedValue(strEnv, "HALVORA_HOME"), HomePath().string());
        const std::string strValues = ExportedValue(strEnv, "HALVORA_PRODUCT_VALUES");
        ASSERT_NE(strValues.find("/*/Strings/37=http://127.0.0.1:"), std::string::npos) << strEnv;
        SetProgramEnvironment("HALVORA_PRODUCT_VALUES", strValues);
    }

    void ClickStore(int nIndex)
    {
        const RECT& rcTree = Parts().at("Main Frame - Tree");
        Desktop().Click(rcTree.left + 40,
                        rcTree.top + kTreeRowHeight * (kServicesRow + 3 + nIndex) + kTreeRowHeight / 2);
    }

    void TypeSearch(const std::string& strWords)
    {
        const POINT ptBox{MainWindow().right + kLoopbackSearchBox.x, MainWindow().top + kLoopbackSearchBox.y};
        Desktop().Click(ptBox.x, ptBox.y);
        Desktop().PressKey("a", {"Control_L"});
        Desktop().TypeText(strWords);
    }

    // Clicks the header's links bar at the start of its first run of text plus the offset, or,
    // with a negative offset, that far before the first run's end ("Artist | Album" is one run).
    void ClickInfoTab(size_t nMark, int nOffset)
    {
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, "CStoreViewHeaderWnd\tLinks bar at "));
        const std::string strBar = LoopbackLogAfter(nMark, "CStoreViewHeaderWnd\tLinks bar at ");
        int x = 0;
        int y = 0;
        int cx = 0;
        int cy = 0;
        ASSERT_EQ(std::sscanf(strBar.c_str(), "%d,%d %dx%d", &x, &y, &cx, &cy), 4) << strBar;
        const RECT rcBar{x, y, x + cx, y + cy};
        const auto aRuns = InkRuns(SettledScreen(), rcBar);
        ASSERT_FALSE(aRuns.empty()) << "the links bar shows no tabs";
        Desktop().Click(nOffset >= 0 ? aRuns[0].first + nOffset : aRuns[0].second + nOffset, y + cy / 2);
    }

    pid_t m_nStores = -1;
};

TEST_F(DesktopLoopbackStoresTest, APersonBrowsesSearchesPreviewsAndBuysFromTheSampleStoresOnTheLoopback)
{
    ASSERT_NO_FATAL_FAILURE(StartLoopbackStores());
    ASSERT_TRUE(StartOnDesktop());
    const RECT& rcTree = Parts().at("Main Frame - Tree");
    size_t nMark = ProgramLogMark();
    Desktop().Click(rcTree.left + 40, rcTree.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
    Desktop().PressKey("Right");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, kLoopbackServices))
        << "the tree does not list the shipped stores: "
        << LoopbackLogAfter(nMark, "Children of Services & Plug-ins: ");
    (void)SettledScreen();

    // Browse: the home page has the sample catalog's popular tracks.
    nMark = ProgramLogMark();
    ClickStore(kLoopbackMusicStore);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Home: 6 tracks, loaded"))
        << "the home page did not get the loopback service's tracks";
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Message box\tInformation: It looks like this may be the first time"));
    (void)SettledScreen();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForLoadedPagePainted()) << "the home page is not on the screen";
    const RECT rcView = Parts().at("Main Frame - HV View 1");

    // The home page's popular album opens its page; its Artist tab the artist's page, whose
    // Album tab the album of the file the store list shows.
    int nAlbumTop = -1;
    ASSERT_TRUE(WaitForScreen("loopback-home-albums", [&](const SScreenImage& screen) {
        nAlbumTop = screen.FirstRowOfColour(rcView, kLoopbackAlbumColour);
        return nAlbumTop > 0;
    })) << "the home page shows no popular album";
    nMark = ProgramLogMark();
    Desktop().Click((rcView.left + rcView.right) / 2, nAlbumTop + 10);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Album: Harbour Songs: 3 tracks"))
        << "the album page did not open";
    ASSERT_NO_FATAL_FAILURE(ClickInfoTab(nMark, 8));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Artist: Harbour Lights"))
        << "the Artist tab did not open the artist's page";
    nMark = ProgramLogMark();
    ASSERT_TRUE(WaitForProgramLogAfter(
        0, "CStoreViewHeaderWnd\tLinks: Artist* | Album | Amazon | Google | Images | Similar | Wiki | YouTube"));
    ASSERT_NO_FATAL_FAILURE(ClickInfoTab(0, -12));
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tThe album of the current files: Harbour Songs"))
        << "the Album tab did not take the album of the list's first file";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Album: Harbour Songs"))
        << "the artist page's Album tab did not open the album";
    // Back shows the artist's page again as any page is shown: the panes take its artist.
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().PressKey("XF86Back");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Artist: Harbour Lights"))
        << "Back did not return to the artist's page";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPanes let "))
        << "Back did not give the artist's page to the panes";

    // The second store's home, and a web store's start page on the loopback site.
    nMark = ProgramLogMark();
    ClickStore(kLoopbackGiants);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Home"))
        << "the second store's home page did not load";
    nMark = ProgramLogMark();
    ClickStore(kLoopbackCdBaby);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::Initialize\tStore CD Baby: http://127.0.0.1:"))
        << "CD Baby does not start on the loopback site";
    EXPECT_TRUE(WaitForLoadedPagePainted()) << "CD Baby's start page is not on the screen";

    // Back to the music store.
    nMark = ProgramLogMark();
    ClickStore(kLoopbackMusicStore);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::Initialize\tStore Calvent Halvora: its pages"));
    (void)SettledScreen();

    // Search, then preview the found track's sample.
    nMark = ProgramLogMark();
    TypeSearch("tide");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Search: tide: 1 tracks, loaded"))
        << "the search box did not search the loopback store";
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tRows: 1"));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Row 1 Buy Button at "));
    const std::string strRow = LoopbackLogAfter(nMark, "Row 1 Buy Button at ");
    int xButton = 0;
    int yRow = 0;
    ASSERT_EQ(std::sscanf(strRow.c_str(), "%d,%d", &xButton, &yRow), 2) << strRow;
    (void)SettledScreen();
    nMark = ProgramLogMark();
    Desktop().Click(rcView.left + 60, yRow);
    Desktop().Click(rcView.left + 60, yRow);
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "/media/601/WMA_STREAM_ENC_128_32_20kb_110"))
        << "the found track's sample did not play from the loopback";

    // Buy it: the row's Buy button, the menu's MP3, the sample account's login, the price; the
    // bought file lands in the library.
    (void)SettledScreen();
    const std::string strButton = LoopbackLogAfter(0, "Row 1 Buy Button at ");
    ASSERT_EQ(std::sscanf(strButton.c_str(), "%d,%d", &xButton, &yRow), 2) << strButton;
    nMark = ProgramLogMark();
    Desktop().Click(xButton, yRow);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tBuy menu: Morning Tide")) << "no buy menu";
    (void)SettledScreen();
    Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreLoginDialog\tShown: ")) << "buying asked for no login";
    (void)SettledScreen();
    Desktop().TypeText("demo@loopback.test");
    Desktop().PressKey("Tab");
    Desktop().TypeText("demo");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Message box\tConfirm: $0.99 (USD)")) << "no price question";
    (void)SettledScreen();
    Desktop().PressKey("Left");
    Desktop().PressKey("space");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "VXMNDownloadFile::PostProcess\tresult=0"))
        << "the bought track was not downloaded from the loopback";

    // The second store: the same words find its tracks, and the first is bought with its own
    // login; the file lands in the library.
    (void)SettledScreen();
    nMark = ProgramLogMark();
    ClickStore(kLoopbackGiants);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Home"));
    (void)SettledScreen();
    nMark = ProgramLogMark();
    TypeSearch("tide");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Music Giants: Search: tide: "))
        << "the search box did not search the second store";
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Row 1 Buy Button at "));
    (void)SettledScreen();
    const std::string strGiantsButton = LoopbackLogAfter(nMark, "Row 1 Buy Button at ");
    ASSERT_EQ(std::sscanf(strGiantsButton.c_str(), "%d,%d", &xButton, &yRow), 2) << strGiantsButton;
    nMark = ProgramLogMark();
    Desktop().Click(xButton, yRow);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tBuy menu: Morning Tide")) << "no buy menu";
    (void)SettledScreen();
    Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreLoginDialog\tShown: ")) << "the second store asked for no login";
    (void)SettledScreen();
    Desktop().TypeText("demo@loopback.test");
    Desktop().PressKey("Tab");
    Desktop().TypeText("demo");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Message box\tConfirm: $0.99 (USD)")) << "no price question";
    (void)SettledScreen();
    Desktop().PressKey("Left");
    Desktop().PressKey("space");
    EXPECT_TRUE(
        WaitForProgramLogAfter(nMark, "IDownloadFile::Finalize\tMusic Giants title Morning Tide is in the library: "))
        << "the track bought from the second store did not reach the library";

    // Back to the music store, whose track sold without a file comes next.
    nMark = ProgramLogMark();
    ClickStore(kLoopbackMusicStore);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView::Initialize\tStore Calvent Halvora: its pages"));
    // The track the service sells without a file: the paid purchase is told with its order
    // reference, and the next start names it as kept.
    (void)SettledScreen();
    nMark = ProgramLogMark();
    TypeSearch("reel");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreView\tPage Calvent Halvora: Search: reel: 1 tracks, loaded"));
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Row 1 Buy Button at "));
    (void)SettledScreen();
    const std::string strLost = LoopbackLogAfter(nMark, "Row 1 Buy Button at ");
    ASSERT_EQ(std::sscanf(strLost.c_str(), "%d,%d", &xButton, &yRow), 2) << strLost;
    nMark = ProgramLogMark();
    Desktop().Click(xButton, yRow);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "VXStoreListCtrl\tBuy menu: Lost Reel")) << "no buy menu";
    (void)SettledScreen();
    Desktop().PressKey("Down");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Message box\tConfirm: $0.99 (USD)")) << "no price question";
    (void)SettledScreen();
    Desktop().PressKey("Left");
    Desktop().PressKey("space");
    ASSERT_TRUE(WaitForProgramLogAfter(
        nMark, "Message box\tInformation: Your purchase of \"Lost Reel\" is complete, but its download failed."))
        << "the paid purchase without a file was not told";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Order reference: O-2"));
    (void)SettledScreen();
    Desktop().PressKey("Return");
    EXPECT_TRUE(EndOnDesktop());

    ASSERT_TRUE(StartOnDesktop());
    nMark = ProgramLogMark();
    const RECT& rcTreeAgain = Parts().at("Main Frame - Tree");
    Desktop().Click(rcTreeAgain.left + 40, rcTreeAgain.top + kTreeRowHeight * kServicesRow + kTreeRowHeight / 2);
    Desktop().PressKey("Right");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Lost Reel (O-2)")) << "the next start did not name the kept purchase";
    (void)SettledScreen();
    Desktop().PressKey("Return");
    EXPECT_TRUE(EndOnDesktop());
}

} // namespace
