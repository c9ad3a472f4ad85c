// The paint cycle with real DCs, window DCs' visible regions and the composited desktop.

#include <algorithm>
#include <filesystem>
#include <span>
#include <thread>
#include <vector>

#include <cairo/cairo.h>

#include "CompositeTestSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WindowManager.h"
#include "platform/window/WindowRegion.h"

namespace {

// Fixture with a parent and two overlapping children whose colours tell at any desktop pixel which
// window was drawn there. Tests call MakeOverlappingChildren first, because the expectations and
// the three handles rely on it.
class CPaintCompositeTest : public CCompositeTest {
protected:
    // A white popup at (100, 100), 200 x 150, with a green child and a red child above it
    // that overlap at (70, 50)-(120, 80) of the parent's client area.
    void MakeOverlappingChildren(DWORD dwParentStyle = 0)
    {
        m_hParent = Make(WS_POPUP | WS_VISIBLE | dwParentStyle, RECT{100, 100, 300, 250});
        // WS_CLIPSIBLINGS keeps the lower child from painting over the upper one in the overlap,
        // whichever of them paints last.
        const DWORD dwChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        // A new child goes below its siblings: the upper one is made first.
        m_hUpper = Make(dwChild, RECT{70, 50, 170, 110}, m_hParent, kRed);
        m_hLower = Make(dwChild, RECT{20, 20, 120, 80}, m_hParent, kGreen);
        // GW_CHILD gives the topmost child, so this confirms the stacking on which the colour
        // checks rest.
        ASSERT_EQ(GetWindow(m_hParent, GW_CHILD), m_hUpper);
        UpdateWindow(m_hParent);
    }

    // Parent-client points: the parent alone, the lower child alone, the overlap, the upper
    // child alone.
    void ExpectChildrenComposited(COLORREF crParent)
    {
        // Desktop points are the parent's client points plus (100, 100): this one is (5, 5), and
        // the others are (30, 30), (80, 60) in the overlap and (150, 100).
        EXPECT_EQ(DesktopPixel(105, 105), Opaque(crParent));
        EXPECT_EQ(DesktopPixel(130, 130), Opaque(kGreen));
        EXPECT_EQ(DesktopPixel(180, 160), Opaque(kRed));
        EXPECT_EQ(DesktopPixel(250, 200), Opaque(kRed));
    }

    HWND m_hParent = nullptr;
    HWND m_hLower = nullptr;
    HWND m_hUpper = nullptr;
};

TEST_F(CPaintCompositeTest, OverlappingChildrenArePaintedClippedAndComposited)
{
    MakeOverlappingChildren();
    ExpectChildrenComposited(kWhite);
    // Left of and above the parent, where the desktop colour must show.
    EXPECT_EQ(DesktopPixel(50, 50), Opaque(GetSysColor(COLOR_DESKTOP)));
}

TEST_F(CPaintCompositeTest, ClipChildrenKeepsChildrenWhenTheParentRepaints)
{
    MakeOverlappingChildren(WS_CLIPCHILDREN);
    // Changes the colour that the parent paints with before the redraw, so blue proves that the
    // parent really painted again while its children stayed as they were.
    SetWindowLongPtrW(m_hParent, GWLP_USERDATA, static_cast<LONG_PTR>(kBlue) | 0x1000000);
    // RDW_UPDATENOW has the paint done before the call returns, so the pixels can be checked
    // without running a message loop.
    RedrawWindow(m_hParent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ExpectChildrenComposited(kBlue);

    // A DC of the parent is clipped the same way.
    HDC hdc = GetDC(m_hParent);
    RECT rcAll{0, 0, 200, 150};
    // Covers the whole client area, children included. Only the clipping of the DC by
    // WS_CLIPCHILDREN keeps the red and green pixels.
    FillRect(hdc, &rcAll, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(ReleaseDC(m_hParent, hdc), 1);
    ExpectChildrenComposited(kBlack);
}

TEST_F(CPaintCompositeTest, WindowPngIsTheWindowWithoutTheWindowsAboveIt)
{
    MakeOverlappingChildren();
    // Covers the parent's lower right corner, from (250, 200) to (300, 250) on the desktop. The
    // desktop check that follows proves the cover is really there before the picture is compared.
    HWND hAbove = Make(WS_POPUP | WS_VISIBLE, RECT{250, 200, 400, 300}, nullptr, kBlack);
    UpdateWindow(hAbove);
    EXPECT_EQ(DesktopPixel(260, 210), Opaque(kBlack));

    const auto path = HomePath() / "window.png";
    ASSERT_TRUE(CCompositor::Get().SaveWindowPng(m_hParent, path.string()));
    cairo_surface_t* pPng = cairo_image_surface_create_from_png(path.string().c_str());
    ASSERT_EQ(cairo_surface_status(pPng), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(pPng), 200);
    EXPECT_EQ(cairo_image_surface_get_height(pPng), 150);
    // Reads one pixel. The stride counts bytes and may exceed the width times four, so the row is
    // found in bytes and then indexed in 32-bit pixels. It reads the surface's memory, so it must
    // not be used after the surface is destroyed.
    const auto PngPixel = [pPng](int x, int y) {
        const auto* pRow = cairo_image_surface_get_data(pPng) + y * cairo_image_surface_get_stride(pPng);
        return reinterpret_cast<const uint32_t*>(pRow)[x];
    };
    EXPECT_EQ(PngPixel(5, 5), Opaque(kWhite));
    EXPECT_EQ(PngPixel(30, 30), Opaque(kGreen));
    EXPECT_EQ(PngPixel(160, 105), Opaque(kRed)); // under the black window on the desktop
    // The surface loaded from the file belongs to the caller and has to be given back.
    cairo_surface_destroy(pPng);

    const auto pathDesktop = HomePath() / "desktop.png";
    EXPECT_TRUE(CCompositor::Get().SaveDesktopPng(pathDesktop.string()));
    EXPECT_TRUE(std::filesystem::exists(pathDesktop));
}

TEST_F(CPaintCompositeTest, ShapedWindowCompositesOnlyItsRegion)
{
    HWND hWnd = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250}, nullptr, kBlue);
    // The window takes over the region when the call succeeds, so the test must not delete it. Its
    // coordinates count from the window's corner, and the ellipse fills the 200 x 150 window.
    ASSERT_NE(SetWindowRgn(hWnd, CreateEllipticRgn(0, 0, 200, 150), TRUE), 0);
    UpdateWindow(hWnd);
    // The middle of the ellipse. The next two points lie 2 px inside opposite corners of the
    // window's rectangle, but outside the ellipse.
    EXPECT_EQ(DesktopPixel(200, 175), Opaque(kBlue));
    EXPECT_EQ(DesktopPixel(102, 102), Opaque(GetSysColor(COLOR_DESKTOP)));
    EXPECT_EQ(DesktopPixel(298, 248), Opaque(GetSysColor(COLOR_DESKTOP)));

    // Its DCs do not reach outside the shape either.
    HDC hdc = GetDC(hWnd);
    EXPECT_TRUE(PtVisible(hdc, 100, 75));
    EXPECT_FALSE(PtVisible(hdc, 2, 2));
    ReleaseDC(hWnd, hdc);
}

// What ProbingProc saw during a paint. The two flags start out as the opposite of what the test
// expects, so a paint that never happens cannot pass.
struct SPaintProbe {
    int nPaints = 0;
    RECT rcClip{};
    RECT rcPaint{};
    BOOL bGapVisible = TRUE;
    BOOL bInsideVisible = FALSE;
};

SPaintProbe g_probe;

// Replaces the window's own procedure for one test. It measures between BeginPaint and EndPaint,
// because that is when the DC is clipped to the update region, and passes other messages on.
LRESULT ProbingProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage != WM_PAINT)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWnd, &ps);
    ++g_probe.nPaints;
    GetClipBox(hdc, &g_probe.rcClip);
    g_probe.rcPaint = ps.rcPaint;
    // Lies in the gap between the two invalid rectangles, x from 60 to 100; the second point is
    // inside the first rectangle.
    g_probe.bGapVisible = PtVisible(hdc, 80, 30);
    g_probe.bInsideVisible = PtVisible(hdc, 15, 25);
    EndPaint(hWnd, &ps);
    return 0;
}

TEST_F(CPaintCompositeTest, BeginPaintClipsToTheUpdateRegion)
{
    HWND hWnd = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250});
    // Lets the normal procedure do the first, full paint, so the probe meets just the two
    // rectangles invalidated below.
    UpdateWindow(hWnd);
    SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProbingProc));
    g_probe = SPaintProbe{};
    const RECT rcA{10, 20, 60, 70};
    const RECT rcB{100, 20, 120, 40};
    InvalidateRect(hWnd, &rcA, FALSE);
    InvalidateRect(hWnd, &rcB, FALSE);
    UpdateWindow(hWnd);
    // Two invalidations before an update are merged into one paint.
    ASSERT_EQ(g_probe.nPaints, 1);
    // The box around both rectangles. It also encloses the gap between them, so the box alone
    // would not show whether the clip keeps the two apart; the point in the gap does.
    const RECT rcBounds{10, 20, 120, 70};
    EXPECT_TRUE(RectsEqual(g_probe.rcClip, rcBounds));
    EXPECT_TRUE(RectsEqual(g_probe.rcPaint, rcBounds));
    EXPECT_FALSE(g_probe.bGapVisible);
    EXPECT_TRUE(g_probe.bInsideVisible);
}

TEST_F(CPaintCompositeTest, UpdateRegionTakesRegions)
{
    HWND hWnd = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250});
    UpdateWindow(hWnd);
    HRGN hInvalid = CreateRectRgn(0, 0, 10, 10);
    HRGN hSecond = CreateRectRgn(50, 50, 60, 70);
    CombineRgn(hInvalid, hInvalid, hSecond, RGN_OR);
    EXPECT_TRUE(InvalidateRgn(hWnd, hInvalid, FALSE));

    // GetUpdateRgn copies into a region that must already exist, so an empty one is made first.
    HRGN hUpdate = CreateRectRgn(0, 0, 0, 0);
    // Two separate rectangles make a complex region. Once the first has been validated, the second
    // alone is left and the result is a simple one.
    EXPECT_EQ(GetUpdateRgn(hWnd, hUpdate, FALSE), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(hUpdate, hInvalid));
    HRGN hFirst = CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(ValidateRgn(hWnd, hFirst));
    EXPECT_EQ(GetUpdateRgn(hWnd, hUpdate, FALSE), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(hUpdate, hSecond));

    // A handle that is not a region is refused.
    HBRUSH hBrush = CreateSolidBrush(kRed);
    EXPECT_FALSE(RedrawWindow(hWnd, nullptr, reinterpret_cast<HRGN>(hBrush), RDW_INVALIDATE));
    // InvalidateRgn and ValidateRgn leave their regions with the caller, unlike SetWindowRgn, so
    // the test deletes them itself.
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(hInvalid), static_cast<HGDIOBJ>(hSecond), static_cast<HGDIOBJ>(hUpdate),
                      static_cast<HGDIOBJ>(hFirst), static_cast<HGDIOBJ>(hBrush)})
        DeleteObject(h);
}

// The child has WS_VISIBLE itself but its parent does not, so nothing of it can be seen.
TEST_F(CPaintCompositeTest, DcOfAChildOfAHiddenWindowDrawsNothing)
{
    HWND hParent = Make(WS_POPUP, RECT{100, 100, 300, 250});
    HWND hChild = Make(WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, hParent);
    HDC hdc = GetDC(hChild);
    // Having nothing to draw on is no error: the DC is valid and its visible region is empty.
    ASSERT_NE(hdc, nullptr);
    RECT rcClip;
    EXPECT_EQ(GetClipBox(hdc, &rcClip), NULLREGION);
    RECT rc{0, 0, 50, 50};
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(hChild, hdc);
    // This parent pixel is the child's (10, 10), inside the filled square. Opaque black would read
    // as non-zero because of its alpha, so 0 means that nothing was drawn.
    EXPECT_EQ(SurfacePixel(hParent, 20, 20), 0u);
}

// Which points of the lower child a DC may draw, by GetDCEx flags. The lower child has no
// WS_CLIPSIBLINGS / WS_CLIPCHILDREN of its own (DCX_CACHE ignores them anyway), a child of
// its own at (10, 10)-(30, 30), and its right part lies outside the parent's client area.
struct SDcCase {
    // Passed to GetDCEx for this case.
    DWORD dwFlags;
    POINT pt; // lower child's client (DCX_WINDOW: window) coordinates
    bool bVisible;
};

TEST_F(CPaintCompositeTest, GetDCExFlagsShapeTheVisibleRegion)
{
    HWND hParent = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250});
    // Covers the parent's area from (150, 60) to (190, 120), which includes the lower child's
    // client point (40, 50).
    Make(WS_CHILD | WS_VISIBLE, RECT{150, 60, 190, 120}, hParent); // made first: above hLower
    // The one-pixel border puts its client origin at (121, 21) in the parent. Client point (90, 5)
    // is therefore at x = 211, beyond the parent's width of 200.
    HWND hLower = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{120, 20, 240, 100}, hParent);
    Make(WS_CHILD | WS_VISIBLE, RECT{10, 10, 30, 30}, hLower);
    // Points are tried with and without a flag where possible, so a changed result is due to that
    // flag. Client (-1, -1) and window (0, 0) name the same border pixel, visible just in the
    // window DC.
    const SDcCase aCases[] = {
        {DCX_CACHE, POINT{5, 5}, true},
        {DCX_CACHE, POINT{40, 50}, true}, // under the sibling
        {DCX_CACHE | DCX_CLIPSIBLINGS, POINT{40, 50}, false},
        {DCX_CACHE | DCX_CLIPSIBLINGS, POINT{5, 5}, true},
        {DCX_CACHE, POINT{15, 15}, true}, // over its own child
        {DCX_CACHE | DCX_CLIPCHILDREN, POINT{15, 15}, false},
        {DCX_CACHE, POINT{90, 5}, false},            // beyond the parent's client area
        {DCX_CACHE, POINT{-1, -1}, false},           // the border is not the client area
        {DCX_CACHE | DCX_WINDOW, POINT{0, 0}, true}, // ... but a window DC's
        {DCX_CACHE | DCX_WINDOW, POINT{16, 16}, true},
    };
    for (const auto& c : aCases) {
        HDC hdc = GetDCEx(hLower, nullptr, c.dwFlags);
        ASSERT_NE(hdc, nullptr);
        // PtVisible returns a BOOL, so it is turned into a real truth value before the comparison.
        EXPECT_EQ(PtVisible(hdc, c.pt.x, c.pt.y) != FALSE, c.bVisible)
            << "flags 0x" << std::hex << c.dwFlags << std::dec << " at " << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(WindowFromDC(hdc), hLower);
        ReleaseDC(hLower, hdc);
    }
}

TEST_F(CPaintCompositeTest, ScreenDcReadsTheComposedDesktop)
{
    HWND hWnd = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250}, nullptr, kBlue);
    UpdateWindow(hWnd);
    HDC hdc = GetDC(nullptr);
    ASSERT_NE(hdc, nullptr);
    // GetPixel returns a COLORREF without alpha, so the colour is compared directly and not
    // through Opaque.
    EXPECT_EQ(GetPixel(hdc, 150, 150), kBlue);
    EXPECT_EQ(GetPixel(hdc, 50, 50), GetSysColor(COLOR_DESKTOP));
    EXPECT_EQ(WindowFromDC(hdc), GetDesktopWindow());
    EXPECT_EQ(ReleaseDC(nullptr, hdc), 1);
    // The first release ended the DC, so a second one finds nothing to release and returns 0.
    EXPECT_EQ(ReleaseDC(nullptr, hdc), 0);
}

TEST_F(CPaintCompositeTest, ResizeKeepsPixelsAndErasesTheNewArea)
{
    HWND hWnd = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 200, 180});
    UpdateWindow(hWnd);
    HDC hdc = GetDC(hWnd);
    // A mark that no paint of this window would make, so finding it later means that the old
    // pixels were kept.
    SetPixel(hdc, 10, 10, kRed);
    ReleaseDC(hWnd, hdc);
    // Grows the window from 100 x 80 to 150 x 120 without moving it or changing its order.
    SetWindowPos(hWnd, nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(hWnd);
    auto spSurface = CCompositor::Get().SurfaceFor(hWnd);
    EXPECT_EQ(spSurface->Width(), 150);
    EXPECT_EQ(spSurface->Height(), 120);
    EXPECT_EQ(SurfacePixel(hWnd, 10, 10), Opaque(kRed));
    // Outside the old 100 x 80, so its white comes from erasing the area that was added.
    EXPECT_EQ(SurfacePixel(hWnd, 140, 110), Opaque(kWhite));
}

TEST_F(CPaintCompositeTest, HeldDcsFollowTheirWindows)
{
    HWND hWnd = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 200, 180});
    HWND hChild = Make(WS_CHILD | WS_VISIBLE, RECT{10, 10, 30, 30}, hWnd);
    UpdateWindow(hWnd);
    // Both DCs are taken before the windows change and used afterwards, so they must pick up the
    // new size and position by themselves.
    HDC hdcTop = GetDC(hWnd);
    HDC hdcChild = GetDC(hChild);
    SetWindowPos(hWnd, nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hChild, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Lies wholly beyond the old 100 x 80 size. A DC that still had the old clip or the old
    // surface would leave it unpainted.
    const RECT rcNewPart{120, 100, 130, 110};
    FillRect(hdcTop, &rcNewPart, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetPixel(hdcChild, 0, 0, kRed);
    EXPECT_EQ(SurfacePixel(hWnd, 125, 105), Opaque(kBlack));
    // The child's (0, 0) at its new place in the parent, not at the old (10, 10).
    EXPECT_EQ(SurfacePixel(hWnd, 40, 50), Opaque(kRed));
    ReleaseDC(hChild, hdcChild);
    ReleaseDC(hWnd, hdcTop);
}

TEST_F(CPaintCompositeTest, DefaultFrameAndCaption)
{
    HWND hBorder = Make(WS_POPUP | WS_VISIBLE | WS_BORDER, RECT{100, 100, 200, 180});
    HWND hCaption = Make(WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{300, 100, 500, 250});
    UpdateWindow(hBorder);
    UpdateWindow(hCaption);
    EXPECT_EQ(SurfacePixel(hBorder, 0, 0), Opaque(GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_EQ(SurfacePixel(hBorder, 50, 40), Opaque(kWhite));

    // WS_CAPTION is a dialog frame (a raised edge, then the face colour) and a caption bar
    // whose colour follows activation; the text is at the left.
    EXPECT_EQ(SurfacePixel(hCaption, 2, 60), Opaque(GetSysColor(COLOR_BTNFACE)));
    // 3 px of frame plus 10 px puts the row inside the caption bar.
    const int nCaptionY = 3 + 10;
    // Sent directly, so the caption is redrawn in either state without the window really being
    // activated. The pixel at x = 190 is near the right end, away from the text.
    SendMessageW(hCaption, WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(SurfacePixel(hCaption, 190, nCaptionY), Opaque(GetSysColor(COLOR_INACTIVECAPTION)));
    SendMessageW(hCaption, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(SurfacePixel(hCaption, 190, nCaptionY), Opaque(GetSysColor(COLOR_ACTIVECAPTION)));
    EXPECT_EQ(SurfacePixel(hCaption, 100, 60), Opaque(kWhite));
}

// Records what the window system tells the backend.
class CRecordingBackend final : public IWindowBackend {
public:
    // A fixed single monitor, so the layout does not depend on where the tests run.
    std::vector<SMonitorDesc> GetMonitors() override
    {
        return {SMonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, true}};
    }
    void OnTopLevelChanged(HWND hWnd) override { m_ahTopLevelChanged.push_back(hWnd); }
    // Stores a copy of the rectangle, since the reference need not outlive the call.
    void OnSurfaceChanged(HWND hWnd, const RECT& rcDirty) override { m_aSurfaceChanged.push_back({hWnd, rcDirty}); }

    // In order of arrival and with repeats, so a test can ask which window was reported last.
    std::vector<HWND> m_ahTopLevelChanged;
    std::vector<std::pair<HWND, RECT>> m_aSurfaceChanged;
};

TEST_F(CPaintCompositeTest, BackendHearsOfChangedPixelsAndWindows)
{
    auto spOwned = std::make_unique<CRecordingBackend>();
    // Ownership moves to the window manager in the next line. This pointer stays good as long as
    // the recorder is installed and must not be used after the old backend is put back.
    CRecordingBackend* pBackend = spOwned.get();
    auto spPrevious = CWindowManager::Get().InstallBackend(std::move(spOwned));

    HWND hTop = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250});
    HWND hChild = Make(WS_CHILD | WS_VISIBLE, RECT{20, 30, 70, 70}, hTop);
    HWND hOther = Make(WS_POPUP | WS_VISIBLE, RECT{400, 100, 500, 250});
    UpdateWindow(hTop);
    // Drops what creation and the first paint reported, leaving the list to the one DC below.
    pBackend->m_aSurfaceChanged.clear();
    // Nothing is drawn, yet taking and releasing the DC reports the child's area once: the
    // top-level window that owns the surface, with the rectangle in that window's coordinates.
    HDC hdc = GetDC(hChild);
    ReleaseDC(hChild, hdc);
    ASSERT_EQ(pBackend->m_aSurfaceChanged.size(), 1u);
    EXPECT_EQ(pBackend->m_aSurfaceChanged[0].first, hTop);
    EXPECT_TRUE(RectsEqual(pBackend->m_aSurfaceChanged[0].second, RECT{20, 30, 70, 70}));

    pBackend->m_ahTopLevelChanged.clear();
    SetWindowPos(hTop, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(hOther);
    // Searched for rather than counted, as how many reports a restacking makes is left open. For
    // the destroyed window, its report must be the last.
    EXPECT_NE(std::find(pBackend->m_ahTopLevelChanged.begin(), pBackend->m_ahTopLevelChanged.end(), hTop),
              pBackend->m_ahTopLevelChanged.end());
    EXPECT_EQ(pBackend->m_ahTopLevelChanged.back(), hOther);

    DestroyWindow(hTop);
    CWindowManager::Get().InstallBackend(std::move(spPrevious));
}

// Pixels put on a window from another thread, with no DC and no message: clipped as the
// window's DC would be (the sibling above, the window's own edges), the backend told once.
TEST_F(CPaintCompositeTest, PixelsPutFromAnotherThreadAreClippedLikeTheWindowsDc)
{
    auto spOwned = std::make_unique<CRecordingBackend>();
    CRecordingBackend* pBackend = spOwned.get();
    auto spPrevious = CWindowManager::Get().InstallBackend(std::move(spOwned));
    MakeOverlappingChildren();
    pBackend->m_aSurfaceChanged.clear();

    // Wider than the lower child: what falls beside it is the parent's, not the block's.
    const std::vector<uint32_t> anBlue(150 * 60, 0xFF0000FF);
    // Holds just a pointer to the pixels, so the vector must live as long as the block is used.
    const SWindowPixels block{POINT{0, 0}, 150, 60, anBlue.data()};
    // Runs the call on a thread of its own and joins it at once, so bPut is written before it is
    // read and the checks below see the finished result.
    const auto Put = [&] {
        bool bPut = false;
        std::thread([&] { bPut = PutWindowPixels(m_hLower, std::span(&block, 1)); }).join();
        return bPut;
    };
    ASSERT_TRUE(Put());
    EXPECT_EQ(DesktopPixel(130, 130), Opaque(kBlue));
    // This is (119, 49) in the parent: the last column before the child's right edge at 120 and
    // the last row before the upper child's top at 50.
    EXPECT_EQ(DesktopPixel(219, 149), Opaque(kBlue)) << "the lower child's last pixel above the upper one";
    EXPECT_EQ(DesktopPixel(180, 160), Opaque(kRed)) << "the sibling above keeps its pixels";
    // This is (125, 30) in the parent, inside the block's width, which reaches 170, but past the
    // child's edge at 120.
    EXPECT_EQ(DesktopPixel(225, 130), Opaque(kWhite)) << "beside the child, the parent's";
    ASSERT_EQ(pBackend->m_aSurfaceChanged.size(), 1u);
    EXPECT_EQ(pBackend->m_aSurfaceChanged[0].first, m_hParent);
    // The reported area is the block cut to the child's rectangle, in the parent's coordinates.
    // The part hidden by the sibling is not taken out of it.
    EXPECT_TRUE(RectsEqual(pBackend->m_aSurfaceChanged[0].second, RECT{20, 20, 120, 80}));

    ShowWindow(m_hLower, SW_HIDE);
    // Cleared after hiding, so that reports caused by the hiding itself do not count against the
    // refused put.
    pBackend->m_aSurfaceChanged.clear();
    EXPECT_FALSE(Put()) << "a hidden window shows none of it";
    EXPECT_TRUE(pBackend->m_aSurfaceChanged.empty());
    DestroyWindow(m_hParent);
    CWindowManager::Get().InstallBackend(std::move(spPrevious));
}

} // namespace
