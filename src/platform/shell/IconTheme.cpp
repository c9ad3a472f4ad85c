/*
 * Turns a file name into a MIME type, a type into candidate icon names, and those names into the
 * path of a PNG file. The public functions share one process-wide state and hold its mutex for
 * their look-ups, while helpers ending in Locked expect the caller to hold it. The MIME tables are
 * read on the first call that needs them, and icon paths are cached one by one as they are asked
 * for. Replacing the data folders drops everything cached, so the next look-up reads from the new
 * ones.
 */
#include "platform/shell/IconTheme.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/KnownFolders.h"

namespace {

struct SMimeGlob {
    int m_nWeight = 50;
    std::string m_strType;
    // Keeps its leading dot: "*.tar.gz" is stored as ".tar.gz", so a suffix match has to begin at
    // a dot.
    std::string m_strExtension; // lower case unless case-sensitive
    bool m_bCaseSensitive = false;
};

// The mutex guards all the other fields. The tables and the icon cache are derived from the
// folders, so they must be cleared whenever m_aFolders changes.
struct SIconThemeState {
    std::mutex m_mutex;
    std::vector<std::string> m_aFolders; // empty: the default
    bool m_bMimeRead = false;
    std::vector<SMimeGlob> m_aGlobs;
    std::map<std::string, std::string> m_mapGenericIcons;
    // Keyed by icon name and size; an empty path records that no theme has the icon.
    std::map<std::pair<std::string, int>, std::string> m_mapIcons;
};

SIconThemeState& IconThemeState()
{
    static SIconThemeState s_state;
    return s_state;
}

std::string IconThemeLower(std::string str)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 would give where char is signed.
    std::transform(str.begin(), str.end(), str.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return str;
}

// Entries need a trailing '/', because callers append "mime/..." and "icons/..." directly. The
// order is the search order, with the user's own data folder first.
std::vector<std::string> IconThemeDefaultFolders()
{
    std::vector<std::string> aFolders = {GetXdgBaseFolderUtf8(EXdgBase::Data)};
    const char* pszDirs = std::getenv("XDG_DATA_DIRS");
    const std::string strDirs = pszDirs && *pszDirs ? pszDirs : "/usr/local/share:/usr/share";
    size_t nStart = 0;
    // For "/a:/b" the passes start at 0 and 3, and the next start, 6, exceeds the size of 5 and
    // ends the loop. An empty piece, as in "/a::/b", is skipped below, as is a relative one.
    while (nStart <= strDirs.size()) {
        size_t nEnd = strDirs.find(':', nStart);
        if (nEnd == std::string::npos)
            nEnd = strDirs.size();
        const std::string strFolder = strDirs.substr(nStart, nEnd - nStart);
        if (!strFolder.empty() && strFolder[0] == '/')
            aFolders.push_back(strFolder.back() == '/' ? strFolder : strFolder + "/");
        nStart = nEnd + 1;
    }
    return aFolders;
}

std::vector<std::string> IconThemeFoldersLocked(const SIconThemeState& state)
{
    return state.m_aFolders.empty() ? IconThemeDefaultFolders() : state.m_aFolders;
}

// globs2 lines "weight:type:glob[:flags]"; only "*.ext" globs are used.
void ReadMimeGlobs(const std::string& strFile, std::vector<SMimeGlob>& aGlobs)
{
    std::ifstream file(strFile);
    std::string strLine;
    while (std::getline(file, strLine)) {
        if (strLine.empty() || strLine[0] == '#')
            continue;
        const size_t nFirst = strLine.find(':');
        // In "50:audio/mpeg:*.mp3" the colons are at 2 and 13, so the type is the 10 characters
        // from 3 and the glob starts at 14. Lines without a second colon are skipped.
        const size_t nSecond = nFirst == std::string::npos ? nFirst : strLine.find(':', nFirst + 1);
        if (nSecond == std::string::npos)
            continue;
        const size_t nThird = strLine.find(':', nSecond + 1);
        const std::string strGlob = strLine.substr(nSecond + 1,
                                                   nThird == std::string::npos ? nThird : nThird - nSecond - 1);
        // What passes is a plain suffix with at least one character after the dot, so matching
        // needs only a comparison of name endings and no wildcard code.
        if (strGlob.size() < 3 || strGlob.compare(0, 2, "*.") != 0 ||
            strGlob.find_first_of("*?[", 2) != std::string::npos)
            continue;
        SMimeGlob glob;
        glob.m_nWeight = std::atoi(strLine.substr(0, nFirst).c_str());
        glob.m_strType = strLine.substr(nFirst + 1, nSecond - nFirst - 1);
        glob.m_bCaseSensitive = nThird != std::string::npos && strLine.find("cs", nThird) != std::string::npos;
        glob.m_strExtension = glob.m_bCaseSensitive ? strGlob.substr(1) : IconThemeLower(strGlob.substr(1));
        aGlobs.push_back(std::move(glob));
    }
}

// Lines are "type:icon". emplace keeps an entry that is already there, so the folder read first
// wins for a type.
void ReadGenericIcons(const std::string& strFile, std::map<std::string, std::string>& map)
{
    std::ifstream file(strFile);
    std::string strLine;
    while (std::getline(file, strLine)) {
        const size_t nColon = strLine.find(':');
        if (nColon != std::string::npos && nColon > 0)
            map.emplace(strLine.substr(0, nColon), strLine.substr(nColon + 1));
    }
}

void ReadMimeLocked(SIconThemeState& state)
{
    if (state.m_bMimeRead)
        return;
    // Set before reading, so folders without MIME files are not tried again on each look-up; a
    // file that cannot be opened just adds no entries.
    state.m_bMimeRead = true;
    for (const auto& strFolder : IconThemeFoldersLocked(state)) {
        ReadMimeGlobs(strFolder + "mime/globs2", state.m_aGlobs);
        ReadGenericIcons(strFolder + "mime/generic-icons", state.m_mapGenericIcons);
    }
}

bool IconThemeIsFile(const std::string& strPath)
{
    struct stat st;
    // stat follows symbolic links, so an icon that is a link to a regular file counts.
    return ::stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> IconThemeSubFolders(const std::string& strFolder)
{
    std::vector<std::string> aNames;
    std::unique_ptr<DIR, int (*)(DIR*)> spDir(::opendir(strFolder.c_str()), &::closedir);
    if (!spDir)
        return aNames;
    while (const dirent* pEntry = ::readdir(spDir.get())) {
        if (pEntry->d_name[0] != '.')
            aNames.push_back(pEntry->d_name);
    }
    // readdir gives no defined order; sorting makes the choice repeatable when several context
    // folders hold the same icon name.
    std::sort(aNames.begin(), aNames.end());
    return aNames;
}

// The "<n>x<n>" folders of a theme by closeness to the size: equal, larger, smaller.
std::vector<std::string> IconThemeSizeFolders(const std::string& strTheme, int nSize)
{
    std::vector<std::pair<int, std::string>> aSized;
    for (const auto& strName : IconThemeSubFolders(strTheme)) {
        int nWidth = 0;
        int nHeight = 0;
        char chExtra = 0;
        // A result of exactly 2 means both numbers were read and nothing followed: "48x48" passes,
        // "48x48@2" gives 3 and "scalable" gives 0.
        if (std::sscanf(strName.c_str(), "%dx%d%c", &nWidth, &nHeight, &chExtra) != 2 || nWidth != nHeight ||
            nWidth <= 0)
            continue;
        // The offset puts smaller folders behind the larger ones. For size 32, the folders 32, 48,
        // 24 and 16 rank 0, 16, 100008 and 100016.
        const int nRank = nWidth >= nSize ? nWidth - nSize : 100000 + (nSize - nWidth);
        aSized.emplace_back(nRank, strName);
    }
    std::sort(aSized.begin(), aSized.end());
    std::vector<std::string> aFolders;
    for (const auto& sized : aSized)
        aFolders.push_back(strTheme + "/" + sized.second + "/");
    return aFolders;
}

// The nesting of the loops sets the priority: theme, then data folder, then closeness of size,
// then context. An Adwaita icon of another size is therefore taken before a hicolor icon of the
// exact size.
std::string FindThemeIconLocked(SIconThemeState& state, const std::string& strName, int nSize)
{
    const auto key = std::make_pair(strName, nSize);
    if (auto it = state.m_mapIcons.find(key); it != state.m_mapIcons.end())
        return it->second;
    std::string strFound;
    for (const char* pszTheme : {"Adwaita", "hicolor"}) {
        for (const auto& strFolder : IconThemeFoldersLocked(state)) {
            for (const auto& strSized : IconThemeSizeFolders(strFolder + "icons/" + pszTheme, nSize)) {
                for (const auto& strContext : IconThemeSubFolders(strSized)) {
                    const std::string strPath = strSized + strContext + "/" + strName + ".png";
                    if (IconThemeIsFile(strPath)) {
                        strFound = strPath;
                        // Leaves only the context loop; the checks on strFound after each inner
                        // loop end the outer ones in turn.
                        break;
                    }
                }
                if (!strFound.empty())
                    break;
            }
            if (!strFound.empty())
                break;
        }
        if (!strFound.empty())
            break;
    }
    // Misses are stored too, which spares a repeated walk of all the folders. An icon installed
    // later is not seen for that name and size until the folders are set again.
    state.m_mapIcons.emplace(key, strFound);
    return strFound;
}

} // namespace

void SetShellDataFolders(std::vector<std::string> aFolders)
{
    SIconThemeState& state = IconThemeState();
    // Held for the whole change, so no look-up can combine the new folders with old tables or
    // paths.
    std::lock_guard<std::mutex> lock(state.m_mutex);
    for (auto& strFolder : aFolders) {
        if (!strFolder.empty() && strFolder.back() != '/')
            strFolder += '/';
    }
    state.m_aFolders = std::move(aFolders);
    state.m_bMimeRead = false;
    // Must go together with resetting m_bMimeRead, since the next read appends to this list and
    // would otherwise leave the old folders' globs in it.
    state.m_aGlobs.clear();
    state.m_mapGenericIcons.clear();
    state.m_mapIcons.clear();
}

std::vector<std::string> GetShellDataFolders()
{
    SIconThemeState& state = IconThemeState();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    return IconThemeFoldersLocked(state);
}

std::string GetMimeTypeForFileName(const std::string& strFileName)
{
    SIconThemeState& state = IconThemeState();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    ReadMimeLocked(state);
    const std::string strLower = IconThemeLower(strFileName);
    const SMimeGlob* pBest = nullptr;
    for (const auto& glob : state.m_aGlobs) {
        const std::string& strName = glob.m_bCaseSensitive ? strFileName : strLower;
        // The name must be longer than the extension, so a file called just ".mp3" gets no type
        // from "*.mp3".
        if (strName.size() <= glob.m_strExtension.size() ||
            strName.compare(strName.size() - glob.m_strExtension.size(), std::string::npos, glob.m_strExtension) != 0)
            continue;
        // With equal weights "a.tar.gz" takes ".tar.gz" over ".gz". On a full tie the glob read
        // first stays, which is the one from the earlier data folder.
        if (!pBest || glob.m_nWeight > pBest->m_nWeight ||
            (glob.m_nWeight == pBest->m_nWeight && glob.m_strExtension.size() > pBest->m_strExtension.size()))
            pBest = &glob;
    }
    return pBest ? pBest->m_strType : std::string();
}

std::string GetExtensionForMimeType(const std::string& strMimeType)
{
    SIconThemeState& state = IconThemeState();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    ReadMimeLocked(state);
    const std::string strType = IconThemeLower(strMimeType);
    const SMimeGlob* pBest = nullptr;
    for (const auto& glob : state.m_aGlobs) {
        if (IconThemeLower(glob.m_strType) == strType && (!pBest || glob.m_nWeight > pBest->m_nWeight))
            pBest = &glob;
    }
    // The stored extension is a dot and at least one more character, so dropping the first
    // character never leaves it empty. pBest points into the shared list and is valid only while
    // the lock is held.
    return pBest ? pBest->m_strExtension.substr(1) : std::string();
}

std::vector<std::string> GetIconNamesForMimeType(const std::string& strMimeType)
{
    std::vector<std::string> aNames;
    const size_t nSlash = strMimeType.find('/');
    if (nSlash == std::string::npos)
        return aNames;
    // "audio/mpeg" gives "audio-mpeg", then its generic icon if one is listed, then
    // "audio-x-generic". The order runs from specific to general, and FindThemeIcon relies on it.
    std::string strIcon = strMimeType;
    strIcon[nSlash] = '-';
    aNames.push_back(strIcon);
    SIconThemeState& state = IconThemeState();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    ReadMimeLocked(state);
    // Matches the type exactly as spelled, without the lower-casing that GetExtensionForMimeType
    // does.
    if (auto it = state.m_mapGenericIcons.find(strMimeType); it != state.m_mapGenericIcons.end())
        aNames.push_back(it->second);
    aNames.push_back(strMimeType.substr(0, nSlash) + "-x-generic");
    return aNames;
}

std::string FindThemeIcon(const std::vector<std::string>& aNames, int nSize)
{
    SIconThemeState& state = IconThemeState();
    std::lock_guard<std::mutex> lock(state.m_mutex);
    // A name is tried in all themes and sizes before the next one, so a specific icon of a distant
    // size is preferred to a generic icon of the right size.
    for (const auto& strName : aNames) {
        std::string strPath = FindThemeIconLocked(state, strName, nSize);
        if (!strPath.empty())
            return strPath;
    }
    return std::string();
}
