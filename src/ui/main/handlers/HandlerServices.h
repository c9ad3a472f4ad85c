#pragma once
// IHVHandlerServices: what the tools, playlists and help command handlers ask of the rest of
// the program: the command bus, the current library and its file list, the playlists
// database, the action window, the tool dialogs and the desktop. The program's services reach
// the core's parts; parts that do not exist in this program (disc ripping and burning,
// portable devices, television, podcasts, the tool dialogs) are seams that answer "not
// available", so their commands are offered greyed and do nothing. Tests put their own in
// place.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "system/commands/HVCommand.h"

class CBusyDisplay;
class CPlaylistsExDB;
class CPodcastingTool;

// A file of the current list: its record's key and its file name.
struct SHandlerFile {
    int nKey = 0;
    CWString strPath;
};

// The tool windows and dialogs the tools commands open.
enum class EHandlerTool {
    SoundRecorder,
    AudioAnalyzer,
    PluginManager,
    SkinManager,
    Converter,
    CDLabelExport,
    ResizeImages,
    ImageEditor,
    RipDisc,
    Burner,
    Television,
    PodcastFeed,
    SystemInfo,
    About,
    DebugLogging,
    Options,
    UpdateCheck,
};

// Opens a tool of another area on the files; false when it did not open.
using HandlerToolOpener = std::function<bool(const std::vector<SHandlerFile>& aFiles)>;
// The areas that build a tool register its opener at start-up (an empty one removes it); the
// program's services then offer the tool and open it through it.
void SetHandlerToolOpener(EHandlerTool eTool, HandlerToolOpener fnOpener);

class IHVHandlerServices {
public:
    virtual ~IHVHandlerServices() = default;

    // ---- Command bus
    virtual LRESULT SendCommand(const HVCommand& command) = 0;
    virtual BOOL PostCommand(const HVCommand& command) = 0;

    // ---- Library
    virtual bool IsPartyModeOn() = 0;
    // The current library is a remote library whose server client is connected.
    virtual bool IsRemoteLibraryConnected() = 0;
    // The current library's list (refreshed first).
    virtual std::vector<SHandlerFile> GetCurrentFiles() = 0;
    // The record of the key reads its file again; a notice of the change goes out.
    virtual void UpdateRecordFromFile(int nKey) = 0;
    virtual bool CanUndo() = 0;
    virtual bool CanRedo() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Runs an import of a folder the user picks (silent: no message when another import runs)
    // or the auto-import job.
    virtual void RunImport(bool bSilent) = 0;
    virtual void RunAutoImport() = 0;

    // ---- Tools and pages
    // Whether the tool exists in this program.
    virtual bool HasTool(EHandlerTool eTool) = 0;
    // Opens the tool (on the files, where it takes files); false when it does not exist.
    virtual bool OpenTool(EHandlerTool eTool, const std::vector<SHandlerFile>& aFiles) = 0;
    // Runs the Options dialog with the page mask, at the start page (-1: its own).
    virtual void ShowOptions(int nPageMask, int nStartPage) = 0;
    // Whether the Options dialog would list a page of the mask.
    virtual bool HasOptionsPages(int /*nPageMask*/) { return HasTool(EHandlerTool::Options); }
    // The removable-media database lists volumes; the installed disc writers.
    virtual bool HasRemovableVolumes() = 0;
    virtual int GetBurnerCount() = 0;
    // The current view is a disc view.
    virtual bool IsDiscViewCurrent() = 0;
    // The name of the action window's current page; empty without one.
    virtual CWString GetActionPageName() = 0;
    // Shows an action window page; false without an action window.
    virtual bool ShowActionPage(const CWString& strPage, const CWString& strSubPage) = 0;
    // The current page of the action window takes the keyboard focus, or (bClose) is posted
    // its close message.
    virtual void FocusActionPage(bool bClose) = 0;

    // ---- Playlists and views
    // The current library's playlists database; null without a library.
    virtual CPlaylistsExDB* GetPlaylists() = 0;
    // The playlist ID of the current view; 0 when it is no playlist view.
    virtual int GetCurrentPlaylistView() = 0;
    // The active view tab shows the playlist.
    virtual void ShowPlaylistView(int nPlaylistId) = 0;
    // The override file list goes and the navigation tree's selection is cleared.
    virtual void ClearTreeSelection() = 0;
    // Runs the smartlist editor on the playlist: 1 confirmed, 0 cancelled, -1 no editor.
    virtual int RunSmartlistEditor(int nPlaylistId) = 0;
    virtual void RefreshAllViews() = 0;
    // The current view is a podcast feed.
    virtual bool IsPodcastFeedViewCurrent() = 0;
    // The podcast engine when the tools core has made it (it is never made here); else null.
    virtual CPodcastingTool* GetPodcasting() = 0;
    // An integer of the current library's settings key.
    virtual int ReadLibraryInt(const CWString& strName, int nDefault) = 0;
    virtual void WriteLibraryInt(const CWString& strName, int nValue) = 0;

    // ---- Desktop
    virtual void ShowInformation(const CWString& strText) = 0;
    // A busy display with a Cancel button over the main frame; null when none can be shown.
    virtual std::unique_ptr<CBusyDisplay> OpenBusyDisplay(const CWString& strText) = 0;
    // A Yes/No question captioned "Confirm Action"; true for Yes.
    virtual bool AskYesNo(const CWString& strText, bool bDefaultYes, const CWString& strRememberName) = 0;
    // Opens an address in the user's browser (one argument, no shell).
    virtual void OpenLink(const CWString& strAddress) = 0;
    // Whether the help page of the name (empty: the start page) has an address to open.
    virtual bool HasHelpPage(const CWString& /*strPage*/) { return true; }
    // Opens the help page of the name (empty: the start page).
    virtual void OpenHelpTopic(const CWString& strPage) = 0;
    // Shows a text modally in a read-only viewer.
    virtual void ShowText(const CWString& strText, const CWString& strCaption) = 0;
    // The text of a data file (UTF-8), found through the data-file search; empty when there is
    // none or it cannot be read.
    virtual CWString ReadDataFileText(const CWString& strName) = 0;
    virtual CWString GetProductString(int nId) = 0;
    // A product text, translated.
    virtual CWString GetProductText(int nId) = 0;
    virtual CWString GetProductName() = 0;
};

// The program's services.
IHVHandlerServices& GetProgramHandlerServices();

// How the program's services open a tool on files (false when it could not be opened); a tool
// area installs its own at start-up (an empty function removes it). A tool with an opener
// exists for HasTool.
using HandlerToolOpener = std::function<bool(const std::vector<SHandlerFile>& aFiles)>;
void SetHandlerToolOpener(EHandlerTool eTool, HandlerToolOpener fnOpener);
