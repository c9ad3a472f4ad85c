/*
 * Drives the modal colour dialog from inside its own message loop. Choose stores a step, posts
 * WM_APP to the owner window and calls ChooseColorW, which blocks; the dialog's loop delivers the
 * message, and the owner's procedure runs the step. The step clicks cells and types keys through
 * injected input, pumping the queue itself, and has to end with a key that closes the dialog, or
 * ChooseColorW would not return. The results are then read from the fixture's CHOOSECOLORW and its
 * array of custom colours.
 */
#include <array>
#include <functional>
#include <string_view>

#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/InputLayer.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"
#include "support/HalvoraTest.h"

namespace {

constexpr const char16_t* kCommonDialogColourOwnerClass = u"Halvora Colour Dialog Test Owner";

// Run once from the owner's WM_APP, inside the dialog's modal loop.
std::function<void()>& CommonDialogColourStep()
{
    static std::function<void()> s_fnStep;
    return s_fnStep;
}

LRESULT CommonDialogColourOwnerProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage != WM_APP)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    // The step is taken out and the slot emptied before it runs, because the step pumps messages
    // itself and another WM_APP must not start it again. The explicit null is needed, as a
    // moved-from std::function may still hold something.
    if (auto fnStep = std::move(CommonDialogColourStep())) {
        CommonDialogColourStep() = nullptr;
        fnStep();
    }
    return 0;
}

class CommonDialogColourTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CWindowManager::Get().SetInputHooks(&CInputLayer::Get());
        CInputInjector::Reset();
        WNDCLASSW wc{};
        wc.lpfnWndProc = CommonDialogColourOwnerProc;
        wc.lpszClassName = kCommonDialogColourOwnerClass;
        RegisterClassW(&wc);
        m_hOwner = CreateWindowExW(0, kCommonDialogColourOwnerClass, u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   640, 480, nullptr, nullptr, nullptr, nullptr);
        // Slot i gets the grey (i, i, i), so each slot can be told apart by its value and a change
        // to the wrong one shows.
        for (size_t i = 0; i < m_aCustom.size(); ++i)
            m_aCustom[i] = RGB(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i));
        m_cc.lStructSize = sizeof(m_cc);
        m_cc.hwndOwner = m_hOwner;
        // The dialog reads and writes the custom colours through this pointer, so the array is a
        // field that outlives the call.
        m_cc.lpCustColors = m_aCustom.data();
        m_cc.Flags = CC_FULLOPEN | CC_ANYCOLOR;
    }
    void TearDown() override
    {
        CommonDialogColourStep() = nullptr;
        DestroyWindow(m_hOwner);
        UnregisterClassW(kCommonDialogColourOwnerClass, nullptr);
        CInputInjector::Reset();
        // The hooks are detached after the window is gone, in the reverse order of SetUp.
        CWindowManager::Get().SetInputHooks(nullptr);
        CHalvoraTest::TearDown();
    }

    BOOL Choose(std::function<void()> fnStep)
    {
        CommonDialogColourStep() = std::move(fnStep);
        // Posted before the dialog opens, since the next call does not return until it closes. The
        // owner is disabled meanwhile, but that blocks only mouse and keyboard input, not posted
        // messages.
        PostMessageW(m_hOwner, WM_APP, 0, 0);
        return ChooseColorW(&m_cc);
    }

    // Finds the dialog through the focus, so it is valid only inside a step, while a control of
    // the dialog has the focus.
    static HWND Dialog() { return GetAncestor(GetFocus(), GA_ROOT); }
    static void Pump(HWND hDlg)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // IsDialogMessageW turns Tab, Return and Escape into moves between fields, OK and
            // Cancel. Plain dispatching would send them to the focused control instead.
            if (!IsDialogMessageW(hDlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    static void Press(BYTE nVirtualKey)
    {
        // Fetched before the key is handled, because Return and Escape close the dialog and move
        // the focus elsewhere.
        const HWND hDlg = Dialog();
        CInputInjector::TypeKey(nVirtualKey);
        Pump(hDlg);
    }
    static void Type(std::u16string_view svDigits)
    {
        // Works for digits only: the virtual key codes of 0 to 9 equal their character codes,
        // which does not hold for punctuation or lower-case letters.
        for (char16_t ch : svDigits)
            Press(static_cast<BYTE>(ch));
    }
    // A click in the middle of a swatch cell: x, y are the cell's middle in dialog units.
    static void ClickCell(int x, int y)
    {
        const HWND hDlg = Dialog();
        // MapDialogRect converts only rectangles, so the point travels as an empty one.
        RECT rc = {x, y, x, y};
        MapDialogRect(hDlg, &rc);
        POINT pt = {rc.left, rc.top};
        ClientToScreen(hDlg, &pt);
        CInputInjector::Click(pt.x, pt.y);
        Pump(hDlg);
    }
    // Basic colour n (8 a row) and custom colour n.
    static void ClickBasic(int n) { ClickCell(7 + (n % 8) * 16 + 8, 16 + (n / 8) * 12 + 6); }
    // Cells are 16 by 12 dialog units; 8 and 6 lead to the middle. Custom colour 2 is at 7 + 32 +
    // 8 = 47, 108 + 6 = 114. Basic colour 9, in the second row and column, is at 31, 34.
    static void ClickCustom(int n) { ClickCell(7 + (n % 8) * 16 + 8, 108 + (n / 8) * 12 + 6); }

    HWND m_hOwner = nullptr;
    std::array<COLORREF, 16> m_aCustom{};
    CHOOSECOLORW m_cc{};
};

TEST_F(CommonDialogColourTest, AClickedBasicColourIsReturnedOnOK)
{
    bool bOwnerDisabled = false;
    ASSERT_TRUE(Choose([&] {
        // Has to be read inside the step, as the owner is enabled again once the dialog closes.
        bOwnerDisabled = !IsWindowEnabled(m_hOwner);
        ClickBasic(9);
        Press(VK_RETURN);
    }));
    EXPECT_EQ(m_cc.rgbResult, RGB(255, 255, 0));
    EXPECT_TRUE(bOwnerDisabled);
}

TEST_F(CommonDialogColourTest, TypedValuesGiveTheColourAndEscapeKeepsTheOldOne)
{
    // Makes the dialog start from rgbResult, which the red field then shows as 1.
    m_cc.Flags |= CC_RGBINIT;
    m_cc.rgbResult = RGB(1, 2, 3);
    int nRedShown = -1;
    ASSERT_TRUE(Choose([&] {
        nRedShown = static_cast<int>(GetDlgItemInt(Dialog(), 706, nullptr, FALSE));
        // Selects the text already in the field, so the typed 200 replaces it instead of being
        // added to it.
        SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
        Type(u"200");
        Press(VK_TAB);
        Type(u"100");
        Press(VK_TAB);
        Type(u"999"); // more than 255 counts as 255
        Press(VK_RETURN);
    }));
    EXPECT_EQ(nRedShown, 1);
    EXPECT_EQ(m_cc.rgbResult, RGB(200, 100, 255));

    EXPECT_FALSE(Choose([&] {
        ClickBasic(0);
        Press(VK_ESCAPE);
    }));
    // The basic colour was clicked before Escape, yet the result still holds the colour from the
    // first run.
    EXPECT_EQ(m_cc.rgbResult, RGB(200, 100, 255));
}

TEST_F(CommonDialogColourTest, AColourAddedToACustomSlotIsKeptWithTheOthers)
{
    auto aExpected = m_aCustom;
    aExpected[2] = RGB(255, 0, 0);
    COLORREF crPicked = 0;
    ASSERT_TRUE(Choose([&] {
        // Picking a custom cell loads its colour into the three number fields and makes slot 2 the
        // one the add button will fill.
        ClickCustom(2);
        crPicked = RGB(static_cast<BYTE>(GetDlgItemInt(Dialog(), 706, nullptr, FALSE)),
                       static_cast<BYTE>(GetDlgItemInt(Dialog(), 707, nullptr, FALSE)),
                       static_cast<BYTE>(GetDlgItemInt(Dialog(), 708, nullptr, FALSE)));
        ClickBasic(8);
        // Stores the current colour, the red of basic cell 8, in the chosen slot. Comparing the
        // whole array afterwards shows that the other 15 kept their greys.
        SendDlgItemMessageW(Dialog(), 712, BM_CLICK, 0, 0);
        Press(VK_RETURN);
    }));
    EXPECT_EQ(crPicked, RGB(2, 2, 2));
    EXPECT_EQ(m_aCustom, aExpected);
    EXPECT_EQ(m_cc.rgbResult, RGB(255, 0, 0));
}

} // namespace
