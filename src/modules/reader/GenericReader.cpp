/*
 * Gives random access to the bytes of a local file or an HTTP address behind one interface;
 * CreateGenericReader picks which. A seek only computes and stores a position, through one helper
 * shared by both readers. The file reader hands that position to each pread. The URL reader
 * compares it at the next read with the place the running stream has reached, and sends a new
 * request from there when the two differ.
 */
#include "modules/reader/GenericReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "modules/reader/InternetReader.h"
#include "system/modules/ModuleLoader.h"

namespace {

// The target of a seek, or -1 when it would be before the start or needs an unknown length.
int64_t SeekTarget(int64_t nPosition, int64_t nLength, int64_t nOffset, int nOrigin)
{
    int64_t nBase = 0;
    switch (nOrigin) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        nBase = nPosition;
        break;
    case SEEK_END:
        if (nLength < 0)
            return -1;
        nBase = nLength;
        break;
    default:
        return -1;
    }
    // The first test keeps the sum from overflowing, which is undefined for signed numbers. With a
    // length of 1000, SEEK_END and -200 give 800, while -1200 would give -200 and is refused. A
    // target past the end is accepted.
    if ((nOffset > 0 && nBase > INT64_MAX - nOffset) || nBase + nOffset < 0)
        return -1;
    return nBase + nOffset;
}

} // namespace

CFileReader::CFileReader(const std::string& strPath)
{
    m_nFd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // Opening a directory read-only succeeds, so directories are turned away here.
    if (m_nFd >= 0 && (fstat(m_nFd, &info) != 0 || S_ISDIR(info.st_mode))) {
        close(m_nFd);
        m_nFd = -1;
    }
    if (m_nFd < 0)
        m_nError = eReaderNotFound;
}

CFileReader::~CFileReader()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

int64_t CFileReader::GetLength() const
{
    // Asked anew at each call, so a file that grows while open shows its new length.
    struct stat info {};
    if (m_nFd < 0 || fstat(m_nFd, &info) != 0)
        return -1;
    return info.st_size;
}

int64_t CFileReader::Seek(int64_t nOffset, int nOrigin)
{
    if (m_nFd < 0)
        return -1;
    const int64_t nTarget = SeekTarget(m_nPosition, GetLength(), nOffset, nOrigin);
    if (nTarget >= 0)
        m_nPosition = nTarget;
    return nTarget;
}

int CFileReader::Read(void* pBuffer, int nBytes)
{
    if (m_nFd < 0 || !pBuffer || nBytes <= 0)
        return 0;
    ssize_t nRead = 0;
    do {
        // The descriptor's own offset is not used: m_nPosition alone decides where to read, which
        // is why Seek needs no system call to move. A read interrupted by a signal is repeated.
        nRead = pread(m_nFd, pBuffer, static_cast<size_t>(nBytes), m_nPosition);
    } while (nRead < 0 && errno == EINTR);
    if (nRead < 0) {
        m_nError = eReaderReadError;
        return 0;
    }
    m_nPosition += nRead;
    return static_cast<int>(nRead);
}

CUrlReader::CUrlReader(std::string strUrl, int nTimeoutMs) : m_strUrl(std::move(strUrl)), m_nTimeoutMs(nTimeoutMs)
{
    if (!IsHttpAddress(m_strUrl)) {
        m_nError = eReaderBadAddress;
        return;
    }
    // This first request decides m_bOpen for good; a later restart that fails leaves the reader
    // open, and the next read tries again.
    m_bOpen = StartAt(0);
    if (m_bOpen)
        m_nLength = m_spStream->GetContentLength();
}

bool CUrlReader::StartAt(int64_t nFrom)
{
    m_spStream = std::make_unique<CHttpStream>(m_engine, m_strUrl, m_nTimeoutMs);
    if (!m_spStream->Start(nFrom)) {
        m_nError = m_spStream->GetError() != eReaderNoError ? m_spStream->GetError() : eReaderStatusError;
        m_spStream.reset();
        return false;
    }
    // Status 206 means the body begins at nFrom; otherwise it is counted from byte 0. For nFrom
    // 5000, a 200 answer makes SkipTo drop 5000 bytes and a 206 answer none.
    m_nStreamPosition = m_spStream->GetStatus() == 206 ? nFrom : 0;
    if (m_nLength < 0)
        m_nLength = m_spStream->GetRangeTotal();
    return SkipTo(nFrom);
}

// Reads and drops the bytes before nFrom (a server that sent the whole body).
bool CUrlReader::SkipTo(int64_t nFrom)
{
    char chunk[16 * 1024];
    while (m_nStreamPosition < nFrom) {
        // The last piece is cut so that byte nFrom stays in the stream: 40000 bytes go as 16384,
        // 16384 and 7232 when each read is filled.
        const int nWant = static_cast<int>(std::min<int64_t>(sizeof(chunk), nFrom - m_nStreamPosition));
        const int nRead = m_spStream->Read(chunk, nWant);
        if (nRead <= 0)
            return m_spStream->GetError() == eReaderNoError;
        m_nStreamPosition += nRead;
    }
    return true;
}

int64_t CUrlReader::Seek(int64_t nOffset, int nOrigin)
{
    if (!m_bOpen)
        return -1;
    const int64_t nTarget = SeekTarget(m_nPosition, m_nLength, nOffset, nOrigin);
    if (nTarget >= 0)
        m_nPosition = nTarget;
    return nTarget;
}

int CUrlReader::Read(void* pBuffer, int nBytes)
{
    if (!m_bOpen || !pBuffer || nBytes <= 0)
        return 0;
    // At a known end no request is sent, as after a seek to SEEK_END with offset 0.
    if (m_nLength >= 0 && m_nPosition >= m_nLength)
        return 0;
    // Sequential reads move both positions alike and stay on one stream. Seeking away and back
    // between two reads costs no request either.
    if (!m_spStream || m_nStreamPosition != m_nPosition) {
        if (!StartAt(m_nPosition))
            return 0;
    }
    const int nRead = m_spStream->Read(pBuffer, nBytes);
    if (nRead <= 0) {
        if (m_spStream->GetError() != eReaderNoError)
            m_nError = m_spStream->GetError();
        return 0;
    }
    m_nPosition += nRead;
    m_nStreamPosition += nRead;
    return nRead;
}

HALVORA_MODULE_ENTRY IGenericReader* CreateGenericReader(int nVersion, std::u16string_view svPathOrUrl, int nTimeoutMs)
{
    if (nVersion != IGenericReader::c_nInterfaceVersion)
        return nullptr;
    const std::string strPath = ToUtf8(svPathOrUrl);
    // Only the "://" is looked at here. An address that IsHttpAddress refuses still yields a
    // reader, closed and with eReaderBadAddress set, not null.
    if (strPath.find("://") != std::string::npos)
        return new CUrlReader(strPath, nTimeoutMs);
    return new CFileReader(strPath);
}
