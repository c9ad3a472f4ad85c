/*
 * Copies, moves, replaces and deletes files and folder trees. A move tries a rename first and
 * falls back to copying and deleting when the kernel answers EXDEV, that is, when the paths lie on
 * different file systems. Copying and merging trees go on after a failed entry and report the
 * failure at the end; the target folder's identity travels down the recursion so that a target
 * inside its own source is left alone. Low-level helpers report through errno, which has to be
 * read before another system call changes it.
 */
#include "system/files/FileCopy.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/FileDescriptor.h"
#include "system/files/FileOps.h"
#include "system/files/FilesDetail.h"
#include "system/files/PathText.h"

namespace {

// Null selects the system call. The hooks are atomic, so one can be set while another thread is
// copying.
std::atomic<PfnRenameForTesting> s_pfnRename{nullptr};
std::atomic<PfnCopyBlockForTesting> s_pfnCopyBlock{nullptr};

// "/music//" becomes "/music" and "///" becomes "/", the form in which DeleteFolderTree recognises
// the root.
std::string WithoutTrailingSlashes(std::string str)
{
    while (str.size() > 1 && str.back() == '/')
        str.pop_back();
    return str;
}

// strFolder must not be empty, as back() reads its last character; the public functions turn empty
// paths away first.
std::string Join(const std::string& strFolder, const std::string& strName)
{
    return strFolder.back() == '/' ? strFolder + strName : strFolder + "/" + strName;
}

// The names in a folder, without "." and "..".
bool ListNames(const std::string& strFolder, std::vector<std::string>& aNames)
{
    DIR* pDir = ::opendir(strFolder.c_str());
    if (!pDir)
        return false;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string_view svName(pEntry->d_name);
        if (svName != "." && svName != "..")
            aNames.emplace_back(svName);
    }
    ::closedir(pDir);
    return true;
}

int RenameReplacing(const char* pszFrom, const char* pszTo)
{
    if (const auto pfn = s_pfnRename.load())
        return pfn(pszFrom, pszTo);
    return ::rename(pszFrom, pszTo);
}

// Fails with EEXIST when the target name is taken, even by a broken link, since lstat does not
// follow it. RENAME_NOREPLACE lets the kernel check and rename in one step. A hook takes only the
// two paths, so the check is made here for it.
int RenameNotReplacing(const char* pszFrom, const char* pszTo)
{
    struct stat st;
    if (const auto pfn = s_pfnRename.load()) {
        if (::lstat(pszTo, &st) == 0)
            return errno = EEXIST, -1;
        return pfn(pszFrom, pszTo);
    }
    if (::renameat2(AT_FDCWD, pszFrom, AT_FDCWD, pszTo, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system that cannot refuse for us: look first.
    if (::lstat(pszTo, &st) == 0)
        return errno = EEXIST, -1;
    return ::rename(pszFrom, pszTo);
}

// Null offsets make both calls work at the descriptors' own positions and move them on. The loop
// therefore just repeats until 0 marks the end, and sendfile goes on from where copy_file_range
// stopped. One call asks for at most 1 GiB (1 << 30); a hook is asked for 64 KiB (1 << 16).
bool CopyData(int fdIn, int fdOut)
{
    // The kernel copies (sharing blocks where the file system can); sendfile where it cannot.
    bool bFallBack = false;
    for (;;) {
        if (const auto pfn = s_pfnCopyBlock.load()) {
            const int64_t n = pfn(fdIn, fdOut, size_t{1} << 16);
            if (n == 0)
                return true;
            if (n < 0 && errno != EINTR)
                return false;
            continue;
        }
        const ssize_t n = bFallBack ? ::sendfile(fdOut, fdIn, nullptr, 1 << 30)
                                    : ::copy_file_range(fdIn, nullptr, fdOut, nullptr, 1 << 30, 0);
        if (n == 0)
            return true;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        // These codes mean that this way of copying is not available for the two files. Another
        // code, such as ENOSPC, is a real failure, and so is any error from sendfile except EINTR.
        const bool bUnsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP;
        if (bFallBack || !bUnsupported)
            return false;
        bFallBack = true;
    }
}

// Copies the data, permission bits and times of an open source into a new file at strPath
// (created exclusively). The file is closed; a partial file is removed.
CResult<void> CopyIntoNewFile(int fdIn, const struct stat& stSource, const std::string& strPath)
{
    // O_EXCL makes a taken name fail with EEXIST, so the unlink below only follows a creation made
    // here. Mode 0600 keeps other users out until the data is complete and the source's mode is
    // set.
    CFileDescriptor fdOut(::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fdOut.IsValid())
        return ErrnoError("cannot create", strPath);
    const struct timespec aTimes[2] = {stSource.st_atim, stSource.st_mtim};
    bool bOk = CopyData(fdIn, fdOut.Get()) && ::fchmod(fdOut.Get(), stSource.st_mode & 07777) == 0;
    int nError = errno;
    // Comes after the data because writing changes the modification time. A failure here does not
    // fail the copy.
    if (bOk)
        ::futimens(fdOut.Get(), aTimes);
    // Some file systems report a failed write only at close, so its result counts too; an earlier
    // error is kept.
    if (fdOut.Close() != 0 && bOk) {
        bOk = false;
        nError = errno;
    }
    if (bOk)
        return {};
    ::unlink(strPath.c_str());
    return ErrnoError("cannot copy to", strPath, nError);
}

// Without replacing, the target itself is created exclusively. With replacing, the data goes into
// a temporary file that is then renamed over the target, so the old target stays whole until the
// copy is complete.
CResult<void> CopyRegularFile(const std::string& strSource, const std::string& strTarget, EReplace eReplace)
{
    CFileDescriptor fdIn(::open(strSource.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!fdIn.IsValid() || ::fstat(fdIn.Get(), &st) != 0)
        return ErrnoError("cannot read", strSource);
    if (!S_ISREG(st.st_mode))
        return ErrnoError("not a file:", strSource, EISDIR);
    if (eReplace == EReplace::No)
        return CopyIntoNewFile(fdIn.Get(), st, strTarget);

    // A name of our own beside the target, so the final rename stays on one file system.
    std::string strTemp;
    for (int nTry = 0; nTry < 100; ++nTry) {
        // For target "a.mp3" and process 42 the names are "a.mp3.tmp42-0", "a.mp3.tmp42-1" and so
        // on. Only a taken name leads to the next try; another error ends the copy.
        strTemp = strTarget + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(nTry);
        if (::lseek(fdIn.Get(), 0, SEEK_SET) != 0)
            return ErrnoError("cannot read", strSource);
        CResult<void> result = CopyIntoNewFile(fdIn.Get(), st, strTemp);
        if (!result && result.Error().m_nCode == EEXIST)
            continue;
        if (!result)
            return result;
        if (RenameReplacing(strTemp.c_str(), strTarget.c_str()) == 0)
            return {};
        CError error = ErrnoError("cannot replace", strTarget);
        ::unlink(strTemp.c_str());
        return error;
    }
    return ErrnoError("cannot create", strTemp, EEXIST);
}

// Copies the link's own text, so a relative link resolves from its new place. When replacing, an
// existing file or link is removed first because symlink never overwrites; a folder is left, and
// the call then fails with EEXIST.
CResult<void> CopySymbolicLink(const std::string& strSource, const std::string& strTarget, EReplace eReplace)
{
    std::vector<char> aTarget(PATH_MAX + 1);
    const ssize_t n = ::readlink(strSource.c_str(), aTarget.data(), aTarget.size() - 1);
    if (n < 0)
        return ErrnoError("cannot read the link", strSource);
    // readlink writes no terminator; the buffer keeps one byte back for it.
    aTarget[static_cast<size_t>(n)] = '\0';
    struct stat st;
    if (eReplace == EReplace::Yes && ::lstat(strTarget.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        ::unlink(strTarget.c_str());
    if (::symlink(aTarget.data(), strTarget.c_str()) != 0)
        return ErrnoError("cannot create the link", strTarget);
    return {};
}

// Device and inode together identify a folder whatever path leads to it, so comparing path texts
// is not needed.
struct SFileId {
    dev_t m_nDevice = 0;
    ino_t m_nInode = 0;
};

bool CopyTree(const std::string& strSource, const std::string& strTarget, const SFileId& targetRoot);

// One entry of a folder copy; false when it could not be copied.
bool CopyEntry(const std::string& strSource, const std::string& strTarget, const SFileId& targetRoot)
{
    struct stat st;
    if (::lstat(strSource.c_str(), &st) != 0)
        return false;
    // Copying /a to /a/b would otherwise meet b while copying /a and copy it into itself, level
    // after level.
    if (st.st_dev == targetRoot.m_nDevice && st.st_ino == targetRoot.m_nInode)
        return true; // the target itself, inside the source
    if (S_ISDIR(st.st_mode))
        return CopyTree(strSource, strTarget, targetRoot);
    if (S_ISLNK(st.st_mode))
        return CopySymbolicLink(strSource, strTarget, EReplace::Yes).IsOk();
    if (S_ISREG(st.st_mode))
        return CopyRegularFile(strSource, strTarget, EReplace::Yes).IsOk();
    // Sockets, pipes and device nodes are passed over and do not count as a failure.
    return true;
}

// stat follows links, so the root may be a link to a folder; links further down go through
// CopyEntry and stay links. An existing target folder is merged into, and files of the same name
// are replaced.
bool CopyTree(const std::string& strSource, const std::string& strTarget, const SFileId& targetRoot)
{
    struct stat stSource;
    if (::stat(strSource.c_str(), &stSource) != 0 || !S_ISDIR(stSource.st_mode))
        return false;
    // Owner access is added so that entries can be created inside: a source folder of mode 0555
    // asks for 0755.
    if (::mkdir(strTarget.c_str(), (stSource.st_mode & 07777) | S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat stTarget;
    if (::stat(strTarget.c_str(), &stTarget) != 0 || !S_ISDIR(stTarget.st_mode))
        return false;
    std::vector<std::string> aNames;
    if (!ListNames(strSource, aNames))
        return false;
    bool bOk = true;
    for (const auto& strName : aNames) {
        if (!CopyEntry(Join(strSource, strName), Join(strTarget, strName), targetRoot))
            bOk = false;
    }
    return bOk;
}

// Deletes what a folder holds, below an open folder; never follows a link.
bool DeleteContentsAt(int fdFolder)
{
    // Takes over the descriptor: closedir closes it, and where fdopendir fails it is closed by
    // hand.
    DIR* pDir = ::fdopendir(fdFolder);
    if (!pDir) {
        ::close(fdFolder);
        return false;
    }
    // Names are gathered before anything is deleted, since removing entries during the reading can
    // change what readdir returns.
    std::vector<std::string> aNames;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string_view svName(pEntry->d_name);
        if (svName != "." && svName != "..")
            aNames.emplace_back(svName);
    }
    bool bOk = true;
    for (const auto& strName : aNames) {
        struct stat st;
        // A name that cannot be examined is not counted here; if it is still there, the caller's
        // removal of this folder fails.
        if (::fstatat(fdFolder, strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            bOk = ::unlinkat(fdFolder, strName.c_str(), 0) == 0 && bOk;
            continue;
        }
        // Clear the read-only state, or the folder's entries could not be removed.
        if ((st.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmodat(fdFolder, strName.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
        const int fdChild = ::openat(fdFolder, strName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fdChild < 0 || !DeleteContentsAt(fdChild)) {
            bOk = false;
            continue;
        }
        bOk = ::unlinkat(fdFolder, strName.c_str(), AT_REMOVEDIR) == 0 && bOk;
    }
    ::closedir(pDir);
    return bOk;
}

// A path that is already gone counts as deleted. A link is removed itself, and what it points to
// is left.
bool DeleteTree(const std::string& strPath)
{
    struct stat st;
    if (::lstat(strPath.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(strPath.c_str()) == 0;
    if ((st.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(strPath.c_str(), (st.st_mode & 07777) | S_IRWXU);
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !DeleteContentsAt(fd))
        return false;
    return ::rmdir(strPath.c_str()) == 0;
}

// A folder needs a free target name, whatever eReplace says. If copying it fails, the source is
// untouched and the part already copied stays at the target.
CResult<void> MoveAcrossFileSystems(const std::string& strSource, const std::string& strTarget, EReplace eReplace)
{
    struct stat st;
    if (::lstat(strSource.c_str(), &st) != 0)
        return ErrnoError("cannot move", strSource);
    if (S_ISDIR(st.st_mode)) {
        struct stat stTarget;
        if (::lstat(strTarget.c_str(), &stTarget) == 0)
            return ErrnoError("cannot move to", strTarget, EEXIST);
        if (!CopyTree(strSource, strTarget, SFileId{}))
            return ErrnoError("cannot copy to", strTarget, EIO);
        // Everything is at the target now: a source that cannot be deleted loses nothing.
        if (!DeleteTree(strSource))
            return ErrnoError("copied, but cannot delete", strSource, EIO);
        return {};
    }
    CResult<void> copied = S_ISLNK(st.st_mode) ? CopySymbolicLink(strSource, strTarget, eReplace)
                                               : CopyRegularFile(strSource, strTarget, eReplace);
    if (!copied)
        return copied;
    if (::unlink(strSource.c_str()) != 0) {
        CError error = ErrnoError("cannot delete", strSource);
        ::unlink(strTarget.c_str());
        return error;
    }
    return {};
}

bool MergeFolderInto(const std::string& strSource, const std::string& strTarget, const SFileId& targetRoot);

// A folder meeting a folder, or a link to one, is merged into it. Files and links replace what
// they meet, except a folder, which MovePath refuses; a folder never replaces a file.
bool MoveEntry(const std::string& strSource, const std::string& strTarget, const SFileId& targetRoot)
{
    struct stat st;
    if (::lstat(strSource.c_str(), &st) != 0)
        return false;
    if (st.st_dev == targetRoot.m_nDevice && st.st_ino == targetRoot.m_nInode)
        return false; // the target inside the source stays where it is
    struct stat stTarget;
    if (S_ISDIR(st.st_mode) && ::stat(strTarget.c_str(), &stTarget) == 0 && S_ISDIR(stTarget.st_mode))
        return MergeFolderInto(strSource, strTarget, targetRoot);
    const EReplace eReplace = S_ISDIR(st.st_mode) ? EReplace::No : EReplace::Yes;
    return MovePath(CWString::FromUtf8(strSource), CWString::FromUtf8(strTarget), eReplace).IsOk();
}

// The source folder is removed only when every entry has moved. A target inside the source makes
// MoveEntry return false, so the folders leading to it remain and the result is false.
bool MergeFolderInto(const std::string& strSource, const std::string& strTarget, const SFileId& targetRoot)
{
    std::vector<std::string> aNames;
    if (!ListNames(strSource, aNames))
        return false;
    bool bOk = true;
    for (const auto& strName : aNames) {
        if (!MoveEntry(Join(strSource, strName), Join(strTarget, strName), targetRoot))
            bOk = false;
    }
    return bOk && ::rmdir(strSource.c_str()) == 0;
}

std::string FolderText(const CWString& strFolder)
{
    return WithoutTrailingSlashes(strFolder.ToUtf8());
}

// Creates the folder with its missing levels; its identity, so a copy can skip it.
bool EnsureFolder(const CWString& strFolder, SFileId& id)
{
    (void)IsFolderWritable(strFolder, false);
    const std::string strPath = FolderText(strFolder);
    ::mkdir(strPath.c_str(), 0777);
    struct stat st;
    // Only this check decides: mkdir also fails for a folder that already exists, which is fine
    // here.
    if (::stat(strPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    id = SFileId{st.st_dev, st.st_ino};
    return true;
}

} // namespace

BOOL CopyFileW(const CWString& strSource, const CWString& strTarget, BOOL bFailIfExists)
{
    if (strSource.IsEmpty() || strTarget.IsEmpty())
        return FALSE;
    return CopyRegularFile(strSource.ToUtf8(), strTarget.ToUtf8(), bFailIfExists ? EReplace::No : EReplace::Yes).IsOk()
               ? TRUE
               : FALSE;
}

CResult<void> MovePath(const CWString& strSource, const CWString& strTarget, EReplace eReplace)
{
    const std::string strFrom = FolderText(strSource);
    const std::string strTo = FolderText(strTarget);
    if (strFrom.empty() || strTo.empty())
        return MakeError(EINVAL, "MovePath: no path");
    struct stat stTarget;
    // Checked beforehand because rename would let a folder take the place of an empty one.
    if (eReplace == EReplace::Yes && ::lstat(strTo.c_str(), &stTarget) == 0 && S_ISDIR(stTarget.st_mode))
        return ErrnoError("will not replace the folder", strTo, EISDIR);
    const int nResult = eReplace == EReplace::Yes ? RenameReplacing(strFrom.c_str(), strTo.c_str())
                                                  : RenameNotReplacing(strFrom.c_str(), strTo.c_str());
    if (nResult == 0)
        return {};
    if (errno == EXDEV)
        return MoveAcrossFileSystems(strFrom, strTo, eReplace);
    return ErrnoError("cannot move to", strTo);
}

int CopyFolderTree(const CWString& strSourceFolder, const CWString& strTargetFolder)
{
    const std::string strSource = FolderText(strSourceFolder);
    const std::string strTarget = FolderText(strTargetFolder);
    SFileId targetId;
    if (strSource.empty() || strTarget.empty() || !EnsureFolder(strTargetFolder, targetId))
        return 0;
    return CopyTree(strSource, strTarget, targetId) ? 1 : 0;
}

// If the plain move fails, for instance because the target exists or its parent is missing, the
// target is created and the entries are merged into it one by one. Returns 1 only when the source
// folder is gone.
int MoveFolderTree(const CWString& strSourceFolder, const CWString& strTargetFolder)
{
    const std::string strSource = FolderText(strSourceFolder);
    const std::string strTarget = FolderText(strTargetFolder);
    struct stat stSource;
    if (strSource.empty() || strTarget.empty() || ::lstat(strSource.c_str(), &stSource) != 0 ||
        !S_ISDIR(stSource.st_mode))
        return 0;
    if (MovePath(strSourceFolder, strTargetFolder, EReplace::No).IsOk())
        return 1;
    SFileId targetId;
    if (!EnsureFolder(strTargetFolder, targetId))
        return 0;
    return MergeFolderInto(strSource, strTarget, targetId) ? 1 : 0;
}

int DeleteFolderTree(const CWString& strFolder)
{
    const std::string strPath = FolderText(strFolder);
    if (strPath.empty() || strPath == "/")
        return 0;
    return DeleteTree(strPath) ? 1 : 0;
}

// Climbs from "/a/b/c" to "/a/b" and stops at the first folder that is not empty or cannot be
// removed. Paths of one or two characters, such as "/" or "/a", are left. Thumbs.db has to go
// first, as rmdir accepts only an empty folder.
void DeleteEmptyFolderAndParents(const CWString& strFolder)
{
    CWString strPath = CWString::FromUtf8(FolderText(strFolder));
    while (strPath.GetLength() > 2 && IsFolderEmpty(strPath)) {
        const std::string strUtf8 = strPath.ToUtf8();
        ::unlink(Join(strUtf8, "Thumbs.db").c_str());
        if (::rmdir(strUtf8.c_str()) != 0)
            return;
        strPath = CWString::FromUtf8(FolderText(GetPathFolder(strPath)));
    }
}

// The source is used up: on success it becomes the target, and on failure it is deleted. It is
// checked before the target is touched, so with a minimum of 1000 a 999-byte source is deleted and
// the old target stays.
int ReplaceFileSafely(const CWString& strTarget, const CWString& strSource, int64_t nMinimumSize)
{
    const std::string strSourceUtf8 = strSource.ToUtf8();
    const auto Fail = [&strSourceUtf8]() {
        ::unlink(strSourceUtf8.c_str());
        return 0;
    };
    struct stat st;
    if (strTarget.IsEmpty() || ::lstat(strSourceUtf8.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<int64_t>(st.st_size) < nMinimumSize)
        return Fail();

    CWString strAside;
    struct stat stTarget;
    if (::lstat(strTarget.ToUtf8().c_str(), &stTarget) == 0) {
        if (S_ISDIR(stTarget.st_mode))
            return Fail();
        // On one file system a rename over the target is atomic: a crash leaves the old file
        // or the whole new one, never neither.
        if (RenameReplacing(strSourceUtf8.c_str(), strTarget.ToUtf8().c_str()) == 0)
            return 1;
        if (errno != EXDEV)
            return Fail();
        // A rename cannot cross file systems, so the old file is moved aside, the new one is moved
        // in, and the old one is put back if that fails.
        strAside = strTarget;
        MakeFileNameUnique(strAside);
        if (!MovePath(strTarget, strAside, EReplace::No))
            return Fail();
    }
    if (!MovePath(strSource, strTarget, EReplace::No)) {
        if (strAside.IsNotEmpty())
            (void)MovePath(strAside, strTarget, EReplace::No);
        return Fail();
    }
    if (strAside.IsNotEmpty()) {
        const std::string strAsideUtf8 = strAside.ToUtf8();
        ::chmod(strAsideUtf8.c_str(), (stTarget.st_mode & 07777) | S_IWUSR);
        ::unlink(strAsideUtf8.c_str());
    }
    return 1;
}

void SetCopyBlockFunctionForTesting(PfnCopyBlockForTesting pfnCopyBlock)
{
    s_pfnCopyBlock.store(pfnCopyBlock);
}

void SetRenameFunctionForTesting(PfnRenameForTesting pfnRename)
{
    s_pfnRename.store(pfnRename);
}
