// The search-as-you-type popup: what it lists for each category, its placeholders, the keys
// the box hands it, the focus check and carrying out a result; over a store view, the store's
// search fields over its catalog.

#include "ui/main/search/QuickSearch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>

#include "app/core/HVCore.h"
#include "core/ScopedLock.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Keyboard.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/search/QuickSearchPopupWnd.h"
#include "ui/main/search/SearchBox.h"
#include "ui/main/viewinfo/StartViewInfo.h"
#include "ui/main/viewinfo/StoreViewInfo.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

// A category whose search gives a fixed table; with a gate it waits until the gate opens.
class CFixedCategory : public CQuickSearchCategory {
public:
    // Gives one result for each score, in the order of the scores; bCapped is passed on as the
    // table's capped flag.
    CFixedCategory(const char16_t* pszCaption, std::vector<float> afScores, bool bCapped = false)
        : CQuickSearchCategory(pszCaption), m_afScores(std::move(afScores)), m_bCapped(bCapped)
    {
    }
    // The search runs on a thread of its own and reads the gate and the scores, so it has to be
    // stopped here, before those members are destroyed.
    ~CFixedCategory() override { Stop(0x7FFFFFFF); }
    void Choose(const QuickSearchResult& result) override { m_astrChosen.push_back(result.text); }

    // Atomic because the test opens the gate while the search thread is spinning on it.
    std::atomic<bool> m_bGateOpen{true};
    std::vector<CWString> m_astrChosen;

protected:
    int Search() override
    {
        // A stop request ends the wait too; without that, destroying a category whose gate is
        // still closed would hang.
        while (!m_bGateOpen.load() && !IsStopRequested())
            std::this_thread::yield();
        // The number in the text is the index of the score, not the rank. "Four 1" is the second
        // score given, so the rows of the popup show how it sorted them.
        for (size_t n = 0; n < m_afScores.size(); ++n)
            GetWorking().results.push_back(QuickSearchResult{
                CWString::FormatNew(u"%s %d", GetCaption().GetString(), static_cast<int>(n)), m_afScores[n], 0});
        GetWorking().capped = m_bCapped;
        return 1;
    }

private:
    std::vector<float> m_afScores;
    bool m_bCapped;
};

// Stands in for the search box: lends its window to the popup and writes down what the popup asks
// of it. The window is held by reference and must outlive this object.
class CFakeBox : public IQuickSearchBox {
public:
    explicit CFakeBox(VXWnd& wnd) : m_wnd(wnd) {}
    VXWndRef GetBoxWindow() override { return VXWndRef::FromWnd(&m_wnd); }
    void SetBoxSearch(const CWString& strText, const CWString& strField, bool bSearch) override
    {
        // Text, field and an optional mark for a search, so emptying the box without searching is
        // recorded as "|".
        m_astrCalls.push_back(strText + u"|" + strField + (bSearch ? u"|search" : u""));
    }
    VXWnd& m_wnd;
    std::vector<CWString> m_astrCalls;
};

class QuickSearchTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        // The tests of the popup's position count from this rectangle: left 200, right 400, bottom
        // 34.
        ASSERT_TRUE(CreateTop(&m_boxWnd, VXRect(200, 10, 400, 34)));
    }
    void TearDown() override
    {
        // The search goes first, since it refers to the box, and the box to the window destroyed
        // next.
        m_spSearch.reset();
        m_boxWnd.Destroy();
        CKitTest::TearDown();
    }

    // The pointer returned stays good after Make, because only the owning pointers move and the
    // category stays where it is. It ends with m_spSearch.
    CFixedCategory* Add(std::unique_ptr<CFixedCategory> spCategory)
    {
        m_aCategories.push_back(std::move(spCategory));
        return static_cast<CFixedCategory*>(m_aCategories.back().get());
    }
    // Hands over the categories gathered so far, so each Add has to come before this.
    void Make() { m_spSearch = std::make_unique<CQuickSearch>(std::move(m_aCategories), m_box); }

    // Lets every search end and the popup's refresh run.
    void Settle()
    {
        // The order matters: first the search threads end, then the messages they left are
        // handled, then the clock passes the refresh delay so that the second Pump finds the
        // refresh due.
        for (int n = 0; n < m_spSearch->GetCategoryCount(); ++n)
            m_spSearch->GetCategory(n)->WaitForExit();
        Pump();
        Clock().Advance(CQuickSearchPopupWnd::kRefreshDelayMs);
        Pump();
    }

    // The expanded rows as "text" (results) or "[text]" (inert items), "+" for a collapsed parent.
    std::vector<CWString> Rows()
    {
        std::vector<CWString> astrRows;
        // Without a popup the answer is an empty list, the same as for a popup without rows; tests
        // that care check GetPopup as well.
        CQuickSearchList* pList = m_spSearch->GetPopup() ? m_spSearch->GetPopup()->GetList() : nullptr;
        if (!pList)
            return astrRows;
        for (VXViewItem* pItem = pList->GetFirstItem(); pItem; pItem = pList->NextItem(pItem, 0, 0)) {
            int nCategory = -1;
            QuickSearchResult result;
            // GetItemResult fails for rows that carry no result, which are the headings, the
            // placeholders and the "See all" items.
            CWString strRow = pList->GetItemResult(pItem, nCategory, result) ? pItem->GetText(0)
                                                                             : u"[" + pItem->GetText(0) + u"]";
            if (pItem->GetChildCount() > 0 && !pItem->IsExpanded())
                strRow += u"+";
            astrRows.push_back(strRow);
        }
        return astrRows;
    }

    kit_test::CRecordingWnd m_boxWnd;
    CFakeBox m_box{m_boxWnd};
    std::vector<std::unique_ptr<CQuickSearchCategory>> m_aCategories;
    std::unique_ptr<CQuickSearch> m_spSearch;
};

using RowList = std::vector<CWString>;

// Scores 0.2, 0.1 and 0.3 are listed as 2, 0, 1. In "Four" the two scores of 0.9 keep their order,
// 0.7 comes third, and 0.5 is left to the collapsed "See all" item. A category without results
// gets no heading, while one whose single result scores 0 shows its heading alone.
TEST_F(QuickSearchTest, EachCategoryShowsItsBestThreeAndASeeAllItemBeyondThree)
{
    Add(std::make_unique<CFixedCategory>(u"Three", std::vector<float>{0.2f, 0.1f, 0.3f}));
    Add(std::make_unique<CFixedCategory>(u"Four", std::vector<float>{0.5f, 0.9f, 0.9f, 0.7f}));
    Add(std::make_unique<CFixedCategory>(u"None", std::vector<float>{}));
    Add(std::make_unique<CFixedCategory>(u"Capped", std::vector<float>(1000, 0.1f), true));
    Add(std::make_unique<CFixedCategory>(u"Zero", std::vector<float>{0.0f}));
    Make();
    m_spSearch->Show(u"ab");
    Settle();
    EXPECT_EQ(Rows(), (RowList{u"[Three]", u"Three 2", u"Three 0", u"Three 1", u"[Four]", u"Four 1", u"Four 2",
                               u"Four 3", u"[See all 4 results]+", u"[Capped]", u"Capped 0", u"Capped 1", u"Capped 2",
                               u"[See first 1000 results]+", u"[Zero]"}));
    // The first result is selected; the popup hangs under the box, 150 px further left.
    CQuickSearchList* pList = m_spSearch->GetPopup()->GetList();
    EXPECT_EQ(pList->GetFirstSelectedItem(1)->GetText(0), CWString(u"Three 2"));
    RECT rc{};
    ::GetWindowRect(m_spSearch->GetPopup()->GetHwnd(), &rc);
    EXPECT_EQ(rc.left, 50);
    EXPECT_EQ(rc.top, 34);
    EXPECT_EQ(rc.right, 400);
    // The 15 rows listed above, plus 16 pixels, but no more than 320. With lines of 20 pixels that
    // is 316; with 21 it would be 331 and is held at 320.
    EXPECT_EQ(rc.bottom - rc.top, std::min(320, 15 * pList->GetLineHeight() + 16));
}

TEST_F(QuickSearchTest, AnEmptyLibraryViewStillOffersTheProgramsCommands)
{
    // The search over a library view needs a loaded library behind it, so this test builds the
    // core itself and has to take it down again at its end.
    g_pCore.Reset(new CHVCore);
    ASSERT_TRUE(g_pCore->CreateDB());
    ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                  u"Empty", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
    const CRefPtr<CBrowserScheme> spScheme = GetHVDB()->GetBSDB()->GetFirstScheme();
    ASSERT_TRUE(spScheme);
    CHVLibraryViewInfo view(spScheme->GetID());
    m_spSearch = std::make_unique<CQuickSearch>(&view, m_box);
    ASSERT_GT(m_spSearch->GetCategoryCount(), 1) << "the default search fields and the commands";
    // The commands are the last category, after those of the search fields.
    EXPECT_EQ(m_spSearch->GetCategory(m_spSearch->GetCategoryCount() - 1)->GetCaption(), CWString(u"Program Commands"));
    m_spSearch->Show(u"zz");
    Settle();
    EXPECT_EQ(Rows(), (RowList{u"[No Results]"})) << "no file and no command matches";
    CHVStartViewInfo start;
    EXPECT_EQ(CQuickSearch(&start, m_box).GetCategoryCount(), 0) << "a page of no files offers nothing";
    // The search was built over this library, so it is released before the core is destroyed, not
    // left to TearDown.
    m_spSearch.reset();
    DestroyHVCore();
}

TEST_F(QuickSearchTest, SearchingShowsUntilTheSearchesEndWithNothing)
{
    CFixedCategory* pSlow = Add(std::make_unique<CFixedCategory>(u"Slow", std::vector<float>{}));
    // Closed before Show starts the search, so the search cannot end before the rows are read.
    pSlow->m_bGateOpen = false;
    Make();
    m_spSearch->Show(u"a");
    // With no result yet and a search still running, the placeholder says so. It turns into "No
    // Results" only after the last search has ended.
    EXPECT_EQ(Rows(), (RowList{u"[Searching]"}));
    pSlow->m_bGateOpen = true;
    Settle();
    EXPECT_EQ(Rows(), (RowList{u"[No Results]"}));

    // An empty text hides the popup.
    m_spSearch->Show(u"");
    EXPECT_EQ(m_spSearch->GetPopup(), nullptr);
}

// The return value tells the box whether the popup used the key up: with false, the box goes on to
// treat the key as its own.
TEST_F(QuickSearchTest, KeysFromTheBoxMoveChooseAndHide)
{
    CFixedCategory* pFirst = Add(std::make_unique<CFixedCategory>(u"A", std::vector<float>{0.5f}));
    Add(std::make_unique<CFixedCategory>(u"B", std::vector<float>{0.5f}));
    Make();
    EXPECT_FALSE(m_spSearch->HandleKey(VK_DOWN, false)); // no popup yet
    m_spSearch->Show(u"ab");
    Settle();
    EXPECT_FALSE(m_spSearch->HandleKey('X', false));
    // Enter with Shift is left to the box even while the popup is open and a result is selected.
    EXPECT_FALSE(m_spSearch->HandleKey(VK_RETURN, true));

    // Down skips the heading of B; Up comes back.
    EXPECT_TRUE(m_spSearch->HandleKey(VK_DOWN, false));
    CQuickSearchList* pList = m_spSearch->GetPopup()->GetList();
    // The rows are [A], A 0, [B], B 0, with A 0 selected at first, so one step down has to pass
    // over the heading to reach B 0.
    EXPECT_EQ(pList->GetFirstSelectedItem(1)->GetText(0), CWString(u"B 0"));
    EXPECT_TRUE(m_spSearch->HandleKey(VK_UP, false));
    EXPECT_EQ(pList->GetFirstSelectedItem(1)->GetText(0), CWString(u"A 0"));

    // Enter clears the box, then the category carries the result out; the popup is gone.
    EXPECT_TRUE(m_spSearch->HandleKey(VK_RETURN, false));
    EXPECT_EQ(m_box.m_astrCalls, (std::vector<CWString>{u"|"}));
    EXPECT_EQ(pFirst->m_astrChosen, (std::vector<CWString>{u"A 0"}));
    EXPECT_EQ(m_spSearch->GetPopup(), nullptr);

    // Esc hides; with Shift the box still gets the key.
    m_spSearch->Show(u"abc");
    // Settle is not called here: Esc has to work without waiting for the searches to end.
    EXPECT_TRUE(m_spSearch->HandleKey(VK_ESCAPE, false));
    EXPECT_EQ(m_spSearch->GetPopup(), nullptr);
    m_spSearch->Show(u"abcd");
    // The popup is hidden although the answer is false, so the result tells about the key and not
    // about the popup.
    EXPECT_FALSE(m_spSearch->HandleKey(VK_ESCAPE, true));
    EXPECT_EQ(m_spSearch->GetPopup(), nullptr);
}

TEST_F(QuickSearchTest, FocusInTheBoxOrThePopupKeepsItAnywhereElseHidesIt)
{
    Add(std::make_unique<CFixedCategory>(u"A", std::vector<float>{0.5f}));
    Make();
    m_spSearch->Show(u"ab");
    Settle();
    m_spSearch->CheckFocus(m_boxWnd.GetHwnd());
    // The list is a window inside the popup and counts as the popup itself; otherwise a click into
    // the list would hide it.
    m_spSearch->CheckFocus(m_spSearch->GetPopup()->GetList()->GetHwnd());
    ASSERT_NE(m_spSearch->GetPopup(), nullptr);
    m_spSearch->CheckFocus(MakeForeign());
    EXPECT_EQ(m_spSearch->GetPopup(), nullptr);

    // The popup's own check runs every 250 ms.
    m_spSearch->Show(u"abc");
    ::SetFocus(MakeForeign());
    // Nobody calls CheckFocus this time. The popup's own timer comes due on the test clock and
    // notices where the focus is.
    Clock().Advance(CQuickSearchPopupWnd::kFocusPeriodMs);
    Pump();
    EXPECT_EQ(m_spSearch->GetPopup(), nullptr);
}

TEST_F(QuickSearchTest, AClickOnAResultCarriesItOutAfterTheClick)
{
    // The second score is the higher one, so "A 1" is the first row and the selected one that gets
    // clicked.
    CFixedCategory* pFirst = Add(std::make_unique<CFixedCategory>(u"A", std::vector<float>{0.5f, 0.7f}));
    Make();
    m_spSearch->Show(u"ab");
    Settle();
    CQuickSearchList* pList = m_spSearch->GetPopup()->GetList();
    pList->OnItemClick(pList->GetFirstSelectedItem(1), VXPoint(5, 5));
    // The click only leaves a message, and the choice is made when Pump handles it. Choosing
    // removes the popup, and the list with it, which must not happen while the list is still in
    // its click handler.
    EXPECT_TRUE(pFirst->m_astrChosen.empty());
    Pump();
    EXPECT_EQ(pFirst->m_astrChosen, (std::vector<CWString>{u"A 1"}));
    EXPECT_EQ(m_spSearch->GetPopup(), nullptr);
}

// The store "Tunes" with a catalog; what it was asked to open, in order.
class CCatalogBoxStore final : public ISearchBoxStore {
public:
    // The catalog is held by reference and has to outlive the store.
    explicit CCatalogBoxStore(HVDB& catalog) : m_catalog(catalog) {}
    int GetSearchTypes(const CWString&, std::vector<SSearchBoxStoreType>& aTypes) override
    {
        aTypes.clear();
        // No search types, so the list comes back empty with -1.
        return -1;
    }
    void SetSearchType(const CWString&, const CWString&) override {}
    void OpenStoreSearch(const CWString&, const CWString&) override {}
    bool SearchCatalog(const CWString&, const CWString&) override { return false; }
    // The two arrays run in parallel: field "Artist" at an index has caption "Artists" at the same
    // index. For another store both are left empty and the result is null.
    HVDB* GetCatalogSearchFields(const CWString& strStore, CWStringArray& astrFields,
                                 CWStringArray& astrCaptions) override
    {
        astrFields.RemoveAll();
        astrCaptions.RemoveAll();
        if (strStore != u"Tunes")
            return nullptr;
        for (const char16_t* pszField : {u"Artist", u"Album", u"Name"}) {
            astrFields.Add(pszField);
            astrCaptions.Add(CWString(pszField) + u"s");
        }
        return &m_catalog;
    }
    void OpenCatalogSearch(const CWString& strText) override { m_astrOpened.push_back(u"search " + strText); }
    void OpenCatalogPage(const CMediaInfoArray& files) override
    {
        // Records the names of the files in the order given, such as "page First Light Second
        // Light", so a test sees which songs a page was opened with.
        CWString strPage = u"page";
        for (int i = 0; i < files.GetCount(); ++i)
            strPage += u" " + files.GetFieldByNameAt(i, u"Name");
        m_astrOpened.push_back(strPage);
    }

    HVDB& m_catalog;
    std::vector<CWString> m_astrOpened;
};

TEST_F(QuickSearchTest, AStoreViewOffersItsCatalogsValuesAndOpensTheChoiceInTheStore)
{
    HVDB catalog(u"Tunes", CWString::FromUtf8((HomePath() / "catalog").string() + "/"));
    (void)catalog.Load();
    {
        // The catalog is filled under its lock, and the inner block gives the lock back before a
        // search starts on another thread.
        CScopedLock lock(catalog.GetLock());
        for (const auto& [pszArtist, pszAlbum, pszName] :
             {std::tuple{u"Harbour Lights", u"Harbour Songs", u"First Light"},
              std::tuple{u"Harbour Lights", u"Harbour Songs", u"Second Light"},
              std::tuple{u"Calm Sea", u"Open Water", u"Harbour Wind"}}) {
            // The three songs hold "Harbour" at the start of one artist, one album and one name,
            // so each field has something to find.
            CMediaFile* pFile = catalog.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(u"Artist", pszArtist, false);
            (void)pFile->SetString(u"Album", pszAlbum, false);
            (void)pFile->SetString(u"Name", pszName, false);
        }
    }
    CCatalogBoxStore store(catalog);
    // Set before the searches are built, because their categories come from what this store says
    // about its fields.
    SetSearchBoxStore(&store);
    CHVStoreViewInfo other(u"Elsewhere");
    EXPECT_EQ(CQuickSearch(&other, m_box).GetCategoryCount(), 0) << "a store without a catalog offers nothing";

    CHVStoreViewInfo view(u"Tunes");
    m_spSearch = std::make_unique<CQuickSearch>(&view, m_box);
    ASSERT_EQ(m_spSearch->GetCategoryCount(), 3);
    m_spSearch->Show(u"harbour");
    Settle();
    // The artist and the album come once each although two songs carry them. For Name no values
    // are listed, even though "Harbour Wind" matches; it offers a text search instead.
    EXPECT_EQ(Rows(), (RowList{u"[Artists]", u"Harbour Lights", u"[Albums]", u"Harbour Songs", u"[Names]",
                               u"Show tracks containing 'harbour'..."}));
    // Matches start a word: "arbour" finds no value, and Name still offers its search.
    m_spSearch->Show(u"arbour");
    Settle();
    EXPECT_EQ(Rows(), (RowList{u"[Names]", u"Show tracks containing 'arbour'..."}));

    m_spSearch->Show(u"harbour");
    Settle();
    // Category 1 is Albums, the second field given. Choosing a value opens a page of the songs
    // that have it, here the two on "Harbour Songs".
    m_spSearch->Activate(1, QuickSearchResult{u"Harbour Songs", 1.0f, 0});
    m_spSearch->Show(u"harbour");
    Settle();
    // Category 2 is Names. Its row opens a search for the text last shown, "harbour", and not for
    // the words of the row.
    m_spSearch->Activate(2, QuickSearchResult{u"Show tracks containing 'harbour'...", 1.0f, 0});
    // The store is a local of this test, so it is taken out again before it goes.
    SetSearchBoxStore(nullptr);
    EXPECT_EQ(store.m_astrOpened, (std::vector<CWString>{u"page First Light Second Light", u"search harbour"}));
    EXPECT_TRUE(m_box.m_astrCalls.size() == 2 && m_box.m_astrCalls[0] == u"|")
        << "choosing empties the box and searches nothing else";
}

} // namespace
