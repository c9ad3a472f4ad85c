/*
 * Keeps a tree of view schemes by ID, reads it from and writes it to one container file, and
 * answers questions about names, order and depth. Schemes from the file enter through
 * AddLoadedSchemes, new ones through AddScheme; both end in m_items. Adding, removing or moving a
 * scheme sets m_bDirty, and SaveFile clears it once the file is in place. LoadFile may remember a
 * path in m_strUnreadFile, which makes SaveFile refuse that path until the next load or Clear.
 * Methods call one another while holding the database lock, so the same thread must be able to
 * take that lock again.
 */
#include "library/root/BrowserDB.h"

#include <algorithm>
#include <vector>

#include "core/HashMap.h"
#include "core/ScopedLock.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/CategoryValues.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kTag[] = u"BSDB";
constexpr int kVersion = 1;
// More schemes than anyone keeps: the count is damaged.
constexpr int kMaxSchemes = 1000000;
// Product text that names top-level schemes, both when the first one is created and when a name is
// displayed.
constexpr int kLibraryTextID = 7;

// The standard schemes below the first scheme, by media type.
struct SMediaTypeScheme {
    const char16_t* m_pszName;
    const char16_t* m_pszSearch;
    int m_nImageType;
    int m_nProductTextID; // 0: none
};

// Indexed directly by EMediaTypeScheme, so the rows must stay in enum order:
// MEDIA_TYPE_SCHEME_VIDEO is 2 and picks the third row. The names also serve as lookup keys in
// GetMediaTypeSchemeID and GetSchemeName.
constexpr SMediaTypeScheme kMediaTypeSchemes[] = {
    {u"Audio", u"[Media Type]=[Audio]", 2, 8},
    {u"Images", u"[Media Type]=[Image]", 3, 9},
    {u"Video", u"[Media Type]=[Video]", 4, 10},
    {u"Documents", u"[Media Type]=[Data]", 0, 0},
};
constexpr int kMediaTypeSortMode = 1000;

// The cast is unchecked. It holds because AddLoadedSchemes and AddScheme, which fill m_items,
// accept nothing but CBrowserScheme handles.
CRefPtr<CBrowserScheme> AsScheme(const CRefPtr<CTreeItemData>& spItem)
{
    return CRefPtr<CBrowserScheme>::Share(static_cast<CBrowserScheme*>(spItem.Get()));
}

void AddFieldCategory(CBrowserScheme& scheme, const char16_t* pszField)
{
    scheme.GetCategories().Add(
        new CBrowserCategory(scheme.GetDatabase(), BROWSER_CATEGORY_FIELD, pszField, CWString(), false, 3));
}

void AddLocationCategory(CBrowserScheme& scheme)
{
    scheme.GetCategories().Add(
        new CBrowserCategory(scheme.GetDatabase(), BROWSER_CATEGORY_LOCATION, CWString(), CWString(), false, 3));
}

} // namespace

CBrowserDB::CBrowserDB(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
    // Schemes keep the names their users gave them, also when moved beside a namesake.
    m_items.SetDuplicateNamesAllowed(true);
    // A browse position keeps a scheme's ID in the 24 bits of a value's owner word.
    m_items.SetHighestID(kOwnerIndexMask);
}

CBrowserDB::~CBrowserDB() = default;

// ---- File

bool CBrowserDB::LoadFile(const CWString& strPath)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLogScope scope(eLogDatabase, u"CBrowserDB::LoadFile");
    // The old tree and the old unread path go before the file is looked at, so no early return can
    // leave schemes of the previous library behind or keep SaveFile blocked.
    ReleaseAll();
    m_bDirty = false;
    m_strUnreadFile.Empty();
    // With no file the first scheme is made before the media type schemes, because those are
    // placed below it.
    if (!FileExists(strPath)) {
        (void)GetFirstScheme();
        for (int nType = MEDIA_TYPE_SCHEME_AUDIO; nType <= MEDIA_TYPE_SCHEME_DOCUMENTS; ++nType)
            (void)GetMediaTypeSchemeID(true, nType);
        m_bDirty = true;
        return true;
    }
    // Schemes are collected here and not put straight into m_items, so a file that is refused
    // halfway leaves the database empty.
    CRefPtrArray<CBrowserScheme> aSchemes;
    bool bOtherVersion = false;
    // Declared outside the try block because the handler reports it. A failure inside the third
    // record leaves it at 2, and the note then speaks of the first 2 views.
    int nRead = 0;
    try {
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        if (stream.ReadString() != kTag)
            throw CFileException();
        // Set before the throw so that the handler can tell another version from damage. A wrong
        // tag leaves it false and is handled as damage.
        bOtherVersion = stream.ReadInt() != kVersion;
        if (bOtherVersion)
            throw CFileException();
        const int32_t nCount = stream.ReadInt();
        if (nCount < 0 || nCount > kMaxSchemes)
            throw CFileException();
        for (; nRead < nCount; ++nRead) {
            auto spScheme = MakeRef<CBrowserScheme>(m_pDatabase);
            spScheme->Load(stream);
            // A record that is no scheme (another tag, too old) loads without an ID.
            if (spScheme->GetID() != 0)
                aSchemes.Add(spScheme);
        }
    } catch (const CFileException&) {
        scope.Log(u"Exception caught");
        // A file of another version is not ours to write over; a damaged one is, once kept.
        const CWString strKept =
            bOtherVersion
                ? CWString()
                : m_pDatabase->NoteDamagedFile(
                      strPath, CWString::FormatNew(Translate(u"the views after the first %d").GetString(), nRead));
        // An empty result means either another version or that no copy was kept. Remembering the
        // path is what stops SaveFile from replacing the only copy of that data.
        if (strKept.IsEmpty()) {
            m_strUnreadFile = strPath;
            return false;
        }
        // Orphans must be moved before RemoveInvalidItems runs, since that call drops schemes
        // without a valid parent. A child whose parent record lay behind the damage would
        // otherwise be lost.
        AddLoadedSchemes(aSchemes);
        if (const int nMoved = m_items.MoveOrphansToTop())
            scope.Log(u"%d schemes whose parent was not read moved to the top level", nMoved);
        m_items.RemoveInvalidItems();
        // Written again with what was read: the copy keeps the file as it was.
        m_bDirty = true;
        return false;
    }
    AddLoadedSchemes(aSchemes);
    if (m_items.RemoveInvalidItems())
        scope.Log(u"Schemes without a valid parent were dropped");
    scope.Log(u"%d schemes", m_items.GetCount());
    return true;
}

void CBrowserDB::AddLoadedSchemes(const CRefPtrArray<CBrowserScheme>& aSchemes)
{
    // The range is 1 to the highest ID, which is 16777215 for 24 bits.
    auto bFits = [this](int nID) { return nID > 0 && nID <= m_items.GetHighestID(); };
    // Schemes with usable IDs go in first, so that the new IDs handed out below cannot take one
    // that a later record already holds.
    for (const CRefPtr<CBrowserScheme>& spScheme : aSchemes) {
        if (bFits(spScheme->GetID()))
            (void)m_items.AddItem(false, spScheme);
    }
    // IDs that do not fit are given new ones, and their children follow.
    CHashMap<int, int> mapNewIDs;
    // An old ID of 20000000 is above the limit: the scheme is added with ID 0, receives a free
    // one, say 51, and the map remembers 20000000 to 51. LoadFile has already left out records
    // with ID 0; such an entry in the map would pull the top-level schemes, whose parent is 0,
    // below the renumbered one.
    for (const CRefPtr<CBrowserScheme>& spScheme : aSchemes) {
        if (bFits(spScheme->GetID()))
            continue;
        const int nOldID = spScheme->GetID();
        spScheme->SetID(0);
        mapNewIDs.GetOrAdd(nOldID)->m_value = m_items.AddItem(false, spScheme);
    }
    if (mapNewIDs.IsEmpty())
        return;
    // Runs after all new IDs are known, because a child may come before its parent in the array.
    // The map's keys are IDs that do not fit and its values are IDs that do, so a parent changed
    // here is never mapped a second time.
    for (const CRefPtr<CBrowserScheme>& spScheme : aSchemes) {
        if (const auto* pNode = mapNewIDs.Find(spScheme->GetParentID()))
            spScheme->SetParentID(pNode->m_value);
    }
    m_bDirty = true;
}

bool CBrowserDB::SaveFile(const CWString& strPath)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLogScope scope(eLogDatabase, u"CBrowserDB::SaveFile");
    // Only the path that failed to load is protected; saving to another path goes ahead.
    if (m_strUnreadFile.IsNotEmpty() && m_strUnreadFile == strPath) {
        scope.Log(u"Kept: the file holds what could not be read");
        return false;
    }
    // Parents before their children, so that a reader meets each parent first.
    CDynArray<int> anIDs;
    GetSortedChildIDs(0, true, anIDs);
    try {
        CMediaFileIOSave stream;
        stream.Load(strPath);
        stream.WriteString(kTag);
        stream.WriteInt(kVersion);
        // The count comes from the same list that is written below, so it matches the number of
        // records that follow.
        stream.WriteInt(anIDs.GetCount());
        for (int nID : anIDs)
            GetScheme(nID)->Save(stream);
        // A failed commit returns with m_bDirty still set, so the changes still count as unsaved.
        if (!stream.Commit())
            return false;
    } catch (const CFileException&) {
        scope.Log(u"Exception caught");
        return false;
    }
    m_bDirty = false;
    return true;
}

void CBrowserDB::Clear()
{
    CScopedLock lock(m_pDatabase->GetLock());
    ReleaseAll();
    m_bDirty = false;
    m_strUnreadFile.Empty();
}

// Leaves m_bDirty and m_strUnreadFile as they are; LoadFile and Clear reset those themselves.
void CBrowserDB::ReleaseAll()
{
    CScopedLock lock(m_pDatabase->GetLock());
    m_items.ReleaseRefCountedValues();
}

// ---- Finding

CRefPtr<CBrowserScheme> CBrowserDB::GetFirstScheme()
{
    CScopedLock lock(m_pDatabase->GetLock());
    CDynArray<int> anIDs;
    GetSortedChildIDs(0, false, anIDs);
    if (!anIDs.IsEmpty())
        return GetScheme(anIDs[0]);
    // A lookup can therefore change the database: on an empty tree this adds a scheme and marks
    // the database dirty. Callers that must not create anything have to test for an empty top
    // level first, as GetMediaTypeSchemeID does.
    return CreateFirstScheme();
}

CRefPtr<CBrowserScheme> CBrowserDB::CreateFirstScheme()
{
    auto spScheme = MakeRef<CBrowserScheme>(m_pDatabase);
    // The untranslated text is stored, so the saved name does not depend on the user's language;
    // "Library" stands in when there is no product text.
    const CWString strName = GetProductText(kLibraryTextID, false);
    spScheme->SetName(strName.IsEmpty() ? CWString(u"Library") : strName);
    AddFieldCategory(*spScheme, kFieldArtist);
    AddFieldCategory(*spScheme, kFieldAlbum);
    (void)AddScheme(0, spScheme);
    return spScheme;
}

CRefPtr<CBrowserScheme> CBrowserDB::GetScheme(int nID)
{
    CScopedLock lock(m_pDatabase->GetLock());
    return AsScheme(m_items.FindByID(nID));
}

CRefPtr<CBrowserScheme> CBrowserDB::FindSchemeByPath(const CWString& strPath)
{
    CScopedLock lock(m_pDatabase->GetLock());
    return AsScheme(m_items.FindByPath(strPath));
}

CWString CBrowserDB::GetSchemePath(int nID)
{
    CScopedLock lock(m_pDatabase->GetLock());
    return m_items.GetItemPath(nID, u"\\");
}

// Looks at direct children only and ignores case. It takes no lock itself, so the caller must hold
// the database lock.
CRefPtr<CBrowserScheme> CBrowserDB::FindChildByName(int nParentID, const CWString& strName)
{
    CDynArray<int> anIDs;
    m_items.GetChildIDs(nParentID, anIDs, false);
    for (int nID : anIDs) {
        CRefPtr<CBrowserScheme> spScheme = GetScheme(nID);
        if (spScheme->GetName().CompareNoCase(strName) == 0)
            return spScheme;
    }
    return {};
}

void CBrowserDB::GetSortedChildIDs(int nParentID, bool bRecursive, CDynArray<int>& anOut)
{
    CScopedLock lock(m_pDatabase->GetLock());
    anOut.RemoveAll();
    CHashMap<int> mapSeen;
    // The starting parent counts as seen, so a cycle that leads back to it does not list it among
    // its own descendants.
    mapSeen.GetOrAdd(nParentID);
    AppendSortedChildIDs(nParentID, bRecursive, anOut, mapSeen);
}

// Depth first: with top-level schemes 1 and 2, and 3 and 5 below 1, the recursive result is 1, 3,
// 5, 2 and the plain one is 1, 2. SaveFile depends on a parent coming before its children.
void CBrowserDB::AppendSortedChildIDs(int nParentID, bool bRecursive, CDynArray<int>& anOut, CHashMap<int>& mapSeen)
{
    CDynArray<int> anChildren;
    m_items.GetChildIDs(nParentID, anChildren, false);
    struct SChild {
        int m_nID;
        CWString m_strKey;
    };
    // Each sort key is fetched once here, not again for each comparison. The sort is stable, so
    // siblings whose keys differ only in case keep the order in which m_items gave them.
    std::vector<SChild> aChildren;
    aChildren.reserve(size_t(anChildren.GetCount()));
    for (int nID : anChildren)
        aChildren.push_back({nID, GetScheme(nID)->GetSortKey()});
    std::stable_sort(aChildren.begin(), aChildren.end(),
                     [](const SChild& a, const SChild& b) { return a.m_strKey.CompareNoCase(b.m_strKey) < 0; });
    for (const SChild& child : aChildren) {
        bool bNew = false;
        mapSeen.GetOrAdd(child.m_nID, &bNew);
        // A parent cycle must not list a scheme twice.
        if (!bNew)
            continue;
        anOut.Add(child.m_nID);
        if (bRecursive)
            AppendSortedChildIDs(child.m_nID, true, anOut, mapSeen);
    }
}

CWString CBrowserDB::GetSchemeName(int nID, bool bTranslate)
{
    CScopedLock lock(m_pDatabase->GetLock());
    const CRefPtr<CBrowserScheme> spScheme = GetScheme(nID);
    if (!spScheme)
        return CWString();
    const CWString strName = spScheme->GetName();
    // Product text replaces the stored name of any top-level scheme, not just the first; the
    // stored name is used only when that text is empty.
    if (spScheme->GetParentID() == 0) {
        const CWString strProduct = GetProductText(kLibraryTextID, bTranslate);
        return strProduct.IsEmpty() ? strName : strProduct;
    }
    // The match is by name and depth, not by ID, so a user's own first-level scheme called "audio"
    // shows the product text too. "Documents" has text ID 0 and falls through to the ordinary
    // translation.
    if (GetDepth(nID) == 1) {
        for (const auto& type : kMediaTypeSchemes) {
            if (type.m_nProductTextID == 0 || strName.CompareNoCase(type.m_pszName) != 0)
                continue;
            const CWString strProduct = GetProductText(type.m_nProductTextID, bTranslate);
            if (strProduct.IsNotEmpty())
                return strProduct;
        }
    }
    return bTranslate ? Translate(strName) : strName;
}

bool CBrowserDB::IsShownInDivanta(int nID)
{
    CScopedLock lock(m_pDatabase->GetLock());
    const CRefPtr<CBrowserScheme> spScheme = GetScheme(nID);
    if (!spScheme)
        return false;
    // A missing property counts as 1, so a scheme is hidden only when it and all its descendants
    // have the property set to 0.
    if (spScheme->GetProperties().GetInt(kSchemeShowInDivanta, 1) != 0)
        return true;
    CDynArray<int> anIDs;
    m_items.GetChildIDs(nID, anIDs, true);
    return std::any_of(anIDs.begin(), anIDs.end(), [this](int nChildID) {
        return GetScheme(nChildID)->GetProperties().GetInt(kSchemeShowInDivanta, 1) != 0;
    });
}

int CBrowserDB::GetMediaTypeSchemeID(bool bCreate, int nType)
{
    // Also guards the table lookup below, which uses nType as its index.
    if (nType < MEDIA_TYPE_SCHEME_AUDIO || nType > MEDIA_TYPE_SCHEME_DOCUMENTS)
        return 0;
    CScopedLock lock(m_pDatabase->GetLock());
    CDynArray<int> anTop;
    GetSortedChildIDs(0, false, anTop);
    // Has to come before GetFirstScheme, which would create a scheme even though the caller asked
    // for none.
    if (anTop.IsEmpty() && !bCreate)
        return 0;
    const int nParentID = GetFirstScheme()->GetID();
    const SMediaTypeScheme& type = kMediaTypeSchemes[nType];
    // Found by name: once the user renames "Audio", a call with bCreate makes a new one beside it.
    if (CRefPtr<CBrowserScheme> spFound = FindChildByName(nParentID, type.m_pszName))
        return spFound->GetID();
    if (!bCreate)
        return 0;

    auto spScheme = MakeRef<CBrowserScheme>(m_pDatabase);
    spScheme->SetName(type.m_pszName);
    CPropertyObject& properties = spScheme->GetProperties();
    properties.SetString(kSchemeExtraSearch, type.m_pszSearch);
    properties.SetInt(kSchemeImageType, type.m_nImageType);
    // Gives the four types the distinct values 1000 to 1003 in enum order.
    properties.SetInt(kSchemeSortMode, kMediaTypeSortMode + nType);
    if (nType == MEDIA_TYPE_SCHEME_AUDIO) {
        AddFieldCategory(*spScheme, kFieldArtist);
        AddFieldCategory(*spScheme, kFieldAlbum);
    } else {
        AddLocationCategory(*spScheme);
    }
    if (nType == MEDIA_TYPE_SCHEME_IMAGES)
        properties.SetInt(kSchemeBidirectionalFiltering, 1);
    return AddScheme(nParentID, spScheme);
}

int CBrowserDB::GetDepth(int nID)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CRefPtr<CBrowserScheme> spScheme = GetScheme(nID);
    if (!spScheme)
        return -1;
    // Counts the steps up to a scheme whose parent is 0. A parent that cannot be found ends the
    // walk without being counted. In a cycle among 3 schemes the walk stops when the depth reaches
    // 4.
    int nDepth = 0;
    // Bounded: a broken tree must not keep the walk going.
    while (spScheme->GetParentID() != 0 && nDepth <= m_items.GetCount()) {
        spScheme = GetScheme(spScheme->GetParentID());
        if (!spScheme)
            break;
        ++nDepth;
    }
    return nDepth;
}

bool CBrowserDB::IsAncestor(int nAncestorID, int nID)
{
    CScopedLock lock(m_pDatabase->GetLock());
    int nSteps = 0;
    // Starts at nID itself, which is why equal IDs give true. The walk ends on reaching 0, so 0 is
    // never reported as an ancestor, although it stands for the top level elsewhere.
    for (int nCurrent = nID; nCurrent != 0 && nSteps <= m_items.GetCount(); ++nSteps) {
        if (nCurrent == nAncestorID)
            return true;
        const CRefPtr<CBrowserScheme> spScheme = GetScheme(nCurrent);
        if (!spScheme)
            return false;
        nCurrent = spScheme->GetParentID();
    }
    return false;
}

// ---- Changing

int CBrowserDB::AddScheme(int nParentID, CRefPtr<CBrowserScheme> spScheme)
{
    if (!spScheme)
        return 0;
    CScopedLock lock(m_pDatabase->GetLock());
    // An unknown parent refuses the scheme and leaves it unchanged, because its ID and parent are
    // set only after this test.
    if (nParentID != 0 && !GetScheme(nParentID))
        return 0;
    // A copy that kept another scheme's ID must not take that scheme's place, and an ID must
    // fit a browse position's owner word.
    const int nID = spScheme->GetID();
    // Adding a scheme object that is already in the tree keeps its ID, since the holder is then
    // the object itself. Only a different holder, a negative ID or one above the limit leads to a
    // new ID.
    const CRefPtr<CBrowserScheme> spHolder = GetScheme(nID);
    if ((spHolder && spHolder.Get() != spScheme.Get()) || nID < 0 || nID > m_items.GetHighestID())
        spScheme->SetID(m_items.NewUniqueID());
    spScheme->SetParentID(nParentID);
    spScheme->FillMissingProperties();
    m_bDirty = true;
    return m_items.AddItem(false, spScheme);
}

bool CBrowserDB::RemoveScheme(int nID)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // A refused call leaves the dirty flag alone, here and in MoveScheme, so it does not cause a
    // save.
    if (!m_items.RemoveItem(nID))
        return false;
    m_bDirty = true;
    return true;
}

bool CBrowserDB::MoveScheme(int nID, int nNewParentID)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (!m_items.MoveItem(nID, nNewParentID))
        return false;
    m_bDirty = true;
    return true;
}
