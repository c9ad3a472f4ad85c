/*
 * Checks how an edit frame made of a text line and one check-box row per tag turns a stored value
 * into rows and back into a value. SetValue packs checked and greyed tags into one text and hands
 * it over with the list of all tags; Rows, EditLine and Result then read the frame's state as
 * plain strings. Typing, toggling, clicking and adding a tag change that state, and the tests
 * compare the views afterwards. The last test ends the windows in different ways and watches the
 * handle map.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../KitTestSupport.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ToolsModule.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/kit/UniversalEditValues.h"
#include "ui/framework/lists/UniversalEditTagList.h"

namespace {

class UniversalEditTagListTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // The previous factories are kept for TearDown, because the set outlives this test.
        // Starting from an empty set and installing the tag list factory before Create is what
        // gives the frame its tag rows; the assert on GetVXEditFrameTagRows stops the test if it
        // got none.
        m_oldFactories = SetVXEditFrameFactories(SVXEditFrameFactories());
        InstallVXTagListFactory();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 400, 400)));
        m_spFrame = MakeVXWnd<VXEditFrame>(false);
        ASSERT_TRUE(m_spFrame->Create(VXWndRef::FromWnd(m_spParent.get()), 3));
        m_spFrame->ShowAt(VXRect(0, 0, 300, 300), false);
        ASSERT_NE(GetVXEditFrameTagRows(*m_spFrame), nullptr);
        // This order matters: it decides how rows of the same group are sorted in the expected
        // strings.
        m_aAllTags.Split(u"Rock;Pop;Jazz", u";", false, ESplitEmpty::DropAll);
    }
    void TearDown() override
    {
        // A responder set by a test holds references to that test's locals, so it is removed
        // before anything else runs. The frame then goes before its parent, and the old factories
        // return once both are gone.
        SetMessageBoxResponder({});
        m_spFrame.reset();
        m_spParent.reset();
        Pump();
        SetVXEditFrameFactories(m_oldFactories);
        kit_test::CKitTest::TearDown();
    }
    void SetValue(const CWStringArray& aChecked, const CWStringArray& aGreyed)
    {
        m_spFrame->SetValueText(MakeVXTagListValue(aChecked, aGreyed), &m_aAllTags);
        // Lets posted work finish, so that callers can read the rows right after SetValue.
        Pump();
    }
    static CWStringArray List(const char16_t* sz)
    {
        CWStringArray a;
        a.Split(sz, u";", false, ESplitEmpty::DropAll);
        return a;
    }
    // The rows as "text=state".
    std::string Rows()
    {
        std::string str;
        VXItemView* pRows = GetVXEditFrameTagRows(*m_spFrame);
        // Passing null asks for the first row, and a null result ends the walk. The state is 0 for
        // unchecked, 1 for checked and 2 for greyed, as in "Rock=2,Jazz=1,Pop=0".
        for (VXViewItem* p = pRows->NextItem(nullptr, 0, 0); p; p = pRows->NextItem(p, 0, 0))
            str += (str.empty() ? "" : ",") + p->GetText(0).ToUtf8() + "=" + std::to_string(p->GetCheckBits());
        return str;
    }
    std::string EditLine() { return m_spFrame->GetEdit()->GetText(0).ToUtf8(); }
    // The result's checked and greyed lists as "checked|greyed".
    std::string Result()
    {
        const CWStringArray aValues = m_spFrame->GetValues();
        // Any count but one comes back as a marker text, which avoids indexing a missing value and
        // shows the count in the failure message.
        if (aValues.GetCount() != 1)
            return "<" + std::to_string(aValues.GetCount()) + " values>";
        CXmlPropertyHolder holder(aValues[0]);
        // The default of 0 makes a missing version fail as well. ASSERT macros need a function
        // that returns void, so this one records the failure and goes on.
        EXPECT_EQ(holder.GetValue(kVXTagListVersion, 0), 1);
        return holder.Get(kVXTagListChecked).ToUtf8() + "|" + holder.Get(kVXTagListGreyed).ToUtf8();
    }

    SVXEditFrameFactories m_oldFactories;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<VXEditFrame> m_spFrame;
    CWStringArray m_aAllTags;
};

TEST_F(UniversalEditTagListTest, CheckedAndGreyedTagsComeFirstInTheOrderOfAllTags)
{
    // The lower-case jazz still matches, and the row shows the spelling from the list of all tags.
    SetValue(List(u"jazz;Unknown"), CWStringArray());
    EXPECT_EQ(Rows(), "Jazz=1,Rock=0,Pop=0") << "checked tags that are not known are not shown";
    EXPECT_EQ(EditLine(), "Jazz");

    SetValue(List(u"Jazz"), List(u"Rock"));
    // Greyed and checked tags form one group: Rock leads Jazz because it comes earlier among all
    // tags, not because it is greyed. With a greyed tag present, the line shows a placeholder
    // instead of names.
    EXPECT_EQ(Rows(), "Rock=2,Jazz=1,Pop=0");
    EXPECT_EQ(EditLine(), "[Varies]");
}

TEST_F(UniversalEditTagListTest, VariesRoundTripKeepsGreyedTagsUntilTheLineIsTyped)
{
    SetValue(List(u"Jazz"), List(u"Rock"));
    EXPECT_EQ(Result(), "Jazz|Rock");

    // The new text replaces both lists when the result is read: Jazz is gone as the line does not
    // name it, and no greyed tag is left.
    m_spFrame->GetEdit()->SetText(u"Rock;Pop", kVXEditNotifyNone);
    EXPECT_EQ(Result(), "Rock;Pop|") << "a typed line wins over the check boxes";
}

TEST_F(UniversalEditTagListTest, TogglingTheGreyedRowChecksItAndTheLineFollows)
{
    SetValue(List(u"Jazz"), List(u"Rock"));
    VXItemView* pRows = GetVXEditFrameTagRows(*m_spFrame);
    // Row 0 is Rock. Its state goes from 2 to 1, and with no greyed row left the line can list the
    // checked names again.
    pRows->ToggleCheck(pRows->GetItemByIndex(0));
    Pump();
    EXPECT_EQ(Rows(), "Rock=1,Jazz=1,Pop=0");
    EXPECT_EQ(EditLine(), "Rock;Jazz");
    EXPECT_EQ(Result(), "Rock;Jazz|");
}

TEST_F(UniversalEditTagListTest, AClickOnARowsTextTogglesItsTag)
{
    SetValue(List(u"Jazz"), CWStringArray());
    // The cast gives access to the window handle and also proves that the installed factory made
    // the rows.
    auto* pList = dynamic_cast<VXTagListCtrl*>(GetVXEditFrameTagRows(*m_spFrame));
    ASSERT_NE(pList, nullptr);
    EXPECT_TRUE(GetWindowLongW(pList->GetHwnd(), GWL_STYLE) & WS_BORDER);
    const auto clickRow = [&](int nRow) {
        const VXItemRect rc = pList->GetItemRect(pList->GetItemByIndex(nRow), 1, 1, 0);
        // Aims near the right end of the row at half its height, so that the click meets the row
        // well away from its left end.
        POINT pt{static_cast<LONG>(rc.right - 20), static_cast<LONG>((rc.top + rc.bottom) / 2)};
        ::ClientToScreen(pList->GetHwnd(), &pt);
        CInputInjector::Click(pt.x, pt.y);
        Pump();
        // Time moves on so that the next click counts as a separate one. The pump before it
        // handles this click first, and the pump after it runs what the new time has made due.
        Clock().Advance(1000);
        Pump();
    };
    clickRow(2);
    EXPECT_EQ(Rows(), "Jazz=1,Rock=0,Pop=1") << "Pop checked by a click on its text";
    EXPECT_EQ(EditLine(), "Jazz;Pop");
    clickRow(0);
    // Toggling does not sort the rows again: Jazz keeps row 0 when unchecked and Pop stays last
    // when checked.
    EXPECT_EQ(Rows(), "Jazz=0,Rock=0,Pop=1");
    EXPECT_EQ(EditLine(), "Pop");
}

TEST_F(UniversalEditTagListTest, TheIdealHeightHoldsEveryTagRowBelowTheLineAndButton)
{
    SetValue(List(u"Jazz"), CWStringArray());
    auto* pList = dynamic_cast<VXTagListCtrl*>(GetVXEditFrameTagRows(*m_spFrame));
    ASSERT_NE(pList, nullptr);
    const VXItemRect rcLast = pList->GetItemRect(pList->GetItemByIndex(2), 0, 0, 0);
    const VXSize three = m_spFrame->GetIdealSize();
    EXPECT_GE(three.cx, 200);
    // The row's bottom is measured within the list, which lies below the edit line, so the frame
    // has to be taller than that figure.
    EXPECT_GT(three.cy, rcLast.bottom) << "the three rows and the edit line above them";
    for (const char16_t* psz : {u"Blues", u"Folk", u"Soul"})
        m_aAllTags.Add(psz);
    SetValue(List(u"Jazz"), CWStringArray());
    // Only the number of tags differs between the two measurements, so the growth must be exactly
    // three row heights: 54 for rows of 18.
    EXPECT_EQ(m_spFrame->GetIdealSize().cy - three.cy, 3 * rcLast.Height()) << "three more rows";
}

TEST_F(UniversalEditTagListTest, ValuesThatAreNoVersionOneHolderLeaveTheListAlone)
{
    // Pop is the state that every case must leave untouched. The values below name Rock, so one
    // taken by mistake would show as Rock=1.
    SetValue(List(u"Pop"), CWStringArray());
    CXmlPropertyHolder other;
    // This holder has a proper checked list and differs only in its version, so nothing else can
    // be the reason it is refused.
    other.SetInt(kVXTagListVersion, 2);
    other.SetString(kVXTagListChecked, u"Rock");
    struct SCase {
        CWString strValue;
        bool bAllTags;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {CWString(), true, "empty"},
        {u"Rock", true, "not a property holder"},
        {other.ToXml(), true, "another version"},
        {MakeVXTagListValue(List(u"Rock"), CWStringArray()), false, "no list of all tags"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_spFrame->SetValueText(c.strValue, c.bAllTags ? &m_aAllTags : nullptr);
        Pump();
        EXPECT_EQ(Rows(), "Pop=1,Rock=0,Jazz=0");
    }
}

TEST_F(UniversalEditTagListTest, AnAddedTagIsCheckedOnTopEvenWhenItExists)
{
    CToolsModule::ResetForTests();
    SetValue(CWStringArray(), CWStringArray());
    SMessageBoxAnswer answer;
    answer.m_nResult = IDOK;
    answer.m_strInput = std::u16string(u"Rock");
    std::vector<SMessageBoxRequest> aAsked;
    // The answer is captured by reference, so changing m_nResult further down changes the reply
    // without setting a new responder.
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        aAsked.push_back(request);
        return answer;
    });
    // The button's notice, as a press sends it.
    PostMessageW(m_spFrame->GetHwnd(), WM_COMMAND, VXEditFrame::c_nIdButton, 0);
    // The posted message is handled in here, and the responder answers the question during the
    // same call.
    Pump();
    ASSERT_EQ(aAsked.size(), 1u);
    EXPECT_EQ(aAsked[0].m_strCaption, std::u16string(u"Adding Tag"));
    EXPECT_EQ(aAsked[0].m_strText, std::u16string(u"Please enter a new Tag Name."));
    // The added tag gets a row of its own on top while the old Rock row stays unchecked, which
    // makes four rows for three known tags.
    EXPECT_EQ(Rows(), "Rock=1,Rock=0,Pop=0,Jazz=0");
    EXPECT_EQ(EditLine(), "Rock");
    EXPECT_EQ(GetFocus(), m_spFrame->GetListHwnd());

    answer.m_nResult = IDCANCEL;
    m_spFrame->OnAddTag();
    Pump();
    EXPECT_EQ(Rows(), "Rock=1,Rock=0,Pop=0,Jazz=0") << "a cancelled question changes nothing";
}

// The editor keeps only the list's handle: however the list's window ends, its object and
// the kit windows inside it leave the handle map.
TEST_F(UniversalEditTagListTest, TheListIsReleasedWithItsWindowHoweverThatEnds)
{
    struct SCase {
        const char* szWhy;
        // Gets both owning pointers by reference, so that a case can release one, and the list's
        // handle for the case that starts at the list.
        std::function<void(VXWndPtr<kit_test::CRecordingWnd>&, VXWndPtr<VXEditFrame>&, HWND)> fnEnd;
    };
    const SCase kCases[] = {
        {"the editor is released", [](auto&, auto& spFrame, HWND) { spFrame.reset(); }},
        {"the editor's top window is destroyed", [](auto& spTop, auto&, HWND) { DestroyWindow(spTop->GetHwnd()); }},
        {"the list destroys its own window", [](auto&, auto&, HWND hList) { KitObjectFromHandle(hList)->Destroy(); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Taken before the case creates any window. The count must be back at this number once
        // both objects are released.
        const int nBefore = GetHandleMapCount();
        auto spTop = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(spTop.get(), VXRect(0, 0, 300, 300)));
        auto spFrame = MakeVXWnd<VXEditFrame>(false);
        ASSERT_TRUE(spFrame->Create(VXWndRef::FromWnd(spTop.get()), 3));
        // Kept as a bare handle, as the frame may no longer exist when the checks after fnEnd run.
        const HWND hList = spFrame->GetListHwnd();
        ASSERT_NE(KitObjectFromHandle(hList), nullptr);
        c.fnEnd(spTop, spFrame, hList);
        Pump();
        EXPECT_FALSE(IsWindow(hList));
        EXPECT_EQ(KitObjectFromHandle(hList), nullptr);
        // Resetting a pointer that a case has already emptied does nothing, so one clean-up serves
        // all the cases.
        spFrame.reset();
        spTop.reset();
        Pump();
        EXPECT_EQ(GetHandleMapCount(), nBefore);
    }
}

} // namespace
