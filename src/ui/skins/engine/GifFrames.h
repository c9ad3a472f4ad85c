#pragma once
// Walks the blocks of a GIF file held in memory and cuts an animated one into frames, each
// re-wrapped as a GIF of its own (header, screen descriptor and global colour table, the
// frame's blocks, then the trailer) that a picture decoder can read alone. Every length is
// checked against the data: a damaged or cut file ends the walk, never a read outside it.
// Thread: any (plain functions on the caller's data).

#include <cstddef>
#include <cstdint>
#include <vector>

struct SGifFrame {
    std::vector<uint8_t> aData; // the frame as a GIF file of its own
    int nLeft = 0;
    int nTop = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nDelay = -1; // hundredths of a second; -1 without a graphic control extension
    int nDisposal = 0;
};

struct SGifInfo {
    int nWidth = 0;
    int nHeight = 0;
    size_t nColorTableBytes = 0;
    uint32_t nBackground = 0xFFFFFF; // 0xBBGGRR, as a COLORREF
    size_t nFirstBlock = 0;          // where the blocks after the global colour table start
};

// True when the data starts with "GIF" and holds a whole screen descriptor and colour table.
bool ReadGifHeader(const uint8_t* pData, size_t nSize, SGifInfo& info);
// The images and plain-text blocks that the walk from the first block finds.
int CountGifGraphicBlocks(const uint8_t* pData, size_t nSize, const SGifInfo& info);
// Every frame that could be cut out, in file order.
std::vector<SGifFrame> ExtractGifFrames(const uint8_t* pData, size_t nSize, const SGifInfo& info);
// How long a frame stays: its delay in ms, 100 ms for delays of 4 hundredths or less.
int GifFrameDelayMs(int nDelay);
