#pragma once
// Skins written by the tests: a "main.xml" text and plain 24-bit pictures of one colour, with
// an optional key-colour square in the top left corner.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tessark_test {

// Each pixel's 0xRRGGBB from its column and row (top row 0).
inline void WriteBmpPixels(const std::filesystem::path& path, int nWidth, int nHeight,
                           const std::function<uint32_t(int x, int y)>& fnPixel)
{
    const int nStride = (nWidth * 3 + 3) & ~3;
    const uint32_t nImageSize = static_cast<uint32_t>(nStride * nHeight);
    std::vector<uint8_t> aFile(54 + nImageSize, 0);
    const auto Put32 = [&aFile](size_t nAt, uint32_t nValue) {
        for (int i = 0; i < 4; ++i)
            aFile[nAt + i] = static_cast<uint8_t>(nValue >> (8 * i));
    };
    aFile[0] = 'B';
    aFile[1] = 'M';
    Put32(2, static_cast<uint32_t>(aFile.size()));
    Put32(10, 54);
    Put32(14, 40);
    Put32(18, static_cast<uint32_t>(nWidth));
    Put32(22, static_cast<uint32_t>(nHeight));
    aFile[26] = 1;
    aFile[28] = 24;
    Put32(34, nImageSize);
    for (int y = 0; y < nHeight; ++y) {
        const int nTop = nHeight - 1 - y; // rows are stored bottom first
        for (int x = 0; x < nWidth; ++x) {
            const uint32_t nPixel = fnPixel(x, nTop);
            uint8_t* pPixel = &aFile[54 + static_cast<size_t>(y) * nStride + static_cast<size_t>(x) * 3];
            pPixel[0] = static_cast<uint8_t>(nPixel);
            pPixel[1] = static_cast<uint8_t>(nPixel >> 8);
            pPixel[2] = static_cast<uint8_t>(nPixel >> 16);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(aFile.data()), static_cast<std::streamsize>(aFile.size()));
}

inline void WriteBmp(const std::filesystem::path& path, int nWidth, int nHeight, uint32_t nRgb, int nKeySquare = 0,
                     uint32_t nKeyRgb = 0xFF00FF)
{
    WriteBmpPixels(path, nWidth, nHeight,
                   [=](int x, int y) { return (x < nKeySquare && y < nKeySquare) ? nKeyRgb : nRgb; });
}

inline void WriteText(const std::filesystem::path& path, const std::string& strText)
{
    std::ofstream(path, std::ios::binary) << strText;
}

} // namespace tessark_test
