#pragma once
// The program side of translation. Without the tools module, or before a catalogue is
// chosen, every text is its own translation.
// Thread: any.

#include "core/WString.h"
#include "system/modules/IToolsTranslation.h"

// The user-interface translation of a text; empty for empty. Log lines are never translated.
CWString Translate(const CWString& strText);
// The translation service, loading the tools module on first use; null when it is missing.
CTranslationHelper* GetTranslationHelper();
