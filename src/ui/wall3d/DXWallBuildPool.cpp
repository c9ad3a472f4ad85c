/*
 * Paints wall tiles into pixel arrays on background threads. A build waits in a queue, is painted
 * by a worker outside the lock, and lands in a finished list that the drawing thread empties. One
 * mutex guards both lists, the spare buffers, the counters and the stop flag; the worker list has
 * no lock and belongs to the thread that calls Queue and Stop. Used buffers come back through
 * Recycle and are handed to later builds.
 */
#include "ui/wall3d/DXWallBuildPool.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "system/modules/IToolsImage.h"
#include "system/threads/Thread.h"
#include "system/tools/Image.h"
#include "ui/framework/DrawContext.h"
#include "ui/wall3d/DXWall.h"

namespace {

constexpr int kPlaceholderSize = 512;
constexpr int kPlaceholderMargin = 12;

// 0xRRGGBB blended from a to b by t (0..1).
uint32_t BlendColour(uint32_t a, uint32_t b, float t)
{
    // Channels are blended one by one and rounded: 0xA0 to 0x64 at t 0.5 is 160 - 60 * 0.5 = 130,
    // or 0x82. The top byte stays 0, so the caller adds the alpha.
    uint32_t nOut = 0;
    for (int nShift : {0, 8, 16}) {
        const float fA = float((a >> nShift) & 0xFF), fB = float((b >> nShift) & 0xFF);
        nOut |= uint32_t(std::lround(fA + (fB - fA) * t)) << nShift;
    }
    return nOut;
}

} // namespace

CDXTilePainter::CDXTilePainter() = default;

CDXTilePainter::~CDXTilePainter()
{
    if (m_hFont) {
        // A font must not be deleted while it is selected into a DC, so the first font goes back
        // in before.
        SelectObject(m_spSurface->GetDC(), m_hOldFont);
        DeleteObject(m_hFont);
    }
}

// The tile's face while its thumbnail is not ready: a grey gradient with the caption in white.
bool CDXTilePainter::DrawPlaceholder(const CWString& strCaption, std::vector<uint32_t>& anPixels)
{
    if (!m_spSurface)
        m_spSurface = std::make_unique<VXPaintImage>();
    if (!m_spSurface->SetSize(kPlaceholderSize, kPlaceholderSize))
        return false;
    HDC hDC = m_spSurface->GetDC();
    if (m_anGroundRow.empty())
        for (int x = 0; x < kPlaceholderSize; ++x) {
            // Dividing by 511 gives the last pixel t = 1, so both edges are 0xA0A0A0 and the
            // middle is 0x646464.
            const float t = float(x) / float(kPlaceholderSize - 1);
            m_anGroundRow.push_back(0xFF000000U | (t < 0.5F ? BlendColour(0xA0A0A0, 0x646464, t * 2.0F)
                                                            : BlendColour(0x646464, 0xA0A0A0, (t - 0.5F) * 2.0F)));
        }
    // The font follows the interface's font.
    const std::u16string strFace = GetDefaultFontDesc().m_strFace;
    if (!m_hFont || strFace != m_strFontFace) {
        HFONT hFont = CreateWallFont(kPlaceholderSize / 10, false);
        // The new font is selected before the old one is deleted, as the old one is in the DC
        // until then. Only the first selection returns the font that the destructor has to put
        // back.
        HGDIOBJ hOld = SelectObject(hDC, hFont);
        if (m_hFont)
            DeleteObject(m_hFont);
        else
            m_hOldFont = hOld;
        m_hFont = hFont;
        m_strFontFace = strFace;
        SetTextColor(hDC, RGB(255, 255, 255));
        SetBkMode(hDC, TRANSPARENT);
    }
    // GDI may batch its drawing, so it is flushed before the bits are written directly, and again
    // below before they are read.
    GdiFlush();
    uint32_t* pBits = m_spSurface->GetBits();
    for (int y = 0; y < kPlaceholderSize; ++y)
        std::copy(m_anGroundRow.begin(), m_anGroundRow.end(), pBits + size_t(y) * kPlaceholderSize);
    RECT rc{kPlaceholderMargin, kPlaceholderMargin, kPlaceholderSize - kPlaceholderMargin,
            kPlaceholderSize - kPlaceholderMargin};
    DrawTextW(hDC, strCaption.GetString(), int(strCaption.GetLength()), &rc, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    GdiFlush();
    // Opaque pixels: the premultiplied form is the plain one.
    anPixels.assign(pBits, pBits + size_t(kPlaceholderSize) * kPlaceholderSize);
    return true;
}

void CDXTilePainter::Paint(SDXTileBuild& build)
{
    build.anPixels.clear();
    build.nWidth = build.nHeight = 0;
    if (build.spPicture)
        build.anPixels = FitPicturePixels(*build.spPicture, DXWallTextureSize(build.nLevel), &build.nWidth,
                                          &build.nHeight);
    // A picture that yields no pixels falls back to the placeholder too. If that fails as well,
    // the build ends without pixels and with size 0 x 0.
    if (build.anPixels.empty() && DrawPlaceholder(build.strCaption, build.anPixels))
        build.nWidth = build.nHeight = kPlaceholderSize;
}

void MakeTilePixels(SDXTileBuild& build)
{
    CDXTilePainter().Paint(build);
}

class CDXWallBuildPool::CWorker final : public CThread {
public:
    explicit CWorker(CDXWallBuildPool& pool) : m_pool(pool) { m_bNotify = false; }
    ~CWorker() override { Stop(0x7FFFFFFF); }

protected:
    int Thread() override
    {
        CDXTilePainter painter;
        while (m_pool.BuildNext(painter)) {
        }
        return 0;
    }

private:
    CDXWallBuildPool& m_pool;
};

CDXWallBuildPool::CDXWallBuildPool(int nWorkers) : m_nWorkers(std::max(nWorkers, 1))
{
}

CDXWallBuildPool::~CDXWallBuildPool()
{
    Stop();
}

void CDXWallBuildPool::Queue(SDXTileBuild build)
{
    build.pTile->AddRef();
    {
        std::lock_guard lock(m_lock);
        // After a stop the build goes straight to the finished list, so its tile reference still
        // reaches TakeFinished.
        if (m_bStopped) {
            m_aFinished.push_back(std::move(build));
            return;
        }
        // Only waiting builds are searched; one being painted has left the queue, so a tile can
        // have more than one finished build. A replacement keeps the old build's place in line.
        auto it = std::find_if(m_aQueued.begin(), m_aQueued.end(),
                               [&](const SDXTileBuild& queued) { return queued.pTile == build.pTile; });
        if (it != m_aQueued.end()) {
            // The queued build already holds the tile.
            build.pTile->Release();
            *it = std::move(build);
        } else {
            m_aQueued.push_back(std::move(build));
        }
    }
    m_cvWork.notify_one();
    while (int(m_aspWorkers.size()) < m_nWorkers) {
        m_aspWorkers.push_back(std::make_unique<CWorker>(*this));
        m_aspWorkers.back()->Start(THREAD_PRIORITY_BELOW_NORMAL);
    }
}

bool CDXWallBuildPool::BuildNext(CDXTilePainter& painter)
{
    SDXTileBuild build;
    {
        std::unique_lock lock(m_lock);
        m_cvWork.wait(lock, [this] { return m_bStopped || !m_aQueued.empty(); });
        if (m_bStopped)
            return false;
        build = std::move(m_aQueued.front());
        m_aQueued.pop_front();
        if (!m_aanSpare.empty()) {
            build.anPixels = std::move(m_aanSpare.back());
            m_aanSpare.pop_back();
            m_nSpareBytes -= build.anPixels.capacity() * sizeof(uint32_t);
        }
        // Counted under the same lock as the removal; otherwise WaitUntilIdle could see an empty
        // queue and no build under way while this one is in hand.
        ++m_nBuilding;
    }
    painter.Paint(build);
    {
        std::lock_guard lock(m_lock);
        m_aFinished.push_back(std::move(build));
        --m_nBuilding;
    }
    m_cvIdle.notify_all();
    return true;
}

std::vector<SDXTileBuild> CDXWallBuildPool::TakeFinished()
{
    // Declared before the lock and so destroyed after it: the buffers are freed once the mutex is
    // open. With 10 spares and 3 finished builds, 7 go.
    std::vector<std::vector<uint32_t>> aanFreed;
    std::lock_guard lock(m_lock);
    // Spares follow the demand: a quiet frame lets them go.
    m_nLastTaken = m_aFinished.size();
    while (m_aanSpare.size() > m_nLastTaken) {
        m_nSpareBytes -= m_aanSpare.back().capacity() * sizeof(uint32_t);
        aanFreed.push_back(std::move(m_aanSpare.back()));
        m_aanSpare.pop_back();
    }
    return std::exchange(m_aFinished, {});
}

void CDXWallBuildPool::Recycle(std::vector<uint32_t> anPixels)
{
    constexpr size_t kMaxSpareBytes = size_t(64) << 20;
    const size_t nBytes = anPixels.capacity() * sizeof(uint32_t);
    std::lock_guard lock(m_lock);
    // Sizes are capacities, as in BuildNext and TakeFinished, or the total would drift. A 512 x
    // 512 buffer takes 1 MB, so 64 of them fit.
    if (nBytes == 0 || m_aanSpare.size() >= m_nLastTaken || m_nSpareBytes + nBytes > kMaxSpareBytes)
        return;
    m_nSpareBytes += nBytes;
    m_aanSpare.push_back(std::move(anPixels));
}

void CDXWallBuildPool::WaitUntilIdle()
{
    std::unique_lock lock(m_lock);
    m_cvIdle.wait(lock, [this] { return m_bStopped || (m_aQueued.empty() && m_nBuilding == 0); });
}

void CDXWallBuildPool::Stop()
{
    {
        std::lock_guard lock(m_lock);
        m_bStopped = true;
    }
    m_cvWork.notify_all();
    m_cvIdle.notify_all();
    // The mutex must be free here, as a worker in the middle of a build needs it to file its
    // result. With the workers gone, the builds still queued can be moved behind the finished
    // ones.
    m_aspWorkers.clear();
    std::lock_guard lock(m_lock);
    while (!m_aQueued.empty()) {
        m_aFinished.push_back(std::move(m_aQueued.front()));
        m_aQueued.pop_front();
    }
}
