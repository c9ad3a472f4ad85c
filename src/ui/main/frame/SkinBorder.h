#pragma once
// CSkinBorder: paints a rectangular border, either as a skin item (skin window and item names)
// drawn over the rectangle, or, without one, as a fill colour or as up to nine one-pixel lines
// per side from lists of colours (the first colour is the outermost line).
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"

class CSkinBorder {
public:
    static constexpr int c_nNoFill = -1;

    explicit CSkinBorder(CWString strSkinWindow = CWString(), CWString strSkinItem = CWString());

    // Empty rectangle, lists and names, no fill.
    void Reset();

    void SetRect(const RECT& rc) { m_rc = rc; }
    const RECT& GetRect() const { return m_rc; }
    void SetSkinItem(CWString strSkinWindow, CWString strSkinItem);
    void SetColors(std::vector<COLORREF> aLeft, std::vector<COLORREF> aTop, std::vector<COLORREF> aRight,
                   std::vector<COLORREF> aBottom);
    // A COLORREF, or c_nNoFill.
    void SetFill(int nFill) { m_nFill = nFill; }

    // With a skin item the skin's "Left", "Top", "Right" and "Bottom" of the section
    // "<window>::<item>" (0 by default); otherwise the number of colours of each side.
    void GetWidths(int& nLeft, int& nTop, int& nRight, int& nBottom) const;
    // 0 for an empty rectangle, else 1.
    int Draw(HDC hDC) const;

private:
    bool HasSkinNames() const { return !m_strSkinWindow.IsEmpty() || !m_strSkinItem.IsEmpty(); }
    void DrawLines(HDC hDC) const;

    RECT m_rc{};
    CWString m_strSkinWindow;
    CWString m_strSkinItem;
    std::vector<COLORREF> m_aLeft;
    std::vector<COLORREF> m_aTop;
    std::vector<COLORREF> m_aRight;
    std::vector<COLORREF> m_aBottom;
    int m_nFill = c_nNoFill;
};
