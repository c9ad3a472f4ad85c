// The keyboard: key tables, the US layout's characters and scan codes, key routing and
// hot keys.

#include "platform/window/Keyboard.h"

#include <algorithm>

#include "platform/base/ThreadId.h"
#include "platform/base/Waitable.h"
#include "platform/window/Input.h"
#include "platform/window/InputState.h"
#include "platform/window/Message.h"
#include "platform/window/WindowManager.h"

namespace {

constexpr BYTE kDown = 0x80;
// Flips on each new press and survives the release; for Caps Lock it is the lock state.
constexpr BYTE kToggled = 0x01;

// Key tables keep an entry for each side and one for the generic key; ApplyKeyToTable derives the
// generic entry from the two sides.
struct SSides {
    BYTE nGeneric;
    BYTE nLeft;
    BYTE nRight;
};
constexpr SSides kSides[] = {
    {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
    {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    {VK_MENU, VK_LMENU, VK_RMENU},
};

// One scan code may appear in several rows, told apart by bExtended. Row order matters to
// MapVirtualKeyW, which takes the first non-extended match: 0x47 gives numpad 7, not Home.
struct SScanCode {
    BYTE nKey;
    BYTE nScan;
    bool bExtended;
};

// Set-1 scan codes of a US keyboard.
constexpr SScanCode kScanCodes[] = {
    {VK_ESCAPE, 0x01, false},
    {'1', 0x02, false},
    {'2', 0x03, false},
    {'3', 0x04, false},
    {'4', 0x05, false},
    {'5', 0x06, false},
    {'6', 0x07, false},
    {'7', 0x08, false},
    {'8', 0x09, false},
    {'9', 0x0A, false},
    {'0', 0x0B, false},
    {VK_OEM_MINUS, 0x0C, false},
    {VK_OEM_PLUS, 0x0D, false},
    {VK_BACK, 0x0E, false},
    {VK_TAB, 0x0F, false},
    {'Q', 0x10, false},
    {'W', 0x11, false},
    {'E', 0x12, false},
    {'R', 0x13, false},
    {'T', 0x14, false},
    {'Y', 0x15, false},
    {'U', 0x16, false},
    {'I', 0x17, false},
    {'O', 0x18, false},
    {'P', 0x19, false},
    {VK_OEM_4, 0x1A, false},
    {VK_OEM_6, 0x1B, false},
    {VK_RETURN, 0x1C, false},
    {VK_CONTROL, 0x1D, false},
    {VK_LCONTROL, 0x1D, false},
    {VK_RCONTROL, 0x1D, true},
    {'A', 0x1E, false},
    {'S', 0x1F, false},
    {'D', 0x20, false},
    {'F', 0x21, false},
    {'G', 0x22, false},
    {'H', 0x23, false},
    {'J', 0x24, false},
    {'K', 0x25, false},
    {'L', 0x26, false},
    {VK_OEM_1, 0x27, false},
    {VK_OEM_7, 0x28, false},
    {VK_OEM_3, 0x29, false},
    {VK_SHIFT, 0x2A, false},
    {VK_LSHIFT, 0x2A, false},
    {VK_OEM_5, 0x2B, false},
    {'Z', 0x2C, false},
    {'X', 0x2D, false},
    {'C', 0x2E, false},
    {'V', 0x2F, false},
    {'B', 0x30, false},
    {'N', 0x31, false},
    {'M', 0x32, false},
    {VK_OEM_COMMA, 0x33, false},
    {VK_OEM_PERIOD, 0x34, false},
    {VK_OEM_2, 0x35, false},
    {VK_RSHIFT, 0x36, false},
    {VK_MULTIPLY, 0x37, false},
    {VK_MENU, 0x38, false},
    {VK_LMENU, 0x38, false},
    {VK_RMENU, 0x38, true},
    {VK_SPACE, 0x39, false},
    {VK_CAPITAL, 0x3A, false},
    {VK_F1, 0x3B, false},
    {VK_F1 + 1, 0x3C, false},
    {VK_F1 + 2, 0x3D, false},
    {VK_F1 + 3, 0x3E, false},
    {VK_F1 + 4, 0x3F, false},
    {VK_F1 + 5, 0x40, false},
    {VK_F1 + 6, 0x41, false},
    {VK_F1 + 7, 0x42, false},
    {VK_F1 + 8, 0x43, false},
    {VK_F10, 0x44, false},
    {VK_NUMLOCK, 0x45, true},
    {VK_SCROLL, 0x46, false},
    {VK_NUMPAD0 + 7, 0x47, false},
    {VK_NUMPAD0 + 8, 0x48, false},
    {VK_NUMPAD0 + 9, 0x49, false},
    {VK_SUBTRACT, 0x4A, false},
    {VK_NUMPAD0 + 4, 0x4B, false},
    {VK_NUMPAD0 + 5, 0x4C, false},
    {VK_NUMPAD0 + 6, 0x4D, false},
    {VK_ADD, 0x4E, false},
    {VK_NUMPAD0 + 1, 0x4F, false},
    {VK_NUMPAD0 + 2, 0x50, false},
    {VK_NUMPAD0 + 3, 0x51, false},
    {VK_NUMPAD0, 0x52, false},
    {VK_DECIMAL, 0x53, false},
    {VK_F1 + 10, 0x57, false},
    {VK_F12, 0x58, false},
    {VK_HOME, 0x47, true},
    {VK_UP, 0x48, true},
    {VK_PRIOR, 0x49, true},
    {VK_LEFT, 0x4B, true},
    {VK_RIGHT, 0x4D, true},
    {VK_END, 0x4F, true},
    {VK_DOWN, 0x50, true},
    {VK_NEXT, 0x51, true},
    {VK_INSERT, 0x52, true},
    {VK_DELETE, 0x53, true},
    {VK_DIVIDE, 0x35, true},
    {VK_SNAPSHOT, 0x37, true},
    {VK_LWIN, 0x5B, true},
    {VK_RWIN, 0x5C, true},
    {VK_APPS, 0x5D, true},
};

// Null for keys that have no row; ScanCodeForKey then reports 0 and IsExtendedKey false.
const SScanCode* FindScanCode(BYTE nKey)
{
    for (const auto& entry : kScanCodes) {
        if (entry.nKey == nKey)
            return &entry;
    }
    return nullptr;
}

struct SOemChar {
    BYTE nKey;
    WCHAR chPlain;
    WCHAR chShifted;
};
constexpr SOemChar kOemChars[] = {
    {VK_OEM_1, u';', u':'},      {VK_OEM_PLUS, u'=', u'+'}, {VK_OEM_COMMA, u',', u'<'}, {VK_OEM_MINUS, u'-', u'_'},
    {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},    {VK_OEM_3, u'`', u'~'},     {VK_OEM_4, u'[', u'{'},
    {VK_OEM_5, u'\\', u'|'},     {VK_OEM_6, u']', u'}'},    {VK_OEM_7, u'\'', u'"'},
};

// Characters for Ctrl with a key other than a letter; CharFromKeyTable handles letters before
// calling this. Ctrl+[ gives 0x1B, the same as Escape, and unlisted keys such as digits give 0,
// meaning no character.
WCHAR ControlChar(BYTE nKey)
{
    switch (nKey) {
    case VK_OEM_4:
        return 0x1B;
    case VK_OEM_5:
        return 0x1C;
    case VK_OEM_6:
        return 0x1D;
    case VK_BACK:
        return 0x7F;
    case VK_RETURN:
        return 0x0A;
    case VK_SPACE:
        return u' ';
    case VK_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

WCHAR PlainChar(BYTE nKey, bool bShift)
{
    // The string lists the shifted symbols in the order of the digits 0 to 9, so the digit is the
    // index: Shift+2 picks element 2, '@'.
    if (nKey >= '0' && nKey <= '9')
        return bShift ? u")!@#$%^&*("[nKey - '0'] : static_cast<WCHAR>(nKey);
    // Numpad digits ignore Shift.
    if (nKey >= VK_NUMPAD0 && nKey <= VK_NUMPAD9)
        return static_cast<WCHAR>(u'0' + (nKey - VK_NUMPAD0));
    for (const auto& oem : kOemChars) {
        if (oem.nKey == nKey)
            return bShift ? oem.chShifted : oem.chPlain;
    }
    switch (nKey) {
    case VK_MULTIPLY:
        return u'*';
    case VK_ADD:
        return u'+';
    case VK_SUBTRACT:
        return u'-';
    case VK_DECIMAL:
        return u'.';
    case VK_DIVIDE:
        return u'/';
    case VK_SPACE:
        return u' ';
    case VK_RETURN:
        return u'\r';
    // The virtual-key codes of these three equal their control characters (8, 9 and 27), so the
    // code itself is returned.
    case VK_BACK:
    case VK_TAB:
    case VK_ESCAPE:
        return static_cast<WCHAR>(nKey);
    default:
        return 0;
    }
}

void SetKey(BYTE* abKeys, BYTE nKey, bool bDown)
{
    if (bDown) {
        // The toggle flips only when the key goes from up to down, so auto-repeat leaves it alone.
        // Starting at 0x00, a press gives 0x81, a repeat keeps 0x81, the release gives 0x01, and
        // the next press and release give 0x80 and 0x00.
        if (!(abKeys[nKey] & kDown))
            abKeys[nKey] ^= kToggled;
        abKeys[nKey] |= kDown;
    } else {
        abKeys[nKey] &= static_cast<BYTE>(~kDown);
    }
}

// Window messages name modifiers by their generic key; other keys pass through unchanged.
BYTE GenericKey(BYTE nKey)
{
    for (const auto& sides : kSides) {
        if (nKey == sides.nLeft || nKey == sides.nRight)
            return sides.nGeneric;
    }
    return nKey;
}

bool IsRightSide(BYTE nKey)
{
    return nKey == VK_RSHIFT || nKey == VK_RCONTROL || nKey == VK_RMENU;
}

// The physical key a press stands for: a generic modifier is its left side.
BYTE PhysicalKey(BYTE nKey, bool bRight)
{
    // Generic modifiers are resolved to a side so that the table never records a generic press
    // without a side behind it.
    for (const auto& sides : kSides) {
        if (nKey == sides.nGeneric)
            return bRight ? sides.nRight : sides.nLeft;
    }
    return nKey;
}

SHORT KeyStateValue(BYTE nValue)
{
    // Down goes to the top bit, which makes the SHORT negative, and the toggle to bit 0: 0x81
    // becomes 0x8001.
    return static_cast<SHORT>(((nValue & kDown) ? 0x8000 : 0) | (nValue & kToggled));
}

void PostHotKey(const SHotKey& hotKey)
{
    // The low word carries the modifiers and the high word the key, with MOD_NOREPEAT removed
    // because it is an option, not a held key. Ctrl+Shift+F10 gives 0x00790006.
    const LPARAM lParam = MAKELPARAM(static_cast<WORD>(hotKey.fsModifiers & ~MOD_NOREPEAT),
                                     static_cast<WORD>(hotKey.nVirtualKey));
    // A hot key registered without a window is posted to the thread that registered it.
    if (hotKey.hWnd)
        InputManager().PostInputMessage(hotKey.hWnd, WM_HOTKEY, static_cast<WPARAM>(hotKey.nId), lParam);
    else
        PostThreadMessageW(hotKey.dwThreadId, WM_HOTKEY, static_cast<WPARAM>(hotKey.nId), lParam);
}

} // namespace

void ApplyKeyToTable(BYTE* abKeys, BYTE nVirtualKey, bool bDown, bool bRight)
{
    const BYTE nPhysical = PhysicalKey(nVirtualKey, bRight);
    // The side must be written before the loop reads both sides. With both Shift keys held,
    // releasing the left one leaves VK_SHIFT down because the right side still has its down bit.
    SetKey(abKeys, nPhysical, bDown);
    for (const auto& sides : kSides) {
        if (nPhysical == sides.nLeft || nPhysical == sides.nRight)
            SetKey(abKeys, sides.nGeneric, ((abKeys[sides.nLeft] | abKeys[sides.nRight]) & kDown) != 0);
    }
}

WCHAR CharFromKeyTable(const BYTE* abKeys, BYTE nVirtualKey)
{
    const bool bShift = abKeys[VK_SHIFT] & kDown;
    const bool bControl = abKeys[VK_CONTROL] & kDown;
    const bool bAlt = abKeys[VK_MENU] & kDown;
    const bool bCapsLock = abKeys[VK_CAPITAL] & kToggled;
    // Ctrl+Alt is AltGr on layouts that have it; the US layout makes nothing of it.
    if (bControl && bAlt)
        return 0;
    if (nVirtualKey >= 'A' && nVirtualKey <= 'Z') {
        // Ctrl is tested before Shift and Caps Lock, so neither changes the result: Ctrl+C is 'C'
        // - 'A' + 1 = 3.
        if (bControl)
            return static_cast<WCHAR>(nVirtualKey - 'A' + 1);
        // Shift and Caps Lock cancel each other: either alone gives a capital, both or neither a
        // small letter.
        return static_cast<WCHAR>(bShift != bCapsLock ? nVirtualKey : nVirtualKey - 'A' + 'a');
    }
    if (bControl)
        return ControlChar(nVirtualKey);
    return PlainChar(nVirtualKey, bShift);
}

BYTE ScanCodeForKey(BYTE nVirtualKey)
{
    const SScanCode* pEntry = FindScanCode(nVirtualKey);
    return pEntry ? pEntry->nScan : 0;
}

bool IsExtendedKey(BYTE nVirtualKey)
{
    const SScanCode* pEntry = FindScanCode(nVirtualKey);
    return pEntry && pEntry->bExtended;
}

UINT HeldModifiers(const BYTE* abKeys)
{
    UINT fs = 0;
    if (abKeys[VK_MENU] & kDown)
        fs |= MOD_ALT;
    if (abKeys[VK_CONTROL] & kDown)
        fs |= MOD_CONTROL;
    if (abKeys[VK_SHIFT] & kDown)
        fs |= MOD_SHIFT;
    // The Windows keys have no generic entry in the table, so both sides are checked here.
    if ((abKeys[VK_LWIN] | abKeys[VK_RWIN]) & kDown)
        fs |= MOD_WIN;
    return fs;
}

WPARAM MouseKeyFlags(const BYTE* abKeys)
{
    struct SFlag {
        BYTE nKey;
        WPARAM nFlag;
    };
    static constexpr SFlag kFlags[] = {{VK_LBUTTON, MK_LBUTTON},   {VK_RBUTTON, MK_RBUTTON},   {VK_MBUTTON, MK_MBUTTON},
                                       {VK_XBUTTON1, MK_XBUTTON1}, {VK_XBUTTON2, MK_XBUTTON2}, {VK_SHIFT, MK_SHIFT},
                                       {VK_CONTROL, MK_CONTROL}};
    WPARAM nFlags = 0;
    for (const auto& flag : kFlags) {
        // Shift and Ctrl are read from their generic entries, which are correct only if the table
        // was filled through ApplyKeyToTable.
        if (abKeys[flag.nKey] & kDown)
            nFlags |= flag.nFlag;
    }
    return nFlags;
}

BYTE ButtonKeyOfMessage(UINT nMessage, WPARAM wParam, bool* pbDown)
{
    // The high word names the button only in X-button messages; nX is worked out for every message
    // but returned for those alone.
    const BYTE nX = HIWORD(wParam) == XBUTTON2 ? VK_XBUTTON2 : VK_XBUTTON1;
    switch (nMessage) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        *pbDown = true;
        return VK_LBUTTON;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        *pbDown = false;
        return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
        *pbDown = true;
        return VK_RBUTTON;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        *pbDown = false;
        return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
        *pbDown = true;
        return VK_MBUTTON;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP:
        *pbDown = false;
        return VK_MBUTTON;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN:
    case WM_NCXBUTTONDBLCLK:
        *pbDown = true;
        return nX;
    case WM_XBUTTONUP:
    case WM_NCXBUTTONUP:
        *pbDown = false;
        return nX;
    default:
        // *pbDown is left as it was, so the caller must look at the return value first.
        return 0;
    }
}

void ForgetHotKeysOfLocked(HWND hWnd)
{
    auto& aHotKeys = InputGlobalsLocked().aHotKeys;
    std::erase_if(aHotKeys, [hWnd](const SHotKey& hotKey) { return hotKey.hWnd == hWnd; });
}

// Updates the process-wide key table, then posts either a hot key or a key message. Everything
// that depends on shared state is decided under one lock, and the posting follows once it is
// released.
void RouteKey(BYTE nVirtualKey, bool bDown, BYTE nScanCode)
{
    // The message names the generic key, so the side must travel in lParam: VK_RSHIFT is posted as
    // VK_SHIFT with scan code 0x36, from which IsRightSideKey recovers the side on retrieval. For
    // this reason the scan code and extended flag are looked up with the original key.
    const BYTE nMessageKey = GenericKey(nVirtualKey);
    const bool bRight = IsRightSide(nVirtualKey);
    const DWORD dwScan = nScanCode ? nScanCode : ScanCodeForKey(nVirtualKey);
    const bool bExtended = IsExtendedKey(nVirtualKey);

    bool bHotKey = false;
    SHotKey hotKey{};
    HWND hTarget;
    bool bFocus;
    bool bPreviouslyDown;
    bool bAlt;
    bool bControl;
    {
        CWaitLock lock;
        auto& globals = InputGlobalsLocked();
        BYTE* abKeys = globals.abAsyncKeys;
        // Must be read before ApplyKeyToTable overwrites the entry; it tells an auto-repeat from a
        // first press.
        bPreviouslyDown = (abKeys[PhysicalKey(nVirtualKey, bRight)] & kDown) != 0;
        ApplyKeyToTable(abKeys, nVirtualKey, bDown, bRight);
        if (bDown) {
            const UINT fsHeld = HeldModifiers(abKeys);
            for (const auto& entry : globals.aHotKeys) {
                // A registration may name either the exact side or the generic key. The held
                // modifiers must match exactly, so Ctrl+K does not fire while Shift is also down.
                if ((entry.nVirtualKey == nVirtualKey || entry.nVirtualKey == nMessageKey) &&
                    (entry.fsModifiers & 0x000F) == fsHeld) {
                    bHotKey = true;
                    // Copied because the list may change once the lock is released.
                    hotKey = entry;
                    break;
                }
            }
        }
        // This sets bFocus on every path, including when the result is null.
        hTarget = KeyboardTargetLocked(&bFocus);
        // Releasing Alt itself is still a system key.
        bAlt = (abKeys[VK_MENU] & kDown) || (nMessageKey == VK_MENU && !bDown);
        bControl = (abKeys[VK_CONTROL] & kDown) != 0;
    }
    // Only presses are matched against hot keys, so the release of the same key still reaches the
    // target window as an ordinary key message.
    if (bHotKey) {
        // The press belongs to the hot key; an auto-repeat of a MOD_NOREPEAT one makes nothing.
        if (!(bPreviouslyDown && (hotKey.fsModifiers & MOD_NOREPEAT)))
            PostHotKey(hotKey);
        return;
    }
    if (!hTarget)
        return;
    // Without a focus window the active window gets every key as a system key.
    const bool bSystem = !bFocus || nMessageKey == VK_F10 || (bAlt && !bControl);
    const UINT nMessage = bDown ? (bSystem ? WM_SYSKEYDOWN : WM_KEYDOWN) : (bSystem ? WM_SYSKEYUP : WM_KEYUP);
    // Bits 0-15 are the repeat count, always 1 here, followed by the scan code; the flags are
    // added below. Releasing the right Ctrl (scan code 0x1D, extended) with Alt up gives
    // 0xC11D0001.
    DWORD dwData = 1 | ((dwScan & 0xFF) << 16);
    if (bExtended)
        dwData |= 1u << 24;
    if (bAlt)
        dwData |= 1u << 29;
    // A release always reports the key as previously down, whatever the table said.
    if (bPreviouslyDown || !bDown)
        dwData |= 1u << 30;
    if (!bDown)
        dwData |= 1u << 31;
    InputManager().PostInputMessage(hTarget, nMessage, nMessageKey, static_cast<LPARAM>(dwData));
}

SHORT GetKeyState(int nVirtualKey)
{
    CWaitLock lock;
    CThreadQueue* pQueue = CThreadQueue::CurrentIfAny();
    if (!pQueue)
        return 0;
    // The mask keeps the index within the 256 entries, whatever number is passed.
    return KeyStateValue(ThreadInputLocked(*pQueue).abKeys[nVirtualKey & 0xFF]);
}

SHORT GetAsyncKeyState(int nVirtualKey)
{
    CWaitLock lock;
    // Only the down bit: whether the key was pressed since the last call is not kept.
    return static_cast<SHORT>(KeyStateValue(InputGlobalsLocked().abAsyncKeys[nVirtualKey & 0xFF]) & 0x8000);
}

UINT MapVirtualKeyW(UINT nCode, UINT nMapType)
{
    switch (nMapType) {
    case MAPVK_VK_TO_VSC:
        return nCode <= 0xFF ? ScanCodeForKey(static_cast<BYTE>(nCode)) : 0;
    case MAPVK_VSC_TO_VK:
        for (const auto& entry : kScanCodes) {
            // Extended rows are skipped because nCode carries no extended flag. The result is the
            // generic key: 0x36 finds VK_RSHIFT and returns VK_SHIFT.
            if (entry.nScan == nCode && !entry.bExtended)
                return GenericKey(entry.nKey);
        }
        return 0;
    case MAPVK_VK_TO_CHAR: {
        if (nCode > 0xFF)
            return 0;
        const BYTE nKey = static_cast<BYTE>(nCode);
        // Letters come back as capitals, unlike the unshifted character PlainChar gives for the
        // other keys.
        if (nKey >= 'A' && nKey <= 'Z')
            return nKey;
        return PlainChar(nKey, false);
    }
    default:
        return 0;
    }
}

void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR)
{
    // A bScan of 0 makes RouteKey look up the key's own scan code.
    RouteKey(bVk, !(dwFlags & KEYEVENTF_KEYUP), bScan);
}

BOOL RegisterHotKey(HWND hWnd, int nId, UINT fsModifiers, UINT nVirtualKey)
{
    const DWORD dwThreadId = GetCurrentThreadId();
    CWaitLock lock;
    // The window must be live and belong to the calling thread; a null hWnd is allowed and ties
    // the hot key to the thread.
    if (hWnd && !IsOwnThreadLocked(InputManager().FindLocked(hWnd)))
        return FALSE;
    auto& aHotKeys = InputGlobalsLocked().aHotKeys;
    // The low four bits are Alt, Ctrl, Shift and Win. MOD_NOREPEAT is left out of the comparison,
    // so the same combination with and without it counts as taken, whichever window or thread
    // holds it.
    const UINT fsCombination = fsModifiers & 0x000F;
    const bool bTaken = std::any_of(aHotKeys.begin(), aHotKeys.end(), [&](const SHotKey& hotKey) {
        return (hotKey.fsModifiers & 0x000F) == fsCombination && hotKey.nVirtualKey == nVirtualKey;
    });
    if (bTaken)
        return FALSE;
    aHotKeys.push_back(SHotKey{hWnd, nId, fsModifiers & (0x000F | MOD_NOREPEAT), nVirtualKey, dwThreadId});
    return TRUE;
}

BOOL UnregisterHotKey(HWND hWnd, int nId)
{
    const DWORD dwThreadId = GetCurrentThreadId();
    CWaitLock lock;
    auto& aHotKeys = InputGlobalsLocked().aHotKeys;
    const size_t nRemoved = std::erase_if(aHotKeys, [&](const SHotKey& hotKey) {
        // The thread must match as well, since hot keys without a window all share a null hWnd and
        // two threads may use the same id.
        return hotKey.hWnd == hWnd && hotKey.nId == nId && hotKey.dwThreadId == dwThreadId;
    });
    return nRemoved ? TRUE : FALSE;
}
