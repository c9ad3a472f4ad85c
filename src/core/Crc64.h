#pragma once
// CRC-64 in the ISO 3309 form: bit-reflected polynomial 0xD800000000000000
// (x^64 + x^4 + x^3 + x + 1), table-driven, initial value 0, no final XOR.
// Stored files and cache names carry these values, so the form must not change.
// Thread: a table is immutable once built; any thread may read it.

#include <array>
#include <cstddef>
#include <cstdint>

// Fills the 256 entries: entry i is i after eight reflected shift steps.
void BuildCrc64Table(std::array<uint64_t, 256>& anTable);

class CCrc64Table {
public:
    CCrc64Table();

    uint64_t GetEntry(int nIndex) const { return m_anTable[static_cast<size_t>(nIndex) & 0xFF]; }

    // Continues a CRC over more bytes; start from 0.
    [[nodiscard]] uint64_t Update(uint64_t nCrc, const void* pData, size_t nLength) const;
    [[nodiscard]] uint64_t Compute(const void* pData, size_t nLength) const { return Update(0, pData, nLength); }

    // One table for callers that do not keep their own.
    static const CCrc64Table& Shared();

private:
    std::array<uint64_t, 256> m_anTable;
};

[[nodiscard]] uint64_t UpdateCrc64(const CCrc64Table& table, uint64_t nCrc, const void* pData, size_t nLength);

// The running form over the shared table: Crc64Init, then Crc64Buffer per block.
void Crc64Init(uint64_t& nCrc);
uint64_t Crc64Buffer(uint64_t& nCrc, const void* pData, size_t nLength);

// One buffer at once.
[[nodiscard]] uint64_t Crc64(const void* pData, size_t nLength);
