#pragma once
// Shared by the tests of the small controls (scroll bar, progress, trackbar, up-down, tab,
// tooltip, date-time picker): the input fixture with the standard controls registered, a
// parent window that keeps what its controls tell it, and control makers.

#include <functional>
#include <vector>

#include "../window/InputTestSupport.h"
#include "../window/MouseDragTestSupport.h"
#include "platform/base/Time.h"
#include "platform/controls/CommonControls.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Compositor.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/ScrollBarTrack.h"

namespace small_control_test {

using namespace mouse_drag_test;

// What the parent got: WM_COMMAND, WM_NOTIFY (the code and the sender), WM_HSCROLL / WM_VSCROLL.
struct SNotice {
    UINT nMessage;
    UINT nCode;    // the notification code or the scroll code
    WPARAM wParam; // as sent
    HWND hFrom;
};

inline std::vector<SNotice>& Notices()
{
    static std::vector<SNotice> s_a;
    return s_a;
}

// Called for each WM_NOTIFY before it is recorded; its answer is the parent's answer.
inline std::function<LRESULT(NMHDR*)>& NotifyHandler()
{
    static std::function<LRESULT(NMHDR*)> s_fn;
    return s_fn;
}

inline LRESULT SmallControlParentProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_COMMAND:
        Notices().push_back({nMessage, HIWORD(wParam), wParam, reinterpret_cast<HWND>(lParam)});
        return 0;
    case WM_NOTIFY: {
        auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
        const LRESULT lResult = NotifyHandler() ? NotifyHandler()(pHeader) : 0;
        Notices().push_back({nMessage, pHeader->code, wParam, pHeader->hwndFrom});
        return lResult;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        Notices().push_back({nMessage, LOWORD(wParam), wParam, reinterpret_cast<HWND>(lParam)});
        return 0;
    default:
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
}

inline constexpr const char16_t* kParentClass = u"HvSmallControlParent";
inline constexpr RECT kParentRect{100, 100, 500, 400};

class CSmallControlTest : public input_test::CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        RegisterStandardControls();
        WNDCLASSW wc{};
        wc.lpfnWndProc = SmallControlParentProc;
        wc.lpszClassName = kParentClass;
        RegisterClassW(&wc);
        Notices().clear();
        NotifyHandler() = nullptr;
        m_hParent = MakeTop(kParentRect, WS_POPUP | WS_VISIBLE, 0, kParentClass);
    }
    void TearDown() override
    {
        CInputTest::TearDown();
        UnregisterClassW(kParentClass, nullptr);
        NotifyHandler() = nullptr;
    }

    // rc in the parent's client coordinates (the parent's client origin is kParentRect's corner).
    HWND MakeControl(const char16_t* pszClass, DWORD dwStyle, RECT rc, const char16_t* pszText = u"", UINT nId = 7)
    {
        HWND hWnd = CreateWindowExW(0, pszClass, pszText, WS_CHILD | WS_VISIBLE | dwStyle, rc.left, rc.top,
                                    rc.right - rc.left, rc.bottom - rc.top, m_hParent,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nId)), nullptr, nullptr);
        EXPECT_NE(hWnd, nullptr);
        Pump();
        return hWnd;
    }

    // Client point of hWnd to the screen.
    static POINT Screen(HWND hWnd, POINT pt)
    {
        ClientToScreen(hWnd, &pt);
        return pt;
    }
    static void ClickAt(POINT ptScreen)
    {
        Press(ptScreen);
        Release();
    }
    static void Type(BYTE nKey)
    {
        CInputInjector::TypeKey(nKey);
        Pump();
    }
    // The codes of the notices of one message, in order.
    static std::vector<UINT> Codes(UINT nMessage)
    {
        std::vector<UINT> an;
        for (const auto& notice : Notices())
            if (notice.nMessage == nMessage)
                an.push_back(notice.nCode);
        return an;
    }

    // The painted colour at a client point of a control (0xAARRGGBB), after pending paints.
    uint32_t PixelAt(HWND hWnd, POINT pt) const
    {
        UpdateWindow(hWnd);
        MapWindowPoints(hWnd, m_hParent, &pt, 1);
        auto spSurface = CCompositor::Get().SurfaceFor(m_hParent);
        if (!spSurface)
            return 0;
        std::lock_guard lock(spSurface->Mutex());
        return spSurface->GetPixel(pt.x, pt.y);
    }
    static uint32_t SysColourPixel(int nIndex) { return ArgbFromColorRef(GetSysColor(nIndex)); }

    HWND m_hParent = nullptr;
};

} // namespace small_control_test
