#pragma once
// The player module's playback engine ("VXPlayer.so"): one engine per playback zone, made with
// the zone's window and its event sink.
// Entry point:
//     VXPlaybackEngine* CreateVXPlaybackEngineDLL(int nVersion, HWND hZoneWnd,
//                                                 VXPlaybackEngineSink* pSink,
//                                                 IPlaybackEngineHost* pHost)
// The caller owns the engine (delete through the virtual destructor).
//     int PrepareVXPlaybackEngineDLL()
// Readies the media framework the engines play through (its first start on a machine scans
// its plug-ins); any thread, any number of times. 1 when engines can play.
// Thread: the engine is called on the UI thread only. The module holds its own copy of the
// window system, so it never posts window messages: every sink call is handed to the host's
// PostToUiThread and runs there, after the call that caused it has returned.
//
// Going on to the next file without a gap: shortly before the current file's decoding ends the
// engine calls OnEnginePlaybackComplete with an out flag. A zone that sets the flag to 1 and then
// calls Play for the next entry (within a few seconds, through its own posted commands) gets the
// new file joined to the end of the current one, sample for sample; GetInfo(eEngineInfoDelay)
// then gives the milliseconds until the new file is heard, and OnNewStream comes when it starts.
// GetValue's stream values (position, duration, bit rate, channels, sample rate, bits) are the
// last opened file's: 0 for a joined file until it starts, never the previous file's.
// A flag of 0 (or no Play in time) lets the current file play out. Stop(0) while the last file
// plays out after such a report lets it finish rather than cutting its tail; Play starts at once.
// A file that fails after Play returned is reported by VXPlaybackEngine_PlaybackError and then
// ends like any other (OnEnginePlaybackComplete).

#include <cstdint>
#include <functional>
#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

#define HALVORA_PLAYER_MODULE "VXPlayer.so"
#define HALVORA_PLAYBACK_ENGINE_ENTRY "CreateVXPlaybackEngineDLL"
// int(): 1 when engines can be made (the framework is started), else 0.
#define HALVORA_PLAYBACK_PREPARE_ENTRY "PrepareVXPlaybackEngineDLL"
// void(): loads the framework's plug-ins that a play of a local file uses, ahead of it.
#define HALVORA_PLAYBACK_PLUGINS_ENTRY "LoadVXPlaybackEnginePluginsDLL"

struct IDispatch;
class VXPlaybackEngine;

// An item of Play's packed file name: element factory names joined with ";" that decoding tries
// before the others it could use for the file (the zone's filter choice for its type). The first
// source element among them reads a local file in place of the one its address would get.
inline constexpr char16_t kPreferredElementsItem[] = u"Preferred Elements";
// An item of Play's packed file name: present when the file's type plays through the filter
// methods; the engine then reports kind 3 while it plays the file, so that the zone menu offers
// the filter choice.
inline constexpr char16_t kFilterGraphItem[] = u"Filter Graph";
// An item of Play's packed file name for an audio CD track ("<drive>/TrackNN.cda"): what the
// drive's sectors are read from, the device itself or the cue sheet of an image standing as it.
inline constexpr char16_t kCdReadSourceItem[] = u"CD Read Source";
// An item of Play's packed file name for a picture: the milliseconds it stands on the display
// before it ends as a file ends; 0 keeps it until the zone moves on.
inline constexpr char16_t kStillTimeItem[] = u"Still Time";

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

// GetInfo and SetInfo codes used by the zones (texts, numbers in decimal).
enum EEngineInfo : int {
    eEngineInfoPosition = 0,     // GetInfo: ms; SetInfo: seek to ms ("0" restarts)
    eEngineInfoDuration = 1,     // ms
    eEngineInfoZoneState = 6,    // SetInfo: the zone's state (EEngineState)
    eEngineInfoKind = 10,        // 0 this engine (audio); 1, 2 video; 3 DirectShow; ...
    eEngineInfoPartStart = 12,   // SetInfo: ms of the file where the next Play starts ("" none)
    eEngineInfoPartEnd = 13,     // SetInfo: ms of the file where the next Play ends ("" none)
    eEngineInfoOption = 15,      // an on/off option, kept for the zone
    eEngineInfoDelay = 16,       // ms until a file joined without a gap is heard
    eEngineInfoCurrentZone = 17, // SetInfo
    eEngineInfoChapterCount = 18,
    eEngineInfoStartNotSeekable = 19,
    // The position (ms) to resume from, for a file played with a "Bookmark" item (an empty
    // item asks for one); the item's value is where Play starts.
    eEngineInfoBookmark = 20,
    eEngineInfoStreamTitle = 21, // from an http stream's tags
    eEngineInfoStreamArtist = 22,
    eEngineInfoStreamAlbum = 23,
    eEngineInfoDisplayName = 24,
    eEngineInfoListPlay = 26,    // SetInfo
    eEngineInfoSkipsSeek = 30,   // non-zero: the zone skips by seeking
    eEngineInfoUiMode = 34,      // SetInfo
    eEngineInfoStopRefused = 35, // non-zero while no stop may be sent
    eEngineInfoFilters = 36,     // the current file's source and decoders, "|"-joined, each after "01"
    eEngineInfoShowsVideo = 42,  // non-zero while the playing file shows pictures (GetVideoFrame)
};

// The newest picture of the playing video: 4 bytes a pixel (blue, green, red, then one that
// is not read), rows top first. The serial counts the engine's pictures, so a caller sees when
// a new one came. A holder keeps the picture's memory alive; holders must let it go before
// the engine's module is unloaded.
struct SEngineVideoFrame {
    int nWidth = 0;
    int nHeight = 0;
    int nStride = 0;
    const uint8_t* pPixels = nullptr;
    uint64_t nSerial = 0;
};

// Where the engine's sound goes.
enum EEngineOutput : int {
    eEngineOutputAuto = 0,     // the desktop's sound server when one runs, else eEngineOutputNone
    eEngineOutputDesktop = 1,  // autoaudiosink
    eEngineOutputNone = 2,     // fakesink, in real time
    eEngineOutputNoneFast = 3, // fakesink, as fast as the files decode
    eEngineOutputWavFile = 4,  // a WAV file (16-bit stereo 44100 Hz), as fast as the files decode
    eEngineOutputElements = 5, // the elements an output plug-in gives
};

// ReplayGain: which gain a file gets.
enum EReplayGainMode : int {
    eReplayGainOff = 0,
    eReplayGainTrack = 1,
    eReplayGainAlbum = 2,
    // Album gain for a track that follows the previous one of its album, else track gain.
    eReplayGainAuto = 3,
};

// The settings the engine plays by; the program reads them for the module (which keeps no
// settings store of its own) at every Play, so a change applies from the next file on.
struct SPlaybackEngineSettings {
    EEngineOutput eOutput = eEngineOutputAuto;
    CWString strOutputFile;     // the WAV file of eEngineOutputWavFile
    CWString strOutputElements; // the gst-launch text of eEngineOutputElements
    EReplayGainMode eReplayGain = eReplayGainAuto;
    int nPreampMilliDb = 0; // added to every file's gain
    // Never let the gain push a file past full scale: capped by its peak when the file's tags
    // give one, else a soft limiter.
    bool bPreventClipping = true;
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
    // The settings of the zone with that index (-1 before Initialize); UI thread.
    virtual SPlaybackEngineSettings GetEngineSettings(int nZoneIndex) = 0;
};

class VXPlaybackEngine {
public:
    static constexpr int c_nInterfaceVersion = 4;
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
    // Opens the file paused at its start and reports nothing: a Play of the same file to the
    // same output that follows starts it without opening it again; any other Play or a Stop
    // drops it. Non-zero when the engine prerolls it; an engine that cannot keeps this.
    virtual int Preroll(const CWString& /*strPackedFileName*/) { return 0; }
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
    // The newest picture of the playing file; null while it shows none. An engine that draws
    // no pictures of its own keeps this.
    virtual std::shared_ptr<const SEngineVideoFrame> GetVideoFrame() { return nullptr; }
};
