#pragma once
// SortInSlices: sorts a vector on the usable cores. Slices of the vector are sorted at once,
// one per thread, then merged pairwise, each round's merges again at once. Not stable, like
// std::sort: callers whose order must not depend on the slicing use a strict total order.
// Thread: the comparison is called from several threads at once, on disjoint elements.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "system/threads/SimpleWorker.h"

// Below this many elements per slice a second thread costs more than it saves.
inline constexpr size_t kMinSortSliceSize = 4096;

// At most one slice per usable core unless nMaxSlices (above 0) says fewer or more.
template <typename T, typename TLess>
void SortInSlices(std::vector<T>& a, TLess less, size_t nMaxSlices = 0)
{
    if (nMaxSlices == 0)
        nMaxSlices = size_t(GetUsableCoreCount());
    const size_t nSlices = std::clamp<size_t>(a.size() / kMinSortSliceSize, 1, nMaxSlices);
    if (nSlices == 1) {
        std::sort(a.begin(), a.end(), less);
        return;
    }
    std::vector<size_t> anBounds(nSlices + 1);
    for (size_t i = 0; i <= nSlices; ++i)
        anBounds[i] = a.size() * i / nSlices;
    CSimpleWorker(int(nSlices))
        .Run([&](int n) { std::sort(a.begin() + anBounds[size_t(n)], a.begin() + anBounds[size_t(n) + 1], less); },
             int(nSlices) - 1);
    std::vector<T> aMerged(a.size());
    while (anBounds.size() > 2) {
        const size_t nRuns = anBounds.size() - 1;
        // A run without a partner is carried over as it is.
        CSimpleWorker(int((nRuns + 1) / 2))
            .Run(
                [&](int n) {
                    const size_t nFirst = size_t(n) * 2;
                    const auto itBegin = a.begin() + anBounds[nFirst];
                    const auto itMiddle = a.begin() + anBounds[nFirst + 1];
                    const auto itEnd = nFirst + 2 < anBounds.size() ? a.begin() + anBounds[nFirst + 2] : itMiddle;
                    std::merge(std::make_move_iterator(itBegin), std::make_move_iterator(itMiddle),
                               std::make_move_iterator(itMiddle), std::make_move_iterator(itEnd),
                               aMerged.begin() + anBounds[nFirst], less);
                },
                int((nRuns + 1) / 2) - 1);
        a.swap(aMerged);
        std::vector<size_t> anMerged;
        for (size_t i = 0; i < anBounds.size(); i += 2)
            anMerged.push_back(anBounds[i]);
        if (anMerged.back() != anBounds.back())
            anMerged.push_back(anBounds.back());
        anBounds.swap(anMerged);
    }
}
