// The built program on a library of twelve generated photos: the test selects them all and
// chooses Send To > Email / Web > Gallery > "Local Web Gallery..."; in the Web Gallery Creator
// it types the title, chooses the upload and types the address of the test's FTP server (its
// port and the anonymous login are remembered from an earlier run); OK builds the gallery in
// the temporary folder and uploads it, and the loopback FTP server holds every file of it, the template's
// sub-folder included, each byte for byte as written locally.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/Keyboard.h"
#include "support/FtpTestServer.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/log/LogScope.h"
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
constexpr int kUploadRadioY = 306;
constexpr int kFtpPathX = 200;
constexpr int kFtpPathY = 355;

class WebGalleryProgramTest : public CHalvoraTest {
protected:
    fs::path Input() const { return HomePath() / "desktop-input"; }
    static std::string Key(int nKey) { return "type " + std::to_string(nKey) + '\n'; }

    // The items (selectable, text) of the menu level shown last after the mark.
    static std::vector<std::pair<bool, std::string>> LastMenuAfter(size_t nMark)
    {
        std::vector<std::pair<bool, std::string>> aItems;
        std::istringstream in(ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark));
        for (std::string strLine; std::getline(in, strLine);) {
            if (strLine.find("Menu shown at depth") != std::string::npos)
                aItems.clear();
            const size_t nItem = strLine.find("Menu item: ");
            if (nItem == std::string::npos)
                continue;
            const std::string strItem = strLine.substr(nItem + 11);
            const size_t nBar = strItem.find('|');
            std::string strText = strItem.substr(nBar + 1);
            std::erase(strText, '&');
            const std::string strState = strItem.substr(0, nBar);
            aItems.emplace_back(strState == "enabled" || strState == "submenu", strText);
        }
        return aItems;
    }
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
        for (const auto& [bSelectable, strText] : LastMenuAfter(nMark)) {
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
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(WebGalleryProgramTest, LocalWebGalleryBuildsTheGalleryAndUploadsEveryFileByFtp)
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
    start.aEnvironment = {
        {"HALVORA_DESKTOP_INPUT", Input().string()}, {"HALVORA_LOG_MENUS", "1"}, {"HALVORA_PRODUCT_OPTIONS", "19,148"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) &&
                        WaitForProgramLog("ReloadFiles\t" + std::to_string(kPhotoCount) + " files") &&
                        WaitForProgramLog("CLoaderThread::Thread\tFinish");
    const RECT rcView = bShown ? ReadScreenshotLayout(start.screenshot)["Main Frame - HV View 1"] : RECT{};
    const auto fnAt = [](int x, int y) { return std::to_string(x) + ' ' + std::to_string(y) + '\n'; };
    const int x = rcView.left + 120;
    // Every photo selected: the first row, then Shift+End; a right click opens the file-list menu.
    size_t nMark = ProgramLogMark();
    const bool bMenu = bShown &&
                       WriteProgramInput(
                           Input(), "click " + fnAt(rcView.left + kGalleryNameHeaderX, rcView.top + kGalleryHeaderY)) &&
                       WriteProgramInput(Input(), "click " + fnAt(x, rcView.top + kGalleryFirstRowY) + "press " +
                                                      std::to_string(VK_SHIFT) + '\n' + Key(VK_END) + "release " +
                                                      std::to_string(VK_SHIFT) + '\n') &&
                       GoToMenuItem("rclick " + fnAt(x, rcView.top + kGalleryFirstRowY), "Send To", 0) &&
                       WaitForProgramLogAfter(nMark, "File list menu for " + std::to_string(kPhotoCount) + " files");
    nMark = ProgramLogMark();
    const bool bChosen = bMenu && GoToMenuItem(Key(VK_RIGHT), "Email / Web", 1) &&
                         GoToMenuItem(Key(VK_RIGHT), "Gallery", 2) &&
                         GoToMenuItem(Key(VK_RIGHT), "Local Web Gallery...", 3) &&
                         WriteProgramInput(Input(), Key(VK_RETURN)) &&
                         WaitForProgramLogAfter(nMark, "Web Gallery Creator for " + std::to_string(kPhotoCount));
    const fs::path dialogShot = HomePath() / "creator.png";
    // The title field has the focus with its text selected; then the upload choice and the
    // server's address.
    const bool bFilled = bChosen && WriteProgramInput(Input(), "text Holiday\n") &&
                         WriteProgramInput(Input(), "click " + fnAt(kUploadRadioX, kUploadRadioY)) &&
                         WriteProgramInput(Input(), "click " + fnAt(kFtpPathX, kFtpPathY)) &&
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
    ASSERT_TRUE(bShown) << "the program listed no photos";
    ASSERT_TRUE(bMenu) << "the file-list menu offered no Send To";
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

} // namespace
