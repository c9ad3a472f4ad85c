#include "ui/render3d/DXRenderWnd.h"

#include "platform/window/WinUser.h"

CDXRenderWnd::CDXRenderWnd()
{
    m_engine.SetScene(kDXBackgroundScene);
}

CDXRenderWnd::~CDXRenderWnd()
{
    Destroy();
}

bool CDXRenderWnd::Create(const VXWndRef& refParent, const CWString& strText, const VXRect& rc)
{
    return VXWnd::Create(this, 0, kDXRenderWndClass, strText, kDXRenderWndStyle, 0, nullptr, true, true, rc, refParent);
}

int CDXRenderWnd::EnsureEngine()
{
    if (!m_bEngineReady && m_engine.Initialize(m_hWnd)) {
        OnEngineReady();
        m_engine.UpdateFrameTiming();
        m_bEngineReady = 1;
    }
    return m_bEngineReady;
}

void CDXRenderWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    EnsureEngine();
    if (m_engine.Render())
        m_engine.CopyFrameTo(pPaint->hdc, 0, 0);
    else
        m_engine.RenderError(pPaint->hdc);
}

LRESULT CDXRenderWnd::OnEraseBackground(HDC /*hDC*/)
{
    // The frame covers the whole client area.
    return 1;
}

LRESULT CDXRenderWnd::OnGetDlgCode()
{
    return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void CDXRenderWnd::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    if (m_engine.IsInitialized() && m_engine.GetRoot())
        m_engine.GetRoot()->OnInput(5, int(nKey), 0);
    VXLayoutWnd::OnKeyDown(nKey, nRepeat, nFlags);
}

void CDXRenderWnd::OnKeyUp(UINT nKey, UINT nRepeat, UINT nFlags)
{
    if (m_engine.IsInitialized() && m_engine.GetRoot())
        m_engine.GetRoot()->OnInput(6, int(nKey), 0);
    VXLayoutWnd::OnKeyUp(nKey, nRepeat, nFlags);
}

void CDXRenderWnd::LayoutChildren(VXLayoutRect& area)
{
    m_engine.Resize(area.GetArea(0).Width(), area.GetArea(0).Height());
}
