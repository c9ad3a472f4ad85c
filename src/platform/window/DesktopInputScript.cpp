/*
 * Turns lines of text into injected input, drops and handler calls on the UI thread. A detached
 * reader cuts the file into lines; RunDesktopInputLine parses each on the calling thread and posts
 * a closure for it, so false means a refused line or a failed post. On the UI thread the closures
 * queue up and run one at a time, each held until the input left by the one before has been
 * retrieved. The queue and the input count have no lock and rely on being used on the UI thread
 * alone.
 */
#include "platform/window/DesktopInputScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <sstream>
#include <thread>
#include <vector>

#include "core/DebugOutput.h"
#include "core/WString.h"
#include "platform/window/DesktopDrop.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/RawInput.h"
#include "platform/window/UiThread.h"

namespace {

// A line acts once the input of the lines before it has been retrieved, as a user's next
// action follows what the last one showed. Input is retrieved after posted messages, so a
// line that finds that input waiting steps back behind it on a timer, which is retrieved last.
// Only the input there when the last line ran holds it: the desktop's own input (the pointer
// entering a tooltip that shows under it, over and over) must not hold it for good.
std::deque<std::function<void()>>& WaitingLines()
{
    static std::deque<std::function<void()>> s_aLines;
    return s_aLines;
}

uint64_t& InputBeforeNextLine()
{
    static uint64_t s_nCount = 0;
    return s_nCount;
}

// Declared ahead because this callback and RunWaitingLines refer to each other.
void CALLBACK RunWaitingLinesLater(HWND, UINT, UINT_PTR, DWORD);

void RunWaitingLines()
{
    std::deque<std::function<void()>>& aLines = WaitingLines();
    while (!aLines.empty()) {
        if (IsInputWaiting(InputBeforeNextLine())) {
            // An extra timer only finds the lines run already.
            SetTimer(nullptr, 0, 0, RunWaitingLinesLater);
            return;
        }
        // Taken off the queue before it runs: if the line's work pumps messages and so re-enters
        // this function, the same line cannot run twice.
        std::function<void()> fnLine = std::move(aLines.front());
        aLines.pop_front();
        fnLine();
        // Read after the call, so that the input fnLine itself posted is counted and holds the
        // next line.
        InputBeforeNextLine() = GetInputPostedCount();
    }
}

void CALLBACK RunWaitingLinesLater(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    // A timer set with SetTimer repeats until killed. Killing it here makes each wait fire once;
    // RunWaitingLines sets a new one if input is still waiting.
    KillTimer(nullptr, nTimer);
    RunWaitingLines();
}

// The line's work on the UI thread, in order, after the input that earlier lines made.
bool PostLine(std::function<void()> fnLine)
{
    return PostToUiThread([fnLine = std::move(fnLine)]() mutable {
        // Queued even when nothing waits, so a line that arrives while earlier ones are held takes
        // its place behind them.
        WaitingLines().push_back(std::move(fnLine));
        RunWaitingLines();
    });
}

// Empty until a handler is set; the posted line tests for that before it calls. The same holds for
// the three slots below.
std::function<void(const std::string&)>& SnapshotHandler()
{
    static std::function<void(const std::string&)> s_fnHandler;
    return s_fnHandler;
}

std::function<void(const std::string&)>& MarkHandler()
{
    static std::function<void(const std::string&)> s_fnHandler;
    return s_fnHandler;
}

std::function<void(const std::string&)>& CommandHandler()
{
    static std::function<void(const std::string&)> s_fnHandler;
    return s_fnHandler;
}

std::function<void(const std::string&)>& ChooseHandler()
{
    static std::function<void(const std::string&)> s_fnHandler;
    return s_fnHandler;
}

std::vector<CWString> SplitDropPaths(const std::string& strPaths)
{
    std::vector<CWString> aPaths;
    std::istringstream in(strPaths);
    // Only tabs separate, so a path may contain spaces. Empty pieces are dropped: "/a", two tabs,
    // "/b" gives two paths.
    for (std::string strPath; std::getline(in, strPath, '\t');) {
        if (!strPath.empty())
            aPaths.push_back(CWString::FromUtf8(strPath));
    }
    return aPaths;
}

// Decimal or 0x..; false beyond nMax.
bool ParseUnsignedText(const std::string& strText, unsigned long nMax, unsigned long& nValue)
{
    try {
        size_t nUsed = 0;
        // Base 0 takes the base from the prefix: "65" and "0x41" both give 65, and a leading 0
        // means octal, so "010" gives 8. Text without digits, or a number too large for the type,
        // throws and ends as false.
        nValue = std::stoul(strText, &nUsed, 0);
        // The whole text must be used up, or "12abc" would pass as 12.
        return nUsed == strText.size() && nValue <= nMax;
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseVirtualKey(const std::string& strText, BYTE& nKey)
{
    unsigned long nValue = 0;
    // Accepts 1 to 0xFE, so the cast to BYTE below loses nothing.
    if (!ParseUnsignedText(strText, 0xFE, nValue) || nValue == 0)
        return false;
    nKey = static_cast<BYTE>(nValue);
    return true;
}

// hid <usage page> <usage> <byte>...: the report of a HID device's top-level collection.
bool RunHidLine(std::istringstream& in)
{
    // Read as text first, because a stream in its default decimal mode would read "0x01" as 0 and
    // stop at the x.
    std::string strUsagePage;
    std::string strUsage;
    unsigned long nUsagePage = 0;
    unsigned long nUsage = 0;
    if (!(in >> strUsagePage >> strUsage) || !ParseUnsignedText(strUsagePage, 0xFFFF, nUsagePage) ||
        !ParseUnsignedText(strUsage, 0xFFFF, nUsage))
        return false;
    std::vector<BYTE> abReport;
    for (std::string strByte; in >> strByte;) {
        unsigned long nByte = 0;
        if (!ParseUnsignedText(strByte, 0xFF, nByte))
            return false;
        abReport.push_back(static_cast<BYTE>(nByte));
    }
    if (abReport.empty())
        return false;
    // The closure owns a copy of the report, as this function has returned by the time the line
    // runs.
    return PostLine([nUsagePage, nUsage, abReport] {
        (void)DeliverRawHidReport(static_cast<USHORT>(nUsagePage), static_cast<USHORT>(nUsage), abReport.data(),
                                  static_cast<UINT>(abReport.size()));
    });
}

bool RunKeyLine(const std::string& strVerb, const std::string& strArgument)
{
    BYTE nKey = 0;
    if (!ParseVirtualKey(strArgument, nKey))
        return false;
    if (strVerb == "type")
        return PostLine([nKey] { CInputInjector::TypeKey(nKey); });
    // Whatever is not "press" becomes a release here, so the caller must pass only type, press or
    // release.
    const EKeyAction action = strVerb == "press" ? EKeyAction::Press : EKeyAction::Release;
    return PostLine([nKey, action] { CInputInjector::Key(nKey, action); });
}

// click, rclick and dblclick at a screen point; move only moves the pointer there.
bool RunMouseLine(const std::string& strVerb, std::istringstream& in)
{
    int x = 0;
    int y = 0;
    std::string strRest;
    // Only blanks may follow the point: "click 10 20 5" is refused rather than run with the 5
    // ignored.
    if (!(in >> x >> y) || (std::getline(in, strRest) && strRest.find_first_not_of(" \t") != std::string::npos))
        return false;
    if (strVerb == "move")
        return PostLine([x, y] { CInputInjector::MoveMouse(x, y); });
    if (strVerb == "rclick")
        return PostLine([x, y] { CInputInjector::Click(x, y, EMouseButton::Right); });
    const int nClicks = strVerb == "dblclick" ? 2 : 1;
    // Both clicks of a dblclick go out in one line; as two lines, the second would wait until the
    // input of the first had been retrieved.
    return PostLine([x, y, nClicks] {
        for (int i = 0; i < nClicks; ++i)
            CInputInjector::Click(x, y);
    });
}

} // namespace

bool RunDesktopInputLine(const std::string& strLine)
{
    std::istringstream in(strLine);
    std::string strVerb;
    in >> strVerb;
    if (strVerb == "drop") {
        SDesktopDrop drop;
        std::string strPaths;
        // The rest of the line is taken whole, so blanks before the first path are skipped but
        // those inside paths stay.
        if (!(in >> drop.ptScreen.x >> drop.ptScreen.y) || !std::getline(in >> std::ws, strPaths))
            return false;
        drop.aFiles = SplitDropPaths(strPaths);
        return !drop.aFiles.empty() && PostLine([drop = std::move(drop)] { DeliverDesktopDrop(drop); });
    }
    if (strVerb == "click" || strVerb == "rclick" || strVerb == "dblclick" || strVerb == "move")
        return RunMouseLine(strVerb, in);
    if (strVerb == "hid")
        return RunHidLine(in);
    if (strVerb == "text") {
        std::string strText;
        // Blanks between the verb and the text are dropped, later ones are kept: "text  a b" sends
        // "a b".
        if (!std::getline(in >> std::ws, strText) || strText.empty())
            return false;
        return PostLine([strChars = CWString::FromUtf8(strText)] {
            for (int i = 0; i < strChars.GetLength(); ++i)
                CInputInjector::Character(strChars[i]);
        });
    }
    if (strVerb == "snapshot" || strVerb == "mark" || strVerb == "command" || strVerb == "choose") {
        std::string strText;
        if (!std::getline(in >> std::ws, strText) || strText.empty())
            return false;
        // The slots are function statics, so a reference to one stays valid in the closure. The
        // function in it is looked up only when the line runs, so a handler set after the line was
        // posted is still called.
        auto& fnHandler = strVerb == "mark"      ? MarkHandler()
                          : strVerb == "command" ? CommandHandler()
                          : strVerb == "choose"  ? ChooseHandler()
                                                 : SnapshotHandler();
        return PostLine([&fnHandler, strText] {
            if (fnHandler)
                fnHandler(strText);
        });
    }
    std::string strArgument;
    std::string strRest;
    in >> strArgument;
    // The remaining verbs take at most one argument, so "type 65 66" is refused.
    if (std::getline(in, strRest) && strRest.find_first_not_of(" \t") != std::string::npos)
        return false;
    if (strVerb == "type" || strVerb == "press" || strVerb == "release")
        return RunKeyLine(strVerb, strArgument);
    if (strVerb == "background" && strArgument.empty())
        return PostLine([] { CInputInjector::LoseForeground(); });
    return false;
}

namespace {

void RunScriptLine(const std::string& strLine)
{
    // An empty line is passed over silently, while one of blanks only has no verb and is reported.
    if (!strLine.empty() && !RunDesktopInputLine(strLine))
        OutputDebugText("Desktop input: the line \"" + strLine + "\" is not known; it is skipped");
}

} // namespace

void SetDesktopSnapshotHandler(std::function<void(const std::string& strPath)> fnHandler)
{
    SnapshotHandler() = std::move(fnHandler);
}

void SetDesktopCommandHandler(std::function<void(const std::string& strText)> fnHandler)
{
    CommandHandler() = std::move(fnHandler);
}

void SetDesktopChooseHandler(std::function<void(const std::string& strPath)> fnHandler)
{
    ChooseHandler() = std::move(fnHandler);
}

void SetDesktopMarkHandler(std::function<void(const std::string& strText)> fnHandler)
{
    MarkHandler() = std::move(fnHandler);
}

bool StartDesktopInputScript(const std::string& strPath)
{
    try {
        std::thread([strPath] {
            // A named pipe is held open for writing too: it never reaches its end between two
            // writers, so a line written while the last one was closing is never dropped.
            struct stat info {};
            const bool bPipe = stat(strPath.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
            const int nFile = open(strPath.c_str(), (bPipe ? O_RDWR : O_RDONLY) | O_CLOEXEC);
            // The thread ends without a report; the starter's true only says that the thread was
            // created.
            if (nFile < 0)
                return;
            std::string strPending;
            char buffer[4096];
            for (ssize_t nRead; (nRead = read(nFile, buffer, sizeof(buffer))) != 0;) {
                if (nRead < 0) {
                    // A signal that interrupts the read is no error; the read is tried again.
                    if (errno == EINTR)
                        continue;
                    break;
                }
                strPending.append(buffer, size_t(nRead));
                // An unfinished line stays in strPending until its newline comes: "type 6" in one
                // read and "5" with a newline in the next run as "type 65".
                for (size_t nEnd; (nEnd = strPending.find('\n')) != std::string::npos; strPending.erase(0, nEnd + 1))
                    RunScriptLine(strPending.substr(0, nEnd));
            }
            // The last line of a file may lack its newline and still runs.
            if (!strPending.empty())
                RunScriptLine(strPending);
            close(nFile);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
