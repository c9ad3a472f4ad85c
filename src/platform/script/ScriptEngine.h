#pragma once
// CScriptEngine: runs skin scripts (ECMAScript 5 on Duktape) with our dispatch objects as
// script objects, in the manner of a script control: named objects, code added piece by
// piece, functions run by name with VARIANT arguments, errors as result codes with a
// source and a description.
// - A dispatch object reads in script as an object: reading a member gives a property's
//   value (DISPATCH_PROPERTYGET) or, for a member that is no property, a function that calls
//   it (DISPATCH_METHOD); writing a member puts a property. Names match as the object
//   matches them (our objects ignore case). Objects added with bAddMembers also have their
//   members as globals, as far as the object's type information lists them.
// - VARIANTs become numbers, booleans, texts, null, undefined, objects and arrays (of a
//   SAFEARRAY); script values become VT_I4 (whole numbers in range), VT_R8, VT_BOOL,
//   VT_BSTR, VT_DISPATCH (a dispatch object), VT_NULL or VT_EMPTY (other values).
// - Every entry into the script is bounded: a run that takes longer than the time limit on
//   the program clock, or runs its step budget out, stops with kScriptTimedOut; a heap that
//   would grow past the memory limit fails its allocation and the run stops with
//   E_OUTOFMEMORY. The engine stays usable after either.
// - A script error gives DISP_E_EXCEPTION (or the error's own "number" when the script or a
//   failing object call set one) with the source "ECMAScript runtime error" or
//   "ECMAScript compilation error" and the error's message and line as the description.
// Thread: the thread that made it (the UI thread for skins).

#include <memory>

#include "core/WString.h"
#include "platform/com/Dispatch.h"

// The result code of a script stopped by its time limit or step budget.
inline constexpr HRESULT kScriptTimedOut = static_cast<HRESULT>(0x800705B4); // ERROR_TIMEOUT as HRESULT

struct SScriptLimits {
    // Longest run of one entry (adding code, running a function) on the program clock.
    DWORD dwMaxRunMilliseconds = 2000;
    // Interpreter check points (one per 256 Ki instructions) per entry: the bound that holds
    // even while the clock stands still.
    int nMaxCheckPoints = 16384;
    // Most memory the script heap may hold.
    size_t nMaxHeapBytes = 64u << 20;
};

struct SScriptError {
    HRESULT hr = S_OK;
    CWString strSource;
    CWString strDescription;
};

class CScriptEngine {
public:
    explicit CScriptEngine(const SScriptLimits& limits = SScriptLimits());
    CScriptEngine(const CScriptEngine&) = delete;
    CScriptEngine& operator=(const CScriptEngine&) = delete;
    ~CScriptEngine();

    // Makes the object a global of that name (replacing an earlier one).
    HRESULT AddObject(const CWString& strName, IDispatch* pObject, bool bAddMembers);
    // Runs the code once at global level; its functions stay for Run.
    HRESULT AddCode(const CWString& strCode);
    // Runs the global function of that name with the arguments in call order; pResult (may be
    // null) receives its value. DISP_E_UNKNOWNNAME when there is no such function.
    HRESULT Run(const CWString& strName, const VARIANT* pArgs, UINT nArgs, VARIANT* pResult);
    // Forgets all code and objects (the objects are released); called from inside a running
    // script, when that script has returned.
    void Reset();

    // True while a script of this engine is on the stack.
    bool IsRunning() const;

    // The error of the last failing call.
    const SScriptError& GetLastError() const;

private:
    class CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};
