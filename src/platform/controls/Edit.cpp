// The "Edit" control: its messages, keys, mouse and clipboard.

#include "platform/controls/Edit.h"

#include <algorithm>
#include <cstring>

#include "platform/base/GlobalMemory.h"
#include "platform/controls/EditControl.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Beep.h"
#include "platform/window/Caret.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Window.h"

namespace {

// Turns window messages into edits of the text in m_text and keeps the layout, caret and parent in
// step. WindowProc sends keys, mouse and painting to their handlers and the EM_ messages to
// OnEditMessage. Handlers change m_text first, then call SelectionChanged for a moved caret or
// selection, or TextChanged for altered text. Typing and pasting edit first and measure
// afterwards, putting a saved copy of m_text back when the result does not fit. Password,
// read-only and line modes come from the window style, which ApplyStyle carries into m_text and
// m_chPassword.
constexpr int kEditDefaultLimit = 0x7FFF;
constexpr WCHAR kEditDefaultPasswordChar = 0x25CF;
constexpr UINT kEditSimpleBeep = 0xFFFFFFFF;

// The casts to short keep the sign: while the mouse is captured, a drag can leave the client area,
// and a low word of 0xFFFB must read as -5, not 65531.
POINT EditPointFromLParam(LPARAM lParam)
{
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// GetKeyState sets the high bit while a key is down, which makes the short negative. It reports
// the state as of the message being handled, so Shift and Ctrl match the keystroke.
bool EditKeyDown(int nKey)
{
    return GetKeyState(nKey) < 0;
}

// The clipboard's text, read only up to its block's end.
bool ReadEditClipboardText(HWND hWnd, std::u16string& str)
{
    if (!OpenClipboard(hWnd))
        return false;
    bool bRead = false;
    // The clipboard owns this handle, so it is locked, copied from and unlocked before
    // CloseClipboard, and not freed here.
    if (HANDLE hData = GetClipboardData(CF_UNICODETEXT)) {
        auto hGlobal = static_cast<HGLOBAL>(hData);
        // GlobalSize counts bytes and may exceed what was asked for, so this is an upper bound for
        // the search: a 10-byte block holds at most 5 units, and the text ends at the first null
        // or at the fifth unit.
        const size_t nUnits = GlobalSize(hGlobal) / sizeof(WCHAR);
        if (const auto* p = static_cast<const WCHAR*>(GlobalLock(hGlobal))) {
            str.assign(p, std::find(p, p + nUnits, WCHAR{0}));
            GlobalUnlock(hGlobal);
            // Empty text still counts as read, so Paste then replaces the selection with nothing;
            // false makes Paste leave the text alone.
            bRead = true;
        }
    }
    CloseClipboard();
    return bRead;
}

void WriteEditClipboardText(HWND hWnd, std::u16string_view sv)
{
    if (!OpenClipboard(hWnd))
        return;
    // Emptying also makes hWnd the clipboard's owner, and it must come before SetClipboardData.
    EmptyClipboard();
    // The clipboard needs a movable block, with one extra unit for the terminator: 5 characters
    // take 12 bytes.
    HGLOBAL hGlobal = GlobalAlloc(GMEM_MOVEABLE, (sv.size() + 1) * sizeof(WCHAR));
    if (auto* p = hGlobal ? static_cast<WCHAR*>(GlobalLock(hGlobal)) : nullptr) {
        std::copy(sv.begin(), sv.end(), p);
        p[sv.size()] = 0;
        GlobalUnlock(hGlobal);
        // On success the system owns the block and it must not be freed here; ownership stays with
        // this function only when the call fails.
        if (!SetClipboardData(CF_UNICODETEXT, hGlobal))
            GlobalFree(hGlobal);
    } else if (hGlobal) {
        GlobalFree(hGlobal);
    }
    CloseClipboard();
}

} // namespace

void RegisterEditControl()
{
    // Without CS_DBLCLKS the second press of a double click would arrive as another
    // WM_LBUTTONDOWN, and OnLButtonDblClk would not run.
    RegisterStandardControlClass<CEditControl>(u"Edit", CS_DBLCLKS);
}

DWORD CEditControl::Style() const
{
    return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE));
}

// Runs at creation and after each WM_STYLECHANGED, so it must give the same result when repeated.
// ES_UPPERCASE wins when both case bits are set.
void CEditControl::ApplyStyle()
{
    const DWORD dwStyle = Style();
    m_text.SetLines(dwStyle & ES_MULTILINE ? EEditLines::Multi : EEditLines::Single);
    m_text.SetCharRule(dwStyle & ES_NUMBER ? EEditCharRule::DigitsOnly : EEditCharRule::Any);
    m_text.SetCase(dwStyle & ES_UPPERCASE   ? EEditCase::Upper
                   : dwStyle & ES_LOWERCASE ? EEditCase::Lower
                                            : EEditCase::AsTyped);
    // A password character chosen earlier is kept; the default fills in only when there is none.
    if ((dwStyle & ES_PASSWORD) && !m_chPassword)
        m_chPassword = kEditDefaultPasswordChar;
    if (!(dwStyle & ES_PASSWORD))
        m_chPassword = 0;
}

LRESULT CEditControl::OnCreate(const CREATESTRUCTW* pCreate)
{
    // Line mode, character rule, case and limit are set before the initial text, so they are
    // already in force when it goes in.
    ApplyStyle();
    m_text.SetLimit(kEditDefaultLimit);
    // A null name becomes an empty view, because building a string view from a null pointer is
    // undefined.
    m_text.SetText(pCreate && pCreate->lpszName ? std::u16string_view(pCreate->lpszName) : std::u16string_view());
    OnFontChanged();
    return 0;
}

LRESULT CEditControl::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_SETFONT:
        // The base class takes the font first, so that OnFontChanged works after the new one has
        // been handed over.
        CStandardControl::WindowProc(nMessage, wParam, lParam);
        OnFontChanged();
        return 0;
    case WM_STYLECHANGED:
        ApplyStyle();
        Relayout();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_SIZE:
        // A rectangle set by EM_SETRECT survives resizing; otherwise it is recomputed before
        // Relayout, and the caret is scrolled to only once the new layout exists.
        if (!m_bFormatSet)
            ResetFormatRect();
        Relayout();
        ScrollCaretIntoView();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint fills the whole client area
    case WM_ENABLE:
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
        return OnSetText(reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return OnGetText(wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return m_text.Length();
    case WM_GETDLGCODE:
        return OnGetDlgCode(reinterpret_cast<const MSG*>(lParam));
    case WM_SETFOCUS:
        OnSetFocus();
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus();
        return 0;
    case WM_CHAR:
        OnChar(static_cast<WCHAR>(wParam));
        return 0;
    case WM_KEYDOWN:
        return OnKeyDown(wParam) ? 0 : Default(nMessage, wParam, lParam);
    case WM_LBUTTONDOWN:
        OnLButtonDown(wParam, EditPointFromLParam(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(EditPointFromLParam(lParam));
        return 0;
    case WM_LBUTTONUP:
        // Releasing the capture brings WM_CAPTURECHANGED, which clears m_bDragging. Losing the
        // capture to another window ends the drag by the same route.
        if (m_bDragging)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        m_bDragging = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(EditPointFromLParam(lParam));
        return 0;
    case WM_VSCROLL:
        OnScroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_HSCROLL:
        OnScroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel delta is signed: 0xFF88 in the high word means -120.
        OnMouseWheel(static_cast<short>(HIWORD(wParam)));
        return 0;
    case WM_CUT:
        Cut();
        return 0;
    case WM_COPY:
        Copy();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        Clear();
        return 0;
    case WM_UNDO:
        return UndoChange() ? TRUE : FALSE;
    default:
        // The cue banner messages lie outside the EM_GETSEL to EM_CHARFROMPOS range, so they are
        // tested separately. Messages in the range without a case of their own end in Default.
        if ((nMessage >= EM_GETSEL && nMessage <= EM_CHARFROMPOS) || nMessage == EM_SETCUEBANNER ||
            nMessage == EM_GETCUEBANNER)
            return OnEditMessage(nMessage, wParam, lParam);
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

LRESULT CEditControl::OnEditMessage(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Found once for the messages below that take -1 or a negative position to mean the caret's
    // line.
    const int nCaretLine = m_layout.LineFromChar(m_text.Caret());
    switch (nMessage) {
    case EM_GETSEL: {
        const int nStart = m_text.SelStart();
        const int nEnd = m_text.SelEnd();
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(nStart);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(nEnd);
        // The packed result has 16 bits for each end, so a start of 70000 returns -1, while the
        // pointers still receive the full values.
        return nStart > 0xFFFF || nEnd > 0xFFFF ? -1 : static_cast<LRESULT>(MAKELONG(nStart, nEnd));
    }
    case EM_SETSEL: {
        const int nStart = static_cast<int>(wParam);
        const int nEnd = static_cast<int>(lParam);
        // A start of -1 drops the selection by moving the caret to where it already is, without
        // extending.
        if (nStart == -1)
            m_text.MoveCaret(m_text.Caret(), false);
        else
            m_text.SetSel(nStart, nEnd < 0 ? m_text.Length() : nEnd);
        SelectionChanged();
        return 0;
    }
    case EM_REPLACESEL: {
        const auto* psz = reinterpret_cast<LPCWSTR>(lParam);
        // Null text deletes the selection. Neither the read-only state nor the width is checked
        // here, unlike in OnChar and Paste.
        const EEditResult eResult = m_text.ReplaceSel(psz ? std::u16string_view(psz) : std::u16string_view(),
                                                      wParam ? EEditUndo::Keep : EEditUndo::Forget);
        if (!wParam)
            m_text.EmptyUndo();
        TextChanged(eResult);
        return 0;
    }
    case EM_UNDO:
        return UndoChange() ? TRUE : FALSE;
    case EM_CANUNDO:
        return m_text.CanUndo() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        m_text.EmptyUndo();
        return 0;
    case EM_LIMITTEXT:
        // The minimum is taken while the value is still unsigned and wide, so a huge wParam cannot
        // turn negative in the cast to int.
        m_text.SetLimit(static_cast<int>(std::min<WPARAM>(wParam, VXEditText::kNoLimit)));
        return 0;
    case EM_GETLIMITTEXT:
        return m_text.GetLimit();
    case EM_GETMODIFY:
        return m_text.IsModified() ? TRUE : FALSE;
    case EM_SETMODIFY:
        m_text.SetModified(wParam != 0);
        return 0;
    case EM_SETREADONLY: {
        const DWORD dwStyle = Style();
        SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                          static_cast<LONG_PTR>(wParam ? dwStyle | ES_READONLY : dwStyle & ~ES_READONLY));
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETMARGINS: {
        // The font's own margin is an eighth of the line height, at least 1: a 16-pixel line gives
        // 2. Each side uses it only when its word is EC_USEFONTINFO.
        const int nFont = std::max(1, m_nLineHeight / 8);
        if (wParam & EC_LEFTMARGIN)
            m_nLeftMargin = LOWORD(lParam) == EC_USEFONTINFO ? nFont : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
            m_nRightMargin = HIWORD(lParam) == EC_USEFONTINFO ? nFont : HIWORD(lParam);
        if (!m_bFormatSet)
            ResetFormatRect();
        Relayout();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    }
    case EM_GETMARGINS:
        return MAKELONG(m_nLeftMargin, m_nRightMargin);
    case EM_GETRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = FormatRect();
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        // A null rectangle hands control back to the automatic one, which then follows size and
        // margin changes again.
        m_bFormatSet = lParam != 0;
        if (lParam)
            m_rcFormat = *reinterpret_cast<const RECT*>(lParam);
        else
            ResetFormatRect();
        Relayout();
        if (nMessage == EM_SETRECT)
            InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case EM_GETLINECOUNT:
        return m_layout.LineCount();
    case EM_LINEINDEX: {
        const int nLine = static_cast<int>(wParam) == -1 ? nCaretLine : static_cast<int>(wParam);
        return nLine >= 0 && nLine < m_layout.LineCount() ? m_layout.Line(nLine).nStart : -1;
    }
    case EM_LINELENGTH: {
        const int nPos = static_cast<int>(wParam);
        // A position past the end is clamped to the text length, so it reports the line holding
        // the end of the text.
        const int nLine = nPos < 0 ? nCaretLine : m_layout.LineFromChar(std::min(nPos, m_text.Length()));
        return m_layout.Line(nLine).nLength;
    }
    case EM_LINEFROMCHAR: {
        const int nPos = static_cast<int>(wParam);
        // A negative position means the start of the selection here, which can be on a different
        // line from the caret.
        return m_layout.LineFromChar(nPos < 0 ? m_text.SelStart() : std::min(nPos, m_text.Length()));
    }
    case EM_GETLINE: {
        auto* pBuffer = reinterpret_cast<WCHAR*>(lParam);
        // A single-line control ignores the index and returns its only line.
        const int nLine = IsMultiLine() ? static_cast<int>(wParam) : 0;
        if (!pBuffer || nLine < 0 || nLine >= m_layout.LineCount())
            return 0;
        WORD nSize = 0;
        // The caller passes the buffer's capacity in its first WORD, so it has to be read before
        // the copy overwrites it. With a capacity of 10 and a line of 25, 10 units are copied; no
        // terminator is added.
        std::memcpy(&nSize, pBuffer, sizeof nSize);
        const SEditLine& line = m_layout.Line(nLine);
        const int nCopy = std::min<int>(line.nLength, nSize);
        std::copy_n(m_text.Text().data() + line.nStart, nCopy, pBuffer);
        return nCopy;
    }
    case EM_GETFIRSTVISIBLELINE:
        // A single-line control answers with the first visible character instead of a line number.
        return IsMultiLine() ? m_nFirstLine : CharFromPoint(POINT{FormatRect().left, FormatRect().top});
    case EM_LINESCROLL:
        if (!IsMultiLine())
            return FALSE;
        // Horizontal steps count as half a line height each: 3 steps at a height of 16 scroll 24
        // pixels.
        ScrollPixels(static_cast<int>(wParam) * std::max(1, m_nLineHeight / 2));
        ScrollLines(static_cast<int>(lParam));
        return TRUE;
    case EM_SCROLL: {
        const int nBefore = m_nFirstLine;
        OnScroll(SB_VERT, static_cast<int>(wParam));
        // The low word is the number of lines really moved, taken from the difference, and is
        // negative when scrolling up.
        return MAKELONG(m_nFirstLine - nBefore, TRUE);
    }
    case EM_SCROLLCARET:
        ScrollCaretIntoView();
        return TRUE;
    case EM_POSFROMCHAR: {
        const int nPos = static_cast<int>(wParam);
        // A position equal to the length is valid: it is the caret's place after the last
        // character.
        if (nPos < 0 || nPos > m_text.Length())
            return -1;
        const POINT pt = PosFromChar(nPos);
        return MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
    }
    case EM_CHARFROMPOS: {
        const int nPos = CharFromPoint(EditPointFromLParam(lParam));
        return MAKELONG(nPos, m_layout.LineFromChar(nPos));
    }
    case EM_SETPASSWORDCHAR: {
        // Stored before the style is written, so that an ApplyStyle caused by the style change
        // finds this character and does not put in the default.
        m_chPassword = static_cast<WCHAR>(wParam);
        const DWORD dwStyle = Style();
        SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                          static_cast<LONG_PTR>(m_chPassword ? dwStyle | ES_PASSWORD : dwStyle & ~ES_PASSWORD));
        Relayout();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return m_chPassword;
    case EM_SETCUEBANNER: {
        const auto* psz = reinterpret_cast<LPCWSTR>(lParam);
        m_strCue = psz ? psz : u"";
        m_bCueWhenFocused = wParam != 0;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_GETCUEBANNER: {
        auto* pBuffer = reinterpret_cast<WCHAR*>(wParam);
        const int nSize = static_cast<int>(lParam);
        if (!pBuffer || nSize <= 0)
            return FALSE;
        // One unit is kept for the terminator: a size of 5 with a 10-character cue copies 4.
        const int nCopy = std::min(static_cast<int>(m_strCue.size()), nSize - 1);
        std::copy_n(m_strCue.data(), nCopy, pBuffer);
        pBuffer[nCopy] = 0;
        return TRUE;
    }
    default:
        return Default(nMessage, wParam, lParam);
    }
}

LRESULT CEditControl::OnSetText(LPCWSTR pszText)
{
    m_text.SetText(pszText ? std::u16string_view(pszText) : std::u16string_view());
    m_nFirstLine = 0;
    m_nScrollX = 0;
    // The window's own copy answers GetWindowText from other threads.
    Default(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_text.Text().c_str()));
    // Multi-line controls refresh here and return without TextChanged; single-line ones go through
    // it below.
    if (IsMultiLine()) {
        Relayout();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        UpdateCaret();
        return TRUE;
    }
    TextChanged(EEditResult::Done);
    // Cleared after TextChanged, so text set by the program does not count as modified.
    m_text.SetModified(false);
    return TRUE;
}

LRESULT CEditControl::OnGetText(WPARAM nMax, LPWSTR pszBuffer) const
{
    if (!pszBuffer || nMax == 0)
        return 0;
    // The test above rules out a zero nMax, so the subtraction cannot wrap. "Hello" with nMax 4
    // yields "Hel" and returns 3.
    const int nCopy = static_cast<int>(std::min<size_t>(m_text.Text().size(), nMax - 1));
    std::copy_n(m_text.Text().data(), nCopy, pszBuffer);
    pszBuffer[nCopy] = 0;
    return nCopy;
}

LRESULT CEditControl::OnGetDlgCode(const MSG* pMsg) const
{
    LRESULT nCode = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // A single-line control does not ask for all keys, which leaves Enter to the dialog's default
    // button.
    if (!IsMultiLine())
        return nCode;
    nCode |= DLGC_WANTALLKEYS;
    // Tab, Escape and (without ES_WANTRETURN) Enter stay the dialog's.
    if (pMsg && pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_TAB || pMsg->wParam == VK_ESCAPE ||
         (pMsg->wParam == VK_RETURN && !(Style() & ES_WANTRETURN))))
        nCode &= ~DLGC_WANTALLKEYS;
    return nCode;
}

void CEditControl::OnSetFocus()
{
    m_bFocused = true;
    // The caret exists only while the control has focus, since the system has one to share: it is
    // created at line height, placed, then shown, and destroyed in OnKillFocus.
    CreateCaret(m_hWnd, nullptr, 1, m_nLineHeight);
    UpdateCaret();
    ShowCaret(m_hWnd);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    NotifyParentCommand(EN_SETFOCUS);
}

void CEditControl::OnKillFocus()
{
    m_bFocused = false;
    // Losing focus in mid-drag ends the drag, again through WM_CAPTURECHANGED.
    if (m_bDragging)
        ReleaseCapture();
    DestroyCaret();
    InvalidateRect(m_hWnd, nullptr, TRUE);
    NotifyParentCommand(EN_KILLFOCUS);
}

void CEditControl::OnChar(WCHAR ch)
{
    switch (ch) {
    case 0x01: // Ctrl+A
        m_text.SetSel(0, m_text.Length());
        SelectionChanged();
        return;
    case 0x03: // Ctrl+C
        Copy();
        return;
    case 0x16: // Ctrl+V
        Paste();
        return;
    case 0x18: // Ctrl+X
        Cut();
        return;
    case 0x1A: // Ctrl+Z
        UndoChange();
        return;
    default:
        break;
    }
    const bool bLineBreak = ch == u'\r' || ch == u'\n';
    // Backspace is 0x08, so it must be handled before the filter below that drops control
    // characters.
    if (ch == VK_BACK) {
        if (IsReadOnly())
            MessageBeep(kEditSimpleBeep);
        else if (m_text.DeleteBack())
            TextChanged(EEditResult::Done);
        return;
    }
    // Enter and Tab are ignored in a single-line control before the read-only test, so they make
    // no beep.
    if ((bLineBreak || ch == u'\t') && !IsMultiLine())
        return;
    if (ch < 0x20 && !bLineBreak && ch != u'\t')
        return;
    if (IsReadOnly()) {
        MessageBeep(kEditSimpleBeep);
        return;
    }
    // The whole text object is copied because FitsWidth can only judge text already changed;
    // restoring it takes back the caret and undo state along with the characters.
    const VXEditText before = m_text;
    // Ctrl+Enter arrives as a line feed, so both line break characters are passed on as a carriage
    // return.
    const EEditResult eResult = m_text.TypeChar(bLineBreak ? u'\r' : ch);
    if (eResult == EEditResult::Refused) {
        MessageBeep(kEditSimpleBeep);
        return;
    }
    if (!FitsWidth()) {
        m_text = before;
        NotifyParentCommand(EN_MAXTEXT);
        return;
    }
    TextChanged(eResult);
}

// Returns true when the key is used up; on false, WindowProc passes it to Default.
bool CEditControl::OnKeyDown(WPARAM nKey)
{
    const bool bShift = EditKeyDown(VK_SHIFT);
    const bool bControl = EditKeyDown(VK_CONTROL);
    const int nCaret = m_text.Caret();
    const int nLine = m_layout.LineFromChar(nCaret);
    const SEditLine& line = m_layout.Line(nLine);
    auto moveTo = [&](int nPos) {
        m_text.MoveCaret(nPos, bShift);
        SelectionChanged();
    };
    auto moveLines = [&](int nLines) {
        const POINT pt = PosFromChar(nCaret);
        const int nTarget = std::clamp(nLine + nLines, 0, m_layout.LineCount() - 1);
        moveTo(CharFromPoint(POINT{pt.x, pt.y + (nTarget - nLine) * m_nLineHeight}));
    };
    switch (nKey) {
    case VK_LEFT:
        // With a selection and no Shift, Left collapses to its start, and Right to its end,
        // instead of moving one step; Ctrl makes no difference then.
        if (m_text.HasSelection() && !bShift)
            moveTo(m_text.SelStart());
        else
            moveTo(bControl ? m_text.PreviousWordStart(nCaret) : m_text.PreviousPos(nCaret));
        return true;
    case VK_RIGHT:
        if (m_text.HasSelection() && !bShift)
            moveTo(m_text.SelEnd());
        else
            moveTo(bControl ? m_text.NextWordStart(nCaret) : m_text.NextPos(nCaret));
        return true;
    case VK_UP:
    case VK_DOWN:
        if (!IsMultiLine())
            return OnKeyDown(nKey == VK_UP ? VK_LEFT : VK_RIGHT);
        moveLines(nKey == VK_UP ? -1 : 1);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        if (!IsMultiLine())
            return false;
        // At least one line, so Page Up and Page Down still move when the visible count is zero.
        moveLines((nKey == VK_PRIOR ? -1 : 1) * std::max(1, VisibleLineCount()));
        return true;
    case VK_HOME:
        moveTo(bControl ? 0 : line.nStart);
        return true;
    case VK_END:
        moveTo(bControl ? m_text.Length() : line.nStart + line.nLength);
        return true;
    case VK_DELETE:
        // Shift+Delete is Cut, so without a selection it does nothing, where plain Delete removes
        // the next character.
        if (bShift) {
            Cut();
        } else if (IsReadOnly()) {
            MessageBeep(kEditSimpleBeep);
        } else if (m_text.DeleteForward()) {
            TextChanged(EEditResult::Done);
        }
        return true;
    case VK_INSERT:
        if (bControl)
            Copy();
        else if (bShift)
            Paste();
        return true;
    default:
        return false;
    }
}

void CEditControl::OnLButtonDown(WPARAM nFlags, POINT pt)
{
    // Focus comes first, so OnSetFocus has created the caret before the press moves it.
    if (GetFocus() != m_hWnd)
        SetFocus(m_hWnd);
    const int nPos = CharFromPoint(pt);
    m_text.MoveCaret(nPos, (nFlags & MK_SHIFT) != 0);
    SetCapture(m_hWnd);
    // Dragging starts only if the capture was really obtained, because its loss is what ends the
    // drag.
    m_bDragging = GetCapture() == m_hWnd;
    SelectionChanged();
}

void CEditControl::OnMouseMove(POINT pt)
{
    if (!m_bDragging)
        return;
    const int nPos = CharFromPoint(pt);
    // Small moves within the same character change nothing, so they skip the refresh.
    if (nPos == m_text.Caret())
        return;
    m_text.MoveCaret(nPos, true);
    SelectionChanged();
}

// This press replaces the second WM_LBUTTONDOWN, so it takes no capture and m_bDragging stays
// false; moving the mouse afterwards leaves the selected word as it is.
void CEditControl::OnLButtonDblClk(POINT pt)
{
    int nStart = 0;
    int nEnd = 0;
    m_text.WordAround(CharFromPoint(pt), nStart, nEnd);
    m_text.SetSel(nStart, nEnd);
    SelectionChanged();
}

void CEditControl::Copy() const
{
    if (IsPassword() || !m_text.HasSelection())
        return;
    WriteEditClipboardText(m_hWnd, std::u16string_view(m_text.Text())
                                       .substr(static_cast<size_t>(m_text.SelStart()),
                                               static_cast<size_t>(m_text.SelEnd() - m_text.SelStart())));
}

void CEditControl::Cut()
{
    // The password test is repeated here because Copy would quietly do nothing and Clear would
    // still delete the text. In a read-only control Clear refuses, so Cut acts as Copy.
    if (IsPassword() || !m_text.HasSelection())
        return;
    Copy();
    Clear();
}

void CEditControl::Clear()
{
    if (IsReadOnly() || !m_text.HasSelection())
        return;
    // The guard above ensures a selection, so this removes the selection and not the character
    // after the caret.
    m_text.DeleteForward();
    TextChanged(EEditResult::Done);
}

void CEditControl::Paste()
{
    if (IsReadOnly())
        return;
    std::u16string str;
    if (!ReadEditClipboardText(m_hWnd, str))
        return;
    // Saved for the same rollback as in OnChar: a paste that does not fit is undone as a whole,
    // and the parent gets EN_MAXTEXT.
    const VXEditText before = m_text;
    const EEditResult eResult = m_text.ReplaceSel(str, EEditUndo::Keep);
    if (!FitsWidth()) {
        m_text = before;
        NotifyParentCommand(EN_MAXTEXT);
        return;
    }
    TextChanged(eResult);
}

bool CEditControl::UndoChange()
{
    // The read-only test comes first, so a refused undo does not use up the undo state.
    if (IsReadOnly() || !m_text.Undo())
        return false;
    TextChanged(EEditResult::Done);
    return true;
}
