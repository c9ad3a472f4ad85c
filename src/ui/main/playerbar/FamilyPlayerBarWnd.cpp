/*
 * Builds and arranges a player bar from skin items: buttons and a volume slider at the left, rows
 * of now-playing text in the middle, a hosted search box at the right. SetDisplayFont makes the
 * text items, UpdateDisplayItems fills them from templates, and LayoutDisplayText splits the rows
 * by the sizes the items then report. Layout cuts the client rectangle piece by piece, so a later
 * part gets what the earlier ones left. The alternate display setting swaps the templates, and the
 * links and row widths follow the same setting. The text items must exist before a layout, refresh
 * or display update, which use them unchecked.
 */
#include "ui/main/playerbar/FamilyPlayerBarWnd.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "ui/framework/kit/ToolbarWnd.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/framework/TextScroller.h"
#include "ui/main/frame/FrameSkinMetrics.h"

namespace {

constexpr const char16_t* kFamilyBarSkin = u"PlayerBar";
constexpr unsigned kFamilyLineFlags = 0x1004;
constexpr const char16_t* kFamilySeparator = u" - ";

// What SetDisplayFont needs to make one text item. The enabled state is a starting value:
// RefreshDisplay sets it again for both start items, the first row's end and the third line.
struct SFamilyLineKeys {
    const char16_t* pszWeight;
    const char16_t* pszSize;
    const char16_t* pszColour;
    bool bEnabled;
};

// In the order of EFamilyLine.
constexpr SFamilyLineKeys kFamilyLineKeys[kFamilyLineCount] = {
    {u"ArtistWeight", u"ArtistSize", u"ArtistTextColor", true},
    {u"ArtistWeight", u"ArtistSize", u"ArtistTextColor", false},
    {u"ArtistWeight", u"ArtistSize", u"ArtistTextColor", true},
    {u"TitleWeight", u"TitleSize", u"TitleTextColor", true},
    {u"TitleWeight", u"TitleSize", u"TitleTextColor", false},
    {u"TitleWeight", u"TitleSize", u"TitleTextColor", false},
    {u"AlbumWeight", u"AlbumSize", u"AlbumTextColor", true},
};

// The templates of the popular and the classical display; separators have none.
constexpr const char16_t* kFamilyPopular[kFamilyLineCount] = {
    u"[Name]", nullptr, u"[Artist]", u"[Album]", nullptr, u"[Elapsed Time]//[Total Time]", u"[Copyright]"};
// The album leads the first row here and the artist the second, where the popular display has the
// name and the album. RefreshDisplay and LinkFieldOf repeat this mapping in code, so a field moved
// here has to move there too.
constexpr const char16_t* kFamilyClassical[kFamilyLineCount] = {
    u"[Album]",    nullptr, u"[Name]",
    u"[Artist]",   nullptr, u"[Composer] - [Conductor] - [Band]  [Elapsed Time]//[Total Time]",
    u"[Copyright]"};

// Cut from the left before the search column and the display, so the display gets only the width
// both leave.
constexpr int kFamilyTransportColumn = 200;
// The menu bar keeps this much room beside the caption buttons.
constexpr int kFamilyCaptionSpace = 15;
constexpr int kFamilySearchColumn = 175;

// An item the skin lacks counts as 0 wide, so Layout can subtract the result without testing it.
int FamilySkinWidth(const char16_t* pszItem)
{
    const CVXSkinItem* pItem = GetFrameSkinItem(kFamilyBarSkin, pszItem);
    return pItem ? int(pItem->GetSize().cx) : 0;
}

} // namespace

int FamilyLineStartWidth(int nWidth, int nStart, int nSeparator, int nEnd, bool bKeepEnd)
{
    // When all three fit, the start keeps its own width and the spare room goes to the end item.
    if (nStart + nSeparator + nEnd <= nWidth)
        return nStart;
    // Only the start gives way: in a row of 200 with a separator of 10 and an end of 60 it gets
    // 130. It gets 0 when separator and end alone fill the row.
    if (bKeepEnd)
        return std::max(0, nWidth - nSeparator - nEnd);
    // Reached when the separator alone is wider than the row; without this test the division below
    // would be by zero.
    if (nStart + nEnd == 0)
        return nStart;
    // Start and end shrink in proportion. In a row of 200, a start of 300, a separator of 10 and
    // an end of 100 give 190 * 300 / 400 = 142, and the end gets the other 48. Multiplying before
    // dividing keeps the integer result from collapsing to 0.
    return std::max(0, (nWidth - nSeparator) * nStart / (nStart + nEnd));
}

void CFamilyPlayerBarWnd::HideItem(VXSkinItem* pItem)
{
    if (!pItem)
        return;
    pItem->SetInt(u"Visible", 0);
    pItem->SetInt(u"Enabled", 0);
}

void CFamilyPlayerBarWnd::CreateItems()
{
    AddImageItem(m_pSearchGo, CWString(), kFamilyBarSkin, u"SearchGoButton");
    AddImageItem(m_pBuy, CWString(), kFamilyBarSkin, u"BuyButton");
    AddImageItem(m_pDownload, CWString(), kFamilyBarSkin, u"DownloadButton");
    // RefreshDisplay clears the same flags on each call, and OnItemClicked ends a click on either
    // item without any action.
    HideItem(m_pBuy);
    HideItem(m_pDownload);
    CSkinnedPlayerBarWnd::CreateItems();
}

int CFamilyPlayerBarWnd::SetDisplayFont(HFONT hFont, bool bRepaint)
{
    if (m_spTextScroller)
        m_spTextScroller->Tick(true);
    for (int i = 0; i < kFamilyLineCount; ++i) {
        const SFamilyLineKeys& keys = kFamilyLineKeys[i];
        const bool bSeparator = i == eFirstSeparator || i == eSecondSeparator;
        // A separator gets its lasting text here, because UpdateDisplayItems has no template for
        // it. The other items start empty and are filled there.
        AddSkinText(m_apLines[i], keys.bEnabled, bSeparator ? CWString(kFamilySeparator) : CWString(), kFamilyLineFlags,
                    keys.pszColour, keys.pszSize, 100, keys.pszWeight, 100);
        m_apLines[i]->SetInt(u"Text Underline On Mouse Over", 0);
    }
    if (IsHostingMenuBar())
        m_pMenuBar->Reload();
    // The last argument of 1 asks the control to redraw at once. WM_SETFONT does not hand over
    // ownership, so the font has to outlive its use by the search box.
    if (hFont && IsHostingSearchBox())
        ::SendMessageW(m_pSearchBox->GetHwnd(), WM_SETFONT, WPARAM(hFont), 1);
    return CSkinnedPlayerBarWnd::SetDisplayFont(hFont, bRepaint);
}

int CFamilyPlayerBarWnd::UpdateDisplayItems(VXDrawContext& /*dc*/, const VXRect& /*rc*/)
{
    const auto* apTemplates = GetAlternateDisplay() ? kFamilyClassical : kFamilyPopular;
    for (int i = 0; i < kFamilyLineCount; ++i) {
        if (apTemplates[i])
            ApplyDisplayItem(m_apLines[i], apTemplates[i], CWString(), true, false);
    }
    // New texts can change the widths by which the rows are split, so this has to follow the loop.
    LayoutDisplayText();
    return 1;
}

// Appends to strOut, one line for each item with a template: five in either display, in item order
// and without the separators.
void CFamilyPlayerBarWnd::AppendDisplayTexts(CWString& strOut)
{
    const auto* apTemplates = GetAlternateDisplay() ? kFamilyClassical : kFamilyPopular;
    for (int i = 0; i < kFamilyLineCount; ++i) {
        if (apTemplates[i])
            strOut += GetDisplayItemText(apTemplates[i], CWString(), false) + u"\n";
    }
}

void CFamilyPlayerBarWnd::LayoutDisplayText()
{
    VXLayoutRect area;
    area.Init(m_rcDisplayText);
    area.InsetLeft(5);
    area.InsetTop(5);
    area.InsetBottom(10);
    // A third of the height left after the insets, rounded down: a text rectangle 70 high gives
    // (70 - 15) / 3 = 18. A rectangle lower than the insets gives 0 instead of a negative height.
    const int nLine = std::max(0, area.remainingArea.Height() / 3);
    const bool bClassical = GetAlternateDisplay() != 0;
    for (int nRow = 0; nRow < 2; ++nRow) {
        // Relies on the order of EFamilyLine: row 0 uses items 0 to 2, row 1 uses items 3 to 5,
        // and item 6 is the third line, placed after the loop.
        CSkinTextItem* pStart = m_apLines[nRow * 3];
        CSkinTextItem* pSeparator = m_apLines[nRow * 3 + 1];
        CSkinTextItem* pEnd = m_apLines[nRow * 3 + 2];
        VXLayoutRect row = area.CutTop(nLine, 0, true);
        const int nSeparator = pSeparator->GetSize().cx;
        // In the popular display the second row ends with the times, which keep their full width
        // while the album gives way. In the other rows both ends shrink together.
        const int nWidth = FamilyLineStartWidth(row.remainingArea.Width(), pStart->GetSize().cx, nSeparator,
                                                pEnd->GetSize().cx, nRow == 1 && !bClassical);
        pStart->SetRect(row.CutLeftBox(nWidth, -1, 0, false, true, false));
        pSeparator->SetRect(row.CutLeftBox(nSeparator, -1, 0, false, true, false));
        // The end item takes all that is left, including what the division rounded off.
        pEnd->SetRect(row.remainingArea);
    }
    m_apLines[eThird]->SetRect(area.CutTopBox(nLine, -1, 0, false, true, false));
    for (CSkinTextItem* pItem : m_apLines)
        pItem->SetInt(u"Text Size Scale", -nLine);
}

void CFamilyPlayerBarWnd::Layout()
{
    ResetAllItems();
    // Cleared before anything is placed, so no part keeps a position from an earlier layout. The
    // analyser rectangles stay empty here.
    m_rcPositionSlider = m_rcVolumeSlider = m_rcDisplayBackground = m_rcDisplayText = VXRect();
    m_rcLeftAnalyser = m_rcRightAnalyser = VXRect();
    const CHVUICore* pUICore = GetUICore();
    const int nMode = pUICore ? pUICore->GetMode() : kUIModeUnset;
    const int nRightBorder = GetRightBorderWidth();
    LayoutCaptionAndMenuBar();

    VXLayoutRect edges;
    edges.Init(m_rcClient);
    edges.InsetTop(28);
    edges.InsetBottom(20);

    VXLayoutRect column = edges.CutLeft(kFamilyTransportColumn, 4, true);
    column.InsetLeft(11);
    VXLayoutRect transport = column.CutTop(42, 0, true);
    for (const EItem eItem : {Previous, Play, Stop, Next}) {
        const VXSize size = GetItem(eItem)->GetSize();
        GetItem(eItem)->SetRect(transport.CutLeftBox(size.cx, size.cy, 0, true, true, false));
    }
    VXLayoutRect volume = column.CutTop(20, 4, true);
    const VXSize muteSize = GetItem(Mute)->GetSize();
    GetItem(Mute)->SetRect(volume.CutLeftBox(muteSize.cx, muteSize.cy, 0, true, true, false));
    const int nVolumeHeight = SkinSize(kFamilyBarSkin, u"VolumeSlider").cy;
    m_rcVolumeSlider = volume.CutLeftBox(-1, nVolumeHeight < 0 ? -1 : nVolumeHeight, 0, true, true, false);
    // Ends the slider under the right edge of the Next button, which therefore has to be placed
    // first. The maximum stops the rectangle from turning inside out when Next ends left of the
    // slider's start.
    m_rcVolumeSlider.right = std::max(m_rcVolumeSlider.left, GetItem(Next)->GetRect().right);
    column.InsetTop(5);
    int nModeWidths = 0;
    for (const EItem eItem : {Sonwerk, Shuffle, Continuous})
        nModeWidths += std::max(0, GetItem(eItem)->GetSize().cx);
    // Half of the spare width is left at the right, which centres the group: 180 free and 90 of
    // buttons give 45. Buttons wider than the column get no inset.
    column.InsetRight(std::max(0, column.remainingArea.Width() - nModeWidths) / 2);
    // Cutting from the right reverses the list: on screen it reads Continuous, Shuffle, Sonwerk.
    for (const EItem eItem : {Sonwerk, Shuffle, Continuous}) {
        const VXSize size = GetItem(eItem)->GetSize();
        GetItem(eItem)->SetRect(column.CutRightBox(size.cx, size.cy, 0, false, true, false));
    }

    if (IsHostingSearchBox()) {
        VXLayoutRect search = edges.CutRight(kFamilySearchColumn, 4, true);
        search.InsetRight(nRightBorder);
        search.InsetLeft(5);
        const int nHeight = SkinSize(kFamilyBarSkin, u"Search").cy;
        // A negative height from the skin means that it sets none; the box's ideal height is used
        // then.
        const VXRect rcBox = search.CutBottomBox(nHeight < 0 ? m_pSearchBox->GetIdealSize().cy : nHeight, -1, 0, false,
                                                 true, false);
        PlaceSearchBox(rcBox, NormalizeUIMode(nMode) != 2);
        if (m_pSearchGo) {
            const VXSize goSize = m_pSearchGo->GetSize();
            // Cut from the bottom after the box, so the button lands above it.
            m_pSearchGo->SetRect(search.CutBottomBox(goSize.cy, goSize.cx, 2, true, true, false));
        }
    }

    const int nDisplayHeight = SkinSize(kFamilyBarSkin, u"Display").cy;
    m_rcDisplayBackground = edges.CutBottomBox(nDisplayHeight < 0 ? -1 : nDisplayHeight, -1, 0, false, true, false);
    VXLayoutRect display;
    display.Init(m_rcDisplayBackground);
    display.InsetLeft(40 + 5);
    display.InsetRight(40 + 5);
    display.InsetTop(5);
    display.InsetBottom(5);
    m_rcPositionSlider = display.CutBottomBox(15, -1, 0, false, true, false);
    // Trims the slider alone; the text area above keeps the edge that the cut gave it.
    m_rcPositionSlider.left += 5;
    m_rcPositionSlider.top += 5;
    const int nBuy = FamilySkinWidth(u"BuyButton");
    const int nDownload = FamilySkinWidth(u"DownloadButton");
    // The text's width with both buttons beside it; the 2 is the gap inset further down. With 300
    // free and buttons of 60 and 70 it is 168, enough for the limit of 150. With 270 free it would
    // be 138, so the buttons are dropped and the text takes all 270.
    int nText = display.remainingArea.Width() - nBuy - nDownload - 2;
    const bool bShops = nText >= 150;
    if (!bShops)
        nText = display.remainingArea.Width();
    m_rcDisplayText = display.CutLeftBox(nText, -1, 0, false, true, false);
    // Reads m_rcDisplayText, so it has to come after that rectangle is set.
    LayoutDisplayText();
    display.InsetLeft(2);
    if (bShops) {
        const VXSize downloadSize = m_pDownload->GetSize();
        VXLayoutRect downloadColumn = display.CutRight(nDownload, 0, true);
        m_pDownload->SetRect(downloadColumn.CenterBox(downloadSize.cx, downloadSize.cy, 0, false));
        RefreshDisplay();
        const VXSize buySize = m_pBuy->GetSize();
        VXLayoutRect buyColumn = display.CutRight(nBuy, 0, true);
        m_pBuy->SetRect(buyColumn.CenterBox(buySize.cx, buySize.cy, 0, false));
    } else {
        HideItem(m_pBuy);
        HideItem(m_pDownload);
    }
}

void CFamilyPlayerBarWnd::LayoutCaptionAndMenuBar()
{
    const HWND hFrame = GetCommandFrameWindow();
    // A maximised frame shows the restore button; without a frame window the button stays at
    // maximise.
    GetItem(Maximize)->SetString(u"Tessark Item Name",
                                 hFrame && ::IsZoomed(hFrame) ? u"RestoreButton" : u"MaximizeButton");
    LayoutCaptionButtons(m_rcClient, true);
    // Finds the left edge of the caption buttons. Starting from the client's right edge makes the
    // result right even when none of them has a rectangle.
    int nCaptionLeft = m_rcClient.right;
    for (const EItem eItem : {Minimize, Maximize, Close}) {
        const VXRect rc = GetItem(eItem)->GetRect();
        if (!rc.IsRectEmpty())
            nCaptionLeft = std::min(nCaptionLeft, int(rc.right));
    }
    if (!IsHostingMenuBar())
        return;
    const int nCaption = m_rcClient.right - nCaptionLeft + kFamilyCaptionSpace;
    const int nOffsetX = SkinInt(u"Toolbars::TopBar", u"OffsetX", 0);
    const VXSize ideal = m_pMenuBar->GetIdealSize();
    // With a client 1000 wide and the leftmost caption button at 910, nCaption is 90 + 15 = 105.
    // Borders of 8 each and an offset of 20 then leave 859, and the menu bar gets its ideal width
    // up to that.
    const int nRoom = m_rcClient.Width() - GetLeftBorderWidth() - GetRightBorderWidth() - nCaption - nOffsetX;
    const int nWidth = std::max(0, std::min(int(ideal.cx), nRoom));
    const POINT ptOrigin = GetMenuBarSkinOrigin();
    ::SetWindowPos(m_pMenuBar->GetHwnd(), nullptr, m_rcClient.left + ptOrigin.x, m_rcClient.top + ptOrigin.y, nWidth,
                   std::max(0, int(ideal.cy)), SWP_NOZORDER);
}

int CFamilyPlayerBarWnd::RefreshDisplay()
{
    CMediaFile* pFile = GetNowPlayingFile(false);
    // Nothing sets this back to 1, so UsesStoppedPictureRect answers true only until a refresh
    // first finds a file.
    if (pFile)
        m_bNoFileYet = 0;
    const bool bClassical = GetAlternateDisplay() != 0;
    m_apLines[eFirstStart]->SetInt(u"Enabled", bClassical && IsFileLinkAvailable(pFile, u"Album") ? 1 : 0);
    m_apLines[eFirstEnd]->SetInt(u"Enabled", !bClassical && IsFileLinkAvailable(pFile, u"Artist") ? 1 : 0);
    m_apLines[eSecondStart]->SetInt(u"Enabled", IsFileLinkAvailable(pFile, bClassical ? u"Artist" : u"Album") ? 1 : 0);
    m_apLines[eThird]->SetInt(u"Enabled", 0);
    HideItem(m_pBuy);
    HideItem(m_pDownload);
    // Names CPlayerBarWnd directly, so a version in CSkinnedPlayerBarWnd would be passed over.
    return CPlayerBarWnd::RefreshDisplay();
}

CWString CFamilyPlayerBarWnd::LinkFieldOf(VXSkinItem* pItem)
{
    const bool bClassical = GetAlternateDisplay() != 0;
    if (pItem == m_apLines[eFirstStart] && bClassical)
        return u"Album";
    if (pItem == m_apLines[eFirstEnd] && !bClassical)
        return u"Artist";
    if (pItem == m_apLines[eSecondStart])
        return bClassical ? u"Artist" : u"Album";
    return CWString();
}

void CFamilyPlayerBarWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem == m_pBuy || pItem == m_pDownload)
        return;
    if (pItem == m_pSearchGo) {
        RunHostedSearch();
        return;
    }
    const CWString strField = LinkFieldOf(pItem);
    // An empty field means the item is no link now, and the click goes on to the base class.
    if (!strField.IsEmpty()) {
        FollowFileLink(GetNowPlayingFile(false), strField);
        return;
    }
    CSkinnedPlayerBarWnd::OnItemClicked(nIndex, pItem);
}

CWString CFamilyPlayerBarWnd::GetToolTipText(VXPoint pt)
{
    if (GetNowPlayingFile(false)) {
        // The separators are left out. The first line under the point decides: if its text is
        // empty the search stops and the base class supplies the tip.
        for (const EFamilyLine eLine : {eFirstStart, eFirstEnd, eSecondStart, eSecondEnd, eThird}) {
            CSkinTextItem* pItem = m_apLines[eLine];
            if (pItem && pItem->HitTest(pt, true)) {
                const CWString strText = pItem->GetString(u"Text");
                if (!strText.IsEmpty())
                    return strText;
                break;
            }
        }
    }
    return CSkinnedPlayerBarWnd::GetToolTipText(pt);
}

void CFamilyPlayerBarWnd::InvalidateDisplay()
{
    // A call can come before the window or the text items exist; the base class is still told
    // then.
    if (m_hWnd && m_apLines[eSecondStart]) {
        const VXRect rc = m_apLines[eSecondStart]->GetRect();
        InvalidateRect(&rc, false);
    }
    CPlayerBarWnd::InvalidateDisplay();
}
