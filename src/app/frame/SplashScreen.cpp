#include "app/frame/SplashScreen.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/Clock.h"
#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"

namespace {

constexpr const char16_t* kSplashClass = u"Halvora Splash Window";
constexpr UINT_PTR kSplashTimerId = 1;

// Shared by the starting thread and the splash thread.
std::atomic<uint64_t> g_nSplashShownTick{0};
std::atomic<uint64_t> g_nSplashCloseTick{0};
std::atomic<bool> g_bSplashCloseAfterShown{false};
std::atomic<bool> g_bSplashRunning{false};
std::atomic<HWND> g_hSplashWindow{nullptr};

struct SSplashState {
    std::mutex mutex;
    CWString strImagePath;
    std::thread thread;
};

SSplashState& SplashState()
{
    static SSplashState s_state;
    return s_state;
}

bool SplashIsDue()
{
    const uint64_t nNow = GetTickCount64();
    const uint64_t nShown = g_nSplashShownTick.load();
    if (g_bSplashCloseAfterShown.load() && nShown != 0 && nNow > nShown + kSplashMinimumMs)
        return true;
    return nNow > g_nSplashCloseTick.load();
}

LRESULT CALLBACK SplashWndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hWnd, &ps);
        auto hBitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        RECT rc{};
        GetClientRect(hWnd, &rc);
        if (hBitmap) {
            HDC hMemory = CreateCompatibleDC(hdc);
            HGDIOBJ hOld = SelectObject(hMemory, hBitmap);
            BitBlt(hdc, 0, 0, rc.right, rc.bottom, hMemory, 0, 0, SRCCOPY);
            SelectObject(hMemory, hOld);
            DeleteDC(hMemory);
        }
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SendMessageW(hWnd, WM_LBUTTONUP, wParam, lParam);
        SendMessageW(hWnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0);
        return 0;
    case WM_DESTROY:
        if (auto hBitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(hWnd, GWLP_USERDATA)))
            DeleteObject(hBitmap);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        g_hSplashWindow.store(nullptr);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
}

// The window over the loaded picture; null when the picture cannot be loaded.
HWND CreateSplashWindow(const CWString& strPath)
{
    auto hBitmap = static_cast<HBITMAP>(LoadImageW(nullptr, strPath.GetString(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    BITMAP bitmap{};
    if (!hBitmap || GetObjectW(hBitmap, sizeof(bitmap), &bitmap) == 0 || bitmap.bmWidth <= 0 || bitmap.bmHeight <= 0) {
        if (hBitmap)
            DeleteObject(hBitmap);
        return nullptr;
    }
    WNDCLASSW wc{};
    if (!GetClassInfoW(nullptr, kSplashClass, &wc)) {
        wc.lpfnWndProc = SplashWndProc;
        wc.lpszClassName = kSplashClass;
        RegisterClassW(&wc);
    }
    // Centred on the primary monitor's work area.
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT& rcWork = info.rcWork;
    const int x = rcWork.left + (rcWork.right - rcWork.left - bitmap.bmWidth) / 2;
    const int y = rcWork.top + (rcWork.bottom - rcWork.top - bitmap.bmHeight) / 2;
    HWND hWnd = CreateWindowExW(WS_EX_TOOLWINDOW, kSplashClass, u"", WS_POPUP, x, y, bitmap.bmWidth, bitmap.bmHeight,
                                nullptr, nullptr, nullptr, nullptr);
    if (!hWnd) {
        DeleteObject(hBitmap);
        return nullptr;
    }
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hBitmap));
    SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return hWnd;
}

void SplashThreadMain(CWString strPath)
{
    HWND hWnd = CreateSplashWindow(strPath);
    if (!hWnd)
        LogLine(eLogGeneral, u"CSplashWnd::CreateSplash", u"The picture could not be loaded: %s", strPath);
    // Without a window the thread's own timer keeps the close time.
    const UINT_PTR nTimer = SetTimer(hWnd, kSplashTimerId, kSplashTimerMs, nullptr);
    const UINT_PTR nTimerId = hWnd ? kSplashTimerId : nTimer; // a thread timer gets an id of its own
    // The window and the timer first: whoever sees the shown tick also sees both.
    g_hSplashWindow.store(hWnd);
    g_nSplashShownTick.store(GetTickCount64());
    if (hWnd)
        UpdateWindow(hWnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.wParam == nTimerId) {
            if (!SplashIsDue())
                continue;
            KillTimer(hWnd, nTimerId);
            if (!hWnd)
                break;
            ShowWindow(hWnd, SW_HIDE);
            SendMessageW(hWnd, WM_CLOSE, 0, 0); // destroys it; WM_DESTROY ends the loop
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (hWnd && IsWindow(hWnd))
        DestroyWindow(hWnd);
    g_hSplashWindow.store(nullptr);
    g_bSplashRunning.store(false);
}

} // namespace

bool ShowSplashScreen(const CWString& strPicturePath)
{
    std::error_code error;
    if (strPicturePath.IsEmpty() || !std::filesystem::is_regular_file(strPicturePath.ToUtf8(), error))
        return false;
    SSplashState& state = SplashState();
    std::lock_guard lock(state.mutex);
    if (g_bSplashRunning.load())
        return false;
    if (state.thread.joinable())
        state.thread.join();
    g_nSplashCloseTick.store(GetTickCount64() + kSplashMaximumMs);
    g_nSplashShownTick.store(0);
    g_bSplashCloseAfterShown.store(false);
    state.strImagePath = strPicturePath;
    g_bSplashRunning.store(true);
    state.thread = std::thread(SplashThreadMain, strPicturePath);
    return true;
}

void SetSplashCloseTime(bool bNow)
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

void CloseSplashScreen()
{
    SetSplashCloseTime(true);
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

void WaitForSplashScreenEnd()
{
    SSplashState& state = SplashState();
    std::lock_guard lock(state.mutex);
    if (state.thread.joinable())
        state.thread.join();
}
