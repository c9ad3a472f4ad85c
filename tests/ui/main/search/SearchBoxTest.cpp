#include "ui/main/search/SearchBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/InputInjector.h"
#include "platform/window/Window.h"
#include "system/net/HelpTopics.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/KitServices.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/StoreViewInfo.h"
#include "ui/main/views/ViewTab.h"

namespace {

// The expected values fit steps of 40 ms for each thousand files, rounded. 9500 files count as 10
// and give 330, 20000 give ten steps more, 730. 51499 count as 51 and give 1970, while 51500 count
// as 52, which would give 2010 and is held at 2000. Small libraries stay at 250.
TEST(SearchBoxDelayTest, ThePauseGrowsWithTheLibraryFrom250To2000Ms)
{
    const struct {
        int nFiles;
        int nDelay;
    } aCases[] = {{0, 250},     {7499, 250},   {8499, 250},   {9500, 330},
                  {20000, 730}, {51499, 1970}, {51500, 2000}, {60000, 2000}};
    for (const auto& c : aCases)
        EXPECT_EQ(c.nDelay, SearchChangeDelay(c.nFiles)) << c.nFiles << " files";
}

TEST(SearchBoxStoreTest, TheTemplateTakesTheTextLiterallyInItsOnePlaceholder)
{
    // In turn: text that is already encoded goes in unchanged, and so does the template's own %20;
    // %d and %n are no placeholders, and a %s inside the text is not expanded again; of two
    // placeholders the first is filled; a template without one comes back as it is.
    const struct {
        const char16_t* pszTemplate;
        const char16_t* pszText;
        const char16_t* pszUrl;
    } aCases[] = {
        {u"https://store.example/find?q=%s&sort=top%20rated", u"abba%20gold",
         u"https://store.example/find?q=abba%20gold&sort=top%20rated"},
        {u"https://store.example/%d/%n/%s", u"x%s", u"https://store.example/%d/%n/x%s"},
        {u"https://store.example/?a=%s&b=%s", u"y", u"https://store.example/?a=y&b=%s"},
        {u"https://store.example/all", u"y", u"https://store.example/all"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CWString(c.pszUrl), ExpandStoreSearchTemplate(CWString(c.pszTemplate), CWString(c.pszText)))
            << CWString(c.pszTemplate).ToUtf8();
}

class SearchBoxTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 300, 200)));
        m_spBox = MakeVXWnd<CSearchBox>();
        // The second argument is 0 here. The boxes that act on the view, as the main window's
        // does, are created with 1.
        ASSERT_TRUE(m_spBox->Create(VXWndRef::FromWnd(&m_parent), 0, -1, 1));
        m_spBox->MoveToRect(VXRect(10, 10, 200, 34));
        Pump();
    }
    void TearDown() override
    {
        // The box is a child of the parent window, so it goes first.
        m_spBox.reset();
        m_parent.Destroy();
        CKitTest::TearDown();
    }
    // Counts the notices since the start of the test, so the tests compare running totals: a
    // second notice makes this 2.
    int CountChangeNotices() const
    {
        return static_cast<int>(std::count(m_parent.m_astrCalls.begin(), m_parent.m_astrCalls.end(), "EditNotify 1"));
    }

    kit_test::CRecordingWnd m_parent;
    VXWndPtr<CSearchBox> m_spBox;
};

TEST_F(SearchBoxTest, SettingTheSameTextQuietlyChangesNothingAndClearingNoticesAtOnce)
{
    m_spBox->SetSearchString(CWString(u"abba"), kVXEditNotifyNow, CWString());
    EXPECT_EQ(1, CountChangeNotices());
    // The text is the same and no notice is asked for, so the count has to stay at 1.
    m_spBox->SetSearchString(CWString(u"abba"), kVXEditNotifyNone, CWString());
    EXPECT_EQ(1, CountChangeNotices());

    // A scope turns the text into a field search.
    m_spBox->SetSearchString(CWString(u"abba"), kVXEditNotifyNone, CWString(u"Artist"));
    EXPECT_EQ(CWString(u"[Artist]=[abba]"), m_spBox->GetSearchString(0));

    // The menu's Clear searches at once with the empty text.
    m_spBox->RunMenuChoice(kSearchMenuClear);
    // One notice from the first text and one from Clear; the two quiet changes between them added
    // none.
    EXPECT_EQ(2, CountChangeNotices());
    EXPECT_TRUE(m_spBox->GetSearchString(0).IsEmpty());
}

// The main menu ends with Help, which opens the search box's help topic.
TEST_F(SearchBoxTest, TheMainMenuEndsWithHelpOnTheSearchTopic)
{
    // The menu is filled but not shown, which is enough to read its items.
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(m_spBox.get()), nullptr);
    m_spBox->FillMainMenu(*pRoot);
    std::vector<int> anIds;
    for (int i = 0; i < pRoot->GetCount(); ++i)
        anIds.push_back(pRoot->GetItem(i)->id);
    // Two items at least, because the separator is looked up at the place before the last.
    ASSERT_GE(anIds.size(), 2u);
    EXPECT_EQ(kSearchMenuHelp, anIds.back());
    EXPECT_EQ(u"Help...", std::u16string(pRoot->GetItem(pRoot->GetCount() - 1)->text.View()));
    EXPECT_NE(0, pRoot->GetItem(pRoot->GetCount() - 2)->flags & kVXMenuSeparator) << "a separator before Help";

    std::vector<CWString> astrOpened;
    // Catches the address instead of letting it be opened. The lambda refers to a local vector, so
    // the opener is taken back as soon as the choice has run.
    SetHelpAddressOpener([&astrOpened](const CWString& strAddress) {
        astrOpened.push_back(strAddress);
        return true;
    });
    m_spBox->RunMenuChoice(kSearchMenuHelp);
    SetHelpAddressOpener(nullptr);
    ASSERT_EQ(1u, astrOpened.size());
    EXPECT_EQ(GetHelpTopicAddress(33), astrOpened[0]);
}

// A place that keeps its search in itself (no library behind it).
class CSearchPlace final : public CHVViewInfo {
public:
    CSearchPlace() : CHVViewInfo(eViewKindSearch) {}
    // Either pointer may be null. The text is also the return value, so a test can read it with
    // two nulls.
    CWString GetSearch(CWString* pSearch, CWString* pField) const override
    {
        if (pSearch)
            *pSearch = m_strSearch;
        if (pField)
            *pField = m_strField;
        return m_strSearch;
    }
    void SetSearch(const CWString& strSearch, const CWString& strField) override
    {
        m_strSearch = strSearch;
        m_strField = strField;
    }

private:
    CWString m_strSearch;
    CWString m_strField;
};

TEST_F(SearchBoxTest, AViewsSearchShowsWithoutSearchingAndTextTypedButNotSearchedStays)
{
    CSearchPlace place;
    place.SetSearch(u"abba", u"Artist");
    m_spBox->SyncWithView(&place);
    EXPECT_EQ(CWString(u"[Artist]=[abba]"), m_spBox->GetSearchString(0));
    EXPECT_EQ(0, CountChangeNotices()) << "showing a view's search searches nothing";

    ::SetFocus(m_spBox->GetHwnd());
    // Injected characters go to the window with the focus, which is why the box takes it first,
    // and they arrive when Pump runs.
    CInputInjector::Character(u'x');
    Pump();
    const CWString strTyped = m_spBox->GetSearchString(0);
    // Only a difference is required, as the exact text depends on where in the old text the x was
    // put.
    ASSERT_NE(CWString(u"[Artist]=[abba]"), strTyped) << "the key reached the box";
    place.SetSearch(u"queen", CWString());
    m_spBox->SyncWithView(&place);
    EXPECT_EQ(strTyped, m_spBox->GetSearchString(0)) << "the user's text is not overwritten";

    // Once the box has its text from outside again, the view's search shows.
    m_spBox->SetSearchString(CWString(), kVXEditNotifyNone, CWString());
    m_spBox->SyncWithView(&place);
    EXPECT_EQ(CWString(u"queen"), m_spBox->GetSearchString(0));
}

// The main window's box hears "view shown" again when the view's page moves on (a store's page
// loading while the user types); only another view takes the typed text.
TEST_F(SearchBoxTest, TheViewShownNoticeForTheViewStillShownKeepsWhatWasTyped)
{
    auto spMainBox = MakeVXWnd<CSearchBox>();
    // Created with 1, so this box follows the view shown and takes the notice sent below.
    ASSERT_TRUE(spMainBox->Create(VXWndRef::FromWnd(&m_parent), 1, -1, 1));
    spMainBox->MoveToRect(VXRect(10, 40, 200, 64));
    Pump();
    ::SetFocus(spMainBox->GetHwnd());
    for (const char16_t c : std::u16string(u"harbour"))
        CInputInjector::Character(c);
    Pump();
    ASSERT_EQ(CWString(u"harbour"), spMainBox->GetSearchString(0)) << "the keys reached the box";
    constexpr WPARAM kViewShown = 34001;
    (void)SendHVCommand(spMainBox->GetHwnd(), kViewShown, 0);
    Pump();
    // Nothing changed the view between the typing and the notice, so the box has no reason to drop
    // the text.
    EXPECT_EQ(CWString(u"harbour"), spMainBox->GetSearchString(0));
}

TEST_F(SearchBoxTest, WizardModeShowsOneClickableTokenAndAnEmptyTextReturnsToTyping)
{
    m_spBox->SetSearchString(CWString(u"[Rating]=4-5"), kVXEditNotifyNone, CWString());
    // One locked token labelled "Wizard" takes the place of the editable text, while
    // GetSearchString still gives the search behind it.
    m_spBox->SetWizardMode(true);
    ASSERT_TRUE(m_spBox->IsWizardMode());
    ASSERT_EQ(1, m_spBox->GetItemCount());
    EXPECT_EQ(CWString(u"Wizard"), m_spBox->GetItem(0)->label);
    EXPECT_NE(0, m_spBox->GetItem(0)->locked);
    EXPECT_EQ(CWString(u"[Rating]=4-5"), m_spBox->GetSearchString(0));

    // Ctrl+Q types again, with the text as it was.
    m_spBox->OnKeyDown('Q', 1, 0);
    EXPECT_FALSE(m_spBox->IsWizardMode());
    // The first item is still there after the return to typing, but without the label that marked
    // the token.
    EXPECT_TRUE(m_spBox->GetItem(0)->label.IsEmpty());
    EXPECT_EQ(CWString(u"[Rating]=4-5"), m_spBox->GetSearchString(0));

    m_spBox->SetWizardMode(true);
    // Clear empties the text, and a wizard token with nothing behind it would leave no place to
    // type.
    m_spBox->RunMenuChoice(kSearchMenuClear);
    EXPECT_FALSE(m_spBox->IsWizardMode());
}

// A store's place that keeps its search in itself.
class CSearchedStorePlace final : public CHVStoreViewInfo {
public:
    explicit CSearchedStorePlace(const CWString& strStore) : CHVStoreViewInfo(strStore) {}
    CWString GetSearch(CWString* pSearch, CWString* pField) const override
    {
        if (pSearch)
            *pSearch = m_strSearch;
        if (pField)
            pField->Empty();
        return m_strSearch;
    }
    void SetSearch(const CWString& strSearch, const CWString&) override { m_strSearch = strSearch; }

private:
    CWString m_strSearch;
};

// The stores as the box asks them: "Shop" has the search types given, and says what it was asked.
class CRecordingBoxStore final : public ISearchBoxStore {
public:
    // For another store than "Shop" the list is empty and the result -1. For "Shop" the result is
    // the index of the current type, which is -1 too until a test or SetSearchType sets it.
    int GetSearchTypes(const CWString& strStore, std::vector<SSearchBoxStoreType>& aTypes) override
    {
        aTypes.clear();
        if (strStore != u"Shop")
            return -1;
        aTypes = m_aTypes;
        return m_nCurrent;
    }
    void SetSearchType(const CWString& strStore, const CWString& strName) override
    {
        m_astrCalls.push_back("type " + strStore.ToUtf8() + " " + strName.ToUtf8());
        // Moves the current type to the one with this name; a name that is not in the list leaves
        // it as it was.
        for (size_t i = 0; i < m_aTypes.size(); ++i)
            m_nCurrent = m_aTypes[i].strName == strName ? static_cast<int>(i) : m_nCurrent;
    }
    void OpenStoreSearch(const CWString& strStore, const CWString& strUrl) override
    {
        m_astrCalls.push_back("open " + strStore.ToUtf8() + " " + strUrl.ToUtf8());
    }
    bool SearchCatalog(const CWString& strStore, const CWString& strText) override
    {
        // The call is written down before the answer is given, so a refused search shows in the
        // list as well.
        m_astrCalls.push_back("catalog " + strStore.ToUtf8() + " " + strText.ToUtf8());
        return m_bCatalog;
    }

    std::vector<SSearchBoxStoreType> m_aTypes;
    // An index into m_aTypes, or -1 for no current type.
    int m_nCurrent = -1;
    bool m_bCatalog = true;
    std::vector<std::string> m_astrCalls;
};

// The main window's box (it acts on the view) over a store's place.
class SearchBoxStoreViewTest : public SearchBoxTest {
protected:
    void SetUp() override
    {
        SearchBoxTest::SetUp();
        m_spViewBox = MakeVXWnd<CSearchBox>();
        ASSERT_TRUE(m_spViewBox->Create(VXWndRef::FromWnd(&m_parent), 1, -1, 1));
        auto spPlace = std::make_unique<CSearchedStorePlace>(u"Shop");
        // The context takes over the place, so this pointer is good only until another place is
        // set.
        m_pPlace = spPlace.get();
        SetContextViewInfo(std::move(spPlace));
        SetSearchBoxStore(&m_store);
    }
    void TearDown() override
    {
        // Both globals are cleared first, so that neither the store nor the place is still in use
        // while the box and the fixture are taken down.
        SetSearchBoxStore(nullptr);
        SetContextViewInfo(nullptr);
        m_spViewBox.reset();
        SearchBoxTest::TearDown();
    }
    // Sets the text without a notice and then applies it directly, so the searches of these tests
    // do not depend on the typing delay.
    void Search(const char16_t* pszText)
    {
        m_spViewBox->SetSearchString(CWString(pszText), kVXEditNotifyNone, CWString());
        EXPECT_TRUE(m_spViewBox->ApplySearch(true));
    }

    CRecordingBoxStore m_store;
    CSearchedStorePlace* m_pPlace = nullptr;
    VXWndPtr<CSearchBox> m_spViewBox;
};

TEST_F(SearchBoxStoreViewTest, TheCurrentSearchTypeTakesTheWordsAndNamesTheCueAndAPageOpensAsItIs)
{
    // Name, cue text, address template and whether the type is a page. The page's template has a
    // placeholder too, which an empty text fills, so it opens as ".../charts".
    m_store.m_aTypes = {{u"All", u"Search All", u"https://shop.example/?q=%s", false},
                        {u"Artist", u"Search Artist", u"https://shop.example/artist?q=%s&n=%20", false},
                        {u"Charts", u"Charts", u"https://shop.example/charts%s", true}};
    m_store.m_nCurrent = 0;
    EXPECT_EQ(m_spViewBox->GetCueText(), CWString(u"Search All"));
    Search(u"abba & co");
    ASSERT_EQ(m_store.m_astrCalls.size(), 1U);
    // The words are encoded before they go into the template: the spaces become %20 and the
    // ampersand %26, which would otherwise start a new parameter.
    EXPECT_EQ(m_store.m_astrCalls[0], "open Shop https://shop.example/?q=abba%20%26%20co");

    // Choosing a type tells the store and changes the cue, but searches nothing: the next call
    // recorded is the one for "queen".
    m_spViewBox->ChooseStoreSearchType(1);
    EXPECT_EQ(m_spViewBox->GetCueText(), CWString(u"Search Artist"));
    Search(u"queen");
    // A page: the box empties and the page opens, and the search type stays.
    m_spViewBox->ChooseStoreSearchType(2);
    EXPECT_TRUE(m_spViewBox->GetSearchString(0).IsEmpty());
    // There are three types, so index 3 is past the end. It must do nothing, and the list of calls
    // below has no entry for it.
    m_spViewBox->ChooseStoreSearchType(3);
    const std::vector<std::string> astrCalls = {"open Shop https://shop.example/?q=abba%20%26%20co", "type Shop Artist",
                                                "open Shop https://shop.example/artist?q=queen&n=%20",
                                                "open Shop https://shop.example/charts"};
    EXPECT_EQ(m_store.m_astrCalls, astrCalls);
    EXPECT_EQ(m_store.m_nCurrent, 1);
    EXPECT_TRUE(m_pPlace->GetSearch(nullptr, nullptr).IsEmpty()) << "the store's view was searched as a library";
}

TEST_F(SearchBoxStoreViewTest, AStoreWithoutSearchTypesSearchesItsCatalogAndOtherPlacesAreSearchedThemselves)
{
    // The store has given no types, so the cue falls back to a general one.
    EXPECT_EQ(m_spViewBox->GetCueText(), CWString(u"Search Store"));
    Search(u"harbour");
    EXPECT_EQ(m_store.m_astrCalls, std::vector<std::string>{"catalog Shop harbour"});
    EXPECT_TRUE(m_pPlace->GetSearch(nullptr, nullptr).IsEmpty());

    // A store that cannot search: its place is searched as any other.
    m_store.m_bCatalog = false;
    Search(u"tide");
    EXPECT_EQ(m_pPlace->GetSearch(nullptr, nullptr), CWString(u"tide"));

    // Away from the stores the box searches the place shown, and no store hears of it.
    auto spPlace = std::make_unique<CSearchPlace>();
    // Kept to read the search after the context has taken the place over. The store's place is
    // replaced at this point, so m_pPlace is not used again below.
    CSearchPlace* pLibrary = spPlace.get();
    SetContextViewInfo(std::move(spPlace));
    // Drops the earlier catalog calls, so that the check at the end speaks for this part alone.
    m_store.m_astrCalls.clear();
    EXPECT_EQ(m_spViewBox->GetCueText(), CWString(u"Search"));
    Search(u"abba");
    EXPECT_EQ(pLibrary->GetSearch(nullptr, nullptr), CWString(u"abba"));
    EXPECT_TRUE(m_store.m_astrCalls.empty());
}

} // namespace
