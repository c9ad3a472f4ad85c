/*
 * Tests the model behind an edit box without a window or real fonts: typing, completion, undo,
 * word movement, wrapping, hit testing and scrolling. A probe subclass plugs in a measurer with
 * fixed sizes, supplies the completion list and feeds keys straight to the handlers. The text is a
 * row of separate items, some of them locked, and a position is an item index with an offset in
 * that item. A typical test sets the items, lays them out or begins an edit, acts, and then
 * compares texts, selection or geometry with exact numbers.
 */
#include "ui/framework/controls/EditModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/Keyboard.h"
#include "support/HalvoraTest.h"
#include "ui/framework/BasicWnd.h"

namespace {

constexpr int kEditModelCharWidth = 10;
constexpr int kEditModelLineHeight = 16;

// Every character is 10 pixels wide and a line 16 high: layouts are exact without fonts.
class CEditModelFakeMeasurer : public IVXEditMeasurer {
public:
    SIZE MeasureEditText(std::u16string_view strText, EFont) override
    {
        return SIZE{static_cast<LONG>(strText.size()) * kEditModelCharWidth, kEditModelLineHeight};
    }
};

class CEditModelProbe : public VXEditModel {
public:
    CEditModelProbe()
    {
        // The measurer is a member of this class, so it exists only from the constructor body on
        // and is gone again before the base class destructor runs.
        SetMeasurer(&m_measurer);
        // A gap as wide as one character keeps positions across items at multiples of 10.
        gapWidth = kEditModelCharWidth;
    }
    int GetAutoCompleteList(std::vector<CWString>& aList) override
    {
        // Hands out the whole list whatever has been typed; finding the match is left to the
        // model.
        aList = m_aList;
        return m_aList.empty() ? 0 : 1;
    }
    int NotifyChanged() override
    {
        ++m_nNotified;
        return 1;
    }

    // Replaces the items without reports.
    void SetItems(const std::vector<std::u16string>& aTexts, int nLocked = -1)
    {
        RemoveAllItems();
        for (size_t i = 0; i < aTexts.size(); ++i) {
            const int nIndex = AppendItem(CWString(std::u16string_view(aTexts[i])), 1, kVXEditNotifyNone);
            // The default of -1 equals no index, so no item is locked unless the caller names one.
            GetItem(nIndex)->locked = static_cast<int>(i) == nLocked ? 1 : 0;
        }
    }
    // Inserts one character at a time, so that completion and undo see each letter as a step of
    // its own.
    void Type(std::u16string_view sv)
    {
        for (const char16_t ch : sv)
            InsertText(CWString(ch));
    }
    // Modifiers are passed as arguments, so no key state has to be injected.
    void Key(UINT nKey, bool bCtrl = false, bool bShift = false) { OnKeyDown(nKey, bCtrl, bShift); }
    // Moves caret and anchor together, which leaves an empty selection. Tests that want a
    // selection pass kVXEditMoveCaret instead, which keeps the anchor where it is.
    void Place(int nItem, int nOffset) { SetSelectionPos(VXEditPos(nItem, nOffset), kVXEditMoveBoth); }
    // Keeps the items apart in the result, where GetText joins them and would hide where one ends.
    std::vector<std::u16string> Items() const
    {
        std::vector<std::u16string> a;
        for (int i = 0; i < GetItemCount(); ++i)
            a.emplace_back(GetItem(i)->text.View());
        return a;
    }

    std::vector<CWString> m_aList;
    int m_nNotified = 0;

private:
    CEditModelFakeMeasurer m_measurer;
};

class EditModelTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_model.Layout(VXRect(0, 0, 400, 20));
    }
    CEditModelProbe m_model;
};

// One row of the table: the start items, the action, and the items, caret and anchor expected
// afterwards. Caret and anchor differ where a selection should remain: caret 2 with anchor 4 in
// "rock" selects "ck".
struct SEditModelCase {
    const char* szWhy;
    std::vector<std::u16string> aStart;
    std::function<void(CEditModelProbe&)> fnAct;
    std::vector<std::u16string> aExpected;
    VXEditPos caret;
    VXEditPos anchor;
};

TEST_F(EditModelTest, EditingCasesTable)
{
    // Gives a function that installs a completion list in a model. The closure owns its vector of
    // strings, so it does not depend on the initializer list staying alive.
    const auto list = [](std::initializer_list<const char16_t*> a) {
        return [v = std::vector<CWString>(a.begin(), a.end())](CEditModelProbe& m) { m.m_aList = v; };
    };
    const SEditModelCase kCases[] = {
        {"typing 'ro' completes 'rock' with 'ck' selected",
         {u""},
         [&](CEditModelProbe& m) {
             list({u"Rock", u"Pop"})(m);
             m.BeginEdit(VXEditPos(0, 0), 0);
             // Matching ignores case and the typed letters keep theirs, so "ro" with "Rock" gives
             // "rock". The caret stays behind the typed part and the anchor goes to the end, which
             // lets the next letter overwrite the suggestion.
             m.Type(u"ro");
         },
         {u"rock"},
         VXEditPos(0, 2),
         VXEditPos(0, 4)},
        {"the next letter replaces the completion; 'rop' matches nothing",
         {u""},
         [&](CEditModelProbe& m) {
             list({u"Rock", u"Pop"})(m);
             m.BeginEdit(VXEditPos(0, 0), 0);
             // After "ro" the item holds "rock" with "ck" selected; the "p" replaces that
             // selection, and no entry starts with "rop".
             m.Type(u"rop");
         },
         {u"rop"},
         VXEditPos(0, 3),
         VXEditPos(0, 3)},
        {"an ambiguous prefix completes nothing",
         {u""},
         [&](CEditModelProbe& m) {
             // Both entries start with "R", and it does not help that one is the beginning of the
             // other: without a single candidate the text stays as typed.
             list({u"Rock", u"Rock Pop"})(m);
             m.BeginEdit(VXEditPos(0, 0), 0);
             m.Type(u"R");
         },
         {u"R"},
         VXEditPos(0, 1),
         VXEditPos(0, 1)},
        {"typing in the middle never completes",
         {u"o"},
         [&](CEditModelProbe& m) {
             list({u"rock"})(m);
             // The caret stands before the "o", so typing "r" gives "ro" with the caret at 1. That
             // would match "rock", but the caret is not at the end.
             m.BeginEdit(VXEditPos(0, 0), 0);
             m.Type(u"r");
         },
         {u"ro"},
         VXEditPos(0, 1),
         VXEditPos(0, 1)},
        {"Backspace at the start of the second item only moves to the end of the first",
         {u"ab", u"cd"},
         [](CEditModelProbe& m) {
             m.BeginEdit(VXEditPos(1, 0), 0);
             m.Key(VK_BACK);
         },
         {u"ab", u"cd"},
         VXEditPos(0, 2),
         VXEditPos(0, 2)},
        {"Delete at the end of the first item moves to the start of the second",
         {u"ab", u"cd"},
         [](CEditModelProbe& m) {
             m.BeginEdit(VXEditPos(0, 2), 0);
             m.Key(VK_DELETE);
         },
         {u"ab", u"cd"},
         VXEditPos(1, 0),
         VXEditPos(1, 0)},
        {"Backspace in an empty second item removes it",
         {u"ab", u""},
         [](CEditModelProbe& m) {
             // The same position and key as in the case with "cd" above; there the item has text
             // and stays, here it is empty and goes.
             m.BeginEdit(VXEditPos(1, 0), 0);
             m.Key(VK_BACK);
         },
         {u"ab"},
         VXEditPos(0, 2),
         VXEditPos(0, 2)},
        {"a selection over two items deletes their characters and keeps them apart",
         {u"abc", u"def"},
         [](CEditModelProbe& m) {
             m.BeginEdit(VXEditPos(0, 1), 0);
             // Only the caret moves, so the selection runs from (0, 1) to (1, 2) and covers "bc"
             // and "de". The boundary between the items survives, leaving "a" and "f".
             m.SetSelectionPos(VXEditPos(1, 2), kVXEditMoveCaret);
             m.Key(VK_BACK);
         },
         {u"a", u"f"},
         VXEditPos(0, 1),
         VXEditPos(0, 1)},
        {"typing before a locked token makes a new item before it",
         {u"tok"},
         [](CEditModelProbe& m) {
             // A locked item takes no characters, so the letter gets an item of its own and the
             // token moves on to index 1.
             m.GetItem(0)->locked = 1;
             m.BeginEdit(VXEditPos(0, 0), 0);
             m.Type(u"x");
         },
         {u"x", u"tok"},
         VXEditPos(0, 1),
         VXEditPos(0, 1)},
        {"typing after a locked token makes a new item after it",
         {u"tok"},
         [](CEditModelProbe& m) {
             m.GetItem(0)->locked = 1;
             // kVXEditEnd names the place behind the item without counting its characters.
             m.BeginEdit(VXEditPos(0, kVXEditEnd), 0);
             m.Type(u"x");
         },
         {u"tok", u"x"},
         VXEditPos(1, 1),
         VXEditPos(1, 1)},
        {"Backspace after a locked token removes it whole",
         {u"a", u"tok"},
         [](CEditModelProbe& m) {
             m.GetItem(1)->locked = 1;
             m.BeginEdit(VXEditPos(1, kVXEditEnd), 0);
             m.Key(VK_BACK);
         },
         {u"a"},
         VXEditPos(0, 1),
         VXEditPos(0, 1)},
        {"Ctrl+Z after typing abc shows ab",
         {u""},
         [](CEditModelProbe& m) {
             m.BeginEdit(VXEditPos(), -1);
             m.Type(u"abc");
             m.Key('Z', true);
         },
         {u"ab"},
         VXEditPos(0, 2),
         VXEditPos(0, 2)},
        {"repeated Ctrl+Z returns to the start text with everything selected",
         {u"start"},
         [](CEditModelProbe& m) {
             m.BeginEdit(VXEditPos(), -1);
             m.Type(u"xyz");
             // Ten presses are more than three letters need; the surplus ones must leave the
             // oldest state alone. Undo restores the selection too, hence caret 5 and anchor 0 for
             // "start".
             for (int i = 0; i < 10; ++i)
                 m.Key('Z', true);
         },
         {u"start"},
         VXEditPos(0, 5),
         VXEditPos(0, 0)},
        {"Ctrl+Y redoes what Ctrl+Z undid",
         {u""},
         [](CEditModelProbe& m) {
             m.BeginEdit(VXEditPos(), -1);
             m.Type(u"ab");
             m.Key('Z', true);
             m.Key('Y', true);
         },
         {u"ab"},
         VXEditPos(0, 2),
         VXEditPos(0, 2)},
        {"a read-only control ignores Backspace, typing and undo",
         {u"keep"},
         [](CEditModelProbe& m) {
             m.readOnly = 1;
             // Sets the caret without beginning an edit; the three inputs that follow must change
             // neither text nor caret.
             m.Place(0, 4);
             m.Key(VK_BACK);
             m.Type(u"x");
             m.Key('Z', true);
         },
         {u"keep"},
         VXEditPos(0, 4),
         VXEditPos(0, 4)},
        {"Right over a selection whose anchor lies before moves one further and collapses",
         {u"abcdef"},
         [](CEditModelProbe& m) {
             m.BeginEdit(VXEditPos(0, 1), 0);
             m.SetSelectionPos(VXEditPos(0, 3), kVXEditMoveCaret);
             // The caret is at the right end of the selection, so the key goes from 3 to 4 instead
             // of stopping at the selection's edge.
             m.Key(VK_RIGHT);
         },
         {u"abcdef"},
         VXEditPos(0, 4),
         VXEditPos(0, 4)},
        {"Right over a selection whose anchor lies after jumps to the anchor",
         {u"abcdef"},
         [](CEditModelProbe& m) {
             m.BeginEdit(VXEditPos(0, 4), 0);
             m.SetSelectionPos(VXEditPos(0, 1), kVXEditMoveCaret);
             // Here the caret at 1 lies left of the anchor at 4, and the key lands on the anchor,
             // not on 1 + 1 = 2.
             m.Key(VK_RIGHT);
         },
         {u"abcdef"},
         VXEditPos(0, 4),
         VXEditPos(0, 4)},
    };
    for (const SEditModelCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // A new model for each case keeps undo history, locks and the read-only flag from reaching
        // the next one. Unlike m_model it is never laid out, so these cases rest on text and
        // positions alone.
        CEditModelProbe model;
        model.SetItems(c.aStart);
        c.fnAct(model);
        EXPECT_EQ(c.aExpected, model.Items());
        EXPECT_EQ(c.caret.item, model.GetSelection().caret.item);
        EXPECT_EQ(c.caret.offset, model.GetSelection().caret.offset);
        EXPECT_EQ(c.anchor.item, model.GetSelection().anchor.item);
        EXPECT_EQ(c.anchor.offset, model.GetSelection().anchor.offset);
    }
}

TEST_F(EditModelTest, WordMovementStopsAfterSeparatorsOnly)
{
    struct SWordCase {
        const char16_t* szText;
        int nFrom;
        bool bRight;
        int nExpected;
        const char* szWhy;
    };
    // A separator belongs to the word before it, so a stop lies right behind it. In "ab   cd" the
    // first space is at offset 2, which gives 3 although more spaces follow; in "f(x) y" the
    // parenthesis at 1 gives 2.
    const SWordCase kCases[] = {
        {u"ab cd", 5, false, 3, "Ctrl+Left from the end lands after the space"},
        {u"ab cd", 0, true, 3, "Ctrl+Right from the start lands after the space"},
        {u"ab   cd", 0, true, 3, "each space is a stop of its own"},
        {u"a.b c", 0, true, 4, "a full stop is no separator"},
        {u"f(x) y", 0, true, 2, "an opening parenthesis ends a word"},
        {u"f(x) y", 6, false, 5, "Ctrl+Left stops after the space"},
        {u"dir\\file", 8, false, 4, "a backslash ends a word"},
        {u"x", 1, true, 1, "the end of the last item stays"},
    };
    for (const SWordCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_model.SetItems({c.szText});
        VXEditPos pos(0, c.nFrom);
        if (c.bRight)
            m_model.MoveToEnd(kVXEditWord, pos);
        else
            m_model.MoveToStart(kVXEditWord, pos);
        EXPECT_EQ(VXEditPos(0, c.nExpected), pos);
    }
}

TEST_F(EditModelTest, NormalisationOfTabsBreaksAndControlCharacters)
{
    // With neither flag set, the tab turns into four spaces, CR LF together into one space and the
    // control character into a question mark.
    m_model.SetText(CWString(u"a\tb\r\nc\x07"), kVXEditNotifyNone);
    EXPECT_EQ(std::vector<std::u16string>{u"a    b c?"}, m_model.Items());

    // The text is converted when it is set, so the flags come first and the text is set again.
    m_model.multiLine = 1;
    m_model.allowTabs = 1;
    m_model.SetText(CWString(u"a\tb\r\nc"), kVXEditNotifyNone);
    EXPECT_EQ(std::vector<std::u16string>{u"a\tb\nc"}, m_model.Items());
    EXPECT_EQ(u"a\tb\r\nc", std::u16string(m_model.GetText(0).View())) << "exported line breaks are CR LF";
}

TEST_F(EditModelTest, WrapsAtTheWidthWithTheFakeMeasurer)
{
    m_model.multiLine = 1;
    m_model.SetItems({u"aaa bbb cc"});
    // 50 pixels hold five characters. "aaa b" would fit, but the break falls at the space, giving
    // "aaa ", "bbb " and "cc", which start at offsets 0, 4 and 8.
    m_model.Layout(VXRect(0, 0, 50, 100));
    // GetPosX returns the point and passes the line out through its second argument; -1 would show
    // that it was not written.
    const auto lineOf = [&](int nOffset) {
        int nLine = -1;
        m_model.GetPosX(VXEditPos(0, nOffset), &nLine);
        return nLine;
    };
    EXPECT_EQ(3u, m_model.GetVisualLines().size());
    EXPECT_EQ(0, lineOf(3)) << "a line that ends in a space keeps it";
    EXPECT_EQ(1, lineOf(4));
    EXPECT_EQ(2, lineOf(8));
    EXPECT_EQ(kEditModelLineHeight, m_model.GetVisualLines()[1].top);

    // Eight characters without a space need 80 pixels, so five go on the first line and offset 5
    // opens the second at x = 0.
    m_model.SetItems({u"abcdefgh"});
    m_model.Layout(VXRect(0, 0, 50, 100));
    EXPECT_EQ(0, lineOf(4));
    EXPECT_EQ(1, lineOf(5)) << "a word wider than the line breaks at the edge";
    EXPECT_EQ(VXPoint(0, kEditModelLineHeight), m_model.GetPosX(VXEditPos(0, 5)));

    m_model.SetItems({u"ab\n"});
    m_model.Layout(VXRect(0, 0, 50, 100));
    EXPECT_EQ(2u, m_model.GetVisualLines().size()) << "a closing line feed leaves an empty last line";
    // "ab\n" has three characters, so offset 3 is the caret place behind the line feed.
    EXPECT_EQ(1, lineOf(3));
}

// Typing may update the layout in part. Each round keeps the result of that, forces a full layout
// of the same text and expects both to agree in glyphs, lines and caret point.
TEST_F(EditModelTest, TypingRelaysOnlyWhatAFullLayoutWouldChange)
{
    const auto same = [](const VXEditGlyph& a, const VXEditGlyph& b) {
        return a.ch == b.ch && a.lastOfItem == b.lastOfItem && a.line == b.line && a.item == b.item &&
               a.offset == b.offset && a.left == b.left && a.right == b.right;
    };
    m_model.multiLine = 1;
    m_model.SetItems({u"one two three\nfour five six seven\n\neight nine", u"ten eleven"});
    m_model.Layout(VXRect(0, 0, 80, 400));
    m_model.BeginEdit(VXEditPos(0, 0), 0);
    // The model is kept between rounds, so each round meets text that earlier ones made six
    // characters longer. Offset 3 comes after the larger ones and so shifts everything behind it,
    // and the last place lies in the second item.
    const VXEditPos aAt[] = {{0, 16}, {0, 18}, {0, 30}, {0, 36}, {0, 40}, {0, 3}, {1, 4}};
    for (const VXEditPos& at : aAt) {
        SCOPED_TRACE(at.offset);
        m_model.Place(at.item, at.offset);
        m_model.Type(u"xxxx y");
        // These have to be copies, as the full layout below changes the model's own vectors.
        const std::vector<VXEditGlyph> aTyped = m_model.GetGlyphs();
        const std::vector<VXRect> arcTyped = m_model.GetVisualLines();
        const VXPoint ptCaret = m_model.GetPosX(m_model.GetSelection().caret);
        // Widths left in the cache could carry an error of the partial update into the full
        // layout, and the comparison would miss it.
        m_model.ClearWidthCache();
        m_model.Layout(m_model.GetTextArea());
        // std::equal reads as many glyphs from the second range as the first one has, so equal
        // sizes must be certain before it runs.
        ASSERT_EQ(m_model.GetGlyphs().size(), aTyped.size());
        EXPECT_TRUE(std::equal(aTyped.begin(), aTyped.end(), m_model.GetGlyphs().begin(), same));
        EXPECT_EQ(m_model.GetVisualLines(), arcTyped);
        EXPECT_EQ(m_model.GetPosX(m_model.GetSelection().caret), ptCaret);
    }
}

TEST_F(EditModelTest, HitTestingMapsPointsToItemsAndGaps)
{
    m_model.SetItems({u"a", u"b"});
    m_model.Layout(VXRect(0, 0, 400, kEditModelLineHeight));
    // 'a' [0, 10), the gap [10, 20), 'b' [20, 30).
    EXPECT_EQ(VXEditPos(0, 1), m_model.HitTest(VXPoint(7, 5), false));
    // Both halves of the gap lead to the second item: left of its centre at 15 gives the start of
    // 'b', right of it the place behind 'b'.
    EXPECT_EQ(VXEditPos(1, 0), m_model.HitTest(VXPoint(13, 5), false));
    EXPECT_EQ(VXEditPos(1, 1), m_model.HitTest(VXPoint(17, 5), false)) << "right of the gap's centre";
    EXPECT_EQ(VXEditPos(1, 1), m_model.HitTest(VXPoint(300, 5), true)) << "beyond the text with clamp";
    EXPECT_EQ(VXEditPos(0, 0), m_model.HitTest(VXPoint(-20, 5), true));

    // The token covers [0, 30) with its middle at 15, so 26 gives the place behind it and 3 the
    // one before it.
    m_model.SetItems({u"tok"}, 0);
    m_model.Layout(VXRect(0, 0, 400, kEditModelLineHeight));
    EXPECT_EQ(VXEditPos(0, kVXEditEnd), m_model.HitTest(VXPoint(26, 5), false)) << "a token has two caret places";
    EXPECT_EQ(VXEditPos(0, 0), m_model.HitTest(VXPoint(3, 5), false));
}

TEST_F(EditModelTest, EnsureVisibleNeverScrollsPastTheEnd)
{
    m_model.SetItems({u"0123456789012345678901234567890123456789"}); // 400 pixels
    m_model.Layout(VXRect(0, 0, 100, kEditModelLineHeight));
    // The furthest scroll is 400 - 100 = 300, which puts the end of the text at the right edge of
    // the view.
    m_model.EnsureVisible(VXEditPos(0, 40));
    EXPECT_EQ(300, m_model.scrollX);
    // Offset 5 lies at x = 50, left of the view that starts at 300, so the view moves back just
    // far enough to start there.
    m_model.EnsureVisible(VXEditPos(0, 5));
    EXPECT_EQ(50, m_model.scrollX);
    // "short" takes 50 pixels and fits the view, so the scroll of 50 left from the long text has
    // to go back to 0.
    m_model.SetItems({u"short"});
    m_model.Layout(VXRect(0, 0, 100, kEditModelLineHeight));
    m_model.EnsureVisible(VXEditPos(0, 5));
    EXPECT_EQ(0, m_model.scrollX);
}

TEST_F(EditModelTest, UndoOfALongSessionRestoresEveryStep)
{
    std::u16string strLarge(5000, u'x');
    m_model.multiLine = 1;
    m_model.SetText(CWString(std::u16string_view(strLarge)), kVXEditNotifyNone);
    // Typing in the middle means that each restored step has to get the text on both sides right.
    m_model.BeginEdit(VXEditPos(0, 2500), 0);
    m_model.Type(u"hello");
    // Each letter is one step, so five presses take back "hello" and five redo presses put it back
    // at offset 2500.
    for (int i = 0; i < 5; ++i)
        m_model.Key('Z', true);
    EXPECT_EQ(strLarge, std::u16string(m_model.GetText(0).View()));
    for (int i = 0; i < 5; ++i)
        m_model.Key('Y', true);
    strLarge.insert(2500, u"hello");
    EXPECT_EQ(strLarge, std::u16string(m_model.GetText(0).View()));
}

// A limited history drops its oldest snapshots: undo stops at the oldest kept one, and a limit
// of 0 keeps none. Redo still walks back up to the newest.
TEST_F(EditModelTest, AnUndoLimitDropsTheOldestSnapshots)
{
    struct SCase {
        int nLimit;
        std::u16string strOldest;
        int nCount;
    };
    // The newest snapshot counts towards the limit. A limit of 3 keeps "ab", "abc" and "abcd", so
    // undo stops at "ab"; a limit of 1 keeps just "abcd" and leaves nothing to go back to. The -1
    // means no limit.
    for (const SCase& c : {SCase{-1, u"", 6}, SCase{3, u"ab", 3}, SCase{1, u"abcd", 1}, SCase{0, u"abcd", 0}}) {
        SCOPED_TRACE(c.nLimit);
        CEditModelProbe model;
        // Set before the edit begins, so that the limit covers the snapshots from the first one
        // on.
        model.undoLimit = c.nLimit;
        model.Layout(VXRect(0, 0, 200, kEditModelLineHeight));
        model.BeginEdit(VXEditPos(), 0);
        model.Type(u"abcd");
        EXPECT_EQ(c.nCount, model.GetUndoCount());
        // Four typed letters exceed each of the limits 3, 1 and 0, so undoTrimmed is set in all
        // three cases and stays 0 without a limit.
        EXPECT_EQ(c.nLimit >= 0 ? 1 : 0, model.undoTrimmed);
        for (int i = 0; i < 10; ++i)
            model.Key('Z', true);
        EXPECT_EQ(c.strOldest, std::u16string(model.GetText(0).View()));
        for (int i = 0; i < 10; ++i)
            model.Key('Y', true);
        EXPECT_EQ(u"abcd", std::u16string(model.GetText(0).View()));
    }
}

TEST_F(EditModelTest, SelectedTextAndContextMenuState)
{
    m_model.SetItems({u"one", u"two"});
    m_model.BeginEdit(VXEditPos(0, 1), 0);
    // The selection covers "ne" of the first item and "tw" of the second. The space between them
    // in the result belongs to neither item; it marks the boundary.
    m_model.SetSelectionPos(VXEditPos(1, 2), kVXEditMoveCaret);
    EXPECT_EQ(u"ne tw", std::u16string(m_model.GetText(1).View()));
    m_model.Place(0, 0);
    EXPECT_EQ(u"one two", std::u16string(m_model.GetText(1).View())) << "no selection copies everything";

    // The selection is still empty after Place, and the state of the entries follows from that.
    const std::vector<SVXEditMenuEntry> aMenu = m_model.BuildContextMenu();
    ASSERT_EQ(9u, aMenu.size());
    EXPECT_EQ(u"Cut\tCtrl+X", std::u16string(aMenu[0].strText.View()));
    EXPECT_FALSE(aMenu[1].bEnabled) << "Copy needs a selection";
    EXPECT_EQ(0, aMenu[4].nCommand);
    EXPECT_TRUE(aMenu[8].bEnabled);
}

} // namespace
