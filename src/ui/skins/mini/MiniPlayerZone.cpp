#include "ui/skins/mini/MiniPlayerZone.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IPlaybackEngine.h"

namespace {

constexpr int kEqualizerBands = 11;

CPlayerZone* CurrentZone()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
}

VXPlaybackEngine* CurrentEngine()
{
    CPlayerZone* pZone = CurrentZone();
    return pZone ? pZone->GetPlaybackEngine(false) : nullptr;
}

} // namespace

void CCurrentZoneMiniPlayer::PostZoneCommand(int nCode)
{
    // Parameter 0 addresses the current zone.
    (void)PostHVCommandArgs(nCode, 0);
}

double CCurrentZoneMiniPlayer::GetVolume()
{
    VXPlaybackEngine* pEngine = CurrentEngine();
    return pEngine ? pEngine->GetFloat(eEngineFloatVolume) : 0.0;
}

void CCurrentZoneMiniPlayer::SetVolume(double dVolume)
{
    if (CPlayerZone* pZone = CurrentZone())
        pZone->SetVolume(dVolume);
}

int CCurrentZoneMiniPlayer::GetEqualizerBand(int nBand)
{
    return nBand >= 0 && nBand < kEqualizerBands ? m_anBands[nBand] : 0;
}

void CCurrentZoneMiniPlayer::SetEqualizerBand(int nBand, int nValue)
{
    if (nBand >= 0 && nBand < kEqualizerBands)
        m_anBands[nBand] = std::clamp(nValue, -100, 100);
}

bool CCurrentZoneMiniPlayer::CanSeek()
{
    CPlayerZone* pZone = CurrentZone();
    return pZone && pZone->IsActive();
}

int CCurrentZoneMiniPlayer::GetDurationMs()
{
    VXPlaybackEngine* pEngine = CurrentEngine();
    return pEngine ? pEngine->GetValue(eEngineValueDuration) : -1;
}

int CCurrentZoneMiniPlayer::GetElapsedMs()
{
    VXPlaybackEngine* pEngine = CurrentEngine();
    return pEngine ? pEngine->GetValue(eEngineValuePosition) : 0;
}

void CCurrentZoneMiniPlayer::SeekTo(int nPositionMs)
{
    if (CPlayerZone* pZone = CurrentZone())
        (void)pZone->Seek(nPositionMs, false, false);
}

bool CCurrentZoneMiniPlayer::GetTrackInfo(CTrackInfoRecord& track)
{
    CPlayerZone* pZone = CurrentZone();
    if (!pZone || !pZone->GetNowPlayingFile(false))
        return false;
    CNowPlayingState& state = pZone->GetNowPlaying();
    enum { eArtist, eAlbum, eName, eTrack, eGenre, eYear, eComment, eElapsed, eRemaining, eTotal };
    track.m_astrFields[eArtist] = state.GetArtist();
    track.m_astrFields[eAlbum] = state.GetAlbum();
    track.m_astrFields[eName] = state.GetTitle();
    const int nElapsed = std::max(GetElapsedMs(), 0) / 1000;
    const int nDuration = GetDurationMs() / 1000;
    track.m_astrFields[eElapsed] = FormatDuration2(nElapsed, 1);
    track.m_astrFields[eRemaining] = FormatDuration2(std::max(nDuration - nElapsed, 0), 1);
    track.m_astrFields[eTotal] = FormatDuration2(std::max(nDuration, 0), 1);
    return true;
}

int CCurrentZoneMiniPlayer::GetPlayState()
{
    CPlayerZone* pZone = CurrentZone();
    if (!pZone)
        return 0;
    if (pZone->IsInPlay())
        return eEnginePlaying;
    return std::max(pZone->GetEngineState(), 0);
}

CWString CCurrentZoneMiniPlayer::GetStatusText()
{
    CPlayerZone* pZone = CurrentZone();
    return pZone ? pZone->GetNowPlaying().statusText : CWString();
}

void CCurrentZoneMiniPlayer::GetStreamInfo(int& nBitRate, int& nSampleRate, int& nChannels)
{
    nBitRate = nSampleRate = nChannels = 0;
    VXPlaybackEngine* pEngine = CurrentEngine();
    if (!pEngine)
        return;
    nBitRate = pEngine->GetValue(eEngineValueBitRate);
    nSampleRate = pEngine->GetValue(eEngineValueSampleRate);
    nChannels = pEngine->GetValue(eEngineValueChannels);
}

void CCurrentZoneMiniPlayer::GetTitleParts(int& nEntry, CWString& strArtist, CWString& strName)
{
    nEntry = 0;
    strArtist.Empty();
    strName.Empty();
    CPlayerZone* pZone = CurrentZone();
    if (!pZone)
        return;
    CNowPlayingState& state = pZone->GetNowPlaying();
    nEntry = std::max(state.playlistPosition, -1) + 1;
    strArtist = state.GetArtist();
    strName = state.GetTitle();
}

void CCurrentZoneMiniPlayer::AppendFiles(const std::vector<CWString>& astrPaths)
{
    CPlayerZone* pZone = CurrentZone();
    HVDB* pLibrary = GetHVDB();
    if (!pZone || !pLibrary || astrPaths.empty())
        return;
    CMediaInfoArray files(pLibrary);
    for (const CWString& strPath : astrPaths)
        (void)pLibrary->GetMFDB()->AddFile(strPath, &files, kSavedTemporary, kListModeAppend, true, true, kAnalyzeNew,
                                           0, 0, 0, false);
    CPlayRequest request(files, kInsertAppend);
    pZone->PlayFiles(request);
}

void CCurrentZoneMiniPlayer::ShowNowPlayingProperties()
{
    if (CHVPlayerCore* pPlayer = GetPlayerCore())
        pPlayer->ShowNowPlayingFileProperties();
}
