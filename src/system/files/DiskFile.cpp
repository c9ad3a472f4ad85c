/*
 * Reads and writes one file through a Linux descriptor. Open stores the settings; OpenHandle turns
 * them into open flags and a flock mode, then opens, locks and truncates in that order. It keeps
 * the descriptor only when all of that worked, so a failed open leaves the object closed. Seek,
 * Read, Write and SetEndOfFile share the position the kernel keeps for the descriptor, and leave
 * their outcome in m_nLastError.
 */
#include "system/files/DiskFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CDiskFile::CDiskFile() = default;

CDiskFile::~CDiskFile()
{
    Close();
}

bool CDiskFile::Open(const CWString& strPath, DWORD nAccess, DWORD nShare, int nCreation, bool bRandomAccess,
                     bool bSequentialScan, bool bDeleteOnClose)
{
    // Must come before the settings change: closing uses the old path and the old delete-on-close
    // flag.
    Close();
    m_strPath = strPath;
    m_nAccess = nAccess;
    m_nShare = nShare;
    m_nCreation = nCreation >= eDiskFileCreateAlways && nCreation <= eDiskFileTruncateExisting ? nCreation
                                                                                               : eDiskFileOpenExisting;
    m_bRandomAccess = bRandomAccess;
    m_bSequentialScan = bSequentialScan;
    m_bDeleteOnClose = bDeleteOnClose;
    return OpenHandle() == 1;
}

bool CDiskFile::Fail(int nError)
{
    m_nLastError = nError;
    return false;
}

// O_TRUNC is left out because OpenHandle truncates after locking. Truncation needs a writable
// descriptor, so create-always with read access alone opens O_RDWR. Opening an existing file for
// attributes only uses O_PATH, which needs no read permission on the file.
int CDiskFile::OpenFlags() const
{
    const bool bRead = (m_nAccess & eDiskFileRead) != 0;
    const bool bWrite = (m_nAccess & eDiskFileWrite) != 0;
    const bool bTruncate = m_nCreation == eDiskFileCreateAlways || m_nCreation == eDiskFileTruncateExisting;
    int nFlags = O_CLOEXEC | O_NOCTTY;
    if (bWrite || bTruncate)
        nFlags |= bRead || !bWrite ? O_RDWR : O_WRONLY;
    else if (bRead)
        nFlags |= O_RDONLY;
    else if (m_nCreation == eDiskFileOpenExisting)
        return nFlags | O_PATH;
    switch (m_nCreation) {
    case eDiskFileCreateAlways:
    case eDiskFileOpenAlways:
        return nFlags | O_CREAT;
    case eDiskFileCreateNew:
        return nFlags | O_CREAT | O_EXCL;
    default:
        return nFlags;
    }
}

// Truncation counts as writing here, even without write access. Sharing for writing is tested
// first, so a writer that lets others write gets 0, no lock.
int CDiskFile::LockOperation() const
{
    const bool bTruncate = m_nCreation == eDiskFileCreateAlways || m_nCreation == eDiskFileTruncateExisting;
    const bool bData = (m_nAccess & (eDiskFileRead | eDiskFileWrite)) != 0 || bTruncate;
    if (!bData || (m_nShare & eDiskFileShareWrite) != 0)
        return 0;
    if ((m_nAccess & eDiskFileWrite) != 0 || bTruncate || (m_nShare & eDiskFileShareRead) == 0)
        return LOCK_EX;
    return LOCK_SH;
}

// The stored creation value applies on each call: reopening with create-always empties the file
// again, and with create-new fails while the name exists.
int CDiskFile::OpenHandle()
{
    Close();
    if (m_strPath.IsEmpty())
        return Fail(ENOENT);
    if (m_nCreation == eDiskFileTruncateExisting && (m_nAccess & eDiskFileWrite) == 0)
        return Fail(EACCES);
    const int fd = ::open(m_strPath.ToUtf8().c_str(), OpenFlags(), 0666);
    if (fd < 0)
        return Fail(errno);
    const int nLock = LockOperation();
    if (nLock != 0 && ::flock(fd, nLock | LOCK_NB) != 0) {
        const int nError = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return Fail(nError);
    }
    // Cut only once the lock is ours: a file in use is never truncated.
    if ((m_nCreation == eDiskFileCreateAlways || m_nCreation == eDiskFileTruncateExisting) && ::ftruncate(fd, 0) != 0) {
        const int nError = errno;
        ::close(fd);
        return Fail(nError);
    }
    if (m_bRandomAccess)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    else if (m_bSequentialScan)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = fd;
    m_nLastError = 0;
    return 1;
}

// The name goes while the lock is still held. A second call does nothing, so it cannot delete a
// file made later under the same path.
void CDiskFile::Close()
{
    if (m_fd < 0)
        return;
    if (m_bDeleteOnClose)
        ::unlink(m_strPath.ToUtf8().c_str());
    ::close(m_fd);
    m_fd = -1;
}

bool CDiskFile::IsOpen() const
{
    return m_fd >= 0;
}

bool CDiskFile::Seek(int64_t nPosition)
{
    if (m_fd < 0 || nPosition < 0)
        return Fail(EINVAL);
    if (::lseek(m_fd, static_cast<off_t>(nPosition), SEEK_SET) < 0)
        return Fail(errno);
    m_nLastError = 0;
    return true;
}

int64_t CDiskFile::GetPosition() const
{
    return m_fd < 0 ? -1 : static_cast<int64_t>(::lseek(m_fd, 0, SEEK_CUR));
}

int64_t CDiskFile::GetLength() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

// Loops because one read may return less than asked; 0 bytes means the end. An error after some
// data still returns the bytes already read, so GetLastError tells it from a short file.
DWORD CDiskFile::Read(void* pBuffer, DWORD nBytes)
{
    if (m_fd < 0 || (m_nAccess & eDiskFileRead) == 0)
        return Fail(EBADF), 0;
    auto* p = static_cast<char*>(pBuffer);
    DWORD nDone = 0;
    while (nDone < nBytes) {
        const ssize_t n = ::read(m_fd, p + nDone, std::min<size_t>(nBytes - nDone, SSIZE_MAX));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(errno), nDone;
        if (n == 0)
            break;
        nDone += static_cast<DWORD>(n);
    }
    m_nLastError = 0;
    return nDone;
}

DWORD CDiskFile::Write(const void* pBuffer, DWORD nBytes)
{
    if (m_fd < 0 || (m_nAccess & eDiskFileWrite) == 0)
        return Fail(EBADF), 0;
    const auto* p = static_cast<const char*>(pBuffer);
    DWORD nDone = 0;
    while (nDone < nBytes) {
        const ssize_t n = ::write(m_fd, p + nDone, std::min<size_t>(nBytes - nDone, SSIZE_MAX));
        if (n < 0 && errno == EINTR)
            continue;
        // Writing 0 bytes counts as EIO, or the loop might never end.
        if (n <= 0)
            return Fail(n < 0 ? errno : EIO), nDone;
        nDone += static_cast<DWORD>(n);
    }
    m_nLastError = 0;
    return nDone;
}

// With the position at 100 in a 40-byte file, 60 zero bytes are added and the position stays at
// 100.
bool CDiskFile::SetEndOfFile()
{
    if (m_fd < 0 || (m_nAccess & eDiskFileWrite) == 0)
        return Fail(EBADF);
    const off_t nPosition = ::lseek(m_fd, 0, SEEK_CUR);
    if (nPosition < 0 || ::ftruncate(m_fd, nPosition) != 0)
        return Fail(errno);
    m_nLastError = 0;
    return true;
}
