/*
 * Draws a toolbar window and turns mouse and keyboard input into menus and commands. Changes only
 * mark the layout as dirty; painting, hit tests and size queries run the layout first, which gives
 * entries their rectangles and adds a chevron when the bar is too narrow. Presses on menu entries
 * post a message that leads to ActivateItem, while command clicks call it directly on release. A
 * timer polls command states and sleeps when nothing has changed. Commands themselves are left to
 * the virtual operations at the end, which ask the host or give a neutral answer.
 */
#include "ui/framework/kit/ToolbarWnd.h"

#include <algorithm>

#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/tools/SmallIcons.h"
#include "system/tools/Translation.h"
#include "system/window/SleepingTimer.h"
#include "system/window/WindowRelations.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/MenuResult.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/framework/ToolTipWnd.h"

// Holds each toolbar object from its constructor to its destructor, with or without a window. The
// pointers own nothing; Customize picks the visible bars from here.
std::vector<VXToolbarWnd*> g_Toolbars;

namespace {

constexpr int kItemMargin = 12;
constexpr int kCompactMargin = 2;
constexpr int kButtonLabelPadding = 8;
constexpr int kIconGap = 4;
constexpr int kMenuArrowWidth = 13;
constexpr int kChevronGlyphWidth = 8;
constexpr int kUnavailableIconAlpha = 55;
constexpr int kTintStrength = 160;
constexpr int kCommandTooltipDelayMs = 50;
constexpr int kCustomizeTooltipDelayMs = 2000;
// These are the numbers of the system cursors IDC_ARROW and IDC_HAND, one of which GetCursorId
// returns.
constexpr int kCursorArrow = 32512;
constexpr int kCursorHand = 32649;
constexpr char16_t kTopBarSection[] = u"Toolbars::TopBar";
constexpr char16_t kBottomBarSection[] = u"Toolbars::BottomBar";

int SkinInt(const char16_t* pszSection, const char16_t* pszKey, int nDefault)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetInt(pszSection, pszKey, nDefault) : nDefault;
}

// A skin colour; without one the system colour, so a bar without a skin stays readable.
COLORREF SkinColor(const char16_t* pszSection, const char16_t* pszKey, int nSystemColor)
{
    // A colour made of red, green and blue has a zero high byte, so -1 cannot be mistaken for one
    // and can mean "not set".
    const int nColor = SkinInt(pszSection, pszKey, -1);
    return nColor == -1 ? GetSysColor(nSystemColor) : static_cast<COLORREF>(nColor);
}

// A single "&" marks the mnemonic and is not drawn; "&&" draws one "&".
CWString WithoutMnemonics(const CWString& strLabel)
{
    CWString strText;
    const std::u16string_view sv = strLabel.View();
    for (size_t i = 0; i < sv.size(); ++i) {
        // The index moves on only after an "&", to the character behind it: "&File" gives "File"
        // and "A&&B" gives "A&B". A lone "&" at the end is dropped, and the length test stops the
        // read past the end.
        if (sv[i] == u'&' && ++i == sv.size())
            break;
        strText += sv[i];
    }
    return strText;
}

// A scratch DC holding the font, for measuring outside a paint.
class CMeasureDC {
public:
    explicit CMeasureDC(HFONT hFont) : m_hDC(CreateCompatibleDC(nullptr))
    {
        if (m_hDC)
            m_hOld = SelectObject(m_hDC, hFont ? static_cast<HGDIOBJ>(hFont) : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~CMeasureDC()
    {
        if (m_hDC) {
            // The old font goes back before the DC is deleted, so the caller's font is no longer
            // selected anywhere and its owner can delete it.
            SelectObject(m_hDC, m_hOld);
            DeleteDC(m_hDC);
        }
    }
    CMeasureDC(const CMeasureDC&) = delete;
    CMeasureDC& operator=(const CMeasureDC&) = delete;

    // Without a DC the size stays 0 by 0; labels then take up no more than their margins.
    VXSize Measure(const CWString& strText) const
    {
        SIZE size{};
        if (m_hDC)
            GetTextExtentPoint32W(m_hDC, strText.GetString(), strText.GetLength(), &size);
        return VXSize(size.cx, size.cy);
    }

private:
    HDC m_hDC;
    HGDIOBJ m_hOld = nullptr;
};

} // namespace

// Gathered once per paint, so that every entry is drawn from the same colours and the same mouse
// state.
struct VXToolbarWnd::SPaintColors {
    COLORREF crText = 0;
    COLORREF crHighlight = 0;
    COLORREF crSelected = 0;
    bool bPressInProgress = false;
};

// The list only stores the pointer at this point. It first calls back into the toolbar in Load,
// when the object is complete.
VXToolbarWnd::VXToolbarWnd(int nKind) : m_nKind(nKind), m_items(this)
{
    g_Toolbars.push_back(this);
}

VXToolbarWnd::~VXToolbarWnd()
{
    std::erase(g_Toolbars, this);
}

// Returns 1 only when a new window was made. A 0 means either that creation failed or that an
// existing window merely moved to another parent, keeping its entries and tooltip. The host is set
// first because Reload may already ask it.
int VXToolbarWnd::Create(VXToolbarHost* pHost, const VXWndRef& refParent)
{
    m_pHost = pHost;
    m_nTextMode = ReadToolbarTextMode(m_nKind);
    if (IsWindow()) {
        SetParent(refParent);
        return 0;
    }
    if (!VXWnd::Create(this, 0, c_pszClassName, CWString(), WS_CHILD | WS_VISIBLE, 0, nullptr, true, true, VXRect(),
                       refParent))
        return 0;
    m_spToolTip = MakeVXWnd<VXToolTipWnd>();
    m_spToolTip->Create(m_hWnd);
    Reload();
    return 1;
}

void VXToolbarWnd::Reload()
{
    LoadIconImage();
    m_bTinted = false;
    m_nTextMode = ReadToolbarTextMode(m_nKind);
    m_items.Load(m_nKind);
    InvalidateLayout();
    // Must follow the load, as it looks for command entries in the list.
    UpdateRefreshTimer();
}

void VXToolbarWnd::UpdateRefreshTimer()
{
    // The refresh asks the command buttons alone: a bar without one (the menu bar) has nothing
    // to refresh every second. Buttons added later start it at the next paint.
    const bool bCommands = std::any_of(m_items.begin(), m_items.end(),
                                       [](const VXToolbarItem& item) { return item.m_nType == ItemCommand; });
    // Acts only when the need for a timer changes. It runs at every paint, and calling SetTimer
    // again with the same id would restart the interval each time.
    if (!m_hWnd || bCommands == m_bRefreshTimer)
        return;
    m_bRefreshTimer = bCommands;
    if (bCommands) {
        SetTimer(m_hWnd, c_nRefreshTimer, c_nRefreshMs, nullptr);
    } else {
        (void)ForgetSleepingTimer(m_hWnd, c_nRefreshTimer);
        KillTimer(m_hWnd, c_nRefreshTimer);
    }
}

void VXToolbarWnd::LoadIconImage()
{
    std::unique_ptr<CVXImage> spStrip = CreateVXImage();
    if (spStrip && !GetSmallIconHelper().CopyIconStrip(*spStrip))
        spStrip.reset();
    m_spIconStrip = std::move(spStrip);
    // Everything is reset before the first early return. A missing m_spIconBits then tells Layout
    // and DrawIcon to do without icons, and an old strip cannot be mixed with a new size.
    m_spIconBits.reset();
    m_spTintedBits.reset();
    m_bTinted = false;
    m_nIconSize = 0;
    if (!m_spIconStrip || !m_spIconStrip->IsValid())
        return;
    const int cx = m_spIconStrip->GetWidth();
    const int cy = m_spIconStrip->GetHeight();
    auto spBits = std::make_unique<VXPaintImage>();
    if (!spBits->SetSize(cx, cy))
        return;
    // GDI may batch its drawing; flushing finishes it before the pixel memory is touched directly.
    GdiFlush();
    m_spIconStrip->ReadPixels(spBits->GetBits(), cx, true);
    m_spIconBits = std::move(spBits);
    // Icons are square and lie side by side, so the strip's height is the size of one icon. With a
    // height of 16, icon 3 starts at x = 48.
    m_nIconSize = cy;
}

void VXToolbarWnd::InvalidateLayout()
{
    m_bLayoutDirty = true;
    if (IsWindow())
        InvalidateRect(nullptr, true);
}

// ---- Layout

int VXToolbarWnd::MeasureLabel(const CWString& strLabel) const
{
    return CMeasureDC(GetFont()).Measure(WithoutMnemonics(strLabel)).cx;
}

// Needs m_nIconRoom, which Layout sets beforehand. In text mode 1 a command with a 40 pixel label
// and 16 pixel icons takes 40 + 8 + 16 + 4 = 68, and a menu button 13 more for its arrow. The
// chevron measures 0 because PlaceOverflow gives it its own rectangle.
int VXToolbarWnd::MeasureItem(const VXToolbarItem& item) const
{
    const bool bCompact = (item.m_dwFlags & kToolbarItemCompact) != 0;
    const int nMargin = bCompact ? kCompactMargin : kItemMargin;
    switch (item.m_nType) {
    case ItemMenu:
    case ItemText:
        return MeasureLabel(item.m_strLabel) + nMargin;
    case ItemSeparator:
        return nMargin;
    case ItemCommand:
    case ItemMenuButton: {
        int nWidth = 0;
        if (m_nTextMode == 1)
            nWidth = MeasureLabel(item.m_strLabel) + (bCompact ? kCompactMargin : kButtonLabelPadding);
        if (m_nIconRoom > 0)
            nWidth += m_nIconRoom + kIconGap;
        if (item.m_nType == ItemMenuButton)
            nWidth += kMenuArrowWidth;
        return nWidth;
    }
    default:
        return 0;
    }
}

void VXToolbarWnd::Layout()
{
    if (!m_bLayoutDirty)
        return;
    // Cleared before the work starts, so that a virtual call made from here which asks for the
    // layout again returns at once instead of recursing.
    m_bLayoutDirty = false;
    VXRect rcClient = IsWindow() ? GetClientRect() : VXRect();
    // The lowest pixel row stays outside the entries' rectangles, so a hit test finds nothing
    // there.
    rcClient.bottom -= 1;
    m_nHeight = GetIdealHeight();
    // The strip holds every icon the program knows: a bar makes room for icons only when one of
    // its own items has one.
    const bool bItemIcons =
        m_nIconSize > 0 && std::any_of(m_items.begin(), m_items.end(), [&](const VXToolbarItem& item) {
            return item.m_nIcon >= 0 && m_spIconBits && (item.m_nIcon + 1) * m_nIconSize <= m_spIconBits->GetWidth();
        });
    m_nIconRoom = bItemIcons ? m_nIconSize : 0;
    if (bItemIcons)
        m_nHeight = std::max(m_nHeight, m_nIconSize + 8);
    // Chevrons from the previous layout go first, or every layout of a narrow bar would add
    // another. The entries behind them move down by one index.
    m_items.RemoveOverflowItems();
    int x = 0;
    m_nTotalWidth = 0;
    for (VXToolbarItem& item : m_items) {
        const int nWidth = MeasureItem(item);
        item.m_rect = VXRect(x, 0, x + nWidth, rcClient.bottom);
        x += nWidth;
        m_nTotalWidth += nWidth;
    }
    // The total still covers the entries about to be hidden and leaves out the chevron, so
    // GetIdealSize reports the width at which everything fits. A client width of 0 places no
    // chevron.
    if (rcClient.Width() > 0 && rcClient.Width() < m_nTotalWidth)
        PlaceOverflow(rcClient);
}

void VXToolbarWnd::PlaceOverflow(const VXRect& rcClient)
{
    int nAt = 0;
    // Entries stay while they leave room for the chevron. If the chevron were 10 wide and the
    // client 120, entries ending at 50 and 100 would stay (60 and 110 are below 120), one ending
    // at 150 would not, and the chevron would go in at index 2.
    while (nAt < m_items.GetCount() && m_items[nAt].m_rect.right + c_nChevronWidth < rcClient.right)
        ++nAt;
    VXToolbarItem chevron(ItemOverflow, -1, CWString(), -1, CWString(), CWString(), 0);
    chevron.m_rect = VXRect(rcClient.right - c_nChevronWidth, rcClient.top, rcClient.right, rcClient.bottom);
    m_items.InsertAt(nAt, chevron);
    // An empty rectangle is how an entry is hidden: IsShown turns false, painting skips it and no
    // point can hit it. It remains in the list for the chevron's menu.
    for (int i = nAt + 1; i < m_items.GetCount(); ++i)
        m_items[i].m_rect = VXRect();
}

VXSize VXToolbarWnd::GetIdealSize()
{
    Layout();
    return VXSize(m_nTotalWidth, m_nHeight);
}

int VXToolbarWnd::HitTest(VXPoint pt)
{
    // Input is taken before the repaint that lays a changed bar out: the entries are found where
    // they will show, or a pointer that comes to rest meanwhile never finds its entry.
    Layout();
    for (int i = 0; i < m_items.GetCount(); ++i) {
        if (VXRect::PtInRect(&m_items[i].m_rect, pt.x, pt.y))
            return i;
    }
    return -1;
}

// Returns indexes into m_items, not copies, so they hold only until a layout moves the chevron.
// Separators are included and entries flagged against the menu are left out; without a chevron the
// result is empty.
std::vector<int> VXToolbarWnd::GetOverflowMenuEntries() const
{
    std::vector<int> anEntries;
    bool bAfterChevron = false;
    for (int i = 0; i < m_items.GetCount(); ++i) {
        const VXToolbarItem& item = m_items[i];
        if (item.m_nType == ItemOverflow)
            bAfterChevron = true;
        else if (bAfterChevron && !(item.m_dwFlags & kToolbarItemNoOverflowMenu))
            anEntries.push_back(i);
    }
    return anEntries;
}

// ---- Painting

bool VXToolbarWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    // Entries are drawn at their rectangles, so these must be current first. The state refresh
    // further down asks for no repaint, because this very paint shows whatever it finds.
    Layout();
    SPaintColors colors;
    GetTextColors(colors.crText, colors.crHighlight, colors.crSelected);
    DrawBarBackground(dc, GetWindowRect());
    (void)RefreshItemStates(false, false);
    // GetKeyState is negative while the button is down. A press counts only with the pointer
    // inside the bar.
    colors.bPressInProgress = GetKeyState(VK_LBUTTON) < 0 && VXRect::PtInRect(&rcClient, ptCursor.x, ptCursor.y);
    for (int i = 0; i < m_items.GetCount(); ++i) {
        if (m_items[i].IsShown())
            PaintItem(dc, i, colors);
    }
    return true;
}

HFONT VXToolbarWnd::GetItemFont(const VXToolbarItem& item, int nIndex)
{
    const HFONT hFont = GetFont();
    if (!(item.m_dwFlags & kToolbarItemLink) || nIndex != m_nHighlighted)
        return hFont;
    // The derived font is kept between paints and rebuilt only when the bar's font handle changes.
    // If it cannot be made, the plain font is used.
    if (!m_linkFont.Get() || m_hLinkFontBase != hFont) {
        m_linkFont.CreateDerivedFont(hFont ? hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), -1, 1);
        m_hLinkFontBase = hFont;
    }
    return m_linkFont.GetFont() ? m_linkFont.GetFont() : hFont;
}

void VXToolbarWnd::PaintItem(VXDrawContext& dc, int nIndex, const SPaintColors& colors)
{
    const VXToolbarItem& item = m_items[nIndex];
    const bool bMenuOpen = m_nOpenMenu >= 0;
    // While a menu is open, only the entry it belongs to stands out, wherever the highlight is.
    const bool bHot = nIndex == m_nHighlighted && !bMenuOpen;
    const COLORREF crMenuEntry = nIndex == m_nOpenMenu ? colors.crSelected : bHot ? colors.crHighlight : colors.crText;
    constexpr unsigned kCentred = kSkinTextCentreH | kSkinTextCentreV | kSkinTextEllipsis;
    switch (item.m_nType) {
    case ItemMenu:
        // Keyboard mode passes the "&" marks on to the text drawing. The measured width leaves
        // them out in both modes, which is why switching the mode needs a repaint but no new
        // layout.
        DrawSkinText(dc.GetDC(), (m_bKeyboardMode ? item.m_strLabel : WithoutMnemonics(item.m_strLabel)).View(),
                     item.m_rect, kCentred, GetItemFont(item, nIndex), crMenuEntry);
        break;
    case ItemText:
        DrawSkinText(dc.GetDC(), WithoutMnemonics(item.m_strLabel).View(), item.m_rect, kCentred,
                     GetItemFont(item, nIndex), colors.crText);
        break;
    case ItemSeparator: {
        // One pixel wide, in the middle: an entry from 0 to 12 gets its line at x = 6.
        const int x = (item.m_rect.left + item.m_rect.right) / 2;
        FillSolidRect(dc.GetDC(), VXRect(x, item.m_rect.top + 2, x + 1, item.m_rect.bottom - 2), GetSeparatorColor());
        break;
    }
    case ItemOverflow:
        PaintChevron(dc, item.m_rect, crMenuEntry);
        break;
    case ItemCommand:
    case ItemMenuButton:
        PaintButtonItem(dc, nIndex, colors);
        break;
    default:
        break;
    }
}

void VXToolbarWnd::PaintButtonItem(VXDrawContext& dc, int nIndex, const SPaintColors& colors)
{
    const VXToolbarItem& item = m_items[nIndex];
    // The open menu's button comes first, then a highlighted or checked one. During a press only
    // the pressed button among these gets the selected colour; the others fall back to the plain
    // one, so a checked button also loses its highlight until the release.
    COLORREF cr = colors.crText;
    if (nIndex == m_nOpenMenu)
        cr = colors.crSelected;
    else if (nIndex == m_nHighlighted || (item.m_dwState & kToolbarStateChecked)) {
        if (!colors.bPressInProgress)
            cr = colors.crHighlight;
        else if (nIndex == m_nPressed)
            cr = colors.crSelected;
    }
    // Judged by the resulting colour, not by the state: if a skin uses the same value for plain
    // and highlighted text, all available icons are drawn untinted.
    const bool bBright = cr == colors.crHighlight || cr == colors.crSelected;
    DrawIcon(dc, item, bBright && !(item.m_dwState & kToolbarStateUnavailable));
    VXRect rcLabel = item.m_rect;
    // The same inset of 2 as in DrawIcon. Room is kept even for a button without an icon of its
    // own, as MeasureItem counts it too.
    if (m_nIconRoom > 0)
        rcLabel.left += 2 + m_nIconRoom + kIconGap;
    if (item.m_nType == ItemMenuButton) {
        const int xCentre = item.m_rect.right - 7;
        const int yCentre = (item.m_rect.top + item.m_rect.bottom) / 2;
        for (int nRow = 0; nRow < 3; ++nRow) {
            // Half widths of 2, 1 and 0 make rows of 5, 3 and 1 pixels, a small triangle pointing
            // down.
            const int nHalf = 2 - nRow;
            FillSolidRect(dc.GetDC(), VXRect(xCentre - nHalf, yCentre - 1 + nRow, xCentre + nHalf + 1, yCentre + nRow),
                          cr);
        }
        rcLabel.right -= kMenuArrowWidth;
    }
    if (m_nTextMode == 1)
        DrawSkinText(dc.GetDC(), item.m_strLabel.View(), rcLabel,
                     kSkinTextCentreH | kSkinTextCentreV | kSkinTextEllipsis, GetItemFont(item, nIndex), cr);
}

void VXToolbarWnd::DrawIcon(VXDrawContext& dc, const VXToolbarItem& item, bool bBright)
{
    if (item.m_nIcon < 0 || !m_spIconBits || (item.m_nIcon + 1) * m_nIconSize > m_spIconBits->GetWidth())
        return;
    // The tinted strip is made when the first dim icon needs it and then serves all icons. If that
    // fails, m_bTinted stays false and the untinted strip stands in below.
    if (!bBright && !m_bTinted)
        MakeTintedIcon(*m_spIconStrip);
    const VXPaintImage& source = bBright || !m_bTinted ? *m_spIconBits : *m_spTintedBits;
    const BYTE nAlpha = (item.m_dwState & kToolbarStateUnavailable) ? kUnavailableIconAlpha : 255;
    // AC_SRC_ALPHA expects premultiplied pixels. The constant alpha is applied on top, so an
    // unavailable icon shows at 55 of 255, about a fifth of its strength.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, nAlpha, AC_SRC_ALPHA};
    const int x = item.m_rect.left + 2;
    const int y = item.m_rect.top + (item.m_rect.Height() - m_nIconSize) / 2;
    AlphaBlend(dc.GetDC(), x, y, m_nIconSize, m_nIconSize, source.GetDC(), item.m_nIcon * m_nIconSize, 0, m_nIconSize,
               m_nIconSize, blend);
}

// Draws two arrow heads pointing right. Columns 0-1 and 3-4 are shifted by 0, 1, 2, 1, 0 over the
// five rows, so the last pixel is at 2 + 4 = 6 and the glyph is 7 wide, one less than its reserved
// 8.
void VXToolbarWnd::PaintChevron(VXDrawContext& dc, const VXRect& rc, COLORREF cr)
{
    constexpr int kRowOffsets[] = {0, 1, 2, 1, 0};
    constexpr int kColumns[] = {0, 1, 3, 4};
    const int xLeft = rc.right - kChevronGlyphWidth;
    const int yTop = rc.top + (rc.Height() - 5) / 2;
    for (int nRow = 0; nRow < 5; ++nRow) {
        for (const int nColumn : kColumns) {
            const int x = xLeft + kRowOffsets[nRow] + nColumn;
            FillSolidRect(dc.GetDC(), VXRect(x, yTop + nRow, x + 1, yTop + nRow + 1), cr);
        }
    }
}

COLORREF VXToolbarWnd::GetSeparatorColor() const
{
    // Kinds other than the bottom bar, unnamed ones included, use the top bar's section.
    const char16_t* pszSection = GetToolbarKindName(m_nKind) == u"Bottom" ? kBottomBarSection : kTopBarSection;
    return static_cast<COLORREF>(SkinInt(pszSection, u"SeparatorColor", 0x808080));
}

void VXToolbarWnd::MakeTintedIcon(const CVXImage& image)
{
    COLORREF crText = 0;
    COLORREF crHighlight = 0;
    COLORREF crSelected = 0;
    GetTextColors(crText, crHighlight, crSelected);
    const int cx = image.GetWidth();
    const int cy = image.GetHeight();
    auto spBits = std::make_unique<VXPaintImage>();
    if (!spBits->SetSize(cx, cy))
        return;
    GdiFlush();
    image.ReadPixels(spBits->GetBits(), cx, true);
    // Premultiplied pixels move towards the text colour scaled by their own alpha.
    const int anTarget[3] = {GetBValue(crText), GetGValue(crText), GetRValue(crText)};
    uint32_t* pPixel = spBits->GetBits();
    for (int i = 0; i < cx * cy; ++i, ++pPixel) {
        const uint32_t nAlpha = *pPixel >> 24;
        uint32_t nOut = nAlpha << 24;
        // Channel 0 is the lowest byte, which is blue in a 32-bit DIB, while a COLORREF has red
        // there; hence the target order of blue, green, red.
        for (int nChannel = 0; nChannel < 3; ++nChannel) {
            const int nValue = static_cast<int>((*pPixel >> (8 * nChannel)) & 0xFF);
            // With alpha 128 and a text channel of 200 the goal is 200 * 128 / 255 = 100. A value
            // of 40 then becomes 40 + 60 * 160 / 255 = 77. The result lies between value and goal,
            // so it stays a valid premultiplied channel.
            const int nGoal = anTarget[nChannel] * static_cast<int>(nAlpha) / 255;
            nOut |= static_cast<uint32_t>(nValue + (nGoal - nValue) * kTintStrength / 255) << (8 * nChannel);
        }
        *pPixel = nOut;
    }
    m_spTintedBits = std::move(spBits);
    m_bTinted = true;
}

// ---- States

bool VXToolbarWnd::RefreshItemStates(bool bForce, bool bRepaint)
{
    // Painting passes through here, and that is where the timer starts for buttons added after the
    // last load.
    UpdateRefreshTimer();
    const ULONGLONG nNow = GetTickCount64();
    // An unforced call gives up within the refresh interval or when the window's content cannot be
    // seen. A false result therefore means either "not asked" or "nothing changed"; the timer
    // forces the call, so there it means the latter.
    if (!bForce && (nNow - m_nLastStateRefresh < c_nRefreshMs || !IsWindowContentVisible(m_hWnd)))
        return false;
    m_nLastStateRefresh = nNow;
    bool bChanged = false;
    for (VXToolbarItem& item : m_items) {
        if (item.m_nType != ItemCommand)
            continue;
        const DWORD dwState = GetCommandItemState(item);
        if (dwState != item.m_dwState) {
            item.m_dwState = dwState;
            bChanged = true;
        }
    }
    if (bChanged && bRepaint && IsWindow())
        InvalidateRect(nullptr, false);
    return bChanged;
}

void VXToolbarWnd::RefreshNow()
{
    (void)RefreshItemStates(true, false);
    // With 0 the interval counts as elapsed, so the repaint requested below asks for the states
    // once more.
    m_nLastStateRefresh = 0;
    if (IsWindow())
        InvalidateRect(nullptr, false);
}

void VXToolbarWnd::OnTimer(UINT_PTR nId)
{
    if (nId == c_nRefreshTimer) {
        // The commands' states change with what the user or the program does, and that comes
        // as a message: until one comes, a refresh that found nothing new is not repeated.
        if (!RefreshItemStates(true, true))
            (void)SleepTimerUntilNextMessage(m_hWnd, c_nRefreshTimer, c_nRefreshMs);
        return;
    }
    VXSkinWnd::OnTimer(nId);
}

// ---- Activation and menus

VXRect VXToolbarWnd::GetMenuScreenRect(int nIndex) const
{
    VXRect rc = m_items[nIndex].m_rect;
    // A hidden entry's menu opens at the chevron it is reached through. With no chevron either, an
    // empty rectangle at the pointer is returned, already in screen coordinates and therefore not
    // converted.
    if (!m_items[nIndex].IsShown()) {
        const auto* pChevron = std::find_if(m_items.begin(), m_items.end(),
                                            [](const VXToolbarItem& item) { return item.m_nType == ItemOverflow; });
        if (pChevron != m_items.end()) {
            rc = pChevron->m_rect;
        } else {
            POINT pt{};
            GetCursorPos(&pt);
            return VXRect(pt.x + menuOffset.x, pt.y + menuOffset.y, pt.x + menuOffset.x, pt.y + menuOffset.y);
        }
    }
    rc = ClientToScreenRect(rc);
    rc.OffsetRect(menuOffset.x, menuOffset.y);
    return rc;
}

int VXToolbarWnd::ActivateItem(int nIndex, int nHow)
{
    if (!m_items.IsValidIndex(nIndex))
        return 0;
    SetFocusRef();
    // A copy, because the hit test below may lay the bar out and so insert or remove a chevron,
    // which would leave a reference pointing at the wrong place.
    const VXToolbarItem item = m_items[nIndex];
    if (item.IsMenuEntry()) {
        m_nOpenMenu = nIndex;
        InvalidateRect(nullptr, false);
        const VXRect rcScreen = GetMenuScreenRect(nIndex);
        POINT ptCursor{};
        GetCursorPos(&ptCursor);
        // Records what lies under the pointer now. Without it, a menu opened by keyboard would
        // switch as soon as a resting mouse moved slightly over another menu entry, since
        // OnMouseMove would see a new entry.
        m_nLastHit = HitTest(ScreenToClientRect(VXRect(ptCursor.x, ptCursor.y, ptCursor.x, ptCursor.y)).BottomRight());
        if (item.m_nType == ItemOverflow)
            ShowOverflowMenu(nIndex, rcScreen, nHow);
        else
            ShowItemMenu(nIndex, item, rcScreen.left, rcScreen.top, rcScreen.right, rcScreen.bottom, nHow);
        // Whatever the menu started may have destroyed the window, so its state is touched only if
        // it still exists.
        if (IsWindow()) {
            // A press still waiting in the queue is dropped; otherwise the click that closed the
            // menu could open it again.
            RemovePendingMessages(WM_LBUTTONDOWN, true);
            m_nOpenMenu = -1;
            m_nHighlighted = nIndex;
            PostMessageW(m_hWnd, c_nRefreshMessage, 0, 0);
            InvalidateRect(nullptr, false);
        }
        return 1;
    }
    if (item.m_nType == ItemCommand) {
        ExecuteItem(item, nHow);
        if (IsWindow()) {
            PostMessageW(m_hWnd, c_nRefreshMessage, 0, 0);
            InvalidateRect(nullptr, false);
        }
        return 1;
    }
    InvalidateRect(nullptr, false);
    return 1;
}

// The menu carries the index along as the item's value. All entries share one menu id, so this
// value is what tells them apart in the result.
void VXToolbarWnd::AddMenuEntry(VXMenuLevel* pLevel, int nId, const CWString& strPrefix, int nIndex)
{
    const VXToolbarItem& item = m_items[nIndex];
    DWORD dwFlags = 0;
    if (item.m_dwState & kToolbarStateChecked)
        dwFlags |= kVXMenuChecked;
    if (item.m_dwState & kToolbarStateUnavailable)
        dwFlags |= kVXMenuDisabled;
    pLevel->AddItem(nId, strPrefix + item.m_strLabel, dwFlags, nIndex);
}

void VXToolbarWnd::ShowOverflowMenu(int /*nChevron*/, const VXRect& rcScreen, int nHow)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    for (const int nIndex : GetOverflowMenuEntries()) {
        if (m_items[nIndex].m_nType == ItemSeparator)
            pRoot->AddSeparator();
        else
            AddMenuEntry(pRoot, c_nExecuteMenuId, CWString(), nIndex);
    }
    VXMenuResult result;
    bool bDestroyed = false;
    menu.Track(result, rcScreen, &bDestroyed);
    // bDestroyed is tested before any member is read, because the toolbar may be gone by then. The
    // last value is the chosen entry's index; a hidden menu entry chosen this way opens its own
    // menu at the chevron.
    if (!bDestroyed && result.m_nId == c_nExecuteMenuId && result.m_anValues.GetCount() > 0 && IsWindow())
        ActivateItem(result.m_anValues[result.m_anValues.GetCount() - 1], nHow);
}

// Posts the command number, not the index, as a layout may shift indexes before the message
// arrives. The handler opens the first menu entry with that number, so menu entries need distinct
// ones. Returns 0 for entries without a menu.
int VXToolbarWnd::RequestMenu(int nIndex)
{
    if (!m_items.IsValidIndex(nIndex) || !m_items[nIndex].IsMenuEntry())
        return 0;
    SetFocusRef();
    PostMessageW(m_hWnd, c_nRequestMenuMessage, static_cast<WPARAM>(m_items[nIndex].m_nCommand), 0);
    return 1;
}

void VXToolbarWnd::ToggleKeyboardMode()
{
    if (HasFocus()) {
        RestoreFocus();
        m_nHighlighted = -1;
        InvalidateRect(nullptr, false);
        return;
    }
    SetFocusRef();
    m_nHighlighted = 0;
    m_bKeyboardMode = true;
    InvalidateRect(nullptr, false);
    // RequestMenu refuses an entry that opens no menu; then the first entry is just highlighted
    // and the arrow keys go on from there.
    if (m_items.GetCount() > 0)
        RequestMenu(0);
}

void VXToolbarWnd::ShowMnemonics(bool bShow)
{
    m_bKeyboardMode = bShow;
    InvalidateRect(nullptr, false);
}

void VXToolbarWnd::Customize()
{
    if (!CanCustomize())
        return;
    std::vector<VXToolbarWnd*> apToolbars;
    // Bars without a settings name are left out, since they have no layout to store. The array
    // handed over lives only for the duration of the call.
    for (VXToolbarWnd* pToolbar : g_Toolbars) {
        if (pToolbar->IsWindow() && pToolbar->IsVisible() && GetToolbarKindName(pToolbar->GetKind()).IsNotEmpty())
            apToolbars.push_back(pToolbar);
    }
    OpenCustomizeDialog(apToolbars.data(), static_cast<int>(apToolbars.size()), GetToolbarKindName(m_nKind));
}

int VXToolbarWnd::ExecutableEntryAt(VXPoint ptScreen)
{
    const VXRect rcClient = ScreenToClientRect(VXRect(ptScreen.x, ptScreen.y, ptScreen.x, ptScreen.y));
    const int nIndex = HitTest(VXPoint(rcClient.left, rcClient.top));
    if (nIndex < 0)
        return -1;
    const int nType = m_items[nIndex].m_nType;
    // Separators, texts and the chevron count as no entry, so they get no "Execute" line in the
    // context menu.
    return nType == ItemMenu || nType == ItemCommand || nType == ItemMenuButton ? nIndex : -1;
}

bool VXToolbarWnd::OffersContextMenu(VXPoint ptScreen)
{
    return ExecutableEntryAt(ptScreen) >= 0 || CanCustomize();
}

void VXToolbarWnd::ShowContextMenu(VXPoint ptScreen)
{
    const int nIndex = ExecutableEntryAt(ptScreen);
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    if (nIndex >= 0) {
        AddMenuEntry(pRoot, c_nExecuteMenuId, Translate(u"Execute: "), nIndex);
        pRoot->AddSeparator();
    }
    if (CanCustomize())
        pRoot->AddItem(c_nCustomizeMenuId, GetCustomizeText());
    // Without an entry under the pointer and without customizing there is nothing to show, and no
    // empty menu is opened.
    if (pRoot->GetCount() == 0)
        return;
    VXMenuResult result;
    menu.TrackAt(result, ptScreen.x, ptScreen.y);
    if (result.m_nId == c_nExecuteMenuId && IsWindow())
        ActivateItem(nIndex, kToolbarHowContextMenu);
    else if (result.m_nId == c_nCustomizeMenuId && IsWindow())
        Customize();
}

// ---- Mouse

bool VXToolbarWnd::IsSkinItemAt(VXPoint pt)
{
    return ItemFromPoint(pt) != nullptr;
}

void VXToolbarWnd::OnMouseMove(VXPoint pt)
{
    VXSkinWnd::OnMouseMove(pt);
    const int nEntry = HitTest(pt);
    if (nEntry == m_nLastHit)
        return;
    m_nLastHit = nEntry;
    // While a menu is open, moving onto another menu entry switches to that menu. The return
    // leaves highlight and tooltip alone, as ActivateItem sets the highlight when the menu ends.
    if (m_nOpenMenu >= 0 && nEntry >= 0 && nEntry != m_nOpenMenu && m_items[nEntry].IsMenuEntry() &&
        !IsSkinItemAt(pt)) {
        RequestMenu(nEntry);
        return;
    }
    m_bMouseOverBar = true;
    if (nEntry != m_nHighlighted)
        UpdateHover(nEntry);
}

void VXToolbarWnd::UpdateHover(int nEntry)
{
    m_nHighlighted = nEntry;
    m_strTooltipText.Empty();
    if (nEntry >= 0) {
        const VXToolbarItem& item = m_items[nEntry];
        // Buttons show their own tooltip after a short delay. Elsewhere a customizable bar offers
        // its hint after a much longer one, and other bars keep the text empty.
        if (item.m_nType == ItemCommand || item.m_nType == ItemMenuButton) {
            m_strTooltipText = item.m_strTooltip;
            m_nTooltipDelay = kCommandTooltipDelayMs;
        } else {
            if (m_spToolTip && m_spToolTip->IsWindow())
                m_spToolTip->Hide();
            if (CanCustomize()) {
                m_strTooltipText = u"Right-click here to customize";
                m_nTooltipDelay = kCustomizeTooltipDelayMs;
            }
        }
        if (m_spToolTip)
            m_spToolTip->showDelay = m_nTooltipDelay;
    }
    InvalidateRect(nullptr, false);
}

void VXToolbarWnd::OnMouseLeave()
{
    // The flag is set by mouse movement, so a highlight placed from the keyboard stays if the
    // mouse has not been over the bar.
    if (m_bMouseOverBar) {
        m_nHighlighted = -1;
        InvalidateRect(nullptr, false);
        m_bMouseOverBar = false;
    }
    // Forgetting the entry makes a return to the same one count as a change and highlight it
    // again.
    m_nLastHit = -1;
}

// Menu entries open on the press, unless a skin item lies at that point. Other entries wait for
// the release, for which the pressed index is remembered.
void VXToolbarWnd::OnButtonDown(VXPoint pt)
{
    m_nPressed = HitTest(pt);
    if (m_nPressed >= 0 && m_items[m_nPressed].IsMenuEntry() && !IsSkinItemAt(pt))
        RequestMenu(m_nPressed);
}

void VXToolbarWnd::OnButtonUp(VXPoint pt, int nHow)
{
    const int nEntry = HitTest(pt);
    // The release must hit the entry that was pressed, so dragging off a button cancels the click.
    if (nEntry >= 0 && nEntry == m_nPressed && !m_items[nEntry].IsMenuEntry())
        ActivateItem(nEntry, nHow);
}

void VXToolbarWnd::OnLButtonDown(VXPoint pt)
{
    VXSkinWnd::OnLButtonDown(pt);
    OnButtonDown(pt);
}

void VXToolbarWnd::OnLButtonUp(VXPoint pt)
{
    VXSkinWnd::OnLButtonUp(pt);
    OnButtonUp(pt, kToolbarHowLeftClick);
}

void VXToolbarWnd::OnMButtonDown(VXPoint pt)
{
    VXSkinWnd::OnMButtonDown(pt);
    OnButtonDown(pt);
}

void VXToolbarWnd::OnMButtonUp(VXPoint pt)
{
    VXSkinWnd::OnMButtonUp(pt);
    OnButtonUp(pt, kToolbarHowMiddleClick);
}

void VXToolbarWnd::OnRButtonDown(VXPoint pt)
{
    VXSkinWnd::OnRButtonDown(pt);
}

void VXToolbarWnd::OnRButtonUp(VXPoint pt)
{
    VXSkinWnd::OnRButtonUp(pt);
    const VXRect rcScreen = ClientToScreenRect(VXRect(pt.x, pt.y, pt.x, pt.y));
    ShowContextMenu(VXPoint(rcScreen.left, rcScreen.top));
}

int VXToolbarWnd::GetCursorId(VXPoint pt)
{
    const int nEntry = HitTest(pt);
    return nEntry >= 0 && (m_items[nEntry].m_dwFlags & kToolbarItemLink) ? kCursorHand : kCursorArrow;
}

void VXToolbarWnd::OnSize(UINT nType, int cx, int cy)
{
    VXSkinWnd::OnSize(nType, cx, cy);
    InvalidateLayout();
}

void VXToolbarWnd::OnKillFocus(const VXWndRef& refReceiving)
{
    VXSkinWnd::OnKillFocus(refReceiving);
    m_bKeyboardMode = false;
    m_nHighlighted = -1;
    InvalidateRect(nullptr, false);
}

void VXToolbarWnd::OnDestroy()
{
    (void)ForgetSleepingTimer(m_hWnd, c_nRefreshTimer);
    KillTimer(m_hWnd, c_nRefreshTimer);
    // Cleared along with the timer; UpdateRefreshTimer compares against it and would otherwise
    // start none for a window created again.
    m_bRefreshTimer = false;
    if (m_spToolTip && m_spToolTip->IsWindow())
        m_spToolTip->Destroy();
    VXSkinWnd::OnDestroy();
}

// ---- Keyboard and messages

void VXToolbarWnd::MoveHighlight(int nStep)
{
    const int nCount = m_items.GetCount();
    if (nCount < 2)
        return;
    // With nothing highlighted, the start is chosen so that the first step lands on an end. With
    // four entries, right gives (-1 + 1 + 4) % 4 = 0 and left gives (0 - 1 + 4) % 4 = 3.
    int nIndex = m_nHighlighted < 0 ? (nStep > 0 ? -1 : 0) : m_nHighlighted;
    for (int nTry = 0; nTry < nCount - 1; ++nTry) {
        nIndex = (nIndex + nStep + nCount) % nCount;
        if (m_items[nIndex].m_nType != ItemSeparator) {
            m_nHighlighted = nIndex;
            InvalidateRect(nullptr, false);
            return;
        }
    }
}

// Expects an open menu. The steps wrap around and visit every other entry at most once, so a bar
// with a single menu keeps it open.
void VXToolbarWnd::SwitchMenu(int nStep)
{
    const int nCount = m_items.GetCount();
    int nIndex = m_nOpenMenu;
    for (int nTry = 0; nTry < nCount - 1; ++nTry) {
        nIndex = (nIndex + nStep + nCount) % nCount;
        if (m_items[nIndex].IsMenuEntry()) {
            RequestMenu(nIndex);
            return;
        }
    }
}

bool VXToolbarWnd::HandleKeyDown(UINT nKey)
{
    switch (nKey) {
    case VK_DOWN:
        // With no highlight the index is -1 and ActivateItem does nothing, yet the key still
        // counts as handled.
        ActivateItem(m_nHighlighted, kToolbarHowKeyboard);
        return true;
    case VK_LEFT:
    case VK_RIGHT: {
        const int nStep = nKey == VK_LEFT ? -1 : 1;
        if (m_nOpenMenu >= 0)
            SwitchMenu(nStep);
        else
            MoveHighlight(nStep);
        return true;
    }
    case VK_ESCAPE:
        RestoreFocus();
        m_nHighlighted = -1;
        InvalidateRect(nullptr, false);
        return true;
    default:
        break;
    }
    // The virtual key codes of digits and capital letters equal their ASCII codes, so characters
    // can be compared directly.
    const bool bPrintable = (nKey >= '0' && nKey <= '9') || (nKey >= 'A' && nKey <= 'Z');
    if (m_bKeyboardMode && bPrintable) {
        // Only these fields are filled in; an override of HandleMnemonicKey finds 0 in the others,
        // lParam included.
        MSG msg{};
        msg.hwnd = m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = nKey;
        return HandleMnemonicKey(msg) != 0;
    }
    return false;
}

LRESULT VXToolbarWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // This runs before the mouse message is handled, so a text set by UpdateHover reaches the
    // tooltip with the next movement.
    if (m_spToolTip && m_spToolTip->IsWindow()) {
        if (m_nOpenMenu >= 0)
            m_spToolTip->Hide();
        else if (nMessage == WM_MOUSEMOVE || nMessage == WM_NCMOUSEMOVE)
            m_spToolTip->Relay(nMessage, m_strTooltipText);
    }
    switch (nMessage) {
    case WM_KEYDOWN:
        if (HandleKeyDown(static_cast<UINT>(wParam)))
            return 0;
        break;
    case c_nRequestMenuMessage:
        // The loop ends at the first match, as the menu may have changed the list. If the entry
        // has gone meanwhile, the message has no effect. Menus opened by a mouse press arrive here
        // too and are reported as keyboard ones, since the message carries no origin.
        for (int i = 0; i < m_items.GetCount(); ++i) {
            if (m_items[i].IsMenuEntry() && m_items[i].m_nCommand == static_cast<int>(wParam)) {
                ActivateItem(i, kToolbarHowKeyboard);
                break;
            }
        }
        return 0;
    case c_nRefreshMessage:
        RefreshNow();
        return 0;
    default:
        break;
    }
    return VXSkinWnd::WindowProc(nMessage, wParam, lParam);
}

// ---- Fonts

HFONT VXToolbarWnd::GetFont() const
{
    return m_hFont;
}

void VXToolbarWnd::SetFont(HFONT hFont, bool bRedraw)
{
    // The handle is kept but not deleted here, so the font must outlive its use by the bar. Label
    // widths and bar height depend on it, hence the new layout.
    m_hFont = hFont;
    m_bLayoutDirty = true;
    if (bRedraw && IsWindow())
        InvalidateRect(nullptr, true);
}

// ---- Base behaviour of the virtual operations

void VXToolbarWnd::DrawBarBackground(VXDrawContext& dc, const VXRect& rcScreen)
{
    if (m_pHost && m_pHost->DrawToolbarBackground(dc, rcScreen))
        return;
    if (VXPaintImage* pImage = dc.GetImage()) {
        FillSolidRect(dc.GetDC(), VXRect(0, 0, pImage->GetWidth(), pImage->GetHeight()),
                      static_cast<COLORREF>(GetProductInfoInt(1)));
    }
}

void VXToolbarWnd::GetTextColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crSelected)
{
    // The host's colours take precedence; skin and system colours count only when it gives none.
    if (m_pHost && m_pHost->GetToolbarTextColors(crText, crHighlight, crSelected))
        return;
    const char16_t* pszSection = GetToolbarKindName(m_nKind) == u"Bottom" ? kBottomBarSection : kTopBarSection;
    crText = SkinColor(pszSection, u"TextColor", COLOR_BTNTEXT);
    crHighlight = SkinColor(pszSection, u"HilightTextColor", COLOR_HOTLIGHT);
    crSelected = SkinColor(kTopBarSection, u"SelectedTextColor", COLOR_HIGHLIGHT);
}

void VXToolbarWnd::FillDefaultItems(VXToolbarItemList& list, int /*nKind*/)
{
    list.RemoveAll();
}

void VXToolbarWnd::ShowItemMenu(int nIndex, const VXToolbarItem& item, int nLeft, int nTop, int nRight, int nBottom,
                                int nHow)
{
    if (m_pHost)
        m_pHost->ShowToolbarItemMenu(this, nIndex, item, nLeft, nTop, nRight, nBottom, nHow);
}

void VXToolbarWnd::ExecuteItem(const VXToolbarItem& item, int nHow)
{
    if (m_pHost)
        m_pHost->ExecuteToolbarItem(this, item, nHow);
}

int VXToolbarWnd::IsCommandItemAvailable(const VXToolbarItem& /*item*/)
{
    return 1;
}

int VXToolbarWnd::IsMenuItemAvailable(const VXToolbarItem& /*item*/)
{
    return 1;
}

CWString VXToolbarWnd::GetCommandItemText(const VXToolbarItem& /*item*/)
{
    // An empty text makes UpdateItemTexts keep the label and tooltip the entry already has.
    return CWString();
}

CWString VXToolbarWnd::GetMenuItemText(const VXToolbarItem& /*item*/)
{
    return CWString();
}

DWORD VXToolbarWnd::GetCommandItemState(const VXToolbarItem& /*item*/)
{
    // The value 1 contains neither the unavailable bit (2) nor the checked bit (4), so buttons
    // look normal.
    return 1;
}

int VXToolbarWnd::RestoreFocus()
{
    return 1;
}

int VXToolbarWnd::HandleMnemonicKey(const MSG& /*msg*/)
{
    // Reports the key as not handled, so WindowProc passes it on to the base window.
    return 0;
}

int VXToolbarWnd::RegisterMnemonic(char16_t /*chMnemonic*/, int /*nKey*/)
{
    return 1;
}

int VXToolbarWnd::CanCustomize()
{
    // With 0, Customize does nothing and both the context menu line and the tooltip hint are left
    // out.
    return 0;
}

int VXToolbarWnd::OpenCustomizeDialog(VXToolbarWnd** /*ppToolbars*/, int /*nCount*/, const CWString& /*strCurrentName*/)
{
    return 0;
}

CWString VXToolbarWnd::GetSettingsName(int /*nKind*/)
{
    // Without a name the list loads the defaults and saves nothing; a bar that keeps its layout
    // must override this.
    return CWString();
}

CWString VXToolbarWnd::GetSettingsVersion()
{
    // An override that returns a different version makes the next Load replace stored layouts with
    // the defaults.
    return u"1.0.0";
}

int VXToolbarWnd::GetIdealHeight()
{
    // A text height of 13 gives 28. Layout raises this for icons if needed: icons of 24 ask for 24
    // + 8 = 32.
    return CMeasureDC(GetFont()).Measure(u"Ay").cy + 15;
}

CWString VXToolbarWnd::GetCustomizeText()
{
    return Translate(u"Customize Toolbar...");
}
