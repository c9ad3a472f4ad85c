#include "ui/framework/SkinItems.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/SkinMetrics.h"

namespace {

const CVXSkinItem* SkinItemsPicture(const CWString& strSection, const CWString& strItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetItem(strSection.View(), strItem.View()) : nullptr;
}

// The default font at the item's scales.
void SkinItemsTextFont(const VXSkinItem& item, CGdiObjectHolder& font)
{
    LOGFONTW logFont{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    logFont.lfHeight = logFont.lfHeight * item.GetInt(u"Text Size Scale", 100) / 100;
    logFont.lfWeight = (logFont.lfWeight ? logFont.lfWeight : FW_NORMAL) * item.GetInt(u"Text Weight Scale", 100) / 100;
    font.CreateFontIndirect(logFont);
}

} // namespace

CSkinImageItem::CSkinImageItem(const CWString& strSection, const CWString& strItem)
    : m_strSection(strSection), m_strItem(strItem)
{
}

VXSize CSkinImageItem::GetSize() const
{
    const CVXSkinItem* pPicture = SkinItemsPicture(m_strSection, m_strItem);
    if (!pPicture)
        return VXSize();
    const SIZE size = pPicture->GetSize();
    return VXSize(size.cx, size.cy);
}

void CSkinImageItem::Paint(VXDrawContext& dc, VXPoint, int)
{
    const CVXSkinItem* pPicture = SkinItemsPicture(m_strSection, m_strItem);
    if (pPicture && dc.GetDC() && !GetRect().IsRectEmpty())
        pPicture->Draw(dc.GetDC(), GetRect().ToRECT(), 0, 255);
}

int CSkinImageItem::GetCursor(VXPoint)
{
    const bool bUsable = GetInt(u"Enabled", 1) != 0 && GetInt(u"Visible", 1) != 0;
    return m_bHandCursor && bUsable ? kVXCursorHandId : 0;
}

VXSize VXSkinTextItem::GetSize()
{
    CGdiObjectHolder font;
    SkinItemsTextFont(*this, font);
    return MeasureWindowText(GetString(u"Text").View(), font.GetFont(), 0, 0x7FFFFFFF);
}

void VXSkinTextItem::Paint(VXDrawContext& dc, VXPoint, int)
{
    const HDC hDC = dc.GetDC();
    const CWString strText = GetString(u"Text");
    if (!hDC || strText.IsEmpty() || GetRect().IsRectEmpty())
        return;
    const auto nFormat = static_cast<unsigned>(GetInt(u"Format", 0));
    UINT nDraw = DT_SINGLELINE | DT_NOPREFIX;
    if (nFormat & kVXTextItemCentreH)
        nDraw |= DT_CENTER;
    if (nFormat & kVXTextItemCentreV)
        nDraw |= DT_VCENTER;
    const int nColour = GetInt(u"Text Color", -1);
    CGdiObjectHolder font;
    SkinItemsTextFont(*this, font);
    const HGDIOBJ hOld = SelectObject(hDC, font.GetFont());
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, nColour == -1 ? GetSysColor(COLOR_BTNTEXT) : static_cast<COLORREF>(nColour));
    RECT rc = GetRect().ToRECT();
    DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rc, nDraw);
    SelectObject(hDC, hOld);
}
