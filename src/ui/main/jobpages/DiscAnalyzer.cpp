/*
 * Holds the one installed analyser as a plain pointer; replacing it hands the old one back without
 * deleting it.
 */
#include "ui/main/jobpages/DiscAnalyzer.h"

namespace {

IDiscAnalyzer*& InstalledAnalyzer()
{
    static IDiscAnalyzer* s_pAnalyzer = nullptr;
    return s_pAnalyzer;
}

} // namespace

IDiscAnalyzer* GetDiscAnalyzer()
{
    return InstalledAnalyzer();
}

IDiscAnalyzer* SetDiscAnalyzer(IDiscAnalyzer* pAnalyzer)
{
    IDiscAnalyzer* pPrevious = InstalledAnalyzer();
    InstalledAnalyzer() = pAnalyzer;
    return pPrevious;
}
