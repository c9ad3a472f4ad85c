// Internet TV stations read from a loopback server and from a folder: the guide's channels and
// shows, the clip maps a station may send us to (its own host, its own folder) and those it may
// not, the server's clock, and an error page that makes no guide.

#include "media/tv/TVStation.h"

#include <filesystem>
#include <fstream>

#include "media/tv/TVTestSupport.h"
#include "support/HttpTestServer.h"
#include "system/files/FileName.h"

namespace {

// Three channels, each for a different case: the first has the station's host, a backslash path
// and an unknown property, the second repeats the name News on another host, and the third has no
// number, host or path.
const char kStationGuide[] =
    "<?xml version=\"1.0\"?><EPG Version=\"3\">"
    "<Channel><V Name=\"Name\">News</V><V Name=\"Channel\">4</V><V Name=\"ChannelHostURL\">%HOST%</V>"
    "<V Name=\"ChannelLocalPath\">news\\</V><V Name=\"Unknown\">x</V>"
    "<Shows><Show><V Name=\"Title\">Morning</V><V Name=\"ProgramID\">57</V>"
    "<V Name=\"StopTime\"> 12:00 AM</V><V Name=\"StartTime\">2026-03-01 08:00</V>"
    "<V Name=\"Description\">One<br>Two</V></Show>"
    "<Show><V Name=\"Title\">Noon</V><V Name=\"ProgramID\">12</V></Show></Shows></Channel>"
    "<Channel><V Name=\"Name\">News</V><V Name=\"Channel\">5</V>"
    "<V Name=\"ChannelHostURL\">http://elsewhere.invalid/</V><V Name=\"ChannelLocalPath\">news/</V></Channel>"
    "<Channel><V Name=\"Name\">Films</V></Channel></EPG>";

// Both the HTTP and the folder test use this map. The StopTime of -1 is read as an open end, not
// as a time.
const char kStationClipMap[] = "<ECM Version=\"1\"><Clips><Clip><StartTime>2026-03-01 08:00</StartTime>"
                               "<StopTime>-1</StopTime><Filename>morning.mp4</Filename></Clip></Clips></ECM>";

// Fills in the first placeholder only; 6 is the length of %HOST%. Text without one comes back
// unchanged.
std::string StationWithHost(std::string strText, const std::string& strHost)
{
    const size_t nAt = strText.find("%HOST%");
    return nAt == std::string::npos ? strText : strText.replace(nAt, 6, strHost);
}

class TVStationTest : public CTVLibraryTest {};

TEST_F(TVStationTest, AStationsGuideAndClipMapsComeFromItsOwnHost)
{
    CHttpTestServer server;
    // Berlin is still on winter time on this date, so the zone adds one hour. The clock has to be
    // set before LoadEPG(), whose result the offset check reads.
    SetLocalNow(2026, 3, 2, 12, 0);
    server.SetAnswer("/station/EPG.xml", StationWithHost(kStationGuide, server.Url("/")),
                     "Date: Sun, 01 Mar 2026 11:00:00 GMT\r\n");
    // This sits at the server's root and not below /station, because the first channel's own host
    // is the root URL and its path is "news\".
    server.SetAnswer("/news/ClipMap.xml", kStationClipMap);

    // The URL has no trailing slash; the station adds it, which is what makes the guide's address
    // /station/EPG.xml.
    CTVStation station(CWString::FromUtf8(server.Url("/station")));
    EXPECT_EQ(station.GetBaseLocation(), CWString::FromUtf8(server.Url("/station/")));
    // Returns 1 for a loaded guide. The clip maps checked further down come with this call, as
    // nothing else asks for them.
    ASSERT_EQ(station.LoadEPG(), 1);
    EXPECT_EQ(station.GetEPG().m_nVersion, 3);
    ASSERT_EQ(station.GetEPG().m_aChannels.size(), 3u);
    // Berlin is an hour ahead: local noon is 11:00 UTC, a day after the server's clock.
    EXPECT_NEAR(station.GetClockOffset(), 1.0, 1e-6);

    CTVStationChannel* pNews = station.FindChannel(u"News");
    ASSERT_EQ(pNews, station.GetEPG().m_aChannels[0].get()) << "the first of two of that name";
    EXPECT_EQ(pNews->m_nChannel, 4);
    EXPECT_EQ(station.GetEPG().m_aChannels[2]->m_nChannel, -1);
    ASSERT_TRUE(pNews->m_spShows);
    // The guide's IDs are 57 and 12, so the expected counter is not simply one past the highest ID
    // read.
    EXPECT_EQ(pNews->m_spShows->m_nNextProgramID, 101);
    const CTVStationShow& morning = *pNews->m_spShows->m_aShows[0];
    EXPECT_EQ(morning.m_strTitle, u"Morning");
    // The unclosed br tag in the guide does not stop the parse; it turns into a single space.
    EXPECT_EQ(morning.m_strDescription, u"One Two");
    // StopTime stands before StartTime in the guide, so there is no date to join it to, and the
    // value is half a day on day zero. Swapping the two in the guide would break this expectation.
    EXPECT_EQ(morning.m_stopTime.GetValue(), 0.5) << "noon of the start read so far (none yet)";
    EXPECT_EQ(morning.m_startTime.GetValue(), CTVLibraryTest::Local(2026, 3, 1, 8, 0).GetValue());

    ASSERT_TRUE(pNews->m_spClipMap) << "from the station's host, with \"/\" for the guide's \"\\\"";
    ASSERT_EQ(pNews->m_spClipMap->m_aClips.size(), 1u);
    EXPECT_EQ(pNews->m_spClipMap->m_aClips[0]->m_bOpenEnd, 1);
    EXPECT_EQ(pNews->m_spClipMap->m_aClips[0]->m_strFilename, u"morning.mp4");
    EXPECT_FALSE(station.GetEPG().m_aChannels[1]->m_spClipMap) << "another host is not asked";
    // The empty location shows that the channel is refused by its address, not by a failed
    // request, so the test needs no outside network.
    EXPECT_TRUE(station.GetEPG().m_aChannels[1]->GetClipMapLocation(0).IsEmpty());
    EXPECT_FALSE(station.GetEPG().m_aChannels[2]->m_spClipMap) << "no local path";

    const auto aEntries = MakeTVStationShowEntries(station, u"News");
    ASSERT_EQ(aEntries.size(), 2u);
    // Stays empty if no Filename entry is found, and the checks below then fail. The packed name
    // carries the show's path together with its named items.
    CFileName file;
    for (const auto& [strName, strValue] : aEntries[0])
        if (strName == u"Filename")
            file.ParsePackedName(strValue);
    EXPECT_EQ(file.GetPath(), u"Morning.vxtv");
    EXPECT_EQ(file.GetItem(u"ProgramID"), u"57");
    EXPECT_EQ(file.GetItem(u"ChannelID"), u"4");
    EXPECT_EQ(file.GetItem(u"EPGLocation"), station.GetBaseLocation());
    EXPECT_TRUE(MakeTVStationShowEntries(station, u"Films").empty());
}

TEST_F(TVStationTest, AnErrorPageMakesNoGuideAndKeepsTheOldOne)
{
    CHttpTestServer server;
    server.SetAnswer("/a/EPG.xml", "<?xml version=\"1.0\"?><EPG Version=\"1\"><Channel><V Name=\"Name\">Kept</V>"
                                   "</Channel></EPG>");
    CTVStation station(CWString::FromUtf8(server.Url("/a/")));
    ASSERT_EQ(station.LoadEPG(), 1);
    EXPECT_EQ(station.GetClockOffset(), 0.0) << "no Date header";
    // Past the first 1,024 bytes the guide would parse; cut there it does not.
    server.SetAnswer("/a/EPG.xml", "<!--" + std::string(1500, '-') +
                                       "><EPG Version=\"1\"><Channel><V Name=\"Name\">"
                                       "New</V></Channel></EPG>");
    // The comment's opening and 1,500 dashes put the guide at offset 1,505, so the first 1,024
    // bytes end inside the comment. A failed load returns 0 and leaves the channels of the earlier
    // load in place.
    EXPECT_EQ(station.LoadEPG(), 0);
    EXPECT_NE(station.FindChannel(u"Kept"), nullptr);
    EXPECT_EQ(station.FindChannel(u"New"), nullptr);
}

TEST_F(TVStationTest, AStationInAFolderReadsClipMapsOnlyInsideIt)
{
    const std::filesystem::path folder = HomePath() / "station";
    std::filesystem::create_directories(folder / "news");
    std::filesystem::create_directories(HomePath() / "outside");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // station reads it.
    std::ofstream(folder / "news" / "ClipMap.xml") << kStationClipMap;
    // A valid map really exists here, so when the channel Out gets none, a missing file cannot be
    // the reason.
    std::ofstream(HomePath() / "outside" / "ClipMap.xml") << kStationClipMap;
    const std::string strFolder = folder.string();
    std::ofstream(folder / "EPG.xml")
        << "<EPG Version=\"1\"><Channel><V Name=\"Name\">In</V><V Name=\"ChannelLocalPath\">" << strFolder
        << "/news/</V></Channel><Channel><V Name=\"Name\">Out</V><V Name=\"ChannelLocalPath\">" << strFolder
        << "/../outside/</V></Channel></EPG>";
    CTVStation station(CWString::FromUtf8(strFolder));
    ASSERT_EQ(station.LoadEPG(), 1);
    ASSERT_NE(station.FindChannel(u"In"), nullptr);
    EXPECT_TRUE(station.FindChannel(u"In")->m_spClipMap);
    ASSERT_NE(station.FindChannel(u"Out"), nullptr);
    // The path begins with the station's folder as text and leaves it only through "..", so
    // comparing prefixes without resolving the path would let it in.
    EXPECT_FALSE(station.FindChannel(u"Out")->m_spClipMap);
}

} // namespace
