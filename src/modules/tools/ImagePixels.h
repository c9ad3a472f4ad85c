#pragma once
// Pixel arithmetic between cairo's premultiplied ARGB32 and straight (unpremultiplied) colour,
// and the fitting of a picture into a box.

#include <algorithm>
#include <cstdint>

inline uint32_t Premultiply(uint32_t nStraight)
{
    const uint32_t nAlpha = nStraight >> 24;
    auto channel = [nAlpha](uint32_t nValue) { return (nValue * nAlpha + 127) / 255; };
    return (nAlpha << 24) | (channel((nStraight >> 16) & 0xFF) << 16) | (channel((nStraight >> 8) & 0xFF) << 8) |
           channel(nStraight & 0xFF);
}

inline uint32_t Unpremultiply(uint32_t nPremultiplied)
{
    const uint32_t nAlpha = nPremultiplied >> 24;
    if (nAlpha == 0)
        return 0;
    auto channel = [nAlpha](uint32_t nValue) { return std::min<uint32_t>(255, (nValue * 255 + nAlpha / 2) / nAlpha); };
    return (nAlpha << 24) | (channel((nPremultiplied >> 16) & 0xFF) << 16) |
           (channel((nPremultiplied >> 8) & 0xFF) << 8) | channel(nPremultiplied & 0xFF);
}

struct SFitSize {
    int m_nWidth;
    int m_nHeight;
};

// The size a picture takes in a box. With bKeepAspect it scales by one factor to fit inside;
// without bEnlarge no side grows. Sides never drop below 1.
inline SFitSize FitInBox(int nWidth, int nHeight, int nBoxWidth, int nBoxHeight, bool bKeepAspect, bool bEnlarge)
{
    if (!bKeepAspect) {
        if (bEnlarge)
            return {nBoxWidth, nBoxHeight};
        return {std::min(nWidth, nBoxWidth), std::min(nHeight, nBoxHeight)};
    }
    double dScale = std::min(static_cast<double>(nBoxWidth) / nWidth, static_cast<double>(nBoxHeight) / nHeight);
    if (!bEnlarge)
        dScale = std::min(dScale, 1.0);
    const int nFitWidth = std::max(1, static_cast<int>(nWidth * dScale + 0.5));
    const int nFitHeight = std::max(1, static_cast<int>(nHeight * dScale + 0.5));
    return {std::min(nFitWidth, nBoxWidth), std::min(nFitHeight, nBoxHeight)};
}
