/*
 * Supplies what the file list's cells show and do: texts, pictures, icons, tooltips, drop-down
 * choices and the tint for downloads. A paint enters through CZNFileListCtrl::FillCellInfo, which
 * runs the base class and then CFileListCells::FillCellInfo; there the column's text, a property
 * bag in that text and the cell column add to the same VXListCellInfo in turn. A click fills that
 * structure again through FillCellAt before it acts. Rows are screen rows and go through
 * GetRowFileIndex before they index the shown files. The picture caches own the image lists they
 * hand out.
 */
#include "ui/framework/filelist/FileListCells.h"

#include <algorithm>
#include <filesystem>

#include "core/TextFormat.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ThumbnailCache.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DcObject.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/Text.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "playback/zones/PlayerZone.h"
#include "system/folders/Folders.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Image.h"
#include "system/tools/Skinning.h"
#include "system/tools/SmallIcons.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListServices.h"
#include "ui/framework/filelist/FileListThumbnails.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/ListCell.h"
#include "ui/framework/MenuResult.h"

namespace {

constexpr int kCellsEmptyInset = 12;
constexpr int kCellsTintNumerator = 76;
constexpr int kCellsTintDenominator = 128;
constexpr int kCellsTextFlagsCustom = 0x100;
constexpr int kCellsProviderTextFlags = 257;
constexpr int kChoiceMenuCommand = 1000;
constexpr int kSmallThumbnailSize = 16;
constexpr size_t kSmallThumbnailsKept = 2048;
constexpr int64_t kPictureTipItemWidth = 400;

CellPictureLoader& CellsPictureLoader()
{
    static CellPictureLoader s_fnLoader;
    return s_fnLoader;
}

int& CellsPictureLoads()
{
    static int s_nLoads = 0;
    return s_nLoads;
}

SCellPicture CellsPictureOf(const CVXImage& image)
{
    SCellPicture picture;
    picture.m_nWidth = image.GetWidth();
    picture.m_nHeight = image.GetHeight();
    // Both sides are widened before the multiplication, so a large picture does not overflow int.
    // The rows lie without gaps, which makes the stride equal to the width.
    picture.m_aPixels.resize(static_cast<size_t>(picture.m_nWidth) * static_cast<size_t>(picture.m_nHeight));
    if (!picture.m_aPixels.empty())
        image.ReadPixels(picture.m_aPixels.data(), picture.m_nWidth, false);
    return picture;
}

bool CellsDefaultLoad(const CWString& strPath, SCellPicture& picture)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !spImage->LoadFile(strPath.View()) || !spImage->IsValid())
        return false;
    picture = CellsPictureOf(*spImage);
    return true;
}

// A program data file ("image:PlayOverlay") is found among the data folders.
CWString CellsResolve(const CWString& strName)
{
    if (!strName.StartsWith(u"image:", ECase::Insensitive))
        return strName;
    const CWString strPath = FindDataFile(strName);
    // An unresolved name goes on as it is, prefix included, so an installed loader still sees
    // which picture was asked for.
    return strPath.IsEmpty() ? strName : strPath;
}

bool CellsLoadPicture(const CWString& strName, SCellPicture& picture)
{
    const CWString strPath = CellsResolve(strName);
    // Counts attempts, failed ones included; a picture found in a cache does not come through
    // here.
    ++CellsPictureLoads();
    return CellsPictureLoader() ? CellsPictureLoader()(strPath, picture) : CellsDefaultLoad(strPath, picture);
}

// Size and modification time of a file; (-1, -1) when it is not there.
std::pair<int64_t, int64_t> CellsFileStamp(const CWString& strPath)
{
    // The error_code overloads keep a missing or unreadable file from throwing in the middle of a
    // paint.
    std::error_code error;
    const std::filesystem::path path(strPath.ToUtf8());
    const auto nSize = std::filesystem::file_size(path, error);
    if (error)
        return {-1, -1};
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return {static_cast<int64_t>(nSize), -1};
    return {static_cast<int64_t>(nSize), static_cast<int64_t>(time.time_since_epoch().count())};
}

// Copies a block of pixels into a new 32-bit bitmap that the caller must delete, or gives null on
// failure. nStride counts pixels, not bytes, and may exceed nWidth, which lets GetFrames cut one
// frame out of a wider strip.
HBITMAP CellsMakeBitmap(const uint32_t* pPixels, int nWidth, int nHeight, int nStride)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = nWidth;
    // A negative height makes the bitmap top-down, so its first row is the first row of pPixels. A
    // positive one would turn the picture upside down.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!hBitmap || !pBits)
        return hBitmap;
    // Rows of 32-bit pixels need no padding, so the target's rows follow each other at nWidth
    // pixels.
    auto* pOut = static_cast<uint32_t*>(pBits);
    for (int y = 0; y < nHeight; ++y)
        std::copy_n(pPixels + static_cast<size_t>(y) * static_cast<size_t>(nStride), nWidth,
                    pOut + static_cast<size_t>(y) * static_cast<size_t>(nWidth));
    return hBitmap;
}

CWString CellsField(CMediaFile* pFile, const char16_t* pszField)
{
    return pFile ? pFile->GetString(pszField, kValueDisplay) : CWString();
}

constexpr const char16_t* kPictureTipTitle =
    u"Clean([Name] - [Date] - [Rating, 513] (FixCase([File Type], 3) - [Width]x[Height] - [File Size]/))";
constexpr const char16_t* kPictureTipCamera =
    u"Clean([Camera] - [Focal Length] - [ISO, 513] - [Aperture, 513] - [Shutter Speed, 513])";

// A field's value as tooltip markup shows it: as it stands.
CWString CellsTipField(CMediaFile* pFile, const char16_t* pszField)
{
    return EscapeMarkupText(CellsField(pFile, pszField));
}

} // namespace

// ---- CCellImage

CCellImage::CCellImage(SCellPicture picture) : m_picture(std::move(picture))
{
}

CCellImage::~CCellImage()
{
    // The lists given out by GetFrames belong to this object, so a caller must not use one after
    // the cache has dropped its entry.
    for (const auto& [nFrames, hList] : m_mapFrames)
        ImageList_Destroy(hList);
}

// Cuts the picture into nFrames equal frames side by side and keeps the list under that count, as
// one picture may be asked for with different counts. A count below 1 is taken as 1.
HIMAGELIST CCellImage::GetFrames(int nFrames)
{
    nFrames = std::max(nFrames, 1);
    if (auto it = m_mapFrames.find(nFrames); it != m_mapFrames.end())
        return it->second;
    // Whole pixels: a strip 64 wide with 4 frames gives 16 each, and one 65 wide gives 16 as well
    // and leaves its last column out.
    const int nFrameWidth = std::max(m_picture.m_nWidth / nFrames, 1);
    HIMAGELIST hList = ImageList_Create(nFrameWidth, std::max(m_picture.m_nHeight, 1), ILC_COLOR32, nFrames, 0);
    if (!hList)
        return nullptr;
    for (int i = 0; i < nFrames && !m_picture.m_aPixels.empty(); ++i) {
        // With more frames than columns the offset stops at the last column: 4 frames of a picture
        // 2 wide start at 0, 1, 1 and 1, so no read passes the row's end.
        const size_t nOffset = static_cast<size_t>(std::min(i * nFrameWidth, std::max(m_picture.m_nWidth - 1, 0)));
        HBITMAP hFrame = CellsMakeBitmap(m_picture.m_aPixels.data() + nOffset,
                                         std::min(nFrameWidth, m_picture.m_nWidth), m_picture.m_nHeight,
                                         m_picture.m_nWidth);
        if (hFrame) {
            ImageList_Add(hList, hFrame, nullptr);
            // ImageList_Add copies the pixels, so the bitmap is no longer needed.
            DeleteObject(hFrame);
        }
    }
    m_mapFrames.emplace(nFrames, hList);
    return hList;
}

// ---- CFileListCells: images

CFileListCells::CFileListCells(CZNFileListCtrl& list) : m_list(list)
{
}

CFileListCells::~CFileListCells()
{
    for (const auto& [strName, hList] : m_mapSkinStrips)
        ImageList_Destroy(hList);
}

void CFileListCells::SetPictureLoader(CellPictureLoader fnLoader)
{
    CellsPictureLoader() = std::move(fnLoader);
    CellsPictureLoads() = 0;
}

int CFileListCells::GetPictureLoadCount()
{
    return CellsPictureLoads();
}

CCellImage* CFileListCells::GetNamedImage(const CWString& strName)
{
    if (strName.IsEmpty())
        return nullptr;
    // Lower case makes names that differ in case share one entry, in the failed map as well.
    CWString strKey = strName;
    strKey.MakeLower();
    // A picture once read is kept without another look at its file; the stamps below serve just
    // the names that failed.
    if (auto it = m_mapImages.find(strKey); it != m_mapImages.end())
        return it->second.get();
    // A failed name is read again only once its file changed.
    const auto stamp = CellsFileStamp(CellsResolve(strName));
    // A missing file has the stamp (-1, -1) each time, so it is not loaded again until it turns
    // up.
    if (auto it = m_mapFailed.find(strKey); it != m_mapFailed.end())
        if (it->second.m_nSize == stamp.first && it->second.m_nModified == stamp.second)
            return nullptr;
    SCellPicture picture;
    if (!CellsLoadPicture(strName, picture) || picture.m_nWidth <= 0 || picture.m_nHeight <= 0) {
        // The stamp was taken before the load, so a file that changes while it is being read
        // differs from it next time and gets another try.
        m_mapFailed[strKey] = SFailedImage{stamp.first, stamp.second};
        return nullptr;
    }
    m_mapFailed.erase(strKey);
    auto& spImage = m_mapImages[strKey];
    spImage = std::make_unique<CCellImage>(std::move(picture));
    return spImage.get();
}

// Draws each state of a skin item into one image list, in which the state number is the image
// index. The list is kept under section and item name and lives until the destructor. A missing
// skin or item gives null and is not remembered, so a later call asks again.
HIMAGELIST CFileListCells::GetSkinStrip(const char16_t* pszSection, const char16_t* pszItem)
{
    const CWString strKey = CWString(pszSection) + u"::" + pszItem;
    if (auto it = m_mapSkinStrips.find(strKey); it != m_mapSkinStrips.end())
        return it->second;
    const CVXSkinning* pSkinning = GetSkinning();
    const CVXSkinItem* pItem = pSkinning ? pSkinning->GetItem(pszSection, pszItem) : nullptr;
    if (!pItem)
        return nullptr;
    const SIZE size = pItem->GetSize();
    const int nStates = std::max(pItem->GetStateCount(), 1);
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    HIMAGELIST hList = ImageList_Create(size.cx, size.cy, ILC_COLOR32, nStates, 0);
    if (!hList)
        return nullptr;
    const std::vector<uint32_t> aBlank(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy), 0);
    HDC hDC = CreateCompatibleDC(nullptr);
    for (int i = 0; i < nStates; ++i) {
        // Each state starts on a bitmap of zeros, so what the item leaves unpainted keeps alpha 0
        // and shows nothing of the state before.
        HBITMAP hState = CellsMakeBitmap(aBlank.data(), size.cx, size.cy, size.cx);
        if (!hState)
            continue;
        const HGDIOBJ hOld = SelectObject(hDC, hState);
        const RECT rc{0, 0, size.cx, size.cy};
        pItem->Draw(hDC, rc, i, 255);
        // The bitmap has to leave the device context before ImageList_Add reads it, as a bitmap
        // should not be selected anywhere at that point.
        SelectObject(hDC, hOld);
        ImageList_Add(hList, hState, nullptr);
        DeleteObject(hState);
    }
    DeleteDC(hDC);
    m_mapSkinStrips.emplace(strKey, hList);
    return hList;
}

// Gives the file's thumbnail as a one-image list, from this object's own copies if possible. When
// the thumbnail cache has no valid image, null is returned and nothing is stored, so the next
// paint asks again.
HIMAGELIST CFileListCells::GetSmallThumbnail(CMediaFile* pFile)
{
    if (!pFile)
        return nullptr;
    if (auto it = m_mapThumbnails.find(pFile->GetKey()); it != m_mapThumbnails.end())
        return it->second->GetFrames(1);
    CThumbnailCache* pCache = m_list.Thumbnails().GetThumbnailCache();
    const CVXImage* pImage = pCache ? pCache->GetThumbnailImage(pFile->GetKey(), true, pFile->GetKey(), nullptr, true,
                                                                nullptr, kSmallThumbnailSize, kSmallThumbnailSize)
                                    : nullptr;
    if (!pImage || !pImage->IsValid())
        return nullptr;
    // At 2048 entries the whole map is emptied instead of dropping single ones. That destroys the
    // lists handed out before, so a caller may use a returned list for the current paint but not
    // keep it.
    if (m_mapThumbnails.size() >= kSmallThumbnailsKept)
        m_mapThumbnails.clear();
    auto& spImage = m_mapThumbnails[pFile->GetKey()];
    // CellsPictureOf copies the pixels, so the entry does not depend on how long the thumbnail
    // cache keeps its image.
    spImage = std::make_unique<CCellImage>(CellsPictureOf(*pImage));
    return spImage->GetFrames(1);
}

void CFileListCells::ForgetThumbnails()
{
    m_mapThumbnails.clear();
}

// ---- Cells

// A grouped list's rows include the group headers: a row's file is the one its item names.
CMediaFile* CFileListCells::GetRowFile(int nRow) const
{
    const CMediaInfoArray& files = m_list.GetShownFiles();
    // A negative row, a row without a file or an index past the shown files ends as null, so
    // callers need to check just the pointer.
    const int nFile = nRow >= 0 ? m_list.GetRowFileIndex(nRow) : -1;
    return nFile >= 0 && nFile < files.GetCount() ? files.GetFileAt(nFile) : nullptr;
}

const SMediaInfoEntry* CFileListCells::GetRowEntry(int nRow) const
{
    const CMediaInfoArray& files = m_list.GetShownFiles();
    const int nFile = nRow >= 0 ? m_list.GetRowFileIndex(nRow) : -1;
    return nFile >= 0 && nFile < files.GetCount() ? files.GetEntryAt(nFile) : nullptr;
}

CListCellColumn* CFileListCells::GetCellColumn(int nColumn) const
{
    CListCellColumn* pColumn = AsCellColumn(m_list.GetColumnAt(nColumn));
    // A column learns its list here at first use, and one that already has an owner keeps it.
    if (pColumn && !pColumn->GetOwnerList())
        pColumn->SetOwnerList(&m_list);
    return pColumn;
}

bool CFileListCells::ApplyCustomCell(VXListCellInfo& info, const CWString& strText)
{
    // The text itself is the property bag, known by its first 15 characters without regard to
    // case. For other text info stays untouched, and the caller shows the text as it is.
    if (strText.GetLength() < 15 || strText.Left(15).CompareNoCase(kCustomCellPrefix) != 0)
        return false;
    const CXmlPropertyHolder bag(strText);
    info.strTextOverride = bag.Get(u"Text");
    info.bUseTextOverride = 1;
    info.nTextFlags = static_cast<uint32_t>(bag.GetValue(u"Text Alignment", 4)) | kCellsTextFlagsCustom;
    if (bag.GetValue(u"Text Link", 0) != 0)
        ApplyHoverLink(info);
    if (CCellImage* pImage = GetNamedImage(bag.Get(u"ImageFilename"))) {
        const int nCount = std::max(bag.GetValue(u"ImageCount", 1), 1);
        const int nIndex = bag.GetValue(u"ImageIndex", 0);
        // The indexes for hovering and pressing fall back to the normal one. A bag that gives just
        // ImageIndex therefore has three equal values and is not marked interactive below.
        const int nInside = bag.GetValue(u"ImageIndexMouseInside", nIndex);
        const int nDown = bag.GetValue(u"ImageIndexMouseDown", nIndex);
        info.hImageList = pImage->GetFrames(nCount);
        info.nImageStrips = 1;
        // The same division as in GetFrames, so the width given here matches the frames in the
        // list.
        info.nImageWidth = std::max(pImage->GetWidth() / nCount, 1);
        info.nImageHeight = pImage->GetHeight();
        info.nImageAlign = bag.GetValue(u"ImageAlignment", 0);
        info.nImageOpacity = 255;
        info.bInteractive = nIndex != nInside || nIndex != nDown ? 1 : 0;
        int nFrame = nIndex;
        // IsPointOnImage works from info, so the picture's size, count and alignment are filled in
        // before the call. With index 1, inside 2 and down 3, hovering the picture gives frame 2
        // and holding the left button there gives 3.
        info.nImage = 0;
        if (IsPointOnImage(info, 0))
            nFrame = (GetKeyState(VK_LBUTTON) & 0x8000) != 0 ? nDown : nInside;
        // An index outside the strip is held to its ends: index 5 of 4 frames draws frame 3.
        info.nImage = std::clamp(nFrame, 0, nCount - 1);
    }
    info.nProgress = bag.GetValue(u"ProgressPercentage", -1);
    // The presence of the property makes the cell a drop-down, not its value, so index 0 counts
    // too. OnCellClicked relies on bComboLook and strChoices to open its menu.
    if (bag.HasProperty(u"DropdownIndex")) {
        info.strChoices = bag.Get(u"Dropdown");
        info.nChoice = bag.GetValue(u"DropdownIndex", 0);
        info.bComboLook = 1;
    }
    return true;
}

void CFileListCells::ApplyEntryImage(VXListCellInfo& info, const CWString& strName, int nAlign)
{
    CCellImage* pImage = GetNamedImage(strName);
    // Without a picture info keeps the image it already had; with one, that image is replaced.
    if (!pImage)
        return;
    info.hImageList = pImage->GetFrames(1);
    info.nImage = 0;
    info.nImageStrips = 1;
    info.nImageWidth = pImage->GetWidth();
    info.nImageHeight = pImage->GetHeight();
    info.nImageAlign = nAlign;
    info.nImageOpacity = 255;
}

// Fills one cell in layers, and later ones may overwrite earlier ones: column text, cell column,
// pictures named by the entry, now-playing font and download tint. Keep that order when adding a
// step.
int CFileListCells::FillCellInfo(VXListCellInfo& info)
{
    const int nRow = info.nItem;
    CMediaFile* pFile = GetRowFile(nRow);
    // Without a column there is no cell to fill, and just the now-playing font matters.
    if (info.nColumn < 0) {
        if (m_list.IsNowPlayingRow(nRow)) {
            LOGFONTW* pFont = GetCellFont(info, 1);
            pFont->lfWeight = kNowPlayingFontWeight;
            info.bFontSet = 1;
        }
        return 1;
    }
    const int nMode = m_list.GetListMode();
    // The thumbnail and album modes take no column texts or entry pictures from here, but the font
    // and the tint below still apply to them.
    if (nMode != kFileListModeThumbnails && nMode != kFileListModeAlbums) {
        CFileColumn* pColumn = m_list.GetColumnAt(info.nColumn);
        if (pColumn && pFile) {
            CWString strText;
            pColumn->GetSortText(strText, pFile, GetRowEntry(nRow), kCellsProviderTextFlags);
            if (!ApplyCustomCell(info, strText)) {
                info.strTextOverride = strText;
                info.bUseTextOverride = 1;
            }
        }
        // Runs once the text is in place, so the cell column can build on it or replace it.
        if (CListCellColumn* pCell = GetCellColumn(info.nColumn))
            pCell->PrepareCell(info, pFile);
        const CMediaInfoArray& files = m_list.GetShownFiles();
        const int nFile = nRow >= 0 ? m_list.GetRowFileIndex(nRow) : -1;
        if (info.nColumn == 0 && nFile >= 0 && nFile < files.GetCount())
            ApplyEntryImage(info, files.GetFilePropertyAt(nFile, kColumnZeroImageProperty), 0);
        // The column is found by its name, wherever it stands. If it is also column 0 and both
        // properties name a picture, this one wins because it comes second.
        if (pColumn && pColumn->GetNameText().CompareNoCase(u"Name") == 0 && nFile >= 0 && nFile < files.GetCount())
            ApplyEntryImage(info, files.GetFilePropertyAt(nFile, kNameColumnImageProperty), 2);
    }
    if (m_list.IsNowPlayingRow(nRow)) {
        LOGFONTW* pFont = GetCellFont(info, 1);
        pFont->lfWeight = kNowPlayingFontWeight;
        info.bFontSet = 1;
    }
    const int nKey = pFile ? pFile->GetKey() : -1;
    if (GetFileListCellServices().IsDownloading(nKey)) {
        VXViewItem* pItem = m_list.GetItemByIndex(nRow);
        const bool bSelected = pItem && pItem->IsSelected();
        // A selected row mixes its selection colours, so it still stands out from the tinted rows
        // around it.
        const VXListColours& colours = m_list.Colours();
        info.crBackground = BlendDownloadTint(bSelected ? colours.selectedText : colours.text,
                                              bSelected ? colours.selection : colours.back);
    }
    return 1;
}

// Builds the cell's info outside a paint, for the mouse position given, so that a click is judged
// by the same texts and pictures a paint would use. False when the row has no item or the cell no
// area, and info is then not filled.
bool CFileListCells::FillCellAt(int nRow, int nColumn, POINT ptClient, VXListCellInfo& info)
{
    VXViewItem* pItem = m_list.GetItemByIndex(nRow);
    VXRect rcCell;
    if (!pItem || !m_list.GetCellRect(pItem, nColumn, rcCell) || rcCell.IsRectEmpty())
        return false;
    InitCellInfo(info, &m_list, nRow, nColumn);
    info.rcCell = rcCell;
    info.ptClient = ptClient;
    POINT ptScreen = ptClient;
    ::ClientToScreen(m_list.GetHwnd(), &ptScreen);
    info.ptScreen = ptScreen;
    info.bMouseOverCell = VXRect::PtInRect(&rcCell, ptClient.x, ptClient.y) ? 1 : 0;
    // Cells lay their images out only with a device context: without one a click would never
    // land on a button's picture.
    const HDC hDC = ::GetDC(m_list.GetHwnd());
    info.hDC = hDC;
    // Goes through the list's own method and not this class's, so the base class's part and the
    // check for a running sort take place as in a paint.
    m_list.FillCellInfo(info);
    // The device context is released below, and info outlives it in the caller.
    info.hDC = nullptr;
    if (hDC)
        ::ReleaseDC(m_list.GetHwnd(), hDC);
    return true;
}

// A result other than 0 means that the cell took the press, and OnLButtonDown then keeps it from
// the base class.
int CFileListCells::OnCellButtonDown(POINT ptClient)
{
    int nColumn = -1;
    VXViewItem* pItem = m_list.HitTestCell(ptClient.x, ptClient.y, &nColumn);
    if (!pItem || nColumn < 0)
        return 0;
    CListCellColumn* pCell = GetCellColumn(nColumn);
    VXListCellInfo info;
    if (!pCell || !FillCellAt(m_list.GetItemIndex(pItem), nColumn, ptClient, info))
        return 0;
    return pCell->OnCellButtonDown(info);
}

int CFileListCells::OnCellClicked(int nRow, int nColumn, POINT ptClient)
{
    VXListCellInfo info;
    if (nColumn < 0 || !FillCellAt(nRow, nColumn, ptClient, info))
        return 0;
    if (info.bComboLook && info.strChoices.IsNotEmpty()) {
        CWStringArray aChoices;
        // Empty choices are kept because the position is what gets stored: in A||C the third
        // choice must stay index 2.
        aChoices.Split(info.strChoices, u"|", true, ESplitEmpty::Keep);
        POINT ptScreen = ptClient;
        ::ClientToScreen(m_list.GetHwnd(), &ptScreen);
        const int nChosen = m_fnChoiceMenu ? m_fnChoiceMenu(aChoices, ptScreen) : ShowChoiceMenu(aChoices, ptScreen);
        // A dismissed menu still uses up the click: nothing is written, and the column's own click
        // handling does not run.
        if (nChosen < 0)
            return 1;
        CFileColumn* pColumn = m_list.GetColumnAt(nColumn);
        CMediaFile* pFile = GetRowFile(nRow);
        if (pColumn && pFile) {
            CWString strText;
            // The text is read again in raw mode, and of that bag just DropdownIndex changes, so
            // its other properties go back as they were read.
            pColumn->GetSortText(strText, pFile, GetRowEntry(nRow), kColumnModeRaw);
            CXmlPropertyHolder bag(strText);
            bag.SetString(u"DropdownIndex", CWString::FormatNew(u"%d", nChosen));
            pColumn->SetValue(false, bag.ToXml(), pFile,
                              m_list.GetShownFiles().GetEntryAt(m_list.GetRowFileIndex(nRow)));
        }
        return 1;
    }
    CListCellColumn* pCell = GetCellColumn(nColumn);
    return pCell ? pCell->OnCellClick(info) : 0;
}

// Shows the choices as a menu at a screen point and gives the index of the chosen one, or -1 when
// nothing was chosen, the menu could not be set up or Track reports it destroyed.
int CFileListCells::ShowChoiceMenu(const CWStringArray& aChoices, POINT ptScreen)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&m_list), nullptr);
    if (!pRoot)
        return -1;
    // All items carry the same command id. The chosen one is told by its position in the menu,
    // which is why the order of aChoices must be kept.
    for (int i = 0; i < aChoices.GetCount(); ++i)
        pRoot->AddItem(kChoiceMenuCommand, aChoices[i]);
    VXMenuResult result;
    bool bDestroyed = false;
    menu.Track(result, VXRect(ptScreen.x, ptScreen.y, ptScreen.x, ptScreen.y), &bDestroyed);
    return !bDestroyed && result.m_nId == kChoiceMenuCommand ? result.GetLastPathIndex() : -1;
}

// ---- Icons and overlays

int CFileListCells::GetStatusIcon(int nRow)
{
    // The first match wins: no file, now playing, playback error, missing file. The value -1 means
    // no status, and GetFileIcon then picks an icon by media type.
    CMediaFile* pFile = GetRowFile(nRow);
    if (!pFile)
        return GetSmallIconHelper().GetIconIndex(u"ListMissing");
    const CListOptions& options = m_list.GetListOptions();
    const bool bNotInLibrary = (pFile->GetSavedFlags() & kSavedInLibrary) == 0 && options.m_bMarkFilesNotInLibrary;
    if (m_list.IsNowPlayingRow(nRow))
        return GetSmallIconHelper().GetIconIndex(bNotInLibrary ? u"ListPlayNotInDB" : u"ListPlay");
    // The qualified name calls the base version directly and passes by any override in CMediaFile.
    if (pFile->CPropertyObject::GetInt(u"Playback Error (!$#@)", 0) != 0) {
        const int nWarning = GetSmallIconHelper().GetIconIndex(u"ListWarning");
        // Without a warning icon the check goes on, and the file may still be shown as missing.
        if (nWarning >= 0)
            return nWarning;
    }
    if (options.m_bShowMissingFiles && pFile->IsMissing(false, true))
        return GetSmallIconHelper().GetIconIndex(u"ListMissing");
    return -1;
}

int CFileListCells::GetFileIcon(int nRow)
{
    const int nStatus = GetStatusIcon(nRow);
    if (nStatus >= 0)
        return nStatus;
    CMediaFile* pFile = GetRowFile(nRow);
    const bool bNotInLibrary = pFile && (pFile->GetSavedFlags() & kSavedInLibrary) == 0 &&
                               m_list.GetListOptions().m_bMarkFilesNotInLibrary;
    // The icons for the media types follow this one at steps of three: with a base of 40, audio is
    // 40, image 43, video and TV 46 and anything else 49. The small icons must keep that order in
    // both the normal and the not-in-library set.
    const int nBase = GetSmallIconHelper().GetIconIndex(bNotInLibrary ? u"ListAudioNotInDB" : u"ListAudio");
    if (nBase < 0)
        return -1;
    const CWString strType = pFile ? pFile->GetString(u"Media Type") : CWString();
    if (strType == u"Audio")
        return nBase;
    if (strType == u"Image")
        return nBase + 3;
    if (strType == u"Video" || strType == u"TV")
        return nBase + 6;
    return nBase + 9;
}

// Gives the picture laid over a row for its state, or null for none. Now playing comes before
// missing. The object keeps ownership of the picture.
CCellImage* CFileListCells::GetStateOverlay(int nRow, CMediaFile* pFile)
{
    const bool bPlaying = m_list.IsNowPlayingRow(nRow);
    std::lock_guard lock(m_lock);
    if (!m_bOverlaysLoaded) {
        // Set before the loads, so a picture that fails is not tried again for each row; its
        // overlay then stays null.
        m_bOverlaysLoaded = true;
        const auto fnLoad = [](const char16_t* pszName) -> std::unique_ptr<CCellImage> {
            SCellPicture picture;
            if (!CellsLoadPicture(pszName, picture))
                return nullptr;
            // Magenta is the transparent colour of these pictures.
            for (uint32_t& nPixel : picture.m_aPixels)
                if ((nPixel & 0xFFFFFF) == 0xFF00FF)
                    nPixel = 0;
            return std::make_unique<CCellImage>(std::move(picture));
        };
        m_spPlayOverlay = fnLoad(u"image:PlayOverlay");
        m_spMissingOverlay = fnLoad(u"image:MissingOverlay");
    }
    if (bPlaying)
        return m_spPlayOverlay.get();
    if (m_list.GetListOptions().m_bShowMissingFiles && pFile && pFile->IsMissing(false, true))
        return m_spMissingOverlay.get();
    return nullptr;
}

// ---- Empty list and tooltips

CWString CFileListCells::GetEmptyText()
{
    if (m_list.GetShownFiles().GetCount() > 0)
        return {};
    // The busy text comes first, then a running loader, and the search last, so a search that is
    // still loading does not claim to have no results.
    CWString strText = m_list.GetBusyText();
    if (strText.IsEmpty() && m_list.GetLoader())
        strText = Translate(u"working...");
    if (strText.IsEmpty() && m_list.GetViewInfo() && m_list.GetViewInfo()->GetSearch().IsNotEmpty())
        strText = Translate(u"no search results");
    return strText;
}

void CFileListCells::PaintEmptyList(HDC hDC, const VXRect& rc)
{
    const CWString strText = GetEmptyText();
    if (strText.IsEmpty() || !hDC)
        return;
    int nPos = 0;
    // The text can name a picture: a first token Image, then the picture's name. nPos moves on
    // with each read, so the order of the two calls matters. The method ends here even if the
    // picture cannot be loaded, and the tokens are not drawn as text.
    if (strText.ReadCountedToken(nPos) == u"Image") {
        if (CCellImage* pImage = GetNamedImage(strText.ReadCountedToken(nPos)))
            ImageList_Draw(pImage->GetFrames(1), 0, hDC, rc.left, rc.top, ILD_TRANSPARENT);
        return;
    }
    LOGFONTW font{};
    if (!m_list.GetFont() || !GetObjectW(m_list.GetFont(), sizeof(font), &font))
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    // One and a half times the list's font. The sign stays, so a character height of -12 becomes
    // -18 and is still a character height.
    font.lfHeight = font.lfHeight * 150 / 100;
    CGdiObjectHolder bigFont;
    const HGDIOBJ hOld = bigFont.CreateFontIndirect(font) ? SelectObject(hDC, bigFont.GetFont()) : nullptr;
    SetTextColor(hDC, m_list.Colours().text);
    SetBkMode(hDC, TRANSPARENT);
    RECT rcText{rc.left + kCellsEmptyInset, rc.top + kCellsEmptyInset, rc.right - kCellsEmptyInset,
                rc.bottom - kCellsEmptyInset};
    DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcText, DT_WORDBREAK);
    // The old font goes back before bigFont ends its scope, as a font still selected into a device
    // context should not be deleted.
    if (hOld)
        SelectObject(hDC, hOld);
}

// Finds the tip for a row by asking one source after the other: the cell column, the edition, then
// the tips built here for pictures, albums and files. The result is 1 with a text to show, else 0.
int CFileListCells::GetTooltipText(CWString& strText, int nRow, int nColumn)
{
    strText.Empty();
    CMediaFile* pFile = GetRowFile(nRow);
    CFileColumn* pColumn = m_list.GetColumnAt(std::max(nColumn, 0));
    if (!pFile || !pColumn || !m_list.GetItemToolTips())
        return 0;
    const bool bAlbums = m_list.GetListMode() == kFileListModeAlbums;
    // A categorised list gets tips in album mode alone, so the IsCategorised branch further down
    // is reached just for albums.
    if (m_list.IsCategorised() && !bAlbums)
        return 0;
    // A cell that answers true with an empty text suppresses the tip altogether, as the sources
    // below are then not asked. The edition's answer works the same way.
    if (CListCellColumn* pCell = GetCellColumn(std::max(nColumn, 0)))
        if (pCell->GetCellTooltip(strText, pFile))
            return strText.IsEmpty() ? 0 : 1;
    // A tip of the provider or of the edition replaces the row's own.
    IFileListCellServices& services = GetFileListCellServices();
    if (services.GetEditionTooltip(pFile, strText))
        return strText.IsEmpty() ? 0 : 1;
    VXViewItem* pItem = m_list.GetItemByIndex(nRow);
    // Details mode counts as width 0, so pictures there get the picture tip. In other modes the
    // item's width decides: one 200 wide gets it, while one 420 wide shows the picture large
    // enough and gets the ordinary file tip.
    const int64_t nItemWidth = m_list.GetListMode() == kFileListModeDetails || !pItem ? 0 : pItem->m_rect.Width();
    if (pFile->GetString(u"Media Type") == u"Image" && nItemWidth < kPictureTipItemWidth) {
        strText = BuildPictureTooltip(pFile, m_list.GetFileStackText(nRow));
        return strText.IsEmpty() ? 0 : 1;
    }
    if (m_list.IsCategorised()) {
        CMediaInfoArray files(pFile->GetDatabase());
        pFile->GetFiles(files);
        strText = BuildAlbumTooltip(pFile, files);
    } else {
        strText = BuildFileTooltip(pFile, services.GetPlaylistNames(pFile), services.GetEditionTooltipExtra(pFile),
                                   m_list.GetFileStackText(nRow));
    }
    return strText.IsEmpty() ? 0 : 1;
}

// ---- Texts

CWString BuildFileTooltip(CMediaFile* pFile, const CWStringArray& aPlaylists, const CWString& strExtra,
                          const CWString& strStackText)
{
    if (!pFile)
        return {};
    // The tip is markup. Field values come escaped from CellsTipField, and the placeholders for
    // unknown names are written in escaped form already.
    CWString strTip = u"<b>";
    const CWString strTrack = CellsTipField(pFile, u"Track #");
    if (strTrack.IsNotEmpty())
        strTip += strTrack + u". ";
    const CWString strName = CellsTipField(pFile, u"Name");
    strTip += strName.IsEmpty() ? CWString(u"&lt;unknown name&gt;") : strName;
    // Read for comparison and not for display, so it is left unescaped.
    const CWString strType = pFile->GetString(u"Media Type");
    const CWString strDuration = CellsTipField(pFile, u"Duration");
    const CWString strWidth = CellsTipField(pFile, u"Width");
    const CWString strHeight = CellsTipField(pFile, u"Height");
    if (strType == u"Audio" && strDuration.IsNotEmpty())
        strTip += u" (" + strDuration + u")";
    else if (strType == u"Image" && strWidth.IsNotEmpty() && strHeight.IsNotEmpty())
        strTip += u" (" + strWidth + u"x" + strHeight + u")";
    strTip += u"</b>\r\n";
    const CWString strArtist = CellsTipField(pFile, u"Artist");
    if (strArtist.IsNotEmpty())
        strTip += strArtist + u" - ";
    const CWString strAlbum = CellsTipField(pFile, u"Album");
    strTip += strAlbum.IsEmpty() ? CWString(u"&lt;unknown album&gt;") : strAlbum;
    const CWString strDate = CellsTipField(pFile, u"Date");
    if (strDate.IsNotEmpty())
        strTip += u" (" + strDate + u")";
    strTip += u"\r\n";
    strTip += CellsTipField(pFile, u"File Type");
    const CWString strBitrate = CellsTipField(pFile, u"Bitrate");
    if (strBitrate.IsNotEmpty())
        strTip += u" - " + strBitrate + u" kbps";
    const CWString strSize = CellsTipField(pFile, u"File Size");
    if (strSize.IsNotEmpty())
        strTip += u" - " + strSize;
    strTip += u"\r\n";
    if (!aPlaylists.IsEmpty()) {
        CWString strList = aPlaylists.Join(u"; ");
        // The list is cut before it is escaped, so the cut cannot fall inside an escape sequence.
        if (strList.GetLength() > kTipPlaylistsMax)
            strList = strList.Left(kTipPlaylistsMax) + u"...";
        strTip += u"Playlists: " + EscapeMarkupText(strList) + u"\r\n";
    }
    // Goes in as finished markup, unlike the stack text below, which is escaped here.
    strTip += strExtra;
    if (strStackText.IsNotEmpty())
        strTip += u"\n\n" + EscapeMarkupText(strStackText);
    return strTip;
}

CWString BuildPictureTooltip(CMediaFile* pFile, const CWString& strStackText)
{
    if (!pFile)
        return {};
    HVDB* pDatabase = pFile->GetDatabase();
    // The expressions give field values: they are escaped, and the bold goes round them.
    CWString strTip = u"<b>" + EscapeMarkupText(CExpression(pDatabase, kPictureTipTitle).Evaluate(pFile)) + u"</b>";
    // A picture without a camera value gets no second line at all.
    if (pFile->GetString(u"Camera").IsNotEmpty())
        strTip += u"\n" + EscapeMarkupText(CExpression(pDatabase, kPictureTipCamera).Evaluate(pFile));
    if (strStackText.IsNotEmpty())
        strTip += u"\n\n" + EscapeMarkupText(strStackText);
    return strTip;
}

CWString BuildAlbumTooltip(CMediaFile* pAlbum, const CMediaInfoArray& files)
{
    if (!pAlbum)
        return {};
    int64_t nBytes = 0;
    int64_t nSeconds = 0;
    // Sums the plain numbers in 64 bits, as the sizes of a long album soon pass what an int can
    // hold. The formatting follows on the totals.
    for (int i = 0; i < files.GetCount(); ++i)
        if (CMediaFile* pFile = files.GetFileAt(i)) {
            nBytes += pFile->GetInt64(u"File Size");
            nSeconds += pFile->GetInt64(u"Duration");
        }
    CWString strArtist = CellsTipField(pAlbum, u"Album Artist (auto)");
    if (strArtist.IsNotEmpty())
        strArtist += u" - ";
    CWString strTip = CWString::FormatNew(u"<b>%s%s (%s)</b>\r\n%d files - %s - %s\r\n\r\n", strArtist,
                                          CellsTipField(pAlbum, u"Album"), CellsTipField(pAlbum, u"Date"),
                                          files.GetCount(), FormatByteSize(nBytes), FormatDuration2(nSeconds));
    // The heading with its totals is already complete, so a long album loses just its list of
    // files.
    if (files.GetCount() > kAlbumTipMaxFiles) {
        strTip += u"&lt;too many files to list&gt;";
    } else {
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            if (!pFile)
                continue;
            const CWString strName = CellsTipField(pFile, u"Name");
            // The number is the place in the list, not the track number, and a skipped null file
            // leaves a gap in it. A duration of 0 gets no brackets.
            if (pFile->GetNumber(u"Duration") != 0.0)
                strTip += CWString::FormatNew(u"%d. %s (%s)\r\n", i + 1, strName, CellsTipField(pFile, u"Duration"));
            else
                strTip += CWString::FormatNew(u"%d. %s\r\n", i + 1, strName);
        }
    }
    // Removes the line break after the last file, or the blank line after the heading when no file
    // was listed.
    strTip.TrimRightSet(u"\r\n");
    return strTip;
}

// Moves each channel 76/128 of the way from the text colour to the background. Black on white
// gives 255 * 76 / 128 = 151 for each channel, and white on black gives 255 - 151 = 104.
COLORREF BlendDownloadTint(COLORREF crText, COLORREF crBack)
{
    const auto fnChannel = [](int nText, int nBack) {
        return std::clamp(nText + (nBack - nText) * kCellsTintNumerator / kCellsTintDenominator, 0, 255);
    };
    return RGB(fnChannel(GetRValue(crText), GetRValue(crBack)), fnChannel(GetGValue(crText), GetGValue(crBack)),
               fnChannel(GetBValue(crText), GetBValue(crBack)));
}

// ---- The file list's hooks

CFileListCells& CZNFileListCtrl::Cells()
{
    if (!m_spCells)
        m_spCells = std::make_shared<CFileListCells>(*this);
    return *m_spCells;
}

CFileListThumbnails& CZNFileListCtrl::Thumbnails()
{
    if (!m_spThumbnails) {
        // Library, window handle and look-ahead radius are read once, at the first call; this
        // method does not pass on later changes to them.
        m_spThumbnails = std::make_shared<CFileListThumbnails>(m_pLibrary, GetHwnd());
        m_spThumbnails->SetLookAheadRadius(m_options.m_nLookAheadRadius);
    }
    return *m_spThumbnails;
}

void CZNFileListCtrl::ClearThumbnailCache()
{
    // The cells hold their own copies of the small thumbnails and would go on drawing the old ones
    // if just the other cache were cleared. Neither object is created merely to be emptied.
    if (m_spCells)
        m_spCells->ForgetThumbnails();
    if (m_spThumbnails)
        m_spThumbnails->ClearCache();
}

void CZNFileListCtrl::ShutdownThumbnails()
{
    if (m_spThumbnails)
        m_spThumbnails->Shutdown();
}

bool CZNFileListCtrl::IsNowPlayingRow(int nRow)
{
    const CMediaInfoArray& files = GetShownFiles();
    // Under headings the row on the screen is not the file's.
    nRow = nRow >= 0 ? GetRowFileIndex(nRow) : -1;
    if (nRow < 0 || nRow >= files.GetCount())
        return false;
    CPlayerZone* pZone = GetPlayerZone();
    CMediaFile* pPlaying = pZone ? pZone->GetNowPlayingFile(false) : nullptr;
    if (!pPlaying || pPlaying->GetKey() != files.GetKeyAt(nRow))
        return false;
    // Without exact positions each row that holds the playing file counts as playing, however
    // often it is listed.
    if (!m_bPositionExactNowPlaying)
        return true;
    const SMediaInfoEntry* pEntry = files.GetEntryAt(nRow);
    CCurPlaylistDB* pList = pZone->GetCPLDB();
    // The same file can stand in the list twice, so the entry's sequence has to match the current
    // playlist position: with entries 2 and 7 and position 7, just the second is marked.
    return pEntry && pList && static_cast<int>(pEntry->GetSequence()) == pList->GetList().GetCurrent();
}

int CZNFileListCtrl::FillCellInfo(VXListCellInfo& info)
{
    VXViewListCtrl::FillCellInfo(info);
    if (!IsSorting())
        return Cells().FillCellInfo(info);
    // The loader's sort holds the library for its whole run: a paint then shows the texts the
    // rows had when it began instead of waiting for it.
    CCriticalSection& lock = m_pLibrary->GetLock();
    if (!lock.TryLock()) {
        // Without the lock the cell gets its text alone; pictures, now-playing font and download
        // tint wait for a later paint.
        if (info.nColumn >= 0) {
            info.strTextOverride = GetColumnCellText(info.nColumn, info.nItem);
            info.bUseTextOverride = 1;
        }
        return 1;
    }
    const int nResult = Cells().FillCellInfo(info);
    // The lock is released by hand, so a return added between TryLock and this line would leave
    // the library locked.
    lock.Unlock();
    return nResult;
}

void CZNFileListCtrl::PaintEmptyList(HDC hDC, const VXRect& rc)
{
    Cells().PaintEmptyList(hDC, rc);
}

int CZNFileListCtrl::IsCellTextTruncated(VXViewItem* pItem, int nColumn, VXRect& rcScreen)
{
    const CFileColumn* pColumn = GetColumnAt(nColumn);
    // A column can switch off the tip that shows cut-off text; its texts then count as fitting.
    if (pColumn && pColumn->GetInt(kColumnDisableAutoCompleteTooltip) != 0)
        return 0;
    return VXViewListCtrl::IsCellTextTruncated(pItem, nColumn, rcScreen);
}

int CZNFileListCtrl::GetItemToolTipText(VXViewItem* pItem, int nColumn, CWString& strText, int)
{
    return pItem ? Cells().GetTooltipText(strText, GetItemIndex(pItem), nColumn) : 0;
}

int CZNFileListCtrl::GetCallbackImage(int, int& nImage)
{
    // The cells bring their pictures through FillCellInfo, so the callback has none to add.
    nImage = -1;
    return 1;
}

void CZNFileListCtrl::OnLButtonDown(VXPoint pt)
{
    if (Cells().OnCellButtonDown(pt.ToPOINT()))
        return;
    VXViewListCtrl::OnLButtonDown(pt);
}

int CZNFileListCtrl::OnItemClick(VXViewItem* pItem, VXPoint pt)
{
    int nColumn = -1;
    // The column is taken before the base class handles the click, while the cells still lie as
    // they did under the pointer.
    HitTestCell(pt.x, pt.y, &nColumn);
    const int nResult = VXViewListCtrl::OnItemClick(pItem, pt);
    if (pItem && nColumn >= 0)
        Cells().OnCellClicked(GetItemIndex(pItem), nColumn, pt.ToPOINT());
    return nResult;
}

// Tells the thumbnail object which rows are in view, so it can work on those. Without such an
// object the timer has nothing to do and stops itself.
void CZNFileListCtrl::OnThumbnailTimer()
{
    if (!m_spThumbnails) {
        KillTimer(GetHwnd(), kFileListTimerThumbnails);
        return;
    }
    int nFirst = -1;
    int nLast = -1;
    const VXRect rcItems = GetClientRectUsed();
    // The points lie one pixel inside the used area, so they hit items and not its edge. With no
    // item at the top both indexes stay -1.
    if (VXViewItem* pTop = HitTest(rcItems.left + 1, rcItems.top + 1, nullptr, 1)) {
        nFirst = GetItemIndex(pTop);
        VXViewItem* pBottom = HitTest(rcItems.left + 1, rcItems.bottom - 1, nullptr, 1);
        // Nothing at the bottom means that the items end above it, so the range runs to the last
        // shown file.
        nLast = pBottom ? GetItemIndex(pBottom) : GetShownFiles().GetCount() - 1;
    }
    const HWND hWnd = GetHwnd();
    // The callback captures the window handle and not the list, so it touches no member if it runs
    // after the list is gone.
    m_spThumbnails->OnRestartTimer(hWnd, GetShownFiles(), nFirst, nLast, [hWnd] {
        if (::IsWindow(hWnd))
            ::InvalidateRect(hWnd, nullptr, FALSE);
    });
}
