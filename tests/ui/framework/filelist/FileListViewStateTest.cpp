/*
 * Pins down the texts in which a view's properties keep a list's scroll position and selection,
 * and the rules for using them again. The scroll and selection tests save through one function,
 * look at the stored text and read it back, including damaged input. The remaining tests call
 * plain functions that need neither a window nor a library.
 */
#include "ui/framework/filelist/FileListViewState.h"

#include <gtest/gtest.h>

#include "library/filelists/MediaInfoArray.h"

namespace {

TEST(FileListViewStateTest, ScrollRoundTripsInBothForms)
{
    CPropertyObject view;
    SaveViewScroll(view, {.m_nX = 30, .m_nY = 1234}, false);
    EXPECT_EQ(u"30", view.GetString(kViewScrollX));
    EXPECT_EQ(u"1234", view.GetString(kViewScrollY));
    EXPECT_EQ(1234, ReadViewScroll(view, false).m_nY);

    // The row form keeps the top row and the offset within it instead of a pixel position: row 14
    // and offset 5 become "(2:14)(1:5)".
    SaveViewScroll(view, {.m_nX = 0, .m_nTopRow = 14, .m_nRowOffset = 5}, true);
    EXPECT_EQ(u"(2:14)(1:5)", view.GetString(kViewScrollY));
    const SFileListScroll scroll = ReadViewScroll(view, true);
    EXPECT_EQ(14, scroll.m_nTopRow);
    EXPECT_EQ(5, scroll.m_nRowOffset);

    view.SetString(kViewScrollY, u"junk");
    EXPECT_EQ(0, ReadViewScroll(view, false).m_nY);
    EXPECT_EQ(0, ReadViewScroll(view, true).m_nTopRow);
}

TEST(FileListViewStateTest, ACategorisedListKeepsRowsAndAPlainListKeepsFiles)
{
    CPropertyObject view;
    SaveViewSelection(view, {17, 40}, {2, 5}, false);
    EXPECT_EQ((std::vector<int>{17, 40}), ReadViewSelectionKeys(view));
    EXPECT_FALSE(view.HasProperty(kViewSelectionIndexes));

    // Each form removes the other when it is saved, so keys 17 and 40 cannot be read back beside
    // rows 2 and 5.
    SaveViewSelection(view, {17, 40}, {2, 5}, true);
    EXPECT_EQ(u"2;5", view.GetString(kViewSelectionIndexes));
    EXPECT_TRUE(ReadViewSelectionKeys(view).empty()) << "the old file form is gone";

    CMediaInfoArray files(nullptr);
    files.Append(8);
    files.Append(3);
    view.SetString(kViewSelection, files.SaveListToText());
    EXPECT_EQ((std::vector<int>{8, 3}), ReadViewSelectionKeys(view)) << "the text form of a file list";
    const CWString strCut = files.SaveListToText().Left(files.SaveListToText().GetLength() - 3);
    view.SetString(kViewSelection, strCut);
    EXPECT_TRUE(ReadViewSelectionKeys(view).empty()) << "a damaged text gives no files";
    // Parts that are no number, here "x" and the empty one, are skipped, while -1 is kept as a
    // value.
    EXPECT_EQ((std::vector<int>{3, -1, 7}), ParseSelectionIndexes(u"3;x;-1;;7"));
}

TEST(FileListViewStateTest, RestoreRules)
{
    // When the first flag is set, the second and third must both hold; when it is clear, the
    // fourth decides in the cases tried here.
    EXPECT_TRUE(ShouldRestoreViewState(true, true, true, false)) << "back navigation";
    EXPECT_FALSE(ShouldRestoreViewState(true, true, false, true)) << "a fresh open starts at the top";
    EXPECT_FALSE(ShouldRestoreViewState(true, false, true, true));
    EXPECT_TRUE(ShouldRestoreViewState(false, false, false, true)) << "a refill keeping the scroll";
    EXPECT_FALSE(ShouldRestoreViewState(false, true, true, false));
}

TEST(FileListViewStateTest, QuickSearchTextAndRowWalk)
{
    EXPECT_EQ(u"bea ~d=a", PrepareQuickSearchText(u"bea"));
    EXPECT_EQ(u"bea ~d=s", PrepareQuickSearchText(u"bea ~d=s"));

    const auto fnEven = [](int nRow) { return nRow % 2 == 0; };
    // The walk starts after the given row and wraps round, so -1 begins at row 0 and the given row
    // itself is tried last. No match at all gives -1.
    EXPECT_EQ(0, FindNextMatchingRow(-1, 5, fnEven));
    EXPECT_EQ(4, FindNextMatchingRow(2, 5, fnEven));
    EXPECT_EQ(0, FindNextMatchingRow(4, 5, fnEven)) << "the last row selected continues at row 0";
    EXPECT_EQ(2, FindNextMatchingRow(2, 3, [](int nRow) { return nRow == 2; })) << "the selected row comes last";
    EXPECT_EQ(-1, FindNextMatchingRow(0, 5, [](int) { return false; }));
}

} // namespace
