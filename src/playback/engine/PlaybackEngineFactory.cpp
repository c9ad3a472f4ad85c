#include "playback/engine/PlaybackEngineFactory.h"

#include <cstdio>
#include <thread>

#include "core/Stopwatch.h"
#include "platform/base/SoundServer.h"
#include "platform/window/UiThread.h"
#include "system/log/LogScope.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

class CUiThreadEngineHost final : public IPlaybackEngineHost {
public:
    void PostToUiThread(std::function<void()> task) override { ::PostToUiThread(std::move(task)); }
    SPlaybackEngineSettings GetEngineSettings(int nZoneIndex) override
    {
        return ReadPlaybackEngineSettings(nZoneIndex);
    }
};

struct SEngineOutputName {
    const char16_t* pszName;
    EEngineOutput eOutput;
};

constexpr SEngineOutputName kEngineOutputNames[] = {
    {u"auto", eEngineOutputAuto},     {u"desktop", eEngineOutputDesktop},
    {u"fakesink", eEngineOutputNone}, {u"fakesink-fast", eEngineOutputNoneFast},
    {u"wav", eEngineOutputWavFile},
};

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

PlaybackEngineWrapper& EngineWrapper()
{
    static PlaybackEngineWrapper s_fnWrapper;
    return s_fnWrapper;
}

std::jthread& PreparingThread()
{
    static std::jthread s_thread;
    return s_thread;
}

} // namespace

SPlaybackEngineSettings ReadPlaybackEngineSettings(int nZoneIndex)
{
    SPlaybackEngineSettings settings;
    CSettingsKey key;
    if (!key.Open(kPlaybackEngineKeyName)) {
        settings.eOutput = ResolveAutoEngineOutput();
        return settings;
    }
    const int nInstance = nZoneIndex > 0 ? nZoneIndex : 0;
    auto readString = [&](const char16_t* pszName) {
        return key.ReadString(pszName, key.ReadString(pszName), 0, nInstance);
    };
    auto readInt = [&](const char16_t* pszName, int nDefault) {
        return key.ReadInt(pszName, key.ReadInt(pszName, nDefault), 0, nInstance);
    };
    settings.eOutput = EngineOutputFromName(readString(u"Audio Output"));
    if (settings.eOutput == eEngineOutputAuto)
        settings.eOutput = ResolveAutoEngineOutput();
    settings.strOutputFile = readString(u"Audio Output File");
    const int nMode = readInt(u"Replay Gain Mode", eReplayGainAuto);
    settings.eReplayGain = nMode >= eReplayGainOff && nMode <= eReplayGainAuto ? static_cast<EReplayGainMode>(nMode)
                                                                               : eReplayGainAuto;
    settings.nPreampMilliDb = readInt(u"Replay Gain Preamp", 0);
    settings.bPreventClipping = readInt(u"Replay Gain Prevent Clipping", 1) != 0;
    return settings;
}

EEngineOutput GetEngineOutputInUse(int nZoneIndex)
{
    CSettingsKey key;
    EEngineOutput eOutput = eEngineOutputAuto;
    if (key.Open(kPlaybackEngineKeyName)) {
        const int nInstance = nZoneIndex > 0 ? nZoneIndex : 0;
        eOutput = EngineOutputFromName(key.ReadString(u"Audio Output", key.ReadString(u"Audio Output"), 0, nInstance));
    }
    if (eOutput == eEngineOutputAuto)
        eOutput = IsSoundServerRunning() ? eEngineOutputDesktop : eEngineOutputNone;
    return eOutput;
}

IPlaybackEngineHost& GetPlaybackEngineHost()
{
    // Engines may post until the process ends: the host is never destroyed.
    static auto* s_pHost = new CUiThreadEngineHost;
    return *s_pHost;
}

std::unique_ptr<VXPlaybackEngine> CreateVXPlaybackEngine(HWND hZoneWnd, VXPlaybackEngineSink* pSink)
{
    using TEntry = VXPlaybackEngine* (*)(int, HWND, VXPlaybackEngineSink*, IPlaybackEngineHost*);
    void* pSymbol = CModuleLoader::GetEntryPoint(HALVORA_PLAYER_MODULE, HALVORA_PLAYBACK_ENGINE_ENTRY);
    std::unique_ptr<VXPlaybackEngine> spEngine;
    if (pSymbol && pSink)
        spEngine.reset(reinterpret_cast<TEntry>(pSymbol)(VXPlaybackEngine::c_nInterfaceVersion, hZoneWnd, pSink,
                                                         &GetPlaybackEngineHost()));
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
    using TEntry = int (*)();
    void* pSymbol = CModuleLoader::GetEntryPoint(HALVORA_PLAYER_MODULE, HALVORA_PLAYBACK_PREPARE_ENTRY);
    return pSymbol && reinterpret_cast<TEntry>(pSymbol)() == 1;
}

void StartPreparingPlaybackEngines()
{
    if (!PreparingThread().joinable())
        PreparingThread() = std::jthread([] {
            CStopwatch stopwatch;
            const bool bReady = PreparePlaybackEngines();
            // The start-up's log tells when the first play stops waiting for this.
            LogLine(eLogPlayback, u"StartPreparingPlaybackEngines", u"%s in %d ms",
                    CWString(bReady ? u"Prepared" : u"Not prepared"), static_cast<int>(stopwatch.ElapsedMs()));
        });
}

void FinishPreparingPlaybackEngines()
{
    if (PreparingThread().joinable())
        PreparingThread().join();
}
