/*
 * Shows a position within a range as bars that share a left edge and are painted over each other.
 * SetPosition clamps to the range in force at that moment and SetRange does not clamp again, so
 * set the range before the position. GetPartRects turns the values into pixels, and Paint draws
 * the result.
 */
#include "ui/framework/SkinSliderItem.h"

#include "platform/gdi/SysColors.h"
#include "system/tools/Skinning.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/SkinDrawing.h"

CSkinSliderItem::CSkinSliderItem(const CWString& strProgressWindow, const CWString& strProgressItem,
                                 const CWString& strPageWindow, const CWString& strPageItem,
                                 const CWString& strTrackWindow, const CWString& strTrackItem)
    : m_strProgressWindow(strProgressWindow),
      m_strProgressItem(strProgressItem),
      m_strPageWindow(strPageWindow),
      m_strPageItem(strPageItem),
      m_strTrackWindow(strTrackWindow),
      m_strTrackItem(strTrackItem)
{
}

void CSkinSliderItem::SetPosition(int nValue)
{
    // The minimum is tested last and so wins: with a reversed range of 10 to 5, a value of 7
    // becomes 5 and then 10.
    if (nValue > m_nMaximum)
        nValue = m_nMaximum;
    if (nValue < m_nMinimum)
        nValue = m_nMinimum;
    m_nPosition = nValue;
}

SSkinSliderParts CSkinSliderItem::GetPartRects() const
{
    const VXRect& rc = GetRect();
    SSkinSliderParts parts;
    parts.whole = rc;
    // The subtraction is done in long long because the difference of two ints can overflow an int.
    const auto nRange = static_cast<float>(static_cast<long long>(m_nMaximum) - m_nMinimum);
    int nProgress = 0;
    int nPage = 0;
    if (nRange >= 1.0F) {
        const auto fWidth = static_cast<float>(rc.Width());
        const auto fDone = static_cast<float>(static_cast<long long>(m_nPosition) - m_nMinimum);
        nProgress = static_cast<int>(fWidth * fDone / nRange);
        // The page part includes the progress part. For a 200 pixel item, range 0 to 100, position
        // 25 and page 10, progress is 50 pixels wide and page 70.
        nPage = static_cast<int>(fWidth * (fDone + static_cast<float>(m_nPage)) / nRange);
    }
    parts.progress = VXRect(rc.left, rc.top, rc.left + nProgress, rc.bottom);
    parts.page = VXRect(rc.left, rc.top, rc.left + nPage, rc.bottom);
    return parts;
}

void CSkinSliderItem::Paint(VXDrawContext& dc, VXPoint, int)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    const HDC hDC = dc.GetDC();
    if (!hDC || GetInt(u"Visible", 1) == 0)
        return;
    const SSkinSliderParts parts = GetPartRects();
    // A part the skin lacks is a plain fill, so the position shows without a skin.
    const auto draw = [&](const CWString& strWindow, const CWString& strItem, const VXRect& rc, int nPlainColour) {
        if (rc.Width() <= 0 || rc.Height() <= 0)
            return;
        if (const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(strWindow.View(), strItem.View()) : nullptr)
            pItem->Draw(hDC, rc.ToRECT(), 0, 255);
        else
            FillSolidRect(hDC, rc, GetSysColor(nPlainColour));
    };
    // Back to front: the progress part covers the start of the page part, so only the page beyond
    // the position stays visible.
    draw(m_strTrackWindow, m_strTrackItem, parts.whole, COLOR_BTNSHADOW);
    draw(m_strPageWindow, m_strPageItem, parts.page, COLOR_3DLIGHT);
    draw(m_strProgressWindow, m_strProgressItem, parts.progress, COLOR_HIGHLIGHT);
}
