/*
 * Runs interface plug-ins as COM controls, with one container window for each. StartSelectedPlugin
 * opens the plug-in's key, builds the container and the control host, and lets CreateAndInit make
 * the control and hand it the automation root; only then does the plug-in enter m_mapRunning, on
 * which showing, hiding and activating work. ReleasePlugin is the way back for failed starts,
 * hidden windows, deactivation and clean-up alike. Whether a plug-in is active and which mode it
 * has comes from the settings store. The rest of the program reaches the host through the hooks
 * set in InstallInterfacePluginHost.
 */
#include "automation/plugins/InterfacePluginHost.h"

#include <cerrno>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/frame/LoaderThread.h"
#include "app/startup/IncompleteShutdown.h"
#include "app/startup/Shutdown.h"
#include "automation/objects/ZNAutomation.h"
#include "automation/plugins/ComRegistration.h"
#include "platform/com/Variant.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/PluginKeys.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/kit/ControlHost.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/views/ListHeaderViews.h"

namespace {

constexpr int kStartInterfacePluginsAction = 2;
constexpr char16_t kLegacyPluginsFeature[] = u"/*/SpecialFeatures/SupportLegacyPlugins";

CWString EntryPath(const CWString& strName)
{
    return CWString(kPluginsKeyName) + u"\\" + kInterfaceCategory + u"\\" + strName;
}

// A class id from a braced text or a registered ProgID.
bool ReadClassId(const CSettingsKey& key, CLSID& clsid, CWString& strText)
{
    strText = key.ReadString(u"CLSID");
    if (strText.IsNotEmpty() && SUCCEEDED(CLSIDFromString(strText.GetString(), &clsid)))
        return true;
    // The second choice, used when the class id is missing or cannot be parsed. strText ends up
    // holding the text tried last, which the caller logs.
    strText = key.ReadString(u"ProdID");
    return strText.IsNotEmpty() && SUCCEEDED(CLSIDFromString(strText.GetString(), &clsid));
}

// The views open and close plug-in windows through the host.
class CPluginWindows final : public IInterfacePluginWindows {
public:
    HWND OpenWindow(const CWString& strPlugin, HWND hParent) override
    {
        CInterfacePluginHost* pHost = Host();
        return pHost ? pHost->ShowPlugin(strPlugin, hParent) : nullptr;
    }
    void CloseWindow(const CWString& strPlugin) override
    {
        if (CInterfacePluginHost* pHost = Host())
            pHost->HidePlugin(strPlugin);
    }

private:
    // Looked up on each call, since the tools core or the host may not exist; the views then get
    // no window and closing does nothing.
    static CInterfacePluginHost* Host()
    {
        CHVToolsCore* pTools = GetToolsCore();
        return pTools ? static_cast<CInterfacePluginHost*>(pTools->GetInterfacePlugins()) : nullptr;
    }
};

void OnLoaderAction(int nAction)
{
    if (nAction != kStartInterfacePluginsAction)
        return;
    CHVToolsCore* pTools = GetToolsCore();
    if (auto* pHost = pTools ? static_cast<CInterfacePluginHost*>(pTools->GetInterfacePlugins()) : nullptr)
        pHost->StartActivePlugins();
}

} // namespace

CInterfacePluginContainerWnd::CInterfacePluginContainerWnd(AxHost* pHost)
{
    WNDCLASSEXW windowClass{};
    // The window class is shared by all containers, so only the first one in the process registers
    // it.
    if (!GetClassInfoExW(nullptr, kPluginContainerClass, &windowClass)) {
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = WindowProc;
        windowClass.lpszClassName = kPluginContainerClass;
        RegisterClassExW(&windowClass);
    }
    const HWND hFrame = GetCommandFrameWindow();
    // Without a frame window the container has to be a popup, because a child window needs a
    // parent. It starts hidden with an empty size; ShowPlugin later gives it its place.
    m_hWnd = CreateWindowExW(WS_EX_NOPARENTNOTIFY | WS_EX_NOACTIVATE, kPluginContainerClass, kPluginContainerName,
                             (hFrame ? WS_CHILD : WS_POPUP) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, hFrame,
                             nullptr, nullptr, nullptr);
    // Set after creation, so messages sent during CreateWindowExW find no host and WindowProc
    // passes them on to default handling.
    if (m_hWnd)
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pHost));
}

CInterfacePluginContainerWnd::~CInterfacePluginContainerWnd()
{
    if (m_hWnd) {
        // Cleared first because destroying the window sends messages, and ReleasePlugin has by
        // then already deleted the host this pointer leads to.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

LRESULT CALLBACK CInterfacePluginContainerWnd::WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_SIZE) {
        // Keeps the control as large as its container. The client width is in the low word and the
        // height in the high word: 0x00C80140 makes the control 320 by 200.
        if (auto* pHost = reinterpret_cast<AxHost*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA)); pHost && pHost->IsWindow())
            pHost->SetWindowPos(VXWndRef(), 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

CInterfacePluginHost::CInterfacePluginHost() = default;

CInterfacePluginHost::~CInterfacePluginHost()
{
    CleanUp();
}

bool CInterfacePluginHost::SupportsLegacyPlugins() const
{
    return GetProductDefinitionValue(kLegacyPluginsFeature, 0) != 0;
}

std::vector<CInterfacePlugins::SPlugin> CInterfacePluginHost::GetPlugins() const
{
    CWStringArray aNames;
    (void)GetPluginList(aNames, true, false, false);
    std::vector<SPlugin> aPlugins;
    for (int i = 0; i < aNames.GetCount(); ++i) {
        SInterfacePluginState state;
        (void)ReadPluginState(aNames[i], state);
        aPlugins.push_back({aNames[i], state.nActive != 0, state.nEnabled != 0});
    }
    return aPlugins;
}

void CInterfacePluginHost::StartActivePlugins()
{
    if (!GetProductOption(kInterfacePluginsOption))
        return;
    // Only active plug-ins in always-active mode start here; the others start when ShowPlugin is
    // first asked for their window.
    CWStringArray aNames;
    (void)GetPluginList(aNames, true, true, false);
    for (int i = 0; i < aNames.GetCount(); ++i)
        (void)StartSelectedPlugin(aNames[i]);
}

HWND CInterfacePluginHost::StartSelectedPlugin(const CWString& strName)
{
    CLogScope scope(eLogGeneral, u"CInterfacePlugins::StartSelectedPlugin");
    scope.Log(u"Loading plugin: %s", strName);
    // A second start is harmless: the running plug-in's container is returned and nothing is
    // created.
    if (auto it = m_mapRunning.find(strName); it != m_mapRunning.end()) {
        scope.Log(u"Already running (hwnd: %d)",
                  static_cast<int>(reinterpret_cast<intptr_t>(it->second->GetContainer())));
        return it->second->GetContainer();
    }
    scope.Log(u"Loading options");
    std::unique_ptr<CSettingsKey> spKey = OpenPluginKey(kInterfaceCategory, strName, kInterfacePluginVersion);
    if (!spKey) {
        scope.Log(u"Failed (check interface version)");
        ShowInformationBox(u"Interface plug-in '%s' is not the correct version.", strName);
        return nullptr;
    }
    CLSID clsid{};
    CWString strClassId;
    (void)ReadClassId(*spKey, clsid, strClassId);
    const CWString strPath = spKey->ReadString(u"Path");
    // Skin 0 asks for the control unskinned: the skin engine draws only the program's own
    // windows, so there is nothing to switch.
    scope.Log(u"Options loaded (GUID: %s", strClassId);

    auto spRunning = std::make_unique<SRunning>();
    spRunning->strName = strName;
    spRunning->spHost = std::make_unique<AxHost>();
    // The container keeps a bare pointer to the host, so the host is made first and has to stay at
    // the same address; it is held by pointer for that reason and survives the move into the map.
    spRunning->spContainer = std::make_unique<CInterfacePluginContainerWnd>(spRunning->spHost.get());
    (void)ReadPluginState(strName, spRunning->state);
    scope.Log(u"Build plug-in information object");
    // Read before a possible ReleasePlugin, which resets the container.
    const HWND hContainer = spRunning->GetContainer();
    if (!CreateAndInit(scope, *spRunning, strPath, clsid)) {
        // A failed start keeps nothing: host and container go at once.
        ReleasePlugin(*spRunning);
        return hContainer;
    }
    scope.Log(u"Storing");
    // Stored only after Init has returned, so while a plug-in is initialising m_mapRunning does
    // not list it yet.
    m_mapRunning[strName] = std::move(spRunning);
    return hContainer;
}

bool CInterfacePluginHost::CreateAndInit(CLogScope& scope, SRunning& running, const CWString& strPath,
                                         const CLSID& clsid)
{
    scope.Log(u"Attempting to create COM control");
    bool bCreated = false;
    if (running.GetContainer()) {
        // Held from the registration check until the control exists, so no other process can
        // register the class for a different module in between. The slot may hold the lock even
        // when registration failed, which is why it is released on both paths.
        CNamedMutex lock;
        if (EnsureComClassRegistered(false, lock, strPath, clsid) == 1 && ActivateRegisteredClass(clsid))
            bCreated = running.spHost->Create(clsid, WS_CHILD | WS_VISIBLE, VXRect(), 0,
                                              VXWndRef::FromHwnd(running.GetContainer()));
        lock.Release();
    }
    const CWString& strName = running.strName;
    if (!bCreated) {
        scope.Log(u"Failed (last error = 0x%x)", static_cast<unsigned>(errno));
        ShowInformationBox(u"Interface plug-in '%s' could not be found or created.", strName);
        return false;
    }
    scope.Log(u"Attempting to get IUnknown interface");
    // From here on a failure leaves a created control behind; the caller's ReleasePlugin takes it
    // down.
    IOleObject* pControl = running.spHost->GetControl();
    if (!pControl) {
        scope.Log(u"Failed");
        ShowInformationBox(u"Interface plug-in '%s' must implement IUnknown interface.", strName);
        return false;
    }
    scope.Log(u"Attempting to get IDispatch interface");
    CComPtr<IDispatch> spDispatch = ComQuery<IDispatch>(pControl);
    if (!spDispatch) {
        scope.Log(u"Failed");
        ShowInformationBox(u"Interface plug-in '%s' must implement IDispatch interface.", strName);
        return false;
    }
    scope.Log(u"Getting Init(...) function");
    DISPID nInit = DISPID_UNKNOWN;
    // Init is found by its name, so a plug-in is free to give it any dispatch id.
    if (FAILED(GetDispatchId(spDispatch.Get(), CWString(u"Init"), &nInit))) {
        scope.Log(u"Failed (plugins must implement an Init(...) function");
        ShowInformationBox(u"Interface plug-in '%s' must implement Init function.", strName);
        return false;
    }
    scope.Log(u"Initializing");
    // Adopt takes over the reference the new object is born with, so the root goes away at the end
    // of this function unless the plug-in holds its own reference.
    auto spRoot = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false));
    // The argument only borrows the pointer from spRoot. Clearing it as a VARIANT as well would
    // release the root once too often.
    VARIANT arg{};
    arg.vt = VT_DISPATCH;
    arg.pdispVal = spRoot.Get();
    // The answer of Init is not looked at; the plug-in keeps the root with a reference of its own.
    (void)InvokeDispatch(spDispatch.Get(), nInit, DISPATCH_METHOD, &arg, 1, nullptr);
    return true;
}

void CInterfacePluginHost::ReleasePlugin(SRunning& running)
{
    CLogScope scope(eLogGeneral, u"CInterfacePlugins::ReleasePlugin");
    scope.Log(u"Plugin: %s", running.strName);
    // After a failed start there may be no control; the Terminate call is then skipped and the
    // rest of the release still runs.
    if (IOleObject* pControl = running.spHost ? running.spHost->GetControl() : nullptr) {
        if (CComPtr<IDispatch> spDispatch = ComQuery<IDispatch>(pControl)) {
            scope.Log(u"Calling terminate");
            // Unlike Init, Terminate is optional. The dispatch pointer goes out of scope before
            // the host is destroyed, so this function holds no reference to the control by then.
            DISPID nTerminate = DISPID_UNKNOWN;
            if (SUCCEEDED(GetDispatchId(spDispatch.Get(), CWString(u"Terminate"), &nTerminate)))
                (void)InvokeDispatch(spDispatch.Get(), nTerminate, DISPATCH_METHOD, nullptr, 0, nullptr);
            scope.Log(u"Releasing interface");
        }
    }
    scope.Log(u"Deleting member data");
    // Moved out before Destroy, so code that runs during the destruction finds an empty spHost;
    // ShowPlugin tests for exactly that and returns no window.
    if (std::unique_ptr<AxHost> spHost = std::move(running.spHost))
        spHost->Destroy();
    // The control's window is a child of the container, so the container goes after the host.
    running.spContainer.reset();
    // Libraries are asked to unload only after the control is gone, since one that still holds an
    // object would decline. During shutdown this step is left out.
    if (!CHVShutdownHelper::IsShuttingDown()) {
        scope.Log(u"Releasing unused libraries");
        FreeUnusedPluginLibraries();
    }
}

void CInterfacePluginHost::CleanUp()
{
    CLogScope scope(eLogGeneral, u"CInterfacePlugins::CleanUp");
    // ReleasePlugin empties the entries but does not touch the map, so the loop stays valid; the
    // entries are dropped together afterwards.
    for (auto& [strName, spRunning] : m_mapRunning) {
        scope.Log(u"Releasing plugin: %s", strName);
        ReleasePlugin(*spRunning);
    }
    scope.Log(u"Clearing stored plugin information");
    m_mapRunning.clear();
}

HWND CInterfacePluginHost::ShowPlugin(const CWString& strName, HWND hParent)
{
    if (!IsRunning(strName))
        (void)StartSelectedPlugin(strName);
    // Looked up afresh because the start above may have failed and left no entry.
    auto it = m_mapRunning.find(strName);
    if (it == m_mapRunning.end() || !it->second->spHost || !it->second->GetContainer())
        return nullptr;
    const HWND hContainer = it->second->GetContainer();
    if (GetParent(hContainer) != hParent)
        SetParent(hContainer, hParent);
    // This test is also false for a shown container inside a hidden parent; the extra ShowWindow
    // does no harm then.
    if (!IsWindowVisible(hContainer))
        ShowWindow(hContainer, SW_SHOW);
    return hContainer;
}

void CInterfacePluginHost::HidePlugin(const CWString& strName)
{
    auto it = m_mapRunning.find(strName);
    if (it == m_mapRunning.end())
        return;
    (void)ReadPluginState(strName, it->second->state);
    // The mode was just read again, so a changed setting counts from this hide on. An
    // always-active plug-in keeps running: its container is hidden and moved to the frame window,
    // because it would otherwise be destroyed along with the view's window as its child.
    if (it->second->state.nMode == kPluginModeAlwaysActive) {
        if (const HWND hContainer = it->second->GetContainer(); hContainer && IsWindow(hContainer)) {
            ShowWindow(hContainer, SW_HIDE);
            SetParent(hContainer, GetCommandFrameWindow());
        }
        return;
    }
    // In other modes hiding ends the plug-in, and the next ShowPlugin starts it from the
    // beginning.
    ReleasePlugin(*it->second);
    m_mapRunning.erase(it);
}

void CInterfacePluginHost::SetPluginActive(const CWString& strName, int nActive)
{
    CSettingsKey key;
    // Switching off a plug-in that is not running needs only the stored flag; starting it just to
    // stop it again is avoided.
    if (!IsRunning(strName) && nActive == 0) {
        if (OpenSettingsKey(EntryPath(strName), key, kSettingsCreate))
            key.WriteInt(u"Active", 0);
    } else {
        if (!IsRunning(strName))
            (void)StartSelectedPlugin(strName);
        // The flag is written only when the plug-in is really running, so a failed start leaves
        // the stored setting as it was.
        if (auto it = m_mapRunning.find(strName); it != m_mapRunning.end()) {
            if (OpenSettingsKey(EntryPath(strName), key, kSettingsCreate))
                key.WriteInt(u"Active", nActive);
            it->second->state.nActive = nActive;
            if (nActive == 0) {
                // The release needs the entry, so it comes before the erase, which invalidates the
                // iterator.
                ReleasePlugin(*it->second);
                m_mapRunning.erase(it);
            }
        }
    }
    // Sent on every path, also after a failed start, so that the display can match the actual
    // state.
    HVCommand command;
    command.code = HVC_REFRESH;
    command.param = 0;
    (void)SendHVCommand(command);
}

int CInterfacePluginHost::IsPluginActive(const CWString& strName) const
{
    // For a running plug-in the state kept in memory answers; otherwise the stored flag does. A
    // missing entry or a missing value counts as active.
    if (auto it = m_mapRunning.find(strName); it != m_mapRunning.end())
        return it->second->state.nActive;
    CSettingsKey key;
    if (!OpenSettingsKey(EntryPath(strName), key))
        return 1;
    return key.ReadInt(u"Active", 1);
}

int CInterfacePluginHost::DeactivateForeignPlugins()
{
    CWStringArray aNames;
    (void)GetPluginList(aNames, true, false, true);
    // Only the stored flags change; a plug-in that is already running is not stopped. The answer
    // is 1 when at least one active plug-in of another maker was found.
    for (int i = 0; i < aNames.GetCount(); ++i) {
        CSettingsKey key;
        if (OpenSettingsKey(EntryPath(aNames[i]), key, kSettingsCreate))
            key.WriteInt(u"Active", 0);
    }
    return aNames.IsEmpty() ? 0 : 1;
}

int CInterfacePluginHost::GetPluginList(CWStringArray& aNames, bool bActiveOnly, bool bAlwaysActiveOnly,
                                        bool bForeignOnly) const
{
    aNames.RemoveAll();
    CWStringArray aListed;
    LoadPluginList(kInterfaceCategory, aListed, SupportsLegacyPlugins());
    for (int i = 0; i < aListed.GetCount(); ++i) {
        std::unique_ptr<CSettingsKey> spKey = OpenPluginKey(kInterfaceCategory, aListed[i], kInterfacePluginVersion);
        // A plug-in whose key does not open for this interface version is left out of every list,
        // whatever the flags.
        if (!spKey)
            continue;
        SInterfacePluginState state;
        (void)ReadPluginState(aListed[i], state);
        // The flags narrow the list together: with the first two set, a plug-in must be both
        // active and in always-active mode.
        if ((bActiveOnly && state.nActive == 0) || (bAlwaysActiveOnly && state.nMode != kPluginModeAlwaysActive))
            continue;
        if (bForeignOnly) {
            const CWString strCompany = spKey->ReadString(u"Company");
            // The maker's name may stand anywhere in the company text and in any case. A plug-in
            // that names no company counts as foreign.
            if (strCompany.IsNotEmpty() && strCompany.FindNoCase(u"Vantrel") >= 0)
                continue;
        }
        aNames.Add(aListed[i]);
    }
    return 1;
}

int CInterfacePluginHost::ReadPluginState(const CWString& strName, SInterfacePluginState& state) const
{
    // The value -1 means that no mode was found yet. An empty name returns with it and as
    // inactive, leaving nEnabled untouched.
    state.nMode = -1;
    state.nActive = 0;
    if (strName.IsEmpty())
        return 0;
    CSettingsKey key;
    if (OpenSettingsKey(EntryPath(strName), key)) {
        state.nMode = key.ReadInt(u"PluginMode", -1);
        state.nActive = key.ReadInt(u"Active", 1);
        state.nEnabled = key.ReadInt(u"Enabled", 0);
    } else {
        // A plug-in without an entry counts as active but not enabled.
        state.nActive = 1;
        state.nEnabled = 0;
    }
    // The entry has no mode of its own, so the key opened by interface version is asked: with 2
    // stored there the mode becomes 2, and with nothing there it becomes 0.
    if (state.nMode == -1) {
        state.nMode = 0;
        if (std::unique_ptr<CSettingsKey> spEntry = OpenPluginKey(kInterfaceCategory, strName, kInterfacePluginVersion))
            state.nMode = spEntry->ReadInt(u"PluginMode", 0);
    }
    return 1;
}

void InstallInterfacePluginHost()
{
    // Static because its address is handed out below and has to stay valid after this function
    // returns.
    static CPluginWindows s_windows;
    // The casts from the tools core's plug-in tool to CInterfacePluginHost, in CPluginWindows and
    // OnLoaderAction, rely on this creator making exactly that type.
    CHVToolsCore::SetToolCreator(EHVTool::InterfacePlugins,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CInterfacePluginHost(); });
    SetInterfacePluginWindows(&s_windows);
    AddLoaderActionHook(&OnLoaderAction);
    // After an incomplete shutdown the user may start without the plug-ins of other makers.
    InstallResetDisablePluginsAction([] { return CInterfacePluginHost().DeactivateForeignPlugins(); });
}
