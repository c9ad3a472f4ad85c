#pragma once
// The way every "Options" command reaches the Options dialog, whose layer ranks above the
// callers: the dialog's layer installs the runner at start-up. Without one nothing opens.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

// Page ids: bits of the page mask, also the start pages callers name.
inline constexpr int kOptionsPageGeneral = 0x1;
inline constexpr int kOptionsPageStartup = 0x2;
inline constexpr int kOptionsPagePlayback = 0x4;
inline constexpr int kOptionsPageTreeView = 0x8;
inline constexpr int kOptionsPageDisc = 0x10;
inline constexpr int kOptionsPageFileLocation = 0x20;
inline constexpr int kOptionsPageFileAssociations = 0x40;
inline constexpr int kOptionsPageBurning = 0x80;
inline constexpr int kOptionsPageEncoding = 0x100;
inline constexpr int kOptionsPageConverter = 0x200;
inline constexpr int kOptionsPageRecorder = 0x400;
inline constexpr int kOptionsPageRemoteControl = 0x800;
inline constexpr int kOptionsPageLibrary = 0x1000;
inline constexpr int kOptionsPageHandheld = 0x2000;
inline constexpr int kOptionsPageDivanta = 0x4000;
inline constexpr int kOptionsPagePodcast = 0x8000;
inline constexpr int kOptionsPageFileTypes = 0x10000;
// Every page but Converter and Recorder: the main Options command's mask.
inline constexpr int kOptionsMainMask = -1537;

// What a caller asks of the dialog.
struct SOptionsRequest {
    HWND hParent = nullptr;
    int nPageMask = kOptionsMainMask;
    // A page id; -1 for none.
    int nStartPage = -1;
    // The dialog opens on the page it showed last and remembers the one it ends on.
    bool bRememberPage = false;
    CWString strEncodingText;
    // -1: the player core's current zone.
    int nZoneIndex = -1;
    CWString strHandheldText;
    int bBurningFlag1 = 1;
    int bBurningFlag2 = 1;
};

using OptionsDialogRunner = std::function<bool(const SOptionsRequest& request)>;

// What answers whether a mask lists any page (for the commands' availability).
using OptionsPagesQuery = std::function<bool(int nPageMask)>;

void SetOptionsDialogRunner(OptionsDialogRunner fnRunner, OptionsPagesQuery fnHasPages);
// True when the dialog would list a page of the mask.
bool HasOptionsPages(int nPageMask);
// True when the dialog ended with OK; false when it was cancelled, another Options dialog is
// open or there is no dialog.
bool RunOptionsDialog(const SOptionsRequest& request);
