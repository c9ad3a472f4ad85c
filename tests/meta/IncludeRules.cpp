/*
 * Decides whether a file in one source folder may include a header of another, and picks the
 * include lines out of a file's text. FromTree turns the CMakeLists.txt files into a map from
 * folder to ordered sub-folders. WhyNotAllowed checks both folders against it, then compares
 * top-level ranks across areas, or sibling positions where the two paths part within one area. The
 * map must be filled first, since a sub-folder it lacks is refused as unknown. The include finders
 * work on text alone and do not need it.
 */
#include "meta/IncludeRules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace meta {

namespace {

// Areas of equal rank may include each other: disc and media are both 7. core, at 0, may not
// include ui, at 6. WhyNotAllowed treats modules and main apart.
const std::map<std::string, int> kTopLevelRanks = {
    {"core", 0},       {"platform", 1}, {"system", 2},  {"library", 3}, {"playback", 4}, {"app", 5},
    {"ui", 6},         {"devices", 7},  {"disc", 7},    {"media", 7},   {"store", 7},    {"tools", 7},
    {"automation", 7}, {"options", 7},  {"dialogs", 7}, {"modules", 7}, {"main", 8},
};

// The library's folders reach one another through the root; each module is a program part
// of its own that nothing else includes.
constexpr const char* kCyclicArea = "library";
constexpr const char* kModulesArea = "modules";

// Empty parts are dropped, so "" gives no parts at all.
std::vector<std::string> SplitPath(const std::string& strPath)
{
    std::vector<std::string> aParts;
    std::stringstream in(strPath);
    std::string strPart;
    while (std::getline(in, strPart, '/'))
        if (!strPart.empty())
            aParts.push_back(strPart);
    return aParts;
}

std::string JoinPath(const std::vector<std::string>& aParts, size_t nCount)
{
    std::string strPath;
    for (size_t i = 0; i < nCount; ++i)
        strPath += (i ? "/" : "") + aParts[i];
    return strPath;
}

// The order of the lines is the ranking. The pattern is anchored at the line's start, so a
// commented-out call does not count. A file that cannot be opened gives an empty list.
std::vector<std::string> ReadSubdirectories(const fs::path& pathCMakeLists)
{
    std::ifstream in(pathCMakeLists);
    const std::regex reSubdirectory(R"(^\s*add_subdirectory\(\s*([A-Za-z0-9_]+)\s*\))");
    std::vector<std::string> aSubFolders;
    std::string strLine;
    std::smatch match;
    while (std::getline(in, strLine))
        if (std::regex_search(strLine, match, reSubdirectory))
            aSubFolders.push_back(match[1]);
    return aSubFolders;
}

// A cheap test before the regular expressions, which are slow in the sanitizer builds.
bool IsIncludeLine(const std::string& strLine)
{
    const size_t nFirst = strLine.find_first_not_of(" \t");
    return nFirst != std::string::npos && strLine[nFirst] == '#' &&
           strLine.find("include", nFirst) != std::string::npos;
}

} // namespace

int TopLevelRank(const std::string& strArea)
{
    auto it = kTopLevelRanks.find(strArea);
    return it == kTopLevelRanks.end() ? -1 : it->second;
}

CFolderRanks CFolderRanks::FromTree(const fs::path& pathSrc)
{
    CFolderRanks ranks;
    for (const auto& entry : fs::recursive_directory_iterator(pathSrc)) {
        if (entry.path().filename() != "CMakeLists.txt")
            continue;
        const std::string strFolder = fs::relative(entry.path().parent_path(), pathSrc).generic_string();
        // The relative path of src/ itself is ".", but the map's key for it is "".
        ranks.SetSubFolders(strFolder == "." ? "" : strFolder, ReadSubdirectories(entry.path()));
    }
    return ranks;
}

void CFolderRanks::SetSubFolders(const std::string& strFolder, std::vector<std::string> aSubFolders)
{
    m_mapSubFolders[strFolder] = std::move(aSubFolders);
}

int CFolderRanks::RankAmongSiblings(const std::string& strParent, const std::string& strChild) const
{
    auto it = m_mapSubFolders.find(strParent);
    if (it == m_mapSubFolders.end())
        return -1;
    auto itChild = std::find(it->second.begin(), it->second.end(), strChild);
    return itChild == it->second.end() ? -1 : static_cast<int>(itChild - it->second.begin());
}

bool CFolderRanks::IsKnown(const std::string& strFolder) const
{
    const std::vector<std::string> aParts = SplitPath(strFolder);
    // The first part is checked against the fixed ranks, each deeper one against its parent's
    // list: "ui/a/b" needs a under "ui" and b under "ui/a".
    if (aParts.empty() || TopLevelRank(aParts[0]) < 0)
        return false;
    for (size_t i = 1; i < aParts.size(); ++i)
        if (RankAmongSiblings(JoinPath(aParts, i), aParts[i]) < 0)
            return false;
    return true;
}

std::string CFolderRanks::WhyNotAllowed(const std::string& strFromFolder, const std::string& strToFolder) const
{
    if (!IsKnown(strFromFolder))
        return "src/" + strFromFolder + " is not a folder that the build knows";
    if (!IsKnown(strToFolder))
        return "src/" + strToFolder + " is not a folder that the build knows";
    const std::vector<std::string> aFrom = SplitPath(strFromFolder);
    const std::vector<std::string> aTo = SplitPath(strToFolder);
    if (aFrom[0] != aTo[0]) {
        // This must come before the general comparison, which would let modules, at 7, include
        // nearly everything.
        if (aFrom[0] == kModulesArea)
            return TopLevelRank(aTo[0]) <= TopLevelRank("system") ? ""
                                                                  : "a module links only core, platform and system";
        if (aTo[0] == kModulesArea || aTo[0] == "main")
            return aTo[0] + " is linked by nothing";
        return TopLevelRank(aTo[0]) <= TopLevelRank(aFrom[0]) ? "" : aTo[0] + " is a higher layer";
    }
    size_t nCommon = 0;
    while (nCommon < aFrom.size() && nCommon < aTo.size() && aFrom[nCommon] == aTo[nCommon])
        ++nCommon;
    if (nCommon == aTo.size())
        return ""; // its own folder or one that contains it
    // Past this test both paths have a part at nCommon, so the indexing below stays in range. It
    // also comes before the library's exception, so the library's root may not include its own
    // sub-folders.
    if (nCommon == aFrom.size())
        return strToFolder + " is a sub-folder, which ranks above its parent";
    // Only folders directly under the library are free of the order; siblings deeper down still
    // follow it.
    if (aFrom[0] == kCyclicArea && nCommon == 1)
        return "";
    if (aFrom[0] == kModulesArea && nCommon == 1)
        return "a module includes no other module";
    const std::string strParent = JoinPath(aFrom, nCommon);
    if (RankAmongSiblings(strParent, aTo[nCommon]) > RankAmongSiblings(strParent, aFrom[nCommon]))
        return aTo[nCommon] + " comes after " + aFrom[nCommon] + " in src/" + strParent + "/CMakeLists.txt";
    return "";
}

std::vector<std::string> QuotedIncludes(const std::string& strText)
{
    static const std::regex reInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> aIncludes;
    std::stringstream in(strText);
    std::string strLine;
    std::smatch match;
    while (std::getline(in, strLine))
        if (IsIncludeLine(strLine) && std::regex_search(strLine, match, reInclude))
            aIncludes.push_back(match[1]);
    return aIncludes;
}

std::vector<std::string> HeavyIncludes(const std::string& strText)
{
    // The first branch takes any header in a library's folder, such as <gst/gst.h>, the second a
    // header outside a folder whose name begins with a listed one, such as <glib-object.h>.
    static const std::regex reHeavy(
        R"(^\s*#\s*include\s*<((gst|cairo|pango|curl|taglib|SDL2|glib|gio|gobject|gdk-pixbuf)/[^>]*|)"
        R"((cairo|pango|SDL|glib|glib-object|gio|gst)[^/>]*\.h)>)");
    std::vector<std::string> aHeavy;
    std::stringstream in(strText);
    std::string strLine;
    std::smatch match;
    while (std::getline(in, strLine))
        if (IsIncludeLine(strLine) && std::regex_search(strLine, match, reHeavy))
            aHeavy.push_back(match[1]);
    return aHeavy;
}

bool MayIncludeHeavyHeaders(const fs::path& pathFile)
{
    const std::string strName = pathFile.filename().string();
    if (pathFile.extension() == ".cpp")
        return true;
    // "Handles.h" has 9 characters, so a name must have something in front of it.
    return strName.size() > 9 && strName.ends_with("Handles.h");
}

} // namespace meta
