#pragma once
// CRefCounted: base of intrusively reference-counted objects, and CRefPtr<T>, the one
// intrusive pointer used by everything reference-counted.
// A new object starts with one reference, owned by whoever made it. AddRef and Release
// are atomic and safe on any thread; the Release that reaches 0 deletes the object
// through its virtual destructor.

#include <atomic>
#include <cassert>
#include <utility>

class CRefCounted {
public:
    CRefCounted() = default;
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

    void AddRef() const noexcept { m_nRefs.fetch_add(1, std::memory_order_relaxed); }

    // Drops one reference; deletes the object at 0. Returns the references left.
    int Release() const noexcept
    {
        const int nLeft = m_nRefs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        assert(nLeft >= 0 && "CRefCounted released more often than referenced");
        if (nLeft == 0)
            delete this;
        return nLeft;
    }

    // The null-tolerant form used on stored pointers.
    static void Release(const CRefCounted* p) noexcept
    {
        if (p)
            p->Release();
    }

    // For tests and diagnostics only: another thread may change it at once.
    int GetRefCount() const noexcept { return m_nRefs.load(std::memory_order_relaxed); }

protected:
    // Protected: only Release deletes, so no one deletes an object others still hold.
    virtual ~CRefCounted() = default;

private:
    mutable std::atomic<int> m_nRefs{1};
};

// Holds one reference to a T (anything with AddRef/Release). Adopting takes over a
// reference the caller already has (a new object's first one); Share adds a reference.
template <typename T>
class CRefPtr {
public:
    CRefPtr() = default;
    CRefPtr(std::nullptr_t) {}
    CRefPtr(const CRefPtr& other) : m_p(other.m_p) { AddRefIfAny(); }
    CRefPtr(CRefPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <typename U>
    CRefPtr(const CRefPtr<U>& other) : m_p(other.Get())
    {
        AddRefIfAny();
    }
    ~CRefPtr() { Reset(); }

    static CRefPtr Adopt(T* p)
    {
        CRefPtr sp;
        sp.m_p = p;
        return sp;
    }
    static CRefPtr Share(T* p)
    {
        CRefPtr sp;
        sp.m_p = p;
        sp.AddRefIfAny();
        return sp;
    }

    CRefPtr& operator=(const CRefPtr& other)
    {
        CRefPtr(other).Swap(*this);
        return *this;
    }
    CRefPtr& operator=(CRefPtr&& other) noexcept
    {
        CRefPtr(std::move(other)).Swap(*this);
        return *this;
    }

    // Empties the holder first, then releases, so a destructor that looks back sees it empty.
    void Reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    // Gives up the reference without releasing it.
    [[nodiscard]] T* Detach() { return std::exchange(m_p, nullptr); }
    void Swap(CRefPtr& other) noexcept { std::swap(m_p, other.m_p); }

    T* Get() const { return m_p; }
    T* operator->() const
    {
        assert(m_p && "CRefPtr is empty");
        return m_p;
    }
    T& operator*() const
    {
        assert(m_p && "CRefPtr is empty");
        return *m_p;
    }
    explicit operator bool() const { return m_p != nullptr; }

    friend bool operator==(const CRefPtr& a, const CRefPtr& b) { return a.m_p == b.m_p; }

private:
    void AddRefIfAny()
    {
        if (m_p)
            m_p->AddRef();
    }

    T* m_p = nullptr;
};

// A new T adopted with its first reference.
template <typename T, typename... TArgs>
CRefPtr<T> MakeRef(TArgs&&... args)
{
    return CRefPtr<T>::Adopt(new T(std::forward<TArgs>(args)...));
}
