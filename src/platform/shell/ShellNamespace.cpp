/*
 * Lists, orders and describes shell items held as id lists whose records carry a kind, a flag byte
 * and a name. The kind of a list's last record picks the answer: virtual folders come from
 * constants, while places, mount points, folders and files are turned into a path and looked up on
 * disk anew at each call. CShellFolder joins a relative list to its own absolute one and passes
 * the result to the free functions for attributes and names. Enumeration and CompareIDs share one
 * comparison, so their orders agree.
 */
#include "platform/shell/ShellNamespace.h"

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/KnownFolders.h"
#include "platform/volumes/VolumeProvider.h"

namespace {

struct SDirCloser {
    void operator()(DIR* p) const { ::closedir(p); }
};
using CNamespaceDirPtr = std::unique_ptr<DIR, SDirCloser>;

// stat follows symbolic links, so a link to a directory counts as a directory; a dangling link or
// a failed stat gives false.
bool NamespaceIsDirectory(const std::string& strPath)
{
    struct stat st;
    return ::stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string NamespaceJoin(const std::string& strFolder, const std::string& strName)
{
    // back() needs a non-empty folder, which both callers ensure by opening it first. The test
    // keeps the root from doubling its slash: "/" and "usr" give "/usr", "/home" and "a" give
    // "/home/a".
    return strFolder.back() == '/' ? strFolder + strName : strFolder + "/" + strName;
}

std::vector<CWString> NamespaceMountPoints()
{
    std::vector<CWString> aMounts;
    for (const auto& volume : GetVolumeProvider().GetVolumes()) {
        // "/" is left out because both users of this list add the root themselves. A mount point
        // reported by two volumes is kept once.
        if (!volume.m_strMountPoint.IsEmpty() && volume.m_strMountPoint != u"/" &&
            std::find(aMounts.begin(), aMounts.end(), volume.m_strMountPoint) == aMounts.end())
            aMounts.push_back(volume.m_strMountPoint);
    }
    std::sort(aMounts.begin(), aMounts.end(),
              [](const CWString& a, const CWString& b) { return a.CompareNoCase(b.GetString()) < 0; });
    return aMounts;
}

// The places of the desktop: the home, then the user folders that exist, each once.
std::vector<CWString> NamespacePlaces()
{
    std::vector<CWString> aPlaces;
    // The order of these ids is the order on the desktop, since NamespaceCompareFirst ranks places
    // by their index in this result.
    for (int nCsidl :
         {CSIDL_PROFILE, CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_MYMUSIC, CSIDL_MYPICTURES, CSIDL_MYVIDEO}) {
        CWString strPath;
        // When two ids resolve to the same path the earlier one keeps the place: a music folder
        // set to the home itself adds no second entry.
        if (SUCCEEDED(GetKnownFolderPath(nCsidl, strPath)) &&
            std::find(aPlaces.begin(), aPlaces.end(), strPath) == aPlaces.end())
            aPlaces.push_back(strPath);
    }
    return aPlaces;
}

// ILCombine allocates a new list and the CPidl owns it; callers test for null before using it.
CPidl NamespaceCombine(PCIDLIST_ABSOLUTE pidl1, PCUIDLIST_RELATIVE pidl2)
{
    return CPidl(ILCombine(pidl1, pidl2));
}

// Whether a folder holds a sub-folder.
bool NamespaceHasSubFolder(const std::string& strFolder)
{
    CNamespaceDirPtr spDir(::opendir(strFolder.c_str()));
    if (!spDir)
        return false;
    while (const dirent* pEntry = ::readdir(spDir.get())) {
        const std::string strName = pEntry->d_name;
        if (strName == "." || strName == "..")
            continue;
        // The entry type from readdir spares a stat for plain files and directories. Only links,
        // which must be followed, and entries whose file system reports no type are looked up.
        if (pEntry->d_type == DT_DIR || ((pEntry->d_type == DT_UNKNOWN || pEntry->d_type == DT_LNK) &&
                                         NamespaceIsDirectory(NamespaceJoin(strFolder, strName))))
            return true;
    }
    return false;
}

// The rank of a first record among its siblings: virtual folders and places keep their order.
int NamespaceRank(PCUIDLIST_RELATIVE pidl)
{
    EShellItemKind eKind;
    BYTE nFlags;
    // A record whose kind cannot be read sorts behind everything else, level with no known kind.
    if (!GetShellItemKind(pidl, eKind, nFlags))
        return 9;
    switch (eKind) {
    case EShellItemKind::Computer:
        return 0;
    case EShellItemKind::Location:
        return GetShellItemName(pidl) == u"/" ? 1 : 2;
    case EShellItemKind::Component:
        return (nFlags & kShellItemFolder) ? 3 : 4;
    case EShellItemKind::Network:
        return 8;
    }
    return 9;
}

// Looks at the first record of each list only; CompareIDs does the walking. Rank decides first,
// then the place order where asked for, then the name.
int NamespaceCompareFirst(PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2, bool bPlacesInOrder)
{
    const int nRank1 = NamespaceRank(pidl1);
    const int nRank2 = NamespaceRank(pidl2);
    if (nRank1 != nRank2)
        return nRank1 < nRank2 ? -1 : 1;
    // Rank 2 covers both the places on the desktop and the mount points under the computer. Only
    // the desktop asks for the fixed order; mount points fall through to the name.
    if (nRank1 == 2 && bPlacesInOrder) {
        const std::vector<CWString> aPlaces = NamespacePlaces();
        // A location that is not among the places gets the index aPlaces.size() and so sorts after
        // those that are. Two such locations have equal indexes and are ordered by name.
        const auto n1 = std::find(aPlaces.begin(), aPlaces.end(), GetShellItemName(pidl1)) - aPlaces.begin();
        const auto n2 = std::find(aPlaces.begin(), aPlaces.end(), GetShellItemName(pidl2)) - aPlaces.begin();
        if (n1 != n2)
            return n1 < n2 ? -1 : 1;
    }
    const CWString strName1 = GetShellItemName(pidl1);
    const CWString strName2 = GetShellItemName(pidl2);
    const int nNoCase = strName1.CompareNoCase(strName2.GetString());
    if (nNoCase != 0)
        return nNoCase < 0 ? -1 : 1;
    // Names that differ only in case, such as "Readme" and "README", are distinct files here, so
    // the exact comparison keeps them from counting as the same item.
    const int nCase = strName1.Compare(strName2.GetString());
    return nCase < 0 ? -1 : (nCase > 0 ? 1 : 0);
}

HRESULT NamespaceOrder(int nOrder)
{
    // Going through 16 unsigned bits leaves the upper half zero, so a negative order is still a
    // success code: -1 becomes 0x0000FFFF. Callers get the sign back by casting the low word to
    // short.
    return static_cast<HRESULT>(static_cast<USHORT>(static_cast<short>(nOrder)));
}

void NamespaceCopyOut(CPidl sp, PIDLIST_RELATIVE* ppidl)
{
    *ppidl = sp.release();
}

} // namespace

// The kind passed here has no effect: the record only provides the memory, and clearing its size
// turns it into a list without records.
CShellFolder::CShellFolder() : m_spIdList(MakeShellItemId(EShellItemKind::Computer, 0, CWString()))
{
    m_spIdList->mkid.cb = 0; // the empty list
}

CShellFolder::CShellFolder(PCIDLIST_ABSOLUTE pidl) : m_spIdList(ILClone(pidl))
{
    // A null clone makes this the desktop folder, so the other methods find a list to work on. The
    // temporary's list is moved, not copied.
    if (!m_spIdList)
        m_spIdList = CShellFolder().m_spIdList;
}

HRESULT CShellFolder::ParseDisplayName(HWND hOwner, void* pBindContext, LPCWSTR pszName, ULONG* pchEaten,
                                       PIDLIST_RELATIVE* ppidl, ULONG* pdwAttributes) const
{
    (void)hOwner, (void)pBindContext;
    if (!ppidl)
        return E_INVALIDARG;
    *ppidl = nullptr;
    // The result pointer is already cleared at this point, so every later failure leaves the
    // caller with null.
    if (!pszName || !ILIsEmpty(m_spIdList.get()))
        return E_INVALIDARG;
    CPidl sp = IdListFromPath(CWString(pszName));
    if (!sp)
        return kShellPathNotFound;
    // A name is taken whole or not at all, so the count is the full length.
    if (pchEaten)
        *pchEaten = static_cast<ULONG>(CWString(pszName).GetLength());
    // The caller's value is a request mask: bits the item lacks are cleared and none are added.
    // This must come before the list is handed out, while sp still holds it.
    if (pdwAttributes)
        *pdwAttributes &= GetShellAttributes(sp.get());
    NamespaceCopyOut(std::move(sp), ppidl);
    return S_OK;
}

HRESULT CShellFolder::BindToObject(PCUIDLIST_RELATIVE pidl, std::unique_ptr<CShellFolder>& spFolder) const
{
    // Cleared first, so a failed call does not leave the caller with the folder of an earlier one.
    spFolder.reset();
    if (ILIsEmpty(pidl))
        return E_INVALIDARG;
    CPidl spAbsolute = NamespaceCombine(m_spIdList.get(), pidl);
    // A path that no longer exists has no attributes at all and so fails here in the same way as a
    // file.
    if (!spAbsolute || (GetShellAttributes(spAbsolute.get()) & SFGAO_FOLDER) == 0)
        return E_FAIL;
    spFolder = std::make_unique<CShellFolder>(spAbsolute.get());
    return S_OK;
}

HRESULT CShellFolder::EnumObjects(HWND hOwner, DWORD dwFlags, std::vector<CPidl>& aChildren) const
{
    (void)hOwner;
    aChildren.clear();
    const bool bFolders = (dwFlags & SHCONTF_FOLDERS) != 0;
    const bool bFiles = (dwFlags & SHCONTF_NONFOLDERS) != 0;
    const bool bHidden = (dwFlags & SHCONTF_INCLUDEHIDDEN) != 0;
    const PCIDLIST_ABSOLUTE pidl = m_spIdList.get();
    EShellItemKind eKind = EShellItemKind::Component;
    BYTE nFlags = 0;
    const PCUITEMID_CHILD pLast = ILFindLastID(pidl);
    if (ILIsEmpty(pidl)) {
        // The desktop and the computer hold only folders, so a request for files alone finds
        // nothing in them and ends in S_FALSE.
        if (bFolders) {
            aChildren.push_back(MakeShellItemId(EShellItemKind::Computer, kShellItemFolder, CWString()));
            for (const auto& strPlace : NamespacePlaces())
                aChildren.push_back(MakeShellItemId(EShellItemKind::Location, kShellItemFolder, strPlace));
            aChildren.push_back(MakeShellItemId(EShellItemKind::Network, kShellItemFolder, CWString()));
        }
    } else if (!GetShellItemKind(pLast, eKind, nFlags)) {
        return E_FAIL;
    } else if (eKind == EShellItemKind::Computer) {
        if (bFolders) {
            aChildren.push_back(MakeShellItemId(EShellItemKind::Location, kShellItemFolder, u"/"));
            for (const auto& strMount : NamespaceMountPoints())
                aChildren.push_back(MakeShellItemId(EShellItemKind::Location, kShellItemFolder, strMount));
        }
    } else if (eKind != EShellItemKind::Network) {
        // The path needs the whole list, because a component record holds just its own name.
        const std::string strFolder = GetPathFromIdList(pidl).ToUtf8();
        CNamespaceDirPtr spDir(strFolder.empty() ? nullptr : ::opendir(strFolder.c_str()));
        if (!spDir)
            return E_FAIL;
        while (const dirent* pEntry = ::readdir(spDir.get())) {
            const std::string strName = pEntry->d_name;
            if (strName == "." || strName == ".." || (!bHidden && strName[0] == '.'))
                continue;
            // A link to a directory is listed as a folder. The result goes into the record's flag,
            // from which NamespaceRank puts folders before files without asking the disk again.
            const bool bFolder = NamespaceIsDirectory(NamespaceJoin(strFolder, strName));
            // Each entry is tested against the flag for its own sort: with SHCONTF_FOLDERS alone,
            // bFiles is false and a file is skipped.
            if (bFolder ? !bFolders : !bFiles)
                continue;
            aChildren.push_back(MakeShellItemId(EShellItemKind::Component, bFolder ? kShellItemFolder : 0,
                                                CWString::FromUtf8(strName)));
        }
    }
    const bool bPlacesInOrder = ILIsEmpty(pidl);
    // readdir gives no useful order, so the children are sorted here with the comparison that
    // CompareIDs uses.
    std::sort(aChildren.begin(), aChildren.end(), [bPlacesInOrder](const CPidl& a, const CPidl& b) {
        return NamespaceCompareFirst(a.get(), b.get(), bPlacesInOrder) < 0;
    });
    return aChildren.empty() ? S_FALSE : S_OK;
}

HRESULT CShellFolder::CompareIDs(LPARAM lParam, PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2) const
{
    (void)lParam;
    if (!pidl1 || !pidl2)
        return E_INVALIDARG;
    const bool bPlacesInOrder = ILIsEmpty(m_spIdList.get());
    // Walks both lists record by record, and the first difference decides.
    while (!ILIsEmpty(pidl1) && !ILIsEmpty(pidl2)) {
        const int nOrder = NamespaceCompareFirst(pidl1, pidl2, bPlacesInOrder);
        if (nOrder != 0)
            return NamespaceOrder(nOrder);
        pidl1 = ILGetNext(pidl1);
        pidl2 = ILGetNext(pidl2);
    }
    // All records compared so far were equal, so a list that ends first is an ancestor of the
    // other and sorts before it: "usr" against "usr", "lib" gives -1, returned as 0x0000FFFF.
    return NamespaceOrder(ILIsEmpty(pidl1) == ILIsEmpty(pidl2) ? 0 : (ILIsEmpty(pidl1) ? -1 : 1));
}

HRESULT CShellFolder::GetAttributesOf(UINT nCount, PCUITEMID_CHILD* apidl, SFGAOF* pdwInOut) const
{
    if (!pdwInOut || (nCount && !apidl))
        return E_INVALIDARG;
    SFGAOF nCommon = *pdwInOut;
    // With no items the question is about this folder itself.
    if (nCount == 0)
        nCommon &= GetShellAttributes(m_spIdList.get());
    for (UINT i = 0; i < nCount; ++i) {
        CPidl sp = NamespaceCombine(m_spIdList.get(), apidl[i]);
        // Bits can only be cleared along the way. Asked for SFGAO_FOLDER | SFGAO_CANCOPY on a
        // folder and a file, the first keeps both and the second leaves SFGAO_CANCOPY. A list that
        // cannot be joined clears everything.
        nCommon &= sp ? GetShellAttributes(sp.get()) : 0;
    }
    *pdwInOut = nCommon;
    return S_OK;
}

HRESULT CShellFolder::GetDisplayNameOf(PCUIDLIST_RELATIVE pidl, DWORD dwFlags, CWString& strName) const
{
    CPidl sp = NamespaceCombine(m_spIdList.get(), pidl);
    if (!sp)
        return E_INVALIDARG;
    strName.Empty();
    if ((dwFlags & SHGDN_FORPARSING) != 0)
        strName = GetPathFromIdList(sp.get());
    // Serves both the plain request and a parsing request that yielded no path, so a virtual
    // folder still gets its display name.
    if (strName.IsEmpty())
        strName = GetShellDisplayName(sp.get());
    return S_OK;
}

HRESULT SHParseDisplayName(LPCWSTR pszName, void* pBindContext, PIDLIST_ABSOLUTE* ppidl, SFGAOF sfgaoIn,
                           SFGAOF* psfgaoOut)
{
    // Goes in as the mask of wanted attributes and comes back reduced to those the item has; on
    // failure the caller sees 0 instead of the untouched mask.
    ULONG nAttributes = sfgaoIn;
    const HRESULT hr = CShellFolder().ParseDisplayName(nullptr, pBindContext, pszName, nullptr, ppidl, &nAttributes);
    if (psfgaoOut)
        *psfgaoOut = SUCCEEDED(hr) ? nAttributes : 0;
    return hr;
}

HRESULT SHGetSpecialFolderLocation(HWND hOwner, int nCsidl, PIDLIST_ABSOLUTE* ppidl)
{
    return SHGetFolderLocation(hOwner, nCsidl, nullptr, 0, ppidl);
}

HRESULT SHGetFolderLocation(HWND hOwner, int nCsidl, HANDLE hToken, DWORD dwReserved, PIDLIST_ABSOLUTE* ppidl)
{
    (void)hOwner, (void)hToken, (void)dwReserved;
    if (!ppidl)
        return E_INVALIDARG;
    *ppidl = nullptr;
    CPidl sp;
    // Flag bits are stripped only to match the cases; the default branch passes nCsidl on with its
    // flags.
    switch (nCsidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_DESKTOP:
        // A copy is needed because the temporary folder frees its own list at the end of the
        // statement.
        sp.reset(ILClone(CShellFolder().GetIdList()));
        break;
    case CSIDL_DRIVES:
        sp = MakeShellItemId(EShellItemKind::Computer, kShellItemFolder, CWString());
        break;
    case CSIDL_NETWORK:
        sp = MakeShellItemId(EShellItemKind::Network, kShellItemFolder, CWString());
        break;
    default: {
        CWString strPath;
        const HRESULT hr = GetKnownFolderPath(nCsidl, strPath);
        if (FAILED(hr))
            return hr;
        sp = IdListFromPath(strPath);
        break;
    }
    }
    if (!sp)
        return E_FAIL;
    *ppidl = sp.release();
    return S_OK;
}

std::vector<SShellFolderEntry> EnumerateChildFolders(PCIDLIST_ABSOLUTE pidlFolder, bool bIncludeHidden)
{
    std::vector<SShellFolderEntry> aEntries;
    const CShellFolder folder(pidlFolder);
    std::vector<CPidl> aChildren;
    // A folder that cannot be read gives the same empty result as one without children.
    if (FAILED(folder.EnumObjects(nullptr, SHCONTF_FOLDERS | (bIncludeHidden ? SHCONTF_INCLUDEHIDDEN : 0), aChildren)))
        return aEntries;
    for (const auto& spChild : aChildren) {
        SShellFolderEntry entry;
        entry.m_spIdList = NamespaceCombine(folder.GetIdList(), spChild.get());
        if (!entry.m_spIdList)
            continue;
        // For a child on disk this may open the directory and scan it for a sub-folder, so listing
        // costs a further directory read per child.
        const SFGAOF nAttributes = GetShellAttributes(entry.m_spIdList.get());
        entry.m_strName = GetShellDisplayName(entry.m_spIdList.get());
        entry.m_bHasChildren = (nAttributes & SFGAO_HASSUBFOLDER) != 0;
        entry.m_bHidden = (nAttributes & SFGAO_HIDDEN) != 0;
        aEntries.push_back(std::move(entry));
    }
    return aEntries;
}

std::vector<SShellFolderEntry> GetShellRootFolders()
{
    // The temporary folder lives until the call returns, which keeps the list pointer valid.
    return EnumerateChildFolders(CShellFolder().GetIdList(), false);
}

CWString GetShellDisplayName(PCIDLIST_ABSOLUTE pidl)
{
    if (ILIsEmpty(pidl))
        return u"Desktop";
    const PCUITEMID_CHILD pLast = ILFindLastID(pidl);
    EShellItemKind eKind;
    BYTE nFlags;
    if (!GetShellItemKind(pLast, eKind, nFlags))
        return CWString();
    const CWString strName = GetShellItemName(pLast);
    switch (eKind) {
    case EShellItemKind::Computer:
        return u"Computer";
    case EShellItemKind::Network:
        return u"Network";
    case EShellItemKind::Component:
        return strName;
    case EShellItemKind::Location:
        // Places and mount points go on below, since their record holds a full path and not a name
        // fit to show.
        break;
    }
    if (strName == u"/")
        return u"File System";
    for (const auto& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_strMountPoint == strName && !volume.m_strLabel.IsEmpty())
            return volume.m_strLabel;
    }
    // For "/media/usb" the last slash is at 6, so the text from 7 on, "usb", is the name.
    return strName.MidFrom(strName.ReverseFind(u'/') + 1);
}

SFGAOF GetShellAttributes(PCIDLIST_ABSOLUTE pidl)
{
    // The desktop, the computer and the network are answered without touching the disk.
    if (ILIsEmpty(pidl))
        return SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
    EShellItemKind eKind;
    BYTE nFlags;
    if (!GetShellItemKind(ILFindLastID(pidl), eKind, nFlags))
        return 0;
    if (eKind == EShellItemKind::Computer)
        return SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
    if (eKind == EShellItemKind::Network)
        return SFGAO_FOLDER;
    const CWString strPath = GetPathFromIdList(pidl);
    const std::string strUtf8 = strPath.ToUtf8();
    struct stat st;
    // An item that has vanished since its list was made gets 0, which callers read as neither a
    // folder nor a file.
    if (strPath.IsEmpty() || ::stat(strUtf8.c_str(), &st) != 0)
        return 0;
    SFGAOF nAttributes = SFGAO_FILESYSTEM | SFGAO_CANCOPY;
    if (S_ISDIR(st.st_mode)) {
        nAttributes |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
        if (NamespaceHasSubFolder(strUtf8))
            nAttributes |= SFGAO_HASSUBFOLDER;
    }
    // Only components can be moved, renamed or deleted; places and mount points cannot. The hidden
    // test sits here too, so a place whose folder name starts with a dot stays visible.
    if (eKind == EShellItemKind::Component) {
        nAttributes |= SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
        if (GetShellItemName(ILFindLastID(pidl)).StartsWith(u".", ECase::Sensitive))
            nAttributes |= SFGAO_HIDDEN;
    }
    // access also fails for writing on a file system mounted read-only, so this says more than the
    // permission bits do.
    if (::access(strUtf8.c_str(), W_OK) != 0)
        nAttributes |= SFGAO_READONLY;
    return nAttributes;
}

CWString FindFileSystemRoot(const CWString& strPath)
{
    CWString strRoot = u"/";
    for (const auto& strMount : NamespaceMountPoints()) {
        // The character after the prefix must be a slash: "/mnt/a" does not contain "/mnt/ab",
        // whose character at 6 is 'b'. Equality is tested first, so the index stays inside the
        // longer path.
        const bool bContains = strPath == strMount || (strPath.StartsWith(strMount.GetString(), ECase::Sensitive) &&
                                                       strPath[strMount.GetLength()] == u'/');
        // The longest match wins whatever the order of the list: with "/mnt" and "/mnt/a" mounted,
        // "/mnt/a/x" belongs to "/mnt/a".
        if (bContains && strMount.GetLength() > strRoot.GetLength())
            strRoot = strMount;
    }
    return strRoot;
}
