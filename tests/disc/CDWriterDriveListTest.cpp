// The writer drive list's detection with a scripted CD writer control: protection and speeds as
// the drives report them, and a control that fails to answer keeps the stored drives.

#include "disc/burn/CDWriterDriveList.h"
#include "platform/disc/CdWriter.h"
#include "support/HalvoraTest.h"

namespace {

struct SScriptedDevice {
    SCdWriterDeviceInfo info;
    int nMaxSpeed = 0;
};

class CScriptedWriter final : public ICdWriter {
public:
    CScriptedWriter(std::vector<SScriptedDevice> aDevices, bool bWorks)
        : m_aDevices(std::move(aDevices)), m_bWorks(bWorks)
    {
    }
    bool InitializeWriter(int) override { return m_bWorks; }
    int GetDeviceCount() override { return static_cast<int>(m_aDevices.size()); }
    bool GetDeviceInfo(int nIndex, SCdWriterDeviceInfo& info) override
    {
        if (nIndex < 0 || nIndex >= GetDeviceCount())
            return false;
        info = m_aDevices[static_cast<size_t>(nIndex)].info;
        return true;
    }
    bool SelectDevice(int nAdapter, int nTarget, int nLun) override
    {
        for (size_t i = 0; i < m_aDevices.size(); ++i) {
            const SCdWriterDeviceInfo& info = m_aDevices[i].info;
            if (info.nAdapter == nAdapter && info.nTarget == nTarget && info.nLun == nLun)
                m_nSelected = static_cast<int>(i);
        }
        return m_nSelected >= 0;
    }
    int GetMaxWriteSpeed() override
    {
        return m_nSelected >= 0 ? m_aDevices[static_cast<size_t>(m_nSelected)].nMaxSpeed : 0;
    }
    bool HasBurnProof() override { return false; }
    bool QueryDisc(SCdWriterDisc&) override { return false; }
    void RefreshDevice(int) override {}
    void SetFileSystemUDF(int) override {}
    void SetDriveOptionC(int) override {}
    void SetCloseDisc(int) override {}
    void SetTestWrite(int) override {}
    void SetDriveOptionB(int) override {}
    void SetDriveOptionA(int) override {}
    void SetDataMode(int) override {}
    void SetISOLevel(int) override {}
    void SetEjectAfterBurn(int) override {}
    void SetWriteSpeed(int) override {}
    const SCdWriterSettings& GetSettings() const override { return m_settings; }

private:
    std::vector<SScriptedDevice> m_aDevices;
    bool m_bWorks;
    int m_nSelected = -1;
    SCdWriterSettings m_settings;
};

class CDWriterDriveListTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        SetCdWriterMaker({});
        CHalvoraTest::TearDown();
    }
    static void UseWriter(std::vector<SScriptedDevice> aDevices, bool bWorks)
    {
        SetCdWriterMaker([=] { return std::make_unique<CScriptedWriter>(aDevices, bWorks); });
    }
    static SScriptedDevice Device(const char* pszDrive, int nTarget, int nMaxSpeed)
    {
        SScriptedDevice device;
        device.info.strDrive = pszDrive;
        device.info.strVendor = "MAKER";
        device.info.strProduct = "WRITER";
        device.info.nTarget = nTarget;
        device.nMaxSpeed = nMaxSpeed;
        return device;
    }
};

TEST_F(CDWriterDriveListTest, DetectionStoresProtectionAndSpeedsAndAFailingControlKeepsTheDrives)
{
    UseWriter({Device("/dev/sr0", 0, 16), Device("/dev/sr1", 1, 12)}, true);
    {
        CCDWriterDriveList list;
        ASSERT_EQ(list.DetectWriters(), 2);
    }
    CCDWriterDriveList stored;
    ASSERT_EQ(stored.GetDrives().size(), 2u);
    EXPECT_EQ(stored.GetDrives()[0].strName, u"/dev/sr0 MAKER WRITER");
    EXPECT_EQ(stored.GetDrives()[0].nBurnProof, 1);
    EXPECT_EQ(stored.GetDrives()[1].nBurnProof, 0);
    EXPECT_EQ(stored.GetSelectedDrive(), u"/dev/sr0");
    stored.SetSelectedDrive(0, 24);
    CWStringArray astrSpeeds;
    int nSelected = -1;
    ASSERT_TRUE(stored.GetSpeedChoices(0, astrSpeeds, nSelected));
    ASSERT_EQ(astrSpeeds.GetCount(), 10);
    EXPECT_EQ(astrSpeeds[0], u"Max");
    EXPECT_EQ(astrSpeeds[9], u"16 X");
    EXPECT_EQ(nSelected, 0);

    UseWriter({}, false);
    EXPECT_EQ(CCDWriterDriveList().DetectWriters(), 2);
    EXPECT_EQ(CCDWriterDriveList().GetDrives().size(), 2u);

    // A drive the control no longer reports goes; the selection moves to the first left.
    UseWriter({Device("/dev/sr1", 1, 12)}, true);
    CCDWriterDriveList after;
    ASSERT_EQ(after.DetectWriters(), 1);
    EXPECT_EQ(after.GetSelectedDrive(), u"/dev/sr1");
}

} // namespace
