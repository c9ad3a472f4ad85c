#pragma once
// Copying, moving and deleting files and folder trees, and replacing a file safely.
// Thread: any; two threads must not work on the same tree at once.
//
// Rulings:
// - A copy or a move never replaces an existing file unless the caller asks (CopyFileW's
//   fail-if-exists, MovePath's EReplace). The folder-tree copy and move replace files, as
//   their callers expect.
// - A replacing copy writes a temporary file beside the target and renames it over the
//   target, so the target is always the old file or the whole new one.
// - A move across file systems copies, closes the copy, and only then deletes the source.
// - Tree operations never follow symbolic links: a link is copied, moved or deleted as a link.
//   Copies skip pipes, devices and sockets. A folder is never copied into itself.
// - MoveFolderTree deletes the source only when everything reached the target; otherwise it
//   returns 0 and the source keeps what was not moved.
// - ReplaceFileSafely refuses a folder as the target. On one file system it renames the
//   source over the target (atomic); across file systems it sets the old target aside, moves
//   the source (copy, then delete) and puts the old target back when that fails.

#include <cstdint>

#include "core/Result.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"

enum class EReplace { No, Yes };

// Copies a file with its permission bits and times. With bFailIfExists an existing target
// makes it fail and stays as it was. FALSE when the source is missing or a folder.
BOOL CopyFileW(const CWString& strSource, const CWString& strTarget, BOOL bFailIfExists);

// Moves a file, a symbolic link or a whole folder (rename, or copy and delete across file
// systems). With EReplace::No an existing target is an error (EEXIST) and stays as it was;
// with EReplace::Yes a file target is replaced (a folder target never is).
CResult<void> MovePath(const CWString& strSource, const CWString& strTarget, EReplace eReplace);

// Creates the target folder and copies every file and sub-folder of the source into it,
// replacing files of the same name. 1 when everything was copied.
[[nodiscard]] int CopyFolderTree(const CWString& strSourceFolder, const CWString& strTargetFolder);
inline int CopyFolderContents(const CWString& strSourceFolder, const CWString& strTargetFolder)
{
    return CopyFolderTree(strSourceFolder, strTargetFolder);
}

// Moves every file and sub-folder of the source into the target (files of the same name are
// replaced), then deletes the source folder. 1 when everything was moved.
int MoveFolderTree(const CWString& strSourceFolder, const CWString& strTargetFolder);

// Deletes a folder with all its files and sub-folders, making read-only folders writable
// first. A symbolic link is removed itself, never followed. 1 when nothing is left (also when
// nothing was there); 0 when something could not be deleted, for "/" and for an empty path.
int DeleteFolderTree(const CWString& strFolder);

// Deletes the folder when it holds nothing but "Thumbs.db" (deleting that too), then each
// parent that becomes empty, while the path is longer than two characters.
void DeleteEmptyFolderAndParents(const CWString& strFolder);
inline void RemoveEmptyFolderTree(const CWString& strFolder)
{
    DeleteEmptyFolderAndParents(strFolder);
}

// Moves the source file over the target. A source that is missing or smaller than
// nMinimumSize bytes is deleted and 0 returned. An existing target is first renamed aside
// (MakeFileNameUnique), the source renamed to the target's name, then the aside file deleted;
// when the source cannot be moved the aside file is renamed back. On any failure the source
// is deleted and the result is 0; the target then holds the old file.
[[nodiscard]] int ReplaceFileSafely(const CWString& strTarget, const CWString& strSource, int64_t nMinimumSize);

// Tests: every rename of MovePath (and so of ReplaceFileSafely) goes through this function
// while it is set (same contract as rename(2): 0, or -1 with errno). nullptr restores the
// system's rename. Set it before other threads move files.
using PfnRenameForTesting = int (*)(const char* pszFrom, const char* pszTo);
void SetRenameFunctionForTesting(PfnRenameForTesting pfnRename);

// Tests: every block of file data that a copy writes goes through this function while it is set
// (same contract as a read from fdIn written to fdOut: the bytes copied, 0 at the end of the
// source, or -1 with errno), so that a full disk can be shown. nullptr restores the kernel's copy.
using PfnCopyBlockForTesting = int64_t (*)(int fdIn, int fdOut, size_t nMaxBytes);
void SetCopyBlockFunctionForTesting(PfnCopyBlockForTesting pfnCopyBlock);
