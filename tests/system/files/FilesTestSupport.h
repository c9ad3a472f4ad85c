#pragma once
// A fixture for file-system tests: a work folder inside the test's HALVORA_HOME and small
// helpers to make and read files byte by byte.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/WString.h"
#include "support/HalvoraTest.h"

class CFilesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        std::filesystem::create_directories(HomePath() / "work");
    }
    void TearDown() override
    {
        // Read-only folders made by a test must not stop the clean-up of a user who is not root.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(HomePath(), ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        }
        CHalvoraTest::TearDown();
    }

    // The path of a name in the work folder, as UTF-8 and as the program's text.
    std::string Utf8(const std::string& strName) const { return (HomePath() / "work" / strName).string(); }
    CWString Path(const std::string& strName) const { return CWString::FromUtf8(Utf8(strName)); }

    void Write(const std::string& strName, const std::string& strBytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(Utf8(strName)).parent_path());
        std::ofstream(Utf8(strName), std::ios::binary) << strBytes;
    }
    std::string Read(const std::string& strName) const
    {
        std::ifstream file(Utf8(strName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& strName) const
    {
        struct stat st;
        return ::lstat(Utf8(strName).c_str(), &st) == 0;
    }
    // The names in a folder of the work folder, sorted.
    std::vector<std::string> Names(const std::string& strFolder) const
    {
        std::vector<std::string> aNames;
        for (const auto& entry : std::filesystem::directory_iterator(Utf8(strFolder)))
            aNames.push_back(entry.path().filename().string());
        std::sort(aNames.begin(), aNames.end());
        return aNames;
    }
    void SetWriteTime(const std::string& strName, time_t nUnixSeconds) const
    {
        const struct timespec aTimes[2] = {{nUnixSeconds, 0}, {nUnixSeconds, 0}};
        ::utimensat(AT_FDCWD, Utf8(strName).c_str(), aTimes, AT_SYMLINK_NOFOLLOW);
    }
};
