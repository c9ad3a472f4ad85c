#pragma once
// The kit's small text markup, drawn with the DC's font and text colour: <b>, <i>, <u>,
// <font color="#RRGGBB" bgcolor="#RRGGBB"> and the entities &lt; &gt; &amp; &quot; &apos;
// &#N;. Unknown tags are dropped and a lone "<" stays text, so text from outside that goes
// into markup is escaped first (EscapeMarkupText). Cells draw one line of it; tooltips lay
// out a block of lines that breaks at "\n" ("\r\n" counts once) and wraps at spaces.
// Thread: the caller's (the DC's).

#include <vector>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

// A run of markup text with its look.
struct VXMarkupRun {
    CWString strText;
    bool bBold = false;
    bool bItalic = false;
    bool bUnderline = false;
    COLORREF crText = CLR_INVALID; // CLR_INVALID: the caller's colour
    COLORREF crBack = CLR_INVALID; // CLR_INVALID: transparent
};

// Splits markup into runs.
void ParseMarkupRuns(const CWString& strMarkup, std::vector<VXMarkupRun>& aRuns);
// Plain text as markup that shows it as it is.
CWString EscapeMarkupText(const CWString& strText);
// One run drawn (or only measured) at x, centred vertically in rc and clipped to it, in
// hBase made bold, italic or underlined as the run asks; returns its width.
int DrawMarkupRun(HDC hDC, const VXMarkupRun& run, int x, const VXRect& rc, HFONT hBase, bool bMeasureOnly);

// Markup laid out in lines of one height.
struct VXMarkupBlock {
    struct SPiece {
        VXMarkupRun run;
        int x = 0;
        int nLine = 0;
    };
    std::vector<SPiece> aPieces;
    int nLineHeight = 0;
    VXSize size; // (0, 0) for an empty text
};
// In the DC's font; nMaxWidth 0 or less: lines never wrap (a word wider than the limit stands
// alone on its line).
VXMarkupBlock LayoutMarkupBlock(HDC hDC, const CWString& strMarkup, int nMaxWidth);
// The block from the top left of rc, clipped to rc.
void DrawMarkupBlock(HDC hDC, const VXMarkupBlock& block, const VXRect& rc);
