#pragma once
// CVideoConversionQueue: converts its video files one after another on a worker thread with
// the video converter (GStreamer: uridecodebin ! encodebin to Ogg Theora/Vorbis), polling it
// every 500 ms. Each file's state is its record's "Convert Status (!$#@)": "In Queue",
// "Converting...", the progress as a property bag ("Text" "%d%%", "ProgressPercentage"), then
// "Completed", "Failed" or "Canceled". The worker reports through notifications; on the UI
// thread the states reach the records (34013 with the file's key follows each change), a
// converted file is added to the library, and 34072 (a file done) and 34073 (the run done)
// go out. The file list changes only while the queue is idle: Enqueue is refused meanwhile.
// The tools core owns one queue (GetConvertHelper); the converter page reaches it through
// IConvertJobs.
// Thread: the UI thread, but the worker body.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/Tools.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/threads/Thread.h"

inline constexpr char16_t kConvertStatusField[] = u"Convert Status (!$#@)";
inline constexpr int kVideoConversionPollMs = 500;
inline constexpr int kNotifyConvertFileChanged = 34013;

// The converter of one file at a time.
class IVideoConverter {
public:
    virtual ~IVideoConverter() = default;
    // The profile's text and the extension of the files it writes.
    virtual CWString GetProfileText(CWString& strExtension) = 0;
    // Starts converting; false when it could not start.
    virtual bool Start(const CWString& strInput, const CWString& strOutput, const CWString& strProfile) = 0;
    virtual bool IsRunning() = 0;
    virtual bool IsComplete() = 0;
    // Done, 0 to 1; negative while unknown.
    virtual double GetProgress() = 0;
    virtual bool Succeeded() = 0;
    // Ends a conversion that runs; the output is left for the caller.
    virtual void Cancel() = 0;
};
using VideoConverterMaker = std::function<std::unique_ptr<IVideoConverter>()>;
// The GStreamer converter; null without the elements it needs.
std::unique_ptr<IVideoConverter> CreateVideoConverter();

class CVideoConversionQueue final : public CThread, public CHVTool {
public:
    // fnMaker empty: the GStreamer converter. strOutputFolder empty: the video location.
    explicit CVideoConversionQueue(HVDB* pDatabase, VideoConverterMaker fnMaker = {},
                                   const CWString& strOutputFolder = CWString());
    ~CVideoConversionQueue() override;

    // The files join the queue marked "In Queue", repeated and missing ones dropped; false
    // (nothing changed) while the queue runs.
    bool Enqueue(const CMediaInfoArray& files);
    // Refused (false) while running.
    bool ClearFiles();
    bool RemoveFile(int nKey);
    int GetFileCount() const { return m_files.GetCount(); }
    const CMediaInfoArray& GetFiles() const { return m_files; }
    CWString GetStatusText() const;
    // The worker's body runs (a finished run keeps its handle until the next start or stop).
    bool IsConverting() const { return GetThreadState() > 0; }
    // Takes what the worker needs of the records, then starts it.
    BOOL Start(int nPriority = THREAD_PRIORITY_NORMAL, BOOL bRestart = FALSE) override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    struct SJob {
        int nKey = -1;
        CWString strInput;
        CWString strOutputBase; // folder + title, without "." and extension
    };
    // On the worker: one file; its outcome text.
    CWString ConvertFile(const SJob& job, int nIndex);
    // On the worker: the state of the entry (untranslated) goes to the UI thread.
    void PostState(int nIndex, const CWString& strText);
    void SetRecordState(int nKey, const CWString& strText);
    void DropMissingFiles();

    HVDB* m_pDatabase;
    CMediaInfoArray m_files;
    VideoConverterMaker m_fnMakeConverter;
    CWString m_strOutputFolder;
    std::vector<SJob> m_aJobs;      // the worker's copy, made at Start
    std::atomic<int> m_nCurrent{0}; // the file being converted, from 1; 0 before a run
    std::mutex m_lock;              // guards what follows
    std::vector<CWString> m_astrStates;
    std::vector<CWString> m_astrAdded; // outputs to add, by entry
};

// The tools core's convert helper and the converter page know the queue by this name.
using CVideoConvertQueue = CVideoConversionQueue;

// Start-up: the tools core makes the queue, and the converter page reaches it.
void InstallVideoConversionQueue();
