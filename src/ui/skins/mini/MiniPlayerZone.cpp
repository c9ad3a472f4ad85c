/*
 * Answers the mini player's questions and commands from whichever zone is current at the moment of
 * the call. The zone and its engine are looked up afresh and either may be missing, so the methods
 * fall back to neutral values such as 0, -1, an empty text or no action. Stream values, position
 * and volume are read from the engine, while volume changes, seeks and added files go through the
 * zone. The equalizer belongs to neither: it goes to shared settings, and a change is announced
 * after it is set.
 */
#include "ui/skins/mini/MiniPlayerZone.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "core/TextFormat.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/EqualizerSettings.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/tools/ProductInfo.h"

namespace {

// The product's text for a length that is not known.
constexpr int kUnknownDurationProductText = 52;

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

void CCurrentZoneMiniPlayer::SetDisplayState(int nState)
{
    if (VXPlaybackEngine* pEngine = CurrentEngine())
        pEngine->ShowWindow(0, nState);
}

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
    // Goes to the zone rather than the engine, so a change is still passed on while GetVolume
    // reports 0.0 for want of an engine.
    if (CPlayerZone* pZone = CurrentZone())
        pZone->SetVolume(dVolume);
}

// The mixer's equalizer: the settings every player view and the automation share.
int CCurrentZoneMiniPlayer::GetEqualizerBand(int nBand)
{
    // The leading :: matters here and in the other equalizer methods: without it the name would
    // find this member and the call would recurse without end.
    return ::GetEqualizerBand(nBand);
}

void CCurrentZoneMiniPlayer::SetEqualizerBand(int nBand, int nValue)
{
    ::SetEqualizerBand(nBand, nValue);
    NotifyEqualizerChanged(false);
}

bool CCurrentZoneMiniPlayer::IsEqualizerOn()
{
    return ::IsEqualizerOn();
}

void CCurrentZoneMiniPlayer::SetEqualizerOn(bool bOn)
{
    ::SetEqualizerOn(bOn);
    NotifyEqualizerChanged(false);
}

bool CCurrentZoneMiniPlayer::CanSeek()
{
    CPlayerZone* pZone = CurrentZone();
    return pZone && pZone->IsActive();
}

int CCurrentZoneMiniPlayer::GetDurationMs()
{
    VXPlaybackEngine* pEngine = CurrentEngine();
    // -1 marks the length as unknown; the elapsed time falls back to 0 instead.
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
    CCurPlaylistDB* pPlaylist = pZone ? pZone->GetCPLDB() : nullptr;
    if (!pPlaylist)
        return false;
    const CMediaInfoArray& list = pPlaylist->GetList();
    const int nCurrent = list.GetCurrent();
    // Without a current entry or its file the method returns false before it touches track.
    CMediaFile* pFile = nCurrent >= 0 ? list.GetFileAt(nCurrent) : nullptr;
    if (!pFile)
        return false;
    // These are positions in m_astrFields, so their order is fixed: a name put in the middle would
    // move each later text into another slot.
    enum {
        eArtist,
        eAlbum,
        eName,
        eTrack,
        eGenre,
        eYear,
        eComment,
        eElapsed,
        eRemaining,
        eTotal,
        eBitRate,
        eSampleRate,
        eChannels,
        ePosition,
        eCount,
        eCopyright
    };
    CWString* astr = track.m_astrFields;
    CNowPlayingState& state = pZone->GetNowPlaying();
    astr[eArtist] = state.GetArtist();
    astr[eAlbum] = state.GetAlbum();
    astr[eName] = state.GetTitle();
    astr[eTrack] = pFile->GetString(u"Track #");
    astr[eGenre] = pFile->GetString(u"Genre");
    astr[eYear] = pFile->GetString(u"Date");
    astr[eComment] = pFile->GetString(u"Comment");
    astr[eCopyright] = pFile->GetString(u"Copyright");
    // The list counts from 0 and the text from 1, so entry 0 reads "1".
    astr[ePosition] = CWString::FormatNew(u"%d", nCurrent + 1);
    astr[eCount] = CWString::FormatNew(u"%d", list.GetCount());
    // Without a known length the product's own text stands in.
    const auto DurationText = [](int nSeconds) {
        return nSeconds > 0 ? FormatDuration2(nSeconds, 1) : GetProductText(kUnknownDurationProductText);
    };
    VXPlaybackEngine* pEngine = CurrentEngine();
    if (pEngine && pZone->GetEngineState() != 0) {
        // Whole seconds, rounded down: 83500 ms of 200000 gives 83 and 200, hence 117 remaining.
        // An unknown duration of -1 divides to 0, which the tests below treat as no known length.
        const int nElapsed = std::max(GetElapsedMs(), 0) / 1000;
        const int nDuration = GetDurationMs() / 1000;
        astr[eElapsed] = FormatDuration2(nElapsed, 1);
        astr[eRemaining] = nDuration > 0 ? FormatDuration2(nDuration - nElapsed, 1) : DurationText(0);
        astr[eBitRate] = CWString::FormatNew(u"%d", pEngine->GetValue(eEngineValueBitRate));
        // Hz to kHz with one decimal: 44100 reads 44.1.
        astr[eSampleRate] = CWString::FormatNew(u"%.1f", pEngine->GetValue(eEngineValueSampleRate) / 1000.0);
        astr[eChannels] = CWString::FormatNew(u"%d", pEngine->GetValue(eEngineValueChannels));
        astr[eTotal] = DurationText(nDuration);
    } else {
        // With nothing active both times read zero, and the length and bit rate come from the
        // file's own fields. The Duration value goes in undivided, so it counts in seconds, not
        // milliseconds.
        astr[eElapsed] = FormatDuration2(0, 1);
        astr[eRemaining] = FormatDuration2(0, 1);
        astr[eBitRate] = pFile->GetString(u"Bitrate");
        astr[eSampleRate] = u"0";
        astr[eChannels] = u"0";
        astr[eTotal] = DurationText(pFile->GetInt(u"Duration"));
    }
    return true;
}

int CCurrentZoneMiniPlayer::GetPlayState()
{
    CPlayerZone* pZone = CurrentZone();
    if (!pZone)
        return 0;
    // Asked before the engine, so a track that is still starting already counts as playing,
    // whatever state the engine reports.
    if (pZone->IsInPlay())
        return eEnginePlaying;
    // A negative engine state reads as 0, stopped.
    return std::max(pZone->GetEngineState(), 0);
}

CWString CCurrentZoneMiniPlayer::GetStatusText()
{
    CPlayerZone* pZone = CurrentZone();
    return pZone ? pZone->GetNowPlaying().statusText : CWString();
}

void CCurrentZoneMiniPlayer::GetStreamInfo(int& nBitRate, int& nSampleRate, int& nChannels)
{
    // Cleared first, so the early return leaves no stale values with the caller.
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
    // Clamping to -1 before adding 1 turns a negative position into 0, no entry, while position 4
    // becomes entry 5.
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
    // Results are dropped, so a path that cannot be added does not stop the rest. The files
    // collect in one list and go out as a single request.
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
