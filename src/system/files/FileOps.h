#pragma once
// Questions about files and folders: existence, sizes, times, disk space and whether a file
// or folder can be written. Paths are local POSIX paths ('/'); a missing path is an answer,
// never an error. Thread: any.
//
// Rulings:
// - A file is anything that exists and is not a folder (symbolic links are followed).
// - The read-only attribute of a file is "no write permission bit set" in its mode, so it
//   holds for root too.
// - IsFolderWritable's second argument is the write test. Missing levels of a rooted path
//   ("/...") are always created, top-down. A path that is not rooted gives 1 without creating
//   anything when the write test is off.
// - IsSameFile compares the files' device and inode when both exist. Otherwise it compares
//   the two texts after removing "." and ".." parts and doubled separators, with case: on
//   Linux names that differ in case are different files. Two existing files that merely share
//   a folder, times and size are not the same file.

#include <cstdint>

#include "core/DateTime.h"

struct stat;
#include "core/WString.h"

// 1 when the path names an existing file that is not a folder.
bool FileExists(const CWString& strPath);
// 1 when the path names an existing folder.
bool FolderExists(const CWString& strPath);

// True when the folder holds nothing but "Thumbs.db"; false when it holds anything else or
// cannot be listed.
bool IsFolderEmpty(const CWString& strFolder);

// 1 when the folder exists or could be created (every missing level, from the highest down),
// and, with bWriteTest, a file "Directory Write Test (<thread id>).tmp" could be created and
// deleted in it. An empty path gives 0.
[[nodiscard]] int IsFolderWritable(const CWString& strFolder, bool bWriteTest = true);

// 1 when both paths name the same file (see the ruling above).
[[nodiscard]] int IsSameFile(const CWString& strPath1, const CWString& strPath2);

// 1 when the file may be written. An address, a path on a network file system and a missing
// file are writable. A read-only file gives 0 and sets *pbReadOnly; a file that another holder
// has locked (CDiskFile without write sharing, any exclusive flock, or a registration as in
// use by playback, FilesInUse.h) gives 0 with *pbReadOnly false.
[[nodiscard]] int CanWriteFile(const CWString& strPath, bool* pbReadOnly = nullptr);

// Empty when the file or folder can be read (or is missing); when this user lacks the right to
// read it: "<path> (owner <name>, mode <octal>; this program runs as <name>)".
CWString DescribeUnreadableForRights(const CWString& strPath);
// True when the folder exists and this user may not write in it (its rights, or a read-only
// file system).
bool IsFolderReadOnly(const CWString& strFolder);

// A file time (seconds since 1970 UTC and nanoseconds) as a local CDateTime.
CDateTime DateFromFileTime(int64_t nUnixSeconds, int64_t nNanoseconds);

// The file's size in bytes; -1 when there is no such file.
int64_t GetFileSizeByName(const CWString& strPath);
// What a library record compares with its file: the last-write time (seconds since 1970) and
// the size.
struct SDiskFileInfo {
    int64_t m_nLastWriteTime = 0;
    int64_t m_nSize = 0;
};
// The same taken from what a listing or stat call found.
SDiskFileInfo DiskFileInfoFromStat(const struct stat& st);
// False when the path names no file (a folder is no file).
bool ReadDiskFileInfo(const CWString& strPath, SDiskFileInfo& info);
// The last-write time in local time; 0 when the path names nothing.
CDateTime GetFileLastWriteTime(const CWString& strPath);

// Free bytes available to this user on the file system of the path (a missing path is judged
// by its nearest existing folder); false, and 0, when that cannot be read.
bool GetFreeDiskSpace(const CWString& strPath, int64_t& nFreeBytes);
// The same, -1 when it cannot be read.
int64_t GetFreeDiskSpace(const CWString& strPath);
// Total and free (available to this user) bytes of the path's file system; 0 on failure.
[[nodiscard]] int GetDiskSpaceInfo(const CWString& strPath, int64_t& nTotalBytes, int64_t& nFreeBytes);
