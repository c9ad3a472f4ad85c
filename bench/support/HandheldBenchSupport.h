#pragma once
// What the benchmarks of the handheld pages share: the application's core on the UI thread with
// the handheld engine and an empty library loaded from a folder, and folder devices in it.

#include <filesystem>
#include <string>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "devices/engine/HHDeviceMap.h"
#include "library/root/HVDBCore.h"
#include "platform/controls/CommonControls.h"
#include "platform/window/UiThread.h"
#include "support/BenchSupport.h"
#include "system/settings/Preferences.h"
#include "system/threads/ThreadNotificationWindow.h"

// False when the library would not load.
inline bool StartBenchCoreWithHandheldEngine(const CBenchFolder& home)
{
    AttachUiThread();
    (void)OpenPreferencesKey();
    RegisterStandardControls();
    (void)CThreadNotificationWindow::EnsureCreated();
    RegisterOwnDevicePlugins();
    CHVToolsCore::SetToolCreator(EHVTool::HandheldEngine,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CHHDeviceMap(); });
    g_pCore.Reset(new CHVCore);
    (void)g_pCore->CreateRouter();
    (void)g_pCore->CreateTools();
    (void)g_pCore->CreateDB();
    const std::filesystem::path library = home.GetPath() / "Library";
    std::filesystem::create_directories(library);
    return g_pCore->GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8(library.string() + "/"), false, -1) ==
           eLibraryLoaded;
}

inline void EndBenchCoreWithHandheldEngine()
{
    DestroyHVCore();
    CHVToolsCore::SetToolCreator(EHVTool::HandheldEngine, {});
    ClosePreferencesKey();
    DetachUiThread();
}

// A device of the handheld engine in the named sub-folder; null without the engine.
inline CHHManager* MakeBenchFolderDevice(const CBenchFolder& home, const std::string& strFolder)
{
    auto* pEngine = dynamic_cast<CHHDeviceMap*>(GetToolsCore()->GetHandheldEngine(true));
    if (!pEngine)
        return nullptr;
    const std::filesystem::path folder = home.GetPath() / strFolder;
    std::filesystem::create_directories(folder);
    CHHManager* pDevice = pEngine->CreateManager();
    pDevice->GetDescription().SetDrivePath(CWString::FromUtf8(folder.string()));
    pDevice->SaveProxyDevicePath(false);
    return pDevice;
}
