#pragma once
// CPropertiesRecorderDlg: the Options page "Recorder": the recording device and source line,
// the recording volume (with "Auto", the automatic volume adjustment on the chosen line),
// waiting for sound, the maximum track length and the automatic track splitting values. The
// page's controls live on a child form made from dialog template 224; the settings are the
// ones CRecorderSettings reads for the Sound Recorder, written when the Options dialog saves.
// Numbers that are no numbers read as 0; the minimum gap and the minimum track length are kept
// to at most 3,000,000 ms and the gap level to 0..100 %.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "dialogs/recorder/RecorderSettings.h"
#include "platform/afx/Dialog.h"
#include "ui/main/options/OptionsPage.h"

inline constexpr UINT kRecorderOptionsTemplateId = 224;
inline constexpr int kRecorderDeviceBoxId = 1673;
inline constexpr int kRecorderSourceBoxId = 1159;
inline constexpr int kRecorderAutoVolumeId = 1179;
inline constexpr int kRecorderVolumeBarId = 1143;
inline constexpr int kRecorderVolumeTextId = 1678;
inline constexpr int kRecorderWaitBoxId = 1144;
inline constexpr int kRecorderMaximumBoxId = 1720;
inline constexpr int kRecorderMinutesEditId = 1656;
inline constexpr int kRecorderMinutesSpinId = 1721;
inline constexpr int kRecorderSplitBoxId = 1055;
inline constexpr int kRecorderTrimBoxId = 1640;
inline constexpr int kRecorderMinimumGapEditId = 1137;
inline constexpr int kRecorderGapLevelEditId = 1138;
inline constexpr int kRecorderMinimumTrackEditId = 1140;
inline constexpr int kRecorderSettingsHelpTopic = 31;

// What "Auto" runs for the mixer id, the source's component type and line name: the volume
// in percent, or -1 when the adjustment was cancelled or failed.
using RecorderAutoVolumeRunner =
    std::function<int(CWnd* pParent, int nMixerId, int nComponentType, const CWString& strLineName)>;
// Tests: null restores the Auto Volume Adjustment dialog.
void SetRecorderAutoVolumeRunner(RecorderAutoVolumeRunner fnRunner);

class CPropertiesRecorderDlg;

// The page's controls, made from template 224 as a child of the page.
class CRecorderOptionsForm : public CDialog {
public:
    explicit CRecorderOptionsForm(CRecorderSettings& settings);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    // The controls into the settings, which are then written.
    void Save();
    // The minutes after a spin step of nDelta (the up arrow reports -1 and adds 5).
    static int StepMinutes(int nMinutes, int nDelta);

private:
    void FillDevices();
    void FillSources();
    void EnableSplitting();
    void EnableMaximumLength();
    void ShowVolumePercent();
    void RunAutoVolume();
    int ReadNumber(int nId) const;
    bool IsChecked(int nId) const;

    CRecorderSettings& m_settings;
};

class CPropertiesRecorderDlg : public CPropertiesPageWnd {
public:
    CPropertiesRecorderDlg();
    ~CPropertiesRecorderDlg() override;
    const char* GetTypeName() const override { return "CPropertiesRecorderDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;

    const CRecorderSettings& GetSettings() const { return m_settings; }
    CRecorderOptionsForm* GetForm() const { return m_spForm.get(); }
    CWString GetSourceLineName() const { return m_settings.GetSource().strLineName; }
    CWString GetSourceDisplayName() const { return m_settings.GetSource().strDisplayName; }

protected:
    void OnDestroy() override;

private:
    CRecorderSettings m_settings;
    std::unique_ptr<CRecorderOptionsForm> m_spForm;
};

// Start-up: lists the page in the Options dialog.
void InstallRecorderOptionsPage();
