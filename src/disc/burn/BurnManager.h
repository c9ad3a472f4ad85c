#pragma once
// CHVBurnManager: the one way to the burners. One burner per writer drive, made when first
// asked for (drive keys compared without case), and the per-file burn data that every drive's
// queue shares, numbered from 1 and never reused while the program runs. The tools core makes
// it on first use (GetCDWriters). Queries that the disc analyser makes on its own thread are
// carried to the UI thread (OnUiThread): the manager and its burners have no lock.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "disc/burn/BurnQueue.h"
#include "disc/burn/CDWriterDlg.h"

class CHVBurnManager final : public CBurnManager {
public:
    CHVBurnManager();
    ~CHVBurnManager() override;

    // CBurnManager
    CWStringArray GetDriveDescriptions() override;
    SBurnerSettings GetBurnerSettings() override;
    int ShowBurnCompleteDialog() override { return 0; }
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

private:
    std::map<CWString, std::unique_ptr<CCDWriterDlg>> m_mapWriters; // keys upper-cased
    std::map<int, std::unique_ptr<CBurnQueueData>> m_mapBurnData;
    int m_nNextBurnDataId = 1;
    int m_nLastBurnVolumeId = -1;
};

// Makes the manager the tools core's CD writers, installs the burn jobs of the pages, the
// writer drives' queues in their views, and the writer detection at start-up.
void InstallBurnManager();
