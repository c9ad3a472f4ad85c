/*
 * Exercises the text array: clamped edits, splitting and joining, the packed text form, removal by
 * value, and sorting through a replaceable comparison hook. Arrays are built from literals,
 * changed, then turned into UTF-8 strings and compared as a whole, so both order and count are
 * checked. The hooks are global state shared by the tests, so a test that installs its own puts
 * the defaults back at its end.
 */
#include "core/WStringArray.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/CoreHooks.h"

namespace {

// Converts to plain strings, which the test library can compare as one vector and print readably.
std::vector<std::string> Items(const CWStringArray& array)
{
    std::vector<std::string> a;
    for (const auto& str : array)
        a.push_back(str.ToUtf8());
    return a;
}

CWStringArray Make(std::initializer_list<const char16_t*> items)
{
    CWStringArray array;
    for (const char16_t* psz : items)
        array.Add(psz);
    return array;
}

using VS = std::vector<std::string>;

TEST(WStringArrayTest, EditsClampTheirIndexes)
{
    CWStringArray array;
    EXPECT_EQ(0, array.Add(u"b"));
    EXPECT_EQ(1, array.Add(u"d"));
    // An index below zero inserts at the front and one past the end appends: b d becomes a b d,
    // then a b d e, and index 2 then takes the c.
    array.InsertAt(-5, u"a");
    array.InsertAt(99, u"e");
    array.InsertAt(2, u"c");
    EXPECT_EQ((VS{"a", "b", "c", "d", "e"}), Items(array));

    // Only two elements follow index 3, so the count of 99 is cut to 2.
    array.RemoveAt(3, 99);
    EXPECT_EQ((VS{"a", "b", "c"}), Items(array));
    // A start outside the array removes nothing; it is not moved to the nearest element as
    // InsertAt does.
    array.RemoveAt(-1, 1);
    array.RemoveAt(5, 1);
    EXPECT_EQ(3, array.GetCount());
    array.RemoveAt(0);
    EXPECT_EQ((VS{"b", "c"}), Items(array));

    EXPECT_EQ("c", array.GetAtOrEmpty(1).ToUtf8());
    EXPECT_TRUE(array.GetAtOrEmpty(2).IsEmpty());
    EXPECT_TRUE(array.GetAtOrEmpty(-1).IsEmpty());

    array.SetSize(4);
    EXPECT_EQ((VS{"b", "c", "", ""}), Items(array));
    array.SetSize(1);
    EXPECT_EQ((VS{"b"}), Items(array));

    CWStringArray other;
    other.Copy(array);
    // The array is source and target at once, so the append must stop after the one element it
    // held at the start.
    other.Append(other);
    EXPECT_EQ((VS{"b", "b"}), Items(other));
    other.RemoveAll();
    EXPECT_TRUE(other.IsEmpty());
}

TEST(WStringArrayTest, SplitEmptyHandling)
{
    struct SCase {
        const char16_t* szText;
        bool bTrim;
        ESplitEmpty eEmpty;
        VS aExpected;
    };
    // A trailing separator opens one more, empty piece. Keep stores it, NoItemForEmptyText leaves
    // it out but keeps empty pieces before it, and DropAll removes all empty ones. Trimming comes
    // before that choice: the last piece of " a ; b ;  " is two spaces, which DropAll drops when
    // trimmed.
    const SCase kCases[] = {
        {u"", false, ESplitEmpty::Keep, {""}},
        {u"", false, ESplitEmpty::NoItemForEmptyText, {}},
        {u"", false, ESplitEmpty::DropAll, {}},
        {u"a", false, ESplitEmpty::NoItemForEmptyText, {"a"}},
        {u"a;;b", false, ESplitEmpty::Keep, {"a", "", "b"}},
        {u"a;;b", false, ESplitEmpty::NoItemForEmptyText, {"a", "", "b"}},
        {u"a;;b", false, ESplitEmpty::DropAll, {"a", "b"}},
        {u"a;b;", false, ESplitEmpty::Keep, {"a", "b", ""}},
        {u"a;b;", false, ESplitEmpty::NoItemForEmptyText, {"a", "b"}},
        {u";a", false, ESplitEmpty::NoItemForEmptyText, {"", "a"}},
        {u";", false, ESplitEmpty::NoItemForEmptyText, {""}},
        {u" a ; b ;  ", true, ESplitEmpty::Keep, {"a", "b", ""}},
        {u" a ; b ;  ", true, ESplitEmpty::DropAll, {"a", "b"}},
        {u" a ; b ", false, ESplitEmpty::Keep, {" a ", " b "}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << CWString(c.szText).ToUtf8() << " trim " << c.bTrim << " mode "
                                        << static_cast<int>(c.eEmpty));
        // The old element shows that Split replaces the content, even when the result has no
        // items.
        CWStringArray array = Make({u"old"});
        EXPECT_TRUE(array.Split(c.szText, u";", c.bTrim, c.eEmpty));
        EXPECT_EQ(c.aExpected, Items(array));
    }

    CWStringArray array;
    array.Split(u"a > b > c", u" > ", false, ESplitEmpty::Keep);
    EXPECT_EQ((VS{"a", "b", "c"}), Items(array)) << "a separator of several units";
    array.SplitSemicolon(u"x;y");
    EXPECT_EQ((VS{"x", "y"}), Items(array));
    array.SplitPath(u"Music\\Artist\\");
    EXPECT_EQ((VS{"Music", "Artist"}), Items(array));
    array.SplitPath(u"");
    EXPECT_EQ(VS{}, Items(array));
    array = Make({u"p;q"});
    // The text to split lives in an element that the split itself replaces, so it must stay
    // readable until the last piece is taken.
    array.Split(array.ElementAt(0), u";", false, ESplitEmpty::Keep);
    EXPECT_EQ((VS{"p", "q"}), Items(array)) << "splitting an element of the array itself";
}

TEST(WStringArrayTest, JoinVariants)
{
    const CWStringArray array = Make({u"a", u"b", u"c"});
    // Starts as true, so the false expected below proves that Join writes the flag.
    bool bCut = true;
    EXPECT_EQ("a|b|c", array.Join(u"|", -1, false, &bCut).ToUtf8());
    EXPECT_FALSE(bCut);
    EXPECT_EQ("a|b", array.Join(u"|", 2, false, &bCut).ToUtf8());
    EXPECT_TRUE(bCut);
    EXPECT_EQ("c\\b\\a", array.Join(u"\\", -1, true).ToUtf8());
    EXPECT_EQ("b > a", array.Join(u" > ", 2, true).ToUtf8()) << "reversed takes the first elements, last first";
    EXPECT_EQ("", array.Join(u"|", 0, false, &bCut).ToUtf8());
    EXPECT_TRUE(bCut);
    EXPECT_EQ("a,b,c", array.JoinWithChar(u',').ToUtf8());
    EXPECT_EQ("", CWStringArray().Join(u"|").ToUtf8());

    EXPECT_EQ("c", array.GetLastOrEmpty().ToUtf8());
    EXPECT_EQ("a\\b", array.JoinAllButLast().ToUtf8());
    EXPECT_EQ("", Make({u"x"}).JoinAllButLast().ToUtf8());

    CWString strOut;
    // A limit of 2 for three elements adds the closing remark after the last separator, while a
    // limit of 3 equals the count and adds none.
    JoinWithOverflowText(array, strOut, 2, u"; ");
    EXPECT_EQ("a; b; <too many items to display>", strOut.ToUtf8());
    JoinWithOverflowText(array, strOut, 3, u"; ");
    EXPECT_EQ("a; b; c", strOut.ToUtf8());
}

TEST(WStringArrayTest, PackedFormRoundTrips)
{
    // The packed form is a run of counted tokens: first the version, 1, then the number of
    // elements, then one token for each element.
    EXPECT_EQ("(1:1)(1:0)", CWStringArray().SaveCounted().ToUtf8());

    const CWStringArray array = Make({u"a", u"", u"(2:x)", u"\U0001F600"});
    const CWString strPacked = array.Pack();
    // Lengths count UTF-16 units, so the emoji has 2. The element (2:x) is taken by its length of
    // 5, so its brackets can't be mistaken for a token.
    EXPECT_EQ("(1:1)(1:4)(1:a)(0:)(5:(2:x))(2:\xF0\x9F\x98\x80)", strPacked.ToUtf8());
    EXPECT_EQ(strPacked, array.SaveToText());

    CWStringArray loaded = Make({u"stale"});
    EXPECT_TRUE(loaded.Unpack(strPacked));
    EXPECT_EQ(Items(array), Items(loaded));
    EXPECT_TRUE(loaded.LoadFromText(u"(1:1)(1:0)"));
    EXPECT_TRUE(loaded.IsEmpty());
}

TEST(WStringArrayTest, LoadingBadTextFailsAndLeavesTheArrayEmpty)
{
    struct SCase {
        const char16_t* szText;
        const char* szWhy;
    };
    // Each row breaks one step of loading: version, count or elements. A count of 2000000000 must
    // fail on the short text and not lead to a huge allocation.
    const SCase kCases[] = {
        {u"(1:2)(1:0)", "version 2"},
        {u"", "empty text"},
        {u"(1:1)", "no count"},
        {u"(1:1)(1:2)(1:a)", "fewer elements than the count"},
        {u"(1:1)(1:1)(5:a)", "a damaged element"},
        {u"(1:1)(10:2000000000)(0:)", "a count far beyond the text"},
        {u"(1:1)(2:-1)", "a negative count"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWStringArray array = Make({u"stale"});
        EXPECT_FALSE(array.LoadCounted(c.szText));
        EXPECT_TRUE(array.IsEmpty());
    }
}

TEST(WStringArrayTest, ValueRemovalAndDuplicates)
{
    CWStringArray array = Make({u"Rock", u"rock", u"Pop", u"ROCK"});
    // The result is the number of elements left, not removed: one of four goes here and gives 3,
    // then two of three go and give 1.
    EXPECT_EQ(3, array.RemoveValue(u"rock", ECase::Sensitive));
    EXPECT_EQ((VS{"Rock", "Pop", "ROCK"}), Items(array));
    EXPECT_EQ(1, array.RemoveValue(u"rock", ECase::Insensitive));
    EXPECT_EQ((VS{"Pop"}), Items(array));

    array = Make({u"\u00C4rger", u"b", u"\u00E4RGER", u"B", u"c"});
    array.RemoveDuplicates();
    EXPECT_EQ((VS{"\xC3\x84rger", "b", "c"}), Items(array)) << "the first stays, non-ASCII case ignored";
    EXPECT_TRUE(array.ContainsNoCase(u"\u00E4RGER"));
    EXPECT_FALSE(array.ContainsNoCase(u"\u00E4RGE"));
}

// The hook is a plain function pointer and can't carry state, so the comparison leaves its last
// arguments here for the test to read.
int s_nLastKind = 0;
int s_nLastOption = 0;

int CompareReversed(const CWString& a, const CWString& b, int nKind, int nOption)
{
    s_nLastKind = nKind;
    s_nLastOption = nOption;
    // Swapping the operands turns the ordinal order around, so the capital A, lowest by value,
    // comes last.
    return b.Compare(a);
}

int CompareAtRandom(const CWString&, const CWString&, int, int)
{
    // The fixed seed makes a failure repeatable, and the static generator goes on from call to
    // call. The results -1, 0 and 1 follow no consistent order.
    static std::mt19937 s_random(7);
    return static_cast<int>(s_random() % 3) - 1;
}

TEST(WStringArrayTest, SortGoesThroughTheComparisonHook)
{
    ResetCoreHooks();
    CWStringArray array = Make({u"b", u"A", u"c", u"a"});
    SortStringArray(array);
    EXPECT_EQ((VS{"A", "a", "b", "c"}), Items(array)) << "default: no case, stable";

    // Starts from the current hooks, so that only the comparison changes.
    SCoreHooks hooks = GetCoreHooks();
    hooks.pfnCompareTyped = &CompareReversed;
    InstallCoreHooks(hooks);
    SortStringArray(array);
    EXPECT_EQ((VS{"c", "b", "a", "A"}), Items(array));
    EXPECT_EQ(kNoValueKind, s_nLastKind);
    EXPECT_EQ(kDefaultSortMode, s_nLastOption);
    SortStringArray(array, 3, 1);
    EXPECT_EQ(3, s_nLastKind);
    EXPECT_EQ(1, s_nLastOption);

    // An inconsistent comparison must neither crash nor lose elements.
    hooks.pfnCompareTyped = &CompareAtRandom;
    InstallCoreHooks(hooks);
    CWStringArray big;
    for (int i = 0; i < 200; ++i)
        big.Add(CWString::FormatNew(u"%d", i));
    SortStringArray(big);
    // Only the count can be checked, since random answers define no order.
    EXPECT_EQ(200, big.GetCount());
    ResetCoreHooks();
}

TEST(WStringArrayTest, InstallingHooksKeepsDefaultsForMissingEntries)
{
    // All entries are null here; each must be filled with its default, or the calls below would go
    // through a null pointer.
    SCoreHooks hooks{};
    InstallCoreHooks(hooks);
    EXPECT_EQ("x", GetCoreHooks().pfnTranslate(u"x").ToUtf8());
    EXPECT_EQ(0, GetCoreHooks().pfnCompareTyped(u"\u00C4", u"\u00E4", kNoValueKind, kDefaultSortMode));
    ResetCoreHooks();
}

} // namespace
