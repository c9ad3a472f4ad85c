/*
 * Every test gets the same surroundings from the fixture: SetUp connects the input layer, resets
 * the shared state and registers the foreign class, and TearDown undoes this in an order that lets
 * windows go first. The message log and the object counters are static and outlive a test, so they
 * mean something only after SetUp has reset them. The recording window notes a message and passes
 * it on to VXWnd, while a few of its handlers stop at recording.
 */
#pragma once
// Shared by the window kit's tests: the input layer installed and reset, a foreign window
// class whose procedure counts what reaches it, a kit window class that records the
// messages and handlers it sees, and helpers to pump and to make windows.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/InputLayer.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "support/HalvoraTest.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/Wnd.h"

namespace kit_test {

inline constexpr const char16_t* kKitClass = u"Halvora Kit Test";
inline constexpr const char16_t* kForeignClass = u"Halvora Kit Foreign";

// Messages that reached the foreign class procedure.
inline std::vector<UINT>& ForeignLog()
{
    // An inline function's static is one object for the whole program, so all test files share
    // this log.
    static std::vector<UINT> s_anLog;
    return s_anLog;
}

inline LRESULT ForeignProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    ForeignLog().push_back(nMessage);
    // A fixed answer to one private message. The default procedure would return 0, so 770 proves
    // that this procedure was reached.
    if (nMessage == WM_USER + 77)
        return 770;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// A kit window that records the messages reaching WindowProc and a few handlers, with hooks
// a test can set.
class CRecordingWnd : public VXWnd {
public:
    CRecordingWnd() { ++s_nLive; }
    ~CRecordingWnd() override
    {
        --s_nLive;
        ++s_nReleased;
    }

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before dispatch, so messages that a handler sends in turn are listed after the
        // one that caused them.
        m_anMessages.push_back(nMessage);
        return VXWnd::WindowProc(nMessage, wParam, lParam);
    }
    bool Saw(UINT nMessage) const
    {
        return std::find(m_anMessages.begin(), m_anMessages.end(), nMessage) != m_anMessages.end();
    }

    std::vector<UINT> m_anMessages;
    // Handler names in the order of the calls, with the id or code added where the handler
    // receives one.
    std::vector<std::string> m_astrCalls;
    // Empty hooks are skipped, so a test sets just those it needs.
    std::function<void(CRecordingWnd&)> m_fnOnLButtonDown;
    std::function<void(CRecordingWnd&)> m_fnOnDestroyed;
    std::function<LRESULT(WPARAM, LPARAM)> m_fnOnHVCommand;
    // Set to false to make OnCreate report failure even though the base class succeeded.
    bool m_bCreateResult = true;
    int m_nTouched = 0;
    UINT m_nWheelDelta = 0;
    VXPoint m_ptWheel;

    // Objects alive now, and objects destroyed since SetUp. Together they show whether a window
    // object was released, and how often.
    static inline int s_nLive = 0;
    static inline int s_nReleased = 0;

    using VXWnd::DefaultProcessing;

protected:
    bool OnCreate(CREATESTRUCTW* pCreate) override
    {
        m_astrCalls.push_back("OnCreate");
        // The base call stands first, so it runs even when the test wants creation to fail.
        return VXWnd::OnCreate(pCreate) && m_bCreateResult;
    }
    void OnGetMinMaxInfo(MINMAXINFO* pInfo) override
    {
        m_astrCalls.push_back("OnGetMinMaxInfo");
        VXWnd::OnGetMinMaxInfo(pInfo);
    }
    void OnDestroyed() override
    {
        if (m_fnOnDestroyed)
            m_fnOnDestroyed(*this);
    }
    void OnLButtonDown(VXPoint pt) override
    {
        if (m_fnOnLButtonDown)
            m_fnOnLButtonDown(*this);
        // Touches the object after the handler's work, as real handlers do.
        ++m_nTouched;
        VXWnd::OnLButtonDown(pt);
    }
    bool OnPaint() override
    {
        m_astrCalls.push_back("OnPaint");
        return VXWnd::OnPaint();
    }
    void OnMouseWheel(UINT nDelta, VXPoint pt) override
    {
        // Just the latest wheel message is kept, and it is not passed on to the base class.
        m_nWheelDelta = nDelta;
        m_ptWheel = pt;
    }
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override
    {
        return m_fnOnHVCommand ? m_fnOnHVCommand(wParam, lParam) : 0;
    }
    void OnSelChangeCommand(UINT nId) override { m_astrCalls.push_back("SelChange " + std::to_string(nId)); }
    void OnAcceleratorCommand(UINT nId) override { m_astrCalls.push_back("Accelerator " + std::to_string(nId)); }
    void OnDoubleClickCommand(UINT nId) override { m_astrCalls.push_back("DoubleClick " + std::to_string(nId)); }
    void OnEditNotify(VXMessageWnd* pSender, UINT nCode) override
    {
        m_astrCalls.push_back("EditNotify " + std::to_string(nCode));
        VXWnd::OnEditNotify(pSender, nCode);
    }
};

class CKitTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
        CInputInjector::Reset();
        ForeignLog().clear();
        CRecordingWnd::s_nLive = 0;
        CRecordingWnd::s_nReleased = 0;
        WNDCLASSW wc{};
        wc.lpfnWndProc = ForeignProc;
        wc.lpszClassName = kForeignClass;
        RegisterClassW(&wc);
    }

    void TearDown() override
    {
        // Newest first, so a window made as the child of an earlier one is destroyed before its
        // parent.
        for (auto it = m_ahWnd.rbegin(); it != m_ahWnd.rend(); ++it)
            DestroyWindow(*it);
        // Messages still queued are handled while the class and the input hooks are in place. The
        // class is unregistered after its windows are gone, because that call fails while one
        // exists.
        Pump();
        UnregisterClassW(kForeignClass, nullptr);
        CInputInjector::Reset();
        CWindowManager::Get().SetInputHooks(nullptr);
        CHalvoraTest::TearDown();
    }

    static void Pump()
    {
        MSG msg;
        // Takes messages for any window of this thread and returns once the queue is empty,
        // without waiting.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // A visible top-level kit window bound early (or late).
    static bool CreateTop(VXWnd* pWnd, const VXRect& rc = VXRect(0, 0, 300, 200), bool bBindEarly = true,
                          DWORD dwStyle = WS_POPUP | WS_VISIBLE, HWND hOwner = nullptr)
    {
        return VXWnd::Create(pWnd, 0, kKitClass, u"kit", dwStyle, 0, nullptr, true, bBindEarly, rc,
                             VXWndRef::FromHwnd(hOwner));
    }

    // The rectangle gives edges, which are turned into a size: the default is 100 by 100 at x =
    // 400, clear of CreateTop's default window, which ends at 300.
    HWND MakeForeign(DWORD dwStyle = WS_POPUP | WS_VISIBLE, HWND hParent = nullptr,
                     const RECT& rc = RECT{400, 0, 500, 100})
    {
        HWND hWnd = CreateWindowExW(0, kForeignClass, u"foreign", dwStyle, rc.left, rc.top, rc.right - rc.left,
                                    rc.bottom - rc.top, hParent, nullptr, nullptr, nullptr);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a handle.
        EXPECT_NE(hWnd, nullptr);
        m_ahWnd.push_back(hWnd);
        return hWnd;
    }

    // Windows from MakeForeign, which TearDown destroys. Those made by CreateTop are not listed
    // here.
    std::vector<HWND> m_ahWnd;
};

} // namespace kit_test
