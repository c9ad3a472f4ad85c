/*
 * Gives the pages of the Options dialog their common behaviour. Dialog messages enter through the
 * page's window procedure and go on as virtual calls that a page overrides for saving, help and
 * row events. Row pages add one property list that fills the page, has the global settings helper
 * as its source and is destroyed with the page's window. A search works on the list's item tree
 * through a flag: rows are hidden first, then matches are shown again, so the tree itself stays
 * whole and an empty text restores it.
 */
#include "ui/main/options/OptionsPage.h"

#include <algorithm>
#include <memory>

#include "platform/com/Bstr.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/StringHelper.h"

namespace {

class CSettingsHelperSource : public IVXPropertySettings {
public:
    CWString GetSettingText(int nId) override { return GetSettingsHelper().GetString(nId); }
    int GetSettingInt(int nId) override { return GetSettingsHelper().GetInt(nId); }
    void SetSettingInt(int nId, int nValue) override { (void)GetSettingsHelper().SetInt(nId, nValue); }
    void SetSettingText(int nId, const CWString& strValue) override
    {
        (void)GetSettingsHelper().SetString(nId, strValue);
    }
};

// The row-label test of the search: the string service's, else a plain match without case.
class CRowLabelMatcher {
public:
    explicit CRowLabelMatcher(const CWString& strText) : m_strText(strText)
    {
        m_pStrings = GetStringHelper();
        // A service that returns no matcher also ends in the plain match.
        if (m_pStrings)
            m_spMatcher = m_pStrings->CreateMatcher(strText.View(), 0);
    }
    bool Matches(const CWString& strLabel) const
    {
        if (m_pStrings && m_spMatcher)
            return m_pStrings->FindWithMatcher(strLabel.View(), m_strText.View(), m_spMatcher.get(), 0) >= 0;
        return strLabel.FindNoCase(m_strText.View()) >= 0;
    }

private:
    CWString m_strText;
    CStringHelper* m_pStrings = nullptr;
    std::unique_ptr<CStringMatcher> m_spMatcher;
};

// Leaves pItem itself untouched, so a call on the root changes the rows below it but not the root.
void SetSubtreeHidden(VXViewItem* pItem, bool bHidden)
{
    for (int i = 0; i < pItem->GetChildCount(); ++i) {
        VXViewItem* pChild = pItem->GetChild(i);
        pChild->m_nFlags = bHidden ? (pChild->m_nFlags | kItemNoRow) : (pChild->m_nFlags & ~kItemNoRow);
        SetSubtreeHidden(pChild, bHidden);
    }
}

// Shows the matching rows with their groups (and a matching group's rows); true on a match.
bool ShowMatches(VXViewItem* pParent, const CRowLabelMatcher& matcher)
{
    // Counts on the caller having hidden the tree first, since it only clears flags. The loop goes
    // on after a hit because each further match has to be shown too.
    bool bAny = false;
    for (int i = 0; i < pParent->GetChildCount(); ++i) {
        VXViewItem* pRow = pParent->GetChild(i);
        if (matcher.Matches(pRow->GetText(0))) {
            bAny = true;
            // Walks up from the match to show its groups; the root, which has no parent, ends the
            // walk.
            for (VXViewItem* p = pRow; p && p->m_pParent; p = p->m_pParent)
                p->m_nFlags &= ~kItemNoRow;
            // The whole subtree is shown, so nothing below needs testing: with "seek", a group
            // "Stop & Seek" keeps its "Stop" row as well.
            SetSubtreeHidden(pRow, false);
        } else if (ShowMatches(pRow, matcher)) {
            bAny = true;
        }
    }
    return bAny;
}

} // namespace

IVXPropertySettings& GetOptionsSettingsSource()
{
    static CSettingsHelperSource s_source;
    return s_source;
}

// ---- CPropertiesPageWnd

bool CPropertiesPageWnd::CreatePage(const VXWndRef& refParent)
{
    return VXWnd::CreateChildWindow(this, CWString(), c_pszClassName, WS_CHILD | WS_CLIPCHILDREN, VXRect(), refParent);
}

void CPropertiesPageWnd::OnInitialize()
{
    idealSize = VXSize(kOptionsPageWidth, kOptionsPageHeight);
}

void CPropertiesPageWnd::SetFormWindow(HWND hForm)
{
    RECT rc{};
    if (!hForm || !::GetWindowRect(hForm, &rc))
        return;
    // Only ever grows the page: from 614 x 476, a form of 700 x 400 gives 700 x 476.
    idealSize.cx = std::max(idealSize.cx, static_cast<int>(rc.right - rc.left));
    idealSize.cy = std::max(idealSize.cy, static_cast<int>(rc.bottom - rc.top));
}

LRESULT CPropertiesPageWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_OPTIONS_PAGE_SAVE:
        return OnOK(wParam, lParam);
    case WM_VX_PROPERTYNOTIFY:
        (void)OnOptionsTreeCtrlEvent(static_cast<int>(wParam), StringFromBstr(reinterpret_cast<BSTR>(lParam)));
        return 1;
    case WM_COMMAND:
        if (wParam == kOptionsHelpCommand) {
            OnHelp();
            return 1;
        }
        break;
    default:
        break;
    }
    return VXContainerWnd::WindowProc(nMessage, wParam, lParam);
}

// ---- CPropertiesBaseDlg

CPropertiesBaseDlg::CPropertiesBaseDlg() : m_spRows(MakeVXWnd<VXPropertyList>())
{
    m_spRows->SetSettings(&GetOptionsSettingsSource());
}

CPropertiesBaseDlg::~CPropertiesBaseDlg()
{
    // Done here rather than left to a base destructor, where virtual calls no longer reach this
    // class's OnDestroy and m_spRows is already gone.
    if (IsWindow())
        Destroy();
}

void CPropertiesBaseDlg::OnInitialize()
{
    CPropertiesPageWnd::OnInitialize();
    (void)m_spRows->Create(VXWndRef::FromWnd(this), VXRect(), kOptionsRowListId);
}

void CPropertiesBaseDlg::LayoutChildren(VXLayoutRect& area)
{
    CPropertiesPageWnd::LayoutChildren(area);
    if (m_spRows->GetHwnd())
        m_spRows->SetWindowPos(VXWndRef(), 0, 0, area.GetArea(1).Width(), area.GetArea(1).Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPropertiesBaseDlg::OnDestroy()
{
    if (m_spRows->GetHwnd())
        m_spRows->Destroy();
    CPropertiesPageWnd::OnDestroy();
}

int CPropertiesBaseDlg::MatchesSearch(const CWString& strText)
{
    VXPropertyList& rows = *m_spRows;
    VXViewItem* pRoot = rows.GetRoot();
    // Without a list window or a root there is nothing to search, so the answer is that of a page
    // without rows.
    if (!rows.GetHwnd() || !pRoot)
        return strText.IsEmpty() ? 1 : 0;
    int nResult = 1;
    {
        VXItemViewUpdate update(rows);
        // An empty text clears the flag everywhere, which undoes the previous search.
        SetSubtreeHidden(pRoot, !strText.IsEmpty());
        if (!strText.IsEmpty())
            nResult = ShowMatches(pRoot, CRowLabelMatcher(strText)) ? 1 : 0;
        rows.MarkDirty(kDirtyInsert | kDirtyExpand);
    }
    (void)rows.SetScrollPosition(0, 0);
    RecalcLayout(true);
    return nResult;
}

CWString CPropertiesBaseDlg::MakePath(const CWString& strGroup, const CWString& strRow) const
{
    return strGroup + m_spRows->GetSeparator() + strRow;
}
