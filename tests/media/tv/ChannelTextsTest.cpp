// Texts of the television: digital channel descriptors, channel and programme file names,
// programme start rounding and the time-range relation.

#include "media/tv/ChannelDesc.h"
#include "media/tv/TVRecords.h"
#include "support/HalvoraTest.h"

namespace {

// All times share one date, so the cases differ in the time of day alone.
CDateTime At(int nHour, int nMinute, int nSecond)
{
    CDateTime date;
    (void)date.SetParts(2026, 4, 7, nHour, nMinute, nSecond);
    return date;
}

TEST(ChannelTextsTest, DescriptorsParseAndPrint)
{
    struct SCase {
        const char16_t* szText;
        int nKind; // 1 ATSC, 2 digital, 3 DVB-T
        const char16_t* szExpected;
        const char* szWhy;
    };
    // Unset major and minor numbers print as -1 each, which gives "(-1--1)" with the separating
    // dash. The same text "DTV 7 (7-1)" goes through all three kinds to show where the long form
    // starts. 70000 comes back as 70000 - 65536 = 4464.
    const SCase kCases[] = {
        {u"12", 1, u"DTV 12 (-1--1)", "a bare number is the physical channel"},
        {u"DTV 7 (7-1)", 1, u"DTV 7 (7-1)", "the ATSC form"},
        {u"DTV 7 (-1)", 1, u"DTV 7 (-1--1)", "the dash after the bracket is skipped"},
        {u"DTV 7 (7-1)", 2, u"DTV 7 (7-1)", "type 3 without a frequency prints the ATSC form"},
        {u"DTV 7 (7-1)", 3, u"DTV 7 (7-1)0, 7, 0, 0, 3, 1", "DVB-T always prints the long form"},
        {u"DTV 1025 (8468-4164)506000, 8, 9018, 70000, 4, 0", 2, u"DTV 1025 (8468-4164)506000, 8, 9018, 4464, 4, 0",
         "the long form, with a 16-bit audio PID"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CATSCChannelDesc atsc;
        CDigitalChannelDesc digital;
        CDVBTChannelDesc dvbt;
        // One base reference lets a single call pair test all three classes. The cast gives the
        // arms of the choice a common type.
        CATSCChannelDesc& desc = c.nKind == 1 ? atsc : c.nKind == 2 ? static_cast<CATSCChannelDesc&>(digital) : dvbt;
        desc.SetFromText(c.szText);
        EXPECT_EQ(desc.GetText(), CWString(c.szExpected));
    }
    CDigitalChannelDesc digital;
    digital.SetFromText(u"DTV 7 (7-1)");
    // Parsing left the frequency at 0, which printed the short form in the table above. The other
    // values of the long form are defaults.
    digital.nFrequency = 177500;
    EXPECT_EQ(digital.GetText(), u"DTV 7 (7-1)177500, 7, 0, 0, 3, 1") << "a frequency chooses the long form";
    CTVChannelDesc analog;
    analog.SetFromText(u"5");
    // Neither a zero nor a word replaces the 5 that was read before.
    analog.SetFromText(u"0");
    analog.SetFromText(u"Cable");
    EXPECT_EQ(analog.GetText(), u"5");
    // The bar separates channel and name, and packing must return the same text.
    analog.Unpack(u"9|Halvora Nine");
    EXPECT_EQ(analog.Pack(), u"9|Halvora Nine");
}

TEST(ChannelTextsTest, RecordNamesAndProgrammeStarts)
{
    EXPECT_EQ(GetTVChannelFileName(u"5", u"Cable"), u"TV Channel 5 (Cable).tvlb");
    CDateTime start;
    (void)start.SetParts(2009, 4, 7, 20, 0, 0);
    // The parts of the date are not padded with zeros: 20:00:00 becomes "20:0:0".
    EXPECT_EQ(GetTVProgramFileName(1234, start), u"1234 2009-4-7, 20:0:0.tvgd");
    struct SCase {
        CDateTime date;
        CDateTime expected;
        const char* szWhy;
    };
    // By the 30-second rule 10:59:45 would become 11:00, but minute 59 is excepted and drops its
    // seconds.
    const SCase kCases[] = {
        {At(10, 59, 45), At(10, 59, 0), "the last minute of an hour never rounds up"},
        {At(10, 14, 30), At(10, 15, 0), "30 seconds round up"},
        {At(10, 14, 29), At(10, 14, 0), "29 seconds round down"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The values are in days, so 1e-9 is under a ten-thousandth of a second and a wrong second
        // cannot pass.
        EXPECT_NEAR(RoundProgramStart(c.date).GetValue(), c.expected.GetValue(), 1e-9);
    }
}

TEST(ChannelTextsTest, TimeRangesRelateWithTheirTolerance)
{
    struct SCase {
        CDateTime bs, be;
        int nRelation;
        double dOverlap;
        const char* szWhy;
    };
    // Range A is 20:00 to 21:00, tolerance 60 s.
    const SCase kCases[] = {
        {At(19, 0, 0), At(19, 59, 0), 1, 0, "ends a minute before"},
        {At(21, 1, 0), At(22, 0, 0), 2, 0, "starts a minute after"},
        {At(20, 30, 0), At(21, 30, 0), 4, 1800, "runs past the end"},
        {At(20, 10, 0), At(20, 40, 0), 5, 1800, "lies inside"},
        {At(19, 30, 0), At(20, 5, 0), 3, 300, "began before"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The first two cases lie exactly 60 seconds outside A, so a gap equal to the tolerance
        // already counts as apart. The overlap is not widened by the tolerance: 19:30 to 20:05
        // shares 20:00 to 20:05 with A, which is 300 seconds.
        const STimeRangeRelation relation = CompareTimeRanges(At(20, 0, 0), At(21, 0, 0), c.bs, c.be, 60);
        EXPECT_EQ(relation.nRelation, c.nRelation);
        EXPECT_NEAR(relation.dOverlapSeconds, c.dOverlap, 1e-3);
    }
}

} // namespace
