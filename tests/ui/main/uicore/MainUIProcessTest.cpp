// The built program as a user starts it, headless with an empty library: its main frame holds
// the main UI window with the tree column, the view, the player strip, the borders and the
// status bar where the layout put them, as the desktop's screenshot shows.

#include <cairo.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/gdi/SysColors.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "ui/main/uicore/MainUIPartWnd.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kMainUIProcessPatience = std::chrono::seconds(60);

class MainUIProcessTest : public CHalvoraTest {
protected:
    static pid_t StartProgram(const fs::path& screenshot)
    {
        return StartChildProcess([&screenshot] {
            setenv("HALVORA_DISPLAY", "headless", 1);
            setenv("HALVORA_SCREENSHOT", screenshot.c_str(), 1);
            char* argv[] = {const_cast<char*>(HALVORA_PROGRAM_PATH), nullptr};
            execv(HALVORA_PROGRAM_PATH, argv);
            return 127;
        });
    }
    // Element name -> rectangle on the desktop, as the program wrote them.
    static std::map<std::string, RECT> ReadLayout(const fs::path& path)
    {
        std::map<std::string, RECT> mapRects;
        std::ifstream in(path);
        for (std::string strLine; std::getline(in, strLine);) {
            const size_t nTab = strLine.find('\t');
            if (nTab == std::string::npos)
                continue;
            RECT rc{};
            std::istringstream(strLine.substr(nTab + 1)) >> rc.left >> rc.top >> rc.right >> rc.bottom;
            mapRects[strLine.substr(0, nTab)] = rc;
        }
        return mapRects;
    }
};

TEST_F(MainUIProcessTest, TheFrameShowsEveryPartOfTheMainWindowWhereTheLayoutPutIt)
{
    const fs::path screenshot = HomePath() / "desktop.png";
    const fs::path layout = HomePath() / "desktop.png.layout";
    const pid_t nProgram = StartProgram(screenshot);
    ASSERT_GT(nProgram, 0);
    const auto deadline = std::chrono::steady_clock::now() + kMainUIProcessPatience;
    while (!fs::exists(layout) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(nProgram, SIGTERM);
    const int nStatus = WaitForChildProcess(nProgram, 60000);
    ASSERT_TRUE(fs::exists(layout)) << "the program wrote no snapshot";
    EXPECT_TRUE(WIFEXITED(nStatus));

    std::map<std::string, RECT> mapRects = ReadLayout(layout);
    cairo_surface_t* pPng = cairo_image_surface_create_from_png(screenshot.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(pPng));
    const int cx = cairo_image_surface_get_width(pPng);
    const int cy = cairo_image_surface_get_height(pPng);
    const auto Pixel = [pPng](int x, int y) {
        const auto* pRow = cairo_image_surface_get_data(pPng) + y * cairo_image_surface_get_stride(pPng);
        const uint32_t nArgb = reinterpret_cast<const uint32_t*>(pRow)[x];
        return RGB(static_cast<BYTE>(nArgb >> 16), static_cast<BYTE>(nArgb >> 8), static_cast<BYTE>(nArgb));
    };
    const struct {
        const char* szName;
        COLORREF crFill;
    } kParts[] = {
        {"Main Frame - Tree", kMainUITreeColor},
        {"Main Frame - Action Window", kMainUIActionColor},
        {"Main Frame - HV View 1", kMainUIViewColor},
        {"Main Frame - Player", kMainUIPlayerColor},
        {"Main Frame - Status", kMainUIStatusColor},
        {"Main Frame - Left Border", GetSysColor(COLOR_BTNFACE)},
        {"Main Frame - Right Border", GetSysColor(COLOR_BTNFACE)},
    };
    for (const auto& part : kParts) {
        SCOPED_TRACE(part.szName);
        const auto it = mapRects.find(part.szName);
        ASSERT_NE(it, mapRects.end());
        const RECT& rc = it->second;
        ASSERT_LT(rc.left, rc.right);
        ASSERT_LT(rc.top, rc.bottom);
        ASSERT_LE(rc.right, cx);
        ASSERT_LE(rc.bottom, cy);
        // The four corners inside the part: its fill, clear of the caption in the middle.
        for (const POINT pt : {POINT{rc.left, rc.top}, POINT{rc.right - 1, rc.top}, POINT{rc.left, rc.bottom - 1},
                               POINT{rc.right - 1, rc.bottom - 1}})
            EXPECT_EQ(part.crFill, Pixel(pt.x, pt.y)) << pt.x << ", " << pt.y;
    }
    // The parts meet as the layout says: player over the tree, tree left of the view, status
    // under the view.
    EXPECT_EQ(mapRects["Main Frame - Player"].bottom, mapRects["Main Frame - Tree"].top);
    EXPECT_LT(mapRects["Main Frame - Tree"].right, mapRects["Main Frame - HV View 1"].left);
    EXPECT_EQ(mapRects["Main Frame - HV View 1"].bottom, mapRects["Main Frame - Status"].top);
    cairo_surface_destroy(pPng);
}

} // namespace
