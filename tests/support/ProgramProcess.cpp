/*
 * Starts the program with a prepared environment, limits and redirected streams, then follows it
 * from outside through its exit status, log, layout file and input pipe. StartProgram builds its
 * strings and arrays in the parent and leaves little more than system calls to the child; the pid
 * it returns goes to ProgramExitCode or EndProgram. The waits share one polling loop, and those on
 * the log read the file again at each look. A log mark has to be taken before the action whose
 * effect is awaited, or a quick answer lies before it and is missed.
 */
#include "support/ProgramProcess.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "support/ChildProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

fs::path LayoutPathOf(const fs::path& screenshot)
{
    // Appended to the whole name, so shot.png gives shot.png.layout; replacing the extension would
    // lose the .png.
    return fs::path(screenshot.string() + ".layout");
}

// The program's environment: the test's, with the start's values set over it.
std::vector<std::string> ProgramEnvironment(const SProgramStart& start)
{
    // The defaults stand first: the last value of a name wins, so a start's own aEnvironment can
    // replace them.
    std::vector<std::pair<std::string, std::string>> aSet{{"HALVORA_DISPLAY", "headless"}};
    if (!start.screenshot.empty())
        aSet.emplace_back("HALVORA_SCREENSHOT", start.screenshot.string());
    aSet.insert(aSet.end(), start.aEnvironment.begin(), start.aEnvironment.end());
    std::vector<std::string> aEnvironment;
    for (char** ppsz = environ; *ppsz; ++ppsz) {
        const std::string_view strEntry(*ppsz);
        const std::string_view strName = strEntry.substr(0, strEntry.find('='));
        // An inherited entry is dropped when its name will be set, as with two entries of one name
        // a lookup could find the old value.
        if (std::none_of(aSet.begin(), aSet.end(), [&](const auto& entry) { return entry.first == strName; }))
            aEnvironment.emplace_back(strEntry);
    }
    // A name set twice takes its last value, as setenv would.
    for (const auto& entry : aSet) {
        // With the '=' in the prefix, setting A_B removes only A_B and leaves A_BC alone.
        const std::string strPrefix = entry.first + '=';
        std::erase_if(aEnvironment, [&](const std::string& strEntry) { return strEntry.starts_with(strPrefix); });
        aEnvironment.push_back(strPrefix + entry.second);
    }
    return aEnvironment;
}

// The splash screen would stand over the middle of the screen for a second after every start
// without arguments: only the tests that look for it get it.
void KeepSplashScreenAway(const SProgramStart& start)
{
    constexpr char16_t kShowSplash[] = u"Startup - Show Splash Screen";
    CSettingsKey key;
    if (!OpenSettingsKey(kPreferencesKeyName, key, kSettingsCreate))
        return;
    // Only a missing value is written, so a setting the test stored before the start stays as it
    // is.
    if (key.ValueExists(kShowSplash) < 0)
        key.WriteInt(kShowSplash, start.bSplash ? 1 : 0);
    key.Close();
    CloseSettingsRegistry();
}

} // namespace

pid_t StartProgram(const std::vector<std::string>& aArguments, const SProgramStart& start)
{
    // All the child needs is made before the fork: a child of a threaded process may make only
    // async-signal-safe calls until it runs the program, as another thread may have held the
    // allocator's lock when it forked (a malloc would then wait for ever).
    if (aArguments.empty())
        KeepSplashScreenAway(start);
    std::vector<std::string> aEnvironment = ProgramEnvironment(start);
    // Holds pointers into the strings of aEnvironment, which must stay unchanged until the child
    // has called execve.
    std::vector<char*> envp;
    for (std::string& strEntry : aEnvironment)
        envp.push_back(strEntry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(HALVORA_PROGRAM_PATH)};
    for (const auto& strArgument : aArguments)
        argv.push_back(const_cast<char*>(strArgument.c_str()));
    argv.push_back(nullptr);
    const struct rlimit limit {
        start.nFileSizeLimit, start.nFileSizeLimit
    };
    // Taken before the fork: if the test dies before the child's prctl, no death signal comes, but
    // getppid then differs from this pid and the child gives up.
    const pid_t nTest = getpid();
    return StartChildProcess([&] {
        // A test process that dies (a sanitizer's abort, say) takes its program with it: a
        // program left running would hold the test's output open until the run times out.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != nTest)
            return 126;
        if (!start.workingFolder.empty() && chdir(start.workingFolder.c_str()) != 0)
            return 126;
        // Root passes over file modes through these capabilities. Leaving the bounding set takes
        // effect at execve, when root's rights are worked out anew; other users have nothing to
        // drop.
        if (start.bFileModesHold && geteuid() == 0) {
            for (const int nCapability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
                if (prctl(PR_CAPBSET_DROP, nCapability, 0, 0, 0) != 0)
                    return 126;
            }
        }
        if (start.nFileSizeLimit > 0) {
            // An ignored signal stays ignored across execve, so a write past the limit returns
            // EFBIG to the program instead of killing it.
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 126;
        }
        for (const auto& [path, nStream] :
             {std::pair(&start.errorFile, STDERR_FILENO), std::pair(&start.outputFile, STDOUT_FILENO)}) {
            if (path->empty())
                continue;
            // The descriptor itself closes at execve, while the copy dup2 makes on the standard
            // stream doesn't inherit O_CLOEXEC and stays open.
            const int nFile = open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (nFile < 0 || dup2(nFile, nStream) < 0)
                return 126;
        }
        execve(HALVORA_PROGRAM_PATH, argv.data(), envp.data());
        // Reached only when execve failed; 127 tells that apart from the 126 of a failed
        // preparation.
        return 127;
    });
}

int ProgramExitCode(pid_t nPid, std::chrono::seconds patience)
{
    const int nStatus = WaitForChildProcess(nPid, static_cast<int>(patience.count() * 1000));
    // A program killed by a signal has no exit code and gives -1, just as a failed wait does.
    return nStatus >= 0 && WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

int EndProgram(pid_t nPid)
{
    // To kill, pid 0 means the test's own process group and -1 every process it may signal, so a
    // failed start must not get that far.
    if (nPid <= 0)
        return -1;
    kill(nPid, SIGTERM);
    return ProgramExitCode(nPid);
}

namespace {

bool WaitWithPauses(const std::function<bool()>& fnCondition, std::chrono::seconds patience,
                    std::chrono::milliseconds firstPause)
{
    constexpr auto kLongestPause = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The condition is tested before the deadline, so it is looked at once even with no patience.
    // From 1 ms the pauses run 1, 2, 4, 8, 16, 20, 20; from 20 ms they stay level.
    for (auto pause = firstPause; !fnCondition(); pause = std::min(pause * 2, kLongestPause)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

} // namespace

bool WaitUntil(const std::function<bool()>& fnCondition, std::chrono::seconds patience)
{
    return WaitWithPauses(fnCondition, patience, std::chrono::milliseconds(20));
}

bool WaitUntilPromptly(const std::function<bool()>& fnCondition, std::chrono::seconds patience)
{
    return WaitWithPauses(fnCondition, patience, std::chrono::milliseconds(1));
}

std::string ReadTextFile(const fs::path& path)
{
    return ReadTextFileFrom(path, 0);
}

// The tests poll growing logs many times a second: the bytes are read in blocks, not through
// a character iterator (test code is unoptimised), and only those past the offset.
std::string ReadTextFileFrom(const fs::path& path, size_t nOffset)
{
    std::string strText;
    const int nFile = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFile < 0)
        return strText;
    char buffer[65536];
    // Each read starts after the bytes already held, so an interrupted one is simply repeated, and
    // text appended meanwhile is taken too. An offset at or past the end gives an empty text.
    for (ssize_t nRead;
         (nRead = pread(nFile, buffer, sizeof(buffer), static_cast<off_t>(nOffset + strText.size()))) != 0;) {
        if (nRead < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        strText.append(buffer, static_cast<size_t>(nRead));
    }
    close(nFile);
    return strText;
}

bool WaitForProgramLog(const std::string& strText)
{
    return WaitForProgramLog(strText, kProgramPatience);
}

bool WaitForProgramLog(const std::string& strText, std::chrono::seconds patience)
{
    return WaitUntil([&] { return ReadTextFile(GetLogFilePath().ToUtf8()).find(strText) != std::string::npos; },
                     patience);
}

size_t ProgramLogMark()
{
    std::error_code ec;
    const auto nSize = fs::file_size(GetLogFilePath().ToUtf8(), ec);
    // Without a log yet the mark is 0, and everything logged later counts as new.
    return ec ? 0 : static_cast<size_t>(nSize);
}

bool WaitForProgramLogAfter(size_t nMark, const std::string& strText)
{
    return WaitUntil([&] {
        // A log shorter than the mark is a new run's, read from its start.
        const size_t nFrom = ProgramLogMark() < nMark ? 0 : nMark;
        return ReadTextFileFrom(GetLogFilePath().ToUtf8(), nFrom).find(strText) != std::string::npos;
    });
}

std::vector<SLoggedMenuItem> WaitForLoggedMenuLevel(size_t nMark)
{
    std::vector<SLoggedMenuItem> aLevel;
    (void)WaitUntil([&] {
        std::vector<SLoggedMenuItem> aLast;
        size_t nCount = 0;
        bool bShown = false;
        // Parsed afresh from the mark at each look, since the program may still be in the middle
        // of logging the level.
        std::istringstream in(ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark));
        for (std::string strLine; std::getline(in, strLine);) {
            const size_t nShown = strLine.find("Menu shown at depth");
            if (nShown != std::string::npos) {
                const size_t nWith = strLine.find(" with ", nShown);
                nCount = nWith == std::string::npos ? 0 : std::stoul(strLine.substr(nWith + 6));
                // A later level replaces the one before, so after a submenu opens only its items
                // are returned.
                aLast.clear();
                bShown = true;
            }
            const size_t nItem = strLine.find("Menu item: ");
            if (nItem == std::string::npos || !bShown)
                continue;
            // The prefix has 11 characters: "Menu item: enabled|Play" gives the state "enabled"
            // and the text "Play". Without a bar the whole rest is the state.
            const std::string strItem = strLine.substr(nItem + 11);
            const size_t nBar = strItem.find('|');
            std::string strText = nBar == std::string::npos ? std::string() : strItem.substr(nBar + 1);
            while (!strText.empty() && (strText.back() == '\r' || strText.back() == '\n'))
                strText.pop_back();
            aLast.push_back({strItem.substr(0, nBar), std::move(strText)});
        }
        // With a count of 5 and 3 items logged so far, the wait goes on; a level counting 0 is
        // complete at once.
        if (!bShown || aLast.size() < nCount)
            return false;
        aLevel = std::move(aLast);
        return true;
    });
    return aLevel;
}

std::map<std::string, RECT> ReadScreenshotLayout(const fs::path& screenshot)
{
    std::map<std::string, RECT> mapRects;
    std::ifstream in(LayoutPathOf(screenshot));
    for (std::string strLine; std::getline(in, strLine);) {
        const size_t nTab = strLine.find('\t');
        // Lines without a tab are skipped, and a missing file gives an empty map.
        if (nTab == std::string::npos)
            continue;
        RECT rc{};
        std::istringstream(strLine.substr(nTab + 1)) >> rc.left >> rc.top >> rc.right >> rc.bottom;
        mapRects[strLine.substr(0, nTab)] = rc;
    }
    return mapRects;
}

bool WaitForScreenshot(const fs::path& screenshot)
{
    // The layout file is written after the picture.
    return WaitUntil([&] { return fs::exists(LayoutPathOf(screenshot)); });
}

bool WriteProgramInput(const fs::path& input, const std::string& strLines)
{
    int nPipe = -1;
    // Without O_NONBLOCK, opening a pipe nobody reads would block beyond the patience; with it the
    // open fails and is tried again.
    if (!WaitUntil([&] { return (nPipe = open(input.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }))
        return false;
    // Written in one call and not resumed: a partial write counts as failure.
    const bool bWritten = write(nPipe, strLines.data(), strLines.size()) == static_cast<ssize_t>(strLines.size());
    close(nPipe);
    return bWritten;
}

bool DeclineImportOffer(const fs::path& input, size_t nMark)
{
    // The order matters: Escape sent before the dialog is up would go elsewhere. Both waits use
    // the same mark, so it must lie after the end of any earlier Import Folder dialog.
    return WaitForProgramLogAfter(nMark, "CSynchronizeDatabaseFolderDlg::OnInitDialog") &&
           WriteProgramInput(input, "type 27\n") &&
           WaitForProgramLogAfter(nMark, "Window destroyed: #32770 \"Import Folder\"");
}
