#pragma once
// CReplayGainDlg ("Analyze Audio"): the files with their analysis values and a status each;
// Analyze runs one analyzer worker per file, up to the chosen number at a time ("Threads -
// Analyze Audio", 1 to 4), skipping analysed files when asked, and halts after ten errors in a
// row; Exit reads Stop while it runs. The tools core holds one modeless instance (Tools >
// Analyze Audio); the burner makes its own, with its texts and close-when-finished.
// The list is the dialog's own report list (Status, Replay Gain, Peak Level, BPM, Intensity,
// Name) rather than a library view.
// Thread: the UI thread; workers report through their notifications.

#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/afx/Dialog.h"
#include "tools/analysis/AudioAnalysisThread.h"

inline constexpr UINT kAnalyzeAudioDlgId = 7060;
inline constexpr int kAnalyzeAudioIntroId = 1001;
inline constexpr int kAnalyzeAudioIntro2Id = 1002;
inline constexpr int kAnalyzeAudioThreadsId = 1003;
inline constexpr int kAnalyzeAudioSkipId = 1004;
inline constexpr int kAnalyzeAudioListId = 1005;
inline constexpr int kAnalyzeAudioProgressTextId = 1006;
inline constexpr int kAnalyzeAudioProgressId = 1007;
inline constexpr int kAnalyzeAudioHelpId = 1008;

inline constexpr char16_t kAnalyzeAudioThreadsSetting[] = u"Threads - Analyze Audio";
inline constexpr int kAnalyzeAudioDefaultThreads = 2;
inline constexpr int kAnalyzeAudioMaxThreads = 4;
inline constexpr int kAnalyzeAudioErrorHalt = 10;

class CReplayGainDlg final : public CDialog, public CHVModelessTool, public IAudioAnalyzerCallback {
public:
    explicit CReplayGainDlg(const CMediaInfoArray& files);
    ~CReplayGainDlg() override;

    // Before the window: the two introduction texts, closing with result 1 at the end of a run,
    // and the workers' maker (tests).
    void SetIntroTexts(const CWString& strFirst, const CWString& strSecond);
    void SetCloseWhenFinished(bool bClose) { m_bCloseWhenFinished = bClose; }
    void SetWorkerMaker(AudioAnalyzerWorkerMaker fnMaker) { m_fnMakeWorker = std::move(fnMaker); }
    // The modeless window; false when it could not be made.
    bool CreateModeless(CWnd* pParent);

    HWND GetSafeHwnd() const override { return m_hWnd; }
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    // Enter: Analyze; Escape and the close box: Exit or Stop.
    void OnOK() override;
    void OnCancel() override;

    void OnAnalyze();
    void OnExitOrStop();
    void ResetToIdle();
    // Marks every row "Queued" or "Done"; the number queued.
    int MarkQueuedFiles();
    void ProcessNextFile();

    void AudioAnalyzerThread_Finished(IAudioAnalyzerWorker* pWorker, const CWString& strStatus) override;
    void AudioAnalyzerThread_Progress(IAudioAnalyzerWorker* pWorker, int nPercent) override;

    // What the dialog shows and counts.
    bool IsRunning() const { return m_bRunning; }
    int GetRowCount() const { return m_files.GetCount(); }
    int GetRunningWorkerCount() const { return static_cast<int>(m_apWorkers.size()); }
    int GetErrorStreak() const { return m_nErrorStreak; }
    CWString GetStatusText(int nRow) const;
    CWString GetProgressText() const;

protected:
    void PostNcDestroy() override;

private:
    bool IsSkipChecked() const;
    int GetThreadChoice() const;
    bool RowNeedsAnalysis(int nRow);
    void SetStatus(int nRow, const CWString& strText);
    void ShowRowValues(int nRow);
    void SetProgressText(const CWString& strText);
    void SetProgressRange(int nMax);
    void SetProgressPosition(int nPosition);
    void EnableIdleControls(bool bEnable);

    CMediaInfoArray m_files;
    CWString m_strIntro;
    CWString m_strIntro2;
    std::vector<CWString> m_astrStatus;
    std::vector<std::unique_ptr<IAudioAnalyzerWorker>> m_apWorkers;
    AudioAnalyzerWorkerMaker m_fnMakeWorker;
    int m_nNextRow = -1;
    int m_nQueued = 0;
    int m_nFinished = 0;
    int m_nErrorStreak = 0;
    bool m_bRunning = false;
    bool m_bCloseWhenFinished = false;
    bool m_bDeleting = false;
};

// Start-up: Tools > Analyze Audio opens the tools core's instance on the selection.
void InstallAudioAnalysisTool();
