#pragma once
// CRipTask carries one track, or a whole disc when cue files are written, from the CD through
// the temporary wave and the encoder plug-in into the library. The control's reports and the
// encoder's callbacks arrive on the UI thread; every event goes to the rip queue.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "disc/encode/EncoderPlugin.h"
#include "disc/encode/WaveNormalizer.h"
#include "disc/rip/CdRipper.h"
#include "disc/rip/SecureRipReport.h"
#include "library/filelists/MediaInfoArray.h"

class CRipQueue;

enum ERipTaskState {
    eRipPending = 0,
    eRipRipping = 1,
    eRipNormalizing = 2,
    eRipReadyToEncode = 3,
    eRipEncoding = 4,
    eRipComplete = 5,
    eRipFailed = 6,
};

// The snapshot of the settings a task was made with.
struct CRipTaskSettings {
    CRipTaskSettings();
    CMediaInfoArray tracks;
    bool bufferInput = false;
    int normalizeLevel = 0;
    bool wavOutput = false;
    bool deleteWave = true;
    CWString encoderName;
    CWString jobKey;
    int readerMode = 4;
    int readSpeed = 0;
    bool analyzeAudio = false;
    int volume = 50;
    bool overwrite = false;
    CWString tempFile;
    CWString finalFile;
    CWString encoderExt;
    CWString cueFile;
};

class CRipTask;

// The task's receiver of the ripping control's reports, which reach it on the UI thread; it
// hands each to its task as an event.
class CRipMessageWnd final : public IRipControlCallback {
public:
    explicit CRipMessageWnd(CRipTask& task) : m_task(task) {}

    void Error(int nCode, const CWString& strText) override;
    void EndRipping() override;
    void Progress(int nPercent) override;
    void SecureRipRecord(int a, int b, int c, long d, long e) override;

private:
    CRipTask& m_task;
};

class CRipTask final : public IVXEncoderCallback {
public:
    explicit CRipTask(CRipQueue& queue);
    ~CRipTask();

    bool StartRipping();
    bool StartEncoding();
    void Cancel();
    void HandleEvent(int nMessage, intptr_t wParam, const CWString& strText);

    void VXEncoder_Finished(IVXEncoder* pEncoder) override;
    void VXEncoder_Failure(IVXEncoder* pEncoder, int nCode, const char16_t* pszMessage) override;
    void OnEncoderProgress(IVXEncoder* pEncoder, int nPercent) override;

    CWString GetStateText() const;
    CWString GetDisplayName() const;
    int GetTotalDuration() const;
    CWString GetTrackList() const;
    CWString GetTrackRanges() const;
    CWString GetCommonValue(const CWString& strField) const;
    // The track's number as text: "Track #", or the number in a ".cda" name.
    CWString GetTrackNumber(int nIndex) const;
    void UpdateProgress(int nPercent);
    // Puts the output into the library with the CD tracks' tags.
    void UpdateTrackInfo();
    // Writes the cue sheet of a whole-disc task from the control's lengths (CD frames).
    bool WriteCueSheet(const CWString& strLengths) const;

    // "VXSecureRip.log" beside the final file, made unique.
    CWString GetSecureLogName() const;

    CRipTaskSettings settings;
    CWString drive;
    CSecureRipReportDlg secureRecord;
    int state = eRipPending;
    int totalUnits = 0;
    int doneUnits = 0;
    bool ejected = false;
    bool cancelled = false;
    bool handled = false;
    double speed = 0;

private:
    bool InitCDCopy();
    // Encoding on the fly: the control writes the output itself (the wave for WAV output, else
    // through its direct encoder); a control that refuses leaves the task to encode afterwards.
    void PrepareDirectOutput();
    void AfterEvent();
    void Eject();
    void Fail(int nCode, const CWString& strText);
    // Tells the queue; the result counts only for the eject question.
    int TellQueue(int nMessage, intptr_t wParam, const CWString& strText);
    void FinishStep(int nEvent);
    // Reading has ended with a level asked for: the wave is normalized before it is encoded.
    void StartNormalizing();
    void OnNormalizerReport(CWaveNormalizerThread::EReport eReport, int nPercent);

    CRipQueue& m_queue;
    CRipMessageWnd m_messages{*this};
    std::unique_ptr<CDRipper> m_spControl;
    std::unique_ptr<CEncoderPlugin> m_spEncoder;
    std::unique_ptr<CWaveNormalizerThread> m_spNormalizer;
    uint64_t m_nStartTick = 0;
    int m_nLastSecond = -1;
};
