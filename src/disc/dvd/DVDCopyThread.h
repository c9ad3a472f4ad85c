#pragma once
// CDVDCopyThread: copies a DVD's VIDEO_TS folder to the hard disk on its own thread: every IFO
// and BUP file first, then each VOB set (VIDEO_TS.VOB, then VTS_01_*.VOB, ...) in whole
// 2,048-byte sectors, read and written in batches. Output file names are upper case; the
// destination folder is kept as it is. Sectors that carry the CSS scrambling flag are not
// decrypted: the set fails (result 7) with its message. A failed VIDEO_TS.VOB is tolerated; a
// failed title set ends the job.
// A title job copies one title instead: its sector ranges from the title VOBs of its set into
// one file, keeping the video, navigation and sub-picture packs and only the chosen audio
// stream's packs, and stopping after the clip's share of sectors when a clip is asked for.
// Results: 0 success, 1 cancelled (the stop flag, checked at every batch), 7 failure.
// Reports go to the callback from the copy thread: progress at most once a second, the result
// at the end. The counters the UI thread reads for the progress texts are atomics.
// Thread: made, started and stopped on the UI thread; the body on its own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/WString.h"
#include "system/threads/Thread.h"
#include "tools/dvdrip/DVDRipHelper.h"

inline constexpr int kDVDCopySuccess = 0;
inline constexpr int kDVDCopyCancelled = 1;
inline constexpr int kDVDCopyFailed = 7;

class CDVDRipInfo;
class CDVDVobFile;

// One title to copy: the IFO of its title set (VTS_nn_0.IFO), its sector ranges (first sector
// from the first title VOB, count), the audio stream kept (-1: every one), at most this many
// sectors read (0: all) and the file written.
struct SDVDTitleJob {
    CWString strIfo;
    std::vector<std::pair<uint32_t, uint32_t>> aRanges;
    int nAudioStream = -1;
    int64_t nMaxSectors = 0;
    CWString strOutputFile;
};

// One job of the copy thread: the folder holding VIDEO_TS (with its trailing '/') and the
// destination folder, or a title job, which then has neither.
struct CDVDCopyJob {
    CWString strSource;
    CWString strDestination;
    std::unique_ptr<SDVDTitleJob> spTitle;
};

class CDVDCopyThread final : public CThread, public IDVDCopyJob {
public:
    // strRipName: shown as "Ripping: <name>"; strSourceDrive: the optical drive read (empty for
    // a folder), for ejecting.
    CDVDCopyThread(IDVDCopyCallback& callback, const CWString& strRipName, const CWString& strSourceDrive);
    ~CDVDCopyThread() override;

    // Adds the whole-disc job (the folder holding VIDEO_TS, the destination folder) and starts.
    bool AddJob(const CWString& strSourceFolder, const CWString& strDestinationFolder);
    // Adds a title job and starts.
    bool AddTitleJob(const SDVDTitleJob& job);

    int GetCopyResult() const { return m_nResult.load(); }
    CWString GetOutputFile(int nIndex) const;
    // Why the copy failed; empty unless it did.
    CWString GetErrorText() const;

    // ---- IDVDCopyJob
    void Stop(bool bWait) override;
    std::vector<CWString> GetWrittenFiles() const override;
    CWString GetMainFile() const override;
    CWString GetSourceDrive() const override { return m_strSourceDrive; }
    bool GetProgressText(CWString& strFirst, CWString& strSecond) const override;
    int GetSourceFileKey() const override { return m_nSourceFileKey; }
    // Before AddJob: the DVD's library entry.
    void SetSourceFileKey(int nKey) { m_nSourceFileKey = nKey; }

protected:
    int Thread() override;

private:
    bool RunWholeDisc(const CDVDCopyJob& job);
    bool RunTitle(const SDVDTitleJob& job);
    bool WriteTitleSectors(CDVDVobFile& vobs, const SDVDTitleJob& job, int nOut, int64_t nSectors);
    bool CopySmallFiles(const CWString& strSourceFolder, const CWString& strOutputFolder);
    int CopyVobSet(const CWString& strIfo, const CWString& strOutputFolder);
    void CountSector(int nSectors);
    void AddOutputFile(const CWString& strPath);
    void SetError(const CWString& strText);

    IDVDCopyCallback& m_callback;
    const CWString m_strRipName;
    const CWString m_strSourceDrive;
    std::vector<CDVDCopyJob> m_aJobs;
    std::atomic<int64_t> m_nTotalSectors{0};
    std::atomic<int64_t> m_nSectorsDone{0};
    std::atomic<float> m_fProgress{-1.0f};
    std::atomic<int64_t> m_nStartMs{0};
    std::atomic<bool> m_bCopying{false};
    int64_t m_nLastReportMs = 0;
    bool m_bToleratedSet = false;
    int m_nSourceFileKey = -1;
    std::atomic<int> m_nResult{kDVDCopyFailed};
    mutable std::mutex m_lock;
    std::vector<CWString> m_astrOutputFiles;
    CWString m_strError;
};

// The upper-cased file name of a path joined to a folder (with its trailing '/'): only the
// name changes case, never the folder.
CWString DVDOutputPath(const CWString& strOutputFolder, const CWString& strSourcePath);
// True for a sector whose MPEG pack holds a PES packet with its CSS scrambling bits set.
bool IsScrambledDVDSector(const uint8_t* pSector);
// The audio stream number (0-7) of a pack of AC3, DTS, LPCM or MPEG audio; -1 for any other.
int DVDPackAudioStream(const uint8_t* pSector);
// The title job of the rip information's selected title (the longest when none is): its set's
// IFO beside the disc's VIDEO_TS.IFO, its ranges, its audio stream, a clip's share of its
// sectors, written to strOutputFile. False when the disc gives no such title.
bool MakeDVDTitleJob(const CDVDRipInfo& info, const CWString& strVmgIfo, const CWString& strOutputFile,
                     SDVDTitleJob& job);
