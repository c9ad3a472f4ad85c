/*
 * Drives a real X screen for the tests: it runs openbox, feeds pointer and key input through
 * XTest, captures the root window, compares captures and looks up windows by title. Connect has to
 * succeed before the other CXDesktop calls, which use the display without checking it. Input is
 * followed by a round trip to the server and a short pause; presses and drags also wait until the
 * window manager has caught up. Captures become SScreenImage objects, which the free functions
 * compare to find where the screen changed. Rectangles here leave out their right and bottom
 * edges.
 */
#include "support/XDesktop.h"

// Ours before Xlib, whose macros (None, Status, Bool) would spoil our names.
#include "support/ChildProcess.h"

#include <cairo.h>
#include <signal.h>
#include <unistd.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr const char* kOpenboxPath = "/usr/bin/openbox";
// Between a user's input events: the program takes each as it comes, not batched.
constexpr auto kInputGap = std::chrono::milliseconds(30);

// The window that a running window manager names on the root (EWMH); 0 for none.
Window SupportingWindow(Display* pDisplay)
{
    const Atom nCheck = XInternAtom(pDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    Atom nType = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    Window nWindow = 0;
    // A missing property still counts as Success but brings no items, so nItems guards the read.
    // Xlib delivers 32-bit format items as an array of longs, which is also the size of Window, so
    // the cast holds on 64-bit systems.
    if (XGetWindowProperty(pDisplay, DefaultRootWindow(pDisplay), nCheck, 0, 1, False, XA_WINDOW, &nType, &nFormat,
                           &nItems, &nAfter, &pData) == Success &&
        pData && nItems == 1)
        nWindow = *reinterpret_cast<Window*>(pData);
    // Xlib may allocate a buffer even for an empty value, so it is freed whether or not a window
    // was read.
    if (pData)
        XFree(pData);
    return nWindow;
}

// While it lives, an error about a window that went between two requests (a window listed a
// moment ago, destroyed before it is asked about) fails that request only: Xlib's own handler
// would end the test process.
class CWindowGoneGuard {
public:
    explicit CWindowGoneGuard(Display* pDisplay) : m_pDisplay(pDisplay)
    {
        // Errors of requests made before the guard still go to the old handler; without this round
        // trip they would be swallowed here.
        XSync(m_pDisplay, False);
        // The handler belongs to the whole process, not to one display, so guards must end in the
        // reverse order of their making.
        m_pfnOld = XSetErrorHandler(&CWindowGoneGuard::OnError);
    }
    ~CWindowGoneGuard()
    {
        // Errors still on their way reach this handler, not the old one.
        XSync(m_pDisplay, False);
        XSetErrorHandler(m_pfnOld);
    }
    CWindowGoneGuard(const CWindowGoneGuard&) = delete;
    CWindowGoneGuard& operator=(const CWindowGoneGuard&) = delete;

private:
    // Xlib ignores the value. Returning at all is what keeps the process alive; the failed request
    // then reports through its own result, which the callers check.
    static int OnError(Display* /*pDisplay*/, XErrorEvent* /*pError*/) { return 0; }

    Display* m_pDisplay;
    XErrorHandler m_pfnOld = nullptr;
};

// Gives the bytes of the name as stored, with no conversion from the property's encoding, and an
// empty string for a window without a name. HasReadableName is the variant that converts.
std::string WindowTitle(Display* pDisplay, Window nWindow)
{
    XTextProperty text{};
    std::string strTitle;
    if (XGetWMName(pDisplay, nWindow, &text) && text.value)
        strTitle.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    if (text.value)
        XFree(text.value);
    return strTitle;
}

} // namespace

// Counts just the part of rc inside the right and bottom edges of the image: if 50 of 100 pixels
// lie inside and 25 match, the share is 0.5. The top byte of the pixel is masked off, so nColour
// must have a zero top byte to match. An empty area gives 0.
double SScreenImage::ShareOfColour(const RECT& rc, uint32_t nColour) const
{
    long nIn = 0;
    long nAll = 0;
    for (int y = rc.top; y < rc.bottom && y < nHeight; ++y) {
        for (int x = rc.left; x < rc.right && x < nWidth; ++x) {
            ++nAll;
            nIn += (At(x, y) & 0xffffff) == nColour ? 1 : 0;
        }
    }
    return nAll ? static_cast<double>(nIn) / static_cast<double>(nAll) : 0.0;
}

int SScreenImage::FirstRowOfColour(const RECT& rc, uint32_t nColour) const
{
    for (int y = rc.top; y < rc.bottom && y < nHeight; ++y) {
        int nIn = 0;
        for (int x = rc.left; x < rc.right && x < nWidth; ++x)
            nIn += (At(x, y) & 0xffffff) == nColour ? 1 : 0;
        // More than half of the full width of rc must match: with a width of 10, five pixels are
        // too few and six are enough. Columns beyond the image still count in that width.
        if (nIn * 2 > rc.right - rc.left)
            return y;
    }
    return -1;
}

bool SScreenImage::SavePng(const std::filesystem::path& path) const
{
    if (IsEmpty())
        return false;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, nWidth, nHeight);
    // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards,
    // or it may work from stale contents.
    cairo_surface_flush(pSurface);
    unsigned char* pData = cairo_image_surface_get_data(pSurface);
    const int nStride = cairo_image_surface_get_stride(pSurface);
    // Copied row by row because cairo chooses the stride, which may be wider than nWidth * 4
    // bytes.
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(pData + static_cast<size_t>(y) * nStride, &anPixels[static_cast<size_t>(y) * nWidth],
                    static_cast<size_t>(nWidth) * 4);
    cairo_surface_mark_dirty(pSurface);
    const bool bWritten = cairo_surface_write_to_png(pSurface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pSurface);
    return bWritten;
}

SScreenChange FindScreenChange(const SScreenImage& before, const SScreenImage& after, const RECT& rcWithin)
{
    SScreenChange change;
    // Captures of different sizes give the same empty result as captures without a change.
    if (before.nWidth != after.nWidth || before.nHeight != after.nHeight || before.IsEmpty())
        return change;
    const int nRight = std::min<int>(rcWithin.right, after.nWidth);
    const int nBottom = std::min<int>(rcWithin.bottom, after.nHeight);
    // Starts inside out, with left and top at their greatest and right and bottom at 0, so the
    // first changed pixel sets all four sides: a change at (5, 7) gives {5, 7, 6, 8}.
    RECT rc{nRight, nBottom, 0, 0};
    for (int y = std::max<int>(rcWithin.top, 0); y < nBottom; ++y) {
        for (int x = std::max<int>(rcWithin.left, 0); x < nRight; ++x) {
            if (before.At(x, y) == after.At(x, y))
                continue;
            ++change.nPixels;
            rc = RECT{std::min<LONG>(rc.left, x), std::min<LONG>(rc.top, y), std::max<LONG>(rc.right, x + 1),
                      std::max<LONG>(rc.bottom, y + 1)};
        }
    }
    // With no change the box is still inside out, so rcBox keeps its default.
    if (change.nPixels)
        change.rcBox = rc;
    return change;
}

// Marks the changed pixels, grows the marks by nGap, then flood-fills each grown patch and keeps
// the one with the most changed pixels. Growing only decides what belongs together; counts and
// boxes come from pixels that really changed.
SScreenChange FindLargestScreenChange(const SScreenImage& before, const SScreenImage& after, const RECT& rcWithin,
                                      int nGap)
{
    SScreenChange largest;
    if (before.nWidth != after.nWidth || before.nHeight != after.nHeight || before.IsEmpty())
        return largest;
    const int nLeft = std::max<int>(rcWithin.left, 0);
    const int nTop = std::max<int>(rcWithin.top, 0);
    const int nWidth = std::min<int>(rcWithin.right, after.nWidth) - nLeft;
    const int nHeight = std::min<int>(rcWithin.bottom, after.nHeight) - nTop;
    if (nWidth <= 0 || nHeight <= 0)
        return largest;
    // The masks cover only the clipped rectangle, so their (0, 0) is (nLeft, nTop) on the screen;
    // the offset is added back when a box is made.
    const auto index = [nWidth](int x, int y) { return static_cast<size_t>(y) * nWidth + x; };
    std::vector<uint8_t> abChanged(static_cast<size_t>(nWidth) * nHeight);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            abChanged[index(x, y)] = before.At(nLeft + x, nTop + y) != after.At(nLeft + x, nTop + y);
    // Grown by the gap, rows then columns, so that near pixels touch.
    std::vector<uint8_t> abRows(abChanged.size());
    // Each mark reaches nGap pixels to both sides. With a gap of 2, changes at x = 10 and 15 cover
    // 8 to 12 and 13 to 17 and so join; at 10 and 16, column 13 stays empty and they remain apart.
    // The inner loop stops at its first hit.
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            for (int dx = std::max(0, x - nGap); dx <= std::min(nWidth - 1, x + nGap) && !abRows[index(x, y)]; ++dx)
                abRows[index(x, y)] = abChanged[index(dx, y)];
    std::vector<uint8_t> abGrown(abChanged.size());
    // Working on the rows already grown makes each mark a full square without searching that
    // square for every pixel.
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            for (int dy = std::max(0, y - nGap); dy <= std::min(nHeight - 1, y + nGap) && !abGrown[index(x, y)]; ++dy)
                abGrown[index(x, y)] = abRows[index(x, dy)];
    std::vector<uint8_t> abSeen(abChanged.size());
    std::vector<std::pair<int, int>> aStack;
    for (int y0 = 0; y0 < nHeight; ++y0) {
        for (int x0 = 0; x0 < nWidth; ++x0) {
            // A patch starts at a changed pixel; pixels that are merely grown serve as bridges
            // between changes.
            if (!abChanged[index(x0, y0)] || abSeen[index(x0, y0)])
                continue;
            SScreenChange patch;
            RECT rc{nLeft + x0, nTop + y0, nLeft + x0 + 1, nTop + y0 + 1};
            aStack.assign(1, {x0, y0});
            // Marked when pushed, not when popped, so a pixel cannot be on the stack twice.
            abSeen[index(x0, y0)] = 1;
            while (!aStack.empty()) {
                const auto [x, y] = aStack.back();
                aStack.pop_back();
                if (abChanged[index(x, y)]) {
                    ++patch.nPixels;
                    rc = RECT{std::min<LONG>(rc.left, nLeft + x), std::min<LONG>(rc.top, nTop + y),
                              std::max<LONG>(rc.right, nLeft + x + 1), std::max<LONG>(rc.bottom, nTop + y + 1)};
                }
                // Four neighbours, no diagonals: with a gap of 0, two changes that touch only at a
                // corner are separate patches.
                for (const auto& [nx, ny] :
                     {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}}) {
                    if (nx < 0 || ny < 0 || nx >= nWidth || ny >= nHeight || abSeen[index(nx, ny)] ||
                        !abGrown[index(nx, ny)])
                        continue;
                    abSeen[index(nx, ny)] = 1;
                    aStack.emplace_back(nx, ny);
                }
            }
            patch.rcBox = rc;
            // On a tie the patch met first stays, in order of rows from the top and then columns
            // from the left.
            if (patch.nPixels > largest.nPixels)
                largest = patch;
        }
    }
    return largest;
}

// ---- CWindowManagerProcess

bool CWindowManagerProcess::IsInstalled()
{
    return ::access(kOpenboxPath, X_OK) == 0;
}

bool CWindowManagerProcess::Start(std::string& strWhy)
{
    // execl returns only when it fails, so 127 is reached only then. A valid process id therefore
    // does not show that openbox runs; the wait below finds that out. On a later failure the id is
    // kept, so Stop can still end the child.
    m_nPid = StartChildProcess([] {
        execl(kOpenboxPath, kOpenboxPath, "--sm-disable", static_cast<char*>(nullptr));
        return 127;
    });
    if (m_nPid <= 0) {
        strWhy = "openbox could not be started";
        return false;
    }
    // A connection just for this check, closed again before the result is returned.
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay) {
        strWhy = "no X server for openbox";
        return false;
    }
    const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!SupportingWindow(pDisplay) && std::chrono::steady_clock::now() < tmEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Asked once more because the loop also ends when the 20 seconds are over.
    const bool bManaging = SupportingWindow(pDisplay) != 0;
    XCloseDisplay(pDisplay);
    if (!bManaging)
        strWhy = "openbox did not take the screen";
    return bManaging;
}

void CWindowManagerProcess::Stop()
{
    // Also makes a second Stop harmless: kill with the id -1, which is left below, would signal
    // every process this user may signal.
    if (m_nPid <= 0)
        return;
    kill(m_nPid, SIGTERM);
    WaitForChildProcess(m_nPid, 10000);
    m_nPid = -1;
}

// ---- CXDesktop

CXDesktop::~CXDesktop()
{
    Disconnect();
}

void CXDesktop::Disconnect()
{
    if (m_pDisplay)
        XCloseDisplay(m_pDisplay);
    m_pDisplay = nullptr;
    // The server destroys the probe window along with the connection, so the next connection has
    // to create its own.
    m_nProbe = 0;
}

bool CXDesktop::Connect(std::string& strWhy)
{
    m_pDisplay = XOpenDisplay(nullptr);
    if (!m_pDisplay) {
        strWhy = "no X server answers";
        return false;
    }
    int nEvent = 0, nError = 0, nMajor = 0, nMinor = 0;
    // The call wants all four outputs, though just its result matters. On failure the display
    // stays open until Disconnect or the destructor closes it.
    if (!XTestQueryExtension(m_pDisplay, &nEvent, &nError, &nMajor, &nMinor)) {
        strWhy = "the X server has no XTest";
        return false;
    }
    return true;
}

void CXDesktop::MovePointer(int x, int y)
{
    // Screen -1 means the one the pointer is on. The XSync that follows returns once the server
    // has handled the motion, so the pause is not spent on a request still in the buffer.
    XTestFakeMotionEvent(m_pDisplay, -1, x, y, CurrentTime);
    XSync(m_pDisplay, False);
    std::this_thread::sleep_for(kInputGap);
}

void CXDesktop::Click(int x, int y, unsigned nButton)
{
    MovePointer(x, y);
    XTestFakeButtonEvent(m_pDisplay, nButton, True, CurrentTime);
    XSync(m_pDisplay, False);
    // The window manager may act on the press, for example to focus or raise the window; the
    // release waits until it has done so.
    AwaitWindowManager();
    std::this_thread::sleep_for(kInputGap);
    XTestFakeButtonEvent(m_pDisplay, nButton, False, CurrentTime);
    XSync(m_pDisplay, False);
    std::this_thread::sleep_for(kInputGap);
}

void CXDesktop::Button(bool bDown, unsigned nButton)
{
    XTestFakeButtonEvent(m_pDisplay, nButton, bDown ? True : False, CurrentTime);
    XSync(m_pDisplay, False);
    // Only a press waits here. Drag does its own waiting after the release.
    if (bDown)
        AwaitWindowManager();
    std::this_thread::sleep_for(kInputGap);
}

// The held keys go down once the pointer is at the start and come up after the button, in reverse
// order, so the whole drag sees them pressed.
void CXDesktop::Drag(POINT ptFrom, POINT ptTo, unsigned nButton, const std::vector<std::string>& aHeld)
{
    constexpr int kSteps = 8;
    MovePointer(ptFrom.x, ptFrom.y);
    for (const std::string& strHeld : aHeld)
        Key(XStringToKeysym(strHeld.c_str()), true);
    Button(true, nButton);
    // Multiplying before dividing makes the last step land exactly on ptTo: from 10 to 30 the
    // first step gives 10 + 20 / 8 = 12 and the eighth gives 30.
    for (int i = 1; i <= kSteps; ++i)
        MovePointer(ptFrom.x + (ptTo.x - ptFrom.x) * i / kSteps, ptFrom.y + (ptTo.y - ptFrom.y) * i / kSteps);
    Button(false, nButton);
    for (auto it = aHeld.rbegin(); it != aHeld.rend(); ++it)
        Key(XStringToKeysym(it->c_str()), false);
    AwaitWindowManager();
}

void CXDesktop::AwaitWindowManager()
{
    const Window nRoot = DefaultRootWindow(m_pDisplay);
    // Without a window manager nobody would answer, and each press would cost the full timeout.
    if (!SupportingWindow(m_pDisplay))
        return;
    if (!m_nProbe) {
        // Created once for each connection and never mapped, so it does not show in captures.
        // Property changes are selected before the first request, or its answer could be missed.
        m_nProbe = XCreateWindow(m_pDisplay, nRoot, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, nullptr, 0, nullptr);
        XSelectInput(m_pDisplay, m_nProbe, PropertyChangeMask);
    }
    // A window manager answers a frame extents request by setting the property on the window;
    // it reads its events in turn, so the answer comes after it has dealt with the click.
    const Atom nExtents = XInternAtom(m_pDisplay, "_NET_FRAME_EXTENTS", False);
    // Deleting the property raises a PropertyNotify too, which is why the loop below insists on
    // PropertyNewValue.
    XDeleteProperty(m_pDisplay, m_nProbe, nExtents);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = m_nProbe;
    request.xclient.message_type = XInternAtom(m_pDisplay, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // Requests to a window manager go to the root with these two masks, since it is the client
    // that selects them there.
    XSendEvent(m_pDisplay, nRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(m_pDisplay, False);
    const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    XEvent event{};
    while (std::chrono::steady_clock::now() < tmEnd) {
        // Takes only the probe's property events off the queue, so bell events stay there for
        // TakeBells. After 10 seconds without an answer the method returns without reporting it.
        if (XCheckTypedWindowEvent(m_pDisplay, m_nProbe, PropertyNotify, &event) && event.xproperty.atom == nExtents &&
            event.xproperty.state == PropertyNewValue)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CXDesktop::Key(unsigned long nKeysym, bool bDown)
{
    KeyByCode(XKeysymToKeycode(m_pDisplay, nKeysym), bDown);
}

void CXDesktop::KeyByCode(unsigned nCode, bool bDown)
{
    // XKeysymToKeycode gives 0 for a keysym that the keyboard lacks; such a key is passed over
    // silently.
    if (!nCode)
        return;
    XTestFakeKeyEvent(m_pDisplay, nCode, bDown ? True : False, CurrentTime);
    XSync(m_pDisplay, False);
    std::this_thread::sleep_for(kInputGap);
}

// Held keys go down in the order given and come up in reverse, as fingers would leave a shortcut.
// They are named as XStringToKeysym expects, such as Control_L.
void CXDesktop::PressKey(const std::string& strKey, const std::vector<std::string>& aHeld)
{
    for (const std::string& strHeld : aHeld)
        Key(XStringToKeysym(strHeld.c_str()), true);
    const KeySym nKeysym = XStringToKeysym(strKey.c_str());
    Key(nKeysym, true);
    Key(nKeysym, false);
    for (auto it = aHeld.rbegin(); it != aHeld.rend(); ++it)
        Key(XStringToKeysym(it->c_str()), false);
}

// Works byte by byte, so the text must be plain ASCII: a UTF-8 letter of two bytes would be looked
// up as two keysyms. A character that has no key is left out.
void CXDesktop::TypeText(const std::string& strText)
{
    for (const char ch : strText) {
        // A printable ASCII character's keysym is its code.
        const auto nKeysym = static_cast<KeySym>(static_cast<unsigned char>(ch));
        const KeyCode nCode = XKeysymToKeycode(m_pDisplay, nKeysym);
        if (!nCode)
            continue;
        // The key's plain level gives another character ('a' for 'A', '-' for '_'): Shift.
        const bool bShift = XkbKeycodeToKeysym(m_pDisplay, nCode, 0, 0) != nKeysym;
        if (bShift)
            Key(XK_Shift_L, true);
        // Sent by code, as the shift level was worked out for exactly this key.
        KeyByCode(nCode, true);
        KeyByCode(nCode, false);
        if (bShift)
            Key(XK_Shift_L, false);
    }
}

SScreenImage CXDesktop::Capture()
{
    SScreenImage image;
    const Window nRoot = DefaultRootWindow(m_pDisplay);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_pDisplay, nRoot, &attributes))
        return image;
    // An image of the root includes the windows shown on it. If it cannot be had, the caller gets
    // the image as constructed, with no pixels filled in.
    XImage* pImage = XGetImage(m_pDisplay, nRoot, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!pImage)
        return image;
    image.nWidth = attributes.width;
    image.nHeight = attributes.height;
    image.anPixels.resize(static_cast<size_t>(image.nWidth) * image.nHeight);
    // XGetPixel copes with the server's pixel size and byte order. The unused top byte is cleared
    // so that it cannot appear as a change between two captures.
    for (int y = 0; y < image.nHeight; ++y)
        for (int x = 0; x < image.nWidth; ++x)
            image.anPixels[static_cast<size_t>(y) * image.nWidth + x] = static_cast<uint32_t>(XGetPixel(pImage, x, y)) &
                                                                        0xFFFFFF;
    XDestroyImage(pImage);
    return image;
}

// The list is kept by the window manager, so without one it is empty. A window in it may be gone a
// moment later, which is why the callers hold a CWindowGoneGuard.
std::vector<unsigned long> CXDesktop::ClientWindows()
{
    const Atom nClients = XInternAtom(m_pDisplay, "_NET_CLIENT_LIST", False);
    Atom nType = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    std::vector<unsigned long> aWindows;
    // The length is counted in 32-bit units, so at most 1024 windows are read.
    if (XGetWindowProperty(m_pDisplay, DefaultRootWindow(m_pDisplay), nClients, 0, 1024, False, XA_WINDOW, &nType,
                           &nFormat, &nItems, &nAfter, &pData) != Success)
        return aWindows;
    const auto* pWindows = reinterpret_cast<const Window*>(pData);
    if (pData)
        aWindows.assign(pWindows, pWindows + nItems);
    if (pData)
        XFree(pData);
    return aWindows;
}

// Takes the first viewable window whose title matches exactly; a minimised or unmapped one is
// skipped. rc is written only on success.
bool CXDesktop::FindWindow(const std::string& strTitle, RECT& rc)
{
    const Window nRoot = DefaultRootWindow(m_pDisplay);
    const CWindowGoneGuard guard(m_pDisplay);
    for (const Window nWindow : ClientWindows()) {
        XWindowAttributes attributes{};
        if (WindowTitle(m_pDisplay, nWindow) != strTitle || !XGetWindowAttributes(m_pDisplay, nWindow, &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        int x = 0, y = 0;
        Window nChild = 0;
        // The window's own x and y are relative to its parent, which is often the window manager's
        // frame, so its corner is translated to root coordinates. The result leaves the frame out:
        // 640 by 480 at (100, 50) gives {100, 50, 740, 530}.
        if (!XTranslateCoordinates(m_pDisplay, nWindow, nRoot, 0, 0, &x, &y, &nChild))
            continue;
        rc = RECT{x, y, x + attributes.width, y + attributes.height};
        return true;
    }
    return false;
}

bool CXDesktop::HasReadableName(const std::string& strTitle)
{
    const CWindowGoneGuard guard(m_pDisplay);
    for (const Window nWindow : ClientWindows()) {
        XTextProperty text{};
        if (!XGetWMName(m_pDisplay, nWindow, &text) || !text.value)
            continue;
        char** ppList = nullptr;
        int nCount = 0;
        bool bFound = false;
        // The conversion goes to the encoding of the current locale. A negative result is an
        // error, while a positive one counts characters that could not be converted, so the
        // comparison accepts both 0 and more.
        if (XmbTextPropertyToTextList(m_pDisplay, &text, &ppList, &nCount) >= Success && ppList) {
            bFound = nCount > 0 && strTitle == ppList[0];
            XFreeStringList(ppList);
        }
        XFree(text.value);
        // Returns only now, after both the list and the name have been freed.
        if (bFound)
            return true;
    }
    return false;
}

bool CXDesktop::AsksForAttention(const std::string& strTitle)
{
    const CWindowGoneGuard guard(m_pDisplay);
    for (const Window nWindow : ClientWindows()) {
        if (WindowTitle(m_pDisplay, nWindow) != strTitle)
            continue;
        XWMHints* pHints = XGetWMHints(m_pDisplay, nWindow);
        // The urgency flag is part of the WM_HINTS property; a window without hints does not ask.
        // The search goes on past a calm window, as another may have the same title.
        const bool bUrgent = pHints && (pHints->flags & XUrgencyHint) != 0;
        if (pHints)
            XFree(pHints);
        if (bUrgent)
            return true;
    }
    return false;
}

// The first call only subscribes and returns 0, so it has to come before the action that may ring.
// Later calls return the bells since the call before and take them off the queue.
int CXDesktop::TakeBells()
{
    if (m_nXkbEvent < 0) {
        int nOpcode = 0, nError = 0, nMajor = XkbMajorVersion, nMinor = XkbMinorVersion;
        if (!XkbQueryExtension(m_pDisplay, &nOpcode, &m_nXkbEvent, &nError, &nMajor, &nMinor))
            return 0;
        // The event base, negative until now, both marks the subscription as made and identifies
        // the events below.
        XkbSelectEvents(m_pDisplay, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
        XSync(m_pDisplay, False);
        return 0;
    }
    // Brings in the bells the server has already sent; the check below could otherwise miss them.
    XSync(m_pDisplay, False);
    const auto fnIsBell = [](Display*, XEvent* pEvent, XPointer pArg) -> Bool {
        // All XKB events share one event code, so the subtype has to be compared as well.
        return pEvent->type == *reinterpret_cast<int*>(pArg) &&
               reinterpret_cast<XkbEvent*>(pEvent)->any.xkb_type == XkbBellNotify;
    };
    int nBells = 0;
    XEvent event{};
    while (XCheckIfEvent(m_pDisplay, &event, fnIsBell, reinterpret_cast<XPointer>(&m_nXkbEvent)))
        ++nBells;
    return nBells;
}

bool CXDesktop::HasFocusIn(const std::string& strTitle)
{
    Window nFocus = 0;
    int nRevert = 0;
    // May give None or PointerRoot, which are not windows; the loop condition rejects both, and
    // the answer is false.
    XGetInputFocus(m_pDisplay, &nFocus, &nRevert);
    const Window nRoot = DefaultRootWindow(m_pDisplay);
    const CWindowGoneGuard guard(m_pDisplay);
    // From the focus window up to the root: the program's window or one of its children.
    for (Window nWindow = nFocus; nWindow != 0 && nWindow != nRoot && nWindow != PointerRoot;) {
        if (WindowTitle(m_pDisplay, nWindow) == strTitle)
            return true;
        Window nRootOut = 0, nParent = 0;
        Window* pChildren = nullptr;
        unsigned nChildren = 0;
        // Fails when the window has gone in the meantime; the guard keeps that from ending the
        // process.
        if (!XQueryTree(m_pDisplay, nWindow, &nRootOut, &nParent, &pChildren, &nChildren))
            return false;
        // Only the parent is needed, but Xlib allocates the list of children in any case.
        if (pChildren)
            XFree(pChildren);
        nWindow = nParent;
    }
    return false;
}
