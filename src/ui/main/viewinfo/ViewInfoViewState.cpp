// The view-state operations of CHVViewInfo: values along the place's key chain with their
// defaults, the per-tab search, the saved file list and selection, and the view's sort.

#include <memory>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "library/databases/ViewStateDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchTextUtilities.h"
#include "library/search/SortInfo.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ViewInfoState.h"

namespace {

constexpr char16_t kListType[] = u"List";
constexpr char16_t kSortingName[] = u"Sorting";
constexpr char16_t kColumnsName[] = u"Columns";
constexpr char16_t kSearchName[] = u"Search";

struct SNumberDefault {
    const char16_t* m_pszName;
    int m_nValue;
};

// Defaults for the numeric settings, matched by name without regard to case and returned as
// decimal text, so "Thumbnail Size X" gives "160". A place class can answer differently by
// overriding GetViewStateDefault.
constexpr SNumberDefault kNumberDefaults[] = {
    {u"Thumbnail Size X", 160},
    {u"Thumbnail Size Y", 0},
    {u"Thumbnail Spacing X", 0},
    {u"Thumbnail Spacing Y", 0},
    {u"List Mode", 0},
    {u"Show Stack Indicator", 1},
    {u"Library View Pane Position", 0},
    {u"Library View Show Fanned Thumbnails", 1},
    {u"Library View Always Show Files At Bottom", 0},
    {u"Library View Show Navigation Alphabet", 0},
};

FViewTabEntryProvider& TabEntryProvider()
{
    // A local static is built on first use, so a provider can be installed during start-up
    // whatever the initialization order.
    static FViewTabEntryProvider s_fnProvider;
    return s_fnProvider;
}

// Without an installed provider the tabs have no history: an existing tab is entry 0.
int GetTabEntryId(int nViewKey)
{
    if (const FViewTabEntryProvider& fnProvider = TabEntryProvider())
        return fnProvider(nViewKey);
    const CHVUICore* pCore = GetUICore();
    // -1 stands for no user interface core or no such tab.
    return pCore && pCore->FindViewTab(nViewKey) ? 0 : -1;
}

CWString MakeOverrideName(const CWString& strType, const CWString& strName)
{
    // Type "List" and name "Sorting" give the prefix followed by "List|Sorting".
    // SetViewStateDefault and GetViewStateOrDefault must both build the name here to find each
    // other's values.
    CWString strProperty = kViewInfoDefaultPrefix;
    strProperty += strType;
    strProperty += u'|';
    strProperty += strName;
    return strProperty;
}

bool ListHasSequence(const CMediaInfoArray& files)
{
    for (int i = 0; i < files.GetCount(); ++i) {
        // One entry with sequence bits set is enough to mark the whole list.
        if ((files.GetFlagsAt(i) & kEntrySequenceMask) != 0)
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<CViewColumnArray> MakeDefaultListColumns()
{
    CHVFactory* pFactory = GetFactory();
    HVDB* pDatabase = GetHVDB();
    // Without a factory or library there are no columns; GetViewStateDefault turns the null into
    // an empty text.
    if (!pFactory || !pDatabase)
        return nullptr;
    std::unique_ptr<CViewColumnArray> spColumns(pFactory->CreateListColumns(pDatabase));
    if (spColumns)
        spColumns->BuildColumns(u"Default", false, 0);
    return spColumns;
}

void SetViewTabEntryProvider(FViewTabEntryProvider fnProvider)
{
    TabEntryProvider() = std::move(fnProvider);
}

int CHVViewInfo::GetViewStateKey(CHVViewStateKeyChain& aChain) const
{
    aChain.RemoveAll();
    // The chain has a single item, the kind number, so places of one kind share their settings
    // unless their class overrides this. The downloads list, kind 20, uses "20".
    aChain.Add(CViewStatePathItem{CWString::FormatNew(u"%d", m_nKind), 1, VIEW_STATE_ITEM_NODE, 0});
    return 1;
}

int CHVViewInfo::GetChildViewStateKeys(CHVViewStateKeyChain& aChain) const
{
    aChain.RemoveAll();
    return 0;
}

// The type plays no part here, only the name. A name that matches nothing gives the empty text.
CWString CHVViewInfo::GetViewStateDefault(const CWString&, const CWString& strName) const
{
    if (strName.CompareNoCase(kSortingName) == 0) {
        CSortInfo sort(GetHVDB());
        sort.SetPreset(eSortPresetMediaTypeAlbum);
        return sort.SaveToString();
    }
    if (strName.CompareNoCase(kColumnsName) == 0) {
        const std::unique_ptr<CViewColumnArray> spColumns = MakeDefaultListColumns();
        return spColumns ? spColumns->SaveToString() : CWString();
    }
    if (strName.CompareNoCase(u"Thumbnail Text") == 0)
        return u"[Name]";
    for (const SNumberDefault& row : kNumberDefaults) {
        if (strName.CompareNoCase(row.m_pszName) == 0)
            return CWString::FormatNew(u"%d", row.m_nValue);
    }
    return {};
}

CWString CHVViewInfo::GetViewState(const CWString& strType, const CWString& strName) const
{
    CHVViewStateKeyChain aChain;
    HVDB* pDatabase = GetHVDB();
    if (pDatabase && GetViewStateKey(aChain)) {
        if (CViewStateDB* pStore = pDatabase->GetVSDB()) {
            // The unknown marker is passed as the fallback so that a stored empty value, which is
            // returned as it is, can be told from a value never stored.
            CWString strValue = pStore->GetViewState(strType, strName, aChain, kViewStateUnknown);
            if (strValue != kViewStateUnknown)
                return strValue;
        }
    }
    return GetViewStateOrDefault(strType, strName);
}

int CHVViewInfo::SetViewState(const CWString& strType, const CWString& strName, const CWString& strValue)
{
    // Compares with the effective value, defaults included. Setting "List Mode" to "0" where
    // nothing is stored and the default is "0" therefore writes nothing and still reports success.
    if (GetViewState(strType, strName) == strValue)
        return 1;
    CHVViewStateKeyChain aChain;
    if (!GetViewStateKey(aChain))
        return 0;
    HVDB* pDatabase = GetHVDB();
    CViewStateDB* pStore = pDatabase ? pDatabase->GetVSDB() : nullptr;
    return pStore && pStore->SetViewState(strType, strName, aChain, strValue) ? 1 : 0;
}

CWString CHVViewInfo::GetViewStateOrDefault(const CWString& strType, const CWString& strName) const
{
    const CWString strOverride = MakeOverrideName(strType, strName);
    // Tests for the property and not for text, so an override set to the empty text still hides
    // the class default.
    if (HasProperty(strOverride))
        return GetString(strOverride);
    return GetViewStateDefault(strType, strName);
}

void CHVViewInfo::SetViewStateDefault(const CWString& strType, const CWString& strName, const CWString& strValue)
{
    SetString(MakeOverrideName(strType, strName), strValue);
}

// The result depends on the out parameters. With pField the caller gets the bare search text and
// the field separately; without it, a non-empty field is combined with the text into one search
// expression.
CWString CHVViewInfo::GetSearch(CWString* pSearch, CWString* pField) const
{
    if (m_nOptionBits & kViewInfoOptionNoSearch) {
        if (pSearch)
            pSearch->Empty();
        if (pField)
            pField->Empty();
        return {};
    }
    const int nTabId = GetInt(kViewInfoViewKey, -1);
    const int nEntryId = GetTabEntryId(nTabId);
    // Tab and history entry are part of the type, so each entry of a tab keeps its own search.
    // Entry 0 of tab 3 is stored under "Search 0 3" and its field under "Search Field 0 3".
    const CWString strSearch = GetViewState(CWString::FormatNew(u"Search %d %d", nEntryId, nTabId), kSearchName);
    const CWString strField = GetViewState(CWString::FormatNew(u"Search Field %d %d", nEntryId, nTabId), kSearchName);
    if (pSearch)
        *pSearch = strSearch;
    if (pField) {
        *pField = strField;
        return strSearch;
    }
    return strField.IsEmpty() ? strSearch : BuildFieldSearch(strField, strSearch);
}

void CHVViewInfo::SetSearch(const CWString& strSearch, const CWString& strField)
{
    // The ids and type texts must be formed exactly as in GetSearch, or the search is stored where
    // it is not looked up.
    const int nTabId = GetInt(kViewInfoViewKey, -1);
    const int nEntryId = GetTabEntryId(nTabId);
    (void)SetViewState(CWString::FormatNew(u"Search %d %d", nEntryId, nTabId), kSearchName, strSearch);
    (void)SetViewState(CWString::FormatNew(u"Search Field %d %d", nEntryId, nTabId), kSearchName, strField);
}

// ---- Saved state

int CHVViewInfo::SaveViewFiles(CViewInfoState& state, const CMediaInfoArray* pFiles, int nRestoreFlag, int nSecondFlag)
{
    // The selection is left alone; callers fill it separately through GetSavedSelection.
    state.SetFiles(pFiles);
    state.SetRestoreFlag(nRestoreFlag);
    state.SetSecondFlag(nSecondFlag);
    return 1;
}

CMediaInfoArray& CHVViewInfo::GetSavedSelection(CViewInfoState& state)
{
    return state.GetOrCreateSelection();
}

int CHVViewInfo::GetSelectedFiles(CMediaInfoArray& files, const CViewInfoState* pState, bool bForce) const
{
    // Cleared first, so no state, no selection or a set "None Selected" mark all give an empty
    // list, still with result 1. bForce ignores the mark and copies the kept entries anyway.
    files.Clear();
    const CMediaInfoArray* pSelection = pState ? pState->GetSelection() : nullptr;
    if (pSelection && (bForce || pSelection->GetInt(u"None Selected", 0) == 0))
        files.CopyRange(*pSelection, 0, kRangeToEnd);
    return 1;
}

int CHVViewInfo::RestoreViewFiles(int& nRestoreFlag, IHVViewFiles& view)
{
    CMediaInfoArray& viewFiles = view.GetViewFiles();
    const CMediaInfoArray* pSaved = m_spSavedState ? m_spSavedState->GetFiles() : nullptr;
    // Only a null list means nothing was saved. An empty saved list is restored as empty, without
    // asking the place for its files again.
    if (pSaved) {
        nRestoreFlag = m_spSavedState->GetRestoreFlag();
        viewFiles = *pSaved;
        // A list marked "Sorted" keeps its saved order; one without the mark is put into the
        // place's current order.
        if (pSaved->GetInt(u"Sorted", 0) != 1)
            SortFilesForView(viewFiles, nullptr);
        // The saved list's own mark decides here; its entries are not scanned as they are for
        // freshly fetched files.
        view.SetViewHasSequence(pSaved->GetInt(u"Has Sequence", 0) != 0);
        return 1;
    }
    // With nothing saved, the place supplies its files and the restore flag becomes 1.
    GetFiles(viewFiles, nullptr, -1);
    nRestoreFlag = 1;
    view.SetViewHasSequence(ListHasSequence(viewFiles));
    return 1;
}

void CHVViewInfo::GetViewSort(CSortInfo& sort) const
{
    // GetViewState already falls back to the default when nothing is stored, so the second load
    // matters when the stored text cannot be read as a sort.
    if (!sort.LoadFromString(GetViewState(kListType, kSortingName)))
        (void)sort.LoadFromString(GetViewStateOrDefault(kListType, kSortingName));
}

int CHVViewInfo::SortFilesForView(CMediaInfoArray& files, const CSortInfo* pSort) const
{
    // A sort passed in wins and is not stored; null means the place's own sort, as
    // RestoreViewFiles uses it.
    if (pSort) {
        files.Sort(*pSort);
        return 1;
    }
    CSortInfo sort(GetHVDB());
    GetViewSort(sort);
    files.Sort(sort);
    return 1;
}
