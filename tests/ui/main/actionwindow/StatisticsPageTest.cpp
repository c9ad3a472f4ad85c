// The statistics page: the four styles' tables (counts, distinct values by exact text, a
// file over 2 GiB summed in full, the rating rows), the stored style clamped, and the page in
// an action window filling its list from the window's files; its menu copies every row.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ActionWindowTestSupport.h"
#include "core/TextFormat.h"
#include "TagPagesTestSupport.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/actionwindow/ActionWindowPageStats.h"
#include "ui/main/actionwindow/InfoPagesInstall.h"
#include "ui/main/menus/HVMenu.h"

namespace {

using tag_pages_test::CTagPagesTest;
using CRows = std::vector<std::pair<std::string, std::string>>;

CRows RowsOf(const SStatisticsTable& table)
{
    CRows aRows;
    for (const auto& [strFirst, strSecond] : table.aRows)
        aRows.emplace_back(strFirst.ToUtf8(), strSecond.ToUtf8());
    return aRows;
}

class StatisticsTableTest : public CTagPagesTest {};

TEST_F(StatisticsTableTest, AnEmptyListGivesZerosAndSixRatingRows)
{
    const CMediaInfoArray none = Files({});
    EXPECT_EQ((CRows{{"Files", "0"},
                     {"Artists", "0"},
                     {"Albums", "0"},
                     {"File Size", FormatByteSize(0).ToUtf8()},
                     {"Duration", FormatDuration(0).ToUtf8()}}),
              RowsOf(BuildStatisticsTable(0, none)));
    EXPECT_TRUE(BuildStatisticsTable(1, none).aRows.empty());
    EXPECT_TRUE(BuildStatisticsTable(2, none).aRows.empty());
    EXPECT_EQ((CRows{{"?", "0"}, {"1", "0"}, {"2", "0"}, {"3", "0"}, {"4", "0"}, {"5", "0"}}),
              RowsOf(BuildStatisticsTable(3, none)));
}

TEST_F(StatisticsTableTest, StylesCountExactTextsAndSumLargeFilesInFull)
{
    // 3 GiB and 2 GiB: more than a 32-bit size holds, alone and together.
    const int nA = AddFile({{u"Artist", u"Abba"},
                            {u"Album", u"Gold"},
                            {u"File Size", u"3221225472"},
                            {u"Duration", u"100"},
                            {u"Rating", u"5"}});
    const int nB = AddFile({{u"Artist", u"Abba"},
                            {u"Album", u"gold"},
                            {u"File Size", u"2147483648"},
                            {u"Duration", u"20"},
                            {u"Rating", u"9"}});
    const int nC = AddFile({{u"Artist", u"Queen"}, {u"Album", u"Gold"}, {u"Duration", u"0.5"}});
    const CMediaInfoArray files = Files({nA, nB, nC});

    const CRows aOverview = RowsOf(BuildStatisticsTable(0, files));
    ASSERT_EQ(5u, aOverview.size());
    EXPECT_EQ("3", aOverview[0].second);
    EXPECT_EQ("2", aOverview[1].second);
    EXPECT_EQ("2", aOverview[2].second) << "albums differing in case count twice";
    EXPECT_EQ(FormatByteSize(int64_t{5} << 30).ToUtf8(), aOverview[3].second);
    EXPECT_EQ(FormatDuration(120).ToUtf8(), aOverview[4].second);

    EXPECT_EQ((CRows{{"Abba - Gold", "1"}, {"Abba - gold", "1"}, {"Queen - Gold", "1"}}),
              RowsOf(BuildStatisticsTable(1, files)));
    EXPECT_EQ((CRows{{"Gold", "2"}, {"gold", "1"}}), RowsOf(BuildStatisticsTable(2, files)));
    EXPECT_EQ((CRows{{"?", "2"}, {"1", "0"}, {"2", "0"}, {"3", "0"}, {"4", "0"}, {"5", "1"}}),
              RowsOf(BuildStatisticsTable(3, files)));
}

TEST_F(StatisticsTableTest, ArtistAlbumRowsNameTheAlbumArtistAsEachFileReadsIt)
{
    const int nA = AddFile({{u"Artist", u"Sting"}, {u"Album", u"Duets"}, {u"Album Artist", u"Various"}});
    const int nB = AddFile({{u"Artist", u"Bowie"}, {u"Album", u"Duets"}, {u"Album Artist", u"Various"}});
    const int nC = AddFile({{u"Artist", u"X"}, {u"Album", u"Mix Tape"}});
    const int nD = AddFile({{u"Artist", u"Y"}, {u"Album", u"Mix Tape"}});
    const int nE = AddFile({{u"Artist", u"Abba"}, {u"Album", u""}});
    const CMediaInfoArray files = Files({nA, nB, nC, nD, nE});
    const CRows aRows = RowsOf(BuildStatisticsTable(1, files));
    // The reference: each file's own album artist and album, read record by record.
    std::map<std::string, int> mapExpected;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        ++mapExpected[(pFile->GetAlbumArtist() + u" - " + pFile->GetString(u"Album")).ToUtf8()];
    }
    CRows aExpected;
    for (const auto& [strText, nCount] : mapExpected)
        aExpected.emplace_back(strText, std::to_string(nCount));
    EXPECT_EQ(aExpected, aRows);
    EXPECT_EQ(1u, mapExpected.count("Various - Duets"));
}

TEST(StatisticsStyleTest, StoredStylesOutsideTheFourAreClamped)
{
    for (const auto& [nStored, nStyle] : {std::pair{7, 3}, std::pair{-1, 0}, std::pair{2, 2}})
        EXPECT_EQ(nStyle, ClampStatisticsStyle(nStored)) << nStored;
}

class StatisticsPageTest : public action_test::CActionWindowTest {
protected:
    void TearDown() override
    {
        SetActionWindowPageMaker(kStatsPageName, nullptr);
        action_test::CActionWindowTest::TearDown();
    }
};

TEST_F(StatisticsPageTest, TheStatsPaneOpensInTheStoredStyleAndSwitchesStyleByItsMenu)
{
    InstallActionWindowInfoPages();
    ASSERT_TRUE(g_PreferencesKey.WriteInt(kStatisticsStyleSetting, 7));
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pPane = actions.ShowPage(kStatsPageName, CWString(), false, true, nullptr, true);
    ASSERT_NE(nullptr, pPane);
    auto* pPage = dynamic_cast<CActionWindowPageStats*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    Pump();
    EXPECT_EQ(3, pPage->GetStyle());
    ASSERT_NE(nullptr, pPage->GetList());
    EXPECT_EQ(6u, pPage->GetList()->GetTable().aRows.size());
    CWString strTitle;
    pPage->GetTitle(strTitle);
    EXPECT_EQ(u"Statistics", strTitle);

    pPage->SetStyle(0);
    EXPECT_EQ(3, pPage->GetList()->GetStyle()) << "the list follows on the next update";
    pPage->Update(kActionPageUpdateShown);
    EXPECT_EQ(0, pPage->GetList()->GetStyle());
    EXPECT_EQ(u"Files\t0\r\nArtists\t0\r\nAlbums\t0\r\n", pPage->GetList()->GetRowsText(false).Left(30));
    EXPECT_EQ(7, g_PreferencesKey.ReadInt(kStatisticsStyleSetting, 0)) << "a style change is not stored";

    // The page's menu: with no row selected only "all" is offered, and it copies every row.
    CHVMenu menu(1, 0, VXWndRef());
    ASSERT_EQ(1, pPage->FillMenu(menu));
    VXMenuLevel* pRoot = menu.GetRootPopup();
    VXMenuItem* pAll = nullptr;
    for (int i = 0; i < pRoot->GetCount(); ++i) {
        EXPECT_NE(u"Copy To Clipboard (selection only)", pRoot->GetItem(i)->text);
        if (pRoot->GetItem(i)->text == u"Copy To Clipboard (all)")
            pAll = pRoot->GetItem(i);
    }
    ASSERT_NE(nullptr, pAll);
    VXMenuResult chosen;
    chosen.m_nId = pAll->id;
    chosen.m_pItem = pAll;
    EXPECT_EQ(1, menu.GetSection(0)->Execute(chosen, menu));
    EXPECT_EQ(pPage->GetList()->GetRowsText(false), GetEditTextFromClipboard(pPage->GetHwnd()));
    EXPECT_TRUE(pPage->HasSelectedRows());
}

} // namespace
