/*
 * Drives the property list through a real window and checks row texts, stored values, row images
 * and the notices sent to the parent. A test adds rows by path, calls Load to build and lay them
 * out, then clicks or types and reads the result back by path. The parent records notices as pairs
 * of code and row path, and may run a callback while one is being handled. Menus are not shown: a
 * replaced tracker notes their state and answers from the fixture's members, which must be set
 * before the click.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "../KitTestSupport.h"
#include "platform/com/Bstr.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/lists/PropertyList.h"

namespace {

// Records the property notices with their row paths.
class CPropertyListTestParent : public kit_test::CRecordingWnd {
public:
    // Takes the notice code from wParam and the row path from lParam. The notice is recorded
    // before the callback runs, so the callback already finds it in the list.
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage != WM_VX_PROPERTYNOTIFY)
            return kit_test::CRecordingWnd::WindowProc(nMessage, wParam, lParam);
        m_aNotices.emplace_back(static_cast<int>(wParam), StringFromBstr(reinterpret_cast<BSTR>(lParam)).ToUtf8());
        if (m_fnOnNotice)
            m_fnOnNotice(static_cast<int>(wParam));
        return 0;
    }

    std::vector<std::pair<int, std::string>> m_aNotices;
    std::function<void(int)> m_fnOnNotice;
};

// Keeps settings in two maps. Reading an unknown id creates an empty or zero entry, so a test that
// counts entries notices stray reads as well as writes.
class CPropertyListTestSettings : public IVXPropertySettings {
public:
    CWString GetSettingText(int nId) override { return m_mapTexts[nId]; }
    int GetSettingInt(int nId) override { return m_mapInts[nId]; }
    void SetSettingInt(int nId, int nValue) override { m_mapInts[nId] = nValue; }
    void SetSettingText(int nId, const CWString& strValue) override { m_mapTexts[nId] = strValue; }

    std::map<int, CWString> m_mapTexts;
    std::map<int, int> m_mapInts;
};

class PropertyListTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spParent = MakeVXWnd<CPropertyListTestParent>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 400, 460)));
        m_spList = MakeVXWnd<VXPropertyList>();
        ASSERT_TRUE(m_spList->Create(VXWndRef::FromWnd(m_spParent.get()), VXRect(0, 0, 380, 440), 7));
        // Replaces the menu's display. The check marks are copied before the toggles are applied,
        // so they show the menu as it opened; the toggles then act on the open menu, and the
        // returned id plays the part of the final choice.
        m_spList->menuTracker = [this](VXMenu& menu, const VXRect& rcAnchor) {
            ++m_nMenus;
            m_rcAnchor = rcAnchor;
            VXMenuLevel* pRoot = menu.GetRoot();
            m_aMenuChecks.clear();
            for (int i = 0; i < pRoot->GetCount(); ++i)
                m_aMenuChecks.push_back((pRoot->GetItem(i)->flags & kVXMenuChecked) != 0);
            for (int nIndex : m_anToggles)
                menu.Choose(pRoot->GetItem(nIndex));
            return m_nChoice;
        };
    }
    void TearDown() override
    {
        // The list goes before its parent window, and the pump afterwards clears messages that
        // closing them left behind.
        m_spList.reset();
        m_spParent.reset();
        Pump();
        kit_test::CKitTest::TearDown();
    }
    void Load()
    {
        m_spList->LoadRows(nullptr, nullptr);
        Settle();
    }
    void Settle()
    {
        Pump();
        m_spList->RecalcLayout(0);
        UpdateWindow(m_spList->GetHwnd());
        Pump();
    }
    VXViewItem* Row(const char16_t* szPath) { return m_spList->FindRowByPath(szPath); }
    std::string Text(const char16_t* szPath)
    {
        VXViewItem* p = Row(szPath);
        return p ? p->GetText(0).ToUtf8() : "<none>";
    }
    std::string Value(const char16_t* szPath)
    {
        CWString str;
        m_spList->GetRowValueText(szPath, str, 0);
        return str.ToUtf8();
    }
    // A click in the middle of the row's text.
    void Click(VXViewItem* pItem)
    {
        // The assertion leaves this helper but not the calling test, which goes on with its next
        // line.
        ASSERT_NE(pItem, nullptr);
        const VXItemRect rc = m_spList->GetItemRect(pItem, 1, 1, 0);
        // Calls the click handler directly, so mouse messages and hit testing play no part. The
        // point lies 10 pixels in from the row's right end at half its height.
        m_spList->OnItemClick(pItem,
                              VXPoint(static_cast<int>(rc.right - 10), static_cast<int>((rc.top + rc.bottom) / 2)));
        Pump();
    }
    // Types the text over the editor's text and confirms it.
    void EditTo(const char16_t* szText)
    {
        VXEditFrame* pEditor = m_spList->GetEditor();
        ASSERT_NE(pEditor, nullptr);
        pEditor->SetValueText(szText);
        CInputInjector::TypeKey(VK_RETURN);
        // As the program's loop: kit windows pre-translate first.
        MSG msg;
        // Dispatching alone would skip the windows' pre-translation, which has the first chance to
        // handle the Enter key.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (PreTranslateChain(&msg, nullptr))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        EXPECT_EQ(m_spList->GetEditor(), nullptr);
    }

    VXWndPtr<CPropertyListTestParent> m_spParent;
    VXWndPtr<VXPropertyList> m_spList;
    int m_nMenus = 0;
    // Holds a menu id, counted from c_nFirstMenuId, and not an index; -1 answers that nothing was
    // chosen.
    int m_nChoice = -1;
    // Indexes of the root menu's entries to toggle, applied in this order, which can decide the
    // order of the stored value.
    std::vector<int> m_anToggles;
    std::vector<bool> m_aMenuChecks;
    VXRect m_rcAnchor;
};

TEST_F(PropertyListTest, RowTextsFollowTheLabelRules)
{
    m_spList->AddEditRow(u"Import\\Skip files larger than %s MB", u"50");
    m_spList->AddEditRow(u"Import\\Folder", u"/music");
    m_spList->AddEditRow(u"Import\\Labelled", u"x");
    // The path is given in another case than the row was added with, and must still find it.
    m_spList->SetRowLabel(u"import\\labelled", u"Only the label");
    m_spList->AddCheckEditRow(u"Import\\Wait %s seconds", 0, u"5");
    // Choices count from 0, so value 1 picks "Large\\Wide", whose separator is shown as a dash.
    m_spList->AddNumberRow(u"View\\Mode", 1, u"Small|Large\\Wide", nullptr, 1);
    m_spList->AddNumberRow(u"View\\Bare", 1, u"One|Two", nullptr, 1);
    m_spList->SetRowLabel(u"View\\Bare", VXPropertyList::c_pszNoLabel);
    m_spList->AddMultiSelectRow(u"View\\Show", CWStringArray(), CWStringArray());
    m_spList->SetRowValueText(u"View\\Show", u"Artist|Album", 0);
    m_spList->AddCommandRow(u"Tools\\Reset...");
    Load();

    struct SCase {
        const char16_t* szPath;
        const char* szText;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"Import\\Skip files larger than %s MB", "Skip files larger than 50 MB", "the value replaces %s"},
        {u"Import\\Folder", "Folder: /music", "without %s the value follows a colon"},
        {u"Import\\Labelled", "Only the label", "a label replaces the text"},
        {u"Import\\Wait %s seconds", "Wait 5 seconds", "a check box with edit shows its text in place of %s"},
        {u"View\\Mode", "Mode: Large - Wide", "a choice shows the chosen text, separators as dashes"},
        {u"View\\Bare", "Two", "the no-label label shows only the choice"},
        {u"View\\Show", "Show: Artist; Album", "multiple choices are joined by semicolons"},
        {u"Tools\\Reset...", "Reset...", "a command shows its value"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(Text(c.szPath), c.szText);
    }
    // The row's kind is in the low byte of m_nData, so the other bits are masked off before the
    // comparison.
    EXPECT_EQ(Row(u"Import")->m_nData & 0xFF, eVXPropertyGroup);
    EXPECT_EQ(Row(u"Import\\Folder")->m_nImage, 8);
    // With the box unticked the image is 2; the next test expects 3 once an edit has ticked it.
    EXPECT_EQ(Row(u"Import\\Wait %s seconds")->m_nImage, 2);
}

TEST_F(PropertyListTest, NumericEditsClampToTheRangeAndEditingACheckEditTicksIt)
{
    m_spList->AddNumberEditRow(u"Cache\\Size", 5, 1, 10);
    m_spList->AddCheckEditRow(u"Cache\\Limit %s", 0, u"3");
    Load();

    struct SCase {
        const char16_t* szTyped;
        const char* szStored;
        const char* szWhy;
    };
    // The cases share one row and depend on their order: "abc" keeps 1 because the case before it
    // was clamped to 1.
    const SCase kCases[] = {
        {u"20", "10", "above the range"},
        {u"0", "1", "below the range"},
        {u"abc", "1", "a text that is no number keeps the old value"},
        {u"7", "7", "inside the range"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        Click(Row(u"Cache\\Size"));
        EditTo(c.szTyped);
        EXPECT_EQ(Value(u"Cache\\Size"), c.szStored);
    }
    EXPECT_EQ(Text(u"Cache\\Size"), "Size: 7");

    Click(Row(u"Cache\\Limit %s"));
    // The box starts at 0 and is not clicked, so a checked state of 1 can come from nothing but
    // the edit.
    EditTo(u"4");
    int bChecked = 0;
    CWString strText;
    m_spList->GetCheckEditValue(u"Cache\\Limit %s", bChecked, strText);
    EXPECT_EQ(bChecked, 1);
    EXPECT_EQ(strText, CWString(u"4"));
    EXPECT_EQ(Row(u"Cache\\Limit %s")->m_nImage, 3);
    ASSERT_FALSE(m_spParent->m_aNotices.empty());
    // Compares the last notice, because opening an editor sends a notice of its own before the
    // edited one.
    EXPECT_EQ(m_spParent->m_aNotices.back(), (std::pair<int, std::string>{kVXPropertyNoticeEdited, "Cache\\Limit %s"}));
}

TEST_F(PropertyListTest, ClicksPostTheirNoticesWithTheRowPath)
{
    // With no choices the row acts as a check box and a click turns 0 into 1. With "Off|Low|High"
    // it gets one radio child for each choice, and its value is the index of the chosen child.
    m_spList->AddRow(u"", u"General\\Sound", u"0");
    m_spList->AddRow(u"Off|Low|High", u"General\\Level", u"0");
    m_spList->AddCommandRow(u"General\\Reset");
    m_spList->AddCommandListRow(u"General\\Export", u"Text|Xml");
    Load();

    // Paths ignore case.
    Click(Row(u"general\\SOUND"));
    EXPECT_EQ(Value(u"GENERAL\\sound"), "1");
    EXPECT_EQ(Row(u"General\\Sound")->m_nImage, 3);

    VXViewItem* pLevel = Row(u"General\\Level");
    ASSERT_EQ(pLevel->GetChildCount(), 3);
    Click(pLevel->GetChild(2));
    EXPECT_EQ(Value(u"General\\Level"), "2");
    EXPECT_EQ(pLevel->GetChild(2)->m_nImage, 5);
    EXPECT_EQ(pLevel->GetChild(0)->m_nImage, 4);
    // The child is already chosen, so this click must add no second Level notice to the list
    // compared below.
    Click(pLevel->GetChild(2));

    Click(Row(u"General\\Reset"));
    // The first entry has the id c_nFirstMenuId, so adding 1 picks "Xml", which the notice appends
    // to the row's path.
    m_nChoice = VXPropertyList::c_nFirstMenuId + 1;
    Click(Row(u"General\\Export"));
    Pump();
    const std::vector<std::pair<int, std::string>> aExpected = {
        {kVXPropertyNoticeChanged, "General\\Sound"},
        {kVXPropertyNoticeChanged, "General\\Level"},
        {kVXPropertyNoticeCommand, "General\\Reset"},
        {kVXPropertyNoticeCommandListEntry, "General\\Export\\Xml"},
    };
    EXPECT_EQ(m_spParent->m_aNotices, aExpected) << "choosing the chosen radio option again sends nothing";
}

TEST_F(PropertyListTest, AChoiceMenuDoesNotReopenWithin300Ms)
{
    m_spList->AddNumberRow(u"View\\Mode", 0, u"A|B|C", nullptr, 1);
    Load();
    m_nChoice = VXPropertyList::c_nFirstMenuId + 2;
    Click(Row(u"View\\Mode"));
    EXPECT_EQ(m_nMenus, 1);
    // These are the marks from when the menu opened, so the old value 0 is ticked although the
    // value is 2 by now.
    EXPECT_EQ(m_aMenuChecks, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Value(u"View\\Mode"), "2");
    // The menu opens below the row's left edge.
    const VXRect rcRow = [&] {
        const VXItemRect rc = m_spList->GetItemRect(Row(u"View\\Mode"), 1, 1, 0);
        POINT pt{static_cast<LONG>(rc.left), static_cast<LONG>(rc.bottom)};
        ClientToScreen(m_spList->GetHwnd(), &pt);
        return VXRect(pt.x, pt.y, pt.x, pt.y);
    }();
    EXPECT_EQ(m_rcAnchor, rcRow);

    // The limit itself still blocks. The refused click does not restart the wait, as one more
    // millisecond, 301 after the first menu, is enough.
    Clock().Advance(300);
    Click(Row(u"View\\Mode"));
    EXPECT_EQ(m_nMenus, 1) << "300 ms after the last menu is still too soon";
    Clock().Advance(1);
    Click(Row(u"View\\Mode"));
    EXPECT_EQ(m_nMenus, 2);
}

TEST_F(PropertyListTest, MultipleChoiceTogglesItsChoicesInTheOpenMenu)
{
    CWStringArray aChoices;
    aChoices.Split(u"Artist|Album|Year", u"|", false, ESplitEmpty::DropAll);
    CWStringArray aChosen;
    aChosen.Add(u"Album");
    m_spList->AddMultiSelectRow(u"View\\Show", aChoices, aChosen);
    Load();
    // Toggling 1 removes Album, 2 adds Year and 0 adds Artist. New choices go to the end, so the
    // result is "Year|Artist" and not the order of the menu.
    m_anToggles = {1, 2, 0};
    Click(Row(u"View\\Show"));
    EXPECT_EQ(m_aMenuChecks, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Value(u"View\\Show"), "Year|Artist");
    EXPECT_EQ(Text(u"View\\Show"), "Show: Year; Artist");
    Pump();
    // Three toggles in one open menu lead to a single notice.
    ASSERT_EQ(m_spParent->m_aNotices.size(), 1u);
    EXPECT_EQ(m_spParent->m_aNotices[0].first, kVXPropertyNoticeChanged);
}

TEST_F(PropertyListTest, BoundRowsReadAndWriteTheirSettings)
{
    CPropertyListTestSettings settings;
    settings.m_mapInts[4] = 2;
    settings.m_mapTexts[9] = u"(1:1)(2:80)";
    // Attached before the bound rows are added and loaded, so they can take their first values
    // from it: 2 selects "C", and the text setting supplies the 80.
    m_spList->SetSettings(&settings);
    m_spList->AddChoiceSettingRow(u"Play\\Mode", 4, u"A|B|C");
    m_spList->AddCheckEditSettingRow(u"Play\\Volume %s", 9, 0);
    m_spList->AddEditRow(u"Play\\Unbound", u"12");
    Load();
    EXPECT_EQ(Text(u"Play\\Mode"), "Mode: C");
    EXPECT_EQ(Text(u"Play\\Volume %s"), "Volume 80");

    m_spList->SetRowValueNumber(u"play\\mode", 1);
    m_spList->SaveBoundSettings();
    // The new choice is written on saving, while the untouched volume row must write back exactly
    // the text it was read from.
    EXPECT_EQ(settings.m_mapInts[4], 1);
    EXPECT_EQ(settings.m_mapTexts[9], CWString(u"(1:1)(2:80)"));
    EXPECT_EQ(settings.m_mapInts.count(0), 0u) << "unbound rows are not written";
}

TEST_F(PropertyListTest, AParentMaySupplyItsOwnEditor)
{
    m_spList->AddEditRow(u"A\\Name", u"x");
    Load();
    // The notice arrives while the click is still being handled. An editor placed in customEditor
    // at that moment is used in place of the list's own, and the 42 in userData identifies it.
    m_spParent->m_fnOnNotice = [this](int nCode) {
        if (nCode != kVXPropertyNoticeEditorOpening)
            return;
        auto spEditor = MakeVXWnd<VXEditFrame>(false);
        ASSERT_TRUE(spEditor->Create(VXWndRef::FromWnd(m_spList.get()), 1));
        spEditor->userData = 42;
        m_spList->customEditor = std::move(spEditor);
    };
    Click(Row(u"A\\Name"));
    ASSERT_NE(m_spList->GetEditor(), nullptr);
    EXPECT_EQ(m_spList->GetEditor()->userData, 42);
    EXPECT_EQ(m_spList->GetEditor()->GetKind(), 1);
    ASSERT_FALSE(m_spParent->m_aNotices.empty());
    EXPECT_EQ(m_spParent->m_aNotices.front(), (std::pair<int, std::string>{kVXPropertyNoticeEditorOpening, "A\\Name"}));
}

TEST_F(PropertyListTest, WithoutAWindowRowsKeepOnlyTheirValues)
{
    // The list is never given a window. Values can still be stored and read, ignoring case, but
    // there are no row items, so calls that return one give null.
    VXPropertyList list;
    EXPECT_EQ(list.AddEditRow(u"A\\B", u"v"), 1);
    EXPECT_EQ(list.FindRowByPath(u"A\\B"), nullptr);
    CWString str;
    EXPECT_EQ(list.GetRowValueText(u"a\\b", str, 0), 1);
    EXPECT_EQ(str, CWString(u"v"));
    EXPECT_EQ(list.AddGroupRows(u"A\\B", 1), nullptr);
}

TEST_F(PropertyListTest, EmptyGroupsGoAndClearingKeepsLabels)
{
    m_spList->AddGroupRows(u"Empty\\Inner\\x", 1);
    m_spList->AddEditRow(u"Kept\\Name", u"v");
    m_spList->SetRowLabel(u"Kept\\Name", u"Label");
    // Neither Empty nor Inner holds a property, so the whole branch goes, while Kept stays because
    // of its edit row.
    m_spList->RemoveEmptyGroups();
    EXPECT_EQ(Row(u"Empty"), nullptr);
    EXPECT_NE(Row(u"Kept"), nullptr);

    m_spList->ClearRows();
    EXPECT_EQ(m_spList->GetItemCount(), 0);
    // The row returns with a new value but no new label. Had clearing dropped the label, its text
    // would be "Name: w".
    m_spList->AddEditRow(u"Kept\\Name", u"w");
    Load();
    EXPECT_EQ(Text(u"Kept\\Name"), "Label");
}

} // namespace

namespace {

TEST_F(PropertyListTest, LoadingExpandsByPrefixCollapsesExactPathsAndSelectsTheFirstRow)
{
    m_spList->AddRow(u"", u"A\\B\\Check", u"0");
    m_spList->AddRow(u"", u"A\\Other\\Check", u"0");
    m_spList->AddRow(u"", u"C\\Check", u"0");
    CWStringArray aExpand;
    // Groups whose path begins this one are opened, whatever their case: A and A\\B qualify,
    // A\\Other and C do not.
    aExpand.Add(u"a\\b\\Check");
    CWStringArray aCollapse;
    // The collapse list is applied after the expansion and names one group, so A\\B closes again
    // while its parent A stays open.
    aCollapse.Add(u"A\\B\\\\");
    m_spList->LoadRows(&aExpand, &aCollapse);
    Settle();
    EXPECT_TRUE(Row(u"A")->IsExpanded());
    EXPECT_FALSE(Row(u"A\\B")->IsExpanded()) << "collapsed after the expansion";
    EXPECT_FALSE(Row(u"A\\Other")->IsExpanded());
    EXPECT_FALSE(Row(u"C")->IsExpanded());
    EXPECT_EQ(m_spList->GetFirstSelectedItem(0), Row(u"A"));
    EXPECT_NE(m_spList->listImages, nullptr);
}

TEST_F(PropertyListTest, SpaceAndEnterActOnTheSelectedRow)
{
    m_spList->AddRow(u"", u"General\\Sound", u"0");
    m_spList->AddCommandRow(u"General\\Reset");
    Load();
    // Injected keys go to the window with the focus, so the list needs it before the first key.
    SetFocus(m_spList->GetHwnd());
    m_spList->SelectItem(Row(u"General\\Sound"), 0, 1, 1, 0);
    CInputInjector::TypeKey(VK_SPACE);
    Pump();
    EXPECT_EQ(Value(u"General\\Sound"), "1");
    m_spList->SelectItem(Row(u"General\\Reset"), 0, 1, 1, 0);
    CInputInjector::TypeKey(VK_RETURN);
    Pump();
    const std::vector<std::pair<int, std::string>> aExpected = {{kVXPropertyNoticeChanged, "General\\Sound"},
                                                                {kVXPropertyNoticeCommand, "General\\Reset"}};
    EXPECT_EQ(m_spParent->m_aNotices, aExpected);
    // Disabled rows ignore clicks.
    Row(u"General\\Sound")->m_nFlags |= kItemDisabled;
    // The value is 1 from the space key; an accepted click would turn it back to 0.
    Click(Row(u"General\\Sound"));
    EXPECT_EQ(Value(u"General\\Sound"), "1");
}

} // namespace
