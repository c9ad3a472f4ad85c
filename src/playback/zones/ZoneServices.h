#pragma once
// The services a player zone asks of its neighbours that live above or beside the player (the
// player module's engine maker, the command bus, the UI core's mode and views, the flavor's
// texts, jumping after play, usage and error bookkeeping, external programs). Each is a
// function with a working default, so a zone runs with none installed; start-up installs
// the real ones, tests install recorders.
// Thread: installed and read on the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CFileName;
class CMediaFile;
class CMediaInfoArray;
class CPlayerZone;
class VXPlaybackEngine;
class VXPlaybackEngineSink;

struct SPlayerZoneServices {
    // Makes a zone's engine; null when there is no player module. Default: none.
    std::function<std::unique_ptr<VXPlaybackEngine>(HWND hZoneWnd, VXPlaybackEngineSink* pSink)> fnCreateEngine;
    // The command bus. Defaults: PostHVCommandArgs and SendHVCommandArgs.
    std::function<BOOL(int nCode, intptr_t nParam)> fnPostCommand;
    std::function<LRESULT(int nCode, intptr_t nParam, int nAskFirst)> fnSendCommand;
    // The normalised UI mode. Default 0 (the main window).
    std::function<int()> fnGetUIMode;
    // Sets the UI mode for a zone. Default: nothing.
    std::function<void(int nMode, int nZone)> fnSetUIMode;
    // The number of files of the current view, -1 without a view. Default -1.
    std::function<int()> fnGetViewFileCount;
    // The files the current view shows. Default: none.
    std::function<void(CMediaInfoArray& out)> fnGetViewFiles;
    // Whether the current view is one of the media-mode view schemes. Default false.
    std::function<bool()> fnIsMediaModeView;
    // Copies the library's current file list (the view's files) into the list. Default: none.
    std::function<void(CMediaInfoArray& out)> fnGetCurrentFileList;
    // Asks before radio starts (command 10047); false when the user declined, else whether
    // the library's current file list seeds it. Default: declined (no one to ask).
    std::function<bool(bool& bUseCurrentFiles)> fnAskAutomaticPlaylist;
    // Shows the Playing Now view in the active view tab (command 30009 with a Playing Now view
    // request). Default: nothing.
    std::function<void()> fnShowPlayingNowView;
    // The jump of the interface after a play started. Default: JumpOnPlay.
    std::function<void(CPlayerZone* pZone, const CMediaInfoArray* pRequest, int nJumpType, int nJumpMode)> fnJumpOnPlay;
    // The flavor's texts when nothing could be played and when playback failed. Defaults: the
    // core's flavor (the base flavor without one; empty before a core was made).
    std::function<CWString(CMediaFile* pRecord)> fnGetNothingPlayedText;
    std::function<CWString(const CWString& strDetails)> fnGetPlayFailedText;
    // Whether the current playlist entry stands in when no file is audible (the flavor);
    // then no cover is loaded without a record. Default: the core's flavor, false without one.
    std::function<bool()> fnShowNowPlayingExtras;
    // A single click on the zone's display while it shows cover art. Default: the core's flavor.
    std::function<void(CPlayerZone* pZone)> fnOnCoverArtShown;
    // Whether the UI shows this zone's engine window as a display. Default false.
    std::function<bool(int nZone)> fnIsZoneDisplayShown;
    // Whether an empty request plays the current playlist. Default: the core's flavor, false
    // without one.
    std::function<bool()> fnPlayCurrentOnEmptyRequest;
    // Files whose type settings give an outside program: true when the program was started
    // (with an argument vector, never a shell). Default: RunExternalProgram.
    std::function<bool(CMediaFile* pRecord, const CFileName& fileName)> fnRunExternalProgram;
    // Whether the file's type settings hand it to an outside program. Default:
    // IsExternalProgramFile.
    std::function<bool(const CFileName& fileName)> fnIsExternalProgramFile;
    // Usage bookkeeping of a file that starts and of one that ends (play and skip counts).
    // Defaults: StartUsage and FinishUsage.
    std::function<void(CPlayerZone* pZone, CMediaFile* pRecord)> fnStartUsage;
    std::function<void(CPlayerZone* pZone, int nFileKey, bool bCompleted)> fnFinishUsage;
    // A long address shortened by the resolver service; empty keeps the address. Default: the
    // service named by the product's string 25.
    std::function<CWString(const CWString& strUrl)> fnResolveLongUrl;
    // The stream of a store's track that has no local file: the store that sold the record gives
    // its address, file type and media type; false when it cannot. Default: none (false).
    std::function<bool(CMediaFile* pRecord, CWString& strAddress, CWString& strFileType, CWString& strMediaType)>
        fnGetStoreStream;
    // The conversion the library server options ask of a remote library's audio file of that
    // type: "?codec=<encoder>&settings=<settings>" and the type it becomes; empty for none.
    // Default: none.
    std::function<CWString(const CWString& strFileType, CWString& strConvertedType)> fnGetLibraryServerConversion;
    // Television: the channel the zone's tuner played last ("<channel>|<input type>"), and
    // whether a channel record is a favourite. Defaults: none.
    std::function<CWString()> fnGetLastPlayedTVChannel;
    std::function<bool(int nChannelKey)> fnIsFavoriteTVChannel;
    // Whether the record may play: false while the download queue brings its file and has not
    // finished it. Default: true.
    std::function<bool(int nFileKey)> fnIsFilePlayable;
    // The licence of a store's track that failed for it, from the store that sold it: true when
    // it was stored. Called on the zone's licence thread (a copy made on the UI thread). Default:
    // false.
    std::function<bool(CMediaFile* pRecord)> fnAcquireStoreLicence;
    // The zone's and the process-wide now-playing shared blocks. Default: the blocks of the zone
    // and of the player core.
    std::function<void(CPlayerZone* pZone, bool bFull, bool bProcessWide)> fnWriteSharedMemory;
    // Every message box of a zone. Default: ShowMessageBox.
    std::function<void(const CWString& strText, const CWString& strCaption)> fnShowMessage;
    // Every question of a zone: the pressed button. Default: AskMessageBox.
    std::function<int(const CWString& strText, const CWString& strCaption, int nButtons, int nDefault)> fnAskQuestion;
    // Zone commands that the user interface carries out (the options page 10021, the player and
    // video menus 10024 and 10032, the display window 10037, the full-screen interface's play
    // for 10001): true when handled. Default: none.
    std::function<bool(CPlayerZone* pZone, int nCode, intptr_t nParam)> fnRunInterfaceCommand;
    // The tracks of the disc in a drive, as library files (the disc's view). Default: none.
    std::function<void(const CWString& strDrive, CMediaInfoArray& out)> fnGetDiscTracks;
    // Product options of the product definition. Default: GetProductOption.
    std::function<bool(int nOption)> fnGetProductOption;
    // Values of the product definition by path. Default: GetProductDefinitionValue.
    std::function<int(const CWString& strPath, int nDefault)> fnGetProductDefinitionValue;
    // The main frame's caption. Default: nothing.
    std::function<void()> fnRefreshFrameTitle;
    // The command router's window list. Default: the core's router, nothing without one.
    std::function<void(HWND hWnd)> fnRegisterWindow;
    std::function<void(HWND hWnd)> fnUnregisterWindow;
};

// Replaces the services; empty functions keep their defaults.
void InstallPlayerZoneServices(SPlayerZoneServices services);
// Adds to the installed services: empty functions keep what is installed. The program's parts
// each add their own.
void AddPlayerZoneServices(SPlayerZoneServices services);
// What only the application's core knows (its flavor's texts and choices, its router): the
// core sets this filler when it is made; it fills the current services and every set of
// defaults made from then on.
void SetZoneServiceCoreDefaults(void (*pfnFill)(SPlayerZoneServices& services));
void ResetPlayerZoneServices();
// The services with every default filled in.
const SPlayerZoneServices& GetPlayerZoneServices();

// The element factories that a zone's filter choice for a file's type puts first when the
// engine plays it, joined with ";" (the engine reads them as the file's "Preferred Elements"
// item); empty: the engine's own choice. No value: the type does not play through the filter
// methods. Without a source (the default) none.
using FPreferredElements =
    std::function<std::optional<CWString>(const CFileName& fileName, const CWString& strFileType, int nZone)>;
void SetPreferredElementsSource(FPreferredElements fnSource);
std::optional<CWString> GetPreferredElements(const CFileName& fileName, const CWString& strFileType, int nZone);
