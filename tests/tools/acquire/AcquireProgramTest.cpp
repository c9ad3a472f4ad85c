// The built program with a camera: a folder with a "DCIM" folder stands in for a camera's
// mounted card. The user's shortcut for Acquire Images opens the action window's acquire page,
// its Acquire button copies the pictures into the dated folder and the library, and Resize
// Images on the first picture listed makes it Small on disk while its record follows.
// With a scanner: SANE's "test" backend stands in for it; the user picks "Generic Scanner" in
// the page's list and the scanned page arrives as "New Picture.jpg".

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup/AppCommandLineActions.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotoWidth = 800;
constexpr int kPhotoHeight = 600;
const char* const kPhotos[] = {"IMG_0001.JPG", "IMG_0002.JPG"};
// The acquire page opens at the top of the action window: below the pane's header, the device
// list and then the Acquire button, each a skin frame high.
constexpr int kAcquireButtonX = 28;
constexpr int kAcquireButtonY = 72;
// The page's device list, above the Acquire button.
constexpr int kDeviceListX = 60;
constexpr int kDeviceListY = 44;
// The tree's fourth row, "Images".
constexpr int kImagesNodeX = 25;
constexpr int kImagesNodeY = 59;
// The images view shows its pictures as thumbnails under their album's heading, below its
// panes: the middle of the first picture's tile.
constexpr int kFirstPictureX = 102;
constexpr int kFirstPictureY = 280;

class AcquireProgramTest : public CHalvoraTest {
protected:
    fs::path Camera() const { return HomePath() / "camera"; }
    fs::path Input() const { return HomePath() / "desktop-input"; }
    fs::path Screenshot() const { return HomePath() / "desktop.png"; }
    // "<home>/Acquired/<yyyy-mm-dd>" of today.
    fs::path DatedFolder() const
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char szDate[16];
        std::strftime(szDate, sizeof(szDate), "%Y-%m-%d", &local);
        return HomePath() / "Acquired" / szDate;
    }
    bool Send(const std::string& strLines) { return WriteProgramInput(Input(), strLines); }
    // The acquisition's settings: the dated folder below <home>/Acquired.
    void WriteAcquireFolder()
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Acquire Image - Folder",
                                    CWString::FromUtf8((HomePath() / "Acquired").string() + "/[Date]/")));
        ASSERT_TRUE(key.Flush());
    }
    // The user's shortcut Ctrl+G for Acquire Images (and Ctrl+J for Resize Images).
    static void WriteShortcuts()
    {
        const fs::path custom = fs::path(GetApplicationDataFolder().ToUtf8()) / "Data" / "Custom Resources";
        fs::create_directories(custom);
        std::ofstream(custom / "Resource.xml")
            << "<ZNRS Version=\"1.0\"><ACCELERATORS><Entry Key=\"Ctrl;G\" Command=\"20014\" Param=\"0\"/>"
               "<Entry Key=\"Ctrl;J\" Command=\"31004\" Param=\"0\"/></ACCELERATORS></ZNRS>";
    }
    static std::string At(const char* pszVerb, long x, long y)
    {
        return std::string(pszVerb) + ' ' + std::to_string(x) + ' ' + std::to_string(y) + '\n';
    }
    static std::string Key(int nKey) { return "type " + std::to_string(nKey) + '\n'; }
    static std::string CtrlKey(int nKey)
    {
        return "press " + std::to_string(VK_CONTROL) + '\n' + Key(nKey) + "release " + std::to_string(VK_CONTROL) +
               '\n';
    }
    void Keep(const fs::path& path)
    {
        std::error_code error;
        if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"))
            fs::copy_file(path, fs::path(pszKeep) / path.filename(), fs::copy_options::overwrite_existing, error);
    }
    static std::pair<int, int> SizeOf(const fs::path& path)
    {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        if (!spImage || !spImage->LoadFile(CWString::FromUtf8(path.string()).View()))
            return {0, 0};
        return {spImage->GetWidth(), spImage->GetHeight()};
    }
};

TEST_F(AcquireProgramTest, TheAcquirePageCopiesACamerasPicturesAndResizeImagesShrinksOne)
{
    std::unique_ptr<CVXImage> spPhoto = CreateVXImage();
    if (!spPhoto)
        GTEST_SKIP() << "the tools module (image objects) is not available";
    const fs::path dcim = Camera() / "DCIM" / "100TEST";
    fs::create_directories(dcim);
    ASSERT_TRUE(spPhoto->CreateBlank(kPhotoWidth, kPhotoHeight, RGB(30, 140, 90), 255));
    for (const char* pszPhoto : kPhotos)
        ASSERT_TRUE(spPhoto->SaveJpeg(CWString::FromUtf8((dcim / pszPhoto).string()).View(), 90));
    std::ofstream(Camera() / "notes.txt") << "not a picture";
    WriteAcquireFolder();
    {
        // The user told Resize Images' warning to go on without asking again.
        CSettingsKey confirm;
        ASSERT_TRUE(confirm.Open(CWString(kPreferencesKeyName) + u"\\Confirm", kSettingsCreate));
        ASSERT_TRUE(confirm.WriteInt(u"Resize Images", IDYES));
        ASSERT_TRUE(confirm.Flush());
    }
    CloseSettingsRegistry();
    WriteShortcuts();

    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = Screenshot();
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}, {"HALVORA_ACQUIRE_DRIVE", Camera().string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(Screenshot());
    const RECT rcActions = bShown ? ReadScreenshotLayout(Screenshot())["Main Frame - Action Window"] : RECT{};
    const RECT rcView = bShown ? ReadScreenshotLayout(Screenshot())["Main Frame - HV View 1"] : RECT{};
    size_t nMark = ProgramLogMark();
    const bool bPage = bShown && Send(CtrlKey('G')) && WaitForProgramLogAfter(nMark, "Expanded 'Camera'") &&
                       WaitForProgramLogAfter(nMark, "Device added '");
    const fs::path pageShot = HomePath() / "camera-page.png";
    const bool bPageShot = bPage && Send("snapshot " + pageShot.string() + '\n') && WaitForScreenshot(pageShot);
    Keep(pageShot);
    nMark = ProgramLogMark();
    const bool bAcquired = bPageShot &&
                           Send(At("click", rcActions.left + kAcquireButtonX, rcActions.top + kAcquireButtonY)) &&
                           WaitForProgramLogAfter(nMark, "CAcquireImagesHelper::AcquireFromDrive") && WaitUntil([&] {
                               for (const char* pszPhoto : kPhotos)
                                   if (!fs::exists(DatedFolder() / pszPhoto))
                                       return false;
                               return true;
                           }) &&
                           // The end of the acquisition shows what it brought into the library.
                           WaitForProgramLogAfter(nMark, "View info name: Recently Imported");
    // The tree's "Images" lists the library's pictures: a click on the first selects it.
    const RECT rcTree = bShown ? ReadScreenshotLayout(Screenshot())["Main Frame - Tree"] : RECT{};
    nMark = ProgramLogMark();
    const bool bListed = bAcquired && Send(At("click", rcTree.left + kImagesNodeX, rcTree.top + kImagesNodeY)) &&
                         WaitForProgramLogAfter(nMark, "ReloadFiles\t2 files");
    nMark = ProgramLogMark();
    const bool bSelected = bListed && Send(At("click", rcView.left + kFirstPictureX, rcView.top + kFirstPictureY)) &&
                           WaitForProgramLogAfter(nMark, "Status: IMG_000");
    // OK takes Small; the summary follows (on this desktop it takes its default answer).
    nMark = ProgramLogMark();
    const fs::path first = DatedFolder() / kPhotos[0];
    const bool bResized = bSelected && Send(CtrlKey('J')) &&
                          WaitForProgramLogAfter(nMark, "Resize Images on 1 files") && Send(Key(VK_RETURN)) &&
                          WaitUntil([&] { return SizeOf(first) == std::make_pair(320, 240); });
    const bool bSummed = bResized && WaitForProgramLogAfter(nMark, "\"Information\" takes its default answer");
    Keep(HomePath() / "data" / "Log.txt");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no window";
    ASSERT_TRUE(bPage) << "Acquire Images opened no acquire page listing the camera";
    ASSERT_TRUE(bAcquired) << "the Acquire button did not bring the pictures into " << DatedFolder();
    // The camera keeps its pictures (deleting the source is off); the library lists the copies.
    std::unique_ptr<HVDB> spLibrary = std::make_unique<HVDB>(
        kDefaultLibraryName, CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
    ASSERT_TRUE(spLibrary->Load());
    for (const char* pszPhoto : kPhotos) {
        SCOPED_TRACE(pszPhoto);
        EXPECT_TRUE(fs::exists(dcim / pszPhoto));
        EXPECT_NE(nullptr, spLibrary->GetFileMap()->FindFileByFilename(
                               CWString::FromUtf8((DatedFolder() / pszPhoto).string()), kSavedInLibrary));
        EXPECT_EQ(nullptr, spLibrary->GetFileMap()->FindFileByFilename(CWString::FromUtf8((dcim / pszPhoto).string()),
                                                                       kSavedInLibrary));
    }
    EXPECT_FALSE(fs::exists(DatedFolder() / "notes.txt")) << "only the listed file types are taken";
    ASSERT_TRUE(bListed) << "the tree's Images did not list the two pictures";
    ASSERT_TRUE(bSelected) << "a click on the first picture did not select it";
    ASSERT_TRUE(bResized) << "Resize Images did not make the selected picture Small";
    EXPECT_TRUE(bSummed) << "no summary followed";
    EXPECT_EQ(std::make_pair(kPhotoWidth, kPhotoHeight), SizeOf(DatedFolder() / kPhotos[1])) << "not selected";
    // A JPEG is replaced in place: the record keeps its name, and nothing is left beside it.
    EXPECT_NE(nullptr,
              spLibrary->GetFileMap()->FindFileByFilename(CWString::FromUtf8(first.string()), kSavedInLibrary));
    size_t nFiles = 0;
    for (const auto& entry : fs::directory_iterator(DatedFolder()))
        nFiles += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(2u, nFiles);
}

TEST_F(AcquireProgramTest, TheAcquirePageScansAPageFromTheScanner)
{
#if defined(HALVORA_SANITIZE_THREAD)
    GTEST_SKIP() << "SANE's test backend cancels its reader thread asynchronously, which the ThreadSanitizer "
                    "runtime does not survive (it hangs or crashes at random)";
#endif
    if (!CreateVXImage())
        GTEST_SKIP() << "the tools module (image objects) is not available";
    // Only SANE's "test" backend is loaded: its first device is the scanner.
    const fs::path sane = HomePath() / "sane";
    fs::create_directories(sane);
    std::ofstream(sane / "dll.conf") << "test\n";
    WriteAcquireFolder();
    CloseSettingsRegistry();
    WriteShortcuts();

    ASSERT_EQ(0, mkfifo(Input().c_str(), 0600));
    SProgramStart start;
    start.screenshot = Screenshot();
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", Input().string()}, {"SANE_CONFIG_DIR", sane.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(Screenshot());
    const RECT rcActions = bShown ? ReadScreenshotLayout(Screenshot())["Main Frame - Action Window"] : RECT{};
    size_t nMark = ProgramLogMark();
    const bool bPage = bShown && Send(CtrlKey('G')) && WaitForProgramLogAfter(nMark, "Expanded 'Camera'");
    // The list opens on a click; "G" goes to "Generic Scanner" and Enter takes it.
    const bool bChosen = bPage && Send(At("click", rcActions.left + kDeviceListX, rcActions.top + kDeviceListY)) &&
                         Send(Key('G')) && Send(Key(VK_RETURN));
    const fs::path pageShot = HomePath() / "scanner-page.png";
    const bool bPageShot = bChosen && Send("snapshot " + pageShot.string() + '\n') && WaitForScreenshot(pageShot);
    Keep(pageShot);
    nMark = ProgramLogMark();
    const fs::path scanned = DatedFolder() / "New Picture.jpg";
    const bool bScanned = bPageShot &&
                          Send(At("click", rcActions.left + kAcquireButtonX, rcActions.top + kAcquireButtonY)) &&
                          WaitForProgramLogAfter(nMark, "Scanning with 'test:0'") &&
                          WaitUntil([&] { return SizeOf(scanned).first > 0; });
    Keep(HomePath() / "data" / "Log.txt");
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no window";
    ASSERT_TRUE(bPage) << "Acquire Images opened no acquire page";
    ASSERT_TRUE(bPageShot) << "the scanner could not be chosen in the page's list";
    ASSERT_TRUE(bScanned) << "the Acquire button brought no scanned page into " << DatedFolder();
    std::unique_ptr<HVDB> spLibrary = std::make_unique<HVDB>(
        kDefaultLibraryName, CWString::FromUtf8((HomePath() / "data" / "Library").string() + "/"));
    ASSERT_TRUE(spLibrary->Load());
    EXPECT_NE(nullptr,
              spLibrary->GetFileMap()->FindFileByFilename(CWString::FromUtf8(scanned.string()), kSavedInLibrary));
}

} // namespace
