/*
 * Keeps what a view tab shows and the places it has been, and connects view informations to the
 * main UI window. ShowViewInfo hands that window a CViewInfoMainUIView, whose CreateView makes a
 * content and passes it to SetContent, which releases the old view, stores the new one and records
 * a clone of its place in the history. GoHistory shows a stored place by the same route with
 * m_bNavigating raised, so that the repeat adds no step. The free functions answer for the active
 * tab or for the context view information, and InstallViewTabs hooks these answers into the other
 * parts of the UI at start-up.
 */
#include "ui/main/views/ViewTab.h"

#include <algorithm>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Window.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/main/headers/ViewHeaderPlace.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/uicore/ViewTabs.h"
#include "ui/main/viewinfo/StartViewInfo.h"
#include "ui/main/viewinfo/ViewInfoState.h"
#include "ui/main/views/FileView.h"

namespace {

// Raised before each use, so the first entry gets 1 and 0 stays free to mean that a tab has no
// current entry.
uint32_t g_nHistorySerial = 0;
// Comes before the active tab in GetCurrentViewInfo while it is set. It is owned here, so setting
// another or null destroys it, and pointers handed out earlier die with it.
std::unique_ptr<CHVViewInfo> g_spContextViewInfo;

// The view a tab shows by default: the factory's default view information's view when it makes
// one, else the whole library in a file view.
class CDefaultMainUIView final : public IMainUIViewInfo {
public:
    CDefaultMainUIView()
    {
        // Without a factory m_spViewInfo stays null, which GetName and CreateView both take to
        // mean the library.
        if (CHVFactory* pFactory = GetFactory())
            m_spViewInfo.reset(pFactory->CreateDefaultViewInfo());
        // A start page with nothing to show leaves the tab, and its name, to the library.
        if (m_spViewInfo && m_spViewInfo->GetKind() == eViewKindStart && !CHVStartViewInfo::HasStartPage())
            m_spViewInfo.reset();
    }
    CWString GetName() const override { return m_spViewInfo ? m_spViewInfo->GetDisplayName() : u"Library"; }
    HWND CreateView(HWND hParent, int nTabId) override
    {
        if (m_spViewInfo) {
            // A default place that yields no window falls through to the library file view.
            if (const HWND hView = CViewInfoMainUIView(*m_spViewInfo).CreateView(hParent, nTabId))
                return hView;
        }
        CHVViewTab* pTab = GetViewTab(nTabId);
        // The content is made before SetContent releases the old view, so a failure here leaves
        // the tab as it was.
        std::unique_ptr<CHVViewContent> spContent = pTab ? CreateLibraryFileView(VXWndRef::FromHwnd(hParent)) : nullptr;
        if (!spContent)
            return nullptr;
        CHVViewTabView& view = CHVViewTabView::Of(*pTab);
        view.SetContent(std::move(spContent));
        // Read back through the tab's view side, because spContent was moved from and is null by
        // now.
        return view.GetViewWindow();
    }

private:
    std::unique_ptr<CHVViewInfo> m_spViewInfo;
};

} // namespace

CHVViewTabView::~CHVViewTabView()
{
    // Destroying the content pointer alone would skip the DestroyWindow call. ReleaseView also
    // uses m_tab, so the tab must still be usable while its part is destroyed.
    ReleaseView();
}

CHVViewTabView& CHVViewTabView::Of(CHVViewTab& tab)
{
    // The cast gives null both for a tab without a part and for a part of another type; either way
    // a new view side becomes the tab's part.
    if (auto* pView = dynamic_cast<CHVViewTabView*>(tab.GetPart()))
        return *pView;
    auto spView = std::make_unique<CHVViewTabView>(tab);
    // The reference is taken before the move; the object stays where it is on the heap and belongs
    // to the tab from then on.
    CHVViewTabView& view = *spView;
    tab.SetPart(std::move(spView));
    return view;
}

HWND CHVViewTabView::GetViewWindow() const
{
    const HWND hView = m_spContent ? m_spContent->GetViewRef().GetHwnd() : nullptr;
    // The content can outlive its window, so a handle that Windows no longer knows counts as no
    // window.
    return hView && ::IsWindow(hView) ? hView : nullptr;
}

int CHVViewTabView::ShowViewInfo(CHVViewInfo& viewInfo, int nShowOption, bool bNewTab)
{
    CHVViewTab* pTarget = &m_tab;
    if (bNewTab) {
        if (CHVUICore* pUICore = GetUICore()) {
            CHVViewTabs tabs(*pUICore);
            const CHVSplitGroup* pGroup = tabs.GetSplitGroupOfTab(m_tab.GetId());
            // The group's index is its distance from the start of the array, so the third group
            // gives 2. This needs GetSplitGroupOfTab to point into that same array; -1 stands for
            // a tab in no group.
            const int nGroup = pGroup ? static_cast<int>(pGroup - pUICore->GetSplitGroups().data()) : -1;
            // A negative id means no tab was added, and the place is then shown in this tab
            // instead.
            if (const int nNewId = tabs.AddViewTab(nGroup, false, true); nNewId >= 0)
                pTarget = pUICore->FindViewTab(nNewId);
        }
    }
    CMainUIWnd* pMainUI = GetMainUIWnd();
    if (!pMainUI || !pTarget)
        return 0;
    // Lives on the stack and refers to the caller's viewInfo, so it must not be used after
    // SetHVView returns.
    CViewInfoMainUIView view(viewInfo);
    return pMainUI->SetHVView(&view, pTarget->GetId(), nShowOption != 0);
}

void CHVViewTabView::SetContent(std::unique_ptr<CHVViewContent> spContent)
{
    ReleaseView();
    m_spContent = std::move(spContent);
    // A null content just empties the tab: no window is recorded and no history entry is made.
    if (!m_spContent)
        return;
    m_tab.SetCurrentViewWindow(GetViewWindow());
    CHVViewInfo* pViewInfo = m_spContent->GetViewInfo();
    if (!pViewInfo)
        return;
    // Set before the clone and the saved text are taken, so that both are made from a place that
    // already has this tab's id.
    pViewInfo->SetInt(kViewInfoViewKey, m_tab.GetId());
    auto spEntry = std::make_unique<SViewHistoryEntry>();
    spEntry->nSerial = ++g_nHistorySerial;
    spEntry->spViewInfo = pViewInfo->Clone();
    RecordHistory(std::move(spEntry));
    // The tab's place for a start at the "Last Location", also after an unclean end.
    if (CHVUICore* pUICore = GetUICore()) {
        const CWString strKey = pViewInfo->SaveToText();
        (void)CHVViewTabs(*pUICore).SaveTabLastView(m_tab.GetId(), &strKey);
    }
}

void CHVViewTabView::RecordHistoryOf(const CHVViewInfo& viewInfo)
{
    auto spEntry = std::make_unique<SViewHistoryEntry>();
    // The serial is used up even when RecordHistory turns the entry down, so serials rise but can
    // skip numbers.
    spEntry->nSerial = ++g_nHistorySerial;
    spEntry->spViewInfo = viewInfo.Clone();
    RecordHistory(std::move(spEntry));
}

void CHVViewTabView::RecordHistory(std::unique_ptr<SViewHistoryEntry> spEntry)
{
    // A place shown again (marker 1 on the stack) is no new step of the history.
    if (m_bNavigating || TopState() == 1 || !spEntry)
        return;
    if (m_aspHistory.empty()) {
        m_aspHistory.push_back(std::move(spEntry));
        m_nHistoryIndex = 0;
    } else {
        // Cuts off the forward places: with five entries and index 2, entries 3 and 4 go and the
        // new one becomes 3. The clamp keeps the iterator within the vector for any index.
        m_aspHistory.erase(m_aspHistory.begin() + std::clamp(m_nHistoryIndex + 1, 0, GetHistoryCount()),
                           m_aspHistory.end());
        m_aspHistory.push_back(std::move(spEntry));
        m_nHistoryIndex = GetHistoryCount() - 1;
    }
    // A negative limit means no limit, and 0 leaves the history empty.
    while (m_nHistoryLimit >= 0 && GetHistoryCount() > m_nHistoryLimit && !m_aspHistory.empty()) {
        m_aspHistory.erase(m_aspHistory.begin());
        // Each entry dropped at the front moves the rest down by one, so the index follows: 3
        // becomes 2 when a limit of 3 trims four entries. An empty history has index -1.
        m_nHistoryIndex = std::max(m_nHistoryIndex - 1, m_aspHistory.empty() ? -1 : 0);
        m_bHistoryChanged = true;
    }
}

int CHVViewTabView::GoHistory(int nStep)
{
    // Purging can renumber the entries, so the target is worked out after it.
    PurgeHistory();
    const int nTarget = m_nHistoryIndex + nStep;
    if (nTarget < 0 || nTarget >= GetHistoryCount())
        return 0;
    const CHVViewInfo* pEntryInfo = m_aspHistory[static_cast<size_t>(nTarget)]->spViewInfo.get();
    // ShowViewInfo takes a place it may change, so it gets a clone and the stored entry stays as
    // it was recorded.
    std::unique_ptr<CHVViewInfo> spClone = pEntryInfo ? pEntryInfo->Clone() : nullptr;
    if (!spClone)
        return 0;
    m_bNavigating = true;
    // Moved before the show, so that a view asking for the tab's serial while it is being made
    // gets that of the entry it is returning to.
    m_nHistoryIndex = nTarget;
    const int nResult = ShowViewInfo(*spClone, 0, false);
    m_bNavigating = false;
    return nResult;
}

int CHVViewTabView::PurgeHistory()
{
    bool bDropped = false;
    // Runs from the end, so an erase doesn't shift the entries still to be checked.
    for (int i = GetHistoryCount() - 1; i >= 0; --i) {
        const CHVViewInfo* pInfo = m_aspHistory[static_cast<size_t>(i)]->spViewInfo.get();
        if (pInfo && pInfo->IsValid())
            continue;
        m_aspHistory.erase(m_aspHistory.begin() + i);
        // Keeps the index on the same entry when an earlier one goes. When the current entry
        // itself goes, the one before it becomes current, or the new first one if there was none
        // before.
        if (i <= m_nHistoryIndex)
            m_nHistoryIndex = std::max(m_nHistoryIndex - 1, 0);
        bDropped = true;
    }
    if (m_aspHistory.empty())
        m_nHistoryIndex = -1;
    return bDropped ? 1 : 0;
}

int CHVViewTabView::IsCurrentViewValid(bool bCheck) const
{
    if (!GetViewWindow())
        return 0;
    if (!bCheck)
        return 1;
    const CHVViewInfo* pInfo = GetViewInfo();
    return pInfo && pInfo->IsValid() ? 1 : 0;
}

const SViewHistoryEntry* CHVViewTabView::GetHistoryEntry(int nIndex) const
{
    // An index of -1, the value for an empty history, gives null here; GetCurrentSerial relies on
    // that.
    return nIndex >= 0 && nIndex < GetHistoryCount() ? m_aspHistory[static_cast<size_t>(nIndex)].get() : nullptr;
}

int CHVViewTabView::GetCurrentSerial() const
{
    const SViewHistoryEntry* pEntry = GetHistoryEntry(m_nHistoryIndex);
    return pEntry ? static_cast<int>(pEntry->nSerial) : 0;
}

void CHVViewTabView::ReleaseView()
{
    // The content leaves the member before the window is destroyed, so code called during
    // DestroyWindow finds no view here and a nested ReleaseView returns at once. The local then
    // frees the content after the window.
    std::unique_ptr<CHVViewContent> spContent = std::move(m_spContent);
    if (!spContent)
        return;
    // The window goes first (it owns the view object), then the view information.
    const HWND hView = spContent->GetViewRef().GetHwnd();
    // The tab's record is cleared just when it still names this window, so a record of another
    // window is left alone.
    if (m_tab.GetCurrentViewWindow() == hView)
        m_tab.SetCurrentViewWindow(nullptr);
    if (hView && ::IsWindow(hView))
        ::DestroyWindow(hView);
}

HWND CViewInfoMainUIView::CreateView(HWND hParent, int nTabId)
{
    CHVViewTab* pTab = GetViewTab(nTabId);
    if (!pTab)
        return nullptr;
    std::unique_ptr<CHVViewContent> spContent = m_viewInfo.CreateView(VXWndRef::FromHwnd(hParent), m_nParam);
    if (!spContent)
        return nullptr;
    CHVViewTabView& view = CHVViewTabView::Of(*pTab);
    view.SetContent(std::move(spContent));
    return view.GetViewWindow();
}

// ---- The current view

CHVViewTab* GetActiveViewTab()
{
    const CHVUICore* pUICore = GetUICore();
    return pUICore ? pUICore->GetActiveViewTab() : nullptr;
}

CHVViewTab* GetViewTab(int nId)
{
    const CHVUICore* pUICore = GetUICore();
    return pUICore ? pUICore->FindViewTab(nId) : nullptr;
}

CHVViewInfo* GetCurrentViewInfo()
{
    if (g_spContextViewInfo)
        return g_spContextViewInfo.get();
    CHVViewTab* pTab = GetActiveViewTab();
    const auto* pView = pTab ? dynamic_cast<CHVViewTabView*>(pTab->GetPart()) : nullptr;
    return pView ? pView->GetViewInfo() : nullptr;
}

int GetCurrentViewKind()
{
    const CHVViewInfo* pInfo = GetCurrentViewInfo();
    return pInfo ? pInfo->GetKind() : -1;
}

VXWndRef GetViewTabWindow(const CHVViewTab* pTab)
{
    const auto* pView = pTab ? dynamic_cast<const CHVViewTabView*>(pTab->GetPart()) : nullptr;
    const HWND hView = pView ? pView->GetViewWindow() : nullptr;
    return hView ? VXWndRef::FromHwnd(hView) : VXWndRef();
}

VXWndRef GetActiveViewWindow()
{
    return GetViewTabWindow(GetActiveViewTab());
}

CMediaInfoArray GetCurrentViewFiles()
{
    CMediaInfoArray files(GetHVDB());
    // The active window's own list comes first, so a context view information doesn't matter here
    // while that window lists files. The cast also gives null when no object is registered.
    if (auto* pViewFiles = dynamic_cast<IHVViewFiles*>(GetActiveViewWindow().GetRegisteredWnd())) {
        files.Append(pViewFiles->GetViewFiles());
        return files;
    }
    CHVViewInfo* pViewInfo = GetCurrentViewInfo();
    const CViewInfoState* pState = pViewInfo ? pViewInfo->GetSavedState(false) : nullptr;
    // The list saved with the place is preferred to collecting the place's files again.
    if (pState && pState->GetFiles())
        files.Append(*pState->GetFiles());
    else if (pViewInfo)
        (void)pViewInfo->GetAllFiles(files);
    return files;
}

int GetCurrentViewFileCount()
{
    // Separates having no view (-1) from a view with no files (0). The count itself comes from
    // building the whole list.
    if (!dynamic_cast<IHVViewFiles*>(GetActiveViewWindow().GetRegisteredWnd()) && !GetCurrentViewInfo())
        return -1;
    return GetCurrentViewFiles().GetCount();
}

void SetContextViewInfo(std::unique_ptr<CHVViewInfo> spViewInfo)
{
    g_spContextViewInfo = std::move(spViewInfo);
}

void InstallViewTabs()
{
    InstallFileViewMakers();
    // Tabs are looked up by id at each call, so the callback holds no pointer that could go stale.
    // An unknown tab gives -1, a tab without a current entry 0.
    SetViewTabEntryProvider([](int nViewKey) {
        CHVViewTab* pTab = GetViewTab(nViewKey);
        if (!pTab)
            return -1;
        const auto* pView = dynamic_cast<const CHVViewTabView*>(pTab->GetPart());
        return pView ? pView->GetCurrentSerial() : 0;
    });
    // The view headers' tab rows name each tab by its current place.
    SetViewTabInfoProvider([](int nTabId) -> CHVViewInfo* {
        CHVViewTab* pTab = GetViewTab(nTabId);
        const auto* pView = pTab ? dynamic_cast<const CHVViewTabView*>(pTab->GetPart()) : nullptr;
        return pView ? pView->GetViewInfo() : nullptr;
    });
    SetMainUIDefaultView([] { return std::make_unique<CDefaultMainUIView>(); });
    SetFileListRestoreAsker([](HWND hList) {
        const CHVUICore* pUICore = GetUICore();
        CHVViewTab* pTab = pUICore ? pUICore->FindViewTabOfWindow(hList) : nullptr;
        const auto* pView = pTab ? dynamic_cast<const CHVViewTabView*>(pTab->GetPart()) : nullptr;
        // True while the list's tab is going through its history or a caller has pushed the marker
        // that the place is being shown again.
        return pView && (pView->IsNavigating() || pView->TopState() == 1);
    });
}
