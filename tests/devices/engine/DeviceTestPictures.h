#pragma once
// Pictures the device tests send: grey BMP files of a size, and the size a JPEG file says it is.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

// A 24-bit BMP of the size, grey.
inline void WriteBmp(const std::filesystem::path& file, int nWidth, int nHeight)
{
    const int nRow = (nWidth * 3 + 3) & ~3;
    const uint32_t nData = static_cast<uint32_t>(nRow) * static_cast<uint32_t>(nHeight);
    std::string str = "BM";
    auto Put = [&](uint32_t nValue, int nBytes) {
        for (int i = 0; i < nBytes; ++i)
            str.push_back(static_cast<char>((nValue >> (8 * i)) & 0xFF));
    };
    Put(54 + nData, 4);
    Put(0, 4);
    Put(54, 4);
    Put(40, 4);
    Put(static_cast<uint32_t>(nWidth), 4);
    Put(static_cast<uint32_t>(nHeight), 4);
    Put(1, 2);
    Put(24, 2);
    Put(0, 4);
    Put(nData, 4);
    Put(2835, 4);
    Put(2835, 4);
    Put(0, 4);
    Put(0, 4);
    str.append(nData, '\x80');
    std::ofstream(file, std::ios::binary) << str;
}

// Width and height from the first frame header of JPEG bytes; (0, 0) when they are no JPEG.
inline std::pair<int, int> JpegSize(const std::string& strBytes)
{
    auto Byte = [&](size_t nAt) { return nAt < strBytes.size() ? static_cast<unsigned char>(strBytes[nAt]) : 0u; };
    if (Byte(0) != 0xFF || Byte(1) != 0xD8)
        return {0, 0};
    for (size_t nAt = 2; nAt + 9 < strBytes.size();) {
        if (Byte(nAt) != 0xFF)
            return {0, 0};
        const unsigned nMarker = Byte(nAt + 1);
        const size_t nLength = Byte(nAt + 2) * 256u + Byte(nAt + 3);
        // Start of frame: baseline, extended or progressive.
        if (nMarker >= 0xC0 && nMarker <= 0xC2)
            return {static_cast<int>(Byte(nAt + 7) * 256u + Byte(nAt + 8)),
                    static_cast<int>(Byte(nAt + 5) * 256u + Byte(nAt + 6))};
        nAt += 2 + nLength;
    }
    return {0, 0};
}
