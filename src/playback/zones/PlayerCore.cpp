/*
 * Owns the player zones and carries out what concerns several of them: creating and restoring
 * them, choosing the current one, routing packed commands to a zone's window, synchronizing and
 * stopping. A zone's index is its position in the zones vector, so adding and removing keep both
 * in step, and -1 stands for the current zone in lookups. CreateZones must come first; after it
 * ResumeShutdownPlayback can act on the restored states. Free functions reach the core through a
 * source pointer that is null until SetPlayerCoreSource has been called.
 */
#include "playback/zones/PlayerCore.h"

#include <atomic>

#include "library/databases/CurPlaylistDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Message.h"
#include "playback/zones/NowPlayingSharedMemory.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileName.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"

namespace {

// Read from any thread, as the core's accessors are.
std::atomic<CHVPlayerCore* (*)()> g_pfnPlayerCoreSource{nullptr};

constexpr int kZoneStopCommand = 10039;
constexpr int kZonePlayIndexCommand = 10015;
constexpr int kSynchronizedCommand = 22007;
constexpr DWORD kSynchronizeWaitMs = 500;
constexpr int kFilePropertiesCommand = 21012;

// A negative code is judged by its magnitude, so -10039 is a zone command just as 10039 is.
bool IsZoneCommandCode(int nCode)
{
    const int nMagnitude = nCode < 0 ? -nCode : nCode;
    return (nMagnitude >= 10000 && nMagnitude <= 10999) || (nMagnitude >= 110000 && nMagnitude <= 110999);
}

} // namespace

// The top byte holds zone + 1 and the low 24 bits the value. A plain 5 has a zero top byte and so
// goes to the current zone, -1, with value 5; 0x01FFFFFF goes to zone 0 with value -1. Parameters
// of other commands pass through at full width.
SZoneCommandTarget UnpackZoneCommand(int nCode, intptr_t nParam)
{
    if (!IsZoneCommandCode(nCode))
        return {-1, nParam};
    const auto nWord = static_cast<int32_t>(nParam);
    int nZone = nWord < 0 ? -1 : (nWord >> 24) - 1;
    if (nZone < 0)
        nZone = -1;
    int nValue = nWord & 0xFFFFFF;
    // Bit 22 is the sign: values from -4,194,304 to 4,194,303 survive the packing.
    if (nValue & 0x400000)
        nValue -= 0x1000000;
    return {nZone, nValue};
}

// The mask keeps a negative value out of the zone byte: zone 1 with -1 packs to 0x02FFFFFF. Zones
// up to 126 come back intact; 127 would set the sign bit, which UnpackZoneCommand reads as no
// zone.
intptr_t PackZoneCommand(int nZone, int nValue)
{
    return static_cast<intptr_t>(static_cast<int32_t>((uint32_t(nZone + 1) << 24) | (uint32_t(nValue) & 0xFFFFFF)));
}

CHVPlayerCore::CHVPlayerCore() : m_spSharedMemory(std::make_unique<CProcessNowPlayingBlock>())
{
}

CHVPlayerCore::~CHVPlayerCore()
{
    ClearZones();
}

CSharedMemory* CHVPlayerCore::GetProcessSharedMemory(bool* pbNewOwner)
{
    return m_spSharedMemory->GetOwnedBlock(pbNewOwner);
}

bool CHVPlayerCore::CreateZones()
{
    CLogScope scope(eLogPlayback, u"CHVPlayerCore::CreateZones");
    const int nCount = std::max(1, g_PreferencesKey.ReadInt(kZoneCountSetting, 1));
    bool bAll = true;
    for (int i = 0; i < nCount; ++i) {
        // AddZone stands first so that it runs even after an earlier failure. It gets false
        // because the count was just read from the settings.
        bAll = AddZone(false) && bAll;
        zones.back()->RestoreShutdownState();
    }
    const int nCurrent = g_PreferencesKey.ReadInt(kCurrentZoneSetting, 0);
    // The stored index may be beyond the zones there are now; at least one zone exists here, so
    // the upper limit is never below 0.
    currentZone = std::clamp(nCurrent, 0, GetZoneCount() - 1);
    return bAll;
}

int CHVPlayerCore::ResumeShutdownPlayback()
{
    CLogScope scope(eLogPlayback, u"CHVPlayerCore::ResumeShutdownPlayback");
    int nStarted = 0;
    for (const auto& spZone : zones) {
        CCurPlaylistDB* pPlaylist = spZone->GetCPLDB();
        // A file still opening at shutdown was about to play as much as one that played.
        const int nState = spZone->GetShutdownPlaybackState();
        const bool bPlayed = nState == eEnginePlaying || nState == eEngineWaiting;
        // Zones already active and zones with nothing to play are passed over, so a second call
        // doesn't restart what the first one got going.
        if (!bPlayed || spZone->IsActive() || !pPlaylist || pPlaylist->GetList().GetCount() == 0)
            continue;
        scope.Log(u"Zone %d played at shutdown: resuming", spZone->GetZoneIndex());
        nStarted += spZone->PlayIndex(-1) == 1 ? 1 : 0;
    }
    return nStarted;
}

CPlayerZone* CHVPlayerCore::GetZone(int nIndex) const
{
    if (nIndex == -1)
        nIndex = currentZone;
    if (nIndex < 0 || nIndex >= GetZoneCount())
        return nullptr;
    return zones[size_t(nIndex)].get();
}

HWND CHVPlayerCore::GetZoneEngineWindow(int nIndex, int nArgument) const
{
    CPlayerZone* pZone = GetZone(nIndex);
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    if (!pEngine)
        return nullptr;
    if (const HWND hOwn = pEngine->GetWindow(nArgument))
        return hOwn;
    return standInDisplay ? standInDisplay(pZone->GetZoneIndex()) : nullptr;
}

// The new zone's index is the count before it is added. A zone whose window fails stays in the
// list, and the result reports the failure.
bool CHVPlayerCore::AddZone(bool bSaveCount)
{
    zones.push_back(std::make_unique<CPlayerZone>(GetZoneCount()));
    const bool bCreated = zones.back()->CreateWindow() != FALSE;
    if (bSaveCount)
        g_PreferencesKey.WriteInt(kZoneCountSetting, GetZoneCount());
    return bCreated;
}

bool CHVPlayerCore::RemoveZone(int nIndex)
{
    if (nIndex == currentZone) {
        GetPlayerZoneServices().fnShowMessage(Translate(u"The current player zone can not be removed."),
                                              Translate(u"Information"));
        return false;
    }
    if (nIndex < 0 || nIndex >= GetZoneCount())
        return false;
    // Out of the list first: the zone's destructor may ask the core about its peers.
    std::unique_ptr<CPlayerZone> spZone = std::move(zones[size_t(nIndex)]);
    zones.erase(zones.begin() + nIndex);
    spZone.reset();
    // Later zones moved down by one place and need their new index. With zone 1 removed, a current
    // zone 3 is now 2, and the decrement below follows it.
    for (int i = nIndex; i < GetZoneCount(); ++i)
        zones[size_t(i)]->SetZoneIndex(i);
    g_PreferencesKey.WriteInt(kZoneCountSetting, GetZoneCount());
    if (currentZone > nIndex)
        --currentZone;
    GetPlayerZoneServices().fnRefreshFrameTitle();
    return true;
}

// -1 steps forward and -2 back, both wrapping: with three zones, -2 at zone 0 gives 0 - 1 + 3 = 2,
// and -1 at zone 2 gives 3 % 3 = 0.
bool CHVPlayerCore::SetCurrentZone(int nIndex)
{
    const int nCount = GetZoneCount();
    if (nIndex == -1 || nIndex == -2) {
        if (nCount == 0)
            return false;
        nIndex = nIndex == -1 ? (currentZone + 1) % nCount
                              : (currentZone - 1 < 0 ? currentZone - 1 + nCount : currentZone - 1);
    }
    if (nIndex < 0 || nIndex >= nCount)
        return false;
    if (nIndex == currentZone)
        return true;
    // The index changes before the calls below, so that code asking for zone -1 during them gets
    // the new zone.
    currentZone = nIndex;
    g_PreferencesKey.WriteInt(kCurrentZoneSetting, nIndex);
    CPlayerZone* pZone = GetZone(nIndex);
    pZone->GetPlaybackEngine(true);
    UpdateZoneDisplays();
    pZone->GetNowPlaying().Update(true, false, false);
    GetPlayerZoneServices().fnSendCommand(kCurrentZoneChangedCommand, 0, 0);
    GetPlayerZoneServices().fnRefreshFrameTitle();
    return true;
}

int CHVPlayerCore::UpdateZoneDisplays()
{
    for (const auto& spZone : zones)
        spZone->ApplyColors(-1);
    return 1;
}

LRESULT CHVPlayerCore::RouteZoneCommand(int nCode, intptr_t nParam)
{
    const SZoneCommandTarget target = UnpackZoneCommand(nCode, nParam);
    CPlayerZone* pZone = GetZone(target.nZone);
    if (!pZone || !pZone->GetWindow())
        return 0;
    return SendMessageW(pZone->GetWindow(), WM_HVCOMMAND, WPARAM(nCode), LPARAM(target.nValue));
}

// A negative target means all zones but the source. Lists are copied whether or not the source
// plays; starting and aligning playback follow only if it does.
bool CHVPlayerCore::SynchronizeZones(int nSource, int nTarget)
{
    const int nCount = GetZoneCount();
    if (nSource < 0 || nSource >= nCount || nTarget >= nCount || nTarget == nSource)
        return false;
    std::vector<CPlayerZone*> apTargets;
    for (int i = 0; i < nCount; ++i) {
        if (nTarget >= 0 ? i == nTarget : i != nSource)
            apTargets.push_back(GetZone(i));
    }
    // Targets are told to stop before their lists are replaced, so that none plays from a list
    // while it is overwritten.
    for (CPlayerZone* pZone : apTargets)
        SendMessageW(pZone->GetWindow(), WM_HVCOMMAND, kZoneStopCommand, 0);
    CPlayerZone* pSource = GetZone(nSource);
    CCurPlaylistDB* pSourceList = pSource->GetCPLDB();
    for (CPlayerZone* pZone : apTargets) {
        CCurPlaylistDB* pTargetList = pZone->GetCPLDB();
        if (!pSourceList || !pTargetList)
            continue;
        pTargetList->GetList().CopyRange(pSourceList->GetList(), 0, kRangeToEnd);
        if (pTargetList->GetList().GetCurrent() < 0 && pTargetList->GetList().GetCount() > 0)
            pTargetList->GetList().SetCurrent(0);
    }
    if (pSource->IsInPlay() || pSource->GetEngineState() == eEnginePlaying) {
        for (CPlayerZone* pZone : apTargets)
            SendMessageW(pZone->GetWindow(), WM_HVCOMMAND, kZonePlayIndexCommand, -1);
        VXPlaybackEngine* pSourceEngine = pSource->GetPlaybackEngine(true);
        auto forEachEngine = [&](auto&& fnCall) {
            if (pSourceEngine)
                fnCall(pSource, pSourceEngine);
            for (CPlayerZone* pZone : apTargets) {
                if (VXPlaybackEngine* pEngine = pZone->GetPlaybackEngine(false))
                    fnCall(pZone, pEngine);
            }
        };
        // PlayPause toggles, so this call pauses engines that are playing and the same call below
        // resumes them. The position is read in between, when it no longer moves.
        forEachEngine([](CPlayerZone*, VXPlaybackEngine* pEngine) { pEngine->PlayPause(); });
        const int nPosition = pSourceEngine ? pSourceEngine->GetValue(eEngineValuePosition) : 0;
        if (pSourceEngine)
            pSourceEngine->SetInfo(0, CWString::FormatNew(u"%d", nPosition));
        for (CPlayerZone* pZone : apTargets) {
            // The difference of the two zone timings is a fixed offset: position 60000 with timing
            // 250 here and 100 at the source gives 60150.
            if (VXPlaybackEngine* pEngine = pZone->GetPlaybackEngine(false))
                pEngine->SetInfo(
                    0, CWString::FormatNew(u"%d", pZone->GetZoneTiming() + nPosition - pSource->GetZoneTiming()));
        }
        // All zones sit paused at their positions; they resume together.
        Sleep(kSynchronizeWaitMs);
        forEachEngine([](CPlayerZone*, VXPlaybackEngine* pEngine) { pEngine->PlayPause(); });
    }
    GetPlayerZoneServices().fnPostCommand(kSynchronizedCommand, 0);
    return true;
}

int CHVPlayerCore::StopAllZones()
{
    for (const auto& spZone : zones) {
        if (spZone->IsActive())
            spZone->Stop(0);
    }
    return 1;
}

bool CHVPlayerCore::StopZonesPlayingFile(const CWString& strFileName)
{
    bool bStopped = false;
    for (const auto& spZone : zones) {
        if (!spZone->IsActive())
            continue;
        CMediaFile* pRecord = spZone->GetNowPlayingFile(false);
        if (pRecord && pRecord->GetString(u"Filename") == strFileName) {
            spZone->Stop(0);
            bStopped = true;
        }
    }
    return bStopped;
}

int CHVPlayerCore::StopLiveTVZones()
{
    for (const auto& spZone : zones) {
        if (!spZone->IsActive())
            continue;
        CMediaFile* pRecord = spZone->GetNowPlayingFile(false);
        if (pRecord && pRecord->GetString(u"File Type").CompareNoCase(u"tvlb") == 0)
            spZone->Stop(0);
    }
    return 1;
}

// The question is asked once, at the first active zone playing from the disc and before it is
// stopped, so a refusal leaves all zones running. An empty question stops without asking, and true
// also comes back when no zone plays the disc.
bool CHVPlayerCore::StopZonesPlayingDisc(const CWString& strDrive, const CWString& strQuestion)
{
    CWString strAsk = strQuestion;
    for (const auto& spZone : zones) {
        if (!spZone->IsActive())
            continue;
        const CFileName fileName = spZone->GetNowPlayingFileName();
        if (fileName.GetFileType().CompareNoCase(u"cda") != 0 || !IsAudioCDTrackOfDrive(fileName.GetPath(), strDrive))
            continue;
        if (strAsk.IsNotEmpty()) {
            if (GetPlayerZoneServices().fnAskQuestion(strAsk, Translate(u"Confirm Action"), MB_YESNO, IDYES) != IDYES)
                return false;
            strAsk.Empty();
        }
        spZone->Stop(0);
    }
    return true;
}

// "D:" with track 3 gives "D:\Track03.cda", and "/dev/sr0/" gives "/dev/sr0/Track03.cda". A
// leading slash tells a device path from a drive letter.
CWString MakeAudioCDTrackPath(const CWString& strDrive, int nTrack)
{
    const CWString strTrack = CWString::FormatNew(u"Track%s.cda", CWString::FormatNew(u"%02d", nTrack));
    if (!strDrive.StartsWith(u"/", ECase::Sensitive))
        return CWString::FormatNew(u"%s:\\%s", strDrive.Left(1), strTrack);
    CWString strDevice = strDrive;
    strDevice.TrimRightSet(u"/");
    return strDevice + u"/" + strTrack;
}

// For a drive letter the letter and colon are enough. A device path must equal the whole folder
// before the last slash, so "/dev/sr1/Track01.cda" doesn't match "/dev/sr0".
bool IsAudioCDTrackOfDrive(const CWString& strPath, const CWString& strDrive)
{
    if (strDrive.IsEmpty())
        return false;
    if (!strDrive.StartsWith(u"/", ECase::Sensitive))
        return strPath.GetLength() > 1 && strPath[1] == u':' && strPath.Left(1).CompareNoCase(strDrive.Left(1)) == 0;
    CWString strDevice = strDrive;
    strDevice.TrimRightSet(u"/");
    const int nSlash = strPath.ReverseFind(u'/');
    return nSlash > 0 && strPath.Left(nSlash).CompareNoCase(strDevice) == 0;
}

void CHVPlayerCore::PlayAudioCDTrack(const CWString& strDrive, int nTrack, bool bDirect)
{
    const CWString strPath = MakeAudioCDTrackPath(strDrive, nTrack);
    if (bDirect) {
        PlayInCurrentZone(strPath);
        return;
    }
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return;
    CMediaInfoArray tracks(pDatabase);
    GetPlayerZoneServices().fnGetDiscTracks(strDrive, tracks);
    int nStartKey = -1;
    // The search ends at the first match; without one the key stays -1 and the disc's tracks are
    // still handed on.
    for (int i = 0; i < tracks.GetCount() && nStartKey == -1; ++i) {
        if (tracks.GetFieldByNameAt(i, u"Filename").CompareNoCase(strPath) == 0)
            nStartKey = tracks.GetKeyAt(i);
    }
    PlayFilesInZone(GetZone(-1), tracks, kInsertReplace, false, true, true, nStartKey);
}

void CHVPlayerCore::ShowNowPlayingFileProperties()
{
    CPlayerZone* pZone = GetZone(-1);
    CMediaFile* pRecord = pZone ? pZone->GetNowPlayingFile(false) : nullptr;
    if (!pRecord)
        return;
    CMediaInfoArray files(pRecord->GetDatabase());
    files.Append(pRecord->GetKey());
    // The address of a local array goes out, so the receiver has to finish with it before
    // fnSendCommand returns; a posted command would find it gone.
    GetPlayerZoneServices().fnSendCommand(kFilePropertiesCommand, reinterpret_cast<intptr_t>(&files), 0);
}

LRESULT CHVPlayerCore::ClearCurrentPlaylist(bool bKeepPlaying)
{
    CPlayerZone* pZone = GetZone(-1);
    CCurPlaylistDB* pPlaylist = pZone ? pZone->GetCPLDB() : nullptr;
    if (pPlaylist) {
        CMediaInfoArray& list = pPlaylist->GetList();
        LogLine(eLogGeneral, u"CHVPlayerCore::ClearCurrentPlaylist", u"Clearing %d files%s", list.GetCount(),
                CWString(bKeepPlaying ? u" but the playing one" : u""));
        if (!bKeepPlaying) {
            list.Clear();
            list.SetSortInfo(nullptr);
        } else {
            // Going backwards keeps the indexes still to be visited valid after a removal. The
            // current index is read afresh each time because a removal can change it.
            for (int i = list.GetCount() - 1; i >= 0; --i) {
                if (i == list.GetCurrent())
                    continue;
                list.RemoveAt(i);
                if (list.GetCurrent() < 0 && list.GetCount() > 0)
                    list.SetCurrent(0);
            }
        }
    }
    return GetPlayerZoneServices().fnSendCommand(kUpdateViewCommand, 16, 0);
}

void CHVPlayerCore::PlayInCurrentZone(const CWString& strFileName)
{
    PlayFile(GetZone(-1), strFileName, false, true);
}

int CHVPlayerCore::ClearZones()
{
    // Zones go last to first, so none outlives a zone it saved as current.
    while (!zones.empty())
        zones.pop_back();
    return 1;
}

CPlayerZone* GetPlayerZone(int nIndex)
{
    CHVPlayerCore* pCore = GetPlayerCore();
    return pCore ? pCore->GetZone(nIndex) : nullptr;
}

HWND GetZoneEngineWindow(int nIndex, int nArgument)
{
    CHVPlayerCore* pCore = GetPlayerCore();
    return pCore ? pCore->GetZoneEngineWindow(nIndex, nArgument) : nullptr;
}

CHVPlayerCore* GetPlayerCore()
{
    // One load serves both the test and the call, so a change of the pointer from another thread
    // can't come between them.
    CHVPlayerCore* (*pfnSource)() = g_pfnPlayerCoreSource.load();
    return pfnSource ? pfnSource() : nullptr;
}

void SetPlayerCoreSource(CHVPlayerCore* (*pfnSource)())
{
    g_pfnPlayerCoreSource.store(pfnSource);
}
