#pragma once
// CVisSpectrumBars: one of the player bar's two spectrum analysers, drawn from the shared
// CVisDataReader into an off-screen picture of its own over the background under it. Bars
// are a pixel wide with a pixel of gap; they take the lowest 320 bins spaced by a power law,
// rise at once and fall ever faster. It works on plain pixel pictures, so the visualization
// thread can draw without the window system.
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

class CVisSpectrumBars {
public:
    // A mirrored analyser shows the left channel, highest bin first; a normal one the right.
    CVisSpectrumBars(const CVisDataReader& reader, bool bMirrored) : m_reader(reader), m_bMirrored(bMirrored) {}

    void SetColor(COLORREF color) { m_color = color; }
    // Sizes the picture to the rectangle and copies the background's pixels into it; a
    // background of another size leaves it clear. False for an empty rectangle.
    bool PrepareSurface(const SPixelPicture* pBackground, int nLeft, int nTop, int nRight, int nBottom);
    // With bUpdate the levels follow the reader's spectrum first; then the bars go into the
    // picture. Returns 1.
    int Draw(int nLeft, int nTop, int nRight, int nBottom, bool bUpdate);
    const SPixelPicture& GetImage() const { return m_image; }
    // Whether every bar is down: drawing again changes nothing while the data stays zero.
    bool IsResting() const;

private:
    void UpdateLevels(int nBars);

    const CVisDataReader& m_reader;
    const bool m_bMirrored;
    COLORREF m_color = 0xFFFFFF;
    SPixelPicture m_image;
    std::vector<float> m_afLevels;
    std::vector<float> m_afSpeeds;
};
