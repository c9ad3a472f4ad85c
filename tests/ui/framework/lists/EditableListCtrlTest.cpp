/*
 * Exercises in-place editing of list rows: what opens the editor, what ends it and whether the
 * text is written back. Every test starts from an eight-row list switched to editable, drives it
 * with injected input or direct calls, and moves a test clock by hand, so the delays are exact.
 * Input only takes effect once the queue is pumped, which is why most steps end in a pump.
 * Outcomes are read from the open editor, the row's text and a count of commits.
 */
#include <gtest/gtest.h>

#include "ListsTestSupport.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/lists/TreeListCtrl.h"

namespace {

// Counts commits.
class CEditableTestList : public VXTreeListCtrl {
public:
    // Counts first and then forwards, so the row's text really changes; the count tells a rewrite
    // of the same text from no write at all.
    int CommitEdit(const VXItemList& items, int nColumn, const CWString& strText) override
    {
        ++m_nCommits;
        return VXTreeListCtrl::CommitEdit(items, nColumn, strText);
    }
    // Fills the editor from the first item and returns null if its window can't be created.
    VXWndPtr<VXEditFrame> CreateEditor(const VXItemList& items, int nColumn) override
    {
        auto spEditor = MakeVXWnd<VXEditFrame>(false);
        if (!spEditor->Create(VXWndRef::FromWnd(this), m_nEditorKind))
            return nullptr;
        spEditor->SetValueText(GetEditText(items.front(), nColumn));
        return spEditor;
    }
    int m_nCommits = 0;
    // Read when the editor is created, so a test must set it before the edit begins.
    int m_nEditorKind = 0;
};

class EditableListCtrlTest : public lists_test::CListsTestFixture<CEditableTestList> {
protected:
    void SetUp() override
    {
        lists_test::CListsTestFixture<CEditableTestList>::SetUp();
        CreateList(8);
        m_spList->editable = 1;
    }
    // Advances past the double-click time so that two clicks stay two clicks.
    void Wait(uint64_t nMs)
    {
        Clock().Advance(nMs);
        Pump();
    }
    // Selects row n with a first click, then clicks it again after nGapMs.
    void ClickTwice(int nRow, uint64_t nGapMs)
    {
        ClickRow(nRow);
        Wait(nGapMs);
        ClickRow(nRow);
    }
    VXEditFrame* Editor() { return m_spList->GetEditor(); }
    void Type(const char16_t* sz)
    {
        // All characters are queued before one pump; an empty string injects nothing and leaves
        // the editor's text unchanged.
        for (const char16_t* p = sz; *p; ++p)
            CInputInjector::Character(*p);
        Pump();
    }
};

TEST_F(EditableListCtrlTest, SecondClickOneSecondLaterOpensTheEditorHalfASecondLater)
{
    ClickTwice(3, 1000);
    EXPECT_EQ(Editor(), nullptr);
    // 499 ms must not be enough and 1 ms more must be, which pins the opening delay at 500 ms.
    Wait(499);
    EXPECT_EQ(Editor(), nullptr);
    Wait(1);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetValueText(), CWString(u"Row 3"));
    EXPECT_TRUE(m_spList->IsInputLocked());
}

// A busy program takes the second click late: the click's own time judges it.
TEST_F(EditableListCtrlTest, ASecondClickTakenLateIsJudgedByWhenItCame)
{
    ClickRow(3);
    Wait(1000);
    const POINT pt = RowPoint(3);
    CInputInjector::MoveMouse(pt.x, pt.y);
    // Both halves of the click are stamped 1000 ms after the first click, but are pumped only 1500
    // ms later. Judged by the time of handling, the gap would be 2500 ms, which the next test
    // shows to be too slow.
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press, Clock().GetTickCount64());
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release, Clock().GetTickCount64());
    Clock().Advance(1500);
    Pump();
    Wait(500);
    ASSERT_NE(Editor(), nullptr) << "the click came 1 s after the first, and was taken 2.5 s after it";
}

TEST_F(EditableListCtrlTest, SlowSecondClickAndDoubleClickNeverOpen)
{
    // The 600 ms wait outlasts the 500 ms opening delay, so an editor that was going to open would
    // be there.
    ClickTwice(3, 2500);
    Wait(600);
    EXPECT_EQ(Editor(), nullptr) << "2.5 s apart";

    Wait(3000);
    const POINT pt = RowPoint(5);
    // The clock stands still between the two clicks, so they form a double click.
    CInputInjector::Click(pt.x, pt.y);
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    Wait(600);
    EXPECT_EQ(Editor(), nullptr) << "a double click";
}

TEST_F(EditableListCtrlTest, EndingTheEditWritesByTheWayItEnded)
{
    struct SCase {
        BYTE nEndKey;            // 0: the focus leaves
        const char16_t* szTyped; // typed over the selected text
        const char* szExpected;
        int nCommits;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {VK_ESCAPE, u"new", "Row 2", 0, "Escape writes nothing"},
        {VK_RETURN, u"", "Row 2", 1, "Enter writes even an unchanged text"},
        {0, u"", "Row 2", 0, "focus loss with the text unchanged writes nothing"},
        {0, u"changed", "changed", 1, "focus loss writes a changed text"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Undoes what an earlier case wrote, so each case compares against the same "Row 2".
        Row(2)->SetText(u"Row 2", 0);
        m_spList->m_nCommits = 0;
        Wait(3000);
        m_spList->BeginEditItem(Row(2), 0, 0);
        Pump();
        ASSERT_NE(Editor(), nullptr);
        Type(c.szTyped);
        // A zero key moves the focus to the parent window. In the last case that commits "changed"
        // once, while the case before it commits nothing.
        if (c.nEndKey)
            Key(c.nEndKey);
        else
            SetFocus(m_spParent->GetHwnd());
        Pump();
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_EQ(m_spList->m_nCommits, c.nCommits);
        EXPECT_EQ(Row(2)->GetText(0).ToUtf8(), c.szExpected);
    }
}

TEST_F(EditableListCtrlTest, TabMovesToTheNextRowAndWrapsAfterTheLast)
{
    // Rows run from 0 to 7, so the first Tab goes from 6 to 7 and the second wraps to 0.
    m_spList->BeginEditItem(Row(6), 0, 0);
    Pump();
    ASSERT_NE(Editor(), nullptr);
    Key(VK_TAB);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(m_spList->GetClickedItem(), Row(7));
    Key(VK_TAB);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(m_spList->GetClickedItem(), Row(0)) << "wraps to the first row";

    // With a next field Tab on the last row leaves the list instead.
    const HWND hNext = MakeForeign(WS_CHILD | WS_VISIBLE, m_spParent->GetHwnd(), RECT{0, 420, 50, 440});
    // Only the next field is set; the previous one stays empty.
    m_spList->SetNeighbourFields(VXWndRef(), VXWndRef::FromHwnd(hNext));
    m_spList->BeginEditItem(Row(7), 0, 0);
    Pump();
    Key(VK_TAB);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(GetFocus(), hNext);
}

TEST_F(EditableListCtrlTest, ListKeysDoNotReachTheReportWhileEditing)
{
    SetFocus(m_spList->GetHwnd());
    m_spList->SelectItem(Row(1), 0, 1, 0, 0);
    m_spList->BeginEditItem(Row(1), 0, 0);
    Pump();
    ASSERT_NE(Editor(), nullptr);
    // The result 0 and the selection still on row 1 show that the list did not act on End.
    EXPECT_EQ(m_spList->HandleKey(VK_END, 0), 0);
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
}

TEST_F(EditableListCtrlTest, ScrollingEndsTheEditLikeAFocusLoss)
{
    AddRows(200);
    Settle();
    m_spList->BeginEditItem(Row(0), 0, 0);
    Pump();
    Type(u"scrolled");
    // Nothing takes the focus here, so the scroll alone has to end the edit; the text was changed,
    // so it is written.
    m_spList->SetScrollPosition(-1, 100);
    Pump();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Row(0)->GetText(0), CWString(u"scrolled"));
}

TEST_F(EditableListCtrlTest, CheckOnClickTogglesInsteadOfEditing)
{
    m_spList->checkOnClick = 1;
    m_spList->SetShowChecks(1);
    m_spList->SetCheckState(Row(4), 2);
    ClickRow(4);
    EXPECT_EQ(Row(4)->GetCheckBits(), 0) << "partly checked becomes unchecked";
    // The same one-second gap opens an editor in the first test; here the click must only toggle,
    // from 0 to 1.
    Wait(1000);
    ClickRow(4);
    EXPECT_EQ(Row(4)->GetCheckBits(), 1);
    Wait(600);
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(EditableListCtrlTest, TallEditorIsCutTo65PercentOfTheItemsArea)
{
    m_spList->m_nEditorKind = 1; // a multi-line editor asks for twelve lines
    SetWindowPos(m_spList->GetHwnd(), nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE);
    Settle();
    m_spList->BeginEditItem(Row(0), 0, 0);
    Pump();
    ASSERT_NE(Editor(), nullptr);
    const int nItemsHeight = m_spList->GetItemsArea().Height();
    // The cut is only tested if the editor wants more than the limit, so this has to hold first.
    ASSERT_GT(Editor()->GetIdealSize().cy, nItemsHeight * 65 / 100);
    RECT rc{};
    GetClientRect(Editor()->GetHwnd(), &rc);
    // Integer division rounds down: an area 190 high gives 190 * 65 / 100 = 123.
    EXPECT_EQ(rc.bottom, nItemsHeight * 65 / 100);
}

} // namespace
