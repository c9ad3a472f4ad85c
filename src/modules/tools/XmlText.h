#pragma once
// Small helpers shared by the module's XML readers (pugixml stays inside the module).

#include <string>
#include <string_view>

// UTF-8 from pugixml to UTF-16 and back.
std::u16string Utf8ToText(const char* psz);
std::string TextToUtf8Text(std::u16string_view sv);
// A number written in decimal or as "0x" hexadecimal; false when the text is no such number.
bool ParseDefinitionNumber(std::string_view sv, long long& nValue);
