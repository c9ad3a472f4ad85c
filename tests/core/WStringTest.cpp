/*
 * Checks the UTF-16 text class: edits, searches, comparisons, number formatting and counted
 * tokens. Copies share one buffer until one of them is written, so several tests compare buffer
 * pointers or keep an untouched original beside the edited copy, one of them from eight threads.
 * Tables hold input, expected text and often a reason for the failure trace. In the other tests a
 * step often works on the text the step before it left, so the order of steps matters.
 */
#include "core/WString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Readable failure output for UTF-16 texts.
std::string Show(std::u16string_view sv)
{
    return CWString(sv).ToUtf8();
}

// Compares the UTF-8 forms, so that a failure prints text and not a list of unit numbers.
#define EXPECT_WSTR(expected, actual) EXPECT_EQ(Show(expected), Show(actual))

TEST(WStringTest, NullAndEmptyReadAsEmpty)
{
    // The cast gives the null a pointer type and so selects the overload for char16_t pointers.
    const CWString strNull(static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(strNull.IsEmpty());
    EXPECT_EQ(0, strNull.GetLength());
    EXPECT_EQ(0, strNull.Compare(static_cast<const char16_t*>(nullptr)));
    EXPECT_EQ(0, CWString(u"").Compare(static_cast<const char16_t*>(nullptr)));
    EXPECT_EQ(1, CWString(u"a").Compare(static_cast<const char16_t*>(nullptr)));
    EXPECT_TRUE(strNull == static_cast<const char16_t*>(nullptr));
    // Even a text made from null hands out a readable pointer, which leads straight to a
    // terminator.
    EXPECT_EQ(u'\0', strNull.GetString()[0]);

    CWString str(u"abc");
    str = static_cast<const char16_t*>(nullptr);
    EXPECT_TRUE(str.IsEmpty());
}

TEST(WStringTest, CopiesShareUntilOneWrites)
{
    struct SCase {
        const char* szWhy;
        // Runs on a copy that still shares its buffer, so each edit has to take a buffer of its
        // own before it writes.
        std::function<void(CWString&)> fnEdit;
        const char16_t* szExpected;
    };
    const SCase kCases[] = {
        {"append", [](CWString& s) { s += u"!"; }, u"Hello World!"},
        {"upper", [](CWString& s) { s.MakeUpper(); }, u"HELLO WORLD"},
        {"set a unit", [](CWString& s) { s.SetAt(0, u'J'); }, u"Jello World"},
        {"replace", [](CWString& s) { (void)s.Replace(u"World", u"There"); }, u"Hello There"},
        {"replace char", [](CWString& s) { (void)s.ReplaceChar(u'l', u'L'); }, u"HeLLo WorLd"},
        {"remove", [](CWString& s) { (void)s.Remove(u'o'); }, u"Hell Wrld"},
        {"trim set", [](CWString& s) { s.TrimSet(u"Hd"); }, u"ello Worl"},
        {"buffer",
         [](CWString& s) {
             // GetBuffer must separate the copy before it returns, because the write through the
             // pointer is out of the class's sight and would change the original as well.
             s.GetBuffer()[0] = u'Y';
             s.ReleaseBuffer();
         },
         u"Yello World"},
        {"assign", [](CWString& s) { s = u"other"; }, u"other"},
        {"counted token", [](CWString& s) { s.AppendCountedInt(7); }, u"Hello World(1:7)"},
    };
    const CWString strOriginal(u"Hello World");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWString strCopy = strOriginal;
        // Equal pointers prove that sharing is in effect; without it the check of the original
        // below would prove nothing.
        EXPECT_EQ(strOriginal.GetString(), strCopy.GetString()) << "a copy shares the buffer";
        c.fnEdit(strCopy);
        EXPECT_WSTR(c.szExpected, strCopy);
        EXPECT_WSTR(u"Hello World", strOriginal);
    }
}

TEST(WStringTest, EditsThatChangeNothingKeepSharing)
{
    const CWString strOriginal(u"abc");
    CWString strCopy = strOriginal;
    // The text is lower case already, so the call must find that out before it takes a new buffer.
    // The same holds for a replace or remove without a match.
    strCopy.MakeLower();
    EXPECT_EQ(0, strCopy.Replace(u"x", u"y"));
    EXPECT_EQ(0, strCopy.Remove(u'x'));
    EXPECT_EQ(strOriginal.GetString(), strCopy.GetString());
}

TEST(WStringThreadTest, CopiesModifiedConcurrentlyStayIsolated)
{
    const CWString strShared(u"shared text");
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    // One slot for each thread, sized before the threads start, so no two threads write the same
    // element and no lock is needed.
    std::vector<int> aFailures(kThreads, 0);
    std::vector<std::thread> aThreads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The
        // references stay valid, as the threads are joined before the function ends.
        aThreads.emplace_back([&strShared, &aFailures, t] {
            const char16_t chMine = static_cast<char16_t>(u'A' + t);
            for (int i = 0; i < kRounds; ++i) {
                // Eight threads take and drop shares of the same buffer at once, which puts the
                // ownership count under load.
                CWString strCopy = strShared;
                CWString strSecond = strCopy; // a third owner of the same buffer
                strCopy += chMine;
                strCopy.SetAt(0, chMine);
                // The shared text has 11 units. The append makes 12 and puts the thread's letter
                // at index 11, and SetAt puts it at index 0; another letter there would come from
                // another thread.
                if (strCopy.GetLength() != 12 || strCopy[0] != chMine || strCopy[11] != chMine)
                    ++aFailures[static_cast<size_t>(t)];
                if (strSecond != u"shared text")
                    ++aFailures[static_cast<size_t>(t)];
            }
        });
    }
    // Joining first makes the counts final and visible to this thread before they are read.
    for (auto& thread : aThreads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, aFailures[static_cast<size_t>(t)]) << "thread " << t;
    EXPECT_WSTR(u"shared text", strShared);
}

TEST(WStringTest, SubstringsClampPositionsAndCounts)
{
    const CWString str(u"abcdef");
    struct SCase {
        CWString strGot;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // A start before the text moves to 0 without shortening the count: Mid(-5, 2) gives two units,
    // ab. A negative count gives an empty text, and one that is too large ends at the text's end.
    const SCase kCases[] = {
        {str.Left(2), u"ab", "left"},
        {str.Left(-1), u"", "negative left"},
        {str.Left(99), u"abcdef", "left past the end"},
        {str.Right(2), u"ef", "right"},
        {str.Right(99), u"abcdef", "right past the start"},
        {str.Right(-3), u"", "negative right"},
        {str.Mid(2, 2), u"cd", "mid"},
        {str.Mid(-5, 2), u"ab", "mid from before the start"},
        {str.Mid(4, 99), u"ef", "mid past the end"},
        {str.Mid(2, -1), u"", "negative count"},
        {str.Mid(10, 1), u"", "index past the end"},
        {str.MidFrom(-1), u"abcdef", "mid-from before the start"},
        {str.MidFrom(3), u"def", "mid-from"},
        {str.MidFrom(99), u"", "mid-from past the end"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_WSTR(c.szExpected, c.strGot);
    }
}

TEST(WStringTest, CompareIsOrdinalAndNoCaseIsPerUnit)
{
    EXPECT_EQ(-1, CWString(u"abc").Compare(u"abd"));
    EXPECT_EQ(1, CWString(u"abd").Compare(u"abc"));
    EXPECT_EQ(-1, CWString(u"ab").Compare(u"abc"));
    EXPECT_EQ(0, CWString(u"abc").Compare(u"abc"));
    EXPECT_EQ(-1, CWString(u"B").Compare(u"a")) << "ordinal: upper case sorts first";
    // U+10000 is stored as D800 DC00, and FF21 is greater than D800, so the smaller code point
    // compares as greater.
    EXPECT_EQ(1, CWString(u"\uFF21").Compare(u"\U00010000")) << "by unit value, not by code point";

    EXPECT_EQ(0, CWString(u"\u00C4rger").CompareNoCase(u"\u00E4RGER"));
    EXPECT_EQ(0, CWString(u"\u0394\u03A9").CompareNoCase(u"\u03B4\u03C9"));
    EXPECT_EQ(-1, CWString(u"apple").CompareNoCase(u"BANANA"));
    // The first two units are equal without case, so the longer text is the greater one.
    EXPECT_EQ(1, CWString(u"abc").CompareNoCase(u"AB"));
    EXPECT_FALSE(CWString(u"\u00C4") == CWString(u"\u00E4")) << "== is exact";
}

TEST(WStringTest, CompareEndAndStartsWith)
{
    const CWString str(u"Track.MP3");
    EXPECT_EQ(0, str.CompareEnd(u".MP3", ECase::Sensitive));
    EXPECT_NE(0, str.CompareEnd(u".mp3", ECase::Sensitive));
    EXPECT_EQ(0, str.CompareEnd(u".mp3", ECase::Insensitive));
    // The suffix is longer than the text, so the result must come without reading in front of the
    // text's start.
    EXPECT_EQ(-1, str.CompareEnd(u"a longer suffix", ECase::Insensitive));
    // An empty suffix matches, whereas StartsWith below refuses an empty prefix.
    EXPECT_EQ(0, str.CompareEnd(u"", ECase::Sensitive));

    EXPECT_TRUE(str.StartsWith(u"track", ECase::Insensitive));
    EXPECT_FALSE(str.StartsWith(u"track", ECase::Sensitive));
    EXPECT_FALSE(str.StartsWith(u"", ECase::Insensitive)) << "an empty prefix never matches";
    EXPECT_FALSE(CWString(u"Tr").StartsWith(u"Track", ECase::Insensitive));
}

TEST(WStringTest, FindVariants)
{
    const CWString str(u"one two one");
    EXPECT_EQ(0, str.Find(u"one"));
    // The matches begin at 0 and 8. Start 1 skips the first, start 9 lies inside the second and
    // finds nothing, and a negative start counts as 0.
    EXPECT_EQ(8, str.Find(u"one", 1));
    EXPECT_EQ(-1, str.Find(u"one", 9));
    EXPECT_EQ(-1, str.Find(u"one", 99));
    EXPECT_EQ(0, str.Find(u"one", -4));
    EXPECT_EQ(4, str.Find(u't'));
    EXPECT_EQ(8, str.ReverseFind(u'o'));
    EXPECT_EQ(-1, str.ReverseFind(u'z'));
}

TEST(WStringTest, FindNoCaseOnNonAsciiLetters)
{
    const CWString str(u"Stra\u00DFe \u00C4RGER \u00E4rger");
    EXPECT_EQ(7, str.FindNoCase(u"\u00E4rger"));
    // The first match is at 7, so a start of 8 goes on to the one at 13.
    EXPECT_EQ(13, str.FindNoCase(u"\u00C4RGER", 8));
    EXPECT_EQ(-1, str.FindNoCase(u"\u00E4rgerx"));
    EXPECT_EQ(0, str.FindNoCase(u"STRA\u00DFE"));

    // The free function takes the search text first and the text to look in second, the reverse of
    // how the member call reads.
    EXPECT_EQ(7, FindNoCase(u"\u00E4RGER", str));
    // The match at 7 is five units long, so the index behind it is 12.
    EXPECT_EQ(12, FindNoCase(u"\u00E4RGER", str, 0, true)) << "bAfter gives the index behind the match";
    EXPECT_EQ(-1, FindNoCase(u"x", str, 100));
    EXPECT_EQ(-1, FindNoCase(u"abc", u"ab"));
}

TEST(WStringTest, CaseMappingIsPerUnit)
{
    // Upper case for sharp s would need two letters, and U+10428 has an upper case only as a whole
    // pair. Mapping one unit at a time leaves both alone and keeps the length.
    CWString str(u"\u00E4\u00D6\u00DF \U00010428 abc");
    str.MakeUpper();
    EXPECT_WSTR(u"\u00C4\u00D6\u00DF \U00010428 ABC", str) << "sharp s stays, surrogates stay";
    str.MakeLower();
    EXPECT_WSTR(u"\u00E4\u00F6\u00DF \U00010428 abc", str);
}

TEST(WStringTest, ReplaceMultiTakesTheEarliestMatchInOnePass)
{
    struct SCase {
        const char* szWhy;
        const char16_t* szText;
        std::vector<const char16_t*> aSearch;
        std::vector<const char16_t*> aReplace; // empty: null replacements
        ECase eCase;
        // Zero or a negative number means no limit.
        int nMax;
        // When set, the match stays and is put between the two markers passed last in the call,
        // here < and >.
        bool bKeep;
        int nExpectedCount;
        const char16_t* szExpected;
    };
    // The search goes by position first and list order second. In xbcxab the second pair matches
    // at 1, before the first pair at 4, which gives x2x1; in abc both match at 0, so the first
    // pair wins. Inserted text is not searched again, so two & signs become four with a count of
    // 2. One empty or null search text cancels the whole call, even for pairs that would match.
    const SCase kCases[] = {
        {"earliest match wins", u"xbcxab", {u"ab", u"bc"}, {u"1", u"2"}, ECase::Sensitive, 0, false, 2, u"x2x1"},
        {"tie goes to the first", u"abc", {u"ab", u"abc"}, {u"1", u"2"}, ECase::Sensitive, 0, false, 1, u"1c"},
        {"no overlap, no rescan", u"&&", {u"&"}, {u"&&"}, ECase::Sensitive, 0, false, 2, u"&&&&"},
        {"null replacement removes", u"E&xit", {u"&"}, {}, ECase::Sensitive, 0, false, 1, u"Exit"},
        {"case-insensitive", u"A\\b\\C", {u"\\"}, {u"_"}, ECase::Insensitive, 0x7FFFFFFF, false, 2, u"A_b_C"},
        {"insensitive letters", u"Foo FOO", {u"foo"}, {u"x"}, ECase::Insensitive, 0, false, 2, u"x x"},
        {"sensitive letters", u"Foo FOO", {u"foo"}, {u"x"}, ECase::Sensitive, 0, false, 0, u"Foo FOO"},
        {"maximum count", u"aaaa", {u"a"}, {u"b"}, ECase::Sensitive, 2, false, 2, u"bbaa"},
        {"negative count is unlimited", u"aaaa", {u"a"}, {u"b"}, ECase::Sensitive, -1, false, 4, u"bbbb"},
        {"keep match wraps", u"a cat", {u"cat"}, {}, ECase::Sensitive, 0, true, 1, u"a <cat>"},
        {"empty search does nothing", u"abc", {u"b", u""}, {u"x", u"y"}, ECase::Sensitive, 0, false, 0, u"abc"},
        {"null search does nothing", u"abc", {u"b", nullptr}, {u"x", u"y"}, ECase::Sensitive, 0, false, 0, u"abc"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWString str(c.szText);
        // A row without replacements passes a null array, which removes the matches, or only wraps
        // them when they are to be kept.
        const int nCount = str.ReplaceMulti(c.aSearch.data(), c.aReplace.empty() ? nullptr : c.aReplace.data(),
                                            static_cast<int>(c.aSearch.size()), c.eCase, c.nMax, c.bKeep, u"<", u">");
        EXPECT_EQ(c.nExpectedCount, nCount);
        EXPECT_WSTR(c.szExpected, str);
    }
    CWString str(u"abc");
    const char16_t* aSearch[] = {u"b"};
    EXPECT_EQ(0, str.ReplaceMulti(aSearch, aSearch, 0, ECase::Sensitive)) << "pair count below 1";
    EXPECT_EQ(0, str.ReplaceMulti(nullptr, nullptr, 1, ECase::Sensitive));
}

TEST(WStringTest, ReplaceVariants)
{
    CWString str(u"a-b-c");
    EXPECT_EQ(2, str.Replace(u"-", u"--"));
    EXPECT_WSTR(u"a--b--c", str);
    EXPECT_EQ(0, str.Replace(u"", u"x")) << "an empty search text does nothing";
    EXPECT_EQ(4, str.ReplaceChar(u'-', u'+'));
    EXPECT_WSTR(u"a++b++c", str);

    // In a++b++c the first match begins at 1, before the start of 2, so the one at 4 is replaced.
    EXPECT_TRUE(str.ReplaceFirstFrom(2, u"++", u"/"));
    EXPECT_WSTR(u"a++b/c", str) << "the first match at or after the start";
    EXPECT_FALSE(str.ReplaceFirstFrom(5, u"+", u"/"));

    // The end is exclusive: units 0 and 1 go, and the second plus sign stays.
    EXPECT_TRUE(str.ReplaceRange(0, 2, u"Z"));
    EXPECT_WSTR(u"Z+b/c", str);
    // Empty, reversed, negative and too long ranges are refused, not clamped as in the substring
    // calls, and the text stays as it was.
    for (const auto& range : {std::pair{2, 2}, std::pair{3, 1}, std::pair{-1, 2}, std::pair{0, 99}}) {
        SCOPED_TRACE(testing::Message() << "range " << range.first << ".." << range.second);
        EXPECT_FALSE(str.ReplaceRange(range.first, range.second, u"x"));
        EXPECT_WSTR(u"Z+b/c", str);
    }
}

TEST(WStringTest, TextFromTheStringItselfIsSafe)
{
    CWString str(u"abc");
    // The argument lies in the very buffer that the append may have to replace while growing, so
    // its units must be copied before that buffer goes.
    str += str;
    EXPECT_WSTR(u"abcabc", str);
    str.Append(str.GetString() + 1, 2);
    EXPECT_WSTR(u"abcabcbc", str);
    str = str.View().substr(3);
    EXPECT_WSTR(u"abcbc", str);
    // Both views, bc and a, point into the text being rewritten. They must keep their first values
    // to the end for abcbc to become aaa.
    EXPECT_EQ(2, str.Replace(str.View().substr(1, 2), str.View().substr(0, 1)));
    EXPECT_WSTR(u"aaa", str);
    // The length 3 in the token must be that of the text before the append begins.
    str.AppendCountedToken(str);
    EXPECT_WSTR(u"aaa(3:aaa)", str);
    str.Format(u"<%s>", str);
    EXPECT_WSTR(u"<aaa(3:aaa)>", str);
}

TEST(WStringTest, DelimitedRanges)
{
    const CWString str(u"x [a [b] c] [d]");
    // The first flag includes the markers in the range and the second follows nesting. With both
    // off, the range runs from behind the opener at 2 to the first closer at 7.
    SRange range = str.FindDelimited(0, u"[", u"]", ECase::Sensitive, false, false);
    EXPECT_EQ(3, range.m_nStart);
    EXPECT_EQ(7, range.m_nEnd) << "without nesting the first closer ends it";
    range = str.FindDelimited(0, u"[", u"]", ECase::Sensitive, true, true);
    // The inner pair raises the depth, so the closer at 7 is passed and the one at 10 ends the
    // range. The end is exclusive, hence 11.
    EXPECT_EQ(2, range.m_nStart);
    EXPECT_EQ(11, range.m_nEnd) << "nesting ends at the matching closer, markers included";
    range = str.FindDelimited(11, u"[", u"]", ECase::Sensitive, false, true);
    EXPECT_EQ(13, range.m_nStart);
    EXPECT_EQ(14, range.m_nEnd);
    // With nesting the inner closer belongs to the inner opener, so the outer one has none and
    // nothing is found.
    EXPECT_FALSE(CWString(u"[a [b]").FindDelimited(0, u"[", u"]", ECase::Sensitive, false, true).IsFound());
    EXPECT_EQ(3, CWString(u"<B>x</b>").FindDelimited(0, u"<b>", u"</B>", ECase::Insensitive, false, false).m_nStart);
}

TEST(WStringTest, ExtractDelimited)
{
    const CWString str(u"codec=mp3&user_id=42&title=Song");
    struct SCase {
        CWString strGot;
        const char16_t* szExpected;
        const char* szWhy;
    };
    // Without a closer the result is empty unless the flag asks for the rest of the text; that
    // flag does not help when the opener is missing. Start 10 lies behind the first &, so the next
    // equals sign is the one before 42.
    const SCase kCases[] = {
        {str.ExtractDelimited(u"codec=", u"&"), u"mp3", "between markers"},
        {str.ExtractDelimited(u"title=", u"&"), u"", "no closer"},
        {str.ExtractDelimited(u"title=", u"&", ECase::Sensitive, true), u"Song", "no closer, to the end"},
        {str.ExtractDelimited(u"missing=", u"&", ECase::Sensitive, true), u"", "no opener"},
        {str.ExtractDelimited(u"USER_ID=", u"&"), u"", "case counts"},
        {str.ExtractDelimited(u"USER_ID=", u"&", ECase::Insensitive), u"42", "case ignored"},
        {str.ExtractDelimited(u"=", u"&", ECase::Sensitive, false, 10), u"42", "from a start"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_WSTR(c.szExpected, c.strGot);
    }
}

TEST(WStringTest, RemovalEdits)
{
    CWString str(u"a(1)b(2)c(3");
    // With false the call stops after the first run, although (2) is closed too.
    EXPECT_EQ(1, str.RemoveDelimited(u"(", u")", false));
    EXPECT_WSTR(u"ab(2)c(3", str);
    EXPECT_EQ(1, str.RemoveDelimited(u"(", u")", true)) << "an unclosed run stays";
    EXPECT_WSTR(u"abc(3", str);

    str = u"0123456789";
    // Positions refer to the text before the call, with exclusive ends: 7, then 1 and 2, then 2
    // and 3 go, leaving 045689. Taking 7 out first must not shift the others, and unit 2 must go
    // only once.
    const int anStarts[] = {7, 1, 2, 20};
    const int anEnds[] = {8, 3, 4, 30};
    str.RemoveRanges(anStarts, anEnds, 4);
    EXPECT_WSTR(u"045689", str) << "overlapping and unordered ranges, one out of range";

    str = u"C:\\dir\\file.txt";
    // Cuts up to and including the first backslash, so only the drive part goes.
    EXPECT_TRUE(str.DeleteThroughChar(u'\\'));
    EXPECT_WSTR(u"dir\\file.txt", str);
    EXPECT_FALSE(str.DeleteThroughChar(u'|'));
    // The truncating calls drop the found character too, and return false when it does not occur.
    EXPECT_TRUE(str.TruncateAtLastChar(u'.'));
    EXPECT_WSTR(u"dir\\file", str);
    EXPECT_TRUE(str.TruncateAtChar(u'\\'));
    EXPECT_WSTR(u"dir", str);
    EXPECT_FALSE(str.TruncateAtChar(u'\\'));

    str = u"a.b.c";
    EXPECT_EQ(2, str.Remove(u'.'));
    EXPECT_WSTR(u"abc", str);
}

TEST(WStringTest, SetSearches)
{
    const CWString str(u"one two,three");
    // The last unit that is in the set counts, whichever it is: the comma lies behind the space.
    // Without one the whole text comes back.
    EXPECT_WSTR(u"three", str.AfterLastOfSet(u" ,"));
    EXPECT_WSTR(u"one two,three", str.AfterLastOfSet(u"|"));
    EXPECT_WSTR(u"one", str.SpanExcluding(u", "));
    EXPECT_WSTR(u"one two,three", str.SpanExcluding(u"|"));
}

TEST(WStringTest, Trimming)
{
    // The ideographic space U+3000 and the no-break space U+00A0 count as white space too, while
    // the space between the letters stays.
    CWString str(u"\u3000\t a b \r\n\u00A0");
    str.Trim();
    EXPECT_WSTR(u"a b", str);

    str = u"  x  ";
    str.TrimLeft();
    EXPECT_WSTR(u"x  ", str);
    str.TrimRight();
    EXPECT_WSTR(u"x", str);

    str = u"--a-b--";
    str.TrimChar(u'-');
    EXPECT_WSTR(u"a-b", str);

    str = u"line\r\n\r\n";
    // The argument is a set of units and not a suffix, so both line ends go in one call.
    str.TrimRightSet(u"\r\n");
    EXPECT_WSTR(u"line", str);
    str = u"\r\nline";
    str.TrimLeftSet(u"\r\n");
    EXPECT_WSTR(u"line", str);
    str = u"xxx";
    str.TrimSet(u"x");
    EXPECT_TRUE(str.IsEmpty());
}

TEST(WStringTest, EnsureTrailingBackslash)
{
    struct SCase {
        const char16_t* szIn;
        char16_t chSeparator;
        const char16_t* szExpected;
    };
    // Several separators at the end shrink to one, but a text made only of separators may keep
    // two: four backslashes become two, and two stay. An empty text stays empty, since adding a
    // separator would turn it into a root path.
    const SCase kCases[] = {
        {u"", u'\\', u""},
        {u"C:", u'\\', u"C:\\"},
        {u"C:\\dir", u'\\', u"C:\\dir\\"},
        {u"C:\\dir\\", u'\\', u"C:\\dir\\"},
        {u"C:\\dir\\\\\\", u'\\', u"C:\\dir\\"},
        {u"\\", u'\\', u"\\"},
        {u"\\\\", u'\\', u"\\\\"},
        {u"\\\\\\\\", u'\\', u"\\\\"},
        {u"/", u'/', u"/"},
        {u"/home/user//", u'/', u"/home/user/"},
        {u"/home", u'/', u"/home/"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(Show(c.szIn));
        CWString str(c.szIn);
        str.EnsureTrailingBackslash(c.chSeparator);
        EXPECT_WSTR(c.szExpected, str);
        EXPECT_WSTR(c.szExpected, EnsureTrailingBackslash(CWString(c.szIn), c.chSeparator));
    }
}

TEST(WStringTest, SetIntAndSetDouble)
{
    CWString str;
    // The smallest int is written as a difference because 2147483648 does not fit an int before
    // the minus applies.
    str.SetInt(-2147483647 - 1);
    EXPECT_WSTR(u"-2147483648", str);

    struct SCase {
        double d;
        // A value of -1 asks for as many digits as the number needs.
        int nDecimals;
        const char16_t* szExpected;
    };
    // No exponent appears, even for 1e20 or 1e-7, and 1e-20 comes out as 0. With a fixed count a
    // whole number loses its fraction, so 2.0 with 2 gives 2, but other values keep trailing
    // zeros: -1.5 with 3 gives -1.500.
    const SCase kCases[] = {
        {1.5, -1, u"1.5"},
        {2.0, -1, u"2"},
        {-0.25, -1, u"-0.25"},
        {0.1, -1, u"0.1"},
        {1e20, -1, u"100000000000000000000"},
        {1e-7, -1, u"0.0000001"},
        {1e-20, -1, u"0"},
        {1.0 / 3.0, -1, u"0.3333333333333333"},
        {45000.123456789, -1, u"45000.123456789"},
        {3.14159, 2, u"3.14"},
        {2.0, 2, u"2"},
        {-1.5, 3, u"-1.500"},
        {7.75, 0, u"8"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.d << " with " << c.nDecimals);
        str.SetDouble(c.d, c.nDecimals);
        EXPECT_WSTR(c.szExpected, str);
    }
}

TEST(WStringTest, SetDoubleIgnoresTheUserLocale)
{
    // German number format has a decimal comma, which would show up if the conversions used the C
    // locale. A failed call returns null and changes nothing, so skipping needs no restore.
    const char* pszLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!pszLocale)
        GTEST_SKIP() << "no German locale installed";
    CWString str;
    str.SetDouble(1.25, -1);
    CWString strFormatted = CWString::FormatNew(u"%.2f", 1.25);
    // The locale belongs to the whole process, so it is set back before the checks and does not
    // reach later tests. Both texts were made before this point.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_WSTR(u"1.25", str);
    EXPECT_WSTR(u"1.25", strFormatted);
}

TEST(WStringTest, BufferAccess)
{
    const CWString strOriginal(u"abcd");
    CWString str = strOriginal;
    char16_t* p = str.GetBuffer();
    EXPECT_NE(strOriginal.GetString(), p) << "a buffer for writing is never shared";
    // The explicit length of 3 cuts off the last unit, although the buffer still holds it.
    str.ReleaseBuffer(str.GetLength() - 1);
    EXPECT_WSTR(u"abc", str);
    EXPECT_WSTR(u"abcd", strOriginal);

    CWString strEmpty;
    p = strEmpty.GetBuffer(8);
    std::u16string_view(u"hi").copy(p, 2);
    // The copy call above writes no terminator, and ReleaseBuffer without a length depends on one
    // to find the end of the new text.
    p[2] = 0;
    strEmpty.ReleaseBuffer();
    EXPECT_WSTR(u"hi", strEmpty);

    auto spCopy = strOriginal.DuplicateNew();
    EXPECT_EQ(std::u16string(u"abcd"), std::u16string(spCopy.get()));
}

TEST(WStringTest, CountedTokensRoundTrip)
{
    CWString str;
    str.AppendCountedToken(u"");
    EXPECT_WSTR(u"(0:)", str);
    str.AppendCountedToken(u"\U0001F600");
    EXPECT_WSTR(u"(0:)(2:\U0001F600)", str) << "a surrogate pair counts two units";
    // A number is stored as the token of its decimal text, so -12 has length 3 with its sign.
    str.AppendCountedInt(-12);
    // The text looks like a token itself. Its length of 7 decides where it ends, so no escaping is
    // needed.
    str.AppendCountedToken(u"a(1:b)c");
    EXPECT_WSTR(u"(0:)(2:\U0001F600)(3:-12)(7:a(1:b)c)", str);

    // An empty token is a valid one and gives an empty text; the default is for a missing or
    // malformed token.
    EXPECT_WSTR(u"", str.ReadCountedToken(ETokenRead::Peek, u"default")) << "peek the empty token";
    EXPECT_WSTR(u"(0:)(2:\U0001F600)(3:-12)(7:a(1:b)c)", str) << "peeking keeps the token";
    EXPECT_WSTR(u"", str.ReadCountedToken(ETokenRead::Remove));
    EXPECT_WSTR(u"\U0001F600", str.ReadCountedToken(ETokenRead::Remove));
    EXPECT_EQ(-12, str.ReadCountedInt(ETokenRead::Remove, 0));
    EXPECT_WSTR(u"a(1:b)c", str.ReadCountedToken(ETokenRead::Remove));
    EXPECT_TRUE(str.IsEmpty());
    EXPECT_WSTR(u"none", str.ReadCountedToken(ETokenRead::Remove, u"none"));
    EXPECT_EQ(5, str.ReadCountedInt(ETokenRead::Remove, 5));
}

TEST(WStringTest, CountedIntGivesTheDefaultForEmptyOrBadTokens)
{
    struct SCase {
        const char16_t* szText;
        int nExpected;
        const char* szWhy;
    };
    // For a number the empty token does give the default, unlike when it is read as text. A value
    // of 99999999999 is beyond an int and gives the default as well, not a wrapped number.
    const SCase kCases[] = {
        {u"(2:42)", 42, "number"},
        {u"(0:)", 99, "empty token"},
        {u"", 99, "missing token"},
        {u"(3:4x2)", 99, "not a number"},
        {u"(11:99999999999)", 99, "overflow"},
        {u"(11:-2147483648)", -2147483647 - 1, "smallest int"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWString str(c.szText);
        EXPECT_EQ(c.nExpected, str.ReadCountedInt(ETokenRead::Remove, 99));
        // The token is well formed even when its content is no number, so it is removed all the
        // same.
        EXPECT_TRUE(str.IsEmpty());
    }
}

TEST(WStringTest, MalformedTokensGiveTheDefaultAndStay)
{
    // In (3:abcd) the three units end at c and the next is d instead of the closer. The last
    // length has 20 digits, more than a 64-bit integer holds, so the digits must be checked for
    // overflow as they are read.
    const char16_t* const kMalformed[] = {
        u"(5:abc)",  // length past the end
        u"(3:abcd)", // no closer after the length
        u"(x:abc)",  // no digits
        u"(:)",      // no digits
        u"3:abc)",   // no opener
        u"(3abc)",   // no colon
        u"(99999999999999999999:a)",
    };
    for (const char16_t* psz : kMalformed) {
        SCOPED_TRACE(Show(psz));
        CWString str(psz);
        EXPECT_WSTR(u"dflt", str.ReadCountedToken(ETokenRead::Remove, u"dflt"));
        EXPECT_WSTR(psz, str) << "the remove form leaves a malformed text alone";
        // The cursor form must fail in the same way and leave the position where it was.
        int nPos = 0;
        EXPECT_WSTR(u"dflt", str.ReadCountedToken(nPos, u"dflt"));
        EXPECT_EQ(0, nPos);
    }
}

TEST(WStringTest, CursorFormAdvancesAndStopsAtAMalformedToken)
{
    const CWString str(u"(1:a)(2:bc)(9:bad)(1:z)");
    int nPos = 0;
    EXPECT_WSTR(u"a", str.ReadCountedToken(nPos));
    // The token (1:a) takes 5 units and (2:bc) another 6, hence 5 and then 11.
    EXPECT_EQ(5, nPos);
    EXPECT_WSTR(u"bc", str.ReadCountedToken(nPos, u"x"));
    EXPECT_EQ(11, nPos);
    // Nine units from behind the colon reach exactly to the end of the text, so no closer is left.
    // The valid token (1:z) behind it is not reached, so a loop over tokens must stop when the
    // position no longer moves.
    EXPECT_WSTR(u"", str.ReadCountedToken(nPos)) << "malformed: the default";
    EXPECT_EQ(11, nPos) << "the cursor stays at the malformed token";
    EXPECT_EQ(-3, str.ReadCountedInt(nPos, -3));
    EXPECT_EQ(11, nPos);

    // A position past the end is left alone too, not moved back to the length.
    nPos = 99;
    EXPECT_WSTR(u"", str.ReadCountedToken(nPos));
    EXPECT_EQ(99, nPos);
}

TEST(WStringTest, CountedTokenDetection)
{
    struct SCase {
        const char16_t* szText;
        bool bExpected;
    };
    // Only an opener, at least one digit and a colon are looked for. The text (12:abc passes
    // although it is too short for its length, so a read after a true result can still give the
    // default.
    const SCase kCases[] = {
        {u"(1:", true}, {u"(12:abc", true}, {u"(:", false}, {u"(a:", false},
        {u"1:", false}, {u"(1", false},     {u"", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(Show(c.szText));
        EXPECT_EQ(c.bExpected, CWString(c.szText).StartsWithCountedToken());
    }
}

TEST(WStringTest, AnsiConversions)
{
    // The bytes follow Windows-1252, where 80 is the euro sign; in Latin-1 it would be a control
    // character.
    EXPECT_WSTR(u"caf\u00E9 \u20AC", CWString::FromAnsi("caf\xE9 \x80"));
    const auto spAnsi = CWString(u"caf\u00E9 \u20AC").ToAnsiBuffer();
    // This check has to end the test on failure, because the next line reads through the pointer.
    ASSERT_TRUE(spAnsi);
    EXPECT_STREQ("caf\xE9 \x80", spAnsi.get());
}

TEST(WStringTest, ConcatenationAndOrdering)
{
    const CWString a(u"ab");
    EXPECT_WSTR(u"abcd", a + CWString(u"cd"));
    EXPECT_WSTR(u"abcd", a + u"cd");
    EXPECT_WSTR(u"cdab", u"cd" + a);
    EXPECT_WSTR(u"ab!", a + u'!');
    // The order goes by the first unit that differs and not by length, so the longer ab comes
    // before b.
    EXPECT_TRUE(CWString(u"ab") < CWString(u"b"));
    EXPECT_FALSE(CWString(u"b") < CWString(u"ab"));
    EXPECT_TRUE(a == u"ab");
    EXPECT_TRUE(a != u"AB");
}

} // namespace
