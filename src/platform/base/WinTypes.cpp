#include "platform/base/WinTypes.h"

// Layout checks: callers store these in files and pass them to libraries.
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(POINTS) == 4);
static_assert(MAKELONG(0x1234, 0xABCD) == static_cast<LONG>(0xABCD1234u));
static_assert(GET_X_LPARAM(MAKELPARAM(0xFFFF, 5)) == -1 && GET_Y_LPARAM(MAKELPARAM(0, 0xFFFE)) == -2);
static_assert(RGB(1, 2, 3) == 0x00030201u);
