// What the tag panel shows and writes: the format and play-count lines over one or several
// files, the field rows ("[Varies]", list fields, file names), the playlists row, the label
// width, the editor's row navigation and the write-back of an edit.

#include <gtest/gtest.h>

#include "library/fields/LibraryField.h"
#include "library/fields/ValueChoices.h"
#include "platform/window/Keyboard.h"
#include "TagPagesTestSupport.h"
#include "ui/main/actionwindow/TagFileValues.h"
#include "ui/main/actionwindow/TagPanelRows.h"

namespace {

using tag_pages_test::CTagPagesTest;

// Builds media records in the test library through the base fixture, wraps chosen ones in a
// CTagFileValues and compares the texts and row descriptions which the panel's free functions
// derive from it. Expected texts that depend on a field's display format are made by running the
// raw value through the same library field, so they follow that format. The write test skips the
// value object: it hands a file array straight to SetFieldValueForFiles and reads the stored
// fields back.
class TagPanelRowsTest : public CTagPagesTest {
protected:
    // FormatValue rewrites strText in place, starting from the stored form. The result of
    // FindField is used unchecked, so pszField must name a field the library has.
    CWString Display(const char16_t* pszField, const char16_t* pszStored)
    {
        CWString strText(pszStored);
        Library().GetFieldArray()->FindField(pszField)->FormatValue(strText, 1);
        return strText;
    }
    // Duration and size are passed as raw stored numbers, so a test can add them up and format the
    // sum itself.
    int Song(const char16_t* pszArtist, const char16_t* pszDuration, const char16_t* pszSize)
    {
        return AddFile({{u"Media Type", u"Audio"},
                        {u"Artist", pszArtist},
                        {u"Duration", pszDuration},
                        {u"File Size", pszSize},
                        {u"File Type", u"mp3"}});
    }
};

TEST_F(TagPanelRowsTest, FormatLineOfOneImageAndOfSeveralSongs)
{
    const int nImage = AddFile({{u"Media Type", u"Image"},
                                {u"File Type", u"jpg"},
                                {u"Width", u"640"},
                                {u"Height", u"480"},
                                {u"File Size", u"2048"}});
    CTagFileValues image(Files({nImage}));
    const CWString strImage = GetTagFormatLine(image);
    // Substrings are enough here, so other parts of the image line can change without breaking the
    // test.
    EXPECT_NE(-1, strImage.Find(u"640x480")) << strImage.ToUtf8();
    EXPECT_NE(-1, strImage.Find(Display(u"File Size", u"2048").View())) << strImage.ToUtf8();

    const int nA = Song(u"A", u"60", u"1000");
    const int nB = Song(u"B", u"120", u"3000");
    // The songs are summed before formatting: 60 + 120 gives 180 and 1000 + 3000 gives 4000.
    CTagFileValues songs(Files({nA, nB}));
    EXPECT_EQ(Display(u"Duration", u"180") + u" - " + Display(u"File Size", u"4000"), GetTagFormatLine(songs));
    // An empty selection gives an empty line and not formatted zeros.
    CTagFileValues none(Files({}));
    EXPECT_EQ(u"", GetTagFormatLine(none));
}

TEST_F(TagPanelRowsTest, PlayLineTellsNeverPlayedOrThePlays)
{
    const int nNever = Song(u"A", u"60", u"1000");
    CTagFileValues never(Files({nNever}));
    EXPECT_TRUE(GetTagPlayLine(never).StartsWith(u"never played", ECase::Sensitive)) << GetTagPlayLine(never).ToUtf8();
    const int nPlayed = AddFile({{u"Media Type", u"Audio"}, {u"Number Plays", u"3"}, {u"Last Played", u"1700000000"}});
    // The selection also holds the song without plays, and the line still starts with 3 plays: one
    // played file is enough to drop the "never played" text.
    CTagFileValues played(Files({nPlayed, nNever}));
    const CWString strPlayed = GetTagPlayLine(played);
    EXPECT_TRUE(strPlayed.StartsWith(Display(u"Number Plays", u"3").View(), ECase::Sensitive)) << strPlayed.ToUtf8();
    EXPECT_NE(-1, strPlayed.Find(u"(")) << strPlayed.ToUtf8();
}

TEST_F(TagPanelRowsTest, RowsShowTheCommonValueOrVariesAndListFieldsOnePerLine)
{
    const int nA = AddFile(
        {{u"Media Type", u"Image"}, {u"Artist", u"Abba"}, {u"Keywords", u"a;b;c"}, {u"Album", u"X"}});
    const int nB = AddFile(
        {{u"Media Type", u"Image"}, {u"Artist", u"Abba"}, {u"Keywords", u"a;b;c"}, {u"Album", u"Y"}});
    CTagFileValues values(Files({nA, nB}));
    // One row object serves all the calls, so BuildTagRow has to replace what the row before left
    // in the members checked here.
    STagRowSpec row;
    ASSERT_TRUE(BuildTagRow(values, u"Artist", row));
    EXPECT_EQ(u"Abba", row.strValue);
    EXPECT_EQ(u"Artist: Abba\r\n(click to edit)", row.strTooltip);
    ASSERT_TRUE(BuildTagRow(values, u"Album", row));
    // The files hold "X" and "Y", so neither value may be shown for both.
    EXPECT_EQ(GetVariesText(), row.strValue);
    ASSERT_TRUE(BuildTagRow(values, u"Keywords", row));
    // The stored "a;b;c" is shown with line breaks in place of the semicolons, which is why the
    // row must also be multi-line.
    EXPECT_EQ(u"a\r\nb\r\nc", row.strValue);
    EXPECT_TRUE(row.bMultiLine);
    EXPECT_FALSE(BuildTagRow(values, u"No Such Field", row));
    // One new name cannot go to two files.
    ASSERT_TRUE(BuildTagRow(values, u"Filename", row));
    EXPECT_FALSE(row.bEditable);
    EXPECT_EQ(u"<can't be renamed>", row.strValue);
    // The tooltip offers a click only where the row can be edited.
    EXPECT_EQ(-1, row.strTooltip.Find(u"click to edit"));
}

TEST_F(TagPanelRowsTest, PlaylistsRowListsTheSingleFilesPlainPlaylistsSorted)
{
    const int nA = Song(u"A", u"60", u"1000");
    const int nB = Song(u"B", u"60", u"1000");
    CTagFileValues one(Files({nA}));
    STagRowSpec row;
    ASSERT_TRUE(BuildTagRow(one, u"Special Field: Playlists", row));
    EXPECT_EQ(u"none", row.strValue);
    // Added as Zed, then Alpha, so the expected order can only come from sorting.
    for (const char16_t* pszPath : {u"Zed", u"Alpha"})
        Playlists().AddFileToPlaylist(File(nA), AddPlaylist(pszPath), 0x0FFFFFFF, false, false);
    // Values are read through a new object after the playlists changed, so the test does not
    // depend on what an older one may have kept.
    CTagFileValues again(Files({nA}));
    ASSERT_TRUE(BuildTagRow(again, u"Special Field: Playlists", row));
    EXPECT_EQ(u"Alpha\r\nZed", row.strValue);
    CTagFileValues two(Files({nA, nB}));
    ASSERT_TRUE(BuildTagRow(two, u"Special Field: Playlists", row));
    EXPECT_EQ(u"[Only available for single selections]", row.strValue);
    // The row stays editable for two files although its value is only a notice.
    EXPECT_TRUE(row.bEditable);
}

TEST_F(TagPanelRowsTest, FormatDetailsByMediaType)
{
    const int nSong = AddFile({{u"Media Type", u"Audio"}, {u"Bitrate", u"320"}});
    CTagFileValues song(Files({nSong}));
    // CompareEnd gives 0 when the text ends with the given one.
    EXPECT_EQ(0, GetTagFormatDetails(song).CompareEnd(u"\r\naudio not analyzed", ECase::Sensitive))
        << GetTagFormatDetails(song).ToUtf8();
    CTagFileValues none(Files({}));
    EXPECT_EQ(u"no selection", GetTagFormatDetails(none));
    const int nImage = AddFile({{u"Media Type", u"Image"}, {u"Camera", u"Cam"}});
    // Audio mixed with an image has no common details and gives an empty text, which differs from
    // the notice for an empty selection.
    CTagFileValues mixed(Files({nSong, nImage}));
    EXPECT_EQ(u"", GetTagFormatDetails(mixed));
}

TEST_F(TagPanelRowsTest, LabelWidthAndRowSteps)
{
    // The width is held between 30 and 75: 12 rises to 30, 50 stays and 140 falls to 75.
    EXPECT_EQ(30, ClampTagLabelWidth(12));
    EXPECT_EQ(50, ClampTagLabelWidth(50));
    EXPECT_EQ(75, ClampTagLabelWidth(140));
    struct SStep {
        int nIndex, nCount, nKey;
        bool bShift;
        int nExpected;
    };
    // Tab wraps round: from row 4 of 5 to 0, and with Shift from 0 to 4. Left and Right move by
    // one, and Shift does not turn Right round (2 to 3). Index 5 lies past the last row and Left
    // brings it to 4. Without rows Tab gives 0, and Return is no step key and gives -1.
    for (const SStep& step :
         {SStep{4, 5, VK_TAB, false, 0}, SStep{0, 5, VK_TAB, true, 4}, SStep{2, 5, VK_LEFT, false, 1},
          SStep{2, 5, VK_RIGHT, true, 3}, SStep{5, 5, VK_LEFT, false, 4}, SStep{0, 0, VK_TAB, false, 0},
          SStep{1, 5, VK_RETURN, false, -1}})
        EXPECT_EQ(step.nExpected, StepTagRow(step.nIndex, step.nCount, step.nKey, step.bShift))
            << step.nIndex << " " << step.nKey;
}

TEST_F(TagPanelRowsTest, WritingAnEditSetsEveryFileInOneGroupAndVariesWritesNothing)
{
    const int nA = Song(u"A", u"60", u"1000");
    const int nB = Song(u"B", u"60", u"1000");
    const CMediaInfoArray files = Files({nA, nB});
    const int nHistory = Library().GetFileMap()->GetHistoryCount();
    // The "varies" text only stands for differing values; storing it would overwrite each file's
    // own artist.
    EXPECT_FALSE(SetFieldValueForFiles(files, u"Artist", GetVariesText()));
    EXPECT_EQ(u"A", Value(nA, u"Artist"));
    EXPECT_TRUE(SetFieldValueForFiles(files, u"Artist", u"Queen"));
    EXPECT_EQ(u"Queen", Value(nA, u"Artist"));
    EXPECT_EQ(u"Queen", Value(nB, u"Artist"));
    // Two files changed but the history grew by one, and the refused write before added nothing.
    EXPECT_EQ(nHistory + 1, Library().GetFileMap()->GetHistoryCount());
    // The field's own name reads as empty; an unknown field and a read-only field take nothing.
    EXPECT_TRUE(SetFieldValueForFiles(files, u"Artist", u"Artist"));
    EXPECT_EQ(u"", Value(nB, u"Artist"));
    EXPECT_FALSE(SetFieldValueForFiles(files, u"No Such Field", u"x"));
    EXPECT_FALSE(SetFieldValueForFiles(files, u"Duration", u"99"));
    EXPECT_EQ(u"60", Value(nA, u"Duration"));
}

} // namespace
