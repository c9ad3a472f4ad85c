// The built program on a library of twelve generated photos. Local Web Gallery: the test selects them all and
// chooses Send To > Email / Web > Gallery > "Local Web Gallery..."; in the Web Gallery Creator
// it types the title, chooses the upload and types the address of the test's FTP server (its
// port and the anonymous login are remembered from an earlier run); OK builds the gallery in
// the temporary folder and uploads it, and the loopback FTP server holds every file of it, the template's
// sub-folder included, each byte for byte as written locally. Share to Web: the same selection
// opens the side panel's "Share to Web" page with the twelve photos; its "Make Public" box shows
// and a click clears it (so the program asks whether to make it public after all); its Create
// button (the account is remembered) has the gallery made, zipped and put on the gallery
// service's loopback FTP server, and submitted to its loopback HTTP scripts.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/Keyboard.h"
#include "support/FtpTestServer.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/log/LogScope.h"
#include "system/secrets/SecretStore.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotoCount = 12;
constexpr int kGalleryNameHeaderX = 100;
constexpr int kGalleryHeaderY = 10;
constexpr int kGalleryFirstRowY = 30;
// The creator opens at the desktop's top left: its upload choice and the FTP path's field.
constexpr int kUploadRadioX = 80;
constexpr int kUploadRadioY = 327;
constexpr int kFtpPathX = 200;
constexpr int kFtpPathY = 378;

class WebGalleryProgramTest : public CHalvoraTest {
protected:
    fs::path Input() const { return HomePath() / "desktop-input"; }
    static std::string Key(int nKey) { return "type " + std::to_string(nKey) + '\n'; }

    // Opens a menu level with the input and walks down to the item (Home, then Down over the
    // selectable items); false when the level or the enabled item did not come.
    bool GoToMenuItem(const std::string& strOpen, const std::string& strItem, int nDepth)
    {
        const size_t nMark = ProgramLogMark();
        // A mark written once the level shows is logged after all of its items.
        const std::string strMark = "menu level " + std::to_string(nDepth) + " at " + std::to_string(nMark);
        if (!WriteProgramInput(Input(), strOpen) ||
            !WaitForProgramLogAfter(nMark, "Menu shown at depth " + std::to_string(nDepth)) ||
            !WriteProgramInput(Input(), "mark " + strMark + '\n') ||
            !WaitForProgramLogAfter(nMark, "Desktop mark " + strMark))
            return false;
        std::string strKeys = Key(VK_HOME);
        bool bFirst = true;
        for (const SLoggedMenuItem& item : WaitForLoggedMenuLevel(nMark)) {
            const bool bSelectable = item.IsSelectable();
            std::string strText = item.strText;
            std::erase(strText, '&');
            if (bSelectable && strText == strItem)
                return WriteProgramInput(Input(), strKeys);
            if (!bSelectable && bFirst)
                strKeys += Key(VK_DOWN);
            if (bSelectable)
                strKeys += Key(VK_DOWN);
            bFirst = false;
        }
        ADD_FAILURE() << strItem << " is not an enabled item of menu level " << nDepth;
        return false;
    }
    // Twelve photos, imported by the program.
    void ImportPhotos()
    {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        if (!spImage)
            GTEST_SKIP() << "the tools module (image objects) is not available";
        const fs::path photos = HomePath() / "Photos";
        fs::create_directories(photos);
        for (int i = 0; i < kPhotoCount; ++i) {
            ASSERT_TRUE(spImage->CreateBlank(640 + 10 * i, 480, RGB(20 * i, 100, 250 - 20 * i), 255));
            const fs::path path = photos / ("photo" + std::to_string(10 + i) + ".jpg");
            ASSERT_TRUE(spImage->SaveJpeg(CWString::FromUtf8(path.string()).View(), 85));
        }
        ASSERT_EQ(0, ProgramExitCode(StartProgram({"/SilentImport", photos.string()})));
    }
    static std::string At(int x, int y) { return std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
    // Once the program lists the photos: all of them selected (the first row, then Shift+End)
    // and Send To > Email / Web > Gallery > the item chosen. False when a step did not come.
    bool SendAllTo(const fs::path& screenshot, const std::string& strItem)
    {
        const bool bShown = WaitForScreenshot(screenshot) &&
                            WaitForProgramLog("ReloadFiles\t" + std::to_string(kPhotoCount) + " files") &&
                            WaitForProgramLog("CLoaderThread::Thread\tFinish");
        EXPECT_TRUE(bShown) << "the program listed no photos";
        const RECT rcView = bShown ? ReadScreenshotLayout(screenshot)["Main Frame - HV View 1"] : RECT{};
        const int x = rcView.left + 120;
        size_t nMark = ProgramLogMark();
        const bool bMenu =
            bShown &&
            WriteProgramInput(Input(),
                              "click " + At(rcView.left + kGalleryNameHeaderX, rcView.top + kGalleryHeaderY)) &&
            WriteProgramInput(Input(), "click " + At(x, rcView.top + kGalleryFirstRowY) + "press " +
                                           std::to_string(VK_SHIFT) + '\n' + Key(VK_END) + "release " +
                                           std::to_string(VK_SHIFT) + '\n') &&
            GoToMenuItem("rclick " + At(x, rcView.top + kGalleryFirstRowY), "Send To", 0) &&
            WaitForProgramLogAfter(nMark, "File list menu for " + std::to_string(kPhotoCount) + " files");
        EXPECT_TRUE(bMenu) << "the file-list menu offered no Send To";
        nMark = ProgramLogMark();
        const bool bChosen = bMenu && GoToMenuItem(Key(VK_RIGHT), "Email / Web", 1) &&
                             GoToMenuItem(Key(VK_RIGHT), "Gallery", 2) && GoToMenuItem(Key(VK_RIGHT), strItem, 3) &&
                             WriteProgramInput(Input(), Key(VK_RETURN));
        EXPECT_TRUE(bChosen) << "Send To > Email / Web > Gallery > " << strItem << " could not be chosen";
        return bChosen;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(WebGalleryProgramTest, LocalWebGalleryBuildsTheGalleryAndUploadsEveryFileByFtp)
{
    ASSERT_NO_FATAL_FAILURE(ImportPhotos());
    if (IsSkipped())
        return;

    CFtpTestServer server;
    ASSERT_TRUE(OpenPreferencesKey());
    (void)g_PreferencesKey.WriteInt(u"HTML Gallery Upload - Anon", 1);
    (void)g_PreferencesKey.WriteInt(u"HTML Gallery Upload - Open in Browser", 0);
    (void)g_PreferencesKey.WriteString(u"HTML Gallery Upload - Port", CWString::FormatNew(u"%d", server.GetPort()));
    ClosePreferencesKey();
    CloseSettingsRegistry();

    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const size_t nMark = ProgramLogMark();
    const bool bChosen = SendAllTo(start.screenshot, "Local Web Gallery...") &&
                         WaitForProgramLogAfter(nMark, "Web Gallery Creator for " + std::to_string(kPhotoCount));
    const fs::path dialogShot = HomePath() / "creator.png";
    // The title field has the focus with its text selected; then the upload choice and the
    // server's address.
    const bool bFilled = bChosen && WriteProgramInput(Input(), "text Holiday\n") &&
                         WriteProgramInput(Input(), "click " + At(kUploadRadioX, kUploadRadioY)) &&
                         WriteProgramInput(Input(), "click " + At(kFtpPathX, kFtpPathY)) &&
                         WriteProgramInput(Input(), "text ftp://127.0.0.1/pub/holiday\n");
    const bool bShot = bFilled && WriteProgramInput(Input(), "snapshot " + dialogShot.string() + '\n') &&
                       WaitForScreenshot(dialogShot);
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"); pszKeep && bShot)
        fs::copy_file(dialogShot, fs::path(pszKeep) / "creator.png", fs::copy_options::overwrite_existing);
    // OK is the dialog's default button.
    const bool bUploaded = bShot && WriteProgramInput(Input(), Key(VK_RETURN)) &&
                           WaitForProgramLogAfter(nMark, "Upload of ") && WaitForProgramLogAfter(nMark, "files: done");
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bChosen) << "Send To > Email / Web > Gallery > Local Web Gallery... opened no creator";
    ASSERT_TRUE(bUploaded) << strLog;

    const fs::path local = HomePath() / "data" / "Temp" / "WebGallery";
    std::map<std::string, std::string> mapServer = server.GetFiles();
    int nLocalFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(local)) {
        if (!entry.is_regular_file() || entry.path().filename() == ".halvora-gallery")
            continue;
        ++nLocalFiles;
        const std::string strRemote = "/pub/holiday/" + fs::relative(entry.path(), local).string();
        ASSERT_EQ(1U, mapServer.count(strRemote)) << strRemote << " did not arrive";
        EXPECT_EQ(Read(entry.path()), mapServer[strRemote]) << strRemote << " differs from the local copy";
    }
    EXPECT_EQ(static_cast<size_t>(nLocalFiles), mapServer.size()) << "only the gallery's files arrive";
    EXPECT_EQ(1U, mapServer.count("/pub/holiday/index.html"));
    EXPECT_EQ(1U, mapServer.count("/pub/holiday/style/gallery.css")) << "the template's sub-folder";
    for (int i = 0; i < kPhotoCount; ++i) {
        SCOPED_TRACE(i);
        const std::string strIndex = std::to_string(i);
        EXPECT_EQ(1U, mapServer.count("/pub/holiday/slide" + strIndex + ".html"));
        EXPECT_EQ(1U, mapServer.count("/pub/holiday/image" + strIndex + ".jpg"));
        EXPECT_EQ(1U, mapServer.count("/pub/holiday/thumb" + strIndex + ".jpg"));
        EXPECT_EQ(1U, mapServer.count("/pub/holiday/idx" + strIndex + ".jpg"));
    }
    EXPECT_NE(std::string::npos, mapServer["/pub/holiday/index.html"].find("<title>Holiday</title>"));
    EXPECT_EQ(1U, server.GetFolders().count("/pub/holiday")) << "both levels were made";
}

TEST_F(WebGalleryProgramTest, ShareToWebPutsTheGalleryOnTheGalleryService)
{
    ASSERT_NO_FATAL_FAILURE(ImportPhotos());
    if (IsSkipped())
        return;
    CFtpTestServer ftp;
    ftp.AddFolder("/upload");
    CHttpTestServer http;
    std::mutex lock;
    std::vector<std::string> astrRequests;
    http.SetHandler([&](const CHttpTestServer::SRequest& request, std::string& strBody) {
        if (request.strPath.rfind("/nolk/", 0) != 0)
            return false;
        std::lock_guard guard(lock);
        astrRequests.push_back(request.strPath + request.strQuery);
        const auto fnAsks = [&](const char* pszFunction) {
            return request.strQuery.find(pszFunction) != std::string::npos;
        };
        strBody = fnAsks("function=3")   ? "Success: welcome"
                  : fnAsks("function=2") ? "Error: no gallery of that name"
                  : fnAsks("function=4") ? "500000000"
                                         : "Gallery 7 created";
        return true;
    });
    http.SetAnswer("/configuration", http.Url("/nolk/submitgallery.php?method=1"));
    http.SetAnswer("/upload-address", "ftp://127.0.0.1:" + std::to_string(ftp.GetPort()) + "/");
    ASSERT_TRUE(OpenPreferencesKey());
    for (const auto& [pszName, strValue] : {std::pair{u"MyGal - Service Configuration", http.Url("/configuration")},
                                            {u"MyGal - Upload Configuration", http.Url("/upload-address")},
                                            {u"MyGal - Ver", std::string("2")},
                                            {u"MyGal - Email", std::string("ann@example.com")},
                                            {u"MyGal - Title", std::string("Holiday")}})
        (void)g_PreferencesKey.WriteString(pszName, CWString::FromUtf8(strValue));
    (void)g_PreferencesKey.WriteInt(u"MyGal - RMVXPW", 1);
    ClosePreferencesKey();
    CloseSettingsRegistry();
    ASSERT_TRUE(StoreSecret(u"MyGal - VXPWD", u"secret"));

    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const size_t nMark = ProgramLogMark();
    const fs::path pageShot = HomePath() / "share.png";
    const bool bOpened = SendAllTo(start.screenshot, "Share to Web...") &&
                         WaitForProgramLogAfter(nMark, std::to_string(kPhotoCount) + " files for the gallery") &&
                         WriteProgramInput(Input(), "snapshot " + pageShot.string() + '\n') &&
                         WaitForScreenshot(pageShot);
    std::map<std::string, RECT> mapLayout = bOpened ? ReadScreenshotLayout(pageShot) : std::map<std::string, RECT>();
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"); pszKeep && bOpened)
        fs::copy_file(pageShot, fs::path(pszKeep) / "share-to-web.png", fs::copy_options::overwrite_existing);
    // "Make Public" shows on the page: its box and its words stand out from the page's face.
    const RECT rcPage = mapLayout["Share to Web"];
    const RECT rcCheck = mapLayout["Share to Web - Make Public"];
    const int yCheck = (rcCheck.top + rcCheck.bottom) / 2;
    int nDrawn = 0;
    std::unique_ptr<CVXImage> spShot = CreateVXImage();
    if (bOpened && rcCheck.bottom > rcCheck.top && spShot && spShot->LoadFile(pageShot.u16string())) {
        const uint32_t nFace = spShot->GetPixel(rcPage.right - 4, yCheck);
        for (int y = rcCheck.top; y < rcCheck.bottom; ++y) {
            for (int x = rcCheck.left; x < rcCheck.right; ++x)
                nDrawn += spShot->GetPixel(x, y) != nFace ? 1 : 0;
        }
    }
    EXPECT_GE(nDrawn, 60) << "the Make Public check box is not drawn";
    // A click on its box clears it; Create sits at the page's right, in the row under it.
    const bool bCreated = bOpened && rcCheck.bottom > 0 &&
                          WriteProgramInput(Input(), "click " + At(rcCheck.left + 6, yCheck)) &&
                          WriteProgramInput(Input(), "click " + At(rcPage.right - 30, rcCheck.bottom + 19)) &&
                          WaitForProgramLogAfter(nMark, "SendSubmit Result = Gallery 7 created");
    const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bOpened) << "Share to Web... opened no page with the photos";
    ASSERT_TRUE(bCreated) << strLog;
    EXPECT_EQ(std::string::npos, strLog.find("secret")) << "the log holds the password";

    const auto files = ftp.GetFiles();
    ASSERT_EQ(1U, files.size());
    const std::string& strZip = files.begin()->second;
    EXPECT_EQ(0U, files.begin()->first.rfind("/upload/", 0));
    for (int i = 0; i < kPhotoCount; ++i)
        EXPECT_NE(std::string::npos, strZip.find("slide" + std::to_string(i) + ".html")) << i;
    EXPECT_NE(std::string::npos, strZip.find("index.html"));
    std::lock_guard guard(lock);
    ASSERT_FALSE(astrRequests.empty());
    EXPECT_EQ(0U,
              astrRequests.back().rfind("/nolk/submitgallery.php?user=ann%40example%2ecom&password=secret&guid=", 0))
        << astrRequests.back();
    // Without "Make Public" the program asks whether the gallery should be public after all,
    // and the default answer makes it so.
    EXPECT_NE(std::string::npos, strLog.find("\"Warning\" takes its default answer")) << "the box was not cleared";
    EXPECT_NE(std::string::npos, astrRequests.back().find("&galleryname=Holiday&public=1"));
}

} // namespace
