#pragma once
// The text layer's shared parts: fonts prepared for pango, and measuring and drawing of
// single lines with one of the process's text engines held. For Text.cpp and DrawText.cpp.
// Thread: any; a CTextLock holds an engine no other thread uses meanwhile (take it after a
// surface's lock, never before).

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/DcObject.h"

struct _PangoLayout;
struct _cairo;

// A font ready for layout: its pango description and its metrics in pixels.
struct CTextFont {
    CTextFont();
    ~CTextFont();

    // The pango description, defined in Text.cpp so that this header needs no pango.
    struct CImpl;
    std::unique_ptr<CImpl> m_spImpl;
    bool m_bAntialias = true;
    bool m_bUnderline = false;
    bool m_bStrikeOut = false;
    TEXTMETRICW m_tm{};
    // Below the baseline (pixels) and thickness of an underline.
    int m_nUnderlineOffset = 1;
    int m_nUnderlineThickness = 1;
};

// The prepared form of a font, built on first use; fonts of the same LOGFONT share one.
std::shared_ptr<const CTextFont> PrepareFont(VXGdiFont& font);
// The font a DC draws with: the selected one (a DC state without one falls back to the
// stock DEFAULT_GUI_FONT, the font of DrawText's DT_INTERNAL). Null when there is none.
std::shared_ptr<const CTextFont> DcTextFont(const CDeviceContext& dc);
std::shared_ptr<const CTextFont> DefaultTextFont();

// Holds a text engine for a series of measurements and drawings. Lines are laid out as
// one paragraph: line breaks show as glyphs. nTabWidth > 0 sets tab stops that far apart
// (pixels); 0 leaves pango's default tabs.
class CTextLock {
public:
    CTextLock();
    ~CTextLock();
    CTextLock(const CTextLock&) = delete;
    CTextLock& operator=(const CTextLock&) = delete;

    // The advance width of the line, in pixels.
    int Measure(const CTextFont& font, std::u16string_view strText, int nTabWidth = 0);
    // The x of the end of each UTF-16 unit of the line (both units of a pair share it).
    std::vector<int> CharEnds(const CTextFont& font, std::u16string_view strText, int nTabWidth = 0);
    // Draws the line with its cell's top left corner at (x, yTop), in the colour, with the
    // font's underline and strike-out.
    void Draw(_cairo* pCairo, const CTextFont& font, int x, int yTop, std::u16string_view strText, COLORREF cr,
              int nTabWidth = 0);

private:
    // The layout of the last line asked for: drawing a line just measured reuses it.
    _PangoLayout* LayoutLocked(const CTextFont& font, std::u16string_view strText, int nTabWidth);

    std::unique_lock<std::mutex> m_lock;
    // The engine held, and that layout and what it was made from; defined in Text.cpp.
    struct CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};

// The UTF-16 units of the character at i: 2 for a surrogate pair, else 1.
inline size_t CharUnits(std::u16string_view str, size_t i)
{
    const bool bPair = i + 1 < str.size() && str[i] >= 0xD800 && str[i] < 0xDC00 && str[i + 1] >= 0xDC00 &&
                       str[i + 1] < 0xE000;
    return bPair ? 2 : 1;
}

// Fills a rectangle (logical coordinates) with a colour.
void FillTextBox(_cairo* pCairo, int x, int y, int nWidth, int nHeight, COLORREF cr);
