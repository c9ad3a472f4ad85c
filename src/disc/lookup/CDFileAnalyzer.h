#pragma once
// CCDFileAnalyzer: what an optical drive holds, as library records. It classifies the disc
// (m_DiskType), lists an audio CD's tracks as "cda" records (the volume id is the disc's
// serial, the disc id of its table of contents), looks a new disc up at Kordex and names its
// tracks, lists a Video CD's titles as "vcd" records, and edits the disc's information in the CD
// Information dialog. Data discs and DVDs are listed by the volume layer's and the DVD
// analysers, which CCDDiscAnalyzer falls back to.
// A DVD is listed by its entry (the DVD analyser's record, refreshed from the disc); its
// information is submitted on request (SubmitDVDInformation).
// Rulings:
// - Analyze returns 1; the list holds what was found (nothing for an empty drive, which is
//   closed again).
// - The process-wide analyse and edit states are kept behind one mutex (tasks read them too).
// - The analyser asks the shared CD manager on the UI thread only; an analysis on a task
//   thread (CCDFileAnalyzerThread) has a manager of its own and shows no window.
// Thread: the UI thread, or one analysis task's thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/WString.h"
#include "system/threads/Thread.h"
#include "ui/main/jobpages/DiscAnalyzer.h"

class CMediaInfoArray;
class CMediaFile;
class ICdManager;

// m_DiskType values.
inline constexpr int kDiskTypeEmpty = 0;
inline constexpr int kDiskTypeAudio = 1;
inline constexpr int kDiskTypeDVD = 2;
inline constexpr int kDiskTypeOther = 3;
inline constexpr int kDiskTypeMixed = 4;
inline constexpr int kDiskTypeBlank = 5;
inline constexpr int kDiskTypeVideoCD = 6;

// Analyse states of a volume id.
inline constexpr int kDiscLookupStarted = 1;
inline constexpr int kDiscInfoRetrieved = 2;

// The process-wide states (g_DiscAnalyzeState, g_EditedDiscs).
int GetDiscAnalyzeState(uint32_t nVolumeId);
void SetDiscAnalyzeState(uint32_t nVolumeId, int nState);
bool IsDiscEdited(uint32_t nVolumeId);
void SetDiscEdited(uint32_t nVolumeId, bool bEdited);
// Tests: forgets both maps.
void ResetDiscStates();
// The volume id of the drive's disc: its serial, else the disc id of its table of contents;
// 0 when neither can be read.
uint32_t GetDriveVolumeId(ICdManager& cd, const CWString& strDrive);

class CCDFileAnalyzer {
public:
    explicit CCDFileAnalyzer(ICdManager& cdManager);

    // The files of the drive's disc below the path (empty: the whole disc).
    int Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files);
    int DetermineDiskType(const CWString& strDrive, bool bKeepOpen, bool& bDriveIsOpen);
    // -1 when no id came in 3 s (30021 is then posted), else 1.
    int GetVolumeID(uint32_t& nId, const CWString& strDrive, int nTracks);
    // 0 for an empty list or a first file without a volume; 1 otherwise.
    int EditDiscInformation(CMediaInfoArray& files, bool bNotify);
    // Sends the DVD entries of the list (name, artist, year, genre) to Kordex as a submission;
    // false when there was none to send or the service did not take it.
    static bool SubmitDVDInformation(CMediaInfoArray& files);

    int m_bAnalyzed = 0;
    CWString m_strDrive;
    CWString m_strPath;
    int m_DiskType = kDiskTypeOther;
    int m_bTracksAdded = 0;
    int m_bLookupAgain = 0;
    int m_bLookupAndMark = 0;
    int m_bSubmit = 0;
    int m_bAddDiscTracks = 1;
    int m_bNotifyViews = 1;
    int m_bShowInfoDialogIfUnknown = 0;
    // How the volume-id wait passes time (a real sleep; tests advance their clock).
    std::function<void(int nMs)> m_fnWait;

private:
    void AddTracksFromCD(const CWString& strDrive, CMediaInfoArray& files, bool& bDriveIsOpen);
    // A DVD's entry, or a Video CD's titles, one record each (made when missing), in track
    // order; submitted on request.
    void ImportVideoDisc(const CWString& strDrive, CMediaInfoArray& files);
    void ImportVideoCD(const CWString& strDrive, CMediaInfoArray& files);
    void FillInAudioCDInfo(const CWString& strDrive, CMediaInfoArray& files);
    // The disc's track records (made when missing), in track order.
    void MakeTrackRecords(const CWString& strDrive, CMediaInfoArray& tracks);
    bool LookupAudioCDInformation(CMediaInfoArray& tracks, uint32_t nVolumeId, bool& bShowDialog);
    // The lookup's option word; in automatic ripping the ripping settings decide which prompts
    // the lookup may show (bShowDialog: the CD Information dialog for a disc still unknown).
    int GetLookupOptions(bool& bShowDialog) const;
    void SubmitDisc(CMediaInfoArray& tracks, uint32_t nVolumeId);

    ICdManager& m_cd;
};

// The disc analyser of the drives: audio CDs through CCDFileAnalyzer, everything else through
// the analyser it replaced.
class CCDDiscAnalyzer final : public IDiscAnalyzer {
public:
    explicit CCDDiscAnalyzer(IDiscAnalyzer* pPrevious) : m_pPrevious(pPrevious) {}
    int GetDiscType(const CWString& strDrive) override;
    bool Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files) override;

private:
    bool IsAudioCDDrive(const CWString& strDrive);
    bool IsVideoCDDrive(const CWString& strDrive);

    IDiscAnalyzer* m_pPrevious;
};

// "Unknown Album": the Album field's unknown-value text.
CWString UnknownAlbumText();

// One disc action on a drive: the requests of commands 25012 (submit), 25019 (look up and mark
// as edited) and 25011 (look up again). Made with bInThread off, the analysis runs inside the
// constructor; on, it runs on the task's own thread once started, and at its end the task
// leaves the tools core and the disc views update.
class CCDFileAnalyzerThread final : public CThread {
public:
    CCDFileAnalyzerThread(const CWString& strDrive, bool bSubmit, bool bLookupAndMark, bool bLookupAgain,
                          bool bInThread);
    ~CCDFileAnalyzerThread() override;

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    void Run();

    CWString m_strDrive;
    std::unique_ptr<ICdManager> m_spOwnManager;
    CCDFileAnalyzer m_analyzer;
};

// Hands a CCDFileAnalyzerThread to the tools core as "CD / DVD action" (started when
// bInThread is on; else it ran already and the core lets it go at once).
void StartDiscAction(const CWString& strDrive, bool bSubmit, bool bLookupAndMark, bool bLookupAgain, bool bInThread);
