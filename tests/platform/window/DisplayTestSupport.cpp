/*
 * Lets tests run against a real X display and compare what it shows with what the compositor made.
 * CXvfbServer starts a private server and points DISPLAY at it; the X11 helpers then open a short
 * connection of their own through DISPLAY, apart from the backend's, so a server has to be running
 * first. The PushSdl functions go the other way and feed events to the backend as if a user had
 * acted. FindScreenMismatches joins the two sides: it takes pixels from ReadCompositeClientPixels
 * and pumps messages until the screen shows the same.
 */
#include "DisplayTestSupport.h"

// Ours before Xlib, whose macros (None, Status, Bool) would spoil our names.
#include "platform/window/Compositor.h"
#include "platform/window/Message.h"
#include "platform/window/sdl/SdlBackend.h"
#include "platform/window/sdl/SdlHandles.h"
#include "platform/window/WindowManager.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/extensions/Xfixes.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this; posix_spawn needs it to hand the server our
// environment.
extern char** environ;

namespace {

constexpr const char* kXvfbPath = "/usr/bin/Xvfb";

// Either trace is enough to pass a number over. This is a first look, not a claim: another server
// can still take the number before ours does, which Start notices when its own server exits.
bool IsDisplayTaken(int nDisplay)
{
    const std::string strNumber = std::to_string(nDisplay);
    return std::filesystem::exists("/tmp/.X11-unix/X" + strNumber) ||
           std::filesystem::exists("/tmp/.X" + strNumber + "-lock");
}

// The server owns the number once its lock file names it and its socket is there.
bool IsServing(int nDisplay, pid_t nPid)
{
    const std::string strNumber = std::to_string(nDisplay);
    // The lock file holds the owner's process id padded with blanks, which the extraction skips. A
    // missing or still empty file fails the extraction, and another server's id fails the
    // comparison, so both count as not serving.
    std::ifstream lockFile("/tmp/.X" + strNumber + "-lock");
    long nLockPid = 0;
    return lockFile >> nLockPid && nLockPid == nPid && std::filesystem::exists("/tmp/.X11-unix/X" + strNumber);
}

} // namespace

bool CXvfbServer::IsInstalled()
{
    return ::access(kXvfbPath, X_OK) == 0;
}

// Null has two meanings: with strWhy left as it was, Xvfb is not installed; with a reason in it,
// the start failed.
std::unique_ptr<CXvfbServer> CXvfbServer::StartForSuite(std::string& strWhy, int nWidth, int nHeight)
{
    if (!IsInstalled())
        return nullptr;
    auto spServer = std::make_unique<CXvfbServer>();
    if (!spServer->Start(strWhy, nWidth, nHeight))
        return nullptr;
    return spServer;
}

// Tries one display number after another until a server of ours holds it, then sets DISPLAY for
// the whole process. A size of 1024 by 768 is passed as "1024x768x24", the last number being the
// colour depth.
bool CXvfbServer::Start(std::string& strWhy, int nWidth, int nHeight)
{
    const std::string strScreen = std::to_string(nWidth) + 'x' + std::to_string(nHeight) + "x24";
    // Room for every test server of several test runs sharing the machine.
    constexpr int kFirstDisplay = 99;
    constexpr int kLastDisplay = 299;
    for (int nDisplay = kFirstDisplay; nDisplay <= kLastDisplay; ++nDisplay) {
        if (IsDisplayTaken(nDisplay))
            continue;
        const std::string strName = ":" + std::to_string(nDisplay);
        // Without -noreset the server resets when its last client goes, and a test that connects
        // in that moment finds no display.
        const char* apszArgs[] = {kXvfbPath,   strName.c_str(), "-screen",  "0",    strScreen.c_str(),
                                  "-nolisten", "tcp",           "-noreset", nullptr};
        pid_t nPid = -1;
        if (posix_spawn(&nPid, kXvfbPath, nullptr, nullptr, const_cast<char**>(apszArgs), environ) != 0) {
            strWhy = "Xvfb could not be started";
            return false;
        }
        const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool bExited = false;
        while (!IsServing(nDisplay, nPid) && std::chrono::steady_clock::now() < tmEnd) {
            int nStatus = 0;
            // WNOHANG makes this a question: 0 means still running. The answer nPid also reaps the
            // process, so it must not be waited for again, and the next number is tried without a
            // Stop.
            if (waitpid(nPid, &nStatus, WNOHANG) == nPid) {
                bExited = true; // lost the race for this number to another server
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (bExited)
            continue;
        // Stored before the check because Stop does nothing without a process id and would leave
        // the silent server running.
        m_nPid = nPid;
        if (!IsServing(nDisplay, nPid)) {
            Stop();
            strWhy = "Xvfb did not open its socket";
            return false;
        }
        const char* pszOld = std::getenv("DISPLAY");
        // An unset DISPLAY and an empty one are told apart, so that Stop can unset it again
        // instead of leaving an empty value.
        m_bHadDisplay = pszOld != nullptr;
        m_strOldDisplay = pszOld ? pszOld : "";
        setenv("DISPLAY", strName.c_str(), 1);
        return true;
    }
    strWhy = "no free X display number in :" + std::to_string(kFirstDisplay) + "..:" + std::to_string(kLastDisplay);
    return false;
}

void CXvfbServer::Stop()
{
    // Makes a second Stop harmless, and matters for kill too: a process id of -1 there would
    // signal every process we may signal.
    if (m_nPid <= 0)
        return;
    kill(m_nPid, SIGTERM);
    int nStatus = 0;
    // Waits for the exit without a limit, so the server is gone and reaped before DISPLAY is put
    // back.
    waitpid(m_nPid, &nStatus, 0);
    m_nPid = -1;
    if (m_bHadDisplay)
        setenv("DISPLAY", m_strOldDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// Reads one pixel of the root window, which includes the windows shown on it, as 0xRRGGBB. The
// point must lie on the screen, or the server answers with an error. On failure nRgb keeps its old
// value.
bool ReadScreenPixel(int x, int y, uint32_t& nRgb)
{
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    XImage* pImage = XGetImage(pDisplay, DefaultRootWindow(pDisplay), x, y, 1, 1, AllPlanes, ZPixmap);
    if (pImage) {
        nRgb = static_cast<uint32_t>(XGetPixel(pImage, 0, 0)) & 0xFFFFFF;
        XDestroyImage(pImage);
    }
    XCloseDisplay(pDisplay);
    return pImage != nullptr;
}

bool ReadX11CursorAt(int x, int y, SX11Cursor& cursor)
{
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    // This really moves the display's pointer and leaves it there. The sync makes sure the server
    // has carried out the move before the cursor is asked for.
    XWarpPointer(pDisplay, None, DefaultRootWindow(pDisplay), 0, 0, 0, 0, x, y);
    XSync(pDisplay, False);
    XFixesCursorImage* pImage = XFixesGetCursorImage(pDisplay);
    if (pImage) {
        cursor.nWidth = pImage->width;
        cursor.nHeight = pImage->height;
        cursor.ptHotspot = POINT{pImage->xhot, pImage->yhot};
        // XFixes gives each pixel as an unsigned long, wider than 32 bits on 64-bit Linux, so the
        // pixels are copied element by element and not as a block of bytes.
        cursor.anPixels.assign(pImage->pixels, pImage->pixels + static_cast<size_t>(pImage->width) * pImage->height);
        XFree(pImage);
    }
    XCloseDisplay(pDisplay);
    return pImage != nullptr;
}

// Finds a window by its exact place and size among the root's direct children. That suits a server
// without a window manager, since one that puts windows into frames would make the frame the
// root's child. Children come from the bottom of the stack up and the search ends at the first
// match, so of two visible windows with one rectangle the lower is taken.
bool ReadX11WindowKind(const RECT& rcScreen, SX11WindowKind& kind)
{
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    Window nRoot = 0, nParent = 0;
    Window* pChildren = nullptr;
    unsigned int nCount = 0;
    kind = SX11WindowKind{};
    if (XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &nRoot, &nParent, &pChildren, &nCount)) {
        for (unsigned int i = 0; i < nCount && !kind.nWindow; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(pDisplay, pChildren[i], &attributes) && attributes.map_state == IsViewable &&
                attributes.x == rcScreen.left && attributes.y == rcScreen.top &&
                attributes.width == rcScreen.right - rcScreen.left &&
                attributes.height == rcScreen.bottom - rcScreen.top) {
                kind.nWindow = pChildren[i];
                kind.bOverrideRedirect = attributes.override_redirect;
            }
        }
        XFree(pChildren);
    }
    if (kind.nWindow) {
        Window nTransientFor = 0;
        if (XGetTransientForHint(pDisplay, kind.nWindow, &nTransientFor))
            kind.nTransientFor = nTransientFor;
        Atom nType = 0;
        int nFormat = 0;
        unsigned long nItems = 0, nAfter = 0;
        unsigned char* pData = nullptr;
        // The length of 1 counts 32-bit units, so just the first type is read if the window lists
        // several. Xlib hands out 32-bit items as longs, which is why the data can be read as an
        // Atom.
        if (XGetWindowProperty(pDisplay, kind.nWindow, XInternAtom(pDisplay, "_NET_WM_WINDOW_TYPE", False), 0, 1, False,
                               XA_ATOM, &nType, &nFormat, &nItems, &nAfter, &pData) == Success &&
            pData && nItems == 1) {
            char* pszName = XGetAtomName(pDisplay, *reinterpret_cast<Atom*>(pData));
            kind.strType = pszName ? pszName : "";
            XFree(pszName);
        }
        // Memory can come back even when there is no item to read, so freeing depends on the
        // pointer alone.
        if (pData)
            XFree(pData);
    }
    XCloseDisplay(pDisplay);
    return kind.nWindow != 0;
}

bool ResizeX11Window(unsigned long nWindow, int nWidth, int nHeight)
{
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    // Both sizes must be positive: X refuses zero, and a negative number would become a huge
    // unsigned one. True tells that the request was sent, not that the window took the size.
    XResizeWindow(pDisplay, nWindow, static_cast<unsigned>(nWidth), static_cast<unsigned>(nHeight));
    XSync(pDisplay, False);
    XCloseDisplay(pDisplay);
    return true;
}

bool ReadX11WindowSize(unsigned long nWindow, SIZE& size)
{
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    XWindowAttributes attributes{};
    // An answer of zero leaves size untouched.
    const bool bRead = XGetWindowAttributes(pDisplay, nWindow, &attributes) != 0;
    if (bRead)
        size = SIZE{attributes.width, attributes.height};
    XCloseDisplay(pDisplay);
    return bRead;
}

// Keeps one connection open for its lifetime, because events go to the client that selected them.
// The sync puts the selection into effect before the constructor returns, so a resize made right
// afterwards is not missed. Without a display the watch stays empty.
CX11SizeWatch::CX11SizeWatch(unsigned long nWindow) : m_pDisplay(XOpenDisplay(nullptr))
{
    if (!m_pDisplay)
        return;
    XSelectInput(static_cast<Display*>(m_pDisplay), nWindow, StructureNotifyMask);
    XSync(static_cast<Display*>(m_pDisplay), False);
}

CX11SizeWatch::~CX11SizeWatch()
{
    if (m_pDisplay)
        XCloseDisplay(static_cast<Display*>(m_pDisplay));
}

std::vector<int> CX11SizeWatch::TakeWidths()
{
    std::vector<int> anWidths;
    auto* pDisplay = static_cast<Display*>(m_pDisplay);
    if (!pDisplay)
        return anWidths;
    // Fetches the events the server has already sent, so that XPending sees them. A move is
    // reported by ConfigureNotify as well, so a width can repeat: a resize to 320 and then a move
    // may give 320, 320. What is returned here is gone from the queue at the next call.
    XSync(pDisplay, False);
    while (XPending(pDisplay) > 0) {
        XEvent event{};
        XNextEvent(pDisplay, &event);
        if (event.type == ConfigureNotify)
            anWidths.push_back(event.xconfigure.width);
    }
    return anWidths;
}

bool SendEventToAMissingWindow()
{
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.format = 32;
    constexpr Window kNoSuchWindow = 0x7ABCDE;
    XSendEvent(pDisplay, kNoSuchWindow, False, NoEventMask, &event);
    // The server's error about the unknown window arrives during this sync, while the connection
    // is still open. Xlib passes it to the error handler of the whole process, and its default
    // handler exits, so returning at all shows that another handler was in place.
    XSync(pDisplay, False);
    XCloseDisplay(pDisplay);
    return true;
}

namespace {

// Pushed through the library the backend loaded; false when it could not be loaded. The
// display thread is told, as the X server would tell it of its own events.
bool PushSdlEvent(SDL_Event& event)
{
    CWString strError;
    const SSdlApi* pSdl = LoadSdlLibrary(strError);
    // PushEvent answers 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error; the last two both count as failure.
    if (!pSdl || pSdl->PushEvent(&event) != 1)
        return false;
    if (auto* pBackend = dynamic_cast<CSdlBackend*>(&CWindowManager::Get().Backend()))
        pBackend->WakeDisplay();
    return true;
}

} // namespace

bool PushSdlLeftButton(uint32_t nWindowId, int x, int y, bool bDown)
{
    SDL_Event event{};
    event.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = nWindowId;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    // Stays 1 for every push, so two quick presses are not marked as a double click by SDL's own
    // count.
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return PushSdlEvent(event);
}

bool PushSdlKey(uint32_t nWindowId, int nScancode, int32_t nKeycode, bool bDown)
{
    // Modifier state and the repeat flag stay zero, so each press looks like a first one; a held
    // Shift has to be pushed as a key of its own.
    SDL_Event event{};
    event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = nWindowId;
    event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(nScancode);
    event.key.keysym.sym = nKeycode;
    return PushSdlEvent(event);
}

bool PushSdlWindowEvent(uint32_t nWindowId, int nEvent, int nData1, int nData2)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = nWindowId;
    event.window.event = static_cast<Uint8>(nEvent);
    // The meaning of the two values depends on the event: width and height for a size change, x
    // and y for a move.
    event.window.data1 = nData1;
    event.window.data2 = nData2;
    return PushSdlEvent(event);
}

bool PushSdlText(uint32_t nWindowId, const char* pszUtf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = nWindowId;
    // The zeroed event supplies the terminator after at most 31 bytes. Fifteen two-byte letters
    // fit, while a sixteenth would be cut in half, so longer text has to be pushed in pieces.
    std::strncpy(event.text.text, pszUtf8, sizeof(event.text.text) - 1);
    return PushSdlEvent(event);
}

bool PushSdlDrop(uint32_t nWindowId, uint32_t nType, const char* pszItem)
{
    SDL_Event event{};
    event.type = nType;
    event.drop.windowID = nWindowId;
    CWString strError;
    const SSdlApi* pSdl = LoadSdlLibrary(strError);
    if (!pSdl)
        return false;
    // The receiver frees the text with SDL, as it does SDL's own.
    event.drop.file = pszItem ? pSdl->Strdup(pszItem) : nullptr;
    return PushSdlEvent(event);
}

SCompositeClientPixels ReadCompositeClientPixels(HWND hWnd)
{
    SCompositeClientPixels pixels;
    SWindowImage image;
    if (!CCompositor::Get().GetWindowImage(hWnd, image) || !image.spSurface)
        return pixels;
    pixels.rcClientScreen = image.rcClientScreen;
    pixels.nWidth = image.rcClientScreen.right - image.rcClientScreen.left;
    pixels.nHeight = image.rcClientScreen.bottom - image.rcClientScreen.top;
    // Surface coordinates start at the window's corner, not at the client area's. With the window
    // at x 100 and its client area at 104, client column 0 is surface column 4.
    const int xOrigin = image.rcClientScreen.left - image.rcScreen.left;
    const int yOrigin = image.rcClientScreen.top - image.rcScreen.top;
    // Held over the whole copy, so that no painting comes between two rows. Pixels are stored row
    // by row, (x, y) at y * nWidth + x, without alpha so that they compare with ReadScreenPixel.
    std::lock_guard lock(image.spSurface->Mutex());
    for (int y = 0; y < pixels.nHeight; ++y) {
        for (int x = 0; x < pixels.nWidth; ++x)
            pixels.anPixels.push_back(image.spSurface->GetPixel(xOrigin + x, yOrigin + y) & 0xFFFFFF);
    }
    return pixels;
}

// Empties the queue before each question, since the awaited state may depend on messages this
// thread has to handle. The limit is checked between rounds, so a slow handler can overrun it, and
// a limit of 0 returns false without asking.
bool PumpMessagesUntil(const std::function<bool()>& fnDone, int nLimitMs)
{
    const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
    while (std::chrono::steady_clock::now() < tmEnd) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (fnDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Compares a grid of points: nFirst 2 and nStep 10 on a width of 35 take columns 2, 12, 22 and 32.
// nStep must be positive or the loops would not end, and nFirst must not be negative. An empty
// result means that each sampled point matched.
std::vector<std::string> FindScreenMismatches(const SCompositeClientPixels& composite, const RECT& rcClientScreen,
                                              int nFirst, int nStep)
{
    std::vector<std::string> astrMismatches;
    // The first point may wait long for the picture to reach the screen; later ones get two
    // seconds. Together with the stop at five mismatches this keeps a wholly wrong screen to about
    // 38 seconds, 30 and four times 2.
    int nLimitMs = 30000;
    for (int y = nFirst; y < composite.nHeight && astrMismatches.size() < 5; y += nStep) {
        for (int x = nFirst; x < composite.nWidth && astrMismatches.size() < 5; x += nStep) {
            const uint32_t nWanted = composite.anPixels[static_cast<size_t>(y * composite.nWidth + x)];
            uint32_t nRgb = 0;
            const int xScreen = rcClientScreen.left + x;
            const int yScreen = rcClientScreen.top + y;
            if (!PumpMessagesUntil([&] { return ReadScreenPixel(xScreen, yScreen, nRgb) && nRgb == nWanted; },
                                   nLimitMs)) {
                std::ostringstream text;
                text << std::hex << "screen 0x" << nRgb << " at " << std::dec << x << "," << y
                     << " of the client area; composite 0x" << std::hex << nWanted;
                astrMismatches.push_back(text.str());
            }
            nLimitMs = 2000;
        }
    }
    return astrMismatches;
}
