/*
 * Keeps one table of function pointers that starts as a copy of the defaults; installing replaces
 * its entries one by one, and resetting copies the defaults back. No lock guards it, so
 * installation must be over before other threads read.
 */
#include "core/CoreHooks.h"

#include "core/CharCase.h"
#include "core/WString.h"

namespace {

CWString TranslateIdentity(const CWString& strText)
{
    return strText;
}

bool LoadUrlNone(const CWString&, CByteBuffer&)
{
    return false;
}

int CompareOrdinalNoCase(const CWString& strA, const CWString& strB, int, int)
{
    return CompareNoCaseUnits(strA.View(), strB.View());
}

constexpr SCoreHooks kDefaultHooks = {&TranslateIdentity, &LoadUrlNone, &CompareOrdinalNoCase};

SCoreHooks s_hooks = kDefaultHooks;

} // namespace

// Returns the live table, not a copy: a later install shows through references already held.
const SCoreHooks& GetCoreHooks()
{
    return s_hooks;
}

void InstallCoreHooks(const SCoreHooks& hooks)
{
    // A missing entry keeps its default, so callers never meet a null function.
    s_hooks.pfnTranslate = hooks.pfnTranslate ? hooks.pfnTranslate : kDefaultHooks.pfnTranslate;
    s_hooks.pfnLoadUrl = hooks.pfnLoadUrl ? hooks.pfnLoadUrl : kDefaultHooks.pfnLoadUrl;
    s_hooks.pfnCompareTyped = hooks.pfnCompareTyped ? hooks.pfnCompareTyped : kDefaultHooks.pfnCompareTyped;
}

void ResetCoreHooks()
{
    s_hooks = kDefaultHooks;
}
