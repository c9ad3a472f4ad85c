/*
 * Keeps a bar's elements in two forms: property objects that callers can look up and change, and
 * the path or toolbar elements that the base class draws. AddItem feeds both, and the element's
 * name travels with the drawn one, so a click or a menu request can hand it back to the owner.
 * Painting and menus go to that owner, and each such call is skipped while there is none.
 */
#include "ui/main/headers/HVBarWnd.h"

#include <algorithm>

#include "ui/framework/SkinDrawing.h"
#include "ui/framework/SkinTextItem.h"

namespace {

constexpr int kTitleLinePadding = 4;
constexpr DWORD kSideBySideLinkFlags = kToolbarItemCompact | kToolbarItemLink;

// The height of one title line as the header's earlier bars drew it.
int TitleLineHeight()
{
    CSkinTextItem probe(CWString(u"Ag"), false, true, kSkinTextCentreV, 0, 0, CHVBarWnd::c_nTextSizeScale,
                        CHVBarWnd::c_nTextWeightScale);
    // The padding counts twice, above and below: text 20 pixels high gives a line of 28.
    return probe.GetSize().cy + 2 * kTitleLinePadding;
}

} // namespace

bool CHVBarWnd::CreateBar(const VXWndRef& refParent, IHVBarOwner* pOwner)
{
    // The owner is set before the window is made, so a callback during creation already finds it.
    m_pOwner = pOwner;
    return Create(this, refParent) != 0;
}

void CHVBarWnd::AddItem(const CWString& strName, const CWString& strText, int nFlags, bool bMenuMark)
{
    auto spItem = std::make_unique<CHVBarItem>();
    spItem->SetString(u"Name", strName);
    spItem->SetString(u"Text", strText);
    spItem->SetInt(u"Flags", nFlags);
    spItem->SetInt(u"Menu", bMenuMark ? 1 : 0);
    AddItem(std::move(spItem));
}

void CHVBarWnd::AddItem(std::unique_ptr<CHVBarItem> spItem)
{
    // The values are read before the item moves into the list, because spItem is null afterwards.
    const CWString strName = spItem->GetString(u"Name");
    const CWString strText = spItem->GetString(u"Text");
    const int nFlags = spItem->GetInt(u"Flags", 0);
    const bool bMenuMark = spItem->GetInt(u"Menu", 0) != 0;
    m_aspItems.push_back(std::move(spItem));
    if (m_bPath) {
        AddPathElement(strText, strName, (nFlags & kBarItemLink) != 0, bMenuMark);
        return;
    }
    // The name goes in as the item's parameter, which the menu and click handlers below pass to
    // the owner. The item's own flags are not consulted in this form: it is drawn as a link
    // regardless.
    GetItems().Add(VXToolbarItem(bMenuMark ? ItemMenuButton : ItemCommand, 0, strName, -1, strText, CWString(),
                                 kSideBySideLinkFlags));
    InvalidateLayout();
}

CHVBarItem* CHVBarWnd::FindItem(const CWString& strName) const
{
    for (const auto& spItem : m_aspItems) {
        // With duplicate names the earliest added element is found. The list keeps ownership of
        // the result, so the pointer dies with ClearItems.
        if (spItem->GetString(u"Name") == strName)
            return spItem.get();
    }
    return nullptr;
}

void CHVBarWnd::ClearItems()
{
    m_aspItems.clear();
    ClearPath();
}

void CHVBarWnd::SetFirstItemText(const CWString& strText)
{
    if (m_aspItems.empty())
        return;
    m_aspItems.front()->SetString(u"Text", strText);
    SetFirstElementText(strText);
}

void CHVBarWnd::SetColors(COLORREF crText, COLORREF crHighlight)
{
    m_crText = crText;
    m_crHighlight = crHighlight;
    SetPathColors(crText, crHighlight);
}

void CHVBarWnd::MarkForLayout()
{
    if (GetHwnd())
        InvalidateLayout();
}

int CHVBarWnd::GetIdealHeight()
{
    return std::max(VXPathBarWnd::GetIdealHeight(), TitleLineHeight());
}

void CHVBarWnd::ShowContextMenu(VXPoint ptScreen)
{
    // The bar's own menu comes first; the owner is asked only where the bar has none to offer at
    // that point.
    if (OffersContextMenu(ptScreen))
        VXPathBarWnd::ShowContextMenu(ptScreen);
    else if (m_pOwner)
        m_pOwner->OnBarContextMenu(this, ptScreen);
}

int CHVBarWnd::DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen)
{
    // 0 reports that nothing was painted, 1 that the owner did it.
    if (!m_pOwner)
        return 0;
    m_pOwner->PaintBarBackground(this, dc, rcScreen);
    return 1;
}

int CHVBarWnd::GetToolbarTextColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crSelected)
{
    crText = m_crText;
    crHighlight = crSelected = m_crHighlight;
    return 1;
}

void CHVBarWnd::ShowToolbarItemMenu(VXToolbarWnd* /*pToolbar*/, int /*nIndex*/, const VXToolbarItem& item, int nLeft,
                                    int nTop, int nRight, int nBottom, int nHow)
{
    // Only the automatic opening is passed on as a flag; other ways of opening reach the owner as
    // 0.
    if (m_pOwner)
        m_pOwner->OnBarItemMenu(this, item.m_strParameter, VXRect(nLeft, nTop, nRight, nBottom),
                                nHow == kToolbarHowAutoMenu ? kToolbarHowAutoMenu : 0);
}

void CHVBarWnd::ExecuteToolbarItem(VXToolbarWnd* /*pToolbar*/, const VXToolbarItem& item, int /*nHow*/)
{
    if (m_pOwner)
        m_pOwner->OnBarItemChosen(this, item.m_strParameter, 0);
}
