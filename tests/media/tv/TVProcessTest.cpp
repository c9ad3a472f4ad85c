// The built program as a user meets television, with a simulated tuner that broadcasts a
// transport stream the test made: the XMLTV guide the settings name is imported, the
// subscription by name in tvrecording.xml finds its programme, which is on now, and the
// recording manager records it from the tuner into the recording folder, where the library
// holds the file; then the media remote's "Play TV" button shows the channel. In the TV place
// the guide is loaded through the loading wizard from "Configure...", a programme is recorded
// through the record wizard from the header's Record button until it ends, and the recording
// is deleted from the guide's Recordings with its files. "Scan for Channels..." of "Configure..." finds the
// tuner's channel and puts it in the library. While the daily load's producer runs, the window
// answers, and the exit kills the producer.

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Clock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/RecordingManager.h"
#include "media/tv/TVRecords.h"
#include "support/HalvoraTest.h"
#include "support/MediaTestVideo.h"
#include "support/NavigationTreeRows.h"
#include "support/ProgramProcess.h"
#include "system/log/DebugLog.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTelevisionItem = "Television";

class TVProcessTest : public CHalvoraTest {
protected:
    fs::path LibraryFolder() const { return HomePath() / "data" / "Library"; }

    // XMLTV time of a moment, in UTC with its zone.
    static std::string XmltvTime(time_t nTime)
    {
        struct tm utc {};
        gmtime_r(&nTime, &utc);
        char szText[32];
        std::strftime(szText, sizeof(szText), "%Y%m%d%H%M%S +0000", &utc);
        return szText;
    }

    // The guide settings: the file loads at the first tick, its last load two days ago.
    static void SetGuideFile(const fs::path& guide)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"EPG - Load Mode", 1));
        ASSERT_TRUE(key.WriteInt(u"EPG - Load Recurring", 1));
        ASSERT_TRUE(key.WriteString(u"EPG - XMLTV File", CWString::FromUtf8(guide.string())));
        ASSERT_TRUE(
            key.WriteString(u"EPG - Last Refresh", FormatDateText(CDateTime(GetCurrentTimeAsDate().GetValue() - 2))));
        ASSERT_TRUE(key.Flush());
    }

    // Why the recorder would rightly refuse to record on this machine's disk; empty when it has room.
    std::string DiskTooFullToRecord() const
    {
        struct statvfs info {};
        if (::statvfs(HomePath().c_str(), &info) != 0)
            return std::string();
        const uint64_t nFree = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
        const uint64_t nThreshold = GetLowDiskSpaceThreshold(static_cast<uint64_t>(info.f_blocks) * info.f_frsize);
        // The program and its library take some of what is free while it runs.
        if (nFree > nThreshold + (256u << 20))
            return std::string();
        return "the disk has " + std::to_string(nFree >> 20) + " MB free; the recorder records nothing at or below " +
               std::to_string(nThreshold >> 20) + " MB";
    }

    // The text after the last line past the mark that holds the prefix; empty when none.
    static std::string LastLogText(size_t nMark, const std::string& strPrefix)
    {
        const std::string strLog = ReadTextFileFrom(GetLogFilePath().ToUtf8(), nMark);
        const size_t nAt = strLog.rfind(strPrefix);
        if (nAt == std::string::npos)
            return std::string();
        const size_t nEnd = strLog.find('\n', nAt);
        return strLog.substr(nAt + strPrefix.size(),
                             nEnd == std::string::npos ? std::string::npos : nEnd - nAt - strPrefix.size());
    }

    // "click x y" at the point the header logged for its button.
    static std::string ClickButton(const std::string& strHeader, const std::string& strButton)
    {
        const size_t nAt = strHeader.find(" " + strButton + " ");
        int x = 0;
        int y = 0;
        if (nAt == std::string::npos ||
            std::sscanf(strHeader.c_str() + nAt + strButton.size() + 2, "%d,%d", &x, &y) != 2)
            return std::string();
        return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n';
    }

    // "click x y" at the point that follows the label in a logged line.
    static std::string ClickAt(const std::string& strLine, const std::string& strLabel)
    {
        const size_t nAt = strLine.find(strLabel);
        int x = 0;
        int y = 0;
        if (nAt == std::string::npos || std::sscanf(strLine.c_str() + nAt + strLabel.size(), "%d,%d", &x, &y) != 2)
            return std::string();
        return "click " + std::to_string(x) + ' ' + std::to_string(y) + '\n';
    }

    // Opens Drives & Devices in the navigation tree and clicks the TV place's row there, found
    // among the places it lists; false when it lists none.
    static bool OpenTelevisionPlace(const fs::path& input, const fs::path& screenshot)
    {
        const RECT rcTree = ReadScreenshotLayout(screenshot)["Main Frame - Tree"];
        const size_t nMark = ProgramLogMark();
        const std::string strPlacesLabel = "CHVTreeHandler::FillDevices\tPlaces: ";
        if (!WriteProgramInput(input, OpenTreeGroupInput(rcTree, kDrivesAndDevicesRow)) ||
            !WaitForProgramLogAfter(nMark, strPlacesLabel))
            return false;
        const std::string strPlaces = LastLogText(nMark, strPlacesLabel) + ", ";
        int nRow = kFirstDeviceRow;
        size_t nAt = 0;
        for (size_t nComma; (nComma = strPlaces.find(", ", nAt)) != std::string::npos; nAt = nComma + 2, ++nRow) {
            if (strPlaces.substr(nAt, nComma - nAt) == kTelevisionItem)
                return WriteProgramInput(input, "click " + TreeRowPoint(rcTree, nRow) + '\n');
        }
        return false;
    }

    int AddChannel()
    {
        HVDB library(u"Library", CWString::FromUtf8(LibraryFolder().string() + "/"));
        EXPECT_TRUE(library.Load());
        EXPECT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Halvora One", u"DVB-T", &library));
        CMediaFile* pChannel = FindTVChannelRecord(u"DTV 7 (7-1)", u"DVB-T", &library);
        if (!pChannel)
            return -1;
        EXPECT_TRUE(pChannel->SetString(u"TV XMLTV ID", u"one.halvora.test", false));
        EXPECT_TRUE(library.Save(false, true));
        return pChannel->GetKey();
    }

    struct SRecording {
        int nRecords = 0;
        std::string strFile;
        std::string strName;
    };

    SRecording ReadRecording() const
    {
        SRecording recording;
        HVDB library(u"Library", CWString::FromUtf8(LibraryFolder().string() + "/"));
        EXPECT_TRUE(library.Load());
        CMediaInfoArray files(&library);
        const CWString strField = u"Genre";
        const CWString strValue = u"TV Recordings";
        CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), kLibraryFlag, &strField, &strValue);
        recording.nRecords = files.GetCount();
        if (CMediaFile* pFile = files.GetCount() > 0 ? files.GetFileAt(0) : nullptr) {
            recording.strFile = pFile->GetString(u"Filename").ToUtf8();
            recording.strName = pFile->GetString(u"Name").ToUtf8();
        }
        return recording;
    }
};

TEST_F(TVProcessTest, AGuideProgrammeASubscriptionNamesIsRecordedFromTheTunerAndTheChannelPlays)
{
    if (const std::string strFull = DiskTooFullToRecord(); !strFull.empty())
        GTEST_SKIP() << strFull;
    const fs::path stream = HomePath() / "broadcast.ts";
    ASSERT_TRUE(WriteMediaTestTransportStream(stream, 50)) << "no MPEG-4 encoder or transport stream muxer";
    fs::create_directories(LibraryFolder());
    const int nChannel = AddChannel();
    ASSERT_GT(nChannel, 0);

    // The guide: the news is on now; the film later; a programme of an unknown channel.
    const time_t nNow = time(nullptr);
    const fs::path guide = HomePath() / "guide.xml";
    std::ofstream(guide) << "<?xml version=\"1.0\"?><tv><channel id=\"one.halvora.test\"><display-name>One"
                         << "</display-name></channel><programme channel=\"one.halvora.test\" start=\""
                         << XmltvTime(nNow - 120) << "\" stop=\"" << XmltvTime(nNow + 600)
                         << "\"><title>Evening News</title><desc>Today's news.</desc></programme>"
                         << "<programme channel=\"one.halvora.test\" start=\"" << XmltvTime(nNow + 600) << "\" stop=\""
                         << XmltvTime(nNow + 4200) << "\"><title>Late Film</title></programme>"
                         << "<programme channel=\"elsewhere\" start=\"" << XmltvTime(nNow) << "\" stop=\""
                         << XmltvTime(nNow + 60) << "\"><title>Evening News</title></programme></tv>";
    SetGuideFile(guide);
    std::ofstream(LibraryFolder() / "tvrecording.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<Rules Version=\"1.2\">"
        << "<Rule ID=\"41\" ParentID=\"0\" Name=\"Evening News\"><Item Name=\"Type\">4</Item>"
        << "<Item Name=\"Subscription Search Query\">Evening News</Item><Item Name=\"Subscription Channels\">"
        << nChannel << "</Item></Rule></Rules>\r\n";

    const fs::path input = HomePath() / "input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    // Option 1: a product with television.
    start.aEnvironment = {{"HALVORA_TV_TUNER", stream.string()},
                          {"HALVORA_DISPLAY", "headless"},
                          {"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bImported = WaitForProgramLog("2 programmes imported from " + guide.string());
    const bool bDue = bImported && WaitForProgramLog("Action due: Evening News on Halvora One");
    const bool bHeld = bDue && WaitForProgramLog("Recording Evening News is in the library");
    // The media remote's Play TV button (its window comes with the hot keys).
    const size_t nMark = ProgramLogMark();
    const bool bPlayed = bHeld && WaitForProgramLog("Media hot keys registered: ") &&
                         WriteProgramInput(input, "hid 0xFFBC 0x88 3 0x25\n") &&
                         WaitForProgramLogAfter(nMark, "Hot key type: HVE remote; Command: 30002, 0") &&
                         WaitForProgramLogAfter(nMark,
                                                "Watching DTV 7 (7-1)|Halvora One on Simulated DVB-T Tuner: started");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bImported) << "the XMLTV guide was not imported";
    ASSERT_TRUE(bDue) << "the subscription's action did not come due";
    ASSERT_TRUE(bHeld) << "the recording did not enter the library";
    EXPECT_TRUE(bPlayed) << "the remote's Play TV did not show the channel";

    const SRecording recording = ReadRecording();
    ASSERT_EQ(recording.nRecords, 1);
    EXPECT_EQ(recording.strName, "Evening News");
    const fs::path file(recording.strFile);
    EXPECT_EQ(file.parent_path().filename().string(), "TV Recording");
    const std::string strBytes = ReadTextFile(file);
    // The transport stream as the tuner broadcast it: whole 188-byte packets from a sync byte.
    ASSERT_FALSE(strBytes.empty());
    EXPECT_EQ(strBytes[0], '\x47');
    EXPECT_EQ(strBytes, ReadTextFile(stream));
}

TEST_F(TVProcessTest, AGuideLoadedThroughTheWizardRecordsAProgrammeUntilItsEndAndTheRecordingIsDeleted)
{
    if (const std::string strFull = DiskTooFullToRecord(); !strFull.empty())
        GTEST_SKIP() << strFull;
    const fs::path stream = HomePath() / "broadcast.ts";
    ASSERT_TRUE(WriteMediaTestTransportStream(stream, 50)) << "no MPEG-4 encoder or transport stream muxer";
    fs::create_directories(LibraryFolder());
    ASSERT_GT(AddChannel(), 0);
    // The news began ten minutes ago (on a whole minute) and ends soon; the wizard offers the
    // XMLTV file the settings name, and nothing loads the guide by itself.
    const time_t nNow = time(nullptr);
    const fs::path guide = HomePath() / "guide.xml";
    std::ofstream(guide) << "<?xml version=\"1.0\"?><tv><channel id=\"one.halvora.test\"><display-name>One"
                         << "</display-name></channel><programme channel=\"one.halvora.test\" start=\""
                         << XmltvTime(nNow / 60 * 60 - 600) << "\" stop=\"" << XmltvTime(nNow + 20)
                         << "\"><title>Evening News</title><desc>Today's news.</desc></programme></tv>";
    SetGuideFile(guide);
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"EPG - Load Recurring", 0));
        ASSERT_TRUE(key.Flush());
    }

    const fs::path input = HomePath() / "input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    // The guide lists from the half hour programmes running more than 5 minutes in it: a zone
    // whose half hour began 7 to 28 minutes ago keeps the news listed.
    const int nHalfHourMinute = static_cast<int>(nNow / 60 % 30);
    const char* pszZone = nHalfHourMinute >= 7 && nHalfHourMinute <= 28 ? "UTC" : "Asia/Kathmandu";
    start.aEnvironment = {{"TZ", pszZone},
                          {"HALVORA_TV_TUNER", stream.string()},
                          {"HALVORA_DISPLAY", "headless"},
                          {"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bStarted = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Top level: ");
    size_t nMark = ProgramLogMark();
    const bool bGuide = bStarted && OpenTelevisionPlace(input, start.screenshot) &&
                        WaitForProgramLogAfter(nMark, "Programmes at ");
    // Once the place has painted, its last layout stands.
    const fs::path place = HomePath() / "guide.png";
    const bool bPainted = bGuide && WriteProgramInput(input, "snapshot " + place.string() + '\n') &&
                          WaitForScreenshot(place);
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    int anTabs[6] = {};
    int anConfigure[2] = {};
    const std::string strLayout = LastLogText(nMark, "Programmes at ");
    const bool bPlaced = bPainted &&
                         std::sscanf(strLayout.c_str(), "%d,%d,%d,%d; filters at %d,%d %d,%d %d,%d; configure at %d,%d",
                                     &nLeft, &nTop, &nRight, &nBottom, &anTabs[0], &anTabs[1], &anTabs[2], &anTabs[3],
                                     &anTabs[4], &anTabs[5], &anConfigure[0], &anConfigure[1]) == 12;

    // Configure... > Load Program Guide...: XMLTV with the stored file, the channel already
    // connected, then Finish.
    nMark = ProgramLogMark();
    bool bLoaded = bPlaced &&
                   WriteProgramInput(input, "click " + std::to_string(anConfigure[0]) + ' ' +
                                                std::to_string(anConfigure[1]) + "\ntype 40\ntype 40\ntype 13\n") &&
                   WaitForProgramLogAfter(nMark, "Wizard Load Program Guide, Choose the method");
    const std::string strNext = ClickAt(LastLogText(nMark, "Wizard Load Program Guide, Choose the method"), "Next at ");
    for (const char* pszPage : {"Configure the settings", "Connect channels", "Click finish"}) {
        nMark = ProgramLogMark();
        bLoaded = bLoaded && !strNext.empty() && WriteProgramInput(input, strNext) &&
                  WaitForProgramLogAfter(nMark, std::string("Wizard Load Program Guide, ") + pszPage);
    }
    nMark = ProgramLogMark();
    bLoaded = bLoaded && WriteProgramInput(input, strNext) &&
              WaitForProgramLogAfter(nMark, "1 programmes imported from " + guide.string());

    // The first row under the list's column titles.
    const std::string strFirstRow = "click " + std::to_string(nLeft + 120) + ' ' + std::to_string(nTop + 28) + '\n';
    nMark = ProgramLogMark();
    const bool bShown = bLoaded && WriteProgramInput(input, strFirstRow) &&
                        WaitForProgramLogAfter(nMark, "Header of Evening News: Watch");
    const std::string strRecord = ClickButton(LastLogText(nMark, "Header of Evening News:"), "Record");
    // The record wizard: Record only this program, then its options without time after the end.
    nMark = ProgramLogMark();
    bool bScheduled = bShown && !strRecord.empty() && WriteProgramInput(input, strRecord) &&
                      WaitForProgramLogAfter(nMark, "Wizard Record, Evening News: Next at ");
    const std::string strRecordNext = ClickAt(LastLogText(nMark, "Wizard Record, Evening News: "), "Next at ");
    nMark = ProgramLogMark();
    bScheduled = bScheduled && !strRecordNext.empty() && WriteProgramInput(input, strRecordNext) &&
                 WaitForProgramLogAfter(nMark, "Page Recording Options:");
    const std::string strAfter = ClickAt(LastLogText(nMark, "Page Recording Options:"), " 402=");
    const fs::path options = HomePath() / "options.png";
    nMark = ProgramLogMark();
    bScheduled = bScheduled && !strAfter.empty() &&
                 WriteProgramInput(input, strAfter + "type 35\ntype 8\ntext 0\nsnapshot " + options.string() + '\n') &&
                 WaitForScreenshot(options) && WriteProgramInput(input, strRecordNext) &&
                 WaitForProgramLogAfter(nMark, "Choice 1 for Evening News: saved 1");
    const bool bRecording = bScheduled && WaitForProgramLogAfter(nMark, "Action due: Evening News on Halvora One") &&
                            WaitForProgramLogAfter(nMark, "Recording Evening News is in the library: ");
    const fs::path file(LastLogText(nMark, "Recording Evening News is in the library: "));
    // The action ends with the programme; the next tick stops the recording.
    const bool bStopped = bRecording &&
                          WaitForProgramLogAfter(nMark, "StopRecording on channel DTV 7 (7-1) returned 1");
    const std::string strRecordedBytes = ReadTextFile(file);
    const std::string strIndex = ReadTextFile(fs::path(file).replace_extension(".zkr"));

    nMark = ProgramLogMark();
    const std::string strRecordings = "click " + std::to_string(anTabs[4]) + ' ' + std::to_string(anTabs[5]) + '\n';
    const fs::path recordings = HomePath() / "recordings.png";
    const bool bListed = bStopped && WriteProgramInput(input, strRecordings) &&
                         WaitForProgramLogAfter(nMark, "1 rows with filter 2") &&
                         WriteProgramInput(input, strFirstRow) && WaitForProgramLogAfter(nMark, " Delete ") &&
                         WriteProgramInput(input, "snapshot " + recordings.string() + '\n') &&
                         WaitForScreenshot(recordings);
    const std::string strDelete = ClickButton(LastLogText(nMark, "Header of Evening News:"), "Delete");
    // Enter answers the question with its first button, Yes.
    const bool bDeleted = bListed && !strDelete.empty() && WriteProgramInput(input, strDelete + "type 13\n") &&
                          WaitUntil([&] { return !fs::exists(file); });
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bStarted) << "the program did not show its tree";
    ASSERT_TRUE(bGuide) << "the TV place did not show the guide";
    ASSERT_TRUE(bPlaced) << "the guide's layout was not logged";
    ASSERT_TRUE(bLoaded) << "the loading wizard did not load the XMLTV guide";
    ASSERT_TRUE(bShown) << "a click on the programme did not show it in the header";
    ASSERT_TRUE(bScheduled) << "the record wizard did not schedule the programme";
    ASSERT_TRUE(bRecording) << "the scheduled programme was not recorded";
    ASSERT_TRUE(bStopped) << "the recording did not stop after the programme's end";
    EXPECT_EQ(file.parent_path().filename().string(), "TV Recording");
    ASSERT_FALSE(strRecordedBytes.empty());
    EXPECT_EQ(strRecordedBytes[0], '\x47');
    EXPECT_NE(strIndex.find(std::string("N\0e\0w\0s", 7)), std::string::npos) << "the index lists the recording";
    ASSERT_TRUE(bListed) << "the Recordings filter did not list the recording";
    ASSERT_TRUE(bDeleted) << "Delete did not delete the recording";
    EXPECT_FALSE(fs::exists(fs::path(file).replace_extension(".zkr")));
    EXPECT_TRUE(fs::exists(file.parent_path())) << "the recording folder stays";
    EXPECT_EQ(ReadRecording().nRecords, 0) << "the library still holds the recording";

    // What the wizard stored: the programme's own rule, recorded up to its end.
    const std::string strRules = ReadTextFile(LibraryFolder() / "tvrecording.xml");
    EXPECT_NE(strRules.find("<Item Name=\"Extend After Milliseconds\">0</Item>"), std::string::npos) << strRules;
    EXPECT_NE(strRules.find("<Item Name=\"Type\">1</Item>"), std::string::npos) << strRules;
}

TEST_F(TVProcessTest, WhileTheDailyGuidesProducerRunsTheWindowAnswersAndTheExitKillsTheProducer)
{
    fs::create_directories(LibraryFolder());
    // A producer that would take five minutes to write its guide.
    const fs::path guide = HomePath() / "guide.xml";
    const fs::path pidFile = HomePath() / "producer.pid";
    const fs::path doneFile = HomePath() / "producer.done";
    const fs::path producer = HomePath() / "slow producer";
    std::ofstream(producer) << "#!/bin/sh\necho $$ > '" << pidFile.string() << ".new'\nmv '" << pidFile.string()
                            << ".new' '" << pidFile.string() << "'\nsleep 300\necho '<tv/>' > \"$2\"\n: > '"
                            << doneFile.string() << "'\n";
    fs::permissions(producer, fs::perms::owner_all);
    SetGuideFile(guide);
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"EPG - XMLTV Run Executable", 1));
        ASSERT_TRUE(key.WriteString(u"EPG - XMLTV Executable", CWString::FromUtf8(producer.string())));
        ASSERT_TRUE(key.WriteString(u"EPG - XMLTV Arguments", CWString::FromUtf8("--out \"" + guide.string() + "\"")));
        ASSERT_TRUE(key.Flush());
    }

    const fs::path input = HomePath() / "input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.aEnvironment = {
        {"HALVORA_DISPLAY", "headless"}, {"HALVORA_DESKTOP_INPUT", input.string()}, {"HALVORA_LOG_MENUS", "1"}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bStarted = WaitUntil([&] { return fs::exists(pidFile); });
    const pid_t nProducer = bStarted ? std::stoi(ReadTextFile(pidFile)) : -1;
    const size_t nMark = ProgramLogMark();
    const bool bAnswered = bStarted && WriteProgramInput(input, "mark guide loading\n") &&
                           WaitForProgramLogAfter(nMark, "Desktop mark guide loading");
    const bool bStillProducing = nProducer > 0 && ::kill(nProducer, 0) == 0;
    EXPECT_EQ(EndProgram(nProgram), 0) << "the exit waited for the producer";
    ASSERT_TRUE(bStarted) << "the daily load did not run the producer";
    EXPECT_TRUE(bAnswered) << "the window did not answer while the producer ran";
    EXPECT_TRUE(bStillProducing);
    // The producer leads its own process group: the exit ends the script and its sleep.
    EXPECT_TRUE(WaitUntil([&] { return ::kill(-nProducer, 0) != 0 && errno == ESRCH; }))
        << "the producer outlived the program";
    EXPECT_FALSE(fs::exists(doneFile));
}

TEST_F(TVProcessTest, ScanForChannelsFromTheGuideAddsTheTunersChannelToTheLibrary)
{
    const fs::path stream = HomePath() / "broadcast.ts";
    ASSERT_TRUE(WriteMediaTestTransportStream(stream, 5)) << "no MPEG-4 encoder or transport stream muxer";
    fs::create_directories(LibraryFolder());
    const fs::path input = HomePath() / "input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    start.screenshot = HomePath() / "desktop.png";
    start.aEnvironment = {{"HALVORA_TV_TUNER", stream.string()},
                          {"HALVORA_DISPLAY", "headless"},
                          {"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bStarted = WaitForScreenshot(start.screenshot) && WaitForProgramLog("Top level: ");
    size_t nMark = ProgramLogMark();
    const bool bGuide = bStarted && OpenTelevisionPlace(input, start.screenshot) &&
                        WaitForProgramLogAfter(nMark, "Programmes at ");
    const fs::path place = HomePath() / "guide.png";
    const bool bPainted = bGuide && WriteProgramInput(input, "snapshot " + place.string() + '\n') &&
                          WaitForScreenshot(place);
    const std::string strConfigure = ClickAt(LastLogText(nMark, "Programmes at "), "configure at ");

    // Configure... > Scan for Channels... (past "Settings...", "Load Program Guide..." and the
    // separators).
    nMark = ProgramLogMark();
    const char* pszFirst = "Wizard Choose the types of channels to scan, : ";
    bool bScanned = bPainted && !strConfigure.empty() &&
                    WriteProgramInput(input, strConfigure + "type 40\ntype 40\ntype 40\ntype 13\n") &&
                    WaitForProgramLogAfter(nMark, pszFirst);
    const std::string strNext = ClickAt(LastLogText(nMark, pszFirst), "Next at ");
    nMark = ProgramLogMark();
    bScanned = bScanned && !strNext.empty() && WriteProgramInput(input, strNext) &&
               WaitForProgramLogAfter(nMark, "Wizard Configure digital scanning");
    const fs::path digital = HomePath() / "digital.png";

    bScanned = bScanned && WriteProgramInput(input, "snapshot " + digital.string() + '\n') &&
               WaitForScreenshot(digital);
    nMark = ProgramLogMark();
    bScanned = bScanned && WriteProgramInput(input, strNext) &&
               WaitForProgramLogAfter(nMark, "Channel found: Service 1") &&
               WaitForProgramLogAfter(nMark, "Wizard Channel scanning is complete");
    const bool bFinished = bScanned && WriteProgramInput(input, strNext) &&
                           WaitForProgramLogAfter(nMark, "Scan Channels closed with 1");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bStarted) << "the program did not show its tree";
    ASSERT_TRUE(bGuide) << "the TV place did not show the guide";
    ASSERT_TRUE(bScanned) << "the scan wizard did not scan the tuner";
    ASSERT_TRUE(bFinished) << "Finish did not close the wizard";

    HVDB library(u"Library", CWString::FromUtf8(LibraryFolder().string() + "/"));
    ASSERT_TRUE(library.Load());
    CWString strChannel;
    CWString strType;
    ASSERT_TRUE(FindTVChannelByName(u"Service 1", strChannel, strType, &library));
    EXPECT_EQ(strType, u"ATSC");
    EXPECT_EQ(strChannel.Left(4), u"DTV ");
}

} // namespace
