/*
 * Tests text editing and line layout without any window. VXEditText is driven directly through
 * typing, replacing, undo and caret movement, with its result codes checked along the way.
 * CEditLayout gets its widths from a callback, and the one used here gives all characters the same
 * width, so a line width translates straight into a number of characters.
 */
#include "platform/controls/EditText.h"

#include <gtest/gtest.h>

namespace {

// Every character 10 pixels wide.
void EditTextTestMeasure(std::u16string_view sv, std::vector<int>& anEnds)
{
    // The callback reports where each character ends, counted from the start of the text: three
    // characters give 10, 20, 30.
    anEnds.resize(sv.size());
    for (size_t n = 0; n < sv.size(); ++n)
        anEnds[n] = static_cast<int>(n + 1) * 10;
}

// Cuts the text by each line's start and length. Line breaks are left out, but a space at which a
// line wrapped stays at its end.
std::vector<std::u16string> EditTextTestLines(std::u16string_view svText, int nWidth, bool bWrap)
{
    CEditLayout layout;
    layout.Layout(svText, nWidth, bWrap, EditTextTestMeasure);
    std::vector<std::u16string> aLines;
    for (int n = 0; n < layout.LineCount(); ++n)
        aLines.emplace_back(
            svText.substr(static_cast<size_t>(layout.Line(n).nStart), static_cast<size_t>(layout.Line(n).nLength)));
    return aLines;
}

} // namespace

TEST(EditTextTest, TypingIsOneUndoStepAndUndoToggles)
{
    VXEditText text;
    text.SetText(u"x ");
    text.MoveCaret(2, false);
    for (char16_t ch : std::u16string_view(u"abc"))
        ASSERT_EQ(text.TypeChar(ch), EEditResult::Done);
    EXPECT_EQ(text.Text(), u"x abc");

    ASSERT_TRUE(text.Undo());
    EXPECT_EQ(text.Text(), u"x ");
    EXPECT_EQ(text.Caret(), 2);
    ASSERT_TRUE(text.Undo());
    EXPECT_EQ(text.Text(), u"x abc");

    // Moving the caret ends the typing run: the next character is a step of its own.
    text.MoveCaret(0, false);
    // If this joined the earlier run, Undo would take away more than the ">".
    text.TypeChar(u'>');
    text.Undo();
    EXPECT_EQ(text.Text(), u"x abc");
}

TEST(EditTextTest, RulesAndLimitShapeWhatIsInserted)
{
    VXEditText digits;
    digits.SetCharRule(EEditCharRule::DigitsOnly);
    EXPECT_EQ(digits.TypeChar(u'7'), EEditResult::Done);
    EXPECT_EQ(digits.TypeChar(u'a'), EEditResult::Refused);
    EXPECT_EQ(digits.Text(), u"7");

    VXEditText upper;
    upper.SetCase(EEditCase::Upper);
    upper.ReplaceSel(u"mixed Case", EEditUndo::Keep);
    EXPECT_EQ(upper.Text(), u"MIXED CASE");

    VXEditText single;
    // Without SetLines the text is single-line, and an insertion ends at its first line break.
    single.ReplaceSel(u"first\r\nsecond", EEditUndo::Keep);
    EXPECT_EQ(single.Text(), u"first");

    VXEditText limited;
    limited.SetLimit(4);
    EXPECT_EQ(limited.ReplaceSel(u"abcdef", EEditUndo::Keep), EEditResult::Truncated);
    EXPECT_EQ(limited.Text(), u"abcd");
    EXPECT_EQ(limited.TypeChar(u'x'), EEditResult::Full);
    // Replacing two of the four characters leaves 4 - 2 + 1 = 3, within the limit.
    limited.SetSel(0, 2);
    EXPECT_EQ(limited.TypeChar(u'x'), EEditResult::Done) << "a selection makes room";
    EXPECT_EQ(limited.Text(), u"xcd");
}

TEST(EditTextTest, LineBreaksMoveAndDeleteAsOneCharacter)
{
    VXEditText text;
    text.SetLines(EEditLines::Multi);
    text.SetText(u"ab\r\ncd");
    text.SetSel(3, 3); // inside the pair: moved before it
    EXPECT_EQ(text.Caret(), 2);
    // The break occupies positions 2 and 3, so the caret steps from 2 to 4 and back, and deleting
    // backwards from 4 removes both characters.
    EXPECT_EQ(text.NextPos(2), 4);
    EXPECT_EQ(text.PreviousPos(4), 2);
    text.MoveCaret(4, false);
    ASSERT_TRUE(text.DeleteBack());
    EXPECT_EQ(text.Text(), u"abcd");
}

TEST(EditTextTest, WordMovement)
{
    VXEditText text;
    text.SetText(u"one  two three");
    struct SCase {
        int nFrom;
        int nPrevious;
        int nNext;
    };
    // The words start at 0, 5 and 9, and the text ends at 14. Both spaces are skipped in either
    // direction: from 4, back to 0 or on to 5. At the end there is no next word, so 14 stays.
    const SCase kCases[] = {{0, 0, 5}, {2, 0, 5}, {5, 0, 9}, {4, 0, 5}, {14, 9, 14}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nFrom);
        EXPECT_EQ(text.PreviousWordStart(c.nFrom), c.nPrevious);
        EXPECT_EQ(text.NextWordStart(c.nFrom), c.nNext);
    }
    int nStart = 0;
    int nEnd = 0;
    text.WordAround(6, nStart, nEnd);
    EXPECT_EQ(nStart, 5);
    EXPECT_EQ(nEnd, 8);
}

TEST(EditTextTest, LayoutWrapsAfterSpacesAndBreaksLongWords)
{
    using V = std::vector<std::u16string>;
    // Six characters fit, but "aaa bb" would split a word, so the line breaks after the space. A
    // word longer than the line, as below, is cut at the width.
    EXPECT_EQ(EditTextTestLines(u"aaa bbb ccc", 60, true), (V{u"aaa ", u"bbb ", u"ccc"}));
    EXPECT_EQ(EditTextTestLines(u"abcdefghij", 40, true), (V{u"abcd", u"efgh", u"ij"}));
    // A lone "\n" also breaks a line, and a break at the end leaves an empty last line.
    EXPECT_EQ(EditTextTestLines(u"one\r\ntwo\n", 100, true), (V{u"one", u"two", u""}));
    EXPECT_EQ(EditTextTestLines(u"aaa bbb ccc", 70, false), (V{u"aaa bbb ccc"}));

    CEditLayout layout;
    // Four characters fit, so the second line starts at 4, which is also where the first one ends.
    layout.Layout(u"aaa bbb", 40, true, EditTextTestMeasure);
    EXPECT_EQ(layout.LineFromChar(4), 1) << "the end of a wrapped line belongs to the next";
    EXPECT_EQ(layout.LineFromChar(3), 0);
}
