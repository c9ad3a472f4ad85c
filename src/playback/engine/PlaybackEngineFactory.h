#pragma once
// The program's side of the player module: making a zone's playback engine, the host that the
// engines post their reports through, and the engine settings read for them.
//
// Where a zone's sound goes: the output plug-in its "Player Core" record chooses, which the
// Playback options page sets (playback/engine/OutputPluginChoice.h). The shipped plug-in
// "Automatic output" is the desktop's sound server when one runs, else no output, told once on
// standard error and in the log; so is a record that names no plug-in that loads.
//
// Settings: the key "Playback Engine", with the zone index as the value's instance (a zone
// without a value of its own takes the plain one):
//   "Audio Output"       unset (default): the zone's output plug-in. A fixed output for tests
//                        and measurements, which no plug-in offers, in place of it: "auto" (as
//                        above), "desktop", "fakesink" (no output, in real time),
//                        "fakesink-fast" (no output, as fast as files decode), "wav" (a WAV file)
//   "Audio Output File"  the WAV file of "wav"
//   "Replay Gain Mode"   0 off, 1 track, 2 album, 3 album for tracks that follow their album's
//                        previous track, else track (default 3)
//   "Replay Gain Preamp" in thousandths of a dB (default 0)
//   "Replay Gain Prevent Clipping"  1 (default) or 0
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "platform/base/WinTypes.h"
#include "system/modules/IPlaybackEngine.h"

inline constexpr char16_t kPlaybackEngineKeyName[] = u"Playback Engine";

// A new engine of the player module for a zone's window and sink; null when the module or its
// entry point is missing, or GStreamer cannot play.
std::unique_ptr<VXPlaybackEngine> CreateVXPlaybackEngine(HWND hZoneWnd, VXPlaybackEngineSink* pSink);

// Puts an engine of its own around each engine of the player module (the inner one may be
// null without the module); an empty wrapper leaves them as they are.
using PlaybackEngineWrapper = std::function<std::unique_ptr<VXPlaybackEngine>(std::unique_ptr<VXPlaybackEngine> spInner,
                                                                              VXPlaybackEngineSink* pSink)>;
void SetPlaybackEngineWrapper(PlaybackEngineWrapper fnWrapper);

// Readies the player module and its media framework, whose first start on a machine can take a
// second, so that making an engine later is quick; false without the module. Any thread.
bool PreparePlaybackEngines();

// Readies them on a thread of its own from the start of the program, so that a play request of
// the command line, which comes before the loader's step, does not wait for the module and the
// framework to load; the plug-ins load after that, and no engine waits for them.
// FinishPreparingPlaybackEngines waits for that thread; both on the UI thread.
void StartPreparingPlaybackEngines();
// Whether engines can be made now without waiting for the framework to start. Any thread.
bool ArePlaybackEnginesPrepared();
void FinishPreparingPlaybackEngines();

// The settings of the zone with that index (-1: the plain values).
SPlaybackEngineSettings ReadPlaybackEngineSettings(int nZoneIndex);
// Where the zone's sound goes now, "auto" decided as a Play would decide it, without telling
// the user anything.
EEngineOutput GetEngineOutputInUse(int nZoneIndex);

// The process's host of the engines: tasks go to the UI thread (platform/window/UiThread.h).
IPlaybackEngineHost& GetPlaybackEngineHost();
