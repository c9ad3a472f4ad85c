#pragma once
// The program side of translation. Without the tools module, or before a catalogue is
// chosen, every text is its own translation.
// Thread: any.

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "system/modules/IToolsTranslation.h"

// The user-interface translation of a text; empty for empty. Log lines are never translated.
CWString Translate(const CWString& strText);
// The translation of a text shown in hWindow (a list's cell). Catalogues carry no contexts
// yet, so the window selects nothing: this is Translate.
CWString TranslateWithContext(const CWString& strText, HWND hWindow);
// The translation service, loading the tools module on first use; null when it is missing.
CTranslationHelper* GetTranslationHelper();
