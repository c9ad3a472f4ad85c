/*
 * Turns one zone's shared waveform block into the bytes, numbers and texts that a visualisation
 * plug-in reads through the getters. Update does the work in a fixed order: waveform copy,
 * spectra, loudness, beat, rate, now-playing copy, and last the counter check that may start a
 * text look-up. The getters hand out stored results without computing anything new. Texts found on
 * the UI thread come back through m_spPending, whose lock guards the hand-over.
 */
#include "playback/zones/VisData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "library/media/FileImageHelper.h"
#include "library/storage/MediaFile.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "playback/zones/NowPlayingSharedMemory.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/ipc/SharedMemoryName.h"

namespace {

// With the factor 35 in UpdateLoudness, 50 means a loudness step of about 1.43, which is an RMS
// growth of roughly 39% between two updates.
constexpr int kOnsetRise = 50;
constexpr int kBeatWindowMs = 50;
constexpr DWORD kBeatRestartMs = 1000;
constexpr size_t kMarkerOffset = offsetof(SNowPlayingBlock, changeCounter);
constexpr int kFilledStrings = 8;

} // namespace

CVisData::CVisData(int nZone) : m_nZone(nZone), m_spWork(std::make_unique<VisFFTWork>())
{
    VisBuildFFTTables(m_spWork.get());
}

CVisData::~CVisData() = default;

// Ends the object's life, so it must have been made with new and no pointer obtained from it may
// be used afterwards.
void CVisData::Destroy(int /*nFlags*/)
{
    delete this;
}

// The tempo, the beat times and the last data block survive a Close; the next Update maps the
// shared blocks again.
int CVisData::Close()
{
    m_data.Close();
    m_nowPlaying.Unmap(false);
    m_astrStrings = {};
    return 0;
}

// Selector 0 is negative when the loudness falls, so -1 alone does not prove an unknown selector.
// Selector 2 keeps three decimals of the rate: 62.5 becomes 62500.
int CVisData::GetValue(int nSelector)
{
    switch (nSelector) {
    case 0:
        return m_nRise;
    case 1:
        return m_nBeat;
    case 2:
        return int(m_fRate * 1000.0F);
    case 3:
        return m_bTrackChanged;
    default:
        return -1;
    }
}

// An index out of range gives an empty text, while a valid index whose text is not filled gives
// null, so callers must handle both.
const char16_t* CVisData::GetString(int nIndex)
{
    if (nIndex < 0 || nIndex >= kVisStringCount)
        return u"";
    const std::optional<std::u16string>& str = m_astrStrings[size_t(nIndex)];
    return str ? str->c_str() : nullptr;
}

int CVisData::Update()
{
    if (!m_data.Open(int(GetCurrentProcessId()), m_nZone, CVisDataWriter::EOpen::OrCreate) || !m_spWork)
        return -1;
    const auto& block = *static_cast<const SVisualizationBlock*>(m_data.GetView());
    std::memcpy(m_aBlock.data() + kVisPluginWaveformsOffset, block.waveforms, kVisualizationWaveformBytes);
    std::memcpy(m_aBlock.data() + kVisPluginValueOffset, &block.writerValue, sizeof(block.writerValue));
    const auto* pWaveforms = reinterpret_cast<const int8_t*>(m_aBlock.data() + kVisPluginWaveformsOffset);
    VisComputeSpectrum(m_spWork.get(), pWaveforms, m_aBlock.data() + kVisPluginSpectrumOffset);
    VisComputeSpectrum(m_spWork.get(), pWaveforms + kVisualizationSamples,
                       m_aBlock.data() + kVisPluginSpectrumOffset + kVisualizationBins);
    UpdateLoudness(block);
    const DWORD dwNow = GetTickCount();
    TrackBeat(dwNow, m_nRise);
    UpdateRate(dwNow);
    CopyNowPlaying();
    int32_t nMarker = -1;
    // Read from the copy that CopyNowPlaying has just made, so the counter belongs to the same
    // record the plug-in sees.
    std::memcpy(&nMarker, GetPlayingInfo() + kMarkerOffset, sizeof(nMarker));
    m_bTrackChanged = nMarker != m_nMarker ? 1 : 0;
    if (m_bTrackChanged) {
        m_nMarker = nMarker;
        RefreshStrings();
    }
    std::lock_guard lock(m_spPending->lock);
    if (m_spPending->answer) {
        m_astrStrings = std::move(*m_spPending->answer);
        m_spPending->answer.reset();
    }
    return 0;
}

void CVisData::UpdateLoudness(const SVisualizationBlock& block)
{
    // The left sample plus half the right one, from the live block.
    double dSum = 0.0;
    for (int k = 0; k < kVisualizationSamples; ++k) {
        const int m = block.waveforms[0][k] + block.waveforms[1][k] / 2;
        dSum += double(m) * double(m);
    }
    // The 1e-10 keeps log10 away from zero: silence gives -100. An RMS going from 10 to 20 moves
    // the loudness from 10 to about 13.01, a rise of 105.
    const double dLoudness = 10.0 * std::log10(std::sqrt(dSum / kVisualizationSamples) + 1e-10);
    m_nRise = int(35.0 * (dLoudness - m_dLoudness));
    m_dLoudness = dLoudness;
}

void CVisData::TrackBeat(DWORD dwNow, int nRise)
{
    if (dwNow - m_dwLastBeat > kBeatRestartMs)
        m_dwLastBeat = dwNow;
    // Taken before the tempo may change below, so this whole step judges the beat by the old
    // period: 600 ms at tempo 100.
    const int nPeriod = 60000 / m_nTempo;
    const bool bOnset = nRise >= kOnsetRise && dwNow - m_dwLastOnset > DWORD(nPeriod * 3 / 4);
    if (bOnset) {
        DWORD dwSpan = dwNow - m_dwLastOnset;
        // Folds a gap of several beats into one below 1.8 periods. At period 600, a span of 1700
        // becomes 1100 and then 500, which suggests tempo 120; the tempo moves an eighth of the
        // way, from 100 to 103.
        while (dwSpan >= DWORD(nPeriod * 180 / 100))
            dwSpan -= DWORD(nPeriod);
        // A span of 0 (two onsets in one tick) cannot give a tempo.
        if (dwSpan != 0)
            m_nTempo = std::max(1, m_nTempo + (60000 / int(dwSpan) - m_nTempo + 4) / 8);
        m_dwLastOnset = dwNow;
    }
    const DWORD dwExpected = m_dwLastBeat + DWORD(nPeriod);
    // The cast makes an early call negative, also across a wrap of the tick count.
    const int nDiff = int(dwNow - dwExpected);
    if (bOnset) {
        m_nBeat = std::abs(nDiff) < kBeatWindowMs ? 1 : 0;
        if (m_nBeat)
            m_dwLastBeat = dwNow;
    } else {
        // Without an onset, a beat is reported once it is overdue by more than 50 ms. The last
        // beat is then set to the expected time, not to now, so late calls do not shift the
        // rhythm.
        m_nBeat = nDiff > kBeatWindowMs ? 1 : 0;
        if (m_nBeat)
            m_dwLastBeat = dwExpected;
    }
}

// The history starts as zeros, so the first 19 calls measure against tick 0 and give no useful
// rate. A full history spanning 1000 ms gives 20.
void CVisData::UpdateRate(DWORD dwNow)
{
    std::move(m_adwTicks.begin() + 1, m_adwTicks.end(), m_adwTicks.begin());
    m_adwTicks.back() = dwNow;
    const DWORD dwSpan = dwNow - m_adwTicks.front();
    m_fRate = dwSpan != 0 ? 20000.0F / float(dwSpan) : 0.0F;
}

void CVisData::CopyNowPlaying()
{
    // Tried again on each Update while unmapped, as the record may appear later; this side does
    // not create it.
    if (!m_nowPlaying.IsMapped())
        (void)m_nowPlaying.Map(GetUserSharedMemoryName(GetZoneNowPlayingBlockName(int(GetCurrentProcessId()), m_nZone)),
                               kNowPlayingBlockSize, CSharedMemoryMapping::EOpen::OpenExisting);
    uint8_t* pCopy = m_aBlock.data() + kVisPluginPlayingOffset;
    if (m_nowPlaying.IsMapped())
        std::memcpy(pCopy, m_nowPlaying.GetView(), kNowPlayingBlockSize);
    else {
        // No record: no file, and a marker that never changes.
        std::memset(pCopy, 0, kNowPlayingBlockSize);
        const int32_t nNone = -1;
        std::memcpy(pCopy + kMarkerOffset, &nNone, sizeof(nNone));
    }
}

void CVisData::RefreshStrings()
{
    // Only a main frame of this process has the library to read.
    const HWND hFrame = FindWindowW(u"ZNFrame", nullptr);
    DWORD dwProcess = 0;
    if (!hFrame || (GetWindowThreadProcessId(hFrame, &dwProcess), dwProcess != GetCurrentProcessId()))
        return;
    m_astrStrings = {};
    if (IsUiThread()) {
        m_astrStrings = LookUpStrings();
        return;
    }
    // The task holds its own reference to the pending state and not to this object, which may be
    // destroyed before the task runs.
    PostToUiThread([spPending = m_spPending] {
        CStrings astr = LookUpStrings();
        // Locked only after the look-up, so an Update on the plug-in's thread does not wait for
        // the library.
        std::lock_guard lock(spPending->lock);
        spPending->answer = std::move(astr);
    });
}

CVisData::CStrings CVisData::LookUpStrings()
{
    CStrings astr;
    CHVPlayerCore* pCore = GetPlayerCore();
    CPlayerZone* pZone = pCore ? pCore->GetZone(pCore->GetCurrentZone()) : nullptr;
    CMediaFile* pFile = pZone ? pZone->GetNowPlayingFile(false) : nullptr;
    if (!pFile) {
        // Without a file every text is empty rather than null; with one, only the first eight
        // entries are filled.
        astr.fill(std::u16string());
    } else {
        const char16_t* apszFields[kFilledStrings] = {u"Artist", u"Album", u"Name",  u"Date",
                                                      u"Genre",  nullptr,  u"Notes", u"Lyrics"};
        for (int i = 0; i < kFilledStrings; ++i) {
            CWString strText;
            if (apszFields[i])
                strText = pFile->GetString(apszFields[i], i == 3 ? 1 : 0);
            else
                strText = CFileImageHelper(pFile->GetDatabase()).GetImageFile(pFile, eImageFileResolved);
            astr[size_t(i)] = std::u16string(strText.View());
        }
    }
    return astr;
}
