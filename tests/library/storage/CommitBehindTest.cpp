// What a load makes of the list a killed save left: a whole list finishes its group; a list
// cut short, or names that are not a save's own files in the folder, move nothing.

#include "library/storage/CommitBehind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/HalvoraTest.h"

namespace {

namespace fs = std::filesystem;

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
    EXPECT_FALSE(FinishInterruptedCommit(CWString::FromUtf8((Folder() / "commit.zrl").string())));
}

} // namespace
