/*
 * Reads folders into sorted name lists and matches the names against fnmatch patterns. CFindFile
 * keeps such a list and reads the data of one entry at each step, so the caller sees the state at
 * that step. CFileFinder walks the folder at FindAll or at the first question, then answers from
 * stored results until a pattern is added. Folder text and name are joined without a separator, so
 * the folder must end in "/" or be empty.
 */
#include "system/files/FindFile.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include "system/files/FileOps.h"
#include "system/files/FilesDetail.h"
#include "system/files/PathText.h"

namespace {

// Names in a folder without "." and "..", sorted ignoring case, then exactly.
std::vector<std::string> ListSortedNames(const std::string& strFolder)
{
    std::vector<std::string> aNames;
    // A folder that cannot be opened gives an empty list, which callers cannot tell from an empty
    // folder.
    DIR* pDir = ::opendir(strFolder.empty() ? "." : strFolder.c_str());
    if (!pDir)
        return aNames;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string_view svName(pEntry->d_name);
        if (svName != "." && svName != "..")
            aNames.emplace_back(svName);
    }
    ::closedir(pDir);
    // strcasecmp alone calls "A.mp3" and "a.mp3" equal, which would leave their order open; the
    // exact comparison settles it.
    std::sort(aNames.begin(), aNames.end(), [](const std::string& a, const std::string& b) {
        const int n = ::strcasecmp(a.c_str(), b.c_str());
        return n != 0 ? n < 0 : a < b;
    });
    return aNames;
}

// The fnmatch form of a pattern: "*.*" and an empty pattern match every name.
std::string NamePattern(const CWString& strPattern)
{
    // fnmatch would demand a dot for "*.*" and miss "README", so the pattern becomes "*".
    if (strPattern.IsEmpty() || strPattern == u"*.*")
        return "*";
    return strPattern.ToUtf8();
}

bool MatchesPattern(const std::string& strPattern, const std::string& strName)
{
    // FNM_PERIOD is not set, so "*" also matches names that begin with a dot.
    return ::fnmatch(strPattern.c_str(), strName.c_str(), FNM_CASEFOLD) == 0;
}

CDateTime DateFromStatx(const struct statx_timestamp& ts)
{
    return DateFromFileTime(ts.tv_sec, ts.tv_nsec);
}

bool ReadFindData(const std::string& strPath, const std::string& strName, SFindData& data)
{
    struct statx stx;
    // With no flags statx follows links: a link whose target is gone fails here and counts as not
    // found, with data left untouched.
    if (::statx(AT_FDCWD, strPath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
        return false;
    data.m_strName = CWString::FromUtf8(strName);
    const bool bFolder = S_ISDIR(stx.stx_mode);
    DWORD nAttributes = 0;
    if (bFolder)
        nAttributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Read-only means that nobody has a write bit: 0444 sets it, 0644 does not. Whether this
    // process may write is not asked.
    if ((stx.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        nAttributes |= FILE_ATTRIBUTE_READONLY;
    if (!strName.empty() && strName[0] == '.')
        nAttributes |= FILE_ATTRIBUTE_HIDDEN;
    data.m_nAttributes = nAttributes != 0 ? nAttributes : FILE_ATTRIBUTE_NORMAL;
    data.m_nSize = bFolder ? 0 : static_cast<int64_t>(stx.stx_size);
    data.m_dtLastWrite = DateFromStatx(stx.stx_mtime);
    if ((stx.stx_mask & STATX_BTIME) != 0) {
        data.m_dtCreation = DateFromStatx(stx.stx_btime);
    } else {
        // Whole seconds are compared; within the same second the last-write time is taken.
        const bool bChangeFirst = stx.stx_ctime.tv_sec < stx.stx_mtime.tv_sec;
        data.m_dtCreation = DateFromStatx(bChangeFirst ? stx.stx_ctime : stx.stx_mtime);
    }
    return true;
}

} // namespace

// ---- CFindFile

bool CFindFile::Open(const CWString& strPath)
{
    Close();
    std::string strUtf8 = strPath.ToUtf8();
    // "/music/" is looked up as "/music", so that a name remains behind the last slash; a lone "/"
    // is kept.
    while (strUtf8.size() > 1 && strUtf8.back() == '/')
        strUtf8.pop_back();
    if (strUtf8.empty())
        return false;
    const size_t nSlash = strUtf8.rfind('/');
    const std::string strName = nSlash == std::string::npos ? strUtf8 : strUtf8.substr(nSlash + 1);
    m_strFolder = nSlash == std::string::npos ? CWString() : CWString::FromUtf8(strUtf8.substr(0, nSlash + 1));
    m_bFound = ReadFindData(strUtf8, strName.empty() ? strUtf8 : strName, m_data);
    return m_bFound;
}

bool CFindFile::FindFirst(const CWString& strPattern)
{
    Close();
    m_strFolder = GetPathFolder(strPattern);
    const std::string strMatch = NamePattern(GetPathFileName(strPattern));
    for (auto& strName : ListSortedNames(m_strFolder.ToUtf8())) {
        if (MatchesPattern(strMatch, strName))
            m_aNames.push_back(std::move(strName));
    }
    return MoveTo(0);
}

bool CFindFile::FindNext()
{
    // After Open the name list is empty, so this returns false and clears the entry that Open
    // found.
    return MoveTo(m_nNext);
}

bool CFindFile::MoveTo(size_t nIndex)
{
    const std::string strFolder = m_strFolder.ToUtf8();
    for (; nIndex < m_aNames.size(); ++nIndex) {
        // An entry deleted since the listing is passed over.
        if (ReadFindData(strFolder + m_aNames[nIndex], m_aNames[nIndex], m_data)) {
            m_nNext = nIndex + 1;
            m_bFound = true;
            return true;
        }
    }
    // Parking the index at the end makes each further FindNext fail too, until a new listing
    // starts.
    m_nNext = m_aNames.size();
    m_data = SFindData();
    m_bFound = false;
    return false;
}

void CFindFile::Close()
{
    m_strFolder.Empty();
    m_aNames.clear();
    m_nNext = 0;
    m_data = SFindData();
    m_bFound = false;
}

// ---- CFileFinder

CFileFinder::CFileFinder(const CWString& strFolder, const CWString& strPatternOrType, int nFlags)
    : m_strFolder(strFolder), m_nFlags(nFlags)
{
    AddType(strPatternOrType);
}

void CFileFinder::AddType(const CWString& strPatternOrType)
{
    // Stored results no longer fit the patterns, so the next question searches again; an empty
    // type does this as well.
    m_bSearched = false;
    if (strPatternOrType.IsEmpty())
        return;
    if (strPatternOrType == u"*.*") {
        m_aPatterns.emplace_back("*");
        return;
    }
    const bool bPattern = strPatternOrType.Find(u'*') >= 0 || strPatternOrType.Find(u'?') >= 0 ||
                          strPatternOrType.Find(u'[') >= 0;
    if (bPattern) {
        m_aPatterns.push_back(strPatternOrType.ToUtf8());
        return;
    }
    CWString strType = strPatternOrType;
    // "xml" and ".xml" both end up as "*.xml".
    strType.TrimLeftSet(u".");
    // A type is matched literally: escape what fnmatch would read as pattern syntax.
    std::string strEscaped = "*.";
    for (const char ch : strType.ToUtf8()) {
        // Texts with "*", "?" or "[" were taken as patterns above, so the backslash is the one
        // character left to escape.
        if (ch == '\\')
            strEscaped += '\\';
        strEscaped += ch;
    }
    m_aPatterns.push_back(std::move(strEscaped));
}

bool CFileFinder::Matches(const std::string& strName) const
{
    if (m_aPatterns.empty())
        return true;
    return std::any_of(m_aPatterns.begin(), m_aPatterns.end(),
                       [&strName](const std::string& strPattern) { return MatchesPattern(strPattern, strName); });
}

void CFileFinder::Search(const std::string& strFolder, bool bSubFolders)
{
    for (const auto& strName : ListSortedNames(strFolder)) {
        const std::string strPath = strFolder + strName;
        struct stat st;
        if (::stat(strPath.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            struct stat stLink;
            // stat has followed the link already, so lstat is needed to tell a real folder from a
            // link to one; descending through links could loop for ever.
            if (bSubFolders && ::lstat(strPath.c_str(), &stLink) == 0 && S_ISDIR(stLink.st_mode))
                Search(strPath + "/", true);
            continue;
        }
        if (!Matches(strName))
            continue;
        m_aResults.Add(CWString::FromUtf8(strPath));
        m_nTotalSize += static_cast<int64_t>(st.st_size);
    }
}

// nFlags counts for this run alone: a later search started by EnsureSearched uses the
// constructor's flags.
int CFileFinder::FindAll(int nFlags)
{
    m_aResults.RemoveAll();
    m_nTotalSize = 0;
    // Set even when nothing is found, so an empty result is not searched for again at every
    // question.
    m_bSearched = true;
    if (m_strFolder.IsNotEmpty())
        Search(WithTrailingSlash(m_strFolder.ToUtf8()), ((m_nFlags | nFlags) & eFileFinderSubFolders) != 0);
    return m_aResults.GetCount();
}

void CFileFinder::EnsureSearched()
{
    if (!m_bSearched)
        (void)FindAll();
}

int CFileFinder::GetCount()
{
    EnsureSearched();
    return m_aResults.GetCount();
}

CWString CFileFinder::GetAt(int nIndex)
{
    EnsureSearched();
    return nIndex >= 0 && nIndex < m_aResults.GetCount() ? m_aResults.GetAt(nIndex) : CWString();
}

int64_t CFileFinder::GetTotalSize()
{
    EnsureSearched();
    return m_nTotalSize;
}

// ---- ListFolderFiles

CWStringArray ListFolderFiles(const CWString& strFolder, const CWString& strPattern)
{
    CWStringArray aPaths;
    if (strFolder.IsEmpty())
        return aPaths;
    const std::string strFolderUtf8 = WithTrailingSlash(strFolder.ToUtf8());
    const std::string strMatch = NamePattern(strPattern);
    for (const auto& strName : ListSortedNames(strFolderUtf8)) {
        const std::string strPath = strFolderUtf8 + strName;
        struct stat st;
        // The name is tested first, which spares a stat call for each name that does not match.
        if (MatchesPattern(strMatch, strName) && ::stat(strPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            aPaths.Add(CWString::FromUtf8(strPath));
    }
    return aPaths;
}
