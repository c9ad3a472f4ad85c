// The "Edit" control: layout, painting, scrolling and the caret.

#include <algorithm>
#include <optional>

#include "platform/controls/ControlFontDC.h"
#include "platform/controls/ControlPaint.h"
#include "platform/controls/EditControl.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Caret.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Window.h"

namespace {

// Draws the edit control and keeps its view in step with the text. DisplayText supplies the
// characters to show, Relayout breaks them into the lines of m_layout, and painting, hit testing
// and caret placement read those lines. m_nFirstLine and m_nScrollX hold the view's offset, and a
// change to them has to reach the scroll bars, the caret and the window. After a change of text,
// font or format rectangle, Relayout must run before positions are asked for, because the lines
// are indexes into the text they were built from.
constexpr int kEditWheelLines = 3;

// Width of a line's first nCount characters, where anEnds[i] is the right edge of character i.
// With ends 7, 15, 20 a count of 2 gives 15; a count of 0 has no entry and gives 0.
int EditEndOf(const std::vector<int>& anEnds, int nCount)
{
    return nCount > 0 ? anEnds[static_cast<size_t>(nCount - 1)] : 0;
}

} // namespace

// A password yields one mask character per UTF-16 unit, so indexes into the shown text and into
// m_text stay interchangeable. Measuring must use this string, or the caret would drift from the
// masks.
std::u16string CEditControl::DisplayText() const
{
    if (IsPassword())
        return std::u16string(static_cast<size_t>(m_text.Length()), m_chPassword);
    return m_text.Text();
}

// Either horizontal scrolling style turns wrapping off, since lines then run on past the right
// edge.
bool CEditControl::Wraps() const
{
    return IsMultiLine() && !(Style() & (ES_AUTOHSCROLL | WS_HSCROLL));
}

bool CEditControl::FitsWidth() const
{
    if (IsMultiLine() || (Style() & ES_AUTOHSCROLL))
        return true;
    // Measures the current text, not m_layout.MaxWidth(), which still holds the width found by the
    // last Relayout.
    return CControlFontDC(GetFont()).TextWidth(DisplayText()) <= m_rcFormat.right - m_rcFormat.left;
}

RECT CEditControl::FormatRect() const
{
    return m_rcFormat;
}

void CEditControl::ResetFormatRect()
{
    RECT rcClient{};
    GetClientRect(m_hWnd, &rcClient);
    // A single line is centred vertically: a client height of 24 and a line height of 16 give a
    // top of 4. This makes the rectangle depend on m_nLineHeight, which must be up to date first.
    int nTop = IsMultiLine() ? std::min(1, rcClient.bottom) : std::max(0, (rcClient.bottom - m_nLineHeight) / 2);
    m_rcFormat = RECT{rcClient.left + m_nLeftMargin, nTop,
                      std::max(rcClient.left + m_nLeftMargin, rcClient.right - m_nRightMargin), rcClient.bottom};
}

int CEditControl::VisibleLineCount() const
{
    // Counts whole lines only, so 50 pixels at 16 per line give 3. The result is at least 1, which
    // keeps paging and caret scrolling moving in a very low control.
    return std::max(1, (m_rcFormat.bottom - m_rcFormat.top) / std::max(1, m_nLineHeight));
}

void CEditControl::OnFontChanged()
{
    CControlFontDC dc(GetFont());
    // The order matters: the line height feeds the rectangle, the rectangle's width feeds the
    // layout, and the caret's line comes from the layout. A rectangle fixed by EM_SETRECT is kept.
    m_nLineHeight = dc.LineHeight();
    if (!m_bFormatSet)
        ResetFormatRect();
    Relayout();
    ScrollCaretIntoView();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CEditControl::Relayout()
{
    CControlFontDC dc(GetFont());
    m_nLineHeight = dc.LineHeight();
    const std::u16string strShow = DisplayText();
    m_layout.Layout(strShow, m_rcFormat.right - m_rcFormat.left, Wraps(),
                    [&dc](std::u16string_view sv, std::vector<int>& anEnds) { dc.CharEnds(sv, anEnds); });
    // The new layout may have fewer lines than the old one, and the first visible line must remain
    // a valid index. m_nScrollX is not adjusted here; ScrollCaretIntoView does that.
    m_nFirstLine = std::clamp(m_nFirstLine, 0, std::max(0, m_layout.LineCount() - 1));
    UpdateScrollBars();
}

void CEditControl::UpdateScrollBars()
{
    const DWORD dwStyle = Style();
    if (dwStyle & WS_VSCROLL) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        // The range is inclusive and the bar stops at nMax - nPage + 1. Ten lines with four
        // visible give 9 - 4 + 1 = 6, the same last position that ScrollLines allows.
        si.nMax = m_layout.LineCount() - 1;
        si.nPage = static_cast<UINT>(VisibleLineCount());
        si.nPos = m_nFirstLine;
        SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    }
    if (dwStyle & WS_HSCROLL) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        si.nMax = std::max(0, m_layout.MaxWidth() - 1);
        si.nPage = static_cast<UINT>(std::max<LONG>(0, m_rcFormat.right - m_rcFormat.left));
        si.nPos = m_nScrollX;
        SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    }
}

int CEditControl::LineX(int nLine) const
{
    const int nWidth = m_rcFormat.right - m_rcFormat.left;
    const DWORD dwAlign = Style() & (ES_CENTER | ES_RIGHT);
    // Once any line is wider than the rectangle, all lines start at the left, so that scroll
    // offset 0 shows the beginning of the text.
    if (!dwAlign || m_layout.MaxWidth() > nWidth)
        return m_rcFormat.left;
    CControlFontDC dc(GetFont());
    const SEditLine& line = m_layout.Line(nLine);
    const std::u16string strShow = DisplayText();
    const int nLineWidth = dc.TextWidth(
        std::u16string_view(strShow).substr(static_cast<size_t>(line.nStart), static_cast<size_t>(line.nLength)));
    return m_rcFormat.left + (dwAlign & ES_RIGHT ? nWidth - nLineWidth : (nWidth - nLineWidth) / 2);
}

POINT CEditControl::PosFromChar(int nPos) const
{
    const int nLine = m_layout.LineFromChar(nPos);
    const SEditLine& line = m_layout.Line(nLine);
    const std::u16string strShow = DisplayText();
    CControlFontDC dc(GetFont());
    // A position inside the line break is drawn at the end of the line's characters. A position
    // where a line was wrapped belongs to the following line, as LineFromChar decides.
    const int nInLine = std::clamp(nPos - line.nStart, 0, line.nLength);
    const int nX = dc.TextWidth(
        std::u16string_view(strShow).substr(static_cast<size_t>(line.nStart), static_cast<size_t>(nInLine)));
    return POINT{LineX(nLine) + nX - m_nScrollX, m_rcFormat.top + (nLine - m_nFirstLine) * m_nLineHeight};
}

int CEditControl::CharFromPoint(POINT pt) const
{
    int nRow = pt.y - m_rcFormat.top;
    // Rounds down for points above the rectangle too: with a line height of 16, y = -1 gives row
    // -1 and y = -17 gives row -2. Plain division would turn -1 into row 0, and a drag just above
    // the text would not reach the previous line.
    nRow = nRow < 0 ? -1 - (-nRow - 1) / m_nLineHeight : nRow / m_nLineHeight;
    const int nLine = std::clamp(m_nFirstLine + nRow, 0, m_layout.LineCount() - 1);
    const SEditLine& line = m_layout.Line(nLine);
    const std::u16string strShow = DisplayText();
    std::vector<int> anEnds;
    CControlFontDC(GetFont()).CharEnds(
        std::u16string_view(strShow).substr(static_cast<size_t>(line.nStart), static_cast<size_t>(line.nLength)),
        anEnds);
    const int nX = pt.x - LineX(nLine) + m_nScrollX;
    // With ends 10 and 20 the middles are 5 and 15, so x = 6 gives index 1 and x = 16 gives index
    // 2. The index stops at the line's length, before its line break.
    int nIndex = 0;
    // A point past a character's middle belongs after it.
    while (nIndex < line.nLength && nX > (EditEndOf(anEnds, nIndex) + anEnds[static_cast<size_t>(nIndex)]) / 2)
        ++nIndex;
    return line.nStart + nIndex;
}

void CEditControl::UpdateCaret()
{
    // The system caret is shared by the windows of a thread, so without the focus this would move
    // another control's caret.
    if (!m_bFocused)
        return;
    const POINT pt = PosFromChar(m_text.Caret());
    SetCaretPos(pt.x, pt.y);
}

void CEditControl::ScrollCaretIntoView()
{
    const int nFirstLine = m_nFirstLine;
    const int nScrollX = m_nScrollX;
    const int nCaretLine = m_layout.LineFromChar(m_text.Caret());
    if (IsMultiLine()) {
        if (nCaretLine < m_nFirstLine)
            m_nFirstLine = nCaretLine;
        else if (nCaretLine >= m_nFirstLine + VisibleLineCount())
            m_nFirstLine = nCaretLine - VisibleLineCount() + 1;
    }
    const int nWidth = m_rcFormat.right - m_rcFormat.left;
    if (!Wraps()) {
        if (m_layout.MaxWidth() <= nWidth) {
            m_nScrollX = 0;
        } else {
            // PosFromChar has already subtracted m_nScrollX; adding it back gives the caret's
            // offset within the text, whatever the current scrolling.
            const int nX = PosFromChar(m_text.Caret()).x - m_rcFormat.left + m_nScrollX;
            // Scrolls a quarter of the width further than needed, so that typing at the edge
            // doesn't scroll at every character. With a width of 100 and the caret at 130, the
            // offset goes from 0 to 56. The limit below has one extra pixel for the caret behind
            // the last character.
            if (nX < m_nScrollX)
                m_nScrollX = std::max(0, nX - nWidth / 4);
            else if (nX > m_nScrollX + nWidth - 1)
                m_nScrollX = nX - nWidth + 1 + nWidth / 4;
            m_nScrollX = std::clamp(m_nScrollX, 0, std::max(0, m_layout.MaxWidth() - nWidth + 1));
        }
    }
    if (nFirstLine != m_nFirstLine || nScrollX != m_nScrollX) {
        UpdateScrollBars();
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    UpdateCaret();
}

void CEditControl::SelectionChanged()
{
    ScrollCaretIntoView();
    // The highlight changes even when nothing scrolled, so the window is repainted in either case.
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CEditControl::TextChanged(EEditResult eResult)
{
    if (eResult == EEditResult::Refused)
        return;
    // Full means the text did not change, so just EN_MAXTEXT follows. Truncated means part of it
    // went in, and the parent gets all three notices.
    if (eResult != EEditResult::Full) {
        NotifyParentCommand(EN_UPDATE);
        Relayout();
        ScrollCaretIntoView();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        // Paints at once, so that the new text is on the screen before EN_CHANGE goes out.
        UpdateWindow(m_hWnd);
        // The window's own copy answers GetWindowText from other threads.
        Default(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_text.Text().c_str()));
        NotifyParentCommand(EN_CHANGE);
    }
    if (eResult != EEditResult::Done)
        NotifyParentCommand(EN_MAXTEXT);
}

void CEditControl::ScrollLines(int nLines)
{
    // Stops when the last line reaches the bottom of the view. The caret keeps its place in the
    // text and may leave the view; the notice is left to the callers.
    const int nFirst = std::clamp(m_nFirstLine + nLines, 0, std::max(0, m_layout.LineCount() - VisibleLineCount()));
    if (nFirst == m_nFirstLine)
        return;
    m_nFirstLine = nFirst;
    UpdateScrollBars();
    UpdateCaret();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CEditControl::ScrollPixels(int nPixels)
{
    const int nWidth = m_rcFormat.right - m_rcFormat.left;
    const int nScrollX = std::clamp(m_nScrollX + nPixels, 0, std::max(0, m_layout.MaxWidth() - nWidth));
    if (nScrollX == m_nScrollX)
        return;
    m_nScrollX = nScrollX;
    UpdateScrollBars();
    UpdateCaret();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CEditControl::OnScroll(int nBar, int nCode)
{
    // The scroll message carries a thumb position of only 16 bits, so the full one is read from
    // the bar as nTrackPos.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, nBar, &si);
    const bool bVertical = nBar == SB_VERT;
    const int nLine = bVertical ? 1 : CControlFontDC(GetFont()).AverageCharWidth();
    const int nPage = bVertical ? VisibleLineCount() : std::max<int>(1, m_rcFormat.right - m_rcFormat.left);
    const int nNow = bVertical ? m_nFirstLine : m_nScrollX;
    const int nEnd = nNow + (bVertical ? m_layout.LineCount() : m_layout.MaxWidth());
    const std::optional<int> nTarget = ScrollRequestTarget(nCode, nNow, nLine, nPage, nEnd, si.nTrackPos);
    if (!nTarget)
        return;
    const int nDelta = *nTarget - nNow;
    if (bVertical)
        ScrollLines(nDelta);
    else
        ScrollPixels(nDelta);
    NotifyParentCommand(bVertical ? EN_VSCROLL : EN_HSCROLL);
}

void CEditControl::OnMouseWheel(int nDelta)
{
    if (!IsMultiLine())
        return;
    // Turning the wheel forward is positive and scrolls up: a delta of 120 gives -3 lines. The
    // division drops fractions, so a delta of 30 gives 0 and sends no notice.
    const int nLines = -nDelta * kEditWheelLines / WHEEL_DELTA;
    if (nLines == 0)
        return;
    ScrollLines(nLines);
    NotifyParentCommand(EN_VSCROLL);
}

void CEditControl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    const bool bStaticLook = IsReadOnly() || !IsWindowEnabled(m_hWnd);
    const COLORREF crText = FillControlBackground(m_hWnd, GetParent(m_hWnd), hdc,
                                                  bStaticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                  bStaticLook ? COLOR_3DFACE : COLOR_WINDOW);
    HGDIOBJ hOldFont = SelectObject(hdc, GetFont());
    SetBkMode(hdc, TRANSPARENT);
    // Set after the background fill, which must cover the margins as well, and before any text,
    // which would otherwise run into them when scrolled.
    IntersectClipRect(hdc, m_rcFormat.left, m_rcFormat.top, m_rcFormat.right, m_rcFormat.bottom);

    if (m_text.Length() == 0) {
        if (!m_strCue.empty() && (!m_bFocused || m_bCueWhenFocused)) {
            SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
            TextOutW(hdc, LineX(0), m_rcFormat.top, m_strCue.data(), static_cast<int>(m_strCue.size()));
        }
    } else {
        const std::u16string strShow = DisplayText();
        const bool bSelection = ShowsSelection() && m_text.HasSelection();
        std::vector<int> anEnds;
        // One line more than fits completely, for the line cut off at the bottom edge.
        const int nLast = std::min(m_layout.LineCount(), m_nFirstLine + VisibleLineCount() + 1);
        for (int nLine = m_nFirstLine; nLine < nLast; ++nLine) {
            const SEditLine& line = m_layout.Line(nLine);
            const WCHAR* pLine = strShow.data() + line.nStart;
            const int nY = m_rcFormat.top + (nLine - m_nFirstLine) * m_nLineHeight;
            const int nX = LineX(nLine) - m_nScrollX;
            anEnds.assign(static_cast<size_t>(line.nLength), 0);
            SIZE size{};
            // With no fit count requested, the call ignores its width limit and fills in the end
            // of every character of the line.
            if (line.nLength > 0)
                GetTextExtentExPointW(hdc, pLine, line.nLength, 0, nullptr, anEnds.data(), &size);
            // The selection is cut down to this line: 3 to 12 on a line starting at 10 with length
            // 5 becomes 0 to 2. Without a selection both are 0, and the last TextOutW draws the
            // whole line.
            const int nSelFrom = bSelection ? std::clamp(m_text.SelStart() - line.nStart, 0, line.nLength) : 0;
            const int nSelTo = bSelection ? std::clamp(m_text.SelEnd() - line.nStart, 0, line.nLength) : 0;
            SetTextColor(hdc, crText);
            TextOutW(hdc, nX, nY, pLine, nSelFrom);
            if (nSelTo > nSelFrom) {
                // All parts are placed by the ends measured for the whole line, so text doesn't
                // shift as the selection grows. With x = 5, ends 10, 20, 30 and selection 1 to 3,
                // the highlight runs from 15 to 35.
                const RECT rcSel{nX + EditEndOf(anEnds, nSelFrom), nY, nX + EditEndOf(anEnds, nSelTo),
                                 nY + m_nLineHeight};
                FillRect(hdc, &rcSel, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                TextOutW(hdc, rcSel.left, nY, pLine + nSelFrom, nSelTo - nSelFrom);
                SetTextColor(hdc, crText);
            }
            TextOutW(hdc, nX + EditEndOf(anEnds, nSelTo), nY, pLine + nSelTo, line.nLength - nSelTo);
        }
    }
    // The control's font must be out of the device context before EndPaint releases it.
    SelectObject(hdc, hOldFont);
    EndPaint(m_hWnd, &ps);
}
