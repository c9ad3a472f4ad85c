// The system report: processor vendor and model tables, the memory arithmetic (1 GiB reports
// 1048 MB), a processor without identification, and the report's lines in order.

#include "dialogs/sysinfo/SystemReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// What pkg-config says of an installed library: another reading of the same version.
std::string PackageVersion(const std::string& strPackage)
{
    // Stays empty when the pipe cannot be opened or pkg-config prints no version; the caller takes
    // empty as not installed.
    std::string strVersion;
    if (FILE* pPipe = ::popen(("pkg-config --modversion " + strPackage + " 2>/dev/null").c_str(), "r")) {
        char szLine[64] = {};
        if (std::fgets(szLine, sizeof(szLine), pPipe))
            strVersion = szLine;
        ::pclose(pPipe);
    }
    // fgets keeps the line end. Left in place, it would stop the version from matching inside the
    // report's line.
    while (!strVersion.empty() && (strVersion.back() == '\n' || strVersion.back() == '\r'))
        strVersion.pop_back();
    return strVersion;
}

// Builds a processor identification with the family from bit 8 and the model from bit 4: family 6,
// model 15 gives 0x6F0. Both must stay at 15 or below, since model 16 would already spill into the
// family's bits. The vendor text needs at least 12 characters, because exactly 12 are copied,
// without a terminator.
SCpuId Cpu(const char* pszVendor, uint32_t nFamily, uint32_t nModel, uint32_t nFeatures = 0, uint32_t nExtended = 0)
{
    SCpuId cpu;
    cpu.bPresent = true;
    std::memcpy(cpu.szVendor.data(), pszVendor, 12);
    cpu.nSignature = (nFamily << 8) | (nModel << 4);
    cpu.nFeatures = nFeatures;
    cpu.nExtendedFeatures = nExtended;
    return cpu;
}

TEST(SystemReportTest, VendorAndModelTables)
{
    // Index 0 is the answer for an unknown vendor or model. The last row has the family and model
    // of the first one, 6 and 15, yet expects 0 instead of 24: models are looked up within their
    // vendor.
    const struct {
        const char* pszVendor;
        uint32_t nFamily;
        uint32_t nModel;
        uint32_t nVendorIndex;
        uint32_t nModelIndex;
    } aCases[] = {
        {"GenuineIntel", 6, 15, 2, 24}, {"GenuineIntel", 6, 14, 2, 23}, {"GenuineIntel", 15, 2, 2, 21},
        {"GenuineIntel", 6, 9, 2, 22},  {"GenuineIntel", 6, 2, 2, 0},   {"GenuineIntel", 4, 6, 2, 0},
        {"GenuineIntel", 4, 8, 2, 14},  {"GenuineIntel", 5, 4, 2, 16},  {"AuthenticAMD", 15, 1, 1, 0},
        {"AuthenticAMD", 5, 8, 1, 4},   {"AuthenticAMD", 6, 3, 1, 6},   {"AuthenticAMD", 6, 4, 1, 7},
        {"CyrixInstead", 6, 0, 3, 0},   {"GenuineTMx86", 5, 4, 5, 25},  {"SomethingNew", 6, 15, 0, 0},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(std::string(c.pszVendor) + " " + std::to_string(c.nFamily) + "/" + std::to_string(c.nModel));
        const SCpuId cpu = Cpu(c.pszVendor, c.nFamily, c.nModel);
        // The second argument selects the answer: 0 the vendor index, 1 the model index, and
        // further down 22 and 23 a feature bit.
        EXPECT_EQ(CSystemInfo::QueryCpu(cpu, 0), c.nVendorIndex);
        EXPECT_EQ(CSystemInfo::QueryCpu(cpu, 1), c.nModelIndex);
    }
    EXPECT_EQ(CSystemInfo::QueryCpu(Cpu("GenuineIntel", 6, 15, 1u << 23), 23), 1u);
    // The standard feature word is 0 here, so the 1 can only come from bit 22 of the extended
    // word.
    EXPECT_EQ(CSystemInfo::QueryCpu(Cpu("AuthenticAMD", 6, 4, 0, 1u << 22), 22), 1u);
    EXPECT_EQ(CSystemInfo::QueryCpu(SCpuId{}, 0), 0u);
}

TEST(SystemReportTest, TheReportsLinesAndMemory)
{
    SSystemFacts facts;
    facts.strProductName = u"Halvora";
    facts.strProductVersion = u"1.2.3";
    facts.strInstallFolder = u"/opt/halvora/";
    facts.strOsName = u"Debian GNU/Linux 12 (bookworm)";
    facts.strKernel = u"Linux 6.1.0 (#1 SMP)";
    facts.cpu = Cpu("GenuineIntel", 6, 15, 1u << 23);
    facts.nCpuMhz = 2400;
    // 1073741824 / 1024 is 1048576, and dividing that by 1000 gives 1048 after truncation, the
    // total expected below. With a memory load of 50, half of it is free: 524.
    facts.nTotalPhysical = 1073741824;
    facts.nMemoryLoad = 50;
    CSystemInfo info;
    EXPECT_EQ(info.FormatReport(facts).ToUtf8(),
              "Halvora 1.2.3 /opt/halvora/\r\n\r\n"
              "Debian GNU/Linux 12 (bookworm) Linux 6.1.0 (#1 SMP)\r\n"
              "Intel Core 2 2400 MHz MMX / Memory: Total - 1048 MB, Free - 524 MB\r\n"
              "\r\n"
              "WebKitGTK: N/A / GLib: N/A / GStreamer: N/A / libburn: N/A ");
    // The getters return figures that FormatReport left in the object, so they are read after it.
    EXPECT_EQ(info.GetTotalMemoryMB(), 1048);
    EXPECT_EQ(info.GetFreeMemoryMB(), 524);

    // The same facts with no version and no processor: only those parts change to "N/A" and
    // "Unknown", while the clock speed stays. The two spaces before the slash are where "MMX"
    // stood.
    facts.strProductVersion = CWString();
    facts.cpu = SCpuId{};
    const std::string strReport = info.FormatReport(facts).ToUtf8();
    EXPECT_NE(strReport.find("Halvora N/A /opt"), std::string::npos);
    EXPECT_NE(strReport.find("\r\nUnknown Unknown 2400 MHz  / Memory"), std::string::npos) << strReport;
}

// The component line names this system's libraries at the versions installed.
TEST(SystemReportTest, TheComponentsAreThisSystemsLibrariesAtTheirInstalledVersions)
{
    CSystemInfo info;
    CWString strReport;
    const std::string strText = info.BuildReport(strReport).ToUtf8();
    for (const auto& [pszName, pszPackage] :
         {std::pair{"WebKitGTK", "webkit2gtk-4.1"}, std::pair{"GLib", "glib-2.0"},
          std::pair{"GStreamer", "gstreamer-1.0"}, std::pair{"libburn", "libburn-1"}}) {
        const std::string strVersion = PackageVersion(pszPackage);
        ASSERT_FALSE(strVersion.empty()) << pszPackage << " is installed with the program's build tools";
        // The space after the version makes the match exact: without it, 2.74.1 would also be
        // found in 2.74.10.
        EXPECT_NE(strText.find(std::string(pszName) + ": " + strVersion + " "), std::string::npos) << strText;
    }
    EXPECT_EQ(strText.find(".dll"), std::string::npos) << strText;
}

} // namespace
