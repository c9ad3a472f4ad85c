#pragma once
// COwnedPtr<T>: a pointer that may or may not own its object {pointer, flags}: bit 0
// owned, bit 1 allocated as an array. Unlike unique_ptr it can also hold an object it
// must not delete. Thread: the owner's.

#include <cassert>
#include <utility>

// Whether a container or holder deletes what it holds.
enum class EOwnership { Owned, NotOwned };

template <typename T>
class COwnedPtr {
public:
    enum : unsigned { kOwned = 1, kArray = 2 };

    COwnedPtr() = default;
    // Holds a new object as owned.
    explicit COwnedPtr(T* p) : m_p(p), m_nFlags(p ? kOwned : 0) {}
    COwnedPtr(const COwnedPtr&) = delete;
    COwnedPtr& operator=(const COwnedPtr&) = delete;
    COwnedPtr(COwnedPtr&& other) noexcept
        : m_p(std::exchange(other.m_p, nullptr)), m_nFlags(std::exchange(other.m_nFlags, 0u))
    {
    }
    COwnedPtr& operator=(COwnedPtr&& other) noexcept
    {
        if (this != &other) {
            ResetObject();
            m_p = std::exchange(other.m_p, nullptr);
            m_nFlags = std::exchange(other.m_nFlags, 0u);
        }
        return *this;
    }
    ~COwnedPtr() { ResetObject(); }

    // Clears the holder first, then deletes the object if it was owned.
    void ResetObject()
    {
        T* p = std::exchange(m_p, nullptr);
        const unsigned nFlags = std::exchange(m_nFlags, 0u);
        Destroy(p, nFlags);
    }
    void Reset() { ResetObject(); }

    // Deletes the old object if owned and takes the new one as owned. Resetting to the
    // object already held keeps it alive: deleting it would leave the holder dangling.
    void Reset(T* p) { Attach(p, false, p != nullptr); }

    void Attach(T* p, bool bArray, bool bOwned)
    {
        const unsigned nFlags = (bOwned ? kOwned : 0u) | (bArray ? kArray : 0u);
        if (p == m_p) {
            m_nFlags = p ? nFlags : 0u;
            return;
        }
        ResetObject();
        m_p = p;
        m_nFlags = p ? nFlags : 0u;
    }

    // Gives the object up without deleting it.
    [[nodiscard]] T* Detach()
    {
        m_nFlags = 0;
        return std::exchange(m_p, nullptr);
    }

    T* Get() const { return m_p; }
    T* operator->() const
    {
        assert(m_p && "COwnedPtr is empty");
        return m_p;
    }
    T& operator*() const
    {
        assert(m_p && "COwnedPtr is empty");
        return *m_p;
    }
    explicit operator bool() const { return m_p != nullptr; }
    bool IsOwned() const { return (m_nFlags & kOwned) != 0; }
    bool IsArray() const { return (m_nFlags & kArray) != 0; }

private:
    // Out of line: inlined, g++ follows the array branch with a pointer from a scalar new
    // (flags known only at run time) and warns falsely.
    [[gnu::noinline]] static void Destroy(T* p, unsigned nFlags)
    {
        if (!p || !(nFlags & kOwned))
            return;
        if (nFlags & kArray)
            delete[] p;
        else
            delete p;
    }

    T* m_p = nullptr;
    unsigned m_nFlags = 0;
};
