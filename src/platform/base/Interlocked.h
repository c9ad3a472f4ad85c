#pragma once
// Interlocked operations on 32- and 64-bit integers; each is a full barrier.
// Increment and Decrement return the new value; Exchange, CompareExchange and
// ExchangeAdd return the value before. Targets must be naturally aligned.
// Thread: any (that is the point).

#include <atomic>
#include <type_traits>

#include "platform/base/WinTypes.h"

namespace hv_interlocked {

// Callers often declare their counters volatile; atomic_ref needs the plain object.
template <typename T>
std::atomic_ref<T> Ref(volatile T* p)
{
    return std::atomic_ref<T>(*const_cast<T*>(p));
}

// The value after adding, wrapping like the hardware instead of overflowing.
template <typename T>
T WrappingAdd(T nValue, T nDelta)
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(nValue) + static_cast<U>(nDelta));
}

} // namespace hv_interlocked

inline LONG InterlockedIncrement(volatile LONG* pTarget)
{
    return hv_interlocked::WrappingAdd<LONG>(hv_interlocked::Ref(pTarget).fetch_add(1), 1);
}
inline LONG InterlockedDecrement(volatile LONG* pTarget)
{
    return hv_interlocked::WrappingAdd<LONG>(hv_interlocked::Ref(pTarget).fetch_sub(1), -1);
}
inline LONG InterlockedExchange(volatile LONG* pTarget, LONG nValue)
{
    return hv_interlocked::Ref(pTarget).exchange(nValue);
}
inline LONG InterlockedExchangeAdd(volatile LONG* pTarget, LONG nValue)
{
    return hv_interlocked::Ref(pTarget).fetch_add(nValue);
}
inline LONG InterlockedCompareExchange(volatile LONG* pTarget, LONG nExchange, LONG nComparand)
{
    hv_interlocked::Ref(pTarget).compare_exchange_strong(nComparand, nExchange);
    return nComparand;
}

inline LONG64 InterlockedIncrement64(volatile LONG64* pTarget)
{
    return hv_interlocked::WrappingAdd<LONG64>(hv_interlocked::Ref(pTarget).fetch_add(1), 1);
}
inline LONG64 InterlockedDecrement64(volatile LONG64* pTarget)
{
    return hv_interlocked::WrappingAdd<LONG64>(hv_interlocked::Ref(pTarget).fetch_sub(1), -1);
}
inline LONG64 InterlockedExchange64(volatile LONG64* pTarget, LONG64 nValue)
{
    return hv_interlocked::Ref(pTarget).exchange(nValue);
}
inline LONG64 InterlockedExchangeAdd64(volatile LONG64* pTarget, LONG64 nValue)
{
    return hv_interlocked::Ref(pTarget).fetch_add(nValue);
}
inline LONG64 InterlockedCompareExchange64(volatile LONG64* pTarget, LONG64 nExchange, LONG64 nComparand)
{
    hv_interlocked::Ref(pTarget).compare_exchange_strong(nComparand, nExchange);
    return nComparand;
}
