#include "ui/framework/controls/ComboBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../KitTestSupport.h"
#include "platform/window/Keyboard.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/KitMessages.h"

namespace {

constexpr const char16_t* kComboTestHistoryKey = u"Properties\\Combo Test - MRU";

// A parent that records the combo box's notices.
class CComboTestParent : public kit_test::CRecordingWnd {
public:
    std::vector<UINT> m_anComboNotices;
    std::function<void(UINT)> m_fnOnNotice;

protected:
    // The code is recorded before the callback runs, so notices that the callback causes come
    // later in the list. The call is then passed on, so that the base class still does its own
    // recording.
    void OnComboNotify(VXMessageWnd* pSender, UINT nCode) override
    {
        m_anComboNotices.push_back(nCode);
        if (m_fnOnNotice)
            m_fnOnNotice(nCode);
        kit_test::CRecordingWnd::OnComboNotify(pSender, nCode);
    }
};

// Stands in for the drop-down: records how it was opened and closes at once, choosing what
// the test says (unless the test clears the accept flag, as Esc does).
class CComboTestPopup : public IVXComboPopup {
public:
    struct SLog {
        int nOpened = 0;
        // Starts at -2 because -1 is what an opening without a key passes; -2 left in the log
        // means that the list never opened.
        int nKey = -2;
        std::vector<SVXComboRow> aRows;
        int nSelectedRow = -2;
    };
    // The log is held by reference and must outlive the popup; the fixture owns it for that
    // reason.
    explicit CComboTestPopup(SLog& log, std::function<void(VXComboData&)> fnWhileOpen)
        : m_log(log), m_fnWhileOpen(std::move(fnWhileOpen))
    {
    }
    bool Show(VXComboData& data, const VXRect&) override
    {
        ++m_log.nOpened;
        m_log.nKey = data.openKey;
        // The rows are taken before the callback runs, so the log shows the list as it was opened,
        // not as the callback left it.
        m_log.aRows = data.BuildRows(&m_log.nSelectedRow);
        if (m_fnWhileOpen)
            m_fnWhileOpen(data);
        return true;
    }
    void Close() override {}

private:
    SLog& m_log;
    std::function<void(VXComboData&)> m_fnWhileOpen;
};

class ComboBoxTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 300, 200)));
        // The factory reads the callback at the moment a popup is made, so a test can change it
        // between two openings.
        SetVXComboPopupFactory([this] { return std::make_unique<CComboTestPopup>(m_log, m_fnWhileOpen); });
    }
    void TearDown() override
    {
        // The factory captures the fixture, so it is removed first. The combo box then goes before
        // the parent window it lives in.
        SetVXComboPopupFactory(nullptr);
        m_spCombo.reset();
        m_parent.Destroy();
        CKitTest::TearDown();
    }
    // Makes a fresh box in place of the previous one, so a test can call it once per case. An
    // item's value is its text with "v-" in front, which lets tests tell a text from a value:
    // alpha has the value v-alpha. The box starts with an empty selection.
    void CreateCombo(bool bDropList, std::initializer_list<const char16_t*> aItems = {u"alpha", u"beta", u"gamma"})
    {
        m_spCombo = MakeVXWnd<VXComboBox>();
        ASSERT_TRUE(VXComboBox::Create(m_spCombo.get(), bDropList, 77, false, VXWndRef::FromWnd(&m_parent)));
        m_spCombo->MoveToRect(VXRect(10, 10, 160, 34));
        CWStringArray aTexts;
        CWStringArray aValues;
        for (const char16_t* psz : aItems) {
            aTexts.Add(psz);
            aValues.Add(CWString(u"v-") + psz);
        }
        m_spCombo->SetSelectionText(CWString(), &aTexts, &aValues);
        Pump();
        // Filling the box may send notices of its own; they are dropped here so that a test counts
        // from zero.
        m_parent.m_anComboNotices.clear();
    }
    // Injected keys go to the focused window, so the box gets the focus first.
    void Key(BYTE nKey)
    {
        SetFocus(m_spCombo->GetHwnd());
        CInputInjector::TypeKey(nKey);
        Pump();
    }
    int CountNotices(UINT nCode) const
    {
        return static_cast<int>(std::count(m_parent.m_anComboNotices.begin(), m_parent.m_anComboNotices.end(), nCode));
    }
    static void ChooseRow(VXComboData& data, const char16_t* pszText) { data.AcceptRows({CWString(pszText)}); }

    CComboTestParent m_parent;
    VXWndPtr<VXComboBox> m_spCombo;
    CComboTestPopup::SLog m_log;
    std::function<void(VXComboData&)> m_fnWhileOpen;
};

TEST_F(ComboBoxTest, SelectionTextSplitsJoinsAndLooksUpValues)
{
    CreateCombo(true);
    // The text is split at the semicolons, the pieces are trimmed and the empty ones dropped: "
    // beta ", "", " alpha" and "" leave beta and alpha.
    m_spCombo->SetSelectionText(u" beta ;; alpha;");
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"beta;alpha"));
    EXPECT_EQ(m_spCombo->GetSelectedIndex(), 1) << "only the first selected text counts";
    EXPECT_EQ(m_spCombo->GetSelectedValue(), CWString(u"v-beta"));
    CWStringArray aValues;
    m_spCombo->SetSelectionText(u"gamma;nothing;alpha");
    m_spCombo->GetSelectedValues(aValues);
    EXPECT_EQ(aValues.Join(u","), CWString(u"v-gamma,v-alpha")) << "texts without an item are skipped";
    EXPECT_EQ(m_spCombo->GetText(0), CWString(u"gamma;nothing;alpha")) << "the edit shows the selection";

    m_spCombo->SetSelectionText(u"Beta");
    EXPECT_EQ(m_spCombo->GetSelectedIndex(), -1) << "item lookups are case-sensitive";
    // One notice for each of the three SetSelectionText calls, including the one whose text
    // matches no item.
    EXPECT_EQ(CountNotices(VXN_CHANGED), 3);
}

TEST_F(ComboBoxTest, SelectByIndexAndValue)
{
    CreateCombo(true);
    // The result tells whether an item was selected, not which: 1 for index 2, and 0 for index 3,
    // which is one past the last item.
    EXPECT_EQ(m_spCombo->SelectIndex(2), 1);
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"gamma"));
    EXPECT_EQ(m_spCombo->SelectIndex(3), 0);
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString()) << "an index out of range clears the selection";

    EXPECT_TRUE(m_spCombo->SelectValue(u"v-alpha"));
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"alpha"));
    CWStringArray aValues;
    aValues.Add(u"v-beta");
    aValues.Add(u"v-none");
    aValues.Add(u"v-gamma");
    // The result is false because of v-none, yet the two values that were found are still
    // selected.
    EXPECT_FALSE(m_spCombo->SelectValues(aValues)) << "one value was not found";
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"beta;gamma"));
    EXPECT_EQ(m_spCombo->GetItemCount(), 3);
    m_spCombo->ClearAll();
    EXPECT_EQ(m_spCombo->GetItemCount(), 0);
    // One notice is expected per changing call: two of SelectIndex, then SelectValue, SelectValues
    // and ClearAll.
    EXPECT_EQ(CountNotices(VXN_CHANGED), 5);
}

TEST_F(ComboBoxTest, TheWheelStepsThroughTheItemsAndPastTheLastClears)
{
    // The wheel delta is a signed 16-bit number in the high word of the message parameter. As an
    // unsigned word -120 is 65416, which reads back as -120.
    constexpr UINT kToward = static_cast<uint16_t>(-120);
    constexpr UINT kAway = 120;
    struct SCase {
        bool bDropList;
        int nStartIndex;
        // The two lists run in parallel: the index expected after a step stands at the same place
        // as the step's delta. An index of -1 means that nothing is selected.
        std::vector<UINT> anDeltas;
        std::vector<int> anIndexes;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {true, 0, {kToward, kToward}, {1, 2}, "toward the user selects the next item"},
        {true, 2, {kToward, kToward, kAway}, {-1, -1, 2}, "past the last clears; away then selects the last"},
        {true, 0, {kAway}, {0}, "away on the first item stays there"},
        {true, -1, {kToward}, {-1}, "nothing selected counts as past the last item"},
        {false, 1, {kAway, kAway}, {0, 0}, "an editable box with a selected item steps too"},
        {false, -1, {kToward}, {-1}, "an editable box without a selected item leaves the wheel to the edit"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CreateCombo(c.bDropList);
        m_spCombo->SelectIndex(c.nStartIndex);
        for (size_t i = 0; i < c.anDeltas.size(); ++i) {
            // The point (20, 20) lies over the box, which spans (10, 10) to (160, 34) of a parent
            // placed at the screen's origin.
            SendMessageW(m_spCombo->GetHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, c.anDeltas[i]), MAKELPARAM(20, 20));
            EXPECT_EQ(m_spCombo->GetSelectedIndex(), c.anIndexes[i]) << "step " << i;
        }
    }
}

TEST_F(ComboBoxTest, KeysThatOpenTheListByMode)
{
    struct SCase {
        bool bDropList;
        BYTE nKey;
        int nOpened;
        // The key handed to the list: -1 when it opens without one, and the log's initial -2 when
        // it must not open at all.
        int nOpenKey;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {true, VK_DOWN, 1, -1, "Down opens a drop list"},
        {true, VK_RETURN, 1, -1, "Enter opens a drop list"},
        {true, VK_RIGHT, 1, -1, "Right opens a drop list"},
        {true, 'G', 1, 'G', "a letter opens a drop list and is sent on to its type-ahead"},
        {true, VK_LEFT, 0, -2, "Left does not"},
        {false, VK_DOWN, 1, -1, "Down opens an editable box"},
        {false, VK_RETURN, 0, -2, "Enter stays in an editable box"},
        {false, 'G', 0, -2, "letters are typed in an editable box"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The log belongs to the fixture and adds up openings, so it is cleared for each case.
        m_log = CComboTestPopup::SLog();
        CreateCombo(c.bDropList);
        Key(c.nKey);
        EXPECT_EQ(m_log.nOpened, c.nOpened);
        EXPECT_EQ(m_log.nKey, c.nOpenKey);
        EXPECT_EQ(CountNotices(VXN_COMBO_DROPDOWN), c.nOpened);
        EXPECT_FALSE(m_spCombo->IsDroppedDown()) << "closed again once the list returned";
    }
}

TEST_F(ComboBoxTest, AChoiceIsReportedAndEscapeKeepsTheSelection)
{
    CreateCombo(true);
    m_spCombo->SelectIndex(0);
    m_parent.m_anComboNotices.clear();
    // ShowDropDown returns after the list has closed, so the choice has to be prepared as a
    // callback beforehand.
    m_fnWhileOpen = [](VXComboData& data) { ChooseRow(data, u"beta"); };
    ASSERT_TRUE(m_spCombo->ShowDropDown(true, -1));
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"beta"));
    EXPECT_EQ(m_parent.m_anComboNotices, (std::vector<UINT>{VXN_COMBO_DROPDOWN, VXN_CHANGED}));

    m_parent.m_anComboNotices.clear();
    // Clearing the accept flag is how the list tells the box to discard the outcome, as after Esc.
    m_fnWhileOpen = [](VXComboData& data) { data.accept = 0; };
    Clock().Advance(VXComboBox::c_nReopenDelayMs);
    ASSERT_TRUE(m_spCombo->ShowDropDown(true, -1));
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"beta"));
    EXPECT_EQ(m_parent.m_anComboNotices, (std::vector<UINT>{VXN_COMBO_DROPDOWN})) << "no change after Esc";
}

TEST_F(ComboBoxTest, TheDropButtonDoesNotReopenWithinAHundredMilliseconds)
{
    CreateCombo(true);
    EXPECT_EQ(m_spCombo->OnDropButton(), 1);
    EXPECT_EQ(m_log.nOpened, 1);
    // One millisecond short of the delay the click is ignored, and one more is enough to open the
    // list. The ignored click therefore does not start the delay again.
    Clock().Advance(VXComboBox::c_nReopenDelayMs - 1);
    m_spCombo->OnDropButton();
    EXPECT_EQ(m_log.nOpened, 1) << "the click that closed the list";
    Clock().Advance(1);
    m_spCombo->OnDropButton();
    EXPECT_EQ(m_log.nOpened, 2);
}

TEST_F(ComboBoxTest, ACustomDropLetsTheOwnerChoose)
{
    CreateCombo(true);
    // With this set the box sends its drop-down notice but asks the factory for no popup. The
    // owner edits the selection while the notice is being handled, and the box afterwards
    // refreshes its text and reports the change by itself.
    m_spCombo->customDrop = 1;
    // The owner chooses on notice 2, as a dialog of its own would.
    m_parent.m_fnOnNotice = [this](UINT nCode) {
        if (nCode == VXN_COMBO_DROPDOWN)
            m_spCombo->GetData()->selection.Add(u"gamma");
    };
    ASSERT_TRUE(m_spCombo->ShowDropDown(true, -1));
    EXPECT_EQ(m_log.nOpened, 0) << "no list opens";
    EXPECT_EQ(m_spCombo->GetText(0), CWString(u"gamma")) << "the text follows the owner's choice";
    EXPECT_EQ(m_parent.m_anComboNotices, (std::vector<UINT>{VXN_COMBO_DROPDOWN, VXN_CHANGED}));
}

// Compares the rows built for the list, as text and check mark, and the row to be marked. Single
// selection marks one row and checks none; multiple selection uses the check marks and gives -1 as
// the marked row. A selected text that is no item, such as "other", still gets a row when the
// selected texts come first.
TEST_F(ComboBoxTest, RowsOfTheListBySelectionMode)
{
    struct SCase {
        bool bMultiSelect;
        int nSelectedFirst;
        const char16_t* pszSelection;
        std::vector<std::pair<std::u16string, bool>> aRows;
        int nSelectedRow;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {false,
         1,
         u"GAMMA",
         {{u"alpha", false}, {u"beta", false}, {u"gamma", false}},
         2,
         "single-select marks the first item matching without case"},
        {true,
         1,
         u"gamma;other",
         {{u"gamma", true}, {u"other", true}, {u"alpha", false}, {u"beta", false}},
         -1,
         "multi-select lists the selected texts first, checked"},
        {true,
         0,
         u"gamma",
         {{u"alpha", false}, {u"beta", false}, {u"gamma", true}},
         -1,
         "without selectedFirst the items keep their order"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CreateCombo(true);
        // The new data object replaces the one CreateCombo filled, so the item texts are handed
        // over again below.
        m_spCombo->SetData(std::make_unique<VXComboData>(nullptr, c.bMultiSelect));
        CWStringArray aTexts;
        for (const char16_t* psz : {u"alpha", u"beta", u"gamma"})
            aTexts.Add(psz);
        m_spCombo->selectedFirst = c.nSelectedFirst;
        m_spCombo->SetSelectionText(c.pszSelection, &aTexts);
        // Starts at a value that no case expects, so a marked row that is never written cannot
        // pass for -1.
        int nSelectedRow = -2;
        const std::vector<SVXComboRow> aRows = m_spCombo->GetData()->BuildRows(&nSelectedRow);
        std::vector<std::pair<std::u16string, bool>> aGot;
        for (const SVXComboRow& row : aRows)
            aGot.emplace_back(std::u16string(row.text.View()), row.checked);
        EXPECT_EQ(aGot, c.aRows);
        EXPECT_EQ(nSelectedRow, c.nSelectedRow);
    }
}

TEST_F(ComboBoxTest, AMultiSelectCloseTakesEveryCheckedRow)
{
    CreateCombo(true);
    m_spCombo->SetData(std::make_unique<VXComboData>(nullptr, true));
    // The selection follows the order in which the rows are accepted, beta before alpha, and not
    // the order of the items.
    m_fnWhileOpen = [](VXComboData& data) { data.AcceptRows({CWString(u"beta"), CWString(u"alpha")}); };
    m_spCombo->ShowDropDown(true, -1);
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"beta;alpha"));
    Clock().Advance(VXComboBox::c_nReopenDelayMs);
    // Accepting an empty list is different from Esc: it clears the selection, where Esc would keep
    // "beta;alpha".
    m_fnWhileOpen = [](VXComboData& data) { data.AcceptRows({}); };
    m_spCombo->ShowDropDown(true, -1);
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString()) << "no checked row is an empty selection";
}

TEST_F(ComboBoxTest, HistorySavesTheCurrentTextFirstWithoutItsDuplicates)
{
    CreateCombo(false, {u"y", u"X", u"z"});
    // The current text x goes first and the item X counts as its duplicate, since case is ignored
    // here. The items y, X, z are therefore saved as x, y, z under the names 0, 1 and 2.
    m_spCombo->SetSelectionText(u"x");
    m_spCombo->SaveHistory(kComboTestHistoryKey);

    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kComboTestHistoryKey, key));
    EXPECT_EQ(key.GetValueNames().Join(u","), CWString(u"0,1,2"));
    EXPECT_EQ(key.ReadString(u"0"), CWString(u"x"));
    EXPECT_EQ(key.ReadString(u"1"), CWString(u"y"));
    EXPECT_EQ(key.ReadString(u"2"), CWString(u"z"));

    // Adds a blank entry and a padded one behind the saved three, to be skipped and trimmed on
    // loading.
    key.WriteString(u"3", u"   ");
    key.WriteString(u"4", u"  w ");
    key.Flush();
    // The empty list replaces the default items, so whatever the box holds afterwards was read
    // from the history.
    CreateCombo(false, {});
    m_spCombo->LoadHistory(kComboTestHistoryKey);
    CWStringArray aTexts;
    m_spCombo->GetData()->GetItemTexts(aTexts);
    EXPECT_EQ(aTexts.Join(u","), CWString(u"x,y,z,w")) << "trimmed, blank entries skipped";
    EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(u"x"));
    EXPECT_EQ(m_spCombo->historyDeletable, 1);
    EXPECT_EQ(m_parent.m_anComboNotices, std::vector<UINT>{1}) << "the loaded selection is reported";

    m_spCombo->SetSelectionText(CWString());
    m_spCombo->SaveHistory(kComboTestHistoryKey);
    ASSERT_TRUE(OpenSettingsKey(kComboTestHistoryKey, key));
    // Five values were stored before this save, 0 to 4. The four items x, y, z and w are written
    // anew, so a count of four shows that the leftover fifth was removed.
    EXPECT_EQ(key.GetValueNames().GetCount(), 4) << "an empty text is not saved and old values are gone";
}

TEST_F(ComboBoxTest, TypingInAnEditableBoxBecomesTheSelection)
{
    struct SCase {
        const char16_t* pszTyped;
        const char16_t* pszSelection;
        // Differs from the selection while a separator is being typed: "zz; " is shown in full,
        // but the selection is already zz.
        const char16_t* pszShown;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"gam", u"gamma", u"gamma", "completed from the items"},
        {u"zz; ", u"zz", u"zz; ", "a separator being typed stays in the text"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CreateCombo(false);
        // Cleared for each case, so that an edit report from the case before cannot satisfy the
        // search below.
        m_parent.m_astrCalls.clear();
        SetFocus(m_spCombo->GetHwnd());
        for (char16_t ch : std::u16string(c.pszTyped))
            CInputInjector::Character(ch);
        Pump();
        // Gives the edit's delayed report time to fall due; the second pump then delivers it.
        Clock().Advance(1000);
        Pump();
        EXPECT_EQ(m_spCombo->GetSelectionText(), CWString(c.pszSelection));
        EXPECT_EQ(m_spCombo->GetText(0), CWString(c.pszShown));
        EXPECT_GE(CountNotices(VXN_CHANGED), 1);
        EXPECT_NE(std::find(m_parent.m_astrCalls.begin(), m_parent.m_astrCalls.end(), "EditNotify 1"),
                  m_parent.m_astrCalls.end())
            << "the edit's own report follows";
    }
}

TEST_F(ComboBoxTest, LosingTheFocusIsReported)
{
    CreateCombo(true);
    SetFocus(m_spCombo->GetHwnd());
    SetFocus(m_parent.GetHwnd());
    Pump();
    EXPECT_EQ(CountNotices(VXN_COMBO_KILLFOCUS), 1);
}

TEST_F(ComboBoxTest, IdealWidthFitsTheWidestItem)
{
    CreateCombo(true, {u"a"});
    // The widths are compared with each other and not with fixed numbers, so the test does not
    // depend on the font.
    const int nNarrow = m_spCombo->GetIdealSize().cx;
    CreateCombo(true, {u"a", u"a much longer item text than the others"});
    EXPECT_GT(m_spCombo->GetIdealSize().cx, nNarrow);
    // Neither control has been created as a window here, so the ideal height must be available
    // without one, and a combo box must be as high as an edit.
    EXPECT_EQ(MakeVXWnd<VXComboBox>()->GetIdealSize().cy, MakeVXWnd<VXEdit>()->GetIdealSize().cy);
}

} // namespace
