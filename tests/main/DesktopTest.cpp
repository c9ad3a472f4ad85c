/*
 * Runs the program on a virtual X server with its own window manager, and judges it by screen
 * captures, its log and the first-frame picture it writes. SetUp brings up server, window manager
 * and connection in that order, and TearDown undoes them in reverse after ending the program.
 * StartOnDesktop returns once the first frame is painted and has the keyboard; on the way it fills
 * m_mapParts and m_rcMain, which PointIn and OpenMenuBarMenu turn into screen places. The waiting
 * methods poll captures, and the free functions at the end compare pictures or write songs to
 * import.
 */
#include "DesktopTest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/frame/FramePlacement.h"
#include "support/PngPixel.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// SettledScreen takes the screen as still when two captures this far apart are equal.
constexpr auto kSettleGap = std::chrono::milliseconds(200);
constexpr auto kSettlePatience = std::chrono::seconds(5);

fs::path ScreensFolder()
{
    return fs::current_path() / "desktop-screens";
}

// A window's client area that the program has painted: not one colour, and most of it unlike
// the empty desktop (a window without a background shows what was below it).
bool ShowsFirstFrame(const SScreenImage& empty, const SScreenImage& now, const RECT& rcClient)
{
    // A window may reach past the screen: a client area from -10 to 1300 on a 1280 wide capture is
    // read from 0 to 1280.
    const RECT rc{std::max<LONG>(rcClient.left, 0), std::max<LONG>(rcClient.top, 0),
                  std::min<LONG>(rcClient.right, now.nWidth), std::min<LONG>(rcClient.bottom, now.nHeight)};
    if (now.IsEmpty() || rc.right <= rc.left || rc.bottom <= rc.top)
        return false;
    bool bOneColour = true;
    for (int y = rc.top; y < rc.bottom && bOneColour; ++y) {
        for (int x = rc.left; x < rc.right && bOneColour; ++x)
            bOneColour = now.At(x, y) == now.At(rc.left, rc.top);
    }
    const long nArea = static_cast<long>(rc.right - rc.left) * (rc.bottom - rc.top);
    // A quarter of the area has to differ from the empty desktop: of 800x600, which is 480000
    // pixels, 120000 are enough.
    return !bOneColour && FindScreenChange(empty, now, rc).nPixels * 4L >= nArea;
}

std::string TestName()
{
    // GoogleTest gives no test info outside a running test, so this holds only while one runs.
    const auto* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(pInfo->test_suite_name()) + '.' + pInfo->name();
}

} // namespace

// GoogleTest calls TearDown even when a skip or a failed assertion leaves this method early, so
// TearDown can meet members that were never started.
void CDesktopTest::SetUp()
{
    CHalvoraTest::SetUp();
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine that a display brings is not built for ThreadSanitizer";
#endif
    if (!CXvfbServer::IsInstalled() || !CWindowManagerProcess::IsInstalled())
        GTEST_SKIP() << "the desktop suite needs Xvfb and openbox (scripts/install-deps)";
    std::string strWhy;
    // The window manager and the connection both need a display, so the server comes first.
    m_spServer = CXvfbServer::StartForSuite(strWhy, kDesktopWidth, kDesktopHeight);
    ASSERT_NE(m_spServer, nullptr) << strWhy;
    ASSERT_TRUE(m_windowManager.Start(strWhy)) << strWhy;
    ASSERT_TRUE(m_desktop.Connect(strWhy)) << strWhy;
}

void CDesktopTest::TearDown()
{
    // The program has to end while its display still exists. The result can be dropped here, as a
    // bad exit code is already recorded as a test failure inside.
    EndOnDesktop();
    m_desktop.Disconnect();
    m_windowManager.Stop();
    m_spServer.reset();
    CHalvoraTest::TearDown();
}

void CDesktopTest::StoreMainWindowPlace(const RECT& rc)
{
    WINDOWPLACEMENT placement{};
    // The same size goes into the length field and into the number of bytes written, so the stored
    // value agrees with itself.
    placement.length = kFramePlacementSize;
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = rc;
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
    ASSERT_TRUE(key.WriteBinary(kStandardPlacementName, &placement, kFramePlacementSize));
}

bool CDesktopTest::WaitForLoadedPagePainted()
{
    constexpr char kSized[] = "ZNSimpleWebBrowser::OnSize\tPage at ";
    constexpr char kPainted[] = "ZNSimpleWebBrowser::OnPaint\tPainted the loaded page at ";
    const bool bLogged = WaitUntil([&] {
        const std::string strLog = ReadTextFileFrom(HomePath() / "data" / "Log.txt", 0);
        // The log is read anew on each try and its last size line counts, so a resize during the
        // wait asks for a paint at the new size. If that line ends in 800x600, a later paint line
        // must end in 800x600 too.
        const size_t nSized = strLog.rfind(kSized);
        if (nSized == std::string::npos)
            return false;
        const size_t nSize = nSized + sizeof(kSized) - 1;
        const std::string strSize = strLog.substr(nSize, strLog.find('\n', nSize) - nSize);
        // The newline closes the match: without it a wanted 80x60 would also be found in 80x600.
        return strLog.find(kPainted + strSize + '\n', nSize) != std::string::npos;
    });
    // And on the screen: below its header the view shows more than the browser's blank white.
    const auto it = m_mapParts.find("Main Frame - HV View 1");
    // The screen is looked at only after the log has told of the paint. Every fourth pixel of
    // every fourth row is sampled from 60 rows below the view's top; one that is not white is
    // enough, so an all-white page does not pass.
    return bLogged && it != m_mapParts.end() && WaitUntil([&] {
               const SScreenImage screen = m_desktop.Capture();
               const RECT& rc = it->second;
               for (int y = rc.top + 60; y < std::min<int>(rc.bottom, screen.nHeight); y += 4)
                   for (int x = rc.left; x < std::min<int>(rc.right, screen.nWidth); x += 4)
                       if ((screen.At(x, y) & 0xFFFFFF) != 0xFFFFFF)
                           return true;
               return false;
           });
}

bool CDesktopTest::StartOnDesktop(const std::vector<std::string>& aArguments)
{
    SProgramStart start;
    start.screenshot = HomePath() / "first-frame.png";
    start.errorFile = HomePath() / "errors.txt";
    start.aEnvironment = {{"HALVORA_DISPLAY", "sdl"}};
    start.aEnvironment.insert(start.aEnvironment.end(), m_aEnvironment.begin(), m_aEnvironment.end());
    // This has to be taken before the program starts, since ShowsFirstFrame measures the window
    // against it.
    const SScreenImage empty = m_desktop.Capture();
    const auto tmStart = std::chrono::steady_clock::now();
    m_nProgram = StartProgram(aArguments, start);
    // The first frame as the X server shows it, whatever the program says of it.
    const bool bFirstFrame = m_nProgram > 0 && WaitUntil([&] {
                                 RECT rcClient{};
                                 return m_desktop.FindWindow("Halvora", rcClient) &&
                                        ShowsFirstFrame(empty, m_desktop.Capture(), rcClient);
                             });
    // Taken before the wait for the screenshot file, so the time covers the process start and the
    // first frame but not the writing of the picture.
    m_msFirstFrame = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tmStart);
    if (!bFirstFrame || !WaitForScreenshot(start.screenshot)) {
        // A failed start leaves m_nProgram set, so TearDown still ends the process.
        ADD_FAILURE() << "the program showed no main window: " << ReadTextFile(start.errorFile);
        return false;
    }
    m_mapParts = ReadScreenshotLayout(start.screenshot);
    // Painted on the screen: a point of the tree shows there as the program composed it.
    const RECT rcTree = m_mapParts["Main Frame - Tree"];
    const POINT pt{rcTree.right - 9, rcTree.bottom - 9};
    const bool bPainted = WaitUntil([&] {
        uint32_t nOnScreen = 0;
        // The same point is read on the screen and in the program's picture, without a shift
        // between them. The search also leaves the window's place in m_rcMain for OpenMenuBarMenu.
        return m_desktop.FindWindow("Halvora", m_rcMain) && ReadScreenPixel(pt.x, pt.y, nOnScreen) &&
               nOnScreen == PngPixel(start.screenshot, pt.x, pt.y);
    });
    if (!bPainted) {
        ADD_FAILURE() << "the main window's first frame never reached the screen";
        return false;
    }
    // The user's keys reach the program once the window manager has given it the keyboard.
    if (!WaitUntil([&] { return m_desktop.HasFocusIn("Halvora"); })) {
        ADD_FAILURE() << "the main window never had the keyboard's focus";
        return false;
    }
    // A web page as the first view is painted once its engine has loaded it, after the first
    // frame; its browser's page is made with the view, before that frame.
    if (WaitForProgramLog("ZNSimpleWebBrowser::OnSize\tPage at ", std::chrono::seconds(0)) &&
        !WaitForLoadedPagePainted()) {
        ADD_FAILURE() << "the first view's web page never loaded";
        return false;
    }
    std::printf("From start to the first painted frame on the screen: %lld ms\n",
                static_cast<long long>(m_msFirstFrame.count()));
    return true;
}

// Only starts the process: no wait for a window, and m_mapParts and m_rcMain stay as they were, so
// PointIn knows no parts from this start.
bool CDesktopTest::LaunchOnDesktop(const std::vector<std::string>& aArguments)
{
    SProgramStart start;
    start.errorFile = HomePath() / "errors.txt";
    start.aEnvironment = {{"HALVORA_DISPLAY", "sdl"}};
    start.aEnvironment.insert(start.aEnvironment.end(), m_aEnvironment.begin(), m_aEnvironment.end());
    m_nProgram = StartProgram(aArguments, start);
    return m_nProgram > 0;
}

bool CDesktopTest::EndOnDesktop()
{
    if (m_nProgram <= 0)
        return true;
    const int nExit = EndProgram(m_nProgram);
    // Forgetting the process here lets a test end the program itself and TearDown call this again
    // without harm.
    m_nProgram = -1;
    EXPECT_EQ(nExit, 0) << ReadTextFile(HomePath() / "errors.txt");
    return nExit == 0;
}

int CDesktopTest::WaitForProgramEnd()
{
    if (m_nProgram <= 0)
        return -1;
    const int nExit = ProgramExitCode(m_nProgram);
    // On a negative result the process stays remembered, so EndOnDesktop can still end it.
    if (nExit >= 0)
        m_nProgram = -1;
    return nExit;
}

POINT CDesktopTest::PointIn(const std::string& strPart, POINT pt) const
{
    auto it = m_mapParts.find(strPart);
    EXPECT_NE(it, m_mapParts.end()) << "the program drew no part named " << strPart;
    // With a part at 900,300 the point 34,132 becomes 934,432. An unknown part fails the test but
    // still yields a point, the one given, so the caller runs on.
    return it == m_mapParts.end() ? pt : POINT{it->second.left + pt.x, it->second.top + pt.y};
}

// Each capture is compared with the one just before it, so a still screen costs one gap of 200 ms.
// A screen that keeps changing gives its latest capture after five seconds, without a failure.
SScreenImage CDesktopTest::SettledScreen()
{
    SScreenImage last = m_desktop.Capture();
    const auto tmEnd = std::chrono::steady_clock::now() + kSettlePatience;
    while (std::chrono::steady_clock::now() < tmEnd) {
        std::this_thread::sleep_for(kSettleGap);
        SScreenImage now = m_desktop.Capture();
        if (now.anPixels == last.anPixels)
            return now;
        last = std::move(now);
    }
    return last;
}

bool CDesktopTest::WaitForScreen(const std::string& strName, const std::function<bool(const SScreenImage&)>& fnShown,
                                 std::chrono::seconds patience)
{
    SScreenImage last;
    const bool bShown = WaitUntil(
        [&] {
            // The capture is kept outside the lambda so that the picture saved is the one judged
            // last, on success and on failure alike. A second wait under the same name in one test
            // overwrites it.
            last = m_desktop.Capture();
            return fnShown(last);
        },
        patience);
    std::error_code error;
    fs::create_directories(ScreensFolder(), error);
    last.SavePng(ScreensFolder() / (TestName() + '-' + strName + ".png"));
    return bShown;
}

bool CDesktopTest::OpenMenuBarMenu(const std::string& strName, POINT ptTitle)
{
    const POINT pt{m_rcMain.left + ptTitle.x, m_rcMain.top + ptTitle.y};
    // The screen must be still before the click, or a late repaint would count as part of the
    // menu.
    const SScreenImage before = SettledScreen();
    m_desktop.Click(pt.x, pt.y);
    // A menu opens under its title: a repaint elsewhere in the window is not it.
    const RECT rcBelow{pt.x - 24, m_rcMain.top + kMenuBarHeight, pt.x + 400, m_rcMain.top + kMenuBarHeight + 400};
    if (!WaitForScreen(strName, [&](const SScreenImage& now) { return ShowsPopup(before, now, rcBelow, kMenuSize); }))
        return false;
    SettledScreen();
    return true;
}

bool CDesktopTest::WaitForWindow(const std::string& strName, const std::string& strTitle, RECT& rc)
{
    // A user types into a window once it has the keyboard: until the window manager gives it
    // the focus, keys go to the window that had it.
    const auto fnShown = [&](const SScreenImage&) {
        return m_desktop.FindWindow(strTitle, rc) && m_desktop.HasFocusIn(strTitle);
    };
    if (!WaitForScreen(strName, fnShown))
        return false;
    SettledScreen();
    // The window may move or lose the focus while the screen settles, so both are asked again and
    // rc gets its final place.
    return WaitForScreen(strName, fnShown);
}

// The mark has to be taken before the step that brings up the offer; a later one would miss its
// log line.
bool CDesktopTest::DismissImportOffer(size_t nMark)
{
    RECT rc{};
    if (!WaitForProgramLogAfter(nMark, "CSynchronizeDatabaseFolderDlg::OnInitDialog") ||
        !WaitForWindow("import-offer", "Import Folder", rc))
        return false;
    m_desktop.PressKey("Escape");
    return WaitForScreen("import-offer-closed",
                         [&](const SScreenImage&) { return !m_desktop.FindWindow("Import Folder", rc); });
}

RECT ColourBox(const SScreenImage& screen, const RECT& rcWithin, uint32_t nColour, int nTolerance)
{
    // The box starts inside out, so the first match sets all four sides: a single pixel at 10,20
    // gives 10,20 to 11,21, right and bottom exclusive.
    RECT rc{rcWithin.right, rcWithin.bottom, rcWithin.left, rcWithin.top};
    const auto Near = [nColour, nTolerance](uint32_t nPixel) {
        for (int nShift : {0, 8, 16}) {
            // Each channel is compared on its own and as a signed number. With a tolerance of 2,
            // 0x2c7fd4 is near 0x2a7fd4 and 0x2d7fd4 is not.
            const int nDiff = int(nPixel >> nShift & 0xFF) - int(nColour >> nShift & 0xFF);
            if (nDiff < -nTolerance || nDiff > nTolerance)
                return false;
        }
        return true;
    };
    for (int y = int(rcWithin.top); y < int(rcWithin.bottom); ++y)
        for (int x = int(rcWithin.left); x < int(rcWithin.right); ++x)
            if (Near(screen.At(x, y))) {
                rc.left = std::min<LONG>(rc.left, x);
                rc.top = std::min<LONG>(rc.top, y);
                rc.right = std::max<LONG>(rc.right, x + 1);
                rc.bottom = std::max<LONG>(rc.bottom, y + 1);
            }
    return rc.left < rc.right ? rc : RECT{};
}

// Takes the largest changed region as the popup if it reaches the least size and at least half of
// its box changed: a 300x400 box needs 60000 changed pixels, which turns away thin or scattered
// repaints. The box is handed out even when the answer is false.
bool ShowsPopup(const SScreenImage& before, const SScreenImage& after, const RECT& rcWithin, SIZE szMin, RECT* prcPopup)
{
    const SScreenChange change = FindLargestScreenChange(before, after, rcWithin);
    const RECT& rc = change.rcBox;
    const long nArea = static_cast<long>(rc.right - rc.left) * (rc.bottom - rc.top);
    if (prcPopup)
        *prcPopup = rc;
    return !change.IsEmpty() && rc.right - rc.left >= szMin.cx && rc.bottom - rc.top >= szMin.cy &&
           change.nPixels * 2 >= nArea;
}

void WriteTaggedSongs(const fs::path& folder, int nSongs)
{
    constexpr int kSongsInAlbum = 100;
    for (int i = 0; i < nSongs; ++i) {
        // Song 599 is a FLAC file in Album 5 by Artist 1, as albums change every 100 songs and
        // artists every 500; even numbers become MP3.
        const std::string strAlbum = "Album " + std::to_string(i / kSongsInAlbum);
        const std::string strTitle = "Song " + std::to_string(i);
        const std::string strArtist = "Artist " + std::to_string(i / (5 * kSongsInAlbum));
        const bool bFlac = i % 2 != 0;
        // The first song of an album makes its folder, so with no songs not even the outer folder
        // is created.
        if (i % kSongsInAlbum == 0)
            fs::create_directories(folder / strAlbum);
        std::ofstream(folder / strAlbum / (strTitle + (bFlac ? ".flac" : ".mp3")), std::ios::binary)
            << (bFlac ? TaggedFlacBytes(strTitle, strArtist, strAlbum) : TaggedMp3Bytes(strTitle, strArtist, strAlbum));
    }
}
