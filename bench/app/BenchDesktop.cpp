/*
 * Brings up a private X server with a window manager on it, sends it input, and times when its
 * picture changes. Start must succeed first, because the display name it reads from the server is
 * what the input methods and the two timing functions connect with. Each of those opens its own
 * Xlib connection and closes it before returning, so the object holds only two process ids and a
 * name. The timing functions poll captures of the root window, one comparing hashes and the other
 * counting colours.
 */
#include "app/BenchDesktop.h"

#include <unistd.h>
#include <X11/extensions/XTest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <thread>

#include "support/BenchProcess.h"

namespace {

constexpr const char* kXvfbPath = "/usr/bin/Xvfb";
constexpr const char* kOpenboxPath = "/usr/bin/openbox";

// openbox names its check window on the root once it manages the screen.
bool IsManaged(Display* pDisplay)
{
    const Atom nCheck = XInternAtom(pDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    Atom nType = 0;
    int nFormat = 0;
    unsigned long nItems = 0;
    unsigned long nAfter = 0;
    unsigned char* pData = nullptr;
    // A missing property still returns Success, with no items, so the item count is what tells
    // whether the manager has set it.
    const bool bHas = XGetWindowProperty(pDisplay, DefaultRootWindow(pDisplay), nCheck, 0, 1, False, AnyPropertyType,
                                         &nType, &nFormat, &nItems, &nAfter, &pData) == Success &&
                      nItems > 0;
    if (pData)
        XFree(pData);
    return bHas;
}

// XDestroyImage is a macro.
struct SImageDelete {
    void operator()(XImage* pImage) const { XDestroyImage(pImage); }
};

// The root window's pixels as the server has them; null when they cannot be read.
std::unique_ptr<XImage, SImageDelete> CaptureScreen(Display* pDisplay)
{
    const Window root = DefaultRootWindow(pDisplay);
    XWindowAttributes attributes{};
    XImage* pImage = XGetWindowAttributes(pDisplay, root, &attributes)
                         ? XGetImage(pDisplay, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                     AllPlanes, ZPixmap)
                         : nullptr;
    return std::unique_ptr<XImage, SImageDelete>(pImage);
}

// A hash of the root window's pixels; 0 when they cannot be read.
size_t HashOfScreen(Display* pDisplay)
{
    const auto spImage = CaptureScreen(pDisplay);
    if (!spImage)
        return 0;
    // Covers whole rows, padding included: at 1280x800 with 4 bytes a pixel that is 5120 * 800 =
    // 4,096,000 bytes.
    return std::hash<std::string_view>()(
        std::string_view(spImage->data, size_t(spImage->bytes_per_line) * size_t(spImage->height)));
}

// The colours of a grid of the screen's pixels, one every 16 along and down: a plain or faded
// to black screen has a few, a drawn one many.
size_t ColoursOfScreen(Display* pDisplay)
{
    const auto spImage = CaptureScreen(pDisplay);
    if (!spImage)
        return 0;
    std::set<unsigned long> setColours;
    // On the 1280x800 screen this samples 80 * 50 = 4000 pixels, so a detail smaller than the
    // 16-pixel step can be missed.
    for (int y = 0; y < spImage->height; y += 16)
        for (int x = 0; x < spImage->width; x += 16)
            setColours.insert(XGetPixel(spImage.get(), x, y));
    return setColours.size();
}

} // namespace

bool CBenchDesktop::IsInstalled()
{
    return access(kXvfbPath, X_OK) == 0 && access(kOpenboxPath, X_OK) == 0;
}

bool CBenchDesktop::Start(std::string& strWhy)
{
    int aPipe[2];
    if (pipe(aPipe) != 0) {
        strWhy = "no pipe for Xvfb";
        return false;
    }
    // Xvfb picks a free display and writes its number to the pipe once it serves.
    m_nServer = SpawnBenchProcess(
        {kXvfbPath, "-displayfd", std::to_string(aPipe[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
    // The parent's write end has to go before the read: while it stays open, a server that dies
    // without writing would leave the read blocked instead of at end of file.
    close(aPipe[1]);
    char szDisplay[16] = {};
    // Blocks until the server writes its number or exits; one byte of the buffer is kept for the
    // terminator.
    const ssize_t nRead = m_nServer > 0 ? read(aPipe[0], szDisplay, sizeof(szDisplay) - 1) : -1;
    close(aPipe[0]);
    if (nRead <= 0) {
        strWhy = "Xvfb did not start";
        return false;
    }
    // Cuts at the newline if one was read: "99\n" becomes ":99".
    m_strDisplay = ":" + std::string(szDisplay, std::strcspn(szDisplay, "\n"));
    m_nManager = SpawnBenchProcess({kOpenboxPath, "--sm-disable"}, {"DISPLAY=" + m_strDisplay});
    Display* pDisplay = XOpenDisplay(m_strDisplay.c_str());
    const bool bManaged = m_nManager > 0 && pDisplay &&
                          WaitForBenchProcess(m_nManager, [pDisplay] { return IsManaged(pDisplay); });
    if (pDisplay)
        XCloseDisplay(pDisplay);
    // On failure the process ids stay set, and Stop, which the destructor calls, ends whatever was
    // started.
    if (!bManaged)
        strWhy = "openbox did not take the screen";
    return bManaged;
}

bool CBenchDesktop::Click(int x, int y) const
{
    Display* pDisplay = XOpenDisplay(m_strDisplay.c_str());
    if (!pDisplay)
        return false;
    // Screen -1 means the one the pointer is on. The move comes first because a button event
    // carries no position of its own.
    XTestFakeMotionEvent(pDisplay, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(pDisplay, 1, True, CurrentTime);
    XTestFakeButtonEvent(pDisplay, 1, False, CurrentTime);
    XSync(pDisplay, False);
    XCloseDisplay(pDisplay);
    return true;
}

bool CBenchDesktop::PressKey(const char* pszKeysym) const
{
    Display* pDisplay = XOpenDisplay(m_strDisplay.c_str());
    if (!pDisplay)
        return false;
    // An unknown name gives NoSymbol and so keycode 0, which sends nothing and returns false. Only
    // the key itself is pressed, without modifiers: "A" arrives as the unshifted key.
    const KeyCode nCode = XKeysymToKeycode(pDisplay, XStringToKeysym(pszKeysym));
    if (nCode != 0) {
        XTestFakeKeyEvent(pDisplay, nCode, True, CurrentTime);
        XTestFakeKeyEvent(pDisplay, nCode, False, CurrentTime);
    }
    XSync(pDisplay, False);
    XCloseDisplay(pDisplay);
    return nCode != 0;
}

void CBenchDesktop::Stop()
{
    // The manager goes before the server it is connected to. Resetting both ids keeps a second
    // Stop, such as the destructor's, from naming processes that are gone.
    EndBenchProcess(m_nManager);
    EndBenchProcess(m_nServer);
    m_nManager = m_nServer = -1;
}

CBenchDesktop* SharedBenchDesktop(std::string& strWhy)
{
    static CBenchDesktop* s_pDesktop = nullptr;
    static std::string s_strWhy;
    // A stored reason marks an earlier failure, so later calls return null with the same reason
    // instead of trying again.
    if (!s_pDesktop && s_strWhy.empty()) {
        if (!CBenchDesktop::IsInstalled()) {
            s_strWhy = "Xvfb and openbox are not installed (scripts/install-deps)";
        } else {
            // One server for every row with the window: the process ends with it running.
            auto* pDesktop = new CBenchDesktop;
            if (pDesktop->Start(s_strWhy))
                s_pDesktop = pDesktop;
            else
                delete pDesktop;
        }
    }
    strWhy = s_strWhy;
    return s_pDesktop;
}

// The screen must change after the call: the first capture is the baseline, and a screen that
// still matches it never counts as settled. With a quiet span of 1 s and changes seen 0.4 s and
// 0.9 s after start, it returns about 0.9 at roughly 1.9 s.
double SecondsUntilScreenSettles(const std::string& strDisplay, std::chrono::steady_clock::time_point start,
                                 std::chrono::milliseconds quiet)
{
    Display* pDisplay = XOpenDisplay(strDisplay.c_str());
    if (!pDisplay)
        return -1;
    const size_t nEmpty = HashOfScreen(pDisplay);
    size_t nLast = nEmpty;
    auto lastChange = std::chrono::steady_clock::now();
    double dSeconds = -1;
    while (std::chrono::steady_clock::now() - start < kBenchProcessPatience) {
        const size_t nHash = HashOfScreen(pDisplay);
        const auto now = std::chrono::steady_clock::now();
        if (nHash != nLast) {
            nLast = nHash;
            lastChange = now;
        } else if (nLast != nEmpty && now - lastChange >= quiet) {
            // Measured to the last change, so the quiet span spent confirming it is not counted.
            dSeconds = std::chrono::duration<double>(lastChange - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(pDisplay);
    return dSeconds;
}

double SecondsUntilScreenShowsContent(const std::string& strDisplay, std::chrono::steady_clock::time_point start)
{
    constexpr size_t kContentColours = 16;
    Display* pDisplay = XOpenDisplay(strDisplay.c_str());
    if (!pDisplay)
        return -1;
    double dSeconds = -1;
    while (std::chrono::steady_clock::now() - start < kBenchProcessPatience) {
        // Taken before the capture, so the time spent reading and counting pixels is left out of
        // the result.
        const auto now = std::chrono::steady_clock::now();
        if (ColoursOfScreen(pDisplay) >= kContentColours) {
            dSeconds = std::chrono::duration<double>(now - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(pDisplay);
    return dSeconds;
}
