// The pointer's cursor: the standard shapes, the default handling of WM_SETCURSOR (class
// cursor over the client area, sizing arrows over the frame) and what the headless backend
// records for tests.

#include "platform/window/Cursor.h"
#include "platform/window/InputTestSupport.h"

using namespace input_test;

namespace {

inline constexpr const char16_t* kIBeamClass = u"HvCursorTestIBeam";

// Adds a second window class with the I-beam as its cursor and starts each test from the arrow, so
// that a test can tell a cursor taken from the class under the pointer from one that was there
// before.
class CursorTest : public CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = kIBeamClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        RegisterClassW(&wc);
        // A known start: the first SetCursor of a test answers this arrow as the previous cursor.
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    void TearDown() override
    {
        // The base tears down first, because the class cannot be unregistered while one of its
        // windows is left.
        CInputTest::TearDown();
        UnregisterClassW(kIBeamClass, nullptr);
    }

    // The shape the backend was last told to show, which can differ from GetCursor while the
    // pointer is hidden. With another backend the answer is Custom, a shape no test here expects,
    // so the comparison fails instead of a null pointer being followed.
    static ECursorShape Recorded()
    {
        auto* pHeadless = dynamic_cast<CHeadlessBackend*>(&CWindowManager::Get().Backend());
        return pHeadless ? pHeadless->GetCursorShape() : ECursorShape::Custom;
    }
};

TEST_F(CursorTest, StandardIdsGiveOneSharedCursorEachAndOthersNone)
{
    struct SCase {
        LPCWSTR pszId;
        ECursorShape eShape;
    };
    const SCase kCases[] = {
        {IDC_ARROW, ECursorShape::Arrow},       {IDC_IBEAM, ECursorShape::IBeam},
        {IDC_WAIT, ECursorShape::Wait},         {IDC_HAND, ECursorShape::Hand},
        {IDC_SIZEWE, ECursorShape::SizeWE},     {IDC_SIZENS, ECursorShape::SizeNS},
        {IDC_SIZENWSE, ECursorShape::SizeNWSE}, {IDC_SIZENESW, ECursorShape::SizeNESW},
        {IDC_SIZEALL, ECursorShape::SizeAll},   {IDC_APPSTARTING, ECursorShape::AppStarting},
    };
    for (const auto& c : kCases) {
        // System cursor ids are small integers carried in a pointer, so the trace prints the
        // number and does not read it as text.
        SCOPED_TRACE(static_cast<int>(reinterpret_cast<ULONG_PTR>(c.pszId)));
        const HCURSOR hCursor = LoadCursorW(nullptr, c.pszId);
        ASSERT_NE(nullptr, hCursor);
        EXPECT_EQ(hCursor, LoadCursorW(nullptr, c.pszId)) << "the same handle each time";
        EXPECT_EQ(c.eShape, GetCursorShape(hCursor));
    }
    EXPECT_EQ(nullptr, LoadCursorW(nullptr, MAKEINTRESOURCEW(0x8170))) << "not a system cursor";
    EXPECT_EQ(nullptr, LoadCursorW(nullptr, u"arrow")) << "names of a module's cursors are not built";
}

TEST_F(CursorTest, SetCursorAnswersThePreviousOneAndTheBackendShowsTheShape)
{
    const HCURSOR hArrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR hWait = LoadCursorW(nullptr, IDC_WAIT);
    EXPECT_EQ(hArrow, SetCursor(hWait));
    EXPECT_EQ(hWait, GetCursor());
    EXPECT_EQ(ECursorShape::Wait, Recorded());
    EXPECT_EQ(hWait, SetCursor(nullptr));
    EXPECT_EQ(ECursorShape::None, Recorded()) << "a null cursor hides the pointer";
}

TEST_F(CursorTest, BelowADisplayCountOfZeroThePointerShowsNoCursorWhateverIsSet)
{
    const HCURSOR hWait = LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(hWait);
    // The count goes 0, -1, -2, -1, 0 through this test. Each ShowCursor answers the new count,
    // and the last call brings it back to where it began.
    EXPECT_EQ(-1, ShowCursor(FALSE));
    EXPECT_EQ(ECursorShape::None, Recorded());
    SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
    EXPECT_EQ(ECursorShape::None, Recorded()) << "a cursor set while hidden stays hidden";
    EXPECT_EQ(-2, ShowCursor(FALSE));
    EXPECT_EQ(-1, ShowCursor(TRUE));
    EXPECT_EQ(ECursorShape::None, Recorded()) << "the count is still below zero";
    EXPECT_EQ(0, ShowCursor(TRUE));
    EXPECT_EQ(ECursorShape::IBeam, Recorded()) << "the cursor set meanwhile comes back";
}

TEST_F(CursorTest, PointerOverAWindowShowsItsClassCursorAndTheFrameShowsSizingArrows)
{
    HWND hFramed = MakeTop(RECT{100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND hEdit = MakeChild(hFramed, RECT{10, 10, 110, 40}, WS_VISIBLE, kIBeamClass);
    (void)hEdit;
    struct SCase {
        POINT pt;
        ECursorShape eShape;
        const char* szWhy;
    };
    // The window spans 100 to 500 across and 100 to 400 down, so (498, 398) lies two pixels inside
    // both edges and counts as the corner. The child's point, (130, 145), falls on the child as
    // long as the frame takes at most 20 pixels on the left and 6 to 35 at the top, caption
    // included.
    const SCase kCases[] = {
        {{101, 250}, ECursorShape::SizeWE, "left edge"},
        {{300, 398}, ECursorShape::SizeNS, "bottom edge"},
        {{498, 398}, ECursorShape::SizeNWSE, "bottom-right corner"},
        {{498, 101}, ECursorShape::SizeNESW, "top-right corner"},
        {{300, 110}, ECursorShape::Arrow, "caption"},
        {{130, 145}, ECursorShape::IBeam, "a child whose class has the I-beam"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CInputInjector::MoveMouse(c.pt.x, c.pt.y);
        Pump();
        EXPECT_EQ(c.eShape, Recorded());
        // The thread's current cursor and the shape given to the backend are separate records;
        // both have to follow the pointer.
        EXPECT_EQ(c.eShape, GetCursorShape(GetCursor()));
    }
}

TEST_F(CursorTest, AParentThatClaimsWmSetCursorKeepsItsChoice)
{
    HWND hTop = MakeTop(RECT{0, 0, 300, 300});
    MakeChild(hTop, RECT{0, 0, 100, 100}, WS_VISIBLE, kIBeamClass);
    // The child's default handling of WM_SETCURSOR asks its parent first and stops at a nonzero
    // answer. TRUE therefore leaves the hand set below in place, although the pointer is over a
    // child with a class cursor of its own.
    Answers()[{hTop, WM_SETCURSOR}] = TRUE;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    CInputInjector::MoveMouse(50, 50);
    Pump();
    EXPECT_EQ(ECursorShape::Hand, Recorded()) << "the child's class cursor is not set over the parent's answer";
}

} // namespace
