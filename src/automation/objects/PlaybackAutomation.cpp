/*
 * Turns calls from automation clients into reads and commands on the player's zones. A member name
 * leads through the class's dispatch map to a handler, which resolves the zone index, asks the
 * engine, the zone's window or the player core, and packs the answer into the call. The zone-bound
 * objects keep just the index, no pointer, so a client may hold one longer than its zone lives.
 * The zones object hands out zone objects, and these hand out playback, mixer and playlist objects
 * for the same index. Equalizer settings are the exception: they are shared, and the zone merely
 * gates access to them.
 */
#include "automation/objects/PlaybackAutomation.h"

#include <cmath>

#include "app/core/HVCore.h"
#include "automation/objects/CurPlaylistAutomation.h"
#include "automation/objects/FileAutomation.h"
#include "core/NumberText.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "platform/window/Message.h"
#include "playback/zones/EqualizerSettings.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IPlaybackEngine.h"

namespace {

// Fed by the constructors and destructors below; the zones and zone classes report to no counter.
CLiveCount s_livePlayback(u"CZNPlaybackAutomation");
CLiveCount s_liveMixer(u"CZNMixerAutomation");

// The zone's window receives the command code in WPARAM and its parameter in LPARAM, so the number
// has to match what that window handles.
constexpr UINT kZoneCommandMessage = WM_APP + 1000;
constexpr int kShowDspCommand = 10016;

// Rounds to the nearest whole percent. A bare cast would lose one where the product falls just
// short: 0.29 * 100.0 is 28.999999999999996, which must give 29, not 28.
LONG PercentOf(double dValue)
{
    return static_cast<LONG>(std::lround(dValue * 100.0));
}

// SendMessageW returns after the zone's window has handled the command, so a client's next call
// comes after it. Without a zone the command is dropped silently.
void SendToZone(int nZone, int nCode, intptr_t nParam)
{
    if (CPlayerZone* pZone = ResolveAutomationZone(nZone))
        SendMessageW(pZone->GetWindow(), kZoneCommandMessage, static_cast<WPARAM>(nCode), static_cast<LPARAM>(nParam));
}

} // namespace

// The -1 is replaced before the range test, so a current index outside the list gives null as
// well. With two zones 0 and 1 pass, while 2 and -2 give null.
CPlayerZone* ResolveAutomationZone(int nZone)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    if (!pPlayer)
        return nullptr;
    const int nIndex = nZone == -1 ? pPlayer->GetCurrentZone() : nZone;
    if (nIndex < 0 || nIndex >= pPlayer->GetZoneCount())
        return nullptr;
    return pPlayer->GetZone(nIndex);
}

// Passing true means that even a plain read, such as Volume, can bring the zone's engine into
// being.
VXPlaybackEngine* ResolveAutomationEngine(int nZone)
{
    CPlayerZone* pZone = ResolveAutomationZone(nZone);
    return pZone ? pZone->GetPlaybackEngine(true) : nullptr;
}

// ---- CZNPlaybackAutomation

CZNPlaybackAutomation::CZNPlaybackAutomation(int nZone) : m_nZone(nZone)
{
    s_livePlayback.Constructed();
}

CZNPlaybackAutomation::~CZNPlaybackAutomation()
{
    s_livePlayback.FinalRelease();
    s_livePlayback.Destroyed();
}

bool CZNPlaybackAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNPlaybackAutomation;
    return true;
}

const CDispatchMap& CZNPlaybackAutomation::GetDispatchMap() const
{
    // Built on the first call and shared by all objects of the class, so entries name member
    // functions and hold nothing of a single object.
    static const CDispatchMap s_map = [] {
        using C = CZNPlaybackAutomation;
        CDispatchMap map;
        // The first template number picks the engine's value, the second divides it. Properties
        // paired with PutNothing are read-only in effect. Commands carry their code and parameter
        // here; Play passes -1 where the others pass 0.
        map.Property<&C::GetEngineValue<6, 1>, &C::PutNothing>(u"State")
            .Property<&C::GetEngineValue<2, 1>, &C::PutNothing>(u"Bitrate")
            .Property<&C::GetEngineValue<0, 1000>, &C::PutPosition>(u"Position")
            .Property<&C::GetEngineValue<1, 1000>, &C::PutNothing>(u"Duration")
            .Property<&C::GetEngineValue<3, 1>, &C::PutNothing>(u"Channels")
            .Property<&C::GetEngineValue<4, 1>, &C::PutNothing>(u"Samplerate")
            .Property<&C::GetEngineValue<5, 1>, &C::PutNothing>(u"Bitspersample")
            .Method<&C::SendZoneCommand<10000, 0>>(u"Pause")
            .Method<&C::SendZoneCommand<10002, 0>>(u"Stop")
            .Method<&C::SendZoneCommand<10003, 0>>(u"Next")
            .Method<&C::SendZoneCommand<10004, 0>>(u"Previous")
            .Method<&C::SendZoneCommand<10008, 0>>(u"FastForward")
            .Method<&C::SendZoneCommand<10009, 0>>(u"Rewind")
            .Method<&C::GetEngineBool<8>>(u"IsBuffering")
            .Method<&C::SendZoneCommand<10015, -1>>(u"Play")
            .Method<&C::GetEngineBool<9>>(u"IsVideo");
        return map;
    }();
    return s_map;
}

// A position of 61500 with divisor 1000 answers 61; divisor 1 passes the value on unchanged. A
// missing engine answers 0, which a client can't tell from a real 0.
template <int nValue, int nDivisor>
HRESULT CZNPlaybackAutomation::GetEngineValue(CDispatchCall& call)
{
    VXPlaybackEngine* pEngine = ResolveAutomationEngine(m_nZone);
    // Milliseconds become whole seconds, truncated toward zero.
    return ReturnI4(call, pEngine ? pEngine->GetValue(nValue) / nDivisor : 0);
}

template <int nValue>
HRESULT CZNPlaybackAutomation::GetEngineBool(CDispatchCall& call)
{
    VXPlaybackEngine* pEngine = ResolveAutomationEngine(m_nZone);
    return ReturnBool(call, pEngine && pEngine->GetValue(nValue) != 0);
}

// Code and parameter are fixed in the map, so arguments from the client are ignored. S_OK doesn't
// tell whether a zone took the command.
template <int nCode, int nParam>
HRESULT CZNPlaybackAutomation::SendZoneCommand(CDispatchCall&)
{
    SendToZone(m_nZone, nCode, nParam);
    return S_OK;
}

// Accepts the assignment and drops it, so a script that writes to such a property gets no error.
HRESULT CZNPlaybackAutomation::PutNothing(CDispatchCall&)
{
    return S_OK;
}

HRESULT CZNPlaybackAutomation::PutPosition(CDispatchCall& call)
{
    if (CPlayerZone* pZone = ResolveAutomationZone(m_nZone)) {
        // Called for its effect, not its result: the engine is made if missing before the seek.
        pZone->GetPlaybackEngine(true);
        // Clients give seconds, Seek takes milliseconds. The product is formed in 64 bits and then
        // clamped: 3000000 seconds would be 3000000000, beyond an int, and becomes INT_MAX.
        // Negative seconds pass on as negative milliseconds.
        pZone->Seek(static_cast<int>(std::clamp<int64_t>(int64_t(PutInt(call)) * 1000, INT_MIN, INT_MAX)), false,
                    false);
    }
    return S_OK;
}

// ---- CZNMixerAutomation

CZNMixerAutomation::CZNMixerAutomation(int nZone) : m_nZone(nZone)
{
    s_liveMixer.Constructed();
}

CZNMixerAutomation::~CZNMixerAutomation()
{
    s_liveMixer.FinalRelease();
    s_liveMixer.Destroyed();
}

bool CZNMixerAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNMixerAutomation;
    return true;
}

const CDispatchMap& CZNMixerAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNMixerAutomation;
        CDispatchMap map;
        // Volume is the engine's float 0 and Balance its float 1; Mute uses float 2 through
        // handlers of its own.
        map.Property<&C::GetPercent<0>, &C::PutPercent<0>>(u"Volume")
            .Property<&C::GetPercent<1>, &C::PutPercent<1>>(u"Balance")
            .Property<&C::GetMute, &C::PutMute>(u"Mute")
            .Property<&C::GetEQOn, &C::PutEQOn>(u"EQOn")
            .Method<&C::SetEQBand>(u"SetEQBand")
            .Method<&C::GetEQBand>(u"GetEQBand")
            .Method<&C::UpdateEQSettings>(u"UpdateEQSettings")
            .Method<&C::ShowDSP>(u"ShowDSP");
        return map;
    }();
    return s_map;
}

template <int nFloat>
HRESULT CZNMixerAutomation::GetPercent(CDispatchCall& call)
{
    VXPlaybackEngine* pEngine = ResolveAutomationEngine(m_nZone);
    return ReturnI4(call, pEngine ? PercentOf(pEngine->GetFloat(nFloat)) : 0);
}

// Dividing by 100.0 keeps the fraction: 50 becomes 0.5, where an integer division would give 0. No
// range is applied here, so 150 goes on as 1.5.
template <int nFloat>
HRESULT CZNMixerAutomation::PutPercent(CDispatchCall& call)
{
    if (VXPlaybackEngine* pEngine = ResolveAutomationEngine(m_nZone))
        pEngine->SetFloat(nFloat, PutInt(call) / 100.0);
    return S_OK;
}

HRESULT CZNMixerAutomation::GetMute(CDispatchCall& call)
{
    VXPlaybackEngine* pEngine = ResolveAutomationEngine(m_nZone);
    return ReturnBool(call, pEngine && pEngine->GetFloat(2) != 0);
}

HRESULT CZNMixerAutomation::PutMute(CDispatchCall& call)
{
    if (VXPlaybackEngine* pEngine = ResolveAutomationEngine(m_nZone))
        pEngine->SetFloat(2, PutInt(call) != 0 ? 1.0 : 0.0);
    return S_OK;
}

// The switch takes no zone, so mixer objects of different zones read and write the same one.
HRESULT CZNMixerAutomation::GetEQOn(CDispatchCall& call)
{
    return ReturnBool(call, ResolveAutomationZone(m_nZone) && IsEqualizerOn());
}

HRESULT CZNMixerAutomation::PutEQOn(CDispatchCall& call)
{
    if (!ResolveAutomationZone(m_nZone))
        return S_OK;
    SetEqualizerOn(PutInt(call) != 0);
    // Notify after storing, so that a listener reading the setting back finds the new state.
    ApplyAndNotify(true, true);
    return S_OK;
}

void CZNMixerAutomation::ApplyAndNotify(bool bApply, bool bNotify)
{
    // The engine reads the equalizer's settings when it plays: nothing more to hand it now.
    (void)bApply;
    if (bNotify)
        NotifyEqualizerChanged(true);
}

HRESULT CZNMixerAutomation::SetEQBand(CDispatchCall& call)
{
    if (!ResolveAutomationZone(m_nZone))
        return S_OK;
    const int nBand = IntArg(call, 0);
    // The clamp comes before both the log line and the store: 250 is logged and stored as 100. The
    // band index goes on as given.
    const int nValue = std::clamp<int>(IntArg(call, 1), -100, 100);
    // Needed for the log line alone; the setting is stored from the number.
    const char16_t ch = EqualizerCharOfValue(nValue);
    LogLine(eLogSDK, u"CZNMixerAutomation::SetEQBandFast", u"Changed value to: %d/%d(%c)", nValue,
            static_cast<int>(ch - u'0'), ch);
    SetEqualizerBand(nBand, nValue);
    ApplyAndNotify(true, true);
    return S_OK;
}

HRESULT CZNMixerAutomation::GetEQBand(CDispatchCall& call)
{
    if (!ResolveAutomationZone(m_nZone))
        return ReturnI4(call, 0);
    const int nResult = GetEqualizerBand(IntArg(call, 0));
    LogLine(eLogSDK, u"CZNMixerAutomation::GetEQBand", u"Returning %d(%c)", nResult, EqualizerCharOfValue(nResult));
    return ReturnI4(call, nResult);
}

// The first argument has no effect beyond being read, so a call with a second argument of 0
// changes nothing.
HRESULT CZNMixerAutomation::UpdateEQSettings(CDispatchCall& call)
{
    if (ResolveAutomationZone(m_nZone))
        ApplyAndNotify(IntArg(call, 0) != 0, IntArg(call, 1) != 0);
    return S_OK;
}

// The command names no zone, so it works the same from a mixer object whose zone is gone.
HRESULT CZNMixerAutomation::ShowDSP(CDispatchCall&)
{
    PostHVCommandArgs(kShowDspCommand);
    return S_OK;
}

// ---- CZNZonesAutomation

bool CZNZonesAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNZonesAutomation;
    return true;
}

const CDispatchMap& CZNZonesAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNZonesAutomation;
        CDispatchMap map;
        map.Method<&C::GetNumberZones>(u"GetNumberZones")
            .Method<&C::GetActiveZone>(u"GetActiveZone")
            .Method<&C::SetActiveZone>(u"SetActiveZone")
            .Method<&C::GetZoneName>(u"GetZoneName")
            .Method<&C::GetZone>(u"GetZone")
            .Method<&C::SynchronizeZones>(u"SynchronizeZones");
        return map;
    }();
    return s_map;
}

HRESULT CZNZonesAutomation::GetNumberZones(CDispatchCall& call)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return ReturnI4(call, pPlayer ? pPlayer->GetZoneCount() : 0);
}

// Without a player the answer is 0, also the first zone's index; GetNumberZones tells the two
// cases apart.
HRESULT CZNZonesAutomation::GetActiveZone(CDispatchCall& call)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return ReturnI4(call, pPlayer ? pPlayer->GetCurrentZone() : 0);
}

// The index goes to the player core unresolved and the result is dropped. A client finds out
// whether the switch took place by reading GetActiveZone.
HRESULT CZNZonesAutomation::SetActiveZone(CDispatchCall& call)
{
    if (CHVPlayerCore* pPlayer = GetPlayerCore())
        (void)pPlayer->SetCurrentZone(IntArg(call, 0));
    return ReturnNull(call);
}

HRESULT CZNZonesAutomation::GetZoneName(CDispatchCall& call)
{
    CPlayerZone* pZone = ResolveAutomationZone(IntArg(call, 0));
    return ReturnString(call, pZone ? pZone->GetZoneName(false) : CWString());
}

HRESULT CZNZonesAutomation::GetZone(CDispatchCall& call)
{
    const int nZone = IntArg(call, 0);
    if (!ResolveAutomationZone(nZone))
        return ReturnObject(call, nullptr);
    // The index is kept as passed, so GetZone(-1) gives an object that follows the current zone
    // instead of staying with today's.
    return ReturnObject(call, new CZNZoneAutomation(nZone));
}

HRESULT CZNZonesAutomation::SynchronizeZones(CDispatchCall& call)
{
    if (CHVPlayerCore* pPlayer = GetPlayerCore())
        (void)pPlayer->SynchronizeZones(IntArg(call, 0), IntArg(call, 1));
    return ReturnNull(call);
}

// ---- CZNZoneAutomation

bool CZNZoneAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNZoneAutomation;
    return true;
}

const CDispatchMap& CZNZoneAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNZoneAutomation;
        CDispatchMap map;
        map.Method<&C::GetName>(u"GetName")
            .Method<&C::GetPlayback>(u"GetPlayback")
            .Method<&C::GetCurPlaylist>(u"GetCurPlaylist")
            .Method<&C::GetMixer>(u"GetMixer")
            .Method<&C::GetPlayingFile>(u"GetPlayingFile");
        return map;
    }();
    return s_map;
}

HRESULT CZNZoneAutomation::GetName(CDispatchCall& call)
{
    CPlayerZone* pZone = ResolveAutomationZone(m_nZone);
    return ReturnString(call, pZone ? pZone->GetZoneName(false) : CWString());
}

// Makes a new object without checking the zone, as GetCurPlaylist and GetMixer do too; the
// playback and mixer objects resolve the index themselves on each use.
HRESULT CZNZoneAutomation::GetPlayback(CDispatchCall& call)
{
    return ReturnObject(call, new CZNPlaybackAutomation(m_nZone));
}

HRESULT CZNZoneAutomation::GetCurPlaylist(CDispatchCall& call)
{
    return ReturnObject(call, new CZNCurPlaylistAutomation(m_nZone));
}

HRESULT CZNZoneAutomation::GetMixer(CDispatchCall& call)
{
    return ReturnObject(call, new CZNMixerAutomation(m_nZone));
}

HRESULT CZNZoneAutomation::GetPlayingFile(CDispatchCall& call)
{
    CPlayerZone* pZone = ResolveAutomationZone(m_nZone);
    // -1 stands for no file, whether the zone is missing or nothing is playing.
    const int nKey = pZone ? pZone->GetNowPlaying().GetAudibleFileKey(false) : -1;
    HVDB* pDatabase = GetHVDB();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    // The key must still be found in the library's file map, since the object made below carries
    // the key alone.
    if (nKey == -1 || !pMap || !pMap->GetFile(nKey))
        return ReturnObject(call, nullptr);
    return ReturnObject(call, new CZNFileAutomation(nKey));
}
