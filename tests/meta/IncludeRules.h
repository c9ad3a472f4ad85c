#pragma once
// The rules that keep the source tree layered, as functions of paths and texts so that the
// rules themselves can be tested on planted cases.
//
// Folder ranks: the top-level folders of src/ have fixed ranks (core lowest). Inside an area,
// a folder's sub-folders rank in the order its CMakeLists.txt adds them, and a sub-folder
// ranks above its parent (window/sdl may include window, not the other way round). Files at
// an area's own root (its Forward.h) rank below all of its sub-folders. Two areas differ: the
// library's folders link as one cycle and may include one another, and each companion module
// stands alone.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace meta {

// The sub-folder order of every folder under src/, from the CMakeLists.txt files.
class CFolderRanks {
public:
    static CFolderRanks FromTree(const std::filesystem::path& pathSrc);
    // Folder (relative to src/, "/"-separated, "" for src/ itself) -> its sub-folders in order.
    void SetSubFolders(const std::string& strFolder, std::vector<std::string> aSubFolders);

    // Empty when a file of strFromFolder may include a header of strToFolder; else why not.
    std::string WhyNotAllowed(const std::string& strFromFolder, const std::string& strToFolder) const;
    // Whether the folder is one that CMake builds (listed by its parent's CMakeLists.txt).
    bool IsKnown(const std::string& strFolder) const;

private:
    int RankAmongSiblings(const std::string& strParent, const std::string& strChild) const;

    std::map<std::string, std::vector<std::string>> m_mapSubFolders;
};

// The rank of each top-level folder of src/; app and playback share one.
int TopLevelRank(const std::string& strArea);

// The quoted includes of a text, in order.
std::vector<std::string> QuotedIncludes(const std::string& strText);
// The heavy C library headers (GStreamer, cairo, pango, curl, TagLib, SDL, GLib) that a text
// includes. Only a private handles header ("...Handles.h") and .cpp files may include them.
std::vector<std::string> HeavyIncludes(const std::string& strText);
bool MayIncludeHeavyHeaders(const std::filesystem::path& pathFile);

} // namespace meta
