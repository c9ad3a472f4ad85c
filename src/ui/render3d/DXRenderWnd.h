#pragma once
// CDXRenderWnd: a child window of the kit ("Vantrel Direct3D Class") that hosts a CDXCore. Its
// first paint starts the engine, every paint draws a frame and shows the last one the render
// thread read back (the error text when the frame fails), the kit's layout resizes the frame
// buffer with it, keys go to the scene's root (input kinds 5 and 6) and mouse input to the object
// under the cursor.
// Frames come on demand: input, a change of the scene and the scene's own moving ask for the
// next one, and a scene at rest keeps its last frame without drawing (its message lines ask for
// one more frame when they go).
// Thread: the UI thread.

#include "ui/framework/LayoutWnd.h"
#include "ui/render3d/DXCore.h"

inline constexpr char16_t kDXRenderWndClass[] = u"Vantrel Direct3D Class";

// A window's input to a running engine's scene: mouse kinds (0/1 left down/up, 2/3 right, 4
// move) to the object under the cursor, a move also tracking the mouse delta; key kinds (5
// down, 6 up, with the key code) to the root, which passes them down.
void SendDXInput(CDXCore& engine, int nKind, int nValue = 0);
// WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
inline constexpr DWORD kDXRenderWndStyle = 0x52000000;

class CDXRenderWnd : public VXLayoutWnd {
public:
    CDXRenderWnd();
    ~CDXRenderWnd() override;

    bool Create(const VXWndRef& refParent, const CWString& strText, const VXRect& rc);
    // Starts the engine once; 1 while it runs.
    int EnsureEngine();
    CDXCore& GetEngine() { return m_engine; }

protected:
    // The engine has started: owners build their scene here; 1 goes on.
    virtual int OnEngineReady() { return 1; }

    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    LRESULT OnEraseBackground(HDC hDC) override;
    LRESULT OnGetDlgCode() override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnRButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnKeyUp(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnTimer(UINT_PTR nId) override;
    int GetCursorId(VXPoint /*pt*/) override { return kArrowCursor; }
    void LayoutChildren(VXLayoutRect& area) override;

private:
    static constexpr int kArrowCursor = 0x7F00;
    static constexpr UINT_PTR kMessageLinesTimer = 1;

    void TakeFocus();

    CDXCore m_engine;
    int m_bEngineReady = 0;
    VXPoint m_ptLastMouse{0, 0};
};
