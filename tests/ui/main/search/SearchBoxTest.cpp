#include "ui/main/search/SearchBox.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/window/InputInjector.h"
#include "platform/window/Window.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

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
        ASSERT_TRUE(m_spBox->Create(VXWndRef::FromWnd(&m_parent), 0, -1, 1));
        m_spBox->MoveToRect(VXRect(10, 10, 200, 34));
        Pump();
    }
    void TearDown() override
    {
        m_spBox.reset();
        m_parent.Destroy();
        CKitTest::TearDown();
    }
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
    m_spBox->SetSearchString(CWString(u"abba"), kVXEditNotifyNone, CWString());
    EXPECT_EQ(1, CountChangeNotices());

    // A scope turns the text into a field search.
    m_spBox->SetSearchString(CWString(u"abba"), kVXEditNotifyNone, CWString(u"Artist"));
    EXPECT_EQ(CWString(u"[Artist]=[abba]"), m_spBox->GetSearchString(0));

    // The menu's Clear searches at once with the empty text.
    m_spBox->RunMenuChoice(kSearchMenuClear);
    EXPECT_EQ(2, CountChangeNotices());
    EXPECT_TRUE(m_spBox->GetSearchString(0).IsEmpty());
}

// A place that keeps its search in itself (no library behind it).
class CSearchPlace final : public CHVViewInfo {
public:
    CSearchPlace() : CHVViewInfo(eViewKindSearch) {}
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
    CInputInjector::Character(u'x');
    Pump();
    const CWString strTyped = m_spBox->GetSearchString(0);
    ASSERT_NE(CWString(u"[Artist]=[abba]"), strTyped) << "the key reached the box";
    place.SetSearch(u"queen", CWString());
    m_spBox->SyncWithView(&place);
    EXPECT_EQ(strTyped, m_spBox->GetSearchString(0)) << "the user's text is not overwritten";

    // Once the box has its text from outside again, the view's search shows.
    m_spBox->SetSearchString(CWString(), kVXEditNotifyNone, CWString());
    m_spBox->SyncWithView(&place);
    EXPECT_EQ(CWString(u"queen"), m_spBox->GetSearchString(0));
}

TEST_F(SearchBoxTest, WizardModeShowsOneClickableTokenAndAnEmptyTextReturnsToTyping)
{
    m_spBox->SetSearchString(CWString(u"[Rating]=4-5"), kVXEditNotifyNone, CWString());
    m_spBox->SetWizardMode(true);
    ASSERT_TRUE(m_spBox->IsWizardMode());
    ASSERT_EQ(1, m_spBox->GetItemCount());
    EXPECT_EQ(CWString(u"Wizard"), m_spBox->GetItem(0)->label);
    EXPECT_NE(0, m_spBox->GetItem(0)->locked);
    EXPECT_EQ(CWString(u"[Rating]=4-5"), m_spBox->GetSearchString(0));

    // Ctrl+Q types again, with the text as it was.
    m_spBox->OnKeyDown('Q', 1, 0);
    EXPECT_FALSE(m_spBox->IsWizardMode());
    EXPECT_TRUE(m_spBox->GetItem(0)->label.IsEmpty());
    EXPECT_EQ(CWString(u"[Rating]=4-5"), m_spBox->GetSearchString(0));

    m_spBox->SetWizardMode(true);
    m_spBox->RunMenuChoice(kSearchMenuClear);
    EXPECT_FALSE(m_spBox->IsWizardMode());
}

} // namespace
