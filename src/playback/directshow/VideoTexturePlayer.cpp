#include "playback/directshow/VideoTexturePlayer.h"

CVideoTexturePlayer::CVideoTexturePlayer(IVideoTextureHolder* pTexture, const CWString& strFile) : m_pTexture(pTexture)
{
    if (!m_graph.Create(this) || !m_graph.AddRenderlessVmr9(this))
        return;
    if (m_graph.RenderFile(strFile)) {
        m_graph.Run();
        m_bStarted = true;
    }
}

CVideoTexturePlayer::~CVideoTexturePlayer()
{
    if (m_graph.IsReady())
        m_graph.GetGraph()->Stop();
    // No frame reaches this object once the graph is reset.
    m_graph.Reset();
}

bool CVideoTexturePlayer::InitializeDevice(int nWidth, int nHeight)
{
    m_nVideoWidth = nWidth;
    m_nVideoHeight = nHeight;
    if (m_pTexture->HasVideoTexture())
        m_pTexture->ReleaseVideoTexture();
    if (!m_pTexture->CreateVideoTexture(nWidth, nHeight)) {
        m_pTexture->ReleaseVideoTexture();
        return false;
    }
    return true;
}

HRESULT CVideoTexturePlayer::PresentImage(const SMediaVideoFrame& frame)
{
    if (!frame.pPixels || !m_pTexture->HasVideoTexture())
        return E_FAIL;
    return m_pTexture->CopyVideoFrame(frame) ? S_OK : E_FAIL;
}

void CVideoTexturePlayer::OnVideoFrame(const SMediaVideoFrame& frame)
{
    if (frame.nWidth != m_nVideoWidth || frame.nHeight != m_nVideoHeight) {
        if (!InitializeDevice(frame.nWidth, frame.nHeight))
            return;
    }
    PresentImage(frame);
}

void CVideoTexturePlayer::OnGraphEnded(HRESULT hrResult)
{
    // The file played to its end: start it again.
    if (hrResult == 0 && m_graph.SetCurrentPosition())
        return;
    // Deletes this player; the graph is released once its event handling has returned.
    m_pTexture->ReleaseVideo();
}
