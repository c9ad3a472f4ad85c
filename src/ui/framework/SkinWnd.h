#pragma once
// VXSkinWnd: the base of skinned kit windows. Every paint renders into an offscreen buffer
// that is copied to the screen in one step. Transparent parts show the background of the
// nearest skinned ancestor: a child asks its ancestors, nearest first, to render their own
// content under its rectangle into its buffer (WM_VX_BACKGROUND); the first skinned one
// answers. An idle window drops its buffer 2.5 s after its last paint.
// Thread: the UI thread.

#include <memory>

#include "ui/framework/DrawContext.h"
#include "ui/framework/LayoutWnd.h"

// What WM_VX_BACKGROUND points to in wParam.
struct SVXBackgroundRequest {
    VXRect rect;                     // in the receiver's client coordinates
    HDC hTargetDC = nullptr;         // used without a target image
    VXPaintImage* pTarget = nullptr; // the image to render into
    int x = 0;                       // where rect's top left goes in the target
    int y = 0;
};

class VXPopupAnimation;

class VXSkinWnd : public VXLayoutWnd {
public:
    static constexpr UINT c_nReleaseDelay = 2500;

    VXSkinWnd();
    ~VXSkinWnd() override;

    const char* GetTypeName() const override { return "VXSkinWnd"; }
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // Draws the window's content; false when nothing was painted.
    virtual bool PaintContent(VXDrawContext& /*dc*/, const VXRect& /*rcClient*/, VXPoint /*ptCursor*/) { return false; }
    virtual void NotifyItemsAtPoint(VXPoint /*ptCursor*/) {}
    // The skin's dialog background; without a skin the face colour of dialogs.
    virtual void DrawBackground(VXDrawContext& dc, const VXRect& rc);
    virtual void DrawSolidBackground(VXDrawContext& dc, const VXRect& rc);
    // The nearest skinned ancestor's content under rc; else, with bFallBack, DrawBackground.
    // True when an ancestor painted.
    virtual bool DrawParentBackground(VXDrawContext& dc, const VXRect& rc, bool bFallBack);

    VXDrawContext& GetDrawContext();
    bool HasDrawBuffer() const { return m_spDrawContext && m_spDrawContext->TestImageFlag(); }
    VXPopupAnimation& GetAnimation();
    // Renders into the buffer clipped to rc (the client area when empty) and copies the
    // client area to hDC when one is given; false when the buffer cannot be made.
    bool PaintToDC(HDC hDC, const VXRect& rc);
    // The content now fades out over what is painted during the next nDuration ms.
    bool StartAnimation(int nDuration, const VXRect& rc);
    // Drops a running fade (the content under it moved).
    void DiscardAnimation();

    bool keepBuffer = false;
    bool releaseBufferAfterPaint = true;
    bool notifyItemsWhilePainting = true;

protected:
    LRESULT OnEraseBackground(HDC hDC) override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    void OnTimer(UINT_PTR nId) override;
    void OnDestroy() override;

private:
    std::unique_ptr<VXDrawContext> m_spDrawContext;
    std::unique_ptr<VXPopupAnimation> m_spAnimation;
    bool m_bPainting = false;

    LRESULT AnswerBackgroundRequest(const SVXBackgroundRequest* pRequest);
};
