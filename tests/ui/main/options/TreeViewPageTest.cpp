// The Tree & View page: its groups as they open, and OK pushing the sorting rows into the string
// service's comparison flags without touching the word's other bits.

#include <gtest/gtest.h>

#include "../../framework/KitTestSupport.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/SortingOptions.h"
#include "system/tools/StringHelper.h"
#include "system/tools/ToolsModule.h"
#include "system/tools/Translation.h"
#include "ui/main/options/TreeViewPage.h"

namespace {

constexpr int kOtherFlag = 0x1;

class TreeViewPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
        m_spPage = MakeVXWnd<CPropertiesTreeViewDlg>();
        ASSERT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        ::SetWindowPos(m_spPage->GetHwnd(), nullptr, 0, 0, kOptionsPageWidth, kOptionsPageHeight,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
    }
    void TearDown() override
    {
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        CToolsModule::ResetForTests();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    bool IsExpanded(const char16_t* pszGroup)
    {
        const VXViewItem* pGroup = m_spPage->GetRows().FindRowByPath(Translate(pszGroup));
        return pGroup && pGroup->IsExpanded();
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPropertiesTreeViewDlg> m_spPage;
};

TEST_F(TreeViewPageTest, OnlyListAndTreeOpenExpanded)
{
    EXPECT_TRUE(IsExpanded(u"List"));
    EXPECT_TRUE(IsExpanded(u"Tree"));
    for (const char16_t* pszGroup : {u"Sorting", u"Thumbnails", u"Advanced"})
        EXPECT_FALSE(IsExpanded(pszGroup)) << CWString(pszGroup).ToUtf8();
}

TEST_F(TreeViewPageTest, OkPushesTheSortingRowsIntoTheComparisonFlags)
{
    CStringHelper* pStrings = GetStringHelper();
    ASSERT_NE(nullptr, pStrings);
    pStrings->SetOptions(0, kOtherFlag | kSortIgnoreArticlesFlag);
    m_spPage->GetRows().SetRowValueNumber(CPropertiesTreeViewDlg::Path(u"Sorting", u"Ignore articles (a, an, the)"), 0);
    m_spPage->GetRows().SetRowValueNumber(CPropertiesTreeViewDlg::Path(u"Sorting", u"Sort empty strings last"), 1);
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    EXPECT_EQ(kOtherFlag | kSortEmptyValuesLastFlag, pStrings->GetOptions(0));
    EXPECT_EQ(0, GetSettingsHelper().GetInt(kSortIgnoreArticlesSetting));
}

} // namespace
