/*
 * Holds two fixed tables of episode limits and the helpers that turn a table into list text and
 * pick the row for stored limits. Row position ties them together: the names are joined in table
 * order and the picked index counts the same rows, so list and selection agree only when both come
 * from the same table. Nothing here changes at run time.
 */
#include "ui/main/editors/PodcastPresets.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int N = kNoEpisodeLimit;

constexpr SEpisodeLimitPreset kDownloadPresets[] = {
    {N, N, N, u"All Episodes"},
    {1, N, N, u"Newest Episode"},
    {2, N, N, u"2 Newest Episodes"},
    {5, N, N, u"5 Newest Episodes"},
    {10, N, N, u"10 Newest Episodes"},
    {20, N, N, u"20 Newest Episodes"},
    {30, N, N, u"30 Newest Episodes"},
    {50, N, N, u"50 Newest Episodes"},
    {100, N, N, u"100 Newest Episodes"},
    {N, 20, N, u"Newest 20 MB"},
    {N, 50, N, u"Newest 50 MB"},
    {N, 100, N, u"Newest 100 MB"},
    {N, 200, N, u"Newest 200 MB"},
    {N, 500, N, u"Newest 500 MB"},
    {N, 1000, N, u"Newest 1 GB"},
    {N, 2000, N, u"Newest 2 GB"},
    {N, 5000, N, u"Newest 5 GB"},
    {N, 10000, N, u"Newest 10 GB"},
    {N, N, 3, u"3 Days"},
    {N, N, 10, u"10 Days"},
    {N, N, 30, u"30 Days"},
    {N, N, 90, u"90 Days"},
    {N, N, 366, u"1 Year"},
};

// A limit of 0 is a real limit here and not the same as N. Stored limits of 0, N, N pick row 1,
// whose sum is smaller than that of any other row that fits.
constexpr SEpisodeLimitPreset kKeepPresets[] = {
    {N, N, N, u"All Episodes"},
    {0, N, N, u"None of the Episodes"},
    {10, N, N, u"10 Newest Episodes"},
    {20, N, N, u"20 Newest Episodes"},
    {50, N, N, u"50 Newest Episodes"},
    {100, N, N, u"100 Newest Episodes"},
    {N, 100, N, u"Newest 100 MB"},
    {N, 200, N, u"Newest 200 MB"},
    {N, 500, N, u"Newest 500 MB"},
    {N, 1000, N, u"Newest 1 GB"},
    {N, 2000, N, u"Newest 2 GB"},
    {N, 5000, N, u"Newest 5 GB"},
    {N, 10000, N, u"Newest 10 GB"},
    {N, N, 10, u"10 Days"},
    {N, N, 30, u"30 Days"},
    {N, N, 90, u"90 Days"},
    {N, N, 366, u"1 Year"},
};

} // namespace

std::span<const SEpisodeLimitPreset> GetEpisodeDownloadPresets()
{
    return kDownloadPresets;
}

std::span<const SEpisodeLimitPreset> GetEpisodeKeepPresets()
{
    return kKeepPresets;
}

CWString JoinPresetNames(std::span<const SEpisodeLimitPreset> aPresets)
{
    CWString strNames;
    for (const SEpisodeLimitPreset& preset : aPresets) {
        // The separator goes in front of each name but the first, so the text has no trailing "|",
        // which a list would show as an empty entry.
        if (strNames.IsNotEmpty())
            strNames += u'|';
        strNames += preset.pszName;
    }
    return strNames;
}

int PickEpisodeKeepPreset(std::span<const SEpisodeLimitPreset> aPresets, int nEpisodes, int nSizeMB, int nDays)
{
    const int nWantedEpisodes = nEpisodes <= kNoEpisodeLimit && nSizeMB <= kNoEpisodeLimit ? nEpisodes
                                                                                           : kNoEpisodeLimit;
    // A larger number of days is lowered to kNoEpisodeLimit; without this no row could be large
    // enough and the search would end at row 0.
    const int nWantedDays = std::min(nDays, kNoEpisodeLimit);
    int nBest = -1;
    int64_t nBestSum = 0;
    for (size_t i = 0; i < aPresets.size(); ++i) {
        const SEpisodeLimitPreset& preset = aPresets[i];
        if (preset.nEpisodes < nWantedEpisodes || preset.nSizeMB < nSizeMB || preset.nDays < nWantedDays)
            continue;
        // For 15 episodes with N for size and days, the keep rows of 20, 50 and 100 episodes and
        // the unlimited row all fit; 20 has the smallest sum, so index 3 is returned. The 64-bit
        // sum cannot overflow, whatever three ints a row holds.
        const int64_t nSum = int64_t(preset.nEpisodes) + preset.nSizeMB + preset.nDays;
        if (nBest < 0 || nSum < nBestSum) {
            nBest = int(i);
            nBestSum = nSum;
        }
    }
    // Row 0 sets no limit in either table, so limits that fit no row show as "All Episodes" rather
    // than as a tighter limit.
    return std::max(nBest, 0);
}
