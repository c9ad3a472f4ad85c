#pragma once
// CSpectrumAnalyser: draws one channel of the visualization data's spectrum as vertical bars
// over a background picture. It works on plain pixel pictures, so the visualization thread can
// draw without the window system.
// Thread: one object belongs to one thread (any).

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"
#include "playback/zones/VisualizationData.h"

// A picture of premultiplied 0xAARRGGBB pixels, rows top first.
struct SPixelPicture {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> anPixels;

    void SetSize(int nNewWidth, int nNewHeight);
    bool IsEmpty() const { return anPixels.empty(); }
};

class CSpectrumAnalyser {
public:
    // nChannelFlag 1: the left channel; 0: the right one.
    CSpectrumAnalyser(const CVisDataWriter& data, int nChannelFlag) : m_data(data), m_nChannel(nChannelFlag ? 0 : 1) {}

    void SetColor(COLORREF color) { m_color = color; }
    // Target = background, then a bar per 4 pixels (3 wide) up to the band's level. The target
    // takes the background's size.
    void Draw(const SPixelPicture& background, SPixelPicture& target) const;

private:
    const CVisDataWriter& m_data;
    int m_nChannel;
    COLORREF m_color = 0xFFFFFF;
};
