// What the scans read from a broadcast: the PAT's services with the SDT's names and the EIT's
// events, each once however often the stream repeats them, and nothing from a section whose
// CRC or lengths do not hold.

#include <gtest/gtest.h>

#include "media/tv/TransportStreamInfo.h"
#include "TransportStreamBuilder.h"

namespace {

using namespace ts_test;

TEST(TransportStreamInfoTest, TheSectionCrcIsMpeg2s)
{
    EXPECT_EQ(GetSectionCrc("123456789"), 0x0376E6E7u);
}

TEST(TransportStreamInfoTest, ServicesTakeTheirNamesFromTheSdtAndEventsAreReadOnceEach)
{
    // 2026-12-17 20:00 UTC, 90 minutes; 21:30, 30 minutes.
    const std::vector<SEvent> aEvents = {{1797537600, 5400, "Evening Film", "A film."},
                                         {1797543000, 1800, "Late News", ""}};
    const std::string strEit = Eit(1, 5, 8468, aEvents);
    const std::string strStream = std::string(7, 'x') + Pat(5, {1, 2}) + Sdt(5, 8468, {{1, "Halvora One"}}) + strEit +
                                  Pat(5, {1, 2}) + strEit;
    const STSInfo info = ParseTransportStream(strStream);

    ASSERT_EQ(info.aServices.size(), 2u);
    EXPECT_EQ(info.aServices[0].nServiceId, 1);
    EXPECT_EQ(info.aServices[0].nTransportStreamId, 5);
    EXPECT_EQ(info.aServices[0].nOriginalNetworkId, 8468);
    EXPECT_EQ(info.aServices[0].strName, u"Halvora One");
    EXPECT_EQ(info.aServices[1].nServiceId, 2);
    EXPECT_TRUE(info.aServices[1].strName.IsEmpty()) << "the SDT names only the first";
    ASSERT_EQ(info.aEvents.size(), 2u) << "the repeated EIT adds nothing";
    EXPECT_EQ(info.aEvents[0].nServiceId, 1);
    EXPECT_EQ(info.aEvents[0].nStart, 1797537600);
    EXPECT_EQ(info.aEvents[0].nDuration, 5400);
    EXPECT_EQ(info.aEvents[0].strTitle, u"Evening Film");
    EXPECT_EQ(info.aEvents[0].strDescription, u"A film.");
    EXPECT_EQ(info.aEvents[1].strTitle, u"Late News");
}

TEST(TransportStreamInfoTest, DamagedSectionsAddNothing)
{
    std::string strBadCrc = Sdt(5, 8468, {{1, "Halvora One"}});
    strBadCrc[26] ^= 0x20; // the name's first letter
    // The service descriptor claims more name than it holds.
    const std::string strBody = Word(8468) + "\xFF" + Word(1) + "\xFC" + Word(0xF008) + "\x48\x06\x01" +
                                std::string(1, '\0') + "\x7FOne";
    const std::string strLong = Packets(0x11, Section(0x42, 5, strBody));
    // A section that runs past the end of the stream.
    const std::string strCut = Eit(1, 5, 8468, {{1797537600, 5400, "Film", ""}}).substr(0, 20);

    const STSInfo info = ParseTransportStream(Pat(5, {1}) + strBadCrc + strLong + strCut);
    ASSERT_EQ(info.aServices.size(), 1u);
    EXPECT_TRUE(info.aServices[0].strName.IsEmpty());
    EXPECT_EQ(info.aServices[0].nOriginalNetworkId, 0);
    EXPECT_TRUE(info.aEvents.empty());
    EXPECT_TRUE(ParseTransportStream("").aServices.empty());
}

} // namespace
