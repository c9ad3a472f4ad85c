#pragma once
// Pressing, moving and releasing the left button with the queue pumped after each step, as
// a person's drag arrives (for tests built on input_test::CInputTest).

#include "platform/window/InputInjector.h"
#include "platform/window/Message.h"

namespace mouse_drag_test {

inline void PumpDrag()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Screen coordinates.
inline void Press(POINT pt)
{
    CInputInjector::MoveMouse(pt.x, pt.y);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    PumpDrag();
}
inline void MoveTo(POINT pt)
{
    CInputInjector::MoveMouse(pt.x, pt.y);
    PumpDrag();
}
inline void Release()
{
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    PumpDrag();
}

} // namespace mouse_drag_test
