// DrawTextW and DrawTextExW: prefixes, line breaks, word wrapping, ellipses, alignment.
#include "platform/gdi/Text.h"

#include <cairo.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/CairoHandles.h"
#include "platform/gdi/TextRender.h"

namespace {

constexpr std::u16string_view kEllipsis = u"...";
constexpr int kDefaultTabChars = 8;
// DT_TABSTOP puts the tab size in bits 8-15, over the flags that live there.
constexpr UINT kTabStopBits = 0xFF00;
constexpr UINT kEllipses = DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS;

// A line to show, and the characters whose prefix underline it draws.
struct SDrawLine {
    // Prefixes are already removed here, so the underline indexes count in this text and not in
    // the caller's.
    std::u16string m_strText;
    std::vector<size_t> m_anUnderlined;
    // Stays 0 until DrawTextCore has measured the line; Ellipsize and the alignment depend on it.
    int m_nWidth = 0;
};

struct SDrawFormat {
    UINT m_nFormat = 0;
    // 0 when DT_EXPANDTABS is not set.
    int m_nTabWidth = 0;
    int m_nLeftMargin = 0;
    int m_nRightMargin = 0;
};

bool IsSpace(char16_t ch)
{
    return ch == u' ' || ch == u'\t';
}

// Removes the "&" prefixes: "&x" underlines x, "&&" is "&", a lone "&" at the end goes.
SDrawLine StripPrefixes(std::u16string_view strText)
{
    // "&File && E&xit&" becomes "File & Exit" with underlines at 0 and 8.
    SDrawLine line;
    for (size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] != u'&') {
            line.m_strText += strText[i];
            continue;
        }
        if (++i == strText.size())
            break;
        // Recorded before the character is appended, when the text's length is exactly its index.
        if (strText[i] != u'&')
            line.m_anUnderlined.push_back(line.m_strText.size());
        line.m_strText += strText[i];
    }
    return line;
}

// The part [nBegin, nEnd) of a line, with its underlines.
SDrawLine Slice(const SDrawLine& line, size_t nBegin, size_t nEnd)
{
    SDrawLine part;
    part.m_strText = line.m_strText.substr(nBegin, nEnd - nBegin);
    for (size_t n : line.m_anUnderlined) {
        // Indexes are rebased to the slice, and those outside it are dropped.
        if (n >= nBegin && n < nEnd)
            part.m_anUnderlined.push_back(n - nBegin);
    }
    return part;
}

// Paragraphs at CR LF, LF or CR; a single line drops the breaks.
std::vector<SDrawLine> SplitParagraphs(const SDrawLine& text, bool bSingleLine)
{
    std::vector<SDrawLine> aLines;
    const std::u16string& str = text.m_strText;
    size_t nBegin = 0;
    SDrawLine joined;
    // Runs one past the end so that the last paragraph is emitted too. "a\n" therefore yields "a"
    // and an empty line, and empty text yields one empty line.
    for (size_t i = 0; i <= str.size(); ++i) {
        const bool bEnd = i == str.size();
        if (!bEnd && str[i] != u'\r' && str[i] != u'\n')
            continue;
        SDrawLine part = Slice(text, nBegin, i);
        if (bSingleLine) {
            // Must come before the append below, while the joined length is still the offset of
            // this part.
            for (size_t n : part.m_anUnderlined)
                joined.m_anUnderlined.push_back(n + joined.m_strText.size());
            joined.m_strText += part.m_strText;
        } else {
            aLines.push_back(std::move(part));
        }
        // Skips the LF of a CR LF pair, which would otherwise count as a second break.
        if (!bEnd && str[i] == u'\r' && i + 1 < str.size() && str[i + 1] == u'\n')
            ++i;
        nBegin = i + 1;
    }
    if (bSingleLine)
        aLines.push_back(std::move(joined));
    return aLines;
}

// Measures, breaks, shortens and draws lines with one font and format. It holds the text lock for
// its whole life and keeps references to font and format, so both must outlive it.
class CDrawTextLayout {
public:
    CDrawTextLayout(const CTextFont& font, const SDrawFormat& format, int nWidth)
        : m_font(font), m_format(format), m_nWidth(nWidth)
    {
    }

    // Breaks a paragraph at spaces into lines of the width; a longer word runs over unless
    // DT_EDITCONTROL, which breaks it between characters.
    void Wrap(const SDrawLine& paragraph, std::vector<SDrawLine>& aLines)
    {
        const std::u16string& str = paragraph.m_strText;
        const std::vector<int> anEnds = m_lock.CharEnds(m_font, str, m_format.m_nTabWidth);
        // anEnds holds the running right edge of each character: with ends 5, 10, 15, widthOf(1,
        // 3) is 15 - 5 = 10. nEnd must be at least 1.
        auto widthOf = [&](size_t nBegin, size_t nEnd) { return anEnds[nEnd - 1] - (nBegin ? anEnds[nBegin - 1] : 0); };
        size_t nBegin = 0;
        do {
            size_t nEnd = nBegin;
            size_t nFitting = 0;
            // Looks at word ends only. With 10 pixels per character and a width of 60, "one two
            // three" has ends at 30 and 70, so the first line is "one"; "two three" needs 90, so
            // "two" and "three" get lines of their own.
            for (size_t i = nBegin; i <= str.size(); ++i) {
                const bool bWordEnd = i > nBegin && !IsSpace(str[i - 1]) && (i == str.size() || IsSpace(str[i]));
                if (!bWordEnd)
                    continue;
                if (widthOf(nBegin, i) > m_nWidth) {
                    // If an earlier word fitted, the line ends there; if not even the first fits,
                    // the line takes that whole word.
                    nEnd = nEnd == nBegin ? i : nEnd;
                    break;
                }
                nEnd = nFitting = i;
            }
            // No word was found, so only spaces are left; they become one line, which also ensures
            // that the loop advances.
            if (nEnd == nBegin)
                nEnd = str.size();
            // A word end is always greater than nBegin, so 0 can stand for "no word fitted".
            if (nFitting == 0 && (m_format.m_nFormat & DT_EDITCONTROL))
                nEnd = BreakWord(anEnds, nBegin, nEnd);
            aLines.push_back(Slice(paragraph, nBegin, nEnd));
            // Spaces at the break belong to neither line, and spaces that end the paragraph vanish
            // without adding a line.
            for (nBegin = nEnd; nBegin < str.size() && IsSpace(str[nBegin]); ++nBegin) {
            }
        } while (nBegin < str.size());
    }

    int Measure(std::u16string_view strText) { return m_lock.Measure(m_font, strText, m_format.m_nTabWidth); }

    // Shortens a line wider than the width with the format's ellipsis; false when it stays.
    bool Ellipsize(SDrawLine& line)
    {
        const UINT nFormat = m_format.m_nFormat;
        // Expects m_nWidth to be measured already.
        if (!(nFormat & kEllipses) || line.m_nWidth <= m_nWidth)
            return false;
        const std::u16string& str = line.m_strText;
        std::u16string strTail;
        size_t nHead = str.size();
        if (nFormat & DT_PATH_ELLIPSIS) {
            const size_t nSeparator = str.find_last_of(u"\\/");
            if (nSeparator != std::u16string::npos) {
                // The last path component is kept whole, separator included: "C:\docs\a.txt" has
                // the tail "\a.txt", and only "C:\docs" is shortened. Without a separator the tail
                // stays empty and the line is cut at its end.
                strTail = str.substr(nSeparator);
                nHead = nSeparator;
            }
        }
        const size_t nKept = LongestHead(str, nHead, strTail, (nFormat & DT_WORD_ELLIPSIS) != 0);
        // Underlines beyond the kept head are lost, including those in the tail.
        SDrawLine shortened = Slice(line, 0, nKept);
        shortened.m_strText.append(kEllipsis).append(strTail);
        // Measured again because alignment, background and DT_CALCRECT use the width of the text
        // as shown.
        shortened.m_nWidth = Measure(shortened.m_strText);
        line = std::move(shortened);
        return true;
    }

    std::vector<int> CharEnds(std::u16string_view strText)
    {
        return m_lock.CharEnds(m_font, strText, m_format.m_nTabWidth);
    }
    void Draw(cairo_t* pCairo, int x, int yTop, std::u16string_view strText, COLORREF cr)
    {
        m_lock.Draw(pCairo, m_font, x, yTop, strText, cr, m_format.m_nTabWidth);
    }

private:
    // The most characters of a word too long for the line that fit (at least one).
    size_t BreakWord(const std::vector<int>& anEnds, size_t nBegin, size_t nEnd) const
    {
        const int nStart = nBegin ? anEnds[nBegin - 1] : 0;
        // Starting one past nBegin guarantees progress even if a single character is too wide.
        // With ends 10, 20, 30 and a width of 25, two characters stay.
        size_t i = nBegin + 1;
        while (i < nEnd && anEnds[i] - nStart <= m_nWidth)
            ++i;
        return i;
    }

    // How much of str[0, nHead) fits before "..." and the tail: whole words only when asked
    // (falling back to characters when no word fits).
    size_t LongestHead(const std::u16string& str, size_t nHead, const std::u16string& strTail, bool bWords)
    {
        auto fits = [&](size_t n) {
            return Measure(str.substr(0, n) + std::u16string(kEllipsis) + strTail) <= m_nWidth;
        };
        if (bWords) {
            // Goes from the longest head down, so the first word end that fits is the best one.
            for (size_t n = nHead; n > 0; --n) {
                if (!IsSpace(str[n - 1]) && (n == str.size() || IsSpace(str[n])) && fits(n))
                    return n;
            }
        }
        size_t nLow = 0;
        size_t nHigh = nHead;
        while (nLow < nHigh) {
            // Binary search for the longest head that fits, assuming that longer heads are wider.
            // Rounding up matters: with nHigh = nLow + 1, rounding down would test nLow for ever.
            // A result of 0 leaves just the dots and the tail, even if those are too wide.
            const size_t nMiddle = (nLow + nHigh + 1) / 2;
            if (fits(nMiddle))
                nLow = nMiddle;
            else
                nHigh = nMiddle - 1;
        }
        // Never split a surrogate pair.
        if (nLow > 0 && nLow < str.size() && str[nLow] >= 0xDC00 && str[nLow] < 0xE000)
            --nLow;
        return nLow;
    }

    const CTextFont& m_font;
    const SDrawFormat& m_format;
    int m_nWidth;
    CTextLock m_lock;
};

void DrawUnderlines(cairo_t* pCairo, CDrawTextLayout& layout, const CTextFont& font, const SDrawLine& line, int x,
                    int yTop, COLORREF cr)
{
    if (line.m_anUnderlined.empty())
        return;
    const std::vector<int> anEnds = layout.CharEnds(line.m_strText);
    // The ascent leads from the top of the line to the baseline, and the underline offset counts
    // from there.
    const int y = yTop + font.m_tm.tmAscent + font.m_nUnderlineOffset;
    for (size_t n : line.m_anUnderlined) {
        // An underline runs from the previous character's right edge to its own, or from 0 for the
        // first character.
        const int xStart = n ? anEnds[n - 1] : 0;
        FillTextBox(pCairo, x + xStart, y, anEnds[n] - xStart, font.m_nUnderlineThickness, cr);
    }
}

// Writes the shown text over the caller's characters: never more than were there, and a
// terminator only where one was or the text got shorter.
void WriteBack(LPWSTR pszText, size_t nCount, bool bTerminated, const std::u16string& strShown)
{
    // "ab" shown as "..." writes back only "..", as the buffer is known to hold just two
    // characters.
    const size_t nCopied = std::min(strShown.size(), nCount);
    std::copy_n(strShown.data(), nCopied, pszText);
    if (nCopied < nCount || bTerminated)
        pszText[nCopied] = u'\0';
}

// Does the work of both entry points: reads the format, strips prefixes, splits and wraps lines,
// shortens them, then either reports the size (DT_CALCRECT) or draws. Returns a height, or 0 for
// bad arguments, a missing font or empty text.
int DrawTextCore(HDC hdc, LPWSTR pszText, int nCount, RECT* pRect, UINT nFormat, DRAWTEXTPARAMS* pParams)
{
    auto spDc = CDeviceContext::Find(hdc);
    if (!spDc || !pRect || (nCount != 0 && !pszText))
        return 0;
    if (pParams && pParams->cbSize != sizeof(DRAWTEXTPARAMS))
        return 0;
    const bool bTerminated = nCount < 0;
    const size_t nLength = bTerminated ? std::char_traits<char16_t>::length(pszText) : static_cast<size_t>(nCount);
    if (pParams)
        pParams->uiLengthDrawn = static_cast<UINT>(nLength);
    // DT_INTERNAL lies inside the bits that DT_TABSTOP uses for the tab size, so it counts as a
    // flag only without DT_TABSTOP.
    auto spFont = (nFormat & DT_INTERNAL) && !(nFormat & DT_TABSTOP) ? DefaultTextFont() : DcTextFont(*spDc);
    if (!spFont)
        return 0;
    const CTextFont& font = *spFont;
    const std::u16string_view strText(pszText ? pszText : u"", nLength);

    SDrawFormat format;
    int nTabChars = pParams && pParams->iTabLength > 0 ? pParams->iTabLength : kDefaultTabChars;
    if (nFormat & DT_TABSTOP) {
        nTabChars = std::max<int>((nFormat & kTabStopBits) >> 8, 1);
        // The size has been read, so its bits are cleared before later tests could take them for
        // flags such as DT_CALCRECT or DT_NOPREFIX. A size of 4, for example, has the same bit as
        // DT_CALCRECT.
        nFormat &= ~kTabStopBits;
    }
    format.m_nFormat = nFormat;
    format.m_nTabWidth = (nFormat & DT_EXPANDTABS) ? nTabChars * font.m_tm.tmAveCharWidth : 0;
    format.m_nLeftMargin = pParams ? pParams->iLeftMargin : 0;
    format.m_nRightMargin = pParams ? pParams->iRightMargin : 0;

    RECT& rc = *pRect;
    if (strText.empty()) {
        if (nFormat & DT_CALCRECT) {
            rc.right = rc.left;
            rc.bottom = rc.top;
        }
        return 0;
    }
    const bool bSingleLine = (nFormat & DT_SINGLELINE) != 0;
    const int nLineHeight = font.m_tm.tmHeight + ((nFormat & DT_EXTERNALLEADING) ? font.m_tm.tmExternalLeading : 0);
    const int xLeft = rc.left + format.m_nLeftMargin;
    const int nWidth = rc.right - format.m_nRightMargin - xLeft;

    SDrawLine all = (nFormat & DT_NOPREFIX) ? SDrawLine{std::u16string(strText), {}, 0} : StripPrefixes(strText);
    if (nFormat & DT_HIDEPREFIX)
        all.m_anUnderlined.clear();
    // The surface's lock comes before the text lock the layout holds.
    std::optional<CDcDrawScope> scope;
    // Measuring needs no pixels, so DT_CALCRECT takes no surface lock and leaves the scope empty.
    if (!(nFormat & DT_CALCRECT))
        scope.emplace(hdc);
    CDrawTextLayout layout(font, format, nWidth);
    std::vector<SDrawLine> aLines;
    for (const SDrawLine& paragraph : SplitParagraphs(all, bSingleLine)) {
        // An empty paragraph bypasses wrapping and stays as one blank line.
        if ((nFormat & DT_WORDBREAK) && !bSingleLine && !paragraph.m_strText.empty())
            layout.Wrap(paragraph, aLines);
        else
            aLines.push_back(paragraph);
    }
    int nMaxWidth = 0;
    bool bEllipsized = false;
    for (SDrawLine& line : aLines) {
        // The order matters: Ellipsize compares this width and replaces it when it shortens the
        // line, and the maximum must see the final value.
        line.m_nWidth = layout.Measure(line.m_strText);
        bEllipsized |= layout.Ellipsize(line);
        nMaxWidth = std::max(nMaxWidth, line.m_nWidth);
    }
    // Only a single shown line is written back: lines have no place in the caller's text.
    if ((nFormat & DT_MODIFYSTRING) && bEllipsized && aLines.size() == 1)
        WriteBack(pszText, nLength, bTerminated, aLines.front().m_strText);

    const int nTextHeight = static_cast<int>(aLines.size()) * nLineHeight;
    if (nFormat & DT_CALCRECT) {
        // Wrapped text keeps the caller's width and grows only for a word that is too long; other
        // text shrinks or grows to its widest line.
        const bool bKeepsWidth = (nFormat & DT_WORDBREAK) && !bSingleLine;
        rc.right = xLeft + (bKeepsWidth ? std::max(nWidth, nMaxWidth) : nMaxWidth) + format.m_nRightMargin;
        rc.bottom = rc.top + nTextHeight;
        return nTextHeight;
    }

    int yTop = rc.top;
    if (bSingleLine && (nFormat & DT_VCENTER))
        yTop = rc.top + (rc.bottom - rc.top - nLineHeight) / 2;
    else if (bSingleLine && (nFormat & DT_BOTTOM))
        yTop = rc.bottom - nLineHeight;
    // For centred or bottom text the result is the distance from rc.top to the text's lower edge.
    // A rectangle from 10 to 40 with 16-pixel lines centres at 10 + (30 - 16) / 2 = 17, giving 7 +
    // 16 = 23.
    const int nResult = bSingleLine && (nFormat & (DT_VCENTER | DT_BOTTOM)) ? yTop - rc.top + nLineHeight : nTextHeight;
    // The scope surely exists here, because DT_CALCRECT has returned above. With nothing visible,
    // the caller still gets the height.
    if (!scope->IsValid())
        return nResult;

    cairo_t* pCairo = scope->Cairo();
    const CCairoSaveScope save(pCairo);
    if (!(nFormat & DT_NOCLIP)) {
        // Clips to the full rectangle, margins included.
        cairo_rectangle(pCairo, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        cairo_clip(pCairo);
    }
    const SDcState& state = spDc->m_state;
    for (const SDrawLine& line : aLines) {
        int x = xLeft;
        if (nFormat & DT_CENTER)
            x = xLeft + (nWidth - line.m_nWidth) / 2;
        else if (nFormat & DT_RIGHT)
            x = xLeft + nWidth - line.m_nWidth;
        if (!(nFormat & DT_PREFIXONLY)) {
            // Filled before the glyphs, which it would otherwise cover, and only as wide as the
            // line's text.
            if (state.nBkMode == OPAQUE)
                FillTextBox(pCairo, x, yTop, line.m_nWidth, nLineHeight, state.crBk);
            layout.Draw(pCairo, x, yTop, line.m_strText, state.crText);
        }
        // Outside the test above, so that DT_PREFIXONLY draws the underlines alone.
        DrawUnderlines(pCairo, layout, font, line, x, yTop, state.crText);
        yTop += nLineHeight;
    }
    return nResult;
}

} // namespace

int DrawTextW(HDC hdc, LPCWSTR pszText, int nCount, RECT* pRect, UINT nFormat)
{
    // As on Windows, DT_MODIFYSTRING writes into the caller's (then writable) buffer.
    return DrawTextCore(hdc, const_cast<LPWSTR>(pszText), nCount, pRect, nFormat, nullptr);
}

int DrawTextExW(HDC hdc, LPWSTR pszText, int nCount, RECT* pRect, UINT nFormat, DRAWTEXTPARAMS* pParams)
{
    return DrawTextCore(hdc, pszText, nCount, pRect, nFormat, pParams);
}
