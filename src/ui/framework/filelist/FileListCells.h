#pragma once
// CFileListCells: what a row of the library file list shows beyond its plain texts: cells the
// column providers prepare, custom cells described by a property bag in the cell text
// ("<XMLPH version=..."), the images named by cells, the status and file-type icons, the bold
// now-playing row, the tint of rows being downloaded, the play and missing overlays, the
// message of an empty list and the rich row tooltip. One belongs to each file list.
//
// Rulings:
// - A named image that fails to load is remembered with its file's size and modification
//   time and read again only after the file changed, not on every paint.
// - Strip images are cut into frames when loaded (one image-list entry per frame).
// Thread: the UI thread; GetStateOverlay also from drawing threads (it takes the lock).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

class CMediaInfoArray;
class CZNFileListCtrl;
class CListCellColumn;
struct VXListCellInfo;

// The prefix of a custom cell's text.
inline constexpr const char16_t* kCustomCellPrefix = u"<XMLPH version=";
// Per-entry properties naming images of column 0 and of the "Name" column.
inline constexpr const char16_t* kColumnZeroImageProperty = u"Service Field: Column Zero Image";
inline constexpr const char16_t* kNameColumnImageProperty = u"Service Field: Name Column Image";
// The weight of the now-playing row's font.
inline constexpr int kNowPlayingFontWeight = 600;
// Files a tooltip of an album lists at most.
inline constexpr int kAlbumTipMaxFiles = 30;
// The playlists line of a file tip is cut to this many characters.
inline constexpr int kTipPlaylistsMax = 90;

// A decoded picture: 0xAARRGGBB rows, top-down.
struct SCellPicture {
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint32_t> m_aPixels;
};
// Reads a picture file at its natural size; false when it is no picture.
using CellPictureLoader = std::function<bool(const CWString& strPath, SCellPicture& picture)>;

// A named image, cut into frames on demand.
class CCellImage {
public:
    explicit CCellImage(SCellPicture picture);
    ~CCellImage();
    CCellImage(const CCellImage&) = delete;
    CCellImage& operator=(const CCellImage&) = delete;

    int GetWidth() const { return m_picture.m_nWidth; }
    int GetHeight() const { return m_picture.m_nHeight; }
    // An image list of nFrames equal frames of the picture (1: the whole picture).
    HIMAGELIST GetFrames(int nFrames);

private:
    SCellPicture m_picture;
    std::map<int, HIMAGELIST> m_mapFrames;
};

class CFileListCells {
public:
    explicit CFileListCells(CZNFileListCtrl& list);
    ~CFileListCells();
    CFileListCells(const CFileListCells&) = delete;
    CFileListCells& operator=(const CFileListCells&) = delete;

    // ---- Images
    // Empty name: none; else the image loaded once per name (case-insensitive).
    CCellImage* GetNamedImage(const CWString& strName);
    // Tests: the picture reader (empty restores the default); the number of reads since.
    static void SetPictureLoader(CellPictureLoader fnLoader);
    static int GetPictureLoadCount();
    // A skin item's states as an image list (one entry a state), kept for the list; null when
    // the skin lacks it.
    HIMAGELIST GetSkinStrip(const char16_t* pszSection, const char16_t* pszItem);

    // The file's 16 x 16 thumbnail from the list's cache once it is ready; null before.
    HIMAGELIST GetSmallThumbnail(CMediaFile* pFile);
    // The cache was cleared: the small thumbnails go too.
    void ForgetThumbnails();

    // ---- Cells
    // After the view-list base: the provider's text and cell, custom cells, the entry images,
    // the now-playing font and the download tint.
    int FillCellInfo(VXListCellInfo& info);
    // Applies a custom cell's property bag; false when the text is none.
    bool ApplyCustomCell(VXListCellInfo& info, const CWString& strText);
    // The provider (a cell column) of a header column, or null.
    CListCellColumn* GetCellColumn(int nColumn) const;
    // A cell record of (row, column) at a client point, as a paint would fill it.
    bool FillCellAt(int nRow, int nColumn, POINT ptClient, VXListCellInfo& info);
    // Left button down at a client point: offered to the cell's provider first; nonzero when
    // it took the press.
    int OnCellButtonDown(POINT ptClient);
    // A click on a cell: a choice cell's menu, else the provider's cell click. Nonzero when
    // handled.
    int OnCellClicked(int nRow, int nColumn, POINT ptClient);
    // Tests and the choice menu: a chosen choice becomes the cell's "DropdownIndex".
    void SetChoiceMenu(std::function<int(const CWStringArray& aChoices, POINT ptScreen)> fnMenu)
    {
        m_fnChoiceMenu = std::move(fnMenu);
    }

    // ---- Icons and overlays
    int GetStatusIcon(int nRow);
    int GetFileIcon(int nRow);
    bool IsNowPlayingRow(int nRow);
    // The play or missing overlay of the row (under the lock); null for none.
    CCellImage* GetStateOverlay(int nRow, CMediaFile* pFile);

    // ---- Empty list and tooltips
    // The busy text, else "no search results" for a searched view, else empty.
    CWString GetEmptyText();
    void PaintEmptyList(HDC hDC, const VXRect& rc);
    // The row tooltip; 0 when the row has none.
    int GetTooltipText(CWString& strText, int nRow, int nColumn);

private:
    CMediaFile* GetRowFile(int nRow) const;
    const SMediaInfoEntry* GetRowEntry(int nRow) const;
    void ApplyEntryImage(VXListCellInfo& info, const CWString& strName, int nAlign);
    // A kit menu of the choices (command 1000 each); the chosen position or -1.
    int ShowChoiceMenu(const CWStringArray& aChoices, POINT ptScreen);

    struct SFailedImage {
        int64_t m_nSize = -1;
        int64_t m_nModified = -1;
    };

    CZNFileListCtrl& m_list;
    std::mutex m_lock;
    std::map<CWString, std::unique_ptr<CCellImage>, std::less<>> m_mapImages;
    std::map<CWString, SFailedImage, std::less<>> m_mapFailed;
    std::map<CWString, HIMAGELIST, std::less<>> m_mapSkinStrips;
    std::map<int, std::unique_ptr<CCellImage>> m_mapThumbnails;
    std::unique_ptr<CCellImage> m_spPlayOverlay;
    std::unique_ptr<CCellImage> m_spMissingOverlay;
    bool m_bOverlaysLoaded = false;
    std::function<int(const CWStringArray& aChoices, POINT ptScreen)> m_fnChoiceMenu;
};

// ---- Texts of the row tooltips
// The tip of one file.
CWString BuildFileTooltip(CMediaFile* pFile, const CWStringArray& aPlaylists, const CWString& strExtra,
                          const CWString& strStackText);
// The tip of a picture file.
CWString BuildPictureTooltip(CMediaFile* pFile, const CWString& strStackText);
// The tip of an album (a categorised row) over its files.
CWString BuildAlbumTooltip(CMediaFile* pAlbum, const CMediaInfoArray& files);
// The background of a row being downloaded: each channel text + (back - text) x 76 / 128.
COLORREF BlendDownloadTint(COLORREF crText, COLORREF crBack);
