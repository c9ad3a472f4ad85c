// Measuring a control's text.

#include "platform/controls/ControlFontDC.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"

// Measures text outside painting through a memory DC that lives as long as the object. The font
// stays selected in it until the destructor, so it must outlive the object. Without a DC,
// LineHeight answers 16, AverageCharWidth 7 and the widths 0.
CControlFontDC::CControlFontDC(HFONT hFont) : m_hdc(CreateCompatibleDC(nullptr))
{
    if (m_hdc && hFont)
        m_hOldFont = SelectObject(m_hdc, hFont);
}

CControlFontDC::~CControlFontDC()
{
    if (!m_hdc)
        return;
    if (m_hOldFont)
        SelectObject(m_hdc, m_hOldFont);
    DeleteDC(m_hdc);
}

int CControlFontDC::LineHeight() const
{
    TEXTMETRICW tm{};
    if (!m_hdc || !GetTextMetricsW(m_hdc, &tm))
        return 16;
    return std::max(1, static_cast<int>(tm.tmHeight));
}

int CControlFontDC::AverageCharWidth() const
{
    TEXTMETRICW tm{};
    if (!m_hdc || !GetTextMetricsW(m_hdc, &tm))
        return 7;
    return std::max(1, static_cast<int>(tm.tmAveCharWidth));
}

int CControlFontDC::TextWidth(std::u16string_view sv) const
{
    SIZE size{};
    if (sv.empty() || !m_hdc || !GetTextExtentPoint32W(m_hdc, sv.data(), static_cast<int>(sv.size()), &size))
        return 0;
    return size.cx;
}

void CControlFontDC::CharEnds(std::u16string_view sv, std::vector<int>& anEnds) const
{
    anEnds.assign(sv.size(), 0);
    if (sv.empty() || !m_hdc)
        return;
    SIZE size{};
    // With no place given for a fitting count, the maximum width of 0 is ignored and every
    // character is measured. The zeros assigned above remain if nothing is measured.
    GetTextExtentExPointW(m_hdc, sv.data(), static_cast<int>(sv.size()), 0, nullptr, anEnds.data(), &size);
}
