#pragma once
// CTessarkScriptHost: the script of one loaded skin. The script engine is made by the first
// script file; the engine object ("Tessark") and the program's automation root
// ("ZNAutomation", when the main frame answers) are then its first objects. Functions run by
// name for skin events and timers; a function the script does not define is silent, every
// other failure shows the script error box and the skin goes on.
// The skin's extras: "Script" files are added, "Font" files become fonts of the program,
// "Visualization" files are copied into the data folder's visualization group, and "COM"
// entries are refused (a skin cannot make the program run its native code).
// Rulings: a runaway script (time or memory) is stopped and shown like any script error.
// Thread: the UI thread (timers run in its message loop).

#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/base/ThreadChecker.h"
#include "platform/com/SafeArray.h"
#include "platform/script/ScriptEngine.h"
#include "ui/skins/engine/ScriptEngineObject.h"

// One "Entry" of the skin's "Extras".
struct SSkinExtraEntry {
    CWString strType;
    CWString strFile;
    CWString strGroup;
};

class CTessarkScriptHost {
public:
    explicit CTessarkScriptHost(const SScriptLimits& limits = SScriptLimits());
    CTessarkScriptHost(const CTessarkScriptHost&) = delete;
    CTessarkScriptHost& operator=(const CTessarkScriptHost&) = delete;
    ~CTessarkScriptHost();

    CTessarkCmdTraget& GetEngineObject() { return m_engineObject; }
    // The loaded skin (null at unload): its folder holds the script files and "state.xml".
    void SetSkin(ISkinScriptEngine* pSkin) { m_engineObject.SetSkin(pSkin); }
    bool HasScript() const { return m_spEngine != nullptr; }

    void AddScriptFile(const CWString& strPath);
    void AddScriptObject(const CWString& strName, IDispatch* pObject);
    // The arguments are a one-dimensional array of VARIANT (null: none).
    void RunScriptFunction(const CWString& strName, SAFEARRAY* pArgs);
    void RunScriptFunctionNoArgs(const CWString& strName);
    void ResetScript();
    void ProcessSkinExtras(const std::vector<SSkinExtraEntry>& aEntries);

private:
    bool CreateScript();
    void AddVisualization(const CWString& strPath, const SSkinExtraEntry& entry);

    CThreadChecker m_threadChecker;
    const SScriptLimits m_limits;
    CTessarkCmdTraget m_engineObject;
    std::unique_ptr<CScriptEngine> m_spEngine;
    // An engine reset while its script ran: kept until that script has returned.
    std::unique_ptr<CScriptEngine> m_spRetiredEngine;
};

// Shows a script error in the message box captioned "Error": code, meaning, source and
// description lines.
void ShowScriptError(const SScriptError& error);
// The text of that box.
CWString FormatScriptError(const SScriptError& error);
