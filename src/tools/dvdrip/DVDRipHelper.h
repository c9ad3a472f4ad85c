#pragma once
// The DVD rip helper: follows the copy job that copies a DVD (or a DVD folder) to disk and
// brings the result into the library. The copy job reports from its own thread; every report
// is posted to the UI thread, which sends the command bus's progress and end notifications.
// On success the main output file enters the library with the source entry's fields and
// image, and the drive the rip read from is ejected when the ripping options ask for it; on
// failure every file the job wrote is deleted.
// Thread: the UI thread; the IDVDCopyCallback operations from the copy job's thread.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "ui/main/jobpages/JobServices.h"

inline constexpr int HVC_DVD_RIP_COMPLETE = kNotifyDVDRipComplete;
inline constexpr int HVC_DVD_RIP_FAILED = kNotifyDVDRipEnded;
inline constexpr int HVC_DVD_RIP_PROGRESS = kNotifyDVDRipProgress;
// The ripping options read at the end.
inline constexpr int kRipGetCoverArtOption = 47;
inline constexpr int kRipEjectOption = 49;

// What the copy job reports to.
class IDVDCopyCallback {
public:
    virtual ~IDVDCopyCallback() = default;
    virtual void SetStatusCode(int nCode) = 0;
    virtual void OnProgress(float fFraction) = 0;
    // 0 for success.
    virtual void OnFinished(int nError) = 0;
};

// The copy job as the helper sees it.
class IDVDCopyJob {
public:
    virtual ~IDVDCopyJob() = default;
    virtual void Stop(bool bWait) = 0;
    // Every file it wrote, in order.
    virtual std::vector<CWString> GetWrittenFiles() const = 0;
    // The first written file, or the written "VIDEO_TS.IFO" of a copied DVD folder.
    virtual CWString GetMainFile() const = 0;
    // The drive the rip reads from; empty for a folder.
    virtual CWString GetSourceDrive() const = 0;
    // The rip page's two lines ("Ripping: <name>", percent, speed, time left); false when
    // the job has none and the helper's percent stands.
    virtual bool GetProgressText(CWString& /*strFirst*/, CWString& /*strSecond*/) const { return false; }
    // The library entry of the DVD copied, whose fields the ripped copy takes; -1 for none.
    virtual int GetSourceFileKey() const { return -1; }
};

// Makes the copy job of a rip reporting to the callback; none until the DVD copier exists.
// A job that cannot start leaves the reason.
using DVDCopyJobMaker = std::function<std::unique_ptr<IDVDCopyJob>(IDVDCopyCallback& callback, CWString& strReason)>;
// Looks for a DVD in the drives: its number of titles (0 without one) and its drive.
using DVDTitleFinder = std::function<int(CWString& strDrive)>;

class CHVDVDRipHelper final : public CDVDRipHelper, public IDVDCopyCallback, public IDVDRipJobs {
public:
    CHVDVDRipHelper();
    ~CHVDVDRipHelper() override;

    // A rip starts with its job and the library entry of the DVD (may be null); the previous
    // job is replaced.
    void BeginRip(std::unique_ptr<IDVDCopyJob> spJob, const CMediaInfoArray* pSourceFiles);
    int GetStatusCode() const { return m_nStatusCode.load(); }
    float GetProgress() const { return m_fProgress.load(); }
    // The percent a progress fraction is reported as.
    static int PercentOf(float fFraction);

    // ---- IDVDCopyCallback (any thread)
    void SetStatusCode(int nCode) override { m_nStatusCode = nCode; }
    void OnProgress(float fFraction) override;
    void OnFinished(int nError) override;

    // ---- CDVDRipHelper
    bool IsEngineRunning() const override { return m_spJob && m_bRunning; }
    void StopEngine() override;

    // ---- IDVDRipJobs
    bool IsRunning() override { return IsEngineRunning(); }
    bool Start(CWString& strReason) override;
    void Cancel() override { StopEngine(); }
    void GetProgressText(CWString& strFirst, CWString& strSecond) override;
    int FindTitles() override;
    CWString GetDrive() override { return m_spJob ? m_spJob->GetSourceDrive() : m_strFoundDrive; }

    // Start-up and tests: the maker of copy jobs, and what finds a DVD's titles.
    static void SetCopyJobMaker(DVDCopyJobMaker fnMaker);
    static void SetTitleFinder(DVDTitleFinder fnFinder);
    // Tests: what hears the notifications instead of the command bus (empty: the bus).
    static void SetNotifier(std::function<void(int nCode, intptr_t nParam)> fnNotify);
    // Tests: what ejects a drive instead of the tools core (empty: the tools core).
    static void SetDriveEjector(std::function<bool(const CWString& strDrive)> fnEject);

private:
    void FinishOnUiThread(int nError);
    void AddMainFile();

    std::unique_ptr<IDVDCopyJob> m_spJob;
    CMediaInfoArray m_sourceFiles;
    CWString m_strStatusText;
    CWString m_strFoundDrive;
    std::atomic<int> m_nStatusCode{0};
    std::atomic<float> m_fProgress{0};
    bool m_bRunning = false;
    // Reports posted from the copy thread find the helper only while it lives.
    std::shared_ptr<CHVDVDRipHelper*> m_spAlive;
};

// Start-up: the tools core makes the helper on first use; the rip pages reach it.
void InstallDVDRipHelper();
