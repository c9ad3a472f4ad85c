/*
 * Installs an Xlib error handler for the whole process that turns a protocol error into a line of
 * debug output.
 */
#include "platform/window/sdl/X11Errors.h"

// Xlib's names (None, Status, Bool ...) stay in this file.
#include <X11/Xlib.h>

#include <string>
#include <string_view>

#include "core/DebugOutput.h"

namespace {

int LogX11Error(Display* pDisplay, XErrorEvent* pError)
{
    char szText[256] = {};
    XGetErrorText(pDisplay, pError->error_code, szText, sizeof(szText));
    const std::string strLine = "X11 error (request " + std::to_string(pError->request_code) + ", resource " +
                                std::to_string(pError->resourceid) + "): " + szText;
    OutputDebugText(std::string_view(strLine));
    // Xlib ignores the value; that the handler returns at all lets the program go on.
    return 0;
}

} // namespace

void KeepX11ErrorsFromEndingTheProgram()
{
    XSetErrorHandler(&LogX11Error);
}
