// The built program's links ("/Protocol kelbrin://<verb>/..."), as a web page or the desktop
// hands them to a running program through a second start: a tree path is selected, a skin is
// chosen, the language switches, and a play line naming a tree path plays that place's files.

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup/SingleInstance.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "support/WavFixture.h"
#include "system/ipc/PostString.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

class ProgramLinkProcessTest : public CHalvoraTest {
protected:
    // A second start with these arguments hands them over and ends at once; the running
    // program's log then shows what they did, past the mark taken before.
    static bool HandOver(const std::vector<std::string>& aArguments, const std::string& strEffect)
    {
        const size_t nMark = ProgramLogMark();
        const pid_t nSecond = StartProgram(aArguments);
        return nSecond > 0 && ProgramExitCode(nSecond) == 0 && WaitForProgramLogAfter(nMark, strEffect);
    }
    static void WriteSetting(const char16_t* pszKey, const char16_t* pszName, const CWString& strValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(pszKey, key, kSettingsCreate));
        key.WriteString(pszName, strValue);
        key.Close();
        CloseSettingsRegistry();
    }
    static CWString ReadStoredSkin()
    {
        CloseSettingsRegistry();
        CSettingsKey key;
        return OpenSettingsKey(kPreferencesKeyName, key) ? key.ReadString(u"Standard View Skin") : CWString();
    }
};

TEST_F(ProgramLinkProcessTest, LinksSelectATreePathChooseASkinSwitchTheLanguageAndPlayATreePlace)
{
    const fs::path song = HomePath() / "tone.wav";
    const fs::path output = HomePath() / "out.wav";
    WriteTestWav(song);
    WriteSetting(u"Playback Engine", u"Audio Output", u"wav");
    WriteSetting(u"Playback Engine", u"Audio Output File", CWString::FromUtf8(output.string()));
    fs::create_directories(HomePath() / "data" / "Languages");
    std::ofstream(HomePath() / "data" / "Languages" / "Pseudo.xml")
        << R"(<Translation version="1" language="Pseudo"><Entry from="Audio" to="Audio"/></Translation>)";

    const pid_t nProgram = StartProgram({"/Import", song.string()});
    ASSERT_GT(nProgram, 0);
    ASSERT_TRUE(WaitUntil([] { return CPostString::IsReceiverRunning(GetSecondInstanceChannelName()); }));
    const bool bImported = WaitForProgramLog("New File: " + song.string());
    const bool bTree = HandOver({"/Protocol", "kelbrin://ShowTreePath/?TreePath=Playlists"},
                                "Tree path Playlists selected");
    const bool bNoPlace = HandOver({"/Protocol", "kelbrin://ShowTreePath/No Such Place"},
                                   "Tree path No Such Place: no such place");
    const bool bSkin = HandOver({"/Protocol", "kelbrin://SetSkin/?Skin=Orvelle Slate"}, "Skin Orvelle Slate chosen");
    // A name from a link never reaches outside the skins' folder.
    const bool bOutside = HandOver({"/Protocol", "kelbrin://SetSkin/?Skin=../MiniSkins"},
                                   "Skin ../MiniSkins: no such skin");
    const bool bLanguage = HandOver({"/Protocol", "kelbrin://SetLanguage/?Language=Pseudo"},
                                    "Language switched to Pseudo");
    const bool bPlayed = bImported && HandOver({"/Play", "TreePath=Audio"}, "Playing: <XMLFN") &&
                         WaitForProgramLog(song.string());
    kill(nProgram, SIGTERM);
    EXPECT_EQ(ProgramExitCode(nProgram), 0);
    EXPECT_TRUE(bTree) << "the tree path link selected nothing";
    EXPECT_TRUE(bNoPlace) << "a link to a missing place was not told apart";
    EXPECT_TRUE(bSkin) << "the skin link chose no skin";
    EXPECT_TRUE(bOutside) << "a skin name outside the skins' folder was taken";
    EXPECT_EQ(ReadStoredSkin().Right(13), CWString(u"Orvelle Slate"));
    EXPECT_TRUE(bLanguage) << "the language link did not switch the language";
    EXPECT_TRUE(bImported) << "the song was not imported";
    EXPECT_TRUE(bPlayed) << "the play line of a tree path played nothing";
}

} // namespace
