/*
 * Computes the CRC one byte at a time by table lookup, each table entry standing for eight
 * single-bit shifts. The functions that take a buffer all end in CCrc64Table::Update, and since
 * nothing is applied at the end, a result can be passed back in to continue with the next block.
 */
#include "core/Crc64.h"

namespace {

constexpr uint64_t kReflectedPolynomial = 0xD800000000000000ULL;

} // namespace

void BuildCrc64Table(std::array<uint64_t, 256>& anTable)
{
    for (uint64_t i = 0; i < 256; ++i) {
        uint64_t nValue = i;
        // Entry 1 becomes the polynomial at the first shift; seven more leave 0x01B0000000000000.
        for (int nBit = 0; nBit < 8; ++nBit)
            nValue = (nValue & 1) ? (nValue >> 1) ^ kReflectedPolynomial : nValue >> 1;
        anTable[i] = nValue;
    }
}

CCrc64Table::CCrc64Table()
{
    BuildCrc64Table(m_anTable);
}

uint64_t CCrc64Table::Update(uint64_t nCrc, const void* pData, size_t nLength) const
{
    const auto* pb = static_cast<const uint8_t*>(pData);
    for (size_t i = 0; i < nLength; ++i)
        nCrc = (nCrc >> 8) ^ m_anTable[(nCrc ^ pb[i]) & 0xFF];
    return nCrc;
}

const CCrc64Table& CCrc64Table::Shared()
{
    static const CCrc64Table s_table;
    return s_table;
}

uint64_t UpdateCrc64(const CCrc64Table& table, uint64_t nCrc, const void* pData, size_t nLength)
{
    return table.Update(nCrc, pData, nLength);
}

void Crc64Init(uint64_t& nCrc)
{
    nCrc = 0;
}

uint64_t Crc64Buffer(uint64_t& nCrc, const void* pData, size_t nLength)
{
    nCrc = CCrc64Table::Shared().Update(nCrc, pData, nLength);
    return nCrc;
}

uint64_t Crc64(const void* pData, size_t nLength)
{
    return CCrc64Table::Shared().Compute(pData, nLength);
}
