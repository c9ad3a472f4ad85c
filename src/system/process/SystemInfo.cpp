/*
 * Asks the kernel for memory, processor and process facts and turns them into the program's own
 * types. GetMemoryStatus hands the whole text of /proc/meminfo to ParseMemoryStatus, which picks
 * its figures out by name with ReadKilobytes. The processor count and the executable path are
 * separate queries. Nothing is kept between calls, so a result describes the moment of its call.
 */
#include "system/process/SystemInfo.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The value in bytes of a "Name:   123 kB" line; false when the line is missing or damaged.
bool ReadKilobytes(std::string_view svText, std::string_view svName, DWORD64& nBytes)
{
    size_t nPos = 0;
    while (nPos < svText.size()) {
        size_t nEnd = svText.find('\n', nPos);
        // The last line may lack a line break; it then runs to the end of the text, and nPos
        // passes the size, which ends the loop.
        if (nEnd == std::string_view::npos)
            nEnd = svText.size();
        std::string_view svLine = svText.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        // The length test comes first so that the index of the colon is valid; the colon keeps a
        // longer name with the same beginning from matching.
        if (svLine.size() <= svName.size() || svLine.substr(0, svName.size()) != svName || svLine[svName.size()] != ':')
            continue;
        svLine.remove_prefix(svName.size() + 1);
        // from_chars does not skip blanks itself; it stops at the first character that is no
        // digit, so the " kB" behind the number does no harm.
        while (!svLine.empty() && (svLine.front() == ' ' || svLine.front() == '\t'))
            svLine.remove_prefix(1);
        DWORD64 nKilobytes = 0;
        const auto result = std::from_chars(svLine.data(), svLine.data() + svLine.size(), nKilobytes);
        // The limit is 2^54 - 1 kB, the largest value whose product with 1024 still fits in 64
        // bits.
        if (result.ec != std::errc() || nKilobytes > (~DWORD64(0) >> 10))
            return false;
        nBytes = nKilobytes * 1024;
        return true;
    }
    return false;
}

} // namespace

CResult<SMemoryStatus> ParseMemoryStatus(std::string_view svMeminfo)
{
    SMemoryStatus status;
    // A total of zero is refused too, as the load below divides by it.
    if (!ReadKilobytes(svMeminfo, "MemTotal", status.m_nTotalPhys) ||
        !ReadKilobytes(svMeminfo, "MemAvailable", status.m_nAvailPhys) || status.m_nTotalPhys == 0)
        return MakeError(EINVAL, "meminfo: no MemTotal or MemAvailable");
    // Keeps the subtraction for the load from wrapping below zero and the load within 0 to 100.
    if (status.m_nAvailPhys > status.m_nTotalPhys)
        status.m_nAvailPhys = status.m_nTotalPhys;
    DWORD64 nSwapTotal = 0;
    DWORD64 nSwapFree = 0;
    // Swap is optional: if either line cannot be read, both count as 0 and the page file equals
    // physical memory.
    if (!ReadKilobytes(svMeminfo, "SwapTotal", nSwapTotal) || !ReadKilobytes(svMeminfo, "SwapFree", nSwapFree))
        nSwapTotal = nSwapFree = 0;
    status.m_nTotalPageFile = status.m_nTotalPhys + nSwapTotal;
    status.m_nAvailPageFile = status.m_nAvailPhys + std::min(nSwapFree, nSwapTotal);
    // Rounded down: with 16000 total and 4001 available, 1199900 / 16000 gives 74.
    status.m_nMemoryLoad = static_cast<DWORD>((status.m_nTotalPhys - status.m_nAvailPhys) * 100 / status.m_nTotalPhys);
    return status;
}

CResult<SMemoryStatus> GetMemoryStatus()
{
    std::ifstream file("/proc/meminfo");
    if (!file)
        return MakeError(errno, "cannot read /proc/meminfo");
    std::ostringstream text;
    text << file.rdbuf();
    return ParseMemoryStatus(text.str());
}

int GetProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts only processors this thread may use, which can be fewer than are
    // online. The call fails when the kernel's mask is larger than cpu_set_t; the online count
    // then stands in.
    if (::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const long nOnline = ::sysconf(_SC_NPROCESSORS_ONLN);
    return nOnline > 0 ? static_cast<int>(nOnline) : 1;
}

CWString GetProcessExecutablePath(DWORD nProcessId)
{
    if (nProcessId == 0)
        return CWString();
    const std::string strLink = "/proc/" + std::to_string(nProcessId) + "/exe";
    std::string strPath(4096, '\0');
    const ssize_t nLength = ::readlink(strLink.c_str(), strPath.data(), strPath.size());
    // readlink adds no terminating zero and cuts a long path without an error, so a result that
    // fills the buffer is treated as cut and dropped.
    if (nLength <= 0 || static_cast<size_t>(nLength) >= strPath.size())
        return CWString();
    strPath.resize(static_cast<size_t>(nLength));
    // A replaced program file still names the process's executable.
    const std::string_view svDeleted = " (deleted)";
    // The kernel appends this mark when the file was unlinked: "/opt/x (deleted)" becomes
    // "/opt/x".
    if (strPath.size() > svDeleted.size() && strPath.ends_with(svDeleted))
        strPath.resize(strPath.size() - svDeleted.size());
    return CWString::FromUtf8(strPath);
}
