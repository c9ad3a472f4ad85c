// Every quoted include names only its own folder or a lower one, so that an upward dependency
// fails here at once instead of surfacing later as a link cycle; heavy C libraries stay out of
// our headers; and every test folder is one that the test build picks up.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "meta/IncludeRules.h"

namespace {

namespace fs = std::filesystem;
using namespace meta;

// The root is a path fixed at build time, so the walks below do not depend on the folder the test
// program is started from.
const fs::path kSourceRoot = fs::path(HALVORA_SOURCE_DIR);

// Returns the whole file as one string. A file that cannot be opened gives an empty string, not an
// error.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The comparison is exact and includes the dot, so Graph.h and Graph.cpp count while Graph.hpp or
// Graph.H would be passed over.
bool IsSourceFile(const fs::path& path)
{
    return path.extension() == ".h" || path.extension() == ".cpp";
}

// The folder (relative to src/) that a quoted include names; a bare name is the file's own.
std::string IncludedFolder(const std::string& strInclude, const std::string& strOwnFolder)
{
    // Cuts at the last slash: "platform/gdi/CairoHandles.h" gives "platform/gdi", while
    // "CairoHandles.h" has no slash and gives strOwnFolder.
    const size_t nSlash = strInclude.rfind('/');
    return nSlash == std::string::npos ? strOwnFolder : strInclude.substr(0, nSlash);
}

TEST(LayeringTest, IncludesPointOnlyDownwards)
{
    const fs::path pathSrc = kSourceRoot / "src";
    // The ranks come from the same tree that is walked below, so both sides of a comparison are
    // folder names relative to src/.
    const CFolderRanks ranks = CFolderRanks::FromTree(pathSrc);
    for (const auto& entry : fs::recursive_directory_iterator(pathSrc)) {
        if (!entry.is_regular_file() || !IsSourceFile(entry.path()))
            continue;
        // generic_string() writes forward slashes on every platform, which is the form that
        // include lines and the rank table use. A file src/platform/gdi/Font.h gives
        // "platform/gdi".
        const std::string strFolder = fs::relative(entry.path().parent_path(), pathSrc).generic_string();
        const std::string strFile = "src/" + strFolder + "/" + entry.path().filename().string();
        for (const std::string& strInclude : QuotedIncludes(ReadText(entry.path()))) {
            // An empty answer means that the include is allowed; otherwise the text is the reason
            // and goes into the failure. ADD_FAILURE does not stop the test, so one run lists the
            // offending includes of the whole tree.
            const std::string strWhy = ranks.WhyNotAllowed(strFolder, IncludedFolder(strInclude, strFolder));
            if (!strWhy.empty())
                ADD_FAILURE() << strFile << " includes \"" << strInclude << "\": " << strWhy;
        }
    }
}

TEST(LayeringTest, HeavyLibrariesStayOutOfOurHeaders)
{
    // All four folders have to exist: the directory iterator throws on a missing one, which ends
    // this test with a failure.
    for (const char* szTree : {"src", "tests", "bench", "fuzz"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / szTree)) {
            // The exemption is decided from the path alone, so a file that may include heavy
            // headers is not even read.
            if (!entry.is_regular_file() || !IsSourceFile(entry.path()) || MayIncludeHeavyHeaders(entry.path()))
                continue;
            for (const std::string& strHeavy : HeavyIncludes(ReadText(entry.path())))
                ADD_FAILURE() << fs::relative(entry.path(), kSourceRoot).generic_string() << " includes <" << strHeavy
                              << ">: only a private ...Handles.h header or a .cpp file may";
        }
    }
}

// The test build takes every folder of tests/ that mirrors a folder of src/; anything else
// would be skipped without a word.
TEST(LayeringTest, EveryTestFolderMirrorsASourceFolder)
{
    const fs::path pathTests = kSourceRoot / "tests";
    const CFolderRanks ranks = CFolderRanks::FromTree(kSourceRoot / "src");
    for (const auto& entry : fs::recursive_directory_iterator(pathTests)) {
        if (!entry.is_directory())
            continue;
        // tests/platform/afx becomes "platform/afx", which must then be a folder known under src/.
        // The exemption below matches "support" at any depth but "meta" only at the top. Its
        // continue skips just that one entry: the iterator still descends, so a folder inside an
        // exempt one is checked on its own.
        const std::string strFolder = fs::relative(entry.path(), pathTests).generic_string();
        // Shared fixtures, and the checks of the tree itself.
        if (entry.path().filename() == "support" || strFolder == "meta")
            continue;
        EXPECT_TRUE(ranks.IsKnown(strFolder)) << "tests/" << strFolder << " mirrors no folder that src/ builds";
    }
}

// Builds a small invented tree, so that the rule cases keep their meaning when the real folders
// change. Position in a list is rank, lowest first: "core" comes before "platform", so
// platform/base may include core but not the other way round.
CFolderRanks PlantedRanks()
{
    CFolderRanks ranks;
    // The empty parent name stands for the root, whose list orders the top-level folders.
    ranks.SetSubFolders("", {"core", "platform", "system", "library", "playback", "app", "modules"});
    ranks.SetSubFolders("platform", {"base", "gdi", "window"});
    ranks.SetSubFolders("platform/window", {"sdl"});
    ranks.SetSubFolders("system", {"folders", "files", "threads"});
    // Order does not decide between these two: the cases below let fields and storage include each
    // other.
    ranks.SetSubFolders("library", {"fields", "storage"});
    // Order does not decide here either: reader is listed before tools, yet the cases refuse
    // modules/tools -> modules/reader.
    ranks.SetSubFolders("modules", {"reader", "tools"});
    ranks.SetSubFolders("playback", {"zones"});
    // Repeats the name "core" at a second depth. The case app/core -> playback/zones holds only if
    // the rank follows the whole path, since the top-level core is the lowest folder and may
    // include nothing above it.
    ranks.SetSubFolders("app", {"core"});
    return ranks;
}

TEST(LayeringTest, RulesRejectUpwardAndAcceptDownward)
{
    struct SCase {
        const char* szFrom;
        const char* szTo;
        bool bAllowed;
    };
    // Besides plain order, the cases fix the rule between a folder and its own subfolder:
    // library/storage may include library, but library may not include library/storage. A folder
    // absent from the table, such as system/nowhere, is refused on either side, so a misspelt name
    // cannot pass as a low rank.
    const SCase kCases[] = {
        {"core", "core", true},
        {"core", "platform/base", false},
        {"platform/base", "core", true},
        {"platform/gdi", "platform/base", true},
        {"platform/base", "platform/gdi", false},
        {"platform/window", "platform/gdi", true},
        {"platform/window/sdl", "platform/window", true},
        {"platform/window/sdl", "platform/base", true},
        {"platform/window", "platform/window/sdl", false},
        {"platform/gdi", "platform/window/sdl", false},
        {"system/threads", "system/files", true},
        {"system/folders", "system/threads", false},
        {"system/files", "library/storage", false},
        {"library/fields", "library/storage", true},
        {"library/storage", "library/fields", true},
        {"library/storage", "library", true},
        {"library", "library/storage", false},
        {"modules/tools", "system/files", true},
        {"modules/tools", "library/fields", false},
        {"modules/tools", "modules/reader", false},
        {"library/fields", "modules/tools", false},
        {"app/core", "playback/zones", true},
        {"playback/zones", "app/core", false},
        {"playback/zones", "system/files", true},
        {"system/nowhere", "system/files", false},
        {"system/files", "system/nowhere", false},
    };
    const CFolderRanks ranks = PlantedRanks();
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.szFrom) + " -> " + c.szTo);
        // On a mismatch the reason is printed too; it is empty when an include was wrongly
        // allowed.
        EXPECT_EQ(c.bAllowed, ranks.WhyNotAllowed(c.szFrom, c.szTo).empty()) << ranks.WhyNotAllowed(c.szFrom, c.szTo);
    }
}

TEST(LayeringTest, HeavyHeadersAreFoundAndAllowedOnlyInHandlesHeadersAndSources)
{
    // The third line has blanks after the hash sign, which must not hide the include. The last
    // three lines are the negative cases: a standard header, a library that is not counted as
    // heavy, and a quoted include of our own.
    const std::string strText = "#include <gst/gst.h>\n"
                                "#include <cairo.h>\n"
                                "#  include <pango/pangocairo.h>\n"
                                "#include <curl/curl.h>\n"
                                "#include <taglib/tag.h>\n"
                                "#include <SDL.h>\n"
                                "#include <glib-object.h>\n"
                                "#include <gdk-pixbuf/gdk-pixbuf.h>\n"
                                "#include <vector>\n"
                                "#include <zip.h>\n"
                                "#include \"platform/gdi/CairoHandles.h\"\n";
    // The vectors are compared element by element, so the headers must also come back in the order
    // of the text.
    const std::vector<std::string> aExpected = {
        "gst/gst.h",    "cairo.h", "pango/pangocairo.h", "curl/curl.h",
        "taglib/tag.h", "SDL.h",   "glib-object.h",      "gdk-pixbuf/gdk-pixbuf.h"};
    EXPECT_EQ(aExpected, HeavyIncludes(strText));

    // A header needs something before the ending: GstHandles.h may include heavy headers, while a
    // bare Handles.h may not.
    EXPECT_FALSE(MayIncludeHeavyHeaders("src/platform/media/Graph.h"));
    EXPECT_TRUE(MayIncludeHeavyHeaders("src/platform/media/GstHandles.h"));
    EXPECT_TRUE(MayIncludeHeavyHeaders("src/platform/media/Graph.cpp"));
    EXPECT_FALSE(MayIncludeHeavyHeaders("src/platform/media/Handles.h"));
}

} // namespace
