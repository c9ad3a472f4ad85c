#pragma once
// Item-id lists: a shell item named as a chain of SHITEMID records, each a 16-bit size (itself
// included) and its data, ended by a zero size. The desktop is the empty list.
//
// Our records hold a kind byte, a flags byte and a UTF-16 name (no terminator):
//   computer   the "Computer" folder (no name); its children are the file-system roots
//   network    the "Network" folder (no name, no children)
//   location   a folder given by its absolute path: "/" or a mount point below the computer,
//              or a place of the desktop (the home, the user folders)
//   component  one name in the folder above it
// So "/home/ann/Music" parses to computer, location "/", "home", "ann", "Music"; below a mount
// point "/media/ann/Disc" the chain runs from that location.
// Lists are allocated with malloc (the shell's allocator here) and freed with ILFree.
// Lists that arrive from outside are checked: a record shorter than its header or running past
// the end of a list of known size is refused.
// Thread: any.

#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

struct SHITEMID {
    USHORT cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;
typedef ITEMIDLIST* PIDLIST_RELATIVE;
typedef const ITEMIDLIST* PCUIDLIST_RELATIVE;
typedef ITEMIDLIST* PITEMID_CHILD;
typedef const ITEMIDLIST* PCUITEMID_CHILD;

enum class EShellItemKind : BYTE { Computer = 1, Network = 2, Location = 3, Component = 4 };
// Flags byte: the item is a folder.
inline constexpr BYTE kShellItemFolder = 0x01;

struct SIdListFree {
    void operator()(ITEMIDLIST* pidl) const;
};
// The owner of one item-id list, freed with the shell allocator.
using CPidl = std::unique_ptr<ITEMIDLIST, SIdListFree>;

// ---- The Windows calls

// Bytes of the list with its terminating zero size; 0 for null.
UINT ILGetSize(PCUIDLIST_RELATIVE pidl);
// The record after the first; null at the end of the list or for null.
PCUIDLIST_RELATIVE ILGetNext(PCUIDLIST_RELATIVE pidl);
inline bool ILIsEmpty(PCUIDLIST_RELATIVE pidl)
{
    return !pidl || pidl->mkid.cb == 0;
}
PIDLIST_RELATIVE ILClone(PCUIDLIST_RELATIVE pidl);
PITEMID_CHILD ILCloneFirst(PCUIDLIST_RELATIVE pidl);
// pidl1 followed by pidl2 (either may be null or empty).
PIDLIST_ABSOLUTE ILCombine(PCIDLIST_ABSOLUTE pidl1, PCUIDLIST_RELATIVE pidl2);
// The last record (the list itself when it is empty).
PCUITEMID_CHILD ILFindLastID(PCUIDLIST_RELATIVE pidl);
// Drops the last record in place; FALSE for an empty list.
BOOL ILRemoveLastID(PIDLIST_RELATIVE pidl);
// Record by record, size and bytes.
BOOL ILIsEqual(PCIDLIST_ABSOLUTE pidl1, PCIDLIST_ABSOLUTE pidl2);
// pidlParent is a proper prefix of pidlChild (bImmediate: by exactly one record).
BOOL ILIsParent(PCIDLIST_ABSOLUTE pidlParent, PCIDLIST_ABSOLUTE pidlChild, BOOL bImmediate);
void ILFree(PIDLIST_RELATIVE pidl);
// The list of an existing path (absolute, or relative to the working folder); null otherwise.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR pszPath);

// The file-system path (no trailing '/' but for "/"); FALSE and an empty text for virtual
// folders (the desktop, the computer, the network). pszPath holds MAX_PATH characters.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);

// ---- For our own callers

// One record of the given kind; the name is cut to what a record holds.
CPidl MakeShellItemId(EShellItemKind eKind, BYTE nFlags, const CWString& strName);
// The kind of the list's first record; false for an empty or damaged record.
bool GetShellItemKind(PCUIDLIST_RELATIVE pidl, EShellItemKind& eKind, BYTE& nFlags);
// The name of the list's first record.
CWString GetShellItemName(PCUIDLIST_RELATIVE pidl);
// The number of records.
int GetIdListCount(PCUIDLIST_RELATIVE pidl);
// The path of a list, empty for virtual folders and damaged lists.
CWString GetPathFromIdList(PCIDLIST_ABSOLUTE pidl);
// The list of an absolute path whose folders exist up to the last component (which need not
// exist when bMustExist is false); null for a relative or missing path.
CPidl IdListFromPath(const CWString& strPath, bool bMustExist = true);
