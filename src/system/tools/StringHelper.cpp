/*
 * Spreads large string jobs over several threads by cutting them into contiguous slices. Sorting
 * works on a copy, sorts its slices side by side and merges them on the calling thread. Key making
 * writes each key to its text's own slot, so the slices share only a failure flag.
 */
#include "system/tools/StringHelper.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/CoreHooks.h"
#include "system/threads/SimpleWorker.h"
#include "system/tools/ToolsModule.h"

namespace {

// Below this size threads cost more than they save.
constexpr size_t kMinSliceSize = 2048;
// A collation key costs about as much as a comparison, so slices of keys can be smaller.
constexpr size_t kMinKeySliceSize = 1024;

} // namespace

CStringHelper* GetStringHelper()
{
    IToolsModule* pModule = CToolsModule::Get();
    return pModule ? pModule->GetStringHelper() : nullptr;
}

void SortStringArrayParallel(CWStringArray& array, int nValueKind, int nOption)
{
    const auto pfnCompare = GetCoreHooks().pfnCompareTyped;
    const auto fnLess = [&](const CWString& a, const CWString& b) { return pfnCompare(a, b, nValueKind, nOption) < 0; };
    const size_t nCount = static_cast<size_t>(array.GetSize());
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // thread.
    const size_t nThreads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    // With 8 threads, 5000 strings give 5000 / 2048 = 2 slices with bounds 0, 2500 and 5000. Below
    // 4096 strings there is one slice and no worker is started.
    const size_t nSlices = std::min(nThreads, std::max<size_t>(1, nCount / kMinSliceSize));
    std::vector<CWString> a(array.begin(), array.end());
    std::vector<size_t> aBounds;
    for (size_t i = 0; i <= nSlices; ++i)
        aBounds.push_back(nCount * i / nSlices);
    std::vector<std::thread> aWorkers;
    // The index is captured by value because the loop goes on changing it. The bounds are complete
    // before the first worker starts, and the workers' ranges do not overlap.
    for (size_t i = 0; i + 1 < nSlices; ++i)
        aWorkers.emplace_back([&, i] { std::stable_sort(a.begin() + aBounds[i], a.begin() + aBounds[i + 1], fnLess); });
    std::stable_sort(a.begin() + aBounds[nSlices - 1], a.end(), fnLess);
    // Merging reads across slice borders, so every worker must have finished first.
    for (auto& worker : aWorkers)
        worker.join();
    // Merging left slice first keeps equal elements in their original order.
    for (size_t i = 1; i < nSlices; ++i)
        std::inplace_merge(a.begin(), a.begin() + aBounds[i], a.begin() + aBounds[i + 1], fnLess);
    std::move(a.begin(), a.end(), array.begin());
}

bool MakeSortKeys(const CStringHelper& strings, std::span<const std::u16string_view> aTexts, int nValueKind,
                  int nDirection, int nOption, std::vector<std::string>& aKeys)
{
    aKeys.resize(aTexts.size());
    // An empty input still makes one slice, whose loop does nothing, and the result is true.
    const size_t nSlices = std::clamp<size_t>(aTexts.size() / kMinKeySliceSize, 1, size_t(GetUsableCoreCount()));
    std::atomic<bool> bKeyed{true};
    CSimpleWorker(int(nSlices))
        .Run(
            [&](int nSlice) {
                // A slice ends where the same formula starts the next one, so none is skipped or
                // done twice: 3000 texts in 2 slices give 0 to 1500 and 1500 to 3000.
                const size_t nEnd = aTexts.size() * size_t(nSlice + 1) / nSlices;
                for (size_t i = aTexts.size() * size_t(nSlice) / nSlices; i < nEnd; ++i) {
                    if (!strings.GetSortKey(aKeys[i], aTexts[i], nValueKind, nDirection, nOption)) {
                        // A failure ends only its own slice; the others may go on, so aKeys can be
                        // left partly filled.
                        bKeyed = false;
                        return;
                    }
                }
            },
            int(nSlices) - 1);
    return bKeyed;
}
