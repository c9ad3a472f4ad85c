#pragma once
// CCDWriterDlg: the burner of one writer drive. It holds the drive's CD writer control, pushes
// the drive settings into it, keeps what it last said about the inserted disc, owns the drive's
// burn queue and the burn list, and answers the queue's and pages' questions about capacity.
// Capacities: data = freeBlocks / 75 seconds x 153,600 bytes less 3 MiB (at least 0) on a
// present, writable disc; audio = s = freeBlocks / 75, 176,400 bytes a second, s - 10 seconds
// (0 below 11) on a present, blank disc; -1 in both without valid disc information.
// Thread: the UI thread.

#include <cstdint>
#include <memory>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/disc/CdWriter.h"

class CHVBurnManager;
class CBurnQueue;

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
    void EstimateSizes(CMediaInfoArray& files);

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
    CHVBurnManager& m_manager;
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
};
