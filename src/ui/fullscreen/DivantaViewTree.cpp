/*
 * Keeps the full-screen interface's tree of library views in a browser database of its own, read
 * from a file in the library's folder or, when that is missing, damaged or outdated, from the
 * stock file. Menu paths come in as arrays of names and are resolved to tree nodes by FindNode, on
 * which the lookups for menus, siblings and locations rest. The stock flag carries state from
 * loading to saving: while it is set, Save first copies an existing user file aside. The child
 * last selected under a node is stored in that node's own properties, so it travels with the tree
 * when it is saved.
 */
#include "ui/fullscreen/DivantaViewTree.h"

#include "library/databases/LibraryTreeNode.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaState.h"

namespace {

constexpr int kViewTreeRootText = 7;
// Kept in the parent's properties; the value is a child's ID in this database, so it means nothing
// in a copy of the node.
constexpr char16_t kLastSelectedChild[] = u"Last Selected Child ID";
constexpr char16_t kOldTreeSuffix[] = u".old";
constexpr uint16_t kViewTreePathFlags = kPathPopulateAlways | kPathFullScreen | kPathKeepFiles;

CWString StockVersionName()
{
    return DivantaSettingName(u"Stock Views Version");
}

CWStringArray SplitTreePath(const CWString& strPath)
{
    CWStringArray astrPath;
    (void)astrPath.SplitPath(strPath.View());
    return astrPath;
}

} // namespace

CWString DivantaSettingName(const CWString& strKey)
{
    CWString strName(u"Divanta: ");
    strName.AppendCountedInt(1);
    strName.AppendCountedToken(strKey.View());
    return strName;
}

// True when the first name is the product's text for the tree's root. An empty root text matches
// nothing, otherwise a path with an empty first name would pass.
bool IsDivantaViewTreePath(const CWStringArray& astrTreePath)
{
    const CWString strRoot = GetProductText(kViewTreeRootText);
    return !astrTreePath.IsEmpty() && strRoot.IsNotEmpty() && astrTreePath[0].Compare(strRoot.View()) == 0;
}

CDivantaViewTree::CDivantaViewTree(HVDB* pDatabase)
    : m_pLibrary(pDatabase), m_spDatabase(std::make_unique<CBrowserDB>(pDatabase))
{
    Load();
}

CDivantaViewTree::~CDivantaViewTree() = default;

// The library must not be null. With an empty library folder the result is a bare file name, which
// would resolve against the current folder; Save checks for that before writing.
CWString CDivantaViewTree::GetUserFilePath(HVDB* pDatabase)
{
    return pDatabase->GetLibraryFolder() + kDivantaViewTreeFile;
}

// Decides whether the tree just read must give way to the stock one: the read failed, fewer than
// two nodes came out of it, or its root carries an older version number. A root without the number
// counts as version 0.
bool CDivantaViewTree::NeedsStock(bool bRead)
{
    CDynArray<int> anIDs;
    m_spDatabase->GetSortedChildIDs(0, true, anIDs);
    if (!bRead || anIDs.GetCount() < 2)
        return true;
    CRefPtr<CBrowserScheme> spRoot = m_spDatabase->GetFirstScheme();
    return !spRoot || spRoot->GetProperties().GetInt(StockVersionName(), 0) < kDivantaStockViewsVersion;
}

// One tree is shared by all who ask for the same library. Only a weak reference is kept here, so
// the tree ends with its last holder and the next call reads the file again. Asking for another
// library makes a new tree, while holders of the former one keep theirs.
std::shared_ptr<CDivantaViewTree> CDivantaViewTree::GetShared(HVDB* pDatabase)
{
    if (!pDatabase)
        return nullptr;
    static std::weak_ptr<CDivantaViewTree> s_wpShared;
    std::shared_ptr<CDivantaViewTree> spTree = s_wpShared.lock();
    if (!spTree || spTree->GetLibrary() != pDatabase) {
        spTree = std::make_shared<CDivantaViewTree>(pDatabase);
        s_wpShared = spTree;
    }
    return spTree;
}

void CDivantaViewTree::Load()
{
    CLogScope scope(eLogGeneral, u"CDivantaViewTree::Load");
    const CWString strUser = GetUserFilePath(m_pLibrary);
    // A missing file would give the library's standard tree: it stands for an empty one here.
    const bool bRead = FileExists(strUser) && m_spDatabase->LoadFile(strUser);
    // Reading the file is not a change by the user, so it must not leave the tree marked for
    // saving.
    m_spDatabase->SetDirty(false);
    if (!NeedsStock(bRead))
        return;
    LoadStock();
    scope.Log(u"The stock view tree stands in for '%s'", strUser);
    // On the library's first start the stock tree becomes its own; an older or damaged file
    // stays until the settings are saved.
    CDynArray<int> anIDs;
    m_spDatabase->GetSortedChildIDs(0, false, anIDs);
    if (!FileExists(strUser) && !anIDs.IsEmpty())
        (void)Save();
}

// Replaces the tree with the stock one, or leaves it empty when no stock file can be read. The
// stock flag is set in both cases, so a later Save keeps the user's file aside first.
void CDivantaViewTree::LoadStock()
{
    m_spDatabase->Clear();
    m_bStock = true;
    const CWString strStock = FindDataFile(kDivantaViewTreeFile, eFindDataFileDefaultOnly);
    if (strStock.IsEmpty() || !m_spDatabase->LoadFile(strStock)) {
        CLogScope scope(eLogGeneral, u"CDivantaViewTree::LoadStock");
        scope.Log(u"No stock view tree could be read ('%s')", strStock);
        // Drops whatever a failed read may have left behind.
        m_spDatabase->Clear();
    }
    m_spDatabase->SetDirty(false);
}

void CDivantaViewTree::Reload()
{
    m_spDatabase->Clear();
    m_mapRemembered.clear();
    // Load only ever sets this flag, so it has to be cleared before the user's file is read again.
    m_bStock = false;
    Load();
}

void CDivantaViewTree::ResetToStock()
{
    m_mapRemembered.clear();
    LoadStock();
    // LoadStock has just cleared the mark; here the replacement is a change that still has to be
    // saved.
    m_spDatabase->SetDirty(true);
}

// Brings one top branch of the stock tree into this one, and returns the branch already there if
// the name exists under the root. The stock file is read into a temporary database, so the user's
// other branches stay untouched. Null when the stock file or the branch in it is not found.
CRefPtr<CBrowserScheme> CDivantaViewTree::ImportStockBranch(const CWString& strName)
{
    const CRefPtr<CBrowserScheme> spRoot = m_spDatabase->GetFirstScheme();
    const CWString strPath = m_spDatabase->GetSchemePath(spRoot->GetID()) + u"\\" + strName;
    if (CRefPtr<CBrowserScheme> spHave = m_spDatabase->FindSchemeByPath(strPath))
        return spHave;
    CBrowserDB stock(m_pLibrary);
    const CWString strStock = FindDataFile(kDivantaViewTreeFile, eFindDataFileDefaultOnly);
    if (strStock.IsEmpty() || !stock.LoadFile(strStock))
        return {};
    // The path is built from the stock tree's own root, whose name may differ from the root's name
    // here.
    const CRefPtr<CBrowserScheme> spStockRoot = stock.GetFirstScheme();
    const CRefPtr<CBrowserScheme> spBranch = stock.FindSchemeByPath(stock.GetSchemePath(spStockRoot->GetID()) + u"\\" +
                                                                    strName);
    if (!spBranch)
        return {};
    CopyBranch(stock, spBranch->GetID(), spRoot->GetID());
    return m_spDatabase->FindSchemeByPath(strPath);
}

// Copies the node first and then its children, because they need the ID the copy receives here;
// IDs of the source database are not valid in this one. Children are added in the source's sorted
// order.
void CDivantaViewTree::CopyBranch(CBrowserDB& from, int nFromID, int nParentID)
{
    auto spNode = MakeRef<CBrowserScheme>(m_pLibrary);
    spNode->CopyFrom(*from.GetScheme(nFromID), true, false);
    const int nID = m_spDatabase->AddScheme(nParentID, spNode);
    CDynArray<int> anChildren;
    from.GetSortedChildIDs(nFromID, false, anChildren);
    for (int i = 0; i < anChildren.GetCount(); ++i)
        CopyBranch(from, anChildren[i], nID);
}

int CDivantaViewTree::Save()
{
    CLogScope scope(eLogGeneral, u"CDivantaViewTree::Save");
    CRefPtr<CBrowserScheme> spRoot = m_spDatabase->GetFirstScheme();
    // The version goes into the root before the file is written. Without it the next Load would
    // take the saved tree for an outdated one and put the stock tree in its place.
    spRoot->GetProperties().SetInt(StockVersionName(), kDivantaStockViewsVersion);
    const CWString strUser = GetUserFilePath(m_pLibrary);
    // A library without a folder of its own has nowhere to keep the tree (not the current folder).
    if (m_pLibrary->GetLibraryFolder().IsEmpty()) {
        scope.Log(u"The library has no folder: the view tree is not saved");
        return 0;
    }
    // The user's older tree is kept beside before the stock tree replaces it.
    if (m_bStock && FileExists(strUser) && !CopyFileW(strUser, strUser + kOldTreeSuffix, FALSE)) {
        scope.Log(u"The older view tree could not be kept; it stays as it is");
        return 0;
    }
    if (!m_spDatabase->SaveFile(strUser))
        return 0;
    // Cleared only after a successful write; from then on the file is this tree, and further saves
    // need no copy aside.
    m_bStock = false;
    return 1;
}

CRefPtr<CBrowserScheme> CDivantaViewTree::AddItem(int nParentID, const CWString& strName,
                                                  const CBrowserScheme* pTemplate)
{
    auto spNode = MakeRef<CBrowserScheme>(m_pLibrary);
    if (pTemplate)
        spNode->CopyFrom(*pTemplate, true, false);
    else
        spNode->SetName(Translate(u"New Library Item"));
    if (strName.IsNotEmpty())
        spNode->SetName(strName);
    CPropertyObject& properties = spNode->GetProperties();
    properties.SetInt(kSchemeShowInDivanta, 1);
    properties.SetInt(kSchemeHonorParentSearch, 1);
    properties.SetInt(kSchemeHidden, 0);
    (void)properties.Remove(kLastSelectedChild);
    // An unknown parent puts the new node under the root.
    if (!m_spDatabase->GetScheme(nParentID))
        nParentID = m_spDatabase->GetFirstScheme()->GetID();
    return m_spDatabase->GetScheme(m_spDatabase->AddScheme(nParentID, spNode));
}

bool CDivantaViewTree::IsHidden(const CBrowserScheme& node) const
{
    return node.GetProperties().GetInt(kSchemeHidden, 0) != 0;
}

// Null for a path outside this tree or with a last name that matches no node. The name is compared
// in both forms the path object offers, so either one finds the node.
CRefPtr<CBrowserScheme> CDivantaViewTree::FindNode(const CWStringArray& astrTreePath)
{
    if (!IsDivantaViewTreePath(astrTreePath) || !m_pLibrary)
        return {};
    CBrowserPath path(m_pLibrary, astrTreePath, true, kViewTreePathFlags, m_spDatabase.get());
    // A name without a match leaves the path at the first scheme.
    if (astrTreePath.GetCount() > 1 && path.GetLastName(false).Compare(astrTreePath.GetLastOrEmpty().View()) != 0 &&
        path.GetLastName(true).Compare(astrTreePath.GetLastOrEmpty().View()) != 0)
        return {};
    return path.GetSchemeNode();
}

// 0 stands for no node.
int CDivantaViewTree::GetNodeID(const CWStringArray& astrTreePath)
{
    CRefPtr<CBrowserScheme> spNode = FindNode(astrTreePath);
    return spNode ? spNode->GetID() : 0;
}

std::unique_ptr<CLibraryTreeNode> CDivantaViewTree::MakeNode(const CWStringArray& astrTreePath)
{
    // The playlists are the library's own, outside the interface's tree.
    const CWString strPlaylists = GetProductText(kDivantaPlaylistsText);
    if (m_pLibrary && !astrTreePath.IsEmpty() && strPlaylists.IsNotEmpty() && astrTreePath[0] == strPlaylists)
        return std::make_unique<CLibraryTreeNode>(m_spDatabase.get(), m_pLibrary, astrTreePath, 0);
    if (!IsDivantaViewTreePath(astrTreePath) || !m_pLibrary || !FindNode(astrTreePath))
        return nullptr;
    return std::make_unique<CLibraryTreeNode>(m_spDatabase.get(), m_pLibrary, astrTreePath, 0);
}

// Despite the name, lists the item's own level: the visible children of its node's parent, the
// node included. Names and IDs run in parallel, and nCurrent indexes them, or is -1 when the node
// itself is hidden.
bool CDivantaViewTree::GetVisibleChildren(const CDivantaMenuItem& item, CWStringArray& astrNames, CDynArray<int>& anIDs,
                                          int& nCurrent)
{
    astrNames.RemoveAll();
    anIDs.RemoveAll();
    nCurrent = -1;
    if (item.GetPath().GetCount() > 2 || !item.IsLibraryView())
        return false;
    CRefPtr<CBrowserScheme> spCurrent = FindNode(item.GetTreePath());
    if (!spCurrent)
        return false;
    CDynArray<int> anChildren;
    m_spDatabase->GetSortedChildIDs(spCurrent->GetParentID(), false, anChildren);
    for (const int nID : anChildren) {
        CRefPtr<CBrowserScheme> spChild = m_spDatabase->GetScheme(nID);
        if (!spChild || spChild->GetProperties().GetInt(kSchemeShowInDivanta, 1) == 0 || IsHidden(*spChild))
            continue;
        // The index is taken before the name is added and counts visible entries only: with A, a
        // hidden B and the current C, the names are A and C and nCurrent is 1.
        if (nID == spCurrent->GetID())
            nCurrent = astrNames.GetCount();
        astrNames.Add(m_spDatabase->GetSchemeName(nID, true));
        anIDs.Add(nID);
    }
    return !astrNames.IsEmpty();
}

bool CDivantaViewTree::SelectChild(CDivantaState& state, int nID)
{
    CRefPtr<CBrowserScheme> spNode = m_spDatabase->GetScheme(nID);
    CRefPtr<CBrowserScheme> spParent = spNode ? m_spDatabase->GetScheme(spNode->GetParentID()) : nullptr;
    if (!spParent)
        return false;
    spParent->GetProperties().SetInt(kLastSelectedChild, nID);
    m_spDatabase->SetDirty(true);
    // ResolveMenuPath prefers an entry of this map to the stored property, so an old entry would
    // override the choice just made.
    m_mapRemembered.erase(spParent->GetID());
    CWStringArray astrPath = SplitTreePath(m_spDatabase->GetSchemePath(nID));
    if (!astrPath.IsEmpty())
        astrPath[0] = GetProductText(kDivantaLibraryText);
    (void)state.GetCurrent().SetPath(eDivantaItemView, astrPath);
    (void)state.Redraw(0, 1, 1);
    return true;
}

// Turns a menu path into the one to open. A two-name path is redirected to the node's remembered
// child, or its first; deeper paths only have view names removed from the display path. Returns 1
// in every case, so callers learn the outcome from bLeaf and bReplaced.
int CDivantaViewTree::ResolveMenuPath(CWStringArray& astrTreePath, CWStringArray& astrDisplayPath, int& bLeaf,
                                      int& bReplaced)
{
    bLeaf = 0;
    bReplaced = 0;
    if (!IsDivantaViewTreePath(astrTreePath))
        return 1;
    CRefPtr<CBrowserScheme> spNode = FindNode(astrTreePath);
    if (!spNode)
        return 1;
    if (astrTreePath.GetCount() == 2) {
        const auto it = m_mapRemembered.find(spNode->GetID());
        const int nChildID = it != m_mapRemembered.end() && it->second != 0
                                 ? it->second
                                 : spNode->GetProperties().GetInt(kLastSelectedChild, 0);
        CRefPtr<CBrowserScheme> spChild = m_spDatabase->GetScheme(nChildID);
        CDynArray<int> anChildren;
        m_spDatabase->GetSortedChildIDs(spNode->GetID(), false, anChildren);
        // The remembered ID may belong to a node since deleted or moved to another parent; the
        // first child then takes its place.
        if ((!spChild || spChild->GetParentID() != spNode->GetID()) && !anChildren.IsEmpty())
            spChild = m_spDatabase->GetScheme(anChildren[0]);
        CWStringArray astrChild = spChild && spChild->GetParentID() == spNode->GetID()
                                      ? SplitTreePath(m_spDatabase->GetSchemePath(spChild->GetID()))
                                      : CWStringArray();
        if (!astrChild.IsEmpty()) {
            // The menus name the root as they do; the database by its stored name.
            astrChild[0] = astrTreePath[0];
            astrTreePath = astrChild;
            bReplaced = 1;
        }
        if (spNode->GetCategories().GetCount() == 0 && anChildren.IsEmpty())
            bLeaf = 1;
        return 1;
    }
    // The view names below the media type are not part of the location.
    const CWStringArray astrScheme = SplitTreePath(m_spDatabase->GetSchemePath(spNode->GetID()));
    // Each removal moves the next name to index 2, so that index is compared every time. With the
    // scheme path Root, Music, Albums and the display path Root, Music, Albums, X, Albums goes and
    // Root, Music, X remains. The first difference ends it.
    for (int i = 2; i < astrScheme.GetCount() && astrDisplayPath.GetCount() > 2; ++i) {
        if (astrDisplayPath[2] != astrScheme[i])
            break;
        astrDisplayPath.RemoveAt(2);
    }
    return 1;
}
