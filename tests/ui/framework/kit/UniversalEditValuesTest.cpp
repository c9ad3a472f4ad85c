/*
 * Tests how an edit frame carries values into its inner edit or combo box and back, and how a tag
 * list value survives being written as text and parsed again. The fixture holds a top-level parent
 * window. A test that needs a frame first calls Make with a kind number, which creates a new frame
 * inside that parent, and then works through m_spFrame.
 */
#include <gtest/gtest.h>

#include "../KitTestSupport.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/kit/UniversalEditValues.h"

namespace {

class UniversalEditValuesTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 300, 300)));
    }
    void TearDown() override
    {
        // The frame goes before the parent it was created in, and the queue is drained while the
        // base fixture is still set up.
        m_spFrame.reset();
        m_spParent.reset();
        Pump();
        kit_test::CKitTest::TearDown();
    }
    void Make(int nKind)
    {
        m_spFrame = MakeVXWnd<VXEditFrame>(false);
        ASSERT_TRUE(m_spFrame->Create(VXWndRef::FromWnd(m_spParent.get()), nKind));
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<VXEditFrame> m_spFrame;
};

TEST_F(UniversalEditValuesTest, ALineEditorShowsTheJoinedValuesFullySelected)
{
    Make(0);
    CWStringArray aValues;
    aValues.Add(u"a");
    aValues.Add(u"b");
    m_spFrame->SetValues(aValues, nullptr);
    VXEdit* pEdit = m_spFrame->GetEdit();
    EXPECT_EQ(pEdit->GetText(0), CWString(u"a;b"));
    EXPECT_EQ(pEdit->GetText(1), CWString(u"a;b")) << "all of it selected";
    EXPECT_EQ(m_spFrame->GetInitialValue(), CWString(u"a;b"));

    // The first value stays the initial one; the line kinds give one value back.
    m_spFrame->SetValueText(u"c", nullptr);
    EXPECT_EQ(m_spFrame->GetInitialValue(), CWString(u"a;b"));
    CWStringArray aOut;
    // The x put in beforehand shows that AppendValues adds to the array instead of replacing its
    // content, hence x|c.
    aOut.Add(u"x");
    m_spFrame->AppendValues(aOut);
    EXPECT_EQ(aOut.Join(u"|"), CWString(u"x|c"));

    m_spFrame->SetSeparator(u", ");
    // The values are set again after the separator, so the joined text is built with the new one.
    m_spFrame->SetValues(aValues, nullptr);
    EXPECT_EQ(m_spFrame->GetJoinedValues(), CWString(u"a, b"));
}

TEST_F(UniversalEditValuesTest, TheSeparatorReachesTheComboBox)
{
    Make(5);
    ASSERT_NE(m_spFrame->GetCombo(), nullptr);
    m_spFrame->SetSeparator(u", ");
    EXPECT_EQ(m_spFrame->GetCombo()->separator, CWString(u", "));
}

TEST_F(UniversalEditValuesTest, AComboEditorShowsItsValueFullySelected)
{
    for (int nKind : {2, 6}) {
        SCOPED_TRACE(nKind);
        // Each pass puts a new frame into m_spFrame in place of the last one.
        Make(nKind);
        CWStringArray aChoices;
        aChoices.Add(u"Rock");
        aChoices.Add(u"Pop");
        m_spFrame->SetValueText(u"Rock", &aChoices);
        EXPECT_EQ(m_spFrame->GetValueText(), CWString(u"Rock"));
        EXPECT_EQ(m_spFrame->GetCombo()->GetText(1), CWString(u"Rock")) << "typing replaces the value";
    }
}

TEST_F(UniversalEditValuesTest, TagListValueTextsReadBackOnlyAtVersionOne)
{
    CWStringArray aChecked;
    aChecked.Add(u"Rock");
    aChecked.Add(u"Pop");
    CWStringArray aGreyed;
    aGreyed.Add(u"Jazz");
    CWStringArray aCheckedOut;
    CWStringArray aGreyedOut;
    ASSERT_TRUE(ParseVXTagListValue(MakeVXTagListValue(aChecked, aGreyed), u";", aCheckedOut, aGreyedOut));
    EXPECT_EQ(aCheckedOut.Join(u","), CWString(u"Rock,Pop"));
    EXPECT_EQ(aGreyedOut.Join(u","), CWString(u"Jazz"));
    EXPECT_FALSE(ParseVXTagListValue(CWString(), u";", aCheckedOut, aGreyedOut));
    // aCheckedOut held Rock and Pop after the first parse, so the check for empty below shows that
    // a refused text also clears the earlier result.
    EXPECT_FALSE(ParseVXTagListValue(u"Rock;Pop", u";", aCheckedOut, aGreyedOut));
    EXPECT_TRUE(aCheckedOut.IsEmpty());
}

} // namespace
