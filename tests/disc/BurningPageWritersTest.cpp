// The Options page "Burning" over the program's own writer list and a scripted writer control
// with two writers that protect against buffer underruns (one says so, one is fast enough to
// count) and two that do not: "Decode files directly to disc" follows the current writer's
// protection, ticking "Apply cross-fade and DSP effects" leaves the user's choice as it is, and
// OK stores what the box shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/framework/KitTestSupport.h"
#include "disc/burn/BurningPageWriters.h"
#include "disc/burn/CDWriterDriveList.h"
#include "disc/ScriptedCdWriter.h"
#include "platform/disc/CdWriter.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "ui/main/options/BurningPage.h"

namespace {

constexpr int kWriterNameId = 56;
constexpr int kDirectDecodingId = 58;
constexpr int kUsePlaybackSettingsId = 55;

struct SWriter {
    const char* pszDrive;
    int nMaxSpeed;
    bool bSaysProtected;
    bool bProtected;
};
constexpr SWriter kWriters[] = {
    {"/dev/sr0", 8, true, true},
    {"/dev/sr1", 16, false, true},
    {"/dev/sr2", 12, false, false},
    {"/dev/sr3", 4, false, false},
};

class BurningPageWritersTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        std::vector<SScriptedDevice> aDevices;
        for (size_t i = 0; i < std::size(kWriters); ++i) {
            SScriptedDevice device;
            device.info.strDrive = kWriters[i].pszDrive;
            device.info.strVendor = "MAKER";
            device.info.strProduct = "WRITER";
            device.info.nTarget = static_cast<int>(i);
            device.nMaxSpeed = kWriters[i].nMaxSpeed;
            device.bBurnProof = kWriters[i].bSaysProtected;
            aDevices.push_back(device);
        }
        SetCdWriterMaker([aDevices] { return std::make_unique<CScriptedWriter>(aDevices, true); });
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
    }
    void TearDown() override
    {
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        SetCdWriterMaker({});
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    static CWString WriterName(const SWriter& writer) { return CWString::FromUtf8(writer.pszDrive) + u" MAKER WRITER"; }
    CPropertiesCDWriterDlg& Show()
    {
        m_spPage = MakeVXWnd<CPropertiesCDWriterDlg>(MakeBurningPageWriters(), true, true);
        EXPECT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        Pump();
        return *m_spPage;
    }
    static CWString Path(const char16_t* pszLabel)
    {
        return CPropertiesCDWriterDlg::RowPath(u"Audio Burning", pszLabel);
    }
    int Direct() const { return m_spPage->GetRows().GetRowValueNumber(Path(u"Decode files directly to disc")); }
    // The user sets a box: the row changes and the page hears of it.
    void Set(const char16_t* pszLabel, int nValue)
    {
        m_spPage->GetRows().SetRowValueNumber(Path(pszLabel), nValue, 1);
        (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeChanged, Path(pszLabel));
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPropertiesCDWriterDlg> m_spPage;
};

TEST_F(BurningPageWritersTest, DirectDecodingFollowsTheCurrentWritersProtectionAndTheUsersChoiceStands)
{
    for (const SWriter& writer : kWriters) {
        SCOPED_TRACE(writer.pszDrive);
        ASSERT_TRUE(GetSettingsHelper().SetString(kWriterNameId, WriterName(writer)));
        ASSERT_TRUE(GetSettingsHelper().SetInt(kDirectDecodingId, 1));
        ASSERT_TRUE(GetSettingsHelper().SetInt(kUsePlaybackSettingsId, 0));
        Show();
        const int nShown = writer.bProtected ? 1 : 0;
        EXPECT_EQ(nShown, Direct()) << "the stored choice shows only for a protected writer";

        // Effects that keep the audio's length leave direct decoding as it was...
        Set(u"Apply cross-fade and DSP effects", 1);
        EXPECT_EQ(nShown, Direct()) << "ticking the effects turned direct decoding over";
        // ...and the user may turn it either way with them on.
        Set(u"Decode files directly to disc", 1 - nShown);
        EXPECT_EQ(1 - nShown, Direct()) << "the user's choice was put back";
        EXPECT_EQ(1, m_spPage->OnOK(0, 0));
        EXPECT_EQ(1 - nShown, GetSettingsHelper().GetInt(kDirectDecodingId));
        EXPECT_EQ(1, GetSettingsHelper().GetInt(kUsePlaybackSettingsId));
        EXPECT_EQ(WriterName(writer), GetSettingsHelper().GetString(kWriterNameId)) << "OK changed the current writer";

        const CCDWriterDriveList stored;
        ASSERT_EQ(std::size(kWriters), stored.GetDrives().size());
        for (size_t i = 0; i < std::size(kWriters); ++i)
            EXPECT_EQ(kWriters[i].bProtected ? 1 : 0, stored.GetDrives()[i].nBurnProof) << kWriters[i].pszDrive;
    }
}

} // namespace
