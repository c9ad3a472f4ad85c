// The Sound Recorder on a scripted engine and a test library: track names and the engine's
// file names from the rules, pause and resume on one row, a discarded track, and the tracks
// moved into place and added with their tags ("Track #" 3 for the third), failures keeping
// what was there before.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "dialogs/recorder/RecorderDlg.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "support/HalvoraTest.h"
#include "support/WavFixture.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/main/handlers/HandlerServices.h"

namespace fs = std::filesystem;

namespace {

// The engine the dialog drives in these tests. It makes no sound and writes no file: it counts
// starts, stops and pauses and keeps the file names it is given. It raises no events either, so a
// test plays the engine's part itself by writing the wave files and calling the dialog's
// OnTrackStarted.
class CScriptedEngine final : public IRecorder {
public:
    void SetTrimSilence(bool) override {}
    void SplitTrack() override {}
    void SetDevice(int) override {}
    void SetWaitForSound(bool) override {}
    void SetMinimumTrackLength(int) override {}
    void GetLevels(int& nLeft, int& nRight) override { nLeft = nRight = 0; }
    void SetOutputFolder(const CWString&) override {}
    void SetGapDetection(int, int, int) override {}
    void Pause() override { ++nPauses; }
    void SetAlbum(const CWString&) override {}
    void SetArtist(const CWString&) override {}
    void GetErrorText(int, CWString& strText) override { strText = u"failed"; }
    // Keyed by the zero-based track index; a later name for the same index replaces the earlier
    // one. The names come without an extension, so the tests append ".wav" themselves.
    void SetTrackFile(int nIndex, const CWString& strFile, int) override { files[nIndex] = strFile; }
    void SetTempFolder(const CWString&) override {}
    void Stop() override { ++nStops; }
    // Error 0 stands for a successful start, after which the test expects IsRecording to be true.
    void Start(int& nError) override
    {
        nError = 0;
        ++nStarts;
    }
    void SetEncoder(int, const CWString&, int) override {}
    void DeliverEvents() override {}

    // Reading with operator[] adds an empty name for an index that was never assigned, so a
    // missing assignment shows up as an empty string and not as an exception.
    std::map<int, CWString> files;
    int nStarts = 0;
    int nStops = 0;
    int nPauses = 0;
};

// Borrowed pointer to the engine the RecorderDlgTest factory made last. The unique_ptr handed to
// the caller owns the object, so this may be read only while that owner lives.
CScriptedEngine* g_pEngine = nullptr;

class RecorderDlgTest : public CHalvoraTest {
protected:
    // The rules and folders go into the preferences through a separate key, closed again before
    // OpenPreferencesKey. The engine factory and the message box responder must be in place before
    // a test opens or starts the dialog.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        fs::create_directories(HomePath() / "Library");
        fs::create_directories(HomePath() / "Temp");
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"File Location - Recorded Location", Path("Recorded")));
        ASSERT_TRUE(key.WriteString(u"File Location - Temp Location", Path("Temp")));
        // With artist "A" and an empty album this rule gives the folder "A/Unknown Album" below
        // "Recorded".
        ASSERT_TRUE(key.WriteString(u"File Location - Audio Directory Rule", u"[Artist]\\[Album]"));
        // The rule has no track number, so the naming puts one in front: the third track of artist
        // "A" becomes "03 - A - Mixer".
        ASSERT_TRUE(key.WriteString(u"File Location - Audio Name Rule", u"[Artist] - [Name]"));
        key.Close();
        ASSERT_TRUE(OpenPreferencesKey());
        ASSERT_TRUE(AttachUiThread());
        m_spCore = std::make_unique<CHVDBCore>();
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Test", Path("Library") + u"/", false, -1));
        SetRecordingEngineFactory([](IRecorderSink&) {
            auto spEngine = std::make_unique<CScriptedEngine>();
            // The address has to be taken before the return, which moves ownership out of
            // spEngine.
            g_pEngine = spEngine.get();
            return spEngine;
        });
        // Answers each box with Yes, so no test waits for a user. The lambda holds this fixture's
        // pointer, which is why TearDown removes it.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = IDYES;
            return answer;
        });
    }
    void TearDown() override
    {
        // The dialog goes first, while the library, the hooks and the UI thread it was created
        // with still exist; the rest follows roughly in reverse order of SetUp.
        m_spDialog.reset();
        SetMessageBoxResponder(nullptr);
        SetRecordingEngineFactory({});
        m_spCore.reset();
        DetachUiThread();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    CWString Path(const char* pszName) const { return CWString::FromUtf8((HomePath() / pszName).string()); }
    // The encoder is stored under the "Recording" key, apart from the preferences. Call this
    // before OpenDialog, as both recording tests do.
    void SetEncoder(const char16_t* pszEncoder)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Recording", kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Encoder Name", pszEncoder));
    }
    // Artist and album are typed into the controls after Create, as a user would enter them. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    CrecorderDlg& OpenDialog(const char16_t* pszArtist, const char16_t* pszAlbum)
    {
        m_spDialog = std::make_unique<CrecorderDlg>();
        EXPECT_TRUE(m_spDialog->Create(kRecorderDlgId));
        ::SetDlgItemTextW(m_spDialog->GetSafeHwnd(), kRecorderArtistId, pszArtist);
        ::SetDlgItemTextW(m_spDialog->GetSafeHwnd(), kRecorderAlbumId, pszAlbum);
        return *m_spDialog;
    }
    // The engine's wave file of a track, as the engine would write it.
    void WriteTrackWave(const CWString& strFile) { WriteTestWav(HomePath() / "Temp" / strFile.ToUtf8(), 4410); }
    // Reads the text from the list control itself, so a test sees what is displayed and not just
    // the dialog's track data. The zeroed buffer makes a row that does not exist read as empty;
    // text beyond 127 characters is cut off. Column 3 holds the status.
    CWString RowText(int nRow, int nColumn) const
    {
        char16_t szText[128] = {};
        LVITEMW item{};
        item.iSubItem = nColumn;
        item.pszText = szText;
        item.cchTextMax = 128;
        ::SendMessageW(::GetDlgItem(m_spDialog->GetSafeHwnd(), kRecorderListId), LVM_GETITEMTEXTW, WPARAM(nRow),
                       reinterpret_cast<LPARAM>(&item));
        return szText;
    }

    // Declared before the dialog, so even without TearDown the dialog would be destroyed first.
    std::unique_ptr<CHVDBCore> m_spCore;
    std::unique_ptr<CrecorderDlg> m_spDialog;
    std::vector<std::string> m_astrBoxes;
};

} // namespace

TEST_F(RecorderDlgTest, NamesFollowTheRules)
{
    // Index 2 is the third track, hence "03". The album serves as the name when there is one,
    // otherwise the source name does.
    EXPECT_EQ(u"03 - Line-In", CRecorderNaming::GeneratedTrackName(2, u"", u"Line-In"));
    EXPECT_EQ(u"03 - Live", CRecorderNaming::GeneratedTrackName(2, u"Live", u"Line-In"));
    struct SCase {
        const char16_t* szNameRule;
        const char16_t* szAlbum;
        const char16_t* szThirdFile;
        const char* szWhy;
    };
    // Take the last case: the rule shows artist and name, the empty artist becomes "Unknown
    // Artist", the album "Live" fills the name, and the missing track number brings the prefix "03
    // - ". In the third case the album already stands in the rule, so it is not repeated as the
    // name.
    const SCase kCases[] = {
        {u"[Artist] - [Name]", u"", u"03 - Unknown Artist - Line-In", "no track number in the rule: a prefix"},
        {u"[Track #] [Name]", u"", u"03 Line-In", "the rule's own track number"},
        {u"[Album] - [Name]", u"Live", u"03 - Live - Unknown Name", "the rule shows the album: no name text"},
        {u"[Artist] - [Name]", u"Live", u"03 - Unknown Artist - Live", "the album as the name"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        ASSERT_TRUE(g_PreferencesKey.WriteString(u"File Location - Audio Name Rule", c.szNameRule));
        // Constructed anew for each case, after its rule has been stored.
        const CRecorderNaming naming;
        std::map<int, CWString> files;
        naming.AssignTrackFileNames(u"", c.szAlbum, u"Line-In", 0,
                                    [&](int nIndex, const CWString& strFile) { files[nIndex] = strFile; });
        // Starting at index 0, names are assigned for the indexes 0 to 255.
        EXPECT_EQ(256u, files.size());
        EXPECT_EQ(c.szThirdFile, files[2]);
    }
    // The rule stored by the last case still applies here. Starting at index 3 leaves 256 - 3 =
    // 253 names.
    const CRecorderNaming naming;
    std::map<int, CWString> files;
    naming.AssignTrackFileNames(u"A", u"B", u"Line-In", 3,
                                [&](int nIndex, const CWString& strFile) { files[nIndex] = strFile; });
    EXPECT_EQ(253u, files.size()) << "entered names keep indexes 0 to 2";
    // The map is sorted, so its first key is the lowest index assigned.
    EXPECT_EQ(3, files.begin()->first);
}

TEST_F(RecorderDlgTest, FinishedTracksAreMovedAndAddedWithTheirNumbers)
{
    SetEncoder(u"Uncompressed WAV Output");
    CrecorderDlg& dialog = OpenDialog(u"A", u"");
    // OnOK depends on the state: here it starts the recording, after a pause it resumes, and while
    // recording it stops.
    dialog.OnOK();
    ASSERT_NE(g_pEngine, nullptr);
    ASSERT_EQ(1, g_pEngine->nStarts);
    EXPECT_TRUE(dialog.IsRecording());
    const CWString strThird = g_pEngine->files[2];
    // Without an album the source name "Mixer" fills the name part.
    EXPECT_EQ(u"03 - A - Mixer", strThird);
    // The waves are written to the temp folder before the stop, since stopping is what moves them
    // to their destination.
    for (int i = 0; i < 3; ++i) {
        WriteTrackWave(g_pEngine->files[i] + u".wav");
        dialog.OnTrackStarted(i, g_pEngine->files[i] + u".wav");
    }
    EXPECT_EQ(u"Recording", RowText(2, 3));
    dialog.OnPause();
    EXPECT_EQ(u"Paused", RowText(2, 3));
    dialog.OnOK();
    EXPECT_EQ(u"Recording", RowText(2, 3)) << "a resumed pause keeps its row";
    // Resuming must not add a fourth track.
    EXPECT_EQ(3, int(dialog.GetTracks().size()));
    dialog.OnOK();
    ASSERT_EQ(1, g_pEngine->nStops);
    for (const SRecordedTrack& track : dialog.GetTracks())
        EXPECT_EQ(eTrackFinished, track.nStatus) << track.strName.ToUtf8();
    // The empty album becomes "Unknown Album" in the folder, while the file keeps the name the
    // engine was given.
    const fs::path third = HomePath() / "Recorded" / "A" / "Unknown Album" / "03 - A - Mixer.wav";
    EXPECT_TRUE(fs::exists(third));
    EXPECT_FALSE(fs::exists(HomePath() / "Temp" / "03 - A - Mixer.wav")) << "moved, not copied";
    CMediaFile* pRecord = m_spCore->GetDatabase()->GetMFDB()->FindFile(CWString::FromUtf8(third.string()), 1);
    ASSERT_NE(pRecord, nullptr);
    // The tag is one-based: track index 2 is stored as 3.
    EXPECT_EQ(u"3", pRecord->GetString(u"Track #"));
    // The name tag is the generated track name, without the artist that the file name rule adds.
    EXPECT_EQ(u"03 - Mixer", pRecord->GetString(u"Name"));
    EXPECT_EQ(u"A", pRecord->GetString(u"Artist"));
}

TEST_F(RecorderDlgTest, AFailedTrackDeletesOnlyWhatThisRunWrote)
{
    SetEncoder(u"Uncompressed WAV Output");
    // An earlier file owns the first track's destination.
    const fs::path earlier = HomePath() / "Recorded" / "A" / "B" / "01 - A - B.wav";
    fs::create_directories(earlier.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // recording starts.
    std::ofstream(earlier) << "earlier";
    CrecorderDlg& dialog = OpenDialog(u"A", u"B");
    dialog.OnOK();
    ASSERT_NE(g_pEngine, nullptr);
    WriteTrackWave(g_pEngine->files[0] + u".wav");
    dialog.OnTrackStarted(0, g_pEngine->files[0] + u".wav");
    // The second track's wave file never appears: its move fails.
    dialog.OnTrackStarted(1, g_pEngine->files[1] + u".wav");
    dialog.OnOK();
    ASSERT_EQ(2, int(dialog.GetTracks().size()));
    EXPECT_EQ(eTrackFinished, dialog.GetTracks()[0].nStatus);
    // One failed move leaves the other track finished.
    EXPECT_EQ(eTrackFailed, dialog.GetTracks()[1].nStatus);
    std::ifstream in(earlier);
    const std::string strEarlier((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("earlier", strEarlier) << "a move never replaces a file";
    // The colliding track gets a numbered name next to the earlier file.
    EXPECT_TRUE(fs::exists(HomePath() / "Recorded" / "A" / "B" / "01 - A - B (1).wav"));
}

namespace {

// The recorder as Tools > "Sound Recorder..." opens it in the running program.
class RecorderToolTest : public CHalvoraTest {
protected:
    // Builds the whole application core, since the tool is opened through the program's handler
    // services. InstallSoundRecorder comes last, once the core and its library are there.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        fs::create_directories(HomePath() / "Library");
        ASSERT_TRUE(OpenPreferencesKey());
        ASSERT_TRUE(AttachUiThread());
        SetRecordingEngineFactory([](IRecorderSink&) { return std::make_unique<CScriptedEngine>(); });
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            // A default answer, not Yes: the exit test needs only the recorded text.
            return SMessageBoxAnswer{};
        });
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        ASSERT_EQ(eLibraryLoaded,
                  GetDBCore()->LoadLibrary(u"Test", CWString::FromUtf8((HomePath() / "Library/").string()), false, -1));
        InstallSoundRecorder();
    }
    void TearDown() override
    {
        // The core goes down while the engine factory and the box responder are still set. The
        // recorder's opener and creator are then cleared so that they do not carry over into other
        // tests.
        DestroyHVCore();
        SetHandlerToolOpener(EHandlerTool::SoundRecorder, {});
        CHVToolsCore::SetToolCreator(EHVTool::Recorder, {});
        SetMessageBoxResponder(nullptr);
        SetRecordingEngineFactory({});
        DetachUiThread();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    CWStringArray RunningTools(int& nMayStop)
    {
        CWStringArray astrNames;
        (void)GetToolsCore()->GetRunningTools(kStopToolsExit, astrNames, nMayStop);
        return astrNames;
    }

    std::vector<std::string> m_astrBoxes;
};

} // namespace

TEST_F(RecorderToolTest, AnOpenRecorderHoldsUpTheExitUntilItsWindowCloses)
{
    ASSERT_TRUE(GetProgramHandlerServices().OpenTool(EHandlerTool::SoundRecorder, {}));
    CHVModelessTool* pRecorder = GetToolsCore()->GetRecorder();
    ASSERT_NE(pRecorder, nullptr);
    const HWND hRecorder = pRecorder->GetSafeHwnd();
    ASSERT_TRUE(hRecorder && ::IsWindow(hRecorder));
    // Starts at 1 so that the 0 expected below shows the call really wrote it.
    int nMayStop = 1;
    // An open recorder window is enough to count as running; nothing has been started here.
    EXPECT_EQ(RunningTools(nMayStop).Join(u","), u"Line-in recording");
    EXPECT_EQ(nMayStop, 0);
    // The refused stop shows exactly one box, which lists the tool on an indented line.
    EXPECT_FALSE(GetToolsCore()->StopTools(kStopToolsExit, true));
    ASSERT_EQ(m_astrBoxes.size(), 1u);
    EXPECT_NE(m_astrBoxes[0].find("    Line-in recording"), std::string::npos);

    ::DestroyWindow(hRecorder);
    EXPECT_TRUE(RunningTools(nMayStop).IsEmpty()) << "a closed recorder records nothing";
    // Opened again, the recorder has a window of its own once more.
    ASSERT_TRUE(GetProgramHandlerServices().OpenTool(EHandlerTool::SoundRecorder, {}));
    const HWND hAgain = GetToolsCore()->GetRecorder()->GetSafeHwnd();
    EXPECT_TRUE(hAgain && ::IsWindow(hAgain));
}
