/*
 * Collects the playable files below a folder and lists the direct children of a folder for a menu.
 * GatherFolderFiles hands one CFolderWalk a folder to walk or a single file to test, then takes
 * the list it built. The walk goes depth first and keeps its cancel state, the extensions asked
 * about and the folders entered for its whole run. Both entry points read folders through
 * SortedEntries, but only the listing leaves out hidden names. A path that cannot be checked
 * counts as neither folder nor file.
 */
#include "ui/main/mainmenus/FolderGathering.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// The folder's entries in name order; none when it cannot be read.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> aEntries;
    std::error_code error;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        aEntries.push_back(*it);
    // Directory order is unspecified, so it is sorted here. Names compare by their bytes: "B"
    // comes before "a".
    std::sort(aEntries.begin(), aEntries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename() < b.path().filename();
    });
    return aEntries;
}

bool IsHidden(const fs::path& path)
{
    const std::string strName = path.filename().string();
    return !strName.empty() && strName[0] == '.';
}

class CFolderWalk {
public:
    CFolderWalk(const PlayableTypeQuestion& fnIsPlayable, const GatherCancelQuestion& fnCancelled)
        : m_fnIsPlayable(fnIsPlayable), m_fnCancelled(fnCancelled)
    {
    }

    void AddFile(const fs::path& path)
    {
        std::string strExtension = path.extension().string();
        // "README" has no extension and "song." only the dot. ".profile" is skipped too, as its
        // leading dot starts no extension.
        if (strExtension.size() < 2)
            return;
        // The lambda takes an unsigned char because std::tolower is undefined for negative values,
        // which UTF-8 bytes can be.
        std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        // Answers are kept under the dotted lower-case extension: "a.MP3" and "b.mp3" share
        // ".mp3", and the question is put once, as "mp3".
        auto it = m_mapPlayable.find(strExtension);
        if (it == m_mapPlayable.end())
            it = m_mapPlayable.emplace(strExtension, m_fnIsPlayable(CWString::FromUtf8(strExtension.substr(1)))).first;
        if (it->second)
            m_astrFiles.push_back(CWString::FromUtf8(path.string()));
    }

    void Walk(const fs::path& folder)
    {
        // The flag makes the pending recursive calls return without asking again. An empty
        // fnCancelled is tested first, since calling it would throw.
        if (m_bCancelled || (m_fnCancelled && m_fnCancelled())) {
            m_bCancelled = true;
            return;
        }
        struct stat info {};
        // stat follows links: a linked folder is known by what it points to.
        if (::stat(folder.c_str(), &info) != 0 || !m_setEntered.insert({info.st_dev, info.st_ino}).second)
            return;
        // Subfolders are held back until the loop ends, so this folder's files come first.
        std::vector<fs::path> aSubfolders;
        for (const fs::directory_entry& entry : SortedEntries(folder)) {
            std::error_code error;
            // Both checks follow links. A link to nothing is neither a folder nor a file and drops
            // out.
            if (entry.is_directory(error))
                aSubfolders.push_back(entry.path());
            else if (entry.is_regular_file(error))
                AddFile(entry.path());
        }
        for (const fs::path& subfolder : aSubfolders)
            Walk(subfolder);
    }

    // Moves the list out, so it is called once, after the walk.
    std::vector<CWString> TakeFiles() { return std::move(m_astrFiles); }

private:
    // Only references are kept: both questions must outlive the walk.
    const PlayableTypeQuestion& m_fnIsPlayable;
    const GatherCancelQuestion& m_fnCancelled;
    bool m_bCancelled = false;
    std::map<std::string, bool> m_mapPlayable;
    std::set<FolderId> m_setEntered;
    std::vector<CWString> m_astrFiles;
};

} // namespace

std::vector<CWString> GatherFolderFiles(const CWString& strPath, const PlayableTypeQuestion& fnIsPlayable,
                                        const GatherCancelQuestion& fnCancelled)
{
    const fs::path path(strPath.ToUtf8());
    CFolderWalk walk(fnIsPlayable, fnCancelled);
    std::error_code error;
    if (fs::is_directory(path, error))
        walk.Walk(path);
    else if (fs::is_regular_file(path, error))
        walk.AddFile(path);
    return walk.TakeFiles();
}

std::vector<SFolderChild> ListFolderChildren(const CWString& strPath)
{
    std::vector<SFolderChild> aChildren;
    for (const fs::directory_entry& entry : SortedEntries(fs::path(strPath.ToUtf8()))) {
        if (IsHidden(entry.path()))
            continue;
        std::error_code error;
        SFolderChild child;
        child.strName = CWString::FromUtf8(entry.path().filename().string());
        child.strPath = CWString::FromUtf8(entry.path().string());
        child.bFolder = entry.is_directory(error);
        if (child.bFolder) {
            // Stops at the first visible subfolder, as one is enough for the flag. A folder that
            // cannot be read keeps it false.
            for (fs::directory_iterator it(entry.path(), fs::directory_options::skip_permission_denied, error), end;
                 !error && it != end; it.increment(error)) {
                if (!IsHidden(it->path()) && it->is_directory(error)) {
                    child.bHasSubfolders = true;
                    break;
                }
            }
        }
        aChildren.push_back(std::move(child));
    }
    return aChildren;
}
