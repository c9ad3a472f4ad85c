// The handheld engine's place in the running program: the tools core makes the device map on
// first use, the factory makes its managers, and the device plug-ins of the module folder are
// registered under the plug-in category "Handheld".

#include <cstdlib>

#include "app/core/Factory.h"
#include "app/core/ToolsCore.h"
#include "devices/engine/HHDeviceMap.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/PluginKeys.h"

namespace {

struct SOwnPlugin {
    const char16_t* pszName;
    const char16_t* pszFile;
};

// Our device plug-ins, each a library in the module folder.
constexpr SOwnPlugin kOwnPlugins[] = {
    {kHHPortableDrives, u"PortableDrives.so"},
    {u"Media Devices (MTP)", u"MTPDevices.so"},
};

} // namespace

// The machine-wide registrations point at our plug-ins where this program's modules are.
void RegisterOwnDevicePlugins()
{
    CLogScope scope(eLogHandheld, u"RegisterOwnDevicePlugins");
    CWString strFolder = CModuleLoader::GetModuleFolder();
    strFolder.TrimRightSet(u"/");
    for (const SOwnPlugin& plugin : kOwnPlugins) {
        const CWString strPath = strFolder + u"/" + plugin.pszFile;
        if (!FileExists(strPath))
            continue;
        auto spKey = OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE,
                                             CWString(kMachinePluginsKeyName) + u"\\" + kHandheldPluginCategory +
                                                 u"\\" + plugin.pszName,
                                             kSettingsCreate);
        if (!spKey)
            continue;
        if (spKey->ReadString(u"Path") != strPath)
            (void)spKey->WriteString(u"Path", strPath);
        if (spKey->ReadInt(u"IVersion", -1) != 1)
            (void)spKey->WriteInt(u"IVersion", 1);
        scope.Log(u"%s: %s", CWString(plugin.pszName), strPath);
    }
}

void InstallHandheldEngine()
{
    CHVToolsCore::SetToolCreator(EHVTool::HandheldEngine, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        RegisterOwnDevicePlugins();
        auto* pMap = new CHHDeviceMap();
        // The folder-device hook of the tree's tests keeps its own device.
        if (const char* pszHook = std::getenv("HALVORA_FOLDER_DEVICE"); !pszHook || !*pszHook)
            pMap->InstallServices();
        return pMap;
    });
    SHVFactoryMakers makers;
    makers.fnHandheldManager = [](CHHManagerMap* pDevices, const CWString& strKey, int nNumber) -> CHHManager* {
        return new CHHManager(dynamic_cast<CHHDeviceMap*>(pDevices), strKey, nNumber);
    };
    InstallFactoryMakers(std::move(makers));
}
