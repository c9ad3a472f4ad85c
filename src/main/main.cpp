// Halvora's entry point. Start-up grows here as its parts are built; for now it brings up
// what exists (folders, settings, the debug log, the UI thread's notification window) and
// shuts them down in order.

#include <clocale>
#include <cstdio>

#include "core/Stopwatch.h"
#include "platform/base/ThreadId.h"
#include "system/folders/Folders.h"
#include "system/folders/ProcessInfo.h"
#include "system/log/DebugLog.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {

void StartUp()
{
    // Numbers in files and settings use the "C" conventions; dates follow the user's locale.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId());
    OpenPreferencesKey();
    CDebugLog::Instance().Start();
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
