#pragma once
// The two analog level dialogs. "Analog CD Rip (Copy) Volume Setting" (CAnalogCopyVolumeDlg)
// finds the CD input volume for analog copying by playing 4-second pieces of the disc in the
// drive and recording them (CAnalogLevelSearch), or takes it by hand from its slider; the
// caller shows the text of a non-zero result code. "Auto Volume Adjustment"
// (CAutoVolumeAdjustDlg) moves the recorder's source volume every 3 s while the user plays a
// loud part, until the level holds without clipping.
// Rulings:
// - The recording mixer is the Sound Recorder's; without one the volumes are only reckoned.
// - The playback zone is not muted during the test: the zones have no mute yet.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "disc/analog/LevelSearch.h"
#include "disc/analog/RecorderControl.h"
#include "platform/afx/Dialog.h"

class ICdManager;

inline constexpr UINT kAnalogCopyVolumeDlgId = 233;
inline constexpr int kAnalogSliderId = 1143;
inline constexpr int kAnalogProgressId = 1169;
inline constexpr int kAnalogVolumeId = 1171;
inline constexpr int kAnalogClippingId = 1173;
inline constexpr int kAnalogLoudnessId = 1174;
inline constexpr int kAnalogStartId = 3;
inline constexpr int kAnalogStopId = 1633;

class CAnalogCopyVolumeDlg : public CDialog {
public:
    explicit CAnalogCopyVolumeDlg(ICdManager& cd, CWnd* pParentWnd = nullptr);
    ~CAnalogCopyVolumeDlg() override;
    void SetDrive(const CWString& strDrive) { m_strDrive = strDrive; }

    // The test volume, and the result.
    int m_nVolume = 50;
    // The result code (VolumeTestResultText).
    int m_nErrorCode = 0;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    void StartTest();
    void StopTest();

private:
    void RunLevelTest();
    bool MeasureSegment(int nPositionMs, SLevelMeasurement& measurement, int& nCode);
    void ApplyVolume(int nVolume);
    void ShowMeasurement(const SLevelMeasurement& measurement);
    void EnableControls(bool bTesting);

    ICdManager& m_cd;
    CWString m_strDrive;
    std::unique_ptr<IRecorderControl> m_spRecorder;
    int m_nDevice = 0;
    int m_nProgress = 0;
    bool m_bStop = false;
};

inline constexpr UINT kAutoVolumeAdjustDlgId = 234;
inline constexpr int kAutoClippingId = 1178;
inline constexpr int kAutoLoudnessId = 1179;
inline constexpr int kAutoVolumeId = 1180;
inline constexpr int kAutoProgressId = 1177;
inline constexpr int kNoMixerControl = 4096;

class CAutoVolumeAdjustDlg : public CDialog {
public:
    explicit CAutoVolumeAdjustDlg(int nRecordingDevice, CWnd* pParentWnd = nullptr);
    ~CAutoVolumeAdjustDlg() override;
    void SetMixerControl(int nControlId, const CWString& strName);

    int GetVolume() const { return m_adjuster.GetVolume(); }
    // 0 normal, 1 cancelled, 4 no sound.
    int m_nEndFlag = 0;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnCancel() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    void StartTest();
    void FinishTest(int nCode);
    // Timer 1's step (also for tests).
    void OnAdjustTimer();

private:
    void ApplyVolume(int nVolume);
    SLevelMeasurement ReadAndShow();

    int m_nDevice;
    int m_nControlId = kNoMixerControl;
    CWString m_strControlName;
    std::unique_ptr<IRecorderControl> m_spRecorder;
    CAutoVolumeAdjuster m_adjuster;
    bool m_bRunning = false;
};

// The recorder's options know it by this name.
using CAutoVolumeDlg = CAutoVolumeAdjustDlg;
