// The tree speaks for itself: no file, and no file name, cites the design documents that the
// program was planned from (their words are assembled here so that this file passes too).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kTreeRoot = fs::path(HALVORA_SOURCE_DIR);

const std::string kDocument = std::string("spec") + "ification";

// The patterns built with icase ignore case; the two without it insist on the capital letter,
// because the same word in lower case is ordinary English in our comments. The word boundaries
// keep longer words that merely contain a pattern from matching.
std::vector<std::regex> CitationPatterns()
{
    const auto icase = std::regex::ECMAScript | std::regex::icase;
    return {
        std::regex("\\b" + kDocument + "s?\\b", icase),
        std::regex("\\bthe spec\\b", icase),
        std::regex("\\b" + std::string("Pa") + "rts?'? [0-9]+\\.[0-9]+"),
        std::regex("\\bthe " + std::string("Pa") + "rts\\b|\\b" + std::string("Pa") + "rts'"),
        std::regex("\\b" + std::string("pie") + "ce[- ][0-9]+", icase),
    };
}

// A cheap test before the regular expressions, which are slow in the sanitizer builds.
bool MayCite(const std::string& strText)
{
    // Only a copy is lowered, because the original is still needed for the case-sensitive search.
    // The lambda takes unsigned char since std::tolower is undefined for negative values, which
    // bytes outside ASCII can have as plain char.
    std::string strLower(strText);
    std::transform(strLower.begin(), strLower.end(), strLower.begin(), [](unsigned char c) { return std::tolower(c); });
    // This must let through whatever a pattern could match. A new pattern with a different key
    // word needs a search here as well, or Citations returns before trying it.
    return strLower.find("spec") != std::string::npos || strText.find(std::string("Pa") + "rt") != std::string::npos ||
           strLower.find(std::string("pie") + "ce") != std::string::npos;
}

std::vector<std::string> Citations(const std::string& strText)
{
    // Compiled once and kept, because this function runs for every line of every scanned file.
    static const std::vector<std::regex> kPatterns = CitationPatterns();
    std::vector<std::string> aFound;
    if (!MayCite(strText))
        return aFound;
    for (const std::regex& re : kPatterns) {
        std::smatch match;
        // Takes the first match of each pattern, so a line that repeats the same kind of citation
        // yields one entry for it.
        if (std::regex_search(strText, match, re))
            aFound.push_back(match.str());
    }
    return aFound;
}

bool IsOurText(const fs::path& path)
{
    // The empty entry admits names without an extension, such as a plain LICENSE.
    static const std::vector<std::string> kExtensions = {".h",  ".cpp",  ".cmake", ".txt", ".md", ".json",
                                                         ".sh", ".supp", ".xml",   ".rc",  ""};
    return std::find(kExtensions.begin(), kExtensions.end(), path.extension().string()) != kExtensions.end();
}

TEST(SourceTextTest, NoFileOrFileNameCitesThePlanningDocuments)
{
    // The root itself is not walked, so its files have to be named here one by one.
    std::vector<fs::path> aFiles = {kTreeRoot / "CMakeLists.txt", kTreeRoot / "CMakePresets.json",
                                    kTreeRoot / "README.md"};
    for (const char* szTree : {"src", "tests", "bench", "fuzz", "cmake", "scripts", "resources", ".ci"}) {
        // A folder that is absent is passed over; without this test the iterator would throw.
        if (!fs::is_directory(kTreeRoot / szTree))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(kTreeRoot / szTree))
            if (entry.is_regular_file() && IsOurText(entry.path()))
                aFiles.push_back(entry.path());
    }
    for (const fs::path& path : aFiles) {
        // The name is taken relative to the root, so the folders above the checkout play no role.
        // It includes the subfolders, so a folder name is checked along with the file name.
        const std::string strName = fs::relative(path, kTreeRoot).generic_string();
        for (const std::string& strCitation : Citations(strName))
            ADD_FAILURE() << strName << ": its name cites \"" << strCitation << "\"";
        std::ifstream in(path);
        std::string strLine;
        // Reading by line lets the failure point at the place, and it also means that a match lies
        // within one line.
        for (int nLine = 1; std::getline(in, strLine); ++nLine)
            for (const std::string& strCitation : Citations(strLine))
                ADD_FAILURE() << strName << ":" << nLine << " cites \"" << strCitation << "\"";
    }
}

TEST(SourceTextTest, CitationsAreFoundAndOrdinaryWordsAreNot)
{
    struct SCase {
        std::string strText;
        bool bCites;
    };
    const std::string strPart = std::string("Pa") + "rt";
    // SpecialPlaylists.cpp is the one ordinary text here that passes MayCite, since it contains
    // "spec" once lowered, and it is then turned down by the patterns. The other three ordinary
    // texts already stop at MayCite, as their key word has no capital.
    const SCase kCases[] = {
        {"// as the " + kDocument + " requires", true},
        {"// see " + strPart + " 3.203", true},
        {"// the " + strPart + "s' flags", true},
        {"// from " + std::string("pie") + "ce-02", true},
        {"// the parts of a path", false},
        {"SpecialPlaylists.cpp", false},
        {"MultipartBody.h", false},
        {"// a part 3 of 4 download", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.strText);
        EXPECT_EQ(c.bCites, !Citations(c.strText).empty());
    }
}

} // namespace
