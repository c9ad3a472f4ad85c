// The View Scheme Item dialog: a new category starts on a library field with "Album"; Matching
// follows the field's data type and the kind; Sorting is off for a search list and the
// Grouping Size only works for a grouped library field; an expression without a name is
// called "Expression" and switching the kind away and back loses it; a search list keeps its
// searches through the category; the Grouping Size text is clamped.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../../framework/KitTestSupport.h"
#include "library/organise/BrowserCategory.h"
#include "library/root/HVDB.h"
#include "platform/controls/Button.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "ui/framework/lists/ListEditor.h"
#include "ui/main/editors/ViewSchemeItemDlg.h"

namespace {

// Drives the dialog without running it modally: a test opens it on a category or on none, works
// its controls, and calls Save before it reads the item or the category made from it. ChooseKind
// swaps the page for another kind, and UpdateEnabledStates brings the enabled controls in line
// with the kind, the field and the grouping check. Each test has its own library under the test's
// home folder, loaded after the preferences key is opened and released before it is closed.
// Categories passed to Open are declared ahead of the dialog, so they outlive it.
class ViewSchemeItemTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        // The library takes its folder as text ending in a slash, which the path's own string
        // lacks.
        m_spLibrary = std::make_unique<HVDB>(u"Items", CWString::FromUtf8((HomePath() / "Library").string() + "/"));
        ASSERT_TRUE(m_spLibrary->Load());
    }
    void TearDown() override
    {
        m_spLibrary.reset();
        ClosePreferencesKey();
        kit_test::CKitTest::TearDown();
    }
    VXWndPtr<CViewSchemeItemDlg> Open(const CBrowserCategory* pCategory)
    {
        auto spDialog = MakeVXWnd<CViewSchemeItemDlg>(m_spLibrary.get(), pCategory, 31u);
        // EXPECT rather than ASSERT, because this helper returns a value and ASSERT works only in
        // functions that return void.
        EXPECT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(0, 0)));
        return spDialog;
    }
    CBrowserCategory Field(const char16_t* pszField)
    {
        return CBrowserCategory(m_spLibrary.get(), BROWSER_CATEGORY_FIELD, pszField, CWString(), false, 3);
    }
    static bool Enabled(HWND hWnd) { return ::IsWindowEnabled(hWnd) != 0; }

    std::unique_ptr<HVDB> m_spLibrary;
};

TEST(SchemeItemGroupSizeTest, TextIsClampedToOneThroughOneHundredThousand)
{
    // Spaces around a number are accepted, but "7x" is not read as 7: text that is not wholly a
    // number gives the minimum of 1, just like empty text. A number too large for an int ends at
    // the upper limit instead of wrapping round.
    const std::pair<const char16_t*, int> aCases[] = {
        {u"5", 5},   {u" 12 ", 12}, {u"0", 1},  {u"-4", 1}, {u"100001", 100000}, {u"99999999999999", 100000},
        {u"abc", 1}, {u"", 1},      {u"7x", 1},
    };
    for (const auto& [pszText, nSize] : aCases)
        EXPECT_EQ(nSize, ParseSchemeItemGroupSize(pszText)) << CWString(pszText).ToUtf8();
}

TEST_F(ViewSchemeItemTest, ANewCategoryIsALibraryFieldOnAlbum)
{
    auto spDialog = Open(nullptr);
    EXPECT_EQ(BST_CHECKED, ::SendMessageW(spDialog->GetKindButton(BROWSER_CATEGORY_FIELD), BM_GETCHECK, 0, 0));
    // Save moves the state of the controls into the item. Nothing was changed before it, so the
    // values below are the dialog's own defaults for a null category.
    spDialog->Save();
    EXPECT_EQ(BROWSER_CATEGORY_FIELD, spDialog->GetItem().nKind);
    EXPECT_EQ(u"Album", spDialog->GetItem().strValue);
    EXPECT_TRUE(Enabled(spDialog->GetGroupingCheck())) << "an album can be grouped";
    EXPECT_FALSE(Enabled(spDialog->GetMatchingBox())) << "Album holds one value";
    const std::unique_ptr<CBrowserCategory> spCategory = spDialog->GetCategory();
    EXPECT_EQ(u"Album", spCategory->GetField());
    EXPECT_EQ(BROWSER_CATEGORY_FIELD, spCategory->GetKind());
}

TEST_F(ViewSchemeItemTest, MatchingSortingAndGroupingSizeFollowTheKindAndTheField)
{
    const CBrowserCategory keywords = Field(u"Keywords");
    auto spDialog = Open(&keywords);
    EXPECT_TRUE(Enabled(spDialog->GetMatchingBox())) << "a list field matches any or all";
    EXPECT_TRUE(Enabled(spDialog->GetSortingBox()));

    ::SendMessageW(spDialog->GetGroupingCheck(), BM_SETCHECK, BST_CHECKED, 0);
    // BM_SETCHECK sends the parent no click notification, so the dialog does not learn of the new
    // check by itself and the test has to ask for the update.
    spDialog->UpdateEnabledStates();
    EXPECT_TRUE(Enabled(spDialog->GetGroupSizeEdit()));

    spDialog->ChooseKind(BROWSER_CATEGORY_CUSTOM_LIST);
    EXPECT_FALSE(Enabled(spDialog->GetSortingBox())) << "a search list keeps its own order";
    EXPECT_TRUE(Enabled(spDialog->GetMatchingBox()));
    ::SendMessageW(spDialog->GetGroupingCheck(), BM_SETCHECK, BST_CHECKED, 0);
    // The check is set again after the switch of kind, so the disabled size box below is due to
    // the kind and not to an unticked check.
    spDialog->UpdateEnabledStates();
    EXPECT_FALSE(Enabled(spDialog->GetGroupSizeEdit())) << "only a library field groups";

    const CBrowserCategory artist = Field(u"Artist");
    auto spArtist = Open(&artist);
    EXPECT_FALSE(Enabled(spArtist->GetMatchingBox()));
}

TEST_F(ViewSchemeItemTest, AnExpressionWithoutANameIsCalledExpressionAndSwitchingKindsLosesIt)
{
    // The empty fourth argument leaves the expression without a name. Save fills in "Expression"
    // and leaves the formula itself alone.
    CBrowserCategory expression(m_spLibrary.get(), BROWSER_CATEGORY_FORMULA, u"Left([Artist],1)", CWString(), false, 1);
    auto spDialog = Open(&expression);
    ASSERT_NE(nullptr, spDialog->GetPage());
    EXPECT_EQ(BROWSER_CATEGORY_FORMULA, spDialog->GetPage()->GetKind());
    spDialog->Save();
    EXPECT_EQ(u"Expression", spDialog->GetItem().strExtra);
    EXPECT_EQ(u"Left([Artist],1)", spDialog->GetItem().strValue);

    spDialog->ChooseKind(BROWSER_CATEGORY_LOCATION);
    // ChooseKind replaces the page, so GetPage has to be asked again after each switch; a page
    // pointer kept from before would be stale.
    EXPECT_EQ(BROWSER_CATEGORY_LOCATION, spDialog->GetPage()->GetKind());
    spDialog->ChooseKind(BROWSER_CATEGORY_FORMULA);
    spDialog->Save();
    EXPECT_EQ(u"", spDialog->GetItem().strValue) << "saving another kind cleared the expression";
}

TEST_F(ViewSchemeItemTest, ASearchListKeepsItsSearchesAndSettingsThroughTheCategory)
{
    SViewSchemeItem item;
    // Names and rules are parallel lists: the rule at an index belongs to the name at the same
    // index, so each pair is added together.
    item.nKind = BROWSER_CATEGORY_CUSTOM_LIST;
    item.strExtra = u"Moods";
    item.aNames.Add(u"Calm");
    item.aRules.Add(u"[Genre]=[Ambient]");
    item.aNames.Add(u"Loud");
    item.aRules.Add(u"[Genre]=[Metal]");
    item.nMatching = 1;
    // The settings go from item to category, into the dialog, and through Save back to an item. A
    // setting lost at one of these steps shows up in the checks below.
    const std::unique_ptr<CBrowserCategory> spCategory = CategoryFromSchemeItem(m_spLibrary.get(), item);

    auto spDialog = Open(spCategory.get());
    spDialog->Save();
    // Refers to the dialog's own item, so it must not be used once the dialog is gone.
    const SViewSchemeItem& saved = spDialog->GetItem();
    EXPECT_EQ(BROWSER_CATEGORY_CUSTOM_LIST, saved.nKind);
    EXPECT_EQ(u"Moods", saved.strExtra);
    ASSERT_EQ(2, saved.aNames.GetCount());
    EXPECT_EQ(u"Loud", saved.aNames[1]);
    EXPECT_EQ(u"[Genre]=[Metal]", saved.aRules[1]);
    EXPECT_EQ(1, saved.nMatching);
    CWString strSearch;
    // The search was stored as "Calm" and is asked for as "calm": the lookup ignores case, and the
    // rule comes back in strSearch.
    EXPECT_TRUE(spDialog->GetCategory()->FindCustomSearch(u"calm", strSearch));
    EXPECT_EQ(u"[Genre]=[Ambient]", strSearch);
}

TEST_F(ViewSchemeItemTest, TheSearchListAddsAndEditsNamedSearches)
{
    int nRun = 0;
    // Stands in for the search editor window. The count tells the calls apart: run 1 is Add, run 2
    // is Edit, and run 3 is the Edit that returns false, as a cancelled editor does.
    SetSchemeSearchEditor([&nRun](HWND, CWString& strName, CWString& strRules) {
        ++nRun;
        const char16_t* apszGiven[] = {u"My Search", u"Calm", u"Quiet"};
        // The index is held at the last entry, so an unexpected fourth call fails the comparison
        // or the later checks instead of reading past the array.
        EXPECT_EQ(apszGiven[std::min(nRun, 3) - 1], strName) << "Add starts from My Search, Edit from the entry";
        strName = nRun == 1 ? u"Calm" : u"Quiet";
        strRules = nRun == 1 ? u"[Genre]=[Ambient]" : u"[Genre]=[Drone]";
        return nRun != 3;
    });
    auto spDialog = Open(nullptr);
    spDialog->ChooseKind(BROWSER_CATEGORY_CUSTOM_LIST);
    VXListEditor* pList = nullptr;
    // The page gives no direct access to its list, so the children are searched by type, and the
    // search stops at the first list editor.
    for (int i = 0; spDialog->GetPage() && i < spDialog->GetPage()->GetChildCount() && !pList; ++i)
        pList = dynamic_cast<VXListEditor*>(spDialog->GetPage()->GetChildRef(i).GetRegisteredWnd());
    ASSERT_NE(nullptr, pList);
    pList->ExecuteCommand(u"Add...", VXRect());
    pList->FillList(1, 0);
    pList->ExecuteCommand(u"Edit...", VXRect());
    pList->ExecuteCommand(u"Edit...", VXRect()); // cancelled: nothing changes
    // The hook is process-wide and refers to the local nRun, so it has to be removed before this
    // test returns.
    SetSchemeSearchEditor({});
    spDialog->Save();
    // Add made one entry and the confirmed Edit replaced it in place, so there is still only one,
    // now named "Quiet".
    ASSERT_EQ(1, spDialog->GetItem().aNames.GetCount());
    EXPECT_EQ(u"Quiet", spDialog->GetItem().aNames[0]);
    EXPECT_EQ(u"[Genre]=[Drone]", spDialog->GetItem().aRules[0]);
    EXPECT_EQ(u"Search list", spDialog->GetItem().strExtra) << "an empty name";
}

TEST_F(ViewSchemeItemTest, AGroupedFieldKeepsItsClampedSize)
{
    const CBrowserCategory artist = Field(u"Artist");
    auto spDialog = Open(&artist);
    ::SendMessageW(spDialog->GetGroupingCheck(), BM_SETCHECK, BST_CHECKED, 0);
    ::SetWindowTextW(spDialog->GetGroupSizeEdit(), u"250000");
    // Check and size text were set directly, with no UpdateEnabledStates in between; Save reads
    // them from the controls, and 250000 is brought down to the limit of 100000.
    spDialog->Save();
    const std::unique_ptr<CBrowserCategory> spCategory = spDialog->GetCategory();
    EXPECT_TRUE(spCategory->GetGrouping());
    EXPECT_EQ(100000, spCategory->GetGroupSize());
    EXPECT_EQ(u"Artist", spCategory->GetField());
}

} // namespace
