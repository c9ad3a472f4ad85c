// "Roduravad Properties": audience shares normalised to 100 (and what the user is told), and
// the properties a playlist keeps.

#include "ui/main/commands/RoduravadPropertiesDlg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// NormalizeAudienceShares changes the record in place and returns one line for each share it
// moved. Here 30 + 30 = 60, so each becomes 30 / 60 * 100 = 50. The full text is compared, which
// pins the order, the three decimals and the closing newline.
TEST(RoduravadPropertiesDlgTest, SharesThatDoNotAddUpAreNormalisedAndNamed)
{
    SAudienceShares even;
    even.dMale = 30;
    even.dFemale = 30;
    const CWString strSex = NormalizeAudienceShares(even);
    EXPECT_DOUBLE_EQ(even.dMale, 50.0);
    EXPECT_DOUBLE_EQ(even.dFemale, 50.0);
    EXPECT_EQ(strSex.ToUtf8(), "Male Percentage has been normalized to 50.000\n"
                               "Female Percentage has been normalized to 50.000\n");

    // An all-zero group has no total to scale by, so it must pass through without a message.
    SAudienceShares none;
    EXPECT_TRUE(NormalizeAudienceShares(none).IsEmpty()) << "all zero: stored as they are";
    SAudienceShares whole;
    whole.dMale = 40;
    whole.dFemale = 60;
    whole.adAge[2] = 100;
    EXPECT_TRUE(NormalizeAudienceShares(whole).IsEmpty()) << "already 100";

    // 1 + 3 = 4, giving 25 and 75. The sexes stay at zero here and form their own group, so the
    // text must not mention them.
    SAudienceShares ages;
    ages.adAge[0] = 1;
    ages.adAge[7] = 3;
    const std::string strAges = NormalizeAudienceShares(ages).ToUtf8();
    EXPECT_DOUBLE_EQ(ages.adAge[0], 25.0);
    EXPECT_DOUBLE_EQ(ages.adAge[7], 75.0);
    EXPECT_NE(strAges.find("Age range Under 10 has been normalized to 25.000\n"), std::string::npos) << strAges;
    EXPECT_NE(strAges.find("Age range 70 and up has been normalized to 75.000\n"), std::string::npos) << strAges;
    EXPECT_EQ(strAges.find("Male"), std::string::npos);
}

} // namespace
