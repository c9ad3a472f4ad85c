// Named text properties: typed access, the counted text form and its order.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PropertyObject.h"

namespace {

// GetNextProperty fetches a pair and advances the position in one call, and its false result ends
// the loop, so an empty object gives an empty list.
std::vector<std::string> NamesInOrder(const CPropertyObject& obj)
{
    std::vector<std::string> aNames;
    CWString strName, strValue;
    for (auto pos = obj.GetStartPosition(); obj.GetNextProperty(pos, strName, strValue);)
        aNames.push_back(strName.ToUtf8());
    return aNames;
}

CWString SavedText(const CPropertyObject& obj, bool bWithProperties = true)
{
    CWString str;
    obj.SaveToText(str, bWithProperties);
    return str;
}

// A fixed sequence whose order is worked out by hand: no-case hashes "b" 98 -> bucket 0
// of 7, "c" 99 -> 1, "\u00E9" 233 -> 2, "a" 97 and "h" 104 -> 6, in insertion order.
CPropertyObject MakeRecorded()
{
    CPropertyObject obj;
    obj.SetString(u"a", u"1");
    obj.SetInt(u"b", 2);
    obj.SetString(u"h", u"x");
    obj.SetString(u"c", u"");
    obj.SetString(u"\u00C9", u"\u00FC");
    obj.SetString(u"B", u"3"); // replaces b's value; the name keeps its first spelling
    return obj;
}

const char16_t kRecordedText[] = u"(1:5)(1:b)(1:3)(1:c)(0:)(1:\u00C9)(1:\u00FC)(1:a)(1:1)(1:h)(1:x)";

// Counts destructor calls. The destructor overrides a virtual one, so a delete through a
// CPropertyObject pointer is counted too. The counter is shared by all instances and must be reset
// before use.
struct SCountedObject : CPropertyObject {
    static inline int s_nDeleted = 0;
    ~SCountedObject() override { ++s_nDeleted; }
};

} // namespace

TEST(PropertyObject, StringsByNameIgnoringCase)
{
    CPropertyObject obj;
    EXPECT_FALSE(obj.HasProperty(u"Name"));
    EXPECT_EQ(CWString(u"dflt"), obj.GetString(u"Name", u"dflt"));

    obj.SetString(u"Name", u"");
    EXPECT_TRUE(obj.HasProperty(u"NAME"));
    EXPECT_EQ(CWString(), obj.GetString(u"name", u"dflt")) << "an empty property is not absent";

    // With the last argument true, an empty value removes the property instead of storing it; for
    // a name that does not exist, as with "Other" below, nothing is added.
    obj.SetString(u"name", u"", true);
    EXPECT_FALSE(obj.HasProperty(u"Name"));
    obj.SetString(u"Other", u"", true);
    EXPECT_EQ(0, obj.GetCount());

    obj.SetString(u"Name", u"Value");
    EXPECT_TRUE(obj.Remove(u"NAME"));
    EXPECT_FALSE(obj.Remove(u"NAME"));
}

TEST(PropertyObject, GetIntParsesStoredText)
{
    struct SCase {
        const char16_t* szText;
        int nExpected;
    };
    // The default of 5 stands in only for an absent name. Text that is present but holds no number
    // gives 0, and numbers beyond the int range stop at its limits.
    const SCase kCases[] = {
        {u"42", 42},
        {u" -7", -7},
        {u"+3", 3},
        {u"12abc", 12},
        {u"abc", 0},
        {u"", 0},
        {u"99999999999", INT_MAX},
        {u"-99999999999", INT_MIN},
        {u"-2147483648", INT_MIN},
    };
    CPropertyObject obj;
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.szText).ToUtf8());
        obj.SetString(u"n", c.szText);
        EXPECT_EQ(c.nExpected, obj.GetInt(u"n", 5));
    }
    EXPECT_EQ(5, obj.GetInt(u"absent", 5));
    obj.SetInt(u"n", -123);
    EXPECT_EQ(CWString(u"-123"), obj.GetString(u"n"));
}

TEST(PropertyObject, DoublesAndPointersRoundTripExactly)
{
    CPropertyObject obj;
    // 1.0 / 3.0 needs all its digits and 1e-310 is below the normal range, so a fixed number of
    // decimals would not bring them back.
    for (double d : {0.1, -2.5e300, 1.0 / 3.0, 0.0, 1e-310}) {
        SCOPED_TRACE(d);
        obj.SetDouble(u"d", d);
        EXPECT_EQ(d, obj.GetDouble(u"d"));
    }
    obj.SetDouble(u"d", 2.5);
    EXPECT_EQ(CWString(u"2.5"), obj.GetString(u"d")) << "a '.' whatever the locale";
    EXPECT_EQ(7.5, obj.GetDouble(u"absent", 7.5));
    obj.SetString(u"d", u"junk");
    // As with integers, unreadable text gives 0 and not the default passed in.
    EXPECT_EQ(0.0, obj.GetDouble(u"d", 7.5));

    // The address is only a bit pattern and is never dereferenced. Its top bit is set, so storing
    // it as a signed or 32-bit number would change the text.
    auto* p = reinterpret_cast<void*>(uintptr_t(0xFFFF800012345678ull));
    obj.SetPointer(u"p", p);
    EXPECT_EQ(CWString(u"18446603336526616184"), obj.GetString(u"p")) << "all 64 bits kept";
    EXPECT_EQ(p, obj.GetPointer(u"p"));
    EXPECT_EQ(&obj, obj.GetPointer(u"absent", &obj));
}

TEST(PropertyObject, SaveToTextWritesRecordedTextInMapOrder)
{
    const CPropertyObject obj = MakeRecorded();
    EXPECT_EQ(CWString(kRecordedText), SavedText(obj));
    EXPECT_EQ((std::vector<std::string>{"b", "c", "\u00C9", "a", "h"}), NamesInOrder(obj));
    // Without properties only a count of 0 is written, the same text that an empty object gives.
    EXPECT_EQ(CWString(u"(1:0)"), SavedText(obj, false));
    EXPECT_EQ(CWString(u"(1:0)"), SavedText(CPropertyObject()));

    CWString strOut = u"prefix";
    obj.SaveToText(strOut, false);
    EXPECT_EQ(CWString(u"prefix(1:0)"), strOut) << "appends";
}

TEST(PropertyObject, SaveAsLoadedReadsBackToTheSameBytes)
{
    // Grown to 31 buckets, then back to 10 entries: a load sizes 7 buckets for them.
    CPropertyObject shrunk;
    // Removing entries does not shrink the table, so the ten that remain are still ordered by 31
    // buckets.
    for (int i = 0; i < 30; ++i)
        shrunk.SetInt(CWString::FromUtf8("Key " + std::to_string(i)), i);
    for (int i = 10; i < 30; ++i)
        shrunk.Remove(CWString::FromUtf8("Key " + std::to_string(i)));
    CWString strAsLoaded;
    // Writes the pairs in the order a freshly loaded object will have, so saving again after a
    // load gives identical text. Plain SaveToText does not promise this for a table that has
    // shrunk.
    shrunk.SaveToTextAsLoaded(strAsLoaded);
    CPropertyObject loaded;
    ASSERT_TRUE(loaded.LoadFromTextAll(strAsLoaded));
    EXPECT_TRUE(loaded.IsEqual(shrunk));
    EXPECT_EQ(SavedText(loaded), strAsLoaded);
    EXPECT_NE(SavedText(shrunk), strAsLoaded) << "the plain text keeps the grown map's order";
}

TEST(PropertyObject, LoadFromTextAllRoundTrips)
{
    CPropertyObject loaded;
    loaded.SetString(u"stale", u"gone after the load");
    ASSERT_TRUE(loaded.LoadFromTextAll(kRecordedText));
    EXPECT_TRUE(loaded.IsEqual(MakeRecorded()));
    EXPECT_FALSE(loaded.HasProperty(u"stale"));
    EXPECT_EQ(CWString(kRecordedText), SavedText(loaded));

    // Large enough to have grown twice: the order still survives a load.
    CPropertyObject big;
    // 7919 and 1000 have no common factor, so the 70 names are all different, and they arrive out
    // of numeric order: 0, 919, 838 and so on.
    for (int i = 0; i < 70; ++i)
        big.SetInt(CWString::FromUtf8("Field " + std::to_string(i * 7919 % 1000)), i);
    const CWString strBig = SavedText(big);
    CPropertyObject bigLoaded;
    ASSERT_TRUE(bigLoaded.LoadFromTextAll(strBig));
    EXPECT_EQ(strBig, SavedText(bigLoaded));
    EXPECT_TRUE(bigLoaded.IsEqual(big));

    // "a" (97) and U+0080 (128) share bucket 4 of 31 but not of 7: "a" came before the
    // growth and U+0080 after it, so a load that grew the table again would swap them.
    CPropertyObject grown;
    grown.SetString(u"a", u"first");
    // These 16 names only force the growth. Digits 48 to 57 fall in buckets 17 to 26 of 31 and k
    // to p, 107 to 112, in 14 to 19, so none joins bucket 4.
    for (const char16_t* sz :
         {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"k", u"l", u"m", u"n", u"o", u"p"})
        grown.SetString(sz, u"");
    grown.SetString(u"\u0080", u"after the growth");
    const CWString strGrown = SavedText(grown);
    // The target still holds the 70 properties from before; its old table must not influence the
    // order of the new contents.
    ASSERT_TRUE(bigLoaded.LoadFromTextAll(strGrown));
    EXPECT_EQ(strGrown, SavedText(bigLoaded));

    // Empty text, a count of 0 and an empty count token all load successfully as an object without
    // properties.
    for (const char16_t* sz : {u"", u"(1:0)", u"(0:)"}) {
        SCOPED_TRACE(CWString(sz).ToUtf8());
        ASSERT_TRUE(loaded.LoadFromTextAll(sz));
        EXPECT_EQ(0, loaded.GetCount());
    }
}

TEST(PropertyObject, MalformedTextFailsAndChangesNothing)
{
    struct SCase {
        const char16_t* szText;
        const char* szWhy;
    };
    // Some rows fail only after valid tokens: "(1:1)(1:a)(5:ab)" has a good count and name, then
    // claims five characters where three are left. The text must therefore be read to its end
    // before the object is touched.
    const SCase kCases[] = {
        {u"(1:3)(1:a)(1:1)", "a count the text cannot hold"},
        {u"(10:2000000000)", "a huge count"},
        {u"(1:1)(1:a)(5:ab)", "a token cut short"},
        {u"(1:1)(1:a)", "a name without a value"},
        {u"(2:-1)", "a negative count"},
        {u"(1:x)", "a count that is no number"},
        {u"(1:0)zz", "text after the properties"},
        {u"garbage", "no token at all"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CPropertyObject obj;
        obj.SetString(u"keep", u"1");
        EXPECT_FALSE(obj.LoadFromTextAll(c.szText));
        EXPECT_EQ(1, obj.GetCount());
        EXPECT_EQ(CWString(u"1"), obj.GetString(u"keep"));
    }
}

TEST(PropertyObject, LoadFromTextReadsAtAndAdvancesPosition)
{
    CPropertyObject first, second;
    first.SetString(u"x", u"1");
    // The value looks like a token itself. It is saved as (4:(2:)), and since the reader goes by
    // the length, the brackets inside are plain text.
    second.SetString(u"y", u"(2:)");
    CWString strText = u"head";
    first.SaveToText(strText);
    const int nSecond = strText.GetLength();
    second.SaveToText(strText);

    CPropertyObject obj;
    // Skips "head". Each successful load leaves the position just behind its own text, so objects
    // written one after another can be read in a row, while a failed load leaves it where it was.
    int nPos = 4;
    ASSERT_TRUE(obj.LoadFromText(strText, nPos));
    EXPECT_EQ(nSecond, nPos);
    EXPECT_TRUE(obj.IsEqual(first));
    ASSERT_TRUE(obj.LoadFromText(strText, nPos));
    EXPECT_EQ(strText.GetLength(), nPos);
    EXPECT_TRUE(obj.IsEqual(second));

    nPos = 0; // "head" is no token
    EXPECT_FALSE(obj.LoadFromText(strText, nPos));
    EXPECT_EQ(0, nPos);
}

TEST(PropertyObject, CopyFromIsEqualAndRemoveAll)
{
    CPropertyObject a, b;
    a.SetString(u"One", u"1");
    a.SetString(u"Two", u"2");
    b.SetString(u"two", u"2");
    b.SetString(u"ONE", u"1");
    EXPECT_TRUE(a.IsEqual(b)) << "order and name case aside";
    // Values are compared exactly; the trailing blank alone makes the objects differ.
    b.SetString(u"one", u"1 ");
    EXPECT_FALSE(a.IsEqual(b));
    b.SetString(u"Three", u"3");
    b.CopyFrom(a);
    EXPECT_TRUE(b.IsEqual(a));
    EXPECT_FALSE(b.HasProperty(u"Three"));
    // Copying an object onto itself must keep its contents; clearing the target before reading the
    // source would empty it.
    b.CopyFrom(b);
    EXPECT_EQ(2, b.GetCount());

    // After RemoveAll the object orders like a new one (7 buckets: b, a, h), not like
    // the grown table it had (31 buckets: a, b, h).
    CPropertyObject c;
    for (int i = 0; i < 20; ++i)
        c.SetInt(CWString::FromUtf8("n" + std::to_string(i)), i);
    c.RemoveAll();
    EXPECT_EQ(0, c.GetCount());
    for (const char16_t* sz : {u"a", u"h", u"b"})
        c.SetString(sz, u"v");
    EXPECT_EQ((std::vector<std::string>{"b", "a", "h"}), NamesInOrder(c));
}

TEST(PropertyObject, DumpListsPairsInOrder)
{
    CPropertyObject obj;
    obj.SetString(u"a", u"1");
    obj.SetString(u"b", u"two");
    // The lines follow bucket order, not insertion order: b falls in bucket 0 of 7 and a in bucket
    // 6.
    EXPECT_EQ(CWString(u"b=two\na=1\n"), obj.Dump());
}

TEST(PropertyObjectArray, OwnsElementsInInsertionOrder)
{
    SCountedObject::s_nDeleted = 0;
    {
        // The inner block ends the array's life before the last check. Add takes over the pointer:
        // RemoveAt deletes one element at once and moves the others down, and the array's
        // destructor deletes the remaining two, making three. Deleting an added object elsewhere
        // would free it twice.
        CPropertyObjectArray a;
        for (int i = 0; i < 3; ++i) {
            auto* p = new SCountedObject;
            p->SetInt(u"i", i);
            a.Add(p);
        }
        EXPECT_EQ(1, a[1]->GetInt(u"i"));
        a.RemoveAt(0);
        EXPECT_EQ(1, SCountedObject::s_nDeleted);
        EXPECT_EQ(1, a[0]->GetInt(u"i"));
    }
    EXPECT_EQ(3, SCountedObject::s_nDeleted);
}
