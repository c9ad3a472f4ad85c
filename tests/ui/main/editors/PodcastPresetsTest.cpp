// The podcast episode limit presets: the drop-down text and the preset that fits stored limits.

#include "ui/main/editors/PodcastPresets.h"

#include <gtest/gtest.h>

namespace {

// Checks how stored episode limits lead to a row of a preset table, and how the row names are
// joined into drop-down text. N marks a limit that is not set.
constexpr int N = kNoEpisodeLimit;

// The index must be a row of aPresets, since a span does not check it.
CWString NameOf(std::span<const SEpisodeLimitPreset> aPresets, int nIndex)
{
    return aPresets[size_t(nIndex)].pszName;
}

TEST(PodcastPresets, StoredLimitsPickTheClosestLargerPreset)
{
    struct SCase {
        bool bKeep;
        int nEpisodes;
        int nSize;
        int nDays;
        const char16_t* pszPreset;
    };
    // A limit between two presets goes up to the next: 7 episodes give 10, 300 MB give 500 and 45
    // days give 90. 1000 episodes are more than any counted preset holds, which leaves "All
    // Episodes".
    const SCase kCases[] = {
        {false, 20, N, N, u"20 Newest Episodes"},
        {true, 7, N, N, u"10 Newest Episodes"},
        {true, 0, N, N, u"None of the Episodes"},
        {false, N, 300, N, u"Newest 500 MB"},
        {true, N, N, 45, u"90 Days"},
        {false, N, N, N, u"All Episodes"},
        {true, 1000, N, N, u"All Episodes"},
        // A size beyond the limit makes the episodes unlimited too; nothing fits: the first.
        {true, 5, N + 1, N, u"All Episodes"},
    };
    for (const SCase& testCase : kCases) {
        const auto aPresets = testCase.bKeep ? GetEpisodeKeepPresets() : GetEpisodeDownloadPresets();
        EXPECT_EQ(NameOf(aPresets, PickEpisodeKeepPreset(aPresets, testCase.nEpisodes, testCase.nSize, testCase.nDays)),
                  CWString(testCase.pszPreset))
            << testCase.nEpisodes << " " << testCase.nSize << " " << testCase.nDays;
    }
}

TEST(PodcastPresets, NamesJoinInTableOrder)
{
    const CWString strKeep = JoinPresetNames(GetEpisodeKeepPresets());
    EXPECT_TRUE(strKeep.StartsWith(u"All Episodes|None of the Episodes|10 Newest Episodes|", ECase::Sensitive));
    // Seven characters, bar included, so "1 Year" is a whole last entry.
    EXPECT_EQ(strKeep.Right(7), CWString(u"|1 Year"));
    EXPECT_EQ(GetEpisodeDownloadPresets().size(), 23u);
    EXPECT_EQ(GetEpisodeKeepPresets().size(), 17u);
}

} // namespace
