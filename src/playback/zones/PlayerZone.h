#pragma once
// CPlayerZone: one independent playback zone: a hidden message-only window of class
// "Vantrel Player Zone Class" that receives zone commands (WM_APP+1000, code and parameter)
// and runs timers 1-3, one playback engine, the zone's current playlist (the library's
// CCurPlaylistDB of the zone index), its now-playing state and a zone mode.
// Everything that plays goes through PlayFiles (a request), PlayIndex and Play (one entry);
// Stop, Next, Previous and PlayNextFile move through the playlist; the engine reports through
// the VXPlaybackEngineSink operations.
// Thread: the UI thread; Play and Stop refuse any other.

#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "library/Forward.h"
#include "library/organise/Radio.h"
#include "platform/base/ThreadChecker.h"
#include "platform/base/WinTypes.h"
#include "playback/zones/NowPlayingSharedMemory.h"
#include "playback/zones/NowPlayingState.h"
#include "playback/zones/PlaybackErrorHandlerThread.h"
#include "system/files/FileName.h"
#include "system/modules/IPlaybackEngine.h"

class CCurPlaylistDB;
class CPlayRequest;

inline constexpr char16_t kPlayerZoneClassName[] = u"Vantrel Player Zone Class";
inline constexpr char16_t kPlayerZoneWindowTitle[] = u"Vantrel Player Zone";

// Zone timers.
inline constexpr UINT_PTR kZoneUpdateTimer = 1;
inline constexpr UINT kZoneUpdateTimerMs = 500;
inline constexpr UINT_PTR kZoneClickTimer = 2;
inline constexpr UINT kZoneClickTimerMs = 750;
inline constexpr UINT_PTR kZoneSeekTimer = 3;
inline constexpr UINT kZoneSeekTimerMs = 5;

// Commands and values the zone files share.
inline constexpr int kUpdateViewCommand = 34007;
inline constexpr int kPlaylistChangedCommand = 33007;
inline constexpr int kEngineInfoKind = 10;
inline constexpr int kEngineInfoDelay = 16;
inline constexpr int kEngineInfoChapters = 18;
inline constexpr int kEngineInfoNoStop = 35;
inline constexpr int kDisplayViewUIMode = 2;
inline constexpr int kFullScreenUIMode = 3;

// Zone modes.
inline constexpr int kZoneModeNormal = 0;
inline constexpr int kZoneModeAutomaticPlaylist = 1;
inline constexpr int kZoneModeImages = 2;

// What each zone leaves at shutdown (the zone index is the instance) and takes back at the next
// start.
inline constexpr char16_t kShutdownPlaybackStateSetting[] = u"Player Zone - Shutdown Playback State";
inline constexpr char16_t kShutdownPlaybackModeSetting[] = u"Player Zone - Shutdown Playback Mode";
inline constexpr char16_t kShutdownPlaybackModeDataSetting[] = u"Player Zone - Shutdown Playback Mode Data";

// Runtime record properties the zone sets.
inline constexpr char16_t kPlaybackErrorProperty[] = u"Playback Error (!$#@)";
inline constexpr char16_t kNextDisabledProperty[] = u"Next Disabled (!$#@)";
inline constexpr char16_t kPreviousDisabledProperty[] = u"Previous Disabled (!$#@)";

// The usage record of the file being played.
struct SZoneUsage {
    int nZone = 0;
    int nFileKey = -1;
    bool bStarted = false;
    int nDurationSeconds = 0;
    int nSecondsPlayed = 0;
    int nPlaylistPosition = -1;
    // Files in a row whose playback ended with an error.
    int m_nErrorCount = 0;
};

class CPlayerZone : public VXPlaybackEngineSink {
public:
    explicit CPlayerZone(int nZoneIndex);
    ~CPlayerZone() override;
    CPlayerZone(const CPlayerZone&) = delete;
    CPlayerZone& operator=(const CPlayerZone&) = delete;

    // ---- The zone object
    BOOL CreateWindow();
    HWND GetWindow() const { return m_hWnd; }
    int GetZoneIndex() const { return m_nZoneIndex; }
    // The source of what plays: a number PlayFiles gives every request, and the request's
    // start index.
    void GetPlaySource(int& nRequest, int& nStart) const
    {
        nRequest = m_anPlaySource[0];
        nStart = m_anPlaySource[1];
    }
    // The player core renumbers zones after one before them went; the now-playing block
    // moves to the new index's name, so readers find a zone by its index.
    void SetZoneIndex(int nZoneIndex);
    BOOL CreatePlaybackEngine();
    VXPlaybackEngine* GetPlaybackEngine(bool bCreate);
    CCurPlaylistDB* GetCPLDB() const;
    CMediaFile* GetNowPlayingFile(bool bFallBack) const;
    CFileName GetNowPlayingFileName() const;
    CWString GetZoneName(bool bBlankDefault) const;
    void SetZoneName(const CWString& strName);
    int GetZoneTiming() const { return m_nTiming; }
    void SetZoneTiming(int nTiming);
    int GetZoneMode() const { return m_nZoneMode; }
    int GetZoneModeData() const { return m_nZoneModeData; }
    void SetZoneMode(int nMode, int nData);
    // Writes the playback state (2 while a Play runs, else the engine's), the mode and its data.
    void SaveShutdownState();
    // Takes back the mode the last shutdown left and remembers the state it left.
    void RestoreShutdownState();
    // The state the last shutdown left (an engine state); -1 when it left none.
    int GetShutdownPlaybackState() const { return m_nShutdownState; }
    bool IsCurrentZone() const;
    // A Play runs, or the engine's state is not 0.
    bool IsActive() const;
    bool IsInPlay() const { return m_bInPlay != 0; }
    bool IsStopping() const { return m_bStopping != 0; }
    // The engine's state: 0 without an engine.
    int GetEngineState() const;
    CNowPlayingState& GetNowPlaying() { return m_NowPlaying; }
    DWORD GetVolumeChangeTick() const { return m_dwVolumeChangeTick; }
    // The engine's volume (clamped to 0-1), noted as a change for the displays' feedback.
    void SetVolume(double dVolume);

    // ---- Play requests
    void PlayFiles(CPlayRequest& request);
    int PlayIndex(int nIndex);
    // Shows the request's images in a temporary image zone ("Images"), or with the audio.
    // The tracks of the disc in the drive, asking to insert one while there are none; 0 when
    // the user gave up.
    int PlayDisc();
    void PlayImages(CPlayRequest& request, bool bShuffle, bool bWithAudio, int nListPlay);
    // Plays the visible playlist nStep places from the one last stepped to; 0 without any.
    int PlayAdjacentPlaylist(int nStep);
    // Radio (zone mode 1): plays the seed's current file, learnt as liked three times, and
    // after it whatever the generator picks; without a seed the generator picks the first.
    // With bToggle in radio mode it stops the zone instead. The caller asked the user.
    void StartAutomaticPlaylist(bool bToggle, const CMediaInfoArray* pSeed);
    // Command 10047 (ask): asks first (fnAskAutomaticPlaylist), seeding from the library's
    // current file list when the user chose so.
    void AskAutomaticPlaylist(bool bToggle);
    // The generator of zone mode 1, made with the zone's library on first use.
    CRadio* GetAutomaticPlaylist();
    // A file of radio mode ended: the generator learns it as played or skipped.
    void OnAutomaticPlaylistFileFinished(int nFileKey, bool bPlayed);

    // ---- One entry
    // nDirection 1 forward, -1 backward; 1 when the engine took the file.
    int Play(int nIndex, int nDirection);
    // Has the engine open a local file paused at its start while the rest of the program starts:
    // the Play of that file that follows is heard at once. Only while the zone plays nothing.
    bool PrerollFile(const CWString& strPath);
    // A file opened ahead that no Play started is closed: it holds the output.
    void DropPreroll();

    // ---- Stop, step, seek
    int Stop(int bUser);
    int Next();
    int Previous();
    int PlayNextFile(int nValue);
    int Seek(int nPositionMs, bool bRelative, bool bDeferred);
    bool CanPlayNext();
    bool CanPlayPrevious();
    bool IsStepAvailable(bool bPrevious, bool bCheckPlaylist);

    // ---- Engine events (the sink), on the UI thread
    void OnEngineStateChange(VXPlaybackEngine* pEngine, int nState) override;
    void OnEnginePlaybackComplete(VXPlaybackEngine* pEngine, int* pnOut) override;
    void VXPlaybackEngine_PlaybackError(VXPlaybackEngine* pEngine, int nValue, const CWString& strText) override;
    void OnNewStream(VXPlaybackEngine* pEngine) override;
    void OnEngineBuffering(VXPlaybackEngine* pEngine, int nPercent) override;
    void OnEngineTVChannelChange(VXPlaybackEngine* pEngine, const CWString& strText) override;
    void OnEngineInfoChange(VXPlaybackEngine* pEngine) override;
    int HandlePlaybackError(bool bCanPlayNext);

    // ---- The window
    LRESULT OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR nId);
    // The update timer sleeps while the zone is stopped and its now-playing state has
    // settled: the next message the UI thread takes wakes it, since whatever could give it
    // work (a command, an edit of the playlist, the engine) comes with one. Play wakes it too.
    void SleepUpdateTimer();
    void WakeUpdateTimer();
    void ApplyColors(int nDisplay);
    // The input hook's clicks on the zone's display: the left button released, and a double
    // click. A single click acts after 750 ms unless a double click came.
    void OnDisplayClick();
    void OnDisplayDoubleClick();
    // A zone command or, for a negative code, the availability query (Algorithms of the
    // zone commands).
    LRESULT OnCommand(int nCode, intptr_t nParam);

    // ---- Read by the player core and the tests
    int GetConsecutiveFailures() const { return m_nConsecutiveFailures; }
    int GetErrorCount() const { return m_Usage.m_nErrorCount; }
    bool HasPlaybackError() const { return m_bPlaybackError != 0; }
    const CWString& GetPlaybackErrorText() const { return m_strPlaybackError; }
    bool IsStopAfterCurrent() const { return m_bStopAfterCurrent != 0; }
    int GetPendingSeek() const { return m_nPendingSeek; }
    const SZoneUsage& GetUsage() const { return m_Usage; }
    // The play window of command 10031, in ms; 0 for none.
    int GetWindowStart() const { return m_nWindowStart; }
    int GetWindowEnd() const { return m_nWindowEnd; }
    // The zone's now-playing block; null when it could not be made.
    CSharedMemory* GetSharedMemory() { return m_sharedMemory.GetBlock() ? &m_sharedMemory : nullptr; }

private:
    // Posts a zone command to the zone's own window.
    void PostZoneCommand(int nCode, intptr_t nParam);
    // Sends 34004 with the zone bits and the flags when the zone is current.
    void PostZoneNotify(int nFlags);
    void SendListChangedNotifications();
    bool AddFilesToCurrentPlaylist(CPlayRequest& request, int nInsertPosition);
    void SaveToPlayingNowHistory(CMediaInfoArray& list);
    void ShowZoneMessage(const CWString& strText, const CWString& strCaption);

    // One entry (PlayerZonePlay.cpp)
    bool GetEntryFile(int nIndex, CMediaFile*& pRecord, CFileName& fileName, CFileName& actualFileName,
                      CWString& strFileType);
    bool GetActualPlaybackTrack(int& nIndex, CMediaFile*& pRecord, CFileName& fileName, CWString& strOptions,
                                CWString& strFileType, bool& bContinue, bool& bSkip);
    bool CheckEntryPlayable(CMediaFile* pRecord, CFileName& actualFileName, bool& bContinue);
    // False when the record is a channel the engine's tuner cannot switch to now.
    bool CanTuneTVChannel(CMediaFile* pRecord);
    // A store's track without a local file (no path, an address or a television name): its
    // store gives the stream to play.
    static bool IsStoreStreamEntry(CMediaFile* pRecord, const CFileName& fileName);
    // Puts the store's stream address, "FileType" and "MediaType" on the file name and the media
    // type into the record; false when the store has no stream.
    static bool GetStoreStream(CMediaFile* pRecord, CFileName& fileName, CWString& strFileType);
    void StoreTrackItems(CMediaFile* pRecord, CFileName& fileName);
    void UpdateStatistics();
    void UpdateUsageFromNowPlaying();
    void LeaveTemporaryMode();
    // Zone mode 1 and no entry at the index: the generator's pick is appended to the list.
    void TopUpAutomaticPlaylist(int nIndex);
    void OnNothingToPlay(int nIndex, int nDirection, bool bContinue, CMediaFile* pRecord);

    // Stepping (PlayerZoneStep.cpp)
    bool StepStreamEntry(bool bPrevious, bool bGuarded);
    void ResetErrorThread();
    // Closes the library's open change group.
    void ApplyDatabaseChanges();
    int StepPlaylist(bool bForward, bool bForceWrap) const;
    // Whether the playlist's current entry is a television channel.
    bool IsTVChannelCurrent() const;
    // The next (previous) favourite channel of the playlist from the index, with wrap-around.
    int StepTVChannel(int nIndex, bool bPrevious) const;
    void StopAndShowPosition(int nIndex);

    // Commands (PlayerZoneCommands.cpp)
    LRESULT OnQuery(int nCode, intptr_t nParam);
    void TuneByChannelNumber(const CWString& strNumber);
    void ShuffleNow(intptr_t nParam);

    int m_nZoneIndex;
    std::unique_ptr<VXPlaybackEngine> m_pEngine;
    int m_nZoneMode = kZoneModeNormal;
    int m_nZoneModeData = 0;
    std::unique_ptr<CRadio> m_pAutomaticPlaylist;
    int m_nShutdownState = -1;
    int m_nConsecutiveFailures = 0;
    // The last request's list play: 0 shows the chosen file alone (a picture stands until the
    // user moves on), 1 goes through the list (pictures as a slide show).
    int m_nListPlay = 1;
    int m_bUserNext = 0;
    CWString m_strName;
    int m_nTiming = 0;
    int m_nAdjacentPlaylistId = 0;
    uint64_t m_nHistoryHash = 0;
    int m_bNextDisabled = 0;
    int m_bPreviousDisabled = 0;
    int m_bSuppressErrorMessage = 0;
    int m_bCompleted = 0;
    int m_nWindowStart = 0;
    int m_nWindowEnd = 0;
    SZoneUsage m_Usage;
    int m_bStopping = 0;
    int m_bInPlay = 0;
    int m_bStopAfterCurrent = 0;
    DWORD m_dwLastClickTick = 0;
    int m_nPendingSeek = -1;
    int m_bPlaybackError = 0;
    CWString m_strPlaybackError;
    // The licence request after a store track's licence error, kept until the zone moves on.
    CPlaybackErrorHandlerPtr m_spErrorThread;
    CNowPlayingState m_NowPlaying;
    CSharedMemory m_sharedMemory;
    DWORD m_dwVolumeChangeTick = 0;

    HWND m_hWnd = nullptr;
    // The record of the file that played before (for "AlbumSequentialWithLastTrack").
    int m_nLastPlayedKey = -1;
    int m_anPlaySource[2] = {0, 0};
    CThreadChecker m_threadChecker;
};

// The leading decimal integer of an engine text ("12", "-5 ms"); 0 when there is none.
int ZoneTextToInt(const CWString& strText);
// Whether the engine's information code reads non-zero.
bool IsEngineInfoSet(VXPlaybackEngine* pEngine, int nCode);

// A long stream address shortened by the resolver service whose address is the text at
// strServiceLocation (a file or a web address): the service's answer when it begins with
// "http://", else the address itself.
CWString ResolveLongUrl(const CWString& strUrl, const CWString& strServiceLocation);

// The zone of that index (-1: the current zone); null out of range or without a player core.
CPlayerZone* GetPlayerZone(int nIndex);
// The zone's engine window (without making the engine); null when either is missing.
HWND GetZoneEngineWindow(int nIndex, int nArgument);
