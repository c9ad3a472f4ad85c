#pragma once
// The basic Windows types, as our own definitions with the sizes callers expect:
// LONG and DWORD are 32-bit as on Windows (not `long`), the *_PTR types and
// WPARAM / LPARAM / LRESULT are pointer-size. Text is UTF-16 (char16_t), like CWString.
// Handles of different kinds are distinct pointer types so they cannot be mixed up.
// Thread: any (types and pure functions only).

#include <cstddef>
#include <cstdint>

// ---- Integers

typedef int32_t BOOL;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t LONG64;
typedef uint64_t DWORD64;

typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef WORD ATOM;

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4, "32-bit as on Windows");
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*), "pointer-size");

// ---- Text

typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;

// ---- Handles

typedef void* HANDLE;
// The value CreateFile-style calls return on failure (not the same as a null handle).
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

#define HV_DECLARE_HANDLE(name) \
    struct name##__;            \
    typedef name##__* name

HV_DECLARE_HANDLE(HWND);
HV_DECLARE_HANDLE(HINSTANCE);
HV_DECLARE_HANDLE(HMENU);
HV_DECLARE_HANDLE(HICON);
HV_DECLARE_HANDLE(HCURSOR);
HV_DECLARE_HANDLE(HBRUSH);
HV_DECLARE_HANDLE(HFONT);
HV_DECLARE_HANDLE(HBITMAP);
HV_DECLARE_HANDLE(HDC);
HV_DECLARE_HANDLE(HRGN);
HV_DECLARE_HANDLE(HMONITOR);
HV_DECLARE_HANDLE(HHOOK);
HV_DECLARE_HANDLE(HPEN);
HV_DECLARE_HANDLE(HGLOBAL);

#undef HV_DECLARE_HANDLE

typedef HINSTANCE HMODULE;
// Any drawing object (pen, brush, font, bitmap, region): every handle above converts to it.
typedef void* HGDIOBJ;

// Callers pass null; kernel objects here have no security descriptors.
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// The longest path the fixed-size path buffers of the Windows structures hold, with its zero.
inline constexpr int MAX_PATH = 260;

// ---- Status codes of the COM-style calls

typedef LONG HRESULT;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

// ---- Colours: 0x00BBGGRR

typedef DWORD COLORREF;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// ---- Geometry

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
    LONG cx;
    LONG cy;
};

// A point packed in 16-bit halves, as mouse messages carry it.
struct POINTS {
    SHORT x;
    SHORT y;
};

// ---- Packing words into parameters
// Functions rather than macros; they take any integer (signed LPARAM included).

template <typename T>
constexpr WORD LOWORD(T v)
{
    return static_cast<WORD>(static_cast<ULONG_PTR>(v) & 0xFFFF);
}
template <typename T>
constexpr WORD HIWORD(T v)
{
    return static_cast<WORD>((static_cast<ULONG_PTR>(v) >> 16) & 0xFFFF);
}
template <typename T>
constexpr BYTE LOBYTE(T v)
{
    return static_cast<BYTE>(static_cast<ULONG_PTR>(v) & 0xFF);
}
template <typename T>
constexpr BYTE HIBYTE(T v)
{
    return static_cast<BYTE>((static_cast<ULONG_PTR>(v) >> 8) & 0xFF);
}

constexpr LONG MAKELONG(WORD wLow, WORD wHigh)
{
    return static_cast<LONG>(static_cast<DWORD>(wLow) | (static_cast<DWORD>(wHigh) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD wLow, WORD wHigh)
{
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(wLow, wHigh)));
}
// The 32-bit value is sign-extended, as a LONG would be.
constexpr LPARAM MAKELPARAM(WORD wLow, WORD wHigh)
{
    return static_cast<LPARAM>(MAKELONG(wLow, wHigh));
}
constexpr LRESULT MAKELRESULT(WORD wLow, WORD wHigh)
{
    return static_cast<LRESULT>(MAKELONG(wLow, wHigh));
}

// Signed coordinates from a mouse message's LPARAM (negative on multi-monitor set-ups).
constexpr int GET_X_LPARAM(LPARAM lParam)
{
    return static_cast<SHORT>(LOWORD(lParam));
}
constexpr int GET_Y_LPARAM(LPARAM lParam)
{
    return static_cast<SHORT>(HIWORD(lParam));
}

constexpr POINTS MAKEPOINTS(LPARAM lParam)
{
    return POINTS{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}
