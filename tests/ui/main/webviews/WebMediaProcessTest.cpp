// The built program as a user meets web media, headless with the browser engine on a private
// X server: the start page leads to a page of a loopback server that links a video page and a
// stream playlist. A click on the video link asks what it becomes; Download puts the video
// into the library under the page's title. A click on the playlist asks about the stream; Play
// plays its first stream in the zone (no sound output).

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/DisplayTestSupport.h"
#include "support/AudioFixtures.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Where the links page puts its links, in page pixels.
constexpr int kVideoLinkX = 100;
// The middle of the video link: it starts at 100 and is 80 high, so 100 + 40 = 140. Its width runs
// from 40 to 540, so x = 100 lies inside. These numbers must follow the styles in ServePages.
constexpr int kVideoLinkY = 140;
constexpr int kPlaylistLinkX = 100;
// The radio link starts at 300 with the same height, which puts its middle at 340.
constexpr int kPlaylistLinkY = 340;
// Key writes these codes in decimal, so 0x28 goes out as "type 40" and 0x0D as "type 13".
constexpr int kWebMediaKeyDown = 0x28;
constexpr int kKeyReturn = 0x0D;
// Used for the served page's title, the awaited log line, the record's name and the file name, so
// it must stay usable as a file name.
constexpr char kVideoTitle[] = "Halvora Test Video";

// The program runs as a separate process, so the test steers it from outside: settings, start page
// and server answers are prepared before it starts, input goes through a pipe, and progress is
// read from its log. The library is opened here only after the program has ended.
class WebMediaProcessTest : public CHalvoraTest {
protected:
    fs::path LibraryFolder() const { return HomePath() / "data" / "Library"; }
    fs::path DownloadFolder() const { return HomePath() / "web media"; }

    // Written and closed before the program starts, since that process reads them for itself. The
    // video site's address is pointed at the loopback server, which keeps the test off the public
    // network.
    void WriteSettings() const
    {
        ASSERT_TRUE(OpenPreferencesKey());
        (void)g_PreferencesKey.WriteString(u"Web Media - Site Address - YouTube", CWString::FromUtf8(m_server.Url("")));
        (void)g_PreferencesKey.WriteString(u"Web Media - Download Path",
                                           CWString::FromUtf8(DownloadFolder().string() + "/"));
        ClosePreferencesKey();
        CSettingsKey engine;
        ASSERT_TRUE(OpenSettingsKey(u"Playback Engine", engine, kSettingsCreate));
        // A sink that discards the sound, so playing works on a machine without an audio device.
        engine.WriteString(u"Audio Output", u"fakesink");
        engine.Close();
        CloseSettingsRegistry();
    }

    // The start page goes on to the server's page of links.
    void WriteStartPage() const
    {
        // The page lies in the application data folder where the program looks for its start page;
        // the script in it leads on to the server without a click.
        const fs::path folder = fs::path(GetApplicationDataFolder().ToUtf8()) / "Data/Custom Webpages/English/Start";
        fs::create_directories(folder);
        std::ofstream(folder / "index.html") << "<html><head><title>Start page</title></head><body><script>"
                                                "location.href = '"
                                             << m_server.Url("/links.html") << "';</script></body></html>";
    }

    void ServePages(const std::string& strVideo, const std::string& strTone)
    {
        // Both links share this box, 500 wide and 80 high, and differ only in their top. The fixed
        // position makes the click points independent of fonts and text flow.
        const std::string strLink = "style='position:absolute;left:40px;display:block;width:500px;height:80px'";
        m_server.SetAnswer("/links.html",
                           "<html><head><title>Halvora Links</title></head>"
                           "<body style='margin:0;font-size:40px;font-family:sans-serif'>"
                           "<a href='" +
                               m_server.Url("/watch?v=hv42") + "' " + strLink +
                               " id='video'>The video</a>"
                               "<a href='" +
                               m_server.Url("/radio.pls") + "' " + strLink +
                               " id='radio'>The radio</a>"
                               "<style>#video{top:100px} #radio{top:300px}</style></body></html>",
                           "Content-Type: text/html\r\n");
        // The title follows a "YouTube - " prefix, which must be gone from the name the download
        // gets. The script's video_id matches the one ReadDownloaded looks for in the record's
        // address.
        m_server.SetAnswer("/watch",
                           std::string("<html><head><title>YouTube - ") + kVideoTitle +
                               "</title></head><body><script>var swfArgs = {\"video_id\": \"hv42\", \"t\": \"x1\"};"
                               "</script></body></html>",
                           "Content-Type: text/html\r\n");
        m_server.SetAnswer("/get_video", strVideo, "Content-Type: video/mp4\r\n");
        // Files added this way are served below /files/, which is the address the playlist entry
        // and the awaited log line use.
        m_server.AddFile("tone.mp3", strTone);
        // A playlist with one entry; a length of -1 marks a stream without a known end.
        m_server.SetAnswer("/radio.pls",
                           "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + m_server.Url("/files/tone.mp3") +
                               "\r\nTitle1=Halvora Radio\r\nLength1=-1\r\nVersion=2\r\n",
                           "Content-Type: audio/x-scpls\r\n");
    }

    // nRecords counts the matching records, while the two texts come from the last match, so they
    // are unambiguous only when the count is 1.
    struct SDownloaded {
        int nRecords = 0;
        std::string strFilename;
        std::string strName;
    };
    SDownloaded ReadDownloaded() const
    {
        SDownloaded downloaded;
        // Loads the library from disk into an object of its own, so it shows what the program
        // saved and not what it merely held in memory.
        HVDB library(u"Library", CWString::FromUtf8(LibraryFolder().string() + "/"));
        EXPECT_TRUE(library.Load());
        // ForEachFileLocked expects its caller to hold the library's lock.
        CScopedLock lock(library.GetLock());
        library.GetFileMap()->ForEachFileLocked([&](const CMediaFile* pConst) {
            // The getters used here need a non-const file; the record is only read.
            auto* pFile = const_cast<CMediaFile*>(pConst);
            // Passes over files that are not saved in the library and those from another address.
            // The address part names the video's id, so the streamed tone is not counted.
            if ((pFile->GetSavedFlags() & kSavedInLibrary) == 0 ||
                pFile->GetString(u"Web Media URL").Find(u"/get_video?video_id=hv42") < 0)
                return;
            ++downloaded.nRecords;
            downloaded.strFilename = pFile->GetString(u"Filename").ToUtf8();
            downloaded.strName = pFile->GetString(u"Name").ToUtf8();
        });
        return downloaded;
    }

    // Turns a point in the page into a desktop point by adding the view's corner: with the corner
    // at 200, 50 the video link's 100, 140 becomes "click 300 190". The line break ends the
    // command.
    static std::string At(const char* pszWhat, const RECT& rc, int x, int y)
    {
        return std::string(pszWhat) + ' ' + std::to_string(rc.left + x) + ' ' + std::to_string(rc.top + y) + '\n';
    }
    static std::string Key(int nKey) { return "type " + std::to_string(nKey) + '\n'; }

    CHttpTestServer m_server;
};

TEST_F(WebMediaProcessTest, AVideoLinkDownloadsIntoTheLibraryAndAStreamPlaylistPlays)
{
#if defined(HALVORA_SANITIZE_THREAD)
    GTEST_SKIP() << "WebKit and GTK are not built for ThreadSanitizer: their own threads would report races";
#endif
    const SAudioFormat* pMp4 = nullptr;
    for (const SAudioFormat& format : AudioFormats())
        if (std::string(format.m_pszExtension) == "m4a")
            pMp4 = &format;
    // The first format has to be the MP3 one, since its output is read below as tone.mp3.
    const SAudioFormat& mp3 = AudioFormats()[0];
    const fs::path media = HomePath() / "media";
    fs::create_directories(media);
    // The null check comes first, so pMp4 is dereferenced only when the format was found.
    if (!pMp4 || !MakeAudioFile(media, *pMp4) || !MakeAudioFile(media, mp3))
        GTEST_SKIP() << "no MP4 or MP3 encoder";
    std::string strWhy;
    // Held until the end of the test, so the display outlives the program that draws on it.
    const std::unique_ptr<CXvfbServer> spDisplay = CXvfbServer::StartForSuite(strWhy);
    if (!spDisplay)
        GTEST_SKIP() << "no X server for the browser engine: " << strWhy;
    // The sound-only MP4 file stands in for the video. Its bytes are kept for the comparison with
    // the downloaded file.
    const std::string strVideo = ReadTextFile(media / "tone.m4a");
    ServePages(strVideo, ReadTextFile(media / "tone.mp3"));
    WriteSettings();
    WriteStartPage();

    const fs::path input = HomePath() / "desktop-input";
    // The pipe must exist before the program starts, because the program gets its path through the
    // environment.
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.errorFile = HomePath() / "errors.txt";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    // From here each step is tried only if the one before succeeded, and failures are kept in
    // flags instead of ending the test. A broken step thus skips the later waits and still reaches
    // EndProgram.
    const bool bShown = WaitForScreenshot(start.screenshot);
    const RECT rc = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"] : RECT{};
    // The zones are made a moment after the window shows.
    const bool bLinks = bShown && WaitForProgramLog("Title: Halvora Links") && WaitForProgramLog("Creating zones");
    // Download is the fourth choice (no files for cover art): three steps down from the first.
    const bool bAsked = bLinks && WriteProgramInput(input, At("click", rc, kVideoLinkX, kVideoLinkY)) &&
                        WaitForProgramLog("Asking what the link becomes");
    // Three steps down lead from the first choice to the fourth, and Return accepts it. The log
    // line with the title appears when the file has been taken into the library.
    const bool bDownloaded = bAsked &&
                             WriteProgramInput(input, Key(kWebMediaKeyDown) + Key(kWebMediaKeyDown) +
                                                          Key(kWebMediaKeyDown) + Key(kKeyReturn)) &&
                             WaitForProgramLog(std::string("Web media ") + kVideoTitle + " is in the library");
    // Marks the present end of the log, so the waits below cannot be satisfied by lines from the
    // download part.
    const size_t nMark = ProgramLogMark();
    const std::string strStream = m_server.Url("/files/tone.mp3");
    const bool bStreamAsked = bDownloaded &&
                              WriteProgramInput(input, At("click", rc, kPlaylistLinkX, kPlaylistLinkY)) &&
                              WaitForProgramLogAfter(nMark, "Asking what the stream becomes");
    // Return without any step down accepts the first choice, which is Play here. Both the stream's
    // address and the success line must appear after the mark.
    const bool bPlayed = bStreamAsked && WriteProgramInput(input, Key(kKeyReturn)) &&
                         WaitForProgramLogAfter(nMark, "Processing play for '" + strStream + "'") &&
                         WaitForProgramLogAfter(nMark, "\tPlay succeeded");
    // Ends the program before the first ASSERT, which would otherwise leave the test with the
    // process still running. Its error output is shown if it did not exit with 0.
    EXPECT_EQ(EndProgram(nProgram), 0) << ReadTextFile(HomePath() / "errors.txt");

    // Checked in the order of the steps, so the first message names the step that failed and not
    // one that was skipped because of it.
    ASSERT_TRUE(bShown) << "the program showed no main window";
    ASSERT_TRUE(bLinks) << "the start page did not lead to the server's links";
    ASSERT_TRUE(bAsked) << "a click on the video link asked nothing";
    ASSERT_TRUE(bDownloaded) << "the video was not downloaded into the library";
    const SDownloaded downloaded = ReadDownloaded();
    EXPECT_EQ(downloaded.nRecords, 1);
    EXPECT_EQ(downloaded.strName, kVideoTitle);
    EXPECT_EQ(downloaded.strFilename, (DownloadFolder() / (std::string(kVideoTitle) + ".mp4")).string());
    // The stored file must match the served bytes exactly. It is named .mp4 although the sample
    // came from an .m4a file.
    EXPECT_EQ(ReadTextFile(DownloadFolder() / (std::string(kVideoTitle) + ".mp4")), strVideo);
    ASSERT_TRUE(bStreamAsked) << "a click on the playlist asked nothing";
    EXPECT_TRUE(bPlayed) << "the playlist's stream did not play in the zone";
}

} // namespace
