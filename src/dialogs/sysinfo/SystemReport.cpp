/*
 * Gathers facts about the machine and writes them as a short text report. BuildReport fills an
 * SSystemFacts from product data, os-release, uname, the libraries' own version symbols, cpuid and
 * the memory status. FormatReport turns such facts into text and reads nothing from the machine
 * itself, so it works on facts from elsewhere too. QueryCpu decodes the raw cpuid registers into
 * indices of the text tables at the top. A fact that cannot be read stays empty or 0 and does not
 * stop the report.
 */
#include "dialogs/sysinfo/SystemReport.h"

#include <dlfcn.h>
#include <sys/utsname.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define HV_HAS_CPUID 1
#endif

#include "system/folders/Folders.h"
#include "system/modules/IToolsProduct.h"
#include "system/process/SystemInfo.h"
#include "system/tools/ProductInfo.h"

namespace {

// kVendors and kVendorTexts share their indices, and QueryCpu's vendor answer is such an index;
// index 0 stands for no match. The vendor constants below are positions in the same tables.
const char* const kVendors[] = {"", "AuthenticAMD", "GenuineIntel", "CyrixInstead", "CentaurHauls", "GenuineTMx86"};
const char16_t* const kVendorTexts[] = {u"Unknown", u"AMD", u"Intel", u"Cyrix", u"Centaur", u"Transmeta"};
// IntelModel, AmdModel and QueryCpu return bare positions in this table, so a text may be added at
// the end but not in between.
const char16_t* const kModelTexts[] = {
    u"Unknown",   u"486",       u"K5",          u"K6",          u"K6 2",       u"K6 3",    u"Duron",
    u"Athlon",    u"486DX",     u"486SX",       u"486DX2",      u"486SL",      u"486SX2",  u"486DX2E",
    u"486DX4",    u"Pentium",   u"Pentium MMX", u"Pentium Pro", u"Pentium II", u"Celeron", u"Pentium III",
    u"Pentium 4", u"Pentium M", u"Core",        u"Core 2",      u"Crusoe"};
constexpr uint32_t kVendorAmd = 1;
constexpr uint32_t kVendorIntel = 2;
constexpr uint32_t kVendorTransmeta = 5;
// This is 1000 * 1024 bytes, neither 10^6 nor 2^20: 8192000000 bytes are reported as 8000 MB.
constexpr uint64_t kReportMegabyte = 1024000;
constexpr auto kClockMeasure = std::chrono::milliseconds(100);

uint32_t AmdModel(uint32_t nFamily, uint32_t nModel)
{
    if (nFamily == 4)
        return 1;
    if (nFamily == 5)
        return nModel <= 3 ? 2 : nModel <= 7 ? 3 : nModel == 8 ? 4 : 5;
    if (nFamily == 6)
        return nModel == 3 ? 6 : 7;
    return 0;
}

uint32_t IntelModel(uint32_t nFamily, uint32_t nModel)
{
    if (nFamily == 4) {
        // Indexed by the model number: model 3 gives 10, the 486DX2, and the 0 at model 6 gives
        // Unknown.
        static constexpr uint32_t kFamily4[] = {8, 8, 9, 10, 11, 12, 0, 13, 14};
        return nModel < std::size(kFamily4) ? kFamily4[nModel] : 0;
    }
    if (nFamily == 5)
        return nModel <= 3 ? 15 : nModel <= 8 ? 16 : 0;
    if (nFamily == 6) {
        // Model 6 gives 19, Celeron, and model 15 gives 24, Core 2. The 16 entries cover the whole
        // four-bit model field, with 0 in the gaps.
        static constexpr uint32_t kFamily6[] = {17, 17, 0, 18, 0, 18, 19, 20, 20, 22, 20, 20, 20, 22, 23, 24};
        return nModel < std::size(kFamily6) ? kFamily6[nModel] : 0;
    }
    return nFamily == 15 ? 21 : 0;
}

CWString ReadOsName()
{
    std::ifstream file("/etc/os-release");
    std::string strLine;
    while (std::getline(file, strLine)) {
        if (strLine.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        // 12 is the length of PRETTY_NAME=. A leading quote takes the last character away with it,
        // so a quoted "Linux" becomes Linux; escapes inside the value are left as they are.
        std::string strValue = strLine.substr(12);
        if (strValue.size() >= 2 && (strValue.front() == '"' || strValue.front() == '\''))
            strValue = strValue.substr(1, strValue.size() - 2);
        return CWString::FromUtf8(strValue);
    }
    return CWString();
}

CWString ReadKernel()
{
    utsname names{};
    if (uname(&names) != 0)
        return CWString();
    return CWString::FromUtf8(std::string(names.sysname) + ' ' + names.release + " (" + names.version + ')');
}

// The version a library of the process answers, "N/A" when it is not on this machine. The
// three numbers come from its own version call, so they are the library in use, not the one
// built against.
template <typename FRead>
CWString LibraryVersion(const char* pszSoname, FRead fnRead)
{
    // RTLD_NOLOAD only gives a handle to a library the process already has, so a copy in use is
    // asked first; the second dlopen loads the library only when there is none.
    void* pLibrary = ::dlopen(pszSoname, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    // A library loaded here stays: unloading a toolkit's libraries is not safe.
    if (!pLibrary)
        pLibrary = ::dlopen(pszSoname, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!pLibrary)
        return CWString(u"N/A");
    // The reader runs while the handle is open and returns its own string, so nothing refers to
    // the library after dlclose.
    const std::string strVersion = fnRead(pLibrary);
    ::dlclose(pLibrary);
    return strVersion.empty() ? CWString(u"N/A") : CWString::FromUtf8(strVersion);
}

std::string ThreeNumbers(unsigned nMajor, unsigned nMinor, unsigned nMicro)
{
    return std::to_string(nMajor) + '.' + std::to_string(nMinor) + '.' + std::to_string(nMicro);
}

CWString ReadWebEngineVersion()
{
    return LibraryVersion("libwebkit2gtk-4.1.so.0", [](void* pLibrary) {
        using FPart = unsigned (*)();
        auto fnMajor = reinterpret_cast<FPart>(::dlsym(pLibrary, "webkit_get_major_version"));
        auto fnMinor = reinterpret_cast<FPart>(::dlsym(pLibrary, "webkit_get_minor_version"));
        auto fnMicro = reinterpret_cast<FPart>(::dlsym(pLibrary, "webkit_get_micro_version"));
        return fnMajor && fnMinor && fnMicro ? ThreeNumbers(fnMajor(), fnMinor(), fnMicro()) : std::string();
    });
}

CWString ReadGLibVersion()
{
    return LibraryVersion("libglib-2.0.so.0", [](void* pLibrary) {
        // GLib exports its version as variables, so dlsym gives addresses to read from, not
        // functions to call.
        auto* pMajor = static_cast<const unsigned*>(::dlsym(pLibrary, "glib_major_version"));
        auto* pMinor = static_cast<const unsigned*>(::dlsym(pLibrary, "glib_minor_version"));
        auto* pMicro = static_cast<const unsigned*>(::dlsym(pLibrary, "glib_micro_version"));
        return pMajor && pMinor && pMicro ? ThreeNumbers(*pMajor, *pMinor, *pMicro) : std::string();
    });
}

CWString ReadGStreamerVersion()
{
    return LibraryVersion("libgstreamer-1.0.so.0", [](void* pLibrary) {
        auto fnVersion = reinterpret_cast<void (*)(unsigned*, unsigned*, unsigned*, unsigned*)>(
            ::dlsym(pLibrary, "gst_version"));
        unsigned nMajor = 0, nMinor = 0, nMicro = 0, nNano = 0;
        if (!fnVersion)
            return std::string();
        fnVersion(&nMajor, &nMinor, &nMicro, &nNano);
        return ThreeNumbers(nMajor, nMinor, nMicro);
    });
}

CWString ReadDiscLibraryVersion()
{
    return LibraryVersion("libburn.so.4", [](void* pLibrary) {
        auto fnVersion = reinterpret_cast<void (*)(int*, int*, int*)>(::dlsym(pLibrary, "burn_version"));
        int nMajor = 0, nMinor = 0, nMicro = 0;
        if (!fnVersion)
            return std::string();
        fnVersion(&nMajor, &nMinor, &nMicro);
        return ThreeNumbers(static_cast<unsigned>(nMajor), static_cast<unsigned>(nMinor),
                            static_cast<unsigned>(nMicro));
    });
}

} // namespace

const SCpuId& ReadCpuId()
{
    static SCpuId s_cpu;
    static std::once_flag s_once;
    // The first caller fills s_cpu while others wait, and from then on it is only read. The early
    // return leaves bPresent false.
    std::call_once(s_once, [] {
#ifdef HV_HAS_CPUID
        unsigned int a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid(0, &a, &b, &c, &d) == 0)
            return;
        s_cpu.bPresent = true;
        // The vendor text comes in the order EBX, EDX, ECX, four bytes each: Genu, ineI, ntel. The
        // 13th byte stays 0 and ends the string.
        std::memcpy(s_cpu.szVendor.data(), &b, 4);
        std::memcpy(s_cpu.szVendor.data() + 4, &d, 4);
        std::memcpy(s_cpu.szVendor.data() + 8, &c, 4);
        if (a >= 1 && __get_cpuid(1, &a, &b, &c, &d) != 0) {
            s_cpu.nSignature = a;
            s_cpu.nFeatures = d;
        }
        // __get_cpuid checks the highest supported extended leaf itself, so a processor without
        // this one keeps 0 here.
        if (__get_cpuid(0x80000001, &a, &b, &c, &d) != 0)
            s_cpu.nExtendedFeatures = d;
#endif
    });
    return s_cpu;
}

int MeasureCpuMhz()
{
#ifdef HV_HAS_CPUID
    const auto start = std::chrono::steady_clock::now();
    const uint64_t nStartTicks = __rdtsc();
    std::this_thread::sleep_for(kClockMeasure);
    const uint64_t nTicks = __rdtsc() - nStartTicks;
    // The time really slept is measured, because sleep_for may take longer than asked. Ticks per
    // microsecond are MHz: 300000000 ticks in 100000 microseconds give 3000.
    const auto nMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    return nMicroseconds > 0 ? static_cast<int>(nTicks / static_cast<uint64_t>(nMicroseconds)) : 0;
#else
    return 0;
#endif
}

uint32_t CSystemInfo::QueryCpu(const SCpuId& cpu, int nQuery)
{
    if (!cpu.bPresent)
        return 0;
    uint32_t nVendor = 0;
    // Starts at 1, as 0 is the answer for a vendor that is not in the table.
    for (uint32_t i = 1; i < std::size(kVendors); ++i) {
        if (std::memcmp(cpu.szVendor.data(), kVendors[i], 12) == 0)
            nVendor = i;
    }
    // Only the base family and model fields are used, four bits each: signature 0x6F6 gives family
    // 6 and model 15.
    const uint32_t nFamily = (cpu.nSignature >> 8) & 0xF;
    const uint32_t nModel = (cpu.nSignature >> 4) & 0xF;
    switch (nQuery) {
    case 0:
        return nVendor;
    case 1:
        if (nVendor == kVendorAmd)
            return AmdModel(nFamily, nModel);
        if (nVendor == kVendorIntel)
            return IntelModel(nFamily, nModel);
        return nVendor == kVendorTransmeta ? 25 : 0;
    case 22:
        // Bit 25 of the standard features is SSE, and bit 22 of the extended ones is AMD's MMX
        // extensions; query 23 reads the MMX bit itself.
        return ((cpu.nFeatures >> 25) & 1) | ((cpu.nExtendedFeatures >> 22) & 1);
    case 23:
        return (cpu.nFeatures >> 23) & 1;
    case 27:
        return (cpu.nExtendedFeatures >> 22) & 1;
    default:
        return 0;
    }
}

uint32_t CSystemInfo::QueryCpu(int nQuery)
{
    return QueryCpu(ReadCpuId(), nQuery);
}

CWString CSystemInfo::FormatReport(const SSystemFacts& facts)
{
    CWString strReport;
    strReport += facts.strProductName + u" " +
                 (facts.strProductVersion.IsEmpty() ? CWString(u"N/A") : facts.strProductVersion) + u" " +
                 facts.strInstallFolder + u"\r\n\r\n";
    strReport += facts.strOsName + u" " + facts.strKernel + u"\r\n";

    const SCpuId& cpu = facts.cpu;
    const bool bMmx = QueryCpu(cpu, 22) != 0 || QueryCpu(cpu, 23) != 0 || QueryCpu(cpu, 27) != 0;
    strReport += CWString(kVendorTexts[QueryCpu(cpu, 0)]) + u" " + kModelTexts[QueryCpu(cpu, 1)] + u" ";
    strReport += CWString::FormatNew(u"%d MHz %s / ", facts.nCpuMhz, CWString(bMmx ? u"MMX" : u""));

    m_nTotalMB = static_cast<int64_t>(facts.nTotalPhysical / kReportMegabyte);
    // Multiplying before dividing keeps the precision: 8192000000 bytes at 25 per cent load leave
    // 75 * 8192000000 / 100 / 1024000 = 6000 MB. The load must lie within 0 to 100, as a negative
    // remainder would turn into a huge unsigned number.
    m_nFreeMB = static_cast<int64_t>(static_cast<uint64_t>(100 - facts.nMemoryLoad) * facts.nTotalPhysical / 100 /
                                     kReportMegabyte);
    strReport += CWString::FormatNew(u"Memory: Total - %lld MB, Free - %lld MB\r\n", static_cast<long long>(m_nTotalMB),
                                     static_cast<long long>(m_nFreeMB));
    strReport += u"\r\n";
    // The web engine, the desktop libraries and the disc layer, as this system has them.
    const auto version = [](const CWString& str) { return str.IsEmpty() ? CWString(u"N/A") : str; };
    strReport += u"WebKitGTK: " + version(facts.strWebEngine) + u" / GLib: " + version(facts.strGLib) +
                 u" / GStreamer: " + version(facts.strGStreamer) + u" / libburn: " + version(facts.strDiscLibrary) +
                 u" ";
    return strReport;
}

CWString CSystemInfo::BuildReport(CWString& strReport)
{
    SSystemFacts facts;
    if (CProductInfo* pInfo = GetProductInfo()) {
        facts.strProductName = CWString(pInfo->GetProductName().c_str());
        facts.strProductVersion = CWString(pInfo->GetVersionText().c_str());
    }
    facts.strInstallFolder = GetInstallFolder();
    facts.strOsName = ReadOsName();
    facts.strKernel = ReadKernel();
    facts.strWebEngine = ReadWebEngineVersion();
    facts.strGLib = ReadGLibVersion();
    facts.strGStreamer = ReadGStreamerVersion();
    facts.strDiscLibrary = ReadDiscLibraryVersion();
    facts.cpu = ReadCpuId();
    // On x86 this holds the calling thread for about 100 ms, also when that is the UI thread.
    facts.nCpuMhz = MeasureCpuMhz();
    if (const auto status = GetMemoryStatus()) {
        facts.nTotalPhysical = status.Value().m_nTotalPhys;
        facts.nMemoryLoad = static_cast<int>(status.Value().m_nMemoryLoad);
    }
    // Appended, so text already in strReport stays in front; the return value is the whole string.
    strReport += FormatReport(facts);
    return strReport;
}
