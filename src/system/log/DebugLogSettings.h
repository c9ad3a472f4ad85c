#pragma once
// The debug log's three values in the settings key "Debug": the only place the log touches
// the settings store. Internal to system/log.

#include "platform/base/WinTypes.h"

struct SDebugLogSettings {
    DWORD m_nMask = 0x7FFFFFFF;
    bool m_bDebugStrings = false;
    bool m_bFile = true;
};

// Defaults for values that are missing or when the store cannot be opened.
SDebugLogSettings ReadDebugLogSettings();
void WriteDebugLogSettings(const SDebugLogSettings& settings);
