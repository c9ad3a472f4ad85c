// The built program as a user starts it, headless, with a folder of two tagged MP3 files
// standing as an audio CD that arrives once the program runs, and the user's stored action for
// audio CDs: "Play" plays the disc's tracks, "Rip" rips them into the library, "AddToRipQueue"
// puts them in the rip list and shows the disc's place, and with nothing stored nothing is done
// and nobody is asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "support/TagFixtures.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

struct SNewDiscActionCase {
    const char16_t* pszStored; // null: nothing stored
    // What the program logs once it carried the action out, in any order.
    std::vector<std::string> astrLogged;
};

class NewDiscActionProgramTest : public CHalvoraTest, public testing::WithParamInterface<SNewDiscActionCase> {};

TEST_P(NewDiscActionProgramTest, AnArrivedAudioCDIsHandledAsTheStoredActionSays)
{
    const fs::path disc = HomePath() / "disc";
    fs::create_directories(disc);
    std::ofstream(disc / "01 first.mp3", std::ios::binary)
        << Id3v23Tag(Id3v2TextFrame("TIT2", "First Track") + Id3v2TextFrame("TALB", "Arrival")) + MpegFrames(4);
    std::ofstream(disc / "02 second.mp3", std::ios::binary)
        << Id3v23Tag(Id3v2TextFrame("TIT2", "Second Track") + Id3v2TextFrame("TALB", "Arrival")) + MpegFrames(4);
    if (GetParam().pszStored) {
        CSettingsKey preferences;
        ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(preferences.WriteString(u"New Media Action (AudioCD)", GetParam().pszStored));
        ASSERT_TRUE(preferences.Flush());
    }
    CloseSettingsRegistry();

    SProgramStart start;
    start.aEnvironment = {{"HALVORA_FOLDER_DISC", disc.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bListed = WaitForProgramLog(kShippedTopLevel);
    const bool bChecked = bListed && WaitForProgramLog("CMediaCheck::CheckForNewMedia\tFinish (");
    // Nothing stored: the check asks nobody about the folder's disc and nothing is done.
    const bool bHandled = bChecked && (GetParam().astrLogged.empty()
                                           ? ReadTextFile(HomePath() / "data" / "Log.txt").find("HandleCDChange") ==
                                                 std::string::npos
                                           : WaitForProgramLog("diskType=1, strAction="));
    std::vector<std::string> astrMissing;
    for (const std::string& strLine : GetParam().astrLogged)
        if (!bHandled || !WaitForProgramLog(strLine))
            astrMissing.push_back(strLine);
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOT"); pszKeep)
        fs::copy_file(HomePath() / "data" / "Log.txt", fs::path(pszKeep) / "new-disc-log.txt",
                      fs::copy_options::overwrite_existing);
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bListed) << "the program did not start";
    ASSERT_TRUE(bChecked) << "the arrived disc was not checked";
    ASSERT_TRUE(bHandled) << "the arrived disc was not handled as stored";
    EXPECT_TRUE(astrMissing.empty()) << "not logged: " << astrMissing.front();
}

INSTANTIATE_TEST_SUITE_P(
    StoredActions, NewDiscActionProgramTest,
    testing::Values(SNewDiscActionCase{nullptr, {}},
                    SNewDiscActionCase{u"Play,DoNotAsk",
                                       {"strAction=Play, number of CD files=2",
                                        "Playing: <XMLFN version=\"1.0\"><Item "
                                        "Name=\"Filename\">/dev/halvora-folder-disc/Track01.cda<"}},
                    SNewDiscActionCase{u"Rip,DoNotAsk",
                                       {"firing up a rip process", "Rip complete",
                                        // No encoder chosen yet: the one the Encoding options show.
                                        "Arrival/Unknown Artist - Second Track.mp3"}},
                    SNewDiscActionCase{u"AddToRipQueue,DoNotAsk",
                                       {"strAction=AddToRipQueue, number of CD files=2",
                                        "CRipTrackList::AddTracks\tRip list: 2 tracks",
                                        "CCDView::Initialize\t2 tracks on Disc"}}));

} // namespace
