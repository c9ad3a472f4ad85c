#pragma once
// Numbers in the module's own XML files (catalogues, the product definition).

#include <string_view>

// A number written in decimal or as "0x" hexadecimal; false when the text is no such number.
bool ParseDefinitionNumber(std::string_view sv, long long& nValue);
