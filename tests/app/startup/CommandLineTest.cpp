/*
 * Checks how start-up turns its arguments into the one command-line text, a set of flags, or a
 * message with an exit code. Most tests walk a table of cases through ParseCommandLineArguments
 * and compare the fields of the returned SCommandLine. One passes that result on to
 * GetStartupUIMode, which picks the window mode and may empty the text. The last three call the
 * helpers that work on such text directly: finding the leading switch, splitting items and mapping
 * a drive value to a device. Each loop names its case through SCOPED_TRACE, so a failure shows the
 * row's reason.
 */
#include "app/startup/CommandLine.h"

#include <gtest/gtest.h>

#include "platform/volumes/SimulatedVolumeProvider.h"
#include "system/folders/VersionInfo.h"

namespace {

struct SCommandLineCase {
    std::vector<std::string> aArguments;
    const char16_t* pszText; // the command-line text start-up gets
    // Compared as a whole set, so an empty one also asserts that no flag was raised.
    std::set<ESwitchId> setFlags;
    const char* szWhy;
};

// Files given without a deciding switch get /Play in front, and several files are joined by a bar,
// while the words of /CacheStoreData are joined by blanks. Flags such as /Mini leave the text and
// appear in setFlags instead. The lone /tmp row relies on that folder existing on the machine that
// runs the test; a name of the same shape with nothing behind it is refused as an unknown switch,
// as /NoSuchSwitchHere is in the error table.
const SCommandLineCase kCommandLineCases[] = {
    {{"/home/x/Display/a.mp3"}, u"/Play /home/x/Display/a.mp3", {}, "a path holding a switch name is a file"},
    {{"/Library/Music/b.flac"}, u"/Play /Library/Music/b.flac", {}, "a path that begins with a switch name"},
    {{"/home/x/Mini", "/srv/Play /c.ogg"}, u"/Play /home/x/Mini|/srv/Play /c.ogg", {}, "files are joined by |"},
    {{"/Play", "/a.mp3", "/b.mp3"}, u"/Play /a.mp3|/b.mp3", {}, "the play switch"},
    {{"--play", "/a.mp3"}, u"/Play /a.mp3", {}, "a long option is the same switch"},
    {{"/pLaY", "/a.mp3"}, u"/Play /a.mp3", {}, "case does not matter"},
    {{"/LibraryReadOnly", "/a.mp3"},
     u"/Play /a.mp3",
     {ESwitchId::LibraryReadOnly},
     "read-only is a flag, not /Library"},
    {{"/Library", "Home"}, u"/Library Home", {}, "/Library takes the library's name"},
    {{"/Mini", "/x/a.mp3"}, u"/Play /x/a.mp3", {ESwitchId::Mini}, "a UI-mode switch is a flag"},
    {{"--boot"}, u"", {ESwitchId::Boot}, "boot alone leaves no text"},
    {{"/Rip", "E:"}, u"/Rip E:", {}, "a drive value"},
    {{"/Mime", "/tmp/x.asx"}, u"/Mime /tmp/x.asx", {}, "/Mime takes a file"},
    {{"/Protocol", "kelbrin://Play/?File=/a.mp3"},
     u"/Protocol kelbrin://Play/?File=/a.mp3",
     {},
     "/Protocol takes a URL"},
    {{"/CacheStoreData", "zippath=\"/z.zip\"", "storename=\"S\""},
     u"/CacheStoreData zippath=\"/z.zip\" storename=\"S\"",
     {},
     "words are joined by blanks"},
    {{"/Clear"}, u"/Clear", {}, "an optional value may be left out"},
    {{"/tmp"}, u"/Play /tmp", {}, "a short path that exists is a file"},
    {{}, u"", {}, "nothing given"},
};

TEST(CommandLineTest, ArgumentsBecomeTheCommandLineText)
{
    for (const auto& c : kCommandLineCases) {
        SCOPED_TRACE(c.szWhy);
        const SCommandLine result = ParseCommandLineArguments(c.aArguments, "halvora");
        // Ends the whole test at the first case with another outcome, since text and flags mean
        // little then; the checks below let the remaining cases run.
        ASSERT_EQ(SCommandLine::EOutcome::Run, result.eOutcome);
        EXPECT_EQ(CWString(c.pszText).ToUtf8(), result.strCommandLine.ToUtf8());
        EXPECT_EQ(c.setFlags, result.setFlags);
    }
}

struct SCommandLineErrorCase {
    std::vector<std::string> aArguments;
    // A fragment that must occur somewhere in the message, so the wording around it may change
    // freely.
    const char* szInMessage;
    const char* szWhy;
};

const SCommandLineErrorCase kCommandLineErrorCases[] = {
    {{"--frobnicate"}, "unknown switch '--frobnicate'", "an unknown long option"},
    {{"/NoSuchSwitchHere"}, "unknown switch '/NoSuchSwitchHere'", "an unknown slash switch"},
    {{"/Import", "/a.mp3", "/Play", "/b.mp3"}, "only one of /Import and /Play", "two deciding switches"},
    {{"/ExportToXML"}, "/ExportToXML needs one value", "a missing value"},
    {{"/StopRecord", "/a.mp3"}, "/StopRecord takes no value", "a value where none is taken"},
};

TEST(CommandLineTest, BadArgumentsGiveAClearErrorAndExitCodeTwo)
{
    for (const auto& c : kCommandLineErrorCases) {
        SCOPED_TRACE(c.szWhy);
        const SCommandLine result = ParseCommandLineArguments(c.aArguments, "halvora");
        EXPECT_EQ(SCommandLine::EOutcome::Error, result.eOutcome);
        EXPECT_EQ(2, result.nExitCode);
        EXPECT_NE(std::string::npos, result.strMessage.find(c.szInMessage)) << result.strMessage;
        // An error leaves no text at all, not even the part that was good: in the /Import row a
        // valid switch and file come before the clash.
        EXPECT_TRUE(result.strCommandLine.IsEmpty());
    }
}

TEST(CommandLineTest, HelpListsEverySwitchOfTheTable)
{
    // Help wins although a playable file comes first, and its long option ignores case.
    const SCommandLine result = ParseCommandLineArguments({"/a.mp3", "--HELP"}, "halvora");
    ASSERT_EQ(SCommandLine::EOutcome::Help, result.eOutcome);
    EXPECT_EQ(0, result.nExitCode);
    for (const auto& info : GetSwitchTable()) {
        // The blank after the name makes this a whole-word search. Without it, /Library would be
        // found in the line of /LibraryReadOnly and its own line could go missing unnoticed.
        const std::string strLine = "  /" + CWString(info.pszName).ToUtf8() + " ";
        EXPECT_NE(std::string::npos, result.strMessage.find(strLine)) << strLine;
    }
}

TEST(CommandLineTest, HelpAsOtherProgramsAskForItAndTheVersion)
{
    const std::string strHelp = ParseCommandLineArguments({"--help"}, "halvora").strMessage;
    for (const char* pszAsk : {"/?", "-?", "-h", "/help", "-HELP"}) {
        SCOPED_TRACE(pszAsk);
        const SCommandLine result = ParseCommandLineArguments({pszAsk}, "halvora");
        EXPECT_EQ(SCommandLine::EOutcome::Help, result.eOutcome);
        EXPECT_EQ(result.strMessage, strHelp);
    }
    // What the program reads from its environment, and where its files are.
    for (const char* pszNamed : {"HALVORA_HOME", "HALVORA_DISPLAY", "HALVORA_RUN_SECONDS", "Settings.xml", "Log.txt",
                                 "~/.local/share/halvora/", "Exit status"})
        EXPECT_NE(strHelp.find(pszNamed), std::string::npos) << pszNamed;
    // Every exit code the program ends with.
    for (const std::string& strCode :
         {std::to_string(kCommandLineExitNothingPlayed) + " when", std::to_string(kCommandLineExitUsage) + " for",
          std::to_string(kCommandLineExitNotSaved) + " when", std::to_string(kCommandLineExitNoLibrary) + " when",
          std::to_string(kCommandLineExitSignalBase) + " + the signal"})
        EXPECT_NE(strHelp.find(strCode), std::string::npos) << strCode;

    // The version shares the Help outcome: text to show, then an end with exit code 0.
    const SCommandLine version = ParseCommandLineArguments({"--version"}, "halvora");
    EXPECT_EQ(SCommandLine::EOutcome::Help, version.eOutcome);
    EXPECT_EQ(0, version.nExitCode);
    // The version is packed as four 16-bit fields with the major number on top. For example
    // 0x0001000200030004 must print as 1.2.3; the lowest field is not shown.
    const uint64_t nVersion = CVersionInfo::GetOwnVersion();
    EXPECT_EQ(version.strMessage, "Halvora " + std::to_string(nVersion >> 48) + "." +
                                      std::to_string((nVersion >> 32) & 0xFFFF) + "." +
                                      std::to_string((nVersion >> 16) & 0xFFFF) + "\n");
    // "/h" may be a file; "-h" never is.
    EXPECT_EQ(ParseCommandLineArguments({"/h"}, "halvora").eOutcome, SCommandLine::EOutcome::Error);
}

// The third argument is the folder that relative names are resolved against. The test creates no
// /w/d, so the full paths must come out without the files being there.
TEST(CommandLineTest, RelativeFilesAreMadeFullAgainstTheCallersFolder)
{
    struct SCase {
        std::vector<std::string> aArguments;
        const char16_t* pszText;
        const char* szWhy;
    };
    // What a word means decides whether it is completed. In the second row sub and the dots after
    // it cancel out, giving /w/d/b.flac, while ../c.ogg climbs one folder to /w/c.ogg. Options of
    // /Append keep their place among the files.
    const SCase kCases[] = {
        {{"/Play", "tone.wav"}, u"/Play /w/d/tone.wav", "a name in the folder"},
        {{"./sub/../b.flac", "../c.ogg"}, u"/Play /w/d/b.flac|/w/c.ogg", "dots are tidied"},
        {{"."}, u"/Play /w/d", "the folder itself"},
        {{"/Append", "Zone=1", "a.wav", "JumpMode=1"}, u"/Append Zone=1|/w/d/a.wav|JumpMode=1", "options stay"},
        {{"http://h/x.mp3", "/abs/y.mp3"}, u"/Play http://h/x.mp3|/abs/y.mp3", "addresses and full paths stay"},
        {{"/ExportToXML", "out.xml"}, u"/ExportToXML /w/d/out.xml", "a path value"},
        {{"/Connect", "Lib"}, u"/Connect /w/d/Lib", "a library folder"},
        {{"/Library", "Home"}, u"/Library Home", "a library's name is no path"},
        {{"/Rip", "E:"}, u"/Rip E:", "a drive is no path"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const SCommandLine result = ParseCommandLineArguments(c.aArguments, "halvora", "/w/d");
        ASSERT_EQ(SCommandLine::EOutcome::Run, result.eOutcome);
        EXPECT_EQ(CWString(c.pszText).ToUtf8(), result.strCommandLine.ToUtf8());
    }
}

TEST(CommandLineTest, StartupUIModeComesFromFlagsOnly)
{
    struct SModeCase {
        std::vector<std::string> aArguments;
        bool bHidden;
        int nMode;
        bool bSplash;
        // Whether text is left after GetStartupUIMode. Only the /Mini row with a file shows text
        // being dropped; the other rows expecting false hold nothing but flags and have no text to
        // begin with.
        bool bTextKept;
        const char* szWhy;
    };
    // Where several switches are given, a fixed order of tests decides, not their order on the
    // line: /Display beats an earlier /Windowed, and /Mini beats an earlier /Divanta.
    const SModeCase kModeCases[] = {
        {{"/home/x/Display/a.mp3"}, false, 7, true, true, "a path with a switch name keeps the default"},
        {{"/Mini", "/a.mp3"}, false, 1, true, false, "/Mini drops the files and keeps the splash"},
        {{"/Windowed", "/Display"}, false, 2, false, false, "/Display is tested before /Windowed"},
        {{"/Fullscreen"}, false, -995, false, false, "full screen"},
        {{"/Divanta", "/Mini"}, false, 1, true, false, "/Mini comes first"},
        {{"/Mini"}, true, -1000, false, false, "a hidden start wins"},
    };
    for (const auto& c : kModeCases) {
        SCOPED_TRACE(c.szWhy);
        // Not const, because the next call may clear its text.
        SCommandLine commandLine = ParseCommandLineArguments(c.aArguments, "halvora");
        // The 7 is the default mode; no switch row expects it, so getting it back means that no
        // switch was applied.
        const SStartupUIMode mode = GetStartupUIMode(commandLine, 7, false, c.bHidden);
        EXPECT_EQ(c.nMode, mode.nMode);
        EXPECT_EQ(c.bSplash, mode.bShowSplash);
        EXPECT_EQ(c.bTextKept, commandLine.strCommandLine.IsNotEmpty());
    }
}

TEST(CommandLineTest, LeadingSwitchIsAWholeWord)
{
    int nStart = 0;
    // A slash after the name does not end the switch, so this stays a path.
    EXPECT_EQ(nullptr, FindLeadingSwitch(u"/Library/Music/a.mp3", nStart));
    EXPECT_EQ(nullptr, FindLeadingSwitch(u"/Clearwater/a.mp3", nStart));
    const SSwitchInfo* pSwitch = FindLeadingSwitch(u"/LIBRARY Home", nStart);
    ASSERT_NE(nullptr, pSwitch);
    EXPECT_EQ(ESwitchId::Library, pSwitch->eId);
    // nStart receives the index where the value begins: eight characters of /LIBRARY and one blank
    // put Home at 9.
    EXPECT_EQ(9, nStart);
    ASSERT_NE(nullptr, FindLeadingSwitch(u"/LibraryReadOnly", nStart));
    EXPECT_EQ(ESwitchId::LibraryReadOnly, FindLeadingSwitch(u"/LibraryReadOnly", nStart)->eId);
}

TEST(CommandLineTest, ItemsSplitAtBarsAndQuotesButNotInsidePackedNames)
{
    // A bar or a closing quote, blank and opening quote separate items, but the plain blank in "/b
    // c.mp3" does not. The bar and quotes inside the XMLFN element belong to the packed name, and
    // the empty item between the two bars is dropped, which leaves five.
    const std::vector<CWString> aItems = SplitCommandLineItems(
        u"/a.mp3|/b c.mp3\" \"/d.mp3|<XMLFN version=\"1\"><a>x|y</a></XMLFN>||/e.mp3");
    const std::vector<CWString> aExpected = {u"/a.mp3", u"/b c.mp3", u"/d.mp3",
                                             u"<XMLFN version=\"1\"><a>x|y</a></XMLFN>", u"/e.mp3"};
    EXPECT_EQ(aExpected, aItems);
}

TEST(CommandLineTest, DriveArgumentsMapToOpticalDrives)
{
    CSimulatedVolumeProvider volumes;
    volumes.SetOpticalDisc(u"/dev/sr0", u"/media/cd", 1, u"CD");
    // The second drive holds no disc, yet it must still be found by letter and by device path.
    volumes.EjectDisc(u"/dev/sr1");
    // Declared after volumes, so it is destroyed first and the provider outlives its use.
    CScopedVolumeProvider scope(&volumes);
    EXPECT_EQ(CWString(u"/dev/sr0"), ResolveCommandLineDrive(u"D:"));
    // The value reads "e:\" with its quotes; quotes, lower case and the trailing backslash must
    // not matter. Letters start at D: for the first optical drive, so E: is the second and F: has
    // none.
    EXPECT_EQ(CWString(u"/dev/sr1"), ResolveCommandLineDrive(u"\"e:\\\""));
    // The folder where the disc is mounted also names the drive, even with a slash at the end.
    EXPECT_EQ(CWString(u"/dev/sr0"), ResolveCommandLineDrive(u"/media/cd/"));
    EXPECT_EQ(CWString(u"/dev/sr1"), ResolveCommandLineDrive(u"/dev/sr1"));
    EXPECT_TRUE(ResolveCommandLineDrive(u"F:").IsEmpty());
    EXPECT_TRUE(ResolveCommandLineDrive(u"C:").IsEmpty());
    EXPECT_TRUE(ResolveCommandLineDrive(u"/dev/sda").IsEmpty());
}

} // namespace
