#pragma once
// The bookkeeping and interface work around the start and end of every file a zone plays:
// jumping the interface to Playing Now or the display view, the resume bookmark handed to the
// engine, files that an outside program plays, and play and skip counts when a file ends.
// These are the zone services' defaults (ZoneServices.h); the neighbours they report to (the
// full-screen interface, the stores) are reached through
// SPlaybackUsageServices, whose defaults do nothing.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

class CFileName;
class CMediaFile;
class CMediaInfoArray;
class CPlayerZone;

// Jump modes.
inline constexpr int kJumpNone = 0;
inline constexpr int kJumpPlayingNow = 1;
inline constexpr int kJumpPlayingNowIfMultiple = 2;
inline constexpr int kJumpDisplayView = 3;
inline constexpr int kJumpDisplayViewAlways = 4;
// Jump types of a request: 1 never jumps, 2 uses the request's own mode.
inline constexpr int kJumpTypeNever = 1;
inline constexpr int kJumpTypeRequestMode = 2;

// Below this much play a stopped file's bookmark is dropped (a DVD keeps it).
inline constexpr int kBookmarkMinimumSeconds = 60;

struct SPlaybackUsageServices {
    // A row of the full-screen interface's settings ("Behavior\Jump on play (audio)").
    // Default: the given default.
    std::function<int(const CWString& strRow, int nDefault)> fnReadFullScreenSetting;
    // Whether the main window shows the display view. Default false.
    std::function<bool()> fnIsDisplayViewShown;
    // Whether the full-screen interface shows Playing Now, and the request to show it.
    std::function<bool()> fnFullScreenShowsPlayingNow;
    std::function<void()> fnShowFullScreenPlayingNow;
    // The library's reaction to a file that started. Default: nothing.
    std::function<void(CMediaFile* pRecord)> fnFileStarted;
    // The store that sold the file: its usage report. Default: no stores.
    std::function<void(CMediaFile* pRecord, bool bCompleted, int nSecondsPlayed)> fnReportStoreUsage;
    // Starts a program with an argument vector (the program first); false when it did not
    // start. Default: posix_spawn, reaped in the background.
    std::function<bool(const std::vector<std::string>& aArguments)> fnStartProgram;
    // Opens a local file with the desktop's program for a verb (empty: the default verb);
    // false when it failed. Default: ShellExecuteW.
    std::function<bool(const CWString& strVerb, const CWString& strPath)> fnOpenWithShell;
    // The skinning engine's setting that pauses its updates; false when there is no engine.
    std::function<bool(int& nValue)> fnGetSkinUpdates;
    std::function<void(int nValue)> fnSetSkinUpdates;
};

// Replaces the services; empty functions keep their defaults.
void InstallPlaybackUsageServices(SPlaybackUsageServices services);
// Adds to the installed services: empty functions keep what is installed. The program's parts
// each add their own.
void AddPlaybackUsageServices(SPlaybackUsageServices services);
void ResetPlaybackUsageServices();

// The five jump mode names, translated, in mode order.
void FillJumpModeNames(CWStringArray& aNames);
// Jumps the interface after a request started playback.
void JumpOnPlay(CPlayerZone* pZone, const CMediaInfoArray* pRequest, int nJumpType, int nJumpMode);
// The bookmark to pass to the engine: the record's choice, else only for bookmarking kinds.
CWString GetBookmark(CMediaFile* pRecord);
// The part of the record's file to play, in ms: its "Playback Range" ("start-end", each in ms
// or as a time with ":") narrowed by the zone's play window (ms from the range's start; 0
// for none). 0 for an open start or end.
struct SPlaybackRange {
    int64_t nStartMs = 0;
    int64_t nEndMs = 0;
};
SPlaybackRange GetPlaybackRange(CMediaFile* pRecord, int nWindowStartMs, int nWindowEndMs);
// Hands the engine the range of the zone's usage file (information 12 and 13).
void SendPlayingRange(CPlayerZone* pZone);

// Whether the file's type settings hand it to an outside program or the desktop (types 7, 8).
bool IsExternalProgramFile(const CFileName& fileName);
// Starts the outside program of the file's type, or opens the file with the desktop; false
// when nothing was started.
bool RunExternalProgram(CMediaFile* pRecord, const CFileName& fileName);
// The usage record takes the file (the zone set its key) and the library hears of it.
void StartUsage(CPlayerZone* pZone, CMediaFile* pRecord);
// Counts the zone's usage file as played or skipped and updates its bookmark; the zone resets
// the usage record afterwards.
void FinishUsage(CPlayerZone* pZone, int nFileKey, bool bCompleted);
// Played: completed, or stopped after at least half its duration (integer half).
bool CountsAsPlayed(bool bCompleted, int nSecondsPlayed, int nDurationSeconds);

// The hooks around the engine's Play: updates of the skin pause while a file opens.
class CSkinUpdateSuspension {
public:
    CSkinUpdateSuspension();
    ~CSkinUpdateSuspension();
    CSkinUpdateSuspension(const CSkinUpdateSuspension&) = delete;
    CSkinUpdateSuspension& operator=(const CSkinUpdateSuspension&) = delete;

private:
    int m_nSaved = 1;
    bool m_bEngine = false;
};
