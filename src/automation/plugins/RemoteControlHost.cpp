/*
 * Keeps a record for each usable remote-control plug-in and turns the codes they report into
 * program commands. Records are read from the settings, then loaded, started, stopped and released
 * in that order; COM plug-ins are held through an object and an event sink, Girder ones through
 * their own helper functions. A code comes from the sink through ReceiveCode, or as a window
 * message, and both paths end in TakeCommand, where the translator's decision sends it to a
 * learning window, posts a command or drops it. InstallRemoteControlHost must run first, as it
 * sets the creator of the host.
 */
#include "automation/plugins/RemoteControlHost.h"

#include <unistd.h>

#include <cwctype>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/frame/FrameServices.h"
#include "app/frame/LoaderThread.h"
#include "automation/plugins/ComRegistration.h"
#include "automation/plugins/PluginInstall.h"
#include "automation/plugins/RemoteControlPage.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/ModuleLoader.h"
#include "system/modules/RemotePluginAbi.h"
#include "system/settings/PluginKeys.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr UINT_PTR kRetryTimer = 1;
constexpr int kCreateRemotePluginsAction = 9;
constexpr size_t kErrorTextChars = 512;

// The function-local static is built on first use, so a poster can be set before any host exists.
std::function<void(int, int)>& CommandPoster()
{
    static std::function<void(int, int)> s_fnPost;
    return s_fnPost;
}

// A missing or unreadable value gives the zero GUID, which LoadPluginList takes to mean that the
// entry is not a complete COM plug-in.
GUID ReadGuid(const CSettingsKey& key, const char16_t* pszName)
{
    GUID guid{};
    const CWString strText = key.ReadString(pszName);
    if (strText.IsEmpty() || FAILED(CLSIDFromString(strText.GetString(), &guid)))
        return GUID{};
    return guid;
}

bool IsZero(const GUID& guid)
{
    return guid == GUID{};
}

// Null when the plug-in has no connection points or none for this event interface; LoadPlugin
// treats both as a failed load.
CComPtr<IConnectionPoint> FindEventPoint(IRemotePlugin* pControl, const GUID& eiid)
{
    CComPtr<IConnectionPointContainer> spContainer;
    CComPtr<IConnectionPoint> spPoint;
    // ComOut hands its pointer over when its statement ends.
    (void)pControl->QueryInterface(IID_IConnectionPointContainer, ComOut(spContainer));
    if (spContainer)
        (void)spContainer->FindConnectionPoint(eiid, ComOut(spPoint));
    return spPoint;
}

// Our LIRC plug-in is registered from the module folder when no entry names it.
void RegisterOwnLircPlugin()
{
    if (OpenPluginKey(kRemoteControlCategory, kLircPluginName, kRemotePluginVersion))
        return;
    CWString strFolder = CModuleLoader::GetModuleFolder();
    // The folder may come with or without its last slash: "/opt/app" becomes "/opt/app/" before
    // the module name is added.
    if (strFolder.IsNotEmpty() && strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u"/";
    const CWString strPath = strFolder + kLircPluginModule;
    CSettingsKey key;
    // Ours ships with the program: a system plug-in, which Uninstall leaves alone.
    if (::access(strPath.ToUtf8().c_str(), R_OK) == 0 && RegisterComDll(strPath) == 1 &&
        OpenSettingsKey(kSystemPluginsKey, key, kSettingsCreate))
        key.WriteString(kLircPluginName, u"installed");
}

void OnRemoteLoaderAction(int nAction)
{
    if (nAction != kCreateRemotePluginsAction)
        return;
    // The host's constructor only loads the selected plug-ins; they start when the loader reaches
    // this action.
    if (CRCPluginsZN* pHost = GetRemoteControlHost())
        (void)pHost->StartSelectedPlugins();
}

} // namespace

// The event sink a COM plug-in reports its codes to; it lives while the plug-in holds it.
class CRemoteEventSink final : public CComObject<IRemotePluginEvents> {
public:
    CRemoteEventSink(CRemoteControlPluginManager& manager, const GUID& eiid) : m_manager(manager), m_eiid(eiid) {}

    HRESULT OnCode(const char16_t* pszCode, int32_t nElapsedMs) override
    {
        m_manager.ReceiveCode(CWString(pszCode ? pszCode : u""), nElapsedMs);
        return 1;
    }

protected:
    // The plug-in knows the event interface by its own EIID, read from its entry, so the sink must
    // answer to that id as well for the plug-in to get its callback.
    void* QueryExtraInterface(REFIID riid) override
    {
        return riid == m_eiid ? static_cast<IRemotePluginEvents*>(this) : nullptr;
    }

private:
    // A plain reference: the manager unloads its plug-ins in its destructor, so that none reports
    // through a sink after it is gone.
    CRemoteControlPluginManager& m_manager;
    const GUID m_eiid;
};

UINT GetRemoteIncomingCodeMessage()
{
    static const UINT s_nMessage = RegisterWindowMessageW(kRemoteIncomingCodeMessage);
    return s_nMessage;
}

CRemoteControlPluginManager::CRemoteControlPluginManager()
    : m_spSelf(std::make_shared<CRemoteControlPluginManager*>(this))
{
    // The list is read before the hidden window is made, so everything LoadPluginList calls must
    // cope with having no window yet.
    LoadPluginList();
    (void)CreateHidden(kVXNotificationClass, kRemoteControlWindowName);
}

CRemoteControlPluginManager::~CRemoteControlPluginManager()
{
    // The selection is saved while the records still exist; the libraries go last, once no plug-in
    // object made from them is held here.
    SaveSelection();
    // Stopped plug-ins report nothing more; codes still queued find no host.
    UnloadAllPlugins();
    m_spSelf.reset();
    m_aPlugins.clear();
    FreeUnusedPluginLibraries();
}

void CRemoteControlPluginManager::LoadPluginList()
{
    // Objects are released before their records are cleared, since a record holds plain pointers
    // that nothing else would release.
    UnloadAllPlugins();
    m_aPlugins.clear();
    CWStringArray aNames;
    ::LoadPluginList(kRemoteControlCategory, aNames, true);
    for (int i = 0; i < aNames.GetCount(); ++i) {
        std::unique_ptr<CSettingsKey> spKey = OpenPluginKey(kRemoteControlCategory, aNames[i], kRemotePluginVersion);
        if (!spKey)
            continue;
        auto spPlugin = std::make_unique<RemotePlugin>();
        spPlugin->strName = aNames[i];
        spPlugin->nSelected = spKey->ReadInt(u"Selected", 0);
        spPlugin->strTransmitter = spKey->ReadString(u"CurrentTransmitter");
        spPlugin->nConfigurable = spKey->ReadInt(u"Configurable", 0);
        spPlugin->clsid = ReadGuid(*spKey, u"CLSID");
        spPlugin->iid = ReadGuid(*spKey, u"IID");
        spPlugin->eiid = ReadGuid(*spKey, u"EIID");
        spPlugin->strPath = spKey->ReadString(u"Path");
        // A COM plug-in needs all three ids. An entry lacking one of them is kept only if it is
        // marked as a Girder plug-in; otherwise it gets no record and cannot be found by name.
        if (!IsZero(spPlugin->clsid) && !IsZero(spPlugin->iid) && !IsZero(spPlugin->eiid)) {
            m_aPlugins.push_back(std::move(spPlugin));
        } else if (spKey->ReadInt(u"GirderPlugin", 0) != 0) {
            spPlugin->nGirder = 1;
            spPlugin->strGirderFile = spKey->ReadString(u"Filename");
            m_aPlugins.push_back(std::move(spPlugin));
        }
    }
}

void CRemoteControlPluginManager::SaveSelection()
{
    for (const auto& spPlugin : m_aPlugins) {
        // An entry that has been removed since the list was read is skipped, not made again.
        if (std::unique_ptr<CSettingsKey> spKey = OpenPluginKey(kRemoteControlCategory, spPlugin->strName,
                                                                kRemotePluginVersion))
            spKey->WriteInt(u"Selected", spPlugin->nSelected);
    }
}

int CRemoteControlPluginManager::FindPlugin(const CWString& strName) const
{
    for (size_t i = 0; i < m_aPlugins.size(); ++i) {
        if (m_aPlugins[i]->strName == strName)
            return static_cast<int>(i);
    }
    return -1;
}

// Returns 1 when the plug-in is ready to start, also when it was loaded before, and 0 for an index
// out of range, so the -1 of FindPlugin can be passed straight in.
int CRemoteControlPluginManager::LoadPlugin(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aPlugins.size()))
        return 0;
    RemotePlugin& plugin = *m_aPlugins[nIndex];
    if (plugin.nGirder)
        return LoadGirderPlugin(plugin.girder, plugin.strGirderFile, GetHwnd());
    if (plugin.pControl)
        return 1;
    CLogScope scope(eLogGeneral, u"CRemoteControlPluginManager::LoadPlugin");
    CNamedMutex lock;
    void* pObject = nullptr;
    if (CreateRegisteredInstance(plugin.strPath, &pObject, plugin.clsid, plugin.iid, lock) != 1 || !pObject) {
        scope.Log(u"Cannot create %s", plugin.strName);
        ShowInformationBox(u"Cannot create remote control plug-in '%s'.", plugin.strName);
        return 0;
    }
    plugin.pControl = static_cast<IRemotePlugin*>(pObject);
    const CComPtr<IConnectionPoint> spPoint = FindEventPoint(plugin.pControl, plugin.eiid);
    plugin.pSink = new CRemoteEventSink(*this, plugin.eiid);
    // A plug-in that cannot report codes is of no use here, so it is released again. The cookie is
    // set to 0 first, which keeps ReleaseObjects from disconnecting a sink that was never
    // connected.
    if (!spPoint || FAILED(spPoint->Advise(plugin.pSink, &plugin.nCookie))) {
        scope.Log(u"No events from %s", plugin.strName);
        plugin.nCookie = 0;
        ReleaseObjects(plugin);
        return 0;
    }
    return 1;
}

int CRemoteControlPluginManager::LoadPluginByName(const CWString& strName)
{
    return LoadPlugin(FindPlugin(strName));
}

void CRemoteControlPluginManager::LoadSelectedPlugins()
{
    for (size_t i = 0; i < m_aPlugins.size(); ++i) {
        if (m_aPlugins[i]->nSelected)
            (void)LoadPlugin(static_cast<int>(i));
    }
}

// Makes one attempt and writes the outcome into the record. nStarted means that a start was tried,
// and nFailed that it did not work, so a running plug-in has 1 and 0, a failed one 1 and 1, a
// stopped one 0 and 0.
void CRemoteControlPluginManager::StartRecord(RemotePlugin& plugin)
{
    plugin.nStarted = 1;
    plugin.nFailed = 1;
    plugin.nErrorCode = 0;
    plugin.strError.Empty();
    if (plugin.nGirder) {
        plugin.nFailed = StartGirderPlugin(plugin.girder, plugin.nErrorCode, plugin.strError) ? 0 : 1;
        return;
    }
    if (!plugin.pControl) {
        // A non-zero code, so StartPlugin sets the retry timer for this case too.
        plugin.nErrorCode = -1;
        plugin.strError = Translate(u"Plugin not found.");
        return;
    }
    char16_t szError[kErrorTextChars] = {};
    int32_t nError = 0;
    const HRESULT hr = plugin.pControl->Start(&nError, szError, kErrorTextChars);
    // A plug-in may fill all 512 characters without an end mark; the last one is forced to zero
    // before the text is read as a string.
    szError[kErrorTextChars - 1] = 0;
    plugin.nErrorCode = nError;
    if (szError[0])
        plugin.strError = szError;
    // Only S_OK counts as started; other success codes, S_FALSE among them, are failures here.
    plugin.nFailed = hr != S_OK ? 1 : 0;
}

int CRemoteControlPluginManager::StartPlugin(int nIndex)
{
    // There is one timer and one retry index for all plug-ins, so any new start replaces a waiting
    // retry.
    CancelRetry();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aPlugins.size()))
        return 0;
    RemotePlugin& plugin = *m_aPlugins[nIndex];
    // Already running: starting twice does nothing. A record whose last start failed goes on to
    // another attempt.
    if (plugin.nStarted && !plugin.nFailed)
        return 1;
    StartRecord(plugin);
    if (!plugin.nFailed)
        return 1;
    LogLine(eLogGeneral, u"CRemoteControlPluginManager::StartPlugin", u"%s did not start (%d): %s", plugin.strName,
            plugin.nErrorCode, plugin.strError);
    if (plugin.nErrorCode != 0) {
        m_nRetryIndex = nIndex;
        ::SetTimer(GetHwnd(), kRetryTimer, kRemoteRetryMs, nullptr);
    }
    // A failure without an error code is not retried, and is still a failure.
    return 0;
}

int CRemoteControlPluginManager::StartSelectedPlugins()
{
    int nStarted = 0;
    for (size_t i = 0; i < m_aPlugins.size(); ++i) {
        if (m_aPlugins[i]->nSelected && StartPlugin(static_cast<int>(i)))
            ++nStarted;
    }
    // The count covers plug-ins that were already running, as StartPlugin returns 1 for those too.
    return nStarted;
}

void CRemoteControlPluginManager::CancelRetry()
{
    m_nRetryIndex = -1;
    if (GetHwnd())
        ::KillTimer(GetHwnd(), kRetryTimer);
}

void CRemoteControlPluginManager::OnTimer(UINT_PTR nId)
{
    if (nId != kRetryTimer) {
        VXHiddenWnd::OnTimer(nId);
        return;
    }
    // The index is copied first because CancelRetry resets it to -1. Killing the timer makes it
    // fire once; if this attempt also fails with an error code, StartPlugin sets it again.
    const int nIndex = m_nRetryIndex;
    CancelRetry();
    (void)StartPlugin(nIndex);
}

void CRemoteControlPluginManager::StopAllPlugins()
{
    CancelRetry();
    for (const auto& spPlugin : m_aPlugins) {
        // nStarted is also set after a failed start, so such a plug-in gets its stop call as well.
        if (spPlugin->nStarted && spPlugin->nGirder)
            StopGirderPlugin(spPlugin->girder);
        else if (spPlugin->nStarted && spPlugin->pControl)
            (void)spPlugin->pControl->Stop();
        // Both flags are cleared; with nStarted left at 1, StartPlugin would take the plug-in for
        // running and not start it again.
        spPlugin->nStarted = 0;
        spPlugin->nFailed = 0;
    }
}

void CRemoteControlPluginManager::ReleaseObjects(RemotePlugin& plugin)
{
    // The sink is disconnected while the plug-in object is still held, then both references are
    // given back. Every field ends as null or 0, so a second call, or one for a record that was
    // never loaded, does nothing.
    if (plugin.pControl && plugin.pSink && plugin.nCookie) {
        if (const CComPtr<IConnectionPoint> spPoint = FindEventPoint(plugin.pControl, plugin.eiid))
            (void)spPoint->Unadvise(plugin.nCookie);
    }
    plugin.nCookie = 0;
    if (plugin.pSink)
        plugin.pSink->Release();
    plugin.pSink = nullptr;
    if (plugin.pControl)
        plugin.pControl->Release();
    plugin.pControl = nullptr;
}

void CRemoteControlPluginManager::UnloadAllPlugins()
{
    StopAllPlugins();
    for (const auto& spPlugin : m_aPlugins)
        ReleaseObjects(*spPlugin);
}

// Selecting with 1 is exclusive, while 0 changes only the given plug-in. With flags 1, 0, 0 and
// index 1, nSelect 1 gives 0, 1, 0; nSelect 0 leaves 1, 0, 0. Everything is unloaded first and the
// selected ones loaded anew, so running plug-ins stop even when nStart is 0.
int CRemoteControlPluginManager::SelectPlugin(int nIndex, int nSelect, int nStart)
{
    UnloadAllPlugins();
    for (size_t i = 0; i < m_aPlugins.size(); ++i) {
        const bool bThis = static_cast<int>(i) == nIndex;
        if (bThis || nSelect == 1)
            m_aPlugins[i]->nSelected = bThis ? nSelect : 0;
    }
    SaveSelection();
    LoadSelectedPlugins();
    // With nStart the result is the number of plug-ins running, otherwise just whether the call
    // was a selection.
    return nStart ? StartSelectedPlugins() : (nSelect != 0 ? 1 : 0);
}

int CRemoteControlPluginManager::SelectPluginByName(const CWString& strName, int nSelect, int nStart)
{
    const int nIndex = FindPlugin(strName);
    return nIndex < 0 ? 0 : SelectPlugin(nIndex, nSelect, nStart);
}

int CRemoteControlPluginManager::IsPluginSelected(const CWString& strName) const
{
    const int nIndex = FindPlugin(strName);
    return nIndex < 0 ? 0 : m_aPlugins[nIndex]->nSelected;
}

// An unknown name gives 0 for both values, the same as a plug-in that is stopped.
int CRemoteControlPluginManager::GetPluginState(const CWString& strName, int& nFailed) const
{
    const int nIndex = FindPlugin(strName);
    nFailed = nIndex < 0 ? 0 : m_aPlugins[nIndex]->nFailed;
    return nIndex < 0 ? 0 : m_aPlugins[nIndex]->nStarted;
}

// Does nothing for a COM plug-in that is not loaded, since its dialog is run by the object itself.
void CRemoteControlPluginManager::ConfigurePluginByName(const CWString& strName)
{
    const int nIndex = FindPlugin(strName);
    if (nIndex >= 0 && m_aPlugins[nIndex]->nGirder)
        ConfigureGirderPlugin(m_aPlugins[nIndex]->girder);
    else if (nIndex >= 0 && m_aPlugins[nIndex]->pControl)
        (void)m_aPlugins[nIndex]->pControl->Configure();
}

// The first started plug-in in list order decides: a Girder one compares by its own rules, a COM
// one needs equal text. With none started, nothing matches.
int CRemoteControlPluginManager::MatchCode(const CWString& strMapped, const CWString& strCode) const
{
    for (const auto& spPlugin : m_aPlugins) {
        if (spPlugin->nStarted && spPlugin->nGirder)
            return GirderCompareCodes(spPlugin->girder, strMapped, strCode);
        if (spPlugin->nStarted)
            return strMapped == strCode ? 1 : 0;
    }
    return 0;
}

LRESULT CRemoteControlPluginManager::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Registering a message can fail and give 0, which is also WM_NULL; the second test keeps such
    // messages from being read as codes.
    if (nMessage != GetRemoteCommandCodeMessage() || nMessage == 0)
        return VXHiddenWnd::WindowProc(nMessage, wParam, lParam);
    // The message carries ownership of a UTF-8 string on the heap, freed here on every path;
    // lParam is the elapsed time.
    const std::unique_ptr<std::string> spCode(reinterpret_cast<std::string*>(wParam));
    if (spCode)
        TakeCommand(CWString::FromUtf8(*spCode), static_cast<int>(lParam));
    return 1;
}

void CRemoteControlPluginManager::ReceiveCode(const CWString& strCode, int nElapsedMs)
{
    // The posted call may run after the manager is destroyed. It holds only a weak pointer to
    // m_spSelf, which the destructor resets, so a late code finds nothing and is dropped.
    const std::weak_ptr<CRemoteControlPluginManager*> wpSelf = m_spSelf;
    (void)PostToUiThread([wpSelf, strCode, nElapsedMs] {
        if (const auto spSelf = wpSelf.lock())
            (*spSelf)->TakeCommand(strCode, nElapsedMs);
    });
}

CRCPluginsZN::CRCPluginsZN()
    : m_translator(
          {[this](const CWString& strMapped, const CWString& strCode) { return MatchCode(strMapped, strCode) != 0; },
           [] {
               IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts();
               return pShortcuts && pShortcuts->IsModalPopupShowing();
           },
           [] {
               CSettingsKey key;
               // Read at each call, so a changed setting counts from the next code on; -1 stands
               // for not set.
               return OpenSettingsKey(kRemoteControlKey, key) ? key.ReadInt(kAntiRepeatSetting, -1) : -1;
           }})
{
    // The base constructor has already read the list and made the window, which loading needs:
    // Girder plug-ins are given its handle.
    LoadSelectedPlugins();
    m_translator.SetMappings(LoadMappings());
    BuildDefaultMappings(m_aDefaults, true);
}

CRCPluginsZN::~CRCPluginsZN() = default;

void CRCPluginsZN::SetCommandPoster(std::function<void(int, int)> fnPost)
{
    CommandPoster() = std::move(fnPost);
}

bool CRCPluginsZN::SaveMappings(const CWString& strName) const
{
    return ::SaveMappings(m_translator.GetMappings(), strName);
}

// A null window ends learning. The window and the translator's learning state change together, so
// a Learned decision has a window to go to.
void CRCPluginsZN::SetLearnWindow(HWND hWindow)
{
    m_hLearnWindow = hWindow;
    m_translator.SetLearning(hWindow != nullptr);
}

void CRCPluginsZN::TakeCommand(const CWString& strCode, int nElapsedMs)
{
    // A learning window that closed without saying so would go on taking every code; learning is
    // ended before the translator sees this one.
    if (m_hLearnWindow && !::IsWindow(m_hLearnWindow))
        SetLearnWindow(nullptr);
    const SRemoteDecision decision = m_translator.TakeCommand(strCode, nElapsedMs);
    // The receiving window must delete the string. When the post fails nobody receives it, so it
    // is deleted here.
    if (decision.eAction == SRemoteDecision::EAction::Learned) {
        // Each code goes as a copy, so a window that falls behind still reads every one.
        auto* pCode = new CWString(strCode);
        if (!::PostMessageW(m_hLearnWindow, GetRemoteIncomingCodeMessage(), reinterpret_cast<WPARAM>(pCode),
                            nElapsedMs))
            delete pCode;
        return;
    }
    if (decision.eAction != SRemoteDecision::EAction::Post)
        return;
    // A poster that is set replaces the normal command route; an empty one brings it back.
    if (CommandPoster())
        CommandPoster()(decision.nCommand, decision.nParameter);
    else
        (void)PostHVCommandArgs(decision.nCommand, decision.nParameter, -1);
}

// Tries the two fixed names, then the shortcut service, then a fallback. Without a text from the
// service, a key press with parameter 65 gives "Key 'A'" and with 13 "Key 0xd", while command
// 22005 gives "22005". Only that bare number counts as not known.
CWString GetRemoteCommandText(int nCommand, int nParameter, bool* pbKnown)
{
    CWString strText;
    if (nCommand == 22009)
        strText = u"Set Mode";
    else if (nCommand == kRemotePressKey && nParameter == 8)
        strText = u"Back";
    else if (IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts())
        strText = pShortcuts->GetCommandText(nCommand, nParameter, false, true);
    bool bKnown = true;
    if (strText.IsEmpty()) {
        if (nCommand == kRemotePressKey)
            strText = iswgraph(static_cast<wint_t>(nParameter)) ? CWString::FormatNew(u"Key '%c'", nParameter)
                                                                : CWString::FormatNew(u"Key 0x%x", nParameter);
        else {
            strText = CWString::FormatNew(u"%d", nCommand);
            bKnown = false;
        }
    }
    if (pbKnown)
        *pbKnown = bKnown;
    return strText;
}

// Turns a text back by building the text of each default mapping and comparing; the first equal
// one wins and brings its parameter. Other text must be a number from 10000 to 39999: "22005"
// gives command 22005 with parameter 0, while "9999" and "40000" set both to 0 and return 0.
int ParseRemoteCommandText(const CWString& strText, int& nCommand, int& nParameter)
{
    std::vector<RemoteMapping> aDefaults;
    BuildDefaultMappings(aDefaults, true);
    for (const RemoteMapping& mapping : aDefaults) {
        if (GetRemoteCommandText(mapping.nCommand, mapping.nParameter) == strText) {
            nCommand = mapping.nCommand;
            nParameter = mapping.nParameter;
            return 1;
        }
    }
    const std::optional<int64_t> onValue = ParseSettingNumber(strText);
    if (!onValue || *onValue < 10000 || *onValue > 39999) {
        nCommand = 0;
        nParameter = 0;
        return 0;
    }
    nCommand = static_cast<int>(*onValue);
    nParameter = 0;
    return 1;
}

CRCPluginsZN* GetRemoteControlHost()
{
    CHVToolsCore* pTools = GetToolsCore();
    // The cast holds because the creator set in InstallRemoteControlHost makes a CRCPluginsZN for
    // this tool; a creator returning another type would break it.
    return pTools ? static_cast<CRCPluginsZN*>(pTools->GetRemotePlugins()) : nullptr;
}

void InstallRemoteControlHost()
{
    CHVToolsCore::SetToolCreator(EHVTool::RemotePlugins, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        // Must come before the host is made, as its constructor reads the plug-in list and would
        // miss an entry added later.
        RegisterOwnLircPlugin();
        return new CRCPluginsZN();
    });
    AddLoaderActionHook(&OnRemoteLoaderAction);
    InstallRemoteControlOptionsPage();
}
