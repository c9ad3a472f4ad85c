#pragma once
// The tiles of the library file list's thumbnail modes: CThumbnailTileFactory (the list's
// presenter factory) makes CThumbnailTile presenters, which the list binds to the rows in
// view. A tile shows the row's picture (an album's files step while the pointer rests on it),
// a caption that an album can cycle through a summary of its files, the play or missing
// overlay, the stack indicator and, after the pointer has rested on the tile, a translucent
// strip with the buttons "Play", "Tag", "Menu", "View" and one per browse category.
//
// Rulings:
// - The buttons answer only after the pointer has been inside the tile for 500 ms, so a tile
//   that slides under a moving pointer is not clicked by accident.
// - The caption font is made once per list font, not at every presenter update.
// - The strip is a gradient of the "Back Color" over what is under it, built once per size.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/ScopedLock.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/HoldRepeat.h"
#include "ui/framework/lists/ListWnd.h"
#include "ui/framework/SkinItem.h"

class CFileStackHelper;
class CStackIndicator;
class CMediaFile;
class CThumbnailTile;
class CThumbnailTileFactory;
class CZNFileListCtrl;
class IFileListView;
class VXThumbnailImageItem;

// Caption modes (taken modulo 7).
inline constexpr int kTileCaptionModes = 7;
// Time the pointer must rest inside a tile before its buttons answer.
inline constexpr uint64_t kTileButtonDelayMs = 500;
// The product option of the stack indicator.
inline constexpr int kTileStackOption = 141;

// Text in the font and colour, transparent, with the DrawText format.
void TileDrawText(HDC hDC, const CWString& strText, const VXRect& rc, HFONT hFont, COLORREF cr, UINT nFormat);
// The side of the state overlay for a picture width: a quarter of it below 65, else 64.
int GetTileOverlaySide(int nPictureWidth);
// Alpha of row i of h rows of a strip with the fade scalar (percent): i x scalar x 255 /
// (h x 100), within 0..255.
int GetStripRowAlpha(int nRow, int nHeight, int nScalar);

// The caption: draws "Text" centred in the factory's caption font.
class VXTileCaptionItem : public VXSkinItem {
public:
    explicit VXTileCaptionItem(CThumbnailTile& tile) : m_tile(tile) {}
    void PaintTo(HDC hDC);
    int m_nDefaultMode = 0;
    int m_nCurrentMode = 0;

private:
    CThumbnailTile& m_tile;
};

// The translucent band under the buttons.
class VXFadeStripItem : public VXSkinItem {
public:
    void PaintTo(HDC hDC);

private:
    std::unique_ptr<VXPaintImage> m_spImage;
    COLORREF m_crBuilt = 0;
    int m_nScalarBuilt = -1;
};

// A text button of the tile ("Text", "Text Color", "Text Hilight Color"; highlighted while
// the pointer is on it).
class VXTileButtonItem : public VXSkinItem {
public:
    VXTileButtonItem(CThumbnailTile& tile, const CWString& strText);
    void PaintTo(HDC hDC, VXPoint ptCursor);
    VXSize GetIdealSize() const;
    int GetCursor(VXPoint pt) override;

private:
    CThumbnailTile& m_tile;
};

class CThumbnailTile : public VXListPresenter {
public:
    CThumbnailTile(CThumbnailTileFactory& factory, CZNFileListCtrl& list, IFileListView* pView);
    ~CThumbnailTile() override;

    void Place(int nLeft, int nTop, int nRight, int nBottom, int nRowIndex) override;
    void BeginDraw() override { BeginDraw(false); }
    // Refreshes the file; with bFull also the caption and the picture's files.
    void BeginDraw(bool bFull);
    void Reset() override { BeginDraw(true); }
    void Draw(HDC hDC, bool bHighlighted, bool bHot) override;
    // 1 when the click was the tile's.
    int OnClick(VXPoint pt) override;
    VXRect GetRect() const override { return m_rcTile; }
    void Animate(VXPoint ptCursor, bool bOverWindow, uint32_t nElapsedMs) override;
    LPCWSTR GetCursorName(VXPoint pt) override;

    // ---- State, for the list and for tests
    int GetRowIndex() const { return m_nRow; }
    int GetFileKey() const { return m_nFileKey; }
    bool AreButtonsShown() const { return m_bButtonsShown; }
    // Whether the pointer has rested in the tile long enough for the buttons.
    bool CanUseButtons() const;
    int GetCaptionMode() const { return m_spCaption ? m_spCaption->m_nCurrentMode : 0; }
    CWString GetCaptionText() const;
    // The caption's text for a mode of the row's record.
    CWString GetCaptionTextForMode(int nMode);
    void SetCaptionMode(int nMode, bool bForce);
    VXRect GetPictureRect() const { return m_rcPicture; }
    VXRect GetCaptionRect() const;
    VXRect GetStripRect() const;
    // "Play", "Tag", "Menu", "View", then the categories; only the placed ones have a
    // non-empty rectangle.
    std::vector<VXTileButtonItem*> GetButtons() const;
    VXThumbnailImageItem* GetPicture() const { return m_spPicture.get(); }
    CThumbnailTileFactory& GetFactory() const { return m_factory; }
    CZNFileListCtrl& GetList() const { return m_list; }
    bool IsMenuShowing() const { return m_bMenuShowing; }

private:
    void CreateParts();
    void Layout();
    void SetPictureFiles(bool bRandomStart);
    CMediaFile* GetRecord() const;
    bool IsAggregate() const;
    void SelectRow();
    void ChooseCategoryFromMenu(VXPoint pt);
    int GetFileIndex() const;

    CThumbnailTileFactory& m_factory;
    CZNFileListCtrl& m_list;
    IFileListView* m_pView;
    int m_nRow = -1;
    int m_nFileKey = -1;
    bool m_bPartsCreated = false;
    bool m_bButtonsShown = false;
    VXRect m_rcTile;
    VXRect m_rcPicture;
    int m_nCaptionLineHeight = 16;
    int m_nButtonBandHeight = 16;
    bool m_bMenuShowing = false;
    VXHoldRepeat m_tileTracker;
    VXHoldRepeat m_captionTracker;
    VXHoldRepeat m_pictureTracker;
    uint64_t m_nTileEnteredTick = 0;
    std::unique_ptr<VXTileCaptionItem> m_spCaption;
    std::unique_ptr<VXTileButtonItem> m_spPlay;
    std::unique_ptr<VXTileButtonItem> m_spTag;
    std::unique_ptr<VXTileButtonItem> m_spMenu;
    std::unique_ptr<VXTileButtonItem> m_spView;
    std::unique_ptr<VXFadeStripItem> m_spStrip;
    std::vector<std::unique_ptr<VXTileButtonItem>> m_aspCategoryButtons;
    std::unique_ptr<VXThumbnailImageItem> m_spPicture;
    std::vector<VXSkinItem*> m_apChildren;
    CWStringArray m_aCategoryTexts;
};

class CThumbnailTileFactory : public VXListPresenterFactory {
public:
    CThumbnailTileFactory(CZNFileListCtrl& list, IFileListView* pView);
    ~CThumbnailTileFactory() override;

    std::unique_ptr<VXListPresenter> CreatePresenter() override;
    void OnUpdateStart() override;

    CZNFileListCtrl& GetList() const { return m_list; }
    IFileListView* GetView() const { return m_pView; }
    HFONT GetCaptionFont() const { return m_captionFont.GetFont(); }
    int GetLineHeight() const { return m_nLineHeight; }
    bool IsStackIndicatorOn() const { return m_bStackIndicator; }
    CFileStackHelper* GetStackHelper() const { return m_spStackHelper.get(); }
    // What the tiles draw and hit-test the indicator with; there while the helper is.
    CStackIndicator* GetStackIndicator() const { return m_spStackIndicator.get(); }
    // Tiles made so far (for tests and benchmarks: the list recycles them).
    int GetCreatedCount() const { return m_nCreated; }

private:
    CZNFileListCtrl& m_list;
    IFileListView* m_pView;
    CCriticalSection m_cs;
    CGdiObjectHolder m_captionFont;
    HFONT m_hFontBase = nullptr;
    int m_nLineHeight = -1;
    bool m_bStackIndicator = false;
    std::unique_ptr<CFileStackHelper> m_spStackHelper;
    std::unique_ptr<CStackIndicator> m_spStackIndicator;
    int m_nCreated = 0;
};
