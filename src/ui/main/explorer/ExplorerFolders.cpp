/*
 * Turns directories on disk into sorted entry lists and builds on that one reader: the walk that
 * feeds files to the library, the children shown in the folder tree, and their has-subfolders
 * flags. Folder paths go through ExplorerFolderPath first, so later code can append names directly
 * and test "is below" with a plain prefix compare. The explorer mode is one value shared by the
 * whole process, which ExplorerModeOptions turns into listing options. The last two functions
 * serve a change on disk: one says whether a folder may be changed, the other re-points or removes
 * the records below it afterwards.
 */
#include "ui/main/explorer/ExplorerFolders.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/volumes/VolumeProvider.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Translation.h"

namespace {

// Holds the mode in a function-local static, so it is initialized on first use. Access takes no
// lock, which is why the mode belongs to one thread.
int& ExplorerModeValue()
{
    static int s_nMode = 0;
    return s_nMode;
}

struct SFolderEntry {
    std::string strName;
    bool bFolder = false;
};

// Resolves links, "." and ".." to an absolute path; empty when that fails, as with a dangling
// link. realpath allocates the buffer itself, so it is copied and then freed, and free accepts the
// null of a failure.
std::string RealPath(const std::string& strPath)
{
    char* pszReal = ::realpath(strPath.c_str(), nullptr);
    std::string strReal = pszReal ? pszReal : "";
    ::free(pszReal);
    return strReal;
}

// A link that leads back to its own folder or above it (/usr/bin/X11 -> .) would nest the
// tree without end, and one into the kernel's process files lists a process's descriptors.
bool IsLinkToSkip(const std::string& strLink, const std::string& strRealFolder)
{
    const std::string strTarget = RealPath(strLink);
    if (strTarget.empty() || strTarget.rfind("/proc/", 0) == 0 || strTarget == "/proc")
        return true;
    // Both sides end in "/" so that whole components are compared. In /usr/bin, a link to /usr
    // gives "/usr/", a prefix of "/usr/bin/", and is skipped; a link to /usr/bi gives "/usr/bi/"
    // and is kept. The root already ends in "/" and must not get a second one.
    const std::string strTargetFolder = strTarget == "/" ? strTarget : strTarget + '/';
    return (strRealFolder + '/').rfind(strTargetFolder, 0) == 0;
}

// The visible entries of a folder in name order; links count as what they point to.
std::vector<SFolderEntry> ReadFolder(const std::string& strFolder)
{
    std::vector<SFolderEntry> aEntries;
    DIR* pDir = ::opendir(strFolder.c_str());
    if (!pDir)
        return aEntries;
    // The link test needs the folder's real place, which differs from strFolder when the folder
    // was itself reached through a link.
    const std::string strRealFolder = RealPath(strFolder);
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (pEntry->d_name[0] == '.')
            continue;
        SFolderEntry entry{pEntry->d_name, false};
        // Plain concatenation, so callers must pass a folder that ends in "/".
        const std::string strPath = strFolder + entry.strName;
        struct stat st;
        // lstat describes the link itself; with stat here, S_ISLNK could not be true and links
        // would escape the skip test.
        if (::lstat(strPath.c_str(), &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode) && IsLinkToSkip(strPath, strRealFolder))
            continue;
        // Overwrites st with what the link points to, so a link to a folder counts as a folder
        // from here on.
        if (::stat(strPath.c_str(), &st) != 0)
            continue;
        entry.bFolder = S_ISDIR(st.st_mode);
        // Sockets, pipes and devices are neither folder nor regular file and are left out.
        if (!entry.bFolder && !S_ISREG(st.st_mode))
            continue;
        aEntries.push_back(std::move(entry));
    }
    ::closedir(pDir);
    // readdir promises no order. Names compare byte by byte, so "Zoo" comes before "abba".
    std::sort(aEntries.begin(), aEntries.end(),
              [](const SFolderEntry& a, const SFolderEntry& b) { return a.strName < b.strName; });
    return aEntries;
}

// Reads and sorts the whole folder to answer, so the cost grows with its entries. An unreadable
// folder gives an empty list and hence false.
bool HasVisibleSubfolder(const std::string& strFolder)
{
    const std::vector<SFolderEntry> aEntries = ReadFolder(strFolder);
    return std::any_of(aEntries.begin(), aEntries.end(), [](const SFolderEntry& entry) { return entry.bFolder; });
}

// The state of one listing. It keeps references, so the database, the list and the options must
// outlive it, and its set of entered folders only grows, so a new listing needs a new object.
class CFolderWalk {
public:
    CFolderWalk(CMediaDatabase& database, CMediaInfoArray& files, const SExplorerListOptions& options)
        : m_database(database), m_files(files), m_options(options)
    {
    }

    // False once the listing was stopped.
    bool Walk(const std::string& strFolder)
    {
        struct stat st;
        // A folder that is gone or was already entered returns true: it is passed over, and the
        // rest of the walk goes on.
        if (::stat(strFolder.c_str(), &st) != 0 || !m_setEntered.emplace(st.st_dev, st.st_ino).second)
            return true;
        // The directory is closed again before this loop starts, so deep nesting holds no open
        // directories. Files and folders share one order: "a.mp3", then the content of "b", then
        // "c.mp3".
        for (const SFolderEntry& entry : ReadFolder(strFolder)) {
            // Checked for folders too, so a stop also takes effect in a tree that holds few files.
            if (m_options.pCancel && m_options.pCancel->load())
                return false;
            const std::string strPath = strFolder + entry.strName;
            if (entry.bFolder) {
                // A false from below is handed up at once, which ends the walk on all levels.
                if (m_options.bRecursive && !Walk(strPath + '/'))
                    return false;
                continue;
            }
            if (m_options.fnContinue && !m_options.fnContinue())
                return false;
            (void)m_database.AddFile(CWString::FromUtf8(strPath), &m_files, kSavedExplorer, kListModeOnce, false,
                                     m_options.bDataFiles, kAnalyzeNew, 0, 0, 0, false);
        }
        return true;
    }

private:
    CMediaDatabase& m_database;
    CMediaInfoArray& m_files;
    const SExplorerListOptions& m_options;
    // Device and inode together identify a folder whatever path led to it; an inode number alone
    // may repeat on another volume.
    std::set<std::pair<dev_t, ino_t>> m_setEntered;
};

bool IsMountPoint(const CWString& strFolder)
{
    CWString strPath = strFolder;
    // Mount points are compared without a closing "/", unlike the folder paths used elsewhere
    // here. The root becomes empty by this and matches nothing, so callers must handle it
    // themselves.
    strPath.TrimRightSet(u"/");
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_strMountPoint.IsNotEmpty() && volume.m_strMountPoint == strPath)
            return true;
    }
    return false;
}

// Empty when HOME is unset or blank; otherwise in folder path form, so it can be compared directly
// with other folder paths.
CWString HomeFolder()
{
    const char* pszHome = ::getenv("HOME");
    return pszHome && *pszHome ? ExplorerFolderPath(CWString::FromUtf8(pszHome)) : CWString();
}

} // namespace

int GetExplorerMode()
{
    return ExplorerModeValue();
}

void SetExplorerMode(int nMode)
{
    // Callers may step past either end: -1 becomes 0 and 4 becomes 3.
    ExplorerModeValue() = std::clamp(nMode, 0, kExplorerModeCount - 1);
}

CWString GetExplorerModeText(int nMode)
{
    static const char16_t* const s_apszTexts[kExplorerModeCount] = {u"Single Folder", u"Single Folder (no data files)",
                                                                    u"Recursive", u"Recursive (no data files)"};
    return Translate(s_apszTexts[std::clamp(nMode, 0, kExplorerModeCount - 1)]);
}

SExplorerListOptions ExplorerModeOptions()
{
    SExplorerListOptions options;
    const int nMode = GetExplorerMode();
    // Even modes keep the data files and modes from 2 up recurse, so mode 3 gives recursion
    // without data files. The cancel flag and the callback stay unset for the caller to fill in.
    options.bDataFiles = nMode == 0 || nMode == 2;
    options.bRecursive = nMode >= 2;
    return options;
}

void ExplorerListFolder(HVDB& library, const CWString& strFolder, CMediaInfoArray& files,
                        const SExplorerListOptions& options)
{
    CMediaDatabase* pDatabase = library.GetMFDB();
    const CWString strPath = ExplorerFolderPath(strFolder);
    if (!pDatabase || strPath.IsEmpty())
        return;
    // The temporary walker starts with an empty set of entered folders, so listing the same folder
    // again reads it anew.
    CFolderWalk(*pDatabase, files, options).Walk(strPath.ToUtf8());
}

CWString ExplorerFolderPath(const CWString& strPath)
{
    if (strPath.IsEmpty())
        return strPath;
    // Trimming first makes the result the same for "/m", "/m/" and "/m//". The root is trimmed to
    // nothing and gets its "/" back.
    CWString strFolder = strPath;
    strFolder.TrimRightSet(u"/");
    return strFolder + u"/";
}

CWString ExplorerFolderName(const CWString& strFolder)
{
    CWString strPath = strFolder;
    strPath.TrimRightSet(u"/");
    if (strPath.IsEmpty())
        return strFolder.IsEmpty() ? CWString() : CWString(u"/");
    // For "/m/Rock/" the trimmed path is "/m/Rock", its last "/" is at 2, and the text from 3 on
    // is "Rock".
    return strPath.Mid(strPath.ReverseFind(u'/') + 1, strPath.GetLength());
}

std::vector<SExplorerChild> CShellFolderEnumerator::EnumerateChildren(const CWString& strParent, bool bTopLevel) const
{
    return bTopLevel ? ListTopPlaces() : ListSubfolders(strParent);
}

std::vector<SExplorerChild> CShellFolderEnumerator::ListSubfolders(const CWString& strFolder)
{
    std::vector<SExplorerChild> aChildren;
    const std::string strPath = ExplorerFolderPath(strFolder).ToUtf8();
    if (strPath.empty())
        return aChildren;
    // Each subfolder is read once more for its flag, so listing a folder also touches the level
    // below it.
    for (const SFolderEntry& entry : ReadFolder(strPath)) {
        if (entry.bFolder)
            aChildren.push_back({CWString::FromUtf8(strPath + entry.strName + '/'),
                                 HasVisibleSubfolder(strPath + entry.strName + '/')});
    }
    return aChildren;
}

std::vector<SExplorerChild> CShellFolderEnumerator::ListTopPlaces()
{
    std::vector<SExplorerChild> aChildren;
    // Normalizes before comparing, so a place that is both the home folder and a mount point
    // appears once, at its first position.
    auto add = [&](const CWString& strFolder) {
        const CWString strPath = ExplorerFolderPath(strFolder);
        if (strPath.IsEmpty() || !FolderExists(strPath))
            return;
        if (std::any_of(aChildren.begin(), aChildren.end(),
                        [&](const SExplorerChild& child) { return child.strFolder == strPath; }))
            return;
        aChildren.push_back({strPath, HasVisibleSubfolder(strPath.ToUtf8())});
    };
    add(u"/");
    add(HomeFolder());
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_strMountPoint.IsEmpty() || volume.m_bOptical || volume.m_strMountPoint == u"/")
            continue;
        add(volume.m_strMountPoint);
    }
    return aChildren;
}

CWStringArray CShellFolderEnumerator::GetTreePathForFolder(const CWString& strFolder) const
{
    CWStringArray aNames;
    CWString strPath = ExplorerFolderPath(strFolder);
    // Climbs to the nearest folder that exists. The closing "/" is cut off first so that
    // GetPathFolder drops the last component; the length test stops the climb at "/".
    while (strPath.GetLength() > 1 && !FolderExists(strPath))
        strPath = GetPathFolder(strPath.Left(strPath.GetLength() - 1));
    CWString strTop;
    // The root is a prefix of any absolute path, so the longest match has to win:
    // "/media/usb/Rock/" belongs to "/media/usb/", not to "/".
    for (const SExplorerChild& top : ListTopPlaces())
        if (strPath.StartsWith(top.strFolder.View(), ECase::Sensitive) &&
            top.strFolder.GetLength() > strTop.GetLength())
            strTop = top.strFolder;
    if (strTop.IsEmpty())
        return aNames;
    aNames.Add(ExplorerFolderName(strTop));
    int nStart = strTop.GetLength();
    // Relies on the closing "/" to end the last name. With "/media/usb/" as the top place, nStart
    // is 11, the next "/" is at 15, "Rock" is added, and nStart 16 equals the length.
    while (nStart < strPath.GetLength()) {
        const int nEnd = strPath.Find(u'/', nStart);
        const CWString strName = strPath.Mid(nStart, nEnd - nStart);
        if (strName.IsEmpty() || strName[0] == u'.')
            break;
        aNames.Add(strName);
        nStart = nEnd + 1;
    }
    return aNames;
}

bool IsExplorerFolderChangeable(const CWString& strFolder)
{
    const CWString strPath = ExplorerFolderPath(strFolder);
    if (strPath.IsEmpty() || strPath == u"/")
        return false;
    // "/x/" and the folders of the system: only one "/" between the outer ones.
    if (strPath.Find(u'/', 1) == strPath.GetLength() - 1)
        return false;
    // The closing "/" keeps a folder such as "/usrdata/x/" out of the match for "/usr/".
    static const char16_t* const s_apszSystem[] = {u"/bin/",   u"/boot/",  u"/dev/",  u"/etc/", u"/lib/",
                                                   u"/lib32/", u"/lib64/", u"/proc/", u"/run/", u"/sbin/",
                                                   u"/sys/",   u"/usr/",   u"/var/"};
    for (const char16_t* pszSystem : s_apszSystem) {
        if (strPath.StartsWith(pszSystem, ECase::Sensitive))
            return false;
    }
    // Both tests are for the exact folder, so folders inside the home folder or on a mounted
    // volume can still be changed.
    return strPath != HomeFolder() && !IsMountPoint(strPath);
}

int UpdateLibraryAfterFolderChange(HVDB& library, const CWString& strOldFolder, const CWString& strNewFolder)
{
    CMediaDatabase* pDatabase = library.GetMFDB();
    const CWString strOld = ExplorerFolderPath(strOldFolder);
    const CWString strNew = ExplorerFolderPath(strNewFolder);
    if (!pDatabase || strOld.IsEmpty())
        return 0;
    // Held until the return, so the collected record pointers are used under the same lock they
    // were read under.
    CScopedLock lock(library.GetLock());
    CMediaFileMap* pMap = pDatabase->GetFileMap();
    CDynArray<CMediaFile*> aRecords;
    // Works on a collected array, so removing records does not disturb the loop.
    pMap->GetAllFiles(aRecords, 0xFFFFFFFF);
    int nCount = 0;
    for (CMediaFile* pRecord : aRecords) {
        const CWString strName = pRecord->GetString(kFieldFilename);
        if (!strName.StartsWith(strOld, ECase::Sensitive))
            continue;
        if (strNew.IsEmpty()) {
            if (pDatabase->RemoveFileAbsolute(pRecord, kRemoveFromLibrary, false))
                ++nCount;
            continue;
        }
        // From "/m/Rock/" to "/m/Jazz/", the record "/m/Rock/a/b.mp3" keeps its text from 8 on and
        // becomes "/m/Jazz/a/b.mp3".
        const CWString strRenamed = strNew + strName.Mid(strOld.GetLength(), strName.GetLength());
        // The change on disk must come first: a record whose file is not found at the new path
        // keeps its old one and is not counted.
        if (FileExists(strRenamed) && pRecord->SetString(kFieldFilename, strRenamed, true))
            ++nCount;
    }
    return nCount;
}
