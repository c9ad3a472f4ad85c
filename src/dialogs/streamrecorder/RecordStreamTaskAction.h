#pragma once
// CRecordStreamTaskAction: the action of "Record Stream" tasks. It records an internet radio
// stream into the folder for recorded audio while the task's window is open: the request asks
// for ICY metadata ("Icy-MetaData: 1"), the audio bytes are copied exactly, the stream title
// comes from the metadata, and a library record of the growing file carries "Recording..." in
// "Web Media URL" until the recording ends ("Recorded Media"). With a play command the
// recording plays once it holds more than ten seconds.
// Rulings:
// - The name (from the task or the stream) becomes one safe file-name component inside the
//   recording folder, and the file is made there exclusively, so two recordings never share
//   a file.
// - The transfer runs on a worker; Stop ends it and returns as soon as the worker has ended.
//   The worker sleeps until data or the stop arrives, and writes the audio in pieces of up to
//   64 KiB, at most a second after it arrived.
// - The library record is looked at from the UI thread at most every few seconds, not after
//   every piece of the stream.
// - A playlist address (M3U, M3U8, PLS) records the first of its streams that sends audio.
// - Streams that cannot be copied raw ("wma", "ram", "rm") are decoded and written as a
//   Windows Media audio file (".wma") through GStreamer, as far as GStreamer decodes them.
// Thread: Start and Stop on the UI thread; the transfer on the action's worker.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/WString.h"
#include "dialogs/scheduler/SchedulerTask.h"
#include "platform/base/WinTypes.h"

class CRecordStreamTaskAction final : public CSchedulerTaskAction {
public:
    static constexpr uint64_t kLibraryUpdateMs = 5000;

    explicit CRecordStreamTaskAction(CSchedulerTask* pTask);
    ~CRecordStreamTaskAction() override;

    int Start() override;
    int Stop() override;
    bool HasDuration() const override { return true; }
    CWString GetDefault(const CWString& strName) const override;
    CWString GetDescription() const override;

    // The file being recorded; empty before Start.
    const CWString& GetOutputPath() const { return m_strOutputPath; }
    // The stream's current title (from its name or metadata).
    std::string GetTitle() const;
    int64_t GetBytesWritten() const { return m_nBytesWritten.load(); }
    bool IsWorkerDone() const { return m_bWorkerDone.load(); }
    // The periodic look at the library record (the UI timer's work; tests call it).
    void UpdateLibraryEntry(bool bRecording);

private:
    bool OpenOutput(const CWString& strName, const CWString& strFileType);
    void RunWorker(const std::vector<std::string>& astrUrls, bool bConvert);
    // Sets the stop flag and wakes the transfer's wait.
    void RequestStop();

    CWString m_strUrl;
    CWString m_strPlayCommand;
    CWString m_strOutputPath;
    int m_nFd = -1;
    int m_nStopFd = -1; // readable once stopped
    std::thread m_worker;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bWorkerDone{false};
    std::atomic<int64_t> m_nBytesWritten{0};
    mutable std::mutex m_titleLock;
    std::string m_strTitle;
    UINT_PTR m_nTimerId = 0;
    bool m_bInLibrary = false;
};

// Puts the action into the scheduler's table of task types.
void InstallStreamRecorder();
