#pragma once
// The file-command executor: every command that acts on selected files (play them, add them
// to Playing Now or a playlist, burn them, put them on a device, hand them to an outside
// program) ends in SendFilesToTarget; a file list's double-click goes through RunPlayAction.
// Thread: the UI thread.

#include "ui/main/commands/SendToInfo.h"

class CMediaInfoArray;
class ISendToServices;

// Zone-word commands the Add actions send after appending.
inline constexpr int HVC_SHUFFLE = 10005;
inline constexpr int HVC_SHUFFLE_REMAINING = 10041;
inline constexpr int HVC_PROPERTIES = 21012;

// Carries out the target on the files (which it leaves as they are). bRemember makes the
// target the tools core's last destination; bInPlayingNow says the files are the zone's own
// Playing Now list. 1 when it was done, 0 when nothing was done or the user was told why
// (then nothing is remembered). A Playlist target with ID 0 gets the new playlist's ID.
int SendFilesToTarget(ISendToServices& services, const CMediaInfoArray& files, CSendToInfo& target, bool bRemember,
                      bool bInPlayingNow, int nStartOption = 1);

// The double-click entry: nAction -1 takes the configured action (1 inside Playing Now);
// nZone -1 the current zone.
int RunPlayAction(ISendToServices& services, const CMediaInfoArray& files, int nAction, bool bInPlayingNow,
                  int nStartOption, int nZone);

// The values of the double-click setting.
enum EDoubleClickAction : int {
    eDoubleClickReplaceSingle = 0,
    eDoubleClickReplaceAll = 1,
    eDoubleClickAddToEnd = 2,
    eDoubleClickAddPlayNow = 3,
    eDoubleClickAddPlayNext = 4,
    eDoubleClickProperties = 5,
};

// Makes the file lists' double-click and the views' Play reach the executor, and the tools
// core keep its last destination across runs (start-up).
void InstallFileCommandExecutor();

// True when the sharing destination of that (untranslated) name has its tool installed.
bool IsShareTargetAvailable(const CWString& strName);
