#include "system/threads/SliceSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Odd slice counts leave a run without a partner in some merge rounds; sizes that do not
// divide evenly give slices of different lengths.
TEST(SliceSortTest, SortsLikeStdSortForEverySliceCount)
{
    std::mt19937 random(7);
    for (const size_t nSize : {size_t(0), size_t(1), size_t(100), kMinSortSliceSize * 5 + 3}) {
        std::vector<std::string> aTexts(nSize);
        for (std::string& str : aTexts)
            str = std::to_string(random() % 1000); // many equal values
        std::vector<std::string> aExpected = aTexts;
        std::sort(aExpected.begin(), aExpected.end());
        for (const size_t nSlices : {1, 2, 3, 5}) {
            SCOPED_TRACE(testing::Message() << nSize << " texts in up to " << nSlices << " slices");
            std::vector<std::string> aSorted = aTexts;
            SortInSlices(aSorted, std::less<>(), nSlices);
            EXPECT_EQ(aSorted, aExpected);
        }
    }
}

} // namespace
