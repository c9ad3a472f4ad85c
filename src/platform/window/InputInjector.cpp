/*
 * Turns simulated mouse and keyboard actions into calls to the Route functions, with clicks and
 * typed keys built from a press and a release. Characters skip that path and are posted straight
 * to the keyboard target. Where window state is looked up first, the lock is released before the
 * window is acted on.
 */
#include "platform/window/InputInjector.h"

#include <algorithm>
#include <iterator>

#include "platform/base/Waitable.h"
#include "platform/window/InputState.h"
#include "platform/window/WindowManager.h"

void CInputInjector::MoveMouse(int x, int y)
{
    RouteMouseMove(POINT{x, y});
}

void CInputInjector::MouseButton(EMouseButton eButton, EKeyAction eAction, std::optional<uint64_t> nArrivalTick)
{
    RouteMouseButton(eButton, eAction == EKeyAction::Press, nArrivalTick);
}

void CInputInjector::Click(int x, int y, EMouseButton eButton)
{
    // The move comes first because the button calls carry no position of their own.
    MoveMouse(x, y);
    MouseButton(eButton, EKeyAction::Press);
    MouseButton(eButton, EKeyAction::Release);
}

void CInputInjector::Wheel(int nDelta, EWheelAxis eAxis)
{
    RouteMouseWheel(nDelta, eAxis);
}

void CInputInjector::Key(BYTE nVirtualKey, EKeyAction eAction, BYTE nScanCode)
{
    RouteKey(nVirtualKey, eAction == EKeyAction::Press, nScanCode);
}

void CInputInjector::TypeKey(BYTE nVirtualKey)
{
    Key(nVirtualKey, EKeyAction::Press);
    Key(nVirtualKey, EKeyAction::Release);
}

void CInputInjector::Character(WCHAR ch)
{
    HWND hTarget;
    {
        CWaitLock lock;
        hTarget = KeyboardTargetLocked(nullptr);
    }
    if (hTarget)
        InputManager().PostInputMessage(hTarget, WM_CHAR, ch, 1);
}

void CInputInjector::LoseForeground()
{
    HWND hForeground;
    {
        CWaitLock lock;
        hForeground = LiveLocked(InputGlobalsLocked().hForeground);
    }
    if (hForeground)
        DeactivateThreadOf(hForeground);
}

void CInputInjector::Reset()
{
    auto spQueue = CThreadQueue::ForCurrentThread();
    CWaitLock lock;
    auto& globals = InputGlobalsLocked();
    globals.hCapture = nullptr;
    globals.ptCursor = POINT{0, 0};
    std::fill(std::begin(globals.abAsyncKeys), std::end(globals.abAsyncKeys), BYTE{0});
    globals.lastPress = SLastPress{};
    globals.hPointerClient = nullptr;
    globals.hLeaveTracked = nullptr;
    // Pressed keys are also kept per thread; only the calling thread's are cleared, and
    // hForeground is left as it is.
    SThreadInput& state = ThreadInputLocked(*spQueue);
    std::fill(std::begin(state.abKeys), std::end(state.abKeys), BYTE{0});
}
