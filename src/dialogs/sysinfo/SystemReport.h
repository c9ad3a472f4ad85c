#pragma once
// CSystemInfo: the plain-text system report of Help > "System Information...": the program's
// name, version and folder, the operating system (os-release and uname), the processor (cpuid)
// and memory, then the lines of components that exist only on Windows, given as "N/A".
// The processor's identification is read once per process; a processor without it (or one
// that is not x86) reports "Unknown" and no "MMX". Its clock is measured over 100 ms of the
// time-stamp counter rather than a second, so the report does not hold up the window long.
// Thread: any; ReadCpuId is safe to race.

#include <array>
#include <cstdint>

#include "core/WString.h"

// What the processor's identification instruction told.
struct SCpuId {
    bool bPresent = false;
    std::array<char, 13> szVendor{};
    uint32_t nSignature = 0;
    uint32_t nFeatures = 0;
    uint32_t nExtendedFeatures = 0;
};

// The facts a report is written from.
struct SSystemFacts {
    CWString strProductName;
    CWString strProductVersion; // empty: "N/A"
    CWString strInstallFolder;
    CWString strOsName; // os-release's PRETTY_NAME
    CWString strKernel; // uname: system, release and version
    SCpuId cpu;
    int nCpuMhz = 0;
    uint64_t nTotalPhysical = 0;
    int nMemoryLoad = 0; // per cent in use
    // The libraries' versions; empty: "N/A".
    CWString strWebEngine;
    CWString strGLib;
    CWString strGStreamer;
    CWString strDiscLibrary;
};

class CSystemInfo {
public:
    // Reads the facts of this machine and writes the report; strReport gets it too.
    CWString BuildReport(CWString& strReport);
    // The report of these facts.
    CWString FormatReport(const SSystemFacts& facts);

    // 0 vendor index, 1 model index, 22/23/27 feature checks (see the tables in the .cpp).
    static uint32_t QueryCpu(const SCpuId& cpu, int nQuery);
    static uint32_t QueryCpu(int nQuery);

    int64_t GetTotalMemoryMB() const { return m_nTotalMB; }
    int64_t GetFreeMemoryMB() const { return m_nFreeMB; }

private:
    int64_t m_nTotalMB = 0;
    int64_t m_nFreeMB = 0;
};

// This processor's identification, read once.
const SCpuId& ReadCpuId();
// The time-stamp counter's advance over 100 ms, in MHz; 0 where there is none.
int MeasureCpuMhz();
