/*
 * Keeps a mutex-guarded table of objects travelling in posted messages, keyed by address, each
 * with its window, type and deleter. Register must enter an object before its message is posted,
 * as the receiver may run at once on another thread; Take removes the entry and hands over
 * ownership. Objects whose post failed or whose window is gone are removed and deleted here, so
 * whoever takes an entry out of the table is the one who frees the object.
 */
#include "ui/framework/PostedPayload.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

struct SKitPayload {
    HWND hWnd;
    payload_detail::PFNDELETE pfnDelete;
    const std::type_info* pType;
};

class CKitPayloadTable {
public:
    ~CKitPayloadTable()
    {
        for (const auto& [pObject, payload] : m_map)
            payload.pfnDelete(pObject);
    }

    std::mutex m_mutex;
    std::unordered_map<void*, SKitPayload> m_map;
};

CKitPayloadTable& KitPayloads()
{
    static CKitPayloadTable s_table;
    return s_table;
}

// Removes the entries that match and frees them after the lock is released (a destructor may post).
template <typename TPredicate>
void KitReleasePayloads(TPredicate fnMatch)
{
    // Deleters are collected under the lock and run outside it: a destructor that posts reaches
    // Register, which takes the same non-recursive mutex and would deadlock.
    std::vector<std::pair<void*, payload_detail::PFNDELETE>> aFree;
    {
        CKitPayloadTable& table = KitPayloads();
        std::lock_guard lock(table.m_mutex);
        for (auto it = table.m_map.begin(); it != table.m_map.end();) {
            if (fnMatch(it->first, it->second)) {
                aFree.emplace_back(it->first, it->second.pfnDelete);
                it = table.m_map.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& [pObject, pfnDelete] : aFree)
        pfnDelete(pObject);
}

} // namespace

void payload_detail::Register(HWND hWnd, void* pObject, PFNDELETE pfnDelete, const std::type_info& type)
{
    CKitPayloadTable& table = KitPayloads();
    std::lock_guard lock(table.m_mutex);
    table.m_map[pObject] = SKitPayload{hWnd, pfnDelete, &type};
}

void* payload_detail::Take(const void* pObject, const std::type_info& type)
{
    CKitPayloadTable& table = KitPayloads();
    std::lock_guard lock(table.m_mutex);
    auto it = table.m_map.find(const_cast<void*>(pObject));
    // A wrong type leaves the entry in place, still owned by the table.
    if (it == table.m_map.end() || *it->second.pType != type)
        return nullptr;
    void* pTaken = it->first;
    table.m_map.erase(it);
    return pTaken;
}

bool PostPayloadMessage(HWND hWnd, UINT nMessage, void* pObject, EPayloadParam eParam, UINT_PTR nOther)
{
    const auto nObject = reinterpret_cast<UINT_PTR>(pObject);
    const bool bPosted = eParam == EPayloadParam::WParam
                             ? PostMessageW(hWnd, nMessage, nObject, static_cast<LPARAM>(nOther)) != FALSE
                             : PostMessageW(hWnd, nMessage, nOther, static_cast<LPARAM>(nObject)) != FALSE;
    if (!bPosted) {
        // The message never reached the queue, so no receiver will take the object.
        KitReleasePayloads([pObject](void* p, const SKitPayload&) { return p == pObject; });
        return false;
    }
    // Objects for windows that went away without the kit seeing them go (foreign windows).
    KitReleasePayloads([](void*, const SKitPayload& payload) { return !IsWindow(payload.hWnd); });
    return true;
}

void ReleasePostedPayloadsOf(HWND hWnd)
{
    // Messages still queued keep the address of a freed object; Take only looks that value up and
    // does not dereference it.
    KitReleasePayloads([hWnd](void*, const SKitPayload& payload) { return payload.hWnd == hWnd; });
}

int GetPostedPayloadCount()
{
    CKitPayloadTable& table = KitPayloads();
    std::lock_guard lock(table.m_mutex);
    return static_cast<int>(table.m_map.size());
}
