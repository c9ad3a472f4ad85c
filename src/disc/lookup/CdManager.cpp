/*
 * Reads a disc's table of contents through libcdio and works out track lengths, times and the disc
 * id. Until Open succeeds the other calls give only zeros and failures; it keeps one handle, which
 * Close or the next Open frees. The track count, the audio test and the positions each build the
 * table anew through GetToc, so no table is kept between calls. Tables count in sectors, 75 to the
 * second, while the play methods take milliseconds.
 */
#include "disc/lookup/CdManager.h"

#include <cdio/cdio.h>
// After cdio.h, which its declarations need.
#include <cdio/audio.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>

#include <mutex>

#include "platform/volumes/CdReadSource.h"
#include "system/log/LogScope.h"

namespace {

constexpr int kOpenFailed = 1;
constexpr int kSectorsPerSecond = 75;
// Sectors before the first track's LSN 0 (the 2 s pre-gap).
constexpr int kPreGapSectors = 150;

// libcdio's own handler ends the process on an error message: its messages go to our log.
void LogCdioMessage(cdio_log_level_t eLevel, const char* pszMessage)
{
    if (eLevel >= CDIO_LOG_WARN)
        LogLine(eLogGeneral, u"CCdioCdManager", u"libcdio: %s", CWString::FromUtf8(pszMessage ? pszMessage : ""));
}

int DigitSum(int nValue)
{
    int nSum = 0;
    for (; nValue > 0; nValue /= 10)
        nSum += nValue % 10;
    return nSum;
}

ICdManager* s_pManager = nullptr;

} // namespace

int SCdToc::GetTrackSectors(int nTrack) const
{
    const int nIndex = nTrack - 1;
    if (nIndex < 0 || nIndex >= GetTrackCount())
        return 0;
    // The last track ends at the lead-out: with starts 0 and 15000 and a lead-out of 30000, both
    // tracks have 15000 sectors.
    const int nEnd = nIndex + 1 < GetTrackCount() ? anTrackStart[static_cast<size_t>(nIndex + 1)] : nLeadOut;
    return std::max(0, nEnd - anTrackStart[static_cast<size_t>(nIndex)]);
}

uint32_t ComputeCdDiscId(const SCdToc& toc)
{
    if (toc.anTrackStart.empty())
        return 0;
    // Starts 0 and 15000 fall at 150 / 75 = 2 and 15150 / 75 = 202 seconds, with digit sums 2 and
    // 4, together 6. A lead-out of 30000 gives 400 seconds, 0x190, so the id is 0x06019002.
    int nSum = 0;
    for (const int nStart : toc.anTrackStart)
        nSum += DigitSum((nStart + kPreGapSectors) / kSectorsPerSecond);
    const int nSeconds = (toc.nLeadOut - toc.anTrackStart.front()) / kSectorsPerSecond;
    return (static_cast<uint32_t>(nSum % 0xFF) << 24) | (static_cast<uint32_t>(nSeconds & 0xFFFF) << 8) |
           static_cast<uint32_t>(toc.GetTrackCount() & 0xFF);
}

struct CCdioCdManager::SImpl {
    CdIo_t* pCdio = nullptr;
};

CCdioCdManager::CCdioCdManager() : m_spImpl(std::make_unique<SImpl>())
{
    // The log handler holds for the whole process while several managers can exist, so the first
    // one sets it.
    static std::once_flag s_once;
    std::call_once(s_once, [] { (void)cdio_log_set_handler(&LogCdioMessage); });
}

CCdioCdManager::~CCdioCdManager()
{
    Close();
}

int CCdioCdManager::Open(const CWString& strDrive)
{
    Close();
    const CWString strSource = GetCdReadSource(strDrive);
    const std::string strPath = strSource.ToUtf8();
    m_spImpl->pCdio = IsCueSheetSource(strSource) ? cdio_open_cue(strPath.c_str())
                                                  : cdio_open(strPath.c_str(), DRIVER_DEVICE);
    return m_spImpl->pCdio ? 0 : kOpenFailed;
}

bool CCdioCdManager::IsMediaPresent()
{
    return m_spImpl->pCdio && cdio_get_num_tracks(m_spImpl->pCdio) != CDIO_INVALID_TRACK;
}

bool CCdioCdManager::IsAudioDisc()
{
    SCdToc toc;
    if (!GetToc(toc))
        return false;
    // One audio track is enough, so a disc that mixes audio and data counts too.
    return std::find(toc.abAudio.begin(), toc.abAudio.end(), true) != toc.abAudio.end();
}

int CCdioCdManager::GetTrackCount()
{
    SCdToc toc;
    return GetToc(toc) ? toc.GetTrackCount() : 0;
}

bool CCdioCdManager::GetToc(SCdToc& toc)
{
    // Emptied first, so a reused toc keeps no old tracks. After a false return it may hold part of
    // a table and must not be used.
    toc = SCdToc();
    CdIo_t* pCdio = m_spImpl->pCdio;
    const track_t nFirst = pCdio ? cdio_get_first_track_num(pCdio) : CDIO_INVALID_TRACK;
    const track_t nCount = pCdio ? cdio_get_num_tracks(pCdio) : CDIO_INVALID_TRACK;
    if (nFirst == CDIO_INVALID_TRACK || nCount == CDIO_INVALID_TRACK || nCount == 0)
        return false;
    toc.nFirstTrack = nFirst;
    // Index 0 stands for the disc's first track whatever its number: a first track 3 and a count
    // of 2 put tracks 3 and 4 at indexes 0 and 1.
    for (int nTrack = nFirst; nTrack < nFirst + nCount; ++nTrack) {
        const lsn_t nStart = cdio_get_track_lsn(pCdio, static_cast<track_t>(nTrack));
        if (nStart == CDIO_INVALID_LSN)
            return false;
        toc.anTrackStart.push_back(nStart);
        toc.abAudio.push_back(cdio_get_track_format(pCdio, static_cast<track_t>(nTrack)) == TRACK_FORMAT_AUDIO);
    }
    const lsn_t nLeadOut = cdio_get_track_lsn(pCdio, CDIO_CDROM_LEADOUT_TRACK);
    // Without a lead-out the last track ends where it starts and has no length, but the table
    // still counts as read.
    toc.nLeadOut = nLeadOut == CDIO_INVALID_LSN ? toc.anTrackStart.back() : nLeadOut;
    return toc.nLeadOut >= toc.anTrackStart.back();
}

void CCdioCdManager::Close()
{
    if (m_spImpl->pCdio)
        cdio_destroy(m_spImpl->pCdio);
    // Nulled so that a further Close, from Open or the destructor, does not free the handle twice.
    m_spImpl->pCdio = nullptr;
}

int ICdManager::GetTrackStart(int nTrack)
{
    SCdToc toc;
    if (!GetToc(toc) || nTrack < 1 || nTrack > toc.GetTrackCount())
        return 0;
    // The product is made in 64 bits before the division: 15000 * 1000 / 75 = 200000 ms.
    return static_cast<int>(int64_t(toc.anTrackStart[static_cast<size_t>(nTrack - 1)]) * 1000 / kSectorsPerSecond);
}

int ICdManager::GetEndPosition()
{
    SCdToc toc;
    return GetToc(toc) ? static_cast<int>(int64_t(toc.nLeadOut) * 1000 / kSectorsPerSecond) : 0;
}

int CCdioCdManager::PlayRange(int nFromMs, int nToMs)
{
    if (!m_spImpl->pCdio || nToMs <= nFromMs)
        return kOpenFailed;
    msf_t from{};
    msf_t to{};
    // The way back from GetTrackStart, rounded down to a whole sector: 2000 ms gives sector 150.
    cdio_lsn_to_msf(static_cast<lsn_t>(int64_t(nFromMs) * kSectorsPerSecond / 1000), &from);
    cdio_lsn_to_msf(static_cast<lsn_t>(int64_t(nToMs) * kSectorsPerSecond / 1000), &to);
    return cdio_audio_play_msf(m_spImpl->pCdio, &from, &to) == DRIVER_OP_SUCCESS ? 0 : kOpenFailed;
}

int CCdioCdManager::GetPlayState()
{
    cdio_subchannel_t subchannel{};
    if (!m_spImpl->pCdio || cdio_audio_read_subchannel(m_spImpl->pCdio, &subchannel) != DRIVER_OP_SUCCESS)
        return 0;
    return subchannel.audio_status == CDIO_MMC_READ_SUB_ST_PLAY ? c_nPlaying : 0;
}

void CCdioCdManager::StopPlaying()
{
    if (m_spImpl->pCdio)
        (void)cdio_audio_stop(m_spImpl->pCdio);
}

ICdManager& GetCDManager()
{
    // Built on first use. A manager set with SetCDManager goes before it but is not owned, so it
    // must live until it is replaced.
    static CCdioCdManager s_cdio;
    return s_pManager ? *s_pManager : s_cdio;
}

void SetCDManager(ICdManager* pManager)
{
    s_pManager = pManager;
}
