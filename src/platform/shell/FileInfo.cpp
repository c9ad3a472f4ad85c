/*
 * Works out the display name, type name, attributes and icon of a path or item id list.
 * SHGetFileInfoW first describes the item, from the shell namespace or from the path text alone,
 * which also yields theme icon names in order of preference and a built-in fallback.
 * SystemIconIndex then turns these into an index that is valid in both the small and the large
 * system image list, loading or drawing the icon the first time. The two lists and the map of
 * known indexes are shared by all threads under one mutex.
 */
#include "platform/shell/FileInfo.h"

#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/WString.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/ImageList.h"
#include "platform/shell/IconTheme.h"
#include "platform/shell/IdList.h"
#include "platform/shell/ShellNamespace.h"

namespace {

constexpr int kFileInfoSmall = 16;
constexpr int kFileInfoLarge = 32;

enum class EBuiltInIcon { Folder, Document };

// ---- The built-in icons, drawn pixel by pixel (premultiplied 0xAARRGGBB, opaque or clear)

void FileInfoFill(std::vector<DWORD>& aPixels, int nSize, int x0, int y0, int x1, int y1, DWORD nColour)
{
    // Half-open: x1 and y1 are not painted. Nothing is clipped, so callers must stay inside the
    // nSize square.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            aPixels[static_cast<size_t>(y * nSize + x)] = nColour;
}

void FileInfoFrame(std::vector<DWORD>& aPixels, int nSize, int x0, int y0, int x1, int y1, DWORD nColour)
{
    FileInfoFill(aPixels, nSize, x0, y0, x1, y0 + 1, nColour);
    FileInfoFill(aPixels, nSize, x0, y1 - 1, x1, y1, nColour);
    FileInfoFill(aPixels, nSize, x0, y0, x0 + 1, y1, nColour);
    FileInfoFill(aPixels, nSize, x1 - 1, y0, x1, y1, nColour);
}

std::vector<DWORD> DrawBuiltInIcon(EBuiltInIcon eIcon, int nSize)
{
    std::vector<DWORD> aPixels(static_cast<size_t>(nSize * nSize), 0);
    // 1 for the 16-pixel icon and 2 for the 32-pixel one, so the larger folder body covers x 2 to
    // 29 and y 8 to 27.
    const int u = nSize / 16; // one sixteenth
    if (eIcon == EBuiltInIcon::Folder) {
        FileInfoFill(aPixels, nSize, u, 2 * u, 7 * u, 4 * u, 0xFFC89A3C); // the tab
        FileInfoFill(aPixels, nSize, u, 4 * u, 15 * u, 14 * u, 0xFFF0C860);
        FileInfoFrame(aPixels, nSize, u, 4 * u, 15 * u, 14 * u, 0xFFA07828);
        return aPixels;
    }
    const int nLeft = 3 * u;
    const int nRight = 13 * u;
    const int nFold = 4 * u;
    FileInfoFill(aPixels, nSize, nLeft, u, nRight, 15 * u, 0xFFFFFFFF);
    FileInfoFrame(aPixels, nSize, nLeft, u, nRight, 15 * u, 0xFF707070);
    // The folded corner: clear above the diagonal, grey below it.
    for (int y = 0; y < nFold; ++y) {
        for (int x = 0; x < nFold; ++x) {
            const size_t nAt = static_cast<size_t>((u + y) * nSize + (nRight - nFold + x));
            // Written last, over the page's fill and frame. In row y = 2 of a 4-pixel fold, x = 0
            // is dark as the left edge, 1 is pale, 2 is dark as the diagonal and 3 is cleared.
            aPixels[nAt] = x > y ? 0 : (x == y || x == 0 || y == nFold - 1 ? 0xFF707070 : 0xFFD8D8D8);
        }
    }
    return aPixels;
}

// Takes over hColor: CreateIconIndirect copies both bitmaps, so they are deleted whether or not it
// succeeded. A null bitmap passes through as a null icon, which AddToSystemImageListsLocked
// refuses.
HICON FileInfoIconFromBitmap(HBITMAP hColor, int nSize)
{
    if (!hColor)
        return nullptr;
    HBITMAP hMask = CreateBitmap(nSize, nSize, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, hMask, hColor};
    HICON hIcon = CreateIconIndirect(&info);
    DeleteObject(hMask);
    DeleteObject(hColor);
    return hIcon;
}

HICON MakeBuiltInIcon(EBuiltInIcon eIcon, int nSize)
{
    const std::vector<DWORD> aPixels = DrawBuiltInIcon(eIcon, nSize);
    return FileInfoIconFromBitmap(CreateBitmap(nSize, nSize, 1, 32, aPixels.data()), nSize);
}

HICON LoadThemeIcon(const std::string& strPath, int nSize)
{
    const CWString strFile = CWString::FromUtf8(strPath);
    auto* hBitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, strFile.GetString(), IMAGE_BITMAP, nSize, nSize, LR_LOADFROMFILE));
    return FileInfoIconFromBitmap(hBitmap, nSize);
}

// ---- The system image lists

struct SSystemImageLists {
    std::mutex m_mutex;
    // Both lists are filled in step: one index names the same icon in either size.
    HIMAGELIST m_hSmall = nullptr;
    HIMAGELIST m_hLarge = nullptr;
    std::map<std::string, int> m_mapIndexes; // "theme:<small picture's path>" or "builtin:<n>"
};

SSystemImageLists& SystemImageLists()
{
    static SSystemImageLists s_lists;
    return s_lists;
}

// The caller holds m_mutex. Each list is tested on its own, so one that could not be created is
// tried again at the next call.
void EnsureSystemImageListsLocked(SSystemImageLists& lists)
{
    if (!lists.m_hSmall)
        lists.m_hSmall = ImageList_Create(kFileInfoSmall, kFileInfoSmall, ILC_COLOR32 | ILC_MASK, 16, 16);
    if (!lists.m_hLarge)
        lists.m_hLarge = ImageList_Create(kFileInfoLarge, kFileInfoLarge, ILC_COLOR32 | ILC_MASK, 16, 16);
}

// Adds the two sizes of one icon and returns their common index, or -1. The caller holds m_mutex
// and gives up both icons, which are destroyed here even on failure; the lists keep copies.
int AddToSystemImageListsLocked(SSystemImageLists& lists, HICON hSmall, HICON hLarge)
{
    int nIndex = -1;
    if (hSmall && hLarge) {
        nIndex = ImageList_AddIcon(lists.m_hSmall, hSmall);
        if (nIndex >= 0 && ImageList_AddIcon(lists.m_hLarge, hLarge) != nIndex) {
            ImageList_Remove(lists.m_hSmall, nIndex);
            nIndex = -1;
        }
    }
    if (hSmall)
        DestroyIcon(hSmall);
    if (hLarge)
        DestroyIcon(hLarge);
    return nIndex;
}

// The index of the first icon the theme has for the names, else of the built-in one.
int SystemIconIndex(const std::vector<std::string>& aNames, EBuiltInIcon eFallback)
{
    SSystemImageLists& lists = SystemImageLists();
    for (const auto& strName : aNames) {
        const std::string strSmall = FindThemeIcon({strName}, kFileInfoSmall);
        if (strSmall.empty())
            continue;
        // Keyed by the picture and not the name: two names that lead to the same small file share
        // one entry.
        const std::string strKey = "theme:" + strSmall;
        std::lock_guard<std::mutex> lock(lists.m_mutex);
        EnsureSystemImageListsLocked(lists);
        if (auto it = lists.m_mapIndexes.find(strKey); it != lists.m_mapIndexes.end())
            return it->second;
        const int nIndex = AddToSystemImageListsLocked(
            lists, LoadThemeIcon(strSmall, kFileInfoSmall),
            LoadThemeIcon(FindThemeIcon({strName}, kFileInfoLarge), kFileInfoLarge));
        // The lock ends with this pass of the loop, so the next one can take it again. The failure
        // is not remembered, and a later call tries this name anew.
        if (nIndex < 0)
            continue; // a damaged picture: try the next name
        lists.m_mapIndexes.emplace(strKey, nIndex);
        return nIndex;
    }
    const std::string strKey = "builtin:" + std::to_string(static_cast<int>(eFallback));
    std::lock_guard<std::mutex> lock(lists.m_mutex);
    EnsureSystemImageListsLocked(lists);
    if (auto it = lists.m_mapIndexes.find(strKey); it != lists.m_mapIndexes.end())
        return it->second;
    const int nIndex = AddToSystemImageListsLocked(lists, MakeBuiltInIcon(eFallback, kFileInfoSmall),
                                                   MakeBuiltInIcon(eFallback, kFileInfoLarge));
    if (nIndex >= 0)
        lists.m_mapIndexes.emplace(strKey, nIndex);
    return nIndex;
}

// ---- What a file or item is

struct SFileInfoItem {
    CWString m_strDisplayName;
    CWString m_strTypeName;
    SFGAOF m_nAttributes = 0;
    std::vector<std::string> m_aIconNames;
    EBuiltInIcon m_eFallback = EBuiltInIcon::Document;
};

CWString FileInfoLastComponent(CWString strPath)
{
    // "/usr/lib/" gives "lib". A path without a slash comes back whole, as ReverseFind answers -1
    // and the cut starts at 0.
    while (strPath.GetLength() > 1 && strPath[strPath.GetLength() - 1] == u'/')
        strPath = strPath.Left(strPath.GetLength() - 1);
    return strPath.MidFrom(strPath.ReverseFind(u'/') + 1);
}

void DescribeFile(const CWString& strName, bool bFolder, bool bOpen, SFileInfoItem& item)
{
    if (bFolder) {
        item.m_strTypeName = u"File folder";
        item.m_aIconNames = bOpen ? std::vector<std::string>{"folder-open", "folder"}
                                  : std::vector<std::string>{"folder"};
        item.m_eFallback = EBuiltInIcon::Folder;
        return;
    }
    // A dot in first place starts a hidden name and not an extension: .profile is a "File", while
    // a.tar.gz is a "GZ File".
    const int nDot = strName.ReverseFind(u'.');
    CWString strExtension = nDot > 0 ? strName.MidFrom(nDot + 1) : CWString();
    strExtension.MakeUpper();
    item.m_strTypeName = strExtension.IsEmpty() ? CWString(u"File") : strExtension + u" File";
    item.m_aIconNames = GetIconNamesForMimeType(GetMimeTypeForFileName(strName.ToUtf8()));
    item.m_aIconNames.push_back("text-x-generic");
    item.m_eFallback = EBuiltInIcon::Document;
}

bool DescribeIdList(PCIDLIST_ABSOLUTE pidl, bool bOpen, SFileInfoItem& item)
{
    EShellItemKind eKind = EShellItemKind::Component;
    BYTE nFlags = 0;
    // The empty list is the desktop itself and has no last item to ask about, so eKind keeps its
    // starting value and ILIsEmpty is tested again below.
    if (!ILIsEmpty(pidl) && !GetShellItemKind(ILFindLastID(pidl), eKind, nFlags))
        return false;
    item.m_nAttributes = GetShellAttributes(pidl);
    if (item.m_nAttributes == 0)
        return false;
    item.m_strDisplayName = GetShellDisplayName(pidl);
    const bool bVirtual = ILIsEmpty(pidl) || eKind == EShellItemKind::Computer || eKind == EShellItemKind::Network;
    if (bVirtual || eKind == EShellItemKind::Location) {
        item.m_strTypeName = bVirtual ? u"System Folder" : u"File folder";
        item.m_eFallback = EBuiltInIcon::Folder;
        if (ILIsEmpty(pidl))
            item.m_aIconNames = {"user-desktop", "folder"};
        else if (eKind == EShellItemKind::Computer)
            item.m_aIconNames = {"computer", "folder"};
        else if (eKind == EShellItemKind::Network)
            item.m_aIconNames = {"network-workgroup", "folder"};
        else
            item.m_aIconNames = {"drive-harddisk", "folder"};
        return true;
    }
    DescribeFile(item.m_strDisplayName, (item.m_nAttributes & SFGAO_FOLDER) != 0, bOpen, item);
    return true;
}

bool DescribePath(const CWString& strPath, DWORD dwFileAttributes, UINT uFlags, SFileInfoItem& item)
{
    const bool bOpen = (uFlags & SHGFI_OPENICON) != 0;
    // The path need not exist: only its text and the caller's attributes are used.
    if ((uFlags & SHGFI_USEFILEATTRIBUTES) != 0) {
        const bool bFolder = (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        item.m_strDisplayName = FileInfoLastComponent(strPath);
        item.m_nAttributes = SFGAO_FILESYSTEM | (bFolder ? SFGAO_FOLDER : 0);
        DescribeFile(item.m_strDisplayName, bFolder, bOpen, item);
        return true;
    }
    CPidl sp = IdListFromPath(strPath);
    return sp && DescribeIdList(sp.get(), bOpen, item);
}

void FileInfoCopy(const CWString& str, WCHAR* pBuffer, int nCapacity)
{
    // Cuts to leave room for the zero: the 80 units of a type name hold at most 79 of text.
    // nCapacity must be at least 1.
    const int n = std::min(str.GetLength(), nCapacity - 1);
    std::char_traits<char16_t>::copy(pBuffer, str.GetString(), static_cast<size_t>(n));
    pBuffer[n] = 0;
}

} // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo, UINT uFlags)
{
    // The exact size is demanded, so that the writes below match the caller's structure. A null
    // psfi is allowed and still gives the return value.
    if (!pszPath || (psfi && cbFileInfo != sizeof(SHFILEINFOW)))
        return 0;
    SFileInfoItem item;
    // With SHGFI_PIDL, pszPath is not text but a pointer to an item id list.
    const bool bKnown = (uFlags & SHGFI_PIDL) != 0 ? DescribeIdList(reinterpret_cast<PCIDLIST_ABSOLUTE>(pszPath),
                                                                    (uFlags & SHGFI_OPENICON) != 0, item)
                                                   : DescribePath(CWString(pszPath), dwFileAttributes, uFlags, item);
    if (!bKnown)
        return 0;
    const bool bSmall = (uFlags & SHGFI_SMALLICON) != 0;
    const bool bWantsIcon = (uFlags & (SHGFI_ICON | SHGFI_SYSICONINDEX)) != 0;
    const int nIndex = bWantsIcon ? SystemIconIndex(item.m_aIconNames, item.m_eFallback) : -1;
    if (psfi) {
        // Each call makes a new icon, which the caller must destroy. GetSystemImageList takes the
        // list mutex itself, so it must run after SystemIconIndex has let go of it.
        if (uFlags & SHGFI_ICON)
            psfi->hIcon = nIndex >= 0 ? ImageList_GetIcon(GetSystemImageList(bSmall), nIndex, ILD_NORMAL) : nullptr;
        if (bWantsIcon)
            psfi->iIcon = nIndex;
        if (uFlags & SHGFI_DISPLAYNAME)
            FileInfoCopy(item.m_strDisplayName, psfi->szDisplayName, MAX_PATH);
        if (uFlags & SHGFI_TYPENAME)
            FileInfoCopy(item.m_strTypeName, psfi->szTypeName, 80);
        // With SHGFI_ATTR_SPECIFIED the field is read as the caller's mask before it is
        // overwritten: a mask of SFGAO_FOLDER gives 0 for a plain file.
        if (uFlags & SHGFI_ATTRIBUTES)
            psfi->dwAttributes = item.m_nAttributes & ((uFlags & SHGFI_ATTR_SPECIFIED) ? psfi->dwAttributes : ~0u);
    }
    // The handle is the shared list, not a copy; a caller that destroyed it would break later
    // lookups.
    if (uFlags & SHGFI_SYSICONINDEX)
        return reinterpret_cast<DWORD_PTR>(GetSystemImageList(bSmall));
    return 1;
}

HIMAGELIST GetSystemImageList(bool bSmall)
{
    SSystemImageLists& lists = SystemImageLists();
    std::lock_guard<std::mutex> lock(lists.m_mutex);
    EnsureSystemImageListsLocked(lists);
    return bSmall ? lists.m_hSmall : lists.m_hLarge;
}
