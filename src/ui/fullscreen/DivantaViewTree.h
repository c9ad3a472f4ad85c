#pragma once
// CDivantaViewTree: the full-screen interface's own tree of library views, a view-scheme
// database kept in "browser (divanta).zrd" of the library folder and seeded from the stock
// file of that name among the program's data files. It loads and saves the tree, lists the
// views shown beside the current one, remembers the view chosen last under each node and
// turns a menu path at the library root into the path of the view to open.
//
// Rulings:
// - A user tree without the stock version (or with fewer than 2 nodes, or damaged) loads the
//   stock tree and is kept: Save first copies it to "browser (divanta).zrd.old" (a damaged
//   one was already kept aside by the database).
// - A tree path below a view drops the view names after the media type from the display
//   path, so the location reads "Library > Audio > <album>".
// Thread: the UI thread.

#include <memory>
#include <unordered_map>

#include "core/DynArray.h"
#include "core/RefCounted.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

class CDivantaMenuItem;
class CDivantaState;
class CLibraryTreeNode;

inline constexpr char16_t kDivantaViewTreeFile[] = u"browser (divanta).zrd";
inline constexpr int kDivantaStockViewsVersion = 1;

// "Divanta: " followed by the counted 1 and the counted key: the name of a per-view property.
CWString DivantaSettingName(const CWString& strKey);

class CDivantaViewTree {
public:
    // Loads the library's tree, the stock tree when the user's is missing, old or damaged.
    explicit CDivantaViewTree(HVDB* pDatabase);
    // The one tree of the library while anyone holds it (the interface, the Options page's
    // panel); null without a library.
    static std::shared_ptr<CDivantaViewTree> GetShared(HVDB* pDatabase);
    ~CDivantaViewTree();
    CDivantaViewTree(const CDivantaViewTree&) = delete;
    CDivantaViewTree& operator=(const CDivantaViewTree&) = delete;

    CBrowserDB& GetDatabase() { return *m_spDatabase; }
    HVDB* GetLibrary() const { return m_pLibrary; }
    // True when the stock tree stands in for the user's file.
    bool UsesStockTree() const { return m_bStock; }

    // Marks the root with the stock version and writes the tree; 0 when it could not.
    int Save();
    // Drops what was not saved: the tree is read again as at first.
    void Reload();
    // The stock tree in place of this one, written at the next Save (the older file kept).
    void ResetToStock();
    // The stock tree's branch of that name under the root, copied in when the tree has no node
    // of that name there; the node, empty when neither has one.
    CRefPtr<CBrowserScheme> ImportStockBranch(const CWString& strName);
    CRefPtr<CBrowserScheme> AddItem(int nParentID, const CWString& strName, const CBrowserScheme* pTemplate);
    bool GetVisibleChildren(const CDivantaMenuItem& item, CWStringArray& astrNames, CDynArray<int>& anIDs,
                            int& nCurrent);
    // Remembers the sibling view as its parent's choice and reopens the level with it.
    bool SelectChild(CDivantaState& state, int nID);
    int ResolveMenuPath(CWStringArray& astrTreePath, CWStringArray& astrDisplayPath, int& bLeaf, int& bReplaced);
    bool IsHidden(const CBrowserScheme& node) const;
    void ForgetChildren() { m_mapRemembered.clear(); }

    // The node of a tree path at the library root over this tree, or of a path under the
    // playlists; null for other paths.
    std::unique_ptr<CLibraryTreeNode> MakeNode(const CWStringArray& astrTreePath);
    // The scheme a tree path stands at; empty when none.
    CRefPtr<CBrowserScheme> FindNode(const CWStringArray& astrTreePath);
    // Its ID; 0 when none.
    int GetNodeID(const CWStringArray& astrTreePath);

    static CWString GetUserFilePath(HVDB* pDatabase);

private:
    void Load();
    void LoadStock();
    bool NeedsStock(bool bRead);
    void CopyBranch(CBrowserDB& from, int nFromID, int nParentID);

    HVDB* m_pLibrary;
    std::unique_ptr<CBrowserDB> m_spDatabase;
    std::unordered_map<int, int> m_mapRemembered;
    bool m_bStock = false;
};

// Whether a tree path starts at the view tree's root (product text 7).
bool IsDivantaViewTreePath(const CWStringArray& astrTreePath);
