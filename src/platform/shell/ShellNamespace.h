#pragma once
// The shell's namespace over item-id lists (IdList.h): the desktop holds the computer, the
// places of the user (the home and the user folders that exist) and the network; the computer
// holds the file-system roots ("/" and the mounted volumes); below them the folders and files.
//
// CShellFolder answers for one folder as the shell's folder objects do, with their calls'
// names and results; the desktop folder parses display names (absolute paths) into absolute
// lists. Enumeration gives the children in CompareIDs order: virtual folders and places first
// as listed above, then folders before files, each by name ignoring case.
// Names beginning with '.' are hidden. A folder has sub-folders when one (hidden or not) is
// found in it.
// Thread: any.

#include <memory>
#include <vector>

#include "platform/shell/IdList.h"

typedef ULONG SFGAOF;
inline constexpr SFGAOF SFGAO_CANCOPY = 0x00000001;
inline constexpr SFGAOF SFGAO_CANMOVE = 0x00000002;
inline constexpr SFGAOF SFGAO_CANRENAME = 0x00000010;
inline constexpr SFGAOF SFGAO_CANDELETE = 0x00000020;
inline constexpr SFGAOF SFGAO_READONLY = 0x00040000;
inline constexpr SFGAOF SFGAO_HIDDEN = 0x00080000;
inline constexpr SFGAOF SFGAO_FILESYSANCESTOR = 0x10000000;
inline constexpr SFGAOF SFGAO_FOLDER = 0x20000000;
inline constexpr SFGAOF SFGAO_FILESYSTEM = 0x40000000;
inline constexpr SFGAOF SFGAO_HASSUBFOLDER = 0x80000000;

inline constexpr DWORD SHCONTF_FOLDERS = 0x0020;
inline constexpr DWORD SHCONTF_NONFOLDERS = 0x0040;
inline constexpr DWORD SHCONTF_INCLUDEHIDDEN = 0x0080;

inline constexpr DWORD SHGDN_NORMAL = 0x0000;
inline constexpr DWORD SHGDN_INFOLDER = 0x0001;
inline constexpr DWORD SHGDN_FORPARSING = 0x8000;

// The result of a failed parse of a path that does not exist.
inline constexpr HRESULT kShellPathNotFound = static_cast<HRESULT>(0x80070002u);

class CShellFolder {
public:
    // The desktop.
    CShellFolder();
    // The folder of an absolute list (copied).
    explicit CShellFolder(PCIDLIST_ABSOLUTE pidl);

    PCIDLIST_ABSOLUTE GetIdList() const { return m_spIdList.get(); }

    // An absolute path (only the desktop parses) into a new absolute list that the caller
    // frees; *pdwAttributes, when given, is masked with the item's attributes.
    HRESULT ParseDisplayName(HWND hOwner, void* pBindContext, LPCWSTR pszName, ULONG* pchEaten, PIDLIST_RELATIVE* ppidl,
                             ULONG* pdwAttributes) const;
    // The folder of a list relative to this one; E_INVALIDARG for an empty list, E_FAIL for
    // something that is no folder.
    HRESULT BindToObject(PCUIDLIST_RELATIVE pidl, std::unique_ptr<CShellFolder>& spFolder) const;
    // The children as one-record lists, as the flags ask (SHCONTF_*). S_FALSE when there are
    // none; E_FAIL when the folder cannot be read.
    HRESULT EnumObjects(HWND hOwner, DWORD dwFlags, std::vector<CPidl>& aChildren) const;
    // Lists relative to this folder: the low 16 bits of the result hold the order (negative,
    // 0, positive). lParam (the column) is not used.
    HRESULT CompareIDs(LPARAM lParam, PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2) const;
    // The attributes that all the lists share, masked with *pdwInOut.
    HRESULT GetAttributesOf(UINT nCount, PCUITEMID_CHILD* apidl, SFGAOF* pdwInOut) const;
    // SHGDN_FORPARSING: the path where there is one.
    HRESULT GetDisplayNameOf(PCUIDLIST_RELATIVE pidl, DWORD dwFlags, CWString& strName) const;

private:
    CPidl m_spIdList;
};

// ---- The Windows calls

// As the desktop's ParseDisplayName.
HRESULT SHParseDisplayName(LPCWSTR pszName, void* pBindContext, PIDLIST_ABSOLUTE* ppidl, SFGAOF sfgaoIn,
                           SFGAOF* psfgaoOut);
// CSIDL_DESKTOP: the empty list; CSIDL_DRIVES, CSIDL_NETWORK: their virtual folders; other
// known folders (KnownFolders.h) through their paths.
HRESULT SHGetSpecialFolderLocation(HWND hOwner, int nCsidl, PIDLIST_ABSOLUTE* ppidl);
HRESULT SHGetFolderLocation(HWND hOwner, int nCsidl, HANDLE hToken, DWORD dwReserved, PIDLIST_ABSOLUTE* ppidl);

// ---- For our own callers (the folder browser)

struct SShellFolderEntry {
    CPidl m_spIdList;   // absolute
    CWString m_strName; // the display name
    bool m_bHasChildren = false;
    bool m_bHidden = false;
};

// The child folders of a folder in CompareIDs order.
std::vector<SShellFolderEntry> EnumerateChildFolders(PCIDLIST_ABSOLUTE pidlFolder, bool bIncludeHidden);
// The children of the desktop.
std::vector<SShellFolderEntry> GetShellRootFolders();

// The display name of an absolute list: "Desktop", "Computer", "Network", "File System" for
// "/", a volume's label (else its folder's name) for a mount point, else the item's name.
CWString GetShellDisplayName(PCIDLIST_ABSOLUTE pidl);
// The attributes of an absolute list (SFGAO_*), all of them.
SFGAOF GetShellAttributes(PCIDLIST_ABSOLUTE pidl);
// The file-system root that holds a normalised absolute path: the longest mount point of a
// mounted volume that contains it by whole components, else "/".
CWString FindFileSystemRoot(const CWString& strPath);
