// The over-the-air guide scan on the simulated tuner set to ATSC: the EIT events of the
// library's ATSC channels become programme records (a start of 0 is 1970-01-01 UTC), a second
// scan adds none twice, a result file of another version changes nothing, and without an ATSC
// channel the scan does not start and lets the tuner go.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "media/tv/GuideScanner.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "media/tv/TVTestSupport.h"
#include "system/folders/Folders.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "TransportStreamBuilder.h"

namespace {

using namespace ts_test;

// Feeds a hand-built transport stream through a simulated ATSC tuner into the guide scanner and
// reads the outcome back from the library as programme records. The fixture writes the stream
// first, sets the tuner's input type and then builds the device manager on the stream's path; each
// test makes its own scanner over that manager. Message boxes are answered by a responder that
// keeps their texts, so a test can check that one was shown as well as that none was.
class GuideScannerTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        m_stream = HomePath() / "broadcast.ts";
        // The temporary stream object closes the file at the end of this statement, so the
        // sections are on disk before the manager below gets the path. Service 2 has an event but
        // no name in the SDT. The start 1797537600 is 2026-12-17 20:00 UTC.
        std::ofstream(m_stream, std::ios::binary)
            << Pat(5, {1, 2}) << Sdt(5, 8468, {{1, "Halvora One"}})
            << Eit(1, 5, 8468, {{0, 1800, "Midnight", "The first."}, {1797537600, 5400, "Evening Film", "A film."}})
            << Eit(2, 5, 8468, {{1797537600, 600, "Elsewhere", ""}});
        SetDefaultTunerInputType(u"simulated/dvb/adapter0/frontend0", true, eInputATSC);
        // The responder writes into this fixture, so it must be removed before the fixture goes.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(request.m_strText);
            return SMessageBoxAnswer{};
        });
        m_spManager = std::make_unique<CTVDeviceManager>(
            std::make_unique<CSimulatedTunerEnumerator>(CWString::FromUtf8(m_stream.string())));
    }
    void TearDown() override
    {
        // The manager was made after the library was set up, so it goes before the library is torn
        // down.
        m_spManager.reset();
        SetMessageBoxResponder(nullptr);
        CTVLibraryTest::TearDown();
    }
    // The null first argument and the two unset times set no limits, so programmes of 1970 and of
    // 2026 come back in one list.
    static std::vector<std::u16string> ProgramNames()
    {
        CMediaInfoArray programs;
        (void)GetTVPrograms(nullptr, programs, CDateTime(), CDateTime(), true);
        std::vector<std::u16string> astrNames;
        for (int i = 0; i < programs.GetCount(); ++i)
            astrNames.emplace_back(programs.GetFileAt(i)->GetString(u"Name").GetString());
        return astrNames;
    }

    std::filesystem::path m_stream;
    std::vector<std::u16string> m_astrMessages;
    std::unique_ptr<CTVDeviceManager> m_spManager;
};

TEST_F(GuideScannerTest, TheEventsOfTheLibrarysAtscChannelsBecomeProgrammesOnce)
{
    // The name repeats the stream's numbers 5, 8468 and service 1, which is how the events of
    // service 1 find this channel.
    ASSERT_TRUE(AddTVChannel(u"DTV 5 (8468-1)", u"Halvora One", u"ATSC"));
    CTVGuideScanner scanner(*m_spManager);
    ASSERT_EQ(scanner.StartScan(0, false), 1);
    EXPECT_FALSE(scanner.IsRunning()) << "the simulated tuner's scan has ended";
    EXPECT_EQ(scanner.GetAlreadyScanned(), 1);
    EXPECT_EQ(scanner.GetTotal(), 1);
    EXPECT_EQ(ProgramNames(), (std::vector<std::u16string>{u"Midnight", u"Evening Film"}))
        << "the other service has no channel";
    CMediaInfoArray programs;
    (void)GetTVPrograms(nullptr, programs, CDateTime(), CDateTime(), true);
    CDateTime start;
    CDateTime end;
    ASSERT_TRUE(GetTVProgramTimes(programs.GetFileAt(0), start, end));
    // 25569 is the number of days from 1899-12-30, day zero of these date values, to 1970-01-01.
    // Programme times are kept in local time, so the expected value is converted as well.
    CDateTime epoch(25569.0);
    epoch.UtcToLocal();
    EXPECT_DOUBLE_EQ(start.GetValue(), epoch.GetValue()) << "Start 0 is 1970-01-01 00:00 UTC";
    EXPECT_EQ(programs.GetFileAt(0)->GetString(u"Description"), u"The first.");
    CSettingsKey key;
    ASSERT_TRUE(key.Open(u"Properties"));
    EXPECT_FALSE(key.ReadString(u"EPG - Last Refresh").IsEmpty());

    // The tuner delivers the same two events again, so duplicates would show as a count of four.
    ASSERT_EQ(scanner.StartScan(0, true), 1);
    EXPECT_EQ(ProgramNames().size(), 2u) << "no programme twice";

    // A result file of another version changes no count and writes nothing.
    const std::filesystem::path file = std::filesystem::path(GetTempFolder().ToUtf8()) / "other.xml";
    // Apart from its version the file would be accepted as news: its channel is in the library,
    // its start is a day after the epoch, and its counts 7 and 9 differ from the 1 and 1 of the
    // real scan.
    std::ofstream(file) << "<TVEPGEvents version=\"1.1\" AlreadyScanned=\"7\" TotalNumberToBeScanned=\"9\">"
                           "<Event Channel=\"DTV 5 (8468-1)\" Start=\"86400\" Duration=\"60\" Title=\"Later\"/>"
                           "</TVEPGEvents>";
    scanner.OnScanData(CWString::FromUtf8(file.string()));
    EXPECT_EQ(scanner.GetAlreadyScanned(), 1);
    EXPECT_EQ(ProgramNames().size(), 2u);
    EXPECT_TRUE(m_astrMessages.empty());
}

TEST_F(GuideScannerTest, WithoutAnAtscChannelTheScanDoesNotStartAndLetsTheTunerGo)
{
    // The channel names the same service as the stream, so its input type DVB-T is what keeps the
    // scan from starting.
    ASSERT_TRUE(AddTVChannel(u"DTV 5 (8468-1)506000, 8, 8468, 0, 4, 0", u"Halvora One", u"DVB-T"));
    CTVGuideScanner scanner(*m_spManager);
    EXPECT_EQ(scanner.StartScan(0, false), 0);
    EXPECT_EQ(m_astrMessages, (std::vector<std::u16string>{
                                  u"You have no ATSC channel in the database.  Please scan for channels first."}));
    EXPECT_FALSE(scanner.IsRunning());
    // A TV control that still existed here would mean that the refused scan kept hold of the
    // tuner.
    EXPECT_FALSE(m_spManager->GetPlayers().front()->IsTVCtrlCreated());
    EXPECT_TRUE(ProgramNames().empty());
}

} // namespace
