/*
 * Orders a media list through one precomputed key per entry, with a sorter that never touches the
 * list itself. SortByProgramOrder builds the keys first, indexed by original position, then gives
 * the sorter a callback that compares two such positions. The sorter rearranges a vector of
 * positions, and ReorderEntries applies the result to the list in one step at the end. The keys
 * must keep their original order while the sort runs, since the positions index into them.
 */
#include "media/tv/ProgramOrder.h"

#include <utility>

#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "media/tv/TVRecords.h"
#include "system/modules/IToolsStrings.h"
#include "system/tools/StringHelper.h"

namespace {

// Slightly below 1/1440 of a day: starts at 18:00:00 and 18:00:59 go by channel name, while
// 18:00:00 and 18:01:00 still go by time.
constexpr double kOneMinuteDays = 0.000694444;
constexpr int kShellSortLimit = 16;

int CompareChannelNames(const CWString& strA, const CWString& strB)
{
    if (CStringHelper* pHelper = GetStringHelper())
        return pHelper->Compare(strA.View(), strB.View(), -1, 1);
    return strA.CompareNoCase(strB.View());
}

} // namespace

std::vector<int> CMediaInfoSorter::Sort(int nCount)
{
    std::vector<int> aItems(static_cast<size_t>(nCount > 0 ? nCount : 0));
    for (int i = 0; i < nCount; ++i)
        aItems[static_cast<size_t>(i)] = i;
    if (nCount >= 2)
        SortRange(aItems, 0, nCount - 1);
    return aItems;
}

void CMediaInfoSorter::ShellSort(std::vector<int>& aItems, int nFirst, int nLast)
{
    const int n = nLast - nFirst + 1;
    // A gap of 2 is stepped to 1 by hand because 2 * 5 / 11 is 0 in integers and would skip the
    // last pass over neighbours. For 16 entries the gaps are 8, 3, 1.
    for (int nGap = n / 2; nGap > 0; nGap = nGap == 2 ? 1 : nGap * 5 / 11) {
        for (int i = nFirst + nGap; i <= nLast; ++i) {
            for (int j = i; j - nGap >= nFirst && Compare(aItems, j - nGap, j) > 0; j -= nGap)
                std::swap(aItems[static_cast<size_t>(j - nGap)], aItems[static_cast<size_t>(j)]);
        }
    }
}

void CMediaInfoSorter::SortRange(std::vector<int>& aItems, int nFirstRange, int nLastRange)
{
    std::vector<std::pair<int, int>> aPending;
    aPending.reserve(60);
    aPending.emplace_back(nFirstRange, nLastRange);
    auto swapAt = [&](int a, int b) {
        if (a != b)
            std::swap(aItems[static_cast<size_t>(a)], aItems[static_cast<size_t>(b)]);
    };
    while (!aPending.empty()) {
        auto [nFirst, nLast] = aPending.back();
        aPending.pop_back();
        while (nFirst < nLast) {
            const int n = nLast - nFirst + 1;
            if (n <= kShellSortLimit) {
                ShellSort(aItems, nFirst, nLast);
                break;
            }
            // The three swaps below leave the median at nMid as the pivot. It is compared by
            // position, so nMid must follow it when a swap moves it.
            int nMid = nFirst + n / 2;
            if (Compare(aItems, nFirst, nMid) > 0)
                swapAt(nFirst, nMid);
            if (Compare(aItems, nFirst, nLast) > 0)
                swapAt(nFirst, nLast);
            if (Compare(aItems, nMid, nLast) > 0)
                swapAt(nMid, nLast);
            int nLo = nFirst;
            int nHi = nLast;
            for (;;) {
                if (nMid > nLo) {
                    do
                        ++nLo;
                    while (nLo < nMid && Compare(aItems, nLo, nMid) <= 0);
                }
                if (nMid <= nLo) {
                    do
                        ++nLo;
                    while (nLo <= nLast && Compare(aItems, nLo, nMid) <= 0);
                }
                do
                    --nHi;
                while (nHi > nMid && Compare(aItems, nHi, nMid) > 0);
                if (nHi < nLo)
                    break;
                swapAt(nLo, nHi);
                // nHi can stop on the pivot itself; the swap has then carried it to nLo.
                if (nMid == nHi)
                    nMid = nLo;
            }
            // Walks nHi down over entries equal to the pivot. They are already in place, so the
            // left range leaves them out.
            ++nHi;
            if (nMid < nHi) {
                do
                    --nHi;
                while (nHi > nMid && Compare(aItems, nHi, nMid) == 0);
            }
            if (nMid >= nHi) {
                do
                    --nHi;
                while (nHi > nFirst && Compare(aItems, nHi, nMid) == 0);
            }
            const int nLeft = nHi - nFirst + 1;
            const int nRight = nLast - nLo + 1;
            // The larger part waits on the stack while the smaller one, at most half the range, is
            // split next. That keeps the stack below 32 entries for an int count, within the
            // reserve.
            std::pair<int, int> larger{nFirst, nHi};
            std::pair<int, int> smaller{nLo, nLast};
            if (nRight > nLeft)
                std::swap(larger, smaller);
            if (larger.second - larger.first >= 1)
                aPending.push_back(larger);
            nFirst = smaller.first;
            nLast = smaller.second;
        }
    }
}

SProgramSortKey CTVProgramComparator::MakeKey(const CDateTime& start, const CDateTime& end,
                                              const CWString& strChannelName) const
{
    const double dTolerance = kTVTimeToleranceSeconds / 86400.0;
    const double dReference = m_reference.GetValue();
    // At a reference of 20:00, a programme from 19:30 to 20:30 gets the key 20:00 and so ties with
    // one starting then.
    const bool bRunning = start.GetValue() - dTolerance < dReference && dReference < end.GetValue() + dTolerance;
    return {bRunning ? dReference : start.GetValue(), strChannelName, true};
}

int CTVProgramComparator::Compare(const SProgramSortKey& a, const SProgramSortKey& b) const
{
    // A null entry keeps its default key and compares equal to whatever it meets.
    if (!a.bFound || !b.bFound)
        return 0;
    const double dDelta = a.dEffectiveStart - b.dEffectiveStart;
    if (dDelta < kOneMinuteDays && dDelta > -kOneMinuteDays)
        return CompareChannelNames(a.strChannelName, b.strChannelName);
    return dDelta > 0 ? 1 : -1;
}

int SortByProgramOrder(CMediaInfoArray& list, const CDateTime& reference)
{
    const CTVProgramComparator comparator(reference);
    std::vector<SProgramSortKey> aKeys(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pRecord = list.GetFileAt(i);
        if (!pRecord)
            continue;
        CDateTime start;
        CDateTime end;
        (void)GetTVProgramTimes(pRecord, start, end);
        CMediaFile* pChannel = GetTVProgramChannel(pRecord, list.GetDatabase());
        aKeys[static_cast<size_t>(i)] = comparator.MakeKey(start, end,
                                                           pChannel ? pChannel->GetString(u"Name") : CWString());
    }
    CMediaInfoSorter sorter(
        [&](int a, int b) { return comparator.Compare(aKeys[static_cast<size_t>(a)], aKeys[static_cast<size_t>(b)]); });
    if (list.GetCount() >= 2)
        list.ReorderEntries(sorter.Sort(list.GetCount()));
    return 1;
}
