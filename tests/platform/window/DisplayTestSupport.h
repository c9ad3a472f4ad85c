#pragma once
// For the tests of the SDL backend: a private Xvfb server, pixels read back from it, and
// SDL events pushed as if the display had sent them. X11 and SDL stay in the .cpp.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class CXvfbServer {
public:
    ~CXvfbServer() { Stop(); }

    static bool IsInstalled();
    // A started server for a test suite; null when Xvfb is missing (strWhy stays empty) or
    // does not start (strWhy says why).
    static std::unique_ptr<CXvfbServer> StartForSuite(std::string& strWhy, int nWidth = 1024, int nHeight = 768);
    // Starts Xvfb (a screen of that size, 24 bits, no TCP) on the first free display of
    // :99..:120 and points DISPLAY at it; false with the reason.
    bool Start(std::string& strWhy, int nWidth = 1024, int nHeight = 768);
    // Kills the server and puts DISPLAY back.
    void Stop();

private:
    pid_t m_nPid = -1;
    bool m_bHadDisplay = false;
    std::string m_strOldDisplay;
};

// The 0xRRGGBB colour of a screen pixel as the X server shows it; false when it cannot be read.
bool ReadScreenPixel(int x, int y, uint32_t& nRgb);
// The cursor the X server shows with the pointer at a screen point (the pointer is moved there):
// its size, hot spot and 0xAARRGGBB pixels. False when it cannot be read.
struct SX11Cursor {
    int nWidth = 0;
    int nHeight = 0;
    POINT ptHotspot{};
    std::vector<uint32_t> anPixels;
};
bool ReadX11CursorAt(int x, int y, SX11Cursor& cursor);
// How the X server holds the window that shows a screen rectangle (the mapped child of the root
// with that place and size): unmanaged (override-redirect), its window type's atom name
// ("_NET_WM_WINDOW_TYPE_POPUP_MENU") and the window it is transient for (0 for none).
struct SX11WindowKind {
    unsigned long nWindow = 0;
    bool bOverrideRedirect = false;
    std::string strType;
    unsigned long nTransientFor = 0;
};
// False when no such window is mapped.
bool ReadX11WindowKind(const RECT& rcScreen, SX11WindowKind& kind);
// Sizes an X window as a window manager would, from a connection of its own.
bool ResizeX11Window(unsigned long nWindow, int nWidth, int nHeight);
bool ReadX11WindowSize(unsigned long nWindow, SIZE& size);
// The widths an X window is given from now on, as another client sees them.
class CX11SizeWatch {
public:
    explicit CX11SizeWatch(unsigned long nWindow);
    ~CX11SizeWatch();
    CX11SizeWatch(const CX11SizeWatch&) = delete;
    CX11SizeWatch& operator=(const CX11SizeWatch&) = delete;
    // Those given since the last call, oldest first.
    std::vector<int> TakeWidths();

private:
    void* m_pDisplay;
};
// Sends an event to a window the X server does not have and waits for the server's answer, a
// protocol error; true when the process is still there to say so.
bool SendEventToAMissingWindow();

// Events on SDL's queue (SDL_PushEvent is safe from any thread). Window coordinates.
bool PushSdlLeftButton(uint32_t nWindowId, int x, int y, bool bDown);
bool PushSdlKey(uint32_t nWindowId, int nScancode, int32_t nKeycode, bool bDown);
// nEvent is an SDL_WindowEventID.
bool PushSdlWindowEvent(uint32_t nWindowId, int nEvent, int nData1, int nData2);
bool PushSdlText(uint32_t nWindowId, const char* pszUtf8);
// A drop event (an SDL_DropEventType) with its file or text, null for none.
bool PushSdlDrop(uint32_t nWindowId, uint32_t nType, const char* pszItem);

// A window's client area as the headless compositor holds it: 0xRRGGBB pixels, row by row,
// and where the client area stands on the screen. Empty when the window has no image.
struct SCompositeClientPixels {
    int nWidth = 0;
    int nHeight = 0;
    RECT rcClientScreen{};
    std::vector<uint32_t> anPixels;
};
SCompositeClientPixels ReadCompositeClientPixels(HWND hWnd);

// Serves this thread's messages until fnDone says so or the time is up. The limit is
// generous: a loaded machine (sanitizers, parallel tests, one X server each) is slow to map
// windows, and a pass returns as soon as the condition holds.
bool PumpMessagesUntil(const std::function<bool()>& fnDone, int nLimitMs = 30000);

// The points of a grid over a client area (from nFirst, every nStep pixels) where the X server
// does not show the composite's pixel, as texts; the first point waits for the window to be
// mapped, and the search stops at five.
std::vector<std::string> FindScreenMismatches(const SCompositeClientPixels& composite, const RECT& rcClientScreen,
                                              int nFirst, int nStep);
