#pragma once
// Case mapping per UTF-16 unit, as the program's files and hashes expect: each unit is
// mapped on its own (ICU simple case mapping), surrogates stay unchanged, ASCII takes a
// fast path. No-case comparison compares the lower-cased units.
// Thread: any; the tables are built once, on first use, thread-safely.

#include <string_view>

// The table's lower case of a unit beyond ASCII.
char16_t ToLowerUnitBeyondAscii(char16_t ch);
// Inline: hashes and comparisons lower nearly every unit, and nearly every one is ASCII.
inline char16_t ToLowerUnit(char16_t ch)
{
    if (ch < 0x80)
        return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch;
    return ToLowerUnitBeyondAscii(ch);
}
char16_t ToUpperUnit(char16_t ch);

// -1, 0 or 1, comparing ToLowerUnit of each unit; a shorter prefix sorts first.
int CompareNoCaseUnits(std::u16string_view a, std::u16string_view b);
bool EqualsNoCaseUnits(std::u16string_view a, std::u16string_view b);
