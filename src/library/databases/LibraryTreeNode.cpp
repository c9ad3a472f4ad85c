/*
 * Answers tree queries in one of two ways. When a browse path is held, children and files come
 * from that path; otherwise the first name, compared with the product texts, selects the branch
 * and the children are the names that Init collected. Parents and children are new, independent
 * nodes rather than links, so moving through the tree rebuilds the position from names or from a
 * derived path. Commands end in the host callback, either as a player command or as a list of
 * files.
 */
#include "library/databases/LibraryTreeNode.h"

#include "core/DynArray.h"
#include "core/ScopedLock.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr int kTelevisionOption = 1;
constexpr uint16_t kLibraryPathFlags = kPathPopulateAlways | kPathFullScreen | kPathKeepFiles;
constexpr int kReshuffleParameter = 2;

// Pairs the text shown to the user with the fixed scheme name that the browser database knows.
struct SMediaEntry {
    ELibraryTreeText m_eText;
    const char16_t* m_pszScheme;
};

constexpr SMediaEntry kMediaEntries[] = {
    {eTreeTextAudio, u"Audio"},
    {eTreeTextImages, u"Images"},
    {eTreeTextVideo, u"Video"},
};

struct SPlayerCommand {
    const char16_t* m_pszName;
    int m_nCommand;
    int m_nParameter;
};

constexpr SPlayerCommand kPlayerCommands[] = {
    {u"Play / Pause", kPlayerCommandPlayPause, 0},
    {u"Stop", kPlayerCommandStop, 0},
    {u"Previous", kPlayerCommandPrevious, 0},
    {u"Next", kPlayerCommandNext, 0},
    {u"Reshuffle", kPlayerCommandReshuffle, kReshuffleParameter},
};

CWString EntryText(ELibraryTreeText eText)
{
    return GetProductText(eText);
}

// The host gets the list's address as an integer, so it is good only during the call; in DoCommand
// the list is a local that dies on return.
intptr_t AsHostValue(CMediaInfoArray& list)
{
    return reinterpret_cast<intptr_t>(&list);
}

} // namespace

CWString GetDriveOfDisplayName(const CWString& strName)
{
    const int nLength = strName.GetLength();
    const int nOpen = strName.ReverseFind(u'(');
    // The last opening parenthesis counts, so a label may contain others. "Local Disk (C:)" has
    // length 15 and nOpen 11, which gives Mid(12, 2), "C:".
    if (nOpen < 0 || nLength < 2 || strName[nLength - 1] != u')')
        return strName;
    return strName.Mid(nOpen + 1, nLength - nOpen - 2);
}

CLibraryTreeNode::CLibraryTreeNode(CBrowserDB* pBSDB, HVDB* pDatabase, const CWStringArray& aNames, int nFlags)
    : m_pDatabase(pDatabase), m_pBSDB(pBSDB ? pBSDB : pDatabase->GetBSDB())
{
    Init(aNames, nFlags);
}

CLibraryTreeNode::CLibraryTreeNode(CBrowserDB* pBSDB, HVDB* pDatabase, std::unique_ptr<CBrowserPath> pPath, int nFlags)
    : m_pDatabase(pDatabase),
      m_pBSDB(pBSDB ? pBSDB : pDatabase->GetBSDB()),
      m_spPath(std::move(pPath)),
      m_nFlags(nFlags)
{
    // A null path leaves a node without names, children or files.
    if (!m_spPath)
        return;
    // The flag has to be set before the names are filled, since it makes the path list values it
    // would otherwise hold back.
    m_spPath->SetFlags(static_cast<uint16_t>(m_spPath->GetFlags() | kPathPopulateAlways));
    m_spPath->FillNames();
    m_spPath->GetNames(m_aNames, true);
}

// Defined here because the header only forward-declares CBrowserPath, and unique_ptr needs the
// complete type to delete it.
CLibraryTreeNode::~CLibraryTreeNode() = default;

bool CLibraryTreeNode::IsEntry(int nIndex, ELibraryTreeText eText) const
{
    // The bound check lets callers ask about entry 0 on a node without names.
    return nIndex < m_aNames.GetCount() && m_aNames[nIndex] == EntryText(eText);
}

void CLibraryTreeNode::Init(const CWStringArray& aNames, int nFlags)
{
    // Init may be called again on a used node, so the old path and children go first; a leftover
    // path would take precedence over the new names.
    m_spPath.reset();
    m_aChildNames.RemoveAll();
    m_aNames = aNames;
    m_nFlags = nFlags;
    if (m_aNames.IsEmpty()) {
        AddTopLevelNames();
        return;
    }
    // These entries list no children, yet a name below playing now is still a valid node:
    // DoCommand reads it as a command.
    if (IsEntry(0, eTreeTextPlayingNow) || IsEntry(0, eTreeTextTelevision))
        return;
    if (IsEntry(0, eTreeTextLibrary)) {
        OpenBrowsePath(m_aNames[0]);
        return;
    }
    for (const SMediaEntry& entry : kMediaEntries) {
        if (IsEntry(0, entry.m_eText)) {
            OpenBrowsePath(entry.m_pszScheme);
            return;
        }
    }
    if (IsEntry(0, eTreeTextDrives)) {
        // Only the entry itself lists drives. The device paths are dropped because GetDriveFiles
        // recovers the drive from the display name.
        if (m_aNames.GetCount() == 1) {
            CWStringArray aDrives;
            m_pDatabase->GetRMDB()->GetDriveLists(aDrives, m_aChildNames);
        }
        return;
    }
    if (IsEntry(0, eTreeTextPlaylists)) {
        CPlaylistsExDB* pPlaylists = m_pDatabase->GetPLDB();
        // Held over the listing, the sorting and the name lookups so that they see the same
        // playlists. GetPlaylistID takes this lock again, so it must be re-entrant.
        CScopedLock lock(m_pDatabase->GetLock());
        CDynArray<int> anChildren;
        pPlaylists->GetChildPlaylistIDs(GetPlaylistID(), anChildren, false);
        pPlaylists->SortPlaylistIDs(anChildren, true, true);
        for (const int nID : anChildren)
            m_aChildNames.Add(pPlaylists->GetPlaylistName(nID));
    }
}

// The order of these additions is the child index callers use, and hidden entries shift it: with
// flags 0x3, index 0 is playlists.
void CLibraryTreeNode::AddTopLevelNames()
{
    if (!(m_nFlags & kTreeNodeHidePlayingNow))
        m_aChildNames.Add(EntryText(eTreeTextPlayingNow));
    if (!(m_nFlags & kTreeNodeHideMediaTypes)) {
        CRefPtr<CBrowserScheme> spFirst = m_pBSDB->GetFirstScheme();
        const CWString strTop = spFirst ? spFirst->GetName() : CWString();
        for (const SMediaEntry& entry : kMediaEntries) {
            // A media type is offered only if its scheme exists below the first scheme: with a
            // first scheme named "Top", audio needs "Top\Audio".
            if (m_pBSDB->FindSchemeByPath(strTop + u"\\" + entry.m_pszScheme))
                m_aChildNames.Add(EntryText(entry.m_eText));
        }
    }
    if (!(m_nFlags & kTreeNodeHidePlaylists))
        m_aChildNames.Add(EntryText(eTreeTextPlaylists));
    if (!(m_nFlags & kTreeNodeHideDrives))
        m_aChildNames.Add(EntryText(eTreeTextDrives));
    if (!(m_nFlags & kTreeNodeHideTelevision) && GetProductOption(kTelevisionOption))
        m_aChildNames.Add(EntryText(eTreeTextTelevision));
}

void CLibraryTreeNode::OpenBrowsePath(const CWString& strFirstName)
{
    // Only the copy gets the scheme name; m_aNames keeps the displayed text, which IsEntry and
    // GetParent rely on. The names must not be empty here.
    CWStringArray aNames = m_aNames;
    aNames[0] = strFirstName;
    m_spPath = std::make_unique<CBrowserPath>(m_pDatabase, aNames, true, kLibraryPathFlags, m_pBSDB);
}

// Joins the names after the first playlists entry, so names "Rock" and "Best" below it look up
// "Rock\Best". The result is 0 both for the entry itself and for a path that finds nothing.
int CLibraryTreeNode::GetPlaylistID()
{
    int nEntry = -1;
    for (int i = 0; i < m_aNames.GetCount() && nEntry < 0; ++i) {
        if (IsEntry(i, eTreeTextPlaylists))
            nEntry = i;
    }
    if (nEntry < 0)
        return 0;
    CWStringArray aPath;
    for (int i = nEntry + 1; i < m_aNames.GetCount(); ++i)
        aPath.Add(m_aNames[i]);
    if (aPath.IsEmpty())
        return 0;
    CScopedLock lock(m_pDatabase->GetLock());
    CRefPtr<CPlaylistEx> spPlaylist = m_pDatabase->GetPLDB()->GetPlaylistByPath(aPath.JoinWithChar(u'\\'));
    return spPlaylist ? spPlaylist->GetID() : 0;
}

std::unique_ptr<CLibraryTreeNode> CLibraryTreeNode::GetParent()
{
    // A path with a single link has no parent within the path, so the step up goes through the
    // names instead. Removing the only name yields the top-level node, which itself has no parent.
    if (m_spPath && m_spPath->GetChain().GetCount() > 1) {
        std::unique_ptr<CBrowserPath> pParent(m_spPath->GetParentPath());
        return std::make_unique<CLibraryTreeNode>(m_pBSDB, m_pDatabase, std::move(pParent), m_nFlags);
    }
    if (m_aNames.IsEmpty())
        return nullptr;
    CWStringArray aNames = m_aNames;
    aNames.RemoveAt(aNames.GetCount() - 1);
    return std::make_unique<CLibraryTreeNode>(m_pBSDB, m_pDatabase, aNames, m_nFlags);
}

std::unique_ptr<CLibraryTreeNode> CLibraryTreeNode::GetChild(int nIndex)
{
    if (m_spPath) {
        m_spPath->FillNames();
        std::unique_ptr<CBrowserPath> pChild(m_spPath->GetChildPath(nIndex));
        if (!pChild)
            return nullptr;
        return std::make_unique<CLibraryTreeNode>(m_pBSDB, m_pDatabase, std::move(pChild), m_nFlags);
    }
    if (nIndex < 0 || nIndex >= m_aChildNames.GetCount())
        return nullptr;
    // The child is the same name list plus one, and its constructor runs Init on it, which
    // collects its own children.
    CWStringArray aNames = m_aNames;
    aNames.Add(m_aChildNames[nIndex]);
    return std::make_unique<CLibraryTreeNode>(m_pBSDB, m_pDatabase, aNames, m_nFlags);
}

CWString CLibraryTreeNode::GetChildName(int nIndex)
{
    if (m_spPath)
        return m_spPath->GetChildName(nIndex, true);
    return m_aChildNames.GetAtOrEmpty(nIndex);
}

bool CLibraryTreeNode::GetChildHasChildren(int nIndex)
{
    if (m_spPath) {
        const CBrowserCategoryValue* pChild = m_spPath->GetChildValue(nIndex);
        return pChild && (pChild->HasSubLevels() || !m_spPath->IsLastLevel());
    }
    // Without a path the whole child node is built just to count its children, which for a media
    // type means opening its browse path.
    std::unique_ptr<CLibraryTreeNode> pChild = GetChild(nIndex);
    return pChild && pChild->GetChildCount() > 0;
}

int CLibraryTreeNode::GetChildCount()
{
    return m_spPath ? m_spPath->GetChildCount() : m_aChildNames.GetCount();
}

CWString CLibraryTreeNode::GetName() const
{
    return m_aNames.GetLastOrEmpty();
}

CWString CLibraryTreeNode::GetFullName() const
{
    return m_aNames.JoinWithChar(u'\\');
}

void CLibraryTreeNode::GetFiles(CMediaInfoArray& out, const CSortInfo* pSort)
{
    // Cleared before any branch, so a node that matches none returns an empty list instead of the
    // caller's old content.
    out.Clear();
    if (m_aNames.IsEmpty())
        return;
    if (IsEntry(0, eTreeTextPlayingNow)) {
        m_pDatabase->CallHost(eHostFillPlayingNow, AsHostValue(out));
        return;
    }
    if (m_spPath) {
        m_spPath->GetFiles(out, pSort, true);
        return;
    }
    if (IsEntry(0, eTreeTextPlaylists)) {
        GetPlaylistFiles(out);
        return;
    }
    if (IsEntry(0, eTreeTextDrives)) {
        GetDriveFiles(out);
        return;
    }
    if (IsEntry(0, eTreeTextTelevision) && m_aNames.GetCount() == 1)
        m_pDatabase->CallHost(eHostFillTelevision, AsHostValue(out));
}

void CLibraryTreeNode::GetDriveFiles(CMediaInfoArray& out)
{
    CWString strDrive;
    // The entry alone passes an empty drive text, two names pass that drive, and anything deeper
    // yields no files. strDrive must outlive the call, as the host receives a pointer to its
    // characters.
    if (m_aNames.GetCount() == 2)
        strDrive = GetDriveOfDisplayName(m_aNames[1]);
    else if (m_aNames.GetCount() > 2)
        return;
    m_pDatabase->CallHost(eHostFillDrive, AsHostValue(out), reinterpret_cast<intptr_t>(strDrive.GetString()));
}

void CLibraryTreeNode::GetPlaylistFiles(CMediaInfoArray& out)
{
    CPlaylistsExDB* pPlaylists = m_pDatabase->GetPLDB();
    // Has to come before the files are fetched, so that smartlists are not answered from an
    // earlier state.
    pPlaylists->InvalidateSmartlists();
    pPlaylists->GetPlaylistFiles(GetPlaylistID(), out);
}

void CLibraryTreeNode::DoCommand()
{
    // With two or more names the second selects the command: "Stop" sends 10002 with parameter 0.
    // An unknown name does nothing rather than fall through to playing files, while the entry
    // alone does go on to play its list.
    if (IsEntry(0, eTreeTextPlayingNow) && m_aNames.GetCount() >= 2) {
        for (const SPlayerCommand& command : kPlayerCommands) {
            if (m_aNames[1] == command.m_pszName) {
                m_pDatabase->CallHost(eHostPlayerCommand, command.m_nCommand, command.m_nParameter);
                return;
            }
        }
        return;
    }
    CMediaInfoArray files(m_pDatabase);
    GetFiles(files, nullptr);
    // With no files the host is not called at all.
    if (files.GetCount() > 0)
        m_pDatabase->CallHost(eHostPlayList, AsHostValue(files));
}
