/*
 * Opens the drop-down list of a combo box and works it with injected keys and clicks, then checks
 * the chosen text and the notices the parent received. ShowDropDown keeps running while the list
 * is open, so OpenWith queues the test's steps first and they run inside that call. Steps find the
 * open list through the keyboard focus. CreateCombo must come before OpenWith, and it clears the
 * recorded notices so that the later checks see those of the drop-down alone.
 */
#include "ui/framework/lists/ComboDropList.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../kit/KitStepRunner.h"
#include "../KitTestSupport.h"
#include "platform/window/Keyboard.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/KitMessages.h"

namespace {

// A parent that records the combo box's notices.
class CComboDropTestParent : public kit_test::CRecordingWnd {
public:
    std::vector<UINT> m_anComboNotices;

protected:
    void OnComboNotify(VXMessageWnd* pSender, UINT nCode) override
    {
        m_anComboNotices.push_back(nCode);
        // The notice is recorded first and then passed on, so the base class still sees it.
        kit_test::CRecordingWnd::OnComboNotify(pSender, nCode);
    }
};

class ComboDropListTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        // The drop-down has to be installed before a test opens a list; TearDown clears the popup
        // factory again, since that setting lives outside the fixture.
        InstallVXComboDropDown();
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 400, 300)));
        m_spRunner = std::make_unique<CKitStepRunner>(Clock());
    }
    void TearDown() override
    {
        m_spRunner.reset();
        SetVXComboPopupFactory(nullptr);
        m_spCombo.reset();
        m_parent.Destroy();
        CKitTest::TearDown();
    }
    void CreateCombo(bool bMultiSelect, const char16_t* pszSelection = u"")
    {
        m_spCombo = MakeVXWnd<VXComboBox>();
        ASSERT_TRUE(VXComboBox::Create(m_spCombo.get(), true, 77, false, VXWndRef::FromWnd(&m_parent)));
        // The multi-select data goes in before the texts are set, so that they land in the data
        // the test will use.
        if (bMultiSelect)
            m_spCombo->SetData(std::make_unique<VXComboData>(m_spCombo.get(), true));
        m_spCombo->MoveToRect(VXRect(10, 10, 160, 34));
        CWStringArray aTexts;
        for (const char16_t* psz : {u"alpha", u"beta", u"gamma", u"delta"})
            aTexts.Add(psz);
        m_spCombo->SetSelectionText(pszSelection, &aTexts);
        Pump();
        // Creating and filling the box may have sent notices; they are pumped through and dropped
        // here.
        m_parent.m_anComboNotices.clear();
    }
    // The open list: it has the focus while the drop-down runs.
    static VXComboDropList* OpenList() { return dynamic_cast<VXComboDropList*>(KitObjectFromHandle(GetFocus())); }
    // Walks the rows by index until GetItemByIndex gives null, so no separate count is needed.
    static std::vector<std::u16string> RowTexts(VXComboDropList& list)
    {
        std::vector<std::u16string> aTexts;
        for (int i = 0; VXViewItem* pItem = list.GetItemByIndex(i); ++i)
            aTexts.emplace_back(pItem->GetText(0).View());
        return aTexts;
    }
    // Runs the steps inside the drop-down that ShowDropDown opens.
    bool OpenWith(int nKey, std::vector<std::function<void()>> afnSteps)
    {
        // Counts the steps that ran by the time ShowDropDown returns. A list that closes too early
        // leaves nRun below nSteps and fails the check below.
        int nRun = 0;
        const int nSteps = static_cast<int>(afnSteps.size());
        for (auto& fnStep : afnSteps)
            m_spRunner->Add([&nRun, fnStep = std::move(fnStep)] {
                ++nRun;
                fnStep();
            });
        // A step that failed before closing the list must not leave the test waiting.
        m_spRunner->Add([] {
            if (VXMenu* pMenu = VXMenu::GetCurrentMenu())
                pMenu->Dismiss(false);
        });
        // The runner is started before ShowDropDown, because that call does not return until the
        // list has closed.
        m_spRunner->Start();
        const bool bActed = m_spCombo->ShowDropDown(true, nKey);
        EXPECT_EQ(nRun, nSteps) << "every step ran while the list was open";
        return bActed;
    }

    CComboDropTestParent m_parent;
    VXWndPtr<VXComboBox> m_spCombo;
    std::unique_ptr<CKitStepRunner> m_spRunner;
};

TEST_F(ComboDropListTest, ALetterOpensTheListAtItsFirstMatchAndEnterTakesIt)
{
    // The box starts at alpha, so a selected gamma can only come from the letter G.
    CreateCombo(false, u"alpha");
    ASSERT_TRUE(OpenWith('G', {[] {
                             // A failed ASSERT in a step leaves just that lambda. The Enter key is
                             // then not typed, and the closing step in OpenWith ends the
                             // drop-down.
                             VXComboDropList* pList = OpenList();
                             ASSERT_NE(pList, nullptr);
                             VXViewItem* pSelected = pList->GetFirstSelectedItem(0);
                             ASSERT_NE(pSelected, nullptr);
                             EXPECT_EQ(pSelected->GetText(0), CWString(u"gamma"));
                             CInputInjector::TypeKey(VK_RETURN);
                         }}));
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"gamma"));
    EXPECT_EQ(m_parent.m_anComboNotices, (std::vector<UINT>{VXN_COMBO_DROPDOWN, VXN_CHANGED}));
    EXPECT_EQ(GetFocus(), m_spCombo->GetHwnd()) << "the focus is back in the box";
}

TEST_F(ComboDropListTest, KeysThatCloseTheListTakeTheChoiceExceptEscape)
{
    struct SCase {
        BYTE nKey;
        const char16_t* pszSelection;
        std::vector<UINT> anNotices;
        const char* szWhy;
    };
    // Every case starts at beta and presses Down once, which moves to gamma. A key that takes the
    // row therefore yields gamma and VXN_CHANGED, while Escape leaves beta and sends no change
    // notice.
    const SCase kCases[] = {
        {VK_RETURN, u"gamma", {VXN_COMBO_DROPDOWN, VXN_CHANGED}, "Enter takes the row"},
        {VK_LEFT, u"gamma", {VXN_COMBO_DROPDOWN, VXN_CHANGED}, "Left takes the row"},
        {VK_TAB, u"gamma", {VXN_COMBO_DROPDOWN, VXN_CHANGED}, "Tab takes the row"},
        {VK_ESCAPE, u"beta", {VXN_COMBO_DROPDOWN}, "Esc keeps the earlier choice"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CreateCombo(false, u"beta");
        // A pass gets its own runner, holding its own steps and nothing from the pass before.
        m_spRunner = std::make_unique<CKitStepRunner>(Clock());
        OpenWith(-1, {[] {
                          VXComboDropList* pList = OpenList();
                          ASSERT_NE(pList, nullptr);
                          EXPECT_EQ(pList->GetFirstSelectedItem(0)->GetText(0), CWString(u"beta"))
                              << "the selected entry is the list's selected row";
                      },
                      [] { CInputInjector::TypeKey(VK_DOWN); }, [&c] { CInputInjector::TypeKey(c.nKey); }});
        EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(c.pszSelection));
        EXPECT_EQ(m_parent.m_anComboNotices, c.anNotices);
        // Moves the test clock on by the reopen delay, so that the next pass does not open its
        // list within it.
        Clock().Advance(VXComboBox::c_nReopenDelayMs);
    }
}

TEST_F(ComboDropListTest, AClickOutsideClosesTheListTakingItsRow)
{
    CreateCombo(false, u"beta");
    // The point lies inside the 400 by 300 parent but well away from the box, which ends at 160,
    // 34. Down has moved the row from beta to gamma by then, and the click takes it.
    OpenWith(-1, {[] { CInputInjector::TypeKey(VK_DOWN); }, [] { CInputInjector::Click(390, 290); }});
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"gamma"));
}

TEST_F(ComboDropListTest, AClickOnARowChoosesItAndClosesTheList)
{
    CreateCombo(false);
    OpenWith(-1, {[] {
        VXComboDropList* pList = OpenList();
        ASSERT_NE(pList, nullptr);
        VXRect rc;
        ASSERT_TRUE(pList->GetItemRectAt(3, rc, 0));
        // GetItemRectAt gives the row in the list's client coordinates, while the click is made in
        // screen coordinates.
        const VXRect rcScreen = pList->ClientToScreenRect(rc);
        CInputInjector::Click(rcScreen.CenterPoint().x, rcScreen.CenterPoint().y);
    }});
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"delta"));
}

TEST_F(ComboDropListTest, AMultiSelectListTicksAndJoinsTheChecked)
{
    CreateCombo(true, u"gamma");
    OpenWith(-1, {[] {
        VXComboDropList* pList = OpenList();
        ASSERT_NE(pList, nullptr);
        EXPECT_EQ(RowTexts(*pList), (std::vector<std::u16string>{u"gamma", u"alpha", u"beta", u"delta"}))
            << "the selected entry first";
        EXPECT_EQ(pList->GetItemByIndex(0)->GetCheckBits(), 1);
        EXPECT_EQ(pList->GetShowChecks(), 1);
        // With gamma moved to the front, index 3 is delta. Gamma is already ticked, so Enter joins
        // two entries into gamma;delta.
        pList->SetCheck(pList->GetItemByIndex(3), 1);
        CInputInjector::TypeKey(VK_RETURN);
    }});
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"gamma;delta"));
    EXPECT_EQ(m_spCombo->GetText(0), CWString(u"gamma;delta"));
}

TEST_F(ComboDropListTest, DelRemovesAHistoryEntryAndFocusesTheNext)
{
    CreateCombo(false, u"beta");
    m_spCombo->historyDeletable = 1;
    OpenWith(-1, {[] {
                      VXComboDropList* pList = OpenList();
                      ASSERT_NE(pList, nullptr);
                      // The result is looked at in a second step, once the key press has been
                      // handled.
                      CInputInjector::TypeKey(VK_DELETE);
                  },
                  [] {
                      // The checks sit in an inner lambda, so a failed ASSERT leaves that one
                      // alone and the Escape below is still typed to close the list.
                      [] {
                          VXComboDropList* pList = OpenList();
                          ASSERT_NE(pList, nullptr);
                          EXPECT_EQ(RowTexts(*pList), (std::vector<std::u16string>{u"alpha", u"gamma", u"delta"}));
                          // The row with the caret counts as focused; without one the first
                          // selected row is taken. Beta stood at index 1, and gamma has moved up
                          // to that place.
                          VXViewItem* pFocused = pList->GetCaretItem() ? pList->GetCaretItem()
                                                                       : pList->GetFirstSelectedItem(0);
                          ASSERT_NE(pFocused, nullptr);
                          EXPECT_EQ(pFocused->GetText(0), CWString(u"gamma")) << "the entry now at that place";
                      }();
                      CInputInjector::TypeKey(VK_ESCAPE);
                  }});
    CWStringArray aTexts;
    // The entry is gone from the box's own data as well, although the list was closed with Escape.
    m_spCombo->GetData()->GetItemTexts(aTexts);
    EXPECT_EQ(aTexts.Join(u","), CWString(u"alpha,gamma,delta"));
}

TEST_F(ComboDropListTest, DelLeavesEntriesOfABoxWithoutHistory)
{
    CreateCombo(false, u"beta");
    // historyDeletable is not set here, so Del must leave the four entries alone.
    OpenWith(-1, {[] { CInputInjector::TypeKey(VK_DELETE); }, [] { CInputInjector::TypeKey(VK_ESCAPE); }});
    EXPECT_EQ(m_spCombo->GetItemCount(), 4);
}

TEST_F(ComboDropListTest, TheListFitsItsTextsWithinThreeBoxWidths)
{
    CreateCombo(false);
    CWStringArray aTexts;
    aTexts.Add(CWString(u"x"));
    // 300 wide letters need far more room than the box offers, so the width limit has to take
    // effect. The box is 150 pixels wide, from 10 to 160, which allows the list 450 at most.
    aTexts.Add(CWString(std::u16string(300, u'W')));
    m_spCombo->SetSelectionText(CWString(), &aTexts);
    OpenWith(-1, {[this] {
        VXComboDropList* pList = OpenList();
        ASSERT_NE(pList, nullptr);
        const VXRect rc = pList->GetWindowRect();
        EXPECT_LE(rc.Width(), 3 * m_spCombo->GetClientRect().Width());
        EXPECT_GT(rc.Width(), m_spCombo->GetClientRect().Width()) << "wider than the box for a long text";
        EXPECT_LE(rc.Height(), VXComboDropList::c_nMaxHeight);
        CInputInjector::TypeKey(VK_ESCAPE);
    }});
}

} // namespace
