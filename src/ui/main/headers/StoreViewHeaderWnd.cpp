/*
 * Runs the header of a store's place: a bar of store links, a Favorites button, a button with the
 * favorites menu and, if the store offers one, an account button. GetStore looks the store up by
 * name, and no method relies on finding it. InternalUpdateUI copies links, favorites and account
 * items into members, and menu ids and bar item names are indexes or commands from those copies.
 * Layout cuts the row from the right: first the buttons, then the base class's part, then the
 * links bar in what is left.
 */
#include "ui/main/headers/StoreViewHeaderWnd.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinMetrics.h"
#include "ui/main/headers/ServiceViewHeaders.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr int kStoreChanged = 34067;
constexpr int kViewAreaChanged = 34007;
constexpr int kLinksBarMinimumSpace = 128;
constexpr int kMenuButtonHeightExtra = 4;

// The size follows the caption, so it has to be asked for again after a text change. Placing and
// row height both use it and therefore agree.
VXSize ButtonSize(const CSkinButtonItem* pButton)
{
    return GetSkinItemMinSize(true, u"Frame", u"Button", pButton->GetString(u"Text").View());
}

} // namespace

CStoreViewHeaderWnd::CStoreViewHeaderWnd(const CWString& strStoreName) : m_strStoreName(strStoreName)
{
    m_nExpanded = 0;
    m_nShowDescription = 0;
}

CStoreViewHeaderWnd::~CStoreViewHeaderWnd() = default;

// Null without tools, without a store manager or when the name is not found. Callers test each
// result, since the answer can differ from one call to the next.
CStore* CStoreViewHeaderWnd::GetStore() const
{
    CHVToolsCore* pTools = GetToolsCore();
    CStoreManager* pStores = pTools ? pTools->GetStoreManager(true) : nullptr;
    return pStores ? pStores->FindStore(m_strStoreName) : nullptr;
}

int CStoreViewHeaderWnd::Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd)
{
    const int nResult = CViewHeaderWnd::Initialize(pViewInfo, pListWnd);
    EnsureToolTip(kHeaderToolTipMs);
    // The store's links replace the web links, whatever the product's links option.
    m_spLinksBar = MakeVXWnd<CHVBarWnd>(false);
    // The bar needs this window as its parent, so the base class's Initialize has to come first.
    // After a failure the pointer is null, which FillLinksBar and LayoutRightArea take as "no
    // links bar".
    if (!GetHwnd() || !m_spLinksBar->CreateBar(VXWndRef::FromWnd(this), this))
        m_spLinksBar.reset();
    if (CStore* pStore = GetStore())
        pStore->GetFavorites(m_aFavorites, m_strButtonText);
    return nResult;
}

// The elements appear at the next InternalUpdateUI, which calls fnAddItems; this call alone leaves
// the title bar as it is.
void CStoreViewHeaderWnd::SetDropdowns(SStoreHeaderDropdowns dropdowns)
{
    m_dropdowns = std::move(dropdowns);
}

int CStoreViewHeaderWnd::InternalUpdateUI(int)
{
    FillLinksBar();
    if (CHVBarWnd* pTitle = GetTitleBar(); pTitle && m_dropdowns.fnAddItems) {
        // The adder holds a bare pointer to the title bar, so the callback may use it during this
        // call but must not keep it.
        m_dropdowns.fnAddItems([pTitle](const CWString& strName, const CWString& strCaption) {
            pTitle->AddItem(strName, strCaption, 0, true);
        });
        pTitle->MarkForLayout();
    }
    // Favorites are read before the buttons are made, because the same call fills m_strButtonText,
    // the menu button's caption. Without a store the last caption stays.
    CStore* pStore = GetStore();
    if (pStore)
        pStore->GetFavorites(m_aFavorites, m_strButtonText);
    RemoveButton(m_pFavoritesButton);
    RemoveButton(m_pMenuButton);
    AddImageItem(m_pFavoritesButton, Translate(u"Favorites"), u"Frame", u"Button");
    m_pFavoritesButton->SetInt(u"Enabled", 1);
    AddImageItem(m_pMenuButton, m_strButtonText, u"Frame", u"Button");
    // The || binds tighter than the ?:, so this reads "(no store, or store enabled) ? 1 : 0".
    // Without a store the button is enabled.
    m_pMenuButton->SetInt(u"Enabled", !pStore || pStore->IsEnabled() ? 1 : 0);
    // Removed on each refresh and made again only if the store gives an account menu, so the
    // button goes away when the menu does.
    RemoveButton(m_pAccountButton);
    if (pStore && pStore->GetAccountMenu(m_strAccountTitle, m_aAccountItems)) {
        AddImageItem(m_pAccountButton, m_strAccountTitle, u"Frame", u"Button");
        m_pAccountButton->SetInt(u"Enabled", 1);
    }
    return 1;
}

int CStoreViewHeaderWnd::FillLinksBar()
{
    if (!m_spLinksBar)
        return 0;
    COLORREF crText = 0;
    COLORREF crHighlight = 0;
    COLORREF crPressed = 0;
    GetBarColors(crText, crHighlight, crPressed);
    m_spLinksBar->SetColors(crText, crHighlight);
    // Cleared before the store is asked, so that without a store the bar ends up empty and shows
    // no old links.
    m_aLinks.clear();
    if (CStore* pStore = GetStore())
        pStore->GetLinks(m_aLinks);
    m_spLinksBar->ClearItems();
    CWString strLogged;
    for (size_t i = 0; i < m_aLinks.size(); ++i) {
        // The item's name is its index in m_aLinks as text, "2" for the third link, and
        // OnBarItemChosen parses it back. The list and the bar's items must therefore be refilled
        // together.
        m_spLinksBar->AddItem(CWString::FormatNew(u"%d", static_cast<int>(i)), m_aLinks[i].strName, 0, false);
        // An asterisk marks a link without an address: A with one and B without give "A | B*".
        strLogged += (i > 0 ? u" | " : u"") + m_aLinks[i].strName + (m_aLinks[i].strLink.IsEmpty() ? u"*" : u"");
    }
    if (strLogged != m_strLoggedLinks) {
        m_strLoggedLinks = strLogged;
        LogLine(eLogGeneral, u"CStoreViewHeaderWnd", u"Links: %s", strLogged.GetString());
    }
    m_spLinksBar->MarkForLayout();
    return 1;
}

int CStoreViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>&)
{
    apLeft = {m_pMenuButton, m_pFavoritesButton};
    if (m_pAccountButton)
        apLeft.push_back(m_pAccountButton);
    return 1;
}

void CStoreViewHeaderWnd::PlaceButton(CSkinButtonItem* pButton, VXLayoutRect& row)
{
    if (!pButton)
        return;
    // The row must be strictly wider than button plus gap. With a button of 90 and a gap of 8, for
    // example, a row of 98 is too narrow and one of 99 fits.
    const VXSize size = ButtonSize(pButton);
    if (row.GetArea(1).Width() <= size.cx + kStoreButtonGap)
        return;
    pButton->SetRect(row.CutRightBox(size.cx, size.cy, kStoreButtonGap, true, true, false));
}

int CStoreViewHeaderWnd::LayoutRightArea(VXLayoutRect& row)
{
    if (GetStore()) {
        // Set before placing, because PlaceButton measures the caption.
        if (m_pMenuButton)
            m_pMenuButton->SetString(u"Text", m_strButtonText);
        // Each call cuts from the right end, so the first button placed stands furthest right: on
        // the screen the order is Favorites, menu button, account button.
        PlaceButton(m_pAccountButton, row);
        PlaceButton(m_pMenuButton, row);
        PlaceButton(m_pFavoritesButton, row);
        LogFavoritesButtonPlace();
        LogButtonPlace(m_pAccountButton, u"Account", m_rcLoggedAccount);
    }
    CViewHeaderWnd::LayoutRightArea(row);
    if (!m_spLinksBar)
        return 1;
    const VXRect& rcRow = row.GetArea(1);
    VXRect rcBar;
    // With no links, or a row of 128 or less, rcBar stays empty and the SetRect below gives the
    // bar no area.
    if (m_spLinksBar->GetItemCount() > 0 && rcRow.Width() > kLinksBarMinimumSpace) {
        const VXSize ideal = m_spLinksBar->GetIdealSize();
        // A negative ideal width means the whole row; otherwise the row's width is the limit. In a
        // row from 100 to 500, an ideal width of 150 puts the bar at 350 to 500, and 600 is cut to
        // 400. The bar's rectangle is worked out before InsetRight, as rcRow may change with the
        // row.
        const int nWidth = ideal.cx < 0 ? rcRow.Width() : std::min(ideal.cx, rcRow.Width());
        rcBar = VXRect(rcRow.right - nWidth, rcRow.top, rcRow.right, rcRow.bottom);
        row.InsetRight(nWidth + kStoreButtonGap);
    }
    VXWndRef::FromWnd(m_spLinksBar.get()).SetRect(rcBar);
    // An empty rectangle is not converted, since its screen position would change with each move
    // of the window and be logged again.
    const VXRect rcScreen = rcBar.IsRectEmpty() ? VXRect() : ClientToScreenRect(rcBar);
    if (rcScreen != m_rcLoggedLinks) {
        m_rcLoggedLinks = rcScreen;
        LogLine(eLogGeneral, u"CStoreViewHeaderWnd", u"Links bar at %d,%d %dx%d", rcScreen.left, rcScreen.top,
                rcScreen.Width(), rcScreen.Height());
    }
    return 1;
}

// Where the Favorites button went on the screen, once per new place.
void CStoreViewHeaderWnd::LogFavoritesButtonPlace()
{
    LogButtonPlace(m_pFavoritesButton, u"Favorites", m_rcLoggedFavorites);
}

// rcLogged is the caller's record of the last place logged, one for each button. A button without
// an area is skipped and leaves the record as it was.
void CStoreViewHeaderWnd::LogButtonPlace(CSkinButtonItem* pButton, const char16_t* pszName, VXRect& rcLogged)
{
    if (!pButton || pButton->GetRect().IsRectEmpty())
        return;
    const VXRect rc = ClientToScreenRect(pButton->GetRect());
    if (rc == rcLogged)
        return;
    rcLogged = rc;
    LogLine(eLogGeneral, u"CStoreViewHeaderWnd", u"%s button at %d,%d %dx%d", pszName, rc.left, rc.top, rc.Width(),
            rc.Height());
}

int CStoreViewHeaderWnd::GetTopRowHeight()
{
    const int nBase = CViewHeaderWnd::GetTopRowHeight();
    if (!m_pMenuButton)
        return nBase;
    // The row grows only if the button needs it: a base of 24 and a button of 26 give 30, while a
    // base of 32 stays 32.
    return std::max(nBase, ButtonSize(m_pMenuButton).cy + kMenuButtonHeightExtra);
}

int CStoreViewHeaderWnd::IsUpdateNotification(int nCode, intptr_t)
{
    // The base class is not asked here, so these three codes alone refresh the header.
    return nCode == kStoreChanged || nCode == kViewAreaChanged || nCode == HVC_VIEW_SETTINGS_APPLIED ? 1 : 0;
}

void CStoreViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // The account button can be missing, so pItem is tested for null in each case before the
    // pointers are compared.
    if (pItem && pItem == m_pMenuButton) {
        ShowFavoritesMenu();
    } else if (pItem && pItem == m_pAccountButton) {
        ShowAccountMenu();
    } else if (pItem && pItem == m_pFavoritesButton) {
        if (CStore* pStore = GetStore())
            pStore->ShowFavorites(ClientToScreenRect(m_pFavoritesButton->GetRect()).ToRECT());
    } else {
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
    }
}

void CStoreViewHeaderWnd::ShowFavoritesMenu()
{
    if (m_aFavorites.empty())
        return;
    CHVMenu menu(1, 0, VXWndRef::FromWnd(this));
    VXMenuLevel* pRoot = menu.GetRootPopup();
    if (!pRoot)
        return;
    // The menu id is the index in m_aFavorites. An entry with an empty name becomes a separator
    // but still uses up its index, so A, separator, B give the ids 0 and 2 and the choice needs no
    // mapping.
    for (size_t i = 0; i < m_aFavorites.size(); ++i) {
        const SStoreFavorite& favorite = m_aFavorites[i];
        if (favorite.strName.IsEmpty())
            pRoot->AddSeparator();
        else
            pRoot->AddItem(static_cast<int>(i), favorite.strName, favorite.nMarker == 0 ? kVXMenuDisabled : 0);
    }
    const VXRect rcButton = ClientToScreenRect(m_pMenuButton->GetRect());
    menu.TrackAtPoint(0, rcButton.left, rcButton.bottom);
    // Id 0 is the first favorite, so only a negative id counts as no choice. The account menu
    // differs: there 0 stands for a separator and is refused too.
    const int nChosen = menu.GetChosen().m_nId;
    // The store may have changed its favorites while the menu was open.
    if (nChosen < 0 || nChosen >= static_cast<int>(m_aFavorites.size()))
        return;
    // Looked up only now, after the menu has closed, so no store pointer is held while it is open.
    if (CStore* pStore = GetStore())
        pStore->OpenFavorite(m_aFavorites[static_cast<size_t>(nChosen)]);
}

void CStoreViewHeaderWnd::ShowAccountMenu()
{
    CStore* pStore = GetStore();
    // The menu follows the signed-in state as it is now.
    if (!pStore || !pStore->GetAccountMenu(m_strAccountTitle, m_aAccountItems))
        return;
    CHVMenu menu(1, 0, VXWndRef::FromWnd(this));
    VXMenuLevel* pRoot = menu.GetRootPopup();
    if (!pRoot)
        return;
    // Command 0 marks a separator. Other commands serve as menu ids and go to RunAccountCommand
    // unchanged, so they must be positive to pass the test after the menu closes.
    for (const SStoreAccountItem& item : m_aAccountItems) {
        if (item.nCommand == 0)
            pRoot->AddSeparator();
        else
            pRoot->AddItem(item.nCommand, item.strText, item.bEnabled ? 0 : kVXMenuDisabled);
    }
    const VXRect rcButton = ClientToScreenRect(m_pAccountButton->GetRect());
    menu.TrackAtPoint(0, rcButton.left, rcButton.bottom);
    const int nChosen = menu.GetChosen().m_nId;
    if (nChosen <= 0)
        return;
    LogLine(eLogGeneral, u"CStoreViewHeaderWnd", u"Account command %d", nChosen);
    (void)pStore->RunAccountCommand(nChosen);
}

int CStoreViewHeaderWnd::OnBarItemChosen(CHVBarWnd* pBar, const CWString& strItem, int nFlags)
{
    if (!pBar || pBar != m_spLinksBar.get())
        return CViewHeaderWnd::OnBarItemChosen(pBar, strItem, nFlags);
    // The name is the index text from FillLinksBar. The range test below also covers a list that
    // has become shorter since the bar was filled.
    const int nIndex = ParseLeadingInt(strItem.View());
    CStore* pStore = GetStore();
    // The tab of the page shown has no link.
    if (!pStore || nIndex < 0 || nIndex >= static_cast<int>(m_aLinks.size()) ||
        m_aLinks[static_cast<size_t>(nIndex)].strLink.IsEmpty())
        return 0;
    pStore->OpenStoreLink(m_aLinks[static_cast<size_t>(nIndex)].strLink);
    return 1;
}

int CStoreViewHeaderWnd::OnBarItemMenu(CHVBarWnd* pBar, const CWString& strItem, const VXRect& rcScreen, int nFlags)
{
    // The drop-downs' owner is asked first for an element of the title bar. If it returns false,
    // or no fnShow is set, the request goes on to the base class.
    if (pBar && pBar == GetTitleBar() && m_dropdowns.fnShow &&
        m_dropdowns.fnShow(strItem, rcScreen, nFlags, VXWndRef::FromWnd(this)))
        return 1;
    return CViewHeaderWnd::OnBarItemMenu(pBar, strItem, rcScreen, nFlags);
}

// Where the drop-downs' elements went on the screen, once per new place.
int CStoreViewHeaderWnd::LayoutTitleBar(VXLayoutRect& row)
{
    const int nResult = CViewHeaderWnd::LayoutTitleBar(row);
    CHVBarWnd* pTitle = GetTitleBar();
    if (!pTitle || !m_dropdowns.fnAddItems || !pTitle->GetHwnd())
        return nResult;
    // Lays the items out now, so that the rectangles read below belong to the row just set.
    pTitle->Layout();
    CWString strPlaces;
    for (const VXToolbarItem& item : pTitle->GetItems()) {
        // Only shown drop-downs are logged; the title itself and plain items are passed over.
        if (item.m_strParameter == u"Title" || !item.IsMenuEntry() || !item.IsShown())
            continue;
        const VXRect rc = pTitle->ClientToScreenRect(item.m_rect);
        strPlaces += CWString::FormatNew(u"%s%s at %d,%d %dx%d", strPlaces.IsEmpty() ? u"" : u" | ",
                                         item.m_strLabel.GetString(), rc.left, rc.top, rc.Width(), rc.Height());
    }
    if (strPlaces != m_strLoggedDropdowns) {
        m_strLoggedDropdowns = strPlaces;
        LogLine(eLogGeneral, u"CStoreViewHeaderWnd", u"Drop-downs: %s", strPlaces.GetString());
    }
    return nResult;
}

int CStoreViewHeaderWnd::TakesDropAt(VXPoint pt)
{
    // The point is in client coordinates, like the button's rectangle. Without a store nothing is
    // accepted, so no drop is offered that DropPaths would refuse.
    return m_pFavoritesButton && GetStore() && VXRect::PtInRect(&m_pFavoritesButton->GetRect(), pt.x, pt.y) ? 1 : 0;
}

int CStoreViewHeaderWnd::DropPaths(VXPoint pt, const std::vector<CWString>& aPaths)
{
    CStore* pStore = GetStore();
    // The point is tested again here, so a drop beside the button returns 0 and adds nothing,
    // whatever an earlier TakesDropAt said.
    if (!pStore || aPaths.empty() || !TakesDropAt(pt))
        return 0;
    CWStringArray astrFiles;
    for (const CWString& strPath : aPaths)
        astrFiles.Add(strPath);
    pStore->AddFavorites(astrFiles);
    return 1;
}

void InstallStoreViewHeader()
{
    SetPlaceViewHeaderMaker(eViewKindStore,
                            [](CHVViewInfo& viewInfo, const VXWndRef& refParent,
                               CZNFileListCtrl* pList) -> std::unique_ptr<CViewHeaderWnd> {
                                // The place's store name is read once, at creation, and is the key
                                // for the lookups in GetStore.
                                auto spHeader = std::make_unique<CStoreViewHeaderWnd>(
                                    viewInfo.GetString(kViewInfoStoreName));
                                if (!spHeader->CreateHeader(refParent, &viewInfo, pList))
                                    return nullptr;
                                return spHeader;
                            });
}
