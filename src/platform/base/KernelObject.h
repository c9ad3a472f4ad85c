#pragma once
// Kernel objects and their HANDLEs. A handle names a shared object; a wait or call in
// progress holds its own reference, so CloseHandle on another thread never frees an
// object under it. Handle values are never reused, so a closed handle stays invalid.
// Thread: any.

#include <memory>

#include "platform/base/WinTypes.h"

class CWaitable;

class CKernelObject {
public:
    virtual ~CKernelObject() = default;
    // The object that waits use, or nullptr when this kind cannot be waited for.
    virtual CWaitable* GetWaitable() { return nullptr; }
};

class CHandleTable {
public:
    // A new handle for the object (never null nor INVALID_HANDLE_VALUE).
    static HANDLE Insert(std::shared_ptr<CKernelObject> spObject);
    // nullptr when the handle is not open.
    static std::shared_ptr<CKernelObject> Reference(HANDLE h);
    template <typename T>
    static std::shared_ptr<T> ReferenceAs(HANDLE h)
    {
        return std::dynamic_pointer_cast<T>(Reference(h));
    }
    // False when the handle was not open.
    static bool Close(HANDLE h);
};

BOOL CloseHandle(HANDLE hObject);
