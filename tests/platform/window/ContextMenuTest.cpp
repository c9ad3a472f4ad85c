// WM_CONTEXTMENU from the default handling: a right click sends it once at the screen point,
// Shift+F10 and the Menu key send it with -1, and a child that does not answer passes it up.

#include "platform/window/InputTestSupport.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"

using namespace input_test;

namespace {

class ContextMenuTest : public CInputTest {};

TEST_F(ContextMenuTest, ARightClickReachesTheChildAndItsParentOnceAtTheScreenPoint)
{
    HWND hTop = MakeTop(RECT{100, 100, 400, 300});
    HWND hChild = MakeChild(hTop, RECT{20, 30, 120, 130});
    Pump();
    LogOnly({WM_CONTEXTMENU});
    POINT pt{5, 6};
    // The message carries screen coordinates, so the child's client point is converted once and
    // serves both the injected move and the expected lParam.
    ClientToScreen(hChild, &pt);
    CInputInjector::MoveMouse(pt.x, pt.y);
    CInputInjector::MouseButton(EMouseButton::Right, EKeyAction::Press);
    CInputInjector::MouseButton(EMouseButton::Right, EKeyAction::Release);
    Pump();
    const auto aLogged = Logged(WM_CONTEXTMENU);
    // Neither window answers here: the child's default handling sends the message on to its
    // parent. Hence two entries, child first, and wParam names the child in both because the
    // sender stays the same.
    ASSERT_EQ(aLogged.size(), 2U);
    const LPARAM lPoint = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
    EXPECT_EQ(aLogged[0].hWnd, hChild);
    EXPECT_EQ(aLogged[1].hWnd, hTop);
    for (const auto& logged : aLogged) {
        EXPECT_EQ(reinterpret_cast<HWND>(logged.wParam), hChild);
        EXPECT_EQ(logged.lParam, lPoint);
    }

    // A child that shows its own menu keeps the message.
    Answers()[{hChild, WM_CONTEXTMENU}] = 0;
    // The pointer still rests on the child, so a second click needs no move. Without the clearing,
    // the two entries of the first click would be counted again.
    Log().clear();
    CInputInjector::MouseButton(EMouseButton::Right, EKeyAction::Press);
    CInputInjector::MouseButton(EMouseButton::Right, EKeyAction::Release);
    Pump();
    ASSERT_EQ(Logged(WM_CONTEXTMENU).size(), 1U);
    EXPECT_EQ(Logged(WM_CONTEXTMENU)[0].hWnd, hChild);
    Answers().clear();
}

TEST_F(ContextMenuTest, ShiftF10AndTheMenuKeyAskWithoutAPoint)
{
    struct SContextMenuKeys {
        std::vector<BYTE> anHeld;
        BYTE nKey;
        size_t nExpected;
    };
    // Plain F10 is the counter-case: it shows that Shift makes the difference, not the key.
    const SContextMenuKeys aCases[] = {
        {{VK_SHIFT}, VK_F10, 1},
        {{}, VK_APPS, 1},
        {{}, VK_F10, 0},
    };
    HWND hTop = MakeTop(RECT{100, 100, 400, 300});
    // Keys go to the focus window, which is why wParam is expected to name this one.
    SetFocus(hTop);
    Pump();
    for (const auto& c : aCases) {
        LogOnly({WM_CONTEXTMENU});
        // Held keys go down before the typed key and up after it, so Shift is down when F10
        // arrives and up again before the case of F10 alone.
        for (BYTE nHeld : c.anHeld)
            CInputInjector::Key(nHeld, EKeyAction::Press);
        CInputInjector::TypeKey(c.nKey);
        for (BYTE nHeld : c.anHeld)
            CInputInjector::Key(nHeld, EKeyAction::Release);
        Pump();
        const auto aLogged = Logged(WM_CONTEXTMENU);
        ASSERT_EQ(aLogged.size(), c.nExpected) << int(c.nKey);
        for (const auto& logged : aLogged) {
            EXPECT_EQ(reinterpret_cast<HWND>(logged.wParam), hTop);
            EXPECT_EQ(logged.lParam, -1);
        }
    }
}

} // namespace
