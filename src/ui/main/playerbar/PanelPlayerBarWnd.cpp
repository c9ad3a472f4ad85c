/*
 * Arranges a player bar as one narrow centred column, from top to bottom: logo, text lines, two
 * link items, position, transport, volume and mode buttons. The table kPanelLines drives the
 * making of the text lines, their filling and their export as text, so the three stay in step.
 * Layout cuts the column from both ends and passes what is left to LayoutLinks and then
 * LayoutControls. PaintBackground draws into the rectangles that Layout stored. The text lines and
 * links must exist before Layout or RefreshDisplay run, which use them unchecked.
 */
#include "ui/main/playerbar/PanelPlayerBarWnd.h"

#include <algorithm>

#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/framework/TextScroller.h"
#include "ui/main/frame/FrameSkinMetrics.h"

namespace {

constexpr const char16_t* kPanelBarSkin = u"PlayerBar";
constexpr int kPanelColumnWidth = 154;
constexpr int kPanelLineHeight = 13;
constexpr int kPanelLinkHeight = 15;

// One text line: the skin keys and flags it is made with, and the template that fills it. Its
// index in the table is its EPanelLine value, so a new row needs a matching place in the enum.
struct SPanelLineSpec {
    const char16_t* pszWeight;
    const char16_t* pszSize;
    const char16_t* pszColour;
    bool bEnabled;
    bool bUnderline;
    unsigned nFlags;
    const char16_t* pszTemplate;
    bool bAlwaysVisible;
};

// In the order of EPanelLine: the name line takes the Artist keys, the artist line the Title
// keys.
constexpr SPanelLineSpec kPanelLines[kPanelLineCount] = {
    {u"ArtistWeight", u"ArtistSize", u"ArtistTextColor", true, true, 0x1004, u"[Name]", true},
    {u"TitleWeight", u"TitleSize", u"TitleTextColor", true, true, 0x1004, u"[Artist]", true},
    {u"AlbumWeight", u"AlbumSize", u"AlbumTextColor", true, true, 0x1004, u"[Album]", true},
    {u"StatusWeight", u"StatusSize", u"StatusTextColor", false, false, 0x1004, u"[Copyright]", true},
    {u"PositionWeight", u"PositionSize", u"PositionTextColor", false, false, 0x1001, u"[Elapsed Time]", false},
};

// Draws nothing for an empty rectangle or an item the skin lacks, so PaintBackground can ask for
// each layer without testing.
void DrawPanelSkin(HDC hDC, const char16_t* pszWindow, const CWString& strItem, const VXRect& rc)
{
    if (rc.IsRectEmpty())
        return;
    if (const CVXSkinItem* pItem = GetFrameSkinItem(pszWindow, strItem))
        pItem->Draw(hDC, rc.ToRECT(), 0, 255);
}

} // namespace

void CPanelPlayerBarWnd::HideItem(VXSkinItem* pItem)
{
    if (!pItem)
        return;
    pItem->SetInt(u"Visible", 0);
    pItem->SetInt(u"Enabled", 0);
}

void CPanelPlayerBarWnd::OnCreateChildren()
{
    CSkinnedPlayerBarWnd::OnCreateChildren();
    // Layout and LayoutControls test these two for null, unlike the text lines and links, so
    // either may be absent.
    AddImageItem(m_pPanelLogo, CWString(), kPanelBarSkin, u"Logo");
    AddImageItem(m_pDecoration, CWString(), kPanelBarSkin, u"PositionSliderDecoration");
}

void CPanelPlayerBarWnd::CreateItems()
{
    // Both links have fixed captions, so they are made here and have no row in kPanelLines.
    AddSkinText(m_pBuy, true, u"Buy Song", 0x1004, u"BuyTextColor", u"BuySize", 100, u"BuyWeight", 100);
    AddSkinText(m_pDownload, true, u"Download", 0x1006, u"DownloadTextColor", u"DownloadSize", 100, u"DownloadWeight",
                100);
    HideItem(m_pBuy);
    HideItem(m_pDownload);
    CSkinnedPlayerBarWnd::CreateItems();
}

int CPanelPlayerBarWnd::SetDisplayFont(HFONT hFont, bool bRepaint)
{
    if (m_spTextScroller)
        m_spTextScroller->Tick(true);
    for (int i = 0; i < kPanelLineCount; ++i) {
        const SPanelLineSpec& line = kPanelLines[i];
        AddSkinText(m_apLines[i], line.bEnabled, CWString(), line.nFlags, line.pszColour, line.pszSize, 100,
                    line.pszWeight, 100);
        // This only switches the underline on; a line without the mark keeps the value it was made
        // with.
        if (line.bUnderline)
            m_apLines[i]->SetInt(u"Text Underline On Mouse Over", 1);
    }
    return CSkinnedPlayerBarWnd::SetDisplayFont(hFont, bRepaint);
}

int CPanelPlayerBarWnd::UpdateDisplayItems(VXDrawContext& /*dc*/, const VXRect& /*rc*/)
{
    // No new layout is needed after this: the lines have fixed heights and their widths do not
    // depend on the text.
    for (int i = 0; i < kPanelLineCount; ++i)
        ApplyDisplayItem(m_apLines[i], kPanelLines[i].pszTemplate, CWString(), kPanelLines[i].bAlwaysVisible, false);
    return 1;
}

void CPanelPlayerBarWnd::AppendDisplayTexts(CWString& strOut)
{
    // An empty text still adds its line break, so a field keeps its place among the appended
    // lines.
    for (const SPanelLineSpec& line : kPanelLines)
        strOut += GetDisplayItemText(line.pszTemplate, CWString(), false) + u"\n";
}

// Centres a group of buttons in the row. The first item listed ends up rightmost, so callers list
// them from right to left.
void CPanelPlayerBarWnd::PlaceFromRight(VXLayoutRect& row, std::initializer_list<CSkinButtonItem*> apItems)
{
    int nWidths = 0;
    // A negative width counts as 0 and cannot make the group look narrower than it is.
    for (CSkinButtonItem* pItem : apItems)
        nWidths += std::max(0, pItem->GetSize().cx);
    // Buttons of 30, 30 and 40 in a row of 154 leave 54, so 27 stays free at the right. A group
    // wider than the row gets no inset.
    row.InsetRight(std::max(0, row.remainingArea.Width() - nWidths) / 2);
    for (CSkinButtonItem* pItem : apItems) {
        const VXSize size = pItem->GetSize();
        pItem->SetRect(row.CutRightBox(size.cx, size.cy, 0, true, true, false));
    }
}

void CPanelPlayerBarWnd::Layout()
{
    ResetAllItems();
    m_rcPositionSlider = m_rcVolumeSlider = m_rcDisplayText = VXRect();
    m_rcLeftAnalyser = m_rcRightAnalyser = m_rcPlayingPicture = m_rcStoppedPicture = VXRect();
    // This bar gives the search box no room.
    PlaceSearchBox(VXRect(), false);
    m_rcDisplayBackground = m_rcClient;
    VXLayoutRect area;
    area.Init(m_rcClient);
    area.InsetRight(10);
    // Only the top kPanelBarHeight of the client area is divided up, while the display background
    // set above covers all of it.
    VXLayoutRect block = area.CutTop(kPanelBarHeight, 0, true);
    m_rcPlayerControls = block.remainingArea;
    VXLayoutRect column;
    column.Init(block.CenterBox(kPanelColumnWidth, block.remainingArea.Height(), 0, false));

    // Cut from the bottom first, which makes the mode buttons the lowest row; LayoutControls later
    // stacks its rows above them.
    VXLayoutRect modes = column.CutBottom(28, 0, true);
    modes.Inset(2);
    PlaceFromRight(modes, {GetItem(Sonwerk), GetItem(Shuffle), GetItem(Continuous)});
    column.Inset(2);

    VXLayoutRect logo = column.CutTop(60, 0, true);
    if (m_pPanelLogo) {
        const VXSize size = m_pPanelLogo->GetSize();
        // A logo without a size is not placed and stays as ResetAllItems left it.
        if (size.cx > 0 && size.cy > 0)
            m_pPanelLogo->SetRect(logo.CenterBox(size.cx, size.cy, 0, false));
    }
    VXLayoutRect text = column.CutTop(60, 0, true);
    text.InsetLeft(5);
    text.InsetRight(5);
    text.InsetTop(5);
    text.InsetBottom(3);
    for (const EPanelLine eLine : {ePanelName, ePanelArtist, ePanelAlbum})
        m_apLines[eLine]->SetRect(text.CutTopBox(kPanelLineHeight, -1, 0, false, true, false));
    m_apLines[ePanelCopyright]->SetRect(text.CutBottomBox(kPanelLineHeight, -1, 0, false, true, false));
    for (const EPanelLine eLine : {ePanelName, ePanelArtist, ePanelAlbum, ePanelCopyright})
        m_apLines[eLine]->SetInt(u"Text Size Scale", -kPanelLineHeight);
    column.InsetTop(2);
    // Both calls cut from the same column by reference: the links from its top, the controls from
    // its bottom. Spare height stays between them.
    LayoutLinks(column);
    LayoutControls(column);
}

void CPanelPlayerBarWnd::LayoutLinks(VXLayoutRect& column)
{
    VXLayoutRect row = column.CutTop(kPanelLinkHeight, 0, true);
    VXLayoutRect links;
    links.Init(row.CenterBox(kPanelColumnWidth, kPanelLinkHeight, 0, false));
    links.InsetLeft(10);
    links.InsetRight(10);
    // Taking 5 off each half leaves a gap of 10 in the middle: 154 less the two insets is 134, so
    // each link gets 67 - 5 = 62.
    const int nHalf = links.remainingArea.Width() / 2 - 5;
    m_pBuy->SetRect(links.CutLeftBox(nHalf, -1, 0, false, true, false));
    m_pDownload->SetRect(links.CutRightBox(nHalf, -1, 0, false, true, false));
    m_pBuy->SetInt(u"Text Size Scale", -kPanelLinkHeight);
    m_pDownload->SetInt(u"Text Size Scale", -kPanelLinkHeight);
}

void CPanelPlayerBarWnd::LayoutControls(VXLayoutRect& column)
{
    VXLayoutRect volume = column.CutBottom(28, 0, true);
    VXLayoutRect transport = column.CutBottom(30, 0, true);
    PlaceFromRight(transport, {GetItem(Next), GetItem(Stop), GetItem(Play), GetItem(Previous)});
    // Previous is the leftmost transport button, and the volume and position rows start at its
    // left edge. The transport row therefore has to be placed before either of them is filled.
    const int nIndent = GetItem(Previous)->GetRect().left - column.remainingArea.left;
    volume.InsetLeft(nIndent);
    const VXSize muteSize = GetItem(Mute)->GetSize();
    GetItem(Mute)->SetRect(volume.CutLeftBox(muteSize.cx, muteSize.cy, 0, false, true, false));
    const int nVolumeHeight = SkinSize(kPanelBarSkin, u"VolumeSlider").cy;
    m_rcVolumeSlider = volume.CutLeftBox(-1, nVolumeHeight < 0 ? -1 : nVolumeHeight, 0, false, true, false);
    // Ends the slider under the right edge of Next. The maximum keeps its width from going
    // negative.
    m_rcVolumeSlider.right = std::max(m_rcVolumeSlider.left, GetItem(Next)->GetRect().right);

    VXLayoutRect position = column.CutBottom(20, 0, true);
    position.InsetLeft(nIndent);
    if (m_pDecoration) {
        const VXSize size = m_pDecoration->GetSize();
        m_pDecoration->SetRect(position.CutLeftBox(size.cx, size.cy, 2, true, true, false));
    }
    // Decoration and elapsed time are cut from the two ends first, so the slider below gets the
    // width between them.
    m_apLines[ePanelElapsed]->SetRect(position.CutRightBox(35, 15, 2, true, true, false));
    m_apLines[ePanelElapsed]->SetInt(u"Text Size Scale", -15);
    const int nSliderHeight = SkinSize(kPanelBarSkin, u"PositionSlider").cy;
    // A negative height from the skin means that it sets none, and the slider then fills the
    // height of the row.
    m_rcPositionSlider = position.CenterBox(
        position.remainingArea.Width(), nSliderHeight < 0 ? position.remainingArea.Height() : nSliderHeight, 0, false);
}

int CPanelPlayerBarWnd::PaintBackground()
{
    // Without a buffer of the client's size there is nothing to draw on: it is released and 0
    // tells the caller so.
    if (!m_paintBuffer.CreateForSize(m_rcClient.Width(), m_rcClient.Height())) {
        m_paintBuffer.Release();
        return 0;
    }
    // Painted from back to front; in another order the larger backgrounds would cover the player
    // controls.
    DrawPanelSkin(m_paintBuffer.GetDC(), kMainFrameSkinWindow, u"TopBorder", m_rcClient);
    DrawPanelSkin(m_paintBuffer.GetDC(), kPanelBarSkin, u"Display", m_rcDisplayBackground);
    DrawPanelSkin(m_paintBuffer.GetDC(), kPanelBarSkin, u"PlayerControls", m_rcPlayerControls);
    return 1;
}

int CPanelPlayerBarWnd::RefreshDisplay()
{
    CMediaFile* pFile = GetNowPlayingFile(false);
    if (pFile)
        m_bNoFileYet = 0;
    // The table makes the name line enabled, but it links to nothing, so each refresh disables it.
    m_apLines[ePanelName]->SetInt(u"Enabled", 0);
    m_apLines[ePanelArtist]->SetInt(u"Enabled", IsFileLinkAvailable(pFile, u"Artist") ? 1 : 0);
    m_apLines[ePanelAlbum]->SetInt(u"Enabled", IsFileLinkAvailable(pFile, u"Album") ? 1 : 0);
    HideItem(m_pBuy);
    HideItem(m_pDownload);
    return CPlayerBarWnd::RefreshDisplay();
}

void CPanelPlayerBarWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem == m_pBuy || pItem == m_pDownload)
        return;
    // Only these two lines are links; a click on another line goes on to the base class.
    if (pItem == m_apLines[ePanelArtist] || pItem == m_apLines[ePanelAlbum]) {
        FollowFileLink(GetNowPlayingFile(false), pItem == m_apLines[ePanelArtist] ? u"Artist" : u"Album");
        return;
    }
    CSkinnedPlayerBarWnd::OnItemClicked(nIndex, pItem);
}

CWString CPanelPlayerBarWnd::GetToolTipText(VXPoint pt)
{
    // Without a file the answer is empty for the whole bar, and the base class is not asked.
    if (!GetNowPlayingFile(false))
        return CWString();
    // The elapsed time gives no tip. The first line under the point supplies the tip, even when
    // its text is empty.
    for (const EPanelLine eLine : {ePanelName, ePanelArtist, ePanelAlbum, ePanelCopyright}) {
        if (m_apLines[eLine] && m_apLines[eLine]->HitTest(pt, true))
            return m_apLines[eLine]->GetString(u"Text");
    }
    return CSkinnedPlayerBarWnd::GetToolTipText(pt);
}

void CPanelPlayerBarWnd::InvalidateDisplay()
{
    // The elapsed time lies outside m_rcDisplayText, which Layout leaves empty, so its own
    // rectangle is invalidated here. The test covers calls before the window or the item exists.
    if (m_hWnd && m_apLines[ePanelElapsed]) {
        const VXRect rc = m_apLines[ePanelElapsed]->GetRect();
        InvalidateRect(&rc, false);
    }
    CPlayerBarWnd::InvalidateDisplay();
}
