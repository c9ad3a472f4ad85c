#pragma once
// Files a full-screen skin is made of, written by the tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>

namespace divanta_test {

// A 24-bit bitmap file of one row of pixels (0xRRGGBB).
inline void WriteRowBitmap(const std::filesystem::path& path, std::initializer_list<uint32_t> anPixels)
{
    const int nWidth = int(anPixels.size());
    const int nRow = (nWidth * 3 + 3) & ~3;
    const auto put32 = [](std::ofstream& out, uint32_t n) { out.write(reinterpret_cast<const char*>(&n), 4); };
    const auto put16 = [](std::ofstream& out, uint16_t n) { out.write(reinterpret_cast<const char*>(&n), 2); };
    std::ofstream out(path, std::ios::binary);
    out << "BM";
    put32(out, uint32_t(54 + nRow));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, uint32_t(nWidth));
    put32(out, 1);
    put16(out, 1);
    put16(out, 24);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    for (uint32_t nPixel : anPixels) {
        const char ab[3] = {char(nPixel & 0xFF), char((nPixel >> 8) & 0xFF), char((nPixel >> 16) & 0xFF)};
        out.write(ab, 3);
    }
    for (int i = nWidth * 3; i < nRow; ++i)
        out.put(0);
}

} // namespace divanta_test
