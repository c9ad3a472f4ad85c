/*
 * Answers questions about paths by asking the system anew on each call, so an answer may be
 * outdated as soon as another process acts. Existence, size, time and comparison rest on StatPath,
 * which follows links and turns an empty path or a failed stat into false. The disk space
 * functions go through ReadFileSystem, which first climbs to a part of the path that exists.
 * IsFolderWritable also changes the disk: it creates missing folders and, if asked, a short-lived
 * test file.
 */
#include "system/files/FileOps.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/Calendar.h"
#include "core/FileDescriptor.h"
#include "platform/base/ThreadId.h"
#include "system/files/FilesDetail.h"
#include "system/files/FilesInUse.h"
#include "system/files/PathText.h"

namespace {

bool StatPath(const CWString& strPath, struct stat& st)
{
    return !strPath.IsEmpty() && ::stat(strPath.ToUtf8().c_str(), &st) == 0;
}

// mkdir for each missing level, from the highest missing one down.
bool CreateMissingLevels(const std::string& strFolder)
{
    // A level is made only where a slash ends it, so the text must end in "/" for the last folder
    // to be created: "/a/b/" handles "/a", then "/a/b". Starting at 1 skips the root.
    for (size_t nPos = 1; nPos < strFolder.size(); ++nPos) {
        if (strFolder[nPos] != '/')
            continue;
        const std::string strLevel = strFolder.substr(0, nPos);
        struct stat st;
        if (::stat(strLevel.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        // EEXIST is no failure, since another thread or process may have made the level after the
        // stat above. The final stat settles whether it really is a folder.
        if (::mkdir(strLevel.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::stat(strFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteTestFile(const std::string& strFolder)
{
    // The thread id in the name keeps two threads of the program that test the same folder from
    // deleting each other's file.
    const CWString strName = CWString::FormatNew(u"Directory Write Test (%d).tmp",
                                                 static_cast<int>(GetCurrentThreadId()));
    const std::string strTest = strFolder + strName.ToUtf8();
    // O_NOFOLLOW makes the open fail on a symbolic link of this name instead of truncating its
    // target. A leftover test file is simply reused.
    CFileDescriptor fd(::open(strTest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.IsValid())
        return false;
    const bool bClosed = fd.Close() == 0;
    // unlink stands first so that the file is removed even when closing it failed.
    return ::unlink(strTest.c_str()) == 0 && bClosed;
}

bool IsReadOnlyMode(mode_t nMode)
{
    // Mode 0444 is read-only and 0644 is not, whoever asks; one write bit for owner, group or
    // others is enough.
    return (nMode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The nearest existing folder of a path (the path itself when it exists).
std::string NearestExistingPath(const CWString& strPath)
{
    std::filesystem::path path(strPath.ToUtf8());
    for (;;) {
        struct stat st;
        if (!path.empty() && ::stat(path.c_str(), &st) == 0)
            return path.string();
        // With only "/a" existing, "/a/b/c" tries "/a/b/c", "/a/b" and "/a". The root and an empty
        // path have no relative part, which ends the climb.
        if (!path.has_relative_path() || path.parent_path() == path)
            return std::string();
        path = path.parent_path();
    }
}

bool ReadFileSystem(const CWString& strPath, struct statvfs& fs)
{
    const std::string strExisting = NearestExistingPath(strPath);
    return !strExisting.empty() && ::statvfs(strExisting.c_str(), &fs) == 0;
}

} // namespace

CDateTime DateFromFileTime(int64_t nUnixSeconds, int64_t nNanoseconds)
{
    const CDateTime date = CDateTime::FromUnixTime(nUnixSeconds);
    // A date value counts days, so 500000000 ns adds 0.5 / 86400 of a day.
    return CDateTime(date.GetValue() + static_cast<double>(nNanoseconds) / (kSecondsPerDay * 1e9));
}

bool FileExists(const CWString& strPath)
{
    struct stat st;
    return StatPath(strPath, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const CWString& strPath)
{
    struct stat st;
    return StatPath(strPath, st) && S_ISDIR(st.st_mode);
}

SDiskFileInfo DiskFileInfoFromStat(const struct stat& st)
{
    // Only whole seconds are kept, so two writes within one second show the same time.
    return {st.st_mtim.tv_sec, st.st_size};
}

bool ReadDiskFileInfo(const CWString& strPath, SDiskFileInfo& info)
{
    struct stat st;
    if (!StatPath(strPath, st) || S_ISDIR(st.st_mode))
        return false;
    info = DiskFileInfoFromStat(st);
    return true;
}

bool IsFolderEmpty(const CWString& strFolder)
{
    if (strFolder.IsEmpty())
        return false;
    DIR* pDir = ::opendir(strFolder.ToUtf8().c_str());
    // A folder that cannot be listed counts as not empty, the cautious answer for a caller that
    // deletes empty folders.
    if (!pDir)
        return false;
    bool bEmpty = true;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string_view svName(pEntry->d_name);
        // The name is compared with case, so "thumbs.db" counts as content.
        if (svName == "." || svName == ".." || svName == "Thumbs.db")
            continue;
        bEmpty = false;
        break;
    }
    ::closedir(pDir);
    return bEmpty;
}

int IsFolderWritable(const CWString& strFolder, bool bWriteTest)
{
    if (strFolder.IsEmpty())
        return 0;
    if (strFolder[0] != u'/' && !bWriteTest)
        return 1;
    // Both helpers below need the trailing slash: one to create the last level, the other to
    // append its file name.
    const std::string strPath = WithTrailingSlash(strFolder.ToUtf8());
    if (!CreateMissingLevels(strPath))
        return 0;
    if (bWriteTest && !WriteTestFile(strPath))
        return 0;
    return 1;
}

int IsSameFile(const CWString& strPath1, const CWString& strPath2)
{
    struct stat st1;
    struct stat st2;
    const bool bExists1 = StatPath(strPath1, st1);
    const bool bExists2 = StatPath(strPath2, st2);
    // Device and inode identify the file itself, so two hard links, or a link and its target, are
    // the same file.
    if (bExists1 && bExists2)
        return st1.st_dev == st2.st_dev && st1.st_ino == st2.st_ino ? 1 : 0;
    if (bExists1 != bExists2 || strPath1.IsEmpty() || strPath2.IsEmpty())
        return 0;
    // Neither path could be found, so only the text is left: "/a/./b/../c" equals "/a/c". No links
    // are resolved.
    const auto path1 = std::filesystem::path(strPath1.ToUtf8()).lexically_normal();
    const auto path2 = std::filesystem::path(strPath2.ToUtf8()).lexically_normal();
    return path1 == path2 ? 1 : 0;
}

int CanWriteFile(const CWString& strPath, bool* pbReadOnly)
{
    if (pbReadOnly)
        *pbReadOnly = false;
    struct stat st;
    if (strPath.Find(u"://") >= 0 || !StatPath(strPath, st) || IsRemotePath(strPath))
        return 1;
    const std::string strUtf8 = strPath.ToUtf8();
    // The mode is checked first because access lets root write even to a 0444 file. access then
    // adds this user's own rights and a read-only file system.
    if (IsReadOnlyMode(st.st_mode) || (::access(strUtf8.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))) {
        if (pbReadOnly)
            *pbReadOnly = true;
        return 0;
    }
    if (IsFileInUse(strPath))
        return 0;
    // Opening for write without sharing: another holder's lock means the file is in use.
    CFileDescriptor fd(::open(strUtf8.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // O_NONBLOCK makes opening a pipe that has no reader fail at once, giving 0, instead of
    // waiting.
    if (!fd.IsValid())
        return 0;
    // LOCK_NB answers 0 at once when another holder has the lock. The lock is only a probe, so a 1
    // promises nothing about a later write.
    return ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
}

namespace {

// The user's login name, or the number when it has none.
std::string UserNameOf(uid_t nUid)
{
    struct passwd entry {};
    struct passwd* pFound = nullptr;
    char szBuffer[1024];
    // getpwuid_r also returns 0 when the user is unknown, hence the test of pFound. The name lies
    // in szBuffer and is copied into the result before the buffer goes.
    if (::getpwuid_r(nUid, &entry, szBuffer, sizeof(szBuffer), &pFound) == 0 && pFound && pFound->pw_name)
        return pFound->pw_name;
    return std::to_string(nUid);
}

} // namespace

CWString DescribeUnreadableForRights(const CWString& strPath)
{
    const std::string strUtf8 = strPath.ToUtf8();
    struct stat st {};
    if (::stat(strUtf8.c_str(), &st) != 0)
        return CWString();
    // A folder is read when it is listed and its files reached.
    const int nMode = S_ISDIR(st.st_mode) ? R_OK | X_OK : R_OK;
    // Failures for other reasons give an empty text, since the message explains rights only.
    if (::access(strUtf8.c_str(), nMode) == 0 || (errno != EACCES && errno != EPERM))
        return CWString();
    char szMode[8];
    // 07777 includes the set-id and sticky bits: 0755 prints "755", 01777 prints "1777", and mode
    // 0 is padded to "000".
    std::snprintf(szMode, sizeof(szMode), "%03o", static_cast<unsigned>(st.st_mode & 07777));
    return CWString::FormatNew(u"%s (owner %s, mode %s; this program runs as %s)", strPath,
                               CWString::FromUtf8(UserNameOf(st.st_uid)), CWString::FromUtf8(szMode),
                               CWString::FromUtf8(UserNameOf(::geteuid())));
}

bool IsFolderReadOnly(const CWString& strFolder)
{
    const std::string strUtf8 = strFolder.ToUtf8();
    struct stat st {};
    if (::stat(strUtf8.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Creating a file in a folder takes the search right as well as the write right, so lacking
    // either counts as read-only.
    return ::access(strUtf8.c_str(), W_OK | X_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

int64_t GetFileSizeByName(const CWString& strPath)
{
    struct stat st;
    if (!StatPath(strPath, st) || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

CDateTime GetFileLastWriteTime(const CWString& strPath)
{
    struct stat st;
    // Unlike the size, the time is given for folders too.
    if (!StatPath(strPath, st))
        return CDateTime();
    return DateFromFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

bool GetFreeDiskSpace(const CWString& strPath, int64_t& nFreeBytes)
{
    nFreeBytes = 0;
    struct statvfs fs;
    if (!ReadFileSystem(strPath, fs))
        return false;
    // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 1000 blocks of
    // 4096 bytes are 4096000. Widening before the multiplication avoids overflow where the fields
    // are 32 bits wide.
    nFreeBytes = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
    return true;
}

int64_t GetFreeDiskSpace(const CWString& strPath)
{
    int64_t nFree = 0;
    // -1 tells an unreadable file system from a full one, which gives 0.
    return GetFreeDiskSpace(strPath, nFree) ? nFree : -1;
}

int GetDiskSpaceInfo(const CWString& strPath, int64_t& nTotalBytes, int64_t& nFreeBytes)
{
    nTotalBytes = 0;
    nFreeBytes = 0;
    struct statvfs fs;
    if (!ReadFileSystem(strPath, fs))
        return 0;
    // The total includes the reserved blocks and the free figure does not, so their difference can
    // exceed what files occupy.
    nTotalBytes = static_cast<int64_t>(fs.f_blocks) * static_cast<int64_t>(fs.f_frsize);
    nFreeBytes = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
    return 1;
}
