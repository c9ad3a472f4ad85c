// A device's readable name from udev, on devices that umockdev makes up: the drive's vendor
// and model (blanks folded, the product alone when it names the vendor, the vendor kept when
// the device has one), the USB device's own texts by its ids, and the refresh that takes the
// first name it finds. umockdev's library must be preloaded: outside it the suite runs itself
// again under umockdev-wrapper.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHManager.h"
#include "devices/engine/PDTTable.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <umockdev.h>

extern char** environ;

namespace {

// The suite again, in a child under umockdev-wrapper; its exit status.
int RunSuiteUnderUmockdev()
{
    char szExe[4096] = {};
    const ssize_t nLength = readlink("/proc/self/exe", szExe, sizeof szExe - 1);
    if (nLength <= 0)
        return -1;
    std::string strFilter = "--gtest_filter=HHUdevNameTest.*";
    std::vector<char*> argv{const_cast<char*>("umockdev-wrapper"), szExe, strFilter.data(), nullptr};
    // The preloaded library comes before a sanitizer's runtime.
    std::vector<std::string> aEnvironment{"ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    for (char** p = environ; *p; ++p)
        if (std::string(*p).rfind("ASAN_OPTIONS=", 0) != 0)
            aEnvironment.emplace_back(*p);
    std::vector<char*> envp;
    for (std::string& strEntry : aEnvironment)
        envp.push_back(strEntry.data());
    envp.push_back(nullptr);
    pid_t nPid = 0;
    if (posix_spawnp(&nPid, "umockdev-wrapper", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int nStatus = 0;
    if (waitpid(nPid, &nStatus, 0) != nPid)
        return -1;
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

class HHUdevNameTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The preloaded library answers only once a test bed is there.
        m_pBed = umockdev_testbed_new();
        m_bMocked = umockdev_in_mock_environment() != 0;
        if (!m_bMocked)
            return;
        ASSERT_TRUE(OpenPreferencesKey());
        m_spMap = std::make_unique<CHHDeviceMap>();
        m_spMap->Init();
    }
    void TearDown() override
    {
        if (m_bMocked) {
            m_spMap.reset();
            ClosePreferencesKey();
        }
        g_object_unref(m_pBed);
        CHalvoraTest::TearDown();
    }
    // A block device whose number is that of the file system under the folder.
    void AddDriveOf(const std::filesystem::path& folder, const char* pszVendor, const char* pszModelEncoded)
    {
        struct stat info {};
        ASSERT_EQ(0, stat(folder.c_str(), &info));
        const std::string strDevice =
            "P: /devices/usb1/1-1/host6/block/sdz\nN: sdz\nE: DEVNAME=/dev/sdz\nE: SUBSYSTEM=block\n"
            "E: DEVTYPE=disk\nE: ID_BUS=usb\nE: ID_VENDOR=" +
            std::string(pszVendor) + "\nE: ID_MODEL_ENC=" + pszModelEncoded +
            "\nA: dev=" + std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)) + "\n";
        GError* pError = nullptr;
        EXPECT_TRUE(umockdev_testbed_add_from_string(m_pBed, strDevice.c_str(), &pError))
            << (pError ? pError->message : "");
        g_clear_error(&pError);
    }

    bool m_bMocked = false;
    UMockdevTestbed* m_pBed = nullptr;
    std::unique_ptr<CHHDeviceMap> m_spMap;
};

TEST_F(HHUdevNameTest, NamesComeFromTheDrivesVendorAndModelTheUsbDeviceAndARefresh)
{
    if (!m_bMocked) {
        EXPECT_EQ(0, RunSuiteUnderUmockdev()) << "the suite under umockdev-wrapper";
        return;
    }
    const std::filesystem::path drive = HomePath();
    AddDriveOf(drive, "Acme", "Player\\x20\\x202");
    const CWString strDrive = CWString::FromUtf8(drive.string());

    CHHManager* pDevice = m_spMap->CreateManager();
    EXPECT_EQ(CWString(u"Acme Player 2"), pDevice->GetDisplayNameFromDevice(strDrive)) << "blanks folded";
    EXPECT_EQ(CWString(u"Acme"), pDevice->GetDescription().GetVendorName()) << "the vendor is taken";
    CHHManager* pKeeps = m_spMap->CreateManager();
    pKeeps->GetDescription().SetString(u"VendorName", u"Own Vendor");
    EXPECT_EQ(CWString(u"Acme Player 2"), pKeeps->GetDisplayNameFromDevice(strDrive));
    EXPECT_EQ(CWString(u"Own Vendor"), pKeeps->GetDescription().GetVendorName()) << "a vendor it has stays";
    EXPECT_TRUE(pDevice->GetDisplayNameFromDevice(CWString()).IsEmpty());
    EXPECT_TRUE(pDevice->GetDisplayNameFromDevice(u"/nowhere/at/all").IsEmpty());

    char* pszUsb = umockdev_testbed_add_device(m_pBed, "usb", "1-4", nullptr, "idVendor", "0781", "idProduct", "7400",
                                               "manufacturer", "SanDisk", "product", "SanDisk  Clip  Zip", nullptr,
                                               "DEVTYPE", "usb_device", nullptr);
    ASSERT_NE(nullptr, pszUsb);
    g_free(pszUsb);
    pDevice->GetDescription().SetInt(u"VendorID", 0x0781);
    pDevice->GetDescription().SetInt(u"ProductID", 0x7400);
    EXPECT_EQ(CWString(u"SanDisk Clip Zip"), pDevice->GetDisplayNameFromUSB()) << "the product names the maker";
    pDevice->GetDescription().SetInt(u"ProductID", 0x7401);
    EXPECT_TRUE(pDevice->GetDisplayNameFromUSB().IsEmpty()) << "no device of those ids";

    // A refresh names an unnamed drive from udev before the device-manager name.
    CHHManager* pUnnamed = m_spMap->CreateManager();
    pUnnamed->GetDescription().SetDrivePath(strDrive);
    pUnnamed->GetDescription().SetString(u"WMDMName", u"Mass Storage");
    const CPDTTable table(CWString::FromUtf8((HomePath() / "PDT.xml").string()));
    pUnnamed->UpdateWMDMDevice(table);
    EXPECT_EQ(CWString(u"Acme Player 2"), pUnnamed->GetDisplayableName(false));
}

} // namespace
