// The programme order and the sorter: running programmes count as starting at the reference
// time, starts within a minute go by channel name, and lists of every size come out sorted.

#include <algorithm>
#include <random>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "media/tv/ProgramOrder.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVTestSupport.h"

namespace {

using ProgramOrderTest = CTVLibraryTest;

// The sorter only ever sees indexes, so the returned order is checked twice: the values it leads
// to must match what std::sort gives, and the indexes themselves must not repeat. Comparing values
// rather than indexes leaves the order of equal entries open.
TEST(ProgramSorterTest, EverySizeSortsAsStdSortWithTheSameComparator)
{
    std::mt19937 random(7);
    for (const int nCount : {0, 1, 2, 16, 17, 100, 1000}) {
        SCOPED_TRACE(nCount);
        std::vector<int> aValues(static_cast<size_t>(nCount));
        // Only 50 different values exist, so the lists of 100 and 1000 must hold duplicates and
        // the comparator returns 0 for some pairs. The fixed seed gives the same lists on each
        // run.
        for (int& n : aValues)
            n = static_cast<int>(random() % 50);
        // The values lie between 0 and 49, so the subtraction cannot overflow and its sign alone
        // gives the order.
        CMediaInfoSorter sorter(
            [&](int a, int b) { return aValues[static_cast<size_t>(a)] - aValues[static_cast<size_t>(b)]; });
        const std::vector<int> aOrder = sorter.Sort(nCount);
        ASSERT_EQ(static_cast<int>(aOrder.size()), nCount);
        std::vector<int> aSorted;
        for (const int n : aOrder)
            aSorted.push_back(aValues[static_cast<size_t>(n)]);
        std::vector<int> aExpected = aValues;
        std::sort(aExpected.begin(), aExpected.end());
        EXPECT_EQ(aSorted, aExpected);
        // Two equal values could hide an index that was returned twice in place of its twin, which
        // the comparison above would miss. Sorting the indexes puts such a pair side by side.
        std::vector<int> aSeen = aOrder;
        std::sort(aSeen.begin(), aSeen.end());
        EXPECT_TRUE(std::adjacent_find(aSeen.begin(), aSeen.end()) == aSeen.end()) << "every entry exactly once";
    }
}

TEST_F(ProgramOrderTest, RunningProgrammesStartAtTheReferenceAndTiesGoByChannelName)
{
    ASSERT_TRUE(AddTVChannel(u"1", u"B Channel", u"Cable"));
    ASSERT_TRUE(AddTVChannel(u"2", u"A Channel", u"Cable"));
    ASSERT_TRUE(AddTVChannel(u"3", u"Z Channel", u"Cable"));
    const int nB = FindTVChannelRecord(u"1", u"Cable")->GetKey();
    const int nA = FindTVChannelRecord(u"2", u"Cable")->GetKey();
    const int nZ = FindTVChannelRecord(u"3", u"Cable")->GetKey();
    struct SProgramme {
        int nChannel;
        CDateTime start;
        int nSeconds;
        const char16_t* szName;
    };
    // Against the reference 20:00, "Z ended" stops at 19:59:30 (19:00 plus 3570 s) and "B ended"
    // at 19:58:30. The starts 20:14:50 and 20:15:10 are 20 seconds apart and so count as a tie.
    const SProgramme kProgrammes[] = {
        {nZ, Local(2026, 12, 17, 20, 14, 50), 1800, u"Z at 20:15"},
        {nA, Local(2026, 12, 17, 20, 15, 10), 1800, u"A at 20:15"},
        {nA, Local(2026, 12, 17, 20, 16, 0), 1800, u"A at 20:16"},
        {nB, Local(2026, 12, 17, 19, 30, 0), 3600, u"B running"},
        {nA, Local(2026, 12, 17, 20, 0, 0), 3600, u"A starting"},
        {nZ, Local(2026, 12, 17, 19, 0, 0), 3570, u"Z ended 30 s ago"},
        {nB, Local(2026, 12, 17, 18, 58, 30), 3600, u"B ended 90 s ago"},
    };
    for (const SProgramme& p : kProgrammes)
        ASSERT_TRUE(AddTVProgram(p.nChannel, p.nSeconds, p.szName, u"", nullptr, p.start));
    // Every programme added above has to come back with these default dates, since the expected
    // order names all seven.
    CMediaInfoArray list;
    (void)GetTVPrograms(nullptr, list, CDateTime(), CDateTime(), false);
    (void)SortByProgramOrder(list, Local(2026, 12, 17, 20, 0));
    std::vector<CWString> aNames;
    for (int i = 0; i < list.GetCount(); ++i)
        aNames.push_back(list.GetFileAt(i)->GetString(u"Name"));
    // The programme that ended 90 seconds ago keeps its early place, while the one that ended 30
    // seconds ago still ties with those running at 20:00, giving A, B, Z by channel. The tie at
    // 20:15 puts A before Z although Z starts earlier.
    const std::vector<CWString> aExpected = {u"B ended 90 s ago", u"A starting", u"B running", u"Z ended 30 s ago",
                                             u"A at 20:15",       u"Z at 20:15", u"A at 20:16"};
    EXPECT_EQ(aNames, aExpected);
}

} // namespace
