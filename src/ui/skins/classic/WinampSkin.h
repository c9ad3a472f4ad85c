#pragma once
// CWinampSkin: a classic player skin (a folder of bitmaps with "Region.txt" and "PLEdit.txt")
// loaded for the classic mini view: its fourteen bitmaps, the glyph cells of its bitmap font
// "Text.bmp" and text drawing with them. A skin missing a required bitmap makes the default
// mini skin current once (with a message) and loads that; a second failure ends with another
// message. File names are found ignoring case.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"

class CTessarkImage;

enum EWinampBitmap : int {
    eWinampMain,
    eWinampVolume,
    eWinampBalance,
    eWinampCButtons,
    eWinampPosbar,
    eWinampTitlebar,
    eWinampNumbers,
    eWinampShufrep,
    eWinampMonoster,
    eWinampPlaypaus,
    eWinampText,
    eWinampEQMain,
    eWinampEQEx,
    eWinampPLEdit,
    kWinampBitmapCount,
};

inline constexpr int kWinampGlyphWidth = 5;
inline constexpr int kWinampGlyphHeight = 6;

class CWinampSkin {
public:
    CWinampSkin();
    virtual ~CWinampSkin();
    CWinampSkin(const CWinampSkin&) = delete;
    CWinampSkin& operator=(const CWinampSkin&) = delete;

    // Loads the current mini skin; 1 when every required bitmap loaded.
    int Load();
    void Unload();
    bool IsLoaded() const { return m_bLoaded != 0; }
    // The skin folder with a trailing "/"; empty when unloaded.
    const CWString& GetFolder() const { return m_strFolder; }

    bool GetGlyph(char16_t ch, POINT& ptCell) const;
    // Text in nCells cells of 5 x 6 pixels from (x, y); past the text's end spaces; a character
    // without a glyph draws the space's.
    void DrawText(HDC hDC, const CWString& strText, int nCells, int x, int y) const;
    // The same for the text turned left by nOffset characters (a scrolling title): the whole
    // text is drawn once into a strip, and each step copies its cells from there.
    void DrawRotatedText(HDC hDC, const CWString& strText, int nOffset, int nCells, int x, int y) const;
    // Copies cx x cy pixels of the bitmap from (xSource, ySource) to (x, y); false when the
    // bitmap is missing.
    bool Blit(HDC hDC, EWinampBitmap eBitmap, int x, int y, int cx, int cy, int xSource, int ySource) const;
    bool HasBitmap(EWinampBitmap eBitmap) const { return m_aspBitmaps[eBitmap] != nullptr; }
    int GetBitmapHeight(EWinampBitmap eBitmap) const;
    int GetFailureCount() const { return m_nFailures; }

private:
    void BuildGlyphMap();
    bool PrepareStrip(HDC hDC, const CWString& strText) const;
    void FreeStrip() const;
    bool LoadBitmaps(const CWString& strFolder);
    bool LoadBitmap(EWinampBitmap eBitmap, const char16_t* pszFile);

    std::unique_ptr<CTessarkImage> m_aspBitmaps[kWinampBitmapCount];
    // A memory DC per bitmap with the bitmap selected, made at its first copy: a face draws
    // dozens of small blocks and text cells per repaint.
    mutable HDC m_ahSourceDC[kWinampBitmapCount] = {};
    mutable HGDIOBJ m_ahOldBitmap[kWinampBitmapCount] = {};
    // The text last drawn rotated, in a memory DC of its cells.
    mutable CWString m_strStrip;
    mutable HDC m_hStripDC = nullptr;
    mutable HBITMAP m_hStripBitmap = nullptr;
    mutable HGDIOBJ m_hStripOld = nullptr;
    int m_bLoaded = 0;
    CWString m_strFolder;
    std::unordered_map<int, uint32_t> m_mapGlyphs;
    int m_nFailures = 0;
};

// The polygons of a "Region.txt" section's values: each polygon's point count (entries of 0 or
// without digits are skipped) and the points in turn. False when the text asks for more than
// 4,096 polygons or 8,192 points, or gives fewer points than its counts.
bool ParseRegionPolygons(const CWString& strNumPoints, const CWString& strPointList, std::vector<int>& anCounts,
                         std::vector<POINT>& aPoints);
// The window's outline from the section of the file ("Normal", "WindowShade", "Equalizer", ...);
// no polygon leaves the whole rectangle; a fault is reported and leaves it too.
void ApplyRegionFile(HWND hWnd, const CWString& strPath, const CWString& strSection);

// The colours of "PLEdit.txt" (as COLORREF: red in the low byte), defaults where missing.
struct SPlaylistColors {
    COLORREF crNormal = RGB(0x00, 0xFF, 0x00);
    COLORREF crCurrent = RGB(0xFF, 0xFF, 0xFF);
    COLORREF crNormalBackground = RGB(0x00, 0x00, 0x00);
    COLORREF crSelectedBackground = RGB(0x00, 0x00, 0xFF);
};
SPlaylistColors ReadPlaylistColors(const CWString& strSkinFolder);
