#pragma once
// Arrays of object pointers on top of CDynArray:
// - CPtrOwningArray<T> deletes its elements (through T's destructor, virtual for a
//   polymorphic T) when they are removed or the array is destroyed, if it owns them;
// - CRefPtrArray<T> holds one reference of its own on each element.
// Thread: the owner's.

#include <cassert>
#include <utility>

#include "core/DynArray.h"
#include "core/OwnedPtr.h"
#include "core/RefCounted.h"

template <typename T>
class CPtrOwningArray {
public:
    explicit CPtrOwningArray(EOwnership eOwnership = EOwnership::Owned) : m_eOwnership(eOwnership) {}
    CPtrOwningArray(const CPtrOwningArray&) = delete;
    CPtrOwningArray& operator=(const CPtrOwningArray&) = delete;
    CPtrOwningArray(CPtrOwningArray&& other) noexcept : m_a(std::move(other.m_a)), m_eOwnership(other.m_eOwnership) {}
    CPtrOwningArray& operator=(CPtrOwningArray&& other) noexcept
    {
        if (this != &other) {
            RemoveAll();
            m_a = std::move(other.m_a);
            m_eOwnership = other.m_eOwnership;
        }
        return *this;
    }
    ~CPtrOwningArray() { RemoveAll(); }

    bool OwnsElements() const { return m_eOwnership == EOwnership::Owned; }
    void SetOwnership(EOwnership eOwnership) { m_eOwnership = eOwnership; }

    int GetCount() const { return m_a.GetCount(); }
    bool IsEmpty() const { return m_a.IsEmpty(); }
    T* GetAt(int nIndex) const { return m_a[nIndex]; }
    T* operator[](int nIndex) const { return m_a[nIndex]; }
    T* const* begin() const { return m_a.begin(); }
    T* const* end() const { return m_a.end(); }
    int Find(const T* p, int nDefault = -1) const { return m_a.Find(const_cast<T*>(p), nDefault); }
    void Reserve(int n) { m_a.Reserve(n); }

    // Takes the object; returns its index.
    int Add(T* p) { return m_a.Add(p); }
    int InsertAt(int nIndex, T* p) { return m_a.InsertAt(nIndex, p); }

    // Removes one element and deletes it when owned.
    void RemoveAt(int nIndex)
    {
        assert(m_a.IsValidIndex(nIndex) && "CPtrOwningArray::RemoveAt index out of range");
        if (!m_a.IsValidIndex(nIndex))
            return;
        T* p = m_a[nIndex];
        m_a.RemoveAtOne(nIndex);
        DeleteIfOwned(p);
    }

    // Empties the array (frees its storage) and deletes the elements when owned. The
    // array is empty before any element is deleted, so a destructor that looks back at
    // it finds no dangling pointer.
    void RemoveAll()
    {
        CDynArray<T*> a(std::move(m_a));
        for (T* p : a)
            DeleteIfOwned(p);
    }

private:
    void DeleteIfOwned(T* p)
    {
        if (OwnsElements())
            delete p;
    }

    CDynArray<T*> m_a;
    EOwnership m_eOwnership;
};

template <typename T>
class CRefPtrArray {
public:
    CRefPtrArray() = default;
    CRefPtrArray(const CRefPtrArray&) = default;
    CRefPtrArray& operator=(const CRefPtrArray&) = default;
    CRefPtrArray(CRefPtrArray&&) noexcept = default;
    CRefPtrArray& operator=(CRefPtrArray&&) noexcept = default;

    int GetCount() const { return m_a.GetCount(); }
    bool IsEmpty() const { return m_a.IsEmpty(); }
    T* GetAt(int nIndex) const { return m_a[nIndex].Get(); }
    T* operator[](int nIndex) const { return m_a[nIndex].Get(); }
    const CRefPtr<T>* begin() const { return m_a.begin(); }
    const CRefPtr<T>* end() const { return m_a.end(); }

    // Appends the object with a reference of the array's own; returns its index.
    int Add(T* p) { return m_a.Add(CRefPtr<T>::Share(p)); }
    int Add(const CRefPtr<T>& sp) { return m_a.Add(sp); }

    void RemoveAt(int nIndex)
    {
        assert(m_a.IsValidIndex(nIndex) && "CRefPtrArray::RemoveAt index out of range");
        m_a.RemoveAtOne(nIndex);
    }
    // Releases every element and frees the storage.
    void RemoveAll() { CDynArray<CRefPtr<T>> a(std::move(m_a)); }

private:
    CDynArray<CRefPtr<T>> m_a;
};
