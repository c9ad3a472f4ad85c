#include "ui/framework/HandleMap.h"

#include <mutex>

#include "core/HashMap.h"
#include "platform/base/Time.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/framework/MessageWnd.h"

namespace {

// Forwarding entries of dead windows are dropped at most this often.
constexpr ULONGLONG kKitForwardingPurgeMs = 1000;

struct SKitHandleMap {
    std::mutex m_mutex;
    CHashTable<HWND, VXMessageWnd*> m_map{64};
};

struct SKitForwarding {
    std::mutex m_mutex;
    CHashTable<HWND, WNDPROC> m_map;
    std::atomic<int> m_nCount{0};
    ULONGLONG m_nLastPurge = 0;
};

// Made on first use and never destroyed, so windows that outlive static destruction still
// find an (empty) map.
SKitHandleMap& KitHandleMap()
{
    static auto* s_pMap = new SKitHandleMap;
    return *s_pMap;
}

SKitForwarding& KitForwarding()
{
    static auto* s_pForwarding = new SKitForwarding;
    return *s_pForwarding;
}

WNDPROC KitForwardedProc(HWND hWnd)
{
    SKitForwarding& fwd = KitForwarding();
    std::lock_guard lock(fwd.m_mutex);
    const ULONGLONG nNow = GetTickCount64();
    if (nNow - fwd.m_nLastPurge > kKitForwardingPurgeMs) {
        fwd.m_nLastPurge = nNow;
        for (auto pos = fwd.m_map.GetStartPosition(); !pos.IsEnd();) {
            auto* pNode = fwd.m_map.GetNextPosition(pos);
            if (!IsWindow(pNode->m_key))
                fwd.m_map.RemoveKey(pNode->m_key);
        }
        fwd.m_nCount = fwd.m_map.GetCount();
    }
    auto* pNode = fwd.m_map.Find(hWnd);
    return pNode ? pNode->m_value : nullptr;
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
    if (pNode && pNode->m_value == pWnd)
        map.m_map.RemoveKey(hWnd);
}

int GetHandleMapCount()
{
    SKitHandleMap& map = KitHandleMap();
    std::lock_guard lock(map.m_mutex);
    return map.m_map.GetCount();
}

void AddForwarding(HWND hWnd, WNDPROC pfnProc)
{
    SKitForwarding& fwd = KitForwarding();
    std::lock_guard lock(fwd.m_mutex);
    fwd.m_map.SetAt(hWnd, pfnProc);
    fwd.m_nCount = fwd.m_map.GetCount();
}

int GetForwardingCount()
{
    return KitForwarding().m_nCount;
}

LRESULT KitWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (VXMessageWnd* pWnd = KitObjectFromHandle(hWnd))
        return VXMessageWnd::RunBound(pWnd, hWnd, nMessage, wParam, lParam);
    WNDPROC pfnProc = nullptr;
    if (KitForwarding().m_nCount > 0)
        pfnProc = KitForwardedProc(hWnd);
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
        if (hWnd == hTop)
            break;
    }
    return false;
}
