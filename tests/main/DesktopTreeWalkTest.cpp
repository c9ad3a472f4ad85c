// The navigation tree on the desktop, walked from its first row with the keyboard as a user
// does: Down to each place, Right to open a group. Every place the shipped product has shows
// its own view (the podcasts' home, the drives and devices with the television, the services
// with the scheduler and the downloads), and the places with a list of their own list their
// own files, not the library's: a playlist its songs, the downloads list and the downloaded
// podcasts theirs (none here). The program opens on Start, the program's start page. Home shows
// the suggestion page that the start wrote from the usage report of the rated songs. And
// Television shows the programme guide, whose Configure menu opens the Television Options.
// The tree's highlight follows the keyboard to the place shown: a place the view showed before
// keeps no highlight of its own.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "DesktopTest.h"
#include "support/HttpTestServer.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/SuggestFixtures.h"
#include "tools/coverart/KordexTestCover.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSongs = 3;
constexpr int kMostSteps = 60;
constexpr char kShowing[] = "CHVTreeCtrl::OnItemSelected\tShowing ";
constexpr char kShown[] = "CHVTreeCtrl::OnItemSelected\tFinish";
constexpr char kListed[] = "CZNFileListCtrl::FinishFileInsertion\t";
constexpr char kStartPageShown[] = "CWebView::OnTitleChange\tTitle: Start";
constexpr char kPageTitle[] = "CWebView::OnTitleChange\tTitle: ";
// The background of the program's own place pages.
constexpr uint32_t kPlacePageBackground = 0xF4F6F8;
// Home in the tree, from the tree's top left corner.
constexpr POINT kSuggestHomeInTree{24, 94};
// From the view's top left corner: the band of the place headers' text and buttons, and the
// services header's button.
constexpr int kHeaderTextTop = 36;
constexpr int kHeaderTextBottom = 80;
constexpr POINT kTreeWalkPluginManagerButton{180, 48};
// In the Television view, from its top left corner: the guide's "Configure..." button; and the
// middle of its menu's first item from the menu's top.
constexpr POINT kGuideConfigure{72, 269};
constexpr int kGuideMenuFirstItemY = 12;
// The tree's rows, and the highlight of its selected row while the tree has the keyboard.
constexpr int kTreeRowHeight = 17;
constexpr uint32_t kTreeHighlight = 0x0078D7;

// A place the tree showed, and the files its view listed as it came (-1: no file list).
struct SShownPlace {
    std::string strName;
    int nFiles = -1;
    // The screen row where the tree's highlight begins; -1 without one.
    int nHighlightTop = -1;
};

class DesktopTreeWalkTest : public CDesktopTest {
protected:
    fs::path LogPath() const { return HomePath() / "data" / "Log.txt"; }

    // The dark pixels of the header's text line over the view.
    long HeaderTextPixels(const SScreenImage& screen) const
    {
        const RECT& rcView = Parts().at("Main Frame - HV View 1");
        long nDark = 0;
        for (int y = rcView.top + kHeaderTextTop; y < rcView.top + kHeaderTextBottom; ++y)
            for (int x = rcView.left; x < rcView.right; ++x)
                nDark += (screen.At(x, y) & 0xFF) < 0x80 ? 1 : 0;
        return nDark;
    }

    // The place the selection after the mark showed, once its showing finished and the screen
    // holds still, with the files its list holds last; empty when none.
    SShownPlace WaitForShownPlace(size_t nMark)
    {
        SShownPlace place;
        if (!WaitUntil([&] {
                const std::string strLog = ReadTextFileFrom(LogPath(), nMark);
                const size_t nShowing = strLog.find(kShowing);
                return nShowing != std::string::npos && strLog.find(kShown, nShowing) != std::string::npos;
            }))
            return place;
        // The tree grows with its open groups: its column down to the window's bottom.
        RECT rcTree = Parts().at("Main Frame - Tree");
        rcTree.bottom = MainWindow().bottom;
        place.nHighlightTop = SettledScreen().FirstRowOfColour(rcTree, kTreeHighlight);
        const std::string strLog = ReadTextFileFrom(LogPath(), nMark);
        const size_t nName = strLog.find(kShowing) + sizeof(kShowing) - 1;
        place.strName = strLog.substr(nName, strLog.find('\n', nName) - nName);
        std::istringstream lines(strLog.substr(nName));
        for (std::string strLine; std::getline(lines, strLine);) {
            const size_t nListed = strLine.find(kListed);
            const size_t nCount = strLine.find(" lists ");
            if (nListed != std::string::npos && nCount != std::string::npos)
                place.nFiles = std::stoi(strLine.substr(nCount + 7));
        }
        return place;
    }
};

TEST_F(DesktopTreeWalkTest, EveryPlaceFromTheRootShowsItsViewWithItsOwnFiles)
{
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, kSongs);
    std::ofstream(music / "mix.m3u") << "Album 0/Song 0.mp3\nAlbum 0/Song 2.mp3\n";
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(StartOnDesktop());
    EXPECT_TRUE(WaitForProgramLog(kStartPageShown)) << "the program did not open on the start page";

    // The places the walk opens (Right) on its way down.
    const std::set<std::string> setGroups = {"Podcasts", "Playlists", "Imported Playlists", "Drives & Devices",
                                             "Services & Plug-ins"};
    // Every place the shipped product puts in the tree (at least), with the files its list
    // holds where it has one of its own; -1: its view is not a file list of its own. The
    // import's files, the playlist file with the songs, are all recently imported.
    const std::map<std::string, int> mapExpected = {{"Start", -1},
                                                    {"Playing Now", -1},
                                                    {"Audio", kSongs},
                                                    {"Images", 0},
                                                    {"Video", 0},
                                                    {"Home", -1},
                                                    {"Podcasts", -1},
                                                    {"Downloaded Podcasts", 0},
                                                    {"Playlists", -1},
                                                    {"Imported Playlists", -1},
                                                    {"mix", 2},
                                                    {"Recently Imported", kSongs + 1},
                                                    {"Drives & Devices", -1},
                                                    {"Computer Folders", -1},
                                                    {"Television", -1},
                                                    {"Services & Plug-ins", -1},
                                                    {"Scheduler", -1},
                                                    {"Downloads", 0}};

    std::map<std::string, SShownPlace> mapShown;
    std::set<std::string> setOpened;
    // The program opens on Start: the walk begins from Audio, so that going to the first row
    // shows Start again.
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    Desktop().Click(ptAudio.x, ptAudio.y);
    ASSERT_TRUE(WaitForProgramLog(std::string(kShowing) + "Audio"));
    SettledScreen();
    size_t nMark = ProgramLogMark();
    Desktop().PressKey("Home");
    const RECT rcTree = Parts().at("Main Frame - Tree");
    int nLastHighlight = -1;
    for (int nStep = 0; nStep < kMostSteps && mapShown.size() < mapExpected.size(); ++nStep) {
        const SShownPlace place = WaitForShownPlace(nMark);
        ASSERT_FALSE(place.strName.empty()) << "the tree showed nothing after " << nStep << " steps";
        // Home highlights the first row, and every Down a row lower (the tree grows to hold
        // the groups the walk opens).
        if (nStep == 0)
            EXPECT_TRUE(place.nHighlightTop >= rcTree.top && place.nHighlightTop < rcTree.top + kTreeRowHeight)
                << "Home showed " << place.strName << " with the highlight at " << place.nHighlightTop;
        else
            EXPECT_GT(place.nHighlightTop, nLastHighlight)
                << "Down showed " << place.strName << " but the highlight stayed above it";
        nLastHighlight = place.nHighlightTop;
        if (mapExpected.count(place.strName) && !mapShown.count(place.strName)) {
            mapShown[place.strName] = place;
            if (place.strName == "Start")
                EXPECT_TRUE(WaitForProgramLogAfter(nMark, kStartPageShown)) << "Start showed no start page";
            WaitForScreen(place.strName, [](const SScreenImage&) { return true; });
        }
        // The computer's folders are the disk's, too many to walk: closed again.
        if (place.strName == "Computer Folders") {
            Desktop().PressKey("Left");
            SettledScreen();
        }
        if (setGroups.count(place.strName) && setOpened.insert(place.strName).second) {
            Desktop().PressKey("Right");
            SettledScreen();
        }
        nMark = ProgramLogMark();
        Desktop().PressKey("Down");
    }
    for (const auto& [strName, nFiles] : mapExpected) {
        const auto it = mapShown.find(strName);
        if (it == mapShown.end()) {
            ADD_FAILURE() << "the walk never reached " << strName;
            continue;
        }
        if (nFiles >= 0)
            EXPECT_EQ(it->second.nFiles, nFiles) << strName << " did not list its own files";
    }
}

TEST_F(DesktopTreeWalkTest, HomeShowsTheSuggestionPageTheStartWroteFromTheUsageReport)
{
    ASSERT_NO_FATAL_FAILURE(WriteRatedSongsForTheUsageReport(HomePath(), u"Song", u"Choir", u"Carols"));
    CHttpTestServer server;
    server.SetAnswer("/rec/usage.cgi",
                     "<VXSuggestions><Items><Item><N>Spring</N><A>Choir</A><B>Seasons</B><R>0.75</R>"
                     "<MP3ASIN>B0000SPRNG</MP3ASIN></Item></Items></VXSuggestions>",
                     "Content-Type: text/xml\r\n");
    const fs::path locator = HomePath() / "locator.txt";
    std::ofstream(locator) << server.Url("/rec/usage.cgi?") << "method=1\n";
    // The shipped product looks up the cover the product service lacks: on this server.
    const std::string strCover = ServeKordexCover(server, HomePath(), 120, 120, RGB(220, 160, 20));
    ASSERT_FALSE(strCover.empty()) << "the Kordex server could not be set up";
    SetProgramEnvironment("HALVORA_PRODUCT_VALUES", "/*/Strings/34=" + locator.string());
    ASSERT_TRUE(StartOnDesktop());
    ASSERT_TRUE(WaitForProgramLog("CSuggestHelper::Upload\tReport of ")) << "the start sent no usage report";
    ASSERT_TRUE(WaitForProgramLog("CSuggestHelper::WriteSuggestionPage\tWrote ")) << "no suggestion page was written";
    bool bPut = false;
    for (const CHttpTestServer::SRequest& request : server.GetRequests())
        bPut = bPut || (request.strPath == "/rec/usage.cgi" && request.strMethod == "PUT");
    EXPECT_TRUE(bPut) << "the usage report was not put";

    const size_t nMark = ProgramLogMark();
    const POINT ptHome = PointIn("Main Frame - Tree", kSuggestHomeInTree);
    Desktop().Click(ptHome.x, ptHome.y);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, std::string(kShowing) + "Home"));
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "ZNSimpleWebBrowser::OnTitleChange\tTitle: Recommendations"))
        << "Home did not show the suggestion page";
    // The 150 by 150 cover, in the lookup picture's colour give or take the JPEG's rounding.
    const SScreenImage screen = SettledScreen();
    const long nCoverPixels = std::count_if(screen.anPixels.begin(), screen.anPixels.end(), [](uint32_t nPixel) {
        const auto near = [](uint32_t nValue, uint32_t nWanted) {
            return nValue + 8 >= nWanted && nValue <= nWanted + 8;
        };
        return near((nPixel >> 16) & 0xff, 220) && near((nPixel >> 8) & 0xff, 160) && near(nPixel & 0xff, 20);
    });
    EXPECT_GE(nCoverPixels, 150 * 150 * 9 / 10) << "the looked-up cover is not on the screen";
    const std::string strPage = ReadTextFile(HomePath() / "data" / "Suggest" / "home.html");
    EXPECT_NE(strPage.find(">Spring</a> by <a href="), std::string::npos) << strPage;
    const fs::path cover = HomePath() / "data" / "Suggest" / "B0000SPRNG.jpg";
    EXPECT_NE(strPage.find("<img src=\"" + cover.string() + "\""), std::string::npos) << strPage;
    EXPECT_EQ(ReadTextFile(cover), strCover) << "the page does not show the looked-up cover";
}

TEST_F(DesktopTreeWalkTest, TelevisionShowsTheGuideWhoseConfigureMenuOpensTheTelevisionOptions)
{
    // A library with songs: the media views on the way have files and offer no import.
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, kSongs);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(StartOnDesktop());
    const POINT ptAudio = PointIn("Main Frame - Tree", kAudioInTree);
    Desktop().Click(ptAudio.x, ptAudio.y);
    ASSERT_TRUE(WaitForProgramLog(std::string(kShowing) + "Audio"));
    // Down the tree to Television, opening Drives & Devices on the way.
    SShownPlace place;
    for (int nStep = 0; nStep < 20 && place.strName != "Television"; ++nStep) {
        SettledScreen();
        const size_t nMark = ProgramLogMark();
        Desktop().PressKey("Down");
        place = WaitForShownPlace(nMark);
        ASSERT_FALSE(place.strName.empty()) << "the tree showed nothing after " << nStep << " steps";
        // The computer's folders open as they show: closed again.
        if (place.strName == "Drives & Devices" || place.strName == "Computer Folders") {
            Desktop().PressKey(place.strName == "Drives & Devices" ? "Right" : "Left");
            SettledScreen();
        }
    }
    ASSERT_EQ(place.strName, "Television") << "the walk never reached Television";
    const POINT ptView = PointIn("Main Frame - HV View 1", POINT{0, 0});
    const POINT ptConfigure{ptView.x + kGuideConfigure.x, ptView.y + kGuideConfigure.y};
    const SScreenImage before = SettledScreen();
    Desktop().Click(ptConfigure.x, ptConfigure.y);
    RECT rcMenu{};
    const RECT rcBelow{ptView.x, ptConfigure.y - 40, ptView.x + 400, ptConfigure.y + 200};
    ASSERT_TRUE(WaitForScreen("configure-menu", [&](const SScreenImage& now) {
        return ShowsPopup(before, now, rcBelow, kMenuSize, &rcMenu);
    })) << "Configure... showed no menu";
    // Its first item, "Settings...".
    Desktop().Click(rcMenu.left + 30, rcMenu.top + kGuideMenuFirstItemY);
    RECT rcOptions{};
    EXPECT_TRUE(WaitForWindow("television-options", "Television Options", rcOptions))
        << "Settings... opened no Television Options";
}

// The two places of the root that hold others have headers of their own: Drives & Devices says
// what it holds, and Services & Plug-ins does too, with a button that opens the plug-in manager.
TEST_F(DesktopTreeWalkTest, TheDrivesAndServicesHeadersSayWhatTheyHoldAndTheButtonOpensThePluginManager)
{
    ASSERT_TRUE(StartOnDesktop());
    const RECT& rcTree = Parts().at("Main Frame - Tree");
    for (const auto& [nRow, strName] : {std::pair<int, std::string>{kServicesRow, "Services & Plug-ins"},
                                        std::pair<int, std::string>{kDrivesAndDevicesRow, "Drives & Devices"}}) {
        const size_t nMark = ProgramLogMark();
        Desktop().Click(rcTree.left + 40, rcTree.top + kTreeRowHeight * nRow + kTreeRowHeight / 2);
        ASSERT_EQ(WaitForShownPlace(nMark).strName, strName);
        EXPECT_TRUE(WaitForScreen(strName, [&](const SScreenImage& screen) { return HeaderTextPixels(screen) > 200; }))
            << strName << "'s header says nothing";
        if (strName != "Services & Plug-ins")
            continue;
        const POINT ptButton = PointIn("Main Frame - HV View 1", kTreeWalkPluginManagerButton);
        Desktop().Click(ptButton.x, ptButton.y);
        RECT rcManager{};
        EXPECT_TRUE(WaitForWindow("plugin-manager", "Plug-in Manager", rcManager))
            << "the header's button opened no plug-in manager";
        Desktop().PressKey("Escape");
        SettledScreen();
    }
}

// Below their headers the group places show the program's own pages, which say what each holds:
// the view is not left blank, and Playlists lists no library files that are in no playlist.
TEST_F(DesktopTreeWalkTest, TheGroupPlacesShowTheirOwnPagesBelowTheirHeaders)
{
    const fs::path music = HomePath() / "music";
    WriteTaggedSongs(music, 2);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    ASSERT_TRUE(StartOnDesktop());
    const RECT& rcTree = Parts().at("Main Frame - Tree");
    // From the bottom up: Drives & Devices opens on a click, which moves the rows below it.
    for (const auto& [nRow, strName] : {std::pair<int, std::string>{kServicesRow, "Services & Plug-ins"},
                                        std::pair<int, std::string>{kDrivesAndDevicesRow, "Drives & Devices"},
                                        std::pair<int, std::string>{kDrivesAndDevicesRow - 1, "Playlists"}}) {
        const size_t nMark = ProgramLogMark();
        Desktop().Click(rcTree.left + 40, rcTree.top + kTreeRowHeight * nRow + kTreeRowHeight / 2);
        const SShownPlace place = WaitForShownPlace(nMark);
        ASSERT_EQ(place.strName, strName);
        EXPECT_EQ(-1, place.nFiles) << strName << " listed the library's files";
        EXPECT_TRUE(WaitForProgramLogAfter(nMark, kPageTitle + strName)) << strName << " showed no page of its own";
        const RECT& rcView = Parts().at("Main Frame - HV View 1");
        EXPECT_TRUE(WaitForScreen(
            strName + "-page",
            [&](const SScreenImage& screen) { return screen.ShareOfColour(rcView, kPlacePageBackground) > 0.4; }))
            << strName << "'s view below its header is blank";
    }
}

} // namespace
