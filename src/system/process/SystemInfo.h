#pragma once
// System information from /proc: memory status, processor count, and the executable of a
// process (to tell another instance of the program by its process).
// Thread: any.

#include <string_view>

#include "core/Result.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"

// The memory status in the Windows layout. Physical: MemTotal and MemAvailable; the page file
// is physical memory and swap together (the commit room): MemTotal + SwapTotal and
// MemAvailable + SwapFree. The load is the used share of physical memory in per cent.
struct SMemoryStatus {
    DWORD m_nMemoryLoad = 0;
    DWORD64 m_nTotalPhys = 0;
    DWORD64 m_nAvailPhys = 0;
    DWORD64 m_nTotalPageFile = 0;
    DWORD64 m_nAvailPageFile = 0;
};

CResult<SMemoryStatus> GetMemoryStatus();
// The same from the text of /proc/meminfo; an error when MemTotal or MemAvailable is missing.
CResult<SMemoryStatus> ParseMemoryStatus(std::string_view svMeminfo);

// The processors this process may run on (at least 1).
int GetProcessorCount();

// The full path of the process's executable; empty when there is no such process or it is not
// ours to read.
CWString GetProcessExecutablePath(DWORD nProcessId);
