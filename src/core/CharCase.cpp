#include "core/CharCase.h"

#include <unicode/uchar.h>

namespace {

// Lazily built maps of every BMP unit; u_tolower per call is too slow for hashing and search.
struct SCaseTables {
    char16_t aLower[0x10000];
    char16_t aUpper[0x10000];

    SCaseTables()
    {
        for (UChar32 c = 0; c < 0x10000; ++c) {
            aLower[c] = MapUnit(c, u_tolower(c));
            aUpper[c] = MapUnit(c, u_toupper(c));
        }
    }

    static char16_t MapUnit(UChar32 c, UChar32 mapped)
    {
        // Surrogates stay; a unit whose simple mapping leaves the BMP cannot change alone.
        if (c >= 0xD800 && c <= 0xDFFF)
            return static_cast<char16_t>(c);
        if (mapped < 0 || mapped > 0xFFFF || (mapped >= 0xD800 && mapped <= 0xDFFF))
            return static_cast<char16_t>(c);
        return static_cast<char16_t>(mapped);
    }
};

const SCaseTables& Tables()
{
    static const SCaseTables* s_pTables = new SCaseTables(); // never freed: used until exit
    return *s_pTables;
}

} // namespace

char16_t ToLowerUnitBeyondAscii(char16_t ch)
{
    return Tables().aLower[ch];
}

char16_t ToUpperUnit(char16_t ch)
{
    if (ch < 0x80)
        return (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch;
    return Tables().aUpper[ch];
}

int CompareNoCaseUnits(std::u16string_view a, std::u16string_view b)
{
    const size_t nCommon = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < nCommon; ++i) {
        if (a[i] == b[i])
            continue;
        const char16_t chA = ToLowerUnit(a[i]);
        const char16_t chB = ToLowerUnit(b[i]);
        if (chA != chB)
            return chA < chB ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCaseUnits(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && CompareNoCaseUnits(a, b) == 0;
}
