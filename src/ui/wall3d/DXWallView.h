#pragma once
// CDXWallView: the library view's 3D mode, a drawing window ("3DWnd") that shows the view's
// files as the 3D wall. Dragging slides the wall, the wheel zooms, a click opens a tile and a
// click (or Enter) on its card plays; the arrows move the selection and the card's rows.
// It answers the router's view commands: a content update (34007 with bit 0x10) and a new
// search (34060) refill the wall, 26009 opens the view's options. InstallDXWallView gives the
// library view the provider that makes it.
// Thread: the UI thread.

#include "ui/render3d/DXRenderWnd.h"

class CDXWallController;
class CHVViewInfo;

class CDXWallView final : public CDXRenderWnd {
public:
    // The view's place supplies the files and their sort (none: an empty wall).
    explicit CDXWallView(CHVViewInfo* pViewInfo);
    ~CDXWallView() override;

    // The view's files, sorted as the view sorts them, onto the wall; 0 before the engine runs.
    int Fill();
    // The view's engine settings: 512 x 512 textures, anti-aliasing 4 (or the most the device
    // has below it), 60 frames a second.
    static void ConfigureEngine(CDXCore& engine);
    CDXWallController* GetController() const { return m_pController; }

protected:
    int OnEngineReady() override;
    bool OnCreate(CREATESTRUCTW* pCreate) override;
    void OnDestroy() override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;

private:
    CHVViewInfo* const m_pViewInfo;
    CDXWallController* m_pController = nullptr;
    VXPoint m_ptLast{0, 0};
    bool m_bLeftDown = false;
    bool m_bDragged = false;
};

inline constexpr int kDXWallViewOptions = 26009;
inline constexpr int kDXWallSearchChanged = 34060;
inline constexpr LPARAM kDXWallContentUpdate = 0x10;

// The library view's 3D seam gets the wall's engine.
void InstallDXWallView();
