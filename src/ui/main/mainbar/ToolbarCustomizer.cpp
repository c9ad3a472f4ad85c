#include "ui/main/mainbar/ToolbarCustomizer.h"

#include <algorithm>

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kSeparatorLine[] = u"Separator";

// The sort rank: separators, then menu titles, then the rest, so menu buttons are mixed with
// commands.
int CatalogueGroup(const VXToolbarItem& item)
{
    if (item.m_nType == ItemSeparator)
        return 0;
    return item.m_nType == ItemMenu ? 1 : 2;
}

// Labels that differ only in case count as equal; the stable sort then keeps them in catalogue
// order.
bool CatalogueItemLess(const VXToolbarItem& a, const VXToolbarItem& b)
{
    const int nGroupA = CatalogueGroup(a);
    const int nGroupB = CatalogueGroup(b);
    if (nGroupA != nGroupB)
        return nGroupA < nGroupB;
    return a.m_strLabel.CompareNoCase(b.m_strLabel) < 0;
}

} // namespace

// Only picks the index; the lists are not loaded until SelectToolbar is called. If several
// toolbars have the name, the last one is chosen. The toolbars are not owned.
CToolbarCustomizer::CToolbarCustomizer(std::vector<VXToolbarWnd*> aToolbars, const CWString& strCurrentName)
    : m_aToolbars(std::move(aToolbars))
{
    for (int i = 0; i < static_cast<int>(m_aToolbars.size()); ++i) {
        if (GetToolbarKindName(m_aToolbars[static_cast<size_t>(i)]->GetKind()) == strCurrentName)
            m_nSelected = i;
    }
}

// Null when the index lies past the end, as with an empty set of toolbars.
VXToolbarWnd* CToolbarCustomizer::GetToolbar() const
{
    return m_nSelected < static_cast<int>(m_aToolbars.size()) ? m_aToolbars[static_cast<size_t>(m_nSelected)] : nullptr;
}

SCustomizeLine CToolbarCustomizer::LineOf(const VXToolbarItem& item)
{
    // An item without a label is shown as a separator.
    return SCustomizeLine{item.m_strLabel.IsEmpty() ? Translate(kSeparatorLine) : item.m_strLabel, item.m_nIcon};
}

void CToolbarCustomizer::SelectToolbar(int nIndex)
{
    // A bad index leaves the earlier selection and its lists in place.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aToolbars.size()))
        return;
    m_nSelected = nIndex;
    VXToolbarWnd* pToolbar = GetToolbar();
    m_spCurrent = std::make_unique<VXToolbarItemList>(pToolbar);
    m_spCurrent->Load(pToolbar->GetKind());
    // Must follow the loading of m_spCurrent, which FillAvailable searches.
    FillAvailable();
}

void CToolbarCustomizer::FillAvailable()
{
    VXToolbarWnd* pToolbar = GetToolbar();
    m_spAvailable = std::make_unique<VXToolbarItemList>(pToolbar);
    VXToolbarItemList catalogue(pToolbar);
    catalogue.Load(BarKindCatalogue);
    std::vector<VXToolbarItem> aItems;
    for (int i = 0; i < catalogue.GetSize(); ++i) {
        const VXToolbarItem& item = catalogue[i];
        // Leaves out entries without a text and those already on the toolbar.
        if (!item.m_strLabel.IsEmpty() && m_spCurrent->Find(item) < 0)
            aItems.push_back(item);
    }
    std::stable_sort(aItems.begin(), aItems.end(), CatalogueItemLess);
    for (VXToolbarItem& item : aItems)
        m_spAvailable->Add(std::move(item));
}

std::vector<SCustomizeLine> CToolbarCustomizer::GetCurrentLines() const
{
    std::vector<SCustomizeLine> aLines;
    for (int i = 0; m_spCurrent && i < m_spCurrent->GetSize(); ++i)
        aLines.push_back(LineOf((*m_spCurrent)[i]));
    return aLines;
}

std::vector<SCustomizeLine> CToolbarCustomizer::GetAvailableLines() const
{
    std::vector<SCustomizeLine> aLines = {SCustomizeLine{Translate(kSeparatorLine), -1}};
    for (int i = 0; m_spAvailable && i < m_spAvailable->GetSize(); ++i)
        aLines.push_back(LineOf((*m_spAvailable)[i]));
    return aLines;
}

// Any stored mode other than 0 is reported as 1.
int CToolbarCustomizer::GetTextMode() const
{
    const VXToolbarWnd* pToolbar = GetToolbar();
    return pToolbar && ReadToolbarTextMode(pToolbar->GetKind()) != 0 ? 1 : 0;
}

int CToolbarCustomizer::AddEntry(int nAvailableLine, int nCurrentLine)
{
    if (!m_spCurrent || nAvailableLine < 0 || nAvailableLine > m_spAvailable->GetSize())
        return -1;
    const int nPosition = nCurrentLine < 0 ? m_spCurrent->GetSize() : nCurrentLine + 1;
    VXToolbarItem item;
    if (nAvailableLine > 0) {
        item = (*m_spAvailable)[nAvailableLine - 1];
        m_spAvailable->RemoveAt(nAvailableLine - 1);
    }
    const int nIndex = m_spCurrent->InsertAt(nPosition, std::move(item));
    ApplyChanges(false, GetTextMode());
    return nIndex;
}

int CToolbarCustomizer::RemoveEntry(int nCurrentLine)
{
    if (!m_spCurrent || nCurrentLine < 0 || nCurrentLine >= m_spCurrent->GetSize())
        return -2;
    m_spCurrent->RemoveAt(nCurrentLine);
    ApplyChanges(false, GetTextMode());
    // Rebuilt from the catalogue rather than appended to, which puts the entry back in its sorted
    // place and keeps a removed separator out.
    FillAvailable();
    return nCurrentLine < m_spCurrent->GetSize() ? nCurrentLine : -1;
}

int CToolbarCustomizer::MoveEntry(int nCurrentLine, int nStep)
{
    if (!m_spCurrent || nCurrentLine < 0 || nCurrentLine >= m_spCurrent->GetSize())
        return nCurrentLine;
    const int nTarget = nCurrentLine + nStep;
    if (nTarget < 0 || nTarget >= m_spCurrent->GetSize())
        return nCurrentLine;
    VXToolbarItem item = (*m_spCurrent)[nCurrentLine];
    m_spCurrent->RemoveAt(nCurrentLine);
    // The target needs no correction after the removal: moving B down in A B C D leaves A C D, and
    // inserting at 2 gives A C B D.
    m_spCurrent->InsertAt(nTarget, std::move(item));
    ApplyChanges(false, GetTextMode());
    return nTarget;
}

void CToolbarCustomizer::ApplyChanges(bool bReset, int nTextMode)
{
    VXToolbarWnd* pToolbar = GetToolbar();
    if (!pToolbar || !m_spCurrent)
        return;
    const int nKind = pToolbar->GetKind();
    if (bReset)
        m_spCurrent->LoadDefaults(nKind);
    // Saved before Reload, so that the toolbar finds the new layout and text mode already stored.
    m_spCurrent->Save(nKind);
    WriteToolbarTextMode(nKind, nTextMode);
    pToolbar->Reload();
    const HWND hParent = pToolbar->GetHwnd() ? GetParent(pToolbar->GetHwnd()) : nullptr;
    if (!hParent)
        return;
    RECT rc{};
    GetWindowRect(hParent, &rc);
    // Sent although the parent's size is unchanged, to make it arrange its children around a
    // toolbar whose own size may now differ.
    SendMessage(hParent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
}
