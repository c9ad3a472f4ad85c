#pragma once
// CCDFileAnalyzer: what an optical drive holds, as library records. It classifies the disc
// (m_DiskType), lists an audio CD's tracks as "cda" records (the volume id is the disc's
// serial, the disc id of its table of contents), looks a new disc up at Kordex and names its
// tracks, lists a Video CD's titles as "vcd" records, and edits the disc's information in the CD
// Information dialog. Data discs and DVDs are listed by the volume layer's and the DVD
// analysers, which CCDDiscAnalyzer falls back to.
// Rulings:
// - Analyze returns 1; the list holds what was found (nothing for an empty drive, which is
//   closed again).
// - The process-wide analyse and edit states are kept behind one mutex (tasks read them too).
// - The analyser asks the shared CD manager on the UI thread only.
// Thread: the UI thread.

#include <cstdint>
#include <functional>

#include "core/WString.h"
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
    // A Video CD's titles, one record each (made when missing), in track order.
    void ImportVideoDisc(const CWString& strDrive, CMediaInfoArray& files);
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
