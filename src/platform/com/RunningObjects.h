#pragma once
// The running object table of this process: objects registered under a name, and active
// objects registered under their class id (named "!" followed by the braced CLSID, as an
// item moniker's text would be). Each registration holds a reference to its object until
// it is revoked; the weak flag is accepted and treated as strong, since no other process
// can connect. Nothing is registered with the desktop.
// Thread: any. The table's lock is never held while an object is released.

#include "platform/com/Unknown.h"

inline constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;
inline constexpr DWORD ACTIVEOBJECT_WEAK = 0x1;

// Names compare case-insensitively; a later registration of a name hides the earlier one
// until it is revoked. E_INVALIDARG for a null object or an empty name.
HRESULT RegisterRunningObject(LPCOLESTR pszName, IUnknown* punk, DWORD* pdwRegister);
// E_INVALIDARG for an unknown cookie.
HRESULT RevokeRunningObject(DWORD dwRegister);
// MK_E_UNAVAILABLE when nothing runs under the name.
HRESULT GetRunningObject(LPCOLESTR pszName, IUnknown** ppunk);

HRESULT RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister);
HRESULT RevokeActiveObject(DWORD dwRegister, void* pvReserved);
HRESULT GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk);
