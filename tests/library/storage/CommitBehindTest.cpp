// What a load makes of the list a killed save left: a whole list finishes its group; a list
// cut short, or names that are not a save's own files in the folder, move nothing. Groups put
// in place behind the saver land in their order, and a failure drops the groups written
// before it was known.

#include "library/storage/CommitBehind.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "library/storage/ContainerFile.h"
#include "support/HalvoraTest.h"
#include "system/files/FileCopy.h"

namespace {

namespace fs = std::filesystem;

// The helpers work in Library below the home folder and do not create it, so a test makes the
// folder first; WriteFile into a missing one would lose the text without an error.
class CommitBehindTest : public CHalvoraTest {
protected:
    fs::path Folder() const { return HomePath() / "Library"; }
    void WriteFile(const std::string& strName, const std::string& strText) const
    {
        std::ofstream(Folder() / strName, std::ios::binary) << strText;
    }
    // Every file of the folder and its text.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> mapFiles;
        for (const auto& entry : fs::directory_iterator(Folder())) {
            std::ifstream file(entry.path(), std::ios::binary);
            mapFiles[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(file),
                                                                     std::istreambuf_iterator<char>());
        }
        return mapFiles;
    }
};

TEST_F(CommitBehindTest, ALoadFinishesOnlyAWholeListOfTheSavesOwnFiles)
{
    using namespace std::string_literals;
    struct SCase {
        const char* szWhy;
        std::string strList;
        std::map<std::string, std::string> mapExpected;
    };
    // A name in the list ends with a zero byte and an empty name ends the list, so two closing
    // zeros make it whole; the s suffix keeps the zeros in the string. In the first case c.zrd.tmp
    // is not listed and stays where it is. commit.zrl is in none of the expected maps, so the list
    // must be gone even when nothing was moved.
    const SCase kCases[] = {
        {"a whole list puts every file in place",
         "a.zrd.tmp\0b.zrd (2).tmp\0\0"s,
         {{"a.zrd", "new a"}, {"b.zrd", "new b"}, {"c.zrd.tmp", "new c"}, {"notes.txt.tmp", "notes"}}},
        {"a list cut short moves nothing",
         "a.zrd.tmp\0b.zrd (2).tmp\0"s,
         {{"a.zrd", "old a"},
          {"b.zrd", "old b"},
          {"a.zrd.tmp", "new a"},
          {"b.zrd (2).tmp", "new b"},
          {"c.zrd.tmp", "new c"},
          {"notes.txt.tmp", "notes"}}},
        {"names outside the save's files move nothing",
         "../Library/c.zrd.tmp\0notes.txt.tmp\0missing.zrd.tmp\0\0"s,
         {{"a.zrd", "old a"},
          {"b.zrd", "old b"},
          {"a.zrd.tmp", "new a"},
          {"b.zrd (2).tmp", "new b"},
          {"c.zrd.tmp", "new c"},
          {"notes.txt.tmp", "notes"}}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // A finished case can leave renamed files behind, so the folder is built anew for each
        // one.
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        WriteFile("a.zrd", "old a");
        WriteFile("b.zrd", "old b");
        WriteFile("a.zrd.tmp", "new a");
        WriteFile("b.zrd (2).tmp", "new b");
        WriteFile("c.zrd.tmp", "new c");
        WriteFile("notes.txt.tmp", "notes");
        WriteFile("commit.zrl", c.strList);
        EXPECT_TRUE(FinishInterruptedCommit(CWString::FromUtf8((Folder() / "commit.zrl").string())));
        EXPECT_EQ(Files(), c.mapExpected);
    }
    // The last case used up the list, so false means that there was none to finish; the cases
    // above return true even when no file moved.
    EXPECT_FALSE(FinishInterruptedCommit(CWString::FromUtf8((Folder() / "commit.zrl").string())));
}

// The first rename onto "a.zrd" is held until the test lets it go, then fails or succeeds.
struct SCommitHeldRename {
    // Guards the three flags, which the test's thread and the renaming thread share.
    std::mutex mutex;
    std::condition_variable changed;
    bool bHeld = false;
    bool bReleased = false;
    bool bFail = false;
};
// Global because the hook is a plain function with no place for a state of its own.
SCommitHeldRename g_commitHeld;

// bHeld makes the hold happen once: the first call for a.zrd sets it, wakes the test and waits;
// later calls find it set and rename at once. The wait gives up the mutex while it sleeps, without
// which the test could not set bReleased.
int HoldFirstRenameOntoA(const char* pszFrom, const char* pszTo)
{
    if (std::string(pszTo).ends_with("/a.zrd")) {
        std::unique_lock lock(g_commitHeld.mutex);
        if (!g_commitHeld.bHeld) {
            g_commitHeld.bHeld = true;
            g_commitHeld.changed.notify_all();
            g_commitHeld.changed.wait(lock, [] { return g_commitHeld.bReleased; });
            if (g_commitHeld.bFail) {
                errno = EIO;
                return -1;
            }
        }
    }
    return ::rename(pszFrom, pszTo);
}

// One file of a group: its target in the folder and its text.
CWrittenContainer WrittenFile(const fs::path& target, const std::string& strText)
{
    // Finish leaves the target alone and hands the written file over by value, so the result
    // outlives this stream.
    CMediaFileIOSave stream;
    stream.Load(CWString::FromUtf8(target.string()));
    stream.WriteBytes(strText.data(), strText.size());
    return stream.Finish();
}

// Every file's text after the container's header, by name.
std::map<std::string, std::string> CommitFileTexts(const std::map<std::string, std::string>& mapFiles)
{
    // The texts used here have two characters, so the last two bytes are the text whatever the
    // length of the header.
    std::map<std::string, std::string> mapTexts;
    for (const auto& [strName, strBytes] : mapFiles)
        mapTexts[strName] = strBytes.size() >= 2 ? strBytes.substr(strBytes.size() - 2) : strBytes;
    return mapTexts;
}

TEST_F(CommitBehindTest, GroupsLandInTheirOrderAndAFailureDropsTheGroupsWrittenBeforeItWasKnown)
{
    for (const bool bFirstFails : {false, true}) {
        SCOPED_TRACE(bFirstFails ? "the first group fails" : "every group lands");
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        // The flags outlive a round, so they are cleared before the hook can be called again.
        g_commitHeld.bHeld = g_commitHeld.bReleased = false;
        g_commitHeld.bFail = bFirstFails;
        const CWString strList = CWString::FromUtf8((Folder() / "commit.zrl").string());
        SetRenameFunctionForTesting(HoldFirstRenameOntoA);
        std::vector<CWString> astrFailed;
        {
            CCommitBehind commit;
            std::vector<CWrittenContainer> aFirst;
            aFirst.push_back(WrittenFile(Folder() / "a.zrd", "a1"));
            commit.Start(std::move(aFirst), strList);
            {
                // Goes on once the first rename is held, so the second group is sure to be handed
                // over while the first is unfinished. The limit of 60 seconds turns a missing
                // rename into a failure instead of a hang.
                std::unique_lock lock(g_commitHeld.mutex);
                ASSERT_TRUE(
                    g_commitHeld.changed.wait_for(lock, std::chrono::seconds(60), [] { return g_commitHeld.bHeld; }));
            }
            // The second group waits behind the first, which is on its way.
            std::vector<CWrittenContainer> aSecond;
            aSecond.push_back(WrittenFile(Folder() / "a.zrd", "a2"));
            aSecond.push_back(WrittenFile(Folder() / "b.zrd", "b2"));
            commit.Start(std::move(aSecond), strList);
            {
                std::lock_guard lock(g_commitHeld.mutex);
                g_commitHeld.bReleased = true;
                g_commitHeld.changed.notify_all();
            }
            astrFailed = commit.Wait();
            // Wait has returned, so no rename is under way when the real function comes back.
            SetRenameFunctionForTesting(nullptr);
            if (bFirstFails) {
                // a.zrd counts once for each group, so 1 + 2 = 3, although the hook fails just the
                // one rename.
                EXPECT_EQ(astrFailed.size(), 3u) << "the first group's target and both of the second";
                EXPECT_EQ(Files(), (std::map<std::string, std::string>{})) << "nothing landed, nothing left over";
            } else {
                EXPECT_TRUE(astrFailed.empty());
                // a2 in a.zrd shows the order: had the second group landed first, a1 would have
                // replaced it.
                EXPECT_EQ(CommitFileTexts(Files()),
                          (std::map<std::string, std::string>{{"a.zrd", "a2"}, {"b.zrd", "b2"}}));
            }
            // Once the failure is told, the next group lands.
            std::vector<CWrittenContainer> aThird;
            aThird.push_back(WrittenFile(Folder() / "b.zrd", "b3"));
            commit.Start(std::move(aThird), strList);
            EXPECT_TRUE(commit.Wait().empty());
        }
        EXPECT_EQ(CommitFileTexts(Files())["b.zrd"], "b3");
    }
}

} // namespace
