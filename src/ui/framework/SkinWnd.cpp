/*
 * Paints a window into an off-screen buffer and lends that picture to other windows that need it
 * as their background. PaintToDC is the centre: screen painting, background requests and the start
 * of an animation all run it, and only the first gives it a device context to copy to. The buffer
 * in m_spDrawContext is made on demand, can be released by a timer after painting and goes away
 * with the window, so reach it through GetDrawContext unless a paint has just succeeded.
 */
#include "ui/framework/SkinWnd.h"

#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "ui/framework/PopupAnimation.h"

namespace {

// Product colours of the dialog background without a skin item, and of solid backgrounds.
constexpr int kSkinWndBackgroundColour = 4;
constexpr int kSkinWndSolidBackgroundColour = 2;

} // namespace

VXSkinWnd::VXSkinWnd() = default;

VXSkinWnd::~VXSkinWnd() = default;

LRESULT VXSkinWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_ENABLE:
        // Items may look different when disabled, so everything is repainted; the message still
        // goes on to the base class.
        InvalidateRect(nullptr, true);
        break;
    case WM_VX_BACKGROUND:
    case WM_VX_OLDBACKGROUND:
        return AnswerBackgroundRequest(reinterpret_cast<const SVXBackgroundRequest*>(wParam));
    default:
        break;
    }
    return VXLayoutWnd::WindowProc(nMessage, wParam, lParam);
}

LRESULT VXSkinWnd::AnswerBackgroundRequest(const SVXBackgroundRequest* pRequest)
{
    // The null device context renders into the buffer without touching the screen. Success also
    // means that m_spDrawContext exists, which the next step relies on.
    if (!pRequest || !PaintToDC(nullptr, pRequest->rect))
        return 0;
    const VXPaintImage* pBuffer = m_spDrawContext->GetImage();
    const HDC hTarget = pRequest->pTarget ? pRequest->pTarget->GetDC() : pRequest->hTargetDC;
    pBuffer->CopyRectTo(hTarget, pRequest->rect, pRequest->x, pRequest->y);
    return 1;
}

void VXSkinWnd::DrawBackground(VXDrawContext& dc, const VXRect& rc)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (const CVXSkinItem* pBack = pSkinning ? pSkinning->GetItem(u"Frame", u"DialogBack") : nullptr) {
        // Once the skin has this item the product colour is not used, even when the flag test
        // skips the drawing.
        if (dc.TestImageFlag())
            pBack->Draw(dc.GetDC(), rc.ToRECT(), 0, 255);
        return;
    }
    dc.FillRect(rc, static_cast<COLORREF>(GetProductInfoInt(kSkinWndBackgroundColour)));
}

void VXSkinWnd::DrawSolidBackground(VXDrawContext& dc, const VXRect& rc)
{
    // Fills are opaque, whatever the colour's top byte says.
    dc.FillRect(rc, static_cast<COLORREF>(GetProductInfoInt(kSkinWndSolidBackgroundColour)));
}

// Climbs the parent chain and lets the first ancestor that answers draw into dc's image. False
// means that no ancestor answered, also when the fallback has filled the area.
bool VXSkinWnd::DrawParentBackground(VXDrawContext& dc, const VXRect& rc, bool bFallBack)
{
    // Screen coordinates are the common ground: each ancestor's rectangle is converted from them,
    // while x and y stay in this window's own coordinates.
    const VXRect rcScreen = ClientToScreenRect(rc);
    VXWndRef ref = GetParentRef();
    while (ref.GetHwnd()) {
        VXBasicWnd* pAncestor = ref.GetWnd();
        // A parent handle without a window object ends the climb, because the next parent is found
        // through that object.
        if (!pAncestor)
            break;
        SVXBackgroundRequest request;
        request.rect = pAncestor->ScreenToClientRect(rcScreen);
        request.pTarget = dc.GetImage();
        request.x = rc.left;
        request.y = rc.top;
        if (::SendMessageW(ref.GetHwnd(), WM_VX_BACKGROUND, reinterpret_cast<WPARAM>(&request), 0))
            return true;
        ref = pAncestor->GetParentRef();
    }
    if (bFallBack)
        DrawBackground(dc, rc);
    return false;
}

VXDrawContext& VXSkinWnd::GetDrawContext()
{
    if (!m_spDrawContext)
        m_spDrawContext = std::make_unique<VXDrawContext>();
    return *m_spDrawContext;
}

void VXSkinWnd::DiscardAnimation()
{
    m_spAnimation.reset();
}

VXPopupAnimation& VXSkinWnd::GetAnimation()
{
    if (!m_spAnimation)
        m_spAnimation = std::make_unique<VXPopupAnimation>(m_hWnd);
    return *m_spAnimation;
}

bool VXSkinWnd::PaintToDC(HDC hDC, const VXRect& rc)
{
    const bool bLive = IsWindow();
    const VXRect rcClient = bLive ? GetClientRect() : VXRect();
    VXPoint ptCursor;
    if (m_hWnd) {
        POINT pt{};
        GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        ptCursor = VXPoint(pt.x, pt.y);
    }
    VXDrawContext& dc = GetDrawContext();
    if (!dc.Prepare(rcClient.Width(), rcClient.Height()))
        return false;
    // StartAnimation turns this off, so a picture made only for the animation does not send items
    // cursor notifications.
    if (notifyItemsWhilePainting)
        NotifyItemsAtPoint(ptCursor);
    dc.SaveDC();
    // An empty rectangle asks for the whole client area.
    const VXRect rcClip = (rc.Width() > 0 && rc.Height() > 0) ? rc : rcClient;
    dc.GetImage()->SetClipRect(&rcClip);
    // When PaintContent declines, nothing is copied to the screen, yet the function still returns
    // true. The animation frame is drawn after the content and before the copy, so both reach the
    // screen in one step.
    if (PaintContent(dc, rcClient, ptCursor)) {
        if (m_spAnimation)
            m_spAnimation->DrawFrame(dc);
        // Only the painted part: the rest of the window already shows what it should.
        if (hDC)
            dc.CopyToDC(hDC, rcClip);
    }
    dc.RestoreDC();
    // The clip rectangle is a local variable and the image outlives this call, so the clip is
    // removed before returning.
    dc.GetImage()->SetClipRect(nullptr);
    return true;
}

bool VXSkinWnd::StartAnimation(int nDuration, const VXRect& rc)
{
    const VXRect rcUsed = (rc.Width() > 0 && rc.Height() > 0) ? rc : GetClientRect();
    notifyItemsWhilePainting = false;
    // The buffer has to hold the finished picture before Start is given the draw context.
    PaintToDC(nullptr, rcUsed);
    notifyItemsWhilePainting = true;
    GetAnimation().Start(GetDrawContext(), nDuration, rcUsed);
    return true;
}

LRESULT VXSkinWnd::OnEraseBackground(HDC)
{
    // Non-zero tells Windows that the background is done, which avoids a flash of erased window
    // before the buffer is copied.
    return 1;
}

void VXSkinWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    // A paint that arrives while one is running, for instance through a message sent by an item,
    // is dropped.
    if (m_bPainting)
        return;
    m_bPainting = true;
    PaintToDC(pPaint->hdc, VXRect(pPaint->rcPaint));
    // Setting a timer with the same id restarts it, so the delay counts from the last paint and a
    // window that keeps repainting keeps its buffer.
    if (releaseBufferAfterPaint && !keepBuffer)
        SetTimer(m_hWnd, kVXTimerReleaseBuffer, c_nReleaseDelay, nullptr);
    m_bPainting = false;
}

void VXSkinWnd::OnTimer(UINT_PTR nId)
{
    // The animation sees each timer first and can claim it.
    if (m_spAnimation && m_spAnimation->OnTimer(nId))
        return;
    if (nId == kVXTimerReleaseBuffer) {
        KillTimer(m_hWnd, kVXTimerReleaseBuffer);
        // The conditions are tested again because they may have changed during the delay. Only the
        // image is released; the context object stays for the next paint.
        if (releaseBufferAfterPaint && !keepBuffer && m_spDrawContext)
            m_spDrawContext->ReleaseImage();
        return;
    }
    VXLayoutWnd::OnTimer(nId);
}

void VXSkinWnd::OnDestroy()
{
    m_spDrawContext.reset();
    VXLayoutWnd::OnDestroy();
}
