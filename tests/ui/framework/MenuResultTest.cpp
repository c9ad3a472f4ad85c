/*
 * Checks which fields of a menu result survive copying, copying just the choice, and resetting.
 */
#include "ui/framework/MenuResult.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuResultTest, ResetKeepsTheSecondTextAndCopiesTakeEverything)
{
    VXMenuResult result;
    int nItem = 0;
    result.m_nId = 1001;
    result.m_strItemText = u"Classical";
    result.m_pItem = &nItem;
    result.m_strText1 = u"a";
    result.m_strText2 = u"b";
    result.m_anPath.Add(2);
    result.m_anPath.Add(5);
    result.m_astrTexts.Add(CWString(u"x"));
    result.m_nExtra = 7;

    const VXMenuResult copy(result);
    EXPECT_EQ(1001, copy.m_nId);
    // The path holds 2 and 5, and the last entry is returned. An empty path gives 0, so 0 alone
    // does not tell an empty path from a first item.
    EXPECT_EQ(5, copy.GetLastPathIndex());
    EXPECT_EQ(1, copy.m_astrTexts.GetCount());
    EXPECT_EQ(7, copy.m_nExtra);
    EXPECT_EQ(&nItem, copy.m_pItem);

    VXMenuResult choice;
    choice.m_strText1 = u"kept";
    // Takes over the id but leaves the first text and the path of the target alone.
    choice.CopyChoice(result);
    EXPECT_EQ(1001, choice.m_nId);
    EXPECT_TRUE(choice.m_strText1 == CWString(u"kept"));
    EXPECT_EQ(0, choice.GetLastPathIndex());

    result.Reset();
    EXPECT_EQ(-1, result.m_nId);
    EXPECT_TRUE(result.m_strText1.IsEmpty());
    // The reset spares this text while clearing the first one.
    EXPECT_TRUE(result.m_strText2 == CWString(u"b"));
    EXPECT_EQ(0, result.GetLastPathIndex());
    EXPECT_EQ(nullptr, result.m_pItem);
    EXPECT_EQ(-1, result.m_nExtra);
}

} // namespace
