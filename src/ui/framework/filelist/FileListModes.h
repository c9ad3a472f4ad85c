#pragma once
// The library file list's modes: which mode a stored value gives, the thumbnail tile size from
// the view's settings and the pictures' median shape, and the state the thumbnail and grouped
// modes keep for the list (spacing, the compiled tile text, the measured aspect, the group
// store, the tile factory). The list's own operations that use them (ApplyListMode,
// RebuildItems, MeasureAspectRatio, RefreshAllRows) are written in FileListModes.cpp.
//
// Rulings:
// - A "Thumbnail Size X" of -1000 fits the tiles to the list: the picture is as wide as the
//   items area less the spacing, and its height follows the median aspect.
// - The neighbours the modes call (the view's default mode and grouping text, the thumbnail
//   cells and their cache, the browse categories, the stack indicator) are reached through
//   IFileListModeServices, whose defaults keep a list without them working: details by
//   default, no grouping, no pictures.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "library/search/SortInfo.h"
#include "platform/base/WinTypes.h"
#include "ui/framework/Geometry.h"

class CExpression;
class CFileListGroupStore;
class CThumbnailCache;
class CThumbnailTileFactory;
class CZNFileListCtrl;
class CVXImage;

// "Thumbnail Size X" that fits the tiles to the list's width.
inline constexpr int kThumbnailSizeFit = -1000;
// Timer 3002's interval while presenters animate.
inline constexpr UINT kFileListPresenterIntervalMs = 50;
// Draw threads in the thumbnail modes when the setting is missing.
inline constexpr int kFileListDefaultDrawThreads = 4;
// The median aspect's range.
inline constexpr float kMinThumbnailAspect = 0.25F;
inline constexpr float kMaxThumbnailAspect = 4.0F;

// View properties of the modes.
inline constexpr char16_t kModesPropListMode[] = u"List Mode";
inline constexpr char16_t kModesPropSizeX[] = u"Thumbnail Size X";
inline constexpr char16_t kModesPropSizeY[] = u"Thumbnail Size Y";
inline constexpr char16_t kModesPropPreviousSizeX[] = u"Thumbnail Previous Size X";
inline constexpr char16_t kModesPropSpacingX[] = u"Thumbnail Spacing X";
inline constexpr char16_t kModesPropSpacingY[] = u"Thumbnail Spacing Y";
inline constexpr char16_t kModesPropText[] = u"Thumbnail Text";
inline constexpr char16_t kModesPropGrouping[] = u"Grouping";

// 0 to 3, and 3 only when the album mode is allowed.
bool IsListModeValid(int nMode, bool bAlbumAllowed);
// A stored mode made usable: stepped forward ((m + 1) % 4) until valid; forced details give
// 1; 0 gives the files' default mode (itself made valid, details when it is not).
int ResolveListMode(int nMode, bool bAlbumAllowed, bool bForceDetails, int nDefaultMode);
// Every k-th file is sampled for the median aspect: count / 25, but 1 below 2.
int GetAspectSampleStride(int nFileCount);
// The median of the ratios (width x 1000 / height, sorted here) as a float within 0.25 .. 4;
// 1 without samples.
float MedianAspectRatio(std::vector<int>& anRatios);

// The tile geometry of a thumbnail mode.
struct SThumbnailTileSize {
    SIZE sizePicture{};
    SIZE sizeSpacing{};
    int nTextHeight = 0;
    // Picture plus text area plus spacing.
    SIZE sizeTile{};
};
// X and Y as stored ("Thumbnail Size X/Y"); Y below 1 follows the aspect (area kept:
// X = sqrt(X x X x a), Y = X / a). nFitWidth is the items area's width, used for X -1000.
SThumbnailTileSize ComputeThumbnailTileSize(int nSizeX, int nSizeY, float fAspect, SIZE sizeSpacing, int nLineHeight,
                                            int nLineCount, int nFitWidth);
// The tile text of a mode: in the album mode every "[Album]" becomes "[Name]".
CWString PrepareThumbnailText(const CWString& strText, int nMode);
// Lines of a tile text (split at "\n"); 0 for the empty text.
int CountThumbnailTextLines(const CWString& strText);

// A grouping as the view defines it: one expression per level, separated by U+0001, the
// header's caption and detail expressions and the order inside the groups.
struct SFileListGrouping {
    CWString strExpression;
    CWString strCaption;
    CWString strDetail;
    // Null: the category's own order.
    std::unique_ptr<CSortInfo> spSort;
};

// The neighbours of the modes. Installed once for the process; the caller keeps ownership.
class IFileListModeServices {
public:
    virtual ~IFileListModeServices() = default;

    // The default mode of the list's files (view settings); details by default.
    virtual int GetDefaultListMode(CZNFileListCtrl& list);
    // The "Grouping" text parsed; false (no grouping) by default.
    virtual bool ParseGrouping(CZNFileListCtrl& list, const CWString& strText, SFileListGrouping& grouping);
    // An integer view setting of the list's view ("Show Stack Indicator", "Show Fanned
    // Thumbnails"); nDefault when unknown.
    virtual int GetViewSetting(CZNFileListCtrl& list, const CWString& strName, int nDefault);
    // The thumbnail cells: size kind 2 in the thumbnail modes; dropped when a thumbnail mode
    // ends.
    virtual void SetThumbnailSizeKind(CZNFileListCtrl& list, int nKind);
    virtual void DropThumbnails(CZNFileListCtrl& list);
    // The cache's picture of the file at 64 x 64 when it has it; false otherwise.
    virtual bool GetCachedThumbnailSize(CZNFileListCtrl& list, int nFileKey, SIZE& size);
    // The cache the tiles draw from; null without one.
    virtual CThumbnailCache* GetThumbnailCache(CZNFileListCtrl& list);
    // A file's picture at the size from that cache (queued when missing); bReady tells
    // whether it is final. Null while there is none.
    virtual CVXImage* GetThumbnailImage(CZNFileListCtrl& list, int nFileKey, int nUpdateKey, SIZE size, bool& bReady);
    // The tile's caption of a row: the compiled thumbnail text evaluated on the row's file.
    virtual CWString GetThumbnailText(CZNFileListCtrl& list, int nRow);
    // Draws the play or missing overlay of a row into the rectangle; false when it has none.
    virtual bool DrawStateOverlay(CZNFileListCtrl& list, HDC hDC, int nRow, const VXRect& rcOverlay);
    // The stack indicator over a picture: drawn, hit-tested, opened or closed (true when
    // something changed).
    virtual void DrawStackIndicator(CZNFileListCtrl& list, HDC hDC, int nFileKey, const VXRect& rcPicture);
    virtual bool HitTestStackIndicator(CZNFileListCtrl& list, int nFileKey, const VXRect& rcPicture, VXPoint pt);
    virtual bool ToggleStack(CZNFileListCtrl& list, int nFileKey);
    // The browse categories of the view for a file (texts), and applying one of them.
    virtual void GetBrowseCategories(CZNFileListCtrl& list, int nFileKey, CWStringArray& aTexts);
    virtual void ApplyBrowseCategory(CZNFileListCtrl& list, int nFileKey, int nCategory);
    // A menu of the texts at the screen point: the chosen index, or -1.
    virtual int ChooseFromMenu(CZNFileListCtrl& list, const CWStringArray& aTexts, POINT ptScreen);
    // Whether the interface options' double-click plays for the action index.
    virtual bool IsDoubleClickPlay(CZNFileListCtrl& list, int nActionIndex);
    // Product options (141: the stack indicator).
    virtual bool GetProductOption(int nOption);
};

IFileListModeServices& GetFileListModeServices();
void SetFileListModeServices(IFileListModeServices* pServices);

// What the thumbnail and grouped modes keep for one list.
class CFileListModeState {
public:
    CFileListModeState();
    ~CFileListModeState();
    CFileListModeState(const CFileListModeState&) = delete;
    CFileListModeState& operator=(const CFileListModeState&) = delete;

    SIZE m_sizeSpacing{};
    SIZE m_sizePicture{};
    // The compiled "Thumbnail Text" and its lines.
    std::unique_ptr<CExpression> m_spThumbnailText;
    CWString m_strThumbnailText;
    int m_nThumbnailLines = 0;
    // 0: not measured since the list was cleared.
    float m_fAspectRatio = 0.0F;
    std::unique_ptr<CFileListGroupStore> m_spGroupStore;
    std::unique_ptr<CThumbnailTileFactory> m_spTileFactory;
};
