#pragma once
// CMainFrameOtherHelper: the commands no other handler's block holds that the program carries
// out so far: a place shown in the active view tab (30009, the place owned by the command), a
// play request played in the current zone (30016, owned), a playlist played (30007, its id),
// Playing Now cleared (25014, nonzero keeps the playing file), the drive scan after volumes came
// or went (30011, the frame's record, owned), whether the library is read-only (-30001), the
// playing file's "Listening to" line copied (25015) and the view's files handed to an outside
// program by its number (30008).
// Every other code answers 0 so that the router passes it on to the registered windows.
// Rulings:
// - A volume that arrives refreshes the tree as one that goes does: the computer's folders list
//   mounted volumes, so a new one must appear.
// - An owned parameter is freed whatever the outcome, also while the program shuts down.
// Thread: the UI thread.

#include <functional>

#include "app/core/CommandHandler.h"

// The query whether the library may be changed: 1 available, 2 read-only.
inline constexpr int kQueryLibraryWritable = -30001;
inline constexpr int HVC_CLEAR_PLAYING_NOW = 25014;
inline constexpr int HVC_PLAY_PLAYLIST = 30007;
inline constexpr int HVC_COPY_LISTENING_TO = 25015;
inline constexpr int HVC_SEND_TO_EXTERNAL = 30008;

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
};

// The view options dialog behind "view options" (25001) in the pane and tree menus; start-up
// puts it, which also makes the command available while there is a current view.
void SetViewOptionsRunner(std::function<int()> fnRunner);

// Makes it the tools core's handler of those commands (start-up).
void InstallOtherCommandHandler();
