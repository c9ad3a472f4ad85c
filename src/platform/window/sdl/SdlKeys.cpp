/*
 * Turns an SDL key event's scancode and keycode into a Windows virtual key. VirtualKeyForSdl tries
 * letters and digits first, then the function keys, the number pad and finally a table of single
 * keys, and takes the first result that is not 0. The helpers use 0 for "not mine", which is also
 * the final answer for an unknown key.
 */
#include "platform/window/sdl/SdlKeys.h"

#include <SDL.h>

#include <unordered_map>

#include "platform/window/Keyboard.h"

namespace {

// Holds the keys whose codes follow no common run; the arithmetic helpers cover the rest. Several
// scancodes may share a virtual key: both Enter keys give VK_RETURN. The map is built on the first
// call, which C++ makes thread-safe, and is only read afterwards.
const std::unordered_map<int, BYTE>& ScancodeTable()
{
    static const std::unordered_map<int, BYTE> s_map = {
        {SDL_SCANCODE_RETURN, VK_RETURN},
        {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDL_SCANCODE_BACKSPACE, VK_BACK},
        {SDL_SCANCODE_TAB, VK_TAB},
        {SDL_SCANCODE_SPACE, VK_SPACE},
        {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
        {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
        {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
        {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
        {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
        {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
        {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
        {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
        {SDL_SCANCODE_GRAVE, VK_OEM_3},
        {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
        {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
        {SDL_SCANCODE_SLASH, VK_OEM_2},
        {SDL_SCANCODE_NONUSBACKSLASH, 0xE2}, // VK_OEM_102
        {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
        {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
        {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
        {SDL_SCANCODE_PAUSE, VK_PAUSE},
        {SDL_SCANCODE_INSERT, VK_INSERT},
        {SDL_SCANCODE_HOME, VK_HOME},
        {SDL_SCANCODE_PAGEUP, VK_PRIOR},
        {SDL_SCANCODE_DELETE, VK_DELETE},
        {SDL_SCANCODE_END, VK_END},
        {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
        {SDL_SCANCODE_RIGHT, VK_RIGHT},
        {SDL_SCANCODE_LEFT, VK_LEFT},
        {SDL_SCANCODE_DOWN, VK_DOWN},
        {SDL_SCANCODE_UP, VK_UP},
        {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
        {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
        {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
        {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
        {SDL_SCANCODE_KP_PLUS, VK_ADD},
        {SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
        {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},
        {SDL_SCANCODE_APPLICATION, VK_APPS},
        {SDL_SCANCODE_HELP, VK_HELP},
        {SDL_SCANCODE_LCTRL, VK_LCONTROL},
        {SDL_SCANCODE_LSHIFT, VK_LSHIFT},
        {SDL_SCANCODE_LALT, VK_LMENU},
        {SDL_SCANCODE_LGUI, VK_LWIN},
        {SDL_SCANCODE_RCTRL, VK_RCONTROL},
        {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
        {SDL_SCANCODE_RALT, VK_RMENU},
        {SDL_SCANCODE_RGUI, VK_RWIN},
        {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK},
        {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK},
        {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP},
        {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE},
        {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE},
        {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN},
        {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP},
        {SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK},
        {SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD},
        {SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH},
    };
    return s_map;
}

// SDL's scancodes for F1 to F12 and F13 to F24 are two separate runs, while the virtual keys are
// one, so the second run starts 12 further on. F15 gives VK_F1 + 12 + 2, which is VK_F15.
BYTE FunctionKey(int nScancode)
{
    if (nScancode >= SDL_SCANCODE_F1 && nScancode <= SDL_SCANCODE_F12)
        return static_cast<BYTE>(VK_F1 + (nScancode - SDL_SCANCODE_F1));
    if (nScancode >= SDL_SCANCODE_F13 && nScancode <= SDL_SCANCODE_F24)
        return static_cast<BYTE>(VK_F1 + 12 + (nScancode - SDL_SCANCODE_F13));
    return 0;
}

// The scancode alone decides, so num lock plays no part here. For the pad's 7 the sum is
// VK_NUMPAD0 + 1 + 6, which is VK_NUMPAD7.
BYTE NumpadKey(int nScancode)
{
    // SDL numbers the pad 1..9 then 0.
    if (nScancode >= SDL_SCANCODE_KP_1 && nScancode <= SDL_SCANCODE_KP_9)
        return static_cast<BYTE>(VK_NUMPAD0 + 1 + (nScancode - SDL_SCANCODE_KP_1));
    if (nScancode == SDL_SCANCODE_KP_0)
        return VK_NUMPAD0;
    return 0;
}

// Virtual keys for letters and digits equal their upper-case ASCII codes, while SDL's letter
// keycodes are lower-case. On a French layout the key at the US Q place has keycode SDLK_a and
// gives 'A'. The pad's digits have keycodes of their own outside these ranges, so they pass
// through to NumpadKey.
BYTE LetterOrDigit(int nScancode, int32_t nKeycode)
{
    if (nKeycode >= SDLK_a && nKeycode <= SDLK_z)
        return static_cast<BYTE>('A' + (nKeycode - SDLK_a));
    if (nKeycode >= SDLK_0 && nKeycode <= SDLK_9)
        return static_cast<BYTE>('0' + (nKeycode - SDLK_0));
    // A layout whose key there is neither (a French digit row): the US key at that place.
    if (nScancode >= SDL_SCANCODE_A && nScancode <= SDL_SCANCODE_Z)
        return static_cast<BYTE>('A' + (nScancode - SDL_SCANCODE_A));
    // SDL places the scancode of 0 after that of 9, so 0 needs its own test.
    if (nScancode >= SDL_SCANCODE_1 && nScancode <= SDL_SCANCODE_9)
        return static_cast<BYTE>('1' + (nScancode - SDL_SCANCODE_1));
    if (nScancode == SDL_SCANCODE_0)
        return '0';
    return 0;
}

} // namespace

BYTE VirtualKeyForSdl(int nScancode, int32_t nKeycode)
{
    // This must come before the table: a layout may have a letter where the US keyboard has
    // punctuation, as the French M at the semicolon's place, and the letter has to win over
    // VK_OEM_1.
    if (const BYTE nVk = LetterOrDigit(nScancode, nKeycode))
        return nVk;
    if (const BYTE nVk = FunctionKey(nScancode))
        return nVk;
    if (const BYTE nVk = NumpadKey(nScancode))
        return nVk;
    // find leaves the shared map unchanged for an unknown scancode, where operator[] would insert
    // an entry.
    auto it = ScancodeTable().find(nScancode);
    return it == ScancodeTable().end() ? 0 : it->second;
}
