#pragma once
// CMainFrameOtherHelper: the commands no other handler's block holds that the program carries
// out so far: a place shown in the active view tab (30009, the place owned by the command), a
// play request played in the current zone (30016, owned), a playlist played (30007, its id),
// Playing Now cleared (25014, nonzero keeps the playing file), the drive scan after volumes came
// or went (30011, the frame's record, owned), whether the library is read-only (-30001), the
// playing file's "Listening to" line copied (25015) and the view's files handed to an outside
// program by its number (30008).
// Besides: the views of the view tabs made again (30000), television played (30002: through
// the television's handler; without one, or when it plays nothing, the user is told and the
// television place opens; offered greyed while no handler is set), the main window restored
// (30004), the Options dialog (30012), a text in the status bar (30013, by the handle of
// PostStatusText), the disc prompt after a volume error (30021), the disc actions (25011,
// 25012, 25019: a drive's view runs them on its drive; elsewhere 25012 submits the view's DVDs), the file types read
// again (33011) and the chosen skin applied (33012: 0 loads the standard view's skin when it is of the loaded skin's
// family, and the windows take it up; a skin of another family is used from the next start, as the user is told;
// otherwise the mini view opens, which reads its skin as it opens). Tools this version does not have say so (30006
// "Tune TV"); jobs of engines it does not have yet end quietly (30018, 30019); 30020 runs the audiobook service's
// activation when the stores installed it (its query says it is there); 30015 asks the
// handheld engine for a device pass. Every other code answers 0 so that the router passes it on to the registered
// windows. Rulings:
// - A volume that arrives refreshes the tree as one that goes does: the computer's folders list
//   mounted volumes, so a new one must appear.
// - An owned parameter is freed whatever the outcome, also while the program shuts down.
// Thread: the UI thread.

#include <functional>

#include "app/core/CommandHandler.h"
#include "core/WString.h"
#include "system/commands/HVCommand.h"

class CMediaInfoArray;

// The query whether the library may be changed: 1 available, 2 read-only.
inline constexpr int kQueryLibraryWritable = -30001;
inline constexpr int HVC_CLEAR_PLAYING_NOW = 25014;
inline constexpr int HVC_PLAY_PLAYLIST = 30007;
inline constexpr int HVC_COPY_LISTENING_TO = 25015;
inline constexpr int HVC_SEND_TO_EXTERNAL = 30008;
inline constexpr int HVC_RELOAD_VIEWS = 30000;
inline constexpr int HVC_TOOLBARS_CHANGED = 30001;
inline constexpr int HVC_PLAY_TV = 30002;
inline constexpr int HVC_TUNE_TV = 30006;
inline constexpr int HVC_SHOW_OPTIONS = 30012;
inline constexpr int HVC_SHOW_TEXT = 30013;
inline constexpr int HVC_FOCUS_MAIN_FRAME = 30014;
inline constexpr int HVC_REENUM_PORTABLE_DEVICES = 30015;
inline constexpr int HVC_PODCAST_PURGE = 30018;
inline constexpr int HVC_PODCAST_PURGE_FORCED = 30019;
inline constexpr int HVC_AUDIOBOOK_ACTIVATION = 30020;
// Its parameter: the drive's text (a CWString the handler takes over), or 0.
inline constexpr int HVC_DISC_VOLUME_ERROR = 30021;
// The disc actions: submit the disc's information (1), look it up and mark it as edited (2),
// look it up again (3).
inline constexpr int HVC_DISC_ACTION_1 = 25012;
inline constexpr int HVC_DISC_ACTION_2 = 25019;
inline constexpr int HVC_DISC_ACTION_3 = 25011;
inline constexpr int HVC_FILE_TYPES_CHANGED = 33011;
inline constexpr int HVC_PRESS_KEY = 27000;

// Posts 30013 with a handle to a copy of the text; a handle that names no text shows nothing.
void PostStatusText(const CWString& strText);

// "Listening to: 'Name' from 'Album' by 'Artist' on Product"; an empty album or artist leaves
// its part out.
CWString FormatListeningTo(const CWString& strName, const CWString& strAlbum, const CWString& strArtist,
                           const CWString& strProduct);
// The outside program of 30008's parameter (untranslated); empty for a number without one.
CWString ExternalTargetName(intptr_t nParam);

class CMainFrameOtherHelper final : public CHVCommandHandler {
public:
    LRESULT HandleCommand(int nCode, intptr_t nParam) override;

private:
    LRESULT ShowViewInfo(intptr_t nParam);
    LRESULT PlayFileList(intptr_t nParam);
    LRESULT PlayPlaylist(int nPlaylistId);
    LRESULT ScanDrives(intptr_t nParam);
    LRESULT CopyListeningTo();
    LRESULT SendToExternal(intptr_t nParam);
    LRESULT ReloadViews();
    LRESULT ReloadToolbar();
    LRESULT PlayTelevision();
    LRESULT RestoreWindow(intptr_t nParam);
    LRESULT ShowText(intptr_t nParam);
    LRESULT ApplySkin(intptr_t nParam);
    LRESULT ReportVolumeError(intptr_t nParam);
    LRESULT RunDiscAction(int nCode);
};

// Posts 30021 for the drive: a new CD whose volume could not be read.
void PostDiscVolumeError(const CWString& strDrive);

// The 27000 block: a key pressed and released (27000, the virtual key in the low byte) and the
// program ended with a power action after it (27001, -1 none).
class CKeyCommandHelper final : public CHVCommandHandler {
public:
    LRESULT HandleCommand(int nCode, intptr_t nParam) override;
};

// What 30020 runs with its parameter as the activate flag (the stores install it at start-up);
// its result goes to the log, as the program shows nothing of its own.
void SetAudiobookActivationRunner(std::function<int(bool bActivate)> fnRunner);

// What 30018 and 30019 (forced) run: the podcast engine's purge of old episodes (the podcast
// engine installs it at start-up).
void SetPodcastPurgeRunner(std::function<void(bool bForced)> fnRunner);

// What 30002 runs: true when a channel plays (the television installs it at start-up).
void SetPlayTelevisionHandler(std::function<bool()> fnHandler);

// What 25012 runs on the files of a view other than a drive's when they hold a DVD entry (the
// CD analyser installs it: their DVDs' information is submitted).
void SetDiscInformationSubmitter(std::function<void(CMediaInfoArray& files)> fnSubmit);

// What 30006 "Tune TV" runs (the television installs it at start-up); without one the user is
// told the tool is not in this version.
void SetTuneTelevisionHandler(std::function<void()> fnHandler);

// What "Watch TV" (23023) runs first (the television installs it at start-up): true when it
// took the command, as it does in the display view while the current zone shows television.
void SetWatchTelevisionRecorder(std::function<bool()> fnRecorder);
bool RunWatchTelevisionRecorder();

// The view options dialog behind "view options" (25001) in the pane and tree menus; start-up
// puts it, which also makes the command available while there is a current view.
void SetViewOptionsRunner(std::function<int()> fnRunner);

// Makes them the tools core's handlers of those commands (start-up).
void InstallOtherCommandHandler();
