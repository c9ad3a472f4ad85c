/*
 * Lets the user set the thumbnail width with a slider and keeps the value in the view's properties
 * under the list's key. Loading, toggling and dragging all end in SetSize, which stores the width,
 * repaints the slider and refreshes the list. Painting goes the other way: UpdateRange reads the
 * stored width and places the thumb from it.
 */
#include "ui/framework/filelist/ThumbnailSlider.h"

#include "core/NumberText.h"
#include "platform/window/Paint.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListModes.h"
#include "ui/framework/ItemHostWnd.h"

CThumbnailSizeSlider::CThumbnailSizeSlider(VXItemHostWnd* pHost, const CVXSkinning* pSkinning, CZNFileListCtrl* pList)
    : VXSliderItem(pHost, pSkinning), m_pHostWnd(pHost), m_pList(pList)
{
}

int CThumbnailSizeSlider::ReadStoredSize(const char16_t* szName, int nDefault) const
{
    // Without a list or view there is no store: reads give the default and WriteStored does
    // nothing.
    IFileListView* pView = m_pList ? m_pList->GetViewInfo() : nullptr;
    if (!pView)
        return nDefault;
    const CWString strValue = pView->GetProperty(m_pList->GetListOptions().GetListKey(), szName);
    return strValue.IsEmpty() ? nDefault : ParseLeadingInt(strValue.View());
}

void CThumbnailSizeSlider::WriteStored(const char16_t* szName, int nValue)
{
    if (IFileListView* pView = m_pList ? m_pList->GetViewInfo() : nullptr)
        pView->SetProperty(m_pList->GetListOptions().GetListKey(), szName, CWString::FormatNew(u"%d", nValue));
}

void CThumbnailSizeSlider::LoadSize()
{
    IFileListView* pView = m_pList ? m_pList->GetViewInfo() : nullptr;
    const CWString strStored = pView ? pView->GetProperty(m_pList->GetListOptions().GetListKey(), kModesPropSizeX)
                                     : CWString();
    // A stored -1000 is the fit the user chose; only a missing width falls back.
    int nSize = strStored.IsEmpty() ? kThumbnailSizeFit : ParseLeadingInt(strStored.View());
    if (strStored.IsEmpty()) {
        // With no width stored, a previous width of 200 is used as it is. If that is missing or
        // not positive, the view's default decides, and without one the fit.
        nSize = ReadStoredSize(kModesPropPreviousSizeX, 0);
        if (nSize <= 0) {
            const CWString strDefault = pView ? pView->GetViewStateDefault(m_pList->GetListOptions().GetListKey(),
                                                                           kModesPropSizeX)
                                              : CWString();
            nSize = strDefault.IsEmpty() ? kThumbnailSizeFit : ParseLeadingInt(strDefault.View());
        }
    }
    // The result is written back, so a fallback value becomes the stored width.
    SetSize(nSize);
}

void CThumbnailSizeSlider::ToggleSize()
{
    const int nStored = ReadStoredSize(kModesPropSizeX, kThumbnailSizeFit);
    const int nPrevious = ReadStoredSize(kModesPropPreviousSizeX, 0);
    // From a stored 200 this goes to the fit, and from the fit back to 200. With no previous width
    // the fit stays.
    SetSize(nStored == kThumbnailSizeFit && nPrevious > 0 ? nPrevious : kThumbnailSizeFit);
}

void CThumbnailSizeSlider::UpdateRange()
{
    if (!m_pList || !m_pList->IsWindow())
        return;
    // The layout is brought up to date first because the content width is read from it.
    m_pList->RecalcLayout(0);
    const int64_t nContent = m_pList->GetContentWidth();
    // A content width of 1500 gives a maximum of 1024; one of 800 gives the width of the items
    // area instead.
    const int nMax = nContent > c_nMaxSize - 1 ? c_nMaxSize : m_pList->GetItemsArea().Width();
    VXSliderModel& slider = GetSlider();
    // An area no wider than the minimum leaves no room to choose, so the range collapses to 0.
    if (nMax <= c_nMinSize)
        slider.SetRange(0, 0);
    else
        slider.SetRange(c_nMinSize, nMax);
    const int nStored = ReadStoredSize(kModesPropSizeX, kThumbnailSizeFit);
    if (nStored == kThumbnailSizeFit)
        slider.SetValue(slider.GetMax());
    else
        slider.SetCurvedValue(nStored, VXSliderModel::ETarget::Value, c_fExponent);
}

void CThumbnailSizeSlider::Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags)
{
    if (!m_pList || !m_pList->IsWindow())
        return;
    // During a drag the range and thumb are left alone, so the stored width does not pull the
    // thumb away from the pointer.
    if (!GetSlider().IsTracking())
        UpdateRange();
    VXSliderItem::Paint(dc, ptCursor, nFlags);
}

int CThumbnailSizeSlider::GetSizeValue() const
{
    const VXSliderModel& slider = GetSlider();
    // While dragging, the value being tracked counts, not the last settled one. The right end is
    // tested on the linear position, before the curve is applied.
    const int nLinear = slider.IsTracking() ? slider.GetTrackingValue() : slider.GetValue();
    if (slider.Normalise(nLinear) > 0.99F)
        return kThumbnailSizeFit;
    return slider.GetCurvedValue(c_fExponent);
}

void CThumbnailSizeSlider::OnTracking()
{
    SetSize(GetSizeValue());
}

void CThumbnailSizeSlider::OnChanged()
{
    SetSize(GetSizeValue());
}

void CThumbnailSizeSlider::SetSize(int nValue)
{
    // The fit is not recorded as a previous width, so the last explicit one survives for
    // ToggleSize and LoadSize.
    if (nValue != kThumbnailSizeFit)
        WriteStored(kModesPropPreviousSizeX, nValue);
    WriteStored(kModesPropSizeX, nValue);
    WriteStored(kModesPropSizeY, 0);
    // The width is stored before this repaint because Paint reads it back to place the thumb.
    if (m_pHostWnd && m_pHostWnd->IsWindow()) {
        const RECT rc = GetRect().ToRECT();
        ::InvalidateRect(m_pHostWnd->GetHwnd(), &rc, FALSE);
        ::UpdateWindow(m_pHostWnd->GetHwnd());
    }
    if (m_pList && m_pList->IsWindow())
        m_pList->RefreshAllRows();
}
