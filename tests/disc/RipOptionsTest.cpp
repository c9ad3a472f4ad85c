// The advanced ripping settings: a drive's stored reader record, the copy modes and speeds the
// rip reads from it, and the limits within the drives.

#include "disc/rip/RipOptions.h"
#include "disc/encode/EncoderPlugin.h"
#include "disc/rip/EncoderSettingsDlg.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/TabControl.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace {

// The tests store reader records and limits in the settings, build a CRipOptionsPage over a list
// of drive names, and check both the answers it gives and the records it leaves in the settings.
// The tests with a dialog queue a callback on the UI thread before they make the blocking call.
// The callback then finds the window by its title, reads its controls, makes a choice and presses
// OK, and what was kept is checked once the call has returned.
class RipOptionsTest : public CHalvoraTest {};

TEST_F(RipOptionsTest, AShortReaderRecordIsReadAndWrittenBackWithSixFields)
{
    CSettingsKey readers;
    ASSERT_TRUE(readers.Open(kCDReaderKey, kSettingsCreate));
    // A record is one comma-separated string. The first number becomes nInterface, the third field
    // the name, and the second and fourth numbers pick the copy mode and read speed checked below.
    // This one stops after four fields, while the next has all six.
    ASSERT_TRUE(readers.WriteString(u"LastCDROMType-/dev/sr1", u"1,1,Drive X,2"));
    ASSERT_TRUE(readers.WriteString(u"LastCDROMType-/dev/sr2", u"2,2,Other,4,7,0"));
    const CRipOptionsPage options({u"/dev/sr1", u"/dev/sr2", u"/dev/sr3"});
    // The lookup ignores case: the drive was given to the page in lower case.
    const CDReaderRecord* pRecord = options.FindRecord(u"/DEV/SR1");
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->nInterface, 1);
    EXPECT_EQ(pRecord->strName, u"Drive X");
    EXPECT_EQ(pRecord->nFurther, -1);
    // No save was asked for, yet the short record is now complete in the settings: the missing
    // fifth and sixth fields were filled with -1 and 0.
    EXPECT_EQ(readers.ReadString(u"LastCDROMType-/dev/sr1"), u"1,1,Drive X,2,-1,0");
    // A drive with no stored record gets a default one written for it, with an empty name.
    EXPECT_EQ(readers.ReadString(u"LastCDROMType-/dev/sr3"), u"2,0,,0,-1,0");
    // The stored numbers are choices, not the values handed to the rip: mode choice 1 gives 5, 2
    // gives 3 and 0 gives 4, while speed choice 2 gives 4, 4 gives 1 and 0 gives 0. A drive the
    // page was not given answers like one with a default record.
    const struct {
        const char16_t* pszDrive;
        int nMode, nSpeed;
    } aCases[] = {{u"/dev/sr1", 5, 4}, {u"/dev/sr2", 3, 1}, {u"/dev/sr3", 4, 0}, {u"/dev/none", 4, 0}};
    for (const auto& test : aCases) {
        EXPECT_EQ(options.GetCopyModeForDrive(test.pszDrive), test.nMode) << CWString(test.pszDrive).ToUtf8();
        EXPECT_EQ(options.GetReadSpeedForDrive(test.pszDrive), test.nSpeed) << CWString(test.pszDrive).ToUtf8();
    }
    EXPECT_EQ(options.GetDriveDescriptions()[0], u"Drive /dev/sr1 Drive X  Mode:ModeSecure  Type:ASPI  Speed:4");
    // Nothing was stored for the template, so this is its default.
    EXPECT_EQ(options.GetCueFilenameTemplate(), u"[Artist] - [Album]");
}

TEST_F(RipOptionsTest, LimitsStayWithinTheDrivesAndTheEncoders)
{
    ASSERT_TRUE(OpenPreferencesKey());
    CSettingsKey preferences;
    ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
    ASSERT_TRUE(preferences.WriteInt(u"Ripping - Max Ripping Processes", 5));
    ASSERT_TRUE(preferences.WriteInt(u"Ripping - Max Encoding Processes", 9));
    ASSERT_TRUE(preferences.WriteInt(u"Ripping - Max Combined Processes", 9));
    // No encoder chosen: encoding on the fly is assumed, so the combined limit is the ripping one.
    const CRipOptionsPage options({u"/dev/sr1", u"/dev/sr2"});
    // The stored 5 is cut to the two drives given to the page, and the stored 9 for encoding to
    // four.
    EXPECT_EQ(options.nMaxRipping, 2);
    EXPECT_EQ(options.nMaxEncoding, 4);
    EXPECT_EQ(options.nMaxCombined, 2);
    // The volume has a default too, as the test stores none.
    EXPECT_EQ(options.nVolume, 32767);
    ClosePreferencesKey();
}

// The dialog opens on the drive asked for, keeps the limits within two drives and four
// encoders, and saves a copy mode chosen for that drive and the file options on OK.
TEST_F(RipOptionsTest, TheDialogShowsTheLimitsAndSavesWhatIsChosen)
{
    ASSERT_TRUE(OpenPreferencesKey());
    ASSERT_TRUE(AttachUiThread());
    CSettingsKey preferences;
    ASSERT_TRUE(preferences.Open(kPreferencesKeyName, kSettingsCreate));
    ASSERT_TRUE(preferences.WriteInt(u"Ripping - Max Ripping Processes", 5));
    ASSERT_TRUE(preferences.WriteInt(u"Ripping - Max Encoding Processes", 9));
    CSettingsKey ripping;
    ASSERT_TRUE(ripping.Open(u"Ripping", kSettingsCreate));
    // With ripping and encoding apart, the combined limit has a range of its own: two drives and
    // four encoders give the six choices expected below.
    ASSERT_TRUE(ripping.WriteInt(u"Rip And Encode Simultaneous", 0));
    int nTabs = 0, nTab = -1, nRipping = -1, nEncoding = -1, nCombinedChoices = 0;
    // This has to be queued before DoModal, which returns only when the dialog closes, so the
    // callback runs while the dialog is open. Selecting a combo box entry by message sends no
    // CBN_SELCHANGE, so the callback sends that notification itself after choosing the copy mode.
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Advanced CD Ripping Settings");
        ASSERT_NE(hDialog, nullptr);
        const auto item = [&](int nId) { return ::GetDlgItem(hDialog, nId); };
        nTabs = static_cast<int>(::SendMessageW(item(kRipDriveTabId), TCM_GETITEMCOUNT, 0, 0));
        nTab = static_cast<int>(::SendMessageW(item(kRipDriveTabId), TCM_GETCURSEL, 0, 0));
        // The lists start at a limit of 1, so entry 1 stands for 2.
        nRipping = static_cast<int>(::SendMessageW(item(kRipMaxRippingId), CB_GETCURSEL, 0, 0)) + 1;
        nEncoding = static_cast<int>(::SendMessageW(item(kRipMaxEncodingId), CB_GETCURSEL, 0, 0)) + 1;
        nCombinedChoices = static_cast<int>(::SendMessageW(item(kRipMaxCombinedId), CB_GETCOUNT, 0, 0));
        ::SendMessageW(item(kRipCopyModeId), CB_SETCURSEL, 1, 0);
        ::SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(kRipCopyModeId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(item(kRipCopyModeId)));
        ::SendMessageW(item(kRipCueFilesId), BM_CLICK, 0, 0);
        ::SendMessageW(item(IDOK), BM_CLICK, 0, 0);
    }));
    CRipOptionsPage dialog({u"/dev/sr1", u"/dev/sr2"});
    // The second of the two drives, hence tab 1 rather than tab 0 is expected to be open.
    dialog.SetFirstDrive(u"/dev/sr2");
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(nTabs, 2);
    EXPECT_EQ(nTab, 1);
    EXPECT_EQ(nRipping, 2);
    EXPECT_EQ(nEncoding, 4);
    EXPECT_EQ(nCombinedChoices, 6);
    CSettingsKey readers;
    ASSERT_TRUE(readers.Open(kCDReaderKey));
    // Only the second field of the drive shown has changed, to the chosen entry 1. The other drive
    // keeps its default record.
    EXPECT_EQ(readers.ReadString(u"LastCDROMType-/dev/sr2"), u"2,1,,0,-1,0");
    EXPECT_EQ(readers.ReadString(u"LastCDROMType-/dev/sr1"), u"2,0,,0,-1,0");
    EXPECT_EQ(preferences.ReadInt(u"Ripping - Cue File Support", 0), 1);
    // OK writes back the limit as the dialog showed it, so the stored 5 has become 2.
    EXPECT_EQ(preferences.ReadInt(u"Ripping - Max Ripping Processes", 0), 2);
    // A fresh page reads the choice from the settings and turns entry 1 into copy mode 5.
    EXPECT_EQ(CRipOptionsPage({u"/dev/sr2"}).GetCopyModeForDrive(u"/dev/sr2"), 5);
    ClosePreferencesKey();
}

// An encoder's settings, described by its module, show as a list each in the program's own
// dialog; the entry chosen there is what the encoder keeps. A name the system gives a drive
// replaces the stored one, without the commas that would split the stored record.
TEST_F(RipOptionsTest, TheEncoderSettingsDialogShowsTheModulesListsAndKeepsTheChoice)
{
    ASSERT_TRUE(AttachUiThread());
    RegisterBuiltInEncoders();
    // The host has to be in place before Configure is called, since it is what shows the module's
    // settings as a dialog.
    InstallEncoderSettingsHost();
    int nChoices = 0, nShown = -1;
    // Queued ahead of Configure for the same reason as with DoModal: the dialog is open only
    // during that call.
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"FLAC Encoder Settings");
        ASSERT_NE(hDialog, nullptr);
        const HWND hLevel = ::GetDlgItem(hDialog, kEncoderSettingFirstId);
        nChoices = static_cast<int>(::SendMessageW(hLevel, CB_GETCOUNT, 0, 0));
        nShown = static_cast<int>(::SendMessageW(hLevel, CB_GETCURSEL, 0, 0));
        ::SendMessageW(hLevel, CB_SETCURSEL, 8, 0);
        ::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    CEncoderManager manager(CWString(), 0, u"Ripping");
    manager.SelectEncoder(u"FLAC");
    EXPECT_TRUE(manager.Configure());
    // The host is global, so it is taken out again before later tests run.
    SetEncoderSettingsHost(nullptr);
    // Nine entries numbered from 0, so the entry 8 chosen above is the last one, and 5 is the
    // default when nothing is stored.
    EXPECT_EQ(nChoices, 9);
    EXPECT_EQ(nShown, 5);
    // A new plug-in object on the same settings key sees the choice, so it was stored and not just
    // held by the manager.
    EXPECT_EQ(CEncoderPlugin(u"FLAC", u"Ripping").GetProperty(u"Settings"), u"Level=8");

    // An empty system name leaves the stored one alone, and an equal one counts as no change. In
    // "Maker, Model " the comma becomes a space beside the one already there, which gives two, and
    // the space at the end is dropped.
    const struct {
        const char16_t* pszStored;
        const char16_t* pszSystem;
        const char16_t* pszName;
        bool bChanged;
    } aNames[] = {{u"", u"HL-DT-ST DVDRAM GH24NSD1", u"HL-DT-ST DVDRAM GH24NSD1", true},
                  {u"Drive X", u"", u"Drive X", false},
                  {u"Drive X", u"Maker, Model ", u"Maker  Model", true},
                  {u"Same", u"Same", u"Same", false}};
    for (const auto& test : aNames) {
        CDReaderRecord record;
        record.strName = test.pszStored;
        EXPECT_EQ(record.TakeSystemName(test.pszSystem), test.bChanged) << CWString(test.pszSystem).ToUtf8();
        EXPECT_EQ(record.strName, test.pszName);
    }
}

} // namespace
