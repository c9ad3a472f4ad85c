// The weekly download windows and the settings' lookups through feed, podcast and built-in.

#include "media/podcast/PodcastSettings.h"
#include "support/HalvoraTest.h"

namespace {

// OLE day numbers: day % 7 == 0 is a Saturday. 44996 is Saturday 11 March 2023.
constexpr double kSaturday = 44996.0;
constexpr double kMonday = kSaturday + 2;
constexpr double kTuesday = kSaturday + 3;

// Puts a whole hour on a day number as its fraction: At(kMonday, 23) is 44998 + 23/24, about
// 44998.958.
double At(double dDay, int nHour)
{
    return dDay + nHour / 24.0;
}

TEST(PodcastTimeRangeTest, AWindowOverMidnightHoldsFromItsStartToItsStop)
{
    PodcastTimeRange night;
    // The bit is the day number modulo 7: 44998 % 7 is 2 for Monday, and 44999 % 7 is 3 for
    // Tuesday.
    night.start_days = 1u << 2; // Monday
    night.stop_days = 1u << 3;  // Tuesday
    // Times count minutes from midnight, so the window runs from 1320 on Monday to 360 on Tuesday.
    night.start_time = 22 * 60;
    night.stop_time = 6 * 60;
    struct SCase {
        double dDate;
        bool bInside;
        const char* pszWhy;
    };
    const SCase kCases[] = {
        {At(kMonday, 23), true, "after the start on the start day"},
        {At(kTuesday, 5), true, "before the stop, back to Monday"},
        {At(kTuesday, 7), false, "after the stop on the stop day"},
        {At(kMonday, 21), false, "before the start: the walk meets last week's stop day first"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        EXPECT_EQ(night.Contains(c.dDate), c.bInside);
    }
    PodcastTimeRange always = night;
    // With no stop day the window has no end: Monday 21:00, refused above, is now inside.
    always.stop_days = 0;
    EXPECT_TRUE(always.Contains(At(kMonday, 21)));
    // 0.99999 of a day is less than a second before midnight, so the default range must reach the
    // day's very end.
    EXPECT_TRUE(GetDefaultPodcastTimeRange().Contains(kSaturday + 0.99999));
}

TEST(PodcastSettingsTest, DefaultsAndTemplatesStandBehindTheStoredValues)
{
    EXPECT_EQ(GetDefaultPodcastSetting(u"MAX_TRIES"), 3);
    EXPECT_EQ(GetDefaultPodcastSetting(u"unknown"), -1);
    CPodcastDownloadSettings settings;
    // A fresh object answers -1, although max_tries has a built-in 3. The reset below is what
    // fills the values in.
    EXPECT_EQ(settings.GetInt(u"max_tries"), -1);
    ResetPodcastDownloadSettings(settings);
    EXPECT_EQ(settings.GetInt(u"purge_max_days"), 365000);
    CPodcastTagSettings templates;
    ResetPodcastTagSettings(templates);
    // The reset stores this marker and not a pattern, so a later change of the built-in template
    // still takes effect.
    EXPECT_EQ(templates.GetTemplate(u"filename"), u"<DEFAULT>");
    EXPECT_EQ(GetBuiltinTagTemplate(u"Filename"), u"[ymd] [title]");
    EXPECT_TRUE(IsTagTemplateUnset(u"<DEFAULT>"));
    EXPECT_FALSE(IsTagTemplateUnset(u"[feed]"));
}

} // namespace
