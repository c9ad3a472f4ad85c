/*
 * Builds, walks, compares and converts item-id lists, which are flat byte blocks of size-prefixed
 * records ended by a zero size. Paths become lists in IdListFromPath, which makes single-record
 * lists with MakeShellItemId and joins them with ILCombine; GetPathFromIdList goes the other way,
 * reading each record through GetShellItemKind and GetShellItemName. Functions that return a new
 * list allocate it and leave their inputs untouched, and the caller owns the result. The walking
 * functions are given no length, so a list must be properly terminated before it is passed in.
 */
#include "platform/shell/IdList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/shell/ShellNamespace.h"

namespace {

// A record: the size word, the kind and flags bytes, then the name.
constexpr UINT kIdListHeaderBytes = sizeof(USHORT) + 2;
// The record size has to fit in 16 bits: (65535 - 4) / 2 gives 32765 characters.
constexpr UINT kIdListMaxNameChars = (0xFFFF - kIdListHeaderBytes) / sizeof(char16_t);

// Copied with memcpy because a record of odd size leaves the next one at an address not aligned
// for a USHORT.
USHORT IdListRecordSize(const BYTE* p)
{
    USHORT cb;
    std::memcpy(&cb, p, sizeof(cb));
    return cb;
}

const BYTE* IdListBytes(PCUIDLIST_RELATIVE pidl)
{
    return reinterpret_cast<const BYTE*>(pidl);
}

// calloc's zero fill is what terminates the lists: callers reserve two bytes beyond the records
// and never write them. Gives null when memory runs out.
ITEMIDLIST* IdListAllocate(UINT nBytes)
{
    return static_cast<ITEMIDLIST*>(std::calloc(1, nBytes));
}

// Bytes of the records without the terminator.
UINT IdListContentBytes(PCUIDLIST_RELATIVE pidl)
{
    const UINT nSize = ILGetSize(pidl);
    return nSize >= sizeof(USHORT) ? nSize - sizeof(USHORT) : 0;
}

bool IdListIsDirectory(const std::string& strPath)
{
    struct stat st;
    return ::stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void SIdListFree::operator()(ITEMIDLIST* pidl) const
{
    ILFree(pidl);
}

// Adds up the record sizes and then the terminator. A computer record (4 bytes) and a location "/"
// (6 bytes) make 12; an empty list is 2.
UINT ILGetSize(PCUIDLIST_RELATIVE pidl)
{
    if (!pidl)
        return 0;
    UINT nSize = 0;
    const BYTE* p = IdListBytes(pidl);
    for (USHORT cb = IdListRecordSize(p); cb != 0; cb = IdListRecordSize(p + nSize)) {
        if (cb < sizeof(USHORT))
            break; // a damaged record ends the list
        nSize += cb;
    }
    return nSize + sizeof(USHORT);
}

PCUIDLIST_RELATIVE ILGetNext(PCUIDLIST_RELATIVE pidl)
{
    // A size of 1 cannot even cover the size word, so the walk ends there, as it does in
    // ILGetSize.
    if (ILIsEmpty(pidl) || pidl->mkid.cb < sizeof(USHORT))
        return nullptr;
    const auto* pNext = reinterpret_cast<PCUIDLIST_RELATIVE>(IdListBytes(pidl) + pidl->mkid.cb);
    // The terminator is reported as null rather than returned, so a loop over ILGetNext never sees
    // an empty record, but has to check the first record itself.
    return pNext->mkid.cb == 0 ? nullptr : pNext;
}

PIDLIST_RELATIVE ILClone(PCUIDLIST_RELATIVE pidl)
{
    if (!pidl)
        return nullptr;
    // Only the records are copied; the end comes from the zeroed allocation. A copy of a list cut
    // short by a damaged record is therefore properly terminated.
    const UINT nContent = IdListContentBytes(pidl);
    ITEMIDLIST* pCopy = IdListAllocate(nContent + sizeof(USHORT));
    if (pCopy)
        std::memcpy(pCopy, pidl, nContent);
    return pCopy;
}

PITEMID_CHILD ILCloneFirst(PCUIDLIST_RELATIVE pidl)
{
    if (!pidl)
        return nullptr;
    // An empty list yields a new empty list, not null.
    const UINT nFirst = ILIsEmpty(pidl) ? 0 : pidl->mkid.cb;
    ITEMIDLIST* pCopy = IdListAllocate(nFirst + sizeof(USHORT));
    if (pCopy)
        std::memcpy(pCopy, pidl, nFirst);
    return pCopy;
}

PIDLIST_ABSOLUTE ILCombine(PCIDLIST_ABSOLUTE pidl1, PCUIDLIST_RELATIVE pidl2)
{
    // Null comes back only when both inputs are null or memory runs out; null with an empty list
    // gives a new empty list.
    if (!pidl1 && !pidl2)
        return nullptr;
    const UINT n1 = IdListContentBytes(pidl1);
    const UINT n2 = IdListContentBytes(pidl2);
    ITEMIDLIST* pCombined = IdListAllocate(n1 + n2 + sizeof(USHORT));
    if (!pCombined)
        return nullptr;
    auto* p = reinterpret_cast<BYTE*>(pCombined);
    if (n1)
        std::memcpy(p, pidl1, n1);
    if (n2)
        std::memcpy(p + n1, pidl2, n2);
    return pCombined;
}

PCUITEMID_CHILD ILFindLastID(PCUIDLIST_RELATIVE pidl)
{
    if (!pidl)
        return nullptr;
    PCUIDLIST_RELATIVE pLast = pidl;
    for (PCUIDLIST_RELATIVE p = ILGetNext(pidl); p; p = ILGetNext(p))
        pLast = p;
    return pLast;
}

BOOL ILRemoveLastID(PIDLIST_RELATIVE pidl)
{
    if (ILIsEmpty(pidl))
        return FALSE;
    auto* pLast = const_cast<ITEMIDLIST*>(ILFindLastID(pidl));
    // A zero size turns the last record into the terminator. The block keeps its allocated size,
    // and a list of one record becomes the empty list.
    pLast->mkid.cb = 0;
    return TRUE;
}

BOOL ILIsEqual(PCIDLIST_ABSOLUTE pidl1, PCIDLIST_ABSOLUTE pidl2)
{
    if (!pidl1 || !pidl2)
        return FALSE;
    const UINT nSize = ILGetSize(pidl1);
    // Compares raw bytes, flags included, so the same path recorded once as a folder and once not
    // is unequal. Two empty lists are equal, while null equals nothing, not even null.
    return nSize == ILGetSize(pidl2) && std::memcmp(pidl1, pidl2, nSize - sizeof(USHORT)) == 0 ? TRUE : FALSE;
}

BOOL ILIsParent(PCIDLIST_ABSOLUTE pidlParent, PCIDLIST_ABSOLUTE pidlChild, BOOL bImmediate)
{
    if (!pidlParent || !pidlChild)
        return FALSE;
    const UINT nParent = IdListContentBytes(pidlParent);
    const int nParentCount = GetIdListCount(pidlParent);
    const int nChildCount = GetIdListCount(pidlChild);
    // Also protects the walk below, which steps through as many child records as the parent has
    // without looking for the child's end.
    if (nChildCount <= nParentCount || (bImmediate && nChildCount != nParentCount + 1))
        return FALSE;
    // Whole records: walk the child as far as the parent's count reaches.
    UINT nPrefix = 0;
    PCUIDLIST_RELATIVE p = pidlChild;
    for (int i = 0; i < nParentCount; ++i) {
        nPrefix += p->mkid.cb;
        p = reinterpret_cast<PCUIDLIST_RELATIVE>(IdListBytes(pidlChild) + nPrefix);
    }
    // The sizes must agree before the bytes are compared, so the match ends on a record boundary.
    // For the parent "/home" that is 4 + 6 + 12 = 22 bytes. An empty parent, the desktop, is above
    // any list that has records.
    return nPrefix == nParent && std::memcmp(pidlParent, pidlChild, nParent) == 0 ? TRUE : FALSE;
}

void ILFree(PIDLIST_RELATIVE pidl)
{
    std::free(pidl);
}

PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR pszPath)
{
    if (!pszPath || !*pszPath)
        return nullptr;
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(CWString(pszPath).ToUtf8(), ec);
    if (ec)
        return nullptr;
    // The existence check is IdListFromPath's default. release() passes ownership to the caller,
    // who frees the list with ILFree.
    return IdListFromPath(CWString::FromUtf8(path.string())).release();
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath)
{
    if (!pszPath)
        return FALSE;
    // Cleared first, so every later failure leaves an empty text in the buffer.
    pszPath[0] = 0;
    const CWString strPath = GetPathFromIdList(pidl);
    // A path of MAX_PATH characters is already too long, because the terminator needs the last
    // place.
    if (strPath.IsEmpty() || strPath.GetLength() >= MAX_PATH)
        return FALSE;
    std::char_traits<char16_t>::copy(pszPath, strPath.GetString(), strPath.GetLength() + 1);
    return TRUE;
}

CPidl MakeShellItemId(EShellItemKind eKind, BYTE nFlags, const CWString& strName)
{
    const UINT nChars = std::min<UINT>(strName.GetLength(), kIdListMaxNameChars);
    const UINT cb = kIdListHeaderBytes + nChars * sizeof(char16_t);
    // The two extra bytes are the terminator, so the result is a complete list of one record that
    // ILCombine can take. "home" needs 4 + 8 bytes for its record and 14 in all.
    CPidl sp(IdListAllocate(cb + sizeof(USHORT)));
    if (!sp)
        return sp;
    auto* p = reinterpret_cast<BYTE*>(sp.get());
    const auto cbRecord = static_cast<USHORT>(cb);
    std::memcpy(p, &cbRecord, sizeof(cbRecord));
    p[2] = static_cast<BYTE>(eKind);
    p[3] = nFlags;
    if (nChars)
        std::memcpy(p + kIdListHeaderBytes, strName.GetString(), nChars * sizeof(char16_t));
    return sp;
}

// On false, eKind and nFlags are left unset, so callers must test the result before using them.
bool GetShellItemKind(PCUIDLIST_RELATIVE pidl, EShellItemKind& eKind, BYTE& nFlags)
{
    if (ILIsEmpty(pidl) || pidl->mkid.cb < kIdListHeaderBytes)
        return false;
    const BYTE nKind = IdListBytes(pidl)[2];
    // Relies on the kinds being numbered without gaps from Computer to Component; a kind added
    // outside that range would be refused here.
    if (nKind < static_cast<BYTE>(EShellItemKind::Computer) || nKind > static_cast<BYTE>(EShellItemKind::Component))
        return false;
    eKind = static_cast<EShellItemKind>(nKind);
    nFlags = IdListBytes(pidl)[3];
    return true;
}

CWString GetShellItemName(PCUIDLIST_RELATIVE pidl)
{
    EShellItemKind eKind;
    BYTE nFlags;
    if (!GetShellItemKind(pidl, eKind, nFlags))
        return CWString();
    // Integer division drops an odd trailing byte. The copy into a string of its own avoids
    // reading characters at an unaligned address.
    const int nChars = static_cast<int>((pidl->mkid.cb - kIdListHeaderBytes) / sizeof(char16_t));
    std::u16string str(static_cast<size_t>(nChars), u'\0');
    std::memcpy(str.data(), IdListBytes(pidl) + kIdListHeaderBytes, static_cast<size_t>(nChars) * sizeof(char16_t));
    return CWString(str.data(), nChars);
}

int GetIdListCount(PCUIDLIST_RELATIVE pidl)
{
    if (ILIsEmpty(pidl))
        return 0;
    int nCount = 1;
    for (PCUIDLIST_RELATIVE p = ILGetNext(pidl); p; p = ILGetNext(p))
        ++nCount;
    return nCount;
}

// Rebuilds the path from left to right: computer, "/", "home", "ann" gives "/home/ann". A single
// unsuitable record makes the whole result empty, so a caller never gets part of a path.
CWString GetPathFromIdList(PCIDLIST_ABSOLUTE pidl)
{
    CWString strPath;
    for (PCUIDLIST_RELATIVE p = ILIsEmpty(pidl) ? nullptr : pidl; p; p = ILGetNext(p)) {
        EShellItemKind eKind;
        BYTE nFlags;
        if (!GetShellItemKind(p, eKind, nFlags))
            return CWString();
        const CWString strName = GetShellItemName(p);
        switch (eKind) {
        case EShellItemKind::Computer:
            // The computer adds no text and may only come first; alone it gives the empty path of
            // a virtual folder.
            if (p != pidl)
                return CWString();
            break;
        case EShellItemKind::Network:
            return CWString();
        case EShellItemKind::Location:
            if (strName.IsEmpty() || strName[0] != u'/')
                return CWString();
            // Replaces what was gathered so far, since a location carries a whole absolute path.
            strPath = strName;
            break;
        case EShellItemKind::Component:
            // A component needs a location before it and must be one plain name, so each adds
            // exactly one level to the path.
            if (strPath.IsEmpty() || strName.IsEmpty() || strName == u"." || strName == u".." ||
                strName.Find(u'/') >= 0)
                return CWString();
            // The root already ends in '/', so "/" and "home" give "/home", while "/home" and
            // "ann" need the separator.
            if (strPath[strPath.GetLength() - 1] != u'/')
                strPath += u"/";
            strPath += strName;
            break;
        }
    }
    return strPath;
}

CPidl IdListFromPath(const CWString& strPath, bool bMustExist)
{
    if (strPath.IsEmpty() || strPath[0] != u'/' || strPath.Find(u'\0') >= 0)
        return nullptr;
    // Works on the text alone, without resolving links: "/a/./b/../c" becomes "/a/c". This removes
    // the "." and ".." parts that GetPathFromIdList would refuse.
    const std::filesystem::path path = std::filesystem::path(strPath.ToUtf8()).lexically_normal();
    std::string strNormal = path.string();
    // Normalizing keeps a trailing '/', which is removed here except for the root itself.
    while (strNormal.size() > 1 && strNormal.back() == '/')
        strNormal.pop_back();
    if (bMustExist && ::access(strNormal.c_str(), F_OK) != 0)
        return nullptr;

    const CWString strRoot = FindFileSystemRoot(CWString::FromUtf8(strNormal));
    CPidl sp = MakeShellItemId(EShellItemKind::Computer, kShellItemFolder, CWString());
    // Joins one record to the chain. ILCombine copies both inputs before reset frees the old list;
    // once an allocation fails, sp is null and stays so through later calls.
    auto Append = [&sp](CPidl spItem) {
        if (sp && spItem)
            sp.reset(ILCombine(sp.get(), spItem.get()));
        else
            sp.reset();
    };
    Append(MakeShellItemId(EShellItemKind::Location, kShellItemFolder, strRoot));
    const std::string strRootUtf8 = strRoot.ToUtf8();
    std::string strWalked = strRootUtf8;
    // The limit keeps substr from throwing should the root be longer than the path.
    const std::string strRest = strNormal.substr(std::min(strNormal.size(), strRootUtf8.size()));
    for (const auto& part : std::filesystem::path(strRest)) {
        const std::string strPart = part.string();
        // Below a mount point the rest starts with '/', as in "/Music", and iterating over it
        // yields that "/" as a part of its own.
        if (strPart.empty() || strPart == "/")
            continue;
        strWalked += (strWalked.back() == '/' ? "" : "/") + strPart;
        // Needs the full path walked so far, as the part alone would be looked up in the working
        // folder. A last component that does not exist gets no folder flag.
        const BYTE nFlags = IdListIsDirectory(strWalked) ? kShellItemFolder : 0;
        Append(MakeShellItemId(EShellItemKind::Component, nFlags, CWString::FromUtf8(strPart)));
    }
    return sp;
}
