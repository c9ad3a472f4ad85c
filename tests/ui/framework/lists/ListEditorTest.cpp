/*
 * Drives a VXListEditor through its commands, buttons, menu and injected input, and checks what
 * reaches its handler. The handler holds a real nested list, so a command both records a call
 * string and changes the entries; the tests then compare the calls, the texts the editor shows and
 * the selected index. Entries other than SetUp's are set before Make, which builds, fills and lays
 * out the editor. Mouse and key input is pumped before its results are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../KitTestSupport.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/lists/ListEditor.h"
#include "ui/framework/SkinMetrics.h"

namespace {

// One row of the flat list. An entry's descendants are the rows right after it with a higher
// nLevel, so the order of the rows carries the tree.
struct SListEditorTestEntry {
    std::string strText;
    int nLevel = 0;
};

// A nested list kept as a flat sequence of (text, level), recording the calls it gets.
class CListEditorTestHandler : public VXListEditorHandler {
public:
    int GetCount(VXListEditor*) override { return static_cast<int>(m_aEntries.size()); }
    CWString GetText(VXListEditor*, int nIndex) override { return CWString::FromUtf8(m_aEntries[nIndex].strText); }
    int GetLevel(VXListEditor*, int nIndex) override { return m_aEntries[nIndex].nLevel; }
    // A new entry gets level 0 whatever lies around it. An nInsertIndex equal to the entry count
    // appends.
    bool Add(VXListEditor*, int nInsertIndex, const VXRect&, int& nNewIndex) override
    {
        m_astrCalls.push_back("Add " + std::to_string(nInsertIndex));
        m_aEntries.insert(m_aEntries.begin() + nInsertIndex, {"New", 0});
        nNewIndex = nInsertIndex;
        return true;
    }
    bool Edit(VXListEditor*, int nIndex, const VXRect&) override
    {
        m_astrCalls.push_back("Edit " + std::to_string(nIndex));
        return false;
    }
    bool Remove(VXListEditor*, int nIndex, const VXRect&) override
    {
        m_astrCalls.push_back("Remove " + std::to_string(nIndex));
        // The descendants go with the entry: removing row 0 of A, A1, A2, B erases 1 + 2 rows and
        // leaves B.
        m_aEntries.erase(m_aEntries.begin() + nIndex, m_aEntries.begin() + nIndex + 1 + Subtree(nIndex));
        return true;
    }
    // Moves the entry and its subtree as one block: upwards to just before nTo, downwards to
    // behind nTo's whole subtree. nTo has to lie outside the block.
    bool Move(VXListEditor*, int nFrom, int nTo) override
    {
        m_astrCalls.push_back("Move " + std::to_string(nFrom) + " " + std::to_string(nTo));
        const int nBlock = 1 + Subtree(nFrom);
        std::vector<SListEditorTestEntry> aBlock(m_aEntries.begin() + nFrom, m_aEntries.begin() + nFrom + nBlock);
        // Worked out before the erase but meant for the list after it, hence the - nBlock when the
        // block lay above. Move 0 3 on A, A1, A2, B, B1, C: nBlock is 3 and nInsert is 3 + 1 + 1 -
        // 3 = 2, which is behind B1 in the remaining B, B1, C. Upwards nothing before nTo shifts.
        const int nInsert = nTo > nFrom ? nTo + 1 + Subtree(nTo) - nBlock : nTo;
        m_aEntries.erase(m_aEntries.begin() + nFrom, m_aEntries.begin() + nFrom + nBlock);
        m_aEntries.insert(m_aEntries.begin() + nInsert, aBlock.begin(), aBlock.end());
        return true;
    }
    // Only the level changes: nesting under the sibling above makes the entry its last child;
    // unnesting the last child of its parent makes it the parent's next sibling.
    bool Nest(VXListEditor*, bool bTestOnly, int nIndex, int nNewParent, int& nNewIndex) override
    {
        // A test-only call records nothing, changes no entry and leaves nNewIndex unset, so asking
        // whether nesting is possible does not show up in m_astrCalls.
        if (bTestOnly)
            return m_bNestAllowed;
        m_astrCalls.push_back("Nest " + std::to_string(nIndex) + " " + std::to_string(nNewParent));
        // The new level is one deeper than the parent's, or 0 for a negative nNewParent. Nest 3 0
        // on SetUp's list gives 0 + 1 - 0 = 1, which takes B to level 1 and B1 to 2.
        const int nDelta = (nNewParent < 0 ? 0 : m_aEntries[nNewParent].nLevel + 1) - m_aEntries[nIndex].nLevel;
        // Counted before the loop, because once the entry's own level has risen its children no
        // longer look deeper than it.
        const int nSubtree = Subtree(nIndex);
        for (int i = nIndex; i <= nIndex + nSubtree; ++i)
            m_aEntries[i].nLevel += nDelta;
        nNewIndex = nIndex;
        return true;
    }
    bool Command(VXListEditor*, int nIndex, const CWString& strText, const VXRect&) override
    {
        m_astrCalls.push_back("Command " + strText.ToUtf8() + " " + std::to_string(nIndex));
        return false;
    }
    // Kept apart from m_astrCalls, so that tests can compare the command calls without selection
    // changes among them.
    void OnSelectionChanged(VXListEditor*, int nIndex) override { m_anSelections.push_back(nIndex); }

    // Counts the rows after nIndex until one is not deeper or the list ends. For A 0, A1 1, A2 1,
    // B 0 the count from A stops at B and gives 2; a leaf gives 0.
    int Subtree(int nIndex) const
    {
        int n = 0;
        while (nIndex + 1 + n < static_cast<int>(m_aEntries.size()) &&
               m_aEntries[nIndex + 1 + n].nLevel > m_aEntries[nIndex].nLevel)
            ++n;
        return n;
    }

    std::vector<SListEditorTestEntry> m_aEntries;
    std::vector<std::string> m_astrCalls;
    std::vector<int> m_anSelections;
    bool m_bNestAllowed = true;
};

class ListEditorTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 500, 400)));
        // The rows the tests name by index: A 0, A1 1, A2 2, B 3, B1 4, C 5.
        m_handler.m_aEntries = {{"A", 0}, {"A1", 1}, {"A2", 1}, {"B", 0}, {"B1", 1}, {"C", 0}};
    }
    void TearDown() override
    {
        // The editor was given the handler's address and the parent's window, so it goes first,
        // while both exist. Left to the members' destructors, m_handler would go before
        // m_spEditor, being declared after it.
        m_spEditor.reset();
        m_spParent.reset();
        Pump();
        kit_test::CKitTest::TearDown();
    }
    // Nesting is set before the buttons are created and the list is filled, and the size before
    // RecalcLayout, so that this layout sees the final state. Row 0 is the selection asked for.
    void Make(int nWidth = 400, int nHeight = 300, int bNesting = 1)
    {
        m_spEditor = MakeVXWnd<VXListEditor>();
        ASSERT_TRUE(m_spEditor->Create(&m_handler, VXWndRef::FromWnd(m_spParent.get())));
        m_spEditor->allowNesting = bNesting;
        m_spEditor->CreateButtons(1, 1, 1, 1);
        m_spEditor->FillList(1, 0);
        SetWindowPos(m_spEditor->GetHwnd(), nullptr, 0, 0, nWidth, nHeight, SWP_NOZORDER);
        m_spEditor->RecalcLayout(true);
        Settle();
    }
    void Settle()
    {
        Pump();
        m_spEditor->GetList()->RecalcLayout(0);
        UpdateWindow(m_spEditor->GetHwnd());
        Pump();
    }
    void Select(int nIndex) { m_spEditor->FillList(0, nIndex); }
    // Reads what the list shows, not what the handler holds, so a list not refilled after a change
    // is noticed. The texts include the indent of four spaces a level; a null item ends the loop.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> a;
        VXListEditorList* pList = m_spEditor->GetList();
        for (int i = 0; VXViewItem* p = pList->GetItemByIndex(i); ++i)
            a.push_back(p->GetText(0).ToUtf8());
        return a;
    }
    bool Enabled(const char16_t* szButton)
    {
        VXButton* pButton = m_spEditor->FindButton(szButton);
        return pButton && IsWindowEnabled(pButton->GetHwnd());
    }
    static void DoubleClick(int x, int y)
    {
        CInputInjector::Click(x, y);
        CInputInjector::Click(x, y);
        Pump();
    }
    // Reads the window's own WS_VISIBLE bit; IsWindowVisible would also depend on its parents.
    bool Visible(HWND hWnd) { return (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_VISIBLE) != 0; }
    POINT EntryPoint(int nIndex)
    {
        const VXRect rc = m_spEditor->GetEntryScreenRect(nIndex);
        return POINT{rc.left + 10, (rc.top + rc.bottom) / 2};
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<VXListEditor> m_spEditor;
    CListEditorTestHandler m_handler;
};

TEST_F(ListEditorTest, CommandsAreEnabledByTheNestingRules)
{
    Make();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "    A1", "    A2", "B", "    B1", "C"}));
    struct SCase {
        int nSelected;
        const char16_t* szCommand;
        bool bEnabled;
        const char* szWhy;
    };
    // An nSelected of -1 stands for no selection. Nest needs a sibling above: for A2 at 2 that is
    // A1, and for B at 3 it is A, though the row right before B is the deeper A2.
    const SCase kCases[] = {
        {-1, u"Add...", true, "adding is always allowed"},
        {-1, u"Remove", false, "nothing to remove"},
        {-1, u"Edit...", false, "nothing to edit"},
        {-1, u"Preset", true, "other buttons are always allowed"},
        {1, u"Move Up", false, "the first child of a parent"},
        {2, u"Move Up", true, "a later child"},
        {2, u"Move Down", false, "the last child of a parent"},
        {0, u"Move Down", true, "a top-level entry with a sibling below"},
        {5, u"Move Down", false, "the last entry"},
        {0, u"Nest", false, "the first entry"},
        {1, u"Nest", false, "the predecessor is shallower"},
        {2, u"Nest", true, "the sibling above can take it"},
        {3, u"Nest", true, "the predecessor is deeper"},
        {0, u"Unnest", false, "already at the top"},
        {4, u"Unnest", true, "a child"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(m_spEditor->CanExecute(c.szCommand, c.nSelected), c.bEnabled);
    }
    // The handler's answer decides the nesting commands last.
    m_handler.m_bNestAllowed = false;
    // By position A2 can be nested, as the table has it, so only the handler's refusal can turn
    // this off.
    EXPECT_FALSE(m_spEditor->CanExecute(u"Nest", 2));
    // The buttons follow the selection.
    Select(1);
    EXPECT_FALSE(Enabled(u"Move Up"));
    EXPECT_TRUE(Enabled(u"Move Down"));
    EXPECT_TRUE(Enabled(u"Remove"));
}

TEST_F(ListEditorTest, MoveDownTakesTheWholeSubtreeBelowTheNextSiblingsSubtree)
{
    Make();
    Select(0);
    m_spEditor->ExecuteCommand(u"Move Down", VXRect());
    EXPECT_EQ(m_handler.m_astrCalls, std::vector<std::string>{"Move 0 3"});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "    B1", "A", "    A1", "    A2", "C"}));
    EXPECT_EQ(m_spEditor->GetSelectedIndex(), 2) << "the moved entry stays selected";

    // B and B1 now hold rows 0 and 1 and A is at 2. Move Up takes A's block to its sibling B at 0,
    // which restores the first order.
    m_spEditor->ExecuteCommand(u"Move Up", VXRect());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "    A1", "    A2", "B", "    B1", "C"}));
    EXPECT_EQ(m_spEditor->GetSelectedIndex(), 0);
}

TEST_F(ListEditorTest, NestAndUnnestChangeTheParent)
{
    Make();
    Select(3);
    m_spEditor->ExecuteCommand(u"Nest", VXRect());
    EXPECT_EQ(m_handler.m_astrCalls.back(), "Nest 3 0") << "the sibling above becomes the parent";
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "    A1", "    A2", "    B", "        B1", "C"}));
    // Row 4 is B1, now at level 2 under B, which is under A. The first Unnest makes A its parent
    // at level 1; the second has no grandparent left, passes -1 and ends at level 0. The row stays
    // 4 both times.
    Select(4);
    m_spEditor->ExecuteCommand(u"Unnest", VXRect());
    EXPECT_EQ(m_handler.m_astrCalls.back(), "Nest 4 0") << "the grandparent becomes the parent";
    m_spEditor->ExecuteCommand(u"Unnest", VXRect());
    EXPECT_EQ(m_handler.m_astrCalls.back(), "Nest 4 -1");
}

TEST_F(ListEditorTest, AddRemoveAndOtherButtonsUseTheSelection)
{
    m_handler.m_aEntries = {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}};
    Make();
    Select(2);
    m_spEditor->ExecuteCommand(u"Add...", VXRect());
    EXPECT_EQ(m_handler.m_astrCalls.back(), "Add 3");
    EXPECT_EQ(m_spEditor->GetSelectedIndex(), 3);

    m_handler.m_aEntries = {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}};
    // The entries were replaced without the editor knowing, so the list is filled again before the
    // next command, with e at 4 selected.
    m_spEditor->FillList(1, 4);
    m_spEditor->ExecuteCommand(u"Remove", VXRect());
    EXPECT_EQ(m_handler.m_astrCalls.back(), "Remove 4");
    EXPECT_EQ(m_spEditor->GetSelectedIndex(), 3) << "the new last entry";

    m_spEditor->ExecuteCommand(u"Preset", VXRect());
    EXPECT_EQ(m_handler.m_astrCalls.back(), "Command Preset 3");

    // Pressing Delete in the list removes through the handler.
    SetFocus(m_spEditor->GetList()->GetHwnd());
    // Typed keys go to the window with the focus. Row 3 is still selected, since Preset changes no
    // entry.
    CInputInjector::TypeKey(VK_DELETE);
    Pump();
    EXPECT_EQ(m_handler.m_astrCalls.back(), "Remove 3");
}

TEST_F(ListEditorTest, AnEmptyListEnablesOnlyAddAndOtherButtonsAndADoubleClickAdds)
{
    m_handler.m_aEntries.clear();
    Make(400, 300, 0);
    m_spEditor->AddButton(u"Reset!...", 1, 1);
    for (const auto& spEntry : m_spEditor->GetButtons()) {
        SCOPED_TRACE(spEntry->text.ToUtf8());
        const bool bExpected = spEntry->text == u"Add..." || spEntry->text == u"Preset" ||
                               spEntry->text == u"Reset!..." || spEntry->text == VXListEditor::c_pszDivider;
        EXPECT_EQ(IsWindowEnabled(spEntry->button.GetHwnd()) != FALSE, bExpected);
    }
    RECT rc{};
    GetWindowRect(m_spEditor->GetList()->GetHwnd(), &rc);
    DoubleClick(rc.left + 20, rc.top + 40);
    Pump();
    ASSERT_FALSE(m_handler.m_astrCalls.empty());
    EXPECT_EQ(m_handler.m_astrCalls.front(), "Add 0");
}

TEST_F(ListEditorTest, DoubleClickOnAnEntryEdits)
{
    Make();
    const POINT pt = EntryPoint(3);
    DoubleClick(pt.x, pt.y);
    Pump();
    EXPECT_EQ(m_handler.m_astrCalls, std::vector<std::string>{"Edit 3"});
    // One notification for two clicks, and none for the selection Make asked for at row 0.
    EXPECT_EQ(m_handler.m_anSelections, std::vector<int>{3}) << "the host hears of the new selection";
    EXPECT_TRUE(Enabled(u"Nest")) << "the buttons follow a selection made in the list";
}

TEST_F(ListEditorTest, AShortControlShowsOnlyTheCommandsButtonWithEveryEntryInItsMenu)
{
    const int nHeight = GetSkinFrameHeight();
    Make(400, 100, 0);
    // Nesting is off, so the six buttons are Add..., Edit..., Remove, Preset, Move Up and Move
    // Down. They outgrow a control 100 high from an nHeight of 16 on: 6 * 16 + 10 = 106.
    ASSERT_EQ(m_spEditor->GetButtonColumnHeight(), 6 * nHeight + 10);
    ASSERT_GT(m_spEditor->GetButtonColumnHeight() + 0, 100) << "six default buttons do not fit";
    VXButton* pCommands = m_spEditor->GetCommandsButton();
    ASSERT_NE(pCommands, nullptr);
    EXPECT_TRUE(Visible(pCommands->GetHwnd()));
    for (const auto& spEntry : m_spEditor->GetButtons())
        EXPECT_FALSE(Visible(spEntry->button.GetHwnd())) << spEntry->text.ToUtf8();

    std::vector<std::string> aMenu;
    // Takes the place of showing the menu: it writes down the items and returns the first one,
    // Add..., as the user's choice.
    m_spEditor->menuTracker = [&](VXMenu& menu, const VXRect&) -> VXMenuItem* {
        VXMenuLevel* pRoot = menu.GetRoot();
        for (int i = 0; i < pRoot->GetCount(); ++i) {
            const VXMenuItem* p = pRoot->GetItem(i);
            aMenu.push_back((p->flags & kVXMenuSeparator)
                                ? std::string("-")
                                : p->text.ToUtf8() + ((p->flags & kVXMenuDisabled) ? " (grey)" : ""));
        }
        return pRoot->GetItem(0);
    };
    // A button click as the parent window gets it: the control's id in wParam with a notification
    // code of 0, BN_CLICKED, and the button's window in lParam.
    SendMessageW(m_spEditor->GetHwnd(), WM_COMMAND,
                 static_cast<WPARAM>(GetWindowLongPtrW(pCommands->GetHwnd(), GWL_ID)),
                 reinterpret_cast<LPARAM>(pCommands->GetHwnd()));
    // Row 0 is selected. Nothing lies above it, hence the grey Move Up, and Add... inserts at 0 +
    // 1.
    const std::vector<std::string> aExpected = {"Add...",    "Edit...", "Remove",
                                                "Preset",    "-",       "Move Up (grey)",
                                                "Move Down", "-",       "Drag items to reorder list (grey)"};
    EXPECT_EQ(aMenu, aExpected);
    EXPECT_EQ(m_handler.m_astrCalls, std::vector<std::string>{"Add 1"}) << "the chosen item runs";
}

TEST_F(ListEditorTest, TheButtonColumnTakesAtMostSixTenthsAndADisabledControlHidesItsList)
{
    Make(300, 300);
    RECT rcEditor{};
    GetWindowRect(m_spEditor->GetHwnd(), &rcEditor);
    for (const auto& spEntry : m_spEditor->GetButtons()) {
        if (!spEntry->shown)
            continue;
        RECT rc{};
        GetWindowRect(spEntry->button.GetHwnd(), &rc);
        // Six tenths of the editor's 300 pixels are 180.
        EXPECT_LE(rc.right - rc.left, 180);
        EXPECT_EQ(rc.right, rcEditor.right);
    }
    RECT rcList{};
    GetWindowRect(m_spEditor->GetList()->GetHwnd(), &rcList);
    RECT rcAdd{};
    GetWindowRect(m_spEditor->FindButton(u"Add...")->GetHwnd(), &rcAdd);
    EXPECT_EQ(rcList.right + VXListEditor::c_nColumnGap, rcAdd.left);
    // One column without a header, as wide as the list's items.
    VXListEditorList* pList = m_spEditor->GetList();
    EXPECT_EQ(pList->showHeader, 0);
    ASSERT_EQ(pList->GetColumnCount(), 1);
    EXPECT_EQ(pList->GetColumnWidth(0), pList->GetItemsArea().Width());
    // Bottom group: the last entry lowest.
    RECT rcUnnest{};
    GetWindowRect(m_spEditor->FindButton(u"Unnest")->GetHwnd(), &rcUnnest);
    EXPECT_EQ(rcUnnest.bottom, rcEditor.bottom);

    m_spEditor->Enable(false);
    Settle();
    EXPECT_FALSE(Visible(m_spEditor->GetList()->GetHwnd()));
    EXPECT_TRUE(Visible(m_spEditor->FindButton(u"Add...")->GetHwnd())) << "placed buttons stay visible";
}

TEST_F(ListEditorTest, DraggingAnEntryMovesItOneSiblingAtATime)
{
    Make();
    Select(3);
    Settle();
    const POINT ptFrom = EntryPoint(3);
    CInputInjector::MoveMouse(ptFrom.x, ptFrom.y);
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    // Over A1 the entry has not yet reached the place where it would land above A.
    const POINT ptChild = EntryPoint(1);
    CInputInjector::MoveMouse(ptChild.x, ptChild.y);
    Pump();
    EXPECT_TRUE(m_handler.m_astrCalls.empty());
    const POINT ptTo = EntryPoint(0);
    CInputInjector::MoveMouse(ptTo.x, ptTo.y);
    Pump();
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
    // B and B1 travel as one block in a single call, and the release adds no further one.
    EXPECT_EQ(m_handler.m_astrCalls, std::vector<std::string>{"Move 3 0"});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "    B1", "A", "    A1", "    A2", "C"}));
}

} // namespace
