/*
 * Checks windows cut to a shape by a region: which window a point hits, who owns the region handle
 * after SetWindowRgn, what can be read back, and when a reshape repaints or notifies the display
 * backend. MakeAt places frameless windows, so window and screen coordinates differ by a plain
 * offset, and the hit tests run tables of points through WindowFromPoint. The last test swaps in a
 * counting backend for a scope and compares its counts before and after a reshape.
 */
#include "WindowTestSupport.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/window/Input.h"
#include "platform/window/WindowManager.h"
#include "platform/window/WindowRegion.h"

namespace {

// Counts what the window system tells the display about each top-level window.
class CCountingBackend final : public IWindowBackend {
public:
    std::vector<SMonitorDesc> GetMonitors() override
    {
        return {SMonitorDesc{{0, 0, 1024, 768}, {0, 0, 1024, 768}, true}};
    }
    void OnTopLevelChanged(HWND hWnd) override
    {
        // Shares the mutex with CountFor, so a notification arriving on another thread cannot
        // alter the vector while it is being counted.
        std::lock_guard lock(m_mutex);
        m_ahChanged.push_back(hWnd);
    }
    int CountFor(HWND hWnd)
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count(m_ahChanged.begin(), m_ahChanged.end(), hWnd));
    }

private:
    std::mutex m_mutex;
    std::vector<HWND> m_ahChanged;
};

// Installs a backend for the length of a scope.
class CBackendScope {
public:
    // InstallBackend takes ownership of the new backend and hands back the one it replaces, which
    // is held here until the scope ends.
    explicit CBackendScope(std::unique_ptr<IWindowBackend> spBackend)
        : m_spPrevious(CWindowManager::Get().InstallBackend(std::move(spBackend)))
    {
    }
    // The backend handed back by this call is dropped at once, so a raw pointer to the scoped
    // backend must not be used after this.
    ~CBackendScope() { CWindowManager::Get().InstallBackend(std::move(m_spPrevious)); }

private:
    std::unique_ptr<IWindowBackend> m_spPrevious;
};

class WindowRegionTest : public CWindowTest {
protected:
    // A visible borderless window at rc (screen, or the parent's client coordinates).
    HWND MakeAt(const RECT& rc, HWND hParent = nullptr)
    {
        // MakeWindow uses a fixed position and size, so the wanted rectangle is set by the move
        // that follows.
        HWND hWnd = MakeWindow((hParent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, hParent);
        MoveWindow(hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FALSE);
        return hWnd;
    }

    // A square with a square hole, in window coordinates.
    static HRGN SquareWithHole(int nSize, const RECT& rcHole)
    {
        HRGN hRgn = CreateRectRgn(0, 0, nSize, nSize);
        HRGN hHole = CreateRectRgnIndirect(&rcHole);
        // The hole has to overlap the square: one that missed it would leave a simple region and
        // fail here.
        EXPECT_EQ(CombineRgn(hRgn, hRgn, hHole, RGN_DIFF), COMPLEXREGION);
        DeleteObject(hHole);
        // The caller owns the returned region until a successful SetWindowRgn takes it over. The
        // hole could go already, as CombineRgn has worked its shape into hRgn.
        return hRgn;
    }
};

// One point, in screen coordinates, and the window it must hit; a null hExpected stands for no
// window at all.
struct SHitCase {
    POINT pt;
    HWND hExpected;
    const char* szWhy;
};

TEST_F(WindowRegionTest, APointInTheHoleOfAShapedTopLevelWindowHitsTheWindowBelow)
{
    HWND hBelow = MakeAt(RECT{0, 0, 200, 200});
    HWND hShaped = MakeAt(RECT{50, 50, 150, 150});
    // The window stands at 50,50, so the hole from 40 to 60 covers 90 to 110 on the screen. Right
    // and bottom edges are exclusive: 109 is still in the hole and 110 is the shape again.
    ASSERT_NE(SetWindowRgn(hShaped, SquareWithHole(100, RECT{40, 40, 60, 60}), TRUE), 0);

    const SHitCase kCases[] = {
        {{60, 60}, hShaped, "the shape"},
        {{89, 89}, hShaped, "just before the hole"},
        {{90, 90}, hBelow, "the hole's first pixel"},
        {{109, 109}, hBelow, "the hole's last pixel"},
        {{110, 100}, hShaped, "just after the hole"},
        {{20, 20}, hBelow, "beside the shaped window"},
        {{300, 300}, nullptr, "the bare desktop"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(WindowFromPoint(c.pt), c.hExpected);
        // Over the bare desktop the two calls differ: WindowFromPoint gives null, but
        // ChildWindowFromPoint gives the parent it was asked about, here the desktop.
        EXPECT_EQ(ChildWindowFromPoint(GetDesktopWindow(), c.pt), c.hExpected ? c.hExpected : GetDesktopWindow());
    }

    // A region reaching outside the window is cut to the window rectangle; none
    // restores the whole rectangle.
    ASSERT_NE(SetWindowRgn(hShaped, CreateRectRgn(-50, -50, 50, 50), FALSE), 0);
    // Cut to the window, the region covers 0 to 50, or 50 to 100 on the screen. The point 40 lies
    // in the uncut region but outside the window, 140 lies in the window but outside the region,
    // and 60 lies in both.
    EXPECT_EQ(WindowFromPoint(POINT{40, 40}), hBelow);
    EXPECT_EQ(WindowFromPoint(POINT{140, 140}), hBelow);
    EXPECT_EQ(WindowFromPoint(POINT{60, 60}), hShaped);
    ASSERT_NE(SetWindowRgn(hShaped, nullptr, FALSE), 0);
    // The point 100,100 lay in the first region's hole and outside the second region, so a hit
    // means that neither shape is left.
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), hShaped);
}

TEST_F(WindowRegionTest, APointOutsideAShapedChildHitsItsParent)
{
    HWND hParent = MakeAt(RECT{0, 0, 300, 200});
    HWND hChild = MakeAt(RECT{10, 10, 110, 110}, hParent);
    HWND hGrandChild = MakeAt(RECT{0, 0, 30, 30}, hChild);
    // The circle has its centre at 60,60 on the screen and a radius of 50. The point 25,25 is
    // about 49.5 away, just inside; 100,100 is about 56.6 away and 12,12 about 68, so both fall
    // through to the parent.
    ASSERT_NE(SetWindowRgn(hChild, CreateEllipticRgn(0, 0, 100, 100), TRUE), 0);

    const SHitCase kCases[] = {
        {{60, 60}, hChild, "the ellipse's centre"},
        {{109, 60}, hChild, "the ellipse's right end"},
        {{12, 12}, hParent, "outside the ellipse, inside the child's rectangle"},
        {{25, 25}, hGrandChild, "a grandchild inside the ellipse"},
        {{100, 100}, hParent, "outside the ellipse near the opposite corner"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(WindowFromPoint(c.pt), c.hExpected);
    }
    // ChildWindowFromPoint looks one level down only.
    EXPECT_EQ(ChildWindowFromPoint(hParent, POINT{12, 12}), hParent);
    EXPECT_EQ(ChildWindowFromPoint(hParent, POINT{60, 60}), hChild);
    EXPECT_EQ(ChildWindowFromPoint(hParent, POINT{25, 25}), hChild);
}

TEST_F(WindowRegionTest, SetWindowRgnOwnsAndDeletesTheHandleOnSuccessOnly)
{
    HWND hWnd = MakeAt(RECT{0, 0, 100, 100});
    HRGN hRgn = SquareWithHole(50, RECT{10, 10, 20, 20});
    // A second region of the same shape, because hRgn can no longer be used for comparing once the
    // window has taken it.
    HRGN hExpected = SquareWithHole(50, RECT{10, 10, 20, 20});
    // GetWindowRgn copies into an existing region, so an empty one has to be created first.
    HRGN hOut = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(hWnd, hOut), ERROR) << "no region yet";
    RECT rcBox{};
    EXPECT_EQ(GetWindowRgnBox(hWnd, &rcBox), ERROR);

    ASSERT_NE(SetWindowRgn(hWnd, hRgn, FALSE), 0);
    EXPECT_FALSE(DeleteObject(hRgn)) << "the system deleted the handle";
    EXPECT_EQ(GetObjectType(hRgn), 0u);

    EXPECT_EQ(GetWindowRgn(hWnd, hOut), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(hOut, hExpected));
    EXPECT_EQ(GetWindowRgnBox(hWnd, &rcBox), COMPLEXREGION);
    // The bounding box ignores the hole and gives the outer 50x50 square.
    EXPECT_EQ(rcBox.right, 50);
    EXPECT_EQ(rcBox.bottom, 50);
    EXPECT_EQ(GetWindowRgnBox(hWnd, nullptr), ERROR);
    EXPECT_EQ(GetWindowRgn(hWnd, nullptr), ERROR);

    // Failures leave the handle with the caller.
    HRGN hKept = CreateRectRgn(0, 0, 5, 5);
    DestroyWindow(hWnd);
    EXPECT_EQ(SetWindowRgn(hWnd, hKept, TRUE), 0);
    EXPECT_EQ(SetWindowRgn(GetDesktopWindow(), hKept, TRUE), 0);
    EXPECT_EQ(GetWindowRgn(hWnd, hOut), ERROR);
    // Succeeds only because the refused calls left the handle alone. It also makes hKept the
    // deleted region that the next check needs.
    EXPECT_TRUE(DeleteObject(hKept));
    HWND hOther = MakeAt(RECT{0, 0, 10, 10});
    EXPECT_EQ(SetWindowRgn(hOther, hKept, TRUE), 0) << "a deleted region";
    EXPECT_EQ(SetWindowRgn(hOther, hOut, TRUE), 1);
    // The window has taken hOut over, which leaves hExpected as the last handle for the test to
    // delete.
    EXPECT_FALSE(DeleteObject(hOut));
    DeleteObject(hExpected);
}

TEST_F(WindowRegionTest, ReshapingRepaintsWhenAskedAndTellsTheBackendOfTopLevelWindows)
{
    auto spBackend = std::make_unique<CCountingBackend>();
    // Taken before the move, which leaves spBackend empty; the pointer is good until the scope
    // object restores the old backend.
    CCountingBackend* pBackend = spBackend.get();
    const CBackendScope backend(std::move(spBackend));

    HWND hParent = MakeAt(RECT{0, 0, 300, 200});
    HWND hChild = MakeAt(RECT{10, 10, 110, 110}, hParent);
    // Clears the update areas left from showing and moving the windows; otherwise the "no redraw"
    // checks below would find those.
    for (HWND h : {hParent, hChild})
        ValidateRect(h, nullptr);
    RECT rc{};

    ASSERT_NE(SetWindowRgn(hChild, CreateEllipticRgn(0, 0, 100, 100), FALSE), 0);
    EXPECT_FALSE(GetUpdateRect(hParent, &rc, FALSE)) << "no redraw asked";
    EXPECT_FALSE(GetUpdateRect(hChild, &rc, FALSE));

    ASSERT_NE(SetWindowRgn(hChild, nullptr, TRUE), 0);
    ASSERT_TRUE(GetUpdateRect(hParent, &rc, FALSE)) << "where the child stands";
    EXPECT_EQ(rc.left, 10);
    EXPECT_EQ(rc.top, 10);
    EXPECT_EQ(rc.right, 110);
    EXPECT_EQ(rc.bottom, 110);
    EXPECT_TRUE(GetUpdateRect(hChild, &rc, FALSE));

    // Creating and moving the parent may already have been counted, so only the difference is
    // compared.
    const int nBefore = pBackend->CountFor(hParent);
    ASSERT_NE(SetWindowRgn(hParent, CreateRectRgn(0, 0, 50, 50), FALSE), 0);
    EXPECT_EQ(pBackend->CountFor(hParent), nBefore + 1) << "a reshaped top-level window, even without a redraw";
    EXPECT_EQ(pBackend->CountFor(hChild), 0) << "children are not the display's";

    // Destroyed while the counting backend is still installed, as the scope object restores the
    // old one only on leaving the test.
    for (HWND h : {hParent, hChild})
        DestroyWindow(h);
}

} // namespace
