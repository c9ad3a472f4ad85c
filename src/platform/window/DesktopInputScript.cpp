#include "platform/window/DesktopInputScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <thread>
#include <vector>

#include "core/DebugOutput.h"
#include "platform/window/DesktopDrop.h"
#include "platform/window/InputInjector.h"
#include "platform/window/UiThread.h"

namespace {

std::function<void(const std::string&)>& SnapshotHandler()
{
    static std::function<void(const std::string&)> s_fnHandler;
    return s_fnHandler;
}

std::vector<CWString> SplitDropPaths(const std::string& strPaths)
{
    std::vector<CWString> aPaths;
    std::istringstream in(strPaths);
    for (std::string strPath; std::getline(in, strPath, '\t');) {
        if (!strPath.empty())
            aPaths.push_back(CWString::FromUtf8(strPath));
    }
    return aPaths;
}

bool ParseVirtualKey(const std::string& strText, BYTE& nKey)
{
    try {
        size_t nUsed = 0;
        const unsigned long nValue = std::stoul(strText, &nUsed, 0);
        if (nUsed != strText.size() || nValue == 0 || nValue > 0xFE)
            return false;
        nKey = static_cast<BYTE>(nValue);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool RunKeyLine(const std::string& strVerb, const std::string& strArgument)
{
    BYTE nKey = 0;
    if (!ParseVirtualKey(strArgument, nKey))
        return false;
    if (strVerb == "type")
        return PostToUiThread([nKey] { CInputInjector::TypeKey(nKey); });
    const EKeyAction action = strVerb == "press" ? EKeyAction::Press : EKeyAction::Release;
    return PostToUiThread([nKey, action] { CInputInjector::Key(nKey, action); });
}

// click, rclick and dblclick at a screen point; move only moves the pointer there.
bool RunMouseLine(const std::string& strVerb, std::istringstream& in)
{
    int x = 0;
    int y = 0;
    std::string strRest;
    if (!(in >> x >> y) || (std::getline(in, strRest) && strRest.find_first_not_of(" \t") != std::string::npos))
        return false;
    if (strVerb == "move")
        return PostToUiThread([x, y] { CInputInjector::MoveMouse(x, y); });
    if (strVerb == "rclick")
        return PostToUiThread([x, y] { CInputInjector::Click(x, y, EMouseButton::Right); });
    const int nClicks = strVerb == "dblclick" ? 2 : 1;
    return PostToUiThread([x, y, nClicks] {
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
        if (!(in >> drop.ptScreen.x >> drop.ptScreen.y) || !std::getline(in >> std::ws, strPaths))
            return false;
        drop.aFiles = SplitDropPaths(strPaths);
        return !drop.aFiles.empty() && PostToUiThread([drop = std::move(drop)] { DeliverDesktopDrop(drop); });
    }
    if (strVerb == "click" || strVerb == "rclick" || strVerb == "dblclick" || strVerb == "move")
        return RunMouseLine(strVerb, in);
    if (strVerb == "snapshot") {
        std::string strPath;
        if (!std::getline(in >> std::ws, strPath) || strPath.empty())
            return false;
        return PostToUiThread([strPath] {
            if (SnapshotHandler())
                SnapshotHandler()(strPath);
        });
    }
    std::string strArgument;
    std::string strRest;
    in >> strArgument;
    if (std::getline(in, strRest) && strRest.find_first_not_of(" \t") != std::string::npos)
        return false;
    if (strVerb == "type" || strVerb == "press" || strVerb == "release")
        return RunKeyLine(strVerb, strArgument);
    if (strVerb == "background" && strArgument.empty())
        return PostToUiThread([] { CInputInjector::LoseForeground(); });
    return false;
}

namespace {

void RunScriptLine(const std::string& strLine)
{
    if (!strLine.empty() && !RunDesktopInputLine(strLine))
        OutputDebugText("Desktop input: the line \"" + strLine + "\" is not known; it is skipped");
}

} // namespace

void SetDesktopSnapshotHandler(std::function<void(const std::string& strPath)> fnHandler)
{
    SnapshotHandler() = std::move(fnHandler);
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
            if (nFile < 0)
                return;
            std::string strPending;
            char buffer[4096];
            for (ssize_t nRead; (nRead = read(nFile, buffer, sizeof(buffer))) != 0;) {
                if (nRead < 0) {
                    if (errno == EINTR)
                        continue;
                    break;
                }
                strPending.append(buffer, size_t(nRead));
                for (size_t nEnd; (nEnd = strPending.find('\n')) != std::string::npos; strPending.erase(0, nEnd + 1))
                    RunScriptLine(strPending.substr(0, nEnd));
            }
            if (!strPending.empty())
                RunScriptLine(strPending);
            close(nFile);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
