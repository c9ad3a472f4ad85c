#pragma once
// The DVD side of "Rip Disc" and of the drives' views.
// CDVDRipManager prepares a rip on the UI thread: it finds the first optical drive holding a
// DVD, takes the disc's library entry, works out the destination from the File Location DVD
// rule ("DVD Movies/[Name]" under the video folder), checks the space (the disc's VIDEO_TS
// plus 1,000,000 bytes must be less than the free space of the destination's file system)
// and starts the copy thread, which the DVD rip helper then follows (and announces, 34029).
// CDVDDiscAnalyzer stands in front of the installed disc analyser: a DVD in a drive is one
// library entry "<mount>/VIDEO_TS.dvd;1" of file type "dvd", named after the volume, with the
// title scan kept in its "DVD Title Rip Info (!$#@)" field (the longest title chosen).
// Thread: the UI thread.

#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "tools/dvdrip/DVDRipHelper.h"
#include "ui/main/jobpages/DiscAnalyzer.h"

class CDVDCopyThread;

// What a rip needs beyond the disc's bytes.
inline constexpr int64_t kDVDRipSpaceMargin = 1000000;
class CMediaFile;

class CDVDRipManager {
public:
    // The first drive holding a DVD: its entries (empty list and false when none).
    bool FillFromDisc();
    // Starts the copy of the filled disc; null with the reason when it cannot start.
    std::unique_ptr<CDVDCopyThread> StartRip(IDVDCopyCallback& callback, CWString& strReason);
    // The drive of the filled disc; empty when none.
    CWString GetRipDrive() const { return m_strDrive; }
    // The number of titles of the DVD in a drive (0 without one) and its drive.
    int FindTitles(CWString& strDrive);

    // The folder the DVD's copy goes to: the video folder + the DVD directory rule.
    static CWString GetDVDRipFolder(CMediaFile* pRecord);
    // Whether the free bytes hold the disc's bytes with the margin: only more than that does.
    static bool HasRoomForDVDRip(int64_t nNeededWithMargin, int64_t nFreeBytes);
    // The bytes the disc's VIDEO_TS folder holds.
    static int64_t GetNeededBytes(const CWString& strSourceFolder);

private:
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    CWString m_strDrive;
};

class CDVDDiscAnalyzer final : public IDiscAnalyzer {
public:
    explicit CDVDDiscAnalyzer(IDiscAnalyzer* pPrevious) : m_pPrevious(pPrevious) {}
    int GetDiscType(const CWString& strDrive) override;
    bool Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files) override;

private:
    IDiscAnalyzer* m_pPrevious;
};

// The DVD entry of a drive's DVD, made or refreshed in the library; null when the drive holds
// no DVD.
CMediaFile* MakeDVDRecord(const CWString& strDrive);

// Start-up: the DVD analyser in front of the installed one, and the copier and title finder
// of the DVD rip helper.
void InstallDVDRipping();
