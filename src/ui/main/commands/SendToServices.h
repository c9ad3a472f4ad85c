#pragma once
// ISendToServices: what the send-to executor asks of the rest of the program: the player
// zones, the playlists, the burners and handhelds (through the action windows), the command
// bus, message boxes, the desktop and the external tools. The program's services reach the
// core's parts; where a part does not exist yet (the action windows, the handheld engine, the
// sharing tools) they answer that there is nothing there. Tests put their own in place.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "system/commands/HVCommand.h"

class CMediaInfoArray;
class CSendToInfo;
class CTransferData;

// How files go into a zone's current playlist.
struct SSendToPlay {
    int nInsertPosition = -1; // kInsertReplace, kInsertAppend or an index
    bool bPlayNow = false;    // play the first inserted file
    int nStartKey = -1;       // the file to start at (replacing only); -1: the list's own
    int nStartOption = 1;     // the caller's start option, passed through
};

// A handheld's state as the executor sees it.
enum class EDeviceState { Missing, NotInitialized, Ready };

// The sharing targets of the file commands.
enum class EShareTarget { Mail, MenaltoGallery, LocalWebGallery, Facebook, Flickr, WebOrFtpServer, ShareToWeb };

// The playlists command handler's making of a new playlist, as the send-to destination
// "Create Playlist..." asks for one (the handler implements it).
class IPlaylistCreator {
public:
    virtual ~IPlaylistCreator() = default;
    // The new item's ID; 0 when none was made.
    virtual int CreatePlaylist(int nKind, CMediaInfoArray* pFiles, int nParentId, bool bUseCurrentGroup) = 0;
};

class ISendToServices {
public:
    virtual ~ISendToServices() = default;

    // ---- Texts
    virtual CWString GetPlayingNowTerm() = 0;
    virtual CWString GetProgramName() = 0;
    // The configured double-click action of file lists.
    virtual int GetDoubleClickAction() = 0;

    // ---- Player zones (-1: the current zone)
    virtual int GetCurrentZoneIndex() = 0;
    virtual bool ZoneExists(int nZone) = 0;
    virtual CWString GetZoneName(int nZone) = 0;
    virtual void PlayFiles(int nZone, const CMediaInfoArray& files, const SSendToPlay& play) = 0;
    // Plays the zone's current playlist from the index.
    virtual void PlayCurrentPlaylistAt(int nZone, int nIndex) = 0;
    virtual void PlayAsRadio(int nZone, const CMediaInfoArray& seed) = 0;
    // The index of the current entry of the zone's current playlist; -1 when it has none.
    virtual int GetCurrentPlaylistIndex(int nZone) = 0;
    // Removes the files from the zone's current playlist and has it pick a current entry when
    // it lost it; the number removed.
    virtual int RemoveFromCurrentPlaylist(int nZone, const CMediaInfoArray& files) = 0;

    // ---- Command bus
    virtual LRESULT SendCommand(const HVCommand& command) = 0;
    virtual BOOL PostCommand(const HVCommand& command) = 0;
    // A code and parameter straight to the main frame (WM_HVCOMMAND).
    virtual void SendToMainFrame(int nCode, intptr_t nParam) = 0;
    virtual void ShowMessage(const CWString& strText, const CWString& strCaption) = 0;

    // ---- Playlists of the current library
    virtual bool PlaylistExists(int nPlaylistId) = 0;
    virtual CWString GetPlaylistName(int nPlaylistId) = 0;
    // A new playlist through the playlists command handler; its ID, 0 when none was made.
    virtual int CreatePlaylist() = 0;
    // The action windows' add-to-playlist; nonzero when the files went in.
    virtual int AddToPlaylist(int nPlaylistId, const CMediaInfoArray& files, const CSendToInfo& target) = 0;

    // ---- Burners and handhelds
    virtual bool HasBurner() = 0;
    virtual void SendToBurner(CTransferData& data) = 0;
    virtual EDeviceState GetDeviceState(const CWString& strDeviceKey) = 0;
    // The device's name with its drive; empty when it is unknown.
    virtual CWString GetDeviceDisplayName(const CWString& strDeviceKey) = 0;
    virtual void HandleDeviceDrop(const CWString& strDeviceKey, CTransferData& data) = 0;

    // ---- External targets
    // Starts a program (a full path) with these arguments, without waiting.
    virtual void StartProgram(const CWString& strProgram, const std::vector<CWString>& aArguments) = 0;
    // Opens the file in the desktop's editor for it (its default program when there is none).
    virtual void EditFile(const CWString& strFileName) = 0;
    virtual void ExportToVozover(const CMediaInfoArray& files) = 0;
    virtual void ShareFiles(EShareTarget eTarget, const CMediaInfoArray& files, int nSourcePlaylistId) = 0;
    virtual void RunExternalTool(const CWString& strName, const CMediaInfoArray& files) = 0;

    // ---- The tools core's last destination
    virtual void RememberDestination(const CSendToInfo& target) = 0;
};

// The program's services (the core's parts).
ISendToServices& GetProgramSendToServices();

// What the program's ShareFiles does for a sharing target: the tool that builds it registers
// its handler at start-up (an empty one removes it). A target without one is greyed in menus.
using FShareFilesHandler = std::function<void(const CMediaInfoArray& files, int nSourcePlaylistId)>;
void SetShareFilesHandler(EShareTarget eTarget, FShareFilesHandler fnHandler);
// Whether a destination's untranslated name ("Flickr...") is a sharing target with a handler,
// or "VO Vozover" with its label export.
bool IsShareDestinationAvailable(const CWString& strName);

// What "VO Vozover" does with the files: the disc label export (the burning installs it).
void SetLabelExporter(std::function<void(const CMediaInfoArray& files)> fnExport);

// The device engine's side of Send To, registered when it starts (empty ones remove it): the
// connected devices' keys and names, and the files sent to one (1 when it took them).
struct SDeviceSendTo {
    std::function<void(CWStringArray& aKeys, CWStringArray& aNames)> fnListDevices;
    std::function<int(const CWString& strDeviceKey, const CMediaInfoArray& files, int nSourcePlaylistId)> fnSendFiles;
};
void SetDeviceSendTo(SDeviceSendTo handlers);
const SDeviceSendTo& GetDeviceSendTo();
