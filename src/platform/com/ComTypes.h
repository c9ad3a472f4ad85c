/*
 * Defines constants and type aliases only, so it adds no state and can be included anywhere. The
 * error codes are written as the unsigned hex values known from Windows and pass through
 * MakeComError to become signed HRESULTs at compile time.
 */
#pragma once
// The status codes and small types of the object model, with the values callers expect
// (S_OK, S_FALSE, E_POINTER, E_FAIL and E_INVALIDARG come with WinTypes.h).
// Thread: any (constants only).

#include "platform/base/Guid.h"
#include "platform/base/WinTypes.h"

typedef LONG SCODE;
typedef DWORD LCID;
// One UTF-16 unit; SysStringByteLen relies on it being two bytes wide.
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

// The cast keeps the bits and changes the sign: 0x80004001 becomes -2147467263. A set top bit thus
// makes the value negative, which is what FAILED tests for.
constexpr HRESULT MakeComError(DWORD nCode)
{
    return static_cast<HRESULT>(nCode);
}

// Which view of an object data or a drawing is for (data objects, embedded controls).
inline constexpr DWORD DVASPECT_CONTENT = 1;
// The aspects are single bits, so a set of them fits one mask: content and icon together are 5.
inline constexpr DWORD DVASPECT_THUMBNAIL = 2;
inline constexpr DWORD DVASPECT_ICON = 4;
inline constexpr DWORD DVASPECT_DOCPRINT = 8;

// ---- General
inline constexpr HRESULT E_NOTIMPL = MakeComError(0x80004001u);
// CComObject::QueryInterface gives this with the out pointer set to null.
inline constexpr HRESULT E_NOINTERFACE = MakeComError(0x80004002u);
inline constexpr HRESULT E_ABORT = MakeComError(0x80004004u);
inline constexpr HRESULT E_UNEXPECTED = MakeComError(0x8000FFFFu);
// Codes starting 0x8007 carry a Win32 error in their low 16 bits: 5 is access denied, 6 an invalid
// handle, and 0xE, or 14, out of memory.
inline constexpr HRESULT E_ACCESSDENIED = MakeComError(0x80070005u);
inline constexpr HRESULT E_HANDLE = MakeComError(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeComError(0x8007000Eu);

// ---- Dispatch and variants
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeComError(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeComError(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeComError(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeComError(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeComError(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = MakeComError(0x80020007u);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeComError(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeComError(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeComError(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = MakeComError(0x8002000Bu);
inline constexpr HRESULT DISP_E_UNKNOWNLCID = MakeComError(0x8002000Cu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeComError(0x8002000Du);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeComError(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeComError(0x8002000Fu);
// The numbers are not contiguous: 0x80020010 is skipped, so a code cannot be derived by counting
// on from the one before.
inline constexpr HRESULT DISP_E_NOTACOLLECTION = MakeComError(0x80020011u);
inline constexpr HRESULT DISP_E_DIVBYZERO = MakeComError(0x80020012u);
// Shares the 0x8002 prefix with the dispatch codes, so the prefix alone does not tell the two
// groups apart.
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeComError(0x8002802Bu);

// ---- Classes, activation and the running object table
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeComError(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeComError(0x80040111u);
// The registry's answer for a class id without a factory or a ProgID, and for removing an unknown
// ProgID.
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeComError(0x80040154u);
inline constexpr HRESULT MK_E_UNAVAILABLE = MakeComError(0x800401E3u);
// CoGetClassObject checks this before the lookup, so an uninitialised thread gets it even for an
// unknown class.
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeComError(0x800401F0u);
inline constexpr HRESULT CO_E_ALREADYINITIALIZED = MakeComError(0x800401F1u);
// CLSIDFromProgID returns this for an unknown name, and CLSIDFromString passes it on for text that
// is neither a braced id nor a known name.
inline constexpr HRESULT CO_E_CLASSSTRING = MakeComError(0x800401F3u);
inline constexpr HRESULT CO_E_OBJNOTREG = MakeComError(0x800401FBu);
inline constexpr HRESULT RPC_E_CHANGED_MODE = MakeComError(0x80010106u);
// The object's process or connection is gone.
inline constexpr HRESULT RPC_E_DISCONNECTED = MakeComError(0x80010108u);

// ---- Connection points
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeComError(0x80040200u);
// Codes starting 0x8004 belong to the interface that returns them, so other interfaces may use the
// same number with another meaning.
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeComError(0x80040201u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeComError(0x80040202u);
