/*
 * Adapts the filter panes window to the interface through which a library view's layout uses its
 * category panes. Most calls are passed straight on; the work done here is creating and filling
 * the panes, looping over them, and linking header buttons to pane numbers. CreatePanes has to
 * succeed before the panes are of use. After DestroyPanes the object is spent: only GetPanesWindow
 * and a further DestroyPanes check for the released window.
 */
#include "ui/main/libraryview/LibraryPanes.h"

#include "core/NumberText.h"
#include "platform/window/Window.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

// The filter panes window (CPanesWnd) as the library view's layout holds it.
class CFilterPanes final : public ILibraryPanes {
public:
    explicit CFilterPanes(HVDB* pLibrary) : m_spPanes(MakeVXWnd<CLibraryPanesView>(pLibrary, SPanesOptions{})) {}
    ~CFilterPanes() override { DestroyPanes(); }
    CFilterPanes(const CFilterPanes&) = delete;
    CFilterPanes& operator=(const CFilterPanes&) = delete;

    bool CreatePanes(CHVViewInfo& viewInfo, const VXWndRef& refParent) override
    {
        // The panes need the browser path, which is read from a library view's information; any
        // other kind of view information makes creation fail.
        auto* pPlace = dynamic_cast<CHVLibraryViewInfo*>(&viewInfo);
        if (!pPlace || !m_spPanes->Create(pPlace, &pPlace->GetBrowserPath(), true, refParent))
            return false;
        // What a host does after creating the panes: fill them (the files go to the view
        // when the user narrows them).
        m_spPanes->UpdatePanes(-1, false, false, true);
        return true;
    }
    HWND GetPanesWindow() const override { return m_spPanes ? m_spPanes->GetHwnd() : nullptr; }
    // Can be called again, as the destructor does after an explicit call: the released pointer is
    // null, so the second run does nothing.
    void DestroyPanes() override
    {
        if (m_spPanes && m_spPanes->GetHwnd() && ::IsWindow(m_spPanes->GetHwnd()))
            m_spPanes->Destroy();
        m_spPanes.reset();
    }
    void SetAlignment(int nAlignment) override
    {
        // Uses the same call as AddToLayout, but with no layout and no name, so just the alignment
        // is passed.
        CPanesWnd::SetAlignment(m_spPanes.get(), nullptr, nAlignment, CWString());
    }
    void SetSingleArtistCaption(bool bSingle) override { m_spPanes->SetSingleArtistCaption(bSingle); }
    int UpdatePanes(int nChanged, int nKeepSelections, int nUpdateView, int nNotify) override
    {
        return m_spPanes->UpdatePanes(nChanged, nKeepSelections != 0, nUpdateView != 0, nNotify != 0);
    }
    void RefreshPanes() override
    {
        for (int i = 0; i < m_spPanes->GetPaneCount(); ++i) {
            if (CCategoryPaneBase* pPane = m_spPanes->GetPane(i))
                pPane->Reload();
        }
    }
    bool HasSelection() const override
    {
        for (int i = 0; i < m_spPanes->GetPaneCount(); ++i) {
            // Both results start fresh for each pane. The search texts are not used here; the
            // first pane that reports a selection settles the answer.
            CWStringArray aSearches;
            bool bSelected = false;
            if (CCategoryPaneBase* pPane = m_spPanes->GetPane(i))
                pPane->GetSearch(aSearches, bSelected);
            if (bSelected)
                return true;
        }
        return false;
    }
    // Unlike the first fill in CreatePanes, this also updates the view, because dropping the
    // selections changes which files it should show.
    void ResetSelection() override { m_spPanes->UpdatePanes(-1, false, true, true); }
    void AddToLayout(CHVPaneLayout& layout, int nAlignment, const CWString& strName) override
    {
        CPanesWnd::SetAlignment(m_spPanes.get(), &layout, nAlignment, strName);
    }
    void AddDropdownButtons(CViewHeaderWnd& header) override
    {
        CHVBarWnd* pBar = header.GetTitleBar();
        for (int i = 0; pBar && i < m_spPanes->GetPaneCount(); ++i) {
            // The item name carries the pane's index: the third pane gets the prefix followed by
            // "2". OnHeaderItemClicked reads the number back, so both must keep to this form.
            if (CCategoryPaneBase* pPane = m_spPanes->GetPane(i))
                pBar->AddItem(kPaneDropdownPrefix + IntToText(i), pPane->GetPaneCaption(true, false), 0, true);
        }
    }
    bool OnHeaderItemClicked(CViewHeaderWnd& header, const CWString& strItem, const VXRect& rcScreen) override
    {
        const CWString strPrefix(kPaneDropdownPrefix);
        if (strItem.Left(strPrefix.GetLength()) != strPrefix)
            return false;
        // What follows the prefix is the pane's index, so a name ending in "2" opens the third
        // pane.
        const int nPane = ParseLeadingInt(strItem.Mid(strPrefix.GetLength(), strItem.GetLength()).View());
        m_spPanes->ShowDropdown(nPane, rcScreen, VXWndRef::FromWnd(&header), 0);
        return true;
    }

private:
    VXWndPtr<CPanesWnd> m_spPanes;
};

} // namespace

// The refresh callback is accepted only to fit the maker's signature; CFilterPanes keeps no link
// to the view.
std::unique_ptr<ILibraryPanes> MakeFilterPanes(HVDB* pLibrary, ILibraryViewRefresh&)
{
    return std::make_unique<CFilterPanes>(pLibrary);
}
