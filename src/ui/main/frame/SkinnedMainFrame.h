#pragma once
// CSkinnedMainFrame: what makes the application's frame (CMainFrame, class "ZNFrame") a
// borderless, skinned top-level window. The user interface installs it into the frame
// (InstallSkinnedMainFrame); the frame hands it its messages first. It restores the stored
// placement, keeps the size between the skin's minimum and a maximum, fits a maximised frame to
// its ideal rectangle (leaving an auto-hiding taskbar reachable), places the frame for the
// full-screen modes, sets its region and the mini views' transparency, and does the caption, the
// ten hit regions, moving with snapping to the monitors' work areas and resizing from every
// edge and corner (FrameDrag.cpp).
//
// Rulings:
// - The frame answers WM_SETCURSOR only for the pointer over itself: its children keep their
//   own cursors, and a press refused while a modal window is open gets the default handling.
// - The desktop draws no system menu for the borderless frame, so it has no entries of ours.
// - The skin engine gives no region: the frame keeps its full rectangle.
// - The frame takes drops of media (play, add or import) while it exists.
// Thread: the UI thread.

#include <array>
#include <unordered_map>

#include "app/frame/FrameServices.h"
#include "platform/base/ThreadChecker.h"
#include "platform/window/Placement.h"
#include "platform/window/WinUser.h"
#include "ui/main/drop/DropTargetHost.h"

// What the main UI window tells the frame; the main UI window installs it. The defaults are a
// main UI window of no fixed size that gives the frame no inner area.
class ISkinnedFrameHost {
public:
    virtual ~ISkinnedFrameHost() = default;
    virtual bool HasFixedWidth() { return false; }
    virtual bool HasFixedHeight() { return false; }
    // The rectangle the main UI helper gives for the frame's client rectangle.
    virtual RECT GetInnerRect(const RECT& /*rcClient*/) { return RECT{}; }
};
// Null restores the defaults; not owned.
void SetSkinnedFrameHost(ISkinnedFrameHost* pHost);
ISkinnedFrameHost& GetSkinnedFrameHost();

// Half-open, as every RECT: the right and bottom edges lie outside.
inline bool FrameRectContains(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// The frame's hit regions, in index order.
enum EFrameRegion {
    eFrameCaption,
    eFrameTop,
    eFrameBottom,
    eFrameLeft,
    eFrameRight,
    eFrameTopLeft,
    eFrameBottomLeft,
    eFrameBottomRight,
    eFrameTopRight,
    eFrameInner,
    eFrameRegionCount
};

inline constexpr UINT_PTR kCheckMaximizeTimer = 100;
inline constexpr UINT kCheckMaximizeMs = 1000;
inline constexpr int kFrameBorderSize = 10;
inline constexpr int kFrameSnapDistance = 10;
inline constexpr int kSlimViewFrameWidth = 500;
inline constexpr int kFrameActivationCommand = 30014;
inline constexpr int kFrameMaximizeCommand = 10027;
inline constexpr int kFrameRestoreCommand = 10028;

class CSkinnedMainFrame final : public IMainFrameSkin {
public:
    CSkinnedMainFrame();
    ~CSkinnedMainFrame() override;
    CSkinnedMainFrame(const CSkinnedMainFrame&) = delete;
    CSkinnedMainFrame& operator=(const CSkinnedMainFrame&) = delete;

    // ---- IMainFrameSkin
    void OnFrameCreated(HWND hFrame) override;
    bool OnFrameMessage(HWND hFrame, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    void ShowFrame(HWND hFrame, int nShowCmd, const CWString& strPlacement, bool bUpdate, int cx, int cy) override;
    void OnActivationChanged() override { (void)UpdateFrameAlpha(); }

    HWND GetSafeHwnd() const { return m_hWnd; }
    // After a skin change: a fresh size notice of the current state.
    void SendSizeNotice();
    void LoadMinimumSize();
    SIZE GetMinimumSize() const { return m_sizeMinimum; }
    // The work area of the monitor nearest the frame, less 2 pixels on an edge where an
    // auto-hiding taskbar waits.
    void GetIdealMaximizeRect(RECT& rc);
    void ResizeToIdealMaximize();
    int SetFullScreenRect(int nLeft, int nTop, int nRight, int nBottom);
    int UpdateWindowRegion();
    int UpdateFrameAlpha();
    BYTE GetAlpha() const { return m_nAlpha; }

    // ---- Hit regions and drags (hWnd: the window that got the mouse message; pt: its client
    // coordinates). Bars hand the presses on their empty areas here.
    int BeginFrameDrag(HWND hWnd, POINT pt);
    int EndFrameDrag(HWND hWnd, POINT pt);
    void FrameMouseMove(HWND hWnd, POINT pt);
    int FrameDoubleClick(HWND hWnd, POINT pt);
    int ApplyFrameDrag(POINT ptScreen, const RECT& rcWindow);
    const RECT& GetHitRegion(int nIndex) const { return m_arcHitRegions[static_cast<size_t>(nIndex)]; }
    // The region whose drag runs; -1 for none.
    int GetDragRegion() const;

private:
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR nId);
    void OnPaint();
    bool OnSetCursor();
    bool IsRedundantSize(UINT nType) const;
    void ComputeHitRegions(int cx, int cy);
    bool CanResizeFrame() const;
    void ApplyDefaultPlacement(int cx, int cy, int nShowCmd);
    bool IsOnScreen() const;
    void ShowStoredPlacement(WINDOWPLACEMENT& placement, int& nShowCmd, bool bActivating, int cx, int cy);
    void ResizeCurrent(const CWString& strPlacement, int cx, int cy);
    POINT ToFrameClient(HWND hWnd, POINT pt) const;
    void StartDrag(int nRegion);
    void MoveCaptionDrag(POINT ptScreen, const RECT& rcWindow);
    void ApplyEdgeDrag(POINT ptScreen, const RECT& rcWindow);
    void ClearDragFlags() { m_abDrag.fill(false); }

    HWND m_hWnd = nullptr;
    POINT m_ptAnchor{};
    bool m_bMaximized = false;
    SIZE m_sizeLastMaximize{};
    SIZE m_sizeMinimum{};
    bool m_bClamping = false;
    bool m_bCreated = false;
    POINT m_ptEdgeOffset{};
    std::array<RECT, eFrameRegionCount> m_arcHitRegions{};
    std::array<bool, eFrameRegionCount> m_abDrag{};
    std::unordered_map<HMONITOR, RECT> m_mapWorkAreas;
    UINT m_nLastSizeType = static_cast<UINT>(SIZE_RESTORED);
    bool m_bPainted = false;
    RECT m_rcLastWindow{};
    BYTE m_nAlpha = 255;
    CMediaDropTargetHost m_dropHost;
    bool m_bPaintBlack = false;
    CThreadChecker m_threadChecker;
};

// The frame's skin while one is installed and its window lives; null otherwise.
CSkinnedMainFrame* GetSkinnedMainFrame();
// 80 % of the work area of the first monitor, rounded; a width or height other than -1 replaces
// the computed one.
SIZE GetDefaultFrameSize(int cx, int cy);
// Makes every main frame a skinned one (start-up, before the frame is made).
void InstallSkinnedMainFrame();
