#pragma once
// SGuid: a 16-byte globally unique identifier with the Windows GUID memory layout
// (a 32-bit, two 16-bit and eight 8-bit parts, little-endian on our targets), so that
// stored binary forms stay byte-exact. Its text form is "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <cstdint>

struct SGuid {
    uint32_t m_nData1 = 0;
    uint16_t m_nData2 = 0;
    uint16_t m_nData3 = 0;
    uint8_t m_abData4[8] = {};

    bool IsNull() const { return *this == SGuid{}; }
    friend bool operator==(const SGuid&, const SGuid&) = default;
};

static_assert(sizeof(SGuid) == 16, "SGuid must stay 16 bytes");
