#include "platform/base/KernelObject.h"

#include <mutex>
#include <unordered_map>

namespace {

struct SHandleTable {
    std::mutex mutex;
    std::unordered_map<ULONG_PTR, std::shared_ptr<CKernelObject>> mapObjects;
    // Multiples of 4 as on Windows; 64-bit, so values never come round again.
    ULONG_PTR nNext = 0x1000;
};

SHandleTable& Table()
{
    // Never destroyed: detached threads may still close their handles while the process exits.
    static SHandleTable* s_pTable = new SHandleTable;
    return *s_pTable;
}

} // namespace

HANDLE CHandleTable::Insert(std::shared_ptr<CKernelObject> spObject)
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    const ULONG_PTR nValue = table.nNext;
    table.nNext += 4;
    table.mapObjects.emplace(nValue, std::move(spObject));
    return reinterpret_cast<HANDLE>(nValue);
}

std::shared_ptr<CKernelObject> CHandleTable::Reference(HANDLE h)
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.mapObjects.find(reinterpret_cast<ULONG_PTR>(h));
    return it == table.mapObjects.end() ? nullptr : it->second;
}

bool CHandleTable::Close(HANDLE h)
{
    std::shared_ptr<CKernelObject> spLast;
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.mapObjects.find(reinterpret_cast<ULONG_PTR>(h));
    if (it == table.mapObjects.end())
        return false;
    // Destroyed after the lock is released: an object's destructor may close handles too.
    spLast = std::move(it->second);
    table.mapObjects.erase(it);
    return true;
}

BOOL CloseHandle(HANDLE hObject)
{
    return CHandleTable::Close(hObject) ? TRUE : FALSE;
}
