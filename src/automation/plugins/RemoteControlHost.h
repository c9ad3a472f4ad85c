#pragma once
// Remote controls. CRemoteControlPluginManager lists the remote-control plug-ins registered
// under "Plugins\RemoteControl" (interface version 2; COM plug-ins of RemotePluginAbi.h), loads
// the selected one (its object made through the class table, its events connected, or a
// Girder library of GirderHost.h, whose events arrive as "RC Command Code"), starts,
// stops and configures it; a start that fails with an error code is tried again 12 s later.
// Only one plug-in is selected at a time; "Selected" is stored in each entry.
// CRCPluginsZN completes it: every code a plug-in reports goes through the transmitter mapping
// (RemoteMappings.h) and becomes a posted command, or, while a window learns a button, a copy
// of the code posted to that window as "RC incoming code" (wParam: a CWString* the window
// deletes; lParam: the elapsed milliseconds).
// The tools core makes it on first use (GetRemotePlugins); the loader's start-up action makes
// it and starts the selected plug-in. Our own LIRC plug-in (VXRemoteLirc.so in the module
// folder) is registered when no entry names it yet.
// Thread: the UI thread; plug-ins report codes from any thread and the host takes them here.

#include <functional>
#include <memory>
#include <vector>

#include "app/core/Tool.h"
#include "automation/plugins/GirderHost.h"
#include "automation/plugins/RemoteMappings.h"
#include "core/WString.h"
#include "platform/base/Guid.h"
#include "ui/framework/HiddenWnd.h"

struct IRemotePlugin;
class CRemoteEventSink;

inline constexpr char16_t kRemoteControlWindowName[] = u"Vantrel Remote Control";
inline constexpr char16_t kRemoteIncomingCodeMessage[] = u"RC incoming code";
inline constexpr char16_t kActiveRemotePluginSetting[] = u"Active Plugin";
inline constexpr char16_t kLircPluginModule[] = u"VXRemoteLirc.so";
inline constexpr char16_t kLircPluginName[] = u"LIRC";
inline constexpr UINT kRemoteRetryMs = 12000;

struct RemotePlugin {
    CWString strName;
    GUID clsid{};
    GUID iid{};
    GUID eiid{};
    CWString strPath;
    DWORD nCookie = 0;
    CWString strTransmitter;
    int nConfigurable = 0;
    int nSelected = 0;
    int nStarted = 0;
    int nFailed = 0;
    int nErrorCode = 0;
    CWString strError;
    IRemotePlugin* pControl = nullptr;
    CRemoteEventSink* pSink = nullptr;
    int nGirder = 0;
    CWString strGirderFile;
    GirderLibrary girder;
};

class CRemoteControlPluginManager : public VXHiddenWnd {
public:
    CRemoteControlPluginManager();
    ~CRemoteControlPluginManager() override;

    void LoadPluginList();
    int LoadPlugin(int nIndex);
    int LoadPluginByName(const CWString& strName);
    void LoadSelectedPlugins();
    int StartPlugin(int nIndex);
    int StartSelectedPlugins();
    void StopAllPlugins();
    void UnloadAllPlugins();
    // Selecting one deselects every other; deselecting touches only that one.
    int SelectPlugin(int nIndex, int nSelect, int nStart);
    int SelectPluginByName(const CWString& strName, int nSelect, int nStart);
    int IsPluginSelected(const CWString& strName) const;
    // Started (and failed in nFailed); 0 and 0 for an unknown name.
    int GetPluginState(const CWString& strName, int& nFailed) const;
    void ConfigurePluginByName(const CWString& strName);
    // Whether the running plug-in takes the code for the mapping's; none running: no match.
    int MatchCode(const CWString& strMapped, const CWString& strCode) const;
    void SaveSelection();

    const std::vector<std::unique_ptr<RemotePlugin>>& GetPlugins() const { return m_aPlugins; }
    int FindPlugin(const CWString& strName) const;
    // The plug-in waiting to be started again; -1 for none.
    int GetRetryIndex() const { return m_nRetryIndex; }

    // A code of a plug-in, on the UI thread.
    virtual void TakeCommand(const CWString& strCode, int nElapsedMs) = 0;
    // From any thread: the code is handed to TakeCommand on the UI thread, while this lives.
    void ReceiveCode(const CWString& strCode, int nElapsedMs);

protected:
    void OnTimer(UINT_PTR nId) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    void StartRecord(RemotePlugin& plugin);
    void ReleaseObjects(RemotePlugin& plugin);
    void CancelRetry();

    std::vector<std::unique_ptr<RemotePlugin>> m_aPlugins;
    int m_nRetryIndex = -1;
    std::shared_ptr<CRemoteControlPluginManager*> m_spSelf;
};

class CRCPluginsZN final : public CRemoteControlPluginManager, public CHVTool {
public:
    CRCPluginsZN();
    ~CRCPluginsZN() override;

    void TakeCommand(const CWString& strCode, int nElapsedMs) override;
    void GetMappings(std::vector<RemoteMapping>& aMappings) const { aMappings = m_translator.GetMappings(); }
    void SetMappings(const std::vector<RemoteMapping>& aMappings) { m_translator.SetMappings(aMappings); }
    bool SaveMappings(const CWString& strName) const;
    // Codes go to the window (null: back to commands).
    void SetLearnWindow(HWND hWindow);
    HWND GetLearnWindow() const { return m_hLearnWindow; }
    // The anti-repeat time the Options page chose (-1: automatic), at once.
    void SetAntiRepeatTime(int nMs) { m_translator.SetAntiRepeatTime(nMs); }
    const std::vector<RemoteMapping>& GetDefaultMappings() const { return m_aDefaults; }

    // Tests: where accepted commands go (empty: the command bus).
    static void SetCommandPoster(std::function<void(int nCommand, int nParameter)> fnPost);

private:
    CRemoteCommandTranslator m_translator;
    std::vector<RemoteMapping> m_aDefaults;
    HWND m_hLearnWindow = nullptr;
};

// The display text of a command of a mapping; bKnown false when only its number is known.
CWString GetRemoteCommandText(int nCommand, int nParameter, bool* pbKnown = nullptr);
// The command a display text stands for: a default's text or a number 10000..39999.
int ParseRemoteCommandText(const CWString& strText, int& nCommand, int& nParameter);

// The registered message "RC incoming code".
UINT GetRemoteIncomingCodeMessage();
// The tools core's host (null while remote controls are off).
CRCPluginsZN* GetRemoteControlHost();
void InstallRemoteControlHost();
