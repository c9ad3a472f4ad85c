#pragma once
// CrecorderDlg: the Sound Recorder (dialog 221). It records from the recording device into one
// track per song through the recording engine, shows a row per track, and passes each
// finished track through normalisation (when "Encoder Enable Normalization" is on), encoding
// or a move into place, and the library import with the recording's artist, album, name and
// track number. Opened modeless from Tools > "Sound Recorder...", or modal as "Timer
// Recording" from "/StartRecord", which "/StopRecord" of a later start ends through the
// registered message "Zantio Stop Recording". The modeless one is held by the tools core, so
// that a library switch or the exit finds the recording running.
// Rulings:
// - A failed track deletes only the destination file this run wrote; a move never replaces a
//   file that is already there (the destination is made unique).
// - After a failed step the remaining tracks are processed at once.
// - A "Recording" encoder that is not installed here records uncompressed wave files, and a
//   failed track keeps its wave file whatever "Delete Wave Files" says: no recording is lost.
// - A timer recording runs unattended: a failed track is logged, not shown in a message box.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "core/WString.h"
#include "dialogs/recorder/RecorderSettings.h"
#include "dialogs/recorder/RecordingEngine.h"
#include "dialogs/recorder/RecordingMixer.h"
#include "dialogs/recorder/TrackNaming.h"
#include "dialogs/recorder/WaveNormalizer.h"
#include "platform/afx/Dialog.h"
#include "system/modules/IEncoder.h"

class CEncoderPlugin;

inline constexpr UINT kRecorderDlgId = 221;
inline constexpr int kRecorderArtistId = 1132;
inline constexpr int kRecorderAlbumId = 1131;
inline constexpr int kRecorderTracksId = 1122;
inline constexpr int kRecorderListId = 7012;
inline constexpr int kRecorderPauseId = 1019;
inline constexpr int kRecorderSplitId = 1708;
inline constexpr int kRecorderOptionsId = 4;
inline constexpr int kRecorderHelpId = 9;
inline constexpr int kRecorderLeftLevelId = 1161;
inline constexpr int kRecorderRightLevelId = 1162;
inline constexpr int kRecorderStopCommand = 1633;
inline constexpr char16_t kTimerRecordingTitle[] = u"Timer Recording";
inline constexpr char16_t kStopRecordingMessage[] = u"Zantio Stop Recording";

// A recorded track's way through processing.
enum ETrackStatus {
    eTrackRecording = 1,
    eTrackReady = 2,
    eTrackNormalizing = 3,
    eTrackNormalized = 4,
    eTrackEncoding = 5,
    eTrackFinished = 6,
    eTrackFailed = 7,
};

struct SRecordedTrack {
    int nIndex = 0;
    int nStatus = eTrackRecording;
    CWString strName;
    CWString strTempFile;
    CWString strDestFile;
    bool bDestWritten = false;
};

class CrecorderDlg : public CDialog, public CHVModelessTool, public IRecorderSink, public IEncoderEvents {
public:
    explicit CrecorderDlg(CWnd* pParentWnd = nullptr);
    ~CrecorderDlg() override;

    HWND GetSafeHwnd() const override { return m_hWnd; }

    void StartTimerRecording(const CWString& strArtist, const CWString& strAlbum);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // ---- IRecorderSink
    void OnWaitingForSound(bool bDiscardLast) override;
    void OnTrackStarted(int nIndex, const CWString& strFileName) override;
    void OnError(int nIgnored, const CWString& strText) override;
    void OnTrackTime(int nIndex, int nSeconds) override;

    // ---- IEncoderEvents
    void VXEncoder_Finished(IVXEncoder* pEncoder) override;
    void VXEncoder_Failure(IVXEncoder* pEncoder, int nCode, const char16_t* pszMessage) override;
    void OnEncoderProgress(IVXEncoder* pEncoder, int nPercent) override;

    void OnPause();
    void OnSplitTrack();
    void OnTracks();
    void OnOptions();
    void ProcessTracks(bool bClosing);
    void FailUnfinishedTracks();

    const std::vector<SRecordedTrack>& GetTracks() const { return m_aTracks; }
    bool IsRecording() const { return m_bRecording; }

private:
    void Stop();
    void OnDestroy();
    void OnStopRecordingMessage(WPARAM wParam);
    void OnTimer(UINT_PTR nId);
    void UpdateTitle();
    void ApplyMixerSettings();
    void RestoreMixer();
    void InitTrackList();
    void SetRowText(int nRow, int nColumn, const CWString& strText);
    CWString GetRowText(int nRow, int nColumn) const;
    void EnsureRow(int nRow);
    int RowCount() const;
    void EndRecordingTrack(SRecordedTrack& track);
    void StartNextNormalization();
    void OnNormalizationDone();
    void EncodeNextTrack();
    void FailTrack(SRecordedTrack& track, const CWString& strMessage);
    void FinishTracks(bool bClosing);
    void ShowError(const CWString& strText);
    void EnableItem(int nId, bool bEnable);

    CWString m_strArtist;
    CWString m_strAlbum;
    bool m_bBufferEncoding = false;
    bool m_bRecording = false;
    bool m_bTimerRecording = false;
    bool m_bExitWhenDone = false;
    bool m_bDestroyed = false;
    bool m_bClosed = false;
    bool m_bEverStarted = false;
    int m_nPresetTrackCount = 0;
    int m_nEncodingIndex = -1;
    int m_nNormalizingIndex = -1;
    int m_nMaxTrackSeconds = 0;
    int m_nWaitSeconds = 0;
    UINT_PTR m_nClockTimer = 0;
    UINT_PTR m_nMeterTimer = 0;
    std::vector<SRecordedTrack> m_aTracks;
    std::unique_ptr<IRecorder> m_spEngine;
    std::unique_ptr<CWaveNormalizer> m_spNormalizer;
    std::unique_ptr<CEncoderPlugin> m_spEncoder;
    std::unique_ptr<CRecorderSettings> m_spSettings;
    std::unique_ptr<CRecorderNaming> m_spNaming;
    SRecordingEncoderSettings m_encoder;
    CWaveInMixer m_mixer;
};

// Registers the Sound Recorder with the Tools menu and "/StartRecord".
void InstallSoundRecorder();
