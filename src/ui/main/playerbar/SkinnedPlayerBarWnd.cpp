/*
 * Lays out the player bar from the skin's sizes and offsets, adds the title, status, rating and
 * display-view items, and routes the clicks on them; the base class drives the zone.
 * CreateDisplayItems makes the items, Layout places them, and UpdateDisplayItems then sets their
 * texts and moves status and rating by the measured text widths, so each step relies on the one
 * before. The search box and menu bar are not owned windows: this class moves, shows and hides
 * them inside its layout. The UI mode is read anew from the UI core where it is needed, not
 * cached.
 */
#include "ui/main/playerbar/SkinnedPlayerBarWnd.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IToolsImage.h"
#include "system/modules/IToolsSkinning.h"
#include "system/settings/Preferences.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/SkinRatingItem.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/framework/TextScroller.h"
#include "ui/main/frame/FrameSkinMetrics.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/playerbar/DisplayVisualizationThread.h"

namespace {

constexpr const char16_t* kSkinnedBarSkin = u"PlayerBar";
constexpr const char16_t* kSkinnedDisplaySection = u"PlayerBar::Display";
constexpr const char16_t* kSkinnedRatingField = u"Rating";
constexpr unsigned kSkinnedCentreFlags = 0x1005;
constexpr unsigned kSkinnedLeftFlags = 0x1004;
constexpr int kSkinnedAnalyserWidth = 80;
constexpr int kSkinnedAnalyserInset = 4;
// What the text row gives up at each end: the 80 of an analyser and 5 of space beside it.
constexpr int kSkinnedAnalyserSpace = 85;
constexpr int kSkinnedRatingGap = 5;
constexpr int kSkinnedCaptionMargin = 2;
// The menu bar keeps this much more than the caption buttons' width free at the right.
constexpr int kSkinnedCaptionGap = 15;
// The UI mode request that leaves the display view.
constexpr int kSkinnedApplyUIModeCommand = 22009;
constexpr intptr_t kSkinnedLeaveDisplayView = -2;
// The engine's information about its displays: whether it has several, the shown one's name,
// and the step to another.
constexpr int kEngineInfoHasDisplays = 29;
constexpr int kEngineInfoDisplayName = 24;
constexpr int kEngineInfoStepDisplay = 25;
// The zone display's messages: its state into an int, and being shown on its own.
constexpr UINT kSkinnedDisplayStateQuery = WM_USER + 5;
constexpr UINT kSkinnedDisplayAlone = WM_USER + 6;
// A menu bar taller than this interface font's line gets a font of this height.
constexpr int kSkinnedMenuBarFontHeight = 16;
constexpr int kSkinnedMenuBarBox = 256;

// Gives kUIModeUnset while there is no UI core, so callers need no null check.
int SkinnedBarUIMode()
{
    const CHVUICore* pUICore = GetUICore();
    return pUICore ? pUICore->GetMode() : kUIModeUnset;
}

// A negative skin height stands for the whole remaining height.
int SkinnedHeightOr(int nHeight, int nRemaining)
{
    // Zero stays zero. The -1 that SkinSize gives for a missing item also becomes the whole
    // remaining height.
    return nHeight < 0 ? nRemaining : nHeight;
}

} // namespace

// A missing item gives -1 by -1, which callers must handle: SkinnedHeightOr does so for heights,
// and the caption buttons skip sizes that are not positive.
VXSize CSkinnedPlayerBarWnd::SkinSize(const char16_t* pszWindow, const char16_t* pszItem)
{
    const CVXSkinItem* pItem = GetFrameSkinItem(pszWindow, pszItem);
    if (!pItem)
        return VXSize(-1, -1);
    const SIZE size = pItem->GetSize();
    return VXSize(size.cx, size.cy);
}

int CSkinnedPlayerBarWnd::SkinInt(const char16_t* pszSection, const char16_t* pszKey, int nDefault)
{
    return GetFrameSkinInt(pszSection, pszKey, nDefault);
}

// Passes the one skin colour as both the normal and the highlight colour, unlike the display name
// link, which has two.
CSkinTextItem* CSkinnedPlayerBarWnd::AddSkinText(CSkinTextItem*& rpSlot, bool bEnabled, const CWString& strText,
                                                 unsigned nFlags, const char16_t* pszColour, const char16_t* pszSize,
                                                 int nSizeDefault, const char16_t* pszWeight, int nWeightDefault)
{
    // Without a skin colour the -1 becomes 0xFFFFFFFF, which is CLR_INVALID and not a drawable
    // colour.
    const auto crText = COLORREF(SkinInt(kSkinnedDisplaySection, pszColour, -1));
    return AddTextItem(rpSlot, bEnabled, strText, false, nFlags, crText, crText,
                       SkinInt(kSkinnedDisplaySection, pszSize, nSizeDefault),
                       SkinInt(kSkinnedDisplaySection, pszWeight, nWeightDefault), true);
}

// Reads colours, sizes and weights from the skin on each call, so calling it again from
// SetDisplayFont applies a changed skin. Title and status start without text; UpdateDisplayItems
// fills them in.
void CSkinnedPlayerBarWnd::CreateDisplayItems()
{
    AddSkinText(m_pTitle, false, CWString(), kSkinnedCentreFlags, u"TitleTextColor", u"TitleSize", 120, u"TitleWeight",
                175);
    AddSkinText(m_pStatus, false, CWString(), kSkinnedLeftFlags, u"StatusTextColor", u"StatusSize", 100,
                u"StatusWeight", 175);
    const auto crLink = COLORREF(SkinInt(u"Toolbars::TopBar", u"TextColor", -1));
    const auto crLinkHighlight = COLORREF(SkinInt(u"Toolbars::TopBar", u"HilightTextColor", -1));
    AddTextItem(m_pDisplayName, true, CWString(), true, kSkinnedLeftFlags, crLink, crLinkHighlight, 100, 100, true);
    m_pDisplayName->SetInt(u"Text Underline", 0);
    AddImageItem(m_pPreviousDisplay, CWString(), kSkinnedBarSkin, u"PreviousDisplayButton");
    AddImageItem(m_pNextDisplay, CWString(), kSkinnedBarSkin, u"NextDisplayButton");
    // A skin without its own picture for leaving the display view gets the general frame button
    // with a translated caption.
    if (GetFrameSkinItem(kSkinnedBarSkin, u"CloseDisplayView"))
        AddImageItem(m_pCloseDisplay, CWString(), kSkinnedBarSkin, u"CloseDisplayView");
    else
        AddImageItem(m_pCloseDisplay, Translate(u"Close Display"), u"Frame", u"Button");
    m_pTitle->SetInt(u"Text Scroll Enabled", 1);
    m_pStatus->SetInt(u"Text Scroll Enabled", 1);
    // The rating item is made directly and not through a slot helper, so one from an earlier call
    // has to be taken out here before the pointer is overwritten.
    if (m_pRating)
        RemoveItemChild(m_pRating);
    m_pRating = new CSkinRatingItem(m_hWnd, kSkinnedRatingField);
    AddChild(VXWndRef::FromItem(m_pRating));
}

int CSkinnedPlayerBarWnd::SetDisplayFont(HFONT hFont, bool bRepaint)
{
    // The scroller works on the title and status items, so it gets this tick before
    // CreateDisplayItems makes new ones.
    if (m_spTextScroller)
        m_spTextScroller->Tick(true);
    CreateDisplayItems();
    // The menu bar is reloaded only when the call does not ask for a repaint; the search box
    // likewise takes the font only then, and only when there is one.
    if (IsHostingMenuBar())
        SetMenuBarFont(!bRepaint);
    if (!bRepaint && hFont && IsHostingSearchBox())
        ::SendMessageW(m_pSearchBox->GetHwnd(), WM_SETFONT, WPARAM(hFont), 1);
    if (CDisplayVisualizationThread* pThread = GetVisualizationThread())
        pThread->SetColor();
    return CPlayerBarWnd::SetDisplayFont(hFont, bRepaint);
}

// Chooses the menu bar's font by the height of an interface text line. A line of 20 exceeds 16, so
// the menu bar gets the default GUI font at height 16; a line of exactly 16 or less drops that
// font. Without a font helper the line counts as 0. Requires a hosted menu bar, which the callers
// check.
void CSkinnedPlayerBarWnd::SetMenuBarFont(bool bReload)
{
    CFontHelper* pFonts = GetFontHelper();
    const int nLineHeight = pFonts ? pFonts->MeasureText(u"", nullptr, 0, kSkinnedMenuBarBox).cy : 0;
    if (nLineHeight > kSkinnedMenuBarFontHeight) {
        LOGFONTW logFont{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
        // A positive lfHeight asks for the height of the character cell; a negative one would ask
        // for the character height without internal leading.
        logFont.lfHeight = kSkinnedMenuBarFontHeight;
        // WM_SETFONT does not pass ownership, so the member has to keep this font alive while the
        // menu bar uses it.
        m_menuBarFont.CreateFontIndirect(logFont);
    } else {
        m_menuBarFont.Release();
    }
    ::SendMessageW(m_pMenuBar->GetHwnd(), WM_SETFONT, WPARAM(m_menuBarFont.GetFont()), 0);
    if (bReload)
        m_pMenuBar->Reload();
}

void CSkinnedPlayerBarWnd::HostMenuBar(VXToolbarWnd* pMenuBar)
{
    // The base stores the pointer first, because the hosting test and SetMenuBarFont both read it.
    CPlayerBarWnd::HostMenuBar(pMenuBar);
    if (IsHostingMenuBar())
        SetMenuBarFont(false);
}

int CSkinnedPlayerBarWnd::OnNotification(int nCode, intptr_t nParam)
{
    // Reloading before the base handles the notice means that a layout run after this measures the
    // reloaded menu bar.
    if (nCode == HVC_UI_MODE_CHANGED && IsHostingMenuBar())
        m_pMenuBar->Reload();
    return CPlayerBarWnd::OnNotification(nCode, nParam);
}

// Outside the display view the base decides about the focus. In the display view the zone's
// display window is asked for its state: any state but 1 leaves the focus to the base, state 1
// sends the window kSkinnedDisplayAlone instead, and with no window nothing happens.
void CSkinnedPlayerBarWnd::TakeFocus(VXPoint pt, bool bKeepForTransport)
{
    if (NormalizeUIMode(SkinnedBarUIMode()) != 2) {
        CPlayerBarWnd::TakeFocus(pt, bKeepForTransport);
        return;
    }
    CPlayerZone* pZone = GetZone();
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    const HWND hDisplay = pEngine ? pEngine->GetWindow(0) : nullptr;
    // The first value starts at 0, so a window that does not answer the query counts as not being
    // in state 1. The message must be sent and not posted, since it carries a pointer to this
    // local array.
    int32_t aState[2] = {0, 1};
    if (hDisplay)
        ::SendMessageW(hDisplay, kSkinnedDisplayStateQuery, reinterpret_cast<WPARAM>(aState), 0);
    if (hDisplay && aState[0] != 1) {
        CPlayerBarWnd::TakeFocus(pt, bKeepForTransport);
        return;
    }
    if (hDisplay)
        ::SendMessageW(hDisplay, kSkinnedDisplayAlone, 0, 0);
}

int CSkinnedPlayerBarWnd::GetShowRatings()
{
    // Ratings are on by default, and any stored value other than 0 reads as 1.
    return g_PreferencesKey.ReadInt(kShowRatingsSetting, 1) != 0 ? 1 : 0;
}

void CSkinnedPlayerBarWnd::SetShowRatings(bool bOn)
{
    // Stored before the layout is recalculated, so that code run by it already reads the new
    // value.
    g_PreferencesKey.WriteInt(kShowRatingsSetting, bOn ? 1 : 0);
    RecalcLayout(false);
}

// Places the buttons from right to left, each against the one before. With a client width of 1000
// and buttons 30 wide, close takes 968 to 998, maximize 938 to 968 and minimize 908 to 938.
void CSkinnedPlayerBarWnd::LayoutCaptionButtons(const VXRect& rcClient, bool bMinimize)
{
    // The skins give their caption buttons no placement: they stand in the top right corner.
    int nLeft = rcClient.right - kSkinnedCaptionMargin;
    for (const EItem eItem : {Close, Maximize, Minimize}) {
        CSkinButtonItem* pItem = GetItem(eItem);
        if (eItem == Minimize && !bMinimize)
            continue;
        const VXSize size = pItem->GetSize();
        // A button the skin gives no size is passed over without moving nLeft, so the next one
        // takes its place and no gap appears.
        if (size.cx <= 0 || size.cy <= 0)
            continue;
        // Layout hides the maximize button in the slim view, so each layout has to make the placed
        // buttons visible again.
        pItem->SetInt(u"Visible", 1);
        pItem->SetRect(VXRect(nLeft - size.cx, rcClient.top + kSkinnedCaptionMargin, nLeft,
                              rcClient.top + kSkinnedCaptionMargin + size.cy));
        nLeft -= size.cx;
    }
}

// The first argument of ProcessFileLink tells the two uses apart: 1 here to ask whether the link
// works, 0 in FollowFileLink to follow it.
bool CSkinnedPlayerBarWnd::IsFileLinkAvailable(CMediaFile* pFile, const char16_t* pszField)
{
    CHVToolsCore* pTools = GetToolsCore();
    return pFile && pTools && pTools->ProcessFileLink(1, pFile, pszField) != 0;
}

void CSkinnedPlayerBarWnd::FollowFileLink(CMediaFile* pFile, const CWString& strField)
{
    if (CHVToolsCore* pTools = GetToolsCore(); pFile && pTools)
        pTools->ProcessFileLink(0, pFile, strField);
}

// Does nothing unless this bar hosts the search box, so a box placed elsewhere is not moved.
// SWP_NOACTIVATE keeps a layout from activating the window.
void CSkinnedPlayerBarWnd::PlaceSearchBox(const VXRect& rc, bool bShow)
{
    if (!IsHostingSearchBox())
        return;
    if (!bShow) {
        m_pSearchBox->SetWindowPosRect(VXWndRef(), VXRect(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        return;
    }
    m_pSearchBox->SetWindowPosRect(VXWndRef(), rc, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Adds parts as the width grows: caption buttons at any width, the transport buttons, search
// column and display each above its own limit. All rectangles are emptied first, so a part left
// out at this width does not keep its old place for painting and hit tests.
void CSkinnedPlayerBarWnd::Layout()
{
    ResetAllItems();
    m_rcPositionSlider = m_rcVolumeSlider = m_rcDisplayBackground = m_rcDisplayText = VXRect();
    m_rcLeftAnalyser = m_rcRightAnalyser = VXRect();
    VXLayoutRect area;
    area.Init(m_rcClient);
    const int nMode = SkinnedBarUIMode();
    const int nLeftBorder = GetLeftBorderWidth();
    const int nRightBorder = GetRightBorderWidth();
    const bool bFullScreen = GetTopBorderItemName() == u"FullscreenPlayer";
    const int nWidth = m_rcClient.Width();
    const bool bWide = nWidth > kSkinnedBarTransportWidth;
    const bool bRoom = nWidth > kSkinnedBarDisplayWidth;
    const bool bSearchColumn = bWide && nWidth > kSkinnedBarSearchWidth && nMode != kUIModeSlimView && !bFullScreen;

    // The maximize button shows what a click does: maximize, or restore the maximized frame.
    const HWND hFrame = GetCommandFrameWindow();
    // The name picks the skin picture, so it is set before LayoutCaptionButtons reads the button's
    // size. Without a frame window the frame counts as not maximized.
    GetItem(Maximize)->SetString(u"Tessark Item Name", CanMaximizeInMode(nMode, hFrame && ::IsZoomed(hFrame))
                                                           ? u"MaximizeButton"
                                                           : u"RestoreButton");
    LayoutCaptionButtons(m_rcClient, nMode != kUIModeDivanta && nMode != kUIModeDisplayFullScreen);
    if (nMode == kUIModeSlimView) {
        // The slim view cannot be maximized: minimize stands in the maximize button's place.
        GetItem(Minimize)->SetRect(GetItem(Maximize)->GetRect());
        // The hidden button keeps its rectangle, which now equals that of minimize, so
        // GetCaptionExtent still gives the right extent and the place further left is free for the
        // menu bar.
        GetItem(Maximize)->SetInt(u"Visible", 0);
    }
    const int nDisplayHeight = SkinSize(kSkinnedBarSkin, u"Display").cy;
    int nCaptionLeft = 0;
    int nCaptionHeight = 0;
    GetCaptionExtent(nCaptionLeft, nCaptionHeight);
    if (bFullScreen && IsHostingMenuBar())
        m_pMenuBar->SetWindowPosRect(VXWndRef(), VXRect(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // LayoutMenuBar needs the left edge of the caption buttons, so it runs after GetCaptionExtent.
    // The taller of the two sets the top of what follows.
    nCaptionHeight = std::max(nCaptionHeight, bFullScreen ? 0 : LayoutMenuBar(nCaptionLeft));
    // Keeps the controls 3 below the caption row, but gives up that space when the display would
    // not fit with 4 left under it. With a caption height of 30 and a display of 60, a client
    // bottom of 100 gives min(33, 36) = 33, and one of 90 gives min(33, 26) = 26.
    area.InsetTop(bFullScreen ? 4 : std::max(0, std::min(nCaptionHeight + 3, m_rcClient.bottom - nDisplayHeight - 4)));

    if (bWide) {
        VXLayoutRect transport;
        transport.Init(nLeftBorder + 5, area.remainingArea.top, area.remainingArea.right, area.remainingArea.bottom);
        transport.InsetTop(SkinInt(kSkinnedBarSkin, u"PlayerControlsOffsetY", 0));
        // Also moves the left edge of area past the next button and takes off the right border, so
        // it has to run before the search column and the display are cut from area.
        LayoutTransportControls(transport, area, kSkinnedBarSearchGap, nRightBorder, 5);
    }
    if (bSearchColumn) {
        VXLayoutRect column = area.CutRight(kSkinnedBarSearchColumn, kSkinnedBarSearchGap, true);
        // The column is laid out even without a hosted search box, because in the display view it
        // holds the display controls.
        LayoutSearchAndDisplayControls(column, IsHostingSearchBox() ? m_pSearchBox : nullptr);
    } else {
        PlaceSearchBox(VXRect(), false);
    }
    if (bFullScreen)
        area.InsetRight(64);
    // Below this width the display, analyser and position slider rectangles stay empty, as set at
    // the top.
    if (!bRoom)
        return;

    m_rcDisplayBackground = area.CutTopBox(SkinnedHeightOr(nDisplayHeight, area.remainingArea.Height()), -1, 0, false,
                                           true, false);
    VXLayoutRect display;
    display.Init(m_rcDisplayBackground);
    display.InsetTop(4);
    display.InsetLeft(20);
    display.InsetRight(20);
    VXLayoutRect text = display.CutTop(kSkinnedBarTextRow, 0, true);
    display.InsetTop(SkinInt(kSkinnedBarSkin, u"PositionControlsOffsetY", 0));
    VXRect& rcText = text.remainingArea;
    // Analysers stand at both ends of the text row only when it is wide enough. A row from 0 to
    // 400 that passes the limit gets them at 0 to 80 and 320 to 400, which leaves 85 to 315 for
    // the text.
    if (GetShowVisualizations() && rcText.Width() > kSkinnedBarAnalyserRowWidth) {
        m_rcRightAnalyser = VXRect(rcText.right - kSkinnedAnalyserWidth, rcText.top + kSkinnedAnalyserInset,
                                   rcText.right, rcText.bottom - kSkinnedAnalyserInset);
        m_rcLeftAnalyser = VXRect(rcText.left, rcText.top + kSkinnedAnalyserInset, rcText.left + kSkinnedAnalyserWidth,
                                  rcText.bottom - kSkinnedAnalyserInset);
        rcText.left += kSkinnedAnalyserSpace;
        rcText.right -= kSkinnedAnalyserSpace;
    }
    // Taken after the analysers are cut off, since UpdateDisplayItems centres the status and
    // rating in this rectangle.
    m_rcDisplayText = rcText;
    const int nSliderHeight = SkinnedHeightOr(SkinSize(kSkinnedBarSkin, u"PositionSlider").cy,
                                              display.remainingArea.Height());
    m_rcPositionSlider = display.CutTopBox(nSliderHeight, -1, 0, false, true, false);

    const int nTitleHeight = int(float(rcText.Height()) * 0.6F);
    m_pTitle->SetRect(VXRect(rcText.left, rcText.top, rcText.right, rcText.top + nTitleHeight));
    // The status starts 3 above the title's bottom edge, so the two rectangles overlap. In a row
    // 50 high the title covers 0 to 30 and the status 27 to 50.
    m_pStatus->SetRect(VXRect(rcText.left, rcText.top + nTitleHeight - 3, rcText.right, rcText.bottom));
    // Has to follow both SetRect calls, because the scale comes from each item's new height.
    for (CSkinTextItem* pItem : {m_pTitle, m_pStatus})
        pItem->SetInt(u"Text Size Scale", -pItem->GetRect().Height());

    if (!bFullScreen) {
        VXLayoutRect slider;
        slider.Init(m_rcPositionSlider);
        // Cuts the mode buttons from the right end of a copy of the slider's rectangle, so Sonwerk
        // ends up rightmost and Continuous leftmost.
        for (const EItem eItem : {Sonwerk, Shuffle, Continuous}) {
            const VXSize size = GetItem(eItem)->GetSize();
            GetItem(eItem)->SetRect(slider.CutRightBox(size.cx, size.cy, 0, true, true, true));
        }
        // The slider ends 5 before the leftmost button; the maximum keeps its width from going
        // negative.
        m_rcPositionSlider.right = std::max(m_rcPositionSlider.left, GetItem(Continuous)->GetRect().left - 5);
    }
}

void CSkinnedPlayerBarWnd::OnRButtonUp(VXPoint pt)
{
    // A right click on the bar at the height of the menu bar opens the menu bar's context menu,
    // whatever its horizontal position. The comparison is in screen coordinates because
    // GetWindowRect gives those. The pressed state is read before the base handles the release.
    if (IsPressed() && IsHostingMenuBar()) {
        RECT rcMenu{};
        ::GetWindowRect(m_pMenuBar->GetHwnd(), &rcMenu);
        POINT ptScreen{pt.x, pt.y};
        ::ClientToScreen(m_hWnd, &ptScreen);
        if (ptScreen.y >= rcMenu.top && ptScreen.y < rcMenu.bottom)
            m_pMenuBar->ShowContextMenu(VXPoint(ptScreen.x, ptScreen.y));
    }
    CPlayerBarWnd::OnRButtonUp(pt);
}

// Gives the left edge of the caption buttons and how far they reach below the client top. Buttons
// with an empty rectangle do not count; with none placed the result is the client's right edge and
// 0.
void CSkinnedPlayerBarWnd::GetCaptionExtent(int& nLeft, int& nHeight) const
{
    nLeft = m_rcClient.right;
    nHeight = 0;
    for (const EItem eItem : {Minimize, Maximize, Close}) {
        const VXRect& rc = GetItem(eItem)->GetRect();
        if (rc.IsRectEmpty())
            continue;
        nHeight = std::max(nHeight, rc.bottom - m_rcClient.top);
        nLeft = std::min(nLeft, rc.left);
    }
}

// Sizes the menu bar to its ideal width or to the room left of the caption buttons, and returns
// its bottom edge below the client top. With a width of 1000, caption buttons from 908, borders of
// 5 and no skin offset, the room is 1000 - (92 + 15) - 5 - 5 = 883.
int CSkinnedPlayerBarWnd::LayoutMenuBar(int nCaptionLeft)
{
    if (!IsHostingMenuBar())
        return 0;
    const VXSize ideal = m_pMenuBar->GetIdealSize();
    const int nLeftBorder = GetLeftBorderWidth();
    const int nCaptionWidth = m_rcClient.right - nCaptionLeft + kSkinnedCaptionGap;
    const int nRoom = m_rcClient.Width() - SkinInt(u"Toolbars::TopBar", u"OffsetX", 0) - nCaptionWidth -
                      GetRightBorderWidth() - nLeftBorder;
    const int nWidth = std::max(0, std::min(ideal.cx, nRoom));
    // The skin may place the menu bar; without a place it starts after the left border.
    const CVXSkinning* pSkinning = GetSkinning(false);
    // A skin position of exactly 0, 0 cannot be told from a missing one and counts as missing.
    const RECT rcSkin = pSkinning ? pSkinning->GetRect(u"Toolbars", u"TopBar", RECT{}) : RECT{};
    const POINT ptAt = rcSkin.left == 0 && rcSkin.top == 0 ? POINT{nLeftBorder, 0} : POINT{rcSkin.left, rcSkin.top};
    const VXRect rc(m_rcClient.left + ptAt.x, m_rcClient.top + ptAt.y, m_rcClient.left + ptAt.x + nWidth,
                    m_rcClient.top + ptAt.y + std::max(ideal.cy, 0));
    m_pMenuBar->SetWindowPosRect(VXWndRef(), rc, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return std::max(ideal.cy, 0) + ptAt.y;
}

// Lets a child toolbar show the bar's background behind it. The paint buffer has the client size,
// so the toolbar's screen rectangle, moved to client coordinates, is the part to copy to the
// origin of its context.
int CSkinnedPlayerBarWnd::DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen)
{
    // Paints the buffer on demand when a toolbar draws before the bar has; 0 tells the caller that
    // nothing was drawn.
    if (!m_paintBuffer.TestImageFlag() && !PaintBackground())
        return 0;
    POINT ptTopLeft{rcScreen.left, rcScreen.top};
    ::ScreenToClient(m_hWnd, &ptTopLeft);
    const VXRect rcSource(ptTopLeft.x, ptTopLeft.y, ptTopLeft.x + rcScreen.Width(), ptTopLeft.y + rcScreen.Height());
    m_paintBuffer.GetImage()->CopyRectTo(dc.GetDC(), rcSource, 0, 0);
    return 1;
}

// Puts the transport buttons in one row, with mute and the volume slider in the space below it. It
// then narrows mainArea to what remains to the right of the next button.
void CSkinnedPlayerBarWnd::LayoutTransportControls(VXLayoutRect& area, VXLayoutRect& mainArea, int nGapAfter,
                                                   int nRightBorder, int nRightGap)
{
    const int nRowHeight = SkinnedHeightOr(SkinSize(kSkinnedBarSkin, u"PlayButton").cy, area.remainingArea.Height());
    VXLayoutRect row = area.CutTop(nRowHeight, 0, true);
    // The stop button needs both a picture in the skin and the setting, which is on by default.
    const bool bStop = GetItem(Stop)->GetSize().cx > 0 && g_PreferencesKey.ReadInt(u"General - Show Stop Button", 1);
    for (const EItem eItem : {Previous, Play, Stop, Next}) {
        if (eItem == Stop && !bStop)
            continue;
        const VXSize size = GetItem(eItem)->GetSize();
        GetItem(eItem)->SetRect(row.CutLeftBox(size.cx, size.cy, 0, true, true, false));
    }
    const int nNextRight = GetItem(Next)->GetRect().right;
    const VXSize muteSize = GetItem(Mute)->GetSize();
    GetItem(Mute)->SetRect(area.CutLeftBox(muteSize.cx, muteSize.cy, 0, false, true, false));
    const int nVolumeHeight = SkinnedHeightOr(SkinSize(kSkinnedBarSkin, u"VolumeSlider").cy,
                                              area.remainingArea.Height());
    // The slider runs from the mute button to the right edge of the next button, in line with the
    // row above. If mute reaches further than that, the width becomes 0 and not negative.
    m_rcVolumeSlider = VXRect(area.remainingArea.left, area.remainingArea.top,
                              std::max(area.remainingArea.left, nNextRight), area.remainingArea.top + nVolumeHeight);
    mainArea.remainingArea.left = std::max(mainArea.remainingArea.left, nNextRight + nGapAfter);
    mainArea.InsetRight(nRightBorder + nRightGap);
}

void CSkinnedPlayerBarWnd::LayoutSearchAndDisplayControls(VXLayoutRect& column, VXWnd* pSearchBox)
{
    const int nHeight = pSearchBox ? pSearchBox->GetIdealSize().cy : 0;
    const int nOffsetY = SkinInt(u"PlayerBar::Search", u"OffsetY", -1);
    // The skin offset is the middle of the search box, not its top: an offset of 40 and a height
    // of 28 put the top at 26. An offset of 0 or a missing one leaves the column's top alone.
    if (nOffsetY > 0)
        column.remainingArea.top = nOffsetY - nHeight / 2;
    // In the display view the display controls take the place of the search box, so the box is
    // hidden first.
    if (NormalizeUIMode(SkinnedBarUIMode()) == 2) {
        PlaceSearchBox(VXRect(), false);
        LayoutDisplayViewControls(column, nHeight);
        return;
    }
    if (!pSearchBox)
        return;
    PlaceSearchBox(column.CutTopBox(nHeight, -1, 6, false, true, false), true);
}

// The close button takes the search box's place and height. The row below holds previous and next,
// 4 apart, and the display's name gets the rest of it.
void CSkinnedPlayerBarWnd::LayoutDisplayViewControls(VXLayoutRect& column, int nHeight)
{
    m_pCloseDisplay->SetRect(column.CutTopBox(nHeight, -1, 6, false, true, false));
    VXLayoutRect row = column.CutTop(std::max(m_pDisplayName->GetSize().cy, 0), 0, true);
    for (CSkinButtonItem* pItem : {m_pPreviousDisplay, m_pNextDisplay}) {
        const VXSize size = pItem->GetSize();
        VXRect rc = row.CutLeftBox(size.cx, size.cy, pItem == m_pPreviousDisplay ? 4 : 0, false, true, false);
        rc.right += 1;
        rc.bottom += 1;
        pItem->SetRect(rc);
    }
    m_pDisplayName->SetRect(row.remainingArea);
}

void CSkinnedPlayerBarWnd::UpdateDisplayViewItems()
{
    CPlayerZone* pZone = GetZone();
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    // The engine answers in text, so the number is parsed; without an engine the items are hidden
    // too.
    const bool bDisplays = pEngine && TextToInt64(pEngine->GetInfo(kEngineInfoHasDisplays)) > 0;
    for (VXSkinItem* pItem : std::initializer_list<VXSkinItem*>{m_pDisplayName, m_pPreviousDisplay, m_pNextDisplay})
        pItem->SetInt(u"Visible", bDisplays ? 1 : 0);
    if (!bDisplays)
        return;
    // The display view names the shown display; elsewhere the link names the UI mode.
    const int nBase = NormalizeUIMode(SkinnedBarUIMode());
    // Mode 2 is tested first, so the product text serves only modes 0, 1 and 3. The engine cannot
    // be null here, because bDisplays is set only with one.
    m_pDisplayName->SetString(u"Text", nBase == 2                 ? pEngine->GetInfo(kEngineInfoDisplayName)
                                       : nBase >= 0 && nBase <= 3 ? GetProductText(nBase, true)
                                                                  : Translate(u"Unknown UI Mode"));
}

// The step goes to the engine as text: 1 for the next display, -1 for the previous one.
void CSkinnedPlayerBarWnd::StepDisplay(int nStep)
{
    CPlayerZone* pZone = GetZone();
    if (VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(true) : nullptr)
        pEngine->SetInfo(kEngineInfoStepDisplay, CWString::FormatNew(u"%d", nStep));
}

// Sets the texts first, since the size of the status item depends on its text, then centres the
// status alone or together with the rating.
int CSkinnedPlayerBarWnd::UpdateDisplayItems(VXDrawContext& /*dc*/, const VXRect& /*rc*/)
{
    CWString strTitle;
    CWString strStatus;
    int bShown = 0;
    GetDisplayTexts(strTitle, strStatus, bShown);
    if (strTitle.IsEmpty())
        strTitle = GetProductDisplayName();
    m_pTitle->SetString(u"Text", strTitle);
    m_pStatus->SetString(u"Text", strStatus);
    const VXSize statusSize = m_pStatus->GetSize();
    const VXSize ratingSize = m_pRating->GetSize();
    const int cx = (m_rcDisplayText.left + m_rcDisplayText.right) / 2;
    VXRect rcStatus = m_pStatus->GetRect();
    const int nTogether = ratingSize.cx + statusSize.cx + kSkinnedRatingGap;
    // A file is taken only when the playing templates were used, so no rating appears beside the
    // stopped texts.
    CMediaFile* pFile = bShown ? GetNowPlayingFile(false) : nullptr;
    if (IsRatingShown() && ratingSize.cx > 0 && m_rcDisplayText.Width() >= nTogether && pFile) {
        m_pRating->SetInt(u"Visible", 1);
        // Centres status and rating as one block. In a display from 100 to 500, a status 200 wide
        // and a rating 80 wide make 285 with the gap, so the status covers 158 to 358 and the
        // rating 363 to 443.
        const int x = cx - nTogether / 2;
        rcStatus.left = x;
        rcStatus.right = x + statusSize.cx;
        const int nRatingLeft = rcStatus.right + kSkinnedRatingGap;
        m_pRating->SetRect(
            VXRect(nRatingLeft, rcStatus.top, nRatingLeft + ratingSize.cx, rcStatus.top + ratingSize.cy));
        m_pRating->SetString(u"Text", CWString::FormatNew(u"%d", pFile->GetInt(kSkinnedRatingField)));
    } else {
        m_pRating->SetInt(u"Visible", 0);
        // The left edge is set so that the text looks centred, while the rectangle runs on to the
        // display's right edge. In a display from 100 to 500, a status 200 wide starts at 200, and
        // one 600 wide is limited to 400 and starts at 100.
        rcStatus.left = cx - std::min(statusSize.cx, m_rcDisplayText.Width()) / 2;
        rcStatus.right = m_rcDisplayText.right;
    }
    m_pStatus->SetRect(rcStatus);
    UpdateDisplayViewItems();
    return 1;
}

void CSkinnedPlayerBarWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // The null test matters: a null pItem would otherwise match an item that has not been created
    // yet.
    if (pItem && pItem == m_pRating) {
        HVDB* pDatabase = GetHVDB();
        CMediaFile* pFile = GetNowPlayingFile(false);
        if (!pDatabase || !pFile)
            return;
        CMediaInfoArray files(pDatabase);
        files.InsertAt(0, pFile->GetKey());
        // The click arrives without a position, so the cursor is read again; ApplyClick takes the
        // point in client coordinates.
        POINT pt{};
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        m_pRating->ApplyClick(files, VXPoint(pt.x, pt.y));
        InvalidateDisplay();
        return;
    }
    if (pItem && (pItem == m_pPreviousDisplay || pItem == m_pNextDisplay)) {
        StepDisplay(pItem == m_pNextDisplay ? 1 : -1);
        return;
    }
    if (pItem && pItem == m_pDisplayName) {
        const bool bDisplayView = NormalizeUIMode(SkinnedBarUIMode()) == 2;
        ShowSectionMenu(MakeDisplayNameSection(GetZoneIndex(), bDisplayView), m_pDisplayName->GetRect());
        return;
    }
    if (pItem && pItem == m_pCloseDisplay) {
        // Posted and not sent, so this click handler returns before the UI mode changes.
        PostBarCommand(kSkinnedApplyUIModeCommand, kSkinnedLeaveDisplayView);
        return;
    }
    CPlayerBarWnd::OnItemClicked(nIndex, pItem);
}

CWString CSkinnedPlayerBarWnd::GetToolTipText(VXPoint pt)
{
    // The rating shows no tooltip, even though it stands inside the display.
    if (m_pRating && m_pRating->HitTest(pt, true))
        return CWString();
    return CPlayerBarWnd::GetToolTipText(pt);
}

int CSkinnedPlayerBarWnd::IsDisplayTextItem(VXSkinItem* pItem)
{
    return pItem && (pItem == m_pTitle || pItem == m_pStatus) ? 1 : 0;
}

// A point on the rating does not count as the display, so that clicking it is left to the rating.
// The analysers are tested separately because Layout takes their space out of the text rectangle.
bool CSkinnedPlayerBarWnd::IsPointOnDisplay(int x, int y)
{
    const VXPoint pt(x, y);
    if (m_pRating && m_pRating->HitTest(pt, true))
        return false;
    return CPlayerBarWnd::IsPointOnDisplay(x, y) || VXRect::PtInRect(&m_rcLeftAnalyser, x, y) ||
           VXRect::PtInRect(&m_rcRightAnalyser, x, y);
}
