#pragma once
// Shared set-up for the input, focus, keyboard, monitor and placement tests: the input
// layer installed, input reset, two window classes (with and without CS_DBLCLKS) whose
// procedure logs the messages a test cares about, and helpers to make windows and pump.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/InputLayer.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "support/HalvoraTest.h"

namespace input_test {

struct SLogged {
    HWND hWnd;
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<SLogged>& Log()
{
    static std::vector<SLogged> s_aLog;
    return s_aLog;
}

// Messages the procedure records (others pass silently).
inline std::vector<UINT>& LoggedMessages()
{
    static std::vector<UINT> s_anMessages;
    return s_anMessages;
}

// Per-window answers that replace the default for one message.
inline std::map<std::pair<HWND, UINT>, LRESULT>& Answers()
{
    static std::map<std::pair<HWND, UINT>, LRESULT> s_map;
    return s_map;
}

inline LRESULT RecordingProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    for (UINT n : LoggedMessages()) {
        if (n == nMessage) {
            Log().push_back(SLogged{hWnd, nMessage, wParam, lParam});
            break;
        }
    }
    if (auto it = Answers().find({hWnd, nMessage}); it != Answers().end())
        return it->second;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

inline constexpr const char16_t* kPlainClass = u"HvInputTestPlain";
inline constexpr const char16_t* kDoubleClickClass = u"HvInputTestDblClk";

class CInputTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
        CInputInjector::Reset();
        Log().clear();
        LoggedMessages().clear();
        Answers().clear();
        for (const auto* pszClass : {kPlainClass, kDoubleClickClass}) {
            WNDCLASSW wc{};
            wc.style = pszClass == kDoubleClickClass ? CS_DBLCLKS : 0;
            wc.lpfnWndProc = RecordingProc;
            wc.lpszClassName = pszClass;
            RegisterClassW(&wc);
        }
    }

    void TearDown() override
    {
        for (auto it = m_ahWnd.rbegin(); it != m_ahWnd.rend(); ++it)
            DestroyWindow(*it);
        Pump();
        UnregisterClassW(kPlainClass, nullptr);
        UnregisterClassW(kDoubleClickClass, nullptr);
        CInputInjector::Reset();
        CWindowManager::Get().SetInputHooks(nullptr);
        CHalvoraTest::TearDown();
    }

    // A borderless top-level popup, shown (and so activated) unless the style says otherwise.
    HWND MakeTop(RECT rc, DWORD dwStyle = WS_POPUP | WS_VISIBLE, DWORD dwExStyle = 0,
                 const char16_t* pszClass = kPlainClass, HWND hOwner = nullptr)
    {
        HWND hWnd = CreateWindowExW(dwExStyle, pszClass, u"", dwStyle, rc.left, rc.top, rc.right - rc.left,
                                    rc.bottom - rc.top, hOwner, nullptr, nullptr, nullptr);
        EXPECT_NE(hWnd, nullptr);
        m_ahWnd.push_back(hWnd);
        return hWnd;
    }

    // rc in the parent's client coordinates.
    HWND MakeChild(HWND hParent, RECT rc, DWORD dwStyle = WS_VISIBLE, const char16_t* pszClass = kPlainClass)
    {
        HWND hWnd = CreateWindowExW(0, pszClass, u"", WS_CHILD | dwStyle, rc.left, rc.top, rc.right - rc.left,
                                    rc.bottom - rc.top, hParent, nullptr, nullptr, nullptr);
        EXPECT_NE(hWnd, nullptr);
        m_ahWnd.push_back(hWnd);
        return hWnd;
    }

    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    static void LogOnly(std::vector<UINT> anMessages)
    {
        LoggedMessages() = std::move(anMessages);
        Log().clear();
    }

    // The logged messages of one kind, in order.
    static std::vector<SLogged> Logged(UINT nMessage)
    {
        std::vector<SLogged> aOut;
        for (const auto& entry : Log()) {
            if (entry.nMessage == nMessage)
                aOut.push_back(entry);
        }
        return aOut;
    }

private:
    std::vector<HWND> m_ahWnd;
};

} // namespace input_test
