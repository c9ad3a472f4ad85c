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
    uint32_t nOut = 0;
    for (int nShift : {0, 8, 16}) {
        const float fA = float((a >> nShift) & 0xFF), fB = float((b >> nShift) & 0xFF);
        nOut |= uint32_t(std::lround(fA + (fB - fA) * t)) << nShift;
    }
    return nOut;
}

// The tile's face while its thumbnail is not ready: a grey gradient with the caption in white.
std::vector<uint32_t> DrawPlaceholder(const CWString& strCaption)
{
    VXPaintImage paint;
    if (!paint.SetSize(kPlaceholderSize, kPlaceholderSize))
        return {};
    GdiFlush();
    uint32_t* pBits = paint.GetBits();
    for (int x = 0; x < kPlaceholderSize; ++x) {
        const float t = float(x) / float(kPlaceholderSize - 1);
        const uint32_t nColour = t < 0.5F ? BlendColour(0xA0A0A0, 0x646464, t * 2.0F)
                                          : BlendColour(0x646464, 0xA0A0A0, (t - 0.5F) * 2.0F);
        for (int y = 0; y < kPlaceholderSize; ++y)
            pBits[size_t(y) * kPlaceholderSize + size_t(x)] = 0xFF000000U | nColour;
    }
    HFONT hFont = CreateWallFont(kPlaceholderSize / 10, false);
    HGDIOBJ hOld = SelectObject(paint.GetDC(), hFont);
    SetTextColor(paint.GetDC(), RGB(255, 255, 255));
    SetBkMode(paint.GetDC(), TRANSPARENT);
    RECT rc{kPlaceholderMargin, kPlaceholderMargin, kPlaceholderSize - kPlaceholderMargin,
            kPlaceholderSize - kPlaceholderMargin};
    DrawTextW(paint.GetDC(), strCaption.GetString(), int(strCaption.GetLength()), &rc,
              DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    SelectObject(paint.GetDC(), hOld);
    DeleteObject(hFont);
    GdiFlush();
    // Opaque pixels: the premultiplied form is the plain one.
    return std::vector<uint32_t>(pBits, pBits + size_t(kPlaceholderSize) * kPlaceholderSize);
}

} // namespace

void MakeTilePixels(SDXTileBuild& build)
{
    build.anPixels.clear();
    if (build.spPicture)
        build.anPixels = FitPicturePixels(*build.spPicture, DXWallTextureSize(build.nLevel), &build.nWidth,
                                          &build.nHeight);
    if (build.anPixels.empty()) {
        build.anPixels = DrawPlaceholder(build.strCaption);
        build.nWidth = build.nHeight = build.anPixels.empty() ? 0 : kPlaceholderSize;
    }
}

class CDXWallBuildPool::CWorker final : public CThread {
public:
    explicit CWorker(CDXWallBuildPool& pool) : m_pool(pool) { m_bNotify = false; }
    ~CWorker() override { Stop(0x7FFFFFFF); }

protected:
    int Thread() override
    {
        while (m_pool.BuildNext()) {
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
        if (m_bStopped) {
            m_aFinished.push_back(std::move(build));
            return;
        }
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

bool CDXWallBuildPool::BuildNext()
{
    SDXTileBuild build;
    {
        std::unique_lock lock(m_lock);
        m_cvWork.wait(lock, [this] { return m_bStopped || !m_aQueued.empty(); });
        if (m_bStopped)
            return false;
        build = std::move(m_aQueued.front());
        m_aQueued.pop_front();
        ++m_nBuilding;
    }
    MakeTilePixels(build);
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
    std::lock_guard lock(m_lock);
    return std::exchange(m_aFinished, {});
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
    m_aspWorkers.clear();
    std::lock_guard lock(m_lock);
    while (!m_aQueued.empty()) {
        m_aFinished.push_back(std::move(m_aQueued.front()));
        m_aQueued.pop_front();
    }
}
