/*
 * Loads the remote server module, gives its server object an automation root and a port, and keeps
 * the running state in step with the preferences. The constructor reads the port and, when
 * auto-start is set, goes through the same Start as Apply does. Start first tears down what is
 * loaded, so a restart and a first start take one path, and each failure ends in the same
 * clean-up, message and cleared auto-start setting. The server's code lives in the loaded library,
 * so the object has to go before the library does.
 */
#include "automation/plugins/RemoteServerHelper.h"

#include <string>

#include "app/core/ToolsCore.h"
#include "automation/objects/ZNAutomation.h"
#include "automation/plugins/RemoteServerAbi.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

CWString& ModuleFolderForTests()
{
    static CWString s_strFolder;
    return s_strFolder;
}

CWString ModulePath()
{
    CWString strFolder = ModuleFolderForTests().IsNotEmpty() ? ModuleFolderForTests() : GetInstallFolder();
    // The module name is joined straight on, so a folder without a closing "/" gets one:
    // "/opt/app" becomes "/opt/app/RemoteServer.so".
    if (strFolder.IsNotEmpty() && strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u"/";
    return strFolder + CWString::FromUtf8(kRemoteServerModule);
}

} // namespace

int ToRemoteServerPort(int nValue)
{
    // For example 0, -5 and 65536 give the default port, while 1 and 65535 pass unchanged.
    return nValue <= 0 || nValue > 65535 ? kRemoteServerDefaultPort : nValue;
}

void CRemoteServerHelper::SetModuleFolderForTests(const CWString& strFolder)
{
    ModuleFolderForTests() = strFolder;
}

CRemoteServerHelper::CRemoteServerHelper()
{
    m_nPort = ToRemoteServerPort(g_PreferencesKey.ReadInt(kRemoteServerPortSetting, kRemoteServerDefaultPort));
    if (g_PreferencesKey.ReadInt(kRemoteServerAutoStartSetting, 0) != 0)
        (void)Start();
}

CRemoteServerHelper::~CRemoteServerHelper()
{
    Unload();
}

void CRemoteServerHelper::Unload()
{
    // The order matters: stop serving, delete the object, then free the library. The object's
    // destructor is code inside the library and could not run once that is unmapped.
    if (m_spServer)
        m_spServer->Stop();
    m_spServer.reset();
    m_library.Free();
    m_bRunning = false;
}

int CRemoteServerHelper::Start()
{
    CLogScope scope(eLogGeneral, u"CRemoteServerHelper::Start");
    Unload();
    const auto pfnGet = m_library.Load(ModulePath()) ? reinterpret_cast<PFN_GetRemoteServer>(
                                                           m_library.GetProc(CWString::FromUtf8(kRemoteServerExport)))
                                                     : nullptr;
    if (pfnGet) {
        // spRoot gives up its reference at the end of this block; the server lives on with the one
        // it took itself.
        auto spRoot = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false));
        m_spServer.reset(pfnGet(spRoot.Get()));
    }
    // The two calls report differently: SetOption passes with zero or more, Start only with a
    // non-zero value.
    if (m_spServer && m_spServer->SetOption(kRemoteServerPortOption, std::to_string(m_nPort).c_str()) >= 0 &&
        m_spServer->Start(0, 0, 0) != 0) {
        m_bRunning = true;
        scope.Log(u"Started on port %d", m_nPort);
        return 1;
    }
    scope.Log(u"Failed (module %s)", ModulePath());
    Unload();
    g_PreferencesKey.WriteInt(kRemoteServerAutoStartSetting, 0);
    ShowMessageBox(Translate(u"Failed to start Remote Server."), Translate(u"Information"));
    return 0;
}

int CRemoteServerHelper::Apply(bool bEnable, int nPort, bool bAutoStart)
{
    if (bEnable != m_bRunning || nPort != m_nPort) {
        m_nPort = ToRemoteServerPort(nPort);
        if (bEnable)
            (void)Start();
        else
            Unload();
    }
    g_PreferencesKey.WriteInt(kRemoteServerAutoStartSetting, bAutoStart ? 1 : 0);
    g_PreferencesKey.WriteInt(kRemoteServerPortSetting, nPort);
    return m_bRunning ? 1 : 0;
}

void InstallRemoteServerHelper()
{
    CHVToolsCore::SetToolCreator(EHVTool::ServerHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CRemoteServerHelper(); });
}
