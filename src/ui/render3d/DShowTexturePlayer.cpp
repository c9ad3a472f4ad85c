/*
 * Copies the frames of a playing video into a texture object's picture, standing between the
 * playback layer and the scene. CreateVideoTexture merely records whether the size suits the
 * device. CopyVideoFrame packs the rows of a frame, passes them to the texture and then counts the
 * frame under a lock, which wakes WaitForFrames.
 */
#include "ui/render3d/DShowTexturePlayer.h"

#include <chrono>
#include <cstring>

#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTextureObject.h"

CDShowTexturePlayer::CDShowTexturePlayer(CDXCore* /*pEngine*/, CDXTextureObject* pTexture, const CWString& strFile)
    : m_pTexture(pTexture)
{
    m_spPlayer = std::make_unique<CVideoTexturePlayer>(this, strFile);
    if (!m_spPlayer->IsPlaying())
        LogLine(eLogGeneral, u"CDShowTexturePlayer", u"%s does not play as a video", strFile);
}

CDShowTexturePlayer::~CDShowTexturePlayer()
{
    m_spPlayer.reset();
}

bool CDShowTexturePlayer::CreateVideoTexture(int nWidth, int nHeight)
{
    // The picture takes each frame's size as it is copied; only the device's limit counts.
    const int nMax = m_pTexture->GetEngine()->GetMaxTextureSize();
    m_bHasTexture = nWidth > 0 && nHeight > 0 && (nMax <= 0 || (nWidth <= nMax && nHeight <= nMax));
    return m_bHasTexture;
}

bool CDShowTexturePlayer::CopyVideoFrame(const SMediaVideoFrame& frame)
{
    // The stride counts bytes and a pixel takes four, so a frame 100 pixels wide needs at least
    // 400; with less, the copy would read beyond its row.
    if (frame.nWidth <= 0 || frame.nHeight <= 0 || frame.nStride < frame.nWidth * 4)
        return false;
    const size_t nRow = size_t(frame.nWidth);
    m_anFrame.resize(nRow * size_t(frame.nHeight));
    for (int y = 0; y < frame.nHeight; ++y)
        std::memcpy(m_anFrame.data() + size_t(y) * nRow, frame.pPixels + size_t(y) * size_t(frame.nStride),
                    nRow * sizeof(uint32_t));
    if (!m_pTexture->CopyPixels(m_anFrame.data(), frame.nWidth, frame.nHeight))
        return false;
    {
        // Counted after a successful copy and under the lock, so that a waiter cannot miss the
        // change between its test and its sleep.
        std::lock_guard lock(m_countLock);
        ++m_nFrames;
    }
    m_frameCopied.notify_all();
    return true;
}

void CDShowTexturePlayer::ReleaseVideo()
{
    // Deletes this player; the graph is let go of once its event handling has returned.
    m_pTexture->ReleaseTexture();
}

bool CDShowTexturePlayer::WaitForFrames(int nFrames, DWORD dwTimeoutMs)
{
    std::unique_lock lock(m_countLock);
    // The count runs from construction: nFrames is a total, not a number of further frames.
    return m_frameCopied.wait_for(lock, std::chrono::milliseconds(dwTimeoutMs), [&] { return m_nFrames >= nFrames; });
}
