/*
 * Makes the fonts of the full-screen window, measures text in them and gives the regions of the
 * window their rectangles. Recalc is the centre: it takes the client area, picks the first skin
 * layout whose location pattern fits the current item's path, sets the named values its
 * expressions use and has m_layout compute the rectangles. It then hands these to the list, wall,
 * plug-ins, rollers, keyboard, bars and video window, and sees to the focus last. Text heights
 * feed many of the measures, so the constructor makes the fonts at once and ZoomSize renews them
 * before a new layout.
 */
#include "ui/fullscreen/DivantaLayout.h"

#include <algorithm>
#include <cmath>

#include "core/WStringArray.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaButtons.h"
#include "ui/fullscreen/DivantaKeyboard.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaNavigationRoller.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaPlugins.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaStatusBar.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWallScreen.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/main/webviews/SimpleWebBrowser.h"
#include "ui/skins/layout/LayoutDefinition.h"

namespace {

constexpr int kBaseHeights[kDivantaFontCount] = {19, 26, 35, 46, 61};
constexpr char16_t kHeightSample[] = u"\u00C0gy\u00D6";
constexpr char16_t kTileSample[] = u"Alternative Rock";
constexpr char16_t kButtonSample[] = u"--Playing Now--";
// The sections home's buttons are named by; the longest of them ("Drives & Devices") is wider
// than the sample in most faces.
constexpr int kButtonSectionTexts[] = {kDivantaAudioText,      kDivantaImagesText, kDivantaVideoText,
                                       kDivantaTelevisionText, kDivantaDiscText,   kDivantaPlayingNowText,
                                       kDivantaPlaylistsText};
constexpr double kMaxButtonShare = 0.35;

int RoundHalfAwayFromZero(double f)
{
    return int(f < 0 ? f - 0.5 : f + 0.5);
}

SIZE MeasureIn(HFONT hFont, const char16_t* pszText)
{
    SIZE size{0, 0};
    HDC hdc = CreateCompatibleDC(nullptr);
    if (!hdc)
        return size;
    // hOld goes back in before the device context is deleted, since a font must not be left
    // selected when it is deleted later.
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    (void)GetTextExtentPoint32W(hdc, pszText, int(std::char_traits<char16_t>::length(pszText)), &size);
    (void)SelectObject(hdc, hOld);
    (void)DeleteDC(hdc);
    return size;
}

} // namespace

SIZE MeasureDivantaText(HFONT hFont, const CWString& strText)
{
    return MeasureIn(hFont, strText.GetString());
}

namespace {

// The pattern is translated before the comparison, so a skin's untranslated name fits a path shown
// in the user's language. A * stands for exactly one element, whatever its text.
bool ElementMatches(const CWString& strPattern, const CWString& strElement)
{
    return strPattern == CWString(u"*") || Translate(strPattern).CompareNoCase(strElement.View()) == 0;
}

} // namespace

// The fixed elements are compared one by one; a last ** needs at least one further element and ***
// accepts none as well. So Audio\** fits Audio\Artists but not Audio, Audio\*** fits both, and
// Audio\* fits only paths of two elements.
bool MatchLocationPattern(const CWString& strPattern, const CWStringArray& astrPath)
{
    CWStringArray astrPattern;
    (void)astrPattern.Split(strPattern.View(), u"\\", false, ESplitEmpty::DropAll);
    int nFixed = astrPattern.GetCount();
    int nMinExtra = 0;
    bool bOpen = false;
    if (nFixed > 0 && (astrPattern[nFixed - 1] == CWString(u"**") || astrPattern[nFixed - 1] == CWString(u"***"))) {
        nMinExtra = astrPattern[nFixed - 1] == CWString(u"**") ? 1 : 0;
        bOpen = true;
        --nFixed;
    }
    const int nCount = astrPath.GetCount();
    if (bOpen ? nCount < nFixed + nMinExtra : nCount != nFixed)
        return false;
    for (int i = 0; i < nFixed; ++i)
        if (!ElementMatches(astrPattern[i], astrPath[i]))
            return false;
    return true;
}

// CreateFonts reads the theme's options, so these must exist before the layout is made; without a
// theme the size is 1.0.
CDivantaLayout::CDivantaLayout(CDivantaTheme* pTheme) : m_pTheme(pTheme)
{
    (void)CreateFonts();
}

CDivantaLayout::~CDivantaLayout()
{
    CloseWebPage();
    FreeFonts();
}

// Setting each handle to null lets this run again, from CreateFonts and later from the destructor,
// without deleting a font twice.
void CDivantaLayout::FreeFonts()
{
    for (HFONT& hFont : m_ahFonts) {
        if (hFont)
            (void)DeleteObject(hFont);
        hFont = nullptr;
    }
}

int CDivantaLayout::CreateFonts()
{
    const SDivantaLogFont font = CDivantaOptionsPage::LoadDivantaFont();
    const double fSize = m_pTheme ? m_pTheme->GetOptions().GetSize() : 1.0;
    // Any HFONT handed out earlier is dead from here on, so users have to fetch the font again, as
    // the on-screen keyboard does in its Layout.
    FreeFonts();
    for (int i = 0; i < kDivantaFontCount; ++i) {
        const int nHeight = RoundHalfAwayFromZero(fSize * kBaseHeights[i]);
        // A negative height asks GDI for the character height without internal leading, so the
        // line height can be larger and is measured separately into m_anTextHeights.
        m_ahFonts[i] = CreateFontW(-nHeight, 0, 0, 0, font.nWeight, font.nItalic, 0, 0, 0, 0, 0, 0, 0,
                                   reinterpret_cast<LPCWSTR>(font.szFaceName));
        m_anTextHeights[i] = int(MeasureIn(m_ahFonts[i], kHeightSample).cy);
    }
    m_fRowHeightFactor = 1.65F;
    m_fRowSpacingFactor = 0.05F;
    m_fTileSpacingFactor = 0.05F;
    // The tile width follows the medium font: a sample 120 pixels wide gives 150, and with the 4:3
    // aspect a height of 112.5.
    m_fReferenceTileWidth = float(MeasureIn(m_ahFonts[kDivantaMediumFont], kTileSample).cx) * 1.25F;
    m_fTileAspect = 4.0F / 3.0F;
    return 1;
}

int CDivantaLayout::LayoutMainList(CDivantaMenuList& list, const VXRect& rc, int nMode) const
{
    list.SetAlignment(1);
    list.SetShowScrollBar(m_pTheme->GetOptions().GetShowScrollbars() != 0);
    list.SetRelayoutOnActivate(false);
    list.SetRelayoutOnSelect(false);
    list.SetEdgeBehaviour(false, true, true, nMode != 0);
    list.SetCrossFade(false, false);
    list.SetHoverBehaviour(true, true);
    if (nMode == 0) {
        const float fWidth = m_fReferenceTileWidth;
        float fHeight = fWidth / m_fTileAspect;
        // A grid of pictures alone has no caption line.
        if (list.HasNoImages())
            fHeight += float(GetTextHeight(kDivantaMediumFont));
        // The pitch adds the spacing to a tile: with 5 percent, tiles of 150 take 157.5 pixels, so
        // a width of 1000 holds 6. The count down is passed first, the count across second.
        const float fPitch = 1.0F + m_fTileSpacingFactor;
        list.SetStyle(kDivantaStyleItemsPerScreen);
        list.SetItemsPerScreen(int(float(rc.Height()) / (fPitch * fHeight)),
                               int(float(rc.Width()) / (fPitch * fWidth)));
        list.SetSpacing(int(m_fTileSpacingFactor * fWidth), int(m_fTileSpacingFactor * fHeight));
        LogLine(eLogGeneral, u"CDivantaLayout::LayoutMainList", u"Tiles of %d x %d, %d across and %d down", int(fWidth),
                int(fHeight), list.GetColumns(), list.GetRows());
    } else {
        list.SetStyle(kDivantaStyleFlexibleHeight);
        list.SetSpacing(0, GetListSpacing());
        list.SetRelayoutOnActivate(true);
        list.SetRelayoutOnSelect(true);
        if (nMode == 1)
            list.SetCrossFade(true, true);
    }
    return list.CDivantaScreenObjectList::Layout(&rc);
}

int CDivantaLayout::GetListSpacing() const
{
    return RoundHalfAwayFromZero(double(m_anTextHeights[kDivantaMediumFont]) * m_fRowHeightFactor *
                                 m_fRowSpacingFactor);
}

// Depends on the skin's list margins as well as the font: margins of 5 and 5 with a text height of
// 30 give 40 * 0.05 = 2. The on-screen keyboard takes its gaps from here.
int CDivantaLayout::GetMarginListSpacing() const
{
    const RECT rcMargins = m_pTheme ? m_pTheme->GetSkin().GetList().rcMargins : RECT{0, 0, 0, 0};
    return RoundHalfAwayFromZero(double(rcMargins.top + rcMargins.bottom + m_anTextHeights[kDivantaMediumFont]) *
                                 m_fTileSpacingFactor);
}

// The factor multiplies the current size, so repeated zooms build up. Order matters: CreateFonts
// reads the stored size, and the window's layout uses the heights CreateFonts measures.
int CDivantaLayout::ZoomSize(double fFactor)
{
    if (!m_pTheme)
        return 0;
    CDivantaOptionsPage& options = m_pTheme->GetOptions();
    (void)options.SetSize(options.GetSize() * fFactor);
    (void)CreateFonts();
    if (CDivantaWnd* pWindow = m_pTheme->GetWindow())
        (void)pWindow->RecalcLayout();
    return 1;
}

// The widest text sets one width for all the buttons, and the sample is the least it can be; a
// long translation therefore widens them together, up to the cap in Recalc.
int CDivantaLayout::MeasureButtonText() const
{
    int nWidth = int(MeasureIn(m_ahFonts[kDivantaMediumFont], kButtonSample).cx);
    for (const int nText : kButtonSectionTexts)
        nWidth = std::max(nWidth, int(MeasureDivantaText(m_ahFonts[kDivantaMediumFont], GetProductText(nText)).cx));
    return nWidth;
}

// Values go in under their bracketed names, before Calculate evaluates the skin's expressions. A
// border of 0.05 in a 1920 by 1080 window gives an overscan of 96 at the left and right and 54 at
// the top and bottom. Title and large text share height 3, subtitle and medium text height 2.
void CDivantaLayout::SetLayoutValues(int nWindowWidth, int nWindowHeight, int nButtonWidth, double fBorder)
{
    const CDivantaSkin& skin = m_pTheme->GetSkin();
    const RECT& rcList = skin.GetList().rcMargins;
    const RECT& rcButton = skin.GetButtons().rcMargins;
    const struct {
        const char16_t* pszName;
        int nValue;
    } kValues[] = {
        {u"[Title Text Height]", m_anTextHeights[3]},
        {u"[Subtitle Text Height]", m_anTextHeights[2]},
        {u"[Extra Small Text Height]", m_anTextHeights[0]},
        {u"[Small Text Height]", m_anTextHeights[1]},
        {u"[Medium Text Height]", m_anTextHeights[2]},
        {u"[Large Text Height]", m_anTextHeights[3]},
        {u"[Extra Large Text Height]", m_anTextHeights[4]},
        {u"[List Internal Margins Height]", int(rcList.top + rcList.bottom)},
        {u"[Button Width]", nButtonWidth},
        {u"[Button Height]", int(rcButton.top + rcButton.bottom) + m_anTextHeights[2]},
        {u"[Overscan Left]", int(nWindowWidth * fBorder)},
        {u"[Overscan Right]", int(nWindowWidth * fBorder)},
        {u"[Overscan Top]", int(nWindowHeight * fBorder)},
        {u"[Overscan Bottom]", int(nWindowHeight * fBorder)},
    };
    for (const auto& value : kValues)
        m_layout.SetValue(CWString(value.pszName), value.nValue);
}

// All plug-ins are told on each layout, not just the one shown, so that the one left behind learns
// it is hidden: it gets visible mode 1 and an empty rectangle.
void CDivantaLayout::TellPlugins(const CDivantaMenuItem& item, const VXRect& rcView) const
{
    const CDivantaPluginList& plugins = m_pTheme->GetPluginList();
    for (int i = 0; i < plugins.GetCount(); ++i) {
        const bool bShown = item.GetKind() == eDivantaItemPlugin && item.GetPluginIndex() == i;
        const VXRect rc = bShown ? rcView : VXRect();
        (void)plugins.DoCommand(i, u"Location", item.GetPathText(false));
        (void)plugins.DoCommand(i, u"Visible Mode", bShown ? u"0" : u"1");
        (void)plugins.DoCommand(i, u"Draw Rectangle",
                                CWString::FormatNew(u"%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom));
    }
}

int CDivantaLayout::Recalc()
{
    if (!m_pTheme)
        return 0;
    CDivantaWnd* pWindow = m_pTheme->GetWindow();
    RECT rcWindow{};
    // Without a window the rectangle stays zero and the layout still runs, with its window and
    // client areas empty.
    if (pWindow && pWindow->GetHwnd())
        ::GetClientRect(pWindow->GetHwnd(), &rcWindow);
    // A fresh layout, so that no rectangle or value of the previous level carries over.
    m_layout = CLayout();
    const int nWidth = rcWindow.right - rcWindow.left;
    const int nHeight = rcWindow.bottom - rcWindow.top;
    const double fBorder = m_pTheme->GetOptions().GetBorderSize();
    const int nBorderX = int(nWidth * fBorder);
    const int nBorderY = int(nHeight * fBorder);
    m_layout.SetArea(u"Window", rcWindow.left, rcWindow.top, rcWindow.right, rcWindow.bottom);
    m_layout.SetArea(u"Client", rcWindow.left + nBorderX, rcWindow.top + nBorderY, rcWindow.right - nBorderX,
                     rcWindow.bottom - nBorderY);
    const CDivantaSkin& skin = m_pTheme->GetSkin();
    const RECT& rcList = skin.GetList().rcMargins;
    const RECT& rcButton = skin.GetButtons().rcMargins;
    m_layout.SetArea(u"ListItemInternalMargins", rcList.left, rcList.top, rcList.right, rcList.bottom);
    m_layout.SetArea(u"ButtonInternalMargins", rcButton.left, rcButton.top, rcButton.right, rcButton.bottom);
    const int nButtonWidth = std::min(MeasureButtonText() + int(rcButton.left + rcButton.right),
                                      int(kMaxButtonShare * nWidth));

    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    // Keep leaves empty elements inside the path in place so that they count as levels; only an
    // empty last one, as a closing backslash leaves it, is removed.
    CWStringArray astrPath;
    (void)astrPath.Split(item.GetPathText(false).View(), u"\\", false, ESplitEmpty::Keep);
    if (astrPath.GetCount() > 0 && astrPath[astrPath.GetCount() - 1].IsEmpty())
        astrPath.RemoveAt(astrPath.GetCount() - 1);
    // The first fitting pattern wins, so a skin has to list narrow patterns before wide ones.
    for (const CDivantaSkinLayout& layout : skin.GetLayouts()) {
        if (!MatchLocationPattern(layout.strLocation, astrPath))
            continue;
        CMathVariableList& variables = m_layout.GetVariables();
        variables.SetValue(u"Search", item.GetKind() == eDivantaItemSearch ? 1.0F : 0.0F);
        variables.SetValue(u"Statusbar", item.GetKind() == eDivantaItemFiles ? 1.0F : 0.0F);
        variables.SetValue(u"MediaLibraryRoot", item.GetPath().GetCount() <= 2 && item.IsLibraryView() ? 1.0F : 0.0F);
        SetLayoutValues(nWidth, nHeight, nButtonWidth, fBorder);
        CLayoutDefinition definition;
        definition.m_strName = layout.strName;
        definition.m_strLocation = layout.strLocation;
        for (const CDivantaSkinLayoutEntry& entry : layout.aEntries)
            definition.m_aItems.push_back(
                {entry.strName, entry.strPlacement, entry.strSize, entry.strCrop, entry.strBase, entry.strCondition});
        (void)m_layout.Calculate(&definition, rcWindow.left, rcWindow.top, rcWindow.right, rcWindow.bottom);
        break;
    }
    VXRect rcView = m_layout.GetItemRect(u"View");
    // A web page takes the list's place.
    if (item.GetKind() == eDivantaItemWebPage && pWindow && pWindow->GetHwnd() && !rcView.IsRectEmpty()) {
        ShowWebPage(item.GetValue(), rcView);
        // The empty rectangle leaves the menu list without room below and makes RestoreFocus pass
        // it over.
        rcView = VXRect();
    } else {
        CloseWebPage();
    }
    CDivantaMenuList& menuList = m_pTheme->GetMenuList();
    // A plug-in's level is the plug-in's screen, a showroom the 3D wall: the menu list gives
    // them the room (its entries still give the wall its files).
    const bool bShowroom = CDivantaWallScreen::IsShowroom(item);
    (void)menuList.Layout(item.GetKind() == eDivantaItemPlugin || bShowroom ? VXRect() : rcView);
    m_pTheme->PlaceWallScreen(bShowroom ? rcView : VXRect());
    TellPlugins(item, rcView);
    (void)m_pTheme->GetNavigationRoller().PlaceIn(m_layout.GetItemRect(u"NavigationRoller"), 1, 1, 1);
    (void)m_pTheme->GetRootRoller().Update(m_layout.GetItemRect(u"RootRoller"), 1, 1, 1);
    (void)m_pTheme->GetSearchKeyboard().Layout(1, m_layout.GetItemRect(u"Search"));
    (void)m_pTheme->GetButtonBar().Update(m_layout.GetItemRect(u"Navigation"));
    (void)m_pTheme->GetPlayerControls().Update(m_layout.GetItemRect(u"PlayerControls"));
    (void)m_pTheme->GetStatusBar().SetRect(m_layout.GetItemRect(u"Statusbar"));
    if (CDivantaWnd* pWindow = m_pTheme->GetWindow()) {
        const VXRect rcVideo = m_layout.GetItemRect(u"PIP");
        pWindow->PlaceDisplayWindow(std::nullopt, &rcVideo);
    }
    // Comes last, when the screens have their new rectangles and m_layout can tell which regions
    // show.
    RestoreFocus(rcView);
    return 1;
}

// Needs a live window, which Recalc checks before the call. The page is kept while the address is
// the same and its window exists, so a new layout just moves it instead of loading it again.
void CDivantaLayout::ShowWebPage(const CWString& strAddress, const VXRect& rc)
{
    CDivantaWnd* pWindow = m_pTheme->GetWindow();
    if (m_spWebPage && (m_strWebAddress != strAddress || !m_spWebPage->GetHwnd()))
        CloseWebPage();
    if (!m_spWebPage) {
        m_spWebPage = std::make_unique<ZNSimpleWebBrowser>(strAddress);
        (void)m_spWebPage->Create(VXWndRef::FromHwnd(pWindow->GetHwnd()));
        m_strWebAddress = strAddress;
        LogLine(eLogGeneral, u"CDivantaLayout::Recalc", u"The level shows the web page '%s'", strAddress);
    }
    if (const HWND hPage = m_spWebPage->GetHwnd())
        (void)::SetWindowPos(hPage, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs from the destructor and from each layout of a level that shows no web page, so a call
// without a page has to do nothing.
void CDivantaLayout::CloseWebPage()
{
    if (!m_spWebPage)
        return;
    m_spWebPage->DestroyBrowser();
    m_spWebPage.reset();
    m_strWebAddress.Empty();
}

// The screen named by the state comes first, so a new layout does not move the focus while that
// screen can still take it. Otherwise the order is list, button bar, root roller, navigation
// roller, and screen 0 when none of them shows.
void CDivantaLayout::RestoreFocus(const VXRect& rcView) const
{
    CDivantaScreenStack& screens = m_pTheme->GetScreens();
    if (screens.Activate(GetDivantaState().GetActiveScreen()))
        return;
    // The screen the state names cannot take the focus: the first region shown gives it to its
    // object (a level without a list, a plug-in's screen, starts in its rollers).
    if (!rcView.IsRectEmpty())
        (void)screens.Activate(&m_pTheme->GetMenuList());
    else if (!m_layout.GetItemRect(u"Navigation").IsRectEmpty())
        (void)screens.Activate(&m_pTheme->GetButtonBar());
    else if (!m_layout.GetItemRect(u"RootRoller").IsRectEmpty())
        (void)m_pTheme->GetRootRoller().ActivateScreen();
    else if (!m_layout.GetItemRect(u"NavigationRoller").IsRectEmpty())
        (void)m_pTheme->GetNavigationRoller().ActivateScreen();
    else
        (void)screens.Activate(0);
}
