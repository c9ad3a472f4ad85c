/*
 * Wraps a zone's playback engine so that television requests go to tuners and the rest reaches the
 * inner engine. Play sorts requests by file name and sends a television one to PlayAction or
 * WatchChannel. The state that matters is m_nWatchingId: while it is set, transport calls are
 * swallowed and a few queries are answered here, and the other calls are still forwarded. Each
 * watching holds its tuner's control once, and StopWatching gives that hold back. The inner engine
 * may be null, so each forwarding method has its own fallback answer.
 */
#include "media/tv/TVEngine.h"

#include <functional>

#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/TelevisionOptionsPage.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVPlayer.h"
#include "media/tv/TVPseudoFiles.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "playback/engine/PlaybackEngineFactory.h"
#include "system/files/FileName.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

std::function<bool()>& ChannelScanOpener()
{
    // The function-local static is built on first use, so the opener can be set at any point of
    // start-up. All engines share it.
    static std::function<bool()> s_fnOpener;
    return s_fnOpener;
}

bool IsTVPseudoFile(const CFileName& file)
{
    // Only the ending counts, in either case, so any path ending in ".tvlb" or ".TVLB" is
    // television.
    return file.GetPath().CompareEnd(u".tvlb", ECase::Insensitive) == 0;
}

// The channel record a request names: its "TVChannel" item ("<channel>|<name>", split at the
// last bar) with "TVInputType", else the record of the pseudo-file's name.
CMediaFile* RequestedChannel(const CFileName& file)
{
    const CWString strItem = file.GetItem(kTVChannelItem);
    // "DTV 5 (2-3)|News" gives "DTV 5 (2-3)", and an item without a bar is taken whole. A bar in
    // first place leaves an empty channel, which falls through to the lookup by file name.
    const int nBar = strItem.ReverseFind(u'|');
    const CWString strChannel = nBar >= 0 ? strItem.Left(nBar) : strItem;
    if (strChannel.IsNotEmpty())
        return FindTVChannelRecord(strChannel, file.GetItem(kTVInputTypeItem));
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetFileMap()->FindFileByFilename(file.GetPath(), 0xFFFFFFFF) : nullptr;
}

// The channel's place in the channel list in name order: the number the tuner dialog shows.
int ChannelNumber(CMediaFile* pChannel)
{
    CMediaInfoArray channels;
    if (!GetTVChannels(channels, true, CWString()))
        return 0;
    // The number counts from zero, so the third channel gives 2. A channel that is not in the list
    // gives 0, the same as the first one.
    for (int i = 0; i < channels.GetCount(); ++i)
        if (channels.GetFileAt(i) == pChannel)
            return i;
    return 0;
}

} // namespace

void SetTVChannelScanOpener(std::function<bool()> fnOpener)
{
    // A later call replaces the opener, and an empty function leaves "scan" with nothing to open.
    ChannelScanOpener() = std::move(fnOpener);
}

CTVPlaybackEngine::CTVPlaybackEngine(std::unique_ptr<VXPlaybackEngine> spInner, VXPlaybackEngineSink* pSink)
    : m_spInner(std::move(spInner)), m_pSink(pSink)
{
}

CTVPlaybackEngine::~CTVPlaybackEngine()
{
    // Gives the tuner back without reporting a state, since StopWatching itself never calls the
    // sink.
    StopWatching();
}

int CTVPlaybackEngine::Play(const CWString& strPackedFileName, const CWString& strOptions)
{
    CFileName file;
    file.ParsePackedName(strPackedFileName);
    if (!IsTVPseudoFile(file)) {
        // The tuner is let go before the inner engine starts, so the two do not play in the zone
        // together.
        StopWatching();
        return m_spInner ? m_spInner->Play(strPackedFileName, strOptions) : 0;
    }
    CTVDeviceManager* pManager = GetTVDeviceManager(true);
    if (!pManager)
        return 0;
    // The action is looked at first: a request that carries both an action and a channel runs the
    // action.
    if (file.HasItem(kTVActionItem))
        return PlayAction(*pManager, file);
    return WatchChannel(*pManager, file);
}

// A file the inner engine plays; television is never prerolled.
int CTVPlaybackEngine::Preroll(const CWString& strPackedFileName)
{
    CFileName file;
    file.ParsePackedName(strPackedFileName);
    // While a channel is watched, a file is refused as well, although the inner engine could play
    // it.
    return m_spInner && !IsTVPseudoFile(file) && !IsWatching() ? m_spInner->Preroll(strPackedFileName) : 0;
}

// Runs one of the named actions and returns 1 for success, 0 for failure or an unknown name. It
// does not stop the watching itself, and the player looked up here is only logged.
int CTVPlaybackEngine::PlayAction(CTVDeviceManager& manager, const CFileName& file)
{
    CLogScope scope(eLogTV, u"CTVPlaybackEngine::PlayAction");
    const CWString strAction = file.GetItem(kTVActionItem);
    scope.Log(u"Action %s, player %s", strAction, CWString(GetTVPseudoFilePlayer(manager, file) ? u"given" : u"none"));
    if (strAction == u"options")
        return ShowTelevisionOptions();
    if (strAction == u"reset") {
        const CTVSettings settings;
        CTVSettings defaults = settings;
        // Assigning through the base type resets just the STVSettingsValues part; whatever else
        // CTVSettings holds keeps its loaded state and goes into Save with it.
        static_cast<STVSettingsValues&>(defaults) = STVSettingsValues();
        if (!defaults.Save()) {
            scope.Log(u"The TV settings could not be written");
            return 0;
        }
        return 1;
    }
    if (strAction == u"scan") {
        // The opener is tested first because calling an empty std::function throws.
        if (ChannelScanOpener())
            return ChannelScanOpener()() ? 1 : 0;
        scope.Log(u"No channel scan to open");
        return 0;
    }
    scope.Log(u"Unknown action");
    return 0;
}

int CTVPlaybackEngine::WatchChannel(CTVDeviceManager& manager, const CFileName& file)
{
    CLogScope scope(eLogTV, u"CTVPlaybackEngine::WatchChannel");
    CMediaFile* pChannel = nullptr;
    if (file.GetPath().CompareNoCase(kTVLastChannelFile) == 0 && file.GetItem(kTVChannelItem).IsEmpty()) {
        // The copy is made from the path alone, so an input type in the request is not carried
        // over. With the last channel filled in as its item, RequestedChannel treats it like any
        // other request.
        CFileName last(file.GetPath());
        last.SetItem(kTVChannelItem, GetLastPlayedChannel(manager));
        pChannel = RequestedChannel(last);
    } else {
        pChannel = RequestedChannel(file);
    }
    // Up to this point nothing has been changed, so a request for an unknown channel leaves the
    // current playback running.
    if (!pChannel) {
        scope.Log(u"No channel record for %s", file.GetPath());
        return 0;
    }
    const CWString strChannel = pChannel->GetString(u"TV Channel");
    const CWString strType = pChannel->GetString(u"TV Tuner Input Type");
    // The tuner already showing this zone's picture keeps it; else the one the request names,
    // else an idle tuner that can show the channel, else any that can.
    CTVPlayer* pPlayer = WatchingPlayer();
    if (!pPlayer)
        pPlayer = GetTVPseudoFilePlayer(manager, file);
    // A player that is already watching or named by the request still has to be able to serve this
    // channel; otherwise the search decides.
    if (!pPlayer || !pPlayer->CanServe(strType, strChannel))
        pPlayer = manager.FindTVPlayer(-1, -1, CWString(), strChannel, eTVIdle);
    if (!pPlayer)
        pPlayer = manager.FindTVPlayer(-1, -1, CWString(), strChannel, -1);
    if (!pPlayer) {
        scope.Log(u"No tuner can show %s", strChannel);
        return 0;
    }
    if (m_spInner)
        m_spInner->Stop(0);
    // Watch is given only the channel's key, so the player has to know its zone beforehand.
    pPlayer->SetZone(m_nZone);
    // If this fails, an earlier watching stays in force, because it is released only further down.
    // The inner engine has already been stopped by then.
    if (!pPlayer->Watch(pChannel->GetKey())) {
        scope.Log(u"The tuner did not show %s", strChannel);
        return 0;
    }
    // Watch holds the tuner's control once more: the watching of before lets it go.
    StopWatching();
    // Set after StopWatching, which clears both fields. When the same player changes channel, its
    // holds go from 1 to 2 and back to 1, so the control is never let go in between.
    m_nWatchingId = pPlayer->GetId();
    m_nChannelNumber = ChannelNumber(pChannel);
    scope.Log(u"Watching %s (%s) on %s", pChannel->GetString(u"Name"), strType, pPlayer->GetDevice().strFriendlyName);
    ReportState(eEnginePlaying);
    return 1;
}

CTVPlayer* CTVPlaybackEngine::WatchingPlayer() const
{
    // Null means either that nothing is watched or that the manager or the player no longer
    // exists; callers treat both alike.
    CTVDeviceManager* pManager = IsWatching() ? GetTVDeviceManager(false) : nullptr;
    return pManager ? pManager->FindPlayerById(m_nWatchingId) : nullptr;
}

void CTVPlaybackEngine::StopWatching()
{
    if (!IsWatching())
        return;
    // The player must be looked up before the id is cleared, since the lookup works from that id.
    // Clearing it before Release means a nested call finds nothing left to stop, so the hold is
    // given back once.
    CTVPlayer* pPlayer = WatchingPlayer();
    m_nWatchingId = kNoPlayer;
    m_nChannelNumber = 0;
    if (pPlayer)
        (void)pPlayer->Release();
}

void CTVPlaybackEngine::ReportState(int nState)
{
    if (m_pSink)
        m_pSink->OnEngineStateChange(this, nState);
}

HWND CTVPlaybackEngine::GetWindow(int nReserved)
{
    // Without an inner engine the answer is the zone window from Initialize, null until that has
    // run.
    return m_spInner ? m_spInner->GetWindow(nReserved) : m_hWindow;
}

void CTVPlaybackEngine::ShowWindow(int nReserved, int nShow)
{
    if (m_spInner)
        m_spInner->ShowWindow(nReserved, nShow);
}

void CTVPlaybackEngine::SetInfo(int nCode, const CWString& strText)
{
    // The new zone is used by the next WatchChannel; a tuner already showing a picture is not
    // moved. The text is passed on to the inner engine as well.
    if (nCode == eEngineInfoCurrentZone)
        m_nZone = static_cast<int>(TextToInt64(strText));
    if (m_spInner)
        m_spInner->SetInfo(nCode, strText);
}

CWString CTVPlaybackEngine::GetInfo(int nCode)
{
    // Once the watching ends, the same codes go to the inner engine, so callers can get a
    // different answer from one call to the next.
    if (IsWatching() && nCode == kTVEngineModeCode)
        return CWString::FormatNew(u"%d", kTVEngineKind);
    if (IsWatching() && nCode == kTVEngineChannelNumberInfo)
        return CWString::FormatNew(u"%d", m_nChannelNumber);
    return m_spInner ? m_spInner->GetInfo(nCode) : CWString();
}

int CTVPlaybackEngine::GetValue(int nCode)
{
    if (IsWatching() && nCode == kTVEngineModeCode)
        return kTVEngineKind;
    // WatchChannel has stopped the inner engine, so its own state would not describe the
    // television picture.
    if (IsWatching() && nCode == eEngineValueState)
        return eEnginePlaying;
    return m_spInner ? m_spInner->GetValue(nCode) : 0;
}

void CTVPlaybackEngine::PlayPause()
{
    // Ignored while watching; passed on, it would act on the stopped inner engine behind the
    // picture.
    if (!IsWatching() && m_spInner)
        m_spInner->PlayPause();
}

int CTVPlaybackEngine::PreviousChapter()
{
    return m_spInner && !IsWatching() ? m_spInner->PreviousChapter() : 0;
}

int CTVPlaybackEngine::NextChapter()
{
    return m_spInner && !IsWatching() ? m_spInner->NextChapter() : 0;
}

void CTVPlaybackEngine::Stop(int nReserved)
{
    // The stop is reported here because StopWatching is silent. The inner engine gets its Stop in
    // either case.
    if (IsWatching()) {
        StopWatching();
        ReportState(eEngineStopped);
    }
    if (m_spInner)
        m_spInner->Stop(nReserved);
}

void CTVPlaybackEngine::SetColor(int nWhich, COLORREF color)
{
    if (m_spInner)
        m_spInner->SetColor(nWhich, color);
}

void CTVPlaybackEngine::FastForward(int nStep)
{
    if (m_spInner && !IsWatching())
        m_spInner->FastForward(nStep);
}

void CTVPlaybackEngine::Rewind(int nStep)
{
    if (m_spInner && !IsWatching())
        m_spInner->Rewind(nStep);
}

double CTVPlaybackEngine::GetFloat(int nCode)
{
    return m_spInner ? m_spInner->GetFloat(nCode) : 0.0;
}

void CTVPlaybackEngine::SetFloat(int nCode, double dValue)
{
    if (m_spInner)
        m_spInner->SetFloat(nCode, dValue);
}

void CTVPlaybackEngine::SetImages(IDispatch* pFileList)
{
    if (m_spInner)
        m_spInner->SetImages(pFileList);
}

void CTVPlaybackEngine::Initialize(IDispatch* pRoot, int nZoneIndex, HWND hZoneWnd)
{
    // Both values are kept here even when there is an inner engine: the zone is handed to the
    // tuner by WatchChannel, and the window serves GetWindow when there is none.
    m_nZone = nZoneIndex;
    m_hWindow = hZoneWnd;
    if (m_spInner)
        m_spInner->Initialize(pRoot, nZoneIndex, hZoneWnd);
}

int CTVPlaybackEngine::ExecuteCommand(int nCode, intptr_t nParam)
{
    return m_spInner ? m_spInner->ExecuteCommand(nCode, nParam) : 0;
}

std::shared_ptr<const SEngineVideoFrame> CTVPlaybackEngine::GetVideoFrame()
{
    return m_spInner ? m_spInner->GetVideoFrame() : nullptr;
}

void InstallTVPlaybackEngine()
{
    // Of the four combinations only a missing inner engine with a sink yields null. An inner
    // engine is wrapped with or without a sink, and ReportState copes with a null one.
    SetPlaybackEngineWrapper([](std::unique_ptr<VXPlaybackEngine> spInner, VXPlaybackEngineSink* pSink) {
        // A zone without the player module stays without an engine; an engine made for a
        // window alone (no sink) is one for the TV actions.
        if (!spInner && pSink)
            return std::unique_ptr<VXPlaybackEngine>();
        return std::unique_ptr<VXPlaybackEngine>(std::make_unique<CTVPlaybackEngine>(std::move(spInner), pSink));
    });
}
