// Halvora's entry point. Start-up grows here as its parts are built; for now it brings up
// what exists (folders, settings, the debug log, the companion modules, the UI thread's
// notification window) and shuts them down in order.

#include <clocale>
#include <cstdio>

#include "core/Stopwatch.h"
#include "platform/base/ThreadId.h"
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
    CThreadNotificationWindow::EnsureCreated();
}

void ShutDown()
{
    CDebugLog::Instance().Stop();
    ClosePreferencesKey();
    CloseSettingsRegistry();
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
