/*
 * Narrows a list of files through a chain of panes, each filled from what the searches of the
 * panes before it in the filter order let through. A selection change enters at
 * OnPaneSelectionChanged; UpdatePanes then settles the order in ComputeFilterOrder, alternates
 * between collecting searches, running them and filling panes, and ends in UpdateRightView, which
 * hands m_result on. RunFilterSearch treats m_result as a cache of the last search, keyed by its
 * joined text. Two busy flags keep changes caused by an update from starting another one. Create
 * has to succeed before UpdatePanes does anything.
 */
#include "ui/main/panes/PanesWnd.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "core/NumberText.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchModifiers.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListServices.h"
#include "ui/main/panes/CategoryPaneWnd.h"
#include "ui/main/panes/PaneDropdown.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ViewInfoState.h"
#include "ui/main/views/ViewTab.h"

namespace {

constexpr DWORD kPanesStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP;
// 34007 mask bits the panes follow when asked to.
constexpr intptr_t kFollowedUpdateBits = 0x16;
constexpr intptr_t kSettingsSchemeCategories = 0x08;
constexpr intptr_t kSettingsSorting = 0x04;

// Gives -1 for a value that is not in the list, so ComputeFilterOrder also gets -1 for the pane
// number -1 that stands for all panes.
int PositionOf(const std::vector<int>& an, int nValue)
{
    const auto it = std::find(an.begin(), an.end(), nValue);
    return it == an.end() ? -1 : static_cast<int>(it - an.begin());
}

void RemoveEmpty(CWStringArray& a)
{
    // Backwards, because RemoveAt moves the later entries down: going forwards, the second of two
    // empty entries in a row would be skipped.
    for (int i = a.GetCount() - 1; i >= 0; --i)
        if (a[i].IsEmpty())
            a.RemoveAt(i);
}

CHVViewTab* FindTabOf(HWND hWnd)
{
    const CHVUICore* pUICore = GetUICore();
    return pUICore && hWnd ? pUICore->FindViewTabOfWindow(hWnd) : nullptr;
}

} // namespace

CPanesWnd::CPanesWnd(HVDB* pDatabase, const SPanesOptions& options)
    : m_pDatabase(pDatabase), m_options(options), m_result(pDatabase)
{
    // AddPane calls this for each pane, and Create already adds panes, so another maker has to be
    // set between construction and Create.
    m_fnPaneMaker = [](CPanesWnd& panes) { return MakeCategoryPaneWnd(panes.GetDatabase()); };
}

CPanesWnd::~CPanesWnd()
{
    DeletePanes();
}

CCategoryPaneBase* CPanesWnd::GetPane(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetPaneCount() ? m_aspPanes[static_cast<size_t>(nIndex)].get() : nullptr;
}

// Builds the panes but leaves them unfilled; the host fills them with UpdatePanes afterwards. Also
// returns 0 when the window itself cannot be created.
int CPanesWnd::Create(CHVViewInfo* pViewInfo, const CBrowserPath* pPath, bool bConfigurable, const VXWndRef& refParent)
{
    if (!refParent.GetHwnd())
        return 0;
    m_pViewInfo = pViewInfo;
    m_bConfigurable = bConfigurable;
    LoadFilterOrder();
    if (!VXWnd::Create(this, 0, kPanesWndClassName, CWString(), kPanesStyle, 0, nullptr, true, true, VXRect(),
                       refParent))
        return 0;
    if (CHVRouter* pRouter = GetRouter())
        m_bRegistered = pRouter->RegisterWindow(GetHwnd()) != 0;
    m_dropHost.EnableDrop(GetHwnd(), true, nullptr);

    CRefPtr<CBrowserScheme> spScheme;
    if (pPath) {
        m_spPath = std::make_unique<CBrowserPath>(*pPath);
        spScheme = m_spPath->GetSchemeNode();
        // A path without a scheme node takes the database's first scheme, but only while its chain
        // has at most one entry. Otherwise, as without a path, the ID stays 0 and RebuildPanes
        // falls back on Artist and Album.
        if (!spScheme && m_spPath->GetChain().GetCount() <= 1 && m_pDatabase)
            spScheme = m_pDatabase->GetBSDB()->GetFirstScheme();
    }
    m_nSchemeID = spScheme ? spScheme->GetID() : 0;
    RebuildPanes(false);
    // Set last: until here UpdatePanes and RemovePane return 0, so neither works on a half-built
    // row of panes.
    m_bCreated = true;
    return 1;
}

void CPanesWnd::LoadFilterOrder()
{
    CHVViewTab* pTab = GetUICore() ? GetUICore()->GetActiveViewTab() : nullptr;
    const CHVViewTabView* pView = pTab ? dynamic_cast<CHVViewTabView*>(pTab->GetPart()) : nullptr;
    // The saved order is taken only when the active tab's view reports a top state other than 0;
    // otherwise m_anFilterOrder stays as it was.
    if (m_pViewInfo && pView && pView->TopState() != 0) {
        m_anFilterOrder.clear();
        ParseIntList(m_anFilterOrder, m_pViewInfo->GetViewState(kPanesStateType, kPanesFilterOrder), u';');
    }
}

void CPanesWnd::StoreFilterOrder()
{
    if (!m_pViewInfo)
        return;
    m_pViewInfo->SetViewState(kPanesStateType, kPanesFilterOrder, JoinIntegers(m_anFilterOrder, u";"));
}

int CPanesWnd::RebuildPanes(bool bUpdate)
{
    DeletePanes();
    CBrowserDB* pBSDB = m_pDatabase ? m_pDatabase->GetBSDB() : nullptr;
    CRefPtr<CBrowserScheme> spScheme = pBSDB && m_nSchemeID ? pBSDB->GetScheme(m_nSchemeID) : nullptr;
    // A scheme that does not state the property filters bidirectionally. Without a scheme it is
    // off, so Artist always filters before Album.
    m_bBidirectional = spScheme ? spScheme->GetProperties().GetInt(kSchemeBidirectionalFiltering, 1) : 0;
    if (!spScheme) {
        AddPane(CBrowserCategory(m_pDatabase, BROWSER_CATEGORY_FIELD, u"Artist", CWString(), false, 3), -1);
        AddPane(CBrowserCategory(m_pDatabase, BROWSER_CATEGORY_FIELD, u"Album", CWString(), false, 3), -1);
    } else {
        for (const CBrowserCategory* pCategory : spScheme->GetCategories())
            AddPane(*pCategory, -1);
    }
    // Reached with no panes when the scheme has no categories or none of its panes could be made.
    if (m_aspPanes.empty())
        AddPane(CBrowserCategory(m_pDatabase), -1);
    // Each AddPane set this flag. The panes now match the scheme, so ConfirmSaveScheme must not
    // ask about them.
    m_bPanesChanged = false;
    m_bRecomputeSizes = true;
    if (bUpdate)
        UpdatePanes(-1, true, false, true);
    return 1;
}

// An index outside 0 to the pane count means the end. The pane joins the list only after
// Initialize succeeds, so a failure leaves the list, the numbering and the drop-downs untouched.
int CPanesWnd::AddPane(const CBrowserCategory& category, int nIndex)
{
    if (nIndex < 0 || nIndex > GetPaneCount())
        nIndex = GetPaneCount();
    CBrowserCategory copy(category);
    CCategoryPanePtr spPane = m_fnPaneMaker(*this);
    if (!spPane)
        return 0;
    CBrowserCategoryValueArray aNone;
    spPane->SetBaseSearch(BuildValueSearch(copy, aNone, true));
    if (!spPane->Initialize(this, copy, nIndex, m_pViewInfo))
        return 0;
    m_aspPanes.insert(m_aspPanes.begin() + nIndex, std::move(spPane));
    m_bPanesChanged = true;
    RenumberPanes();
    // Drop-downs belong to positions, not to panes: a fourth pane inserted at index 1 needs a new
    // record for index 3. RemovePane drops the last record for the same reason.
    CreateDropdown(GetPaneCount() - 1);
    return 1;
}

int CPanesWnd::RemovePane(int nIndex)
{
    if (!m_bCreated || !GetPane(nIndex))
        return 0;
    m_aspPanes.erase(m_aspPanes.begin() + nIndex);
    if (!m_aspDropdowns.empty())
        m_aspDropdowns.pop_back();
    m_bPanesChanged = true;
    RenumberPanes();
    return 1;
}

void CPanesWnd::RenumberPanes()
{
    for (int i = 0; i < GetPaneCount(); ++i)
        m_aspPanes[static_cast<size_t>(i)]->SetIndex(i);
}

// m_anFilterOrder survives this, so a rebuild keeps the user's order; NormalizedOrder skips
// entries that no longer fit.
void CPanesWnd::DeletePanes()
{
    m_aspDropdowns.clear();
    m_aspPanes.clear();
    m_anHasSelection.clear();
}

// ---- Filter order and searches

std::vector<int> CPanesWnd::NormalizedOrder() const
{
    // The result holds each pane index exactly once, so callers index the panes with it unchecked.
    // With four panes and a stored order of 2, 0, 9, 2 it is 2, 0, 1, 3; without bidirectional
    // filtering it is 0, 1, 2, 3.
    std::vector<int> an;
    if (m_bBidirectional) {
        for (int n : m_anFilterOrder)
            if (n >= 0 && n < GetPaneCount() && PositionOf(an, n) < 0)
                an.push_back(n);
    }
    for (int i = 0; i < GetPaneCount(); ++i)
        if (PositionOf(an, i) < 0)
            an.push_back(i);
    return an;
}

// Updates the stored order after a change in nChanged and sets nFirst to the earlier of the pane's
// old and new positions. With three bidirectional panes and no selection, selecting in pane 2
// moves it from position 2 to 0, so nFirst is 0; clearing it moves it back to 2, and nFirst is 0
// again. For nChanged -1, nFirst is -1.
void CPanesWnd::ComputeFilterOrder(int nChanged, bool bKeepSelections, std::vector<int>& anOrder, int& nFirst)
{
    // Taken before m_anFilterOrder changes below; afterwards the old position could not be found.
    const int nOld = PositionOf(NormalizedOrder(), nChanged);
    if (nChanged >= 0 && PositionOf(m_anFilterOrder, nChanged) < 0)
        m_anFilterOrder.push_back(nChanged);
    m_anHasSelection.assign(static_cast<size_t>(GetPaneCount()), 0);
    for (int i = 0; i < GetPaneCount(); ++i) {
        bool bHas = false;
        if (bKeepSelections) {
            CWStringArray aSearches;
            m_aspPanes[static_cast<size_t>(i)]->GetSearch(aSearches, bHas);
        }
        // A pane without a selection loses its place, so a later selection puts it behind the
        // panes still selected. Without bKeepSelections every pane loses its place.
        if (!bHas)
            std::erase(m_anFilterOrder, i);
        m_anHasSelection[static_cast<size_t>(i)] = bHas ? 1 : 0;
    }
    StoreFilterOrder();
    anOrder = NormalizedOrder();
    const int nNew = PositionOf(anOrder, nChanged);
    nFirst = nOld >= 0 && nOld < nNew ? nOld : nNew;
}

void CPanesWnd::GetBaseSearches(CWStringArray& aOut) const
{
    aOut.RemoveAll();
    if (m_spPath)
        m_spPath->GetSearches(aOut);
    if (m_options.nViewSearch == 1 && m_pViewInfo)
        aOut.Add(m_pViewInfo->GetSearch());
    for (int i = aOut.GetCount() - 1; i >= 0; --i) {
        aOut[i].Trim();
        if (aOut[i].IsEmpty())
            aOut.RemoveAt(i);
    }
    // The path and the view can bring the same search; it is needed only once.
    aOut.RemoveDuplicates();
}

// Builds aOut anew from the base searches and the panes up to order position nUpTo; -1 gives the
// base searches alone. The result tells only whether the last pane collected has a selection,
// which is why UpdatePanes gathers it in bEarlier.
bool CPanesWnd::CollectSearches(const std::vector<int>& anOrder, int nUpTo, CWStringArray& aOut)
{
    GetBaseSearches(aOut);
    bool bAny = false;
    const int nLast = std::min(nUpTo, static_cast<int>(anOrder.size()) - 1);
    for (int i = 0; i <= nLast; ++i) {
        CWStringArray aPane;
        bool bHas = false;
        m_aspPanes[static_cast<size_t>(anOrder[static_cast<size_t>(i)])]->GetSearch(aPane, bHas);
        RemoveEmpty(aPane);
        aOut.Append(aPane);
        bAny = bHas;
    }
    if (m_bStripSort)
        for (CWString& strSearch : aOut)
            strSearch = SetSortInSearch(m_pDatabase, strSearch, CWString());
    return bAny;
}

void CPanesWnd::RunFilterSearch(const CWStringArray& aSearches)
{
    const CWString strJoined = aSearches.Join(u" ");
    // m_bResultChanged says that m_result holds the outcome of m_strLastSearch, and only then may
    // an equal text skip the search. UpdatePanes and SetSearchSource clear the flag, because the
    // same text may now find other files.
    if (m_bResultChanged && strJoined == m_strLastSearch)
        return;
    m_strLastSearch = strJoined;
    m_bResultChanged = true;
    m_result.Clear();
    GetSearchResultsForArray(m_pDatabase, &aSearches, &m_result, m_options.bUseGlobalFilter, m_spSearchSource.get(),
                             true, static_cast<int>(m_options.nFileSourceMask), nullptr);
    if (m_spSearchSource)
        m_result.SetInt(u"Sorted", 1);
}

// ---- Updating

int CPanesWnd::UpdatePanes(int nChanged, bool bKeepSelections, bool bUpdateView, bool bNotify)
{
    // m_bUpdatingView turns away calls that come back from the listener or the view while
    // UpdateRightView is handing files over, which would otherwise recurse.
    if (!m_bCreated || !::IsWindow(GetHwnd()) || m_bUpdatingView)
        return 0;
    CLogScope scope(eLogGeneral, u"CPanesWnd::UpdatePanes");
    m_bUpdating = true;

    std::vector<int> anOrder;
    int nFirst = -1;
    ComputeFilterOrder(nChanged, bKeepSelections, anOrder, nFirst);
    m_result.Clear();
    m_strLastSearch.Empty();
    m_bResultChanged = false;
    // Position -1 gives the base searches, from which the first pane in the order is filled.
    CollectSearches(anOrder, -1, m_aSearches);

    const bool bDropDowns = m_nAlignment == 3;
    bool bEarlier = false;
    for (int i = 0; i < static_cast<int>(anOrder.size()); ++i) {
        const int nPane = anOrder[static_cast<size_t>(i)];
        // The changed pane keeps its list while it has a selection, so its other values stay on
        // offer, and is refilled once the selection is gone. Other panes are refilled from
        // position nFirst on. In the fixed order 0, 1, 2, a selection in pane 1 makes nFirst 1:
        // panes 0 and 1 stay and pane 2 is refilled.
        const bool bRefresh = nChanged == -1 || !bKeepSelections ||
                              (nPane == nChanged && !m_anHasSelection[static_cast<size_t>(nPane)]) ||
                              (nPane != nChanged && i >= nFirst);
        if (bRefresh) {
            // With kept selections this is true up to and including position nFirst and false
            // behind it. For a full refresh nFirst is -1, so each pane gets bKeepSelections as
            // given.
            const bool bKeepPane = bKeepSelections && !(nFirst >= 0 && nFirst < i);
            // With drop-downs no search runs here; Fill gets the m_result emptied above, together
            // with the searches and the flag.
            if (!bDropDowns)
                RunFilterSearch(m_aSearches);
            m_aspPanes[static_cast<size_t>(nPane)]->Fill(m_result, m_aSearches, bKeepPane, bEarlier, bDropDowns);
        }
        // Collected after the fill, since that may change the pane's selection. The pane's own
        // searches now join those that the next pane is filled from.
        if (CollectSearches(anOrder, i, m_aSearches))
            bEarlier = true;
    }

    const bool bAnySelection = HasSelection();
    if (bUpdateView) {
        RunFilterSearch(m_aSearches);
        if (CViewInfoState* pState = m_pViewInfo ? m_pViewInfo->GetSavedState(true) : nullptr)
            m_pViewInfo->SaveViewFiles(*pState, &m_result, m_options.nViewSearch != 1 ? 1 : 0, bAnySelection ? 1 : 0);
    }
    if (nChanged == -1 && !bAnySelection)
        m_bRecomputeSizes = true;
    Layout();
    m_bUpdating = false;
    if (bNotify)
        UpdateRightView();
    return 1;
}

void CPanesWnd::ResetPanesToState()
{
    for (const CCategoryPanePtr& spPane : m_aspPanes)
        spPane->ResetToState();
}

bool CPanesWnd::HasSelection() const
{
    return std::find(m_anHasSelection.begin(), m_anHasSelection.end(), 1) != m_anHasSelection.end();
}

// Changes reported while an update is filling the panes are dropped, or a fill could start a
// nested update.
void CPanesWnd::OnPaneSelectionChanged(int nPane)
{
    if (!IsBusy())
        UpdatePanes(nPane, true, true, true);
}

void CPanesWnd::UpdateRightView()
{
    CLogScope scope(eLogGeneral, u"CPanesWnd::UpdateRightView");
    // Put back at the end, so that a call made during an update does not end that update's busy
    // state early.
    const bool bWasUpdating = m_bUpdating;
    m_bUpdatingView = true;
    m_bUpdating = true;
    // Hand over what every pane's selection lets through, also when the last pane was
    // refreshed from the searches before it.
    RunFilterSearch(m_aSearches);
    if (m_options.pListener) {
        m_options.pListener->OnPanesResult(m_result);
    } else if (CHVViewTab* pTab = FindTabOf(GetHwnd())) {
        // Sent without asking first: no view answers the query of a notification, so an
        // update asked about first would never arrive.
        if (const HWND hView = pTab->GetCurrentViewWindow())
            SendHVCommandArgs(HVC_UPDATE_VIEW, kPanesViewUpdateMask, -1, hView, 0);
    }
    m_bUpdating = bWasUpdating;
    m_bUpdatingView = false;
}

// The files also stay in m_result, so GetResult() gives them until the next search. Mode 0 runs
// the current searches even when pSearches is given.
int CPanesWnd::GetPaneFiles(int nPane, CMediaInfoArray& out, int nMode, const CWStringArray* pSearches)
{
    for (const CCategoryPanePtr& spPane : m_aspPanes)
        spPane->OnSelectionTimer();
    if (nMode == 0) {
        RunFilterSearch(m_aSearches);
    } else if (pSearches) {
        RunFilterSearch(*pSearches);
    } else {
        std::vector<int> anOrder;
        int nFirst = -1;
        // No pane counts as changed, but the call still reads every pane's selection again and
        // stores the order.
        ComputeFilterOrder(-1, true, anOrder, nFirst);
        const int nPosition = PositionOf(anOrder, nPane);
        CWStringArray aSearches;
        // With the order 2, 0, 1, pane 0 is at position 1: kPaneFilesBefore collects pane 2, the
        // other mode panes 2 and 0. For the pane at position 0, the first mode leaves only the
        // base searches.
        CollectSearches(anOrder, nMode == kPaneFilesBefore ? nPosition - 1 : nPosition, aSearches);
        RunFilterSearch(aSearches);
    }
    out = m_result;
    return out.GetCount() > 0 ? 1 : 0;
}

void CPanesWnd::PlayPaneFiles(int nPane)
{
    CMediaInfoArray files(m_pDatabase);
    if (!m_options.pContext && GetPaneFiles(nPane, files, kPaneFilesThrough))
        GetFileListServices().ExecuteFileAction(files, -1, 0, 1, nullptr);
}

void CPanesWnd::SetSearchSource(const CMediaInfoArray* pFiles)
{
    m_spSearchSource = pFiles ? std::make_unique<CMediaInfoArray>(*pFiles) : nullptr;
    // The search text can stay the same while the files under it change, so the cached result must
    // not be reused. The panes are not refilled here; that takes a call of UpdatePanes.
    m_bResultChanged = false;
}

void CPanesWnd::SetViewSelection(std::unique_ptr<CMediaInfoArray> spFiles)
{
    const bool bWasNothing = m_bNothingSelected;
    m_spViewSelection = std::move(spFiles);
    // An empty list counts as no selection, and GetFilesToTag then gives null.
    m_bNothingSelected = !m_spViewSelection || m_spViewSelection->GetCount() == 0;
    const bool bChanged = bWasNothing != m_bNothingSelected;
    if (bChanged || m_nAlignment == 3)
        Layout();
    // Refreshed for every real selection and once when the selection goes away; a second empty
    // selection in a row is skipped.
    if (!m_bNothingSelected || bChanged)
        for (const CCategoryPanePtr& spPane : m_aspPanes)
            spPane->RefreshCheckStates();
}

// Does nothing while the panes are unchanged or without a scheme. Yes replaces the scheme's
// categories with copies of the panes' categories, in pane order. No rebuilds the panes from the
// untouched scheme or, without bRebuildOnNo, leaves them with the changed flag still set.
void CPanesWnd::ConfirmSaveScheme(bool bRebuildOnNo)
{
    CBrowserDB* pBSDB = m_pDatabase ? m_pDatabase->GetBSDB() : nullptr;
    CRefPtr<CBrowserScheme> spScheme = pBSDB && m_nSchemeID ? pBSDB->GetScheme(m_nSchemeID) : nullptr;
    if (!m_bPanesChanged || !spScheme)
        return;
    const CWString strText = CWString::FormatNew(
        Translate(u"Do you want to save the changes to the view scheme '%s'?").GetString(),
        spScheme->GetName().GetString());
    if (AskMessageBox(strText, Translate(u"Confirm View Scheme Changes"), MB_YESNO, IDYES, u"Save View Scheme") ==
        IDYES) {
        CBrowserCategoryArray& aCategories = spScheme->GetCategories();
        aCategories.RemoveAll();
        for (const CCategoryPanePtr& spPane : m_aspPanes)
            aCategories.Add(new CBrowserCategory(spPane->GetCategory()));
        pBSDB->SetDirty(true);
        m_bPanesChanged = false;
    } else if (bRebuildOnNo) {
        RebuildPanes(true);
    }
}

// ---- Commands

int CPanesWnd::OnRefreshCommand(intptr_t nPane)
{
    if (nPane == -1) {
        UpdatePanes(-1, false, true, true);
    } else if (CCategoryPaneBase* pPane = GetPane(static_cast<int>(nPane))) {
        // Cleared first, so that ComputeFilterOrder finds no selection here and takes the pane out
        // of the order, and UpdatePanes then refills it.
        pPane->ClearPane(true);
        UpdatePanes(static_cast<int>(nPane), true, true, true);
    }
    return 1;
}

int CPanesWnd::OnSelectionNotice(HWND hWindow)
{
    CHVViewTab* pTab = FindTabOf(GetHwnd());
    if (!pTab || pTab != FindTabOf(hWindow) || !m_pViewInfo)
        return 1;
    auto spFiles = std::make_unique<CMediaInfoArray>(m_pDatabase);
    m_pViewInfo->GetSelectedFiles(*spFiles, m_pViewInfo->GetSavedState(false), false);
    SetViewSelection(std::move(spFiles));
    return 1;
}

// True when the active tab's current view window is this window or an ancestor of it; panes in a
// background tab therefore ignore the search box.
bool CPanesWnd::IsInShownView() const
{
    const CHVUICore* pUICore = GetUICore();
    const CHVViewTab* pTab = pUICore ? pUICore->GetActiveViewTab() : nullptr;
    const HWND hView = pTab ? pTab->GetCurrentViewWindow() : nullptr;
    return hView && (hView == GetHwnd() || ::IsChild(hView, GetHwnd()));
}

LRESULT CPanesWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    const int nCode = static_cast<int>(wParam);
    const intptr_t nParam = static_cast<intptr_t>(lParam);
    // A negative code asks for the state of the command with the same positive number.
    switch (nCode) {
    case kHVCToggleCheckBoxes:
        if (!m_bConfigurable)
            return 0;
        SetCheckBoxMode(-1);
        return 1;
    case -kHVCToggleCheckBoxes:
        return !m_bConfigurable  ? kHVQueryDisabled
               : m_nCheckBoxMode ? kHVQueryEnabled | kHVQueryChecked
                                 : kHVQueryEnabled;
    case kHVCRefreshPane:
        return OnRefreshCommand(nParam);
    case HVC_UPDATE_VIEW:
        if (!m_bFollowViewUpdates)
            return 1;
        // The 0x50 that UpdateRightView sends would pass this test (0x50 & 0x16 is 0x10). Should
        // it reach this window during the handover, the m_bUpdatingView check in UpdatePanes ends
        // the loop.
        if ((nParam & kFollowedUpdateBits) == 0)
            return 0;
        UpdatePanes(-1, true, false, true);
        return 1;
    case kHVCSelectionChanged:
        return OnSelectionNotice(reinterpret_cast<HWND>(nParam));
    case kHVCCollectPaneWindows:
        // The parameter is the address of the sender's vector, which has to stay alive until this
        // returns, so the command must be sent and not posted.
        if (nParam)
            CollectPaneWindows(*reinterpret_cast<std::vector<HWND>*>(nParam));
        return 1;
    case kHVCSearchBoxChanged:
        if (IsInShownView() && m_options.nViewSearch != 0)
            UpdatePanes(-1, true, false, m_options.nViewSearch != 2);
        return 1;
    case kHVCViewSettingsChanged:
        // Panes that follow HVC_UPDATE_VIEW skip this. A rebuild refills the panes too, so with
        // both bits set (0x0C) the sorting branch is not needed.
        if (!m_bFollowViewUpdates) {
            if (nParam & kSettingsSchemeCategories)
                RebuildPanes(true);
            else if (nParam & kSettingsSorting)
                UpdatePanes(-1, true, false, true);
        }
        return 1;
    case kHVCConfirmSchemeSave:
        ConfirmSaveScheme(true);
        return 1;
    case kHVCPaneRename:
    case kHVCPaneDelete:
    case -kHVCPaneRename:
    case -kHVCPaneDelete:
    case -kHVCPaneDeleteQuery:
        // Before any click m_nClickedPane is -1, GetPane gives null and the answer is 0. The code
        // is passed on unchanged, so the pane answers the queries as well.
        if (CCategoryPaneBase* pPane = GetPane(m_nClickedPane))
            if (const HWND hPane = pPane->GetWindowRef().GetHwnd())
                return ::SendMessageW(hPane, WM_HVCOMMAND, wParam, lParam);
        return 0;
    default:
        return VXItemHostWnd::OnHVCommand(wParam, lParam);
    }
}

void CPanesWnd::OnDestroy()
{
    if (m_bRegistered) {
        if (CHVRouter* pRouter = GetRouter())
            pRouter->UnregisterWindow(GetHwnd());
        m_bRegistered = false;
    }
    // From here on UpdatePanes refuses to run, also for messages handled while the question of
    // ConfirmSaveScheme is open.
    m_bCreated = false;
    m_dropHost.EnableDrop(GetHwnd(), false, nullptr);
    // Has to come before DeletePanes, because a Yes copies the categories out of the panes.
    ConfirmSaveScheme(false);
    DeletePanes();
    VXItemHostWnd::OnDestroy();
}

void CPanesWnd::FocusNeighbour(int nPane, int nStep)
{
    // GetPane checks the range, so the focus stays put at either end: from pane 0 a step of -1
    // asks for pane -1 and gets null.
    if (GetPane(nPane + nStep))
        FocusPane(nPane + nStep);
}
