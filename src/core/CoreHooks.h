#pragma once
// Services that core needs from higher layers. system/ installs the real ones at start-up;
// the defaults keep core usable on its own: translation is the identity, only local
// files load, and typed string comparison is an ordinal comparison ignoring case.
// Thread: install once at start-up, before other threads run; read from any thread.

#include "core/Forward.h"

struct SCoreHooks {
    // The translated form of an English text ("minute", "n/a").
    CWString (*pfnTranslate)(const CWString& strText);
    // Reads a URL's content into the buffer; false when it cannot be had.
    bool (*pfnLoadUrl)(const CWString& strUrl, CByteBuffer& buffer);
    // Typed comparison of two texts for a value kind and option (<0, 0, >0).
    int (*pfnCompareTyped)(const CWString& strA, const CWString& strB, int nValueKind, int nOption);
};

const SCoreHooks& GetCoreHooks();
void InstallCoreHooks(const SCoreHooks& hooks);
// Restores the defaults (tests).
void ResetCoreHooks();
