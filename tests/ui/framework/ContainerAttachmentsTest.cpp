/*
 * Checks how a container treats children attached to a control as labels at its top or sides.
 * Child makes a window with a fixed ideal size and adds it to the container, and AttachChild then
 * ties it to a control on a given side. From there the control and its labels count as one unit:
 * the ideal sizes include labels and gaps, and MoveChild shares the unit's rectangle among them.
 * Column labels get their common width from EqualizeAttachedWidths, so that call comes before the
 * widths are read. The last two tests cover child ids and the pointer check, which need no
 * attachments.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "ui/framework/ContainerWnd.h"
#include "ui/framework/LayoutWnd.h"

namespace {

// The space between an attached child and its neighbour; the side label test writes the same 8 out
// in its sums.
constexpr int kAttachTestGap = 8;

// A kit child of a fixed ideal size.
class CAttachTestChild : public VXLayoutWnd {
public:
    explicit CAttachTestChild(VXSize size) { idealSize = size; }
};

class ContainerAttachmentsTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        m_spContainer = MakeVXWnd<VXContainerWnd>();
        ASSERT_TRUE(CreateTop(m_spContainer.get(), VXRect(0, 0, 400, 300)));
    }
    void TearDown() override
    {
        m_spContainer.reset();
        Pump();
        CKitTest::TearDown();
    }
    // A child of the container, owned by it.
    VXWndRef Child(int cx, int cy)
    {
        // Created with an empty rectangle: the expected sizes come from the ideal size until
        // MoveChild places the window.
        auto* pChild = new CAttachTestChild(VXSize(cx, cy));
        EXPECT_TRUE(VXWnd::Create(pChild, 0, kit_test::kKitClass, u"", WS_CHILD | WS_VISIBLE, 0, nullptr, true, true,
                                  VXRect(), VXWndRef::FromWnd(m_spContainer.get())));
        const VXWndRef ref = VXWndRef::FromWnd(pChild);
        m_spContainer->AddChild(ref);
        return ref;
    }
    // Relative to the container, like the rectangles given to MoveChild, so the two can be
    // compared directly.
    static VXRect RectOf(const VXWndRef& ref) { return ref.GetRegisteredWnd()->GetWindowRectInParent(); }

    VXWndPtr<VXContainerWnd> m_spContainer;
};

TEST_F(ContainerAttachmentsTest, ColumnLabelsShareTheWidestWidthUntilANewGroup)
{
    struct SCase {
        int nSecondSide;
        std::vector<int> anWidths;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {kVXAttachColumn, {70, 70, 70}, "three side-2 labels share the widest"},
        {kVXAttachNewColumn, {40, 70, 70}, "a side-3 label starts a new group; the first keeps its own"},
    };
    // Labels of 40, 70 and 55 in one group all get 70. When the second starts a new group, the
    // first keeps 40 and the other two share max(70, 55) = 70.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Each row needs an empty container, or the labels of the row before would be measured and
        // listed too.
        m_spContainer = MakeVXWnd<VXContainerWnd>();
        ASSERT_TRUE(CreateTop(m_spContainer.get(), VXRect(0, 0, 400, 300)));
        std::vector<VXWndRef> aLabels;
        const int anLabelWidths[] = {40, 70, 55};
        for (int i = 0; i < 3; ++i) {
            const VXWndRef control = Child(100, 20);
            aLabels.push_back(Child(anLabelWidths[i], 16));
            m_spContainer->AttachChild(control, aLabels.back(), i == 1 ? c.nSecondSide : kVXAttachColumn);
        }
        m_spContainer->EqualizeAttachedWidths();
        std::vector<int> anGot;
        for (int i = 0; i < m_spContainer->GetChildCount(); ++i) {
            // Children without attachments give null and are skipped, which leaves one width for
            // each control, in the order they were added.
            if (const auto* pEntries = m_spContainer->GetAttachments(m_spContainer->GetChildRef(i)))
                anGot.push_back(pEntries->front().columnWidth);
        }
        EXPECT_EQ(anGot, c.anWidths);
    }
}

TEST_F(ContainerAttachmentsTest, ATopLabelAddsItsHeightAndTakesTheTopRow)
{
    const VXWndRef control = Child(120, 30);
    const VXWndRef label = Child(60, 16);
    m_spContainer->AttachChild(control, label, kVXAttachTop);
    EXPECT_EQ(m_spContainer->GetChildIdealHeight(control, 200), 30 + 16 + kAttachTestGap);

    // The rectangle is 54 high, just the ideal 30 + 16 + 8: the label takes 10 to 26, the gap ends
    // at 34 and the control keeps its 30.
    m_spContainer->MoveChild(control, VXRect(10, 10, 210, 64));
    EXPECT_EQ(RectOf(label), VXRect(10, 10, 210, 26));
    EXPECT_EQ(RectOf(control), VXRect(10, 26 + kAttachTestGap, 210, 64));
}

TEST_F(ContainerAttachmentsTest, SideLabelsWidenTheUnitAndTakeTheirSides)
{
    const VXWndRef control = Child(100, 20);
    const VXWndRef left = Child(30, 20);
    const VXWndRef column = Child(50, 20);
    const VXWndRef right = Child(20, 20);
    m_spContainer->AttachChild(control, left, kVXAttachLeft);
    m_spContainer->AttachChild(control, column, kVXAttachColumn);
    m_spContainer->AttachChild(control, right, kVXAttachRight);
    m_spContainer->EqualizeAttachedWidths();
    // The sum is 100 + 38 + 58 + 28 = 224: each label brings its own gap.
    EXPECT_EQ(m_spContainer->GetChildIdealWidth(control), 100 + (30 + 8) + (50 + 8) + (20 + 8));

    // Left labels are laid from the left edge in the order left, then column: 0 to 30, 38 to 88.
    // The right label ends at 300, so the control gets 96 to 272, which is 176 wide.
    m_spContainer->MoveChild(control, VXRect(0, 0, 300, 20));
    EXPECT_EQ(RectOf(left), VXRect(0, 0, 30, 20));
    EXPECT_EQ(RectOf(column), VXRect(38, 0, 88, 20));
    EXPECT_EQ(RectOf(right), VXRect(280, 0, 300, 20));
    EXPECT_EQ(RectOf(control), VXRect(96, 0, 272, 20)) << "the control takes what remains";
}

TEST_F(ContainerAttachmentsTest, AttachedChildrenByIndex)
{
    const VXWndRef control = Child(100, 20);
    const VXWndRef label = Child(30, 20);
    m_spContainer->AttachChild(control, label, kVXAttachLeft);
    EXPECT_EQ(m_spContainer->GetAttached(control, 0), label);
    // An index past the last attachment gives the "no window" reference, and so does asking a
    // label, which has nothing attached to it.
    EXPECT_EQ(m_spContainer->GetAttached(control, 1), VXWndRef::NoWindow());
    EXPECT_EQ(m_spContainer->GetAttached(label, 0), VXWndRef::NoWindow()) << "not an anchor";
}

TEST_F(ContainerAttachmentsTest, NextFreeChildIdSkipsIdsInUse)
{
    // Made directly through Windows and never passed to AddChild, so the container can learn that
    // this id is taken only from the window itself. For a child window the menu argument is its
    // id.
    const HWND hByHand = CreateWindowExW(
        0, kit_test::kForeignClass, u"", WS_CHILD, 0, 0, 10, 10, m_spContainer->GetHwnd(),
        reinterpret_cast<HMENU>(static_cast<intptr_t>(VXContainerWnd::c_nFirstChildId)), nullptr, nullptr);
    ASSERT_NE(hByHand, nullptr);
    EXPECT_EQ(m_spContainer->NextFreeChildId(), VXContainerWnd::c_nFirstChildId + 1);
    // No window took the id returned above, yet it isn't offered again: each call moves on.
    EXPECT_EQ(m_spContainer->NextFreeChildId(), VXContainerWnd::c_nFirstChildId + 2);
}

TEST_F(ContainerAttachmentsTest, PointerOverNeedsThePointerInsideAndTheFocusHere)
{
    const VXRect rcItem(10, 10, 50, 30);
    EXPECT_FALSE(m_spContainer->IsPointerOver(VXPoint(20, 20), rcItem)) << "the pointer never entered";
    SetFocus(m_spContainer->GetHwnd());
    CInputInjector::MoveMouse(100, 100);
    Pump();
    ASSERT_TRUE(m_spContainer->IsMouseInside());
    // The real pointer is at (100, 100), outside rcItem. The point passed in is what is compared
    // with the rectangle; the window adds whether the pointer is inside it and where the focus is.
    EXPECT_TRUE(m_spContainer->IsPointerOver(VXPoint(10, 10), rcItem)) << "left and top are inside";
    // The right edge is outside: x = 50 fails although y = 20 is within the item.
    EXPECT_FALSE(m_spContainer->IsPointerOver(VXPoint(50, 20), rcItem));
    SetFocus(nullptr);
    EXPECT_FALSE(m_spContainer->IsPointerOver(VXPoint(20, 20), rcItem)) << "the focus is not in this program";
}

} // namespace
