/*
 * Checks the functions that tidy names and text: title case, spacing, separators, moving a leading
 * article, path and URL tests, and HTML entities. Most tests walk a table whose rows give the
 * input, the expected text and the reason, and the reason is traced so that a failure names its
 * row. Functions that edit in place get a new string for each row. The combined name cleanup
 * depends on the order of its steps, since one step prepares the text for the next.
 */
#include "core/TextCleanup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Comparing UTF-8 lets gtest print readable text when a row fails.
std::string CleanUtf8(const CWString& str)
{
    return str.ToUtf8();
}

} // namespace

TEST(TextCleanupCase, ToTitleCasePerStyle)
{
    struct SCase {
        const char16_t* pszText;
        // Styles 0 to 4 select title case, each word, first word, upper case and lower case. Other
        // numbers leave the text alone.
        int nStyle;
        const char* szExpected;
        const char* szWhy;
    };
    // In style 0 a small word stays lower when a single blank comes before it and it is neither
    // first nor last. So "of" and "the" stay lower inside "The Lord of the Rings", while "for" at
    // the end of "What Are You Waiting For" gets its capital. A bracket or a second blank in front
    // also brings the capital back. Abbreviations such as DJ are raised in styles 0, 1 and 2, but
    // style 4 gives "hello dj".
    const SCase kCases[] = {
        {u"the lord of the rings", 0, "The Lord of the Rings", "small words stay inside"},
        {u"THE LORD OF THE RINGS", 0, "The Lord of the Rings", "lower-cased first"},
        {u"what are you waiting for", 0, "What Are You Waiting For", "a small last word is capitalised"},
        {u"song feat. artist", 0, "Song feat. Artist", "feat. with its point"},
        {u"song (feat. artist)", 0, "Song (Feat. Artist)", "after a bracket, not a single blank"},
        {u"rock  and roll", 0, "Rock  And Roll", "after two blanks"},
        {u"rock n' roll", 0, "Rock n' Roll", "n'"},
        {u"vs. the world", 0, "Vs. The World", "first word, and a word after \". \""},
        {u"ac/dc back in black", 0, "AC/DC Back in Black", "abbreviations in upper case"},
        {u"world war ii", 0, "World War II", "roman numerals"},
        {u"usa for africa", 0, "USA for Africa", "usa"},
        {u"o'brien's song", 0, "O'Brien's Song", "letter after an apostrophe"},
        {u"i'm here", 0, "I'm Here", "not after I"},
        {u"don't stop", 0, "Don't Stop", "an inner apostrophe"},
        {u"2nd chance", 0, "2nd Chance", "a word starting with a digit stays"},
        {u"\"quoted\" words", 0, "\"Quoted\" Words", "the first letter, not the first unit"},
        {u"\u00e9lan vital", 0, "\u00c9lan Vital", "non-ASCII letters"},
        {u"the lord of the rings", 1, "The Lord Of The Rings", "every word"},
        {u"dj shadow", 1, "DJ Shadow", "every word with an abbreviation"},
        {u"THE LORD OF THE RINGS", 2, "The lord of the rings", "first word only"},
        {u"hello dj", 2, "Hello DJ", "first word only, abbreviations still upper"},
        {u"Hello World", 3, "HELLO WORLD", "upper case"},
        {u"Hello DJ", 4, "hello dj", "lower case, no abbreviations"},
        {u"MiXeD", 5, "MiXeD", "unknown style leaves the text"},
        {u"MiXeD", -1, "MiXeD", "no style leaves the text"},
        {u"", 0, "", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // ToTitleCase changes its argument, so the row's literal is copied into a string first.
        CWString str = c.pszText;
        ToTitleCase(str, c.nStyle);
        EXPECT_EQ(c.szExpected, CleanUtf8(str));
    }
}

TEST(TextCleanupNames, CleanUpNameSteps)
{
    SCleanUpNameOptions all;
    all.m_bSingleSpacing = true;
    all.m_nCaseStyle = kTitleCaseTitle;
    all.m_bUnderscoresToSpaces = true;
    all.m_bTrimBlanksAndDashes = true;
    all.m_bMoveArticle = true;
    // Copied after all the steps are switched on, so that onlyThe and noArticle each differ from
    // the full set in one flag.
    SCleanUpNameOptions onlyThe = all;
    onlyThe.m_bOnlyTheArticle = true;
    SCleanUpNameOptions noArticle = all;
    noArticle.m_bMoveArticle = false;
    // Leaves the defaults untouched. The row that uses it shows that a default case style must not
    // alter the text either.
    const SCleanUpNameOptions none;
    SCleanUpNameOptions everyWord;
    everyWord.m_nCaseStyle = kTitleCaseEveryWord;
    SCleanUpNameOptions trimOnly;
    trimOnly.m_bTrimBlanksAndDashes = true;

    struct SCase {
        const char16_t* pszText;
        // Rows point at the option sets above, so several rows can share one set and the sets must
        // outlive the table.
        const SCleanUpNameOptions* pOptions;
        const char* szExpected;
        const char* szWhy;
    };
    // The first row passes through "the beatles -- live" once underscores and outer blanks are
    // gone, then "The Beatles - Live", and ends with the article behind the comma. Underscores
    // have to go before the article is looked for, because "the_beatles" has no blank after "the".
    // Title case also comes before the move: "THE the" becomes "The The" and then "The, The". An
    // article with nothing after it stays where it is.
    const SCase kCases[] = {
        {u"  the_beatles -- live  ", &all, "Beatles - Live, The", "every step"},
        {u"a tribe called quest", &all, "Tribe Called Quest, A", "a moves"},
        {u"an-other", &all, "An-Other", "an needs a blank after it"},
        {u"an apple", &onlyThe, "An Apple", "a and an stay when skipped"},
        {u"THE the", &onlyThe, "The, The", "the article keeps its case after title case"},
        {u"the", &all, "The", "only the article"},
        {u"the_ beatles", &noArticle, "The Beatles", "underscores, spacing and case without the move"},
        {u"hello world\nsecond line", &everyWord, "Hello World\nSecond Line", "title case per line"},
        {u"- -name- -", &trimOnly, "name", "blanks and dashes off both ends"},
        {u" __Odd_  Name__ ", &none, " __Odd_  Name__ ", "no option changes nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWString str = c.pszText;
        CleanUpName(str, *c.pOptions);
        EXPECT_EQ(c.szExpected, CleanUtf8(str));
    }
}

TEST(TextCleanupSpacing, TidyTextSpacing)
{
    struct SCase {
        const char16_t* pszText;
        const char* szExpected;
        const char* szWhy;
    };
    // Dashes and blanks follow different rules. In "a---b" the first two dashes become one and the
    // third is kept, giving "a--b", whereas four blanks shrink to one.
    const SCase kCases[] = {
        {u"a--b", "a-b", "double dash"},
        {u"a---b", "a--b", "dashes are replaced once, not repeatedly"},
        {u"a - - b", "a - b", "dash blank dash"},
        {u"a    b", "a b", "blanks collapse repeatedly"},
        {u"(  a  )", "(a)", "blanks inside brackets"},
        {u"a-b (c)", "a-b (c)", "already tidy"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWString str = c.pszText;
        TidyTextSpacing(str);
        EXPECT_EQ(c.szExpected, CleanUtf8(str));
    }
}

// One removal can expose the next. In "Artist - () - Title" dropping the brackets leaves two
// separators in a row, which then become one. In "[] - Title ()" the separator leads the text only
// after the square brackets have gone. This is why a single pass would not be enough.
TEST(TextCleanupSeparators, CleanUpSeparatorsUntilStable)
{
    struct SCase {
        const char16_t* pszText;
        const char* szExpected;
        const char* szWhy;
    };
    // A lone "-" is kept, although a dash at the start or end of a longer text is removed.
    const SCase kCases[] = {
        {u"Artist - Title", "Artist - Title", "already clean"},
        {u"Title ()", "Title", "empty parentheses"},
        {u"Title [] (Live)", "Title (Live)", "empty square brackets"},
        {u"Title ( )", "Title", "blank inside brackets"},
        {u"Artist -  - Title", "Artist - Title", "doubled separator"},
        {u"Artist - - Title", "Artist - Title", "doubled separator, one blank"},
        {u"Artist - () - Title", "Artist - Title", "empty brackets between separators"},
        {u"Album ( - 2001)", "Album (2001)", "separator after an opening bracket"},
        {u"Album (Live - )", "Album (Live)", "separator before a closing bracket"},
        {u"Album [ - x]", "Album [x]", "square brackets"},
        {u" - Title", "Title", "leading separator"},
        {u"- Title", "Title", "leading dash"},
        {u": Title", "Title", "leading colon"},
        {u"Artist -", "Artist", "trailing dash"},
        {u"Artist - ", "Artist", "trailing separator"},
        {u"[] - Title ()", "Title", "everything at once"},
        {u"-", "-", "a lone dash"},
        {u"", "", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWString str = c.pszText;
        CleanUpSeparators(str);
        EXPECT_EQ(c.szExpected, CleanUtf8(str));
    }
}

TEST(TextCleanupNames, LeadingArticleLength)
{
    struct SCase {
        const char16_t* pszText;
        bool bOnlyThe;
        // The length includes the blank after the article, so "The " counts 4 and a caller can cut
        // the text there. Without that blank the result is 0, which covers "Theatre" and also "A"
        // alone. With bOnlyThe set, "a" and "an" give 0 too.
        int nExpected;
    };
    const SCase kCases[] = {
        {u"The Beatles", false, 4}, {u"the beatles", true, 4}, {u"An Apple", false, 3}, {u"An Apple", true, 0},
        {u"A Band", false, 2},      {u"a band", true, 0},      {u"Theatre", false, 0},  {u"Another", false, 0},
        {u"A", false, 0},           {u"", false, 0},
    };
    for (const auto& c : kCases) {
        // These rows carry no reason, so the input text itself identifies a failing one.
        SCOPED_TRACE(CleanUtf8(c.pszText));
        EXPECT_EQ(c.nExpected, LeadingArticleLength(c.pszText, c.bOnlyThe));
    }
}

TEST(TextCleanupPaths, AfterLastCharAndUrls)
{
    EXPECT_EQ("c", CleanUtf8(AfterLastChar(u"a/b/c", u'/')));
    // Without the separator the whole text comes back, so a bare file name needs no special case.
    // A text that ends in the separator gives an empty result.
    EXPECT_EQ("abc", CleanUtf8(AfterLastChar(u"abc", u'/')));
    EXPECT_EQ("", CleanUtf8(AfterLastChar(u"abc/", u'/')));
    EXPECT_EQ("", CleanUtf8(AfterLastChar(u"", u'/')));

    EXPECT_TRUE(IsUrlText(u"http://example.com"));
    EXPECT_TRUE(IsUrlText(u"d01o://server/library"));
    EXPECT_FALSE(IsUrlText(u"/home/user/a.mp3"));
    // There is one slash after the colon here, not two, so a path with a drive letter is not taken
    // for a URL.
    EXPECT_FALSE(IsUrlText(u"c:/x"));
    EXPECT_FALSE(IsUrlText(u""));
}

TEST(TextCleanupPaths, IsVolumeIdPath)
{
    struct SCase {
        const char16_t* pszPath;
        char16_t chSeparator;
        bool bExpected;
        const char* szWhy;
    };
    // The form is "(0x", eight characters, "):" and the separator, which makes 3 + 8 + 2 + 1 = 14
    // units. At 13 units the separator is missing. The x must be lower case, while the eight
    // characters may be anything, as the row with Z shows.
    const SCase kCases[] = {
        {u"(0x1234ABCD):/music/a.mp3", u'/', true, "slash form"},
        {u"(0x1234ABCD):\\music\\a.mp3", u'\\', true, "backslash form"},
        {u"(0x1234ABCD):\\music", u'/', false, "other separator"},
        {u"(0x1234ABCD):/", u'/', true, "14 units"},
        {u"(0x1234ABCD):", u'/', false, "13 units"},
        {u"(0x1234ABC):/a", u'/', false, "seven digits"},
        {u"(0X1234ABCD):/a", u'/', false, "upper-case X"},
        {u"(0xZZZZZZZZ):/a", u'/', true, "the digits are not checked"},
        {u"/home/user/a.mp3", u'/', false, "plain path"},
        {u"", u'/', false, "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.bExpected, IsVolumeIdPath(c.pszPath, c.chSeparator));
    }
    EXPECT_TRUE(IsVolumeIdPath(u"(0x1234ABCD):/a")) << "'/' is the default separator";
}

TEST(TextCleanupHtml, EscapeHtmlEntities)
{
    CWString str = u"Tom & \"Jerry\" <b>'s</b>";
    EscapeHtmlEntities(str);
    // The & of a freshly written "&lt;" must not be escaped again, or the result would hold
    // "&amp;lt;". Apostrophes are left as they are.
    EXPECT_EQ("Tom &amp; &quot;Jerry&quot; &lt;b&gt;'s&lt;/b&gt;", CleanUtf8(str));
    DecodeHtmlEntities(str);
    EXPECT_EQ("Tom & \"Jerry\" <b>'s</b>", CleanUtf8(str)) << "decoding undoes escaping";
}

TEST(TextCleanupHtml, DecodeHtmlEntities)
{
    struct SCase {
        const char16_t* pszText;
        // Expected text is UTF-16 here, so that characters can be given by code point. Both sides
        // are converted to UTF-8 for the comparison.
        const char16_t* pszExpected;
        const char* szWhy;
    };
    // Decoding does not look again at what it has written: "&amp;lt;" gives "&lt;" and not "<".
    // 128512 is 0x1F600, so the decimal and hexadecimal forms must give the same surrogate pair.
    // Zero, the surrogate 0xD800 and 0x110000, which is one past the last code point, stand for no
    // character and stay as written. So does a reference with a wrong digit, without digits or
    // without its semicolon.
    const SCase kCases[] = {
        {u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'", "the markup five"},
        {u"caf&eacute; &Eacute;", u"caf\u00e9 \u00c9", "names are case-sensitive"},
        {u"&nbsp;&yuml;&Yuml;&fnof;", u"\u00a0\u00ff\u0178\u0192", "Latin-1 and beyond"},
        {u"&thetasym;&hellip;&euro;&diams;", u"\u03d1\u2026\u20ac\u2666", "symbols, the longest name"},
        {u"&#65;&#x42;&#X43;", u"ABC", "decimal and hexadecimal"},
        {u"&#128512;&#x1F600;", u"\U0001F600\U0001F600", "above U+FFFF: a surrogate pair"},
        {u"&amp;lt;", u"&lt;", "one pass only"},
        {u"&unknown; &amp AT&T & amp;", u"&unknown; &amp AT&T & amp;", "unknown, unterminated or loose"},
        {u"&#0;&#xD800;&#x110000;&#;&#x;&#12a;", u"&#0;&#xD800;&#x110000;&#;&#x;&#12a;", "no character"},
        {u"&#99999999999999;", u"&#99999999999999;", "too long to be a character"},
        {u"", u"", "empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWString str = c.pszText;
        DecodeHtmlEntities(str);
        EXPECT_EQ(CleanUtf8(c.pszExpected), CleanUtf8(str));
    }
}
