/*
 * Shows a start-up picture in a topmost window on a thread of its own and decides when it goes
 * away. StartSplash resets the shared times and starts CSplashThread, whose InitInstance creates
 * the window; a repeating timer then asks SplashIsDue until the answer is yes. The entry points
 * steer the splash only through the atomics and a posted timer message. The end of the window
 * posts the quit message that ends the thread, and a mutex guards the thread object while it is
 * started or joined.
 */
#include "app/frame/SplashScreen.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "core/Clock.h"
#include "platform/afx/WinThread.h"
#include "platform/afx/Wnd.h"
#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Cursor.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsImage.h"
#include "system/tools/Image.h"

namespace {

constexpr const char16_t* kSplashClass = u"Halvora Splash Window";
constexpr UINT_PTR kSplashTimerId = 1;

// Shared by the starting thread and the splash thread.
std::atomic<uint64_t> g_nSplashShownTick{0};
// An absolute GetTickCount64 value, not a duration; 0 lies in the past and so means "close at the
// next check".
std::atomic<uint64_t> g_nSplashCloseTick{0};
// Set when the deadline is requested before the shown tick exists; SplashIsDue then works out the
// time itself.
std::atomic<bool> g_bSplashCloseAfterShown{false};
std::atomic<bool> g_bSplashRunning{false};
std::atomic<HWND> g_hSplashWindow{nullptr};

// Either limit is enough. With the flag set and a shown tick of 5000, the splash is due from 6001
// on, even if the close tick is still 15 s away.
bool SplashIsDue()
{
    const uint64_t nNow = GetTickCount64();
    const uint64_t nShown = g_nSplashShownTick.load();
    if (g_bSplashCloseAfterShown.load() && nShown != 0 && nNow > nShown + kSplashMinimumMs)
        return true;
    return nNow > g_nSplashCloseTick.load();
}

// The picture's pixels as a device bitmap; null when they cannot be had.
HBITMAP SplashBitmapOf(const CVXImage& image)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.GetWidth();
    // The negative height makes the bitmap top-down: the first row in memory is the top row of the
    // picture.
    info.bmiHeader.biHeight = -image.GetHeight();
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel fills one uint32_t and rows need no padding, so pBits can be filled as a
    // plain array of width times height.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap && pBits && image.ReadPixels(static_cast<uint32_t*>(pBits), image.GetWidth(), true))
        return hBitmap;
    // A bitmap whose pixels could not be read is released here, since the caller only gets null.
    if (hBitmap)
        DeleteObject(hBitmap);
    return nullptr;
}

// The splash window: the picture at its own size, centred on the screen, topmost. It closes
// itself at the first 20 ms tick after the close time; a press drags it.
class CSplashWnd final : public CWnd {
public:
    ~CSplashWnd() override
    {
        if (m_hBitmap)
            DeleteObject(m_hBitmap);
    }

    // Loads the picture and makes the window; false (no window) when the picture cannot be
    // loaded.
    BOOL CreateSplash(const CWString& strPath)
    {
        const HCURSOR hOldCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        m_spImage = CreateVXImage();
        // The size checks keep an empty picture from reaching CreateDIBSection.
        const bool bLoaded = m_spImage && m_spImage->LoadFile(strPath.View()) && m_spImage->GetWidth() > 0 &&
                             m_spImage->GetHeight() > 0;
        m_hBitmap = bLoaded ? SplashBitmapOf(*m_spImage) : nullptr;
        SetCursor(hOldCursor);
        if (!m_hBitmap)
            return FALSE;
        WNDCLASSW wc{};
        if (!GetClassInfoW(nullptr, kSplashClass, &wc)) {
            wc.lpfnWndProc = DefWindowProcW;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = kSplashClass;
            RegisterClassW(&wc);
        }
        const RECT rc{0, 0, m_spImage->GetWidth(), m_spImage->GetHeight()};
        // CreateEx delivers WM_CREATE before it returns, so the handle, timer and shown tick are
        // already set by OnMessage at that point.
        if (!CreateEx(WS_EX_TOOLWINDOW, kSplashClass, u"", WS_POPUP | WS_VISIBLE, rc, nullptr, 0))
            return FALSE;
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return TRUE;
    }

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override
    {
        switch (nMessage) {
        case WM_CREATE:
            nResult = Default();
            // -1 refuses the creation, so no handle, timer or shown tick may be published for this
            // window.
            if (nResult == -1)
                return true;
            CenterWindow();
            // The window and the timer first: whoever sees the shown tick also sees both.
            g_hSplashWindow.store(m_hWnd);
            SetTimer(kSplashTimerId, kSplashTimerMs);
            g_nSplashShownTick.store(GetTickCount64());
            return true;
        case WM_PAINT:
            OnPaint();
            nResult = 0;
            return true;
        case WM_LBUTTONDOWN:
            // The press is ended first, then the system's move loop starts as if a caption had
            // been grabbed, which the borderless window lacks.
            SendMessage(WM_LBUTTONUP, wParam, lParam);
            SendMessage(WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0);
            nResult = 0;
            return true;
        case WM_TIMER:
            if (wParam != kSplashTimerId)
                return false;
            OnSplashTimer();
            nResult = 0;
            return true;
        default:
            return false;
        }
    }

    // The thread's main window: its end ends the thread.
    void PostNcDestroy() override
    {
        // Cleared before the quit message, so that CloseSplashScreen no longer posts to a window
        // that is gone.
        g_hSplashWindow.store(nullptr);
        ::PostQuitMessage(0);
    }

private:
    void OnPaint()
    {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        RECT rc{};
        GetClientRect(&rc);
        HDC hMemory = CreateCompatibleDC(hdc);
        const HGDIOBJ hOld = SelectObject(hMemory, m_hBitmap);
        BitBlt(hdc, 0, 0, rc.right, rc.bottom, hMemory, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory DC before the DC is deleted; it is needed again for
        // the next paint.
        SelectObject(hMemory, hOld);
        DeleteDC(hMemory);
        ::EndPaint(m_hWnd, &ps);
    }

    // Runs for real ticks and for the message CloseSplashScreen posts. The timer is stopped first
    // so that no further tick arrives during the close, and is set again while the splash is not
    // due.
    void OnSplashTimer()
    {
        KillTimer(kSplashTimerId);
        if (!SplashIsDue()) {
            SetTimer(kSplashTimerId, kSplashTimerMs);
            return;
        }
        ShowWindow(SW_HIDE);
        SendMessage(WM_CLOSE);
    }

    std::unique_ptr<CVXImage> m_spImage;
    HBITMAP m_hBitmap = nullptr;
};

// The splash's user-interface thread: it runs until its window is gone. Without a window (a
// picture that cannot be loaded) a thread timer keeps the close time instead.
class CSplashThread final : public CWinThread {
public:
    // No self-deletion: the unique_ptr in SSplashState owns this object and would otherwise delete
    // it a second time.
    explicit CSplashThread(CWString strPath) : m_strPath(std::move(strPath)) { m_bAutoDelete = FALSE; }

    BOOL InitInstance() override
    {
        if (m_wnd.CreateSplash(m_strPath)) {
            m_pMainWnd = &m_wnd;
            ::UpdateWindow(m_wnd.GetSafeHwnd());
            return TRUE;
        }
        LogLine(eLogGeneral, u"CSplashWnd::CreateSplash", u"The picture could not be loaded: %s", m_strPath);
        // A timer without a window puts WM_TIMER with a null hwnd in this thread's queue, where
        // PreTranslateMessage picks it out by the returned id.
        m_nThreadTimer = ::SetTimer(nullptr, 0, kSplashTimerMs, nullptr);
        // A failed load counts as shown, so SetSplashDeadline(false) ends this thread after the
        // same minimum time.
        g_nSplashShownTick.store(GetTickCount64());
        return TRUE;
    }

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->hwnd || pMsg->message != WM_TIMER || pMsg->wParam != m_nThreadTimer)
            return CWinThread::PreTranslateMessage(pMsg);
        if (SplashIsDue()) {
            ::KillTimer(nullptr, m_nThreadTimer);
            ::PostQuitMessage(0);
        }
        return TRUE;
    }

    int ExitInstance() override
    {
        g_bSplashRunning.store(false);
        return CWinThread::ExitInstance();
    }

private:
    CWString m_strPath;
    CSplashWnd m_wnd;
    UINT_PTR m_nThreadTimer = 0;
};

struct SSplashState {
    std::mutex mutex;
    std::unique_ptr<CSplashThread> spThread;
};

SSplashState& SplashState()
{
    static SSplashState s_state;
    return s_state;
}

} // namespace

// The old thread is joined before the shared values are reset, and these are reset before the new
// thread can read them.
bool StartSplash(const CWString& strPicturePath)
{
    std::error_code error;
    if (strPicturePath.IsEmpty() || !std::filesystem::is_regular_file(strPicturePath.ToUtf8(), error))
        return false;
    SSplashState& state = SplashState();
    std::lock_guard lock(state.mutex);
    if (g_bSplashRunning.load())
        return false;
    state.spThread.reset(); // a splash that has ended: its thread is joined
    g_nSplashCloseTick.store(GetTickCount64() + kSplashMaximumMs);
    g_nSplashShownTick.store(0);
    g_bSplashCloseAfterShown.store(false);
    // Set before the thread exists; set afterwards, it could overwrite the false of a thread that
    // had already ended.
    g_bSplashRunning.store(true);
    state.spThread = std::make_unique<CSplashThread>(strPicturePath);
    if (!state.spThread->CreateThread()) {
        g_bSplashRunning.store(false);
        state.spThread.reset();
        return false;
    }
    return true;
}

// With a shown tick of 20000 the close tick becomes 21000. Without one, the flag leaves the sum to
// SplashIsDue.
void SetSplashDeadline(bool bNow)
{
    if (bNow) {
        g_nSplashCloseTick.store(0);
        return;
    }
    const uint64_t nShown = g_nSplashShownTick.load();
    if (nShown != 0)
        g_nSplashCloseTick.store(nShown + kSplashMinimumMs);
    else
        g_bSplashCloseAfterShown.store(true);
}

// The posted message saves waiting for the next tick and leaves the closing to the splash thread.
// Without a window, the thread timer finds the passed deadline.
void CloseSplashScreen()
{
    SetSplashDeadline(true);
    if (HWND hWnd = g_hSplashWindow.load())
        PostMessageW(hWnd, WM_TIMER, kSplashTimerId, 0);
}

bool IsSplashScreenRunning()
{
    return g_bSplashRunning.load();
}

HWND GetSplashWindow()
{
    return g_hSplashWindow.load();
}

uint64_t GetSplashShownTick()
{
    return g_nSplashShownTick.load();
}

// Sets no deadline itself, so call CloseSplashScreen first for a short wait. The mutex is held
// throughout, which makes a concurrent StartSplash wait too.
void WaitForSplashScreenEnd()
{
    SSplashState& state = SplashState();
    std::lock_guard lock(state.mutex);
    state.spThread.reset();
}
