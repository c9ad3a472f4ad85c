/*
 * Binds window handles to kit objects and routes messages by that binding. KitWindowProc looks the
 * handle up on every message: a bound window's message goes to its object, any other to the
 * procedure kept in the subclass map, or to the system's default handling. The pre-translation
 * chain uses the same look-up for each window on its way up. One mutex guards the map and is
 * released before an object is called, so a handler may register or unregister windows itself.
 */
#include "ui/framework/HandleMap.h"

#include <mutex>

#include "core/HashMap.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/framework/MessageWnd.h"
#include "ui/framework/SubclassMap.h"

namespace {

struct SKitHandleMap {
    std::mutex m_mutex;
    CHashTable<HWND, VXMessageWnd*> m_map{64};
};

// Made on first use and never destroyed, so windows that outlive static destruction still
// find an (empty) map.
SKitHandleMap& KitHandleMap()
{
    static auto* s_pMap = new SKitHandleMap;
    return *s_pMap;
}

} // namespace

VXMessageWnd* KitObjectFromHandle(HWND hWnd)
{
    SKitHandleMap& map = KitHandleMap();
    std::lock_guard lock(map.m_mutex);
    auto* pNode = map.m_map.Find(hWnd);
    return pNode ? pNode->m_value : nullptr;
}

bool RegisterHandle(HWND hWnd, VXMessageWnd* pWnd)
{
    if (!hWnd)
        return false;
    SKitHandleMap& map = KitHandleMap();
    std::lock_guard lock(map.m_mutex);
    map.m_map.SetAt(hWnd, pWnd);
    return true;
}

void UnregisterHandle(HWND hWnd)
{
    SKitHandleMap& map = KitHandleMap();
    std::lock_guard lock(map.m_mutex);
    map.m_map.RemoveKey(hWnd);
}

void UnregisterHandleOf(HWND hWnd, const VXMessageWnd* pWnd)
{
    SKitHandleMap& map = KitHandleMap();
    std::lock_guard lock(map.m_mutex);
    auto* pNode = map.m_map.Find(hWnd);
    // The system reuses window handles, so the entry may by now belong to another object; that one
    // stays.
    if (pNode && pNode->m_value == pWnd)
        map.m_map.RemoveKey(hWnd);
}

int GetHandleMapCount()
{
    SKitHandleMap& map = KitHandleMap();
    std::lock_guard lock(map.m_mutex);
    return map.m_map.GetCount();
}

LRESULT KitWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (VXMessageWnd* pWnd = KitObjectFromHandle(hWnd))
        return VXMessageWnd::RunBound(pWnd, hWnd, nMessage, wParam, lParam);
    WNDPROC pfnProc = nullptr;
    if (CSubclassMap& forwarding = CSubclassMap::Get(); forwarding.GetCount() > 0)
        pfnProc = forwarding.Lookup(hWnd);
    // A forwarding entry that names this very procedure would call itself without end, so it
    // counts as none.
    if (!pfnProc || pfnProc == KitWindowProc)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    return CallWindowProcW(pfnProc, hWnd, nMessage, wParam, lParam);
}

bool IsKitWindow(HWND hWnd)
{
    return IsWindow(hWnd) && SendMessageW(hWnd, WM_VX_ISKITWINDOW, 0, 0) != 0;
}

bool PreTranslateChain(MSG* pMsg, HWND hTop)
{
    if (!pMsg || !pMsg->hwnd)
        return false;
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = GetParent(hWnd)) {
        if (VXMessageWnd* pWnd = KitObjectFromHandle(hWnd)) {
            if (pWnd->PreTranslateMessage(pMsg))
                return true;
        }
        // Tested after the offer, so hTop's own object is still asked before the walk ends.
        if (hWnd == hTop)
            break;
    }
    return false;
}
