#pragma once
// The secure-rip report: per track, every stretch of the disc the CD copy engine had to read
// again or could not read in secure mode. The rip task fills one report; the rip queue merges
// those of a disc and writes them as the log "VXSecureRip.log". (The report's dialog, with Save
// Log, Play Section and Delete Track, shows the same lines.)
// Thread: the UI thread.

#include <ctime>
#include <vector>

#include "core/WString.h"

struct CSecureRipEvent {
    int nType = 0; // 0 track start, 1 re-read, 2 unreliable, 3 skipped, 4 hard errors, 5 cancelled
    int nRereads = 0;
    int nSkipped = 0;
    int nStartSector = 0;
    int nSectorCount = 0;
    CWString strFurther;
    CWString strDrive; // the drive's device ("/dev/sr0"): there are no drive letters here
    CWString strDiscTitle;
    CWString strTrackName;
    CWString strFileName;
    int nTrack = -1;
    int nTrackSeconds = 0;
    int nGroup = -1;
    int nFurther = 0;
};

inline constexpr char16_t kSecureRipLogName[] = u"VXSecureRip.log";

class CSecureRipReportDlg {
public:
    void Reset();
    void StartTrack(const CWString& strDrive, const CWString& strDiscTitle, int nTrack, const CWString& strTrackName,
                    const CWString& strFileName, int nSeconds);
    // The engine's report for the current track; dropped while no track is current.
    void AddEvent(int nType, int nRereads, int nSkipped, int nStartSector, int nSectorCount);
    void AddHardErrorEvent() { AddClosingEvent(4); }
    void AddCancelEvent() { AddClosingEvent(5); }
    void AppendEvents(const CSecureRipReportDlg& other);
    bool HasReportableEvents() const;
    bool HasEvents() const { return !m_aEvents.empty(); }
    // 1 written, 0 when the file cannot be created.
    int WriteLog(const CWString& strPath);
    // The log's text (CR LF line ends) as of the time given.
    std::string FormatLog(std::time_t nNow);

    const std::vector<CSecureRipEvent>& GetEvents() const { return m_aEvents; }

private:
    void AddClosingEvent(int nType);
    void AssignDiscGroups();
    CWString TrackSummary(int nGroup, int nTrack) const;
    static CWString EventLine(const CSecureRipEvent& event);

    CWString m_strDrive;
    CWString m_strDiscTitle;
    CWString m_strTrackName;
    CWString m_strFileName;
    int m_nTrack = -1;
    int m_nTrackSeconds = -1;
    std::vector<CSecureRipEvent> m_aEvents;
    std::vector<CWString> m_astrDeletedTracks;
};

// Local time as "%H:%M:%S  %A, %B %d, %Y"; empty on failure.
CWString FormatSecureRipDate(std::time_t nTime);
