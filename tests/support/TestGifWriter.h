#pragma once
// A tiny GIF writer for tests and fuzz seeds: a four-colour global table and frames that are
// each one colour, with optional graphic control, comment, application and plain-text
// blocks. The image data is LZW with a clear code after every two pixels, so no code ever
// grows past three bits.
// Thread: any.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace gif_test {

struct SFrame {
    int nLeft = 0;
    int nTop = 0;
    int nWidth = 1;
    int nHeight = 1;
    int nColor = 0;  // index into the table
    int nDelay = -1; // -1: no graphic control extension
    int nDisposal = 0;
    int nTransparent = -1;   // transparent index, -1 for none
    bool bPlainText = false; // a plain-text block stands in for the image
};

struct SGif {
    int nWidth = 4;
    int nHeight = 4;
    uint32_t anColors[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}; // 0xRRGGBB
    int nBackground = 0;
    bool bComment = false;
    bool bLoop = false; // an application extension (looping) after the table
    std::vector<SFrame> aFrames;
};

inline void PutWord(std::vector<uint8_t>& a, int n)
{
    a.push_back(static_cast<uint8_t>(n & 0xFF));
    a.push_back(static_cast<uint8_t>((n >> 8) & 0xFF));
}

inline void PutSubBlocks(std::vector<uint8_t>& a, const std::vector<uint8_t>& aBytes)
{
    for (size_t i = 0; i < aBytes.size(); i += 255) {
        const size_t n = aBytes.size() - i < 255 ? aBytes.size() - i : 255;
        a.push_back(static_cast<uint8_t>(n));
        a.insert(a.end(), aBytes.begin() + static_cast<long>(i), aBytes.begin() + static_cast<long>(i + n));
    }
    a.push_back(0);
}

inline std::vector<uint8_t> EncodePixels(int nColor, int nPixels)
{
    std::vector<uint8_t> aOut;
    uint32_t nBits = 0;
    int nCount = 0;
    auto put = [&](int nCode) {
        nBits |= static_cast<uint32_t>(nCode) << nCount;
        nCount += 3;
        while (nCount >= 8) {
            aOut.push_back(static_cast<uint8_t>(nBits & 0xFF));
            nBits >>= 8;
            nCount -= 8;
        }
    };
    for (int i = 0; i < nPixels; ++i) {
        if (i % 2 == 0)
            put(4); // clear
        put(nColor);
    }
    put(5); // end of information
    if (nCount > 0)
        aOut.push_back(static_cast<uint8_t>(nBits & 0xFF));
    return aOut;
}

inline std::vector<uint8_t> WriteGif(const SGif& gif)
{
    std::vector<uint8_t> a = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(a, gif.nWidth);
    PutWord(a, gif.nHeight);
    a.push_back(0x81); // global table of 4 entries
    a.push_back(static_cast<uint8_t>(gif.nBackground));
    a.push_back(0);
    for (uint32_t nColor : gif.anColors) {
        a.push_back(static_cast<uint8_t>(nColor >> 16));
        a.push_back(static_cast<uint8_t>(nColor >> 8));
        a.push_back(static_cast<uint8_t>(nColor));
    }
    if (gif.bLoop) {
        const uint8_t aLoop[] = {'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
        a.insert(a.end(), std::begin(aLoop), std::end(aLoop));
    }
    if (gif.bComment) {
        a.push_back('!');
        a.push_back(0xFE);
        PutSubBlocks(a, std::vector<uint8_t>(300, 'c'));
    }
    for (const SFrame& frame : gif.aFrames) {
        if (frame.nDelay >= 0) {
            a.insert(a.end(), {'!', 0xF9, 4});
            a.push_back(static_cast<uint8_t>((frame.nDisposal << 2) | (frame.nTransparent >= 0 ? 1 : 0)));
            PutWord(a, frame.nDelay);
            a.push_back(static_cast<uint8_t>(frame.nTransparent >= 0 ? frame.nTransparent : 0));
            a.push_back(0);
        }
        if (frame.bPlainText) {
            a.insert(a.end(), {'!', 0x01, 12});
            PutWord(a, frame.nLeft);
            PutWord(a, frame.nTop);
            PutWord(a, frame.nWidth);
            PutWord(a, frame.nHeight);
            a.insert(a.end(), {8, 8, 1, 0});
            PutSubBlocks(a, {'h', 'i'});
            continue;
        }
        a.push_back(',');
        PutWord(a, frame.nLeft);
        PutWord(a, frame.nTop);
        PutWord(a, frame.nWidth);
        PutWord(a, frame.nHeight);
        a.push_back(0);
        a.push_back(2); // LZW minimum code size
        PutSubBlocks(a, EncodePixels(frame.nColor, frame.nWidth * frame.nHeight));
    }
    a.push_back(';');
    return a;
}

} // namespace gif_test
