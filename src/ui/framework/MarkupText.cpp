/*
 * Turns a small HTML-like markup into styled text on a device context. ParseMarkupRuns splits the
 * string into runs of one style, LayoutMarkupBlock breaks the runs into words with a line number
 * and an x position, and DrawMarkupBlock paints them there. DrawMarkupRun does both the measuring
 * and the drawing. Layout and drawing each take the base font from the device context, so the
 * caller must select the same font for both or the stored positions will not match the text.
 */
#include "ui/framework/MarkupText.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/TextCleanup.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "ui/framework/DrawContext.h"

namespace {

// "#RRGGBB" (any number of digits) as a COLORREF; CLR_INVALID when it is none.
COLORREF MarkupParseColour(std::u16string_view strValue)
{
    if (strValue.empty() || strValue.front() != u'#')
        return CLR_INVALID;
    uint32_t nRgb = 0;
    for (char16_t ch : strValue.substr(1)) {
        int nDigit = -1;
        if (ch >= u'0' && ch <= u'9')
            nDigit = ch - u'0';
        else if (ch >= u'a' && ch <= u'f')
            nDigit = ch - u'a' + 10;
        else if (ch >= u'A' && ch <= u'F')
            nDigit = ch - u'A' + 10;
        if (nDigit < 0)
            return CLR_INVALID;
        // Each digit moves the earlier ones up four bits: "#FF8000" becomes 0xFF8000, which is
        // split into red 255, green 128 and blue 0. A lone "#" gives black.
        nRgb = (nRgb << 4) | static_cast<uint32_t>(nDigit);
    }
    return RGB((nRgb >> 16) & 0xFF, (nRgb >> 8) & 0xFF, nRgb & 0xFF);
}

// The value of name="..." inside a tag; empty when missing.
std::u16string_view MarkupAttribute(std::u16string_view strTag, std::u16string_view strName)
{
    for (size_t nAt = strTag.find(strName); nAt != std::u16string_view::npos; nAt = strTag.find(strName, nAt + 1)) {
        // A name counts only at the start of the tag or after a space; otherwise a search for
        // "color" would stop inside "bgcolor".
        const bool bStart = nAt == 0 || strTag[nAt - 1] == u' ';
        const size_t nEq = nAt + strName.size();
        // The length test comes before the two reads after it and keeps both inside the tag.
        if (!bStart || nEq + 1 >= strTag.size() || strTag[nEq] != u'=' || strTag[nEq + 1] != u'"')
            continue;
        const size_t nEnd = strTag.find(u'"', nEq + 2);
        if (nEnd == std::u16string_view::npos)
            return {};
        return strTag.substr(nEq + 2, nEnd - nEq - 2);
    }
    return {};
}

// Appends the character an entity stands for. An unknown name appends nothing, and since the
// caller has already accepted the entity, it vanishes from the text. Numeric entities are decimal
// only.
void MarkupAppendEntity(std::u16string_view strEntity, std::u16string& strOut)
{
    if (strEntity == u"lt")
        strOut += u'<';
    else if (strEntity == u"gt")
        strOut += u'>';
    else if (strEntity == u"amp")
        strOut += u'&';
    else if (strEntity == u"quot")
        strOut += u'"';
    else if (strEntity == u"apos")
        strOut += u'\'';
    else if (strEntity.size() > 1 && strEntity[0] == u'#') {
        uint32_t nCode = 0;
        for (char16_t ch : strEntity.substr(1)) {
            // Testing the value before multiplying keeps it far below the 32-bit limit, however
            // many digits follow.
            if (ch < u'0' || ch > u'9' || nCode > 0x10FFFF)
                return;
            nCode = nCode * 10 + (ch - u'0');
        }
        if (nCode < 0x10000) {
            strOut += static_cast<char16_t>(nCode);
        } else if (nCode <= 0x10FFFF) {
            // Code points above 0xFFFF need a surrogate pair. 128512 is 0x1F600; less 0x10000 that
            // is 0xF600, which gives 0xD83D and 0xDE00.
            nCode -= 0x10000;
            strOut += static_cast<char16_t>(0xD800 + (nCode >> 10));
            strOut += static_cast<char16_t>(0xDC00 + (nCode & 0x3FF));
        }
    }
}

// The colours in force inside one font element; CLR_INVALID means that none was set.
struct SMarkupFontState {
    COLORREF crText = CLR_INVALID;
    COLORREF crBack = CLR_INVALID;
};

// Width of a piece of a run without its trailing spaces: what must fit on the line.
int MarkupFitWidth(HDC hDC, const VXMarkupRun& run, std::u16string_view svToken, int nWidth, HFONT hBase)
{
    // Spaces at the end may hang over the margin, so they are left out. A token of spaces alone
    // needs no room, and one without trailing spaces reuses the width already measured.
    const size_t nLast = svToken.find_last_not_of(u' ');
    if (nLast == std::u16string_view::npos)
        return 0;
    if (nLast + 1 == svToken.size())
        return nWidth;
    VXMarkupRun trimmed = run;
    trimmed.strText = CWString(svToken.substr(0, nLast + 1));
    return DrawMarkupRun(hDC, trimmed, 0, VXRect(), hBase, true);
}

} // namespace

void ParseMarkupRuns(const CWString& strMarkup, std::vector<VXMarkupRun>& aRuns)
{
    aRuns.clear();
    const std::u16string_view text = strMarkup.View();
    // Counters, not flags, so that nested tags of one kind end only with the outermost. A stray
    // closing tag stops at 0.
    int nBold = 0;
    int nItalic = 0;
    int nUnderline = 0;
    std::vector<SMarkupFontState> aFonts;
    std::u16string strRun;
    auto flush = [&]() {
        // Adjacent tags such as "<b><i>" leave no text between them and must not produce empty
        // runs.
        if (strRun.empty())
            return;
        VXMarkupRun run;
        run.strText = CWString(strRun);
        run.bBold = nBold > 0;
        run.bItalic = nItalic > 0;
        run.bUnderline = nUnderline > 0;
        if (!aFonts.empty()) {
            run.crText = aFonts.back().crText;
            run.crBack = aFonts.back().crBack;
        }
        aRuns.push_back(std::move(run));
        strRun.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const char16_t ch = text[i];
        if (ch == u'&') {
            const size_t nEnd = text.find(u';', i);
            // An ampersand with no semicolon within 10 characters is not an entity and stays in
            // the text as it is.
            if (nEnd != std::u16string_view::npos && nEnd - i <= 10) {
                MarkupAppendEntity(text.substr(i + 1, nEnd - i - 1), strRun);
                i = nEnd + 1;
                continue;
            }
        } else if (ch == u'<') {
            const size_t nEnd = text.find(u'>', i);
            // Without a closing bracket the "<" is kept as ordinary text.
            if (nEnd != std::u16string_view::npos) {
                std::u16string strTag(text.substr(i + 1, nEnd - i - 1));
                // The whole tag is lower-cased, attribute values too, so names can be compared
                // directly; hex digits read the same in either case.
                std::transform(strTag.begin(), strTag.end(), strTag.begin(),
                               [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
                // The text gathered so far belongs to the old style, so it must be stored before
                // the counters or colours change. Unknown tags end a run as well but change
                // nothing else.
                flush();
                if (strTag == u"b")
                    ++nBold;
                else if (strTag == u"/b")
                    nBold = std::max(nBold - 1, 0);
                else if (strTag == u"i")
                    ++nItalic;
                else if (strTag == u"/i")
                    nItalic = std::max(nItalic - 1, 0);
                else if (strTag == u"u")
                    ++nUnderline;
                else if (strTag == u"/u")
                    nUnderline = std::max(nUnderline - 1, 0);
                else if (strTag.rfind(u"font", 0) == 0) {
                    // Starts from the enclosing element's colours, so a tag that sets just one of
                    // them inherits the other.
                    SMarkupFontState state = aFonts.empty() ? SMarkupFontState() : aFonts.back();
                    const COLORREF crText = MarkupParseColour(MarkupAttribute(strTag, u"color"));
                    const COLORREF crBack = MarkupParseColour(MarkupAttribute(strTag, u"bgcolor"));
                    if (crText != CLR_INVALID)
                        state.crText = crText;
                    if (crBack != CLR_INVALID)
                        state.crBack = crBack;
                    // Pushed even when no colour was given, so that the matching "/font" removes
                    // this entry and not the outer one.
                    aFonts.push_back(state);
                } else if (strTag == u"/font" && !aFonts.empty()) {
                    aFonts.pop_back();
                }
                i = nEnd + 1;
                continue;
            }
        }
        strRun += ch;
        ++i;
    }
    flush();
}

CWString EscapeMarkupText(const CWString& strText)
{
    CWString strOut = strText;
    EscapeHtmlEntities(strOut);
    return strOut;
}

// The text of one markup run drawn or measured at x; returns its width.
int DrawMarkupRun(HDC hDC, const VXMarkupRun& run, int x, const VXRect& rc, HFONT hBase, bool bMeasureOnly)
{
    CGdiObjectHolder runFont;
    HGDIOBJ hOldFont = nullptr;
    if (run.bBold || run.bItalic || run.bUnderline) {
        LOGFONTW logFont{};
        // When the base font is missing or cannot be read, the run keeps whatever font is
        // selected, without its styles.
        if (hBase && GetObjectW(hBase, sizeof(logFont), &logFont)) {
            if (run.bBold)
                logFont.lfWeight = FW_BOLD;
            if (run.bItalic)
                logFont.lfItalic = 1;
            if (run.bUnderline)
                logFont.lfUnderline = 1;
            if (runFont.CreateFontIndirect(logFont))
                hOldFont = SelectObject(hDC, runFont.Get());
        }
    }
    SIZE size{};
    GetTextExtentPoint32W(hDC, run.strText.GetString(), run.strText.GetLength(), &size);
    if (!bMeasureOnly) {
        const RECT rcClip = rc.ToRECT();
        // Centres the text in the height of rc: text 14 high in a line of 20 starts 3 down.
        const int y = rc.top + (rc.Height() - size.cy) / 2;
        const COLORREF crOld = run.crText != CLR_INVALID ? SetTextColor(hDC, run.crText) : CLR_INVALID;
        if (run.crBack != CLR_INVALID) {
            // The background covers the full height of rc but just the width of the run, held
            // within rc. It is filled first so that the text lands on top.
            const RECT rcBack{std::max<LONG>(x, rcClip.left), rcClip.top, std::min<LONG>(x + size.cx, rcClip.right),
                              rcClip.bottom};
            const HBRUSH hBrush = CreateSolidBrush(run.crBack);
            FillRect(hDC, &rcBack, hBrush);
            DeleteObject(hBrush);
        }
        ExtTextOutW(hDC, x, y, ETO_CLIPPED, &rcClip, run.strText.GetString(),
                    static_cast<UINT>(run.strText.GetLength()), nullptr);
        if (crOld != CLR_INVALID)
            SetTextColor(hDC, crOld);
    }
    // The old font goes back before runFont leaves scope, because a GDI font must not be deleted
    // while it is selected.
    if (hOldFont)
        SelectObject(hDC, hOldFont);
    return size.cx;
}

VXMarkupBlock LayoutMarkupBlock(HDC hDC, const CWString& strMarkup, int nMaxWidth)
{
    VXMarkupBlock block;
    if (strMarkup.IsEmpty())
        return block;
    std::vector<VXMarkupRun> aRuns;
    ParseMarkupRuns(strMarkup, aRuns);
    const auto hBase = static_cast<HFONT>(GetCurrentObject(hDC, OBJ_FONT));
    SIZE sizeLine{};
    // One height for every line, taken from the base font, so empty lines have a height too.
    GetTextExtentPoint32W(hDC, u"A", 1, &sizeLine);
    block.nLineHeight = sizeLine.cy;
    int x = 0;
    int nLine = 0;
    int nWidest = 0;
    const auto place = [&](const VXMarkupRun& run, std::u16string_view svToken) {
        VXMarkupBlock::SPiece piece{run, 0, 0};
        piece.run.strText = CWString(svToken);
        const int nWidth = DrawMarkupRun(hDC, piece.run, 0, VXRect(), hBase, true);
        const int nFit = MarkupFitWidth(hDC, run, svToken, nWidth, hBase);
        // The x > 0 test keeps a word wider than the limit on a line of its own instead of leaving
        // an empty line before it. With a limit of 100 and x at 70, a word of 30 plus a space of 4
        // still fits; x becomes 104 and the next word wraps. A limit of 0 or less turns wrapping
        // off.
        if (nMaxWidth > 0 && x > 0 && x + nFit > nMaxWidth) {
            ++nLine;
            x = 0;
        }
        piece.x = x;
        piece.nLine = nLine;
        block.aPieces.push_back(std::move(piece));
        // Counts the width without trailing spaces, so they do not widen the block.
        nWidest = std::max(nWidest, x + nFit);
        x += nWidth;
    };
    // Runs are split into words separately, so a style change inside a word is also a place where
    // the line may break.
    for (const VXMarkupRun& run : aRuns) {
        std::u16string strText(run.strText.View());
        // Dropped so that a CR LF pair counts as one line break.
        strText.erase(std::remove(strText.begin(), strText.end(), u'\r'), strText.end());
        const std::u16string_view svText = strText;
        size_t nAt = 0;
        while (nAt < svText.size()) {
            if (svText[nAt] == u'\n') {
                ++nLine;
                x = 0;
                ++nAt;
                continue;
            }
            // A word with the spaces after it.
            size_t nEnd = svText.find_first_of(u" \n", nAt);
            // Moves past the spaces after the word: in "ab  cd" the token is "ab  " and the next
            // starts at 4. A newline is not a space, so the token ends in front of it.
            nEnd = nEnd == std::u16string_view::npos ? svText.size() : svText.find_first_not_of(u' ', nEnd);
            nEnd = nEnd == std::u16string_view::npos ? svText.size() : nEnd;
            place(run, svText.substr(nAt, nEnd - nAt));
            nAt = nEnd;
        }
    }
    // nLine counts from 0, hence the added one; a newline at the end adds an empty line to the
    // height.
    block.size = VXSize(nWidest, (nLine + 1) * block.nLineHeight);
    return block;
}

void DrawMarkupBlock(HDC hDC, const VXMarkupBlock& block, const VXRect& rc)
{
    const auto hBase = static_cast<HFONT>(GetCurrentObject(hDC, OBJ_FONT));
    for (const auto& piece : block.aPieces) {
        const int y = rc.top + piece.nLine * block.nLineHeight;
        // Pieces are stored in line order, so once one starts below the rectangle the rest do too.
        if (y >= rc.bottom)
            break;
        const VXRect rcLine(rc.left, y, rc.right, std::min(rc.bottom, y + block.nLineHeight));
        DrawMarkupRun(hDC, piece.run, rc.left + piece.x, rcLine, hBase, false);
    }
}
