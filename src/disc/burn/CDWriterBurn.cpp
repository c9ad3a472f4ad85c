// The burn run of a burner: the layout handed to the control, the control's events, the
// questions between discs and copies, and the progress the pages read.
#include <cmath>
#include <cstdio>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/ScopedLock.h"
#include "disc/burn/BurnCommands.h"
#include "disc/burn/BurnDialogs.h"
#include "disc/burn/BurnManager.h"
#include "disc/burn/BurnPhaseTimer.h"
#include "disc/burn/BurnQueue.h"
#include "disc/burn/BurnReplayGain.h"
#include "disc/burn/BurnTranscoder.h"
#include "disc/burn/CdPcmDecoder.h"
#include "disc/burn/CDWriterDlg.h"
#include "disc/burn/CDWriterDriveList.h"
#include "library/databases/RemovableDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/afx/WinThread.h"
#include "platform/base/Time.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/analysis/ReplayGainDlg.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/options/FileLocationPage.h"

namespace {

// One second of CD audio: 44100 samples x 2 channels x 2 bytes.
constexpr int64_t kTempBytesPerSecond = 176400;
constexpr int kTempSpareBytes = 10000;
// kbit/s of CD audio, as the burned tracks' records give it.
constexpr int kCDBitrate = 1440;

// Empty until SetBurnDiscWaiter fills it; WaitForNextDisc then falls back to WaitForBurnDisc.
// Being a function-local static, it exists whenever it is first asked for.
BurnDiscWaiter& InstalledWaiter()
{
    static BurnDiscWaiter s_fnWait;
    return s_fnWait;
}

CRemovableDB* BurnRunRemovable()
{
    HVDB* pLibrary = GetHVDB();
    return pLibrary ? pLibrary->GetRMDB() : nullptr;
}

void SetBurningFlag(const CWString& strDrive, bool bBurning)
{
    // Without a library there is no place to mark the drive, and the call does nothing.
    if (CRemovableDB* pRemovable = BurnRunRemovable())
        pRemovable->SetDriveBusy(strDrive, kDriveBusyBurning, bBurning);
}

// A percentage rounded half up: 1 of 3 gives 33 and 2 of 3 gives 67. A total of 0 gives 0 instead
// of a division by zero. The result is not limited to 100; SetTrackProgress and SetTotalProgress
// do that.
int Rounded(int64_t nDone, int64_t nTotal)
{
    return nTotal != 0 ? static_cast<int>(static_cast<double>(nDone) / static_cast<double>(nTotal) * 100.0 + 0.5) : 0;
}

int64_t NowMs()
{
    return static_cast<int64_t>(GetTickCount());
}

std::string Utf8(const CWString& strText)
{
    return strText.ToUtf8();
}

// The longest file name the disc's file system takes, as the burning options name it: UDF's, or
// the ISO version's. Longer names are listed before the burn; Rock Ridge keeps them whole and
// the Joliet tree takes them shortened.
int NameLimit(const CCDWriterDriveList& drives)
{
    if (drives.m_nDataFileSystem == 1)
        return 127;
    // Version 4 allows 212, version 2 allows 64, and any other value gets 108.
    return drives.m_nIsoVersion == 4 ? 212 : drives.m_nIsoVersion == 2 ? 64 : 108;
}

CWString FileNamePart(const CWString& strPath)
{
    const int nSlash = strPath.ReverseFind(u'/');
    return nSlash >= 0 ? strPath.MidFrom(nSlash + 1) : strPath;
}

} // namespace

// Passing an empty function brings back the built-in wait.
void SetBurnDiscWaiter(BurnDiscWaiter fnWait)
{
    InstalledWaiter() = std::move(fnWait);
}

// The control's events, carried to the UI thread. The burner clears the owner when it goes,
// so a task still queued then does nothing.
class CCDWriterDlg::CEvents final : public ICdWriterEvents, public std::enable_shared_from_this<CEvents> {
public:
    explicit CEvents(CCDWriterDlg* pOwner) : m_pOwner(pOwner) {}
    void Detach() { m_pOwner = nullptr; }
    void OnProgress(int nTrack, int nTrackDone, int nTrackTotal, int nDiscDone, int nDiscTotal, int nPercent) override
    {
        Post([=](CCDWriterDlg& burner) {
            burner.OnProgressCdwriterctrl(nTrack, nTrackDone, nTrackTotal, nDiscDone, nDiscTotal, nPercent);
        });
    }
    void OnStatus(const std::string& strText) override
    {
        // The text is captured by value, because the task runs later, when the control's string
        // may be gone.
        Post([strText](CCDWriterDlg& burner) { burner.OnStatusCdwriterctrl(CWString::FromUtf8(strText.c_str())); });
    }
    void OnFinished(int nDiscId) override
    {
        Post([nDiscId](CCDWriterDlg& burner) { burner.OnFinishedCdwriterctrl(nDiscId); });
    }
    void OnError(const std::string& strText) override
    {
        Post([strText](CCDWriterDlg& burner) { burner.OnErrorCdwriterctrl(CWString::FromUtf8(strText.c_str())); });
    }

private:
    // The task holds a shared pointer to this object, so the test of m_pOwner stays valid after
    // the burner has let go of it. That requires the object to be owned by a shared_ptr, as
    // AttachEvents makes it.
    void Post(std::function<void(CCDWriterDlg&)> fnEvent)
    {
        (void)PostToUiThread([spSelf = shared_from_this(), fnEvent = std::move(fnEvent)] {
            if (spSelf->m_pOwner)
                fnEvent(*spSelf->m_pOwner);
        });
    }

    CCDWriterDlg* m_pOwner; // read and cleared on the UI thread only
};

void CCDWriterDlg::AttachEvents()
{
    // Made once and reused for later discs and copies. The control gets a raw pointer to it, so
    // the sink has to outlive the control; DetachEvents therefore drops the control first.
    if (!m_spEvents)
        m_spEvents = std::make_shared<CEvents>(this);
    m_spControl->SetEventSink(m_spEvents.get());
    m_spControl->SetPcmDecoder(CreateCdPcmDecoder());
}

void CCDWriterDlg::DetachEvents()
{
    // The control's write ends (and is joined) before its reports stop reaching this burner.
    m_spControl.reset();
    if (m_spEvents)
        m_spEvents->Detach();
}

void CCDWriterDlg::PostNotification(int nCode, intptr_t nParam)
{
    (void)SendHVCommandArgs(nCode, nParam);
}

// Runs the checks that belong to a whole run, any of which can stop it before a disc is touched:
// temp space for audio, name lengths for data. Then it settles the replay gain and goes to
// StartWriting. Later discs and copies enter at StartWriting directly, so these checks and
// questions come once per run.
bool CCDWriterDlg::StartBurn()
{
    CCDWriterDriveList drives;
    (void)drives.SelectDrive(m_strDrive);
    RefreshDiscInfo();
    GetBurnQueue(true)->Update(false, 0);
    const CWString strTemp = CPropertiesFileLocationDlg().GetTempLocation();
    // Temp space matters just for audio discs whose tracks are converted to files first; with
    // direct decoding nothing is written there.
    if (m_nCDType == 0 && drives.GetDirectDecoding() == 0) {
        int64_t nFree = 0;
        int64_t nNeeded = 0;
        if (!HasTempSpace(strTemp, nFree, nNeeded)) {
            const CWString strFormat =
                Translate(u"There is not enough free disc space to do the conversions prior to burning.\n") +
                Translate(u"Your temp music disc has %s free and you need %s to convert all tracks.\n") +
                Translate(u"Either free up disc space or change your temp music directory to a disc with more "
                          u"space.\n") +
                Translate(u"Your temp music location is %s");
            ShowMessageBox(
                CWString::FormatNew(strFormat.GetString(), FormatByteSize(nFree), FormatByteSize(nNeeded), strTemp),
                Translate(u"Warning"));
            return false;
        }
    }
    if (m_nCDType != 0) {
        const int nLimit = NameLimit(drives);
        CWStringArray astrLong;
        for (int i = 0; i < m_burnList.GetCount(); ++i) {
            const CWString strName = FileNamePart(m_burnList.GetFieldByNameAt(i, u"Filename"));
            // A name of exactly the limit passes: with UDF's 127, one of 127 characters is fine
            // and one of 128 is listed.
            if (strName.GetLength() > nLimit)
                astrLong.Add(strName);
        }
        if (astrLong.GetCount() > 0 && !ShowFileRenameForBurning(astrLong, nLimit))
            return false;
    }
    // CheckReplayGain comes first because it sets m_nReplayGainMode and its analysis can change
    // the gains the headroom is worked out from. The control takes thousandths of a dB, so 2.5 dB
    // is passed as 2500.
    if (m_nCDType == 0 && drives.m_nUsePlaybackSettings != 0) {
        CheckReplayGain();
        if (m_spControl)
            m_spControl->SetReplayGainHeadroom(
                static_cast<int>(std::lround(GetReplayGainHeadroom(m_burnList, m_nReplayGainMode) * 1000.0)));
    }
    return StartWriting();
}

void CCDWriterDlg::CheckReplayGain()
{
    m_nReplayGainMode = 0;
    // Fills m_nReplayGainMode by reference; StartBurn and StartWriting read it afterwards. No
    // dialog appears when replay gain is off or the list needs no analysis.
    if (!GetPlaybackReplayGainMode(m_nReplayGainMode) || !NeedsReplayGainAnalysis(m_burnList, m_nReplayGainMode))
        return;
    CReplayGainDlg dialog(m_burnList);
    dialog.SetIntroTexts(Translate(u"Replay Gain needs to be calculated prior to burning.\n") +
                             Translate(u"Please click the Analyze button or click Exit if you want to skip this step."),
                         Translate(u"If you skip this step, your audio tracks may have differing volume levels.\n") +
                             Translate(u"Uncheck the Replay Gain DSP option to turn this off permanently."));
    dialog.SetCloseWhenFinished(true);
    // The dialog's result is ignored: the burn goes on when the user skips the analysis, and
    // entries without a gain then take the list's average.
    if (dialog.CreateModeless(AfxGetMainWnd()))
        (void)dialog.RunModalLoop();
}

// Needs a control, which StartWriting has checked before calling. A disc that cannot be queried,
// or that holds no data, passes without a question.
bool CCDWriterDlg::ConfirmWritingOverData()
{
    SCdWriterDisc disc;
    if (!m_spControl->QueryDisc(disc) || !disc.bHoldsData)
        return true;
    return AskMessageBox(Translate(u"Are you sure you want to erase the contents of your re-writable disc?"),
                         Translate(u"Confirm Action"), MB_YESNO, IDNO) == IDYES;
}

// Builds the layout for the current disc number, hands it to the control and starts the write;
// used for the first disc and, through WaitForNextDisc, for later discs and copies. True means the
// write has begun; progress, errors and the end arrive through the control's events.
bool CCDWriterDlg::StartWriting()
{
    if (m_burnList.GetCount() == 0) {
        ShowMessageBox(Translate(u"No tracks selected to burn."), Translate(u"Warning"));
        EndBurn(false);
        return false;
    }
    SetStatusText(Translate(u"Preparing to write..."));
    CCDWriterDriveList drives;
    (void)drives.SelectDrive(m_strDrive);
    if (!m_spControl)
        return false;
    if (!ConfirmWritingOverData()) {
        SetStatusText(CWString());
        EndBurn(false);
        return false;
    }
    // A known blank disc takes the disc name as it is, even an empty one. Any other disc falls
    // through to the label rules below.
    if (m_bDiscValid && m_disc.bPresent && m_disc.bBlank && m_disc.bWritable) {
        m_spControl->SetVolumeLabel(Utf8(m_strDiscName));
    } else {
        CWString strName = m_strDiscName;
        if (strName.IsEmpty()) {
            if (CRemovableDB* pRemovable = BurnRunRemovable())
                strName = pRemovable->GetVolumeNameOfDrive(m_strDrive);
        }
        // Compares the first 12 characters, the length of "Unnamed Disc", so a numbered
        // placeholder such as "Unnamed Disc 2" is not written as a label either.
        if (strName.Left(12).CompareNoCase(Translate(u"Unnamed Disc").Left(12)) != 0)
            m_spControl->SetVolumeLabel(Utf8(strName));
        if (drives.m_nDataFileSystem != 0) {
            ShowMessageBox(Translate(u"Disc must be blank for UDF file system burning."), Translate(u"Warning"));
            EndBurn(false);
            return false;
        }
    }
    m_spControl->SetTempFolder(Utf8(CPropertiesFileLocationDlg().GetTempLocation()));
    // The control is reused for later discs and copies, so the tracks of the previous layout have
    // to go before new ones are added.
    m_spControl->ClearLayout();
    m_spControl->SetDataMode(m_nCDType != 0 ? 1 : 0);
    // First and last start crossed over so that the min and max in AddTrackToLayout settle them.
    // With 12 entries they start at 12 and 0, and adding index 4 makes both 4. If no track is
    // added, first stays above last and EnterBurnedTracks has nothing to go through.
    m_nFirstTrack = m_burnList.GetCount();
    m_nLastTrack = 0;
    m_nPreparingTrack = -1;
    m_nWritingTrack = -1;
    // -1 stands for "nothing reported yet", so that a first report of 0 percent differs from it
    // and is announced.
    m_nTrackPercent = -1;
    m_nTotalPercent = -1;
    // One transcoder for the layout: it loads the encoder plug-ins.
    m_spTranscoder.reset();
    if (m_nCDType != 0) {
        m_spTranscoder = std::make_unique<CBurnTranscoder>();
        // Format 0 converts nothing; dropping the transcoder here makes AddTrackToLayout skip the
        // conversion test.
        if (m_spTranscoder->GetAudioFormat() == 0)
            m_spTranscoder.reset();
    }
    // Audio discs burned with the playback's settings carry its replay gain.
    const bool bGains = m_nCDType == 0 && drives.m_nUsePlaybackSettings != 0;
    // Worked out once for the list and used as the fallback for entries without a gain of their
    // own.
    const double fAverageGain = bGains ? GetAverageReplayGain(m_burnList, m_nReplayGainMode) : 0.0;
    // The result is ignored because false is the normal answer for an entry that belongs to
    // another disc.
    for (int i = 0; i < m_burnList.GetCount(); ++i)
        (void)AddTrackToLayout(
            i, bGains ? static_cast<float>(GetReplayGainAt(m_burnList, i, m_nReplayGainMode, fAverageGain)) : 0.0F);
    // An empty function is set when nothing is converted, so that one from an earlier layout does
    // not stay in the control. The bitrate is the leading number of the encoder's settings.
    m_spControl->SetTrackTranscoder(
        m_spTranscoder ? CreateBurnTrackTranscoder(m_spTranscoder->GetTargetExtension(),
                                                   std::atoi(Utf8(m_spTranscoder->GetTargetSettings()).c_str()))
                       : CdTrackTranscoder());
    // The function given to the control has copied what it needs, so the encoder plug-ins need not
    // stay loaded during the write.
    m_spTranscoder.reset();
    // Comes after the loop for two reasons: AddTrackToLayout may have renamed converted files,
    // which the playlist must list by their new names, and the files ahead of the playlist keep
    // the track numbers by which progress is mapped.
    if (m_nCDType != 0 && WritePlaylistFile()) {
        SCdWriterTrack playlist;
        playlist.strSource = Utf8(m_strTempPlaylistPath);
        playlist.strDiscPath = "Playlist.m3u";
        m_spControl->AddTrack(playlist);
    }
    if (drives.m_nWriteCDText != 0) {
        CWString strTitle, strArtist, strGenre, strYear;
        GetCDText(strTitle, strArtist, strGenre, strYear);
        m_spControl->SetCDTextTitle(Utf8(strTitle));
        m_spControl->SetCDTextArtist(Utf8(strArtist));
    }
    // Attached before StartWrite, so that the control has its event sink and PCM decoder when the
    // write begins.
    AttachEvents();
    // The order of the phases matters: OnProgressCdwriterctrl leaves phase 0 at the first writing
    // report, and OnStatusCdwriterctrl moves on when the lead-out is announced.
    m_spTimer = std::make_unique<CBurnPhaseTimer>(kCDWriterKey,
                                                  std::vector<CWString>{u"Preparing", u"Writing", u"Closing"});
    m_spTimer->NextPhase(NowMs());
    std::string strError;
    if (m_spControl->StartWrite(strError)) {
        // The drive is marked and m_bBusy set just after a successful start; the finish and error
        // handlers take both back.
        SetBurningFlag(m_strDrive, true);
        m_bBusy = true;
        LogLine(eLogGeneral, u"CCDWriterDlg::StartWriting", u"Writing disc %d of %d, copy %d on %s", m_nDiscNumber,
                std::max(1, m_nDiscCount), m_nCopyNumber, m_strDrive);
        PostNotification(kBurnStarted, 0);
        return true;
    }
    (void)m_spControl->AbortOperation();
    ShowMessageBox(CWString::FromUtf8(strError.c_str()), Translate(u"Information"));
    EndBurn(false);
    return false;
}

// True in both outcomes. When the control refuses to stop, the user is told and the run's state is
// left alone, since the write goes on. Otherwise the state is reset but the queue is kept.
bool CCDWriterDlg::CancelBurn()
{
    if (m_bBusy && m_spControl && !m_spControl->AbortOperation()) {
        ShowMessageBox(Translate(u"The current CDR operation cannot be cancelled. Please wait."),
                       Translate(u"Information"));
        return true;
    }
    EndBurn(false);
    return true;
}

// Puts the run's state back to disc 1, copy 1 and not busy. It does not stop the control, so a
// caller with a write in progress has to abort that itself. With bClear the queue and the edited
// CD-Text go too. The disc count is left for ResetBurn.
void CCDWriterDlg::EndBurn(bool bClear)
{
    if (bClear) {
        if (CBurnQueue* pQueue = GetBurnQueue(false))
            pQueue->RemoveFolder(pQueue->GetRootFolder(), true);
        m_strCDTextTitle.Empty();
        m_strCDTextArtist.Empty();
    }
    SetBurningFlag(m_strDrive, false);
    m_bBusy = false;
    m_nOverflowChoice = 0;
    m_nCopyNumber = 1;
    m_nDiscNumber = 1;
}

void CCDWriterDlg::ResetBurn(bool bResetType)
{
    EndBurn(true);
    m_nDiscCount = 0;
    if (bResetType) {
        // -1 is the type after a reset. The tests for data discs here compare with "not 0", so
        // they would take -1 as data.
        if (m_nCDType != -1) {
            m_nOverflowChoice = 0;
            m_nCDType = -1;
        }
        SetDiscName(CWString());
    }
    (void)PostHVCommandArgs(kBurnRefreshViews, 0);
}

void CCDWriterDlg::OnErrorCdwriterctrl(const CWString& strError)
{
    SetBurningFlag(m_strDrive, false);
    LogLine(eLogGeneral, u"CCDWriterDlg::OnErrorCdwriterctrl", u"%s", strError);
    // Erasing and burning share these events, and m_bErasing tells them apart. A failed erase ends
    // here with its message and leaves the burn's counters and playlist alone.
    if (m_bErasing) {
        m_bErasing = false;
        m_bBusy = false;
        ShowMessageBox(Translate(u"An error occurred during the erase process: \n") + strError, Translate(u"Error"));
        return;
    }
    // A notification carries one integer, so the text is stored with the manager and the value
    // StoreText returns is sent in its place.
    PostNotification(kNotifyBurnError, m_manager.StoreText(strError));
    EndBurn(false);
    m_bBusy = false;
    if (m_strTempPlaylistPath.IsNotEmpty())
        (void)std::remove(Utf8(m_strTempPlaylistPath).c_str());
    if (m_spControl)
        (void)m_spControl->AbortOperation();
}

// Closes the progress, announces the end, records the disc and then asks what comes next.
// RunFollowUps has to be last, because it may start the next write and change the disc and copy
// numbers used above it.
void CCDWriterDlg::OnFinishedCdwriterctrl(int nDiscId)
{
    SetBurningFlag(m_strDrive, false);
    if (m_bErasing) {
        OnEraseFinished();
        return;
    }
    // An identifier of 0 means the control gave none, and is kept as -1.
    m_manager.SetLastBurnVolumeId(nDiscId != 0 ? nDiscId : -1);
    // The last progress report may stop short of 100, so the track and the total are completed
    // here. The comparisons avoid a second notification when 100 was already reported.
    const int nCurrent = GetCurrentTrack();
    if (nCurrent >= 0 && m_nTrackPercent != 100) {
        m_nTrackPercent = 100;
        PostNotification(kBurnFileStatusChanged, GetTrackKey(nCurrent));
    }
    if (m_nTotalPercent != 100) {
        m_nTotalPercent = 100;
        PostNotification(kNotifyBurnProgress, 100);
    }
    // Cleared before the questions below, since a follow-up that starts another write sets it
    // again.
    m_bBusy = false;
    PostNotification(kNotifyBurnComplete, 0);
    if (m_spTimer)
        m_spTimer->Stop(NowMs());
    if (m_nCDType == 0 && nDiscId != 0)
        EnterBurnedTracks();
    LogLine(eLogGeneral, u"CCDWriterDlg::OnFinishedCdwriterctrl", u"Disc %d of %d, copy %d written on %s",
            m_nDiscNumber, std::max(1, m_nDiscCount), m_nCopyNumber, m_strDrive);
    // A test write stops here, before the cdplayer.ini entry and the questions about further
    // discs.
    if (m_bTestWrite) {
        SetStatusText(Translate(u"Test Burn Completed Ok"));
        PostNotification(kBurnFileStatusChanged, -1);
        return;
    }
    if (m_nDiscCount < 2)
        PostNotification(kBurnFileStatusChanged, -1);
    // All discs of a set are written with copy number 1 the first time through, so each gets its
    // entry, and later copies add none.
    if (m_nCopyNumber == 1 && m_nCDType == 0 && nDiscId != 0)
        (void)WriteCDPlayerIni(nDiscId);
    RunFollowUps();
}

void CCDWriterDlg::EnterBurnedTracks()
{
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary)
        return;
    // Held for the whole loop, so that finding, creating and filling the entries happen as one
    // step for other users of the library.
    CScopedLock lock(pLibrary->GetLock());
    int nEntered = 0;
    for (int nIndex = m_nFirstTrack; nIndex <= m_nLastTrack && nIndex < m_burnList.GetCount(); ++nIndex) {
        CMediaFile* pSource = m_burnList.GetFileAt(nIndex);
        if (!pSource)
            continue;
        // Disc tracks count from 1 at the first entry laid out: with m_nFirstTrack 4, index 6 is
        // track 3.
        const int nTrack = nIndex - m_nFirstTrack + 1;
        const CWString strPath = MakeAudioCDTrackPath(m_strDrive, nTrack);
        // An entry already kept for this drive and track is reused, so another burn replaces its
        // fields instead of adding a second entry. The path, type and bitrate are set after the
        // copy from the source, which could otherwise overwrite them with the source file's
        // values.
        CMediaFile* pTrack = pLibrary->GetMFDB()->FindFile(strPath, kSavedCD);
        if (!pTrack)
            pTrack = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedCD);
        if (!pTrack)
            continue;
        (void)pTrack->CopyFieldsFrom(pSource, false, false, false);
        (void)pTrack->SetString(u"Filename", strPath, false);
        (void)pTrack->SetString(u"File Type", u"cda", false);
        (void)pTrack->SetString(u"Media Type", u"Audio", false);
        (void)pTrack->SetInt64(u"Bitrate", kCDBitrate, false);
        (void)pTrack->SetInt64(u"Track #", nTrack, false);
        ++nEntered;
    }
    LogLine(eLogGeneral, u"CCDWriterDlg::OnFinishedCdwriterctrl", u"%d burned tracks entered on %s", nEntered,
            m_strDrive);
}

namespace {

// The flavor asks with the tools core's burner; a burner outside a core asks itself.
int CDWriterAskAfterBurn(CHVBurnManager& manager)
{
    CHVFlavor* pFlavor = GetFlavor();
    CHVToolsCore* pTools = GetToolsCore();
    return pFlavor && pTools && pTools->GetCDWriters() ? pFlavor->AskAfterBurn() : manager.ShowBurnCompleteDialog();
}

} // namespace

// Repeats the questions until a follow-up starts or the user is done. Answer 1 waits for another
// disc, 3 prints labels and asks again, 0 clears everything and closes, 2 leaves the queue as it
// is; other values ask again.
void CCDWriterDlg::RunFollowUps()
{
    CHVFlavor* pFlavor = GetFlavor();
    for (;;) {
        // The next disc of a set is offered first, and just while one is left. Any answer but 1
        // leads to the general question below.
        bool bWait = m_nDiscNumber < m_nDiscCount && pFlavor && pFlavor->AskNextDisc(m_nDiscNumber, m_nDiscCount) == 1;
        if (!bWait) {
            LogLine(eLogGeneral, u"CCDWriterDlg::OnFinishedCdwriterctrl", u"Asking after the burn");
            const int nAnswer = CDWriterAskAfterBurn(m_manager);
            LogLine(eLogGeneral, u"CCDWriterDlg::OnFinishedCdwriterctrl", u"Burn complete answered %d", nAnswer);
            if (nAnswer == 3) {
                (void)PrintLabels();
                continue;
            }
            if (nAnswer == 0) {
                // The queue and counters are cleared before the views are told to refresh and
                // close, so that they find the emptied state.
                ResetBurn(true);
                PostNotification(kBurnFileStatusChanged, -1);
                PostNotification(kNotifyBurnClose, 0);
                break;
            }
            if (nAnswer == 2) {
                PostNotification(kBurnFileStatusChanged, -1);
                break;
            }
            if (nAnswer != 1)
                continue;
        }
        // Returning here skips the removal of the temporary playlist below, because a write that
        // has started still has that file in its layout.
        if (WaitForNextDisc())
            return;
    }
    if (m_strTempPlaylistPath.IsNotEmpty())
        (void)std::remove(Utf8(m_strTempPlaylistPath).c_str());
}

// True when the next disc or copy started writing (or the handler must stop); false goes back
// to the questions.
bool CCDWriterDlg::WaitForNextDisc()
{
    if (m_nCDType == 0 && !m_manager.CanBurnQueue(m_strDrive))
        return true;
    PostNotification(kNotifyBurnNextDisc, m_manager.StoreText(Translate(u"Waiting for media...")));
    // After disc 1 of 3 the label asks for disc number 2. After the last disc, or with a single
    // disc, it asks for the next copy, so copy 1 is followed by "Copy number 2".
    const bool bNextDisc = m_nDiscCount > 1 && m_nDiscNumber < m_nDiscCount;
    const CWString strLabel = bNextDisc
                                  ? CWString::FormatNew(Translate(u"Disc number %d").GetString(), m_nDiscNumber + 1)
                                  : CWString::FormatNew(Translate(u"Copy number %d").GetString(), m_nCopyNumber + 1);
    const CWString strCaption = CWString::FormatNew(Translate(u"%s Burner: Waiting for media").GetString(), m_strDrive);
    LogLine(eLogGeneral, u"CCDWriterDlg::OnFinishedCdwriterctrl", u"Waiting: %s", strLabel);
    const BurnDiscWaiter& fnWait = InstalledWaiter();
    // Without a control the answer is "not ready", which leads back to the questions.
    const bool bReady = m_spControl && (fnWait ? fnWait(*m_spControl, m_nCDType == 0, strLabel, m_nFirstDiscSeconds,
                                                        m_nFirstDiscBytes, strCaption)
                                               : WaitForBurnDisc(*m_spControl, m_nCDType == 0, strLabel,
                                                                 m_nFirstDiscSeconds, m_nFirstDiscBytes, strCaption));
    // The empty text replaces the waiting message sent above.
    if (!bReady) {
        PostNotification(kNotifyBurnNextDisc, m_manager.StoreText(CWString()));
        return false;
    }
    if (m_nDiscCount > 1)
        m_spControl->ClearLayout();
    // A further disc keeps the copy number, while a new copy starts again at disc 1: after disc 3
    // of 3 in copy 1 comes disc 1 in copy 2. StartWriting reads both numbers, so they change
    // before it runs.
    if (bNextDisc) {
        ++m_nDiscNumber;
    } else {
        ++m_nCopyNumber;
        m_nDiscNumber = 1;
    }
    (void)StartWriting();
    // Also true when StartWriting failed; it has dealt with that itself, and the questions are not
    // asked again.
    return true;
}

void CCDWriterDlg::OnStatusCdwriterctrl(const CWString& strText)
{
    // The closing phase is recognised by this text alone. If the control's wording and the
    // translated string here drift apart, the closing time is counted as part of the phase before.
    if (m_spTimer && strText.Find(Translate(u"Writing lead-out and closing session")) >= 0)
        m_spTimer->NextPhase(NowMs());
    // Stored first, because the notification carries no text of its own.
    m_strStatusText = strText;
    PostNotification(kNotifyBurnStatus, 0);
}

void CCDWriterDlg::OnClearTrackCdwriterctrl(int)
{
    // From the second disc on, the indices keep their values.
    if (m_nDiscNumber < 2) {
        m_nPreparingTrack = -1;
        m_nWritingTrack = -1;
    }
}

// ---- Progress

void CCDWriterDlg::CloseCurrentTrack()
{
    // Completes the row of the track being left, whose last report may have been below 100. It has
    // to run before the track indices change, since the key is taken from the current one.
    const int nCurrent = GetCurrentTrack();
    if (nCurrent >= 0 && m_nTrackPercent != 100) {
        m_nTrackPercent = 100;
        PostNotification(kBurnFileStatusChanged, GetTrackKey(nCurrent));
    }
}

// The sign of nTrack tells the stage: negative while a track is prepared, positive while it is
// written, and 0 with a percentage for the disc as a whole. Track numbers count from 1 on this
// disc and m_nFirstTrack shifts them into the burn list: with a first index of 5, both -3 and 3
// mean index 7.
void CCDWriterDlg::OnProgressCdwriterctrl(int nTrack, int nTrackDone, int nTrackTotal, int nDiscDone, int nDiscTotal,
                                          int nPercent)
{
    if (nTrack < 0) {
        const int nIndex = -nTrack + m_nFirstTrack - 1;
        bool bChanged = false;
        if (nIndex != m_nPreparingTrack) {
            CloseCurrentTrack();
            m_nPreparingTrack = nIndex;
            bChanged = true;
        }
        if (nIndex >= 0 && nIndex < m_burnList.GetCount())
            SetStatusText(u"Preparing: " + m_burnList.GetFieldByNameAt(nIndex, u"Name"));
        const int nDone = Rounded(nTrackDone, nTrackTotal);
        SetTrackProgress(nDone, bChanged);
        // Nothing is on the disc yet, so the total shows the percentage of the track being
        // prepared.
        SetTotalProgress(nDone);
        return;
    }
    if (nTrack == 0 && nPercent > 0) {
        SetTotalProgress(nPercent);
        return;
    }
    const int nIndex = nTrack + m_nFirstTrack - 1;
    bool bChanged = false;
    if (nIndex != m_nWritingTrack) {
        CloseCurrentTrack();
        // Dropped when writing takes over, so that an index left from preparing does not compete
        // with the one being written.
        m_nPreparingTrack = -1;
        m_nWritingTrack = nIndex;
        bChanged = true;
    }
    // A track outside the burn list, such as the playlist added after the files, has no row to
    // update.
    if (m_nWritingTrack < 0 || m_nWritingTrack >= m_burnList.GetCount())
        return;
    const int nTrackPercent = Rounded(nTrackDone, nTrackTotal);
    SetTrackProgress(nTrackPercent, bChanged);
    // Without a disc total the track's own percentage stands in for it.
    const int nTotal = nDiscTotal != 0 ? Rounded(nDiscDone, nDiscTotal) : nTrackPercent;
    SetTotalProgress(nTotal);
    if (m_spTimer) {
        // The first writing report ends the preparing phase.
        if (m_spTimer->GetCurrent() == 0)
            m_spTimer->NextPhase(NowMs());
        // Limited here as well, because SetTotalProgress clamps its own copy and nTotal may still
        // be above 100.
        if (CBurnPhase* pPhase = m_spTimer->GetPhase(m_spTimer->GetCurrent()))
            pPhase->nPercent = std::min(nTotal, 100);
    }
    if (bChanged)
        SetStatusText(CWString::FormatNew(Translate(u"Writing: %s").GetString(),
                                          m_burnList.GetFieldByNameAt(m_nWritingTrack, u"Name")));
}

// Announces a change of track before its percentage, so listeners learn of the new row first. An
// unchanged percentage sends nothing, which keeps frequent reports from flooding the views.
void CCDWriterDlg::SetTrackProgress(int nPercent, bool bTrackChanged)
{
    nPercent = std::clamp(nPercent, 0, 100);
    const int nCurrent = GetCurrentTrack();
    if (nCurrent < 0)
        return;
    if (bTrackChanged)
        PostNotification(kBurnTrackChanged, GetTrackKey(nCurrent));
    if (nPercent != m_nTrackPercent) {
        m_nTrackPercent = nPercent;
        PostNotification(kBurnFileStatusChanged, GetTrackKey(nCurrent));
    }
}

void CCDWriterDlg::SetTotalProgress(int nPercent)
{
    nPercent = std::clamp(nPercent, 0, 100);
    // Repeated values are dropped after clamping, so reports of 100 and 104 give one notification.
    if (nPercent == m_nTotalPercent)
        return;
    m_nTotalPercent = nPercent;
    PostNotification(kNotifyBurnProgress, nPercent);
}

// Entries are taken to be burned in list order: those before the current one are complete, those
// after it are at 0. With no current track (-1), every valid index gives 0.
int CCDWriterDlg::GetTrackPercent(int nIndex) const
{
    const int nCurrent = GetCurrentTrack();
    if (nIndex == nCurrent)
        return m_nTrackPercent;
    return nIndex < nCurrent ? 100 : 0;
}

// Gives text such as "Track 3 of 12  45%", followed by "  Disc 1 of 2" for a set. The track count
// is that of the whole burn list, not of the current disc. The first part is left out until a
// track and a total are known.
CWString CCDWriterDlg::GetProgressText() const
{
    CWString strText;
    if (GetCurrentTrack() >= 0 && m_burnList.GetCount() > 0 && m_nTotalPercent >= 0)
        strText = CWString::FormatNew(Translate(u"%s %d of %d").GetString(),
                                      Translate(m_nCDType != 0 ? u"File" : u"Track"), GetCurrentTrack() + 1,
                                      m_burnList.GetCount()) +
                  CWString::FormatNew(u"  %d%%", m_nTotalPercent);
    if (m_nDiscCount > 1)
        strText += CWString::FormatNew(Translate(u"  Disc %i of %i").GetString(), m_nDiscNumber, m_nDiscCount);
    return strText;
}

CWString CCDWriterDlg::GetTrackStatusText(int nIndex)
{
    if (!IsBusy(false, nullptr))
        return CWString();
    CWString strText = Translate(u"Waiting");
    if (nIndex >= 0 && nIndex < m_burnList.GetCount()) {
        const int nCurrent = GetCurrentTrack();
        if (nIndex == nCurrent) {
            const int nPercent = GetTrackPercent(nIndex);
            // The current row carries its percentage twice, as text and as a value for a progress
            // bar, both inside markup. At 100 it turns into the plain "Complete".
            strText = nPercent > 99
                          ? Translate(u"Complete")
                          : CWString::FormatNew(u"<Text>%d%%</Text><ProgressPercentage>%d</ProgressPercentage>",
                                                nPercent, nPercent);
        } else if (nIndex < nCurrent) {
            strText = Translate(u"Complete");
        }
    }
    const CBurnQueueData* pData = nIndex >= 0 && nIndex < m_burnList.GetCount()
                                      ? m_manager.GetBurnQueueDataAt(m_burnList, nIndex, false)
                                      : nullptr;
    // The disc numbers are added to finished rows, as in "Complete-> Disc 2". The test looks for
    // the translated word, so it must be the same string as the one set above.
    if (strText.Find(Translate(u"Complete")) >= 0 && pData && pData->strDiscNumbers.IsNotEmpty())
        strText += Translate(u"-> Disc ") + pData->strDiscNumbers;
    return strText;
}

CWString CCDWriterDlg::GetTrackStatusTextByKey(int nFileKey)
{
    const int nIndex = m_burnList.FindKey(nFileKey);
    return nIndex >= 0 ? GetTrackStatusText(nIndex) : CWString();
}

int64_t CCDWriterDlg::GetTrackKey(int nIndex) const
{
    CMediaFile* pFile = nIndex >= 0 && nIndex < m_burnList.GetCount() ? m_burnList.GetFileAt(nIndex) : nullptr;
    // -1 stands for "no single file", as in the notifications that pass it directly.
    return pFile ? pFile->GetKey() : -1;
}

// ---- Track preparation

CWString CCDWriterDlg::DiscPathOf(int nIndex) const
{
    const CBurnQueueData* pData = m_manager.GetBurnQueueDataAt(const_cast<CMediaInfoArray&>(m_burnList), nIndex, false);
    // Without queue data the file goes to the root of the disc under its own name.
    if (!pData)
        return FileNamePart(m_burnList.GetFieldByNameAt(nIndex, u"Filename"));
    // The queue's folders start with the drive's root; the disc path is what follows it.
    const CWString strRoot = BurnFolderPath(m_strDrive);
    // With a root of "D:\", the folder "D:\Music\Live\" and the name "a.mp3" become
    // "Music/Live/a.mp3". The name is appended directly, so the folder has to end in a separator.
    CWString strFolder = pData->strFolder;
    if (strFolder.Left(strRoot.GetLength()).CompareNoCase(strRoot) == 0)
        strFolder = strFolder.MidFrom(strRoot.GetLength());
    strFolder.Replace(u"\\", u"/");
    return strFolder + pData->strDiscName;
}

// Returns the entry's length in seconds on the current disc, or 0 when it is not on it. A file
// split over discs also gets its start and end. For discs "2-3" with ranges "0-1800 1800-2400",
// disc 3 takes the second pair: start 1800, end 2400, and 603 is returned.
int CCDWriterDlg::GetTrackTimeOnDisc(int nIndex, int& nStart, int& nEnd)
{
    nStart = 0;
    nEnd = 0;
    const CBurnQueueData* pData = m_manager.GetBurnQueueDataAt(m_burnList, nIndex, false);
    const CWString strDiscs = pData ? pData->strDiscNumbers : CWString();
    const int nDash = strDiscs.Find(u'-');
    // No disc numbers gives 0, which matches no disc because they count from 1, so such an entry
    // is not laid out.
    const int nFirst = strDiscs.IsEmpty()
                           ? 0
                           : std::atoi(strDiscs.Left(nDash >= 0 ? nDash : strDiscs.GetLength()).ToUtf8().c_str());
    if (nDash < 0) {
        if (nFirst != m_nDiscNumber)
            return 0;
        CMediaFile* pFile = m_burnList.GetFileAt(nIndex);
        // At least 1, because 0 means "not on this disc" and would drop files without a duration
        // from a data disc.
        return std::max<int>(1, pFile ? static_cast<int>(pFile->GetInt64(u"Duration")) : 0);
    }
    const int nLast = std::atoi(strDiscs.MidFrom(nDash + 1).ToUtf8().c_str());
    if (m_nDiscNumber < nFirst || m_nDiscNumber > nLast)
        return 0;
    // pData is set here: a dash was found, and the text it was found in came from it.
    CWStringArray astrPairs;
    (void)astrPairs.Split(pData->strSplitRanges, u" ", false, ESplitEmpty::NoItemForEmptyText);
    const int nPair = m_nDiscNumber - nFirst;
    if (nPair >= astrPairs.GetCount())
        return 0;
    const CWString& strPair = astrPairs[nPair];
    const int nPairDash = strPair.Find(u'-');
    nStart = std::atoi(strPair.Left(nPairDash).ToUtf8().c_str());
    nEnd = std::atoi(strPair.MidFrom(nPairDash + 1).ToUtf8().c_str());
    return nEnd - nStart + 3;
}

// Adds one entry to the control's layout. False when it has no file, there is no control, or it
// belongs to another disc; the first and last track are then left unchanged.
bool CCDWriterDlg::AddTrackToLayout(int nIndex, float fGain)
{
    CMediaFile* pFile = m_burnList.GetFileAt(nIndex);
    if (!pFile || !m_spControl)
        return false;
    (void)m_manager.GetBurnQueueDataAt(m_burnList, nIndex, true);
    int nStart = 0;
    int nEnd = 0;
    if (GetTrackTimeOnDisc(nIndex, nStart, nEnd) == 0)
        return false;
    SCdWriterTrack track;
    track.strSource = Utf8(pFile->GetString(u"Filename"));
    track.strDiscPath = Utf8(DiscPathOf(nIndex));
    track.strTitle = Utf8(pFile->GetString(u"Name"));
    track.strArtist = Utf8(pFile->GetString(u"Artist"));
    // The range is "start,end" in milliseconds, and a bare comma leaves both ends open for the
    // whole file. A portion from 1800 to 2400 seconds becomes "1800000,2400000".
    track.strRange = ",";
    // A portion of a file split over discs always carries its own range, also one from 0.
    if (nEnd > 0)
        track.strRange = std::to_string(int64_t(nStart) * 1000) + "," + std::to_string(int64_t(nEnd) * 1000);
    // Thousandths of a dB, rounded: -7.25 dB becomes -7250.
    track.nGainMilliDb = static_cast<int>(std::lround(fGain * 1000.0F));
    // Playlists and files without a duration are left as they are even when the target format
    // would not keep them.
    if (m_nCDType != 0 && m_spTranscoder && pFile->GetString(u"Media Type") == u"Audio" &&
        pFile->GetString(u"File Type").CompareNoCase(u"m3u") != 0 && pFile->GetInt64(u"Duration") > 0 &&
        m_spTranscoder->NeedsTranscoding(pFile->GetString(u"Filename"), pFile->GetString(u"Bitrate"))) {
        // Converted, the file takes the target's type on the disc.
        const CWString strExt = m_spTranscoder->GetTargetExtension();
        CWString strDiscPath = CWString::FromUtf8(track.strDiscPath.c_str());
        const int nDot = strDiscPath.ReverseFind(u'.');
        const int nSlash = strDiscPath.ReverseFind(u'/');
        // A dot counts as the start of an extension when it follows the last slash.
        // "Live.1999/track" thus becomes "Live.1999/track.mp3" instead of losing part of its
        // folder.
        if (nDot > nSlash)
            strDiscPath = strDiscPath.Left(nDot);
        strDiscPath += u"." + strExt;
        track.strDiscPath = Utf8(strDiscPath);
        track.bTranscode = true;
        // The queue entry takes the new name too, so that DiscPathOf gives the playlist the file
        // as it will be on the disc.
        if (CBurnQueueData* pData = m_manager.GetBurnQueueDataAt(m_burnList, nIndex, false))
            pData->strDiscName = GetPathFileName(strDiscPath);
    }
    m_nFirstTrack = std::min(m_nFirstTrack, nIndex);
    m_nLastTrack = std::max(m_nLastTrack, nIndex);
    m_spControl->AddTrack(track);
    return true;
}

// Writes the playlist to the temp folder and returns true when it is complete and belongs in the
// layout. StartWriting calls it after the tracks are laid out, so converted files appear under
// their new names.
bool CCDWriterDlg::WritePlaylistFile()
{
    CWString strTemp = CPropertiesFileLocationDlg().GetTempLocation();
    // The name is appended directly, so the temp location has to end in a separator.
    m_strTempPlaylistPath = strTemp + u"Playlist.m3u";
    std::string strLines;
    // A playlist already on an appendable disc is carried over.
    if (FILE* pOld = std::fopen(Utf8(BurnFolderPath(m_strDrive) + u"Playlist.m3u").c_str(), "rb")) {
        char szLine[4096];
        while (std::fgets(szLine, sizeof(szLine), pOld)) {
            std::string strLine = szLine;
            // Either kind of line ending is removed, so that old and new lines both end in CR LF.
            while (!strLine.empty() && (strLine.back() == '\n' || strLine.back() == '\r'))
                strLine.pop_back();
            strLines += strLine + "\r\n";
        }
        std::fclose(pOld);
    }
    bool bAny = false;
    for (int i = 0; i < m_burnList.GetCount(); ++i) {
        CMediaFile* pFile = m_burnList.GetFileAt(i);
        if (!pFile || pFile->GetString(u"Media Type") != u"Audio")
            continue;
        strLines += Utf8(DiscPathOf(i)) + "\r\n";
        bAny = true;
    }
    // Lines carried over are no reason to write a playlist; the list itself has to hold audio.
    if (!bAny)
        return false;
    FILE* pFile = std::fopen(Utf8(m_strTempPlaylistPath).c_str(), "wb");
    if (!pFile)
        return false;
    const bool bWritten = std::fwrite(strLines.data(), 1, strLines.size(), pFile) == strLines.size();
    // fclose stands first so that the file is closed after a short write too. Its result counts
    // because buffered data may not reach the disk until then.
    return std::fclose(pFile) == 0 && bWritten;
}

// Sums up the list for the disc: a value shared by all files is kept, a differing artist or album
// becomes "Various", and a differing genre or year is left empty. Texts the user has edited take
// precedence over the collected ones.
void CCDWriterDlg::GetCDText(CWString& strTitle, CWString& strArtist, CWString& strGenre, CWString& strYear)
{
    strTitle.Empty();
    strArtist.Empty();
    strGenre.Empty();
    strYear.Empty();
    for (int i = 0; i < m_burnList.GetCount(); ++i) {
        CMediaFile* pFile = m_burnList.GetFileAt(i);
        if (!pFile)
            continue;
        const CWString strFileArtist = pFile->GetString(u"Artist");
        const CWString strAlbum = pFile->GetString(u"Album");
        const CWString strFileGenre = pFile->GetString(u"Genre");
        const CWString strFileYear = pFile->GetString(u"Date (year)");
        // The first entry supplies the values that the later ones are compared with.
        if (i == 0) {
            strArtist = strFileArtist;
            strTitle = strAlbum;
            strGenre = strFileGenre;
            strYear = strFileYear;
            continue;
        }
        if (strFileArtist != strArtist)
            strArtist = u"Various";
        if (strAlbum != strTitle)
            strTitle = u"Various";
        if (strFileGenre != strGenre)
            strGenre.Empty();
        if (strFileYear != strYear)
            strYear.Empty();
    }
    // An edited text that is empty gives way to the collected one.
    if (m_strCDTextArtist.IsNotEmpty())
        strArtist = m_strCDTextArtist;
    if (m_strCDTextTitle.IsNotEmpty())
        strTitle = m_strCDTextTitle;
}

void CCDWriterDlg::SetCDText(const CWString& strTitle, const CWString& strArtist)
{
    m_strCDTextTitle = strTitle;
    m_strCDTextArtist = strArtist;
}

bool CCDWriterDlg::EditCDText()
{
    CWString strTitle, strArtist, strGenre, strYear;
    GetCDText(strTitle, strArtist, strGenre, strYear);
    if (!ShowEditCDText(strArtist, strTitle))
        return false;
    // Once accepted, both texts are fixed: later changes to the list no longer affect them until
    // EndBurn clears them. The dialog takes the artist first, SetCDText the title.
    SetCDText(strTitle, strArtist);
    return true;
}

bool CCDWriterDlg::HasTempSpace(const CWString& strFolder, int64_t& nFree, int64_t& nNeeded)
{
    nFree = 0;
    nNeeded = 0;
    CCDWriterDriveList drives;
    (void)drives.SelectDrive(m_strDrive);
    // Data discs and direct decoding need no temp files, so both sizes stay 0.
    if (m_nCDType != 0 || drives.GetDirectDecoding() != 0)
        return true;
    int64_t nSeconds = 0;
    for (int i = 0; i < m_burnList.GetCount(); ++i) {
        if (CMediaFile* pFile = m_burnList.GetFileAt(i))
            nSeconds += pFile->GetInt64(u"Duration");
    }
    // A list of 240 seconds needs 240 x 176400 + 10000 = 42346000 bytes. The sum is kept in 64
    // bits, since an hour and a half of audio is already close to a billion bytes.
    nNeeded = nSeconds * kTempBytesPerSecond + kTempSpareBytes;
    // When the free space cannot be read, the burn is not held up for it.
    if (!GetFreeDiskSpace(strFolder, nFree))
        return true;
    return nFree >= nNeeded;
}
