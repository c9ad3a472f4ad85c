// Every quoted include names only its own layer or a lower one, so that an upward
// dependency fails here at once instead of surfacing later as a link cycle.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Layer rank of each top-level folder of src/. A folder may include from ranks <= its own,
// with the exceptions in AllowedFor.
const std::map<std::string, int> kRanks = {
    {"core", 0},     {"platform", 1}, {"system", 2},     {"library", 3},
    {"app", 4},      {"playback", 4}, {"ui", 5},         {"devices", 6},
    {"disc", 6},     {"media", 6},    {"store", 6},      {"tools", 6},
    {"automation", 6}, {"options", 6}, {"dialogs", 6},   {"modules", 6},
    {"main", 7},
};

std::string TopFolder(const std::string& strPath)
{
    return strPath.substr(0, strPath.find('/'));
}

// app and playback share a rank (the core object owns the player core, zones reach the core);
// modules link only core, platform and system (and their own folder).
bool IsAllowed(const std::string& strFrom, const std::string& strTo)
{
    if (strFrom == strTo)
        return true;
    if (strFrom == "modules")
        return strTo == "core" || strTo == "platform" || strTo == "system";
    if (strTo == "modules" || strTo == "main")
        return false;
    return kRanks.at(strTo) <= kRanks.at(strFrom);
}

struct SViolation {
    std::string strFile;
    std::string strInclude;
};

std::vector<SViolation> FindUpwardIncludes(const fs::path& pathSrc)
{
    const std::regex reInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<SViolation> aViolations;
    for (const auto& entry : fs::recursive_directory_iterator(pathSrc)) {
        if (!entry.is_regular_file())
            continue;
        const auto strExt = entry.path().extension().string();
        if (strExt != ".h" && strExt != ".cpp")
            continue;
        const std::string strRel = fs::relative(entry.path(), pathSrc).generic_string();
        const std::string strFrom = TopFolder(strRel);
        if (!kRanks.count(strFrom)) {
            aViolations.push_back({strRel, "(folder has no layer)"});
            continue;
        }
        std::ifstream in(entry.path());
        std::string strLine;
        std::smatch match;
        while (std::getline(in, strLine)) {
            if (!std::regex_search(strLine, match, reInclude))
                continue;
            const std::string strInclude = match[1];
            const std::string strTo = TopFolder(strInclude);
            if (!kRanks.count(strTo) || !IsAllowed(strFrom, strTo))
                aViolations.push_back({strRel, strInclude});
        }
    }
    return aViolations;
}

TEST(LayeringTest, IncludesPointOnlyDownwards)
{
    const fs::path pathSrc = fs::path(HALVORA_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(pathSrc));
    for (const auto& v : FindUpwardIncludes(pathSrc))
        ADD_FAILURE() << v.strFile << " includes \"" << v.strInclude << "\" from a higher layer";
}

TEST(LayeringTest, RulesRejectUpwardAndAcceptDownward)
{
    struct SCase { const char* szFrom; const char* szTo; bool bAllowed; };
    const SCase kCases[] = {
        {"core", "core", true},       {"core", "platform", false}, {"platform", "core", true},
        {"system", "library", false}, {"library", "system", true}, {"ui", "playback", true},
        {"playback", "ui", false},    {"app", "playback", true},  {"playback", "app", true},
        {"tools", "ui", true},        {"modules", "library", false}, {"modules", "system", true},
        {"ui", "modules", false},     {"main", "tools", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.szFrom) + " -> " + c.szTo);
        EXPECT_EQ(c.bAllowed, IsAllowed(c.szFrom, c.szTo));
    }
}

} // namespace
