/*
 * Checks what playing a file leaves in its record and what the record in turn decides about
 * playback. Play and skip counts, dates and bookmarks are written when a file stops or ends, from
 * the position the zone last saw on a timer tick. In the other direction, the record's fields
 * choose the bookmark and the range given to the engine, and the settings of its file type choose
 * an outside program. Program starts and shell opens go to recording callbacks, so nothing is
 * launched.
 */
#include "playback/zones/PlaybackUsage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/PlayerZone.h"
#include "system/files/FileName.h"
#include "system/settings/SettingsKey.h"
#include "ZonesTestSupport.h"

namespace {

class PlaybackUsageTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        // The tests set and read these fields by name, so they are added to the library before any
        // record is made.
        for (const char16_t* pszField :
             {u"Number Plays", u"Skip Count", u"Last Played", u"Last Skipped", u"Media Sub Type", u"Use Bookmarking",
              u"Feed URL", u"Usage Reporting Info", u"Playback Range"}) {
            auto* pField = new CLibraryField(&Db());
            pField->m_strName = pszField;
            pField->m_strDisplayName = pszField;
            Db().GetFieldArray()->AddField(pField, MergeNone);
        }
        MakeZones(1);
        SPlaybackUsageServices services;
        // Keeps the argument list as separate strings, so a test can see where one argument ends
        // and the next begins.
        services.fnStartProgram = [this](const std::vector<std::string>& aArguments) {
            m_aaLaunches.push_back(aArguments);
            return true;
        };
        // Succeeds for one verb chosen by the test and records failed attempts too, which makes
        // the order of the tries visible.
        services.fnOpenWithShell = [this](const CWString& strVerb, const CWString& strPath) {
            m_aOpened.push_back(strVerb + u"|" + strPath);
            return strVerb == m_strWorkingVerb;
        };
        InstallPlaybackUsageServices(std::move(services));
    }

    void TearDown() override
    {
        // The callbacks hold a pointer to this fixture, so they have to go before it does.
        ResetPlaybackUsageServices();
        CZonesTest::TearDown();
    }

    // Plays the first of two files, lets the zone see nSeconds of nDuration, and stops.
    CMediaFile* PlayAndStopAfter(int nSeconds, int nDuration, const char16_t* pszEngineBookmark = nullptr)
    {
        SetPlaylist({u"/m/a.mp3", u"/m/b.mp3"});
        // Fetched before playback, so that the caller can read the counts from the same record
        // after the stop.
        CMediaFile* pRecord = Playlist().GetList().GetFileAt(0);
        EXPECT_EQ(1, Zone().PlayIndex(0));
        Engine().m_nPositionMs = nSeconds * 1000;
        Engine().m_nDurationMs = nDuration * 1000;
        if (pszEngineBookmark)
            Engine().m_mapInfo[20] = pszEngineBookmark;
        // The tick makes the zone take over the position. It has to come before Stop, because the
        // fake engine sets its position back to 0 there and the time heard would be lost.
        Zone().OnTimer(kZoneUpdateTimer);
        Zone().Stop(1);
        return pRecord;
    }

    std::vector<std::vector<std::string>> m_aaLaunches;
    std::vector<CWString> m_aOpened;
    CWString m_strWorkingVerb;
};

TEST_F(PlaybackUsageTest, HalfTheDurationCountsAsAPlayAndLessAsASkip)
{
    struct SCase {
        int nSeconds;
        int nDuration;
        int nPlays;
        int nSkips;
        const char* szWhy;
    };
    // Half of 240 s is 120 s, so 119 is a skip and 120 is a play. In the last case 0 is not less
    // than half of 0, so a file heard for no time needs a rule of its own to count as a skip.
    const SCase kCases[] = {
        {119, 240, 0, 1, "119 s of 240 s is a skip"},
        {120, 240, 1, 0, "120 s of 240 s is a play"},
        {121, 241, 1, 0, "the half is an integer half"},
        {0, 0, 0, 1, "a file heard for no second is a skip, whatever its length"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        Clock().Advance(1000);
        CMediaFile* pRecord = PlayAndStopAfter(c.nSeconds, c.nDuration);
        // The expected counts are totals, not differences, so each case needs a record that starts
        // without plays or skips even though the path is the same.
        EXPECT_EQ(c.nPlays, pRecord->GetInt(u"Number Plays"));
        EXPECT_EQ(c.nSkips, pRecord->GetInt(u"Skip Count"));
        // Just one of the two dates is written, the one that belongs to the count that went up.
        EXPECT_EQ(c.nPlays == 1, pRecord->GetString(u"Last Played").IsNotEmpty());
        EXPECT_EQ(c.nSkips == 1, pRecord->GetString(u"Last Skipped").IsNotEmpty());
        EXPECT_EQ(-1, Zone().GetUsage().nFileKey) << "the usage record starts over";
    }
}

TEST_F(PlaybackUsageTest, AFileThatEndsByItselfIsAPlayAndLosesItsBookmark)
{
    SetPlaylist({u"/m/a.mp3", u"/m/b.mp3"});
    CMediaFile* pFirst = Playlist().GetList().GetFileAt(0);
    pFirst->SetString(u"Bookmark", u"5000", false);
    ASSERT_EQ(1, Zone().PlayIndex(0));
    Engine().m_nDurationMs = 240000;
    // 3 s of 240 s would be a skip by the half rule; reaching the end by itself overrides that.
    Engine().m_nPositionMs = 3000;
    Zone().OnTimer(kZoneUpdateTimer);
    int nNext = 0;
    Zone().OnEnginePlaybackComplete(&Engine(), &nNext);
    Pump();
    EXPECT_EQ(1, pFirst->GetInt(u"Number Plays"));
    EXPECT_EQ(0, pFirst->GetInt(u"Skip Count"));
    // A finished file starts from the beginning next time, so the old 5000 must be gone.
    EXPECT_TRUE(pFirst->GetString(u"Bookmark").IsEmpty());
}

TEST_F(PlaybackUsageTest, AStoppedPodcastKeepsTheEnginesBookmarkOnlyAfterAMinute)
{
    // One value on each side of the 60 s limit.
    for (const int nSeconds : {30, 90}) {
        SCOPED_TRACE(nSeconds);
        SetPlaylist({u"/m/cast.mp3"});
        CMediaFile* pRecord = Playlist().GetList().GetFileAt(0);
        pRecord->SetString(u"Media Sub Type", u"Podcast", false);
        ASSERT_EQ(1, Zone().PlayIndex(0));
        Engine().m_nPositionMs = nSeconds * 1000;
        // At 30 minutes, both times are far below half, so the bookmark is kept even for a file
        // that does not count as played.
        Engine().m_nDurationMs = 1800000;
        // Code 20 is where the engine reports its own bookmark; the zone copies this text into the
        // record.
        Engine().m_mapInfo[20] = CWString::FormatNew(u"%d", nSeconds * 1000);
        Zone().OnTimer(kZoneUpdateTimer);
        Zone().Stop(1);
        EXPECT_EQ(nSeconds < 60 ? CWString() : CWString(u"90000"), pRecord->GetString(u"Bookmark"));
    }
}

TEST_F(PlaybackUsageTest, TheBookmarkGoesToTheEngineByTheRecordsChoiceOrItsKind)
{
    struct SCase {
        std::vector<std::pair<const char16_t*, const char16_t*>> aFields;
        bool bPassed;
        const char* szWhy;
    };
    // A clear yes or no in the record decides first, whatever the case of its letters. Otherwise
    // the kind decides: video, audio books and feed episodes resume, plain audio does not. The
    // value maybe is neither answer, so plain audio with it starts over.
    const SCase kCases[] = {
        {{{u"Media Type", u"Video"}}, true, "a video resumes"},
        {{{u"Media Type", u"Video"}, {u"Use Bookmarking", u"NO"}}, false, "the record says no, in any case"},
        {{{u"Media Type", u"Audio"}}, false, "plain audio starts over"},
        {{{u"Media Type", u"Audio"}, {u"Use Bookmarking", u"Yes"}}, true, "the record says yes"},
        {{{u"Media Type", u"Audio"}, {u"File Type", u"M4B"}}, true, "an audio book file"},
        {{{u"Media Type", u"Audio"}, {u"Feed URL", u"http://feed"}}, true, "a feed's episode"},
        {{{u"Media Type", u"Audio"}, {u"Media Sub Type", u"Audiobook"}}, true, "an audio book"},
        {{{u"Media Type", u"Audio"}, {u"Use Bookmarking", u"maybe"}}, false, "another answer goes by the kind"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pRecord = AddAudio(u"/m/x.mp4");
        // Each record has a stored bookmark, so an empty result means that it was held back, not
        // that it was missing.
        pRecord->SetString(u"Bookmark", u"61000", false);
        for (const auto& [pszField, pszValue] : c.aFields)
            pRecord->SetString(pszField, pszValue, false);
        EXPECT_EQ(c.bPassed ? CWString(u"61000") : CWString(), GetBookmark(pRecord));
    }
    EXPECT_TRUE(GetBookmark(nullptr).IsEmpty());
}

TEST_F(PlaybackUsageTest, ThePlayedPartJoinsTheRecordsRangeAndTheZonesWindow)
{
    struct SCase {
        const char16_t* pszRange;
        int nWindowStart;
        int nWindowEnd;
        int64_t nStart;
        int64_t nEnd;
        const char* szWhy;
    };
    // The window is counted from the start of the record's range: 1000-5000 with the window 500 to
    // 2000 gives 1000 + 500 = 1500 and 1000 + 2000 = 3000. With 1000-2500 and a window end of 3000
    // the sum is 4000, which is cut to 2500. An end of 0 means that no end is set.
    const SCase kCases[] = {
        {u"", 0, 0, 0, 0, "the whole file"},
        {u"1000-5000", 0, 0, 1000, 5000, "a range in ms"},
        {u"0:10-1:00.5", 0, 0, 10000, 60500, "a range as times"},
        {u"1000-5000", 500, 2000, 1500, 3000, "the window counts from the range's start"},
        {u"1000-2500", 0, 3000, 1000, 2500, "the window never passes the range's end"},
        {u"", 2000, 3000, 2000, 3000, "a window of the whole file"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CMediaFile* pRecord = AddAudio(u"/m/range.mp3");
        pRecord->SetString(u"Playback Range", c.pszRange, false);
        const SPlaybackRange range = GetPlaybackRange(pRecord, c.nWindowStart, c.nWindowEnd);
        EXPECT_EQ(c.nStart, range.nStartMs);
        EXPECT_EQ(c.nEnd, range.nEndMs);
    }

    // The engine hears the range of the file that starts.
    SetPlaylist({u"/m/a.mp3"});
    Playlist().GetList().GetFileAt(0)->SetString(u"Playback Range", u"2000-9000", false);
    ASSERT_EQ(1, Zone().PlayIndex(0));
    // Start and end reach the engine as text in ms under codes 12 and 13, through SetInfo.
    EXPECT_EQ(CWString(u"2000"), Engine().m_mapInfo[12]);
    EXPECT_EQ(CWString(u"9000"), Engine().m_mapInfo[13]);
}

TEST_F(PlaybackUsageTest, JumpsFollowTheRequestOrTheFileKind)
{
    struct SCase {
        int nJumpType;
        int nJumpMode;
        int nPlaylistCount;
        int nUIMode;
        const char16_t* pszMediaType;
        int nViewCount;
        std::vector<int> anCommands;
        const char* szWhy;
    };
    // Jump type 2 follows the given mode, type 1 stays put even with a mode, and type 0 goes by
    // the start file's media type. Mode 2 sends nothing for one playlist entry and two commands
    // for two. Where the view has one file, 30009 is left out and 30004 still goes.
    const SCase kCases[] = {
        {2, 2, 1, 0, u"Audio", -1, {}, "Playing Now if multiple, with one entry"},
        {2, 2, 2, 0, u"Audio", -1, {30009, 30004}, "Playing Now if multiple, with two"},
        {2, 1, 2, 0, u"Audio", 1, {30004}, "a view of one file is not replaced"},
        {1, 4, 2, 0, u"Video", -1, {}, "jump type 1 never jumps"},
        {0, -1, 1, 0, u"Video", -1, {22009}, "video jumps to the display by default"},
        {0, -1, 1, 0, u"Audio", -1, {}, "audio stays by default"},
        {0, -1, 1, 3, u"Image", -1, {22009}, "images show in the full-screen display"},
        {0, -1, 1, 0, u"Data", -1, {}, "other kinds never jump"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        SPlayerZoneServices services = RecordingServices();
        // The recording services catch the commands but the zone still needs an engine, so the
        // factory is borrowed from the other set.
        services.fnCreateEngine = FakeEngineServices().fnCreateEngine;
        services.fnGetUIMode = [&c] { return c.nUIMode; };
        services.fnGetViewFileCount = [&c] { return c.nViewCount; };
        InstallPlayerZoneServices(std::move(services));
        // The length that counts for the multiple-files mode is the playlist's; the request itself
        // has one file in each case.
        std::vector<const char16_t*> aFiles(size_t(c.nPlaylistCount), u"/m/a.mp3");
        SetPlaylist(aFiles);
        CMediaInfoArray request(&Db());
        CMediaFile* pStart = AddAudio(u"/m/start.mp3", c.pszMediaType);
        request.Append(pStart->GetKey());
        // Drops what setting the playlist may have sent, so that just the jump's commands are
        // compared, in their order.
        m_aCommands.clear();
        JumpOnPlay(&Zone(), &request, c.nJumpType, c.nJumpMode);
        std::vector<int> anCodes;
        for (const auto& command : m_aCommands)
            anCodes.push_back(command.nCode);
        EXPECT_EQ(c.anCommands, anCodes);
    }
}

TEST_F(PlaybackUsageTest, TheJumpModeNamesComeInModeOrder)
{
    CWStringArray aNames;
    FillJumpModeNames(aNames);
    // The position in this list is the mode number: index 2 is the mode used as 2 in the jump
    // cases above.
    ASSERT_EQ(5, aNames.GetCount());
    EXPECT_EQ(CWString(u"Playing Now (if multiple files)"), aNames[2]);
    EXPECT_TRUE(aNames[4].StartsWith(u"Display View (even in ", ECase::Sensitive));
}

TEST_F(PlaybackUsageTest, AnOutsideProgramGetsEachArgumentWholeAndNeverAShell)
{
    CSettingsKey key;
    // Type settings are stored under the file's extension, so the made-up zzx cannot clash with a
    // type the program knows.
    ASSERT_TRUE(OpenSettingsKey(u"File Types\\zzx", key, kSettingsCreate));
    key.WriteInt(u"Playback Type", 8);
    key.WriteString(u"External Program Executable", u"/opt/viewer/run");
    // The quotes group the template, not the values put into it. The name has quotes, spaces and a
    // semicolon of its own, yet it must stay one argument.
    key.WriteString(u"External Program Arguments", u"\"[Name]\" [Artist] [Album]");
    key.Flush();
    CMediaFile* pRecord = AddAudio(u"/m/show.zzx");
    pRecord->SetString(u"Name", u"a \"b\"; rm -rf ~", false);
    pRecord->SetString(u"Artist", u"D01O://host/live", false);
    pRecord->SetString(u"Album", u"$(id)", false);
    CFileName fileName(u"/m/show.zzx");
    EXPECT_TRUE(IsExternalProgramFile(fileName));
    ASSERT_TRUE(RunExternalProgram(pRecord, fileName));
    ASSERT_EQ(1u, m_aaLaunches.size());
    // The program comes first, followed by one string for each of the three placeholders; $(id)
    // arrives as plain text because nothing expands it.
    EXPECT_EQ((std::vector<std::string>{"/opt/viewer/run", "a \"b\"; rm -rf ~", "http://host/live", "$(id)"}),
              m_aaLaunches[0]);
    // Without a record there are no values to fill in, so the call fails and starts nothing.
    EXPECT_FALSE(RunExternalProgram(nullptr, fileName));
    EXPECT_FALSE(IsExternalProgramFile(CFileName(u"/m/plain.mp3")));
}

TEST_F(PlaybackUsageTest, AShellOpenTriesTheDefaultVerbThenOpenThenEdit)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"File Types\\zzy", key, kSettingsCreate));
    // Type 7 opens the file through the shell callback, unlike type 8 above, which starts a named
    // program.
    key.WriteInt(u"Playback Type", 7);
    key.Flush();
    CMediaFile* pRecord = AddAudio(u"/m/doc.zzy");
    m_strWorkingVerb = u"edit";
    EXPECT_TRUE(RunExternalProgram(pRecord, CFileName(u"/m/doc.zzy")));
    // The first entry has no verb before the bar, which asks for the default action. The tries go
    // on until one succeeds, so edit is reached after two failures.
    EXPECT_EQ((std::vector<CWString>{u"|/m/doc.zzy", u"open|/m/doc.zzy", u"edit|/m/doc.zzy"}), m_aOpened);
    m_strWorkingVerb = u"nothing";
    // When all the verbs fail, the caller is told so.
    EXPECT_FALSE(RunExternalProgram(pRecord, CFileName(u"/m/doc.zzy")));
    // A failed shell open does not fall back to starting a program.
    EXPECT_TRUE(m_aaLaunches.empty());
}

} // namespace
