/*
 * Builds a new zip archive from a folder tree or from a list of files. Both ways check the level,
 * delete the old archive, gather a list of paths with their entry names and hand it to one writer.
 * The old archive goes first, so it cannot be gathered into the new one when it lies in the same
 * folder; a later failure therefore leaves no archive.
 */
#include "system/archive/Zip.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "system/archive/ZipHandles.h"

namespace {

// A file to zip: where it is and its name in the archive.
struct SZipItem {
    std::string m_strPath;
    std::string m_strEntry;
};

bool Fail(const char* pszFunction, const std::string& strMessage)
{
    OutputDebugText(std::string(pszFunction) + ": " + strMessage);
    return false;
}

// The patterns of a pattern text; "*" when it holds none.
std::vector<std::string> SplitPatterns(const std::string& strText)
{
    std::vector<std::string> aPatterns;
    size_t i = 0;
    while (i < strText.size()) {
        if (strText[i] == ' ') {
            ++i;
            continue;
        }
        // A quote counts only at the start of a pattern, and one without a partner takes the rest
        // of the text. The text *.mp3 "my file*.txt" gives *.mp3 and my file*.txt.
        const bool bQuoted = strText[i] == '"';
        const size_t nStart = bQuoted ? i + 1 : i;
        size_t nEnd = strText.find(bQuoted ? '"' : ' ', nStart);
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        std::string strPattern = strText.substr(nStart, nEnd - nStart);
        // To fnmatch "*.*" demands a dot, so it becomes "*" to take in names without one.
        if (!strPattern.empty())
            aPatterns.push_back(strPattern == "*.*" ? "*" : strPattern);
        i = nEnd + 1;
    }
    if (aPatterns.empty())
        aPatterns.push_back("*");
    return aPatterns;
}

bool MatchesAny(const std::vector<std::string>& aPatterns, const std::string& strRelative)
{
    return std::any_of(aPatterns.begin(), aPatterns.end(), [&](const std::string& strPattern) {
        // Without FNM_PATHNAME a star also matches slashes: "*.txt" takes "sub/a.txt", while a
        // plain "a.txt" matches only at the top level.
        return ::fnmatch(strPattern.c_str(), strRelative.c_str(), FNM_CASEFOLD) == 0;
    });
}

// Adds the matching files below strRoot + strRelative, sorted by name so archives repeat.
bool CollectFiles(const std::string& strRoot, const std::string& strRelative, const std::vector<std::string>& aPatterns,
                  std::vector<SZipItem>& aItems)
{
    // strRoot ends with a slash, and strRelative is empty or does too. Root "/m/", relative "cd1/"
    // and name "a.txt" give the path "/m/cd1/a.txt" and the entry "cd1/a.txt".
    const std::string strFolder = strRoot + strRelative;
    DIR* pDir = ::opendir(strFolder.c_str());
    if (pDir == nullptr)
        return Fail("ZipFolder", "cannot list \"" + strFolder + "\": " + std::strerror(errno));
    std::vector<std::string> aNames;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string strName = pEntry->d_name;
        if (strName != "." && strName != "..")
            aNames.push_back(strName);
    }
    ::closedir(pDir);
    std::sort(aNames.begin(), aNames.end());

    for (const auto& strName : aNames) {
        const std::string strPath = strFolder + strName;
        struct stat stLink, stTarget;
        // Both calls are needed: stat tells what a link leads to, lstat that it is a link. A link
        // that leads nowhere fails stat and is skipped.
        if (::lstat(strPath.c_str(), &stLink) != 0 || ::stat(strPath.c_str(), &stTarget) != 0)
            continue;
        const std::string strEntry = strRelative + strName;
        if (S_ISDIR(stTarget.st_mode)) {
            // Linked folders are left out, as one that points upwards would make the recursion run
            // in circles; linked files are packed with their target's content. Folders get no
            // entry of their own, so empty ones do not appear in the archive.
            if (!S_ISLNK(stLink.st_mode) && !CollectFiles(strRoot, strEntry + "/", aPatterns, aItems))
                return false;
            continue;
        }
        if (S_ISREG(stTarget.st_mode) && MatchesAny(aPatterns, strEntry))
            aItems.push_back({strPath, strEntry});
    }
    return true;
}

bool DeleteExisting(const char* pszFunction, const std::string& strZip)
{
    // A missing archive is as good as a deleted one.
    if (::unlink(strZip.c_str()) == 0 || errno == ENOENT)
        return true;
    return Fail(pszFunction, "cannot delete the old \"" + strZip + "\": " + std::strerror(errno));
}

bool AddItem(zip_t* pZip, const SZipItem& item, int nLevel)
{
    zip_source_t* pSource = ::zip_source_file(pZip, item.m_strPath.c_str(), 0, -1);
    if (pSource == nullptr)
        return false;
    // On success the archive owns the source; on failure it is still the caller's and must be
    // freed here.
    const zip_int64_t nIndex = ::zip_file_add(pZip, item.m_strEntry.c_str(), pSource, ZIP_FL_ENC_UTF_8);
    if (nIndex < 0) {
        ::zip_source_free(pSource);
        return false;
    }
    // For deflate, libzip reads level 0 as its default level, so no compression has to be asked
    // for as the store method.
    const zip_int32_t nMethod = nLevel == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    return ::zip_set_file_compression(pZip, static_cast<zip_uint64_t>(nIndex), nMethod,
                                      static_cast<zip_uint32_t>(nLevel)) == 0;
}

// Writes the items into a new archive; libzip writes a temporary file and renames it.
bool WriteZip(const char* pszFunction, const std::string& strZip, const std::vector<SZipItem>& aItems, int nLevel)
{
    // libzip writes no file for an archive without entries, so an empty list is reported as a
    // failure.
    if (aItems.empty())
        return Fail(pszFunction, "nothing to zip into \"" + strZip + "\"");
    int nError = 0;
    CZipPtr spZip(::zip_open(strZip.c_str(), ZIP_CREATE | ZIP_EXCL, &nError));
    if (!spZip)
        return Fail(pszFunction, "cannot create \"" + strZip + "\": " + ZipOpenErrorText(nError));
    for (const auto& item : aItems) {
        if (!AddItem(spZip.get(), item, nLevel))
            return Fail(pszFunction, "cannot add \"" + item.m_strPath + "\": " + ::zip_strerror(spZip.get()));
    }
    // The files are read and packed only here, so a source file must stay in place until this call
    // and its read errors show up here.
    if (::zip_close(spZip.get()) != 0)
        return Fail(pszFunction, "cannot write \"" + strZip + "\": " + ::zip_strerror(spZip.get()));
    // A successful zip_close has freed the handle, so the smart pointer must let go of it. After a
    // failed one the handle is still valid, which the message above relies on.
    spZip.release();
    return true;
}

bool IsLevelValid(const char* pszFunction, int nLevel)
{
    if (nLevel >= 0 && nLevel <= 9)
        return true;
    return Fail(pszFunction, "the compression level " + std::to_string(nLevel) + " is not 0 to 9");
}

std::string WithTrailingSlash(std::string strFolder)
{
    // An empty name becomes "/", the root of the file system; ZipFolder turns empty names away
    // before it calls this.
    if (strFolder.empty() || strFolder.back() != '/')
        strFolder += '/';
    return strFolder;
}

} // namespace

int ZipFolder(const CWString& strFolder, const CWString& strPattern, const CWString& strZip, int nLevel)
{
    const std::string strZipPath = strZip.ToUtf8();
    // The order matters: a bad level or an empty folder name returns before the old archive is
    // deleted.
    if (!IsLevelValid("ZipFolder", nLevel) || strFolder.IsEmpty() || !DeleteExisting("ZipFolder", strZipPath))
        return 0;
    std::vector<SZipItem> aItems;
    if (!CollectFiles(WithTrailingSlash(strFolder.ToUtf8()), "", SplitPatterns(strPattern.ToUtf8()), aItems))
        return 0;
    return WriteZip("ZipFolder", strZipPath, aItems, nLevel) ? 1 : 0;
}

int ZipFiles(const CWString& strArchive, const CWStringArray& aPaths, int nLevel)
{
    const std::string strZipPath = strArchive.ToUtf8();
    if (!IsLevelValid("ZipFiles", nLevel) || !DeleteExisting("ZipFiles", strZipPath))
        return 0;
    std::vector<SZipItem> aItems;
    std::set<std::string> setNames;
    for (int i = 0; i < aPaths.GetCount(); ++i) {
        const std::string strPath = aPaths[i].ToUtf8();
        struct stat st;
        if (::stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return Fail("ZipFiles", "no such file \"" + strPath + "\"");
        const size_t nSlash = strPath.rfind('/');
        std::string strName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
        // Entries keep only the last part of their path, so "/a/x.txt" and "/b/x.txt" would clash
        // as "x.txt".
        if (!setNames.insert(strName).second)
            return Fail("ZipFiles", "two files are named \"" + strName + "\"");
        aItems.push_back({strPath, std::move(strName)});
    }
    return WriteZip("ZipFiles", strZipPath, aItems, nLevel) ? 1 : 0;
}
