#pragma once
// The player module's playback engine ("VXPlayer.so"): one engine per playback zone, made with
// the zone's window and its event sink.
// Entry point:
//     VXPlaybackEngine* CreateVXPlaybackEngineDLL(int nVersion, HWND hZoneWnd,
//                                                 VXPlaybackEngineSink* pSink,
//                                                 IPlaybackEngineHost* pHost)
// The caller owns the engine (delete through the virtual destructor).
// Thread: the engine is called on the UI thread only. The module holds its own copy of the
// window system, so it never posts window messages: every sink call is handed to the host's
// PostToUiThread and runs there, after the call that caused it has returned.

#include <cstdint>
#include <functional>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

#define HALVORA_PLAYER_MODULE "VXPlayer.so"
#define HALVORA_PLAYBACK_ENGINE_ENTRY "CreateVXPlaybackEngineDLL"

struct IDispatch;
class VXPlaybackEngine;

// GetValue codes.
enum EEngineValue : int {
    eEngineValuePosition = 0, // ms
    eEngineValueDuration = 1, // ms
    eEngineValueBitRate = 2,
    eEngineValueChannels = 3,
    eEngineValueSampleRate = 4,
    eEngineValueBitsPerSample = 5,
    eEngineValueState = 6, // EEngineState
    eEngineValueWatched = 7,
    eEngineValuePartStart = 12, // ms
    eEngineValuePartEnd = 13,   // ms
    eEngineValueSeekable = 14,
};

enum EEngineState : int {
    eEngineStopped = 0,
    eEnginePaused = 1,
    eEnginePlaying = 2,
    eEngineWaiting = 3,
};

// GetFloat and SetFloat codes.
enum EEngineFloat : int {
    eEngineFloatVolume = 0, // 0.0-1.0
    eEngineFloatMute = 2,   // 1.0 on
    eEngineFloatZeroOnce = 4,
    eEngineFloatReapplyStartVolume = 5,
};

// Reports of the engine to its zone, always on the UI thread.
class VXPlaybackEngineSink {
public:
    virtual ~VXPlaybackEngineSink() = default;
    virtual void OnEngineStateChange(VXPlaybackEngine* pEngine, int nState) = 0;
    virtual void OnEnginePlaybackComplete(VXPlaybackEngine* pEngine, int* pnOut) = 0;
    virtual void VXPlaybackEngine_PlaybackError(VXPlaybackEngine* pEngine, int nValue, const CWString& strText) = 0;
    virtual void OnNewStream(VXPlaybackEngine* pEngine) = 0;
    virtual void OnEngineBuffering(VXPlaybackEngine* pEngine, int nPercent) = 0;
    virtual void OnEngineTVChannelChange(VXPlaybackEngine* pEngine, const CWString& strText) = 0;
    virtual void OnEngineInfoChange(VXPlaybackEngine* pEngine) = 0;
};

// What the program lends the module.
class IPlaybackEngineHost {
public:
    virtual ~IPlaybackEngineHost() = default;
    // Runs task on the program's UI thread, in posting order; callable from any thread.
    virtual void PostToUiThread(std::function<void()> task) = 0;
};

class VXPlaybackEngine {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~VXPlaybackEngine() = default;

    virtual HWND GetWindow(int nReserved) = 0;
    virtual void ShowWindow(int nReserved, int nShow) = 0;
    virtual void SetInfo(int nCode, const CWString& strText) = 0;
    virtual CWString GetInfo(int nCode) = 0;
    virtual int GetValue(int nCode) = 0;
    virtual void PlayPause() = 0;
    virtual int PreviousChapter() = 0;
    virtual int NextChapter() = 0;
    virtual void Stop(int nReserved) = 0;
    // Non-zero on success.
    virtual int Play(const CWString& strPackedFileName, const CWString& strOptions) = 0;
    // nWhich: 1 text, 0 background.
    virtual void SetColor(int nWhich, COLORREF color) = 0;
    // nStep 0 takes the engine's own step.
    virtual void FastForward(int nStep) = 0;
    virtual void Rewind(int nStep) = 0;
    virtual double GetFloat(int nCode) = 0;
    virtual void SetFloat(int nCode, double dValue) = 0;
    virtual void SetImages(IDispatch* pFileList) = 0;
    virtual void Initialize(IDispatch* pRoot, int nZoneIndex, HWND hZoneWnd) = 0;
    // A command of the 28000 block; non-zero when handled.
    virtual int ExecuteCommand(int nCode, intptr_t nParam) = 0;
};
