#pragma once
// CCDWriterDriveList: the writer drives (stored under "CD Writer", one sub-key per drive named
// "<drive> <vendor> <product>") and the burning options, loaded when the list is built; every
// user builds a short-lived one. DetectWriters refreshes the drives from the CD writer control.
// A drive's "DriveLetter" is its device path ("/dev/sr0") or a stdio: pseudo-drive's file.
// A detection whose control fails keeps the stored drives: only a control that answered may
// drop a drive. Detections that overlap write "CD Writer" one after the other.
// CCDWriterDetectThread runs one detection in the background at start-up.
// Thread: a list belongs to the thread that built it; the detection thread builds its own.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "system/threads/Thread.h"

class ICdWriter;

struct CCDWriterDrive {
    CWString strName;
    CWString strDriveLetter;
    int nTargetId = 0;
    int nLun = 0;
    int nAdapter = 0;
    int nMaxSpeed = 1;
    int nSelectedSpeed = 0;
    int nBurnProof = 0;
    bool bPresent = false;
};

inline constexpr const char16_t* kCDWriterKey = u"CD Writer";

class CCDWriterDriveList {
public:
    CCDWriterDriveList();
    ~CCDWriterDriveList();
    CCDWriterDriveList(const CCDWriterDriveList&) = delete;
    CCDWriterDriveList& operator=(const CCDWriterDriveList&) = delete;

    void LoadOptions();
    static void LoadSettings(std::vector<CCDWriterDrive>& aDrives);
    static void SaveSettings(const std::vector<CCDWriterDrive>& aDrives);
    static void ClearSettings();
    void SaveAll();
    // False with the error shown when the control cannot be made.
    bool CreateWriterControl();
    ICdWriter* GetWriterControl() const { return m_spControl.get(); }
    // The number of drives after the detection.
    int DetectWriters();
    void ValidateSelection();
    int GetSelectedIndex();
    bool SelectDrive(const CWString& strDrive);
    CWString GetSelectedDrive() const;
    bool GetSelectedAddress(int& nAdapter, int& nTargetId, int& nLun) const;
    const CCDWriterDrive* GetSelected() const;
    void SetSelectedDrive(int nIndex, int nSpeed);
    CWStringArray GetWriterNames() const;
    CWStringArray GetDriveDescription() const;
    // "Max" then "1 X" up to the drive's maximum; nSelected the position of its chosen speed.
    bool GetSpeedChoices(int nIndex, CWStringArray& astrChoices, int& nSelected);
    int GetDirectDecoding() const;
    void SetPlaySound(bool bEnabled, const CWString& strSoundFile);

    const std::vector<CCDWriterDrive>& GetDrives() const { return m_aDrives; }

    int m_nCloseDisc = 0;
    int m_nUsePlaybackSettings = 0;
    int m_nEjectAfterBurn = 1;
    int m_nTestMode = 0;
    int m_nDirectDecoding = 1;
    int m_nWriteCDText = 1;
    int m_nIsoVersion = 1;
    int m_nDataFileSystem = 0;
    int m_nPlaySoundAfterBurn = 0;
    CWString m_strCompleteSoundFile = u"chord.wav";
    CWString m_strWriterName;
    int m_nEjectAfterRipping = 1;
    CWStringArray m_astrSpeedChoices;

private:
    std::vector<CCDWriterDrive> m_aDrives;
    std::unique_ptr<ICdWriter> m_spControl;
};

class CCDWriterDetectThread final : public CThread {
public:
    CCDWriterDetectThread();
    ~CCDWriterDetectThread() override;

protected:
    int Thread() override;
};
