/*
 * Keeps the path as a flat item list in the toolbar base class, with a separator item before each
 * element except the first, so element k sits at index 2k. Changes to the items or the font end in
 * InvalidateLayout. For automatic menus, ItemFromPoint turns the item under the pointer into a
 * lasting marker object, and OnItemAutoMenu turns that marker back into an index and activates the
 * item.
 */
#include "ui/framework/kit/PathBarWnd.h"

#include "platform/gdi/Drawing.h"
#include "ui/framework/SkinItem.h"

namespace {

constexpr DWORD kPathSeparatorFlags = kToolbarItemNoOverflowMenu | kToolbarItemCompact;
constexpr DWORD kPathLinkFlags = kToolbarItemCompact | kToolbarItemLink;

// A path element is a name: its "&" is drawn, not taken for a mnemonic.
CWString ElementLabel(const CWString& strName)
{
    CWString strLabel = strName;
    strLabel.Replace(u"&", u"&&");
    return strLabel;
}

} // namespace

VXPathBarWnd::VXPathBarWnd() : VXToolbarWnd(BarKindPath), m_strSeparator(u" > ")
{
}

VXPathBarWnd::~VXPathBarWnd() = default;

void VXPathBarWnd::AddPathElement(const CWString& strLabel, const CWString& strParameter, bool bLink, bool bHasMenu)
{
    VXToolbarItemList& items = GetItems();
    if (items.GetCount() > 0)
        items.Add(VXToolbarItem(ItemText, 0, CWString(), -1, m_strSeparator, CWString(), kPathSeparatorFlags));
    // The menu wins over the link: an element with both becomes a menu button, and bLink then only
    // picks the flags.
    const int nType = bHasMenu ? ItemMenuButton : bLink ? ItemCommand : ItemText;
    items.Add(VXToolbarItem(nType, 0, strParameter, -1, ElementLabel(strLabel), CWString(),
                            bLink ? kPathLinkFlags : kToolbarItemCompact));
    InvalidateLayout();
}

void VXPathBarWnd::SetFirstElementText(const CWString& strText)
{
    VXToolbarItemList& items = GetItems();
    if (items.GetCount() == 0)
        return;
    items[0].m_strLabel = ElementLabel(strText);
    InvalidateLayout();
}

void VXPathBarWnd::ClearPath()
{
    GetItems().RemoveAll();
    InvalidateLayout();
}

void VXPathBarWnd::SetPathColors(COLORREF crText, COLORREF crHighlight)
{
    m_crText = crText;
    m_crHighlight = crHighlight;
    LOGFONTW logFont{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    // Integer steps: 400 becomes 480 and 700 becomes 840. A weight of 0 means no set weight and
    // counts as 400 first.
    logFont.lfWeight = (logFont.lfWeight > 0 ? logFont.lfWeight : FW_NORMAL) * 120 / 100;
    // The bar takes the new font before the old one goes.
    auto spFont = std::make_unique<CGdiObjectHolder>();
    if (spFont->CreateFontIndirect(logFont)) {
        SetFont(spFont->GetFont(), false);
        m_spBarFont = std::move(spFont);
    }
    InvalidateLayout();
}

void VXPathBarWnd::GetTextColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crSelected)
{
    crText = m_crText;
    crHighlight = m_crHighlight;
    crSelected = m_crHighlight;
}

int VXPathBarWnd::GetIdealHeight()
{
    HFONT hFont = GetFont();
    SIZE size{};
    // Without a DC the measured size stays 0 and the result is 2.
    if (const HDC hDC = CreateCompatibleDC(nullptr)) {
        const HGDIOBJ hOld = SelectObject(hDC, hFont ? static_cast<HGDIOBJ>(hFont) : GetStockObject(DEFAULT_GUI_FONT));
        GetTextExtentPoint32W(hDC, u"Ay", 2, &size);
        SelectObject(hDC, hOld);
        DeleteDC(hDC);
    }
    return size.cy + 2;
}

VXSkinItem* VXPathBarWnd::ItemFromPoint(VXPoint pt)
{
    const int nIndex = HitTest(pt);
    if (nIndex < 0 || nIndex >= GetItems().GetCount() || GetItems()[nIndex].m_nType != ItemMenuButton)
        return nullptr;
    // A hit on item 4 grows the list to 5 slots and fills just that one. The vector holds
    // pointers, so a marker keeps its address when the vector grows.
    if (m_aMenuMarks.size() <= static_cast<size_t>(nIndex))
        m_aMenuMarks.resize(static_cast<size_t>(nIndex) + 1);
    std::unique_ptr<VXSkinItem>& spMark = m_aMenuMarks[static_cast<size_t>(nIndex)];
    if (!spMark)
        spMark = std::make_unique<VXSkinItem>();
    return spMark.get();
}

bool VXPathBarWnd::OnItemAutoMenu(VXSkinItem* pItem)
{
    const int nIndex = IndexOfMark(pItem);
    // Markers outlive ClearPath, so an index found here can lie past the end of a shorter new
    // path.
    if (nIndex < 0 || nIndex >= GetItems().GetCount())
        return false;
    ActivateItem(nIndex, kToolbarHowAutoMenu);
    return true;
}

int VXPathBarWnd::IndexOfMark(const VXSkinItem* pItem) const
{
    if (!pItem)
        return -1;
    for (size_t i = 0; i < m_aMenuMarks.size(); ++i)
        if (m_aMenuMarks[i].get() == pItem)
            return static_cast<int>(i);
    return -1;
}
