// Television in the full-screen interface as a user meets it: with a channel in the library and
// an XMLTV guide the settings name, the Television entry at home opens the television level,
// whose navigation roller offers the guide, the recordings and the channels; focusing each shows
// its list at once. Up past the player controls reaches the highlighted programme's file menu,
// whose Back gives the list the focus; the later programme's Record plans its recording, which
// the television keeps in tvrecording.xml, and the programme on now is watched from its Watch
// on the simulated tuner.

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/DateTime.h"
#include "DesktopTest.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "media/tv/TVRecords.h"
#include "support/MediaTestVideo.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

class DesktopDivantaTelevisionTest : public CDesktopTest {
protected:
    fs::path LibraryFolder() const { return HomePath() / "data" / "Library"; }

    static std::string TelevisionXmltvTime(time_t nTime)
    {
        struct tm utc {};
        gmtime_r(&nTime, &utc);
        char szText[32];
        std::strftime(szText, sizeof(szText), "%Y%m%d%H%M%S +0000", &utc);
        return szText;
    }

    // One channel, known to the guide by its XMLTV id.
    void AddTelevisionChannel()
    {
        fs::create_directories(LibraryFolder());
        HVDB library(u"Library", CWString::FromUtf8(LibraryFolder().string() + "/"));
        ASSERT_TRUE(library.Load());
        ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Halvora One", u"DVB-T", &library));
        CMediaFile* pChannel = FindTVChannelRecord(u"DTV 7 (7-1)", u"DVB-T", &library);
        ASSERT_NE(nullptr, pChannel);
        ASSERT_TRUE(pChannel->SetString(u"TV XMLTV ID", u"one.halvora.test", false));
        ASSERT_TRUE(library.Save(false, true));
    }

    // The news is on now, the film comes later; the guide loads at the program's first tick.
    fs::path WriteTelevisionGuide(time_t nNow) const
    {
        const fs::path guide = HomePath() / "guide.xml";
        std::ofstream(guide) << "<?xml version=\"1.0\"?><tv><channel id=\"one.halvora.test\"><display-name>One"
                             << "</display-name></channel><programme channel=\"one.halvora.test\" start=\""
                             << TelevisionXmltvTime(nNow - 120) << "\" stop=\"" << TelevisionXmltvTime(nNow + 3600)
                             << "\"><title>Evening News</title></programme><programme channel=\"one.halvora.test\" "
                             << "start=\"" << TelevisionXmltvTime(nNow + 7200) << "\" stop=\""
                             << TelevisionXmltvTime(nNow + 10800) << "\"><title>Late Film</title></programme></tv>";
        CSettingsKey key;
        EXPECT_TRUE(key.Open(u"Properties", kSettingsCreate));
        EXPECT_TRUE(key.WriteInt(u"EPG - Load Mode", 1));
        EXPECT_TRUE(key.WriteInt(u"EPG - Load Recurring", 1));
        EXPECT_TRUE(key.WriteString(u"EPG - XMLTV File", CWString::FromUtf8(guide.string())));
        EXPECT_TRUE(
            key.WriteString(u"EPG - Last Refresh", FormatDateText(CDateTime(GetCurrentTimeAsDate().GetValue() - 2))));
        EXPECT_TRUE(key.Flush());
        return guide;
    }

    static bool IsTelevisionLit(uint32_t nPixel)
    {
        const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
        return r >= 32 && r <= 50 && g >= 125 && g <= 160 && b >= 145 && b <= 180;
    }
    static bool IsTelevisionPlain(uint32_t nPixel)
    {
        const int r = int(nPixel >> 16 & 0xFF), g = int(nPixel >> 8 & 0xFF), b = int(nPixel & 0xFF);
        return r >= 14 && r <= 30 && g >= 45 && g <= 72 && b >= 75 && b <= 100;
    }
    // Rows of the list left of the details, drawn highlighted (the list has the focus) or plain;
    // above the background's glowing horizon, which is lit-coloured too.
    static int TelevisionRows(const SScreenImage& screen, bool bLit)
    {
        int nBands = 0;
        bool bInBand = false;
        for (int y = 0; y < screen.nHeight * 6 / 10; ++y) {
            int nCount = 0;
            for (int x = 0; x < screen.nWidth * 3 / 10; ++x)
                nCount += (bLit ? IsTelevisionLit(screen.At(x, y)) : IsTelevisionPlain(screen.At(x, y))) ? 1 : 0;
            const bool bBand = nCount >= screen.nWidth / 20;
            nBands += bBand && !bInBand ? 1 : 0;
            bInBand = bBand;
        }
        return nBands;
    }
    // The highlighted entry of a file menu under the details' picture.
    static bool ShowsTelevisionFileMenu(const SScreenImage& screen)
    {
        int nLit = 0;
        for (int y = screen.nHeight / 4; y < screen.nHeight / 2; ++y)
            for (int x = screen.nWidth * 3 / 10; x < screen.nWidth * 62 / 100; ++x)
                nLit += IsTelevisionLit(screen.At(x, y)) ? 1 : 0;
        return nLit >= 2000;
    }
};

TEST_F(DesktopDivantaTelevisionTest, TheGuidesListsAreChosenInTheRollerAndAProgrammesFileMenuRecordsOrWatchesIt)
{
    const fs::path stream = HomePath() / "broadcast.ts";
    ASSERT_TRUE(WriteMediaTestTransportStream(stream, 50)) << "no MPEG-4 encoder or transport stream muxer";
    AddTelevisionChannel();
    const fs::path guide = WriteTelevisionGuide(time(nullptr));
    SetProgramEnvironment("HALVORA_TV_TUNER", stream.string());
    ASSERT_TRUE(LaunchOnDesktop({"/Divanta"}));
    ASSERT_TRUE(WaitForProgramLog("2 programmes imported from " + guide.string())) << "the guide was not imported";
    // Home is tiles: the selected one is drawn lit.
    ASSERT_TRUE(WaitForScreen("home", [](const SScreenImage& screen) { return TelevisionRows(screen, true) == 1; }))
        << "the interface did not show its root entries";

    // Audio, Images, Video, then Television.
    size_t nMark = ProgramLogMark();
    for (const char* pszKey : {"Down", "Down", "Down", "Return"})
        Desktop().PressKey(pszKey);
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "Television list 'TV: Guide' shows 2 entries"))
        << "Enter on Television did not open the guide";
    // The roller has the focus: both programmes are drawn plain.
    EXPECT_TRUE(WaitForScreen("guide", [](const SScreenImage& screen) {
        return TelevisionRows(screen, false) == 2 && TelevisionRows(screen, true) == 0;
    })) << "the guide's two programmes are not drawn";

    // Focusing the other lists shows them without Enter: no recordings, the one channel.
    const struct {
        const char* pszKey;
        const char* pszShown;
    } kSteps[] = {{"Right", "Television list 'TV: Recordings' shows 0 entries"},
                  {"Right", "Television list 'TV: Channels' shows 1 entries"},
                  {"Left", "Television list 'TV: Recordings' shows 0 entries"},
                  {"Left", "Television list 'TV: Guide' shows 2 entries"}};
    for (const auto& step : kSteps) {
        nMark = ProgramLogMark();
        Desktop().PressKey(step.pszKey);
        ASSERT_TRUE(WaitForProgramLogAfter(nMark, step.pszShown)) << step.pszShown;
    }

    // Up past the player controls (their first one, Back, stands below the list) into the
    // programmes; Enter opens the highlighted one's file menu, whose Back gives the list the
    // focus again.
    const auto ListHasFocus = [](const SScreenImage& screen) {
        return TelevisionRows(screen, true) == 1 && TelevisionRows(screen, false) == 1 &&
               !ShowsTelevisionFileMenu(screen);
    };
    Desktop().PressKey("Up");
    Desktop().PressKey("Up");
    ASSERT_TRUE(WaitForScreen("programmes", ListHasFocus)) << "Up did not reach the programmes";
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForScreen("file-menu", ShowsTelevisionFileMenu)) << "Enter did not open the programme's file menu";
    Desktop().PressKey("Left");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForScreen("list", ListHasFocus)) << "Back in the file menu did not give the list the focus";

    // The film comes later: its menu is "Back", then "Record", which Enter chooses.
    Desktop().PressKey("End");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForScreen("film-menu", ShowsTelevisionFileMenu)) << "Enter did not open the film's file menu";
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForProgramLogAfter(nMark, "'Record' on 'Late Film' done")) << "Record did not plan the film";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Television list 'TV: Guide' shows 2 entries"))
        << "the list was not filled again with the planned recording";
    ASSERT_TRUE(WaitForScreen("recorded", ListHasFocus)) << "the list does not have the focus after the recording";

    // The news is on: its menu is "Back", "Watch", "Record", and Enter watches it.
    Desktop().PressKey("Home");
    Desktop().PressKey("Return");
    ASSERT_TRUE(WaitForScreen("news-menu", ShowsTelevisionFileMenu)) << "Enter did not open the news's file menu";
    nMark = ProgramLogMark();
    Desktop().PressKey("Return");
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "'Watch' on 'Evening News' done")) << "Watch did not run";
    EXPECT_TRUE(WaitForProgramLogAfter(nMark, "Watching DTV 7 (7-1)|Halvora One on Simulated DVB-T Tuner: started"))
        << "the news's channel is not shown";
    EXPECT_TRUE(EndOnDesktop());

    const std::string strRules = ReadTextFile(LibraryFolder() / "tvrecording.xml");
    EXPECT_NE(std::string::npos, strRules.find("Name=\"Late Film\"")) << strRules;
    EXPECT_EQ(std::string::npos, strRules.find("Evening News")) << strRules;
}

} // namespace
