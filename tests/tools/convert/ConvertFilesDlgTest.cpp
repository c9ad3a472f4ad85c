// The Convert Files dialog on imported tones: a WAV needs no conversion with the wave encoder,
// a conversion to FLAC carries the library's tags and repoints the record, "Delete Original"
// sends the source to the trash before the new file takes its name, and a stop leaves no
// partial file and no report.

#include "tools/convert/ConvertFilesDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/storage/MediaFile.h"
#include "platform/controls/Button.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/GeneratedTags.h"
#include "support/ToneFixtures.h"
#include "system/files/Trash.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/library/LibraryToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Converts generated tones through the real dialog and then checks the entry's status, the files
// on disk and the file name in the library record. A test first stores the encoder and options in
// the settings, then creates the dialog and hands it to Run. Run adds the records, starts the
// conversion, pumps messages until the window has closed itself, and returns the reports. The
// dialog object survives its window, so its entries can still be read afterwards.
class ConvertFilesDlgTest : public CLibraryToolTest {
protected:
    // The default of 40 buffers is a little under a second of sound, at 1024 frames a buffer and
    // 44100 Hz. The stop test asks for 4000, about 93 seconds.
    CMediaFile* ImportTone(const std::string& strName, int nBuffers = 40)
    {
        const fs::path path = Music() / strName;
        fs::create_directories(path.parent_path());
        if (!MakeToneWav(path, kToneVolumeHalf, nBuffers))
            return nullptr;
        ImportAndWait(Paths({path}));
        return Find(path);
    }
    static void SetEncoder(const char16_t* pszName)
    {
        CSettingsKey key;
        // A failed ASSERT leaves only this helper and the calling test goes on, so a wrong encoder
        // can show up later as a wrong status.
        ASSERT_TRUE(OpenSettingsKey(kFileConversionSection, key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Encoder Name", pszName));
    }
    static void SetOption(const char16_t* pszName, int nValue)
    {
        CSettingsKey key;
        // The options live in the preferences key, while the encoder name has a section of its
        // own.
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(pszName, nValue));
    }
    // Opens the dialog on the records, starts it, and pumps until its window is gone; the
    // reports it gave.
    std::vector<std::u16string> Run(CConvertFilesDlg& dialog, const std::vector<CMediaFile*>& apRecords,
                                    bool bStopAtOnce = false)
    {
        std::vector<std::u16string> aReports;
        // The sink writes to a local vector of this function, so the reports have to arrive before
        // Run returns; the loop below waits for the window to close.
        dialog.SetReportSink([&](const CWString& strReport) { aReports.push_back(strReport.GetString()); });
        for (CMediaFile* pRecord : apRecords)
            dialog.AddFile(pRecord);
        EXPECT_TRUE(dialog.CreateModeless(nullptr));
        // The handle is copied while the window exists, so that IsWindow can still be asked about
        // it after the dialog has closed.
        const HWND hWnd = dialog.GetSafeHwnd();
        dialog.OnStart();
        // The stop arrives while the first conversion pumps.
        if (bStopAtOnce)
            (void)::PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        // The limit on the rounds turns a dialog that never closes into a failed check instead of
        // a test that hangs.
        for (int n = 0; n < 100000 && ::IsWindow(hWnd); ++n)
            PumpAll();
        EXPECT_FALSE(::IsWindow(hWnd));
        return aReports;
    }
};

TEST_F(ConvertFilesDlgTest, AWavNeedsNoConversionWhileTheEncoderWritesWave)
{
    CMediaFile* pRecord = ImportTone("tone.wav");
    ASSERT_NE(pRecord, nullptr);
    // The encoder is stored before the dialog is created, so the dialog cannot pick up an earlier
    // choice.
    SetEncoder(u"Wave Encoder");
    CConvertFilesDlg dialog;
    const auto aReports = Run(dialog, {pRecord});
    ASSERT_EQ(1U, dialog.GetEntries().size());
    EXPECT_EQ(eConvertNotNeeded, dialog.GetEntries()[0].nStatus);
    EXPECT_EQ(u"No conversion needed", CConvertFilesDlg::GetStatusText(eConvertNotNeeded).View());
    EXPECT_TRUE(dialog.GetEntries()[0].strOutput.IsEmpty());
    // This is the numbered name that a second WAV beside the source would have been given.
    EXPECT_FALSE(fs::exists(Music() / "tone (1).wav"));
    // A run that ends by itself reports exactly once, even when there is nothing to say. A stopped
    // run, by contrast, gives no report.
    ASSERT_EQ(1U, aReports.size());
    EXPECT_TRUE(aReports[0].empty()) << "nothing converted, nothing failed";
}

TEST_F(ConvertFilesDlgTest, TheNewFlacFileCarriesTheLibrarysTagsAndTheRecordFollowsIt)
{
    CMediaFile* pRecord = ImportTone("tone.wav");
    ASSERT_NE(pRecord, nullptr);
    // Title and artist are changed on the record just before the run, so finding them in the new
    // file shows that they came from the library.
    ASSERT_TRUE(pRecord->SetString(kFieldName, u"Library Title", false));
    ASSERT_TRUE(pRecord->SetString(kFieldArtist, u"Library Artist", false));
    SetEncoder(u"FLAC Encoder");
    CConvertFilesDlg dialog;
    const auto aReports = Run(dialog, {pRecord});
    ASSERT_EQ(eConvertComplete, dialog.GetEntries()[0].nStatus) << dialog.GetEntries()[0].strError.ToUtf8();
    const fs::path flac = Music() / "tone.flac";
    EXPECT_EQ(flac.string(), dialog.GetEntries()[0].strOutput.ToUtf8());
    // The tags are read from the FLAC file itself, so a title that exists only in the library
    // would not pass.
    EXPECT_EQ(std::vector<std::string>{"Library Title"}, ReadTagLibValues(flac, "TITLE"));
    EXPECT_EQ(std::vector<std::string>{"Library Artist"}, ReadTagLibValues(flac, "ARTIST"));
    EXPECT_TRUE(fs::exists(Music() / "tone.wav")) << "the original stays without Delete Original";
    // The record now names the new file, although the WAV is still on disk.
    EXPECT_EQ(flac.string(), pRecord->GetString(kFieldFilename).ToUtf8());
    EXPECT_EQ(u"Library Title", pRecord->GetString(kFieldName).View());
    ASSERT_EQ(1U, aReports.size());
    // rfind with position 0 matches only at the very start, so this checks the beginning of the
    // report and leaves the rest of its wording open.
    EXPECT_EQ(0U, aReports[0].rfind(u"Successfully converted 1", 0)) << CWString(aReports[0]).ToUtf8();
}

TEST_F(ConvertFilesDlgTest, DeleteOriginalTrashesTheSourceBeforeTheNewFileTakesItsName)
{
    // A FLAC converted to FLAC is written beside it under the numbered name.
    CMediaFile* pWav = ImportTone("song.wav");
    ASSERT_NE(pWav, nullptr);
    SetEncoder(u"FLAC Encoder");
    {
        // The inner block ends the first dialog before the options change and the second one is
        // created.
        CConvertFilesDlg first;
        (void)Run(first, {pWav});
    }
    const fs::path flac = Music() / "song.flac";
    ASSERT_TRUE(fs::exists(flac));
    ImportAndWait(Paths({flac}));
    CMediaFile* pFlac = Find(flac);
    ASSERT_NE(pFlac, nullptr);
    // The size is taken now because after the conversion the same path belongs to the new file.
    const auto nOldSize = fs::file_size(flac);
    // The option is set only after the first conversion, which therefore leaves its WAV alone.
    SetOption(u"Convert - Delete Original", 1);
    CConvertFilesDlg dialog;
    (void)Run(dialog, {pFlac});
    ASSERT_EQ(eConvertComplete, dialog.GetEntries()[0].nStatus);
    EXPECT_EQ(flac.string(), dialog.GetEntries()[0].strOutput.ToUtf8()) << "the new file took the source's name";
    // No numbered copy may remain; the result has to end up under the plain name.
    EXPECT_FALSE(fs::exists(Music() / "song (1).flac"));
    EXPECT_TRUE(fs::exists(flac));
    EXPECT_EQ(flac.string(), pFlac->GetString(kFieldFilename).ToUtf8());
    // The source is in the trash, whole.
    const fs::path trashed = fs::path(GetTrashFolder().ToUtf8()) / "files" / "song.flac";
    ASSERT_TRUE(fs::exists(trashed));
    // The old size shows that the trash holds the source and not the newly written file, and that
    // none of it is missing.
    EXPECT_EQ(nOldSize, fs::file_size(trashed));
}

TEST_F(ConvertFilesDlgTest, AStopLeavesNoPartialFileAndNoReport)
{
    // The first tone is long so that the stop arrives while it is still being converted.
    CMediaFile* pFirst = ImportTone("long.wav", 4000);
    CMediaFile* pSecond = ImportTone("next.wav");
    ASSERT_TRUE(pFirst && pSecond);
    SetEncoder(u"FLAC Encoder");
    CConvertFilesDlg dialog;
    const auto aReports = Run(dialog, {pFirst, pSecond}, true);
    EXPECT_TRUE(aReports.empty());
    EXPECT_EQ(eConvertStopped, dialog.GetEntries()[0].nStatus);
    // A stopped entry has no text of its own, so the general wording with the number of the status
    // is used.
    EXPECT_EQ(u"Unknown status 7", CConvertFilesDlg::GetStatusText(eConvertStopped).View());
    // The second file was never begun: a stop ends the whole run and not just the current file.
    EXPECT_EQ(eConvertWaiting, dialog.GetEntries()[1].nStatus);
    EXPECT_FALSE(fs::exists(Music() / "long.flac"));
    EXPECT_FALSE(fs::exists(Music() / "next.flac"));
    // The record must keep naming the WAV, since the FLAC file it would otherwise point to does
    // not exist.
    EXPECT_EQ((Music() / "long.wav").string(), pFirst->GetString(kFieldFilename).ToUtf8());
}

} // namespace
