/*
 * Pairs each key hash with a comparison of the same case rule; if the two differed, equal keys
 * could sit in different chains unfound.
 */
#include "core/StringMaps.h"

#include "core/CharCase.h"
#include "core/Hash.h"

uint32_t SStringKeyTraits::Hash(const CWString& strKey)
{
    return HashString(strKey, false);
}

bool SStringKeyTraits::Equal(const CWString& a, const CWString& b)
{
    return a.View() == b.View();
}

uint32_t SStringKeyNoCaseTraits::Hash(const CWString& strKey)
{
    return HashString(strKey, true);
}

bool SStringKeyNoCaseTraits::Equal(const CWString& a, const CWString& b)
{
    return EqualsNoCaseUnits(a.View(), b.View());
}
