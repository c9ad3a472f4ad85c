#pragma once
// CTessarkCmdTraget: the engine object that skin scripts know as "Tessark": script timers,
// the named state values, "state.xml", the main window's commands, the work area and the
// tooltip switch. Its dispatch ids follow the order of its members: StartTimer 1, StopTimer 2,
// LoadSkinState 3, SaveSkinState 4, IsAlwaysOnTop 5, SetStateValue 6, GetStateValue 7,
// Minimize 8, Maximize 9, Close 10, Restore 11, IsMinimized 12, GetScreenWidth 13,
// GetScreenHeight 14, GetScreenLeft 15, GetScreenTop 16, EnableTooltips 17.
// One engine object lives at a time (the loaded skin's script host owns it). Its timers
// outlive it: a timer that finds no live engine object or no loaded skin kills itself.
// Thread: the UI thread.

#include <map>
#include <memory>

#include "platform/com/Dispatch.h"
#include "ui/skins/engine/ScriptSkinModel.h"
#include "ui/skins/engine/SkinStateFile.h"

class CTessarkScriptHost;

class CTessarkCmdTraget {
public:
    explicit CTessarkCmdTraget(CTessarkScriptHost& host);
    CTessarkCmdTraget(const CTessarkCmdTraget&) = delete;
    CTessarkCmdTraget& operator=(const CTessarkCmdTraget&) = delete;
    ~CTessarkCmdTraget();

    // The live engine object, null when there is none.
    static CTessarkCmdTraget* GetLive();

    // The loaded skin's windows (null while none is loaded).
    void SetSkin(ISkinScriptEngine* pSkin) { m_pSkin = pSkin; }
    ISkinScriptEngine* GetSkin() const { return m_pSkin; }
    IDispatch* GetIDispatch() const { return m_spDispatch.Get(); }

    UINT_PTR StartTimer(LONG nInterval, const CWString& strFunction);
    void StopTimer(UINT_PTR nTimerId);
    BOOL LoadSkinState();
    void SaveSkinState();
    // Replaces the state values with those of "state.xml".
    void LoadSkinStateValues();
    void SetStateValue(const CWString& strName, const VARIANT& value);
    // A copy; VT_EMPTY when none of that name is stored.
    CVariant GetStateValue(const CWString& strName) const;
    const CSkinStateValues& GetStateValues() const { return m_values; }

private:
    static void OnTimer(HWND hWnd, UINT nMessage, UINT_PTR nTimerId, DWORD dwTime);
    void PostCommand(const char16_t* pszCommand);
    void BuildDispatch();

    CTessarkScriptHost& m_host;
    ISkinScriptEngine* m_pSkin = nullptr;
    std::map<UINT_PTR, CWString> m_mapTimers;
    CSkinStateValues m_values;
    // Cleared when this object dies, so that a script still holding its dispatch object
    // reaches nothing.
    std::shared_ptr<CTessarkCmdTraget*> m_spSelf;
    CComPtr<IDispatch> m_spDispatch;
};
