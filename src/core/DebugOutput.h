#pragma once
// The program's debug output: stderr, off until enabled (the "Debug Strings" setting turns it
// on). Each call writes whole lines in one piece, so lines from several threads never mix;
// a missing final line break is added and "\r\n" becomes "\n".
// Thread: any.

#include <string_view>

#include "core/Forward.h"

void SetDebugOutputEnabled(bool bEnabled);
bool IsDebugOutputEnabled();

void OutputDebugText(const CWString& strText);
// The same for text that is already UTF-8.
void OutputDebugText(std::string_view svUtf8);
