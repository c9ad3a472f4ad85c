#pragma once
// Log scopes and lines. CLogScope names a function ("Class::Method"): it writes "Start" when
// made (unless the start flag is 0) and "Finish (%d ms)" when it ends, and Log writes printf-style
// lines under its name. LogLine (= LogMessage) writes one line without a scope. ReportLine is
// for what the user must hear of where no window shows it (no desktop, a switch that saves and
// exits): the line goes to the log and to standard error as "halvora: text".
// A scope is on when its enabled flag is set and its category is enabled at construction; an off
// scope formats nothing and reads no clock. Texts are not translated.
// Thread: a scope belongs to the thread that made it; LogLine from any thread.

#include <optional>

#include "core/Stopwatch.h"
#include "core/WString.h"
#include "system/log/DebugLog.h"

class CLogScope {
public:
    // pszName must outlive the scope (a literal, as callers pass).
    CLogScope(DWORD nCategory, const char16_t* pszName, bool bEnabled = true, bool bStart = true);
    ~CLogScope();

    CLogScope(const CLogScope&) = delete;
    CLogScope& operator=(const CLogScope&) = delete;

    bool IsOn() const { return m_bOn; }

    template <typename... TArgs>
    void Log(const char16_t* pszFormat, const TArgs&... args)
    {
        if (!m_bOn)
            return;
        CDebugLog::Instance().Print(m_nCategory, m_pszName, CWString::FormatNew(pszFormat, args...));
    }

private:
    const char16_t* m_pszName;
    DWORD m_nCategory;
    bool m_bOn;
    std::optional<CStopwatch> m_stopwatch;
};

template <typename... TArgs>
void LogLine(DWORD nCategory, const char16_t* pszName, const char16_t* pszFormat, const TArgs&... args)
{
    if (!IsLogCategoryEnabled(nCategory))
        return;
    CDebugLog::Instance().Print(nCategory, pszName, CWString::FormatNew(pszFormat, args...));
}

template <typename... TArgs>
void LogLine(DWORD nCategory, const CWString& strName, const char16_t* pszFormat, const TArgs&... args)
{
    if (!IsLogCategoryEnabled(nCategory))
        return;
    CDebugLog::Instance().Print(nCategory, strName, CWString::FormatNew(pszFormat, args...));
}

template <typename TName, typename... TArgs>
void LogMessage(DWORD nCategory, const TName& name, const char16_t* pszFormat, const TArgs&... args)
{
    LogLine(nCategory, name, pszFormat, args...);
}

// The line to the log (category General) and to standard error.
void ReportText(const char16_t* pszName, const CWString& strText);

template <typename... TArgs>
void ReportLine(const char16_t* pszName, const char16_t* pszFormat, const TArgs&... args)
{
    ReportText(pszName, CWString::FormatNew(pszFormat, args...));
}
