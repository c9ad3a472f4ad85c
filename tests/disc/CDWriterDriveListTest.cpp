// The writer drive list's detection with a scripted CD writer control: protection and speeds as
// the drives report them, and a control that fails to answer keeps the stored drives.

#include "disc/burn/CDWriterDriveList.h"
#include "disc/ScriptedCdWriter.h"
#include "platform/disc/CdWriter.h"
#include "support/HalvoraTest.h"

namespace {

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
