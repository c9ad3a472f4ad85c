// The built program as a user meets television, with a simulated tuner that broadcasts a
// transport stream the test made: the XMLTV guide the settings name is imported, the
// subscription by name in tvrecording.xml finds its programme, which is on now, and the
// recording manager records it from the tuner into the recording folder, where the library
// holds the file; then "Play TV" (30002) shows the channel.

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Clock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/TVRecords.h"
#include "support/HalvoraTest.h"
#include "support/MediaTestVideo.h"
#include "support/ProgramProcess.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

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
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"EPG - Load Mode", 1));
        ASSERT_TRUE(key.WriteInt(u"EPG - Load Recurring", 1));
        ASSERT_TRUE(key.WriteString(u"EPG - XMLTV File", CWString::FromUtf8(guide.string())));
        ASSERT_TRUE(key.Flush());
    }
    std::ofstream(LibraryFolder() / "tvrecording.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<Rules Version=\"1.2\">"
        << "<Rule ID=\"41\" ParentID=\"0\" Name=\"Evening News\"><Item Name=\"Type\">4</Item>"
        << "<Item Name=\"Subscription Search Query\">Evening News</Item><Item Name=\"Subscription Channels\">"
        << nChannel << "</Item></Rule></Rules>\r\n";

    const fs::path input = HomePath() / "input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    SProgramStart start;
    // Option 1: a product with television.
    start.aEnvironment = {{"HALVORA_PRODUCT_OPTIONS", "1"},
                          {"HALVORA_TV_TUNER", stream.string()},
                          {"HALVORA_DISPLAY", "headless"},
                          {"HALVORA_DESKTOP_INPUT", input.string()}};
    const pid_t nProgram = StartProgram({}, start);
    ASSERT_GT(nProgram, 0);
    const bool bImported = WaitForProgramLog("2 programmes imported from " + guide.string());
    const bool bDue = bImported && WaitForProgramLog("Action due: Evening News on Halvora One");
    const bool bHeld = bDue && WaitForProgramLog("Recording Evening News is in the library");
    const size_t nMark = ProgramLogMark();
    const bool bPlayed = bHeld && WriteProgramInput(input, "command 30002\n") &&
                         WaitForProgramLogAfter(nMark,
                                                "Watching DTV 7 (7-1)|Halvora One on Simulated DVB-T Tuner: started");
    EXPECT_EQ(EndProgram(nProgram), 0);
    ASSERT_TRUE(bImported) << "the XMLTV guide was not imported";
    ASSERT_TRUE(bDue) << "the subscription's action did not come due";
    ASSERT_TRUE(bHeld) << "the recording did not enter the library";
    EXPECT_TRUE(bPlayed) << "Play TV did not show the channel";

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

} // namespace
