/*
 * Runs the popup window of one menu level: it sizes and places the level, paints it, and turns
 * mouse, wheel and key input into calls on the menu. ShowAt measures and stacks the items; the
 * rectangles this stores in client coordinates, before scrolling, then serve painting, hit testing
 * and tooltips, which subtract scrollOffset. Pointer and keys go to the menu's SetHot, Choose,
 * OpenSubmenu and OnKey, so the hot item is shared by the windows of a menu. CheckClose watches
 * the foreground window and ends the whole menu when it has moved elsewhere.
 */
#include "ui/framework/kit/MenuWnd.h"

#include <algorithm>
#include <unordered_map>

#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "system/ipc/FileCommand.h"
#include "system/tools/Translation.h"
#include "system/window/WindowGeometry.h"
#include "ui/framework/HandleMap.h"

namespace {

// Pixels added to a header's measured text; PaintContent draws the header's rule in the space
// after the text.
constexpr int kMenuWndHeaderExtra = 16;
constexpr int kMenuWndAnyTextExtra = 16;
constexpr int kMenuWndShortcutGap = 12;
// Height in pixels of the top zone that counts as the upper scroll strip when the pointer is
// tested.
constexpr int kMenuWndTopStripHit = 14;
constexpr int kMenuWndWheelItems = 3;
// The wheel distance Windows reports for one notch.
constexpr int kMenuWndWheelDelta = 120;
// Rows kept in view below an item found by typing, so that its followers can be read too.
constexpr int kMenuWndVisibleRowsAfterType = 4;

// Where hot tracking last saw the pointer (screen), for all menu windows.
VXPoint g_ptMenuWndLastCursor{-100000, -100000};

VXPoint MenuWndCursor()
{
    POINT pt{};
    GetCursorPos(&pt);
    return VXPoint(pt.x, pt.y);
}

// A memory DC with a font selected, for measuring. Widths are sums of the characters'
// advances, each measured once per font: a long menu measures thousands of texts, and the
// window adds room around the widest one anyway.
class CMenuWndMeasureDC {
public:
    // The old font is kept because a font must not stay selected when its DC is deleted; the
    // destructor puts it back first. The caller keeps ownership of the fonts.
    explicit CMenuWndMeasureDC(HFONT hFont) : m_hDC(CreateCompatibleDC(nullptr)), m_hFont(hFont)
    {
        m_hOld = SelectObject(m_hDC, hFont);
    }
    ~CMenuWndMeasureDC()
    {
        SelectObject(m_hDC, m_hOld);
        DeleteDC(m_hDC);
    }
    CMenuWndMeasureDC(const CMenuWndMeasureDC&) = delete;
    CMenuWndMeasureDC& operator=(const CMenuWndMeasureDC&) = delete;

    // Adds up cached advances and takes the height from LineHeight, so an empty text has no width
    // but a full line's height. A text with a surrogate is measured whole, because half a pair has
    // no width of its own.
    VXSize Measure(const CWString& str)
    {
        auto& mapWidths = m_mapWidths[m_hFont];
        int nWidth = 0;
        for (const char16_t ch : str.View()) {
            if (ch >= 0xD800 && ch <= 0xDFFF)
                return MeasureWhole(str);
            auto it = mapWidths.find(ch);
            if (it == mapWidths.end())
                it = mapWidths.emplace(ch, MeasureWhole(CWString(ch)).cx).first;
            nWidth += it->second;
        }
        return VXSize(nWidth, LineHeight());
    }
    // The DC's font and m_hFont must change together: m_hFont is the key of both caches, and a
    // mismatch would store one font's widths under another.
    void Select(HFONT hFont)
    {
        SelectObject(m_hDC, hFont);
        m_hFont = hFont;
    }

private:
    VXSize MeasureWhole(const CWString& str) const
    {
        SIZE size{};
        GetTextExtentPoint32W(m_hDC, str.GetString(), str.GetLength(), &size);
        return VXSize(size.cx, size.cy);
    }
    int LineHeight()
    {
        auto it = m_mapHeights.find(m_hFont);
        if (it == m_mapHeights.end())
            it = m_mapHeights.emplace(m_hFont, MeasureWhole(CWString(u"Wy")).cy).first;
        return it->second;
    }

    HDC m_hDC;
    HGDIOBJ m_hOld;
    HFONT m_hFont;
    std::unordered_map<HFONT, std::unordered_map<char16_t, int>> m_mapWidths;
    std::unordered_map<HFONT, int> m_mapHeights;
};

// Returns a new font that the caller must delete, or null when the font can't be read or created.
// Callers fall back to the normal font on null.
HFONT MenuWndMakeBold(HFONT hFont)
{
    LOGFONTW lf{};
    if (!GetObjectW(hFont, sizeof(lf), &lf))
        return nullptr;
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&lf);
}

// One cell of a strip of equal cells side by side, stretched over the rectangle.
void DrawMenuPicture(HDC hDC, const VXPaintImage& picture, int nCell, int nCells, const VXRect& rc)
{
    // A strip narrower than its cell count gives a cell width of 0, and nothing is drawn. With 3
    // cells in 90 pixels, cell 2 starts at 60.
    const int nCellWidth = picture.GetWidth() / std::max(nCells, 1);
    if (nCellWidth <= 0 || rc.IsRectEmpty())
        return;
    // Full constant alpha with AC_SRC_ALPHA leaves the blending to the picture's own alpha
    // channel, which AlphaBlend expects to be premultiplied.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    (void)AlphaBlend(hDC, rc.left, rc.top, rc.Width(), rc.Height(), picture.GetDC(), nCell * nCellWidth, 0, nCellWidth,
                     picture.GetHeight(), blend);
}

// Compares lowered copies, so the arguments stay as they are. With bAtStart the needle must be a
// prefix; otherwise it may stand at any place.
bool MenuWndContainsNoCase(const CWString& strText, const CWString& strNeedle, bool bAtStart)
{
    CWString strA = strText;
    CWString strB = strNeedle;
    strA.MakeLower();
    strB.MakeLower();
    const int nAt = strA.Find(strB.View());
    return bAtStart ? nAt == 0 : nAt >= 0;
}

} // namespace

VXMenuWnd::VXMenuWnd(VXMenuLevel* pLevel) : level(pLevel)
{
}

// An owner that has died is replaced by none, so the menu can still open. WS_CLIPCHILDREN keeps
// the painting of the menu off a hosted control's window.
bool VXMenuWnd::Create()
{
    HWND hOwner = level->menu ? level->menu->owner.GetHwnd() : nullptr;
    return VXWnd::Create(this, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, c_pszClassName, CWString(), WS_POPUP | WS_CLIPCHILDREN,
                         0, nullptr, true, true, VXRect(), VXWndRef::FromHwnd(::IsWindow(hOwner) ? hOwner : nullptr));
}

// Compact menus drop the margins and the check and arrow columns, which narrows the rows and moves
// their text to the edge. All scroll and button state starts afresh here.
bool VXMenuWnd::OnCreate(CREATESTRUCTW* pCreate)
{
    if (!VXSkinWnd::OnCreate(pCreate))
        return false;
    const bool bCompact = level->menu && level->menu->compact;
    outerMargin = bCompact ? 0 : 2;
    checkColumn = bCompact ? 0 : 14;
    arrowColumn = bCompact ? 0 : 12;
    verticalMargin = bCompact ? 0 : 3;
    scrollOffset = 0;
    maxScrollOffset = 0;
    scrolling = false;
    shortcutOffset = 0;
    hidden = false;
    rightPressed = false;
    leftPressed = false;
    // Taking the present pointer position as already seen keeps a menu that opens under a resting
    // mouse from making an item hot before the pointer really moves.
    g_ptMenuWndLastCursor = MenuWndCursor();
    toolTip = MakeVXWnd<VXToolTipWnd>();
    if (toolTip->Create(m_hWnd)) {
        toolTip->showDelay = c_nToolTipDelayMs;
        toolTip->autoHideTime = c_nToolTipShownMs;
        toolTip->SetSource(this);
    }
    ::SetTimer(m_hWnd, c_nTimerCheck, c_nCheckMs, nullptr);
    return true;
}

// The item's address serves as the tooltip key, and 0 means no tip. GetContent and GetAnchorRect
// only compare the key with the level's present items and never dereference it, so a key of a
// removed item just finds nothing.
uint64_t VXMenuWnd::GetKey(VXPoint ptScreen)
{
    VXMenuItem* pItem = ItemFromScreenPoint(ptScreen);
    return pItem && !pItem->tooltip.IsEmpty() ? reinterpret_cast<uint64_t>(pItem) : 0;
}

int VXMenuWnd::GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage)
{
    pImage = nullptr;
    for (const auto& spItem : level->items) {
        if (reinterpret_cast<uint64_t>(spItem.get()) == nKey && !spItem->tooltip.IsEmpty()) {
            strText = spItem->tooltip;
            return 1;
        }
    }
    return 0;
}

// When the key matches no item, the anchor is a one-pixel rectangle at the pointer.
VXRect VXMenuWnd::GetAnchorRect(uint64_t nKey, VXPoint ptScreen)
{
    for (const auto& spItem : level->items) {
        if (reinterpret_cast<uint64_t>(spItem.get()) == nKey)
            return GetItemScreenRect(spItem.get());
    }
    return VXRect(ptScreen.x, ptScreen.y, ptScreen.x + 1, ptScreen.y + 1);
}

// Lets go of hosted controls while their windows still exist: Windows destroys child windows only
// after their parent has received WM_DESTROY. The items outlive the window, so their control
// pointers must not be left behind.
void VXMenuWnd::OnDestroy()
{
    for (const auto& spItem : level->items) {
        if (!(spItem->flags & kVXMenuControlItem) || !spItem->control)
            continue;
        VXMenuControl* pControl = spItem->control;
        // Cleared before Detach and delete, so that anything these calls set off no longer finds
        // the control through the item.
        spItem->control = nullptr;
        pControl->Detach();
        // kVXMenuKeepControl marks a control that someone else owns; the others belong to the menu
        // and end here.
        if (!(spItem->flags & kVXMenuKeepControl))
            delete pControl;
        spItem->value = 0;
    }
    if (toolTip) {
        // The tooltip holds a pointer to this window as its source, so the link is cut before
        // either goes away.
        toolTip->SetSource(nullptr);
        toolTip->Destroy();
        toolTip.reset();
    }
    VXSkinWnd::OnDestroy();
}

// Splits the display text at the first tab: "&Open\tCtrl+O" gives "Open" and "Ctrl+O" while
// mnemonics are hidden, and "&Open" while they are shown. Texts with neither "&" nor a tab skip
// all of this work.
void VXMenuWnd::GetItemTexts(const VXMenuItem* pItem, CWString& strText, CWString& strShortcut) const
{
    const CWString& strDisplay = pItem->displayText;
    const std::u16string_view svDisplay = strDisplay.View();
    if (svDisplay.find_first_of(u"&\t") == std::u16string_view::npos) {
        strText = strDisplay;
        strShortcut.Empty();
        return;
    }
    const int nTab = strDisplay.Find(u'\t');
    strText = nTab < 0 ? strDisplay : strDisplay.Left(nTab);
    strShortcut = nTab < 0 ? CWString() : strDisplay.MidFrom(nTab + 1);
    // An ampersand before a space can't mark a letter, so it is doubled to count as a literal one:
    // "Cut & Paste" becomes "Cut && Paste".
    strText.Replace(u"& ", u"&& ");
    strShortcut.Replace(u"& ", u"&& ");
    if (!level->menu || !level->menu->showMnemonics) {
        strText = StripMnemonicMarkers(strText);
        strShortcut = StripMnemonicMarkers(strShortcut);
    }
}

// Drops single markers but keeps doubled ones, because the result is still drawn with prefix
// handling: "&Save && Exit" becomes "Save && Exit". A lone "&" at the end is dropped as well.
CWString VXMenuWnd::StripMnemonicMarkers(const CWString& strText)
{
    if (strText.Find(u'&') < 0)
        return strText;
    CWString strResult;
    for (int i = 0; i < strText.GetLength(); ++i) {
        if (strText[i] == u'&') {
            if (i + 1 < strText.GetLength() && strText[i + 1] == u'&') {
                strResult += u"&&";
                ++i;
            }
            continue;
        }
        strResult += strText[i];
    }
    return strResult;
}

// Finds the width the content needs, without margins and columns, and the height of a text line.
// It must run before CalcSize and LayoutItems, which read measuredWidth and lineSize, and it sets
// shortcutOffset for PaintContent.
void VXMenuWnd::MeasureItems()
{
    VXMenu* pMenu = level->menu;
    CMenuWndMeasureDC dc(pMenu->font);
    lineSize = dc.Measure(CWString(u"Wy"));
    lineSize.cy = std::max(lineSize.cy, pMenu->minItemTextHeight);
    HFONT hBold = MenuWndMakeBold(pMenu->font);
    int nWidest = 0;
    int nWidestShortcut = 0;
    bool bAnyText = false;
    bool bHeaderBefore = false;
    for (const auto& spItem : level->items) {
        if (spItem->flags & kVXMenuScrollItem)
            continue;
        if ((spItem->flags & kVXMenuControlItem) && spItem->control) {
            nWidest = std::max(nWidest, spItem->control->GetSize().cx);
            continue;
        }
        CWString strText;
        CWString strShortcut;
        GetItemTexts(spItem.get(), strText, strShortcut);
        // Markers are never measured, so the width is the same whether mnemonics are shown or not,
        // and showing them later needs only a repaint.
        if (pMenu->showMnemonics)
            strText = StripMnemonicMarkers(strText);
        // A doubled ampersand is drawn as one, so it is measured as one.
        strText.Replace(u"&&", u"&");
        if (!strText.IsEmpty())
            bAnyText = true;
        int nWidth;
        if (spItem->flags & kVXMenuHeader) {
            if (hBold)
                dc.Select(hBold);
            // Headers are measured in the bold font they are drawn with, or in the normal one when
            // no bold font could be made. The normal font is selected again for the rows that
            // follow.
            nWidth = dc.Measure(strText).cx + kMenuWndHeaderExtra;
            dc.Select(pMenu->font);
            bHeaderBefore = true;
        } else {
            nWidth = dc.Measure(strText).cx;
            // Rows anywhere after a header get the width of four more spaces.
            if (bHeaderBefore)
                nWidth += dc.Measure(CWString(u"    ")).cx;
        }
        nWidest = std::max(nWidest, nWidth);
        if (!strShortcut.IsEmpty())
            nWidestShortcut = std::max(nWidestShortcut, dc.Measure(StripMnemonicMarkers(strShortcut)).cx);
    }
    if (hBold)
        DeleteObject(hBold);
    shortcutOffset = 0;
    // Shortcuts form one column that starts after the widest text. With a widest text of 100
    // pixels and a widest shortcut of 40, the column starts at 112 and the content is 152 wide.
    if (nWidestShortcut > 0) {
        shortcutOffset = nWidest + kMenuWndShortcutGap;
        nWidest = shortcutOffset + nWidestShortcut;
    }
    // The limit is counted in widths of "W" and covers the shortcut column too; PaintContent ends
    // texts that don't fit with an ellipsis.
    if (pMenu->maxWidthChars > 0)
        nWidest = std::min(nWidest, pMenu->maxWidthChars * dc.Measure(CWString(u"W")).cx);
    if (bAnyText)
        nWidest += kMenuWndAnyTextExtra;
    measuredWidth = nWidest;
}

// Stacks the rows from top to bottom and writes each item's rectangles as if nothing were
// scrolled. With bScrolling the first row starts below the upper strip, so the layout must be
// redone when scrolling is switched on.
void VXMenuWnd::LayoutItems(bool bScrolling, int nWidth)
{
    const VXMenu* pMenu = level->menu;
    const int nInset = pMenu->itemInset;
    int y = verticalMargin + (bScrolling ? c_nStripHeight : 0);
    for (const auto& spItem : level->items) {
        // The scroll item stands for the two strips and takes no row; an empty rectangle keeps it
        // out of the stack.
        if (spItem->flags & kVXMenuScrollItem) {
            spItem->itemRect = VXRect();
            continue;
        }
        int nHeight;
        // Row heights by kind: with an inset of 2 and a line of 16, a separator is 10 high, a
        // plain row 20 and a header 30, half as much again as a plain row. A fixed itemHeight in
        // the menu replaces the plain row's height only.
        if (spItem->flags & kVXMenuSeparator)
            nHeight = 2 * nInset + 6;
        else if ((spItem->flags & kVXMenuControlItem) && spItem->control)
            nHeight = spItem->control->GetSize().cy + 2 * nInset;
        else if (spItem->flags & kVXMenuHeader)
            nHeight = (lineSize.cy + 2 * nInset) * 150 / 100;
        else
            nHeight = pMenu->itemHeight > 0 ? pMenu->itemHeight : lineSize.cy + 2 * nInset;
        // The gap goes between rows only: y is past the start as soon as one row has been placed.
        if (y > verticalMargin + (bScrolling ? c_nStripHeight : 0))
            y += pMenu->itemSpacing;
        spItem->itemRect = VXRect(0, y, nWidth, y + nHeight);
        spItem->textRect = VXRect(outerMargin + checkColumn + pMenu->textInset.left, y + pMenu->textInset.top,
                                  nWidth - outerMargin - arrowColumn - pMenu->textInset.right,
                                  y + nHeight - pMenu->textInset.bottom);
        y += nHeight;
    }
}

// Lays the items out as a side effect, so the rectangles match the last call. The height is the
// end of the last real row plus the lower margin; in scrolling mode it also holds the upper strip,
// and ShowAt then replaces it with the window's height.
VXSize VXMenuWnd::CalcSize(bool bScrolling, int nMinWidth)
{
    const VXRect& rcInset = level->menu->textInset;
    const int nWidth = std::max(
        arrowColumn + 2 * outerMargin + checkColumn + rcInset.left + rcInset.right + measuredWidth, nMinWidth);
    LayoutItems(bScrolling, nWidth);
    int nBottom = verticalMargin;
    for (const auto& spItem : level->items) {
        if (!(spItem->flags & kVXMenuScrollItem))
            nBottom = spItem->itemRect.bottom;
    }
    return VXSize(nWidth, nBottom + verticalMargin);
}

// Measures, places, shows and focuses the window. The anchor is in screen coordinates: for a root
// level the rectangle to drop from, for a submenu its parent item's rectangle. nSide is read and
// written: it turns to -1 when the window opens to the left, and is never set back here.
void VXMenuWnd::ShowAt(int& nSide, const VXRect& rcAnchorIn)
{
    VXMenu* pMenu = level->menu;
    // The scroll item of an earlier showing is always the last one; it is removed first, because
    // whether scrolling is needed is decided anew.
    if (!level->items.empty() && (level->items.back()->flags & kVXMenuScrollItem))
        level->items.pop_back();
    // An empty level would have nothing to lay out, so it gets one disabled row.
    if (level->items.empty())
        level->AddItem(-1, Translate(CWString(u"n/a")), kVXMenuDisabled);
    const bool bSubmenu = level->parentItem != nullptr;
    scrolling = false;
    scrollOffset = 0;
    maxScrollOffset = 0;
    MeasureItems();
    // A root level is at least as wide as its anchor, as a drop-down should be; a submenu takes
    // just the width it needs.
    const VXSize sizeNeeded = CalcSize(false, bSubmenu ? 0 : rcAnchorIn.Width());

    POINT ptCorner{rcAnchorIn.left, rcAnchorIn.top};
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint(ptCorner, MONITOR_DEFAULTTONEAREST), &info);
    const VXRect rcMonitor(info.rcMonitor);

    VXRect rcAnchor = rcAnchorIn;
    // Swapping the edges lets the same placement code serve submenus: the "bottom" to open below
    // is now the item's top, and the "left" to start from is its right edge. Such a submenu opens
    // beside its item, not under it.
    if (bSubmenu)
        rcAnchor = VXRect(rcAnchorIn.right, rcAnchorIn.bottom, rcAnchorIn.left, rcAnchorIn.top);

    // Vertical: below the anchor, above when there is more room there, else moved up.
    int nAllowed = rcMonitor.Height() / 2;
    // The height is at most half the monitor's, and a level's own maximum can only lower that.
    if (level->GetMaxHeight() != -1)
        nAllowed = std::min(nAllowed, level->GetMaxHeight());
    int nHeight = std::min(sizeNeeded.cy, nAllowed);
    // Moving a submenu by the vertical margin puts its first row level with the parent item, or
    // its last row when it opens upwards.
    const int nMargin = bSubmenu ? verticalMargin : 0;
    int nTop = rcAnchor.bottom - nMargin;
    const int nRoomBelow = rcMonitor.bottom - nTop;
    const int nRoomAbove = rcAnchor.top + nMargin - rcMonitor.top;
    // On a monitor 1000 high, a menu of 400 with its anchor at 780 to 800 has 200 below and 780
    // above, so it spans 380 to 780. With a tall anchor at 350 to 650 both sides have 350; the
    // upward case needs more room above, so the menu stays below and moves up by 50 to 600, over
    // the anchor's end.
    if (nHeight > nRoomBelow) {
        if (nRoomAbove > nRoomBelow && !pMenu->fixed) {
            const int nBottom = rcAnchor.top + nMargin;
            nTop = std::max(nBottom - nHeight, rcMonitor.top);
            nHeight = nBottom - nTop;
        } else if (!pMenu->fixed) {
            nTop -= nHeight - nRoomBelow;
        }
    }
    nTop = std::max(nTop, rcMonitor.top);
    // A fixed menu is neither moved up nor scrolled when it doesn't fit below; it is simply cut
    // off at the monitor's bottom.
    nHeight = std::min(nHeight, rcMonitor.bottom - nTop);

    VXSize size = sizeNeeded;
    if (!pMenu->fixed && nHeight < sizeNeeded.cy) {
        scrolling = true;
        // The rows show only between the two strips, so the range grows by both strip heights. At
        // the largest offset the content's end then lies exactly on the upper edge of the bottom
        // strip.
        maxScrollOffset = sizeNeeded.cy - nHeight + 2 * c_nStripHeight;
        scrollOffset = 0;
        // A second layout is needed because the first one placed the rows without the upper strip.
        size = CalcSize(true, bSubmenu ? 0 : rcAnchorIn.Width());
    }
    size.cy = nHeight;

    // Horizontal: right of the anchor unless it only fits on the left.
    const int nWidth = std::min(size.cx, rcMonitor.Width());
    const bool bFitsRight = rcAnchor.left + nWidth <= rcMonitor.right;
    const int nRoomRight = rcMonitor.right - rcAnchor.left;
    const int nRoomLeft = rcAnchor.right - rcMonitor.left;
    int nLeft;
    // Opens to the right when it fits there and the left side isn't preferred, or when the right
    // has at least as much room. With 200 pixels free on the right, 900 on the left and a width of
    // 300, it goes left.
    if ((nSide != -1 && bFitsRight) || nRoomRight >= nRoomLeft) {
        nLeft = rcAnchor.left;
    } else {
        nLeft = rcAnchor.right - nWidth;
        nSide = -1;
    }
    // Keeps the window on the monitor even when neither side has room, at the cost of covering the
    // anchor.
    nLeft = std::max(rcMonitor.left, std::min(nLeft, rcMonitor.right - nWidth));

    // A window without a size has no client area either, so its frame would be measured as 0. A
    // provisional size makes the difference between window and client rectangles real.
    if (GetWindowRect().GetSize() == VXSize())
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    const VXRect rcWindow = GetWindowRect();
    const VXRect rcClient = GetClientRect();
    const int nFrameX = rcWindow.Width() - rcClient.Width();
    const int nFrameY = rcWindow.Height() - rcClient.Height();

    // Added only after the layout and as the last item, where ItemFromScreenPoint and the next
    // ShowAt look for it.
    if (scrolling)
        level->AddItem(0, CWString(), kVXMenuScrollItem);

    // Painted before the menu covers it: the owner, else the running main frame.
    HWND hOwner = pMenu->owner.GetHwnd();
    if (!::IsWindow(hOwner))
        hOwner = FindMainFrameWindow();
    hOwner = hOwner ? GetAncestor(hOwner, GA_ROOT) : GetDesktopWindow();
    UpdateWindow(hOwner);

    hidden = false;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, nLeft, nTop, nWidth + nFrameX, size.cy + nFrameY, SWP_SHOWWINDOW);
    // The menu needs the foreground and the focus, both to receive keys and because CheckClose
    // takes another program's window in front as a reason to close.
    ForceForegroundWindow(m_hWnd);
    ::SetFocus(m_hWnd);
    InvalidateRect(nullptr, false);
}

// Returns whether the window was visible before. The window is only hidden, not destroyed, so
// hosted controls stay attached.
bool VXMenuWnd::Hide()
{
    const bool bWasVisible = IsVisible();
    hidden = true;
    // The keys go on to the level below, which takes the foreground before this one hides so
    // that no other window is activated in between.
    if (::GetFocus() == m_hWnd && level->parentItem && level->parentItem->level) {
        if (VXMenuWnd* pParent = level->parentItem->level->GetWindow(); pParent && pParent->IsWindow()) {
            ForceForegroundWindow(pParent->GetHwnd());
            ::SetFocus(pParent->GetHwnd());
        }
    }
    ShowWindow(SW_HIDE);
    return bWasVisible;
}

VXRect VXMenuWnd::GetItemScreenRect(const VXMenuItem* pItem) const
{
    VXRect rc = pItem->itemRect;
    rc.top -= scrollOffset;
    rc.bottom -= scrollOffset;
    return ClientToScreenRect(rc);
}

// Returns null outside the client area or between rows. The strips are tested before the rows,
// since scrolled rows may lie beneath them.
VXMenuItem* VXMenuWnd::ItemFromScreenPoint(VXPoint ptScreen)
{
    if (!IsWindow())
        return nullptr;
    POINT pt{ptScreen.x, ptScreen.y};
    ScreenToClient(m_hWnd, &pt);
    const VXRect rcClient = GetClientRect();
    if (!VXRect::PtInRect(&rcClient, pt.x, pt.y))
        return nullptr;
    if (scrolling && !level->items.empty() && (level->items.back()->flags & kVXMenuScrollItem)) {
        VXMenuItem* pScroll = level->items.back().get();
        const int nFirstHeight = level->items.front()->itemRect.Height();
        if (pt.y < kMenuWndTopStripHit) {
            // Both strips share one item, so its id carries the direction and distance of the
            // strip last hit: two row heights, negative for up. With rows of 20 it is -40 or 40.
            pScroll->id = -2 * nFirstHeight;
            return pScroll;
        }
        if (pt.y >= rcClient.bottom - c_nStripHeight) {
            pScroll->id = 2 * nFirstHeight;
            return pScroll;
        }
    }
    for (const auto& spItem : level->items) {
        if (spItem->flags & kVXMenuScrollItem)
            continue;
        VXRect rc = spItem->itemRect;
        rc.top -= scrollOffset;
        rc.bottom -= scrollOffset;
        if (VXRect::PtInRect(&rc, pt.x, pt.y))
            return spItem.get();
    }
    return nullptr;
}

// Scrolls just far enough to show the item and nRowsBelow rows after it. If the bottom strip
// starts at 280, an item of height 20 ending at 400 with 2 rows below needs 440 in view, so the
// offset becomes 160.
void VXMenuWnd::EnsureItemVisible(VXMenuItem* pItem, int nRowsBelow)
{
    if (!scrolling || !pItem || (pItem->flags & kVXMenuScrollItem))
        return;
    const int nClientHeight = GetClientRect().Height();
    const int nEnd = pItem->itemRect.bottom + nRowsBelow * pItem->itemRect.Height();
    if (nEnd - scrollOffset > nClientHeight - c_nStripHeight)
        scrollOffset = nEnd - (nClientHeight - c_nStripHeight);
    // Tested last so that the item's own top wins when the rows below don't all fit.
    if (pItem->itemRect.top - scrollOffset < c_nStripHeight)
        scrollOffset = pItem->itemRect.top - c_nStripHeight;
    scrollOffset = std::clamp(scrollOffset, 0, maxScrollOffset);
    InvalidateRect(nullptr, false);
}

void VXMenuWnd::ScrollBy(int nPixels)
{
    scrollOffset = std::clamp(scrollOffset + nPixels, 0, maxScrollOffset);
    // The rows have moved under a pointer that may be still, so hot tracking is forced to look
    // again.
    HotTrack(true);
    InvalidateRect(nullptr, false);
}

void VXMenuWnd::HotTrack(bool bForce)
{
    if (!IsWindow() || !level->menu)
        return;
    const VXPoint pt = MenuWndCursor();
    // Windows also sends mouse moves when the pointer has not moved, for example when a window
    // appears beneath it. Ignoring them keeps a hot item chosen with the keyboard.
    if (!bForce && pt == g_ptMenuWndLastCursor)
        return;
    // A button pressed elsewhere and dragged onto the menu counts as pressed here, so releasing it
    // over an item acts as a click.
    if (GetKeyState(VK_LBUTTON) < 0)
        leftPressed = true;
    g_ptMenuWndLastCursor = pt;
    VXMenuItem* pItem = ItemFromScreenPoint(pt);
    // Separators, headers, disabled and control rows make nothing hot. The scroll item isn't
    // selectable but passes through, so that the menu learns of the pointer resting on a strip.
    if (pItem && !pItem->IsSelectable() && !(pItem->flags & kVXMenuScrollItem))
        pItem = nullptr;
    level->menu->SetHot(pItem, VXMenu::EAction::None, true, 0);
}

void VXMenuWnd::ClickAt(VXPoint ptScreen)
{
    leftPressed = false;
    rightPressed = false;
    VXMenuItem* pItem = ItemFromScreenPoint(ptScreen);
    if (!pItem)
        return;
    if (pItem->flags & kVXMenuScrollItem) {
        // A click on a strip jumps instead of stepping: a row height of 20 makes id 40 and the
        // distance 4000 pixels, which ScrollBy clamps to the end of the range.
        ScrollBy(pItem->id * 100);
        return;
    }
    if (pItem->IsSelectable())
        level->menu->SetHot(pItem, VXMenu::EAction::Open, false, 0);
}

void VXMenuWnd::OnMouseMove(VXPoint pt)
{
    VXSkinWnd::OnMouseMove(pt);
    HotTrack(false);
    if (toolTip && IsWindow())
        toolTip->Track();
}

void VXMenuWnd::OnLButtonDown(VXPoint)
{
    leftPressed = true;
}

void VXMenuWnd::OnRButtonDown(VXPoint)
{
    rightPressed = true;
}

void VXMenuWnd::OnLButtonUp(VXPoint pt)
{
    // A release without a press seen here is ignored, such as the end of the click that opened the
    // menu.
    if (leftPressed)
        ClickAt(VXPoint(ClientToScreenRect(VXRect(pt.x, pt.y, pt.x, pt.y)).left,
                        ClientToScreenRect(VXRect(pt.x, pt.y, pt.x, pt.y)).top));
}

void VXMenuWnd::OnRButtonUp(VXPoint pt)
{
    // The press state and the screen point are taken first, because the window may be gone after
    // the default processing and could no longer convert the point.
    const bool bPressed = rightPressed;
    const VXRect rcScreen = ClientToScreenRect(VXRect(pt.x, pt.y, pt.x, pt.y));
    // The default processing may ask for a context menu; the window may close meanwhile.
    CKeepAlive keepAlive(this);
    DefaultProcessing();
    if (bPressed && IsWindow())
        ClickAt(VXPoint(rcScreen.left, rcScreen.top));
}

// A single click on an item with a submenu goes to SetHot with the Open action; only a choosable
// one can itself be the result, and a double click is the way to choose it.
void VXMenuWnd::OnLButtonDblClk(VXPoint pt)
{
    const VXRect rcScreen = ClientToScreenRect(VXRect(pt.x, pt.y, pt.x, pt.y));
    VXMenuItem* pItem = ItemFromScreenPoint(VXPoint(rcScreen.left, rcScreen.top));
    if (pItem && pItem->submenu && (pItem->flags & kVXMenuChoosable))
        level->menu->Choose(pItem);
}

void VXMenuWnd::OnMouseWheel(UINT nDelta, VXPoint)
{
    // The wheel delta is a signed 16-bit value that arrives unsigned, so it is narrowed before
    // use.
    const int nSigned = static_cast<short>(static_cast<unsigned short>(nDelta));
    // Turning the wheel towards the user gives a negative delta and scrolls down: -120 becomes 1
    // notch, or three heights of the first row. Deltas below a full notch divide to 0. Without
    // scrolling the range is 0, so the offset stays put.
    const int nNotches = -nSigned / kMenuWndWheelDelta;
    const int nLine = level->items.empty() ? 0 : level->items.front()->itemRect.Height();
    scrollOffset = std::clamp(scrollOffset + kMenuWndWheelItems * nLine * nNotches, 0, maxScrollOffset);
    HotTrack(true);
    InvalidateRect(nullptr, false);
    DefaultProcessing();
}

// Navigation keys go to the menu, which knows the hot item across all levels. Other keys are tried
// as letters or digits, and what matches nothing gets the default processing.
void VXMenuWnd::OnKeyDown(UINT nKey, UINT, UINT)
{
    switch (nKey) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        level->menu->OnKey(nKey);
        return;
    default:
        break;
    }
    if (!OnCharKey(nKey))
        DefaultProcessing();
}

// Finds an item by key and returns whether one matched. With mnemonics shown, the key must follow
// an "&" in the display text; otherwise the keys typed so far must begin the text, and a pause
// longer than c_nTypeAheadMs starts a new search.
bool VXMenuWnd::OnCharKey(UINT nKey)
{
    // The virtual key codes of digits and letters equal their ASCII characters, which allows the
    // cast below.
    const bool bPrintable = (nKey >= '0' && nKey <= '9') || (nKey >= 'A' && nKey <= 'Z');
    VXMenu* pMenu = level->menu;
    if (!bPrintable || !pMenu)
        return false;
    const char16_t ch = static_cast<char16_t>(nKey);
    CWString strSearch;
    if (pMenu->showMnemonics) {
        strSearch = CWString(u"&") + ch;
    } else {
        const ULONGLONG nNow = GetTickCount64();
        if (nNow - lastTypeTick > c_nTypeAheadMs)
            typedText.Empty();
        lastTypeTick = nNow;
        typedText += ch;
        strSearch = typedText;
    }
    const int nCount = level->GetCount();
    const int nHot = pMenu->GetHot() ? level->IndexOf(pMenu->GetHot()) : -1;
    std::vector<VXMenuItem*> apMatches;
    for (int n = 1; n <= nCount; ++n) {
        // The search starts after the hot item and wraps, with the hot item itself last: of 5
        // items with 3 hot, the order is 4, 0, 1, 2, 3. With no hot item in this level it starts
        // at 0. Pressing a shared mnemonic again thus moves on to the next match.
        VXMenuItem* pItem = level->GetItem((std::max(nHot, -1) + n) % nCount);
        if (!pItem || !pItem->IsSelectable())
            continue;
        const bool bMatch = pMenu->showMnemonics
                                ? MenuWndContainsNoCase(pItem->displayText, strSearch, false)
                                : MenuWndContainsNoCase(StripMnemonicMarkers(pItem->displayText), strSearch, true);
        if (bMatch)
            apMatches.push_back(pItem);
    }
    if (apMatches.empty())
        return false;
    VXMenuItem* pFirst = apMatches.front();
    if (pFirst->submenu) {
        pMenu->SetHot(pFirst, VXMenu::EAction::None, false, kMenuWndVisibleRowsAfterType);
        pMenu->OpenSubmenu(pFirst, true);
    } else {
        pMenu->SetHot(pFirst, VXMenu::EAction::None, false, kMenuWndVisibleRowsAfterType);
        // Only a mnemonic that belongs to a single item chooses it at once. If several share it,
        // or the text was typed ahead, the item just becomes hot.
        if (pMenu->showMnemonics && apMatches.size() == 1)
            pMenu->Choose(pFirst);
    }
    return true;
}

void VXMenuWnd::OnKillFocus(const VXWndRef& refReceiving)
{
    VXSkinWnd::OnKillFocus(refReceiving);
    CheckClose();
}

// Losing activation is checked at once rather than at the next tick of the check timer, which
// covers changes that bring no message here.
void VXMenuWnd::OnActivate(UINT nState, const VXWndRef& refOther, bool bMinimized)
{
    VXSkinWnd::OnActivate(nState, refOther, bMinimized);
    if (nState == WA_INACTIVE)
        CheckClose();
}

void VXMenuWnd::OnTimer(UINT_PTR nId)
{
    if (nId == c_nTimerCheck) {
        if (IsVisible())
            CheckClose();
        return;
    }
    VXSkinWnd::OnTimer(nId);
}

// Decides by the foreground window whether the menu should end. The check timer is stopped first
// and set again only when the menu stays open, so a check never runs on top of another tick.
void VXMenuWnd::CheckClose()
{
    if (!IsWindow() || !level || !level->menu)
        return;
    ::KillTimer(m_hWnd, c_nTimerCheck);
    VXMenu* pMenu = level->menu;
    if (pMenu->done)
        return;
    bool bClose = false;
    // A menu told to stay open, or one whose hosted control is busy, skips the tests and just
    // waits for the next check.
    if (!pMenu->keepOpen && !pMenu->AnyControlBusy()) {
        HWND hForeground = GetForegroundWindow();
        WCHAR szClass[64] = {};
        HWND hOwner = pMenu->owner.GetHwnd();
        const bool bOwnerInGrace = pMenu->ownerGraceMs >= 0 &&
                                   pMenu->GetElapsed() < static_cast<ULONGLONG>(pMenu->ownerGraceMs) && hOwner &&
                                   (hForeground == hOwner || IsChild(hOwner, hForeground));
        if (!hForeground) {
            bClose = true;
        } else if (bOwnerInGrace) {
            // A click on the owner within its grace period activates it without closing.
            bClose = false;
        } else if (GetClassNameW(hForeground, szClass, 64) && CWString(szClass) == CWString(u"Vantrel ToolTip Class")) {
            bClose = false;
        } else {
            // Walks up the parents, so that a control hosted in a menu window counts as that menu.
            HWND hMenuWnd = hForeground;
            while (hMenuWnd && !(GetClassNameW(hMenuWnd, szClass, 64) && CWString(szClass) == CWString(c_pszClassName)))
                hMenuWnd = ::GetParent(hMenuWnd);
            auto* pOther = hMenuWnd ? dynamic_cast<VXMenuWnd*>(KitObjectFromHandle(hMenuWnd)) : nullptr;
            if (!pOther || !pOther->level || !pOther->level->menu)
                bClose = true;
            else if (pOther->level->menu != pMenu && pOther->level->menu->depth < pMenu->depth)
                bClose = true;
        }
    }
    if (!bClose) {
        ::SetTimer(m_hWnd, c_nTimerCheck, c_nCheckMs, nullptr);
        return;
    }
    if (pMenu->keepOpen || !pMenu->clicksClose)
        return;
    pMenu->KillMenuTimers();
    if (!pMenu->done) {
        // Set before the windows go: closing them moves focus and activation, which calls
        // CheckClose again, and that call must return at the done test. This window is among those
        // destroyed, so nothing may follow CloseLevels.
        pMenu->done = true;
        pMenu->CloseLevels();
    }
}

// The first Alt press shows the mnemonics in all windows of the menu and goes no further; it also
// switches OnCharKey from type-ahead to mnemonics. Later presses take the normal way.
LRESULT VXMenuWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_SYSKEYDOWN && wParam == VK_MENU && level->menu && !level->menu->showMnemonics) {
        level->menu->showMnemonics = true;
        level->menu->InvalidateWindows();
        return 0;
    }
    return VXSkinWnd::WindowProc(nMessage, wParam, lParam);
}

// Draws a short falling and a longer rising stroke around the box's centre, each twice and one
// pixel apart to make it two pixels thick. The box only gives the centre; the mark's size is
// fixed.
void VXMenuWnd::DrawCheckMark(VXDrawContext& dc, const VXRect& rcBox, COLORREF cr)
{
    const int cx = (rcBox.left + 2 + rcBox.right) / 2;
    const int cy = (rcBox.top + rcBox.bottom) / 2;
    dc.DrawLine(cx - 4, cy, cx - 1, cy + 3, cr);
    dc.DrawLine(cx - 4, cy + 1, cx - 1, cy + 4, cr);
    dc.DrawLine(cx - 1, cy + 2, cx + 3, cy - 2, cr);
    dc.DrawLine(cx - 1, cy + 1, cx + 3, cy - 3, cr);
}

// Paints from the stored rectangles in this order: background and frame, rows clipped to the band
// between the strips, then the scroll arrows. Returns false when the level has no menu.
bool VXMenuWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    VXMenu* pMenu = level->menu;
    if (!pMenu)
        return false;
    if (const VXPaintImage* pBack = pMenu->GetBackBitmap()) {
        // The picture is blended by its alpha, so the area needs a known colour beneath it first.
        dc.FillRect(rcClient, 0);
        DrawMenuPicture(dc.GetDC(), *pBack, 0, 1, rcClient);
    } else {
        dc.FillRect(rcClient, pMenu->backColor);
        dc.DrawLine(rcClient.left, rcClient.top, rcClient.right - 1, rcClient.top, pMenu->borderColor);
        dc.DrawLine(rcClient.left, rcClient.top, rcClient.left, rcClient.bottom - 1, pMenu->borderColor);
        dc.DrawLine(rcClient.right - 1, rcClient.top, rcClient.right - 1, rcClient.bottom - 1, pMenu->borderColor);
        dc.DrawLine(rcClient.left, rcClient.bottom - 1, rcClient.right - 1, rcClient.bottom - 1, pMenu->borderColor);
    }

    HDC hDC = dc.GetDC();
    const VXRect rcBand = scrolling ? VXRect(rcClient.left, rcClient.top + c_nStripHeight, rcClient.right,
                                             rcClient.bottom - c_nStripHeight)
                                    : rcClient;
    // Saves the unclipped state; the matching RestoreDC lifts the clip again, without which the
    // arrows in the strips could not be drawn.
    dc.SaveDC();
    if (scrolling)
        IntersectClipRect(hDC, rcBand.left, rcBand.top, rcBand.right, rcBand.bottom);
    HFONT hBold = MenuWndMakeBold(pMenu->font);
    HGDIOBJ hOldFont = SelectObject(hDC, pMenu->font);
    SetBkMode(hDC, TRANSPARENT);
    // An item counts as hot when it is the hot item or one of its parents, so the whole path stays
    // highlighted in every open level.
    auto isOnHotChain = [pMenu](const VXMenuItem* pItem) {
        for (const VXMenuItem* p = pMenu->GetHot(); p; p = p->parentItem) {
            if (p == pItem)
                return true;
        }
        return false;
    };
    for (const auto& spItem : level->items) {
        const VXMenuItem* pItem = spItem.get();
        if (pItem->flags & kVXMenuScrollItem)
            continue;
        VXRect rc = pItem->itemRect;
        rc.top -= scrollOffset;
        rc.bottom -= scrollOffset;
        VXRect rcText = pItem->textRect;
        rcText.top -= scrollOffset;
        rcText.bottom -= scrollOffset;
        // Rows scrolled wholly out of the band are skipped.
        if (rc.bottom < rcBand.top || rc.top > rcBand.bottom)
            continue;
        const int nMiddle = (rc.top + rc.bottom) / 2;
        if (pItem->flags & kVXMenuSeparator) {
            if (pMenu->drawSeparators)
                dc.DrawLine(rc.left + 4, nMiddle, rc.right - 4, nMiddle, pMenu->separatorColor);
            continue;
        }
        if ((pItem->flags & kVXMenuControlItem) && pItem->control) {
            // A hosted control is placed on every paint, which makes it follow scrolling. Its
            // rectangle is cut to the band because the DC's clip doesn't hold back a separate
            // window.
            VXRect rcControl(rc.left, std::max(rc.top, rcBand.top), rc.right, std::min(rc.bottom, rcBand.bottom));
            pItem->control->Position(this, rcControl);
            continue;
        }
        CWString strText;
        CWString strShortcut;
        GetItemTexts(pItem, strText, strShortcut);
        RECT rcDraw = rcText.ToRECT();
        if (pItem->flags & kVXMenuHeader) {
            SelectObject(hDC, hBold ? hBold : pMenu->font);
            SetTextColor(hDC, pMenu->textColor);
            DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcDraw, DT_SINGLELINE | DT_VCENTER);
            SIZE size{};
            GetTextExtentPoint32W(hDC, strText.GetString(), strText.GetLength(), &size);
            // The header's rule starts 8 pixels after the text, so the text is measured while the
            // bold font is still selected.
            dc.DrawLine(rcText.left + size.cx + 8, nMiddle, rc.right - 4, nMiddle, pMenu->separatorColor);
            SelectObject(hDC, pMenu->font);
            continue;
        }
        const bool bHighlighted = pItem->IsSelectable() && isOnHotChain(pItem);
        // A missing item picture falls back to the plain look, where only a highlighted row gets a
        // fill.
        const VXPaintImage* pItemPicture = pMenu->skinned ? pMenu->GetItemBitmap(bHighlighted) : nullptr;
        if (pItemPicture)
            DrawMenuPicture(hDC, *pItemPicture, bHighlighted ? pMenu->GetHighlightCell() : 0, pMenu->GetItemCellCount(),
                            rc);
        else if (bHighlighted) {
            // The fill leaves out the part of the inset above 2 pixels at top and bottom: an inset
            // of 2 fills the full height, one of 4 leaves 2 pixels free on each side.
            const int nInsetY = std::max(pMenu->itemInset - 2, 0);
            dc.FillRect(VXRect(rc.left + 3, rc.top + nInsetY, rc.right - 3, rc.bottom - nInsetY),
                        pMenu->highlightColor);
        }
        COLORREF crText = pMenu->textColor;
        if (pItem->flags & kVXMenuDisabled)
            crText = pMenu->disabledTextColor;
        else if (bHighlighted)
            crText = pMenu->highlightTextColor;
        SetTextColor(hDC, crText);
        if (pMenu->checksAsText && (pItem->flags & kVXMenuChecked))
            strText = CWString(u"[X] ") + strText;
        // Prefixes are always read: a doubled "&" is the one ampersand the text holds, and the
        // letters' markers are left only while they are shown.
        DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcDraw, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        if (!strShortcut.IsEmpty()) {
            RECT rcShortcut = rcDraw;
            // All shortcuts start at the column MeasureItems worked out, whatever the length of
            // their own text.
            rcShortcut.left = rcText.left + shortcutOffset;
            DrawTextW(hDC, strShortcut.GetString(), strShortcut.GetLength(), &rcShortcut, DT_SINGLELINE | DT_VCENTER);
        }
        const COLORREF crMark = bHighlighted ? pMenu->highlightTextColor : pMenu->textColor;
        if (pItem->submenu && pMenu->drawArrows) {
            const int x = rc.right - outerMargin - arrowColumn / 2 - 2;
            // Four vertical lines with half heights 4, 3, 2 and 1 make a solid triangle pointing
            // right.
            for (int i = 0; i < 4; ++i) {
                const int nHalf = 4 - i;
                dc.DrawLine(x + i, nMiddle - nHalf, x + i, nMiddle + nHalf, crMark);
            }
        }
        if ((pItem->flags & kVXMenuChecked) && !pMenu->checksAsText) {
            // With a check column of 14 the box is 8 wide; around a middle of 50 it runs from 46
            // to 54.
            const int nBox = checkColumn - 6;
            const VXRect rcBox(rc.left + 4, nMiddle - nBox / 2, rc.left + 4 + nBox, nMiddle - nBox / 2 + nBox);
            DrawCheckMark(dc, rcBox, crMark);
        }
    }
    // The bold font can be deleted only once it is no longer selected, so the old font goes back
    // first.
    SelectObject(hDC, hOldFont);
    if (hBold)
        DeleteObject(hBold);
    dc.RestoreDC();
    if (scrolling && pMenu->drawScrollArrows) {
        const int cx = rcClient.Width() / 2;
        // Each pass draws a wider line further from the window's edge, which makes an upward
        // triangle at the top and its mirror image at the bottom. Both show while scrolling is on,
        // even at an end of the range.
        for (int i = 0; i < 4; ++i) {
            const int nHalf = i;
            dc.DrawLine(cx - nHalf, rcClient.top + 5 + i, cx + nHalf + 1, rcClient.top + 5 + i, pMenu->textColor);
            dc.DrawLine(cx - nHalf, rcClient.bottom - 6 - i, cx + nHalf + 1, rcClient.bottom - 6 - i, pMenu->textColor);
        }
    }
    return true;
}
