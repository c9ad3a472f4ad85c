// A manager's connection to its plug-in (the test plug-in): the registration's defaults, the
// memory report, eject only where the device says it can, and a failed start that leaves
// nothing running and the device unusable.

#include "devices/engine/HHDeviceMap.h"
#include "support/HalvoraTest.h"
#include "support/TestPortableDrive.h"
#include "system/modules/LibraryHandle.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/SettingsKey.h"

namespace {

// The name is both the last part of the settings key that registers the plug-in and the name given
// to SetDeviceType, so the two uses must stay equal or the device finds no registration.
constexpr char16_t kPluginName[] = u"Test Plugin";

class HHPluginConnectionTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        const CWString strFolder = CWString::FromUtf8(HALVORA_TEST_PLUGIN_FOLDER);
        CModuleLoader::SetModuleFolderForTests(strFolder);
        // The fixture holds its own handle on the library, so m_pControl, which points into it,
        // stays valid when a device drops its plug-in.
        ASSERT_TRUE(m_library.Load(strFolder + u"/HHTestPlugin.so"));
        m_pControl = reinterpret_cast<TestPortableDriveControlEntry>(m_library.GetProc(u"TestPortableDriveControl"))();
        m_pControl->Reset();
        CSettingsKey key;
        ASSERT_TRUE(key.Open(CWString(u"Plugins\\Handheld\\") + kPluginName, kSettingsCreate));
        // Path is the one value registered. The delimiter is left out on purpose: the first test
        // expects the default ";".
        ASSERT_TRUE(key.WriteString(u"Path", strFolder + u"/HHTestPlugin.so"));
        m_spMap = std::make_unique<CHHDeviceMap>();
        m_spMap->Init();
        m_pDevice = m_spMap->CreateManager();
        ASSERT_EQ(1, m_pDevice->SetDeviceType(kHHDevicePlugin, kPluginName));
        // This marks the device as present but starts nothing; each test makes the start itself,
        // so that it can set up a failure first.
        m_pDevice->SetConnected(true);
    }
    void TearDown() override
    {
        m_spMap.reset();
        CModuleLoader::SetModuleFolderForTests(CWString());
        CHalvoraTest::TearDown();
    }

    // Members are destroyed in reverse order, so the library declared first outlives the map even
    // if TearDown did not run to its end.
    CLibraryHandle m_library;
    STestPortableDriveControl* m_pControl = nullptr;
    std::unique_ptr<CHHDeviceMap> m_spMap;
    CHHManager* m_pDevice = nullptr;
};

TEST_F(HHPluginConnectionTest, AStartedPluginReportsMemoryAndEjectsOnlyWhereTheDeviceCan)
{
    EXPECT_EQ(1, m_pDevice->Initialize(false));
    EXPECT_TRUE(m_pDevice->HasPluginThread());
    EXPECT_EQ(CWString(u";"), m_pDevice->GetFieldDelimiter()) << "the registration names no delimiter";
    EXPECT_EQ(1000, m_pDevice->GetTotalBytes());
    EXPECT_EQ(400, m_pDevice->GetFreeBytes());
    // Without SupportsEject in the description the call returns 0, and the check of the last
    // command shows that the plug-in was not even asked.
    EXPECT_EQ(0, m_pDevice->Eject()) << "the device does not say it can eject";
    EXPECT_NE(kPortableDriveEject, m_pControl->nLastCommand.load());
    m_pDevice->GetDescription().SetInt(u"SupportsEject", 1);
    EXPECT_EQ(1, m_pDevice->Eject());
    EXPECT_EQ(kPortableDriveEject, m_pControl->nLastCommand.load());
    int nStop = 0;
    // 150 of 200 bytes gives 75 percent. nStop starts at 0, so a 1 proves that the call wrote it.
    m_pDevice->ReportProgress(150, 200, &nStop);
    EXPECT_EQ(75, m_pDevice->GetUploadPercent());
    EXPECT_EQ(1, nStop) << "no transfer runs: an upload is told to stop";
}

TEST_F(HHPluginConnectionTest, AFailedStartLeavesNothingRunningAndTheDeviceUnusable)
{
    m_pControl->nFailInitialize = 1;
    // A helper is made first, with true as the first argument, so that the later lookup with
    // false, which makes none, can show that the failed start dropped it.
    ASSERT_NE(nullptr, m_pDevice->GetUploadHelper(true, false));
    CWString strError;
    (void)m_pDevice->InitializePlugin(strError);
    EXPECT_EQ(nullptr, m_pDevice->GetUploadHelper(false, false)) << "closing the device drops its upload helper";
    EXPECT_EQ(CWString(u"Test plug-in failed"), strError) << "the plug-in's own error";
    EXPECT_FALSE(m_pDevice->HasPluginThread());
    EXPECT_FALSE(m_pDevice->IsConnected());
    EXPECT_FALSE(m_pDevice->IsInitialized());
    EXPECT_EQ(0, m_pControl->nAlive.load()) << "the plug-in was deleted";
}

TEST_F(HHPluginConnectionTest, AnUnregisteredPluginIsNotInstalled)
{
    CHHManager* pOther = m_spMap->CreateManager();
    // SetDeviceType accepts a name that nobody registered; the lack shows only when
    // InitializePlugin looks for the plug-in.
    ASSERT_EQ(1, pOther->SetDeviceType(kHHDevicePlugin, u"Nowhere"));
    pOther->SetConnected(true);
    CWString strError;
    (void)pOther->InitializePlugin(strError);
    EXPECT_EQ(CWString(u"Plugin not installed"), strError);
    EXPECT_FALSE(pOther->HasPluginThread());
}

} // namespace
