/*
 * Rips audio tracks through libcdio, either digitally with paranoia or by recording the drive
 * while it plays. OpenDrive has to succeed first; ReadTracks then turns track numbers into sector
 * ranges and starts the reading, and ReadAudio works through those ranges into the sink. The
 * reading uses m_pCdio and m_aRanges, so the thread is stopped before the handle is replaced or
 * destroyed. In secure mode the paranoia callback fills a per-sector tally, which CSecureStretches
 * joins into reports.
 */
#include "disc/rip/CdioRipper.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

// The drive's own playing, for analog copies (after cdio.h, whose types it uses).
#include <cdio/audio.h>

#include <mutex>

#include "core/NumberText.h"
#include "disc/rip/AnalogRecorder.h"
#include "platform/volumes/CdReadSource.h"
#include "system/log/LogScope.h"

namespace {

// Bounds the retries on one sector, so a damaged spot cannot hold up the read without end.
constexpr int kParanoiaRetries = 20;

// What paranoia reported for the sector being read (the callback has no user pointer).
struct SParanoiaTally {
    // Counts reports, not passes over the disc: fixups, scratches, repairs and read errors each
    // add one.
    int nRereads = 0;
    int nSkipped = 0;
    bool bReadError = false;
};
// Points at a local of ReadAudio while a secure read runs, so it must be null again before that
// method returns. Null makes the callback do nothing, as in mode 4.
thread_local SParanoiaTally* t_pTally = nullptr;

void TallyParanoiaReport(long, paranoia_cb_mode_t eMode)
{
    if (!t_pTally)
        return;
    switch (eMode) {
    case PARANOIA_CB_FIXUP_EDGE:
    case PARANOIA_CB_FIXUP_ATOM:
    case PARANOIA_CB_FIXUP_DROPPED:
    case PARANOIA_CB_FIXUP_DUPED:
    case PARANOIA_CB_SCRATCH:
    case PARANOIA_CB_REPAIR:
        ++t_pTally->nRereads;
        break;
    case PARANOIA_CB_READERR:
        ++t_pTally->nRereads;
        t_pTally->bReadError = true;
        break;
    case PARANOIA_CB_SKIP:
        ++t_pTally->nSkipped;
        break;
    default:
        break;
    }
}

// libcdio's own handler ends the process on an error message (an unreadable image does it):
// its messages go to our log instead.
void LogCdioMessage(cdio_log_level_t eLevel, const char* pszMessage)
{
    if (eLevel >= CDIO_LOG_WARN)
        LogLine(eLogGeneral, u"CCdioRipper", u"libcdio: %s", CWString::FromUtf8(pszMessage ? pszMessage : ""));
}

// The handler is global to libcdio, so one installation serves every ripper; OpenDrive does it
// before its first libcdio call.
void InstallCdioLogHandler()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { (void)cdio_log_set_handler(&LogCdioMessage); });
}

} // namespace

CCdioRipper::~CCdioRipper()
{
    // The thread goes first because ReadAudio may still be using the handle that Close destroys.
    CThread::Stop(-2);
    Close();
}

void CCdioRipper::Close()
{
    if (m_pCdio)
        cdio_destroy(m_pCdio);
    // Null marks the drive as not open: a second Close does nothing and ReadTracks answers
    // kCDCopyNoDisc.
    m_pCdio = nullptr;
}

int CCdioRipper::OpenDrive(const CWString& strDrive)
{
    // A read that has ended leaves its thread to be collected first.
    CThread::Stop(-2);
    InstallCdioLogHandler();
    Close();
    m_strSource = GetCdReadSource(strDrive);
    const std::string strPath = m_strSource.ToUtf8();
    m_pCdio = IsCueSheetSource(m_strSource) ? cdio_open_cue(strPath.c_str())
                                            : cdio_open(strPath.c_str(), DRIVER_DEVICE);
    if (!m_pCdio)
        return kCDCopyNoDisc;
    // The speed is applied only here, so a SetReadSpeed made after opening waits for the next
    // OpenDrive. A drive that refuses it is still used.
    if (m_nSpeed > 0)
        (void)cdio_set_speed(m_pCdio, m_nSpeed);
    return 0;
}

int CCdioRipper::SetReadMode(int nMode)
{
    if (nMode != 3 && nMode != 4 && nMode != 5)
        return kCDCopyBadMode;
    m_nMode = nMode;
    return 0;
}

void CCdioRipper::Eject()
{
    CThread::Stop(-2);
    // An image has nothing to eject, and libcdio's image driver frees its state on an eject
    // it then reports as failed.
    if (m_strSource.IsEmpty() || IsCueSheetSource(m_strSource)) {
        LogLine(eLogGeneral, u"CCdioRipper::Eject", u"%s is not ejected", m_strSource);
        return;
    }
    // A handle of its own: libcdio frees the handle it ejects with, so ours stays valid either way.
    CdIo_t* pEject = cdio_open(m_strSource.ToUtf8().c_str(), DRIVER_DEVICE);
    if (!pEject)
        return;
    if (cdio_eject_media(&pEject) != DRIVER_OP_SUCCESS)
        LogLine(eLogGeneral, u"CCdioRipper::Eject", u"%s did not eject", m_strSource);
    // A pointer that libcdio cleared during the eject is already freed; only one still set is ours
    // to destroy.
    if (pEject)
        cdio_destroy(pEject);
}

int CCdioRipper::ReadTracks(const CWString& strTracks, const CWString& strTarget, CWString& strLengths)
{
    if (!m_pCdio)
        return kCDCopyNoDisc;
    std::vector<int> anTracks;
    ParseIntList(anTracks, strTracks, u',');
    const track_t nFirst = cdio_get_first_track_num(m_pCdio);
    const track_t nCount = cdio_get_num_tracks(m_pCdio);
    if (nFirst == CDIO_INVALID_TRACK || nCount == CDIO_INVALID_TRACK)
        return kCDCopyNoDisc;
    m_aRanges.clear();
    strLengths.Empty();
    for (int nTrack : anTracks) {
        // Track numbers need not begin at 1: first 3 with a count of 5 accepts 3 to 7. One data
        // track or bad number refuses the whole request.
        if (nTrack < nFirst || nTrack >= nFirst + nCount ||
            cdio_get_track_format(m_pCdio, static_cast<track_t>(nTrack)) != TRACK_FORMAT_AUDIO)
            return kCDCopyInvalidTrack;
        const lsn_t nStart = cdio_get_track_lsn(m_pCdio, static_cast<track_t>(nTrack));
        const lsn_t nLast = cdio_get_track_last_lsn(m_pCdio, static_cast<track_t>(nTrack));
        if (nStart == CDIO_INVALID_LSN || nLast < nStart)
            return kCDCopyReadError;
        m_aRanges.emplace_back(nStart, nLast);
        if (strLengths.IsNotEmpty())
            strLengths += u",";
        // Both ends are inclusive, hence the + 1: sectors 0 to 14,999 give 15,000 frames, or 200
        // seconds at 75 a second.
        strLengths += CWString::FormatNew(u"%d", static_cast<int>(nLast - nStart + 1));
    }
    // An empty track list ends here as a read error, which also keeps ReadAudio's total above zero
    // for its percentage.
    return m_aRanges.empty() ? kCDCopyReadError : StartReading(strTarget);
}

bool CCdioRipper::ReadAudio(IRipAudioSink& sink, int64_t& nBytes)
{
    if (m_nMode == 3)
        return RecordAnalog(sink, nBytes);
    // The drive object only borrows m_pCdio, so it is closed with the no_free_cdio call and the
    // handle stays for Close to destroy.
    cdrom_drive_t* pDrive = cdio_cddap_identify_cdio(m_pCdio, CDDA_MESSAGE_FORGETIT, nullptr);
    // A BIN file holds little-endian samples: paranoia's guess from the audio would swap
    // the bytes of some.
    if (pDrive && IsCueSheetSource(m_strSource))
        pDrive->bigendianp = 0;
    if (!pDrive || cdio_cddap_open(pDrive) != 0) {
        if (pDrive)
            (void)cdio_cddap_close_no_free_cdio(pDrive);
        PostError(kCDCopyNoDisc, GetCDCopyErrorText(kCDCopyNoDisc));
        return false;
    }
    cdrom_paranoia_t* pParanoia = cdio_paranoia_init(pDrive);
    cdio_paranoia_modeset(pParanoia, m_nMode == 5 ? PARANOIA_MODE_FULL : PARANOIA_MODE_DISABLE);
    int64_t nTotal = 0, nDone = 0;
    for (const auto& [nStart, nLast] : m_aRanges)
        nTotal += nLast - nStart + 1;
    bool bOk = true;
    CSecureStretches stretches([this](int nType, int nRereads, int nSkipped, int nStart, int nCount) {
        PostSecureRecord(nType, nRereads, nSkipped, nStart, nCount);
    });
    SParanoiaTally tally;
    t_pTally = m_nMode == 5 ? &tally : nullptr;
    for (const auto& [nStart, nLast] : m_aRanges) {
        (void)cdio_paranoia_seek(pParanoia, nStart, SEEK_SET);
        // A stop request ends the loop with bOk still true, so a stopped read posts no error and
        // returns true.
        for (lsn_t nSector = nStart; nSector <= nLast && bOk && !IsStopRequested(); ++nSector) {
            // Cleared for each sector, so the reports of one are not charged to the next.
            tally = SParanoiaTally();
            const int16_t* pSamples = cdio_paranoia_read_limited(pParanoia, TallyParanoiaReport, kParanoiaRetries);
            // nDone is still this sector's zero-based index over all ranges; it is raised further
            // down, for the progress.
            if (t_pTally)
                stretches.OnSector(static_cast<int>(nDone), tally.nRereads, tally.nSkipped, tally.bReadError);
            // The samples belong to paranoia and are not freed here. A null pointer and a refused
            // write both end as kCDCopyReadError.
            bOk = pSamples && sink.Write(pSamples, CDIO_CD_FRAMESIZE_RAW);
            nBytes += bOk ? CDIO_CD_FRAMESIZE_RAW : 0;
            PostProgress(static_cast<int>(++nDone * 100 / nTotal));
        }
    }
    // A stretch that reaches the last sector read has no later sector to close it.
    stretches.Flush();
    t_pTally = nullptr;
    cdio_paranoia_free(pParanoia);
    (void)cdio_cddap_close_no_free_cdio(pDrive);
    if (!bOk)
        PostError(kCDCopyReadError, GetCDCopyErrorText(kCDCopyReadError));
    return bOk;
}

bool CCdioRipper::RecordAnalog(IRipAudioSink& sink, int64_t& nBytes)
{
    int64_t nTotal = 0;
    for (const auto& [nStart, nLast] : m_aRanges)
        nTotal += (nLast - nStart + 1) * CDIO_CD_FRAMESIZE_RAW;
    CAnalogRecorder recorder;
    for (const auto& [nStart, nLast] : m_aRanges) {
        msf_t start, end;
        cdio_lsn_to_msf(nStart, &start);
        // The end is the sector after the last one, so the final sector is played too.
        cdio_lsn_to_msf(nLast + 1, &end);
        // The drive plays the track to its audio output while the source records it.
        if (cdio_audio_play_msf(m_pCdio, &start, &end) != DRIVER_OP_SUCCESS) {
            PostError(kCDCopyRecordFailed, GetCDCopyErrorText(kCDCopyRecordFailed));
            return false;
        }
        int64_t nRecorded = 0;
        const bool bRecorded = recorder.Record(
            sink, (nLast - nStart + 1) * CDIO_CD_FRAMESIZE_RAW, [this] { return IsStopRequested(); },
            [&](int64_t nDone) {
                // Kept apart from nBytes until the track ends, because the progress line adds the
                // two; adding it here as well would count bytes twice.
                nRecorded = nDone;
                PostProgress(static_cast<int>((nBytes + nDone) * 100 / nTotal));
            });
        (void)cdio_audio_stop(m_pCdio);
        nBytes += nRecorded;
        // Record also returns false on a stop request, which is no failure and posts no error.
        if (!bRecorded && !IsStopRequested()) {
            PostError(kCDCopyRecordFailed, GetCDCopyErrorText(kCDCopyRecordFailed));
            return false;
        }
    }
    return true;
}

// Extends the open stretch or closes it and begins another. With sectors 10 and 11 re-read and 12
// clean, the call for 12 reports type 1, start 10, count 2.
void CSecureStretches::OnSector(int nSector, int nRereads, int nSkipped, bool bReadError)
{
    // The worst finding wins: a skip outranks a read error, which outranks mere re-reads.
    const int nType = nSkipped > 0 ? 3 : bReadError ? 2 : nRereads > 0 ? 1 : 0;
    // A gap in the numbering closes the stretch even when the kind is the same, since a report
    // holds only a start and a count.
    if (nType != m_nType || nSector != m_nStart + m_nCount)
        Flush();
    if (nType == 0)
        return;
    if (m_nCount == 0) {
        m_nType = nType;
        m_nStart = nSector;
    }
    ++m_nCount;
    m_nRereads += nRereads;
    m_nSkipped += nSkipped;
}

void CSecureStretches::Flush()
{
    if (m_nCount > 0 && m_fnSink)
        m_fnSink(m_nType, m_nRereads, m_nSkipped, m_nStart, m_nCount);
    // m_nStart may keep its old value: a count of 0 makes OnSector set it when the next stretch
    // begins.
    m_nType = 0;
    m_nRereads = m_nSkipped = m_nCount = 0;
}
