/*
 * Paints a border into a stored rectangle from one of three sources, tried in a fixed order: skin
 * item, solid fill, coloured lines. The names, colours and fill are only stored by the setters;
 * the skin is looked up afresh at each draw or width query. The rectangle has to be set before
 * drawing, since an empty one paints nothing.
 */
#include "ui/main/frame/SkinBorder.h"

#include <utility>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "system/modules/IToolsSkinning.h"
#include "ui/main/frame/FrameSkinMetrics.h"

namespace {

// Lines per side at most.
constexpr int kSkinBorderMaxLines = 9;

// LineTo leaves out the end point, so passing the exclusive right or bottom edge covers exactly
// the rectangle. The old pen is selected back before the delete, because a pen must not be deleted
// while it is selected into a device context.
void DrawBorderLine(HDC hDC, COLORREF color, int x1, int y1, int x2, int y2)
{
    HPEN hPen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ hOld = SelectObject(hDC, hPen);
    MoveToEx(hDC, x1, y1, nullptr);
    LineTo(hDC, x2, y2);
    SelectObject(hDC, hOld);
    DeleteObject(hPen);
}

} // namespace

CSkinBorder::CSkinBorder(CWString strSkinWindow, CWString strSkinItem)
    : m_strSkinWindow(std::move(strSkinWindow)), m_strSkinItem(std::move(strSkinItem))
{
}

void CSkinBorder::Reset()
{
    m_rc = RECT{};
    m_aLeft.clear();
    m_aTop.clear();
    m_aRight.clear();
    m_aBottom.clear();
    m_strSkinWindow.Empty();
    m_strSkinItem.Empty();
    m_nFill = c_nNoFill;
}

void CSkinBorder::SetSkinItem(CWString strSkinWindow, CWString strSkinItem)
{
    m_strSkinWindow = std::move(strSkinWindow);
    m_strSkinItem = std::move(strSkinItem);
}

void CSkinBorder::SetColors(std::vector<COLORREF> aLeft, std::vector<COLORREF> aTop, std::vector<COLORREF> aRight,
                            std::vector<COLORREF> aBottom)
{
    m_aLeft = std::move(aLeft);
    m_aTop = std::move(aTop);
    m_aRight = std::move(aRight);
    m_aBottom = std::move(aBottom);
}

void CSkinBorder::GetWidths(int& nLeft, int& nTop, int& nRight, int& nBottom) const
{
    // One non-empty name is enough to make the skin the source of the widths; the colour lists are
    // then ignored.
    if (HasSkinNames()) {
        const CWString strSection = m_strSkinWindow + u"::" + m_strSkinItem;
        nLeft = GetFrameSkinInt(strSection, u"Left", 0);
        nTop = GetFrameSkinInt(strSection, u"Top", 0);
        nRight = GetFrameSkinInt(strSection, u"Right", 0);
        nBottom = GetFrameSkinInt(strSection, u"Bottom", 0);
        return;
    }
    nLeft = static_cast<int>(m_aLeft.size());
    nTop = static_cast<int>(m_aTop.size());
    nRight = static_cast<int>(m_aRight.size());
    nBottom = static_cast<int>(m_aBottom.size());
}

int CSkinBorder::Draw(HDC hDC) const
{
    if (m_rc.right <= m_rc.left || m_rc.bottom <= m_rc.top)
        return 0;
    // If the skin lacks the named item, drawing goes on to the fill or the lines.
    if (HasSkinNames()) {
        if (const CVXSkinItem* pItem = GetFrameSkinItem(m_strSkinWindow, m_strSkinItem)) {
            pItem->Draw(hDC, m_rc, 0, 255);
            return 1;
        }
    }
    // The fill covers the whole rectangle, not just its rim, and the line colours are not used.
    if (m_nFill != c_nNoFill) {
        HBRUSH hBrush = CreateSolidBrush(static_cast<COLORREF>(m_nFill));
        FillRect(hDC, &m_rc, hBrush);
        DeleteObject(hBrush);
        return 1;
    }
    DrawLines(hDC);
    return 1;
}

void CSkinBorder::DrawLines(HDC hDC) const
{
    for (int i = kSkinBorderMaxLines - 1; i >= 0; --i) {
        const size_t n = static_cast<size_t>(i);
        if (m_aLeft.size() > n)
            DrawBorderLine(hDC, m_aLeft[n], m_rc.left + i, m_rc.top, m_rc.left + i, m_rc.bottom);
        if (m_aTop.size() > n)
            DrawBorderLine(hDC, m_aTop[n], m_rc.left, m_rc.top + i, m_rc.right, m_rc.top + i);
        if (m_aRight.size() > n)
            DrawBorderLine(hDC, m_aRight[n], m_rc.right - i - 1, m_rc.top, m_rc.right - i - 1, m_rc.bottom);
        if (m_aBottom.size() > n)
            DrawBorderLine(hDC, m_aBottom[n], m_rc.left, m_rc.bottom - i - 1, m_rc.right, m_rc.bottom - i - 1);
    }
}
