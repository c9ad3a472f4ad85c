/*
 * Checks that a media list survives being saved as text and loaded again, and what is left of it
 * when the text is damaged. The text is a row of length-prefixed tokens: version, property count,
 * the name and value of a property, entry count, then one token holding the entries. One test
 * compares the exact text; the other runs a table of broken ones.
 */
#include "library/filelists/MediaInfoArray.h"

#include <gtest/gtest.h>

namespace {

CMediaInfoArray MakeList()
{
    CMediaInfoArray list(nullptr);
    list.Append(7, 1);
    list.Append(12, kEntryCurrent | 2);
    list.Append(-5, 0);
    list.SetInt(u"Has Sequence", 1);
    return list;
}

TEST(MediaInfoArrayText, RoundTripKeepsKeysFlagsCurrentAndProperties)
{
    const CMediaInfoArray list = MakeList();
    const CWString strText = list.SaveListToText();
    // The entries token is 18 characters long. kEntryCurrent | 2 is written as 16777218, and flags
    // of 0 are left out, so the last entry is just -5.
    EXPECT_EQ(strText, u"(1:1)(1:1)(12:Has Sequence)(1:1)(1:3)(18:7:1,12:16777218,-5)");
    CMediaInfoArray loaded(nullptr);
    ASSERT_TRUE(loaded.LoadListFromText(strText));
    EXPECT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetKeyAt(2), -5);
    EXPECT_EQ(loaded.GetCurrent(), 1);
    EXPECT_EQ(loaded.GetFlagsAt(0), 1u);
    EXPECT_EQ(loaded.GetInt(u"Has Sequence"), 1);
    EXPECT_EQ(loaded.SaveListToText(), strText);

    CMediaInfoArray empty(nullptr);
    EXPECT_EQ(empty.SaveListToText(), u"(1:1)(1:0)(1:0)(0:)");
    EXPECT_TRUE(loaded.LoadListFromText(u""));
    EXPECT_EQ(loaded.GetCount(), 0);
}

TEST(MediaInfoArrayText, DamagedTextKeepsTheEntriesBeforeTheDamage)
{
    struct SCase {
        const char16_t* pszText;
        int nCount;
        const char* pszWhy;
    };
    const SCase kCases[] = {
        {u"(1:2)(1:0)(1:1)(1:7)", 0, "another version"},
        {u"(1:1)(1:0)(1:3)(7:7,12,x9)", 2, "a bad key"},
        {u"(1:1)(1:0)(1:3)(5:7,12:", 0, "cut inside the entries token"},
        {u"(1:1)(1:0)(1:3)(4:7,12)", 2, "fewer entries than counted"},
        {u"(1:1)(1:0)(1:1)(11:99999999999)", 0, "a key that overflows"},
        {u"(1:1)(1:0)(1:1)(3:7:)", 0, "flags missing"},
        {u"(1:1)(1:9)", 0, "damaged properties"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        CMediaInfoArray list(nullptr);
        // Even a failed load drops what the list held before, so this entry is in none of the
        // expected counts.
        list.Append(1);
        EXPECT_FALSE(list.LoadListFromText(c.pszText));
        EXPECT_EQ(list.GetCount(), c.nCount);
    }
}

} // namespace
