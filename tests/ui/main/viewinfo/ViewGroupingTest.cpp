/*
 * Checks the grouping presets and their saved text: a preset is saved, loaded into a second
 * grouping and saved again, and the two texts must agree. Groupings without an expression and
 * texts of another version are the failing cases, and a failed load has to clear what was there.
 */
#include "ui/main/viewinfo/ViewGrouping.h"

#include <gtest/gtest.h>

#include "library/search/SortInfo.h"
#include "ViewInfoTestSupport.h"

namespace {

using CViewGroupingTest = viewinfo_test::CViewInfoTest;

TEST_F(CViewGroupingTest, PresetsRoundTripThroughTheVersion4Text)
{
    CViewGrouping album;
    album.SetAlbumPreset();
    EXPECT_EQ(album.m_strGroupingExpression, CWString(u"[Album Artist (auto)]\u0001[Album]"));
    EXPECT_EQ(album.m_strCaptionExpression,
              u"[Album, 1] by If(IsEqual([Artist], [Varies]), Various Artists, [Artist, 1])");
    EXPECT_EQ(album.m_strDetailExpression, u"FormatDate([Date, 0], Year, Unknown year)");
    EXPECT_EQ(album.GetSort().GetColumnCount(), 3);
    const CWString strText = album.SaveToText();
    // The numbers count characters: 29 is 21 for the first field, 1 for the separator character
    // and 7 for "[Album]". The leading 4 is the version.
    EXPECT_TRUE(strText.StartsWith(u"(1:4)(5:Album)(29:[Album Artist (auto)]\u0001[Album])", ECase::Sensitive));

    CViewGrouping loaded;
    EXPECT_EQ(loaded.LoadFromText(strText), 1);
    EXPECT_EQ(loaded.SaveToText(), strText);

    CViewGrouping byDate;
    byDate.SetAlbumByDatePreset();
    EXPECT_EQ(byDate.m_strName, u"Album (by date)");
    EXPECT_EQ(byDate.m_strDetailExpression, u"");
    ASSERT_EQ(byDate.GetSort().GetColumnCount(), 2);
    EXPECT_EQ(byDate.GetSort().GetString(), u"[Date]-d,[Album]");
}

TEST_F(CViewGroupingTest, EmptyGroupingSavesAsEmptyAndOtherVersionsFail)
{
    CViewGrouping grouping;
    // A name alone is not enough to be saved.
    grouping.m_strName = u"Nothing";
    EXPECT_EQ(grouping.SaveToText(), u"");
    EXPECT_EQ(grouping.LoadFromText(u""), 0);

    // Filled first, so that the empty name and sort below prove the failed load cleared them.
    grouping.SetAlbumPreset();
    EXPECT_EQ(grouping.LoadFromText(u"(1:3)(5:Album)(7:[Album])"), 0);
    EXPECT_EQ(grouping.m_strName, u"") << "a failed load leaves the grouping empty";
    EXPECT_EQ(grouping.GetSort().GetColumnCount(), 0);
}

} // namespace
