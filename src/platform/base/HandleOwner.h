#pragma once
// The owner of a kernel object's HANDLE: CloseHandle when the owner ends. A moved-from or
// released owner closes nothing.
// Thread: as a std::unique_ptr; CloseHandle itself may run on any thread.

#include <memory>

#include "platform/base/KernelObject.h"

struct CCloseHandle {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
using CHandlePtr = std::unique_ptr<void, CCloseHandle>;
