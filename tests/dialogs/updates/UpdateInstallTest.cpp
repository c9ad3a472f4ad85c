// The installer helper's "/Q /Update <file>": an offered package is downloaded from a loopback
// server and installed only when the description matches the offer's SHA-256 and the package
// the description's; anything tampered with, unhashed or missing is refused with its own exit
// code and nothing lands; a newer data file carried in the offer is written where the program
// looks first. The built helper takes the program's arguments.
// The built program, headless: Help > "Check for Updates..." finds the offer, the helper
// installs it, and the program reports the result; a tampered package is refused and said so.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/packages/PackageFixtures.h"
#include "dialogs/packages/UpdateInstall.h"
#include "dialogs/updates/UpdateCheck.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "support/ProgramProcess.h"
#include "system/folders/Folders.h"
#include "system/process/RunProgram.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Runs offers through the update installer in three ways: by calling the function, by starting the
// built helper, and by clicking through the built program. SetUp serves a good package with its
// description, and a second pair whose package does not match its description. Two hashes form a
// chain: the offer names the SHA-256 of the description, and the description names that of the
// package. The tests judge the outcome by the exit code, the installed file and the version stored
// under "Plugins", which starts at 1.0.
class UpdateInstallTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_strZip = PackageZipBytes({{"vis.so", "visualizer 2"}});
        m_server.AddFile("vis.zip", m_strZip);
        m_server.AddFile("tampered.zip", PackageZipBytes({{"vis.so", "something else"}}));
        m_strDescription = UpdatePackDescription(m_server.Url("/files/vis.zip"), PackageSha256(m_strZip));
        m_server.AddFile("vis.xml", m_strDescription);
        // This description carries the good package's hash but points to the other package. Its
        // own hash can therefore match an offer, and the refusal comes only when the package is
        // checked.
        m_server.AddFile("tampered.xml",
                         UpdatePackDescription(m_server.Url("/files/tampered.zip"), PackageSha256(m_strZip)));
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Plugins", kSettingsCreate));
        ASSERT_TRUE(key.WriteString(CWString::FromUtf8(kUpdatePackName), u"1.0"));
    }
    void TearDown() override
    {
        // The settings are closed before the base class takes down the test's surroundings.
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
    fs::path Installed() const { return HomePath() / "data" / "Plugins" / "vis.so"; }
    // Opens the key without creating it and returns an empty string when it is not there.
    static std::string InstalledVersion()
    {
        CSettingsKey key;
        return key.Open(u"Plugins") ? key.ReadString(CWString::FromUtf8(kUpdatePackName)).ToUtf8() : std::string();
    }
    // Writes the offer in binary, so the bytes stay as given. The temporary stream closes at the
    // end of its statement, which means the file is complete before anyone reads it. A second call
    // overwrites the first offer.
    CWString SaveOffer(const std::string& strText) const
    {
        const fs::path path = HomePath() / "Update.xml";
        std::ofstream(path, std::ios::binary) << strText;
        return CWString::FromUtf8(path.string());
    }

    CHttpTestServer m_server;
    std::string m_strZip;
    std::string m_strDescription;
};

TEST_F(UpdateInstallTest, AnOfferedPackageIsInstalledOnlyWhenBothHashesMatch)
{
    const std::string strGoodHash = PackageSha256(m_strDescription);
    // bFetched tells whether the server may see a request. An offer with a missing or malformed
    // hash, or with a forbidden address, is refused before any download; a wrong hash shows only
    // after the description has been fetched. The missing description counts as fetched too, since
    // the request reaches the server.
    const struct {
        const char* pszCase;
        std::string strOffer;
        int nExitCode;
        bool bFetched;
    } aCases[] = {
        {"no hash in the offer", UpdateOffer(m_server.Url("/files/vis.xml"), ""), eUpdateExitNotVerified, false},
        {"hash not hexadecimal", UpdateOffer(m_server.Url("/files/vis.xml"), std::string(64, 'z')),
         eUpdateExitNotVerified, false},
        {"description altered", UpdateOffer(m_server.Url("/files/vis.xml"), PackageSha256("another description")),
         eUpdateExitNotVerified, true},
        {"package altered",
         UpdateOffer(
             m_server.Url("/files/tampered.xml"),
             PackageSha256(UpdatePackDescription(m_server.Url("/files/tampered.zip"), PackageSha256(m_strZip)))),
         eUpdateExitNotVerified, true},
        {"description missing", UpdateOffer(m_server.Url("/files/gone.xml"), strGoodHash), eUpdateExitNotDownloaded,
         true},
        {"not https", UpdateOffer("http://updates.example.org/vis.xml", strGoodHash), eUpdateExitNotVerified, false},
        {"matching", UpdateOffer(m_server.Url("/files/vis.xml"), strGoodHash), eUpdateExitInstalled, true},
    };
    // The cases share one home folder, so the matching one must stay last: once 2.0 is installed,
    // a refused case after it would no longer find version 1.0 and no file.
    for (const auto& c : aCases) {
        const int nRequests = m_server.GetRequestCount();
        EXPECT_EQ(c.nExitCode, InstallOfferedUpdates(SaveOffer(c.strOffer))) << c.pszCase;
        EXPECT_EQ(c.bFetched, m_server.GetRequestCount() > nRequests) << c.pszCase;
        const bool bInstalled = c.nExitCode == eUpdateExitInstalled;
        EXPECT_EQ(bInstalled, fs::exists(Installed())) << c.pszCase;
        EXPECT_EQ(bInstalled ? "2.0" : "1.0", InstalledVersion()) << c.pszCase;
    }
    EXPECT_EQ("visualizer 2", ReadTextFile(Installed()));
    // Installed, it is offered no more; the download folder is gone.
    CUpdateInfo info;
    // The very same offer is parsed again. Its version now equals the installed one, so it is no
    // longer newer.
    ASSERT_EQ(1, ParseUpdateInformation(
                     info, CWString::FromUtf8(UpdateOffer(m_server.Url("/files/vis.xml"), strGoodHash)), CWString()));
    EXPECT_TRUE(info.aOffered.empty());
    EXPECT_FALSE(fs::exists(HomePath() / "data" / "Temp" / "Update Install"));
    // An offer file that does not exist has an exit code of its own, apart from a failed download.
    EXPECT_EQ(eUpdateExitUnreadable, InstallOfferedUpdates(CWString::FromUtf8((HomePath() / "none.xml").string())));
}

TEST_F(UpdateInstallTest, ANewerDataFileInTheOfferIsWrittenWhereTheProgramLooksFirst)
{
    const std::string strBlock = "<FileAssociations version=\"9\"><DescriptionTypes/></FileAssociations>";
    const std::string strText = "<!-- begin file associations -->" + strBlock + "<!-- end file associations -->";
    EXPECT_EQ(eUpdateExitInstalled, InstallOfferedUpdates(SaveOffer(strText)));
    EXPECT_EQ(strBlock, ReadTextFile(HomePath() / "data" / "Data" / "Custom Resources" / "FileAssociations.xml"));
    CUpdateInfo info;
    // The file just written has version 9, the same as the block in the offer, so the second parse
    // offers nothing. This also shows that the parser compares with the written copy.
    ASSERT_EQ(1, ParseUpdateInformation(info, CWString::FromUtf8(strText), CWString()));
    EXPECT_TRUE(info.aOffered.empty());
}

TEST_F(UpdateInstallTest, TheBuiltHelperTakesTheUpdateArguments)
{
    // The helper is a process of its own that works on the same settings, so this process closes
    // them before starting it.
    CloseSettingsRegistry();
    const CWString strOffer = SaveOffer(UpdateOffer(m_server.Url("/files/vis.xml"), PackageSha256(m_strDescription)));
    int nExitCode = -1;
    // /Update without a file name must end with the usage code. ASSERT_TRUE covers only whether
    // the helper ran; its verdict comes back in nExitCode.
    ASSERT_TRUE(RunPackageInstaller(u"/Update", true, &nExitCode));
    EXPECT_EQ(eUpdateExitUsage, nExitCode);
    // The quotes keep the path one argument even if it contains spaces.
    ASSERT_TRUE(RunPackageInstaller(u"/Q /Update \"" + strOffer + u"\"", true, &nExitCode));
    EXPECT_EQ(eUpdateExitInstalled, nExitCode);
    EXPECT_EQ("visualizer 2", ReadTextFile(Installed()));
}

// On the 1920 x 1080 headless desktop: the menu bar's "Help" and its "Check for Updates...".
constexpr int kHelpMenuX = 208;
constexpr int kHelpMenuY = 13;
// This point lies in the opened Help menu, so the click on Help has to come first.
constexpr int kCheckForUpdatesX = 240;
constexpr int kCheckForUpdatesY = 58;
// Sent in decimal by std::to_string, as "type 13".
constexpr int kEnterKey = 0x0D;

// Writes the lines and then waits 400 ms, giving the program time to act before the next step. The
// result says only that the lines were written, not that the program did anything with them.
bool Input(const fs::path& input, const std::string& strLines)
{
    const bool bWritten = WriteProgramInput(input, strLines);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return bWritten;
}

// Builds one command line: At("click", 208, 13) gives "click 208 13" and a line feed.
std::string At(const char* pszVerb, int x, int y)
{
    return std::string(pszVerb) + ' ' + std::to_string(x) + ' ' + std::to_string(y) + '\n';
}

TEST_F(UpdateInstallTest, HelpCheckForUpdatesInstallsTheOfferAndRefusesATamperedOne)
{
    m_server.SetAnswer("/update", UpdateOffer(m_server.Url("/files/vis.xml"), PackageSha256(m_strDescription)));
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(kUpdateAddressSetting, CWString::FromUtf8(m_server.Url("/update"))));
        // Only the menu checks: the start-up check is off.
        ASSERT_TRUE(key.WriteString(u"Startup - Check For New Version", u"(1:0)(1:1)"));
    }
    // The program runs as another process and reads the address and the start-up setting from
    // here, so they are written and closed first.
    CloseSettingsRegistry();
    const fs::path input = HomePath() / "desktop-input";
    // The pipe must exist before the program starts, because its path is passed in the
    // environment.
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    // The menu walk's log names every window that comes up: the result's box among them.
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const fs::path installedShot = HomePath() / "installed.png";
    // The chain stops at the first step that fails. The log lines are awaited before the snapshot
    // so that the result's box is already up, and Enter then closes the box to free the menu for
    // the second round. The outcome is kept in a bool: an ASSERT here would leave the test with
    // the program still running.
    const bool bInstalled = WaitForScreenshot(start.screenshot) && Input(input, At("click", kHelpMenuX, kHelpMenuY)) &&
                            Input(input, "snapshot " + (HomePath() / "help-menu.png").string() + '\n') &&
                            Input(input, At("click", kCheckForUpdatesX, kCheckForUpdatesY)) &&
                            WaitForProgramLog("Installer helper ended with exit code 0: The updates were installed.") &&
                            WaitForProgramLog("\"Check for Updates\"") &&
                            Input(input, "snapshot " + installedShot.string() + '\n') &&
                            WaitForScreenshot(installedShot) &&
                            Input(input, "type " + std::to_string(kEnterKey) + '\n');
    // Read now, before the second offer could change the file.
    const std::string strInstalled = ReadTextFile(Installed());

    // The next offer's package is not the one its description names.
    const std::string strTampered = UpdatePackDescription(m_server.Url("/files/tampered.zip"), PackageSha256(m_strZip));
    // The offer says 3.0 because 2.0 is installed by now and would not be offered again. Its hash
    // matches the description, which leaves the package's hash as the only mismatch.
    m_server.SetAnswer("/update", UpdateOffer(m_server.Url("/files/tampered.xml"), PackageSha256(strTampered), "3.0"));
    // The log already holds the first round's "Check for Updates" line, so the second round
    // searches only what is written after this mark.
    const size_t nMark = ProgramLogMark();
    const fs::path refusedShot = HomePath() / "refused.png";
    const bool bRefused = bInstalled && Input(input, At("click", kHelpMenuX, kHelpMenuY)) &&
                          Input(input, At("click", kCheckForUpdatesX, kCheckForUpdatesY)) &&
                          WaitForProgramLogAfter(
                              nMark, "Installer helper ended with exit code 4: The update was not installed: a "
                                     "downloaded file does not match its SHA-256") &&
                          WaitForProgramLogAfter(nMark, "\"Check for Updates\"") &&
                          Input(input, "snapshot " + refusedShot.string() + '\n') && WaitForScreenshot(refusedShot) &&
                          Input(input, "type " + std::to_string(kEnterKey) + '\n');
    // Copies the screenshots to a folder of the caller's choice when the variable is set. Errors
    // go into a local code and are ignored, so a missing picture does not fail the test.
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS"))
        for (const char* pszShot : {"help-menu.png", "installed.png", "refused.png"}) {
            std::error_code error;
            fs::copy_file(HomePath() / pszShot, fs::path(pszKeep) / pszShot, fs::copy_options::overwrite_existing,
                          error);
        }
    // The program is ended before the first ASSERT that could leave the test early.
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bInstalled) << "Help > Check for Updates... did not install the offered package";
    EXPECT_EQ("visualizer 2", strInstalled);
    EXPECT_TRUE(bRefused) << "the tampered package was not refused with its message";
    // The refused offer must leave the earlier package and its version 2.0 in place, with no trace
    // of 3.0.
    EXPECT_EQ("visualizer 2", ReadTextFile(Installed()));
    EXPECT_EQ("2.0", InstalledVersion());
}

} // namespace
