#pragma once
// CSubclassMap: the process-wide map from window handle to the window procedure that a
// subclassing replaced, for code that must still call on to it: the kit's forwarding of
// windows whose object is gone while another procedure sits over the kit's, and the Options
// dialog's page windows. Entries of handles that are no longer windows are dropped at most
// once a second.
// Thread: any thread (each operation takes the map's lock for that operation only).

#include <atomic>
#include <mutex>

#include "core/HashMap.h"
#include "platform/base/WinTypes.h"
#include "platform/window/WinUser.h"

class CSubclassMap {
public:
    static constexpr ULONGLONG c_nPurgeMs = 1000;

    static CSubclassMap& Get();

    // The procedure kept for the handle, or null; first drops dead windows when it is time.
    WNDPROC Lookup(HWND hWnd);
    // Replaces a procedure kept for the handle before.
    void SetAt(HWND hWnd, WNDPROC pfnPrevious);
    void RemoveKey(HWND hWnd);
    // Read without the lock, so the window procedure skips the map while it is empty.
    int GetCount() const { return m_nCount; }

private:
    std::mutex m_mutex;
    CHashTable<HWND, WNDPROC> m_map;
    std::atomic<int> m_nCount{0};
    ULONGLONG m_nLastPurge = 0;
};
