/*
 * Keeps the events of secure ripping as one flat list in the order they arrive and turns that list
 * into log text. StartTrack sets the current disc and track, and AddEvent copies that identity
 * into every event it stores, so lists from several reports can be merged without losing where
 * each event belongs. Discs and tracks are not stored as such: AssignDiscGroups numbers the discs
 * just before output, and a change between neighbouring events starts a new heading. The order of
 * the list therefore matters throughout.
 */
#include "disc/rip/SecureRipReport.h"

#include <algorithm>
#include <cstdio>

#include "system/tools/Translation.h"

namespace {

// Turns a track's length into the sector total that the percentages are measured against: 200
// seconds are 15000 sectors.
constexpr int kSectorsPerSecond = 75;

// Whole percent of the track, at most 100; a share that rounds to 0 shows as 1.
int Percent(int64_t nSectors, int64_t nTrackSectors)
{
    if (nSectors <= 0 || nTrackSectors <= 0)
        return 0;
    // The product is taken in 64 bits. Of 15000 sectors, 450 give 3, while 20000 re-read sectors
    // would give 133 and are held at 100; 3 sectors give 0, which the next line raises to 1.
    const int nPercent = static_cast<int>(std::min<int64_t>(100, nSectors * 100 / nTrackSectors));
    return nPercent == 0 ? 1 : nPercent;
}

} // namespace

// Emptying the drive also closes the current track: AddEvent drops whatever comes until the next
// StartTrack.
void CSecureRipReportDlg::Reset()
{
    m_strDrive.Empty();
    m_strDiscTitle.Empty();
    m_strTrackName.Empty();
    m_strFileName.Empty();
    m_nTrack = -1;
    m_nTrackSeconds = -1;
    m_aEvents.clear();
}

// The fields must be set before AddEvent, which copies them into the event. The type 0 event
// stored here marks the track's start, gives a track without trouble its line in the log and is
// what HasReportableEvents counts.
void CSecureRipReportDlg::StartTrack(const CWString& strDrive, const CWString& strDiscTitle, int nTrack,
                                     const CWString& strTrackName, const CWString& strFileName, int nSeconds)
{
    m_strDrive = strDrive;
    m_strDiscTitle = strDiscTitle;
    m_nTrack = nTrack;
    m_strTrackName = strTrackName;
    m_strFileName = strFileName;
    m_nTrackSeconds = nSeconds;
    AddEvent(0, 0, 0, 0, 0);
}

void CSecureRipReportDlg::AddEvent(int nType, int nRereads, int nSkipped, int nStartSector, int nSectorCount)
{
    if (m_strDrive.IsEmpty())
        return;
    CSecureRipEvent event;
    event.nType = nType;
    event.nRereads = nRereads;
    event.nSkipped = nSkipped;
    event.nStartSector = nStartSector;
    event.nSectorCount = nSectorCount;
    event.strDrive = m_strDrive;
    event.strDiscTitle = m_strDiscTitle;
    event.strTrackName = m_strTrackName;
    event.strFileName = m_strFileName;
    event.nTrack = m_nTrack;
    event.nTrackSeconds = m_nTrackSeconds;
    m_aEvents.push_back(std::move(event));
}

// Adds an ending only once per type for the current drive and track, so repeated reports of the
// same failure or cancel leave one line. An empty list stays empty.
void CSecureRipReportDlg::AddClosingEvent(int nType)
{
    if (m_aEvents.empty())
        return;
    const bool bPresent = std::any_of(m_aEvents.begin(), m_aEvents.end(), [&](const CSecureRipEvent& event) {
        return event.nType == nType && event.strDrive == m_strDrive && event.nTrack == m_nTrack;
    });
    if (!bPresent)
        AddEvent(nType, 0, 0, 0, 0);
}

// Takes over the events only; the current track of this report stays as it was. Appending keeps
// each track's events side by side, which the headings rely on.
void CSecureRipReportDlg::AppendEvents(const CSecureRipReportDlg& other)
{
    m_aEvents.insert(m_aEvents.end(), other.m_aEvents.begin(), other.m_aEvents.end());
}

// A single track whose last event is a cancel is not worth a report. One track that ended
// otherwise, even without any trouble, is, and so are two or more tracks whatever their ending.
bool CSecureRipReportDlg::HasReportableEvents() const
{
    const int nTracks = static_cast<int>(std::count_if(m_aEvents.begin(), m_aEvents.end(),
                                                       [](const CSecureRipEvent& event) { return event.nType == 0; }));
    if (m_aEvents.empty() || nTracks == 0)
        return false;
    return nTracks > 1 || m_aEvents.back().nType != 5;
}

// Compares neighbours only, so a disc that returns after another gets a new number: discs A, A, B,
// A become groups 0, 0, 1, 2.
void CSecureRipReportDlg::AssignDiscGroups()
{
    int nGroup = -1;
    for (size_t i = 0; i < m_aEvents.size(); ++i) {
        CSecureRipEvent& event = m_aEvents[i];
        if (i == 0 || event.strDrive != m_aEvents[i - 1].strDrive ||
            event.strDiscTitle != m_aEvents[i - 1].strDiscTitle)
            ++nGroup;
        event.nGroup = nGroup;
    }
}

// Gathers all events of the track first, then lets the worst outcome choose the text: failed,
// cancelled, unverified, re-read, clean. Types 2 and 3 count as both re-read and unverified. For a
// 200-second track with 450 sectors of type 1 and 150 of type 2, 600 of 15000 were re-read and 150
// unverified, so the line says 4% and 1%.
CWString CSecureRipReportDlg::TrackSummary(int nGroup, int nTrack) const
{
    int64_t nTrackSectors = -1, nReread = 0, nUnverified = 0;
    CWString strName;
    bool bFailed = false, bCancelled = false;
    for (const CSecureRipEvent& event : m_aEvents) {
        if (event.nGroup != nGroup || event.nTrack != nTrack)
            continue;
        // -1 means no length taken yet; the track's first event supplies it.
        if (nTrackSectors < 0)
            nTrackSectors = int64_t(event.nTrackSeconds) * kSectorsPerSecond;
        if (strName.IsEmpty())
            strName = event.strTrackName;
        if (event.nType >= 1 && event.nType <= 3)
            nReread += event.nSectorCount;
        if (event.nType == 2 || event.nType == 3)
            nUnverified += event.nSectorCount;
        bFailed = bFailed || event.nType == 4;
        bCancelled = bCancelled || event.nType == 5;
    }
    if (bFailed)
        return CWString::FormatNew(u"Track % 2d: Secure rip failed. [%s]", nTrack, strName);
    if (bCancelled)
        return CWString::FormatNew(u"Track % 2d: Secure rip canceled. [%s]", nTrack, strName);
    if (nUnverified > 0)
        return CWString::FormatNew(u"Track % 2d: Non-secure rip, %d%% of sectors needed re-reading and %d%% of "
                                   u"sectors could not be verified.  [%s]",
                                   nTrack, Percent(nReread, nTrackSectors), Percent(nUnverified, nTrackSectors),
                                   strName);
    if (nReread > 0)
        return CWString::FormatNew(u"Track % 2d: Secure rip, %d%% of sectors needed re-reading. [%s]", nTrack,
                                   Percent(nReread, nTrackSectors), strName);
    return CWString::FormatNew(u"Track % 2d: Secure rip, no re-tries. [%s]", nTrack, strName);
}

CWString CSecureRipReportDlg::EventLine(const CSecureRipEvent& event)
{
    // Sector to whole seconds: 4500 * 2352 / 176400 is 60, shown as 00:01:00.
    const int64_t nSeconds = int64_t(event.nStartSector) * kSecureRipSectorBytes / kSecureRipSecondBytes;
    CWString strLine = CWString::FormatNew(u"%02d:%02d:%02d  ", static_cast<int>(nSeconds / 3600),
                                           static_cast<int>(nSeconds / 60 % 60), static_cast<int>(nSeconds % 60));
    switch (event.nType) {
    case 1:
        return strLine + CWString::FormatNew(u"%d re-reads required to get good data", event.nRereads);
    case 2:
        return strLine + CWString::FormatNew(u"Unreliable data after %d re-read attempts", event.nRereads);
    case 3:
        return strLine + CWString::FormatNew(u"%d unreadable sectors were skipped in this region", event.nSkipped);
    case 4:
        return strLine + u"Hard errors. Unable to finish reading this track";
    case 5:
        return strLine + u"Rip cancelled";
    default:
        return strLine + CWString::FormatNew(u"Unknown status %d. Contact Vantrel.", event.nType);
    }
}

std::string CSecureRipReportDlg::FormatLog(std::time_t nNow)
{
    // The group numbers decide the headings below, so they are renewed first; events may have been
    // added or removed since the last output.
    AssignDiscGroups();
    CWString strLog = CWString::FormatNew(u"Secure Rip Log created at %s\r\n\r\n", FormatSecureRipDate(nNow));
    for (size_t i = 0; i < m_aEvents.size(); ++i) {
        const CSecureRipEvent& event = m_aEvents[i];
        const bool bNewGroup = i == 0 || event.nGroup != m_aEvents[i - 1].nGroup;
        if (bNewGroup)
            strLog += CWString::FormatNew(u"%s: %s\r\n", event.strDrive, event.strDiscTitle);
        // The group is tested as well as the track, so track 1 of one disc followed by track 1 of
        // the next still gets its own line.
        if (bNewGroup || event.nTrack != m_aEvents[i - 1].nTrack)
            strLog += u"\t" + TrackSummary(event.nGroup, event.nTrack) + u"\r\n";
        if (event.nType != 0)
            strLog += u"\t\t" + EventLine(event) + u"\r\n";
    }
    if (!m_astrDeletedTracks.empty()) {
        strLog += u"\r\n\r\nDeleted tracks:\r\n";
        for (const CWString& strTrack : m_astrDeletedTracks)
            strLog += u"\t" + strTrack + u"\r\n";
    }
    return strLog.ToUtf8();
}

int CSecureRipReportDlg::WriteLog(const CWString& strPath)
{
    // Binary mode keeps the CR LF line ends as FormatLog wrote them. An existing file is replaced.
    std::FILE* pFile = std::fopen(strPath.ToUtf8().c_str(), "wb");
    if (!pFile)
        return 0;
    const std::string strLog = FormatLog(std::time(nullptr));
    const bool bWritten = std::fwrite(strLog.data(), 1, strLog.size(), pFile) == strLog.size();
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write. The close comes first in the condition and thus happens after a short write too.
    return std::fclose(pFile) == 0 && bWritten ? 1 : 0;
}

CWString FormatSecureRipDate(std::time_t nTime)
{
    std::tm local{};
    char szDate[128];
    // strftime returns 0 when the text does not fit, and the buffer's content is then undefined.
    if (!localtime_r(&nTime, &local) || std::strftime(szDate, sizeof(szDate), "%H:%M:%S  %A, %B %d, %Y", &local) == 0)
        return CWString();
    return CWString::FromUtf8(szDate);
}

CWString SecureRipDiscTitle(const CWString& strAlbum, const CWString& strArtist)
{
    // Both names are trimmed first, so one made of blanks counts as empty. The result also serves
    // AssignDiscGroups, where a different title starts a new disc.
    CWString strTitle = strAlbum;
    strTitle.Trim();
    if (strTitle.IsEmpty())
        strTitle = Translate(u"Unknown Album");
    CWString strBy = strArtist;
    strBy.Trim();
    return strBy.IsEmpty() ? strTitle : strTitle + u" - " + strBy;
}
