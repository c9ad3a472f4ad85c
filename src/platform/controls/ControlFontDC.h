#pragma once
// CControlFontDC: a memory DC with a control's font selected, for measuring text outside
// painting (line heights, caret positions, hit tests).
// Thread: the control's window thread.

#include <string_view>
#include <vector>

#include "platform/gdi/WinGdi.h"

class CControlFontDC {
public:
    explicit CControlFontDC(HFONT hFont);
    ~CControlFontDC();
    CControlFontDC(const CControlFontDC&) = delete;
    CControlFontDC& operator=(const CControlFontDC&) = delete;

    HDC Get() const { return m_hdc; }
    // The font's cell height (ascent + descent), at least 1.
    int LineHeight() const;
    int AverageCharWidth() const;
    int TextWidth(std::u16string_view sv) const;
    // The right edge of each character from the run's start.
    void CharEnds(std::u16string_view sv, std::vector<int>& anEnds) const;

private:
    HDC m_hdc = nullptr;
    HGDIOBJ m_hOldFont = nullptr;
};
