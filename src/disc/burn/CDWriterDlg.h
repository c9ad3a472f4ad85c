#pragma once
// CCDWriterDlg: the burner of one writer drive. It holds the drive's CD writer control, pushes
// the drive settings into it, keeps what it last said about the inserted disc, owns the drive's
// burn queue and the burn list, and answers the queue's and pages' questions about capacity.
// Capacities: data = freeBlocks / 75 seconds x 153,600 bytes less 3 MiB (at least 0) on a
// present, writable disc; audio = s = freeBlocks / 75, 176,400 bytes a second, s - 10 seconds
// (0 below 11) on a present, blank disc; -1 in both without valid disc information.
// A burn runs on the control's thread; its events come back to the UI thread through posted
// tasks (never from inside a control call), so the questions asked when a disc is done may
// start the next write. The burn phase timer is the burner's own, made for each burn: it times
// preparing, writing and closing, and keeps its averages under "CD Writer".
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/disc/CdWriter.h"

class CHVBurnManager;
class CBurnQueue;
struct CBurnQueueData;
class CMediaFile;
class CBurnPhaseTimer;
class CBurnTranscoder;
class CBusyDisplay;

// The question asked while waiting for the next disc or copy: true when a suitable disc is in.
// The default is the waiting dialog; tests script it.
using BurnDiscWaiter = std::function<bool(ICdWriter& control, bool bAudio, const CWString& strLabel,
                                          int nRequiredSeconds, int64_t nRequiredBytes, const CWString& strCaption)>;
void SetBurnDiscWaiter(BurnDiscWaiter fnWait);
// Whether a stored file name lies on the volume path, compared by whole path components.
bool IsPathOnVolume(const CWString& strPath, const CWString& strVolume);

struct SBurnStatus {
    int64_t nCapacityBytes = -1;
    int nCapacitySeconds = -1;
    int nDiscType = 0;
    bool bAudio = false;
    int nTotalSeconds = 0;
    int64_t nTotalBytes = 0;
    int nDiscCount = 0;
};

class CCDWriterDlg : public CHVTool {
public:
    CCDWriterDlg(CHVBurnManager& manager, const CWString& strDrive);
    ~CCDWriterDlg() override;

    bool Initialize();
    void ApplyDriveSettings();
    void RefreshDiscInfo();
    void ClearDiscInfo();
    bool HasWritableDisc();
    bool CanEraseDisc();
    void GetDiscCapacity(int64_t& nBytes, int& nSeconds, bool bRefresh);
    SBurnStatus GetBurnStatus(bool bRefresh);
    bool SetBurnList(const CMediaInfoArray& files, int nDiscCount);
    // The same, taking the list's entries (left empty when taken).
    bool SetBurnList(CMediaInfoArray&& files, int nDiscCount);
    bool IsBusy(bool bIncludeQueued, int* pAudioBusy);
    void RefreshDrive();
    CBurnQueue* GetBurnQueue(bool bCreate);
    void SetCDType(int nType);
    int GetCDType() const { return m_nCDType; }
    void SetDiscName(const CWString& strName);
    const CWString& GetDiscName() const { return m_strDiscName; }
    void SetStatusText(const CWString& strText);
    const CWString& GetStatusText() const { return m_strStatusText; }
    // The burn list's tracks for the disc label program.
    bool PrintLabels();
    void SetFolderTemplate(const CWString& strTemplate);
    void SetFileTemplate(const CWString& strTemplate);
    const CWString& GetFolderTemplate() const { return m_strFolderTemplate; }
    // The estimated size of each entry on the disc (its burn data's burnBytes).
    // pResolved, when given, receives each file's burn data by position.
    void EstimateSizes(CMediaInfoArray& files, std::vector<CBurnQueueData*>* pResolved = nullptr);

    // ---- The burn run
    bool StartBurn();
    bool StartWriting();
    bool CancelBurn();
    void EndBurn(bool bClear);
    void ResetBurn(bool bResetType);
    void OnErrorCdwriterctrl(const CWString& strError);
    void OnFinishedCdwriterctrl(int nDiscId);
    void OnStatusCdwriterctrl(const CWString& strText);
    void OnClearTrackCdwriterctrl(int nIgnored);
    void OnProgressCdwriterctrl(int nTrack, int nTrackDone, int nTrackTotal, int nDiscDone, int nDiscTotal,
                                int nPercent);
    bool IsTestWrite() const { return m_bTestWrite; }
    bool IsBurning() const { return m_bBusy; }
    int GetDiscNumber() const { return m_nDiscNumber; }
    int GetCopyNumber() const { return m_nCopyNumber; }

    // ---- Progress
    void SetTrackProgress(int nPercent, bool bTrackChanged);
    void SetTotalProgress(int nPercent);
    int GetTrackPercent(int nIndex) const;
    CWString GetProgressText() const;
    CWString GetTrackStatusText(int nIndex);
    CWString GetTrackStatusTextByKey(int nFileKey);
    int GetCurrentTrack() const { return m_nPreparingTrack >= 0 ? m_nPreparingTrack : m_nWritingTrack; }
    int GetTotalPercent() const { return m_nTotalPercent; }

    // ---- Track preparation
    bool AddTrackToLayout(int nIndex, float fGain);
    int GetTrackTimeOnDisc(int nIndex, int& nStart, int& nEnd);
    bool WritePlaylistFile();
    void GetCDText(CWString& strTitle, CWString& strArtist, CWString& strGenre, CWString& strYear);
    void SetCDText(const CWString& strTitle, const CWString& strArtist);
    bool EditCDText();
    bool HasTempSpace(const CWString& strFolder, int64_t& nFree, int64_t& nNeeded);
    // With the playback's replay gain on, offers the analysis of a burn list that lacks gains.
    void CheckReplayGain();
    const CWString& GetTempPlaylistPath() const { return m_strTempPlaylistPath; }

    // ---- Names on a data disc
    void GetDiscPath(CMediaFile* pFile, CWString& strFolder, CWString& strName, const CWString& strSubfolder);
    bool UpdateDiscFileName(CBurnQueueData* pData, CMediaFile* pFile, const CWString& strSubfolder);
    // pProgress (may be null) shows "Building CD filenames... (%d of %d)" every fifth file and
    // at the last.
    void BuildDiscFileNames(CMediaInfoArray& files, CBusyDisplay* pProgress, const CWString& strSubfolder);
    // Asks for the rules (unless bShowDialog is off) and renames the queue; false when cancelled.
    bool RenameDiscFiles(bool bFoldersMode, bool bShowDialog);

    // ---- Closing and erasing
    bool CloseDisc();
    bool EraseDisc();

    int GetOverflowChoice() const { return m_nOverflowChoice; }
    void SetOverflowChoice(int nChoice) { m_nOverflowChoice = nChoice; }
    const CWString& GetDrive() const { return m_strDrive; }
    const CWString& GetFileTemplate() const { return m_strFileTemplate; }
    const CMediaInfoArray& GetBurnList() const { return m_burnList; }
    int GetDiscCount() const { return m_nDiscCount; }
    bool IsInitialised() const { return m_bInitialised; }
    ICdWriter* GetControl() const { return m_spControl.get(); }
    const SCdWriterDisc& GetDiscInfo() const { return m_disc; }
    bool IsDiscInfoValid() const { return m_bDiscValid; }

private:
    class CEvents;
    // The waiting and the burn-complete questions after a disc; false when the loop ended.
    void RunFollowUps();
    bool WaitForNextDisc();
    void CloseCurrentTrack();
    void OnEraseFinished();
    // A disc that holds data is written over only when the user says so (headless: never).
    bool ConfirmWritingOverData();
    // The control reports to this burner from now on.
    void AttachEvents();
    void DetachEvents();
    bool WriteCDPlayerIni(int nDiscId);
    // The tracks of the audio CD just burned become the library's CD tracks of the drive,
    // with the fields of the files they were burned from.
    void EnterBurnedTracks();
    void PostNotification(int nCode, intptr_t nParam);
    CWString DiscPathOf(int nIndex) const;
    int64_t GetTrackKey(int nIndex) const;

    CHVBurnManager& m_manager;
    std::shared_ptr<CEvents> m_spEvents;
    std::unique_ptr<ICdWriter> m_spControl;
    CWString m_strDrive;
    CMediaInfoArray m_burnList;
    bool m_bInitialised = false;
    bool m_bTestWrite = false;
    bool m_bBusy = false;
    CWString m_strStatusText;
    std::unique_ptr<CBurnQueue> m_spQueue;
    CWString m_strDiscName;
    int m_nCDType = -1;
    CWString m_strFolderTemplate;
    CWString m_strFileTemplate;
    bool m_bDiscValid = false;
    SCdWriterDisc m_disc;
    int m_nDiscNumber = 1;
    int m_nDiscCount = 0;
    int m_nFirstDiscSeconds = 0;
    int64_t m_nFirstDiscBytes = 0;
    int m_nOverflowChoice = 0;
    int m_nCopyNumber = 1;
    int m_nFirstTrack = 0;
    int m_nLastTrack = 0;
    int m_nPreparingTrack = -1;
    int m_nWritingTrack = -1;
    int m_nTrackPercent = -1;
    int m_nTotalPercent = -1;
    int m_nReplayGainMode = 0;
    bool m_bErasing = false;
    CWString m_strTempPlaylistPath;
    CWString m_strCDTextTitle;
    CWString m_strCDTextArtist;
    std::unique_ptr<CBurnPhaseTimer> m_spTimer;
    std::unique_ptr<CBurnTranscoder> m_spTranscoder; // while a layout is made
};
