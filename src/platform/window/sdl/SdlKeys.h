#pragma once
// SDL keys as virtual keys. Letters and digits follow the key's meaning in the user's
// layout (the SDL keycode); every other key its position (the SDL scancode), as
// Windows names OEM keys by position on a US keyboard.
// Thread: any (a pure function).

#include <cstdint>

#include "platform/base/WinTypes.h"

// 0 for a key with no virtual key. nScancode is an SDL_Scancode, nKeycode an SDL_Keycode.
BYTE VirtualKeyForSdl(int nScancode, int32_t nKeycode);
