#pragma once
// CParallelSorter: an in-place quicksort over a contiguous array that keeps the parts still
// to sort on a shared stack, so that one worker thread (the object itself) can take parts
// while the calling thread works on others. With the worker off it is a plain
// single-threaded quicksort. Not stable: callers that need stability tie-break in their
// comparator.
// - Median of three; elements equal to the pivot next to it join neither part, so arrays of
//   many equal keys finish quickly.
// - Each participant pushes the larger part and goes on with the smaller, which keeps its
//   pending ranges within log2 of its length; should the stack still fill, the range is
//   sorted in place by the participant that has it.
// - Ranges of at most 16 elements are Shell sorted (gaps n/2, then x5/11 with 2 -> 1).
// - The worker starts on the first push when allowed. A participant that finds the stack
//   empty counts itself idle and waits for a push; the sort ends when every participant
//   (2 once the worker started, else 1) is idle with the stack empty.
// One object serves one sort: construct, set the comparator and the worker flag, Sort, Stop.
// Thread: Sort on the owner's thread; with the worker on, the comparator is called from two
// threads at once, each on its own disjoint range.

#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>

#include "system/threads/Thread.h"

template <typename TElement>
class IParallelSortComparator {
public:
    virtual ~IParallelSortComparator() = default;
    // Negative, zero or positive as a sorts before, with or after b.
    virtual int Compare(const TElement* pA, const TElement* pB) = 0;
};

template <typename TElement>
class CParallelSorter : public CThread {
public:
    static constexpr int kStackSlots = 60;
    static constexpr std::ptrdiff_t kShellSortLimit = 16;

    CParallelSorter()
    {
        m_bNotify = false; // the worker posts nothing to the user interface
        m_nPollInterval = 20;
    }
    ~CParallelSorter() override { Stop(); }

    void SetComparator(IParallelSortComparator<TElement>* pComparator) { m_pComparator = pComparator; }
    void SetUseWorker(bool bUseWorker) { m_bUseWorker = bUseWorker ? 1 : 0; }

    // Sorts the closed range [pFirst, pLast]; returns once every part is sorted, by this
    // thread or by the worker.
    void Sort(TElement* pFirst, TElement* pLast)
    {
        assert(m_pComparator && "CParallelSorter: no comparator");
        if (pLast <= pFirst)
            return;
        SortShared(pFirst, pLast);
    }

protected:
    int Thread() override
    {
        TElement* pFirst = nullptr;
        TElement* pLast = nullptr;
        if (TakeWork(pFirst, pLast))
            SortShared(pFirst, pLast);
        return 1;
    }

private:
    int Compare(const TElement* pA, const TElement* pB) const { return m_pComparator->Compare(pA, pB); }
    static std::ptrdiff_t CountOf(const TElement* pFirst, const TElement* pLast) { return pLast - pFirst + 1; }

    // Sorts the range and then takes pushed ranges until the whole sort is idle.
    void SortShared(TElement* pFirst, TElement* pLast)
    {
        for (;;) {
            bool bHaveRange = true;
            while (bHaveRange && CountOf(pFirst, pLast) > kShellSortLimit)
                bHaveRange = SplitAndPush(pFirst, pLast);
            if (bHaveRange)
                ShellSortIfSmall(pFirst, pLast);
            if (!TakeWork(pFirst, pLast))
                return;
        }
    }

    // Partitions a large range, pushes its larger part and narrows the range to the smaller
    // one; false when the smaller has fewer than two elements (nothing left to go on with).
    bool SplitAndPush(TElement*& pFirst, TElement*& pLast)
    {
        TElement* pLeftLast = nullptr;
        TElement* pRightFirst = nullptr;
        Partition(pFirst, pLast, pLeftLast, pRightFirst);
        const std::ptrdiff_t nLeft = CountOf(pFirst, pLeftLast);
        const std::ptrdiff_t nRight = CountOf(pRightFirst, pLast);
        TElement* pLargeFirst = pFirst;
        TElement* pLargeLast = pLeftLast;
        TElement* pSmallFirst = pRightFirst;
        TElement* pSmallLast = pLast;
        if (nRight > nLeft) {
            std::swap(pLargeFirst, pSmallFirst);
            std::swap(pLargeLast, pSmallLast);
        }
        if (CountOf(pLargeFirst, pLargeLast) >= 2)
            Push(pLargeFirst, pLargeLast);
        if (CountOf(pSmallFirst, pSmallLast) < 2)
            return false;
        pFirst = pSmallFirst;
        pLast = pSmallLast;
        return true;
    }

    // Ranges of fewer than two elements need nothing.
    void ShellSortIfSmall(TElement* pFirst, TElement* pLast)
    {
        const std::ptrdiff_t nCount = CountOf(pFirst, pLast);
        if (nCount >= 2 && nCount <= kShellSortLimit)
            ShellSort(pFirst, nCount);
    }

    void Push(TElement* pFirst, TElement* pLast)
    {
        bool bStartWorker = false;
        {
            std::unique_lock lock(m_lock);
            if (m_nPending >= kStackSlots) {
                lock.unlock();
                SortPrivately(pFirst, pLast);
                return;
            }
            m_apFirst[m_nPending] = pFirst;
            m_apLast[m_nPending] = pLast;
            ++m_nPending;
            bStartWorker = m_bUseWorker && !m_bWorkerTried && GetStartCount() == 0;
            m_bWorkerTried = m_bWorkerTried || bStartWorker;
        }
        m_cvChanged.notify_all();
        // Only the calling thread ever gets here with a worker to start, so the start count
        // is settled before it next counts itself idle.
        if (bStartWorker)
            Start();
    }

    // Pops the newest range, or counts this participant idle and waits for a range or for
    // every participant to be idle (false: the sort is finished).
    bool TakeWork(TElement*& pFirst, TElement*& pLast)
    {
        std::unique_lock lock(m_lock);
        if (m_nPending > 0) {
            PopLocked(pFirst, pLast);
            return true;
        }
        ++m_nIdle;
        m_cvChanged.notify_all();
        const int nTarget = GetStartCount() > 0 ? 2 : 1;
        while (m_nIdle < nTarget) {
            if (m_nPending > 0) {
                PopLocked(pFirst, pLast);
                --m_nIdle;
                return true;
            }
            m_cvChanged.wait(lock);
        }
        return false;
    }

    void PopLocked(TElement*& pFirst, TElement*& pLast)
    {
        --m_nPending;
        pFirst = m_apFirst[m_nPending];
        pLast = m_apLast[m_nPending];
    }

    // The same quicksort without the shared stack: recursion on the smaller part only.
    void SortPrivately(TElement* pFirst, TElement* pLast)
    {
        while (CountOf(pFirst, pLast) > kShellSortLimit) {
            TElement* pLeftLast = nullptr;
            TElement* pRightFirst = nullptr;
            Partition(pFirst, pLast, pLeftLast, pRightFirst);
            if (CountOf(pFirst, pLeftLast) < CountOf(pRightFirst, pLast)) {
                SortPrivately(pFirst, pLeftLast);
                pFirst = pRightFirst;
            } else {
                SortPrivately(pRightFirst, pLast);
                pLast = pLeftLast;
            }
        }
        ShellSortIfSmall(pFirst, pLast);
    }

    // Median of three, then the split around it: [pFirst, pLeftLast] holds no element above
    // the pivot, [pRightFirst, pLast] none below; pivot-equal elements next to the pivot are
    // in neither. Either part may be empty (last before first).
    void Partition(TElement* pFirst, TElement* pLast, TElement*& pLeftLast, TElement*& pRightFirst)
    {
        TElement* pMid = pFirst + CountOf(pFirst, pLast) / 2;
        if (Compare(pFirst, pMid) > 0)
            std::swap(*pFirst, *pMid);
        if (Compare(pFirst, pLast) > 0)
            std::swap(*pFirst, *pLast);
        if (Compare(pMid, pLast) > 0)
            std::swap(*pMid, *pLast);

        TElement* pLo = pFirst;
        TElement* pHi = pLast;
        for (;;) {
            if (pLo < pMid) {
                do
                    ++pLo;
                while (pLo < pMid && Compare(pLo, pMid) <= 0);
            }
            if (pLo >= pMid) {
                do
                    ++pLo;
                while (pLo <= pLast && Compare(pLo, pMid) <= 0);
            }
            do
                --pHi;
            while (pHi > pMid && Compare(pHi, pMid) > 0);
            if (pHi < pLo)
                break;
            std::swap(*pLo, *pHi);
            if (pMid == pHi)
                pMid = pLo;
        }

        ++pHi;
        if (pMid < pHi) {
            do
                --pHi;
            while (pHi > pMid && Compare(pHi, pMid) == 0);
        }
        if (pMid >= pHi) {
            do
                --pHi;
            while (pHi > pFirst && Compare(pHi, pMid) == 0);
        }
        pLeftLast = pHi;
        pRightFirst = pLo;
    }

    // Gapped insertion sorts, gaps n/2 then x5/11 (2 is followed by 1).
    void ShellSort(TElement* pFirst, std::ptrdiff_t nCount)
    {
        for (std::ptrdiff_t nGap = nCount / 2; nGap > 0; nGap = nGap == 2 ? 1 : nGap * 5 / 11) {
            for (std::ptrdiff_t i = nGap; i < nCount; ++i) {
                TElement held = std::move(pFirst[i]);
                std::ptrdiff_t j = i;
                for (; j >= nGap && Compare(&pFirst[j - nGap], &held) > 0; j -= nGap)
                    pFirst[j] = std::move(pFirst[j - nGap]);
                pFirst[j] = std::move(held);
            }
        }
    }

    std::mutex m_lock;                   // guards the stack, its count, the idle count and m_bWorkerTried
    std::condition_variable m_cvChanged; // a push or a change of the idle count
    IParallelSortComparator<TElement>* m_pComparator = nullptr;
    int m_bUseWorker = 0;
    int m_nIdle = 0;
    bool m_bWorkerTried = false; // a failed start is not retried on every push
    TElement* m_apFirst[kStackSlots] = {};
    TElement* m_apLast[kStackSlots] = {};
    int m_nPending = 0;
};
