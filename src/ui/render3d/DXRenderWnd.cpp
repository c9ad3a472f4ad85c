/*
 * Drives an engine from a window's messages. Painting starts the engine if need be, renders, and
 * copies either the newest presented frame or, when the scene rests, the frame just drawn. Input
 * handlers first request a frame, then pass the event through SendDXInput to the scene and last to
 * the base class. A one-shot timer brings the repaint that removes expired message lines.
 */
#include "ui/render3d/DXRenderWnd.h"

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "platform/window/WinUser.h"

CDXRenderWnd::CDXRenderWnd()
{
    m_engine.SetScene(kDXBackgroundScene);
}

CDXRenderWnd::~CDXRenderWnd()
{
    // Destroyed here, while the engine and this class's overrides still exist for messages sent on
    // the way down.
    Destroy();
}

bool CDXRenderWnd::Create(const VXWndRef& refParent, const CWString& strText, const VXRect& rc)
{
    return VXWnd::Create(this, 0, kDXRenderWndClass, strText, kDXRenderWndStyle, 0, nullptr, true, true, rc, refParent);
}

int CDXRenderWnd::EnsureEngine()
{
    // A failed start leaves the flag at 0, so the next paint tries again.
    if (!m_bEngineReady && m_engine.Initialize(m_hWnd)) {
        OnEngineReady();
        m_engine.SetFramesOnDemand(true);
        m_engine.UpdateFrameTiming();
        m_engine.RequestFrame();
        m_bEngineReady = 1;
    }
    return m_bEngineReady;
}

void CDXRenderWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    EnsureEngine();
    if (!m_engine.Render()) {
        m_engine.RenderError(pPaint->hdc);
        return;
    }
    // The frame just drawn is read back on the render thread while the UI thread goes on; while
    // the scene moves the window shows the last one read back, and the frame timer's next paint
    // shows this one. The first frame, and the last before the scene rests, are waited for.
    const bool bMoving = m_engine.TakeSceneMoving();
    if (bMoving)
        m_engine.RequestFrame();
    // One millisecond more than is left, so the lines have expired when the timer fires: 250 left
    // gives 251. Setting the same timer id again replaces the running timer.
    if (const uint64_t nLinesLeft = m_engine.GetMessageLinesLeftMs(); nLinesLeft > 0)
        ::SetTimer(m_hWnd, kMessageLinesTimer, UINT(nLinesLeft + 1), nullptr);
    // The presented frame is used only while the scene moves and a frame timer runs; if that copy
    // fails too, CopyFrameTo takes over.
    if (!bMoving || !m_engine.GetFrameTimer() || !m_engine.CopyPresentedFrameTo(pPaint->hdc, 0, 0))
        m_engine.CopyFrameTo(pPaint->hdc, 0, 0);
}

void CDXRenderWnd::OnTimer(UINT_PTR nId)
{
    if (nId != kMessageLinesTimer) {
        VXLayoutWnd::OnTimer(nId);
        return;
    }
    ::KillTimer(m_hWnd, kMessageLinesTimer);
    // The lines have gone: one frame without them.
    m_engine.NoteSceneChanged();
}

void CDXRenderWnd::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    m_engine.RequestFrame();
    VXLayoutWnd::OnMouseWheel(nDelta, ptClient);
}

// Nonzero tells Windows that the background is done, which avoids a flash before the paint.
LRESULT CDXRenderWnd::OnEraseBackground(HDC /*hDC*/)
{
    // The frame covers the whole client area.
    return 1;
}

LRESULT CDXRenderWnd::OnGetDlgCode()
{
    // Inside a dialog the arrows, Tab, Enter and Escape would otherwise be taken for navigation
    // and not reach the scene.
    return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void SendDXInput(CDXCore& engine, int nKind, int nValue)
{
    CDXObject* pRoot = engine.IsInitialized() ? engine.GetRoot() : nullptr;
    if (!pRoot)
        return;
    // Relies on the key kinds being numbered above the mouse kinds.
    if (nKind >= kDXInputKeyDown) {
        pRoot->OnInput(nKind, nValue, 0);
        return;
    }
    // Tracked before the hit test, so the delta is kept up even with no object under the cursor.
    if (nKind == kDXInputMouseMove)
        engine.TrackMouseDelta();
    if (CDXObject* pHit = pRoot->HitTestCursor())
        pHit->OnInput(nKind, 0, 0);
}

void CDXRenderWnd::TakeFocus()
{
    if (IsWindowVisible(m_hWnd))
        SetFocus(m_hWnd);
}

void CDXRenderWnd::OnMouseMove(VXPoint pt)
{
    // Windows also sends mouse moves when the pointer has not moved; comparing positions keeps
    // those from waking a resting scene.
    if ((pt.x != m_ptLastMouse.x || pt.y != m_ptLastMouse.y) && m_engine.IsInitialized()) {
        m_engine.RequestFrame();
        SendDXInput(m_engine, kDXInputMouseMove);
        m_ptLastMouse = pt;
    }
    VXLayoutWnd::OnMouseMove(pt);
}

void CDXRenderWnd::OnLButtonDown(VXPoint pt)
{
    m_engine.RequestFrame();
    TakeFocus();
    if (m_engine.IsInitialized()) {
        // With the capture the button's release arrives even when the cursor has left the window.
        SetCapture(m_engine.GetWindow());
        SendDXInput(m_engine, kDXInputLeftDown);
    }
    VXLayoutWnd::OnLButtonDown(pt);
}

void CDXRenderWnd::OnLButtonUp(VXPoint pt)
{
    m_engine.RequestFrame();
    if (m_engine.IsInitialized()) {
        ReleaseCapture();
        // The hit test runs afresh, so the release goes to the object now under the cursor, which
        // need not be the one that got the press.
        SendDXInput(m_engine, kDXInputLeftUp);
    }
    VXLayoutWnd::OnLButtonUp(pt);
}

void CDXRenderWnd::OnRButtonDown(VXPoint pt)
{
    m_engine.RequestFrame();
    TakeFocus();
    if (m_engine.IsInitialized()) {
        SetCapture(m_engine.GetWindow());
        SendDXInput(m_engine, kDXInputRightDown);
    }
    VXLayoutWnd::OnRButtonDown(pt);
}

void CDXRenderWnd::OnRButtonUp(VXPoint pt)
{
    m_engine.RequestFrame();
    if (m_engine.IsInitialized()) {
        ReleaseCapture();
        SendDXInput(m_engine, kDXInputRightUp);
    }
    VXLayoutWnd::OnRButtonUp(pt);
}

void CDXRenderWnd::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    m_engine.RequestFrame();
    SendDXInput(m_engine, kDXInputKeyDown, int(nKey));
    VXLayoutWnd::OnKeyDown(nKey, nRepeat, nFlags);
}

void CDXRenderWnd::OnKeyUp(UINT nKey, UINT nRepeat, UINT nFlags)
{
    m_engine.RequestFrame();
    SendDXInput(m_engine, kDXInputKeyUp, int(nKey));
    VXLayoutWnd::OnKeyUp(nKey, nRepeat, nFlags);
}

void CDXRenderWnd::LayoutChildren(VXLayoutRect& area)
{
    m_engine.Resize(area.GetArea(0).Width(), area.GetArea(0).Height());
}
