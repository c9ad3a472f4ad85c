/*
 * Exercises a radio group that puts its buttons and description labels into a container window,
 * ties each button to a string value and forwards clicks to one handler. The fixture creates a
 * fresh container for each test and destroys it before the base class tears down. The tests add
 * choices first, then select, place or click them, and read the outcome from the window refs, the
 * group's labels and the layout's remaining area.
 */
#include "ui/framework/controls/RadioGroup.h"

#include "platform/controls/Button.h"
#include "ui/framework/ContainerWnd.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/framework/LayoutRect.h"

namespace {

class RadioGroupTestFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_container, VXRect(0, 0, 400, 300)));
    }
    void TearDown() override
    {
        m_container.Destroy();
        kit_test::CKitTest::TearDown();
    }

    VXContainerWnd m_container;
};

TEST_F(RadioGroupTestFixture, ValuesSelectChoicesAndAnUnknownValueClearsThemAll)
{
    VXRadioGroup group(&m_container);
    group.separatorLine = true;
    VXWndRef refFirst;
    VXWndRef refSecond;
    VXWndRef refThird;
    group.AddChoice(refFirst, u"Fast", u"fast", u"");
    group.AddChoice(refSecond, u"Best", u"best", u"Takes longer");
    group.AddChoice(refThird, u"Custom", u"custom", u"");
    ASSERT_EQ(3, group.GetCount());
    // WS_GROUP marks where a group begins, so a second button with that style would split the
    // choices into two groups.
    EXPECT_TRUE(refFirst.GetStyle() & WS_GROUP);
    EXPECT_FALSE(refSecond.GetStyle() & WS_GROUP);
    EXPECT_TRUE(dynamic_cast<VXRadioButton*>(refSecond.GetRegisteredWnd())->separatorLine);
    // A choice with an empty description still has its entry in labels, but one without a window.
    // That keeps the indexes aligned: labels[1] belongs to the second choice.
    EXPECT_EQ(nullptr, group.labels[0].GetValue());
    EXPECT_EQ(u"Takes longer", group.labels[1].GetText());
    EXPECT_EQ(3 + 1, m_container.GetChildCount()) << "the container owns buttons and label";

    EXPECT_EQ(-1, group.GetCheckedIndex());
    EXPECT_EQ(u"", group.GetCheckedValue());
    group.SetCheckedValue(u"BEST");
    EXPECT_EQ(1, group.GetCheckedIndex()) << "values compare without case";
    group.SetCheckedIndex(2);
    EXPECT_EQ(u"custom", group.GetCheckedValue());
    EXPECT_EQ(0, SendMessageW(refSecond.GetHwnd(), BM_GETCHECK, 0, 0)) << "one checked at a time";
    group.SetCheckedValue(u"none of them");
    EXPECT_EQ(-1, group.GetCheckedIndex());
}

TEST_F(RadioGroupTestFixture, ADescriptionIsPlacedIndentedUnderItsButton)
{
    VXRadioGroup group(&m_container);
    VXWndRef refButton;
    group.AddChoice(refButton, u"Best", u"best", u"Takes longer");
    EXPECT_GT(group.GetMaxIdealWidth(), 0);
    VXLayoutRect layout;
    layout.Init(VXRect(10, 10, 300, 290));
    group.PlaceChoice(0, layout);
    EXPECT_EQ(10, layout.remainingArea.left) << "the indent is undone";
    const VXRect rcButton = refButton.GetRectInParent();
    const VXRect rcLabel = group.labels[0].GetRectInParent();
    // The label stands 20 pixels right of its button, while the layout's left edge is back at 10,
    // so a following choice would not be indented too.
    EXPECT_EQ(rcButton.left + 20, rcLabel.left);
    EXPECT_GE(rcLabel.top, rcButton.bottom);
    // The group has one choice, so index 5 matches nothing and must leave the left edge as it was.
    group.PlaceChoice(5, layout);
    EXPECT_EQ(10, layout.remainingArea.left);
}

TEST_F(RadioGroupTestFixture, TheCommandHandlerHearsEveryButton)
{
    VXRadioGroup group(&m_container);
    VXWndRef refFirst;
    VXWndRef refSecond;
    group.AddChoice(refFirst, u"A", u"a", u"");
    group.AddChoice(refSecond, u"B", u"b", u"");
    int nCalls = 0;
    group.SetCommandHandler([&nCalls] { ++nCalls; });
    // The second button is clicked last, which is why index 1 is the checked one at the end.
    for (const VXWndRef* pRef : {&refFirst, &refSecond})
        dynamic_cast<VXButton*>(pRef->GetRegisteredWnd())->OnClick();
    Pump();
    EXPECT_EQ(2, nCalls);
    EXPECT_EQ(1, group.GetCheckedIndex());
}

// A number finds its choice by its decimal text: the first of two with that text, its description two rows down and
// indented; a number no choice has places nothing.
TEST_F(RadioGroupTestFixture, ANumberedChoiceIsPlacedByItsDecimalText)
{
    VXRadioGroup group(&m_container);
    VXWndRef aRefs[4];
    group.AddChoice(aRefs[0], u"Zero", u"0", u"");
    group.AddChoice(aRefs[1], u"One", u"1", u"Described");
    group.AddChoice(aRefs[2], u"One again", u"1", u"");
    group.AddChoice(aRefs[3], u"Minus", u"-7", u"");
    struct SCase {
        int nNumber;
        int nPlaced; // -1: nothing
        bool bTwoRows;
    };
    // Choices 1 and 2 share the text "1", so number 1 gives index 1, the earlier one. Number 10
    // finds nothing although "1" and "0" both exist, because the whole text has to match.
    const SCase kCases[] = {{0, 0, false}, {1, 1, true}, {-7, 3, false}, {2, -1, false}, {10, -1, false}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.nNumber);
        VXLayoutRect layout;
        layout.Init(VXRect(10, 10, 300, 290));
        // Rectangles left by the previous case are cleared, so a filled one can come from this
        // placement alone. The check that aRefs[2] stays empty relies on that.
        for (const auto& ref : aRefs)
            ref.SetRect(VXRect());
        group.labels[1].SetRect(VXRect());
        PlaceNumberedChoice(group, c.nNumber, layout);
        EXPECT_EQ(10, layout.remainingArea.left);
        if (c.nPlaced < 0) {
            EXPECT_EQ(10, layout.remainingArea.top) << "nothing placed";
            continue;
        }
        const VXRect rcButton = aRefs[c.nPlaced].GetRectInParent();
        EXPECT_EQ(VXPoint(10, 10), VXPoint(rcButton.left, rcButton.top));
        EXPECT_TRUE(aRefs[2].GetRectInParent().IsRectEmpty()) << "the second choice of one number is never placed";
        // The used space ends at the label when there is a description and at the button
        // otherwise. The layout must go on at or below that edge.
        const int nBottom = c.bTwoRows ? group.labels[1].GetRectInParent().bottom : rcButton.bottom;
        if (c.bTwoRows)
            EXPECT_EQ(rcButton.left + 20, group.labels[1].GetRectInParent().left);
        EXPECT_GE(layout.remainingArea.top, nBottom);
    }
}

} // namespace
