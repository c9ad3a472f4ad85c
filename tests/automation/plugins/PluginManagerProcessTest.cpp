// The built program, headless: Tools > "Plug-in Manager...", "Add Plug-in" and, as the file
// chooser's pick, the test's interface plug-in library. The plug-in registers itself and
// shows under "Interface"; its page's "Show" switches it on, and its Init asks the automation
// root for the version by dispatch and writes the answer to a file. At exit its Terminate runs.
// A classic-player input plug-in added the same way shows under "Input"; its About crashes the
// helper that runs it, and the program only shows a message. The stores stand under "Store",
// whose page hides a store and shows it again.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/HalvoraTest.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"

namespace fs = std::filesystem;

namespace plugin_manager_process {

// Places on the 1920 x 1080 headless desktop: the menu bar's "Tools" and its "Plug-in
// Manager..."; in the centred Plug-in Manager, "Add Plug-in", the tree's "Interface" root and
// the interface page's "Show".
constexpr int kToolsX = 169;
constexpr int kToolsY = 13;
constexpr int kPluginManagerItemX = 214;
constexpr int kPluginManagerItemY = 251;
constexpr int kAddPluginX = 824;
constexpr int kAddPluginY = 655;
// The tests click this root and reach the other roots from it by arrow or End keys, so a new root
// sorted near it changes the number of key presses they need.
constexpr int kInterfaceRootX = 734;
constexpr int kInterfaceRootY = 501;
constexpr int kShowX = 1069;
constexpr int kShowY = 608;
// The input page's "About".
constexpr int kAboutX = 1080;
constexpr int kAboutY = 606;
// The store page's "Show" and "Hide".
constexpr int kStoreShowX = 1069;
constexpr int kStoreHideX = 1164;
constexpr int kStoreButtonsY = 464;
// Windows virtual-key codes. Type sends them in decimal, so kVkEnd goes out as "type 35".
constexpr int kVkEnd = 0x23;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
// Writing to the input pipe brings no answer back, so this fixed pause gives the program time to
// act before the next step.
constexpr auto kSettling = std::chrono::milliseconds(700);

// The helpers return bool so that a test can chain its steps with &&: after the first failure the
// rest are skipped, without waiting for log lines that cannot come.
class PluginManagerProcessTest : public CHalvoraTest {
protected:
    // True means that the lines were written, not that the program acted on them. Callers that
    // need the effect wait for a log line or a screenshot afterwards.
    static bool Input(const fs::path& input, const std::string& strLines)
    {
        const bool bWritten = WriteProgramInput(input, strLines);
        std::this_thread::sleep_for(kSettling);
        return bWritten;
    }
    // The closing newline lets commands be joined in one Input call: Type(kVkRight) +
    // Type(kVkDown) becomes "type 39", then "type 40" on its own line.
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n'; }
    static std::string Type(int nKey) { return "type " + std::to_string(nKey) + '\n'; }
    // Asks the running program for a picture and waits until it is there, so a true result also
    // shows that the program still handles input.
    bool Snapshot(const fs::path& input, const char* pszName) const
    {
        const fs::path shot = HomePath() / pszName;
        const bool bShot = WriteProgramInput(input, "snapshot " + shot.string() + '\n') && WaitForScreenshot(shot);
        if (const char* pszKeep = std::getenv("HALVORA_KEEP_SHOTS")) {
            // With the error_code overload a failed copy does not throw, and the result stays that
            // of the screenshot itself.
            std::error_code error;
            fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing, error);
        }
        return bShot;
    }
};

TEST_F(PluginManagerProcessTest, AnAddedInterfacePluginIsSwitchedOnAndReachesTheRootUntilExit)
{
    const fs::path plugin = HomePath() / "plug-ins" / "TestInterfacePlugin.so";
    fs::create_directories(plugin.parent_path());
    fs::copy_file(HALVORA_TEST_INTERFACE_PLUGIN, plugin);
    const fs::path pluginLog = HomePath() / "plugin.log";
    const fs::path input = HomePath() / "desktop-input";
    // The pipe has to exist before the program starts, since its path is handed over in the
    // environment.
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_TEST_PLUGIN_LOG", pluginLog.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Navigation'");
    const bool bManager = bShown && Input(input, Click(kToolsX, kToolsY)) &&
                          Input(input, Click(kPluginManagerItemX, kPluginManagerItemY)) &&
                          WaitForProgramLog("Plug-in Manager shown") && Snapshot(input, "plugin-manager.png");
    // The "choose" line goes first: it sets the answer for the file chooser that the click on "Add
    // Plug-in" then asks.
    const bool bInstalled = bManager && Input(input, "choose " + plugin.string() + '\n') &&
                            Input(input, Click(kAddPluginX, kAddPluginY)) &&
                            WaitForProgramLog("Installed plug-in " + plugin.string());
    // The click selects the root, Right opens it and Down moves to its first child, whose page is
    // then logged.
    const bool bPage = bInstalled && Input(input, Click(kInterfaceRootX, kInterfaceRootY)) &&
                       Input(input, Type(kVkRight) + Type(kVkDown)) &&
                       WaitForProgramLog("Page of Interface: Test Interface Plugin") &&
                       Snapshot(input, "interface-page.png");
    // The plug-in writes this file itself, so it is read again until the answer appears; the
    // program's own log would not show that the dispatch call came back.
    const bool bStarted = bPage && Input(input, Click(kShowX, kShowY)) &&
                          WaitUntil([&] { return ReadTextFile(pluginLog).find("GetVersion: ") != std::string::npos; });
    const bool bSwitchedOn = bStarted && WaitForProgramLog("CInterfacePlugins::StartSelectedPlugin\tStoring") &&
                             Snapshot(input, "plugin-started.png");
    // The program is ended before the first ASSERT, because a failing ASSERT leaves the test at
    // once and would leave the program running. The results are kept in flags for that reason.
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "the program showed no main window";
    EXPECT_TRUE(bManager) << "Tools > Plug-in Manager... showed no Plug-in Manager";
    EXPECT_TRUE(bInstalled) << "the chosen plug-in library was not installed";
    EXPECT_TRUE(bPage) << "the plug-in was not listed under Interface with its page";
    EXPECT_TRUE(bStarted) << "Show did not start the plug-in";
    EXPECT_TRUE(bSwitchedOn) << "the started plug-in was not kept running";
    // Read after the program's end, since "Terminate" is written during exit.
    const std::string strLog = ReadTextFile(pluginLog);
    EXPECT_NE(std::string::npos, strLog.find("GetVersion: ")) << strLog;
    EXPECT_EQ(std::string::npos, strLog.find("no version object")) << strLog;
    // The newlines on both sides make this match a whole line of its own, not part of another
    // message.
    EXPECT_NE(std::string::npos, strLog.find("\nTerminate\n"))
        << "the plug-in's Terminate did not run at exit: " << strLog;
}

TEST_F(PluginManagerProcessTest, AnAddedInputPluginThatCrashesInItsAboutLeavesTheProgramRunning)
{
    const fs::path plugin = HomePath() / "plug-ins" / "ClassicInput.so";
    fs::create_directories(plugin.parent_path());
    fs::copy_file(HALVORA_TEST_PLUGIN_CLASSIC_INPUT, plugin);
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);

    // The steps up to the installation share one flag, so a failure here does not tell which of
    // them went wrong; the first test checks them apart.
    const bool bInstalled = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Navigation'") &&
                            Input(input, Click(kToolsX, kToolsY)) &&
                            Input(input, Click(kPluginManagerItemX, kPluginManagerItemY)) &&
                            WaitForProgramLog("Plug-in Manager shown") &&
                            Input(input, "choose " + plugin.string() + '\n') &&
                            Input(input, Click(kAddPluginX, kAddPluginY)) &&
                            WaitForProgramLog("Installed plug-in " + plugin.string());
    // "Input" sorts just above "Interface".
    const bool bPage = bInstalled && Input(input, Click(kInterfaceRootX, kInterfaceRootY)) &&
                       Input(input, Type(kVkUp) + Type(kVkRight) + Type(kVkDown)) &&
                       WaitForProgramLog("Page of Input: Classic Test Input") && Snapshot(input, "input-page.png");
    // The wait is for the program's own report about the helper, and the snapshot after it needs a
    // program that still answers.
    const bool bCrashed = bPage && Input(input, Click(kAboutX, kAboutY)) &&
                          WaitForProgramLog("ReportPluginDialog\tClassic Test Input: 134") &&
                          Snapshot(input, "input-plugin-crashed.png");
    // An exit code of 0 is the main check here: had the crash reached the program, it could not
    // have ended normally.
    EXPECT_EQ(0, EndProgram(nProgram)) << "the program went down with the plug-in";
    EXPECT_TRUE(bInstalled) << "the input plug-in was not installed";
    EXPECT_TRUE(bPage) << "the plug-in was not listed under Input with its page";
    EXPECT_TRUE(bCrashed) << "About did not run the plug-in in the helper";
}

// The encoders built with the program are listed under "Encoder", each with its page.
TEST_F(PluginManagerProcessTest, TheBuiltInEncodersAreListedUnderEncoder)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Navigation'") &&
                        Input(input, Click(kToolsX, kToolsY)) &&
                        Input(input, Click(kPluginManagerItemX, kPluginManagerItemY)) &&
                        WaitForProgramLog("Plug-in Manager shown");
    // "Encoder" sorts three above "Interface" (then "Handheld", "Input").
    const bool bFirst = bShown && Input(input, Click(kInterfaceRootX, kInterfaceRootY)) &&
                        Input(input, Type(kVkUp) + Type(kVkUp) + Type(kVkUp) + Type(kVkRight) + Type(kVkDown)) &&
                        WaitForProgramLog("Page of Encoder: FLAC") && Snapshot(input, "encoders.png");
    // Starting from bFirst skips the loop when the first page did not show. One Down is sent per
    // name, so the names must stand in the tree's order right after "FLAC"; an encoder sorted
    // between them would make the next wait fail.
    bool bAll = bFirst;
    for (const char* pszEncoder : {"MP3", "Ogg Vorbis", "WAV"})
        bAll = bAll && Input(input, Type(kVkDown)) && WaitForProgramLog(std::string("Page of Encoder: ") + pszEncoder);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "Tools > Plug-in Manager... showed no manager";
    EXPECT_TRUE(bFirst) << "no encoder under \"Encoder\"";
    EXPECT_TRUE(bAll) << "an encoder of the build is missing";
}

// "Store" is the last root; its first store's page hides the store, shows it and hides it
// again; the navigation tree, filled afterwards, lists the other stores only.
TEST_F(PluginManagerProcessTest, TheStoresAreListedUnderStoreWhosePageHidesAndShowsThem)
{
    const fs::path input = HomePath() / "desktop-input";
    ASSERT_EQ(0, mkfifo(input.c_str(), 0600));
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bShown = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Expanded 'Navigation'") &&
                        Input(input, Click(kToolsX, kToolsY)) &&
                        Input(input, Click(kPluginManagerItemX, kPluginManagerItemY)) &&
                        WaitForProgramLog("Plug-in Manager shown");
    // End jumps to the last row of the tree, which is the "Store" root as long as that root is
    // still closed. Right and Down then open it and go to its first store.
    const bool bPage = bShown && Input(input, Click(kInterfaceRootX, kInterfaceRootY)) &&
                       Input(input, Type(kVkEnd) + Type(kVkRight) + Type(kVkDown)) &&
                       WaitForProgramLog("Page of Store: Amazon") && Snapshot(input, "store-page.png");
    // The mark is taken before the click so that only log lines written after it count. "Hiding
    // Amazon" is awaited twice, and without the mark the second wait would be met by the first
    // line.
    const auto press = [&](int x, const char* pszDone) {
        const size_t nMark = ProgramLogMark();
        return Input(input, Click(x, kStoreButtonsY)) && WaitForProgramLogAfter(nMark, pszDone);
    };
    const bool bHidden = bPage && press(kStoreHideX, "CPluginsStoreDlg::OnCmdMsg\tHiding Amazon") &&
                         Snapshot(input, "store-hidden.png");
    // The sequence ends with the store hidden, which the check of the navigation tree below
    // depends on.
    const bool bShownAgain = bHidden && press(kStoreShowX, "CPluginsStoreDlg::OnCmdMsg\tShowing Amazon") &&
                             press(kStoreHideX, "CPluginsStoreDlg::OnCmdMsg\tHiding Amazon");
    // The tree's rectangle comes from the layout saved with the start screenshot, so the row to
    // click is worked out from it and not from a fixed place like the constants above.
    const RECT rcTree = ReadScreenshotLayout(start.screenshot)["Main Frame - Tree"];
    // The group is opened only now because its children are listed when it is filled; opened
    // earlier, it would still show the store.
    const bool bTree = bShownAgain && Input(input, OpenTreeGroupInput(rcTree, kServicesRow)) &&
                       WaitForProgramLog("Children of Services & Plug-ins: ");
    const std::string strLog = ReadTextFile(HomePath() / "data" / "Log.txt");
    const size_t nChildren = strLog.find("Children of Services & Plug-ins: ");
    // Cuts out the one log line that lists the children. Without the npos check substr would throw
    // when the line is absent; if the newline is missing, the text runs to the end of the log.
    const std::string strChildren = nChildren == std::string::npos
                                        ? std::string()
                                        : strLog.substr(nChildren, strLog.find('\n', nChildren) - nChildren);
    EXPECT_EQ(0, EndProgram(nProgram));
    ASSERT_TRUE(bShown) << "Tools > Plug-in Manager... showed no manager";
    EXPECT_TRUE(bPage) << "no store page under \"Store\"";
    EXPECT_TRUE(bHidden) << "Hide did not hide the store";
    EXPECT_TRUE(bShownAgain) << "Show did not show the hidden store again";
    ASSERT_TRUE(bTree) << "Services & Plug-ins did not open";
    EXPECT_EQ(strChildren.find("Amazon"), std::string::npos) << strChildren;
    // The missing "Amazon" alone would also hold for an empty list, so another store has to be
    // there.
    EXPECT_NE(strChildren.find("Audible"), std::string::npos) << strChildren;
}

} // namespace plugin_manager_process
