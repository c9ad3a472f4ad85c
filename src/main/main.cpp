// Halvora's entry point. Start-up grows here as its parts are built; for now it brings up
// what exists (folders, settings, the debug log, the companion modules, the UI thread's
// notification window) and shuts them down in order.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Stopwatch.h"
#include "platform/base/ThreadId.h"
#include "platform/window/sdl/SdlBackend.h"
#include "platform/window/UiThread.h"
#include "platform/window/WindowManager.h"
#include "system/folders/Folders.h"
#include "system/folders/ProcessInfo.h"
#include "system/log/DebugLog.h"
#include "system/log/LogScope.h"
#include "system/net/HttpRequest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/ToolsModule.h"

namespace {

bool HasEnvironment(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue && *pszValue;
}

// HALVORA_DISPLAY: "sdl", "headless", or unset / "auto" (SDL when a display is announced).
// SDL that cannot start leaves the headless desktop in place.
void ChooseDisplayBackend()
{
    const char* pszChoice = std::getenv("HALVORA_DISPLAY");
    const bool bAuto = !pszChoice || !*pszChoice || std::strcmp(pszChoice, "auto") == 0;
    const bool bWantSdl = bAuto ? HasEnvironment("DISPLAY") || HasEnvironment("WAYLAND_DISPLAY")
                                : std::strcmp(pszChoice, "sdl") == 0;
    if (!bAuto && !bWantSdl && std::strcmp(pszChoice, "headless") != 0)
        LogLine(eLogGeneral, u"ChooseDisplayBackend", u"HALVORA_DISPLAY=%s is not known: headless",
                CWString::FromUtf8(pszChoice));
    if (!bWantSdl)
        return;
    CWString strError;
    std::unique_ptr<IWindowBackend> spBackend = CreateSdlBackend(strError);
    if (!spBackend) {
        LogLine(eLogGeneral, u"ChooseDisplayBackend", u"SDL did not start (%s): headless", strError);
        return;
    }
    CWindowManager::Get().InstallBackend(std::move(spBackend));
    LogLine(eLogGeneral, u"ChooseDisplayBackend", u"SDL display");
}

void StartUp()
{
    // Numbers in files and settings use the "C" conventions; dates follow the user's locale.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId());
    OpenPreferencesKey();
    CDebugLog::Instance().Start();
    // Without the tools module translation is the identity and comparisons are plain.
    CToolsModule::Load();
    InstallHttpUrlLoader();
    // This thread runs the message loop: every other thread posts its work here.
    AttachUiThread();
    CThreadNotificationWindow::EnsureCreated();
    ChooseDisplayBackend();
}

void ShutDown()
{
    // The display thread stops and its windows go while this thread still exists.
    CWindowManager::Get().InstallBackend(nullptr);
    CDebugLog::Instance().Stop();
    ClosePreferencesKey();
    CloseSettingsRegistry();
    DetachUiThread();
}

} // namespace

int main()
{
    StartUp();
    {
        CLogScope scope(eLogGeneral, u"CHVApp::InitInstance");
        scope.Log(u"Data folder: %s", GetApplicationDataFolder());
        scope.Log(u"Settings folder: %s", GetSettingsFolder());
    }
    std::printf("Halvora: started and shut down cleanly; the library, playback and windows come with later parts.\n"
                "Data: %s\nLog: %s\n",
                GetApplicationDataFolder().ToUtf8().c_str(), GetLogFilePath().ToUtf8().c_str());
    ShutDown();
    return 0;
}
