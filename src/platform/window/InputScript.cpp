/*
 * Turns text commands into CInputInjector calls. A detached thread only splits the input into
 * lines and posts them; parsing and injection happen in RunInputScriptLine on the UI thread, which
 * keeps the commands in the order they were read.
 */
#include "platform/window/InputScript.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/window/InputInjector.h"
#include "platform/window/UiThread.h"

namespace {

bool ParseVirtualKey(const std::string& strText, BYTE& nKey)
{
    try {
        size_t nUsed = 0;
        // Base 0 lets the prefix choose: "65" and "0x41" both give 65, while a leading 0 means
        // octal. nUsed exposes trailing text, so "65x" is refused.
        const unsigned long nValue = std::stoul(strText, &nUsed, 0);
        if (nUsed != strText.size() || nValue == 0 || nValue > 0xFE)
            return false;
        nKey = static_cast<BYTE>(nValue);
        return true;
    } catch (const std::exception&) {
        // std::stoul throws when there are no digits or the number overflows, so a missing
        // argument also ends here.
        return false;
    }
}

} // namespace

bool RunInputScriptLine(const std::string& strLine)
{
    std::istringstream words(strLine);
    std::string strVerb;
    std::string strArgument;
    // Only the first two words are read; anything after them is ignored.
    words >> strVerb >> strArgument;
    if (strVerb == "background" && strArgument.empty()) {
        CInputInjector::LoseForeground();
        return true;
    }
    BYTE nKey = 0;
    if (!ParseVirtualKey(strArgument, nKey))
        return false;
    if (strVerb == "press")
        CInputInjector::Key(nKey, EKeyAction::Press);
    else if (strVerb == "release")
        CInputInjector::Key(nKey, EKeyAction::Release);
    else if (strVerb == "type")
        CInputInjector::TypeKey(nKey);
    else
        return false;
    return true;
}

bool StartInputScriptReader(const std::string& strPath)
{
    try {
        // Detached: a pipe that is never written keeps it waiting until the process ends.
        std::thread([strPath] {
            std::ifstream in(strPath);
            std::string strLine;
            while (std::getline(in, strLine)) {
                if (strLine.empty())
                    continue;
                // The line is captured by value because the loop overwrites strLine before the
                // posted call may run.
                PostToUiThread([strLine] {
                    if (!RunInputScriptLine(strLine))
                        std::fprintf(stderr, "Input script: unknown line '%s'\n", strLine.c_str());
                });
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
