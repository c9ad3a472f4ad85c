/*
 * Keeps a tree as a flat map from ID to item, with no child lists: an item knows just its parent's
 * ID, so finding children scans the whole map and finding ancestors climbs by repeated Find.
 * Renaming and moving pass through MakeUniqueName, which compares against the siblings that
 * CollectSiblingNames gathers. Removal first collects IDs and then hands them to ReleaseItem, so
 * no entry leaves the map while a loop runs over it. Parent links may form cycles, so the climbs
 * count steps or remember visited IDs, and a descent shares one set of seen IDs.
 */
#include "library/organise/TreeItems.h"

#include <utility>

#include "core/StringMaps.h"
#include "core/TextFormat.h"

namespace {

constexpr char16_t kPathSeparator = u'\\';

// Works on a copy, so the caller's name keeps its outer spaces; the trimmed text is used for
// comparing, not for storing.
CWString Trimmed(CWString str)
{
    str.Trim();
    return str;
}

// Ancestry states of RemoveInvalidItems.
constexpr uintptr_t kReachesTop = 1;
// Covers both a missing parent and a cycle; either way the whole chain that led there is dropped.
constexpr uintptr_t kBroken = 2;

} // namespace

int CTreeItemMap::AddItem(bool bNotify, CRefPtr<CTreeItemData> spItem)
{
    if (!spItem)
        return 0;
    // The handle's reference passes to the map here, which is why a replaced pointer has to be
    // released by hand below.
    CTreeItemData* pItem = spItem.Detach();
    // As a parent ID, 0 means the top level, so an item stored under it could not be told from the
    // root.
    if (pItem->GetID() == 0)
        pItem->SetID(NewUniqueID());
    const int nID = pItem->GetID();

    bool bNew = false;
    auto* pNode = m_mapItems.GetOrAdd(nID, &bNew);
    CTreeItemData* pOld = std::exchange(pNode->m_value, pItem);
    // Also when the same item comes again: the handle brought a reference of its own.
    if (!bNew)
        CRefCounted::Release(pOld);

    if (bNotify && !m_bDuplicateNamesAllowed) {
        const CWString strName = pItem->GetName();
        // The item is already in the map, so its own ID is excluded; otherwise its name would
        // count as taken by itself.
        const CWString strUnique = MakeUniqueName(strName, pItem->GetParentID(), nID);
        if (strUnique != strName)
            pItem->SetName(strUnique);
    }
    return nID;
}

// Returns a borrowed pointer that is good only while the map holds the item; FindByID and
// FindByPath wrap it with Share for callers outside.
CTreeItemData* CTreeItemMap::Find(int nID) const
{
    const auto* pNode = m_mapItems.Find(nID);
    return pNode ? pNode->m_value : nullptr;
}

CRefPtr<CTreeItemData> CTreeItemMap::FindByID(int nID) const
{
    return CRefPtr<CTreeItemData>::Share(Find(nID));
}

// Builds the path of one item after another until one matches, so it costs far more than a lookup
// by ID. Where duplicate names give several items the same path, the map's iteration order decides
// which is returned.
CRefPtr<CTreeItemData> CTreeItemMap::FindByPath(const CWString& strPath) const
{
    CWString strSought = strPath;
    // "Rock\Live\" is sought as "Rock\Live", because GetItemPath puts separators only between
    // names.
    if (strSought.GetLength() > 0 && strSought[strSought.GetLength() - 1] == kPathSeparator)
        strSought = strSought.Left(strSought.GetLength() - 1);
    const char16_t szSeparator[] = {kPathSeparator, 0};
    for (const auto& node : m_mapItems) {
        if (GetItemPath(node.m_key, szSeparator) == strSought)
            return CRefPtr<CTreeItemData>::Share(node.m_value);
    }
    return {};
}

void CTreeItemMap::GetAllItems(CRefPtrArray<CTreeItemData>& aItems) const
{
    aItems.RemoveAll();
    for (const auto& node : m_mapItems)
        aItems.Add(node.m_value);
}

void CTreeItemMap::GetAllIDs(CDynArray<int>& anIDs) const
{
    anIDs.RemoveAll();
    anIDs.Reserve(m_mapItems.GetCount());
    for (const auto& node : m_mapItems)
        anIDs.Add(node.m_key);
}

void CTreeItemMap::GetChildIDs(int nParentID, CDynArray<int>& anIDs, bool bRecursive) const
{
    if (!bRecursive) {
        anIDs.RemoveAll();
        for (const auto& node : m_mapItems) {
            if (node.m_value->GetParentID() == nParentID)
                anIDs.Add(node.m_key);
        }
        return;
    }
    // This branch replaces the array's contents and lists in map order, not children first. It
    // also includes orphans and items in cycles, which a descent from 0 would not meet.
    if (nParentID == 0) {
        GetAllIDs(anIDs);
        return;
    }
    // In a parent cycle the parent is its own descendant; it is never listed.
    CHashMap<int> mapSeen;
    mapSeen.GetOrAdd(nParentID);
    AppendDescendants(nParentID, anIDs, mapSeen);
}

void CTreeItemMap::AppendDescendants(int nParentID, CDynArray<int>& anIDs, CHashMap<int>& mapSeen) const
{
    for (const auto& node : m_mapItems) {
        if (node.m_value->GetParentID() != nParentID)
            continue;
        bool bNew = false;
        mapSeen.GetOrAdd(node.m_key, &bNew);
        if (!bNew)
            continue;
        // Descends before adding the item itself: with 2 under 1 and 3 under 2, a call for 1
        // yields 3, 2. RemoveItem relies on this order.
        AppendDescendants(node.m_key, anIDs, mapSeen);
        anIDs.Add(node.m_key);
    }
}

CWString CTreeItemMap::GetItemPath(int nID, std::u16string_view svSeparator) const
{
    const CTreeItemData* pItem = Find(nID);
    if (!pItem)
        return {};
    CWString strPath = pItem->GetName();
    // A parent cycle ends the path at its first repeated ancestor.
    CHashMap<int> mapSeen;
    mapSeen.GetOrAdd(nID);
    while (pItem->GetParentID() != 0) {
        const int nParentID = pItem->GetParentID();
        const CTreeItemData* pParent = Find(nParentID);
        // An orphan's path therefore starts at the highest ancestor that could be found.
        if (!pParent)
            break;
        bool bNew = false;
        mapSeen.GetOrAdd(nParentID, &bNew);
        if (!bNew)
            break;
        // Built from the bottom up: "Live" under "Rock" starts as "Live" and becomes "Rock\Live"
        // with a backslash as separator.
        CWString strPrefix = pParent->GetName();
        strPrefix += svSeparator;
        strPath = strPrefix + strPath;
        pItem = pParent;
    }
    return strPath;
}

CWString CTreeItemMap::GetItemName(int nID) const
{
    const CTreeItemData* pItem = Find(nID);
    return pItem ? pItem->GetName() : CWString();
}

int CTreeItemMap::CanHaveChildren(int nID) const
{
    const CTreeItemData* pItem = Find(nID);
    return pItem ? pItem->IsContainer() : 1;
}

int CTreeItemMap::CountChildren(int nParentID, bool bLeavesOnly, bool bRecursive) const
{
    CHashMap<int> mapSeen;
    mapSeen.GetOrAdd(nParentID);
    return CountDescendants(nParentID, bLeavesOnly, bRecursive, mapSeen);
}

// Containers left out by bLeavesOnly are still descended into. If 1 holds container 2, and 2 holds
// leaves 3 and 4, a recursive count for 1 gives 3, or 2 with bLeavesOnly; a direct count with
// bLeavesOnly gives 0.
int CTreeItemMap::CountDescendants(int nParentID, bool bLeavesOnly, bool bRecursive, CHashMap<int>& mapSeen) const
{
    int nCount = 0;
    for (const auto& node : m_mapItems) {
        const CTreeItemData* pItem = node.m_value;
        if (pItem->GetParentID() != nParentID)
            continue;
        bool bNew = false;
        mapSeen.GetOrAdd(node.m_key, &bNew);
        if (!bNew)
            continue;
        const bool bContainer = pItem->IsContainer() != 0;
        if (bRecursive && bContainer)
            nCount += CountDescendants(node.m_key, bLeavesOnly, bRecursive, mapSeen);
        if (!(bLeavesOnly && bContainer))
            ++nCount;
    }
    return nCount;
}

CWString CTreeItemMap::RenameItem(int nID, const CWString& strNewName)
{
    CTreeItemData* pItem = Find(nID);
    if (!pItem)
        return {};
    // Excluding the item itself lets it keep its name or change just the case without gaining a
    // number. The name is read back afterwards because a derived SetName may store it differently.
    pItem->SetName(MakeUniqueName(strNewName, pItem->GetParentID(), nID));
    return pItem->GetName();
}

bool CTreeItemMap::IsInAncestry(int nID, int nAncestorID, bool& bBroken) const
{
    bBroken = false;
    // A walk of more steps than there are items has gone round a cycle.
    for (int nSteps = 0; nSteps <= m_mapItems.GetCount(); ++nSteps) {
        if (nID == nAncestorID)
            return true;
        // Reaching 0 is the one way out that proves the ancestry sound without a match, so bBroken
        // stays false.
        if (nID == 0)
            return false;
        const CTreeItemData* pItem = Find(nID);
        if (!pItem)
            break;
        nID = pItem->GetParentID();
    }
    bBroken = true;
    return false;
}

int CTreeItemMap::MoveItem(int nID, int nNewParentID)
{
    if (nID == nNewParentID)
        return 0;
    CTreeItemData* pItem = Find(nID);
    if (!pItem)
        return 0;
    // Refused: a target inside the item's own subtree would close a cycle; a missing target
    // or one under a broken ancestry would lose the item at the next repair.
    bool bBroken = false;
    // A target of 0 passes: the walk ends at once, neither matched nor broken, and the item moves
    // to the top level.
    if (IsInAncestry(nNewParentID, nID, bBroken) || bBroken)
        return 0;
    pItem->SetParentID(nNewParentID);
    pItem->SetName(MakeUniqueName(pItem->GetName(), nNewParentID, nID));
    return 1;
}

CWString CTreeItemMap::MakeUniquePath(const CWString& strPath) const
{
    const int nLast = strPath.ReverseFind(kPathSeparator);
    // No item has ID 0, so passing it as the excluded ID leaves every sibling in the comparison.
    if (nLast < 0)
        return MakeUniqueName(strPath, 0, 0);
    const CWString strParentPath = strPath.Left(nLast);
    const CRefPtr<CTreeItemData> spParent = FindByPath(strParentPath);
    if (!spParent)
        return {};
    // Only the last level is changed: if "Rock" already holds "Live", then "Rock\Live" comes back
    // as "Rock\Live (2)".
    return strParentPath + kPathSeparator + MakeUniqueName(strPath.MidFrom(nLast + 1), spParent->GetID(), 0);
}

void CTreeItemMap::ReleaseItem(int nID)
{
    auto* pNode = m_mapItems.Find(nID);
    if (!pNode)
        return;
    // Out of the map before the release, so a destructor that looks back finds it gone.
    CTreeItemData* pItem = pNode->m_value;
    m_mapItems.RemoveKey(nID);
    CRefCounted::Release(pItem);
}

int CTreeItemMap::RemoveItem(int nID)
{
    if (!Find(nID))
        return 0;
    // Each descendant comes after its own descendants, so children go before their parents.
    CDynArray<int> anDescendants;
    // In a cycle the item's own ID is kept out of this list, so it is released once, by the call
    // after the loop.
    GetChildIDs(nID, anDescendants, true);
    for (const int nDescendantID : anDescendants)
        ReleaseItem(nDescendantID);
    ReleaseItem(nID);
    return 1;
}

int CTreeItemMap::MoveOrphansToTop()
{
    CDynArray<CTreeItemData*> apOrphans;
    for (const auto& node : m_mapItems) {
        const int nParentID = node.m_value->GetParentID();
        if (nParentID != 0 && !Find(nParentID))
            apOrphans.Add(node.m_value);
    }
    // Names are settled one at a time, so earlier moves count as siblings: two orphans called
    // "Mix" become "Mix" and "Mix (2)". Items below an orphan keep their parent and come along
    // with it.
    for (CTreeItemData* pItem : apOrphans) {
        pItem->SetParentID(0);
        if (!m_bDuplicateNamesAllowed)
            pItem->SetName(MakeUniqueName(pItem->GetName(), 0, pItem->GetID()));
    }
    return apOrphans.GetCount();
}

// Orphans are removed here, while MoveOrphansToTop rescues them, so the order in which the two are
// called decides whether they survive.
int CTreeItemMap::RemoveInvalidItems()
{
    // Each item's ancestry is walked once: later walks stop at an item already judged.
    CHashMap<int> mapState;
    CDynArray<int> anChain;
    for (const auto& node : m_mapItems) {
        anChain.RemoveAll();
        uintptr_t nState = kReachesTop;
        for (int nID = node.m_key; nID != 0;) {
            if (const auto* pKnown = mapState.Find(nID)) {
                nState = pKnown->m_value;
                break;
            }
            const CTreeItemData* pItem = Find(nID);
            // A missing parent, or more steps than items: round a cycle.
            if (!pItem || anChain.GetCount() > m_mapItems.GetCount()) {
                nState = kBroken;
                break;
            }
            anChain.Add(nID);
            nID = pItem->GetParentID();
        }
        // The verdict holds for the whole chain. If 5 is under 4 and 4 under a missing 9, both 5
        // and 4 are marked broken, and a later walk from 4 stops at its first lookup.
        for (const int nID : anChain)
            mapState.SetAt(nID, nState);
    }

    CDynArray<int> anInvalid;
    for (const auto& node : mapState) {
        if (node.m_value == kBroken)
            anInvalid.Add(node.m_key);
    }
    // A descendant of a broken item is itself broken and already listed, so single releases
    // suffice and leave no new orphans.
    for (const int nID : anInvalid)
        ReleaseItem(nID);
    return anInvalid.IsEmpty() ? 0 : 1;
}

int CTreeItemMap::NewUniqueID()
{
    int nID = 0;
    do {
        const int a = m_random.Draw();
        const int b = m_random.Draw();
        // Two draws are joined, the first supplying the upper 15 bits; adding 1 keeps the result
        // off 0, which means "no ID yet".
        nID = ((a & 0x7FFF) << 15 | b) + 1;
        // Halving brings the number under the bound: with a bound of 1000, 5000 goes to 2500, 1250
        // and then 625. The outer loop ends only if an ID within the bound is still free.
        while (nID > m_nHighestID)
            nID >>= 1;
    } while (m_mapItems.Contains(nID));
    return nID;
}

void CTreeItemMap::CollectSiblingNames(int nParentID, int nExcludedID, CStringSetNoCase& setNames) const
{
    for (const auto& node : m_mapItems) {
        if (node.m_key != nExcludedID && node.m_value->GetParentID() == nParentID)
            setNames.Add(Trimmed(node.m_value->GetName()));
    }
}

CWString CTreeItemMap::MakeUniqueName(const CWString& strName, int nParentID, int nExcludedID) const
{
    if (m_bDuplicateNamesAllowed)
        return strName;
    CStringSetNoCase setNames;
    CollectSiblingNames(nParentID, nExcludedID, setNames);
    CWString strCandidate = strName;
    // With "Mix" and "Mix (2)" taken, "Mix" is tried, then "Mix (2)", then "Mix (3)". The sibling
    // set is gathered once, as nothing changes during the loop.
    while (setNames.Contains(Trimmed(strCandidate)))
        strCandidate = MakeNextNumberedName(strCandidate);
    return strCandidate;
}

// Answers by the siblings alone, even when duplicate names are allowed, unlike MakeUniqueName.
bool CTreeItemMap::IsNameFree(const CWString& strName, int nParentID, int nExcludedID) const
{
    CStringSetNoCase setNames;
    CollectSiblingNames(nParentID, nExcludedID, setNames);
    return !setNames.Contains(Trimmed(strName));
}
