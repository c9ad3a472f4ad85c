#pragma once
// Messages that carry a heap object in a parameter for the receiver to adopt (a text copy,
// a record). The kit keeps the object in a table while the message is on its way, so it is
// freed exactly once: by the receiver that adopts it, or by the kit when the post fails or
// the window is destroyed before the message is handled. Whatever is left at exit is freed
// then.
// Thread: posting and adopting from any thread; the table has its own lock.

#include <memory>
#include <typeinfo>

#include "platform/window/WinUser.h"

enum class EPayloadParam { WParam, LParam };

namespace payload_detail {
using PFNDELETE = void (*)(void*);
void Register(HWND hWnd, void* pObject, PFNDELETE pfnDelete, const std::type_info& type);
// The object when the table holds it with this type (it leaves the table), else null.
void* Take(const void* pObject, const std::type_info& type);
} // namespace payload_detail

// Posts nMessage with the object in one parameter and nOther in the other. False (and the
// object freed) when the post fails.
template <typename T>
bool PostOwnedMessage(HWND hWnd, UINT nMessage, std::unique_ptr<T> spObject, EPayloadParam eParam, UINT_PTR nOther = 0);

// Adopts an object that PostOwnedMessage sent, from the parameter that carried it; null when
// the value is not such an object (never posted, or adopted already).
template <typename T>
std::unique_ptr<T> AdoptPostedPayload(UINT_PTR nParam)
{
    return std::unique_ptr<T>(static_cast<T*>(payload_detail::Take(reinterpret_cast<const void*>(nParam), typeid(T))));
}

// Frees what is still on its way to the window (its window is being destroyed).
void ReleasePostedPayloadsOf(HWND hWnd);
// Objects on their way, for tests.
int GetPostedPayloadCount();

bool PostPayloadMessage(HWND hWnd, UINT nMessage, void* pObject, EPayloadParam eParam, UINT_PTR nOther);

template <typename T>
bool PostOwnedMessage(HWND hWnd, UINT nMessage, std::unique_ptr<T> spObject, EPayloadParam eParam, UINT_PTR nOther)
{
    T* pObject = spObject.release();
    payload_detail::Register(
        hWnd, pObject, [](void* p) { std::unique_ptr<T>(static_cast<T*>(p)); }, typeid(T));
    return PostPayloadMessage(hWnd, nMessage, pObject, eParam, nOther);
}
