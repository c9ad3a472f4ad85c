#pragma once
// CHVBurnManager: the one way to the burners. One burner per writer drive, made when first
// asked for (drive keys compared without case), and the per-file burn data that every drive's
// queue shares, numbered from 1 and never reused while the program runs. The tools core makes
// it on first use (GetCDWriters). Queries that the disc analyser makes on its own thread are
// carried to the UI thread (OnUiThread): the manager and its burners have no lock.
// Thread: the UI thread.

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/core/Tools.h"
#include "disc/burn/BurnQueue.h"
#include "disc/burn/CDWriterDlg.h"

struct SBurnQueueStatus {
    CWString strText;
    int nDiscType = 0;
    bool bHasFiles = false;
    bool bAudio = false;
    int64_t nCapacityBytes = -1;
    int64_t nQueuedBytes = 0;
    int nCapacitySeconds = -1;
    int nQueuedSeconds = 0;
    int nPercentUsed = 0;
};

// "%d %s - %s": the file count with its noun and the size (whole MiB for data, whole minutes
// for audio).
CWString FormatQueueSummary(int nFiles, bool bData, int nSeconds, int64_t nBytes);
// Whether the inserted disc suits the burn; a DVD for an audio burn says so.
bool HasUsableDisc(const SBurnQueueStatus& status, bool& bDvdInAudioMode);
// Whether a queued file can be burned in the mode (0 audio, 1 data); the reason when not. The
// default checks that the file is there and readable; the transfer status checker installs
// itself here.
using BurnFileChecker = std::function<bool(CMediaFile* pFile, int nMode, CWString& strReason)>;
void SetBurnFileChecker(BurnFileChecker fnCheck);
bool IsFileBurnable(CMediaFile* pFile, int nMode, CWString& strReason);

class CHVBurnManager final : public CBurnManager {
public:
    CHVBurnManager();
    ~CHVBurnManager() override;

    // CBurnManager
    CWStringArray GetDriveDescriptions() override;
    SBurnerSettings GetBurnerSettings() override;
    int ShowBurnCompleteDialog() override;
    bool IsDriveBusy(const CWString& strDrive) override { return IsDriveBusy(strDrive, false, nullptr); }
    CHVTool* GetWriter(const CWString& strDrive, bool bCreate) override { return GetBurner(strDrive, bCreate); }
    CHVTool* GetWriterDrive(const CWString& strDrive, bool bCreate) override;

    CCDWriterDlg* GetBurner(const CWString& strDrive, bool bCreate);
    CBurnQueue* GetQueue(const CWString& strDrive, bool bCreate);
    CWString GetDefaultWriterDrive();
    bool IsAudioModeWriter(const CWString& strDrive);
    bool IsDriveBusy(const CWString& strDrive, bool bIncludeQueued, int* pAudioBusy);
    void ResetDiscStatus(const CWString& strDrive);
    bool HasWritableDisc(const CWString& strDrive);
    void RefreshWriters();
    std::vector<CCDWriterDlg*> GetWriterList() const;

    CBurnQueueData* GetBurnQueueDataAt(CMediaInfoArray& list, int nIndex, bool bCreate);
    CBurnQueueData* FindBurnQueueData(int nId) const;
    void PruneBurnQueueData();
    int GetLastBurnVolumeId() const { return m_nLastBurnVolumeId; }
    void SetLastBurnVolumeId(int nId) { m_nLastBurnVolumeId = nId; }
    // Texts the burn notifications name by id (each taken once).
    int StoreText(const CWString& strText);
    CWString TakeText(int nId);
    // An audio queue can still be burned when every file in it can.
    bool CanBurnQueue(const CWString& strDrive);

    // ---- The queue's status, its checks and the start of its burn
    bool GetQueueStatus(const CWString& strDrive, SBurnQueueStatus& status, bool bRefresh);
    bool HasQueuedFiles(const CWString& strDrive);
    bool CanStartBurn(const CWString& strDrive);
    bool CheckUnburnableTracks(const CWString& strDrive);
    bool CheckQueueBeforeBurn(const CWString& strDrive, bool& bCheckFailed);
    bool ClearQueue(const CWString& strDrive);

private:
    std::map<CWString, std::unique_ptr<CCDWriterDlg>> m_mapWriters; // keys upper-cased
    std::unordered_map<int, std::unique_ptr<CBurnQueueData>> m_mapBurnData;
    int m_nNextBurnDataId = 1;
    int m_nLastBurnVolumeId = -1;
    std::map<int, CWString> m_mapTexts;
    int m_nNextTextId = 1;
};

// The burn-complete question the manager asks; the dialog unless a test installs its answers.
void SetBurnCompleteAsker(std::function<int()> fnAsk);

// Makes the manager the tools core's CD writers, installs the burn jobs of the pages, the
// writer drives' queues in their views, and the writer detection at start-up.
void InstallBurnManager();
