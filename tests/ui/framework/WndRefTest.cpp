/*
 * Pins down the geometry helpers and the window reference, a value that can stand for a window
 * handle, a kit window object or a skin item. Asked for its window object, a reference made from a
 * handle gives the object registered for that handle, or else a wrapper that it keeps for itself.
 * The tests follow that wrapper through copies and handle changes, then check what a reference
 * does for each kind of target. The map and array tests use references as keys and elements, with
 * made-up handle values where no real window is needed.
 */
#include "ui/framework/WndRef.h"
#include "KitTestSupport.h"
#include "ui/framework/SkinItem.h"

using namespace kit_test;

namespace {

class WndRefTest : public CKitTest {};

// Counts its own destructions in the caller's integer, which must outlive it, so a test can tell
// who deleted what and when.
struct SKitWndRefCounted {
    explicit SKitWndRefCounted(int* pnDeleted) : m_pnDeleted(pnDeleted) {}
    ~SKitWndRefCounted() { ++*m_pnDeleted; }
    int* m_pnDeleted;
};

} // namespace

TEST(GeometryTest, RectanglesIncludeTheirLeftAndTopEdgesOnly)
{
    const VXRect rc(10, 20, 30, 40);
    struct SCase {
        int x, y;
        bool bInside;
        const char* szWhy;
    };
    // The edges are half open: x runs from 10 to 29 and y from 20 to 39, so 30 and 40 are already
    // outside.
    const SCase kCases[] = {
        {10, 20, true, "top-left corner"}, {29, 39, true, "last pixel"}, {30, 25, false, "right edge"},
        {15, 40, false, "bottom edge"},    {9, 25, false, "left of it"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(VXRect::PtInRect(&rc, c.x, c.y), c.bInside);
    }
    EXPECT_FALSE(VXRect::PtInRect(nullptr, 10, 20));
}

TEST(GeometryTest, RectanglesThatOnlyTouchDoNotIntersect)
{
    const VXRect a(0, 0, 10, 10);
    const VXRect b(10, 0, 20, 10);
    // Starts with non-zero values so that the failed intersection can be seen to clear the result
    // rather than leave it alone.
    VXRect out(1, 2, 3, 4);
    EXPECT_EQ(VXRect::IntersectRect(&a, &b, &out), 0);
    EXPECT_EQ(out, VXRect());
    const VXRect c(5, 5, 15, 15);
    EXPECT_EQ(VXRect::IntersectRect(&a, &c, &out), 1);
    EXPECT_EQ(out, VXRect(5, 5, 10, 10));
    EXPECT_EQ(VXRect::IntersectRect(&a, nullptr, &out), 0);
}

TEST(GeometryTest, PointsFromParametersAreSigned)
{
    // As a WORD, -5 is 65531; each half must be sign-extended to come back as -5, as points left
    // of or above the primary monitor need.
    EXPECT_EQ(PointFromLParam(MAKELPARAM(static_cast<WORD>(-5), static_cast<WORD>(-7))), VXPoint(-5, -7));
    // The distances are 3 and 4, which gives a length of 5.
    EXPECT_FLOAT_EQ(PointLength(PointDistance(VXPoint(1, 1), VXPoint(4, 5))), 5.0f);
    EXPECT_FLOAT_EQ(PointLength(VXPoint()), 0.0f);
}

TEST_F(WndRefTest, CopiesNeverShareTheWrapper)
{
    HWND hForeign = MakeForeign();
    VXWndRef ref = VXWndRef::FromHwnd(hForeign);
    VXBasicWnd* pWrapper = ref.GetWnd();
    ASSERT_TRUE(ref.HasWrapper());
    {
        // The inner scope destroys the copy before the first reference is checked again; a shared
        // wrapper would be gone by then.
        VXWndRef copy(ref);
        EXPECT_FALSE(copy.HasWrapper());
        EXPECT_EQ(copy, ref);
        EXPECT_NE(copy.GetWnd(), pWrapper);
    }
    EXPECT_EQ(ref.GetWnd(), pWrapper) << "destroying the copy left the first wrapper";
    ref.SetHwnd(hForeign);
    EXPECT_TRUE(ref.HasWrapper()) << "the same handle keeps the wrapper";
    ref.SetHwnd(nullptr);
    EXPECT_FALSE(ref.HasWrapper()) << "a different handle drops it";
    EXPECT_EQ(ref.GetKind(), VXWndRef::Window);
}

TEST_F(WndRefTest, ARegisteredObjectWinsOverACachedWrapper)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd, VXRect(0, 0, 300, 200), false));
    HWND hWnd = wnd.GetHwnd();
    // Unbinds the object while its window lives on, so the same handle first resolves to a wrapper
    // and later, once bound again, to the object. The wrapper cached in ref must not hide it.
    wnd.Attach(nullptr);
    VXWndRef ref = VXWndRef::FromHwnd(hWnd);
    EXPECT_NE(ref.GetWnd(), &wnd) << "unbound: a wrapper";
    wnd.Attach(hWnd);
    EXPECT_EQ(ref.GetWnd(), &wnd);
    EXPECT_EQ(ref.GetWndCreate(false), &wnd);
}

TEST_F(WndRefTest, ForeignWindowsAreMovedButNotQueried)
{
    HWND hForeign = MakeForeign(WS_POPUP);
    const VXWndRef ref = VXWndRef::FromHwnd(hForeign);
    // Queries on a window that is not the kit's give empty results instead of its real rectangle,
    // style or text.
    EXPECT_EQ(ref.GetRectInParent(), VXRect());
    EXPECT_EQ(ref.GetStyle(), 0);
    EXPECT_TRUE(ref.GetText().IsEmpty());
    EXPECT_TRUE(ref.GetClassName().IsEmpty());

    ref.SetRect(VXRect(5, 6, 55, 66));
    // The window was made without WS_VISIBLE, so it can only have become visible through SetRect.
    EXPECT_TRUE(IsWindowVisible(hForeign)) << "moving also shows";
    RECT rc{};
    GetWindowRect(hForeign, &rc);
    EXPECT_EQ(VXRect(rc), VXRect(5, 6, 55, 66));

    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd, VXRect(20, 30, 120, 130)));
    const VXWndRef refKit = VXWndRef::FromWnd(&wnd);
    EXPECT_EQ(refKit.GetText(), CWString(u"kit"));
    EXPECT_EQ(refKit.GetClassName().CompareNoCase(kKitClass), 0);
    EXPECT_NE(refKit.GetStyle() & WS_POPUP, 0);
}

TEST_F(WndRefTest, ItemReferencesActOnTheItemOnly)
{
    VXSkinItem item;
    const VXWndRef ref = VXWndRef::FromItem(&item);
    ref.SetRect(VXRect(1, 2, 3, 4));
    EXPECT_EQ(item.GetRect(), VXRect(1, 2, 3, 4));
    EXPECT_EQ(ref.GetRectInParent(), VXRect(1, 2, 3, 4));
    ref.Show(SW_HIDE);
    // With true a hidden item is missed; with false only the rectangle counts, and (1, 2) is its
    // top-left corner, which is inside.
    EXPECT_FALSE(item.HitTest(VXPoint(1, 2), true));
    EXPECT_TRUE(item.HitTest(VXPoint(1, 2), false));
    EXPECT_EQ(ref.GetHwnd(), nullptr);
    EXPECT_FALSE(ref.HasWrapper());
}

TEST_F(WndRefTest, ModifyStyleWritesOnlyAChange)
{
    CRecordingWnd wnd;
    ASSERT_TRUE(CreateTop(&wnd));
    wnd.m_anMessages.clear();
    // The window already has WS_POPUP, so nothing changes: the call returns false and no style
    // message is sent.
    EXPECT_FALSE(wnd.ModifyStyle(0, WS_POPUP));
    EXPECT_FALSE(wnd.Saw(WM_STYLECHANGED));
    EXPECT_TRUE(wnd.ModifyStyle(0, WS_BORDER));
    EXPECT_TRUE(wnd.Saw(WM_STYLECHANGED));
}

TEST(WndRefMapTest, ReplacingReleasesTheOldOwnedValue)
{
    int nDeleted = 0;
    {
        VXWndRefMap<SKitWndRefCounted> map(EOwnership::Owned);
        const VXWndRef key = VXWndRef::FromHwnd(reinterpret_cast<HWND>(0x10));
        auto* pFirst = new SKitWndRefCounted(&nDeleted);
        EXPECT_TRUE(map.SetAt(key, pFirst, false));
        // A refused value is not taken over by the map, so the test keeps ownership of it through
        // the unique_ptr.
        auto spKept = std::make_unique<SKitWndRefCounted>(&nDeleted);
        EXPECT_FALSE(map.SetAt(key, spKept.get(), false)) << "present: kept";
        SKitWndRefCounted* pFound = nullptr;
        ASSERT_TRUE(map.Lookup(key, pFound));
        EXPECT_EQ(pFound, pFirst);
        EXPECT_TRUE(map.SetAt(key, new SKitWndRefCounted(&nDeleted), true));
        EXPECT_EQ(nDeleted, 1) << "the replaced value is deleted";
        EXPECT_FALSE(map.Lookup(VXWndRef::FromItem(reinterpret_cast<VXSkinItem*>(0x10)), pFound))
            << "an item key differs from a window key with the same value";
    }
    // The three are the replaced value, the refused one freed by spKept, and the last one, deleted
    // with the map.
    EXPECT_EQ(nDeleted, 3);
}

TEST(WndRefArrayTest, ElementsOutOfRangeReadAsTheDefault)
{
    VXWndRefArray a;
    const VXWndRef refA = VXWndRef::FromHwnd(reinterpret_cast<HWND>(0xA0));
    const VXWndRef refB = VXWndRef::FromHwnd(reinterpret_cast<HWND>(0xB0));
    // Writing at index 2 of an empty array grows it to three elements.
    a.SetAt(2, refB);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetAt(0), VXWndRef()) << "the gap holds empty references";
    a.SetAt(0, refA);
    a.RemoveAt(1);
    // Removing index 1 closes the gap, so refB moves from 2 to 1.
    EXPECT_EQ(a.GetAt(1), refB);
    EXPECT_EQ(a.GetAt(5, refA), refA);
    EXPECT_EQ(a.Find(refB), 1);
    a.RemoveAll();
    EXPECT_EQ(a.GetCount(), 0);
}
