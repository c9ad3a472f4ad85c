#pragma once
// For the edit, list box and combo box tests: the input layer installed, the standard
// controls registered, a shown parent window that records the WM_COMMAND notices and
// WM_DRAWITEM records it gets, and helpers for typing and pumping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/CommonControls.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/InputLayer.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "support/HalvoraTest.h"

struct STextControlNotice {
    HWND hControl;
    UINT nCode;
};

class CTextControlTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
        CInputInjector::Reset();
        RegisterStandardControls();
        Notices().clear();
        DrawnItems().clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = kParentClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
        m_hParent = CreateWindowExW(0, kParentClass, u"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                                    nullptr, nullptr);
        ASSERT_NE(m_hParent, nullptr);
    }

    void TearDown() override
    {
        DestroyWindow(m_hParent);
        Pump();
        UnregisterClassW(kParentClass, nullptr);
        CInputInjector::Reset();
        CWindowManager::Get().SetInputHooks(nullptr);
        CHalvoraTest::TearDown();
    }

    // A child control of the parent; rc in the parent's client coordinates.
    HWND MakeControl(const char16_t* pszClass, DWORD dwStyle, RECT rc, const char16_t* pszText = u"", UINT nId = 100)
    {
        HWND hWnd = CreateWindowExW(0, pszClass, pszText, WS_CHILD | WS_VISIBLE | dwStyle, rc.left, rc.top,
                                    rc.right - rc.left, rc.bottom - rc.top, m_hParent,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nId)), nullptr, nullptr);
        EXPECT_NE(hWnd, nullptr);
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

    static void TypeText(std::u16string_view sv)
    {
        for (char16_t ch : sv)
            CInputInjector::Character(ch);
        Pump();
    }

    // Presses a key, with Ctrl and/or Shift held when asked.
    static void Press(BYTE nKey, bool bControl = false, bool bShift = false)
    {
        if (bControl)
            CInputInjector::Key(VK_CONTROL, EKeyAction::Press);
        if (bShift)
            CInputInjector::Key(VK_SHIFT, EKeyAction::Press);
        CInputInjector::TypeKey(nKey);
        if (bShift)
            CInputInjector::Key(VK_SHIFT, EKeyAction::Release);
        if (bControl)
            CInputInjector::Key(VK_CONTROL, EKeyAction::Release);
        Pump();
    }

    static std::u16string TextOf(HWND hWnd)
    {
        std::u16string str(static_cast<size_t>(GetWindowTextLengthW(hWnd)) + 1, u'\0');
        str.resize(static_cast<size_t>(GetWindowTextW(hWnd, str.data(), static_cast<int>(str.size()))));
        return str;
    }

    // The notice codes one control sent, in order.
    static std::vector<UINT> NoticesFrom(HWND hControl)
    {
        std::vector<UINT> anCodes;
        for (const auto& notice : Notices()) {
            if (notice.hControl == hControl)
                anCodes.push_back(notice.nCode);
        }
        return anCodes;
    }

    static std::vector<STextControlNotice>& Notices()
    {
        static std::vector<STextControlNotice> s_aNotices;
        return s_aNotices;
    }

    // Item ids of the WM_DRAWITEM records the parent got.
    static std::vector<UINT>& DrawnItems()
    {
        static std::vector<UINT> s_anItems;
        return s_anItems;
    }

    HWND m_hParent = nullptr;

private:
    static LRESULT ParentProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

    static constexpr const char16_t* kParentClass = u"HvTextControlTestParent";
};
