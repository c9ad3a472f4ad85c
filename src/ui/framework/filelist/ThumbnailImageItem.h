#pragma once
// VXThumbnailImageItem: a windowless item that draws the thumbnail of one file or of a group
// of files. A group shows a fanned stack (when "Image Show Stacks" is on) or one of its files,
// stepping to the next every 750 ms while the pointer rests on it (window timer 11000 of the
// host, running only while the pointer is over the item), with a 200 ms cross-fade.
//
// Rulings:
// - A file's picture key (what makes two pictures the same) is "Album Artist (auto)" + " - " +
//   "Album" for audio files and "Filename" for the others.
// - "Image Maintain Aspect Ratio Mode": 0 fits the picture inside the item keeping its shape
//   (centred), any other value stretches it over the item.
// - The random start is drawn once per process and shared by every item.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"
#include "ui/framework/SkinItem.h"

class CThumbnailCache;
class CVXImage;
class CZNFileListCtrl;
class VXSkinWnd;

// Draws the picture into the rectangle at the opacity (0-255): mode 0 keeps its shape,
// centred; others stretch it. The device form of the last pictures drawn is kept under
// nIdentity (the file shown; -1 keeps nothing). UI thread.
void DrawThumbnailImage(HDC hDC, const CVXImage& image, const VXRect& rc, int nAlpha, int nAspectMode,
                        int64_t nIdentity = -1);
// Drops the kept device form of a picture that is about to go.
void ForgetThumbnailBitmap(const CVXImage* pImage);

// Up to nMax entries of the source whose pictures differ (entries with an empty or taken
// picture key are skipped); with bFallback the source's first entry when none qualified.
void CopyDistinctPictures(const CMediaInfoArray& source, CMediaInfoArray& target, int nMax, bool bFallback);

class VXThumbnailImageItem : public VXSkinItem {
public:
    static constexpr UINT_PTR c_nTimerStep = 11000;
    static constexpr UINT c_nStepMs = 750;
    static constexpr int c_nFadeMs = 200;
    static constexpr int c_nMaxFiles = 64;

    // pHost and pList may be null.
    VXThumbnailImageItem(VXSkinWnd* pHost, CZNFileListCtrl* pList, bool bShuffle, const CWString& strImagePath);
    ~VXThumbnailImageItem() override;

    void SetHost(VXSkinWnd* pHost) { m_pHost = pHost; }
    // Only a non-empty, visible item draws.
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    // The same into a DC (tiles draw on the list's surface).
    void PaintTo(HDC hDC);
    // 0 entered: timer 11000 starts; 1 left: it stops; 2 with timer 11000: steps when the
    // cursor is on the item.
    int OnEvent(int nCode, int nFirst, int nSecond) override;
    // Width / height of the picture at 256 x 256; 1 without one.
    float GetAspectRatio();
    void SetFiles(const CMediaInfoArray* pSource, CZNFileListCtrl* pList, bool bShuffle, bool bRandomStart);
    // To the next file (fading through the host when there is one). Answers 1.
    int Advance();
    // The picture at the size ((0, 0): the item's); *pbReady tells whether it is final.
    CVXImage* GetImage(SIZE size, bool* pbReady);

    int GetCurrentIndex() const { return m_nCurrent; }
    int GetAlpha() const { return m_nAlpha; }
    const CMediaInfoArray& GetFiles() const { return *m_spFiles; }
    // The start value every item shares in this process.
    static int GetRandomStart();

private:
    CThumbnailCache* GetCache();

    VXSkinWnd* m_pHost;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    std::unique_ptr<CThumbnailCache> m_spOwnCache;
    CZNFileListCtrl* m_pList;
    int m_nCurrent = 0;
    int m_nAlpha = 255;
    CWString m_strImagePath;
    SIZE m_sizeLast{};
    // The picture loaded from the image path and a copy handed out with the alpha.
    std::unique_ptr<CVXImage> m_spPathImage;
    std::unique_ptr<CVXImage> m_spCopy;
};

// The action window's tag page knows its picture item by this name.
using CImageItem = VXThumbnailImageItem;

// The view header knows its picture item by this name.
using CThumbnailImageItem = VXThumbnailImageItem;
