/*
 * Checks how the metrics object turns its list of names into a section name and reads its dead
 * space from the skin. SetNames joins the first two names with "::", and the values are then
 * looked up under that section. CValueSkinning answers from a plain map, so a test decides which
 * values exist.
 */
#include "ui/framework/SkinElementMetrics.h"

#include <map>
#include <string>

#include "support/HalvoraTest.h"
#include "system/modules/IToolsSkinning.h"

namespace {

// A skinning that knows a few integer values by "section|key".
class CValueSkinning final : public CVXSkinning {
public:
    std::map<std::u16string, int> m_values;

    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Values"; }
    int GetInt(std::u16string_view strSection, std::u16string_view strKey, int nDefault) const override
    {
        const auto it = m_values.find(std::u16string(strSection) + u"|" + std::u16string(strKey));
        // Returning the caller's default for an unknown key is what makes the right dead space 0
        // below.
        return it == m_values.end() ? nDefault : it->second;
    }
};

TEST(SkinElementMetricsTest, DeadSpaceComesFromTheSectionOfTheFirstTwoNames)
{
    CValueSkinning skinning;
    skinning.m_values[u"PlayerBar::Seek|LeftDeadSpace"] = 7;
    CSkinElementMetrics metrics(&skinning);
    // Defaults, checked before SetNames so that no skin lookup has taken part.
    EXPECT_EQ(100, metrics.m_nRangeEnd);
    EXPECT_TRUE(metrics.m_bEnabled);
    metrics.SetNames(u"PlayerBar", u"Seek", u"Thumb", u"Track", u"", u"");
    EXPECT_EQ(CWString(u"PlayerBar::Seek"), metrics.GetSection());
    EXPECT_EQ(7, metrics.m_nLeftDeadSpace);
    EXPECT_EQ(0, metrics.m_nRightDeadSpace) << "a missing value is 0";
    // The index counts from 0, so 3 is the fourth name.
    EXPECT_EQ(CWString(u"Track"), metrics.GetName(3));
}

} // namespace
