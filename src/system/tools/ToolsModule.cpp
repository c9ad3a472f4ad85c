/*
 * Loads the tools module once, sets it up and connects core and the settings helper to it through
 * hooks. One state object holds the module: the mutex guards loading, while an atomic pointer lets
 * readers skip the lock. The order matters: the module is prepared, then published, and the hooks
 * go in last. The hook functions look the module up on every call and have a fallback for when it
 * is gone.
 */
#include "system/tools/ToolsModule.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "core/CharCase.h"
#include "core/CoreHooks.h"
#include "core/WString.h"
#include "system/folders/Folders.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/BusyWindow.h"
#include "system/tools/MessageBoxPresenter.h"

namespace {

struct SToolsState {
    std::mutex m_mutex;
    std::unique_ptr<IToolsModule> m_spModule;
    // The loaded module, read without the lock: every translation and string service asks.
    std::atomic<IToolsModule*> m_pLoaded{nullptr};
    bool m_bTried = false;
    // The loader's lookup generation of the last try: a module missing then is looked for
    // again once lookups may answer otherwise.
    uint64_t m_nTriedGeneration = 0;
    std::string m_strFileName = HALVORA_TOOLS_MODULE;
};

SToolsState& State()
{
    static SToolsState s_state;
    return s_state;
}

CWString TranslateThroughModule(const CWString& strText)
{
    // GetLoaded rather than Get: a call through the hook then neither loads the module nor takes
    // the lock.
    IToolsModule* pModule = CToolsModule::GetLoaded();
    if (!pModule || strText.IsEmpty())
        return strText;
    return CWString(pModule->GetTranslationHelper()->Translate(strText));
}

int CompareThroughModule(const CWString& strA, const CWString& strB, int nValueKind, int nOption)
{
    IToolsModule* pModule = CToolsModule::GetLoaded();
    // Without the module the order is a plain one that ignores case, and the value kind and option
    // have no effect.
    if (!pModule)
        return CompareNoCaseUnits(strA.View(), strB.View());
    CStringHelper* pStrings = pModule->GetStringHelper();
    // A negative kind means untyped text and takes the plain comparison; kinds from 0 up compare
    // by sort key, ascending.
    if (nValueKind < 0)
        return pStrings->Compare(strA, strB, -1, nOption);
    return pStrings->CompareSortKeys(strA, strB, nValueKind, eSortAscending, nOption);
}

bool ProductValueThroughModule(const CWString& strPath, CWString& strValue)
{
    IToolsModule* pModule = CToolsModule::GetLoaded();
    std::u16string str;
    if (!pModule || !pModule->GetProductInfo()->GetDefinitionText(strPath, str))
        return false;
    strValue = CWString(str);
    return true;
}

void InstallHooks(bool bInstall)
{
    // Starting from the current hooks changes these two entries and keeps whatever else is
    // installed in core.
    SCoreHooks hooks = GetCoreHooks();
    hooks.pfnTranslate = bInstall ? &TranslateThroughModule : nullptr;
    hooks.pfnCompareTyped = bInstall ? &CompareThroughModule : nullptr;
    InstallCoreHooks(hooks);
    SSettingsHelperHooks settingsHooks;
    if (bInstall)
        settingsHooks.fnProductValue = &ProductValueThroughModule;
    InstallSettingsHelperHooks(std::move(settingsHooks));
}

// Runs under the state's lock and before the module is published, so other threads cannot get it
// half set up. Nothing called from here may come back to Get: the mutex is not recursive.
void Prepare(IToolsModule& module)
{
    module.GetTranslationHelper()->LoadLanguages(GetApplicationDataFolder() + u"Languages/");
    const CWString strDefinition = GetInstallFolder() + u"Data/ProductDefinition.xml";
    // Without the file the module keeps its built-in definition.
    module.GetProductInfo()->LoadFile(strDefinition);
    // The module's boxes are shown in our window system.
    module.GetMessageBoxHelper()->SetPresenter(&PresentMessageBox);
    module.GetMessageBoxHelper()->SetFileDialogPresenter(&PresentFileDialog);
    module.GetMessageBoxHelper()->SetBusyWindowPresenter(&PresentBusyWindow);
}

} // namespace

IToolsModule* CToolsModule::Get()
{
    SToolsState& state = State();
    // The acquire pairs with the release store below: a thread that sees the pointer also sees
    // everything Prepare did.
    if (IToolsModule* pLoaded = state.m_pLoaded.load(std::memory_order_acquire))
        return pLoaded;
    {
        std::lock_guard lock(state.m_mutex);
        const uint64_t nGeneration = CModuleLoader::GetLookupGeneration();
        // Checked again under the lock, because another thread may have loaded the module during
        // the wait. A failure is remembered for its generation: after a miss at generation 3,
        // calls return null until the number changes.
        if (state.m_bTried && (state.m_spModule || state.m_nTriedGeneration == nGeneration))
            return state.m_spModule.get();
        state.m_bTried = true;
        state.m_nTriedGeneration = nGeneration;
        state.m_spModule.reset(
            CModuleLoader::CreateInterface<IToolsModule>(state.m_strFileName.c_str(), HALVORA_TOOLS_ENTRY));
        if (!state.m_spModule)
            return nullptr;
        Prepare(*state.m_spModule);
        state.m_pLoaded.store(state.m_spModule.get(), std::memory_order_release);
    }
    // The pointer is already published here, so the first call through a hook finds the module
    // with GetLoaded.
    InstallHooks(true);
    return GetLoaded();
}

IToolsModule* CToolsModule::GetLoaded()
{
    return State().m_pLoaded.load(std::memory_order_acquire);
}

bool CToolsModule::Load()
{
    return Get() != nullptr;
}

void CToolsModule::ResetForTests(const char* pszFileName)
{
    // The hooks go first and the pointer is cleared before the module is destroyed, so that later
    // lookups find nothing. Module pointers fetched earlier are invalid after this.
    InstallHooks(false);
    SToolsState& state = State();
    std::lock_guard lock(state.m_mutex);
    state.m_pLoaded.store(nullptr, std::memory_order_release);
    state.m_spModule.reset();
    state.m_bTried = false;
    state.m_strFileName = pszFileName;
}
