// The secure-rip report: disc groups, track summaries with their percentages, event lines and
// the log's text.

#include "disc/rip/SecureRipReport.h"
#include "support/HalvoraTest.h"

namespace {

// The disc's line never ends in a dangling dash: a disc without tags reads as its folder does.
TEST(SecureRipReportTest, TheDiscLineNamesWhatTheTagsGive)
{
    // A missing album reads "Unknown Album", while a missing artist is left out together with its
    // dash. An artist of one blank counts as missing, and equal album and artist are both kept.
    const struct {
        const char16_t* pszAlbum;
        const char16_t* pszArtist;
        const char16_t* pszTitle;
    } kCases[] = {{u"Blue", u"Band", u"Blue - Band"},
                  {u"Blue", u"", u"Blue"},
                  {u"", u"Band", u"Unknown Album - Band"},
                  {u"", u" ", u"Unknown Album"},
                  {u"Various", u"Various", u"Various - Various"}};
    for (const auto& c : kCases)
        EXPECT_EQ(SecureRipDiscTitle(c.pszAlbum, c.pszArtist), c.pszTitle) << CWString(c.pszTitle).ToUtf8();
}

TEST(SecureRipReportTest, TheLogGroupsDiscsAndSumsUpEachTrack)
{
    CSecureRipReportDlg report;
    // No track has been started yet, so there is nothing to attach the event to and it is dropped.
    report.AddEvent(1, 3, 0, 0, 10);
    EXPECT_FALSE(report.HasEvents()) << "an event without a track is kept";
    report.StartTrack(u"/dev/sr0", u"Blue - Band", 1, u"Intro", u"/m/a.flac", 200);
    // Position 750 is logged as 00:00:10, as a CD has 75 sectors to the second. 200 seconds are
    // 15000 sectors, and 30 of them are 0.2 percent, which the log shows as 1% and not as 0%.
    report.AddEvent(1, 3, 0, 750, 30);
    report.StartTrack(u"/dev/sr0", u"Blue - Band", 2, u"Song", u"/m/b.flac", 100);
    // 270000 / 75 = 3600 seconds, logged as 01:00:00. The counts 7500 and 100 together exceed the
    // 7500 sectors of 100 seconds, yet both percentages read 100%.
    report.AddEvent(3, 0, 12, 270000, 7500);
    report.AddEvent(2, 20, 0, 150, 100);
    // The device is unchanged but the disc title is new, which opens a second group in the log.
    report.StartTrack(u"/dev/sr0", u"Red - Other", 1, u"Opening", u"/m/c.flac", 60);
    report.AddHardErrorEvent();
    // The hard error is added twice, but the expected log has one line for it.
    report.AddHardErrorEvent();
    report.StartTrack(u"/dev/sr0", u"Red - Other", 2, u"Quiet", u"/m/d.flac", 60);
    // A status without a text of its own is logged by its number, and the track's summary still
    // reads as a rip without re-tries.
    report.AddEvent(9, 0, 0, 0, 0);
    report.StartTrack(u"/dev/sr0", u"Red - Other", 3, u"Clean", u"/m/e.flac", 60);
    report.AddCancelEvent();
    EXPECT_TRUE(report.HasReportableEvents());
    // A fixed time keeps the log repeatable. Its heading is built with the same date function, so
    // the expected text does not depend on the machine's time zone.
    const std::time_t nNow = 1700000000;
    EXPECT_EQ(report.FormatLog(nNow),
              "Secure Rip Log created at " + FormatSecureRipDate(nNow).ToUtf8() + "\r\n\r\n" +
                  "/dev/sr0: Blue - Band\r\n"
                  "\tTrack  1: Secure rip, 1% of sectors needed re-reading. [Intro]\r\n"
                  "\t\t00:00:10  3 re-reads required to get good data\r\n"
                  "\tTrack  2: Non-secure rip, 100% of sectors needed re-reading and 100% of sectors could not be "
                  "verified.  [Song]\r\n"
                  "\t\t01:00:00  12 unreadable sectors were skipped in this region\r\n"
                  "\t\t00:00:02  Unreliable data after 20 re-read attempts\r\n"
                  "/dev/sr0: Red - Other\r\n"
                  "\tTrack  1: Secure rip failed. [Opening]\r\n"
                  "\t\t00:00:00  Hard errors. Unable to finish reading this track\r\n"
                  "\tTrack  2: Secure rip, no re-tries. [Quiet]\r\n"
                  "\t\t00:00:00  Unknown status 9. Contact Vantrel.\r\n"
                  "\tTrack  3: Secure rip canceled. [Clean]\r\n"
                  "\t\t00:00:00  Rip cancelled\r\n");
}

TEST(SecureRipReportTest, ASingleCancelledTrackIsNotWorthAReport)
{
    CSecureRipReportDlg report;
    // An empty report is not worth showing.
    EXPECT_FALSE(report.HasReportableEvents());
    report.AddCancelEvent();
    // Without a started track a cancel is dropped like other events.
    EXPECT_FALSE(report.HasEvents());
    report.StartTrack(u"/dev/sr0", u"Blue", 1, u"Intro", u"/m/a.flac", 200);
    // A started track without events makes the report worth showing; the cancel that follows takes
    // this back, because it is the report's only track.
    EXPECT_TRUE(report.HasReportableEvents());
    report.AddCancelEvent();
    EXPECT_FALSE(report.HasReportableEvents());
    CSecureRipReportDlg merged;
    merged.AppendEvents(report);
    // The same report is appended twice, which gives two cancelled tracks. The exception for a
    // single cancelled track no longer applies, so the merged report counts.
    merged.AppendEvents(report);
    EXPECT_TRUE(merged.HasReportableEvents());
    // The folder does not exist, so the log cannot be created and the result is 0.
    EXPECT_EQ(merged.WriteLog(u"/nonexistent/folder/VXSecureRip.log"), 0);
}

} // namespace
