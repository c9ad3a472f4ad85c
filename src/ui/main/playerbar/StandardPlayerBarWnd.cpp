/*
 * Computes where the bar's buttons, sliders and display go, and keeps the display's two text lines
 * filled. StandardPlayerBarLayout is plain arithmetic on a rectangle; Layout feeds it the client
 * area and hands the results to the items and to the rectangles kept in the base class.
 * CreateItems has to run before Layout and the display methods, which use the title and status
 * items without a null check. The texts come from GetDisplayTexts, both for showing them and for
 * describing what each display part shows.
 */
#include "ui/main/playerbar/StandardPlayerBarWnd.h"

#include <algorithm>
#include <memory>

#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"

namespace {

constexpr int kButtonSize = 28;
constexpr int kGap = 4;
constexpr int kMargin = 8;
constexpr int kVolumeWidth = 80;
constexpr int kSliderHeight = 12;
constexpr int kAnalyserWidth = 80;
constexpr int kAnalyserInset = 4;
constexpr int kAnalyserSpace = 85;
constexpr int kMinTextWidthForAnalysers = 370;
constexpr COLORREF kTitleColour = RGB(232, 238, 244);
constexpr COLORREF kStatusColour = RGB(176, 196, 214);

VXRect ButtonAt(int x, int nTop)
{
    return VXRect(x, nTop, x + kButtonSize, nTop + kButtonSize);
}

} // namespace

VXSize CStandardPlayerBarWnd::GetIdealSize()
{
    // The base class's size wins, width included, as long as its height is positive; otherwise the
    // result is (-1, 64).
    const VXSize size = CPlayerBarWnd::GetIdealSize();
    return size.cy > 0 ? size : VXSize(-1, kStandardPlayerBarHeight);
}

SStandardPlayerBarLayout StandardPlayerBarLayout(const VXRect& rcClient, bool bSearchBox, bool bAnalysers)
{
    SStandardPlayerBarLayout layout;
    // The rectangle is taken to start at (0, 0): tops come from its height alone and the transport
    // row starts at a fixed x. A height of 64 puts the 28-pixel buttons at 18.
    const int nTop = (rcClient.Height() - kButtonSize) / 2;
    int nRight = rcClient.right;
    if (bSearchBox) {
        layout.rcSearchColumn = VXRect(rcClient.right - kMargin - kStandardSearchColumnWidth, rcClient.top,
                                       rcClient.right - kMargin, rcClient.bottom);
        // The margin added here cancels the one taken off for nVolumeRight, so the volume slider
        // ends exactly 18 pixels left of the column. With a right edge of 1000 the column starts
        // at 867 and the slider ends at 849.
        nRight = layout.rcSearchColumn.left - kStandardSearchColumnGap + kMargin;
    }
    int x = kMargin;
    for (VXRect& rc : layout.arcTransport) {
        rc = ButtonAt(x, nTop);
        x += kButtonSize + kGap;
    }
    // The right side is placed from right to left. Without a search box and 1000 wide, the slider
    // spans 912 to 992 and mute starts at 880.
    const int nVolumeRight = nRight - kMargin;
    const int nVolumeLeft = nVolumeRight - kVolumeWidth;
    const int nMuteLeft = nVolumeLeft - kGap - kButtonSize;
    layout.rcMute = ButtonAt(nMuteLeft, nTop);
    const int nSliderTop = (rcClient.Height() - kSliderHeight) / 2;
    layout.rcVolumeSlider = VXRect(nVolumeLeft, nSliderTop, nVolumeRight, nSliderTop + kSliderHeight);

    // After the four buttons x is 136, so at 1000 by 64 the display spans 144 to 872 across and 4
    // to 60 down. In a bar too narrow for both sides, the max gives it zero width instead of a
    // right edge left of its left one.
    const VXRect rcDisplay(x + kMargin, kGap, std::max(x + kMargin, nMuteLeft - kMargin), rcClient.bottom - kGap);
    layout.rcDisplayBackground = rcDisplay;
    layout.rcDisplayText = VXRect(rcDisplay.left + 8, rcDisplay.top + 3, rcDisplay.right - 8,
                                  rcDisplay.bottom - kSliderHeight - 6);
    // A reference, so the narrowing below also changes layout.rcDisplayText, and the title and
    // status lines follow it.
    VXRect& rcText = layout.rcDisplayText;
    if (bAnalysers && rcText.Width() > kMinTextWidthForAnalysers) {
        layout.rcLeftAnalyser = VXRect(rcText.left, rcText.top + kAnalyserInset, rcText.left + kAnalyserWidth,
                                       rcText.bottom - kAnalyserInset);
        layout.rcRightAnalyser = VXRect(rcText.right - kAnalyserWidth, rcText.top + kAnalyserInset, rcText.right,
                                        rcText.bottom - kAnalyserInset);
        // Each side gives up 85 pixels, 80 for the analyser and 5 of space: a text area from 152
        // to 864 shrinks to 237 to 779.
        rcText.left += kAnalyserSpace;
        rcText.right -= kAnalyserSpace;
    }
    const int nLine = rcText.Height() / 2 + 2;
    layout.rcTitle = VXRect(rcText.left, rcText.top, rcText.right, rcText.top + nLine);
    layout.rcStatus = VXRect(rcText.left, rcText.top + nLine, rcText.right, rcText.bottom);
    // Under the analysers too.
    layout.rcPositionSlider = VXRect(rcDisplay.left + 8, rcDisplay.bottom - kSliderHeight - 3, rcDisplay.right - 8,
                                     rcDisplay.bottom - 3);
    return layout;
}

std::unique_ptr<CSkinTextItem> MakeDisplayTextItem(bool bTitle)
{
    const COLORREF crText = bTitle ? kTitleColour : kStatusColour;
    auto spItem = std::make_unique<CSkinTextItem>(CWString(), false, false, 0, crText, crText, bTitle ? 110 : 100,
                                                  bTitle ? 130 : 100);
    spItem->SetInt(u"Text Scroll Enabled", 1);
    return spItem;
}

CSkinTextItem* CStandardPlayerBarWnd::AddDisplayTextItem(bool bTitle)
{
    // The unique_ptr lets go of the item here, so the returned pointer, later kept in m_pTitle or
    // m_pStatus, does not own it.
    CSkinTextItem* pItem = MakeDisplayTextItem(bTitle).release();
    AddChild(VXWndRef::FromItem(pItem));
    return pItem;
}

void CStandardPlayerBarWnd::CreateItems()
{
    CPlayerBarWnd::CreateItems();
    m_pTitle = AddDisplayTextItem(true);
    m_pStatus = AddDisplayTextItem(false);
}

void CStandardPlayerBarWnd::Layout()
{
    ResetAllItems();
    const bool bSearchBox = IsHostingSearchBox();
    const SStandardPlayerBarLayout layout = StandardPlayerBarLayout(m_rcClient, bSearchBox,
                                                                    GetShowVisualizations() != 0);
    if (bSearchBox) {
        // The box keeps its own height, centred in its column.
        const VXRect& rcColumn = layout.rcSearchColumn;
        // A box taller than the column is cut to the column's height. One 22 high in a column of
        // 64 starts 21 below its top.
        const int nHeight = std::min(m_pSearchBox->GetIdealSize().cy, rcColumn.Height());
        const int nTop = rcColumn.top + (rcColumn.Height() - nHeight) / 2;
        m_pSearchBox->SetWindowPosRect(VXWndRef(), VXRect(rcColumn.left, nTop, rcColumn.right, nTop + nHeight),
                                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // The order has to match arcTransport: previous, play, stop, next.
    const EItem aeTransport[4] = {Previous, Play, Stop, Next};
    for (int i = 0; i < 4; ++i)
        GetItem(aeTransport[i])->SetRect(layout.arcTransport[i]);
    GetItem(Mute)->SetRect(layout.rcMute);
    m_rcVolumeSlider = layout.rcVolumeSlider;
    m_rcDisplayBackground = layout.rcDisplayBackground;
    m_rcDisplayText = layout.rcDisplayText;
    m_rcPositionSlider = layout.rcPositionSlider;
    m_rcLeftAnalyser = layout.rcLeftAnalyser;
    m_rcRightAnalyser = layout.rcRightAnalyser;
    m_pTitle->SetRect(layout.rcTitle);
    m_pStatus->SetRect(layout.rcStatus);
}

int CStandardPlayerBarWnd::UpdateDisplayItems(VXDrawContext& /*dc*/, const VXRect& /*rc*/)
{
    CWString strTitle;
    CWString strStatus;
    int bShown = 0;
    GetDisplayTexts(strTitle, strStatus, bShown);
    m_pTitle->SetString(u"Text", strTitle);
    m_pStatus->SetString(u"Text", strStatus);
    return 1;
}

std::vector<CPlayerBarWnd::SDisplayPart> CStandardPlayerBarWnd::DescribeDisplayParts(const VXRect* pCovering)
{
    // The order is fixed, as the code below addresses the parts by index: 0 title, 1 status, 2
    // position slider. A part that fails IsCoveredBy keeps an empty strShown.
    std::vector<SDisplayPart> aParts = {SDisplayPart{CWString(), {m_pTitle->GetRect()}},
                                        SDisplayPart{CWString(), {m_pStatus->GetRect()}},
                                        SDisplayPart{CWString(), {PositionSliderPaintRect()}}};
    const bool bTitle = aParts[0].IsCoveredBy(pCovering);
    const bool bStatus = aParts[1].IsCoveredBy(pCovering);
    // The texts are fetched once for both lines, and not at all when neither is covered.
    if (bTitle || bStatus) {
        CWString strTitle;
        CWString strStatus;
        int bShown = 0;
        // With the state in front, a change of zone state alters the string even when the text
        // stays the same.
        GetDisplayTexts(strTitle, strStatus, bShown);
        // The lines show the zone's state too.
        const CWString strState = CWString::FormatNew(u"%d\n", GetZoneState());
        if (bTitle)
            aParts[0].strShown = strState + strTitle;
        if (bStatus)
            aParts[1].strShown = strState + strStatus;
    }
    if (aParts[2].IsCoveredBy(pCovering))
        aParts[2].strShown = DescribePositionSlider();
    return aParts;
}

void CStandardPlayerBarWnd::InvalidateDisplayPart(const SDisplayPart& part)
{
    if (!m_hWnd)
        return;
    for (const VXRect& rc : part.aRects)
        InvalidateRect(&rc, false);
}

int CStandardPlayerBarWnd::IsDisplayTextItem(VXSkinItem* pItem)
{
    // The null test matters before CreateItems: both members are still null then, and a null pItem
    // would match them.
    return pItem && (pItem == m_pTitle || pItem == m_pStatus) ? 1 : 0;
}
