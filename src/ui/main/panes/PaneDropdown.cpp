/*
 * Shows a category pane inside a drop-down and puts it back afterwards. An item name such as "Pane
 * Dropdown 2" is turned into an index, which picks the drop-down object, and that object looks up
 * its pane by the same index. GetControlWindow reloads the pane and hands over its window,
 * OnPlaced restores scroll and focus, and OnClosed returns window and focus.
 */
#include "ui/main/panes/PaneDropdown.h"

#include "core/NumberText.h"
#include "platform/window/Window.h"
#include "ui/main/panes/PanesWnd.h"

VXWndRef CPaneDropdown::GetControlWindow()
{
    CCategoryPaneBase* pPane = m_panes.GetPane(m_nIndex);
    if (!pPane)
        return VXWndRef();
    // Read here, before OnPlaced moves the focus into the pane, because OnClosed needs the earlier
    // window.
    m_hFocusBefore = ::GetFocus();
    pPane->Reload();
    return pPane->GetWindowRef();
}

VXSize CPaneDropdown::GetIdealSize()
{
    CCategoryPaneBase* pPane = m_panes.GetPane(m_nIndex);
    return pPane ? VXSize(pPane->GetIdealWidth(), pPane->GetIdealHeight()) : VXSize(0, 0);
}

void CPaneDropdown::OnPlaced()
{
    if (CCategoryPaneBase* pPane = m_panes.GetPane(m_nIndex)) {
        pPane->RestoreScroll();
        pPane->FocusPane();
        pPane->LogShownRows();
    }
}

void CPaneDropdown::OnClosed()
{
    const HWND hPane = controlWindow.GetHwnd();
    if (!::IsWindow(hPane))
        return;
    ::ShowWindow(hPane, SW_HIDE);
    // Windows destroys child windows with their parent, so the pane goes back under the panes
    // window to outlive the drop-down.
    if (::IsWindow(m_panes.GetHwnd()))
        ::SetParent(hPane, m_panes.GetHwnd());
    // The keyboard goes back where it was (else to the panes' top window), not to the hidden pane.
    HWND hFocus = m_hFocusBefore;
    m_hFocusBefore = nullptr;
    // The remembered window may have been destroyed or hidden while the drop-down was open.
    if (!::IsWindow(hFocus) || !::IsWindowVisible(hFocus))
        hFocus = ::IsWindow(m_panes.GetHwnd()) ? ::GetAncestor(m_panes.GetHwnd(), GA_ROOT) : nullptr;
    if (hFocus)
        (void)::SetFocus(hFocus);
}

int CPanesWnd::ShowDropdown(int nIndex, const VXRect& rcAnchor, const VXWndRef& refOwner, int nGraceMs)
{
    // Also turns away the -1 that DropdownIndexOf gives for a name it cannot read.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aspDropdowns.size()))
        return 0;
    bool bDestroyed = false;
    m_aspDropdowns[static_cast<size_t>(nIndex)]->Show(refOwner, nIndex, rcAnchor, nGraceMs, &bDestroyed);
    return 1;
}

bool CPanesWnd::CloseDropdown(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aspDropdowns.size()) ||
        !m_aspDropdowns[static_cast<size_t>(nIndex)]->hostMenu)
        return false;
    m_aspDropdowns[static_cast<size_t>(nIndex)]->Close();
    return true;
}

// The object is appended whatever nIndex says, while ShowDropdown finds it by position. Calls must
// therefore come in index order from 0, or a drop-down would show another pane.
void CPanesWnd::CreateDropdown(int nIndex)
{
    m_aspDropdowns.push_back(std::make_unique<CPaneDropdown>(*this, nIndex));
}

namespace {

// The number after "Pane Dropdown " (compared ignoring case), else -1.
int DropdownIndexOf(const CWString& strName)
{
    const CWString strPrefix(kPaneDropdownPrefix);
    if (strName.GetLength() <= strPrefix.GetLength() ||
        strName.Left(strPrefix.GetLength()).CompareNoCase(strPrefix.View()) != 0)
        return -1;
    const CWString strNumber = strName.MidFrom(strPrefix.GetLength());
    for (char16_t ch : strNumber.View())
        if (ch < u'0' || ch > u'9')
            return -1;
    // Nine digits reach at most 999,999,999, which fits an int; a longer number counts as no
    // index.
    return strNumber.GetLength() > 9 ? -1 : static_cast<int>(TextToInt64(strNumber));
}

} // namespace

void AddPaneDropdownItems(const std::function<void(const CWString&, const CWString&)>& fnAdd, CPanesWnd& panes)
{
    // The names made here are the ones DropdownIndexOf reads back, so prefix and number must keep
    // this form.
    for (int i = 0; i < panes.GetPaneCount(); ++i)
        fnAdd(CWString::FormatNew(u"%s%d", kPaneDropdownPrefix, i), panes.GetPane(i)->GetPaneCaption(false, false));
}

int ShowPaneDropdown(CPanesWnd& panes, const CWString& strItemName, const VXRect& rcScreen, uint32_t nItemFlags,
                     const VXWndRef& refOwner)
{
    constexpr uint32_t kDelayedItem = 0x8;
    return panes.ShowDropdown(DropdownIndexOf(strItemName), rcScreen, refOwner, (nItemFlags & kDelayedItem) ? 500 : -1);
}

int ShowOwnPaneDropdown(CPanesWnd& panes, const CWString& strItemName, const VXRect& rcScreen)
{
    return panes.ShowDropdown(DropdownIndexOf(strItemName), rcScreen, VXWndRef::FromWnd(&panes), -1);
}
