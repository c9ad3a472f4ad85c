/*
 * Turns a call into a file path through a CRC over its address and body, then reads, writes,
 * deletes or ages out the answer kept there. Lookup, Store and Remove share GetKeyPath, so an
 * empty folder switches the cache off for all three. Lookup and PurgeSoapCache judge age through
 * IsStale by the file's modification time, so storing an answer again renews it. Storing is off
 * until SetStoreResponses turns it on; Lookup does not test that switch.
 */
#include "store/soap/SoapCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/ByteBuffer.h"
#include "core/Clock.h"
#include "core/Crc64.h"
#include "core/FileDescriptor.h"
#include "store/soap/SoapMessage.h"
#include "system/files/TextFile.h"

namespace {

static_assert(std::endian::native == std::endian::little, "the key covers UTF-16LE units as held in memory");

// The text's UTF-16LE units with the terminating zero unit, into the running CRC.
uint64_t UpdateWithUnits(uint64_t nCrc, const CWString& strText)
{
    const std::u16string_view sv = strText.View();
    const CCrc64Table& table = CCrc64Table::Shared();
    nCrc = table.Update(nCrc, sv.data(), sv.size() * sizeof(char16_t));
    // The zero unit separates the texts: without it "ab" then "c" and "a" then "bc" would feed the
    // CRC the same units and share one file.
    const char16_t cZero = 0;
    return table.Update(nCrc, &cZero, sizeof(cZero));
}

// A path that is missing or is not a regular file gives false, so a directory is neither read as
// an answer nor unlinked.
bool ModifiedSeconds(const std::string& strPath, int64_t& nSeconds)
{
    struct stat st {};
    if (::stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    nSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    return true;
}

// An empty file is a success with no bytes. After a read error the bytes read so far stay in
// strBytes, so the result must be tested first.
bool ReadWholeFile(const std::string& strPath, std::string& strBytes)
{
    strBytes.clear();
    const CFileDescriptor fd(::open(strPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t nRead = ::read(fd.Get(), buffer, sizeof(buffer));
        if (nRead < 0)
            return false;
        if (nRead == 0)
            return true;
        strBytes.append(buffer, static_cast<size_t>(nRead));
    }
}

} // namespace

uint64_t SoapCacheKey(const CWString& strUrl, const CWString& strRequestText)
{
    return UpdateWithUnits(UpdateWithUnits(0, strUrl), strRequestText);
}

CWString SoapCacheFileName(uint64_t nKey)
{
    char szName[48];
    std::snprintf(szName, sizeof(szName), "Soap Cache (0x%016llX).xml", static_cast<unsigned long long>(nKey));
    return CWString::FromUtf8(szName);
}

CSoapCache::CSoapCache(const CWString& strFolder, int nMaxAgeSeconds)
    : m_strFolder(strFolder), m_nMaxAgeSeconds(nMaxAgeSeconds)
{
    // GetKeyPath appends the bare file name, so the slash must be there. An empty folder stays
    // empty, since a lone "/" would turn "no cache" into the root folder.
    if (m_strFolder.IsNotEmpty() && !m_strFolder.View().ends_with(u'/'))
        m_strFolder += u"/";
}

CWString CSoapCache::GetKeyPath(const CSoapCall& call) const
{
    if (m_strFolder.IsEmpty())
        return CWString();
    return m_strFolder + SoapCacheFileName(SoapCacheKey(call.GetUrl(), call.GetRequestText()));
}

bool CSoapCache::IsStale(int64_t nModifiedSeconds) const
{
    // With a maximum of 3600, a file 3600 seconds old is still fresh and one of 3601 is stale. A
    // modification time in the future gives a negative age, which counts as fresh.
    return m_nMaxAgeSeconds > 0 && CClock::Get().GetUnixTimeSeconds() - nModifiedSeconds > m_nMaxAgeSeconds;
}

int CSoapCache::Lookup(const CSoapCall& call, std::string& strAnswer) const
{
    const CWString strPath = GetKeyPath(call);
    if (strPath.IsEmpty())
        return 0;
    const std::string strFile = strPath.ToUtf8();
    int64_t nModified = 0;
    if (!ModifiedSeconds(strFile, nModified))
        return 0;
    if (IsStale(nModified)) {
        ::unlink(strFile.c_str());
        return 0;
    }
    return ReadWholeFile(strFile, strAnswer) ? 1 : 0;
}

bool CSoapCache::Store(const CSoapCall& call, std::string_view svAnswer) const
{
    if (!m_bStoreResponses)
        return false;
    const CWString strPath = GetKeyPath(call);
    CByteBuffer buffer;
    if (strPath.IsEmpty() || (!svAnswer.empty() && !buffer.Append(0, svAnswer.data(), svAnswer.size())))
        return false;
    // A temporary file renamed over the old one: a reader never sees half an answer.
    return WriteBufferToFile(strPath, buffer) == 1;
}

void CSoapCache::Remove(const CSoapCall& call) const
{
    const CWString strPath = GetKeyPath(call);
    if (strPath.IsNotEmpty())
        ::unlink(strPath.ToUtf8().c_str());
}

int PurgeSoapCache(const CSoapCache& cache)
{
    if (cache.GetFolder().IsEmpty() || cache.GetMaxAgeSeconds() <= 0)
        return 0;
    int nDeleted = 0;
    std::error_code error;
    // The error code keeps a missing folder from throwing: the loop then has no entries and the
    // result is 0.
    for (const auto& entry : std::filesystem::directory_iterator(cache.GetFolder().ToUtf8(), error)) {
        const std::string strPath = entry.path().string();
        if (entry.path().extension() != ".xml")
            continue;
        int64_t nModified = 0;
        if (ModifiedSeconds(strPath, nModified) && cache.IsStale(nModified) && ::unlink(strPath.c_str()) == 0)
            ++nDeleted;
    }
    return nDeleted;
}
