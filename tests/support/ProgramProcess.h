#pragma once
// Runs the built program as a user starts it, headless, as a separate process of the test:
// the end-to-end tests start it, wait for what it writes (its log, a screenshot) and end it as
// the session's end does. The child keeps the test's home folder.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"

// Generous: a sanitizer build on a busy machine starts slowly.
inline constexpr auto kProgramPatience = std::chrono::seconds(60);

struct SProgramStart {
    std::filesystem::path workingFolder{}; // empty: the test's
    std::filesystem::path errorFile{};     // where standard error goes; empty: the test's
    std::filesystem::path screenshot{};    // where the first painted desktop goes; empty: none
    std::vector<std::pair<std::string, std::string>> aEnvironment{}; // set over the test's
    std::filesystem::path outputFile{};                              // where standard output goes; empty: the test's
    // Above this size a write fails as on a full disk (EFBIG: the process's file-size limit,
    // SIGXFSZ ignored); 0: no limit.
    uint64_t nFileSizeLimit = 0;
    // File modes hold for the program even when the test runs as root (the rights that pass
    // over them leave its capability bounding set).
    bool bFileModesHold = false;
    // A start without arguments shows the splash screen only when the test stored "Startup -
    // Show Splash Screen" or asks for it here; otherwise the start writes the setting off.
    bool bSplash = false;
};

// Starts the program with these arguments; -1 when it could not be started.
pid_t StartProgram(const std::vector<std::string>& aArguments, const SProgramStart& start = {});

// The exit code of a program that ends by itself, or -1 (also when it runs past the patience).
int ProgramExitCode(pid_t nPid, std::chrono::seconds patience = kProgramPatience);

// Ends the program as the session's end does (SIGTERM); its exit code, or -1.
int EndProgram(pid_t nPid);

// Polls until the condition holds; false when the patience ran out first.
bool WaitUntil(const std::function<bool()>& fnCondition, std::chrono::seconds patience = kProgramPatience);
// The same, looking again after 1 ms, then ever less often up to WaitUntil's pace: for an answer
// that comes within milliseconds and is waited for many times in a row (the mark after each
// step of a long walk through the program).
bool WaitUntilPromptly(const std::function<bool()>& fnCondition, std::chrono::seconds patience = kProgramPatience);

// The whole text of a file; empty when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);
// The text of a file past its first nOffset bytes; empty when it cannot be read.
std::string ReadTextFileFrom(const std::filesystem::path& path, size_t nOffset);

// True once the running program's log holds the text.
bool WaitForProgramLog(const std::string& strText);
bool WaitForProgramLog(const std::string& strText, std::chrono::seconds patience);

// Where the running program's log ends now. The first screen already logs what a later click
// logs again: a wait for what the click did looks only past the mark taken before it.
size_t ProgramLogMark();
// True once the log holds the text past the mark (anywhere, when a new run began the log anew).
bool WaitForProgramLogAfter(size_t nMark, const std::string& strText);

// An item of a menu level the program logged (HALVORA_LOG_MENUS): its state ("enabled",
// "greyed", "submenu", "toggle", "separator"...) and its text as logged.
struct SLoggedMenuItem {
    std::string strState;
    std::string strText;
    bool IsSelectable() const { return strState == "enabled" || strState == "submenu" || strState == "toggle"; }
};
// The menu level logged last past the mark, once the log holds all the items its first line
// counts (they are logged one line at a time); empty when none came whole in time.
std::vector<SLoggedMenuItem> WaitForLoggedMenuLevel(size_t nMark);

// The part rectangles the program wrote beside its screenshot ("<png>.layout"): element name
// -> rectangle on the desktop.
std::map<std::string, RECT> ReadScreenshotLayout(const std::filesystem::path& screenshot);

// Waits for the program's screenshot and its layout file; false when none came.
bool WaitForScreenshot(const std::filesystem::path& screenshot);

// Writes lines to the program's desktop input pipe (HALVORA_DESKTOP_INPUT) once the program
// reads it; false when it never did or the lines were not written whole.
bool WriteProgramInput(const std::filesystem::path& input, const std::string& strLines);
// An empty library's top-level media view offers the import once per list: past the mark the
// Import Folder dialog opens, and Escape through the desktop input closes it, as a user not after
// an import does. Its end shows in the log of a program run with HALVORA_LOG_MENUS. True when it
// opened and went.
bool DeclineImportOffer(const std::filesystem::path& input, size_t nMark);
