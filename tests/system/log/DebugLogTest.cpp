/*
 * Drives the debug log through its one shared CDebugLog instance and judges it mostly by the files
 * it leaves. StartLog stores the settings and starts the log, LogLine, LogMessage and CLogScope
 * write to it, and ReadEntries reads the file back and splits it into fields. Since the instance
 * and the debug output switch outlive a test, the fixture stops the one and restores the other.
 * Elapsed times come from the fixture's clock, which moves only when a test advances it, so they
 * can be compared exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/DebugOutput.h"
#include "support/HalvoraTest.h"
#include "system/log/DebugLog.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"

namespace {

// The last three fields of a log line. The time and the number after it must have the right form
// but are not kept.
struct SLogLine {
    std::string m_strCategory;
    std::string m_strName;
    std::string m_strText;
};

std::vector<std::string> ReadLines(const CWString& strPath)
{
    std::ifstream file(strPath.ToUtf8());
    std::vector<std::string> aLines;
    for (std::string strLine; std::getline(file, strLine);)
        aLines.push_back(strLine);
    return aLines;
}

std::string ReadAll(const CWString& strPath)
{
    std::ifstream file(strPath.ToUtf8());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const CWString& strPath, const std::string& strText)
{
    // A test may plant a log before the log has ever been started, so the folder may have to be
    // made first.
    std::filesystem::create_directories(std::filesystem::path(strPath.ToUtf8()).parent_path());
    std::ofstream(strPath.ToUtf8()) << strText;
}

// The log lines after the two opening lines, split into their fields.
std::vector<SLogLine> ReadEntries()
{
    std::vector<SLogLine> aEntries;
    // Fields are separated by tabs. Category and name may not contain one, while the text takes
    // the rest of the line, tabs included.
    const std::regex pattern(R"(^\d\d:\d\d:\d\d\.\d\d\d\t\d+\t([^\t]*)\t([^\t]*)\t(.*)$)");
    for (const auto& strLine : ReadLines(GetLogFilePath())) {
        std::smatch match;
        // Lines of another form are passed over, the two opening ones among them. A damaged entry
        // would vanish the same way, so tests that care about this compare the number of lines or
        // entries.
        if (std::regex_match(strLine, match, pattern))
            aEntries.push_back({match[1], match[2], match[3]});
    }
    return aEntries;
}

std::vector<std::string> Texts(const std::vector<SLogLine>& aEntries)
{
    std::vector<std::string> aTexts;
    for (const auto& entry : aEntries)
        aTexts.push_back(entry.m_strText);
    return aTexts;
}

class DebugLogTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The switch is remembered and turned off, because a category also counts as enabled when
        // its lines go to the debug output, which would upset the tests that expect it to be off.
        m_bHadDebugOutput = IsDebugOutputEnabled();
        SetDebugOutputEnabled(false);
    }

    void TearDown() override
    {
        // Stops the log before the base class takes the test's surroundings down. The switch is
        // restored explicitly because SaveSettings changes it as well.
        CDebugLog::Instance().Stop();
        SetDebugOutputEnabled(m_bHadDebugOutput);
        CHalvoraTest::TearDown();
    }

    void StartLog(DWORD nMask, bool bFile = true)
    {
        // Saved before starting, since Start reads the stored settings. The arguments are the
        // mask, the debug strings and the file; debug strings stay off here.
        CDebugLog::Instance().SaveSettings(nMask, false, bFile);
        ASSERT_TRUE(CDebugLog::Instance().Start());
    }

    bool m_bHadDebugOutput = false;
};

} // namespace

TEST(LogCategoryTest, NamesFollowTheLowestSetBit)
{
    struct SCase {
        DWORD nBits;
        const char16_t* szName;
    };
    // Each known bit has its own name, from 0x1 to 0x2000; bits above those and an empty mask are
    // unknown. With several bits set the lowest decides: 0x41 holds 0x1 and 0x40 and is General,
    // and 0x2040 holds 0x40 and 0x2000 and is Playback.
    const SCase kCases[] = {
        {0x1, u"General"},
        {0x2, u"Skinning"},
        {0x4, u"SDK"},
        {0x8, u"Reader"},
        {0x10, u"Store"},
        {0x20, u"Handheld"},
        {0x40, u"Playback"},
        {0x80, u"Database"},
        {0x100, u"Import"},
        {0x200, u"Encoders"},
        {0x400, u"Sharing Plugins"},
        {0x800, u"TV"},
        {0x1000, u"CD"},
        {0x2000, u"Podcast"},
        {0x4000, u"Unknown"},
        {0x80000000, u"Unknown"},
        {0, u"Unknown"},
        {0x41, u"General"},
        {0x2040, u"Playback"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "bits 0x" << std::hex << c.nBits);
        EXPECT_EQ(CWString(c.szName), GetLogCategoryName(c.nBits));
    }
}

TEST_F(DebugLogTest, LogFilesLieInTheDataFolder)
{
    EXPECT_EQ(CWString::FromUtf8((HomePath() / "data" / "Log.txt").string()), GetLogFilePath());
    EXPECT_EQ(CWString::FromUtf8((HomePath() / "data" / "Previous Log.txt").string()), GetPreviousLogFilePath());
}

TEST_F(DebugLogTest, StartMovesTheLastRunsLogAside)
{
    // Both files exist beforehand, so the move has to replace an older previous log and not fail
    // on it or append to it.
    WriteFile(GetPreviousLogFilePath(), "the run before last\n");
    WriteFile(GetLogFilePath(), "the last run\n");

    StartLog(kDefaultLogMask);

    EXPECT_EQ("the last run\n", ReadAll(GetPreviousLogFilePath()));
    const auto aLines = ReadLines(GetLogFilePath());
    // A fresh log holds its two opening lines and nothing else; nothing of the last run may remain
    // in it.
    ASSERT_EQ(2u, aLines.size());
    EXPECT_TRUE(aLines[0].starts_with("Date: 2023-11-")) << aLines[0];
    EXPECT_EQ("Starting logging", aLines[1]);
}

TEST_F(DebugLogTest, ResettingTwiceKeepsOnlyTheLinesBetweenTheResets)
{
    StartLog(kDefaultLogMask);
    LogLine(eLogGeneral, u"Test", u"before the first reset");
    // Each reset moves the current file over the previous one. The first puts the early line
    // there, and the second replaces it with the line between, so just two generations exist at a
    // time.
    ASSERT_TRUE(CDebugLog::Instance().RotateFiles());
    LogLine(eLogGeneral, u"Test", u"between the resets");
    ASSERT_TRUE(CDebugLog::Instance().RotateFiles());
    LogLine(eLogGeneral, u"Test", u"after the second reset");

    const std::string strPrevious = ReadAll(GetPreviousLogFilePath());
    EXPECT_NE(std::string::npos, strPrevious.find("between the resets"));
    EXPECT_EQ(std::string::npos, strPrevious.find("before the first reset"));
    EXPECT_EQ(std::vector<std::string>{"after the second reset"}, Texts(ReadEntries()));
}

TEST_F(DebugLogTest, WithTheFileOffNothingIsWrittenOrMoved)
{
    WriteFile(GetLogFilePath(), "the last run\n");
    // With the file off and the debug strings off the log has nowhere to write. It must leave the
    // last run's file in place, although Start would otherwise move it.
    StartLog(kDefaultLogMask, false);
    LogLine(eLogGeneral, u"Test", u"nowhere");

    EXPECT_EQ("the last run\n", ReadAll(GetLogFilePath()));
    EXPECT_FALSE(std::filesystem::exists(GetPreviousLogFilePath().ToUtf8()));
    EXPECT_FALSE(IsLogCategoryEnabled(eLogGeneral));
}

TEST_F(DebugLogTest, OnlyEnabledCategoriesAreWritten)
{
    // Playback and Store are left out of the mask, so the first block writes nothing: no start, no
    // line and no finish.
    StartLog(eLogGeneral | eLogDatabase);
    {
        CLogScope scope(eLogPlayback, u"CPlayer::Play");
        scope.Log(u"playing %d", 1);
        LogLine(eLogStore, u"CStore::Buy", u"bought");
    }
    {
        // The inner braces matter: the scope writes its finish line when it is destroyed, and that
        // has to happen before the file is read.
        CLogScope scope(eLogDatabase, u"CLibrary::Load");
        LogLine(eLogGeneral, u"Loader", u"loaded %s", u"x");
    }

    const auto aEntries = ReadEntries();
    ASSERT_EQ(3u, aEntries.size());
    EXPECT_EQ("Database", aEntries[0].m_strCategory);
    EXPECT_EQ("CLibrary::Load", aEntries[0].m_strName);
    EXPECT_EQ("Start", aEntries[0].m_strText);
    EXPECT_EQ("General", aEntries[1].m_strCategory);
    EXPECT_EQ("loaded x", aEntries[1].m_strText);
    // The clock was not advanced inside the scope, so the elapsed time is exactly zero.
    EXPECT_EQ("Finish (0 ms)", aEntries[2].m_strText);
}

TEST_F(DebugLogTest, SavedSettingsApplyAtOnceAndAreReadBack)
{
    StartLog(eLogGeneral);
    // The log is not started again: saving alone has to switch the running log to the new mask.
    CDebugLog::Instance().SaveSettings(eLogTV, false, true);
    LogLine(eLogGeneral, u"Test", u"general after the change");
    LogLine(eLogTV, u"Test", u"tv after the change");

    EXPECT_EQ(std::vector<std::string>{"tv after the change"}, Texts(ReadEntries()));
    EXPECT_EQ(static_cast<DWORD>(eLogTV), CDebugLog::Instance().GetMask());
    EXPECT_TRUE(CDebugLog::Instance().GetFile());
    EXPECT_FALSE(CDebugLog::Instance().GetDebugStrings());

    CDebugLog::Instance().SaveSettings(eLogTV, false, false);
    LogLine(eLogTV, u"Test", u"file off");
    // The file still holds the earlier line and nothing newer, so switching the file off stops
    // writing without clearing what is there.
    EXPECT_EQ(std::vector<std::string>{"tv after the change"}, Texts(ReadEntries()));
}

TEST_F(DebugLogTest, SettingsLiveInTheDebugKey)
{
    // Started without StartLog, which would store a mask; this way the default used for missing
    // values is seen.
    ASSERT_TRUE(CDebugLog::Instance().Start());
    EXPECT_EQ(kDefaultLogMask, CDebugLog::Instance().GetMask()) << "nothing stored yet";

    CDebugLog::Instance().SaveSettings(eLogCD | eLogPodcast, true, false);
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Debug", key));
    // The fallback of -1 is none of the values saved above, so a value missing from the key would
    // fail the check.
    EXPECT_EQ(eLogCD | eLogPodcast, key.ReadInt(u"Type", -1));
    EXPECT_EQ(1, key.ReadInt(u"Debug Strings", -1));
    EXPECT_EQ(0, key.ReadInt(u"File", -1));

    // Written past CDebugLog, straight into the key, so the instance can learn of the values only
    // by reading them at the next Start.
    key.WriteInt(u"Type", eLogDatabase);
    key.WriteInt(u"Debug Strings", 0);
    key.WriteInt(u"File", 1);
    key.Close();
    ASSERT_TRUE(CDebugLog::Instance().Start());
    LogLine(eLogGeneral, u"Test", u"general");
    LogLine(eLogDatabase, u"Test", u"database");
    EXPECT_EQ(std::vector<std::string>{"database"}, Texts(ReadEntries()));
}

TEST_F(DebugLogTest, DebugStringsTurnTheDebugOutputOnAndOff)
{
    StartLog(kDefaultLogMask);
    // Debug strings on, file off: one open destination is enough for a category to count as
    // enabled.
    CDebugLog::Instance().SaveSettings(kDefaultLogMask, true, false);
    EXPECT_TRUE(IsDebugOutputEnabled());
    EXPECT_TRUE(IsLogCategoryEnabled(eLogGeneral)) << "lines still go to the debug output";

    CDebugLog::Instance().SaveSettings(kDefaultLogMask, false, false);
    EXPECT_FALSE(IsDebugOutputEnabled());
    EXPECT_FALSE(IsLogCategoryEnabled(eLogGeneral)) << "written nowhere";
}

TEST_F(DebugLogTest, NothingIsWrittenAfterStop)
{
    StartLog(kDefaultLogMask);
    CDebugLog::Instance().Stop();
    LogLine(eLogGeneral, u"Test", u"after stop");
    // The mask still includes this category, so a stopped log must answer no regardless of the
    // mask.
    EXPECT_FALSE(IsLogCategoryEnabled(eLogGeneral));
    EXPECT_TRUE(ReadEntries().empty());
}

TEST_F(DebugLogTest, ScopeWritesStartAndFinishWithTheElapsedTime)
{
    StartLog(kDefaultLogMask);
    {
        CLogScope scope(eLogGeneral, u"CCore::Initialize");
        // Advanced while the scope is open, so its finish line must report 25 ms.
        Clock().Advance(25);
        scope.Log(u"Creating device %d of %s", 2, u"3");
    }
    {
        // The last argument turns off the start line alone; the finish line with its time is still
        // written.
        CLogScope scope(eLogGeneral, u"CCore::NoStart", true, false);
        Clock().Advance(7);
    }
    {
        // The third argument switches the whole scope off, even though its category is enabled.
        CLogScope scope(eLogGeneral, u"CCore::Disabled", false);
        scope.Log(u"never");
        EXPECT_FALSE(scope.IsOn());
    }

    const auto aEntries = ReadEntries();
    const std::vector<std::string> aExpected = {"Start", "Creating device 2 of 3", "Finish (25 ms)", "Finish (7 ms)"};
    EXPECT_EQ(aExpected, Texts(aEntries));
    ASSERT_EQ(4u, aEntries.size());
    EXPECT_EQ("CCore::Initialize", aEntries[1].m_strName);
    EXPECT_EQ("CCore::NoStart", aEntries[3].m_strName);
}

TEST_F(DebugLogTest, TextWithLineBreaksBecomesSeveralWholeLines)
{
    StartLog(kDefaultLogMask);
    // Both kinds of line break are used, and the last one ends the text without opening a fourth,
    // empty entry. Each part gets the full set of fields, so every line in the file can be read by
    // itself.
    LogMessage(eLogSDK, u"CAutomation::Run", u"first\r\nsecond\nthird\n");

    const auto aEntries = ReadEntries();
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), Texts(aEntries));
    for (const auto& entry : aEntries)
        EXPECT_EQ("SDK", entry.m_strCategory);
}

TEST_F(DebugLogTest, SecretsNeverReachTheFile)
{
    StartLog(kDefaultLogMask);
    LogLine(eLogReader, u"CHttp::Get", u"GET https://example.com/feed?token=s3cr3t1&id=77");
    LogLine(eLogStore, u"CStore::Login", u"user=ann password=hunter2");

    const std::string strLog = ReadAll(GetLogFilePath());
    EXPECT_EQ(std::string::npos, strLog.find("s3cr3t1"));
    // The query is replaced as a whole, so even the harmless id disappears along with the token.
    EXPECT_EQ(std::string::npos, strLog.find("id=77"));
    EXPECT_EQ(std::string::npos, strLog.find("hunter2"));
    // Address and user name must remain, or a log that dropped the lines altogether would pass as
    // well.
    EXPECT_NE(std::string::npos, strLog.find("https://example.com/feed?***"));
    EXPECT_NE(std::string::npos, strLog.find("user=ann"));
}

TEST_F(DebugLogTest, LinesFromEightThreadsStayWhole)
{
    StartLog(kDefaultLogMask);
    // The pattern below reads the thread number as a single digit, so this must not go above ten.
    const int kThreads = 8;
    const int kLines = 400;
    // Long lines make a torn or interleaved write likely to show.
    const std::u16string strPadding(300, u'x');
    std::vector<std::thread> aThreads;
    for (int t = 0; t < kThreads; ++t) {
        aThreads.emplace_back([t, &strPadding] {
            for (int i = 0; i < kLines; ++i)
                LogLine(eLogGeneral, u"Worker", u"thread %d line %d %s end", t, i, strPadding.c_str());
        });
    }
    for (auto& thread : aThreads)
        thread.join();

    const auto aLines = ReadLines(GetLogFilePath());
    // Two opening lines and 8 x 400 entries make 3202. A lost line or a stray break would change
    // the count.
    ASSERT_EQ(static_cast<size_t>(2 + kThreads * kLines), aLines.size());
    const std::regex pattern(R"(^\d\d:\d\d:\d\d\.\d\d\d\t\d+\tGeneral\tWorker\tthread (\d) line (\d+) x{300} end$)");
    // Holds the line number expected next from each thread. The threads may be mixed in any order,
    // but within one thread the numbers must run 0, 1, 2 and so on.
    std::vector<int> aNextLine(kThreads, 0);
    for (size_t i = 2; i < aLines.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(aLines[i], match, pattern)) << "line " << i << ": " << aLines[i].substr(0, 80);
        const int nThread = std::stoi(match[1]);
        EXPECT_EQ(aNextLine[nThread]++, std::stoi(match[2])) << "each thread's lines keep their order";
    }
}

TEST_F(DebugLogTest, ADiskShortOfTheReserveStopsTheImportLinesButNotTheOthers)
{
    // Shared with the probe and changed while the log is running; it starts well above the
    // reserve, so import lines are written at first.
    std::atomic<uint64_t> nFree{kLogReserveBytes * 4};
    SetLogFreeSpaceProbeForTests([&] { return nFree.load(); });
    StartLog(kDefaultLogMask);
    const CWString strPadding(std::u16string(1000, u'x'));
    LogLine(eLogImport, u"Import", u"before: %s", strPadding);
    nFree = kLogReserveBytes / 2;
    // The disk is looked at again after a stretch of writing.
    for (int i = 0; i < 300; ++i)
        LogLine(eLogImport, u"Import", u"filling: %s", strPadding);
    LogLine(eLogImport, u"Import", u"dropped");
    LogLine(eLogGeneral, u"Save", u"The library could not be saved");
    nFree = kLogReserveBytes * 4;
    // Import lines are blocked at this point, so general lines have to supply the writing that
    // leads to another look at the disk, which now finds room again.
    for (int i = 0; i < 300; ++i)
        LogLine(eLogGeneral, u"Other", u"filling: %s", strPadding);
    LogLine(eLogImport, u"Import", u"after");
    // The probe refers to the local nFree, so it has to be taken out before this function returns
    // and the variable is gone.
    SetLogFreeSpaceProbeForTests({});

    const std::vector<std::string> aTexts = Texts(ReadEntries());
    const auto Count = [&](const std::string& strText) { return std::count(aTexts.begin(), aTexts.end(), strText); };
    // Written once, however many import lines were dropped after it.
    EXPECT_EQ(Count("The disk is nearly full: import lines are no longer written"), 1);
    EXPECT_EQ(Count("dropped"), 0);
    EXPECT_EQ(Count("The library could not be saved"), 1);
    EXPECT_EQ(Count("after"), 1);
    const auto nFilling = std::count_if(aTexts.begin(), aTexts.end(),
                                        [](const std::string& str) { return str.rfind("filling: ", 0) == 0; });
    // Both loops together write 600 such lines if nothing is dropped. How many import lines pass
    // before the disk is looked at again is left open, so only a smaller number is demanded.
    EXPECT_LT(nFilling, 600) << "import lines went on under the reserve";
}
