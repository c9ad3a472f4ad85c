#pragma once
// The skin engine: one skin at a time, loaded from a folder holding "main.xml". The engine
// record (g_TessarkEngine) holds the windows by name and the host's command callback; the
// loaded skin (g_TessarkSkin, null when none) holds the open document, the styles and the
// seams to the script host. Loading creates the top-level windows, then the child windows,
// fires "OnInitialize" on the main window and shows it; any failure is reported in a box and
// leaves the engine unloaded.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/com/Forward.h"
#include "system/xml/XmlDocument.h"
#include "ui/framework/MessageWnd.h"
#include "ui/skins/engine/TessarkReader.h"

class VXToolTipWnd;
class CTessarkWnd;
class CTessarkItem;
class CTessarkScriptBridge;

// The host's callback: (kind, window, code, item) -> result. The kinds and codes: 0/1 a button
// pressed or a command arrived (the item's name is the command), 2/2 a slider moved, 1/0 make
// a built-in placeholder control in the window, 1/6 the window that shows the visualization,
// -1/3 show the skin menu at the item's rectangle, -1/5 translucent (item 1) or opaque (null).
using TessarkHostCallback = std::function<intptr_t(int nKind, CTessarkWnd* pWnd, int nCode, CTessarkItem* pItem)>;

// What the engine asks of the script host; empty functions do nothing.
struct STessarkScriptSeam {
    // Runs a function of the skin's script, with the argument when there is one.
    std::function<void(const CWString& strFunction, const CWString* pArgument)> fnRunFunction;
    // A window's script object under the window's name.
    std::function<void(const CWString& strName, CTessarkWnd* pWnd)> fnAddWindow;
    // The window moved or changed size: its script object reads its place again.
    std::function<void(CTessarkWnd* pWnd)> fnWindowMoved;
    // A placeholder's control becomes a script object under the placeholder's name and its
    // events fire the window's events; the window's are let go before its controls are.
    std::function<void(CTessarkWnd* pWnd, const CWString& strName, IUnknown* pControl)> fnConnectPlaceholder;
    std::function<void(CTessarkWnd* pWnd)> fnDisconnectPlaceholders;
    // The skin's state file: saved when the skin hides, loaded when it shows again.
    std::function<void()> fnSaveState;
    std::function<void()> fnLoadState;
};

class CTessarkSkin {
public:
    CTessarkSkin();
    ~CTessarkSkin();
    CTessarkSkin(const CTessarkSkin&) = delete;
    CTessarkSkin& operator=(const CTessarkSkin&) = delete;

    // The folder of the skin file, ending in "/".
    CWString GetFolder() const;

    STessarkScriptSeam m_script;
    CTessarkStyle m_tooltipStyle;
    CTessarkStyle m_menuStyle;
    std::vector<STessarkExtra> m_aExtras;
    CXmlDocument m_doc;
    CWString m_strFileName; // the skin folder and "main.xml"
    // The script of a skin with extras; last, so that it goes before what it reaches.
    std::unique_ptr<CTessarkScriptBridge> m_spScript;
};

inline constexpr int kTessarkAlwaysOnTop = 1;
inline constexpr int kTessarkHidden = 2;
inline constexpr int kTessarkTooltips = 4;

class CTessarkEngine {
public:
    CTessarkEngine();
    ~CTessarkEngine();

    CTessarkWnd* FindWindow(const CWString& strName) const;
    const std::map<CWString, std::unique_ptr<CTessarkWnd>>& GetWindows() const { return m_windows; }
    // Calls the host; 0 without one.
    intptr_t CallHost(int nKind, CTessarkWnd* pWnd, int nCode, CTessarkItem* pItem) const;

    // The tip of the item under the pointer; made by the first load, gone with the skin.
    VXWndPtr<VXToolTipWnd> m_spToolTip;
    HFONT m_hToolTipFont = nullptr;
    CTessarkWnd* m_pMainWnd = nullptr;
    TessarkHostCallback m_fnHost;
    std::map<CWString, std::unique_ptr<CTessarkWnd>> m_windows;
    int m_nFlags = kTessarkTooltips;
    bool m_bInactiveTransparency = false;
    bool m_bRestoreOnShow = false;
    bool m_bUnloaded = true;
    CWString m_strMainWindowName;
};

extern CTessarkEngine g_TessarkEngine;
extern CTessarkSkin* g_TessarkSkin;

// The registered messages "Tessark fire event." and "Tessark window command".
UINT TessarkEventMessage();
UINT TessarkCommandMessage();

// 1 when the skin of the folder is loaded and its main window shown; 0 (unloaded) otherwise.
int TessarkLoadSkin(CTessarkEngine& engine, const CWString& strSkinFolder);
void TessarkUnloadSkin(CTessarkEngine& engine);
void TessarkShowSkin(CTessarkEngine& engine, bool bHide);
void TessarkSetAlwaysOnTop(CTessarkEngine& engine, bool bOn);
void TessarkSetInactive(CTessarkEngine& engine, bool bInactive);
void TessarkSetInactiveTransparency(CTessarkEngine& engine, bool bOn);
void TessarkSetSliderByName(CTessarkEngine& engine, const CWString& strName, double dPosition);
// Every info display of every skin window shows its template filled from the track.
void TessarkUpdateInfoDisplays(CTessarkEngine& engine, const CTrackInfoRecord& track);
// Replaces an item's picture: the file is looked for in the skin folder, then as a full path.
// The old picture and region go first; a file that cannot be read is reported and leaves the
// item without either. A colour other than -1 cuts the new region along it.
bool TessarkSetItemImage(CTessarkItem* pItem, const CWString& strFile, int nTransColor);
