#pragma once
// CDynArray<T>: the shared growable array {data, count, capacity, grow-by}.
// Capacity grows by the caller's step, or by the shared policy (grow-by -1): the first
// of 4, 64, 256, 1024, 4096, 16384, 65536 that fits, above that needed + 65536.
// Elements are constructed and destroyed as C++ objects; new elements are value-
// initialised (zero for plain types). Indexes out of range are bugs: they assert, and
// in a release build the call changes nothing.
// Thread: the owner's.

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

template <typename T>
class CDynArray {
public:
    static constexpr int kSharedPolicy = -1;

    explicit CDynArray(int nGrowBy = kSharedPolicy) : m_nGrowBy(nGrowBy) {}
    CDynArray(const CDynArray& other) : m_nGrowBy(other.m_nGrowBy)
    {
        Reserve(other.m_nCount, true);
        std::uninitialized_copy_n(other.m_pData, other.m_nCount, m_pData);
        m_nCount = other.m_nCount;
    }
    CDynArray(CDynArray&& other) noexcept { Swap(other); }
    CDynArray& operator=(const CDynArray& other)
    {
        if (this != &other) {
            CDynArray copy(other);
            Swap(copy);
        }
        return *this;
    }
    CDynArray& operator=(CDynArray&& other) noexcept
    {
        if (this != &other) {
            RemoveAll();
            Swap(other);
        }
        return *this;
    }
    ~CDynArray() { RemoveAll(); }

    void Swap(CDynArray& other) noexcept
    {
        std::swap(m_pData, other.m_pData);
        std::swap(m_nCount, other.m_nCount);
        std::swap(m_nCapacity, other.m_nCapacity);
        std::swap(m_nGrowBy, other.m_nGrowBy);
    }

    // The capacity for nNeeded elements with a step (<= 0: the shared policy).
    static int CalcNewCapacity(int nNeeded, int nGrowBy = kSharedPolicy)
    {
        if (nNeeded <= 0)
            return 0;
        int64_t nCapacity;
        if (nGrowBy > 0) {
            nCapacity = int64_t(nGrowBy) * (nNeeded / nGrowBy + 1);
        } else {
            static constexpr int kSteps[] = {4, 64, 256, 1024, 4096, 16384, 65536};
            const int* pStep = std::find_if(std::begin(kSteps), std::end(kSteps),
                                            [nNeeded](int n) { return n >= nNeeded; });
            nCapacity = pStep != std::end(kSteps) ? *pStep : int64_t(nNeeded) + 65536;
        }
        return int(std::min<int64_t>(nCapacity, INT_MAX));
    }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    int GetCapacity() const { return m_nCapacity; }
    int GetGrowBy() const { return m_nGrowBy; }
    void SetGrowBy(int nGrowBy) { m_nGrowBy = nGrowBy; }

    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }
    T* begin() { return m_pData; }
    T* end() { return m_pData + m_nCount; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_nCount; }

    T& operator[](int nIndex)
    {
        assert(IsValidIndex(nIndex) && "CDynArray index out of range");
        return m_pData[nIndex];
    }
    const T& operator[](int nIndex) const
    {
        assert(IsValidIndex(nIndex) && "CDynArray index out of range");
        return m_pData[nIndex];
    }
    T& ElementAt(int nIndex) { return (*this)[nIndex]; }
    const T& GetAt(int nIndex) const { return (*this)[nIndex]; }
    void SetAt(int nIndex, T value) { (*this)[nIndex] = std::move(value); }
    bool IsValidIndex(int nIndex) const { return nIndex >= 0 && nIndex < m_nCount; }

    // Appends; returns the new element's index. The value is taken by value, so an
    // element of this array may be passed even when the storage moves.
    int Add(T value)
    {
        Reserve(m_nCount + 1);
        std::construct_at(m_pData + m_nCount, std::move(value));
        return m_nCount++;
    }

    // Inserts at nIndex clamped to 0..count; returns the index used.
    int InsertAt(int nIndex, T value)
    {
        nIndex = std::clamp(nIndex, 0, m_nCount);
        Reserve(m_nCount + 1);
        if (nIndex == m_nCount) {
            std::construct_at(m_pData + m_nCount, std::move(value));
        } else {
            std::construct_at(m_pData + m_nCount, std::move(m_pData[m_nCount - 1]));
            std::move_backward(m_pData + nIndex, m_pData + m_nCount - 1, m_pData + m_nCount);
            m_pData[nIndex] = std::move(value);
        }
        ++m_nCount;
        return nIndex;
    }

    // Destroys one element and closes the gap.
    void RemoveAtOne(int nIndex)
    {
        assert(IsValidIndex(nIndex) && "CDynArray::RemoveAtOne index out of range");
        RemoveRange(nIndex, IsValidIndex(nIndex) ? 1 : 0);
    }

    // Destroys up to nCount elements from nStart (clamped to the array) and closes the gap.
    void RemoveRange(int nStart, int nCount)
    {
        if (nStart < 0 || nCount <= 0 || nStart >= m_nCount)
            return;
        nCount = std::min(nCount, m_nCount - nStart);
        std::move(m_pData + nStart + nCount, m_pData + m_nCount, m_pData + nStart);
        std::destroy(m_pData + m_nCount - nCount, m_pData + m_nCount);
        m_nCount -= nCount;
    }

    // Destroys every element and frees the storage: count and capacity 0.
    void RemoveAll()
    {
        T* pData = std::exchange(m_pData, nullptr);
        const int nCount = std::exchange(m_nCount, 0);
        const int nCapacity = std::exchange(m_nCapacity, 0);
        std::destroy(pData, pData + nCount);
        Deallocate(pData, nCapacity);
    }

    // Room for n elements: nothing when there is room already; else exactly n, or by
    // the growth policy. The count does not change.
    void Reserve(int n, bool bExact = false)
    {
        if (n <= m_nCapacity)
            return;
        const int nCapacity = bExact ? n : CalcNewCapacity(n, m_nGrowBy);
        T* pNew = Allocate(nCapacity);
        std::uninitialized_move(m_pData, m_pData + m_nCount, pNew);
        std::destroy(m_pData, m_pData + m_nCount);
        Deallocate(m_pData, m_nCapacity);
        m_pData = pNew;
        m_nCapacity = nCapacity;
    }

    // Makes the count n: removes from the end, or appends value-initialised elements.
    void SetSize(int n)
    {
        n = std::max(n, 0);
        if (n < m_nCount) {
            RemoveRange(n, m_nCount - n);
            return;
        }
        Reserve(n);
        std::uninitialized_value_construct(m_pData + m_nCount, m_pData + n);
        m_nCount = n;
    }

    bool Contains(const T& value) const { return Find(value) >= 0; }

    // The index of the first element equal to value, else nDefault.
    int Find(const T& value, int nDefault = -1) const
    {
        const T* p = std::find(begin(), end(), value);
        return p == end() ? nDefault : int(p - m_pData);
    }

private:
    static T* Allocate(int nCapacity) { return std::allocator<T>().allocate(size_t(nCapacity)); }
    static void Deallocate(T* p, int nCapacity)
    {
        if (p)
            std::allocator<T>().deallocate(p, size_t(nCapacity));
    }

    T* m_pData = nullptr;
    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nGrowBy = kSharedPolicy;
};
