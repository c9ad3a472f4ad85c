#pragma once
// The country table of the television: each row's calling code, analog video standard and name.
// The options page and the channel scan carry a country as its row index.
// Thread: any (constant data).

#include <cstdint>
#include <span>

#include "core/WStringArray.h"

struct STVCountry {
    int nCode;
    // Analog video standard flags (NTSC_M 0x1, PAL_B 0x10, SECAM_L 0x40000, ...).
    uint32_t nVideoStandard;
    const char16_t* pszName;
};

// The country a new installation is in until the user chooses one.
inline constexpr const char16_t* kTVDefaultCountry = u"United States of America";

std::span<const STVCountry> GetTVCountries();
// Every row sorted by name: astrNames the names, astrIndexes the row indexes in decimal.
void GetTVCountryList(CWStringArray& astrNames, CWStringArray& astrIndexes);
