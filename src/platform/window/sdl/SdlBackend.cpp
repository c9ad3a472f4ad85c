#include "platform/window/sdl/SdlBackend.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "platform/base/Rect.h"
#include "platform/base/ThreadChecker.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Waitable.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Region.h"
#include "platform/window/Compositor.h"
#include "platform/window/DesktopDrop.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Message.h"
#include "platform/window/sdl/SdlHandles.h"
#include "platform/window/sdl/SdlKeys.h"
#include "platform/window/sdl/SdlWindowKind.h"
#include "platform/window/sdl/X11Errors.h"
#include "platform/window/sdl/X11WindowName.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

constexpr auto kCallTimeout = std::chrono::milliseconds(500);
// Without an event of our own to wake it, the display thread looks for requests this often.
constexpr int kEventWaitMs = 10;

// What the SDL window of a top-level window shows, as last set.
struct SShown {
    SDL_Window* pWindow = nullptr;
    RECT rcShown{};   // on screen: the client rectangle when framed, else the window's
    RECT rcProgram{}; // the program's place for it when last shown: only a change is sent
    POINT ptOffset{}; // of the shown rectangle within the window rectangle
    SIZE szExtra{};   // window size minus shown size
    bool bFramed = false;
    bool bVisible = false;
    // Until the window first shows its content: the window manager frames it and may put the
    // frame where the client was asked to be, which is its placement, not the user's move.
    bool bPlacing = false;
    Uint32 nKind = 0; // SDL_WINDOW_POPUP_MENU, _TOOLTIP or _UTILITY: fixed when SDL makes the window
    DWORD dwExStyle = 0;
    CWString strTitle;
    BYTE nAlpha = 255;
    std::shared_ptr<const CRegion> spShape; // the window's region last given to the display
    // Places the user gave the window (through the window manager) that the program may yet
    // take, oldest first, each with the number of the task that hands it over. The program
    // taking one is not sent back: the window would go back to where it stood a moment before,
    // and stay there once the user lets go.
    struct SReported {
        RECT rc;
        uint64_t nTask;
    };
    std::deque<SReported> aReported;

    // True when the program's place is one the user gave: it and those before it are taken.
    // Those whose tasks have run without the program taking them (it chose another place) go.
    bool TakeReported(const RECT& rc, uint64_t nTasksRun)
    {
        const auto it = std::find_if(aReported.begin(), aReported.end(),
                                     [&](const SReported& reported) { return RectsEqual(reported.rc, rc); });
        const bool bTaken = it != aReported.end();
        if (bTaken)
            aReported.erase(aReported.begin(), it + 1);
        while (!aReported.empty() && aReported.front().nTask <= nTasksRun)
            aReported.pop_front();
        return bTaken;
    }
};

struct SWindowState {
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    CWString strTitle;
    CWString strClass;
    HWND hOwner = nullptr;
    std::shared_ptr<const CRegion> spShape;
};

constexpr Uint32 kKindFlags = SDL_WINDOW_POPUP_MENU | SDL_WINDOW_TOOLTIP | SDL_WINDOW_UTILITY;

bool ReadWindowState(HWND hWnd, SWindowState& state)
{
    // Read directly: asking the window (WM_GETTEXT) would wait for its thread.
    std::shared_ptr<CWindowObject> spWnd = CWindowManager::Get().Find(hWnd);
    if (!spWnd)
        return false;
    CWaitLock lock;
    state.dwStyle = spWnd->m_dwStyle;
    state.dwExStyle = spWnd->m_dwExStyle;
    state.strTitle = spWnd->m_strText;
    state.strClass = spWnd->m_spClass ? spWnd->m_spClass->m_strName : CWString();
    state.hOwner = spWnd->m_hOwner;
    state.spShape = spWnd->m_spWindowRegion;
    return true;
}

RECT RectOf(const SDL_Rect& rc)
{
    return RECT{rc.x, rc.y, rc.x + rc.w, rc.y + rc.h};
}

SDL_SystemCursor SdlCursorFor(ECursorShape eShape)
{
    switch (eShape) {
    case ECursorShape::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case ECursorShape::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case ECursorShape::AppStarting:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    case ECursorShape::Cross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case ECursorShape::SizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case ECursorShape::SizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case ECursorShape::SizeWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case ECursorShape::SizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case ECursorShape::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case ECursorShape::No:
        return SDL_SYSTEM_CURSOR_NO;
    case ECursorShape::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    default: // the arrow, the up arrow, help and pictures
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// The box around both rectangles.
RECT BoundingBox(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// More boxes changed between two presents than this go as the one box around them.
constexpr size_t kMaxDirtyBoxes = 4;

// A box joins the boxes that touch or overlap it; apart, the two analysers at the ends of the
// player bar's display go as two small boxes, not the wide one around the text between them.
void AddDirtyBox(std::vector<RECT>& aBoxes, RECT rc)
{
    const auto Touches = [&](const RECT& box) {
        return rc.left <= box.right && box.left <= rc.right && rc.top <= box.bottom && box.top <= rc.bottom;
    };
    for (auto it = std::find_if(aBoxes.begin(), aBoxes.end(), Touches); it != aBoxes.end();
         it = std::find_if(aBoxes.begin(), aBoxes.end(), Touches)) {
        rc = BoundingBox(rc, *it);
        aBoxes.erase(it);
    }
    aBoxes.push_back(rc);
    if (aBoxes.size() <= kMaxDirtyBoxes)
        return;
    RECT rcAll = aBoxes.front();
    for (const RECT& box : aBoxes)
        rcAll = BoundingBox(rcAll, box);
    aBoxes.assign(1, rcAll);
}

// Rows of our pixels into a target of 32-bit pixels that keep red, green and blue where ours
// do: copied as they are (the target has no alpha, or an opaque window's is 255).
bool TakesPixelsAsTheyAre(Uint32 nFormat)
{
    return nFormat == SDL_PIXELFORMAT_RGB888 || nFormat == SDL_PIXELFORMAT_ARGB8888;
}

std::vector<SMonitorDesc> ReadMonitors(const SSdlApi& sdl)
{
    std::vector<SMonitorDesc> aMonitors;
    const int nCount = sdl.GetNumVideoDisplays();
    for (int i = 0; i < nCount; ++i) {
        SDL_Rect rcBounds, rcUsable;
        if (sdl.GetDisplayBounds(i, &rcBounds) != 0)
            continue;
        if (sdl.GetDisplayUsableBounds(i, &rcUsable) != 0)
            rcUsable = rcBounds;
        aMonitors.push_back(SMonitorDesc{RectOf(rcBounds), RectOf(rcUsable), aMonitors.empty()});
    }
    if (aMonitors.empty())
        aMonitors.push_back(SMonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1080}, true});
    return aMonitors;
}

} // namespace

// The display thread and what it shares with the rest of the process.
class CSdlDisplay {
public:
    explicit CSdlDisplay(const SSdlApi& sdl) : m_sdl(sdl) {}
    ~CSdlDisplay() { Stop(); }

    bool Start(CWString& strError);
    void Stop();

    std::vector<SMonitorDesc> Monitors()
    {
        std::lock_guard lock(m_mutex);
        return m_aMonitors;
    }
    void WindowChanged(HWND hWnd)
    {
        Request([&] { m_setChanged.insert(hWnd); });
    }
    // rcDirty in window coordinates; what changed between two presents is shown as a few boxes.
    void PixelsChanged(HWND hWnd, const RECT& rcDirty)
    {
        Request([&] { AddDirtyBox(m_mapDirty[hWnd], rcDirty); });
    }
    void Wake()
    {
        Request([] {});
    }
    void CursorChanged(ECursorShape eShape)
    {
        Request([&] { m_eCursorWanted = eShape; });
    }
    void CursorImageChanged(std::shared_ptr<const SCursorImage> spImage)
    {
        Request([&] { m_spCursorImageWanted = std::move(spImage); });
    }
    bool SetClipboardText(const CWString& strText);
    bool GetClipboardText(CWString& strText);
    std::vector<SDisplayModeDesc> DisplayModes(int nMonitor);
    bool CurrentDisplayMode(int nMonitor, SDisplayModeDesc& mode);
    bool InhibitScreenSaver(bool bInhibit);
    void RingBell();
    void SetWindowAttention(HWND hWnd, bool bAttention);
    ECursorShape ShownCursorShape() const { return m_eCursorShown.load(); }
    uint32_t WindowId(HWND hWnd) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_mapIds.find(hWnd);
        return it == m_mapIds.end() ? 0 : it->second;
    }

private:
    template <typename F>
    void Request(F&& fnAdd)
    {
        std::lock_guard lock(m_mutex);
        fnAdd();
        WakeLocked();
    }
    // Any thread, with m_mutex held: the display thread stops waiting and serves its requests.
    void WakeLocked();
    // Runs fnCall on the display thread and waits for it, at most kCallTimeout.
    bool CallOnDisplay(std::function<bool()> fnCall);

    // ---- Display thread
    void Run();
    // Sleeps until there is an event or a request.
    void WaitForWork();
    // On X11: handles what SDL has read already, else sleeps on the X server's socket and the
    // wake descriptor.
    void WaitForX11OrWake();
    void ServeRequests();
    void Sync(HWND hWnd);
    void Create(HWND hWnd, SShown& shown, const SWindowState& state, Uint32 nFlags);
    void Forget(HWND hWnd);
    // The window's pixels on its SDL window: all of them, or the boxes (window coordinates).
    void Present(HWND hWnd, const std::vector<RECT>* paDirty = nullptr);
    // One box (the shown rectangle's coordinates) of the source, at ptOffset in it, into the
    // locked target.
    void CopyBox(const CGdiSurface& source, POINT ptOffset, const RECT& rc, SDL_Surface* pTarget) const;
    void ShowCursorShape(ECursorShape eShape);
    void ShowCustomCursor(const std::shared_ptr<const SCursorImage>& spImage);
    void HandleEvent(const SDL_Event& event);
    // The event and every one queued behind it; the wake event only clears its mark.
    void HandleEvents(SDL_Event& event, Uint32 nWakeEvent);
    void HandleWindowEvent(HWND hWnd, const SDL_WindowEvent& event);
    void HandleText(const char* pszUtf8);
    void HandleDrop(const SDL_DropEvent& event);
    HWND WindowFor(Uint32 nWindowId) const;
    POINT ToScreen(HWND hWnd, int x, int y) const;

    // ---- To the UI thread: dropped once the display has stopped
    void Post(std::function<void()> fnAction);
    // A task that hands the program the place the user just gave the window.
    void PostReported(SShown& shown, std::function<void()> fnAction);

    const SSdlApi& m_sdl;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_cvStarted;
    bool m_bStarted = false;
    bool m_bStartOk = false;
    CWString m_strStartError;
    std::vector<SMonitorDesc> m_aMonitors;
    std::set<HWND> m_setChanged;
    std::map<HWND, std::vector<RECT>> m_mapDirty;
    std::deque<std::function<void()>> m_aCalls;
    std::map<HWND, uint32_t> m_mapIds;
    ECursorShape m_eCursorWanted = ECursorShape::Arrow;
    std::shared_ptr<const SCursorImage> m_spCursorImageWanted;
    // Written by the display thread once SDL shows the shape.
    std::atomic<ECursorShape> m_eCursorShown{ECursorShape::Arrow};
    // Requests wake the display thread: on X11 by the eventfd beside the X server's socket
    // (an SDL event would go through the server and back); elsewhere by this SDL event while
    // it waits for SDL; by the condition while it has no window (SDL would poll then).
    std::condition_variable m_cvWake;
    Uint32 m_nWakeEvent = 0; // 0 until SDL has given one, and again once SDL has stopped
    bool m_bWakePushed = false;
    int m_nWakeFd = -1;
    bool m_bWakeByFd = false; // once the X server's socket is known
    bool m_bWakeWritten = false;

    // UI thread
    CThreadChecker m_uiThread;
    std::shared_ptr<bool> m_spRunning = std::make_shared<bool>(false);
    // The last task handing the user's places to the program that has run there.
    std::shared_ptr<std::atomic<uint64_t>> m_spReportsTaken = std::make_shared<std::atomic<uint64_t>>(0);

    // Display thread only
    std::map<HWND, SShown> m_mapShown;
    int m_nX11Fd = -1;
    // Tasks handing the user's places to the program, numbered as they are made; they run in
    // that order on the UI thread.
    uint64_t m_nReportTasks = 0;
    bool m_bFocusLostPending = false;
    ECursorShape m_eCursorApplied = ECursorShape::Arrow;
    std::map<SDL_SystemCursor, SDL_Cursor*> m_mapCursors;
    // The program's own cursor last shown, and the image it was made of.
    SDL_Cursor* m_pCustomCursor = nullptr;
    std::shared_ptr<const void> m_spCustomSource;
    // The drop being gathered between SDL_DROPBEGIN and SDL_DROPCOMPLETE.
    SDesktopDrop m_dropPending;
};

// ---- Start and stop (UI thread)

bool CSdlDisplay::Start(CWString& strError)
{
    m_uiThread.Check();
    if (!AttachUiThread()) {
        strError = u"The SDL display's message window could not be made.";
        return false;
    }
    *m_spRunning = true;

    m_thread = std::thread([this] { Run(); });
    std::unique_lock lock(m_mutex);
    m_cvStarted.wait(lock, [this] { return m_bStarted; });
    if (m_bStartOk)
        return true;
    strError = m_strStartError;
    lock.unlock();
    Stop();
    return false;
}

void CSdlDisplay::Stop()
{
    m_uiThread.Check();
    *m_spRunning = false;
    m_bStop = true;
    {
        std::lock_guard lock(m_mutex);
        WakeLocked();
    }
    if (m_thread.joinable())
        m_thread.join();
}

// ---- Calls marshalled to the display thread

bool CSdlDisplay::CallOnDisplay(std::function<bool()> fnCall)
{
    if (std::this_thread::get_id() == m_thread.get_id())
        return fnCall();
    struct SCall {
        std::mutex mutex;
        std::condition_variable cv;
        bool bDone = false;
        bool bResult = false;
    };
    // Shared: a call that times out may still run later.
    auto spCall = std::make_shared<SCall>();
    {
        std::lock_guard lock(m_mutex);
        m_aCalls.push_back([spCall, fnCall = std::move(fnCall)] {
            const bool bResult = fnCall();
            std::lock_guard callLock(spCall->mutex);
            spCall->bResult = bResult;
            spCall->bDone = true;
            spCall->cv.notify_all();
        });
        WakeLocked();
    }
    std::unique_lock lock(spCall->mutex);
    return spCall->cv.wait_for(lock, kCallTimeout, [&] { return spCall->bDone; }) && spCall->bResult;
}

bool CSdlDisplay::SetClipboardText(const CWString& strText)
{
    return CallOnDisplay([this, strUtf8 = strText.ToUtf8()] { return m_sdl.SetClipboardText(strUtf8.c_str()) == 0; });
}

bool CSdlDisplay::GetClipboardText(CWString& strText)
{
    auto spText = std::make_shared<std::string>();
    const bool bOk = CallOnDisplay([this, spText] {
        if (!m_sdl.HasClipboardText())
            return true;
        char* pszText = m_sdl.GetClipboardText();
        if (!pszText)
            return false;
        *spText = pszText;
        m_sdl.Free(pszText);
        return true;
    });
    if (bOk)
        strText = CWString::FromUtf8(*spText);
    return bOk;
}

namespace {

SDisplayModeDesc ToModeDesc(const SDL_DisplayMode& mode)
{
    // Bytes a pixel takes, as display settings count depth: a 24-bit colour mode is 32.
    return SDisplayModeDesc{mode.w, mode.h, int(SDL_BYTESPERPIXEL(mode.format)) * 8, mode.refresh_rate};
}

} // namespace

std::vector<SDisplayModeDesc> CSdlDisplay::DisplayModes(int nMonitor)
{
    auto spModes = std::make_shared<std::vector<SDisplayModeDesc>>();
    (void)CallOnDisplay([this, spModes, nMonitor] {
        const int nCount = m_sdl.GetNumDisplayModes(nMonitor);
        for (int i = 0; i < nCount; ++i) {
            SDL_DisplayMode mode{};
            if (m_sdl.GetDisplayMode(nMonitor, i, &mode) == 0)
                spModes->push_back(ToModeDesc(mode));
        }
        return true;
    });
    return *spModes;
}

bool CSdlDisplay::CurrentDisplayMode(int nMonitor, SDisplayModeDesc& mode)
{
    auto spMode = std::make_shared<SDisplayModeDesc>();
    const bool bOk = CallOnDisplay([this, spMode, nMonitor] {
        SDL_DisplayMode current{};
        if (m_sdl.GetCurrentDisplayMode(nMonitor, &current) != 0)
            return false;
        *spMode = ToModeDesc(current);
        return true;
    });
    if (bOk)
        mode = *spMode;
    return bOk;
}

void CSdlDisplay::RingBell()
{
    Request([this] {
        m_aCalls.push_back([this] {
            // The bell is the server's: any of our windows reaches it.
            for (const auto& [hWnd, shown] : m_mapShown) {
                if (shown.pWindow) {
                    RingX11Bell(m_sdl, shown.pWindow);
                    return;
                }
            }
        });
    });
}

void CSdlDisplay::SetWindowAttention(HWND hWnd, bool bAttention)
{
    Request([this, hWnd, bAttention] {
        m_aCalls.push_back([this, hWnd, bAttention] {
            auto it = m_mapShown.find(hWnd);
            if (it != m_mapShown.end() && it->second.pWindow)
                SetX11Urgency(m_sdl, it->second.pWindow, bAttention);
        });
    });
}

bool CSdlDisplay::InhibitScreenSaver(bool bInhibit)
{
    return CallOnDisplay([this, bInhibit] {
        if (bInhibit)
            m_sdl.DisableScreenSaver();
        else
            m_sdl.EnableScreenSaver();
        return true;
    });
}

// ---- The display thread

void CSdlDisplay::Run()
{
    // Only a real display will do (SDL would settle for an off-screen driver); the
    // environment's SDL_VIDEODRIVER still wins.
    m_sdl.SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    m_sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m_sdl.SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    m_sdl.SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    m_sdl.SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Our pixels are composited in memory already: hand them to the display server
    // directly rather than through an OpenGL texture (and a GL driver's own threads).
    m_sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const bool bOk = m_sdl.Init(SDL_INIT_VIDEO) == 0;
    if (bOk && m_sdl.GetCurrentVideoDriver() && std::string_view(m_sdl.GetCurrentVideoDriver()) == "x11")
        KeepX11ErrorsFromEndingTheProgram();
    {
        std::lock_guard lock(m_mutex);
        m_bStarted = true;
        m_bStartOk = bOk;
        if (bOk) {
            m_aMonitors = ReadMonitors(m_sdl);
            const Uint32 nEvent = m_sdl.RegisterEvents(1);
            m_nWakeEvent = nEvent == static_cast<Uint32>(-1) ? 0 : nEvent;
            m_nWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        } else {
            m_strStartError = CWString::FromUtf8(m_sdl.GetError());
        }
    }
    m_cvStarted.notify_all();
    if (!bOk)
        return;

    m_sdl.StartTextInput();
    while (!m_bStop) {
        ServeRequests();
        WaitForWork();
        // Focus lost and not given to another of our windows: another program has it.
        if (m_bFocusLostPending && !m_sdl.GetKeyboardFocus()) {
            m_bFocusLostPending = false;
            Post([] { CInputInjector::LoseForeground(); });
        }
    }
    for (auto& [hWnd, shown] : m_mapShown)
        m_sdl.DestroyWindow(shown.pWindow);
    m_mapShown.clear();
    for (auto& [eId, pCursor] : m_mapCursors)
        m_sdl.FreeCursor(pCursor);
    m_mapCursors.clear();
    if (m_pCustomCursor)
        m_sdl.FreeCursor(m_pCustomCursor);
    m_pCustomCursor = nullptr;
    m_spCustomSource.reset();
    {
        std::lock_guard lock(m_mutex);
        m_nWakeEvent = 0;
        m_bWakeByFd = false;
        if (m_nWakeFd >= 0)
            close(m_nWakeFd);
        m_nWakeFd = -1;
    }
    m_sdl.Quit();
}

void CSdlDisplay::WaitForWork()
{
    const bool bHasWindow = std::any_of(m_mapShown.begin(), m_mapShown.end(),
                                        [](const auto& entry) { return entry.second.pWindow != nullptr; });
    if (!bHasWindow) {
        // SDL waits for the display only through a window; without one it would poll.
        std::unique_lock lock(m_mutex);
        m_cvWake.wait(lock,
                      [this] { return m_bStop || !m_aCalls.empty() || !m_setChanged.empty() || !m_mapDirty.empty(); });
        return;
    }
    if (m_nX11Fd >= 0) {
        WaitForX11OrWake();
        return;
    }
    Uint32 nWakeEvent = 0;
    {
        std::lock_guard lock(m_mutex);
        nWakeEvent = m_nWakeEvent;
    }
    SDL_Event event;
    if (m_sdl.WaitEventTimeout(&event, nWakeEvent ? -1 : kEventWaitMs))
        HandleEvents(event, nWakeEvent);
}

void CSdlDisplay::HandleEvents(SDL_Event& event, Uint32 nWakeEvent)
{
    do {
        if (nWakeEvent && event.type == nWakeEvent) {
            std::lock_guard lock(m_mutex);
            m_bWakePushed = false;
        } else {
            HandleEvent(event);
        }
    } while (m_sdl.PollEvent(&event));
}

void CSdlDisplay::WaitForX11OrWake()
{
    // Xlib may hold events it read with a reply: the socket would not show them. SDL's pump
    // also sends what Xlib still buffers before the thread sleeps.
    SDL_Event event;
    if (m_sdl.PollEvent(&event)) {
        // A wake event among them was pushed before the socket was known.
        HandleEvents(event, m_nWakeEvent);
        return;
    }
    pollfd aFds[2] = {{m_nX11Fd, POLLIN, 0}, {m_nWakeFd, POLLIN, 0}};
    if (poll(aFds, 2, -1) <= 0 || !(aFds[1].revents & POLLIN))
        return;
    uint64_t nCount = 0;
    (void)!read(m_nWakeFd, &nCount, sizeof(nCount));
    std::lock_guard lock(m_mutex);
    m_bWakeWritten = false;
}

void CSdlDisplay::WakeLocked()
{
    m_cvWake.notify_all();
    if (m_bWakeByFd) {
        if (!m_bWakeWritten) {
            const uint64_t nOne = 1;
            m_bWakeWritten = write(m_nWakeFd, &nOne, sizeof(nOne)) == ssize_t(sizeof(nOne));
        }
        return;
    }
    if (!m_nWakeEvent || m_bWakePushed)
        return;
    SDL_Event event{};
    event.type = m_nWakeEvent;
    m_bWakePushed = m_sdl.PushEvent(&event) == 1;
}

void CSdlDisplay::ServeRequests()
{
    std::deque<std::function<void()>> aCalls;
    std::set<HWND> setChanged;
    std::map<HWND, std::vector<RECT>> mapDirty;
    ECursorShape eCursor;
    std::shared_ptr<const SCursorImage> spCursorImage;
    {
        std::lock_guard lock(m_mutex);
        aCalls.swap(m_aCalls);
        setChanged.swap(m_setChanged);
        mapDirty.swap(m_mapDirty);
        eCursor = m_eCursorWanted;
        spCursorImage = m_spCursorImageWanted;
    }
    const bool bNewCustom = eCursor == ECursorShape::Custom && spCursorImage &&
                            spCursorImage->spSource != m_spCustomSource;
    if (eCursor != m_eCursorApplied || bNewCustom) {
        m_eCursorApplied = eCursor;
        if (eCursor == ECursorShape::Custom && spCursorImage)
            ShowCustomCursor(spCursorImage);
        else
            ShowCursorShape(eCursor);
    }
    for (const auto& fnCall : aCalls)
        fnCall();
    for (HWND hWnd : setChanged) {
        Sync(hWnd);
        Present(hWnd);
        mapDirty.erase(hWnd);
    }
    for (const auto& [hWnd, aDirty] : mapDirty)
        Present(hWnd, &aDirty);
}

void CSdlDisplay::ShowCursorShape(ECursorShape eShape)
{
    if (eShape == ECursorShape::None) {
        m_sdl.ShowCursor(SDL_DISABLE);
        m_eCursorShown = eShape;
        return;
    }
    const SDL_SystemCursor eId = SdlCursorFor(eShape);
    SDL_Cursor*& pCursor = m_mapCursors[eId];
    if (!pCursor)
        pCursor = m_sdl.CreateSystemCursor(eId);
    if (!pCursor)
        return; // the display has no such cursor: the one shown stays
    m_sdl.SetCursor(pCursor);
    m_sdl.ShowCursor(SDL_ENABLE);
    m_eCursorShown = eShape;
}

void CSdlDisplay::ShowCustomCursor(const std::shared_ptr<const SCursorImage>& spImage)
{
    if (spImage->spSource == m_spCustomSource && m_pCustomCursor) {
        m_sdl.SetCursor(m_pCustomCursor);
        m_sdl.ShowCursor(SDL_ENABLE);
        m_eCursorShown = ECursorShape::Custom;
        return;
    }
    SDL_Surface* pSurface = m_sdl.CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(spImage->anPixels.data()),
                                                                 spImage->nWidth, spImage->nHeight, 32,
                                                                 spImage->nWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Cursor* pCursor = pSurface ? m_sdl.CreateColorCursor(pSurface, spImage->ptHotspot.x, spImage->ptHotspot.y)
                                   : nullptr;
    if (pSurface)
        m_sdl.FreeSurface(pSurface);
    if (!pCursor)
        return; // the display takes no cursor of that image: the one shown stays
    m_sdl.SetCursor(pCursor);
    m_sdl.ShowCursor(SDL_ENABLE);
    if (m_pCustomCursor)
        m_sdl.FreeCursor(m_pCustomCursor);
    m_pCustomCursor = pCursor;
    m_spCustomSource = spImage->spSource;
    m_eCursorShown = ECursorShape::Custom;
}

void CSdlDisplay::Sync(HWND hWnd)
{
    // Read before the window's place: a task counted here has its place in what is read next.
    const uint64_t nReportsTaken = m_spReportsTaken->load(std::memory_order_acquire);
    SWindowImage image;
    SWindowState state;
    if (!CCompositor::Get().GetWindowImage(hWnd, image) || !ReadWindowState(hWnd, state)) {
        Forget(hWnd);
        return;
    }
    const bool bFramed = (state.dwStyle & WS_CAPTION) == WS_CAPTION;
    const RECT rcShown = bFramed ? image.rcClientScreen : image.rcScreen;
    const bool bVisible = image.bVisible && RectWidth(rcShown) > 0 && RectHeight(rcShown) > 0;
    const Uint32 nFlags = SdlWindowFlags(state.dwStyle, state.dwExStyle, state.strClass, bFramed);
    // SDL takes a window's kind when it makes the window only.
    auto itShown = m_mapShown.find(hWnd);
    if (itShown != m_mapShown.end() && (itShown->second.nKind != (nFlags & kKindFlags)))
        Forget(hWnd);
    SShown& shown = m_mapShown[hWnd];
    if (!shown.pWindow) {
        if (!bVisible) {
            m_mapShown.erase(hWnd);
            return;
        }
        shown.rcShown = shown.rcProgram = rcShown;
        shown.bFramed = bFramed;
        Create(hWnd, shown, state, nFlags);
        if (!shown.pWindow) {
            m_mapShown.erase(hWnd);
            return;
        }
    }
    SDL_Window* pWindow = shown.pWindow;
    shown.ptOffset = POINT{rcShown.left - image.rcScreen.left, rcShown.top - image.rcScreen.top};
    shown.szExtra = SIZE{RectWidth(image.rcScreen) - RectWidth(rcShown),
                         RectHeight(image.rcScreen) - RectHeight(rcShown)};
    if (!bVisible) {
        if (shown.bVisible)
            m_sdl.HideWindow(pWindow);
        shown.bVisible = false;
        return;
    }
    if (bFramed != shown.bFramed)
        m_sdl.SetWindowBordered(pWindow, bFramed ? SDL_TRUE : SDL_FALSE);
    // The program's place goes to the window when the program moved it itself: while the user
    // moves the window, the program lags behind the window, not the other way round.
    const bool bFollowingTheUser = shown.TakeReported(rcShown, nReportsTaken);
    const bool bProgramMoved = !bFollowingTheUser && !RectsEqual(rcShown, shown.rcProgram);
    shown.rcProgram = rcShown;
    if (bProgramMoved && !RectsEqual(rcShown, shown.rcShown)) {
        m_sdl.SetWindowPosition(pWindow, rcShown.left, rcShown.top);
        m_sdl.SetWindowSize(pWindow, RectWidth(rcShown), RectHeight(rcShown));
    }
    if ((state.dwExStyle ^ shown.dwExStyle) & WS_EX_TOPMOST)
        m_sdl.SetWindowAlwaysOnTop(pWindow, (state.dwExStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    if (state.strTitle != shown.strTitle) {
        const std::string strTitle = state.strTitle.ToUtf8();
        m_sdl.SetWindowTitle(pWindow, strTitle.c_str());
        SetX11WindowName(m_sdl, pWindow, strTitle);
    }
    const BYTE nAlpha = image.bLayered && !image.bPerPixelAlpha ? image.nAlpha : 255;
    if (nAlpha != shown.nAlpha)
        m_sdl.SetWindowOpacity(pWindow, nAlpha / 255.0f);
    if (state.spShape != shown.spShape) {
        std::vector<RECT> aShape;
        if (state.spShape) {
            CRegion shape = *state.spShape;
            shape.Offset(-shown.ptOffset.x, -shown.ptOffset.y);
            aShape = shape.Rects();
        }
        SetX11WindowShape(m_sdl, pWindow, state.spShape ? &aShape : nullptr);
        shown.spShape = state.spShape;
    }
    if (!shown.bVisible) {
        shown.bPlacing = bFramed;
        m_sdl.ShowWindow(pWindow);
    }
    if (bProgramMoved)
        shown.rcShown = rcShown;
    shown.bFramed = bFramed;
    shown.bVisible = true;
    shown.dwExStyle = state.dwExStyle;
    shown.strTitle = state.strTitle;
    shown.nAlpha = nAlpha;
}

void CSdlDisplay::Create(HWND hWnd, SShown& shown, const SWindowState& state, Uint32 nFlags)
{
    const RECT& rc = shown.rcShown;
    const std::string strTitle = state.strTitle.ToUtf8();
    shown.pWindow = m_sdl.CreateWindow(strTitle.c_str(), rc.left, rc.top, RectWidth(rc), RectHeight(rc),
                                       nFlags | SDL_WINDOW_HIDDEN);
    if (!shown.pWindow)
        return;
    SetX11WindowName(m_sdl, shown.pWindow, strTitle);
    if (m_nX11Fd < 0 && m_nWakeFd >= 0) {
        m_nX11Fd = X11ConnectionFd(m_sdl, shown.pWindow);
        std::lock_guard lock(m_mutex);
        m_bWakeByFd = m_nX11Fd >= 0;
    }
    if (state.dwExStyle & WS_EX_NOACTIVATE)
        SetX11NoFocusWhenShown(m_sdl, shown.pWindow);
    // Transient for its owner (SDL2 names that "modal for": WM_TRANSIENT_FOR on X11, the
    // toplevel's parent on Wayland), so that the desktop keeps it above the owner, in the owner's
    // layer.
    auto itOwner = m_mapShown.find(state.hOwner);
    if (itOwner != m_mapShown.end() && itOwner->second.pWindow)
        m_sdl.SetWindowModalFor(shown.pWindow, itOwner->second.pWindow);
    shown.nKind = nFlags & kKindFlags;
    shown.dwExStyle = state.dwExStyle;
    shown.strTitle = state.strTitle;
    std::lock_guard lock(m_mutex);
    m_mapIds[hWnd] = m_sdl.GetWindowID(shown.pWindow);
}

void CSdlDisplay::Forget(HWND hWnd)
{
    auto it = m_mapShown.find(hWnd);
    if (it == m_mapShown.end())
        return;
    m_sdl.DestroyWindow(it->second.pWindow);
    m_mapShown.erase(it);
    std::lock_guard lock(m_mutex);
    m_mapIds.erase(hWnd);
}

void CSdlDisplay::Present(HWND hWnd, const std::vector<RECT>* paDirty)
{
    auto it = m_mapShown.find(hWnd);
    if (it == m_mapShown.end() || !it->second.bVisible)
        return;
    const SShown& shown = it->second;
    SWindowImage image;
    if (!CCompositor::Get().GetWindowImage(hWnd, image) || !image.spSurface)
        return;
    SDL_Surface* pTarget = m_sdl.GetWindowSurface(shown.pWindow);
    if (!pTarget)
        return;
    const CGdiSurface& source = *image.spSurface;
    std::vector<SDL_Rect> aUpdates;
    {
        std::lock_guard lock(source.Mutex());
        const int nWidth = std::min(pTarget->w, source.Width() - shown.ptOffset.x);
        const int nHeight = std::min(pTarget->h, source.Height() - shown.ptOffset.y);
        if (nWidth <= 0 || nHeight <= 0 || source.Stride() <= 0 || shown.ptOffset.x < 0 || shown.ptOffset.y < 0)
            return;
        // Only what changed goes to the display: a frame of the analysers is a few hundred
        // pixels, the window a million.
        const RECT rcAll{0, 0, nWidth, nHeight};
        std::vector<RECT> aBoxes;
        if (!paDirty)
            aBoxes.push_back(rcAll);
        for (size_t i = 0; paDirty && i < paDirty->size(); ++i) {
            const RECT& rcDirty = (*paDirty)[i];
            const RECT rc = IntersectRects(rcAll,
                                           RECT{rcDirty.left - shown.ptOffset.x, rcDirty.top - shown.ptOffset.y,
                                                rcDirty.right - shown.ptOffset.x, rcDirty.bottom - shown.ptOffset.y});
            if (!IsRectEmptyValue(rc))
                aBoxes.push_back(rc);
        }
        if (aBoxes.empty())
            return;
        source.Flush();
        m_sdl.LockSurface(pTarget);
        for (const RECT& rc : aBoxes)
            CopyBox(source, shown.ptOffset, rc, pTarget);
        m_sdl.UnlockSurface(pTarget);
        for (const RECT& rc : aBoxes)
            aUpdates.push_back(SDL_Rect{rc.left, rc.top, RectWidth(rc), RectHeight(rc)});
    }
    if (paDirty)
        m_sdl.UpdateWindowSurfaceRects(shown.pWindow, aUpdates.data(), int(aUpdates.size()));
    else
        m_sdl.UpdateWindowSurface(shown.pWindow);
}

void CSdlDisplay::CopyBox(const CGdiSurface& source, POINT ptOffset, const RECT& rc, SDL_Surface* pTarget) const
{
    const uint32_t* pFrom = source.Row(ptOffset.y + rc.top) + ptOffset.x + rc.left;
    Uint8* pTo = static_cast<Uint8*>(pTarget->pixels) + rc.top * pTarget->pitch +
                 rc.left * pTarget->format->BytesPerPixel;
    if (!TakesPixelsAsTheyAre(pTarget->format->format)) {
        // Premultiplied pixels of an opaque window are its colours; the target has no alpha.
        m_sdl.ConvertPixels(RectWidth(rc), RectHeight(rc), SDL_PIXELFORMAT_ARGB8888, pFrom, source.Stride(),
                            pTarget->format->format, pTo, pTarget->pitch);
        return;
    }
    for (int y = 0; y < RectHeight(rc); ++y)
        std::memcpy(pTo + size_t(y) * size_t(pTarget->pitch),
                    reinterpret_cast<const Uint8*>(pFrom) + size_t(y) * size_t(source.Stride()),
                    size_t(RectWidth(rc)) * sizeof(uint32_t));
}

HWND CSdlDisplay::WindowFor(Uint32 nWindowId) const
{
    for (const auto& [hWnd, shown] : m_mapShown)
        if (m_sdl.GetWindowID(shown.pWindow) == nWindowId)
            return hWnd;
    return nullptr;
}

POINT CSdlDisplay::ToScreen(HWND hWnd, int x, int y) const
{
    const RECT& rc = m_mapShown.at(hWnd).rcShown;
    return POINT{rc.left + x, rc.top + y};
}

void CSdlDisplay::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (HWND hWnd = WindowFor(event.motion.windowID)) {
            const POINT pt = ToScreen(hWnd, event.motion.x, event.motion.y);
            Post([pt] { CInputInjector::MoveMouse(pt.x, pt.y); });
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (HWND hWnd = WindowFor(event.button.windowID)) {
            static const EMouseButton kButtons[] = {EMouseButton::Left, EMouseButton::Middle, EMouseButton::Right,
                                                    EMouseButton::X1, EMouseButton::X2};
            if (event.button.button < SDL_BUTTON_LEFT || event.button.button > SDL_BUTTON_X2)
                break;
            const EMouseButton eButton = kButtons[event.button.button - SDL_BUTTON_LEFT];
            const EKeyAction eAction = event.type == SDL_MOUSEBUTTONDOWN ? EKeyAction::Press : EKeyAction::Release;
            const POINT pt = ToScreen(hWnd, event.button.x, event.button.y);
            // Taken here, not when the UI thread gets to it: a busy UI thread must not turn a
            // quick double-click into two single clicks.
            const uint64_t nArrivalTick = CClock::Get().GetTickCount64();
            Post([pt, eButton, eAction, nArrivalTick] {
                CInputInjector::MoveMouse(pt.x, pt.y);
                CInputInjector::MouseButton(eButton, eAction, nArrivalTick);
            });
        }
        break;
    case SDL_MOUSEWHEEL: {
        const int nSign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        const int nVertical = event.wheel.y * nSign * WHEEL_DELTA;
        const int nHorizontal = event.wheel.x * nSign * WHEEL_DELTA;
        Post([nVertical, nHorizontal] {
            if (nVertical)
                CInputInjector::Wheel(nVertical, EWheelAxis::Vertical);
            if (nHorizontal)
                CInputInjector::Wheel(nHorizontal, EWheelAxis::Horizontal);
        });
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (const BYTE nVk = VirtualKeyForSdl(event.key.keysym.scancode, event.key.keysym.sym)) {
            const EKeyAction eAction = event.type == SDL_KEYDOWN ? EKeyAction::Press : EKeyAction::Release;
            Post([nVk, eAction] { CInputInjector::Key(nVk, eAction); });
        }
        break;
    case SDL_TEXTINPUT:
        HandleText(event.text.text);
        break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
        HandleDrop(event.drop);
        break;
    case SDL_WINDOWEVENT:
        if (HWND hWnd = WindowFor(event.window.windowID))
            HandleWindowEvent(hWnd, event.window);
        break;
    case SDL_DISPLAYEVENT: {
        std::lock_guard lock(m_mutex);
        m_aMonitors = ReadMonitors(m_sdl);
        break;
    }
    case SDL_QUIT:
        // The session is ending; with windows left, their own close requests decide.
        if (m_mapShown.empty())
            PostThreadMessageW(m_uiThread.GetThreadId(), WM_QUIT, 0, 0);
        break;
    default:
        break;
    }
}

void CSdlDisplay::HandleText(const char* pszUtf8)
{
    // Printable ASCII came with its key (TranslateMessage); the rest only comes here.
    const CWString strText = CWString::FromUtf8(pszUtf8);
    for (const char16_t ch : std::u16string_view(strText)) {
        if (ch >= 0x20 && ch < 0x7F)
            continue;
        Post([ch] { CInputInjector::Character(ch); });
    }
}

void CSdlDisplay::HandleDrop(const SDL_DropEvent& event)
{
    // SDL hands the texts over for us to free.
    const CWString strItem = event.file ? CWString::FromUtf8(event.file) : CWString();
    m_sdl.Free(event.file);
    switch (event.type) {
    case SDL_DROPBEGIN:
        m_dropPending = SDesktopDrop{};
        break;
    case SDL_DROPFILE:
        m_dropPending.aFiles.push_back(strItem);
        break;
    case SDL_DROPTEXT:
        m_dropPending.strText += strItem;
        break;
    case SDL_DROPCOMPLETE: {
        SDesktopDrop drop = std::move(m_dropPending);
        m_dropPending = SDesktopDrop{};
        // SDL gives no drop position: the pointer's, kept inside the window dropped on.
        int x = 0;
        int y = 0;
        m_sdl.GetGlobalMouseState(&x, &y);
        drop.ptScreen = POINT{x, y};
        if (HWND hWnd = WindowFor(event.windowID)) {
            const RECT& rc = m_mapShown.at(hWnd).rcShown;
            if (!(x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom))
                drop.ptScreen = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        }
        Post([drop = std::move(drop)] { DeliverDesktopDrop(drop); });
        break;
    }
    default:
        break;
    }
}

void CSdlDisplay::HandleWindowEvent(HWND hWnd, const SDL_WindowEvent& event)
{
    SShown& shown = m_mapShown.at(hWnd);
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        m_bFocusLostPending = false;
        Post([hWnd] { SetForegroundWindow(hWnd); });
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        m_bFocusLostPending = true;
        break;
    case SDL_WINDOWEVENT_MOVED: {
        // Our own moves come back as events too: only a different place is the user's.
        if (event.data1 == shown.rcShown.left && event.data2 == shown.rcShown.top)
            break;
        // The frame's placement moved the client: it goes where the program put it, once,
        // before the program could take the frame's place as a move and place it back later.
        if (shown.bPlacing) {
            shown.bPlacing = false;
            m_sdl.SetWindowPosition(shown.pWindow, shown.rcShown.left, shown.rcShown.top);
            break;
        }
        const int nWidth = RectWidth(shown.rcShown), nHeight = RectHeight(shown.rcShown);
        shown.rcShown = RECT{event.data1, event.data2, event.data1 + nWidth, event.data2 + nHeight};
        const POINT pt{event.data1 - shown.ptOffset.x, event.data2 - shown.ptOffset.y};
        PostReported(shown, [hWnd, pt] {
            SetWindowPos(hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The window's surface has its new size only now.
        Present(hWnd);
        if (event.data1 == RectWidth(shown.rcShown) && event.data2 == RectHeight(shown.rcShown))
            break;
        shown.rcShown.right = shown.rcShown.left + event.data1;
        shown.rcShown.bottom = shown.rcShown.top + event.data2;
        const SIZE sz{event.data1 + shown.szExtra.cx, event.data2 + shown.szExtra.cy};
        PostReported(shown, [hWnd, sz] {
            SetWindowPos(hWnd, nullptr, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        shown.bPlacing = false;
        Present(hWnd);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostMessageW(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default:
        break;
    }
}

// ---- To the UI thread

void CSdlDisplay::PostReported(SShown& shown, std::function<void()> fnAction)
{
    const uint64_t nTask = ++m_nReportTasks;
    shown.aReported.push_back(SShown::SReported{shown.rcShown, nTask});
    Post([spTaken = m_spReportsTaken, nTask, fnAction = std::move(fnAction)] {
        fnAction();
        spTaken->store(nTask, std::memory_order_release);
    });
}

void CSdlDisplay::Post(std::function<void()> fnAction)
{
    // The flag is read and cleared on the UI thread only: a task queued before Stop never
    // reaches a display that has gone.
    PostToUiThread([spRunning = m_spRunning, fnAction = std::move(fnAction)] {
        if (*spRunning)
            fnAction();
    });
}

// ---- CSdlBackend

CSdlBackend::CSdlBackend(std::unique_ptr<CSdlDisplay> spDisplay) : m_spDisplay(std::move(spDisplay))
{
}

CSdlBackend::~CSdlBackend() = default;

std::vector<SMonitorDesc> CSdlBackend::GetMonitors()
{
    return m_spDisplay->Monitors();
}

void CSdlBackend::OnTopLevelChanged(HWND hWnd)
{
    m_spDisplay->WindowChanged(hWnd);
}

void CSdlBackend::SetCursorShape(ECursorShape eShape)
{
    m_spDisplay->CursorChanged(eShape);
}

void CSdlBackend::SetCursorImage(std::shared_ptr<const SCursorImage> spImage)
{
    m_spDisplay->CursorImageChanged(std::move(spImage));
}

void CSdlBackend::WakeDisplay()
{
    m_spDisplay->Wake();
}

void CSdlBackend::OnSurfaceChanged(HWND hWnd, const RECT& rcDirty)
{
    m_spDisplay->PixelsChanged(hWnd, rcDirty);
}

bool CSdlBackend::SetDesktopClipboardText(const CWString& strText)
{
    return m_spDisplay->SetClipboardText(strText);
}

bool CSdlBackend::GetDesktopClipboardText(CWString& strText)
{
    return m_spDisplay->GetClipboardText(strText);
}

std::vector<SDisplayModeDesc> CSdlBackend::GetDisplayModes(int nMonitor)
{
    return m_spDisplay->DisplayModes(nMonitor);
}

bool CSdlBackend::GetCurrentDisplayMode(int nMonitor, SDisplayModeDesc& mode)
{
    return m_spDisplay->CurrentDisplayMode(nMonitor, mode);
}

bool CSdlBackend::SetDisplayMode(int nMonitor, const SDisplayModeDesc& mode)
{
    // SDL changes a mode only for a window of its own in exclusive full screen, never the
    // desktop's (and Wayland lets no client change it): the mode the monitor has is the one
    // that can be had.
    SDisplayModeDesc current;
    return m_spDisplay->CurrentDisplayMode(nMonitor, current) && current == mode;
}

bool CSdlBackend::InhibitScreenSaver(bool bInhibit)
{
    return m_spDisplay->InhibitScreenSaver(bInhibit);
}

void CSdlBackend::RingBell()
{
    m_spDisplay->RingBell();
}

void CSdlBackend::SetWindowAttention(HWND hWnd, bool bAttention)
{
    m_spDisplay->SetWindowAttention(hWnd, bAttention);
}

ECursorShape CSdlBackend::ShownCursorShape() const
{
    return m_spDisplay->ShownCursorShape();
}

uint32_t CSdlBackend::SdlWindowId(HWND hWnd) const
{
    return m_spDisplay->WindowId(hWnd);
}

// With no session bus, SDL's D-Bus calls would have libdbus autolaunch one: it forks this
// multithreaded process (a child that inherits a lock another thread held never reaches its
// exec, and SDL waits on it for good) and leaves a bus daemon behind. An address that cannot
// be reached says there is none.
void KeepDBusFromAutolaunching()
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    if (pszRuntime && std::filesystem::exists(std::filesystem::path(pszRuntime) / "bus", error))
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 0);
}

std::unique_ptr<IWindowBackend> CreateSdlBackend(CWString& strError)
{
    const SSdlApi* pSdl = LoadSdlLibrary(strError);
    if (!pSdl)
        return nullptr;
    // Before the display thread: setenv may move the environment under another thread's getenv.
    KeepDBusFromAutolaunching();
    auto spDisplay = std::make_unique<CSdlDisplay>(*pSdl);
    if (!spDisplay->Start(strError))
        return nullptr;
    return std::unique_ptr<IWindowBackend>(new CSdlBackend(std::move(spDisplay)));
}
