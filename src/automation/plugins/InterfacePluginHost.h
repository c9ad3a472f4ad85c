#pragma once
// CInterfacePluginHost: the interface plug-in host. Interface plug-ins are registered under
// "Plugins\Interface\<name>" (CLSID or ProdID, Path, Skin, PluginMode, Active, Enabled,
// Company, IVersion 1). A started plug-in's object is made inside a hidden container window,
// a child of the main frame, handed a fresh automation root through its "Init" and kept in the
// running map until it is switched off, its view closes (unless it is "Always active") or the
// program ends; releasing calls its "Terminate", destroys the control host and the container
// and unloads libraries no longer used. A start that fails is reported in an information box
// naming the plug-in, and frees what it made.
// The tools core makes it on first use (GetInterfacePlugins); the loader's start-up action
// starts the switched-on, always-active plug-ins.
// Thread: the UI thread.

#include <map>
#include <memory>

#include "app/core/Tools.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/Guid.h"
#include "platform/base/WinTypes.h"

class AxHost;
class CLogScope;

inline constexpr char16_t kInterfaceCategory[] = u"Interface";
inline constexpr int kInterfacePluginVersion = 1;
inline constexpr int kInterfacePluginsOption = 66;
inline constexpr int kPluginModeAlwaysActive = 1;
inline constexpr char16_t kPluginContainerClass[] = u"Vantrel Interface Plug-in Container Class";
inline constexpr char16_t kPluginContainerName[] = u"Vantrel Interface Plug-in Container";

struct SInterfacePluginState {
    int nMode = -1;
    int nActive = 0;
    int nEnabled = 0;
};

// The window a running plug-in's control lives in: made hidden, as a child of the main frame
// (a popup without one), and sizing its control host to its client area.
class CInterfacePluginContainerWnd {
public:
    explicit CInterfacePluginContainerWnd(AxHost* pHost);
    ~CInterfacePluginContainerWnd();
    CInterfacePluginContainerWnd(const CInterfacePluginContainerWnd&) = delete;
    CInterfacePluginContainerWnd& operator=(const CInterfacePluginContainerWnd&) = delete;

    // Null when the window could not be made.
    HWND GetHwnd() const { return m_hWnd; }

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
};

class CInterfacePluginHost final : public CInterfacePlugins {
public:
    CInterfacePluginHost();
    ~CInterfacePluginHost() override;

    // ---- What the tools core and the views ask (CInterfacePlugins)
    bool SupportsLegacyPlugins() const override;
    // The switched-on plug-ins.
    std::vector<SPlugin> GetPlugins() const override;

    void StartActivePlugins();
    // The container of the running plug-in (started when needed); null when its entry is not
    // of version 1. A later failure still answers the container it made, but the plug-in is
    // not running then.
    HWND StartSelectedPlugin(const CWString& strName);
    HWND ShowPlugin(const CWString& strName, HWND hParent);
    void HidePlugin(const CWString& strName);
    void SetPluginActive(const CWString& strName, int nActive);
    int IsPluginActive(const CWString& strName) const;
    int DeactivateForeignPlugins();
    int GetPluginList(CWStringArray& aNames, bool bActiveOnly, bool bAlwaysActiveOnly, bool bForeignOnly) const;
    int ReadPluginState(const CWString& strName, SInterfacePluginState& state) const;
    bool IsRunning(const CWString& strName) const { return m_mapRunning.contains(strName); }
    void CleanUp();

private:
    struct SRunning {
        CWString strName;
        std::unique_ptr<AxHost> spHost;
        std::unique_ptr<CInterfacePluginContainerWnd> spContainer;
        HWND GetContainer() const { return spContainer ? spContainer->GetHwnd() : nullptr; }
        SInterfacePluginState state;
    };
    struct SNoCaseLess {
        bool operator()(const CWString& a, const CWString& b) const { return a.CompareNoCase(b) < 0; }
    };

    // Makes the control and calls its Init; false (after its box) when it failed.
    bool CreateAndInit(CLogScope& scope, SRunning& running, const CWString& strPath, const CLSID& clsid);
    void ReleasePlugin(SRunning& running);

    std::map<CWString, std::unique_ptr<SRunning>, SNoCaseLess> m_mapRunning;
};

// The registered creator of the tools core's host and the views' plug-in windows.
void InstallInterfacePluginHost();
