#pragma once
// CRipManager: the tools core's one rip object. It turns the ticked CD tracks of the rip list
// into work for the rip queue, owns that queue and answers the rip pages (ICDRipJobs).
// CRipTrackList: the CD tracks offered for ripping, each with its status text.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "disc/rip/RipQueue.h"
#include "ui/main/jobpages/JobServices.h"

class CRipTrackList final : public CHVTool {
public:
    CRipTrackList();
    // Adds a "cda" record that is not excluded, or replaces a listed one's status text.
    bool AddTrack(CMediaFile* pRecord, const CWString& strStatus);
    void AddTracks(const CMediaInfoArray& list);
    void RemoveMissingTracks();
    void SetTrackStatus(int nKey, const CWString& strText);
    CWString GetTrackStatus(int nKey) const;
    void Clear();
    const CMediaInfoArray& GetTracks() const { return m_tracks; }
    const std::vector<CWString>& GetStatusTexts() const { return m_astrStatus; }

private:
    CMediaInfoArray m_tracks;
    std::vector<CWString> m_astrStatus;
};

class CHVRipManager final : public CRipManager, public ICDRipJobs {
public:
    CHVRipManager();
    ~CHVRipManager() override;

    // CRipManager
    bool IsIdle() const override { return m_bDone; }
    void CancelRip() override;
    void StopForExit() override;

    // ICDRipJobs
    bool IsIdle() override { return m_bDone; }
    void SetIdle() override { m_bDone = true; }
    bool IsCancelled() override { return m_bCancelled; }
    int GetRetryRequest() override { return m_nFollowUp == IDRETRY ? 1 : 0; }
    bool IsAutoRip() override { return m_nAutoRipMode != 0 && m_nFollowUp == m_nAutoRipMode; }
    CWString GetLastError() override { return m_strStatus; }
    int GetProgress() override;
    bool HasQueue() override { return m_spQueue != nullptr; }
    bool IsQueueIdle() override { return !m_spQueue || m_spQueue->IsIdle(); }
    double GetSpeed() override { return m_spQueue ? m_spQueue->GetRate() : 0.0; }
    void GetStatusText(CWString& strFirst, CWString& strSecond) override;
    void ReleaseQueue() override;
    void StartRip(bool bRestart) override;
    void ClearRipList() override;
    void FillRipList() override;
    void GetRipList(CMediaInfoArray& files) override;
    void GetDiscTracks(CMediaInfoArray& files) override;
    bool IsRipping(const CWString& strDrive) override;
    void OnRipSelectionChanged() override;
    CWString GetTrackStatus(int nFileKey) override;

    // Starts a rip of every audio CD track of the drive.
    void RipDrive(const CWString& strDrive);
    void OnQueueEvent(int nMessage, intptr_t wParam, const CWString& strText, CRipTask* pTask);

private:
    static void QueueCallback(int nMessage, intptr_t wParam, const CWString& strText, CRipTask* pTask, void* pUser);
    void SetStatus(const CWString& strText);
    void OnRipComplete();

    std::unique_ptr<CRipQueue> m_spQueue;
    int m_nFollowUp = 0;
    bool m_bDone = true;
    bool m_bCancelled = false;
    bool m_bCueFiles = false;
    bool m_bParallel = false;
    int m_nAutoRipMode = 1;
    int m_nPercent = 0;
    std::map<const CRipTask*, uint64_t> m_trackUpdateTicks;
    uint64_t m_nLastProgressPost = 0;
    CWString m_strStatus;
};

// The tools core's rip manager and rip list, the rip pages' ICDRipJobs, the built-in encoders
// and "/Rip".
void InstallRipManager();
CRipTrackList* GetRipTrackList();
// The tools core's rip manager; null without the tools core.
CHVRipManager* GetRipManager();
