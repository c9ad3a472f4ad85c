#pragma once
// CTreeItemData: a reference-counted named item that points at its parent by ID, the base
// of playlists, view schemes and recording rules. CTreeItemMap: a whole tree of them keyed
// by ID, which makes new IDs, finds items by ID or path, keeps sibling names unique, moves
// and removes subtrees and repairs a tree read from disk.
//
// A tree read from disk may hold parent cycles. Every walk up or down the tree is bounded,
// so none of them hangs on one: a path stops at the first repeated ancestor, listings and
// counts visit each item once, a move under a parent whose ancestry is broken is refused,
// and RemoveInvalidItems drops every item whose ancestry does not reach the top level.
// Thread: no lock of its own; the owning database calls it under the library's lock.
// Handles may be released on any thread.

#include <cstdint>
#include <string_view>

#include "core/DynArray.h"
#include "core/Forward.h"
#include "core/HashMap.h"
#include "core/PtrArrays.h"
#include "core/Random.h"
#include "core/RefCounted.h"
#include "core/WString.h"

class CTreeItemData : public CRefCounted {
public:
    CTreeItemData() = default;

    virtual int GetID() const { return m_nID; }
    virtual void SetID(int nID) { m_nID = nID; }
    virtual int GetParentID() const { return m_nParentID; }
    virtual void SetParentID(int nParentID) { m_nParentID = nParentID; }
    virtual CWString GetName() const { return m_strName; }
    // Derived items may normalise the name.
    virtual void SetName(const CWString& strName) { m_strName = strName; }
    // 0: the item takes no children.
    virtual int IsContainer() const { return m_bContainer; }
    virtual void SetContainer(int bContainer) { m_bContainer = bContainer; }
    // Kept for derived items; the tree itself never reads it.
    virtual int GetExtraFlag() const { return m_bExtraFlag; }
    virtual void SetExtraFlag(int bExtraFlag) { m_bExtraFlag = bExtraFlag; }

protected:
    ~CTreeItemData() override = default;

private:
    // 0: not placed in a map yet; the playlists database uses negative IDs for special lists.
    int m_nID = 0;
    // 0: top level.
    int m_nParentID = 0;
    CWString m_strName;
    int m_bContainer = 1;
    int m_bExtraFlag = 1;
};

class CTreeItemMap {
public:
    // Seeds the ID generator from the tick count and the process-wide seeding counter.
    CTreeItemMap() = default;
    CTreeItemMap(const CTreeItemMap&) = delete;
    CTreeItemMap& operator=(const CTreeItemMap&) = delete;
    ~CTreeItemMap() { ReleaseRefCountedValues(); }

    // Repeatable IDs, for tests.
    void SeedRandom(uint32_t nSeed) { m_random.Seed(nSeed); }
    // New IDs stay at or below this bound.
    void SetHighestID(int nHighestID) { m_nHighestID = nHighestID; }
    int GetHighestID() const { return m_nHighestID; }

    bool AreDuplicateNamesAllowed() const { return m_bDuplicateNamesAllowed != 0; }
    void SetDuplicateNamesAllowed(bool bAllowed) { m_bDuplicateNamesAllowed = bAllowed ? 1 : 0; }

    int GetCount() const { return m_mapItems.GetCount(); }

    // Stores the item under its ID (a new one when 0), replacing an item of the same ID;
    // the map keeps the handle's reference. With bNotify the name is made unique among its
    // siblings. Returns the ID; 0 for an empty handle.
    int AddItem(bool bNotify, CRefPtr<CTreeItemData> spItem);

    CRefPtr<CTreeItemData> FindByID(int nID) const;
    // The first item whose "\"-joined path equals the text exactly; one trailing "\" of
    // the text is ignored.
    CRefPtr<CTreeItemData> FindByPath(const CWString& strPath) const;
    void GetAllItems(CRefPtrArray<CTreeItemData>& aItems) const;
    void GetAllIDs(CDynArray<int>& anIDs) const;
    // Recursive: every descendant after its own descendants, appended to the array (parent
    // 0: every ID). Not recursive: the direct children only, the array cleared first.
    void GetChildIDs(int nParentID, CDynArray<int>& anIDs, bool bRecursive) const;

    // The names from the top down joined by the separator; empty for an unknown ID.
    CWString GetItemPath(int nID, std::u16string_view svSeparator) const;
    CWString GetItemName(int nID) const;
    // 1 for the top level (0) and for unknown IDs.
    int CanHaveChildren(int nID) const;
    int CountChildren(int nParentID, bool bLeavesOnly, bool bRecursive) const;

    // Gives the item the new name made unique among its siblings; returns the name it has
    // now, empty for an unknown ID.
    CWString RenameItem(int nID, const CWString& strNewName);
    // 1 when moved; 0 for an unknown item, a target inside the item's own subtree or a
    // target whose ancestry does not reach the top level.
    int MoveItem(int nID, int nNewParentID);
    // "Parent\Name" made unique under an existing parent; empty when the parent path is
    // not in the tree.
    CWString MakeUniquePath(const CWString& strPath) const;
    // Removes the item and its whole subtree; 0 when no item has the ID.
    int RemoveItem(int nID);
    // Removes every item whose ancestry does not reach the top level (a missing parent or
    // a parent cycle), with its descendants; 1 when anything was removed.
    int RemoveInvalidItems();
    // Every item whose parent is not in the map goes to the top level (with a unique name
    // there unless duplicates are allowed); the number of items moved.
    int MoveOrphansToTop();
    // Releases every item once and empties the map.
    void ReleaseRefCountedValues() { m_mapItems.ReleaseRefCountedValues(); }

    // A random ID from 1 to 2^30 (at most the highest ID) that no item has.
    int NewUniqueID();
    // The name itself, or its first numbered form ("Name (2)", "Name (3)" ...) that no child
    // of the parent but the excluded item has; names compare trimmed and ignoring case.
    CWString MakeUniqueName(const CWString& strName, int nParentID, int nExcludedID) const;
    bool IsNameFree(const CWString& strName, int nParentID, int nExcludedID) const;

private:
    CTreeItemData* Find(int nID) const;
    void CollectSiblingNames(int nParentID, int nExcludedID, CStringSetNoCase& setNames) const;
    void AppendDescendants(int nParentID, CDynArray<int>& anIDs, CHashMap<int>& mapSeen) const;
    int CountDescendants(int nParentID, bool bLeavesOnly, bool bRecursive, CHashMap<int>& mapSeen) const;
    // True when nAncestorID is nID or one of its ancestors. Sets bBroken when the walk from
    // nID meets a missing parent or a cycle before the top level.
    bool IsInAncestry(int nID, int nAncestorID, bool& bBroken) const;
    void ReleaseItem(int nID);

    // Each stored pointer carries one reference.
    CHashMap<int, CTreeItemData*> m_mapItems;
    int m_bDuplicateNamesAllowed = 0;
    // Bound for new IDs.
    int m_nHighestID = INT32_MAX;
    CRandom m_random;
};
