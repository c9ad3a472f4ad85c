#pragma once
// SHGetFileInfoW: a file's or shell item's display name, type name, attributes and icon.
//
// Icons come from the desktop's icon theme by the file's type (IconTheme.h): "folder" for
// folders ("folder-open" first with SHGFI_OPENICON), "computer", "drive-harddisk" and
// "network-workgroup" for the virtual folders and file-system roots, a file's MIME icons and
// then "text-x-generic". Where no theme has one, a built-in folder or document is drawn.
// The system image lists (16 and 32 pixels) hold one entry per distinct icon, at the same index
// in both; SHGFI_SYSICONINDEX returns the small or the large list (it lives as long as the
// process: callers must not destroy it). SHGFI_ICON gives a new icon the caller destroys.
// Type names: "File folder", "System Folder" for virtual folders, "<EXT> File" for a file with
// an extension, else "File". Without SHGFI_USEFILEATTRIBUTES the file must exist.
// Flags not listed here are ignored. Thread: any.

#include "platform/base/WinTypes.h"
#include "platform/gdi/WinGdi.h"

struct SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};

inline constexpr UINT SHGFI_LARGEICON = 0x000000000;
inline constexpr UINT SHGFI_SMALLICON = 0x000000001;
inline constexpr UINT SHGFI_OPENICON = 0x000000002;
inline constexpr UINT SHGFI_SHELLICONSIZE = 0x000000004;
inline constexpr UINT SHGFI_PIDL = 0x000000008;
inline constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000000010;
inline constexpr UINT SHGFI_ICON = 0x000000100;
inline constexpr UINT SHGFI_DISPLAYNAME = 0x000000200;
inline constexpr UINT SHGFI_TYPENAME = 0x000000400;
inline constexpr UINT SHGFI_ATTRIBUTES = 0x000000800;
inline constexpr UINT SHGFI_SYSICONINDEX = 0x000004000;
inline constexpr UINT SHGFI_ATTR_SPECIFIED = 0x000020000;

// pszPath is an absolute list (IdList.h) with SHGFI_PIDL. With SHGFI_SYSICONINDEX the system
// image list, else 1; 0 on failure (a missing file, a damaged list, a wrong cbFileInfo).
DWORD_PTR SHGetFileInfoW(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo, UINT uFlags);

// The system image lists: 16 (bSmall) or 32 pixels.
HIMAGELIST GetSystemImageList(bool bSmall);
