// The Options page "Recorder" on a scripted sound system of two devices (the second one's mixer
// cannot be opened): the stored choices as the page shows them, the sources of each device, the
// limits of the saved numbers, the minutes spin, the enabled controls and "Auto".

#include "dialogs/recorder/RecorderOptionsPage.h"

#include <gtest/gtest.h>

#include <vector>

#include "../../ui/framework/KitTestSupport.h"
#include "dialogs/recorder/RecordingMixer.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Trackbar.h"
#include "platform/controls/UpDown.h"
#include "platform/dialogs/Dialog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

// Both wave devices can be probed, and each uses its own index as mixer id, but OpenMixer accepts
// only id 0. So device 0 shows three source lines, while device 1 takes the path of a mixer that
// cannot be opened.
class CTwoDeviceBackend final : public IMixerBackend {
public:
    int GetWaveInCount() override { return 2; }
    bool ProbeWaveIn(int nWaveIn, CWString& strName, int& nMixerId) override
    {
        strName = CWString::FormatNew(u"Card %d", nWaveIn);
        nMixerId = nWaveIn;
        return true;
    }
    int GetMixerCount() override { return 2; }
    bool OpenMixer(int nMixerId) override { return nMixerId == 0; }
    bool ReadCapabilities() override { return true; }
    void CloseMixer() override {}
    // The source count comes from m_aLines, so a line added there is reported without further
    // changes.
    bool GetDestination(int& nSources, int& nChannels) override
    {
        nSources = int(m_aLines.size());
        nChannels = 2;
        return true;
    }
    // The index is not checked; callers must stay below the count from GetDestination.
    bool GetSourceLine(int nIndex, int& nType, CWString& strName) override
    {
        nType = m_aLines[size_t(nIndex)].first;
        strName = m_aLines[size_t(nIndex)].second;
        return true;
    }
    bool GetControl(int, EMixerControl, SMixerControlInfo& info) override
    {
        info.nChannels = 2;
        return true;
    }
    // Two values, to match the two channels GetControl reports.
    bool GetValues(int, EMixerControl, std::vector<int>& anValues) override
    {
        anValues = {0, 0};
        return true;
    }
    bool SetValues(int, EMixerControl, const std::vector<int>&) override { return true; }
    // Reports that there is no input list, so the sources can come only from the lines.
    bool GetInputList(std::vector<CWString>&, std::vector<int>&) override { return false; }
    bool SetInputList(const std::vector<int>&) override { return false; }

private:
    // The microphone is first here, yet the page lists "Line-In" first. The tests rely on that
    // difference: the page's source 1 is "Mic" and its source 2 is "CD".
    std::vector<std::pair<int, CWString>> m_aLines = {
        {kComponentMicrophone, u"Mic"}, {kComponentLine, u"Line"}, {kComponentCompactDisc, u"CD"}};
};

class RecorderOptionsPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        // The backend is set as a plain pointer to a member, so TearDown has to clear it before
        // the fixture dies.
        SetMixerBackend(&m_backend);
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
    }
    void TearDown() override
    {
        // The runner set by a test captures that test's local variables by reference, and these
        // are gone by now.
        SetRecorderAutoVolumeRunner(nullptr);
        // The page is released before its parent window, and messages are pumped while the mixer
        // backend is still set.
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        SetMixerBackend(nullptr);
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    // Must run before the page is constructed or shown for the page to pick the value up.
    static void Store(const char16_t* pszName, int nValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(pszName, nValue));
    }
    // The default -12345 matches none of the expected values, so a setting that was never written
    // cannot pass for a saved one.
    static int Stored(const char16_t* pszName)
    {
        CSettingsKey key;
        EXPECT_TRUE(key.Open(kPreferencesKeyName));
        return key.ReadInt(pszName, -12345);
    }
    // Creates the page on the parent and returns its form's window, or null if there is no form;
    // callers assert on that before using it.
    HWND Show()
    {
        m_spPage = MakeVXWnd<CPropertiesRecorderDlg>();
        EXPECT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        Pump();
        EXPECT_NE(m_spPage->GetForm(), nullptr);
        return m_spPage->GetForm() ? m_spPage->GetForm()->GetSafeHwnd() : nullptr;
    }
    static LRESULT Item(HWND hForm, int nId, UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendDlgItemMessageW(hForm, nId, nMessage, wParam, lParam);
    }
    // BM_CLICK acts like a real click and notifies the parent, so the form also updates its
    // enabled controls. Setting the check state alone would not do that.
    static void Click(HWND hForm, int nId) { (void)Item(hForm, nId, BM_CLICK); }
    static bool Enabled(HWND hForm, int nId) { return IsWindowEnabled(GetDlgItem(hForm, nId)) != FALSE; }
    int Save() { return m_spPage->OnOK(0, 0); }

    CTwoDeviceBackend m_backend;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPropertiesRecorderDlg> m_spPage;
};

} // namespace

// A negative delta raises the minutes and a positive one lowers them. Results land on multiples of
// five, so 12 goes up to 15 and not to 17. At the ends the value stays within 5 to 600: 598 gives
// 600, and 5 stepped down remains 5.
TEST(RecorderMinutesSpinTest, StepsOfFiveBetweenFiveAndSixHundred)
{
    struct SCase {
        int nMinutes, nDelta, nExpected;
    };
    const SCase kCases[] = {{3, -1, 5}, {12, -1, 15}, {90, 1, 85}, {598, -1, 600}, {600, -1, 600}, {5, 1, 5}};
    for (const SCase& c : kCases)
        EXPECT_EQ(CRecorderOptionsForm::StepMinutes(c.nMinutes, c.nDelta), c.nExpected) << c.nMinutes << c.nDelta;
}

TEST_F(RecorderOptionsPageTest, WithoutAWindowThePageReadsTheStoredChoicesAndTheDevicesSources)
{
    // Only devices 0 and 1 exist, and the last device's single source has index 0, so both stored
    // numbers are out of range.
    Store(u"Recorder - Device", 7);
    Store(u"Recorder - Source", 9);
    const CPropertiesRecorderDlg page;
    // A device past the end of the list is the last one, whose mixer offers only "Mixer".
    EXPECT_EQ(page.GetSettings().nDevice, 1);
    EXPECT_EQ(page.GetSettings().nSource, 0);
    EXPECT_EQ(page.GetSourceDisplayName(), CWString(u"Mixer"));
    // "Mixer" is no line of its own, hence the empty line name.
    EXPECT_TRUE(page.GetSourceLineName().IsEmpty());
    Store(u"Recorder - Device", 0);
    Store(u"Recorder - Source", 2);
    const CPropertiesRecorderDlg first;
    // The three lines of the backend plus one further entry.
    ASSERT_EQ(first.GetSettings().aSources.size(), 4u);
    EXPECT_EQ(first.GetSettings().aSources[0].strDisplayName, CWString(u"Line-In"));
    EXPECT_EQ(first.GetSettings().aSources[1].strLineName, CWString(u"Mic"));
    // The display name is the page's own wording, while the line name below is what the mixer
    // reported.
    EXPECT_EQ(first.GetSourceDisplayName(), CWString(u"CD Audio"));
    EXPECT_EQ(first.GetSourceLineName(), CWString(u"CD"));
}

TEST_F(RecorderOptionsPageTest, ThePageShowsTheSettingsAndSavesTheNumbersWithinTheirLimits)
{
    // Splitting is stored as off, so the first click on its box below turns it on.
    Store(u"Recorder - Split Tracks", 0);
    Store(u"Recorder - Volume", 32768);
    const HWND hForm = Show();
    ASSERT_NE(hForm, nullptr);
    EXPECT_EQ(Item(hForm, kRecorderDeviceBoxId, CB_GETCOUNT), 2);
    EXPECT_EQ(Item(hForm, kRecorderSourceBoxId, CB_GETCOUNT), 4);
    // The bar works on the scale 0 to 65535, where 32768 is shown as 50%.
    EXPECT_EQ(Item(hForm, kRecorderVolumeBarId, TBM_GETPOS), 32768);
    char16_t szPercent[16] = {};
    GetDlgItemTextW(hForm, kRecorderVolumeTextId, szPercent, 16);
    EXPECT_EQ(CWString(szPercent), CWString(u"50%"));
    // Splitting off: its trim box and numbers are disabled yet still saved.
    for (int nId : {kRecorderTrimBoxId, kRecorderMinimumGapEditId, kRecorderGapLevelEditId, kRecorderMinimumTrackEditId,
                    kRecorderMinutesEditId, kRecorderMinutesSpinId})
        EXPECT_FALSE(Enabled(hForm, nId)) << nId;
    Click(hForm, kRecorderSplitBoxId);
    // The minutes edit and its spin are checked only after both boxes have been clicked.
    Click(hForm, kRecorderMaximumBoxId);
    for (int nId : {kRecorderTrimBoxId, kRecorderMinimumGapEditId, kRecorderMinutesEditId, kRecorderMinutesSpinId})
        EXPECT_TRUE(Enabled(hForm, nId)) << nId;

    struct SCase {
        int nEdit;
        const char16_t* pszText;
        const char16_t* pszSetting;
        int nStored;
    };
    // Numbers past a limit are saved as that limit: a gap level of 250 becomes 100, and a gap of
    // 4000000 becomes 3000000. Negative values become 0 for the gap level and the minimum gap, but
    // the minimum track length keeps -100. Text that is no number counts as 0, and 1000 typed
    // minutes are kept although the spin ends at 600.
    const SCase kCases[] = {
        {kRecorderGapLevelEditId, u"250", u"Recorder - Maximum Gap MS", 100},
        {kRecorderGapLevelEditId, u"-5", u"Recorder - Maximum Gap MS", 0},
        {kRecorderMinimumGapEditId, u"4000000", u"Recorder - Minimum Gap MS", 3000000},
        {kRecorderMinimumGapEditId, u"-1", u"Recorder - Minimum Gap MS", 0},
        {kRecorderMinimumTrackEditId, u"-100", u"Recorder - Minimum Track MS", -100},
        {kRecorderMinimumTrackEditId, u"9000000", u"Recorder - Minimum Track MS", 3000000},
        {kRecorderMinutesEditId, u"0", u"Recorder - Maximum Track Minutes", 0},
        {kRecorderMinutesEditId, u"lots", u"Recorder - Maximum Track Minutes", 0},
        {kRecorderMinutesEditId, u"1000", u"Recorder - Maximum Track Minutes", 1000},
    };
    // The form stays open throughout, so each save also carries the texts left in the other edits
    // by earlier cases.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszText).ToUtf8());
        SetDlgItemTextW(hForm, c.nEdit, c.pszText);
        EXPECT_EQ(Save(), 1);
        EXPECT_EQ(Stored(c.pszSetting), c.nStored);
    }
    EXPECT_EQ(Stored(u"Recorder - Split Tracks"), 1);
    EXPECT_EQ(Stored(u"Recorder - Enable Maximum Track Length"), 1);
    EXPECT_EQ(Stored(u"Recorder - Volume"), 32768);

    // The spin steps the minutes by five from the edit's number, not from its own position.
    SetDlgItemTextW(hForm, kRecorderMinutesEditId, u"3");
    // The notification is built by hand, as the spin would send it when its arrow is pressed. The
    // delta of -1 steps up, from 3 to 5.
    NMUPDOWN step{};
    step.hdr.hwndFrom = GetDlgItem(hForm, kRecorderMinutesSpinId);
    step.hdr.idFrom = kRecorderMinutesSpinId;
    step.hdr.code = UDN_DELTAPOS;
    step.iDelta = -1;
    (void)SendMessageW(hForm, WM_NOTIFY, kRecorderMinutesSpinId, LPARAM(&step));
    EXPECT_EQ(GetDlgItemInt(hForm, kRecorderMinutesEditId, nullptr, TRUE), 5u);
}

TEST_F(RecorderOptionsPageTest, ADeviceChangeRebuildsTheSourcesAndAutoSetsTheVolume)
{
    const HWND hForm = Show();
    ASSERT_NE(hForm, nullptr);
    (void)Item(hForm, kRecorderSourceBoxId, CB_SETCURSEL, 1);
    // Start values that no real mixer or line type in this test uses, so a runner that was not
    // called is noticed.
    int nAskedMixer = -1, nAskedType = -1;
    CWString strAskedLine;
    int nAnswer = 40;
    // Replaces the interactive adjustment. It answers with a percentage, and because nAnswer is
    // captured by reference, changing it later changes the next answer.
    SetRecorderAutoVolumeRunner([&](CWnd*, int nMixerId, int nType, const CWString& strLine) {
        nAskedMixer = nMixerId;
        nAskedType = nType;
        strAskedLine = strLine;
        return nAnswer;
    });
    Click(hForm, kRecorderAutoVolumeId);
    EXPECT_EQ(nAskedMixer, 0);
    // CB_SETCURSEL sends no notification, so "Auto" has to ask for the source now selected in the
    // box.
    EXPECT_EQ(nAskedType, kComponentMicrophone);
    EXPECT_EQ(strAskedLine, CWString(u"Mic"));
    // 40 percent of the full scale is 40 * 65535 / 100 = 26214 in whole numbers.
    EXPECT_EQ(Item(hForm, kRecorderVolumeBarId, TBM_GETPOS), 40 * 65535 / 100);
    // A cancelled or failed adjustment leaves the volume.
    nAnswer = -1;
    Click(hForm, kRecorderAutoVolumeId);
    EXPECT_EQ(Item(hForm, kRecorderVolumeBarId, TBM_GETPOS), 40 * 65535 / 100);

    (void)Item(hForm, kRecorderDeviceBoxId, CB_SETCURSEL, 1);
    (void)SendMessageW(hForm, WM_COMMAND, MAKEWPARAM(kRecorderDeviceBoxId, CBN_SELCHANGE),
                       LPARAM(GetDlgItem(hForm, kRecorderDeviceBoxId)));
    // The change message is sent by hand above, since selecting by CB_SETCURSEL does not raise it.
    // Device 1 has only "Mixer", so the selection falls back from 1 to 0.
    EXPECT_EQ(Item(hForm, kRecorderSourceBoxId, CB_GETCOUNT), 1);
    EXPECT_EQ(Item(hForm, kRecorderSourceBoxId, CB_GETCURSEL), 0);
    EXPECT_EQ(Save(), 1);
    EXPECT_EQ(Stored(u"Recorder - Device"), 1);
    EXPECT_EQ(Stored(u"Recorder - Source"), 0);
    // The volume set by "Auto" on the first device survives the change of device.
    EXPECT_EQ(Stored(u"Recorder - Volume"), 40 * 65535 / 100);
}
