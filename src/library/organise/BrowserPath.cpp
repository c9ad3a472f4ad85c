/*
 * Keeps a place in the library's view tree as a chain of scheme items and category values. Locate
 * turns the chain into a scheme, a level and the steps inside an open level, and the category,
 * child and name methods build on it. Children and display names are worked out on first use,
 * cached, and dropped when the chain is replaced or renamed; children also go when the flags or
 * the fixed files change. Child and parent paths are new objects that the caller owns. Listing
 * values writes the current position into the scheme's own category object before the values are
 * collected.
 */
#include "library/organise/BrowserPath.h"

#include <algorithm>

#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/CollectCategoryValues.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SortInfo.h"
#include "system/modules/FieldNames.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr const char16_t* kDefaultIcon = u"Album";
constexpr int kRootViewText = 7;

bool IsSchemeItem(const CBrowserCategoryValue* pValue)
{
    // m_nOwner packs two marker bits and an index: for a scheme item the index is the scheme's ID,
    // for a collected category value it is the category's level. The level bit wins, so a value
    // with both bits is not a scheme item.
    return (pValue->m_nOwner & (kOwnerScheme | kOwnerCategoryLevel)) == kOwnerScheme;
}

int SchemeIDOf(const CBrowserCategoryValue* pValue)
{
    return static_cast<int>(pValue->m_nOwner & kOwnerIndexMask);
}

bool IsCategoryValueChild(const CBrowserCategoryValue* pValue)
{
    return (pValue->m_nOwner & kOwnerCategoryLevel) != 0;
}

struct SFieldIcon {
    const char16_t* m_pszField;
    const char16_t* m_pszIcon;
};

constexpr SFieldIcon kFieldIcons[] = {
    {kFieldArtist, u"MediaLibraryArtist"},   {kFieldAlbumArtist, u"MediaLibraryArtist"},
    {kFieldComposer, u"MediaLibraryArtist"}, {kFieldAlbumArtistAuto, u"MediaLibraryArtist"},
    {kFieldAlbum, u"MediaLibraryAlbum"},     {kFieldAlbumType, u"MediaLibraryAlbum"},
    {kFieldGenre, u"MediaLibraryGenre"},     {kFieldDate, u"MediaLibraryDate"},
    {kFieldDateDay, u"MediaLibraryDate"},    {kFieldDateMonth, u"MediaLibraryDate"},
    {kFieldDateYear, u"MediaLibraryDate"},   {kFieldName, u"MediaLibraryName"},
    {kFieldRating, u"MediaLibraryRating"},   {kFieldFileType, u"MediaLibraryFileType"},
    {kFieldBitrate, u"MediaLibraryBitrate"}, {kFieldVolumeName, u"MediaLibraryVolumeName"},
};

} // namespace

// ---- CLevelRecord

CWString CLevelRecord::GetLastStep() const
{
    return m_aSteps.GetLastOrEmpty();
}

CWString CLevelRecord::GetPrefix(char16_t chSeparator) const
{
    return m_aSteps.JoinAllButLast(chSeparator);
}

CWString CLevelRecord::GetFullPath(char16_t chSeparator) const
{
    // For the steps "Rock", "Indie" and "Live" with '\' the prefix is "Rock\Indie" and the full
    // path "Rock\Indie\Live".
    CWString strPath = GetPrefix(chSeparator);
    strPath.EnsureTrailingBackslash(chSeparator);
    return strPath + GetLastStep();
}

int GetPopulateTree(const CBrowserScheme* pScheme)
{
    return pScheme ? pScheme->GetProperties().GetInt(kSchemePopulateTree, 1) : 0;
}

// ---- CBrowserPath

CBrowserPath::CBrowserPath(HVDB* pDatabase, int nSchemeID, uint16_t nFlags, CBrowserDB* pBSDB)
    : m_pDatabase(pDatabase),
      m_pBSDB(pBSDB ? pBSDB : pDatabase->GetBSDB()),
      m_nFlags(nFlags),
      m_strIconName(kDefaultIcon)
{
    if (CRefPtr<CBrowserScheme> spScheme = m_pBSDB->GetScheme(nSchemeID))
        FillSchemeChain(m_aChain, m_pBSDB, spScheme.Get());
    else
        SetToFirstScheme();
}

CBrowserPath::CBrowserPath(HVDB* pDatabase, const CWStringArray& aNames, bool bDisplayNames, uint16_t nFlags,
                           CBrowserDB* pBSDB)
    : m_pDatabase(pDatabase),
      m_pBSDB(pBSDB ? pBSDB : pDatabase->GetBSDB()),
      m_nFlags(nFlags),
      m_strIconName(kDefaultIcon)
{
    SetToFirstScheme();
    CWStringArray aWanted = aNames;
    // The walk already stands at the root, so a leading root name would wrongly be looked for
    // among the root's children.
    if (!aWanted.IsEmpty() && aWanted[0] == GetProductText(kRootViewText))
        aWanted.RemoveAt(0);
    // The walk sees hidden schemes too, so that they can be opened by name; the path it
    // arrives at lists children by its own flags.
    auto pWalk = std::make_unique<CBrowserPath>(*this);
    pWalk->SetFlags(static_cast<uint16_t>(m_nFlags | kPathListHidden));
    for (const CWString& strName : aWanted) {
        int nFound = -1;
        for (int i = 0; i < pWalk->GetChildCount() && nFound < 0; ++i) {
            if (pWalk->GetChildName(i, bDisplayNames).Compare(strName.View()) == 0)
                nFound = i;
        }
        // One unknown name gives up the whole walk: this path has not been moved yet and stays at
        // the first scheme, not at the last name that matched.
        if (nFound < 0)
            return;
        // GetChildPath runs on the old walk before reset deletes it. The child inherits the walk's
        // flags, so hidden schemes can be found at each step.
        pWalk.reset(pWalk->GetChildPath(nFound));
    }
    CopyFrom(*pWalk);
    SetFlags(nFlags);
}

CBrowserPath::CBrowserPath(HVDB* pDatabase, const CBrowserCategoryValueArray& aChain, uint16_t nFlags,
                           CBrowserDB* pBSDB)
    : m_pDatabase(pDatabase),
      m_pBSDB(pBSDB ? pBSDB : pDatabase->GetBSDB()),
      m_nFlags(nFlags),
      m_strIconName(kDefaultIcon)
{
    SetChain(aChain);
}

CBrowserPath::CBrowserPath(HVDB* pDatabase, const CBrowserCategoryValueArray& aChain,
                           const CBrowserCategoryValue* pChild, uint16_t nFlags, CBrowserDB* pBSDB)
    : CBrowserPath(pDatabase, aChain, nFlags, pBSDB)
{
    if (!pChild)
        return;
    // The delegated constructor has just cleared the derived data, so the child can be appended
    // without dropping anything. A new value is made through this chain, and files kept with the
    // child go along for GetFiles to use.
    m_aChain.Append(
        m_aChain.NewValue(pChild->GetName(), pChild->GetExtra(), pChild->m_nFlags, pChild->m_nOwner, pChild->m_pFiles));
}

CBrowserPath::CBrowserPath(const CBrowserPath& other)
    : m_pDatabase(other.m_pDatabase), m_pBSDB(other.m_pBSDB), m_nFlags(other.m_nFlags)
{
    CopyFrom(other);
}

CBrowserPath::~CBrowserPath() = default;

void CBrowserPath::CopyFrom(const CBrowserPath& other)
{
    if (&other == this)
        return;
    m_pDatabase = other.m_pDatabase;
    m_pBSDB = other.m_pBSDB;
    m_nFlags = other.m_nFlags;
    m_strIconName = other.m_strIconName;
    m_aChain.CopyFrom(other.m_aChain);
    m_aNames = other.m_aNames;
    m_spChildren.reset();
    if (other.m_spChildren) {
        m_spChildren = std::make_unique<CBrowserCategoryValueArray>();
        m_spChildren->CopyFrom(*other.m_spChildren);
    }
    m_spFiles.reset();
    if (other.m_spFiles)
        m_spFiles = std::make_unique<CMediaInfoArray>(*other.m_spFiles);
}

void CBrowserPath::SetFlags(uint16_t nFlags)
{
    // Flags decide which schemes and values are listed, so a real change throws the children away.
    // The cached names don't depend on the flags and stay.
    if (nFlags == m_nFlags)
        return;
    m_nFlags = nFlags;
    m_spChildren.reset();
}

void CBrowserPath::SetFixedFiles(const CMediaInfoArray* pFiles)
{
    // The old list is freed before the new one is copied, so pFiles must not point to this path's
    // own list.
    m_spFiles.reset();
    if (pFiles)
        m_spFiles = std::make_unique<CMediaInfoArray>(*pFiles);
    m_spChildren.reset();
}

void CBrowserPath::DropDerived()
{
    m_spChildren.reset();
    m_aNames.RemoveAll();
}

void CBrowserPath::SetToFirstScheme()
{
    m_aChain.Clear(true);
    CRefPtr<CBrowserScheme> spFirst = m_pBSDB->GetFirstScheme();
    if (CBrowserCategoryValue* pValue = CBrowserCategoryValueArray::NewSchemeValue(m_aChain.GetPool(), spFirst.Get()))
        m_aChain.Append(pValue);
    DropDerived();
}

void CBrowserPath::SetChain(const CBrowserCategoryValueArray& aItems)
{
    if (aItems.GetCount() == 0) {
        SetToFirstScheme();
        return;
    }
    if (&aItems != &m_aChain)
        m_aChain.CopyFrom(aItems);
    DropDerived();
}

void CBrowserPath::Invalidate()
{
    DropDerived();
}

void CBrowserPath::RenameLast(const CWString& strName)
{
    const int nLast = m_aChain.GetCount() - 1;
    if (nLast < 0)
        return;
    const CBrowserCategoryValue* pOld = m_aChain.GetAt(nLast);
    // The new value is made before the old one is removed, as it takes everything but the name
    // from it; on failure the chain is unchanged.
    CBrowserCategoryValue* pNew = m_aChain.NewValue(strName, pOld->GetExtra(), pOld->m_nFlags, pOld->m_nOwner,
                                                    pOld->m_pFiles);
    if (!pNew)
        return;
    m_aChain.RemoveAt(nLast);
    m_aChain.Append(pNew);
    DropDerived();
}

// Splits the chain into levels. The last scheme item names the scheme; each category value adds a
// step, and a value with sub-levels keeps its level open while one without closes it. With the
// values A (sub-levels), B (none) and C (sub-levels), A and B form record 0, C opens record 1, and
// the result is level 1 with 1 partial step. Each output pointer may be null, and the outputs are
// filled even when no scheme is found and the result is false.
bool CBrowserPath::Locate(CRefPtr<CBrowserScheme>* pspScheme, int* pnLevel, int* pnPartial,
                          CLevelRecordArray* paRecords)
{
    int nLastScheme = -1;
    for (int i = 0; i < m_aChain.GetCount(); ++i) {
        if (IsSchemeItem(m_aChain.GetAt(i)))
            nLastScheme = i;
    }
    CRefPtr<CBrowserScheme> spScheme;
    if (nLastScheme >= 0)
        spScheme = m_pBSDB->GetScheme(SchemeIDOf(m_aChain.GetAt(nLastScheme)));

    int nLevel = 0;
    int nPartial = 0;
    auto pOpen = std::make_unique<CLevelRecord>();
    for (const CBrowserCategoryValue* pValue : m_aChain) {
        if (IsSchemeItem(pValue))
            continue;
        pOpen->m_aSteps.Add(pValue->GetName());
        if (pValue->HasSubLevels()) {
            ++nPartial;
            continue;
        }
        pOpen->m_nFlags = pValue->m_nFlags;
        if (paRecords)
            paRecords->Add(pOpen.release());
        pOpen = std::make_unique<CLevelRecord>();
        ++nLevel;
        nPartial = 0;
    }
    if (nPartial > 0 && paRecords) {
        // The open level gets a record too, so when nPartial is above 0 the last record is the
        // unfinished one; GetChildren relies on that for its base path.
        pOpen->m_nFlags = m_aChain.GetAt(m_aChain.GetCount() - 1)->m_nFlags;
        paRecords->Add(pOpen.release());
    }
    if (pspScheme)
        *pspScheme = spScheme;
    if (pnLevel)
        *pnLevel = nLevel;
    if (pnPartial)
        *pnPartial = nPartial;
    return bool(spScheme);
}

CRefPtr<CBrowserScheme> CBrowserPath::GetSchemeNode()
{
    CRefPtr<CBrowserScheme> spScheme;
    Locate(&spScheme, nullptr, nullptr, nullptr);
    return spScheme;
}

int CBrowserPath::GetSchemeNodeID()
{
    CRefPtr<CBrowserScheme> spScheme = GetSchemeNode();
    return spScheme ? spScheme->GetID() : 0;
}

CBrowserCategory* CBrowserPath::GetCurrentCategory()
{
    CRefPtr<CBrowserScheme> spScheme;
    int nLevel = 0;
    if (!Locate(&spScheme, &nLevel, nullptr, nullptr))
        return nullptr;
    // This is the category whose values come next: after one closed level it is index 1, while
    // GetLastCategory gives index 0, the one the last value came from. Inside an open level both
    // give the same one.
    return spScheme->GetCategory(nLevel);
}

CBrowserCategory* CBrowserPath::GetLastCategory()
{
    CRefPtr<CBrowserScheme> spScheme;
    int nLevel = 0;
    int nPartial = 0;
    if (!Locate(&spScheme, &nLevel, &nPartial, nullptr))
        return nullptr;
    return spScheme->GetCategory(nPartial == 0 ? nLevel - 1 : nLevel);
}

bool CBrowserPath::IsLastLevel()
{
    CRefPtr<CBrowserScheme> spScheme;
    int nLevel = 0;
    if (!Locate(&spScheme, &nLevel, nullptr, nullptr))
        return false;
    // Levels count from 0, so with two categories and one closed level the test is 2 == 1 + 1. A
    // path without a scheme is not at its last level.
    return spScheme->GetCategories().GetCount() == nLevel + 1;
}

bool CBrowserPath::IsMediaTypeRoot(int nType)
{
    const int nCount = m_aChain.GetCount();
    // The chain must have something above its last item and end in a scheme item; a category value
    // below a media type's scheme is not that type's root.
    if (nCount <= 1 || !IsSchemeItem(m_aChain.GetAt(nCount - 1)))
        return false;
    const int nID = GetSchemeNodeID();
    if (nID == 0)
        return false;
    for (int nMediaType = MEDIA_TYPE_SCHEME_AUDIO; nMediaType <= MEDIA_TYPE_SCHEME_DOCUMENTS; ++nMediaType) {
        if ((nType == -1 || nType == nMediaType) && m_pBSDB->GetMediaTypeSchemeID(false, nMediaType) == nID)
            return true;
    }
    return false;
}

// ---- Children

void CBrowserPath::GetChildren()
{
    if (m_spChildren)
        return;
    // Set before the work starts: each early return below leaves an empty but valid list, so
    // callers can use m_spChildren without a test and the listing isn't tried again.
    m_spChildren = std::make_unique<CBrowserCategoryValueArray>();
    const int nCount = m_aChain.GetCount();
    if (nCount == 0)
        return;

    const CBrowserCategoryValue* pLast = m_aChain.GetAt(nCount - 1);
    if (IsSchemeItem(pLast)) {
        CDynArray<int> anChildIDs;
        m_pBSDB->GetSortedChildIDs(SchemeIDOf(m_aChain.GetAt(nCount - 1)), false, anChildIDs);
        for (const int nChildID : anChildIDs) {
            CRefPtr<CBrowserScheme> spChild = m_pBSDB->GetScheme(nChildID);
            if (!spChild)
                continue;
            const bool bHidden = spChild->GetProperties().GetInt(kSchemeHidden, 0) != 0;
            // Full screen leaves out schemes that are not marked for it, except directly below a
            // chain of one item; kPathListHidden overrides both tests.
            const bool bShown = !(m_nFlags & kPathFullScreen) || nCount == 1 || m_pBSDB->IsShownInDivanta(nChildID);
            if ((m_nFlags & kPathListHidden) || (!bHidden && bShown))
                m_spChildren->Append(
                    CBrowserCategoryValueArray::NewSchemeValue(m_spChildren->GetPool(), spChild.Get()));
        }
    }

    CRefPtr<CBrowserScheme> spScheme;
    int nLevel = 0;
    int nPartial = 0;
    CLevelRecordArray aRecords;
    if (!Locate(&spScheme, &nLevel, &nPartial, &aRecords) || spScheme->GetCategories().GetCount() == 0 || nCount <= 1)
        return;
    if (!GetPopulateTree(spScheme.Get()) && !(m_nFlags & kPathPopulateAlways))
        return;
    CBrowserCategory* pCategory = spScheme->GetCategory(nLevel);
    if (!pCategory)
        return;

    const char16_t chSeparator = pCategory->GetLevelSeparator();
    // The category belongs to the scheme and keeps what an earlier listing set, so the base path
    // is written each time, as an empty one when no level is open. The open steps "Music" and
    // "Rock" in a location category give "Music/Rock/".
    pCategory->SetBasePath(
        nPartial > 0 ? aRecords[aRecords.GetCount() - 1]->m_aSteps.JoinWithChar(chSeparator) : CWString(), false);
    CWStringArray aSearches;
    GetSearches(aSearches);
    pCategory->SetPositionSearch(aSearches.Join(u" "));
    CMediaInfoArray files(m_pDatabase);
    GetFiles(files, nullptr, false);

    // Counted before collecting, so that the loop at the end marks just the collected values and
    // leaves the scheme items with their own IDs.
    const int nSchemeChildren = m_spChildren->GetCount();
    CollectValues(*pCategory, *m_spChildren, files, (m_nFlags & kPathKeepFiles) != 0, 1, CWString(), true);
    SetIconFromCategory(pCategory);
    // The child schemes went back to the front: the collected values follow them.
    const uint32_t nOwner = (static_cast<uint32_t>(nLevel) & kOwnerIndexMask) | kOwnerCategoryLevel;
    for (int i = nSchemeChildren; i < m_spChildren->GetCount(); ++i)
        m_spChildren->GetAt(i)->m_nOwner = nOwner;
}

void CBrowserPath::SetIconFromCategory(const CBrowserCategory* pCategory)
{
    m_strIconName = kDefaultIcon;
    switch (pCategory->GetKind()) {
    case BROWSER_CATEGORY_PLAYLIST:
        m_strIconName = u"MediaLibraryPlaylist";
        return;
    case BROWSER_CATEGORY_LOCATION:
        m_strIconName = u"Folder";
        return;
    case BROWSER_CATEGORY_FIELD:
        for (const SFieldIcon& icon : kFieldIcons) {
            if (pCategory->GetField().CompareNoCase(icon.m_pszField) == 0) {
                m_strIconName = icon.m_pszIcon;
                return;
            }
        }
        return;
    default:
        return;
    }
}

int CBrowserPath::GetChildCount()
{
    GetChildren();
    return m_spChildren->GetCount();
}

// Null for an index out of range. The value belongs to m_spChildren, so the pointer must not be
// held across SetFlags, SetFixedFiles or another call that drops the children.
const CBrowserCategoryValue* CBrowserPath::GetChildValue(int nIndex)
{
    GetChildren();
    if (nIndex < 0 || nIndex >= m_spChildren->GetCount())
        return nullptr;
    return m_spChildren->GetAt(nIndex);
}

CBrowserPath* CBrowserPath::GetChildPath(int nIndex)
{
    const CBrowserCategoryValue* pChild = GetChildValue(nIndex);
    if (!pChild)
        return nullptr;
    auto pPath = std::make_unique<CBrowserPath>(m_pDatabase, m_aChain, pChild, m_nFlags, m_pBSDB);
    // Positions below or above one over fixed files stay within them.
    pPath->SetFixedFiles(m_spFiles.get());
    // Names already worked out are extended by the child's, which spares the child the walk up
    // through its parents in FillNames.
    if (!m_aNames.IsEmpty()) {
        CWStringArray aNames = m_aNames;
        aNames.Add(pPath->GetLastName(true));
        pPath->m_aNames = aNames;
    }
    return pPath.release();
}

CBrowserPath* CBrowserPath::GetParentPath()
{
    CBrowserCategoryValueArray aParent;
    aParent.CopyFrom(m_aChain);
    // From a chain of one item nothing is left, and the new path then opens the first scheme
    // through SetChain.
    aParent.RemoveAt(aParent.GetCount() - 1);
    auto pPath = std::make_unique<CBrowserPath>(m_pDatabase, aParent, m_nFlags, m_pBSDB);
    pPath->SetFixedFiles(m_spFiles.get());
    return pPath.release();
}

CWString CBrowserPath::GetChildName(int nIndex, bool bDisplay)
{
    const CBrowserCategoryValue* pChild = GetChildValue(nIndex);
    if (!pChild)
        return {};
    if (IsSchemeItem(pChild))
        return bDisplay ? m_pBSDB->GetSchemeName(SchemeIDOf(pChild), true) : pChild->GetName();
    if (bDisplay) {
        // A child value belongs to the category that follows this position, hence
        // GetCurrentCategory here and GetLastCategory in GetLastName.
        if (const CBrowserCategory* pCategory = GetCurrentCategory())
            return pCategory->GetValueDisplayText(pChild);
    }
    return pChild->GetName();
}

CWString CBrowserPath::GetChildIcon(int nIndex)
{
    // Fetching the child first also lists the children when needed, and that listing is what sets
    // m_strIconName for category values.
    const CBrowserCategoryValue* pChild = GetChildValue(nIndex);
    if (!pChild)
        return {};
    if (!IsSchemeItem(pChild))
        return m_strIconName;
    CRefPtr<CBrowserScheme> spScheme = m_pBSDB->GetScheme(SchemeIDOf(pChild));
    return spScheme ? spScheme->GetImageName() : CWString(u"BrowserScheme");
}

bool CBrowserPath::GetChildInfo(int nIndex, const CBrowserCategoryValue** ppValue, CWString* pstrName,
                                CWString* pstrIcon)
{
    const CBrowserCategoryValue* pChild = GetChildValue(nIndex);
    if (ppValue)
        *ppValue = pChild;
    if (pstrName)
        *pstrName = GetChildName(nIndex, true);
    if (pstrIcon)
        *pstrIcon = GetChildIcon(nIndex);
    return pChild != nullptr;
}

void CBrowserPath::GetChildFlags(int nIndex, int& nPopulate, int& bHasChildren)
{
    nPopulate = 0;
    bHasChildren = 0;
    const CBrowserCategoryValue* pChild = GetChildValue(nIndex);
    if (!pChild)
        return;
    bHasChildren = (pChild->HasSubLevels() || !IsLastLevel()) ? 1 : 0;
    nPopulate = 1;
    if (IsCategoryValueChild(pChild)) {
        CRefPtr<CBrowserScheme> spScheme = GetSchemeNode();
        nPopulate = GetPopulateTree(spScheme.Get());
    }
    // For a scheme the answer is refined by looking one step down: it has children when it fills
    // its tree or when at least one scheme lies below it, hidden ones included.
    if (IsSchemeItem(pChild) && bHasChildren) {
        const int nChildID = SchemeIDOf(pChild);
        CRefPtr<CBrowserScheme> spChild = m_pBSDB->GetScheme(nChildID);
        CDynArray<int> anGrandChildren;
        m_pBSDB->GetSortedChildIDs(nChildID, false, anGrandChildren);
        bHasChildren = (GetPopulateTree(spChild.Get()) || !anGrandChildren.IsEmpty()) ? 1 : 0;
    }
}

// ---- Names

CWString CBrowserPath::GetLastName(bool bTranslate)
{
    const int nCount = m_aChain.GetCount();
    if (nCount == 0)
        return {};
    const CBrowserCategoryValue* pLast = m_aChain.GetAt(nCount - 1);
    if (IsSchemeItem(pLast))
        return bTranslate ? m_pBSDB->GetSchemeName(SchemeIDOf(m_aChain.GetAt(nCount - 1)), true) : pLast->GetName();
    if (const CBrowserCategory* pCategory = GetLastCategory())
        return pCategory->GetValueDisplayText(pLast);
    return pLast->GetName();
}

void CBrowserPath::FillNames()
{
    if (!m_aNames.IsEmpty() || m_aChain.GetCount() == 0)
        return;
    CWStringArray aNames;
    // Display texts depend on the category at each level, so the walk goes up parent by parent and
    // puts each name in front. It stops at one item, because the parent of that would start again
    // at the first scheme. The top item is asked for its untranslated name.
    auto pLevel = std::make_unique<CBrowserPath>(m_pDatabase, m_aChain, m_nFlags, m_pBSDB);
    while (pLevel->m_aChain.GetCount() > 1) {
        aNames.InsertAt(0, pLevel->GetLastName(true));
        pLevel.reset(pLevel->GetParentPath());
    }
    aNames.InsertAt(0, pLevel->GetLastName(false));
    m_aNames = aNames;
}

void CBrowserPath::GetNames(CWStringArray& aOut, bool bDisplay)
{
    aOut.RemoveAll();
    if (bDisplay) {
        FillNames();
        aOut = m_aNames;
        return;
    }
    for (const CBrowserCategoryValue* pValue : m_aChain)
        aOut.Add(pValue->GetName());
}

void CBrowserPath::GetValueNames(CWStringArray& aOut)
{
    aOut.RemoveAll();
    for (const CBrowserCategoryValue* pValue : m_aChain) {
        if (!IsSchemeItem(pValue))
            aOut.Add(pValue->GetName());
    }
}

CWString CBrowserPath::GetCurrentValuePrefix()
{
    CLevelRecordArray aRecords;
    // The last record holds the steps of the innermost level. The prefix leaves out its last step,
    // so "Rock" and "Indie" give "Rock", and a level with one step gives an empty text.
    if (!Locate(nullptr, nullptr, nullptr, &aRecords) || aRecords.GetCount() == 0)
        return {};
    const CBrowserCategory* pCategory = GetLastCategory();
    return aRecords[aRecords.GetCount() - 1]->GetPrefix(pCategory ? pCategory->GetLevelSeparator() : u'\\');
}

// ---- Files

bool CBrowserPath::GetFiles(CMediaInfoArray& out, const CSortInfo* pSort, bool bSortIfNeeded)
{
    out.Clear();
    const int nCount = m_aChain.GetCount();
    const CBrowserCategoryValue* pLast = nCount > 0 ? m_aChain.GetAt(nCount - 1) : nullptr;
    // Files kept with the last value are used as they are, without a search, and the fixed files
    // don't come into it.
    if (pLast && pLast->m_pFiles) {
        out = *pLast->m_pFiles;
    } else {
        CWStringArray aSearches;
        GetSearches(aSearches);
        GetSearchResultsForArray(m_pDatabase, &aSearches, &out, true, m_spFiles.get(), true, 1, nullptr);
    }
    // The list tells by its own "Sorted" entry whether it already has an order; if so, pSort is
    // ignored even when it asks for another one.
    if (bSortIfNeeded && out.GetInt(u"Sorted", 0) == 0) {
        if (pSort) {
            out.Sort(*pSort);
        } else {
            CSortInfo preset(m_pDatabase);
            preset.SetPreset(eSortPresetMediaTypeAlbum);
            out.Sort(preset);
        }
    }
    return out.GetCount() > 0;
}
