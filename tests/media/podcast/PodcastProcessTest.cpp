// The built program as a user meets a podcast: "halvora /Subscribe <address>" with a feed of
// three episodes on a loopback server of the test. The feed is subscribed and shown, its
// episodes enter the library and none downloads by itself; the newest, asked for from the
// list's menu, is downloaded to where the templates put it, and
// podcast.xml keeps the feed: after a restart the feed is back and the downloaded episode is
// not fetched again.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/AudioFixtures.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"

namespace fs = std::filesystem;

namespace {

constexpr char kFeedTitle[] = "Halvora Test Feed";
// The middle of the feed list's first row below the top of the view.
constexpr int kFirstRowY = 167;

class PodcastProcessTest : public CHalvoraTest {
protected:
    fs::path LibraryFolder() const { return HomePath() / "data" / "Library"; }

    std::string Feed(const std::string& strMp3) const
    {
        std::string strItems;
        const char* const aszTitles[] = {"First Episode", "Second Episode", "Third Episode"};
        for (int i = 0; i < 3; ++i) {
            const std::string strFile = "ep" + std::to_string(i + 1) + ".mp3";
            strItems += "<item><title>" + std::string(aszTitles[i]) + "</title><pubDate>" + std::to_string(8 + i) +
                        " Dec 2026 10:00:00 GMT</pubDate><enclosure url=\"" + m_server.Url("/files/" + strFile) +
                        "\" type=\"audio/mpeg\" length=\"" + std::to_string(strMp3.size()) + "\"/></item>";
        }
        return "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:itunes=\"x\"><channel><title>" +
               std::string(kFeedTitle) +
               "</title><link>http://127.0.0.1/</link><description>Three tones."
               "</description><itunes:image href=\"" +
               m_server.Url("/files/cover.png") + "\"/>" + strItems + "</channel></rss>";
    }

    // The user's podcast settings: the newest episode of each feed is downloaded by itself, a
    // setting a new subscription does not take.
    void WritePodcastSettings() const
    {
        fs::create_directories(LibraryFolder());
        std::ofstream(LibraryFolder() / "podcast.xml")
            << "<podcast><version>2</version><download><auto_max_episodes>1</auto_max_episodes></download></podcast>";
    }

    // A one-pixel PNG, written byte by byte.
    static std::string CoverPng()
    {
        static const unsigned char kPng[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
            0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x64, 0x60, 0xF8, 0x5F, 0x0F, 0x00, 0x02, 0x87, 0x01, 0x80,
            0xEB, 0x47, 0xBA, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        return std::string(reinterpret_cast<const char*>(kPng), sizeof(kPng));
    }

    struct SEpisodes {
        int nRecords = 0; // with the feed's "Feed URL"
        int nDownloaded = 0;
        std::string strDownloadedPath;
        std::string strDownloadedName;
        std::string strDownloadedImage;
    };

    SEpisodes ReadEpisodes(const std::string& strFeedUrl) const
    {
        SEpisodes episodes;
        HVDB library(u"Library", CWString::FromUtf8(LibraryFolder().string() + "/"));
        EXPECT_TRUE(library.Load());
        CScopedLock lock(library.GetLock());
        CMediaInfoArray files(&library);
        const CWString strField = u"Feed URL";
        const CWString strUrl = CWString::FromUtf8(strFeedUrl);
        CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), 0xD01, &strField, &strUrl);
        episodes.nRecords = files.GetCount();
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            if (!pFile || (pFile->GetSavedFlags() & 0x1) == 0)
                continue;
            ++episodes.nDownloaded;
            episodes.strDownloadedPath = pFile->GetString(u"Filename").ToUtf8();
            episodes.strDownloadedName = pFile->GetString(u"Name").ToUtf8();
            episodes.strDownloadedImage = pFile->GetString(u"Image File").ToUtf8();
        }
        return episodes;
    }

    CHttpTestServer m_server;
};

TEST_F(PodcastProcessTest, ASubscribedFeedDownloadsItsNewestEpisodeAndComesBackAfterARestart)
{
    const fs::path tones = HomePath() / "tones";
    fs::create_directories(tones);
    const SAudioFormat& mp3 = AudioFormats()[0];
    if (!MakeAudioFile(tones, mp3))
        GTEST_SKIP() << "no MP3 encoder: " << MissingGstElement(mp3);
    const std::string strMp3 = ReadTextFile(tones / "tone.mp3");
    for (int i = 1; i <= 3; ++i)
        m_server.AddFile("ep" + std::to_string(i) + ".mp3", strMp3);
    m_server.AddFile("cover.png", CoverPng());
    m_server.SetAnswer("/feed.xml", Feed(strMp3), "Content-Type: application/rss+xml\r\n");
    WritePodcastSettings();
    const std::string strFeedUrl = m_server.Url("/feed.xml");

    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    pid_t nProgram = StartProgram({"/Subscribe", strFeedUrl}, start);
    ASSERT_GT(nProgram, 0);
    const bool bSubscribed = WaitForScreenshot(start.screenshot) &&
                             WaitForProgramLog(std::string("Subscribed to ") + kFeedTitle) &&
                             WaitForProgramLog("Showing podcast feed " + strFeedUrl);
    const bool bListed = bSubscribed && WaitForProgramLog("3 episodes, 3 records") &&
                         WaitForProgramLog("lists 3 files");
    // The scheduler's pass after the episodes came finds nothing to download by itself.
    std::string strBeforeAsking;
    const bool bLookedForWork = bListed && WaitUntil([&] {
                                    strBeforeAsking = ReadTextFile(GetLogFilePath().ToUtf8());
                                    const size_t nListed = strBeforeAsking.find("3 episodes, 3 records");
                                    return nListed != std::string::npos &&
                                           strBeforeAsking.find("No work found", nListed) != std::string::npos;
                                });
    // The list's first row, under the feed's header and the column header: the newest episode.
    const RECT rcView = ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"];
    const std::string strFirstRow = std::to_string(rcView.left + 100) + ' ' + std::to_string(rcView.top + kFirstRowY);
    const bool bAsked = bLookedForWork && ChooseFromMenuAt(input, strFirstRow, "Download");
    const bool bDownloaded = bAsked && WaitForProgramLog("Episode Third Episode is in the library");
    const bool bSaved = bDownloaded && WaitForProgramLog("Saved ");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bSubscribed) << "the feed was not subscribed and shown";
    ASSERT_TRUE(bListed) << "the feed's episodes did not enter the library";
    ASSERT_TRUE(bLookedForWork) << "the scheduler did not look for work once the episodes came";
    EXPECT_EQ(strBeforeAsking.find("ReadURLToFile"), std::string::npos)
        << "a new subscription downloaded an episode by itself";
    ASSERT_TRUE(bAsked) << "the episode's menu offered no Download";
    ASSERT_TRUE(bDownloaded) << "the newest episode was not downloaded";
    EXPECT_TRUE(bSaved) << "podcast.xml was not written";

    // The records of episodes not downloaded stay in the library beside the downloaded one, the
    // library's with its "Feed URL".
    const SEpisodes episodes = ReadEpisodes(strFeedUrl);
    EXPECT_EQ(episodes.nRecords, 3);
    EXPECT_EQ(episodes.nDownloaded, 1);
    EXPECT_EQ(episodes.strDownloadedName, "Third Episode");
    // The templates' place: the feed's folder, the date and the title.
    const fs::path downloaded(episodes.strDownloadedPath);
    EXPECT_EQ(downloaded.parent_path().filename().string(), kFeedTitle);
    EXPECT_EQ(downloaded.parent_path().parent_path().filename().string(), "Podcast");
    EXPECT_EQ(downloaded.filename().string(), "2026-12-10 Third Episode.mp3");
    EXPECT_EQ(ReadTextFile(downloaded), strMp3);
    // The feed's cover art, checked and kept in the podcast folder, is the episode's picture.
    EXPECT_EQ(ReadTextFile(downloaded.parent_path().parent_path() / "Cover Art" / (std::string(kFeedTitle) + ".png")),
              CoverPng());
    EXPECT_FALSE(episodes.strDownloadedImage.empty());
    const std::string strConfig = ReadTextFile(LibraryFolder() / "podcast.xml");
    EXPECT_NE(strConfig.find("<name>" + std::string(kFeedTitle) + "</name>"), std::string::npos) << strConfig;
    EXPECT_NE(strConfig.find("<url>" + strFeedUrl + "</url>"), std::string::npos) << strConfig;
    // The desktop hands the subscription links to the program.
    const std::string strDesktop = ReadTextFile(HomePath() / "applications" / "halvora.desktop");
    for (const char* pszScheme : {"feed", "itpc", "pcast", "podcast"})
        EXPECT_NE(strDesktop.find(std::string("x-scheme-handler/") + pszScheme + ";"), std::string::npos) << strDesktop;

    // A restart reads the feed back from podcast.xml, finds its records and fetches no episode again.
    nProgram = StartProgram({});
    ASSERT_GT(nProgram, 0);
    bool bBack = WaitForProgramLog("3 episodes, 3 records");
    const size_t nMark = ProgramLogMark();
    bBack = bBack && WaitForProgramLogAfter(nMark, "No work found");
    EXPECT_EQ(EndProgram(nProgram), 0);
    EXPECT_TRUE(bBack) << "the feed did not come back from podcast.xml";
    EXPECT_EQ(ReadTextFile(GetLogFilePath().ToUtf8()).find("is in the library"), std::string::npos);
    const SEpisodes after = ReadEpisodes(strFeedUrl);
    EXPECT_EQ(after.nRecords, 3);
    EXPECT_EQ(after.nDownloaded, 1);
    EXPECT_EQ(after.strDownloadedPath, episodes.strDownloadedPath);
}

} // namespace
