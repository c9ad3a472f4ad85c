/*
 * Runs CParallelSorter on generated integer arrays and compares the outcome with std::sort, then
 * checks properties a sorted result alone doesn't show: whether the second thread starts, how many
 * comparisons equal keys cost, whether Sort returns only once that thread is done, and whether
 * move-only elements survive. MakeInput builds the data and SortInts drives the sorter for most
 * tests, in the order comparator, worker switch, Sort, Stop, start count. The counting comparator
 * records which thread each call came from, so the tests can tell the caller's work from the
 * worker's.
 */
#include "library/search/ParallelSorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class EPattern { Random, AllEqual, Sorted, Reversed, FewValues };

// ExpectSortsLikeStdSort walks this list, so a new enumerator is exercised there only once it is
// added here too.
const EPattern kPatterns[] = {EPattern::Random, EPattern::AllEqual, EPattern::Sorted, EPattern::Reversed,
                              EPattern::FewValues};

const char* PatternName(EPattern ePattern)
{
    switch (ePattern) {
    case EPattern::Random:
        return "random";
    case EPattern::AllEqual:
        return "all equal";
    case EPattern::Sorted:
        return "sorted";
    case EPattern::Reversed:
        return "reversed";
    case EPattern::FewValues:
        return "few values";
    }
    return "?";
}

std::vector<int> MakeInput(EPattern ePattern, int nCount)
{
    // The seed depends on the count alone, so a pattern and size give the same input on every run.
    // The product is unsigned and may wrap, as it does for 1000000 elements.
    std::mt19937 random(static_cast<unsigned>(nCount) * 7919u + 1u);
    std::vector<int> a(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        switch (ePattern) {
        case EPattern::Random:
            // The generator yields 32 unsigned bits, so about half of the converted values are
            // negative.
            a[size_t(i)] = static_cast<int>(random());
            break;
        case EPattern::AllEqual:
            a[size_t(i)] = 42;
            break;
        case EPattern::Sorted:
            a[size_t(i)] = i;
            break;
        case EPattern::Reversed:
            a[size_t(i)] = nCount - i;
            break;
        case EPattern::FewValues:
            a[size_t(i)] = static_cast<int>(random() % 3);
            break;
        }
    }
    return a;
}

// Counts its calls; optionally slow, by a busy wait, on the thread that made it and on others.
class CIntComparator : public IParallelSortComparator<int> {
public:
    CIntComparator() = default;
    CIntComparator(std::chrono::microseconds delayOnCaller, std::chrono::microseconds delayOffCaller)
        : m_delayOnCaller(delayOnCaller), m_delayOffCaller(delayOffCaller)
    {
    }

    // May run on two threads at once, hence the atomic counters. The delay is served before the
    // values are compared.
    int Compare(const int* pA, const int* pB) override
    {
        ++m_nCalls;
        const bool bOnCaller = std::this_thread::get_id() == m_callerId;
        if (!bOnCaller)
            ++m_nOtherThreadCalls;
        Spin(bOnCaller ? m_delayOnCaller : m_delayOffCaller);
        // Subtracting two truth values gives -1, 0 or 1: for 3 and 5 it is 0 - 1 = -1. Computing
        // *pA - *pB instead could overflow, since random inputs span the whole int range.
        return (*pA > *pB) - (*pA < *pB);
    }

    std::atomic<long> m_nCalls{0};
    std::atomic<long> m_nOtherThreadCalls{0};

private:
    static void Spin(std::chrono::microseconds delay)
    {
        if (delay.count() <= 0)
            return;
        // A sleep could last far longer than the few microseconds asked for and blur the ratio
        // between the two threads' speeds.
        const auto end = std::chrono::steady_clock::now() + delay;
        while (std::chrono::steady_clock::now() < end) {
        }
    }

    // Taken while the object is constructed, so the comparator must be made on the thread that
    // calls Sort, or the caller's own comparisons count as another thread's.
    const std::thread::id m_callerId = std::this_thread::get_id();
    const std::chrono::microseconds m_delayOnCaller{0};
    const std::chrono::microseconds m_delayOffCaller{0};
};

// Cheap enough for a million elements under ThreadSanitizer.
class CPlainIntComparator : public IParallelSortComparator<int> {
public:
    int Compare(const int* pA, const int* pB) override { return (*pA > *pB) - (*pA < *pB); }
};

// The callers' way: nothing to do below two elements, then stop the worker.
void SortInts(std::vector<int>& a, IParallelSortComparator<int>& comparator, bool bUseWorker,
              int* pnStartCount = nullptr)
{
    CParallelSorter<int> sorter;
    sorter.SetComparator(&comparator);
    sorter.SetUseWorker(bUseWorker);
    // Sort takes pointers to the first and the last element, not one past the end. front() and
    // back() are undefined on an empty vector, so the size is tested first.
    if (a.size() >= 2)
        sorter.Sort(&a.front(), &a.back());
    sorter.Stop();
    if (pnStartCount)
        *pnStartCount = sorter.GetStartCount();
}

// Equal ints can't be told apart, so this checks the order of values but not whether equal
// elements keep their places.
void ExpectSortsLikeStdSort(const std::vector<int>& aSizes, bool bUseWorker)
{
    for (EPattern ePattern : kPatterns) {
        for (int nCount : aSizes) {
            SCOPED_TRACE(std::string(PatternName(ePattern)) + ", " + std::to_string(nCount) + " elements");
            std::vector<int> a = MakeInput(ePattern, nCount);
            std::vector<int> aExpected = a;
            std::sort(aExpected.begin(), aExpected.end());
            CPlainIntComparator comparator;
            SortInts(a, comparator, bUseWorker);
            EXPECT_EQ(aExpected, a);
        }
    }
}

std::vector<int> SmallAndMediumSizes()
{
    std::vector<int> aSizes;
    // Sizes 0 to 17 are all tried, which covers the empty and single-element cases and both sides
    // of 16, the size WorkerNeverStartsWhenNothingIsPushed expects to finish without a push.
    for (int n = 0; n <= 17; ++n)
        aSizes.push_back(n);
    for (int n : {18, 33, 100, 1000, 10007})
        aSizes.push_back(n);
    return aSizes;
}

} // namespace

TEST(ParallelSorterTest, SortsLikeStdSortSingleThreaded)
{
    ExpectSortsLikeStdSort(SmallAndMediumSizes(), false);
}

TEST(ParallelSorterTest, SortsLikeStdSortWithWorkerThread)
{
    std::vector<int> aSizes = SmallAndMediumSizes();
    aSizes.push_back(1000000);
    ExpectSortsLikeStdSort(aSizes, true);
}

TEST(ParallelSorterTest, WorkerNeverStartsWhenNothingIsPushed)
{
    struct SCase {
        EPattern ePattern;
        int nCount;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {EPattern::Random, 16, "a Shell-sorted range pushes nothing"},
        {EPattern::Reversed, 2, "two elements"},
        {EPattern::AllEqual, 100000, "one partition leaves both parts empty or single"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        std::vector<int> a = MakeInput(c.ePattern, c.nCount);
        CIntComparator comparator;
        // Starts at -1 so that a count that was never written can't pass for the expected 0.
        int nStartCount = -1;
        SortInts(a, comparator, true, &nStartCount);
        EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
        EXPECT_EQ(0, nStartCount);
        EXPECT_EQ(0, comparator.m_nOtherThreadCalls.load());
    }
}

TEST(ParallelSorterTest, EqualKeysFinishInLinearComparisons)
{
    // Without skipping the pivot's equals, each split would peel off one element: n^2 / 2.
    for (EPattern ePattern : {EPattern::AllEqual, EPattern::FewValues}) {
        SCOPED_TRACE(PatternName(ePattern));
        std::vector<int> a = MakeInput(ePattern, 100000);
        CIntComparator comparator;
        SortInts(a, comparator, false);
        EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
        // The limit is 1,000,000 calls, against about 5,000,000,000 for the quadratic case and
        // about 1,700,000 for n log2 n.
        EXPECT_LT(comparator.m_nCalls.load(), 10L * 100000);
    }
}

TEST(ParallelSorterTest, CallerWaitsForTheWorkerThreadsLastRange)
{
    // The worker compares ten times slower than the caller, so it is still busy when the caller
    // runs out of ranges: a caller that returned early would find parts unsorted or see the
    // worker still comparing after the return.
    std::vector<int> a = MakeInput(EPattern::Random, 2000);
    CIntComparator comparator(std::chrono::microseconds(1), std::chrono::microseconds(10));
    CParallelSorter<int> sorter;
    sorter.SetComparator(&comparator);
    sorter.SetUseWorker(true);
    sorter.Sort(&a.front(), &a.back());
    // Read before anything else after Sort, so a comparison the worker makes later raises the
    // counter and breaks the equality at the end.
    const long nWorkerCallsAtReturn = comparator.m_nOtherThreadCalls.load();
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    sorter.Stop();
    EXPECT_EQ(1, sorter.GetStartCount());
    // Without this the equality below would also hold, as 0 == 0, if the worker had done nothing.
    EXPECT_GT(nWorkerCallsAtReturn, 0);
    EXPECT_EQ(nWorkerCallsAtReturn, comparator.m_nOtherThreadCalls.load());
}

TEST(ParallelSorterTest, MovesOwningElementsWithoutLosingAny)
{
    // Elements that can only be moved, as the Shell sort holds one aside.
    class CComparator : public IParallelSortComparator<std::unique_ptr<std::string>> {
    public:
        // Dereferences both pointers, so an element whose string is currently moved out must not
        // be passed in. Only the sign of the result has meaning.
        int Compare(const std::unique_ptr<std::string>* pA, const std::unique_ptr<std::string>* pB) override
        {
            return (*pA)->compare(**pB);
        }
    };
    for (int nCount : {5, 16, 17, 5000}) {
        SCOPED_TRACE(nCount);
        std::vector<int> aKeys = MakeInput(EPattern::FewValues, nCount);
        std::vector<std::unique_ptr<std::string>> a;
        std::vector<std::string> aExpected;
        for (int i = 0; i < nCount; ++i) {
            // The index makes each string unique despite just three keys, such as "2/7" for key 2
            // at index 7, so a lost or doubled element shows up in the comparison.
            a.push_back(std::make_unique<std::string>(std::to_string(aKeys[size_t(i)]) + "/" + std::to_string(i)));
            aExpected.push_back(*a.back());
        }
        std::sort(aExpected.begin(), aExpected.end());
        CComparator comparator;
        CParallelSorter<std::unique_ptr<std::string>> sorter;
        sorter.SetComparator(&comparator);
        sorter.Sort(&a.front(), &a.back());
        std::vector<std::string> aSorted;
        // A null pointer becomes a visible "<lost>" entry, so the test fails with a readable
        // difference instead of dereferencing null.
        for (const auto& p : a)
            aSorted.push_back(p ? *p : std::string("<lost>"));
        EXPECT_EQ(aExpected, aSorted);
    }
}
