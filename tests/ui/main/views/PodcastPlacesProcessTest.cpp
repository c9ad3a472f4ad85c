// The built program as a user meets a podcast feed, headless: with the podcasts' home item on
// (product option 2) and a feed of two episodes subscribed from a loopback server, the tree
// lists Podcasts; opening it shows the feed, and a click on the feed shows its episodes under the
// feed's header. With web media
// on (product option 4), no web-media site and a song in the library, "My Web Media" stands under
// Audio and opens as the web-media view. The Podcasts item's menu adds the maker's default feeds
// and switches automatic downloads off and on again.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// The tree's rows in the list font of the headless desktop.
constexpr int kPodcastRowHeight = 17;
// Start, Playing Now, Audio, Images, Video, Home, Podcasts: the podcasts' home is the seventh row; its feed the
// second below it, after the home page's own item.
constexpr int kHomeRow = 6;
constexpr int kFeedRow = kHomeRow + 2;
constexpr int kVkRight = 0x27;

class PodcastPlacesProcessTest : public CHalvoraTest {};

std::string ClickRow(const RECT& rcTree, int nRow)
{
    return "click " + std::to_string(rcTree.left + 50) + ' ' +
           std::to_string(rcTree.top + kPodcastRowHeight * nRow + kPodcastRowHeight / 2) + '\n';
}

TEST_F(PodcastPlacesProcessTest, AClickOnAFeedShowsItsEpisodesUnderTheFeedHeader)
{
    CHttpTestServer server;
    server.SetAnswer("/feed.xml", "<rss><channel><title>Loopback Feed</title>"
                                  "<item><title>First Episode</title><enclosure url=\"" +
                                      server.Url("/files/1.mp3") +
                                      "\"/></item><item><title>Second Episode</title><enclosure url=\"" +
                                      server.Url("/files/2.mp3") + "\"/></item></channel></rss>");
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({"/Subscribe", server.Url("/feed.xml")}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot);
    const bool bListed =
        bShown && WaitForProgramLog("Top level: Start, Playing Now, Audio, Images, Video, Home, Podcasts, Playlists") &&
        WaitForProgramLog("2 episodes, 2 records") &&
        // The tree is filled again once the loader has started the podcasting
        // engine; the step after it is logged once that is done.
        WaitForProgramLog("Starting interface plugins");
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const bool bOpened = bListed && WriteProgramInput(input, ClickRow(rcTree, kHomeRow)) &&
                         WaitForProgramLog("Showing Podcasts");
    // The key opens the home item; the click that follows in the same write reaches its feed. The
    // key can reach the view that takes the focus once Podcasts shows, so the pair is sent again
    // until the feed shows.
    bool bFeedClicked = false;
    for (int nTry = 0; bOpened && !bFeedClicked && nTry < 5; ++nTry)
        bFeedClicked = WriteProgramInput(input,
                                         "type " + std::to_string(kVkRight) + '\n' + ClickRow(rcTree, kFeedRow)) &&
                       WaitForProgramLog("Showing Loopback Feed", std::chrono::seconds(5));
    const fs::path picture = HomePath() / "feed.png";
    const bool bFeedShown = bFeedClicked && WaitForProgramLog("Podcast Feed View - List: 2 files, header 1") &&
                            WriteProgramInput(input, "snapshot " + picture.string() + '\n') &&
                            WaitForScreenshot(picture);
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bShown) << "the program wrote no screenshot";
    ASSERT_TRUE(bListed) << "the tree did not list the podcasts' home, or the feed has no episodes";
    ASSERT_TRUE(bOpened) << "the home item did not open";
    EXPECT_TRUE(bFeedShown) << "the click did not show the feed's episodes under its header";
}

// The place of the child among the children the log names for the parent; -1 when none.
int LoggedChildIndex(const std::string& strParent, const std::string& strChild)
{
    const std::string strLog = ReadTextFile(GetLogFilePath().ToUtf8());
    const std::string strKey = "Children of " + strParent + ": ";
    const size_t nStart = strLog.rfind(strKey);
    if (nStart == std::string::npos)
        return -1;
    std::istringstream children(
        strLog.substr(nStart + strKey.size(), strLog.find('\n', nStart) - nStart - strKey.size()));
    int nIndex = 0;
    for (std::string strName; std::getline(children, strName, ','); ++nIndex) {
        if (strName.find_first_not_of(' ') != std::string::npos &&
            strName.substr(strName.find_first_not_of(' ')).rfind(strChild, 0) == 0)
            return nIndex;
    }
    return -1;
}

TEST_F(PodcastPlacesProcessTest, MyWebMediaOpensUnderAudioAsTheWebMediaView)
{
    constexpr int kAudioRow = 2; // Start, Playing Now, Audio
    // A library with a song: its Audio view has files to show and offers no import.
    const fs::path music = HomePath() / "music";
    fs::create_directories(music);
    std::ofstream(music / "song.mp3", std::ios::binary) << Id3v23Tag(Id3v2TextFrame("TIT2", "Song")) + MpegFrames(2);
    ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", music.string()})));
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForScreenshot(start.screenshot) &&
                         WaitForProgramLog("Top level: Start, Playing Now, Audio");
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    const bool bOpened = bListed && WriteProgramInput(input, ClickRow(rcTree, kAudioRow)) &&
                         WaitForProgramLog("Showing Audio") &&
                         WriteProgramInput(input, "type " + std::to_string(kVkRight) + '\n') &&
                         WaitForProgramLog("Children of Audio: ");
    // The click goes where the expanded rows show, as a user's would: after they are drawn.
    const fs::path expanded = HomePath() / "expanded.png";
    const bool bDrawn = bOpened && WriteProgramInput(input, "snapshot " + expanded.string() + '\n') &&
                        WaitForScreenshot(expanded);
    const int nIndex = bDrawn ? LoggedChildIndex("Audio", "My Web Media") : -1;
    const bool bShown = nIndex >= 0 && WriteProgramInput(input, ClickRow(rcTree, kAudioRow + 1 + nIndex)) &&
                        WaitForProgramLog("Showing My Web Media") &&
                        WaitForProgramLog("WebMedia View - List: 0 files, header 1") &&
                        WriteProgramInput(input, "snapshot " + (HomePath() / "web-media.png").string() + '\n') &&
                        WaitForScreenshot(HomePath() / "web-media.png");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bListed) << "the tree did not list Audio";
    ASSERT_TRUE(bOpened) << "Audio did not open";
    ASSERT_GE(nIndex, 0) << "Audio holds no \"My Web Media\"";
    EXPECT_TRUE(bShown) << "a click on \"My Web Media\" did not show the web-media view";
}

// The podcast configuration the program saved last; empty when there is none.
std::string SavedPodcastConfiguration(const fs::path& home)
{
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (entry.path().filename() == "podcast.xml")
            return ReadTextFile(entry.path());
    }
    return std::string();
}

TEST_F(PodcastPlacesProcessTest, ThePodcastsMenuAddsTheDefaultFeedsAndSwitchesAutomaticDownloads)
{
    CHttpTestServer server;
    server.SetAnswer("/defaults.opml", "<opml><body><outline text=\"Default One\" xmlUrl=\"" + server.Url("/one.xml") +
                                           "\"><outline text=\"Default Two\" xmlUrl=\"" + server.Url("/two.xml") +
                                           "\"/></outline></body></opml>");
    {
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(
            preferences.WriteString(u"Podcast - Default Feeds URL", CWString::FromUtf8(server.Url("/defaults.opml"))));
        ASSERT_TRUE(preferences.Flush());
        CloseSettingsRegistry();
    }
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    // The commands act once the loader has started the podcasting engine.
    const bool bStarted = WaitForScreenshot(start.screenshot) && WaitForProgramLog(kShippedTopLevel) &&
                          WaitForProgramLog("Starting interface plugins");
    const RECT rcTree = bStarted ? ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"] : RECT{};
    // Downloads start on: the menu offers to switch them off, then on again; each switch is saved.
    const size_t nOffMark = ProgramLogMark();
    const bool bOff = bStarted && ChooseFromTreeRowMenu(input, rcTree, kHomeRow, "Disable Auto Download") &&
                      WaitForProgramLogAfter(nOffMark, "CPodcast::WriteConfiguration\tSaved ");
    const std::string strOff = bOff ? SavedPodcastConfiguration(HomePath()) : std::string();
    const size_t nOnMark = ProgramLogMark();
    const bool bOn = bOff && ChooseFromTreeRowMenu(input, rcTree, kHomeRow, "Enable Auto Download") &&
                     WaitForProgramLogAfter(nOnMark, "CPodcast::WriteConfiguration\tSaved ");
    const std::string strOn = bOn ? SavedPodcastConfiguration(HomePath()) : std::string();
    // The list's feeds, the nested one too, show under Podcasts and are saved as default feeds.
    const size_t nAddMark = ProgramLogMark();
    const bool bAdded = bOn && ChooseFromTreeRowMenu(input, rcTree, kHomeRow, "Add Default Feeds") &&
                        WaitForProgramLogAfter(
                            nAddMark, "Children of Podcasts: Home, Default One, Default Two, Downloaded Podcasts") &&
                        WaitForProgramLogAfter(nAddMark, "CPodcast::WriteConfiguration\tSaved ");
    const std::string strAdded = bAdded ? SavedPodcastConfiguration(HomePath()) : std::string();
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bStarted) << "the podcasting engine did not start";
    ASSERT_TRUE(bOff) << "the menu offered no Disable Auto Download, or it was not saved";
    EXPECT_NE(strOff.find("<enable_download>0</enable_download>"), std::string::npos) << strOff;
    ASSERT_TRUE(bOn) << "the menu offered no Enable Auto Download after it, or it was not saved";
    EXPECT_NE(strOn.find("<enable_download>1</enable_download>"), std::string::npos) << strOn;
    ASSERT_TRUE(bAdded) << "Add Default Feeds did not put the list's two feeds under Podcasts";
    EXPECT_NE(strAdded.find("<isdefault>Yes</isdefault>"), std::string::npos) << strAdded;
}

} // namespace
