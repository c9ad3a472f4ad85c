/*
 * Loads the grouping rows from the view and the details rows from what the grouping list has
 * selected. The two lists meet only through CollectFiles, which the details list calls on its
 * source, and through the layout, which hears of selection changes and sizes in OnGroupingNotice.
 * Both read their sort order from the view state. The details list loads nothing until
 * m_bLoadingAllowed is switched on.
 */
#include "ui/framework/speciallists/GroupingFileListCtrl.h"

#include "library/organise/BrowserCategory.h"
#include "library/search/SortInfo.h"
#include "ui/framework/filelist/FileListCommandRules.h"

namespace {

const char16_t* const kGroupingListMode = u"List Mode";
const char16_t* const kGroupingSorting = u"Sorting";
const char16_t* const kGroupingThumbnails = u"2";

// The "Sorting" view state under the key (its default when unset); false when it does not parse.
bool GroupingReadSort(IFileListView* pView, const CWString& strKey, CSortInfo& sort)
{
    if (!pView)
        return false;
    // A stored value wins over the view's default; when both are empty the result is false and the
    // callers do without a sort.
    CWString strSort = pView->GetProperty(strKey, kGroupingSorting);
    if (strSort.IsEmpty())
        strSort = pView->GetViewStateDefault(strKey, kGroupingSorting);
    return strSort.IsNotEmpty() && sort.LoadFromString(strSort);
}

} // namespace

// ---- The grouping list

CZNGroupingFileListCtrl::CZNGroupingFileListCtrl(HVDB* pLibrary, IGroupingNavigationTarget* pTarget,
                                                 CGroupingViewLayout* pOwner, IFileListView* pViewInfo)
    : CZNViewFileListCtrl(pLibrary), m_pTarget(pTarget), m_pOwner(pOwner)
{
    m_options.m_strListKey = kGroupingListKey;
    m_options.m_bAlbumModeAllowed = false;
    m_options.m_bLoadingAllowed = false;
    m_options.m_nLookAheadRadius = 0;
    if (pViewInfo) {
        pViewInfo->SetViewStateDefault(kGroupingListKey, kGroupingListMode, kGroupingThumbnails);
        pViewInfo->SetViewStateDefault(kGroupingListKey, kGroupingSorting, CSortInfo(pLibrary).SaveToString());
    }
}

void CZNGroupingFileListCtrl::LoadFiles(int /*nValue*/)
{
    StartFileInsertion(true);
    int nLevel = 0;
    const CBrowserCategory* pCategory = nullptr;
    const bool bLevel = m_pOwner && m_pOwner->GetCurrentLevel(nLevel, pCategory);
    // Every level keeps its own view state.
    m_options.m_strListKey = kGroupingListKey;
    // The key was reset just above, so suffixes do not pile up over repeated loads; level 2 gives
    // "List (grouping) (level 2)".
    if (bLevel)
        m_options.m_strListKey += CWString::FormatNew(u" (level %d)", nLevel);
    const bool bUseSearch = FillFromView();
    CSortInfo sort(m_pLibrary);
    const bool bSort = GroupingReadSort(m_pViewInfo, m_options.GetViewStateKey(), sort);
    // Without a level no category is passed, and without a readable sort none is passed either.
    FinishFileInsertion(bUseSearch, -1, bLevel ? pCategory : nullptr, bSort ? &sort : nullptr,
                        kFileListAutosizeDefault);
}

int CZNGroupingFileListCtrl::OpenFiles(bool bAll, int nAction)
{
    // Only the default action with a target navigates; other actions keep the base behaviour.
    if (!m_pTarget || nAction != kOpenActionDefault)
        return CZNViewFileListCtrl::OpenFiles(bAll, nAction);
    CMediaInfoArray files(m_pLibrary);
    if (CollectFiles(files, kCollectSelected, nullptr, false) == 0)
        return 0;
    // Only the first collected file counts. Its value is looked up as a file property first, then
    // as a field of that name.
    CWString strValue = files.GetFilePropertyAt(0, kGroupingValueProperty);
    if (strValue.IsEmpty())
        strValue = files.GetFieldByNameAt(0, kGroupingValueProperty);
    m_pTarget->OpenValue(strValue);
    return 1;
}

int CZNGroupingFileListCtrl::OnSelectionNotice()
{
    if (!m_options.m_bLoadingAllowed && m_pOwner)
        m_pOwner->OnGroupingNotice(*this);
    return 1;
}

// ---- The details list

CZNGroupingDetailsFileListCtrl::CZNGroupingDetailsFileListCtrl(HVDB* pLibrary, CZNFileListCtrl* pSource,
                                                               CGroupingViewLayout* pOwner)
    : CZNFileListCtrl(pLibrary), m_pSource(pSource), m_pOwner(pOwner)
{
    m_options.m_strListKey = kGroupingDetailsListKey;
    m_options.m_bAlbumModeAllowed = true;
    m_options.m_bFocusOnFill = false;
    m_options.m_bExposedToCommands = false;
    m_options.m_bLoadingAllowed = false;
}

void CZNGroupingDetailsFileListCtrl::OnSize(UINT nType, int cx, int cy)
{
    // Sizes with no area are not reported. The layout hears of the size before the base class
    // handles it.
    if (cx > 0 && cy > 0 && m_pOwner)
        m_pOwner->OnGroupingNotice(*this);
    CZNFileListCtrl::OnSize(nType, cx, cy);
}

void CZNGroupingDetailsFileListCtrl::NotifySelectionChanged()
{
    // Replacing the rows can change the selection; those changes stay quiet until the load is
    // over.
    if (!m_bLoading)
        CZNFileListCtrl::NotifySelectionChanged();
}

void CZNGroupingDetailsFileListCtrl::LoadFiles(int /*nValue*/)
{
    if (!m_options.m_bLoadingAllowed || !m_pSource)
        return;
    m_bLoading = true;
    StartFileInsertion(true);
    m_pSource->CollectFiles(m_aFiles, kCollectSelectedOrAll, nullptr, true);
    // Hashed before sorting, so a new sort order over the same files still counts as the same
    // content and keeps the scroll position.
    const uint64_t nHash = m_aFiles.GetHash(false);
    m_bKeepScrollOnRefresh = nHash == m_nLastHash;
    m_nLastHash = nHash;
    CSortInfo sort(m_pLibrary);
    // A sort without columns leaves the order in which the source delivered the files.
    if (GroupingReadSort(m_pViewInfo, m_options.GetViewStateKey(), sort) && sort.GetColumnCount() > 0)
        m_aFiles.Sort(sort, true);
    // No sort is passed because m_aFiles is already in its final order.
    FinishFileInsertion(true, -1, nullptr, nullptr, kFileListAutosizeDefault);
    m_bLoading = false;
}
