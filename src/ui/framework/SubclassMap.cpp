/*
 * Keeps replaced window procedures in one locked table, with an atomic copy of its size that is
 * refreshed under the lock after changes. Lookup is also the cleaner: it purges before it
 * searches, so dead handles stay in the table until some lookup comes.
 */
#include "ui/framework/SubclassMap.h"

#include "platform/base/Time.h"
#include "platform/window/Window.h"

CSubclassMap& CSubclassMap::Get()
{
    // Made on first use and never destroyed: windows that outlive static destruction still
    // find an (empty) map.
    static auto* s_pMap = new CSubclassMap;
    return *s_pMap;
}

WNDPROC CSubclassMap::Lookup(HWND hWnd)
{
    std::lock_guard lock(m_mutex);
    const ULONGLONG nNow = GetTickCount64();
    if (nNow - m_nLastPurge > c_nPurgeMs) {
        m_nLastPurge = nNow;
        for (auto pos = m_map.GetStartPosition(); !pos.IsEnd();) {
            // The position moves on before the node is removed, so the loop never steps from a
            // deleted node.
            auto* pNode = m_map.GetNextPosition(pos);
            if (!IsWindow(pNode->m_key))
                m_map.RemoveKey(pNode->m_key);
        }
        m_nCount = m_map.GetCount();
    }
    auto* pNode = m_map.Find(hWnd);
    return pNode ? pNode->m_value : nullptr;
}

void CSubclassMap::SetAt(HWND hWnd, WNDPROC pfnPrevious)
{
    std::lock_guard lock(m_mutex);
    m_map.SetAt(hWnd, pfnPrevious);
    m_nCount = m_map.GetCount();
}

void CSubclassMap::RemoveKey(HWND hWnd)
{
    std::lock_guard lock(m_mutex);
    m_map.RemoveKey(hWnd);
    m_nCount = m_map.GetCount();
}
