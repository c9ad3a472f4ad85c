/*
 * Decides where a zone's sound goes and makes the engines that play it, reaching the player module
 * only through entry points looked up by name. Settings are read on request: a fixed output wins,
 * then the zone's plug-in, and "auto" is settled last by asking for a sound server. Starting the
 * framework and loading its plug-ins are separate steps, run either on the calling thread or on
 * one background thread, and an atomic flag tells when the first is done. Engines pass through an
 * optional wrapper before the caller gets them.
 */
#include "playback/engine/PlaybackEngineFactory.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include "core/Stopwatch.h"
#include "platform/base/SoundServer.h"
#include "platform/window/UiThread.h"
#include "playback/engine/OutputPluginChoice.h"
#include "system/log/LogScope.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

// Keeps no state: each request reads the settings again, so a changed setting is seen at the next
// request.
class CUiThreadEngineHost final : public IPlaybackEngineHost {
public:
    void PostToUiThread(std::function<void()> task) override { ::PostToUiThread(std::move(task)); }
    SPlaybackEngineSettings GetEngineSettings(int nZoneIndex) override
    {
        return ReadPlaybackEngineSettings(nZoneIndex);
    }
};

// The shipped plug-in "Automatic output": the desktop's sound server when one runs.
constexpr char16_t kAutomaticSinkElements[] = u"autoaudiosink";

struct SEngineOutputName {
    const char16_t* pszName;
    EEngineOutput eOutput;
};

constexpr SEngineOutputName kEngineOutputNames[] = {
    {u"auto", eEngineOutputAuto},     {u"desktop", eEngineOutputDesktop},
    {u"fakesink", eEngineOutputNone}, {u"fakesink-fast", eEngineOutputNoneFast},
    {u"wav", eEngineOutputWavFile},
};

// Matches without regard to case, and an unknown name falls back to automatic: "WAV" gives the WAV
// file output, a misspelt "dekstop" gives eEngineOutputAuto.
EEngineOutput EngineOutputFromName(const CWString& strName)
{
    for (const auto& name : kEngineOutputNames) {
        if (strName.CompareNoCase(name.pszName) == 0)
            return name.eOutput;
    }
    return eEngineOutputAuto;
}

// "auto" decided here, where the user can be told: a run without a sound server it can reach
// plays to no output, and says so once (again after a server was found in between), on the
// terminal and in a box over the window.
EEngineOutput ResolveAutoEngineOutput()
{
    static bool s_bToldNoServer = false;
    if (IsSoundServerRunning()) {
        s_bToldNoServer = false;
        return eEngineOutputDesktop;
    }
    if (!s_bToldNoServer) {
        s_bToldNoServer = true;
        std::fputs("halvora: Audio Output \"auto\": no sound server (PipeWire or PulseAudio) can be reached, so "
                   "playback goes to no output (fakesink) and is not heard\n",
                   stderr);
        LogLine(eLogPlayback, u"ReadPlaybackEngineSettings",
                u"Audio Output \"auto\": no sound server can be reached; playing to no output (fakesink)");
        (void)PostToUiThread([] {
            ShowMessageBox(Translate(CWString(u"No sound server (PipeWire or PulseAudio) can be reached: what plays "
                                              u"is not heard.")),
                           Translate(CWString(u"Information")), CWString(u"No Sound Server"));
        });
    }
    return eEngineOutputNone;
}

// A fixed output of the engine key when it holds one, else the elements of the zone's output
// plug-in; a plug-in that gives none, or the automatic sink, leaves it to "auto".
EEngineOutput ChooseEngineOutput(const CWString& strFixed, int nZoneIndex, CWString& strElements)
{
    // Returns before the plug-in module is loaded, and leaves strElements as the caller passed it.
    if (strFixed.IsNotEmpty())
        return EngineOutputFromName(strFixed);
    strElements = ReadZoneOutputElements(nZoneIndex);
    if (strElements.IsEmpty() || strElements == kAutomaticSinkElements) {
        // Cleared so that element text accompanies eEngineOutputElements only; for "auto" the
        // sound server check decides instead.
        strElements = CWString();
        return eEngineOutputAuto;
    }
    return eEngineOutputElements;
}

// Built on first use, so a wrapper can be set whatever the order in which static objects are
// initialised.
PlaybackEngineWrapper& EngineWrapper()
{
    static PlaybackEngineWrapper s_fnWrapper;
    return s_fnWrapper;
}

std::jthread& PreparingThread()
{
    // If nobody joins it earlier, the destructor does so at process exit. The body takes no stop
    // token, so that join waits until the work is finished.
    static std::jthread s_thread;
    return s_thread;
}

// Set by whichever thread starts the framework and read from others, hence atomic. It goes from
// false to true and is not reset.
std::atomic<bool> g_bEnginesPrepared{false};

// The framework started: engines can be made from here on.
bool StartPlaybackFramework()
{
    using TEntry = int (*)();
    void* pSymbol = CModuleLoader::GetEntryPoint(HALVORA_PLAYER_MODULE, HALVORA_PLAYBACK_PREPARE_ENTRY);
    // A missing module or entry point and any result other than 1 count alike as not ready. The
    // flag is raised before the plug-ins load, so nobody who checks it waits for them.
    const bool bReady = pSymbol && reinterpret_cast<TEntry>(pSymbol)() == 1;
    if (bReady)
        g_bEnginesPrepared = true;
    return bReady;
}

void LoadPlaybackPlugins()
{
    using TEntry = void (*)();
    if (void* pSymbol = CModuleLoader::GetEntryPoint(HALVORA_PLAYER_MODULE, HALVORA_PLAYBACK_PLUGINS_ENTRY))
        reinterpret_cast<TEntry>(pSymbol)();
}

} // namespace

SPlaybackEngineSettings ReadPlaybackEngineSettings(int nZoneIndex)
{
    SPlaybackEngineSettings settings;
    CSettingsKey key;
    const bool bKey = key.Open(kPlaybackEngineKeyName);
    const int nInstance = nZoneIndex > 0 ? nZoneIndex : 0;
    auto readString = [&](const char16_t* pszName) {
        // The inner read fetches the plain value, which then serves as the default for the zone's
        // own. With a plain "Replay Gain Preamp" of -3000 and none for zone 2, zone 2 gets -3000;
        // with neither, the caller's default stands.
        return bKey ? key.ReadString(pszName, key.ReadString(pszName), 0, nInstance) : CWString();
    };
    auto readInt = [&](const char16_t* pszName, int nDefault) {
        return bKey ? key.ReadInt(pszName, key.ReadInt(pszName, nDefault), 0, nInstance) : nDefault;
    };
    settings.eOutput = ChooseEngineOutput(readString(u"Audio Output"), nZoneIndex, settings.strOutputElements);
    // After this step eOutput is no longer eEngineOutputAuto, so an engine gets a definite output.
    if (settings.eOutput == eEngineOutputAuto)
        settings.eOutput = ResolveAutoEngineOutput();
    settings.strOutputFile = readString(u"Audio Output File");
    const int nMode = readInt(u"Replay Gain Mode", eReplayGainAuto);
    // The range is checked before the cast, so a stored 7 or -1 becomes eReplayGainAuto and not a
    // value outside the enumeration.
    settings.eReplayGain = nMode >= eReplayGainOff && nMode <= eReplayGainAuto ? static_cast<EReplayGainMode>(nMode)
                                                                               : eReplayGainAuto;
    settings.nPreampMilliDb = readInt(u"Replay Gain Preamp", 0);
    settings.bPreventClipping = readInt(u"Replay Gain Prevent Clipping", 1) != 0;
    return settings;
}

// Makes the same choice as ReadPlaybackEngineSettings but asks for the sound server directly.
// Going through ResolveAutoEngineOutput would show the message box or change its record of having
// told the user.
EEngineOutput GetEngineOutputInUse(int nZoneIndex)
{
    CSettingsKey key;
    CWString strFixed;
    if (key.Open(kPlaybackEngineKeyName)) {
        const int nInstance = nZoneIndex > 0 ? nZoneIndex : 0;
        strFixed = key.ReadString(u"Audio Output", key.ReadString(u"Audio Output"), 0, nInstance);
    }
    CWString strElements;
    const EEngineOutput eOutput = ChooseEngineOutput(strFixed, nZoneIndex, strElements);
    if (eOutput == eEngineOutputAuto)
        return IsSoundServerRunning() ? eEngineOutputDesktop : eEngineOutputNone;
    return eOutput;
}

IPlaybackEngineHost& GetPlaybackEngineHost()
{
    // Engines may post until the process ends: the host is never destroyed.
    static auto* s_pHost = new CUiThreadEngineHost;
    return *s_pHost;
}

// The entry point receives the interface version this side was built with, and the raw pointer it
// returns is owned by the caller from then on. Without a sink no engine is made.
std::unique_ptr<VXPlaybackEngine> CreateVXPlaybackEngine(HWND hZoneWnd, VXPlaybackEngineSink* pSink)
{
    using TEntry = VXPlaybackEngine* (*)(int, HWND, VXPlaybackEngineSink*, IPlaybackEngineHost*);
    void* pSymbol = CModuleLoader::GetEntryPoint(HALVORA_PLAYER_MODULE, HALVORA_PLAYBACK_ENGINE_ENTRY);
    std::unique_ptr<VXPlaybackEngine> spEngine;
    if (pSymbol && pSink)
        spEngine.reset(reinterpret_cast<TEntry>(pSymbol)(VXPlaybackEngine::c_nInterfaceVersion, hZoneWnd, pSink,
                                                         &GetPlaybackEngineHost()));
    // The wrapper is called even when spEngine is null, so it must accept a null inner engine, and
    // it may still return one of its own.
    if (EngineWrapper())
        return EngineWrapper()(std::move(spEngine), pSink);
    return spEngine;
}

void SetPlaybackEngineWrapper(PlaybackEngineWrapper fnWrapper)
{
    EngineWrapper() = std::move(fnWrapper);
}

bool PreparePlaybackEngines()
{
    // The plug-ins are loaded only after the framework has started; their loading does not affect
    // the result.
    if (!StartPlaybackFramework())
        return false;
    LoadPlaybackPlugins();
    return true;
}

bool ArePlaybackEnginesPrepared()
{
    return g_bEnginesPrepared;
}

void StartPreparingPlaybackEngines()
{
    // A finished thread stays joinable until it is joined, so a second call does nothing, even
    // after the work is done, until FinishPreparingPlaybackEngines has run.
    if (!PreparingThread().joinable())
        PreparingThread() = std::jthread([] {
            // Times the framework start alone; the plug-ins load after the log line.
            CStopwatch stopwatch;
            const bool bReady = StartPlaybackFramework();
            // The start-up's log tells when the first play stops waiting for this.
            LogLine(eLogPlayback, u"StartPreparingPlaybackEngines", u"%s in %d ms",
                    CWString(bReady ? u"Prepared" : u"Not prepared"), static_cast<int>(stopwatch.ElapsedMs()));
            if (bReady)
                LoadPlaybackPlugins();
        });
}

void FinishPreparingPlaybackEngines()
{
    // Waits for the plug-ins too, as they load on the same thread. Returns at once when no thread
    // was started or it has been joined already.
    if (PreparingThread().joinable())
        PreparingThread().join();
}
