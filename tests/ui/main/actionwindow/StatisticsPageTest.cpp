// The statistics page: the four styles' tables (counts, distinct values by exact text, a
// file over 2 GiB summed in full, the rating rows), equal values in separate store cells
// counted once and a scattered library against its files read one by one, the stored style
// clamped, and the page in an action window filling its list from the window's files; its
// menu copies every row.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ActionWindowTestSupport.h"
#include "core/TextFormat.h"
#include "library/fields/LibraryField.h"
#include "library/storage/DataHolder.h"
#include "TagPagesTestSupport.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/actionwindow/ActionWindowPageStats.h"
#include "ui/main/actionwindow/InfoPagesInstall.h"
#include "ui/main/menus/HVMenu.h"

namespace {

using tag_pages_test::CTagPagesTest;
using CRows = std::vector<std::pair<std::string, std::string>>;

// Builds small libraries and compares the statistics tables with expected rows, either written out
// or counted by a plain reference that reads one file at a time. Style 0 is the overview, 1 the
// artist and album pairs, 2 the albums and 3 the ratings. Files go in through AddFile, which
// returns a key; the keys are gathered in an array, and the table builder works on that array.
// Rows are turned into UTF-8 pairs, so a whole table is compared in one go. The last test opens
// the page itself, whose list takes over a style only on an update.
CRows RowsOf(const SStatisticsTable& table)
{
    CRows aRows;
    for (const auto& [strFirst, strSecond] : table.aRows)
        aRows.emplace_back(strFirst.ToUtf8(), strSecond.ToUtf8());
    return aRows;
}

// Checks the four tables of the files against the files read one by one; the number of
// artist / album rows.
size_t ExpectRowsOfFilesReadOneByOne(const CMediaInfoArray& files)
{
    const std::vector<SStatisticsTable> aTables = {BuildStatisticsTable(0, files), BuildStatisticsTable(1, files),
                                                   BuildStatisticsTable(2, files), BuildStatisticsTable(3, files)};

    // The reference, read record by record; UTF-16 keys sort as the table does.
    std::map<std::u16string, int> mapArtists, mapAlbums, mapArtistAlbums;
    std::map<std::string, int> mapRatings;
    int64_t nBytes = 0;
    int64_t nSeconds = 0;
    for (int i = 0; i < files.GetCount(); ++i) {
        // Read by position in the array and not by key, so a file listed twice adds to every count
        // and sum twice.
        CMediaFile* pFile = files.GetFileAt(i);
        const CWString strAlbum = pFile->GetString(u"Album");
        ++mapArtists[std::u16string(pFile->GetString(u"Artist").View())];
        ++mapAlbums[std::u16string(strAlbum.View())];
        // The pair uses the album artist as the file itself reads it, while the artist count above
        // uses the plain Artist field.
        ++mapArtistAlbums[std::u16string((pFile->GetAlbumArtist() + u" - " + strAlbum).View())];
        const int64_t nRating = pFile->GetInt64(u"Rating");
        // Anything outside 1 to 5 lands in the "?" row, for example 0, 6 or 9.
        ++mapRatings[nRating >= 1 && nRating <= 5 ? std::to_string(nRating) : "?"];
        nBytes += pFile->GetInt64(u"File Size");
        // Each duration is read as a whole number before it is added, so fractions do not add up
        // from file to file.
        nSeconds += pFile->GetInt64(u"Duration");
    }
    const auto rowsOf = [](const std::map<std::u16string, int>& mapCounts) {
        CRows aRows;
        // Walking the map gives the rows in order of their UTF-16 units, with no language rules:
        // "Gold" comes before "gold".
        for (const auto& [strText, nCount] : mapCounts)
            aRows.emplace_back(CWString(strText).ToUtf8(), std::to_string(nCount));
        return aRows;
    };
    // Artists and albums are the number of distinct keys, and an empty text is a key like the
    // others.
    EXPECT_EQ((CRows{{"Files", std::to_string(files.GetCount())},
                     {"Artists", std::to_string(mapArtists.size())},
                     {"Albums", std::to_string(mapAlbums.size())},
                     {"File Size", FormatByteSize(nBytes).ToUtf8()},
                     {"Duration", FormatDuration(nSeconds).ToUtf8()}}),
              RowsOf(aTables[0]));
    EXPECT_EQ(rowsOf(mapArtistAlbums), RowsOf(aTables[1]));
    EXPECT_EQ(rowsOf(mapAlbums), RowsOf(aTables[2]));
    // Indexing the map adds a missing rating with count 0, so all six rows are there even when no
    // file has that rating.
    EXPECT_EQ((CRows{{"?", std::to_string(mapRatings["?"])},
                     {"1", std::to_string(mapRatings["1"])},
                     {"2", std::to_string(mapRatings["2"])},
                     {"3", std::to_string(mapRatings["3"])},
                     {"4", std::to_string(mapRatings["4"])},
                     {"5", std::to_string(mapRatings["5"])}}),
              RowsOf(aTables[3]));
    // Lets the caller check that its files were varied enough for the comparison to mean
    // something.
    return aTables[1].aRows.size();
}

// Adds nothing of its own; it gives these tests a suite name over the base's library helpers.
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
    // Styles 1 and 2 have one row for each distinct text, so no files means no rows. Styles 0 and
    // 3 have fixed rows and show zeros.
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
    // 2147483648 is one more than a signed 32-bit number holds. Rating 9 is out of range and has
    // to count as "?".
    const int nB = AddFile({{u"Artist", u"Abba"},
                            {u"Album", u"gold"},
                            {u"File Size", u"2147483648"},
                            {u"Duration", u"20"},
                            {u"Rating", u"9"}});
    // Has no size and no rating: it adds 0 bytes and one more "?". Its half second adds nothing to
    // the total.
    const int nC = AddFile({{u"Artist", u"Queen"}, {u"Album", u"Gold"}, {u"Duration", u"0.5"}});
    const CMediaInfoArray files = Files({nA, nB, nC});

    const CRows aOverview = RowsOf(BuildStatisticsTable(0, files));
    ASSERT_EQ(5u, aOverview.size());
    EXPECT_EQ("3", aOverview[0].second);
    EXPECT_EQ("2", aOverview[1].second);
    EXPECT_EQ("2", aOverview[2].second) << "albums differing in case count twice";
    // 3221225472 + 2147483648 = 5368709120, which is 5 times 2 to the power of 30.
    EXPECT_EQ(FormatByteSize(int64_t{5} << 30).ToUtf8(), aOverview[3].second);
    EXPECT_EQ(FormatDuration(120).ToUtf8(), aOverview[4].second);

    EXPECT_EQ((CRows{{"Abba - Gold", "1"}, {"Abba - gold", "1"}, {"Queen - Gold", "1"}}),
              RowsOf(BuildStatisticsTable(1, files)));
    EXPECT_EQ((CRows{{"Gold", "2"}, {"gold", "1"}}), RowsOf(BuildStatisticsTable(2, files)));
    // The two under "?" are the file rated 9 and the one without a rating.
    EXPECT_EQ((CRows{{"?", "2"}, {"1", "0"}, {"2", "0"}, {"3", "0"}, {"4", "0"}, {"5", "1"}}),
              RowsOf(BuildStatisticsTable(3, files)));
}

TEST_F(StatisticsTableTest, ArtistAlbumRowsNameTheAlbumArtistAsEachFileReadsIt)
{
    // The first two files differ in artist but share the album artist, so they have to meet in one
    // row. The next two share an album without naming an album artist, and the last has an empty
    // album.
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
        // Asking each file for its album artist keeps the test free of assumptions about what a
        // file without that field answers.
        ++mapExpected[(pFile->GetAlbumArtist() + u" - " + pFile->GetString(u"Album")).ToUtf8()];
    }
    CRows aExpected;
    // This map sorts by UTF-8 bytes. For the plain ASCII names used here that is the same order as
    // the table's UTF-16 one.
    for (const auto& [strText, nCount] : mapExpected)
        aExpected.emplace_back(strText, std::to_string(nCount));
    EXPECT_EQ(aExpected, aRows);
    // Guards the fixture itself: the shared album artist must really have produced the joined key,
    // or the equal tables above would say little.
    EXPECT_EQ(1u, mapExpected.count("Various - Duets"));
}

TEST_F(StatisticsTableTest, EqualValuesInSeparateCellsCountOnceAndOnlyExactlyEqualTextsJoin)
{
    const std::u16string strLong(600, u'x'); // a packed cell
    // Points into the string above, which has to stay alive and unchanged until the files are
    // added.
    const char16_t* pszLong = strLong.c_str();
    // A value between two equal ones gives each of them a cell of its own.
    const int anKeys[] = {
        AddFile({{u"Artist", u"Abba"}, {u"Album", u"Gold"}}),
        AddFile({{u"Artist", u"Queen"}, {u"Album", u"gold"}}),
        AddFile({{u"Artist", u"Abba"}, {u"Album", u"Gold"}}),
        AddFile({{u"Artist", u"Abba"}, {u"Album", u"1984"}}),
        AddFile({{u"Artist", u"Abba"}, {u"Album", u"Caf\u00e9"}}),
        AddFile({{u"Artist", u"Queen"}, {u"Album", u"1984"}}),
        AddFile({{u"Artist", u"Queen"}, {u"Album", pszLong}}),
        AddFile({{u"Artist", u"Abba"}, {u"Album", u"Cafe\u0301"}}),
        AddFile({{u"Artist", u"Abba"}, {u"Album", pszLong}}),
        AddFile({{u"Artist", u"Abba"}, {u"Album", u""}}),
        AddFile({{u"Artist", u"Abba"}}),
    };
    CDataHolder* pAlbums = Library().GetFieldArray()->FindField(u"Album")->GetDataHolder();
    // The numbers are positions in the key array: 0 and 2 hold "Gold", 3 and 5 "1984", 6 and 8 the
    // long text. Different blobs prove that equal texts really lie in separate cells; if they
    // shared one, counting cells instead of texts would pass too.
    for (const auto& [nFirst, nSecond] : {std::pair{0, 2}, std::pair{3, 5}, std::pair{6, 8}})
        ASSERT_NE(pAlbums->GetBlob(File(anKeys[nFirst])), pAlbums->GetBlob(File(anKeys[nSecond])));
    CMediaInfoArray files(&Library());
    for (const int nKey : anKeys)
        files.Append(nKey);

    const CRows aOverview = RowsOf(BuildStatisticsTable(0, files));
    ASSERT_EQ(5u, aOverview.size());
    EXPECT_EQ("11", aOverview[0].second);
    EXPECT_EQ("2", aOverview[1].second) << "artists";
    // The seven are "Gold", "gold", "1984", the two spellings of the accented word, the long text
    // and the empty one.
    EXPECT_EQ("7", aOverview[2].second) << "albums: case and accent forms apart, no value is one";
    const std::string strLongUtf8(600, 'x');
    // The empty row counts 2 because a file with an empty album and one with no album at all read
    // alike. The spelling with a separate accent sorts first, since its plain "e" (0x65) is less
    // than the single accented letter (0xE9).
    EXPECT_EQ((CRows{{"", "2"},
                     {"1984", "2"},
                     {"Cafe\u0301", "1"},
                     {"Caf\u00e9", "1"},
                     {"Gold", "2"},
                     {"gold", "1"},
                     {strLongUtf8, "2"}}),
              RowsOf(BuildStatisticsTable(2, files)));
}

TEST_F(StatisticsTableTest, ColumnsReadOnWorkerThreadsGiveTheRowsOfAScatteredLibraryReadFileByFile)
{
    // Values drawn at random, so equal ones sit in many cells, some differing only in case or
    // accent; a file without some values, some with an album artist; an aggregate record,
    // which the stores do not hold; files listed twice.
    const char16_t* const apszArtists[] = {u"Abba", u"abba", u"Queen", u"Sigur R\u00f3s", u"Sigur Ros", u"42", u""};
    const char16_t* const apszAlbums[] = {u"Gold", u"gold",    u"Arrival",         u"( )",
                                          u"1999", u"Agaetis", u"\u00c1g\u00e6tis"};
    // Three of the five entries are empty, so about three files in five name no album artist.
    const char16_t* const apszAlbumArtists[] = {u"", u"", u"", u"Various", u"abba"};
    // The fixed seed makes the generator give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(69);
    std::vector<int> anKeys;
    for (int i = 0; i < 3000; ++i) {
        const CWString strSize = CWString::FormatNew(u"%d", int(random() % 5000000));
        // Draws 0 to 7, so besides the five valid ratings the values 0, 6 and 7 occur and must
        // fall under "?".
        const CWString strRating = CWString::FormatNew(u"%d", int(random() % 8));
        // The draws stand in a braced list, which C++ evaluates from left to right, so their
        // order, and with it the files, does not depend on the compiler.
        anKeys.push_back(AddFile({{u"Artist", apszArtists[random() % std::size(apszArtists)]},
                                  {u"Album", apszAlbums[random() % std::size(apszAlbums)]},
                                  {u"Album Artist", apszAlbumArtists[random() % std::size(apszAlbumArtists)]},
                                  {u"File Size", strSize.GetString()},
                                  {u"Duration", random() % 4 ? u"183" : u"7.9"},
                                  {u"Rating", strRating.GetString()}}));
    }
    {
        // Held while the record is created in the shared file map and released at the end of the
        // block, before the tables are built.
        CScopedLock lock(Library().GetLock());
        CMediaFile* pAggregate = Library().GetFileMap()->CreateFile(kSourceAggregate, kSavedInLibrary);
        ASSERT_NE(nullptr, pAggregate);
        anKeys.push_back(pAggregate->GetKey());
    }
    // Breaks up the order of creation, so neighbours in the array are not neighbours in the
    // stores, and the aggregate record no longer has to come last.
    std::shuffle(anKeys.begin(), anKeys.end(), random);
    CMediaInfoArray files(&Library());
    for (const int nKey : anKeys)
        files.Append(nKey);
    // Files listed twice count twice.
    for (size_t i = 0; i < 100; ++i)
        files.Append(anKeys[i * 7]);
    // The array now has 3000 + 1 + 100 = 3101 entries, all of which the reference reads one by
    // one.
    EXPECT_GT(ExpectRowsOfFilesReadOneByOne(files), 30u) << "the fixture gives many artist / album pairs";
    // A small part of the library, one of its files listed twice.
    CMediaInfoArray some(&Library());
    for (size_t i = 0; i < 40; ++i)
        some.Append(anKeys[i * 13]);
    // The loop above took this key at i = 0, so it now stands in the array twice.
    some.Append(anKeys[0]);
    ExpectRowsOfFilesReadOneByOne(some);
}

TEST(StatisticsStyleTest, StoredStylesOutsideTheFourAreClamped)
{
    // Each pair is the stored number and the style it must become: 7 drops to the last style 3, -1
    // rises to 0, and 2 stays.
    for (const auto& [nStored, nStyle] : {std::pair{7, 3}, std::pair{-1, 0}, std::pair{2, 2}})
        EXPECT_EQ(nStyle, ClampStatisticsStyle(nStored)) << nStored;
}

class StatisticsPageTest : public action_test::CActionWindowTest {
protected:
    void TearDown() override
    {
        // The maker was registered through a free function, so it is withdrawn here before the
        // action window is taken down.
        SetActionWindowPageMaker(kStatsPageName, nullptr);
        action_test::CActionWindowTest::TearDown();
    }
};

TEST_F(StatisticsPageTest, TheStatsPaneOpensInTheStoredStyleAndSwitchesStyleByItsMenu)
{
    InstallActionWindowInfoPages();
    // Written before the page is opened, as the page takes its first style from the setting; 7 is
    // clamped to 3.
    ASSERT_TRUE(g_PreferencesKey.WriteInt(kStatisticsStyleSetting, 7));
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pPane = actions.ShowPage(kStatsPageName, CWString(), false, true, nullptr, true);
    ASSERT_NE(nullptr, pPane);
    auto* pPage = dynamic_cast<CActionWindowPageStats*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    Pump();
    EXPECT_EQ(3, pPage->GetStyle());
    ASSERT_NE(nullptr, pPage->GetList());
    // The window lists no files, but the rating style has its six rows anyway, so this shows that
    // the list was really filled.
    EXPECT_EQ(6u, pPage->GetList()->GetTable().aRows.size());
    CWString strTitle;
    pPage->GetTitle(strTitle);
    EXPECT_EQ(u"Statistics", strTitle);

    // Changes only the page's own style. The list keeps its old table until Update runs, which the
    // next checks rely on.
    pPage->SetStyle(0);
    EXPECT_EQ(3, pPage->GetList()->GetStyle()) << "the list follows on the next update";
    pPage->Update(kActionPageUpdateShown);
    EXPECT_EQ(0, pPage->GetList()->GetStyle());
    // The three rows are 9 + 11 + 10 = 30 characters long, line ends included, so the size and
    // duration rows are left out of the comparison.
    EXPECT_EQ(u"Files\t0\r\nArtists\t0\r\nAlbums\t0\r\n", pPage->GetList()->GetRowsText(false).Left(30));
    // The setting still holds the raw 7: neither the clamped value nor the newly chosen style was
    // written back.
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
    // Stands in for a user's pick: the result is filled by hand with the item's id and the item,
    // then passed to the section without showing the menu.
    VXMenuResult chosen;
    chosen.m_nId = pAll->id;
    chosen.m_pItem = pAll;
    EXPECT_EQ(1, menu.GetSection(0)->Execute(chosen, menu));
    // The argument false asks for all rows, so the clipboard must hold the same text as the full
    // table.
    EXPECT_EQ(pPage->GetList()->GetRowsText(false), GetEditTextFromClipboard(pPage->GetHwnd()));
    // Copying all leaves rows selected, though none was selected when the menu was filled.
    EXPECT_TRUE(pPage->HasSelectedRows());
}

} // namespace
