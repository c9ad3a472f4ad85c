#pragma once
// CDXWallBuildPool: the wall's tile pictures made on a few worker threads instead of one
// thread for each change of a tile's detail. A build carries what it needs by value (the
// caption, the thumbnail's copy) and gives back the texture's pixels; the drawing thread puts
// them on the tile at its next frame, as the device's textures belong to that thread. A newer
// build of a tile replaces its queued one.
// Thread: Queue, TakeFinished, Stop and the destructor on the drawing thread (the UI thread);
// the builds on the workers. The workers never touch a scene object.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CDXCarouselMesh;
class CThread;
class CVXImage;
class VXPaintImage;

inline constexpr int kDXWallBuilders = 4;

struct SDXTileBuild {
    // Identifies the build's tile to the drawing thread; the queue holds a reference to it.
    CDXCarouselMesh* pTile = nullptr;
    int nLevel = 0;
    CWString strCaption;
    // The thumbnail at the level's size; none for the placeholder.
    std::unique_ptr<CVXImage> spPicture;
    // The result: 0xAARRGGBB, top row first.
    std::vector<uint32_t> anPixels;
    int nWidth = 0;
    int nHeight = 0;
};

// Makes the textures of builds one after another, keeping what does not change between them:
// the placeholder's surface, its grey ground and its font. One to a thread.
class CDXTilePainter {
public:
    CDXTilePainter();
    ~CDXTilePainter();
    CDXTilePainter(const CDXTilePainter&) = delete;
    CDXTilePainter& operator=(const CDXTilePainter&) = delete;

    // The texture of a build: the picture fitted to the level's side, else the grey
    // placeholder with the caption.
    void Paint(SDXTileBuild& build);

private:
    // Into the pixels (their memory kept); false when no surface can be had.
    bool DrawPlaceholder(const CWString& strCaption, std::vector<uint32_t>& anPixels);

    std::unique_ptr<VXPaintImage> m_spSurface;
    // One row of the ground: a gradient across, the same in every row.
    std::vector<uint32_t> m_anGroundRow;
    HFONT m_hFont = nullptr;
    HGDIOBJ m_hOldFont = nullptr;
    std::u16string m_strFontFace;
};

// A build's texture by a painter of its own.
void MakeTilePixels(SDXTileBuild& build);

class CDXWallBuildPool {
public:
    explicit CDXWallBuildPool(int nWorkers = kDXWallBuilders);
    ~CDXWallBuildPool();
    CDXWallBuildPool(const CDXWallBuildPool&) = delete;
    CDXWallBuildPool& operator=(const CDXWallBuildPool&) = delete;

    // Takes a reference to the tile; the workers start on first use.
    void Queue(SDXTileBuild build);
    // The finished builds, oldest first; the caller releases their tiles.
    std::vector<SDXTileBuild> TakeFinished();
    // A finished build's pixels once they were copied: the next builds draw into that memory
    // rather than into new pages (a new page costs more than drawing the picture). Spares are
    // kept for as many builds as TakeFinished last handed over, within 64 MB.
    void Recycle(std::vector<uint32_t> anPixels);
    // Waits until nothing is queued or being built.
    void WaitUntilIdle();
    // Ends the workers; the builds not made are handed back by TakeFinished without pixels.
    void Stop();
    int GetWorkerCount() const { return int(m_aspWorkers.size()); }

private:
    class CWorker;
    // A worker's loop: false once stopped.
    bool BuildNext(CDXTilePainter& painter);

    const int m_nWorkers;
    std::mutex m_lock;
    std::condition_variable m_cvWork;
    std::condition_variable m_cvIdle;
    std::deque<SDXTileBuild> m_aQueued;
    std::vector<SDXTileBuild> m_aFinished;
    std::vector<std::vector<uint32_t>> m_aanSpare;
    size_t m_nSpareBytes = 0;
    size_t m_nLastTaken = 0;
    int m_nBuilding = 0;
    bool m_bStopped = false;
    std::vector<std::unique_ptr<CThread>> m_aspWorkers;
};
