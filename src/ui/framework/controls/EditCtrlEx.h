#pragma once
// CEditCtrlEx: a class-library edit box with its own text and background colours, a cue text
// shown while it is empty and unfocused, Ctrl+A to select everything, an ideal size for a
// number of lines, and a creation routine with the program's font and margins.
//
// Ruling: the cue is the edit's cue banner, never its text, so a typed text that equals the
// cue is read back as typed. The parent must be a class-library window so that it reflects
// the WM_CTLCOLOR notices. Private message 0x8852 offers the colours to a control styling
// service; the edit works without an answer.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Controls.h"

inline constexpr UINT kVXEditStylingMessage = 0x8852;

// What kVXEditStylingMessage carries (lParam); a font handed back in hFont is deleted.
struct VXEditStyling {
    COLORREF crText = 0;
    COLORREF crBack = 0;
    int nWeight = 400;
    int nReserved1 = 0;
    int nReserved2 = 0;
    HFONT hFont = nullptr;
    int nFrame = 0;
};

// A new font from the program's default UI font scaled by the percentages; the caller owns it.
HFONT CreateDefaultUiFont(int nSizePercent = 100, int nWeightPercent = 100);

class CEditCtrlEx : public CEdit {
public:
    CEditCtrlEx() = default;
    ~CEditCtrlEx() override;

    // A single-line edit scrolls sideways; a multi-line one wants Return.
    BOOL Create(CWnd* pParent, UINT nID, bool bClientEdge, bool bMultiLine, COLORREF crText, int nTextLimit,
                const RECT& rc, int nFrame, COLORREF crBack);
    // CLR_INVALID (-1) takes the product's colours; 1.
    int SetColours(COLORREF crText, COLORREF crBack);
    // nEnable -1 leaves the window's enabled state alone.
    void SetText(const CWString& strText, const CWString& strCue, int nEnable = -1);
    CWString GetText() const;
    const CWString& GetCue() const { return m_strCue; }
    SIZE GetIdealSize(int nLines) const;
    // From the window rectangle's edges to the formatting rectangle: left, top, right, bottom.
    RECT GetTextInsets() const;
    COLORREF GetTextColour() const { return m_crText; }
    COLORREF GetBackColour() const { return m_crBack; }
    void SetAlternateBackground(bool bAlternate) { m_bAlternateBackground = bAlternate; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

private:
    void ApplyColours();
    void DeleteGdiObjects();

    HFONT m_hOwnFont = nullptr;
    HBRUSH m_hBackBrush = nullptr;
    COLORREF m_crText = CLR_INVALID;
    COLORREF m_crBack = CLR_INVALID;
    bool m_bClientEdge = false;
    int m_nFrame = 0;
    CWString m_strCue;
    bool m_bAlternateBackground = false;
};
