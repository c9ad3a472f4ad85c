/*
 * Keeps a growable run of bytes on the C heap and moves it to and from files, URLs and base64
 * text. Pointer, length and capacity change together, the length never passes the capacity, and
 * new memory comes from Grow alone. Decoding and loading fill a separate buffer and swap it in
 * once it is complete, so a half-done result is never seen. Saving does the same on disk, with a
 * temporary file and a rename.
 */
#include "core/ByteBuffer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "core/CoreHooks.h"
#include "core/Encoding.h"
#include "core/FileDescriptor.h"
#include "core/WString.h"

namespace {

CError ErrnoError(const char* szWhat, const std::string& strPath)
{
    // Saved first, because building the strings may change errno.
    const int nError = errno;
    return MakeError(nError, std::string(szWhat) + " " + strPath + ": " + std::strerror(nError));
}

} // namespace

CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept
{
    Swap(other);
}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept
{
    if (this != &other) {
        // Clearing before the swap leaves the source empty rather than holding this buffer's old
        // bytes.
        Clear();
        Swap(other);
    }
    return *this;
}

CByteBuffer::~CByteBuffer()
{
    Clear();
}

void CByteBuffer::Swap(CByteBuffer& other) noexcept
{
    std::swap(m_pData, other.m_pData);
    std::swap(m_nLength, other.m_nLength);
    std::swap(m_nCapacity, other.m_nCapacity);
}

void CByteBuffer::Clear()
{
    std::free(std::exchange(m_pData, nullptr));
    m_nLength = 0;
    m_nCapacity = 0;
}

bool CByteBuffer::Grow(size_t nCapacity)
{
    // Capacity never shrinks here. When realloc fails the old block stays valid, so false means
    // that the buffer is unchanged.
    if (nCapacity <= m_nCapacity)
        return true;
    void* pNew = std::realloc(m_pData, nCapacity);
    if (!pNew)
        return false;
    m_pData = static_cast<uint8_t*>(pNew);
    m_nCapacity = nCapacity;
    return true;
}

bool CByteBuffer::SetLength(size_t n)
{
    if (n <= m_nLength) {
        m_nLength = n;
        return true;
    }
    if (!Grow(n))
        return false;
    // Shrinking keeps the memory, so old bytes may lie past the length: going from 10 to 4 and
    // back to 10 must show zeros in the last six.
    std::memset(m_pData + m_nLength, 0, n - m_nLength);
    m_nLength = n;
    return true;
}

uint8_t* CByteBuffer::Append(size_t nStep, const void* pBytes, size_t nCount, bool bZero)
{
    if (nCount > SIZE_MAX - m_nLength)
        return nullptr;
    const size_t nNeeded = m_nLength + nCount;
    if (nNeeded > m_nCapacity) {
        // Growing by at least nStep saves reallocations: with capacity 100, length 90 and step 50,
        // adding 20 bytes gives capacity 150. If that much cannot be had, the exact 110 is tried.
        const size_t nStepped = nStep > SIZE_MAX - m_nCapacity ? SIZE_MAX : m_nCapacity + nStep;
        if (!Grow(std::max(nNeeded, nStepped)) && !Grow(nNeeded))
            return nullptr;
    }
    if (!m_pData)
        Grow(1); // an empty append still returns a real pointer
    uint8_t* p = m_pData + m_nLength;
    // With neither a source nor bZero the new bytes stay unset for the caller to fill in through
    // the returned pointer, which holds only until the buffer next grows.
    if (pBytes && nCount)
        std::memcpy(p, pBytes, nCount);
    else if (bZero && nCount)
        std::memset(p, 0, nCount);
    m_nLength = nNeeded;
    return p;
}

int64_t CByteBuffer::Find(const void* pPattern, size_t nPatternLength, size_t nStart) const
{
    // Comparing against the rest, not adding to nStart, avoids overflow.
    if (nStart > m_nLength || nPatternLength > m_nLength - nStart)
        return -1;
    if (nPatternLength == 0)
        return int64_t(nStart);
    const auto* pBegin = m_pData + nStart;
    const auto* pEnd = m_pData + m_nLength;
    const auto* pPat = static_cast<const uint8_t*>(pPattern);
    const auto* pFound = std::search(pBegin, pEnd, pPat, pPat + nPatternLength);
    // The index counts from the start of the buffer, not from nStart: "bc" in "abcabc" from 2 is
    // found at 4.
    return pFound == pEnd ? -1 : int64_t(pFound - m_pData);
}

CResult<void> CByteBuffer::DecodeBase64(const CWString& strText)
{
    auto bytes = ::DecodeBase64(strText);
    if (!bytes)
        return bytes.Error();
    CByteBuffer decoded;
    if (!decoded.SetLength(bytes.Value().size()))
        return MakeError(ENOMEM, "DecodeBase64: out of memory");
    if (!bytes.Value().empty())
        std::memcpy(decoded.m_pData, bytes.Value().data(), bytes.Value().size());
    Swap(decoded);
    return {};
}

bool CByteBuffer::LoadFromFileOrUrl(const CWString& strPathOrUrl)
{
    // Unlike DecodeBase64, a failed load leaves the buffer empty, not with its former bytes.
    Clear();
    if (strPathOrUrl.IsEmpty())
        return false;
    if (strPathOrUrl.View().find(u"://") != std::u16string_view::npos) {
        const auto pfnLoadUrl = GetCoreHooks().pfnLoadUrl;
        CByteBuffer loaded;
        if (!pfnLoadUrl || !pfnLoadUrl(strPathOrUrl, loaded))
            return false;
        Swap(loaded);
        return true;
    }

    const std::string strPath = strPathOrUrl.ToUtf8();
    CFileDescriptor fd(::open(strPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // The size is a hint: read until the end, so a file that grows or a pipe still loads whole.
    CByteBuffer loaded;
    // The extra byte leaves room for the read that reports the end: a 1000-byte file gets 1001 and
    // needs no second growth.
    if (st.st_size > 0 && !loaded.Grow(size_t(st.st_size) + 1))
        return false;
    for (;;) {
        // A full buffer must grow before reading, since a read of zero bytes returns 0 and would
        // look like the end. From empty the capacity goes 65536, 131072, 262144.
        if (loaded.m_nLength == loaded.m_nCapacity) {
            const size_t nMore = std::max<size_t>(loaded.m_nCapacity, 65536);
            if (!loaded.Grow(loaded.m_nCapacity + nMore))
                return false;
        }
        const ssize_t nRead = ::read(fd.Get(), loaded.m_pData + loaded.m_nLength,
                                     loaded.m_nCapacity - loaded.m_nLength);
        if (nRead < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (nRead == 0)
            break;
        loaded.m_nLength += size_t(nRead);
    }
    Swap(loaded);
    return true;
}

CResult<void> CByteBuffer::SaveToFile(const CWString& strPath) const
{
    std::string strTarget = strPath.ToUtf8();
    if (strTarget.empty())
        return MakeError(EINVAL, "SaveToFile: no file name");

    // Replace the file a symbolic link points to, not the link.
    struct stat stTarget {};
    const bool bExists = ::stat(strTarget.c_str(), &stTarget) == 0;
    if (bExists) {
        if (char* szReal = ::realpath(strTarget.c_str(), nullptr)) {
            strTarget = szReal;
            std::free(szReal);
        }
        // The rename would put a plain file in the place of a device or pipe.
        if (!S_ISREG(stTarget.st_mode))
            return MakeError(EISDIR, "SaveToFile: not a regular file: " + strTarget);
    }

    // A name of our own next to the target, so rename stays within one file system.
    std::string strTemp;
    int fdTemp = -1;
    for (int nTry = 0; nTry < 100 && fdTemp < 0; ++nTry) {
        strTemp = strTarget + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(nTry);
        // O_EXCL refuses a name already taken, and the loop then tries the next number.
        fdTemp = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fdTemp < 0 && errno != EEXIST)
            return ErrnoError("cannot create", strTemp);
    }
    if (fdTemp < 0)
        return ErrnoError("cannot create", strTemp);

    CFileDescriptor fd(fdTemp);
    bool bOk = WriteAllToFd(fd.Get(), m_pData, m_nLength);
    // The temporary file got default permissions, so it takes over those of the file it replaces.
    if (bOk && bExists)
        bOk = ::fchmod(fd.Get(), stTarget.st_mode & 07777) == 0;
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    if (bOk)
        bOk = ::fsync(fd.Get()) == 0;
    // Close runs even after a failure, and its own error counts because some file systems report a
    // failed write only here.
    if (fd.Close() != 0)
        bOk = false;
    // The rename swaps the file in one step; until it succeeds the old target is untouched.
    if (!bOk || ::rename(strTemp.c_str(), strTarget.c_str()) != 0) {
        CError error = ErrnoError("cannot write", strTarget);
        ::unlink(strTemp.c_str());
        return error;
    }
    return {};
}
