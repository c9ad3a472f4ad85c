/*
 * Turns a TV request into a pseudo-file and gets it to a playback engine, either straight through
 * the engine's Play or, for a channel scan, as a playlist record that the current zone plays. The
 * path is little more than a label; the request travels in named items, and path and items go out
 * together as the packed name. A tuner is written in as its player id and becomes a pointer again
 * through the manager's lookup. Where an action finds no suitable engine, a short-lived one is
 * made for the caller's window.
 */
#include "media/tv/TVPseudoFiles.h"

#include <memory>

#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/TVControl.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVPlayer.h"
#include "media/tv/TVRecords.h"
#include "platform/window/Input.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kEngineModeValue = 10;
constexpr int kEngineTVMode = 11;
constexpr int kEngineChannelNumberInfo = 33;
constexpr int kTemporaryEngineZone = 1002;
constexpr int kStopKeepingBookmarkCommand = 10039;

CPlayerZone* FindZone(int nZone)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    if (!pPlayer)
        return nullptr;
    return pPlayer->GetZone(nZone == -1 ? pPlayer->GetCurrentZone() : nZone);
}

// Resolves -1 for calls that want a real zone number. Without a player core, -1 goes through
// unchanged.
int ZoneNumber(int nZone)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return nZone == -1 && pPlayer ? pPlayer->GetCurrentZone() : nZone;
}

// Gives the focus back to its window when the scope ends: making a control or an engine may
// take it.
class CFocusKeeper {
public:
    CFocusKeeper() : m_hFocus(GetFocus()) {}
    ~CFocusKeeper()
    {
        // GetFocus gives null when no window of this thread has the focus; passing that null to
        // SetFocus would take the keyboard away from whatever has it now.
        if (m_hFocus)
            (void)SetFocus(m_hFocus);
    }
    // A copy would set the focus a second time, at the end of its own scope.
    CFocusKeeper(const CFocusKeeper&) = delete;
    CFocusKeeper& operator=(const CFocusKeeper&) = delete;

private:
    HWND m_hFocus;
};

bool SendTVActionToTemporaryEngine(const CFileName& file, HWND hWindow, int nZone)
{
    // Declared before the engine, so it is destroyed after it: the focus returns once the engine
    // is gone.
    CFocusKeeper focus;
    std::unique_ptr<VXPlaybackEngine> spEngine = CreateVXPlaybackEngine(hWindow, nullptr);
    if (!spEngine)
        return false;
    spEngine->Initialize(nullptr, kTemporaryEngineZone, hWindow);
    // The engine is initialized under zone 1002, so the zone the request is really about is told
    // to it separately, as text.
    spEngine->SetInfo(eEngineInfoCurrentZone, CWString::FormatNew(u"%d", ZoneNumber(nZone)));
    (void)spEngine->Play(file.GetPackedName(), u"tvlb");
    // True means an engine was made and given the action; Play's own result is dropped. The engine
    // is destroyed on return.
    return true;
}

} // namespace

CWString GetTVControlProperty(ITVControl* pControl, const CWString& strName)
{
    return pControl ? pControl->GetProperty(strName) : CWString();
}

void SetTVControlProperty(ITVControl* pControl, const CWString& strName, const CWString& strValue)
{
    if (pControl)
        pControl->SetProperty(strName, strValue);
}

CFileName MakeTVActionFile(const CWString& strPath, const CWString& strAction, CTVPlayer* pPlayer)
{
    CFileName file(strPath);
    file.SetItem(kTVActionItem, strAction);
    // Without a player the item is left out altogether, which GetTVPseudoFilePlayer reads as no
    // player named.
    if (pPlayer)
        file.SetItemInt(kTVPlayerItem, pPlayer->GetId());
    return file;
}

// The channel record must not be null. Its fields are copied into the items.
CFileName MakeTVChannelFile(CMediaFile* pChannel, CTVPlayer* pPlayer)
{
    const CWString strChannel = pChannel->GetString(u"TV Channel");
    const CWString strInputType = pChannel->GetString(u"TV Tuner Input Type");
    CFileName file(GetTVChannelFileName(strChannel, strInputType));
    // Channel and name share one item, split by a bar: channel "7" named "News" gives "7|News".
    file.SetItem(kTVChannelItem, strChannel + u"|" + pChannel->GetString(u"Name"));
    file.SetItem(kTVInputTypeItem, strInputType);
    if (pPlayer)
        file.SetItemInt(kTVPlayerItem, pPlayer->GetId());
    return file;
}

CMediaFile* GetTVPseudoFileRecord(const CFileName& file)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return nullptr;
    // The packed name is the lookup key, so the items count: the same action for another player id
    // gets a record of its own.
    const CWString strPacked = file.GetPackedName();
    CMediaFileMap* pMap = pDatabase->GetFileMap();
    if (CMediaFile* pRecord = pMap->FindFileByFilename(strPacked, 0xFFFFFFFF))
        return pRecord;
    CMediaFile* pRecord = nullptr;
    {
        CScopedLock lock(pDatabase->GetLock());
        // Flags of 0 instead of kLibraryFlag keep the record out of library listings such as
        // GetTVChannels.
        pRecord = pMap->CreateFile(kSourceLibrary, 0);
    }
    if (!pRecord)
        return nullptr;
    (void)pRecord->SetString(u"Filename", strPacked, false);
    (void)pRecord->SetString(u"Name", Translate(u"TV Channel"), true);
    (void)pRecord->SetString(u"Media Type", u"TV", true);
    (void)pRecord->SetString(u"File Type", u"tvlb", true);
    return pRecord;
}

void StartTVChannelScanPlayback()
{
    CTVDeviceManager* pManager = GetTVDeviceManager(true);
    CTVPlayer* pPlayer = pManager ? pManager->GetTVPlayer(-1) : nullptr;
    const CFileName file = MakeTVActionFile(kTVScanFile, u"scan", pPlayer);
    CPlayerZone* pZone = FindZone(-1);
    CMediaFile* pRecord = GetTVPseudoFileRecord(file);
    if (!pZone || !pRecord)
        return;
    // GetHVDB cannot be null here, since a record was just obtained from it.
    CMediaInfoArray files(GetHVDB());
    files.Append(pRecord->GetKey());
    CPlayRequest request(files, kInsertReplace);
    request.NoShuffle = 1;
    pZone->PlayFiles(request);
    // Sent after PlayFiles, so that it acts on the zone once the scan has replaced its playlist.
    HVCommand command;
    command.code = kStopKeepingBookmarkCommand;
    command.param = 0;
    (void)SendHVCommand(command);
}

CTVPlayer* GetTVPseudoFilePlayer(CTVDeviceManager& manager, const CFileName& file)
{
    // Checked first so that a missing item is not looked up as player id 0.
    if (!file.HasItem(kTVPlayerItem))
        return nullptr;
    return manager.FindPlayerById(file.GetItemInt(kTVPlayerItem, 0));
}

VXPlaybackEngine* GetZoneTVEngine(int nZone)
{
    CPlayerZone* pZone = FindZone(nZone);
    // False asks only for an engine that already exists; a query must not create one.
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    return pEngine && pEngine->GetValue(kEngineModeValue) == kEngineTVMode ? pEngine : nullptr;
}

int GetCurrentTVChannelNumber()
{
    VXPlaybackEngine* pEngine = GetZoneTVEngine(-1);
    if (!pEngine)
        return 0;
    const CWString strNumber = pEngine->GetInfo(kEngineChannelNumberInfo);
    const int64_t nNumber = TextToInt64(strNumber);
    // Accepts the text only if the number, written out again, is identical. "7" gives 7, while
    // "7.1", "007" or an empty text gives 0.
    return CWString::FormatNew(u"%lld", static_cast<long long>(nNumber)) == strNumber ? static_cast<int>(nNumber) : 0;
}

bool SendTVAction(int nZone, const CWString& strAction, HWND hWindow, bool bUseZoneEngine)
{
    CLogScope scope(eLogTV, u"SendTVAction");
    CTVPlayer* pPlayer = nullptr;
    if (CTVDeviceManager* pManager = GetTVDeviceManager(true)) {
        // Tries the zone's tuner state by state and takes the first match. If none is found, the
        // action goes out without a player id.
        for (const int nState : {eTVWatching, eTVWatchingAndRecording, eTVRecording}) {
            pPlayer = pManager->FindTVPlayer(ZoneNumber(nZone), -1, CWString(), CWString(), nState);
            if (pPlayer)
                break;
        }
    }
    const CFileName file = MakeTVActionFile(kTVActionFile, strAction, pPlayer);
    VXPlaybackEngine* pEngine = nullptr;
    if (bUseZoneEngine) {
        // The zone's own engine is taken in whatever mode it is; the other branch accepts an
        // engine only in TV mode.
        CPlayerZone* pZone = FindZone(nZone);
        pEngine = pZone ? pZone->GetPlaybackEngine(true) : nullptr;
    } else {
        pEngine = GetZoneTVEngine(nZone);
    }
    if (!pEngine)
        return SendTVActionToTemporaryEngine(file, hWindow, nZone);
    (void)pEngine->Play(file.GetPackedName(), u"tvlb");
    return true;
}

bool ShowTVEngineOptions(HWND hWindow, bool bUseZoneEngine, int nZone)
{
    return SendTVAction(nZone, u"options", hWindow, bUseZoneEngine);
}

bool ResetTVEngine(HWND hWindow, int nZone)
{
    return SendTVAction(nZone, u"reset", hWindow, false);
}

CWString GetLastPlayedChannel(CTVDeviceManager& manager)
{
    CFocusKeeper focus;
    CTVPlayer* pPlayer = manager.GetTVPlayer(-1);
    if (!pPlayer)
        pPlayer = manager.FindTVPlayer(ZoneNumber(-1), -1, CWString(), CWString(), eTVScanning);
    // Runs only while no tuner is found, and prefers one in use to an idle one. The result of the
    // last lookup is tested after the loop.
    for (const int nState : {eTVWatching, eTVWatchingAndRecording, eTVRecording, eTVScanning, eTVIdle}) {
        if (pPlayer)
            break;
        pPlayer = manager.FindTVPlayer(-1, -1, CWString(), CWString(), nState);
    }
    // A count of 0 after AddRef is taken as failure and gets no Release. Past this point the
    // reference must be released, and the text is read before that.
    if (!pPlayer || pPlayer->AddRef() == 0)
        return CWString();
    const CWString strChannel = GetTVControlProperty(pPlayer->GetTVCtrl(true), u"LastPlayedChannel");
    (void)pPlayer->Release();
    return strChannel;
}
