#pragma once
// CTessarkScriptBridge: joins a loaded skin to its script. It shows the engine's windows and
// items to the script objects and the state file through the script model's faces, owns the
// skin's script host and fills the skin's script seam: events run script functions, each
// created window becomes a script object, hiding saves "state.xml" and showing loads it.
// One bridge lives inside the skin record of a skin that has extras.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <vector>

#include "ui/skins/engine/ScriptEventSink.h"
#include "ui/skins/engine/ScriptHost.h"
#include "ui/skins/engine/ScriptSkinModel.h"
#include "ui/skins/engine/ScriptWindowObject.h"

class CTessarkEngine;
class CTessarkItem;
class CTessarkSkin;
class CTessarkWnd;

class CTessarkScriptItem final : public ISkinScriptItem {
public:
    CTessarkScriptItem(CTessarkWnd& wnd, CTessarkItem& item) : m_wnd(wnd), m_item(item) {}

    ESkinItemType GetType() const override;
    CWString GetName() const override;
    int GetState() const override;
    void SetState(int nState) override;
    RECT GetRect() const override;
    void SetRect(const RECT& rc) override;
    CWString GetTooltip() const override;
    void SetTooltip(const CWString& strTooltip) override;
    CWString GetDisplayText() const override;
    void SetDisplayText(const CWString& strText) override;
    double GetSliderPosition() const override;
    void SetImage(const CWString& strFile, const CWString& strTransparentColour) override;
    HWND GetHostedWindow() const override;
    bool ShowPicture(const CWString& strFile) override;

private:
    CTessarkWnd& m_wnd;
    CTessarkItem& m_item;
};

class CTessarkScriptWindow final : public ISkinScriptWindow {
public:
    explicit CTessarkScriptWindow(CTessarkWnd& wnd) : m_wnd(wnd) {}

    CWString GetName() const override;
    HWND GetHwnd() const override;
    bool IsVisible() const override;
    RECT GetScreenRect() const override;
    POINT GetPlacement() const override;
    POINT GetSavedPosition() const override;
    void SetSavedPosition(POINT pt) override;
    void SetPosAndRedraw(int x, int y, bool bShow) override;
    void Show(bool bShow) override;
    void PlaceBehind(ISkinScriptWindow& other) override;
    void MoveAnimated(int dx, int dy, int nStep) override;
    void SetBitmap(const CWString& strFile, const CWString& strTransparentColour) override;
    void Invalidate(bool bErase) override;

    int GetItemCount(ESkinItemType eType) const override;
    ISkinScriptItem* GetItem(ESkinItemType eType, int nIndex) const override;
    ISkinScriptItem* FindItem(ESkinItemType eType, const CWString& strName) const override;
    void SetSliderPosition(const CWString& strName, double dPosition) override;
    void FireEvent(const CWString& strEvent, SAFEARRAY* pArgs) override;

    CTessarkWnd& GetWnd() const { return m_wnd; }

private:
    ISkinScriptItem* Face(CTessarkItem* pItem) const;

    CTessarkWnd& m_wnd;
    // Made on first use and kept while the window lives, so that every caller sees one face.
    mutable std::map<const CTessarkItem*, std::unique_ptr<CTessarkScriptItem>> m_mapItems;
};

class CTessarkScriptBridge final : public ISkinScriptEngine {
public:
    CTessarkScriptBridge(CTessarkEngine& engine, CTessarkSkin& skin);
    CTessarkScriptBridge(const CTessarkScriptBridge&) = delete;
    CTessarkScriptBridge& operator=(const CTessarkScriptBridge&) = delete;
    ~CTessarkScriptBridge() override;

    CTessarkScriptHost& GetHost() { return *m_spHost; }

    int GetWindowCount() const override;
    ISkinScriptWindow* GetWindow(int nIndex) const override;
    CWString GetSkinFolder() const override;
    bool IsAlwaysOnTop() const override;
    bool IsMinimized() const override;
    void EnableTooltips(bool bEnable) override;
    void PostWindowCommand(const CWString& strCommand) override;

private:
    void AddWindow(const CWString& strName, CTessarkWnd* pWnd);
    void RunFunction(const CWString& strFunction, const CWString* pArgument);
    void LoadState();

    CTessarkEngine& m_engine;
    CTessarkSkin& m_skin;
    struct SWindow {
        std::unique_ptr<CTessarkScriptWindow> spFace;
        std::unique_ptr<CTessarkWindowCmdTarget> spObject;
        // Last, so it goes first: its sinks reach the face.
        std::unique_ptr<CTessarkPlaceholderEvents> spEvents;
    };
    std::map<const CTessarkWnd*, SWindow> m_mapWindows;
    // Last member: the script goes before the faces it may still reach.
    std::unique_ptr<CTessarkScriptHost> m_spHost;
};
