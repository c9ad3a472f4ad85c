#pragma once
// CEditControl: the window side of the "Edit" control (Edit.h): messages, keys, mouse,
// painting, scrolling and the caret over a VXEditText. Private to platform/controls (the
// combo box reaches its edit through messages only).
// Thread: the control's window thread.

#include <string>

#include "platform/controls/Edit.h"
#include "platform/controls/EditText.h"
#include "platform/controls/StandardControl.h"

class CEditControl final : public CStandardControl {
public:
    explicit CEditControl(HWND hWnd) : CStandardControl(hWnd) {}

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    // Messages (Edit.cpp).
    LRESULT OnCreate(const CREATESTRUCTW* pCreate);
    LRESULT OnEditMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
    LRESULT OnSetText(LPCWSTR pszText);
    LRESULT OnGetText(WPARAM nMax, LPWSTR pszBuffer) const;
    LRESULT OnGetDlgCode(const MSG* pMsg) const;
    void OnSetFocus();
    void OnKillFocus();
    void OnChar(WCHAR ch);
    bool OnKeyDown(WPARAM nKey);
    void OnLButtonDown(WPARAM nFlags, POINT pt);
    void OnMouseMove(POINT pt);
    void OnLButtonDblClk(POINT pt);
    void Copy() const;
    void Cut();
    void Paste();
    void Clear();
    bool UndoChange();
    void ApplyStyle();

    // Layout, painting and scrolling (EditPaint.cpp).
    void OnPaint();
    void OnFontChanged();
    void OnScroll(int nBar, int nCode);
    void OnMouseWheel(int nDelta);
    // After the text changed: EN_UPDATE, the new layout shown, EN_CHANGE (and EN_MAXTEXT).
    void TextChanged(EEditResult eResult);
    // After the selection moved: the caret shown there and the view following it.
    void SelectionChanged();
    void Relayout();
    void UpdateScrollBars();
    void ScrollCaretIntoView();
    void UpdateCaret();
    void ScrollLines(int nLines);
    void ScrollPixels(int nPixels);
    RECT FormatRect() const;
    void ResetFormatRect();
    std::u16string DisplayText() const;
    // Client coordinates of the character's top left; nPos may be the text's end.
    POINT PosFromChar(int nPos) const;
    // The character nearest to a client point.
    int CharFromPoint(POINT pt) const;
    int LineX(int nLine) const;
    int VisibleLineCount() const;
    bool Wraps() const;
    // False when a single-line edit without ES_AUTOHSCROLL holds more than its width shows.
    bool FitsWidth() const;

    DWORD Style() const;
    bool IsMultiLine() const { return (Style() & ES_MULTILINE) != 0; }
    bool IsReadOnly() const { return (Style() & ES_READONLY) != 0; }
    bool IsPassword() const { return !IsMultiLine() && m_chPassword != 0; }
    bool ShowsSelection() const { return m_bFocused || (Style() & ES_NOHIDESEL); }

    VXEditText m_text;
    CEditLayout m_layout;
    WCHAR m_chPassword = 0;
    std::u16string m_strCue;
    bool m_bCueWhenFocused = false;
    bool m_bFocused = false;
    bool m_bDragging = false;
    bool m_bFormatSet = false; // EM_SETRECT fixed the format rectangle
    RECT m_rcFormat{};
    int m_nLeftMargin = 1;
    int m_nRightMargin = 1;
    int m_nLineHeight = 16;
    int m_nFirstLine = 0; // vertical scrolling, in lines
    int m_nScrollX = 0;   // horizontal scrolling, in pixels
};
