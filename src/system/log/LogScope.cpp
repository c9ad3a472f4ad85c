#include "system/log/LogScope.h"

#include <cmath>
#include <cstdio>

CLogScope::CLogScope(DWORD nCategory, const char16_t* pszName, bool bEnabled, bool bStart)
    : m_pszName(pszName), m_nCategory(nCategory), m_bOn(bEnabled && IsLogCategoryEnabled(nCategory))
{
    if (!m_bOn)
        return;
    m_stopwatch.emplace();
    if (bStart)
        CDebugLog::Instance().Print(m_nCategory, m_pszName, u"Start");
}

CLogScope::~CLogScope()
{
    if (!m_bOn)
        return;
    const int nElapsed = static_cast<int>(std::lround(m_stopwatch->ElapsedMs()));
    CDebugLog::Instance().Print(m_nCategory, m_pszName, CWString::FormatNew(u"Finish (%d ms)", nElapsed));
}

void ReportText(const char16_t* pszName, const CWString& strText)
{
    std::fprintf(stderr, "halvora: %s\n", strText.ToUtf8().c_str());
    std::fflush(stderr);
    LogLine(eLogGeneral, pszName, u"%s", strText);
}
