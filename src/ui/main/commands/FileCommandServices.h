#pragma once
// IHVFileCommandServices: what the file commands ask of the rest of the program: the file
// chooser, the library and the current zone, the active view's window, the playlists, the UI
// mode and the main frame's close. The program's services reach the core's parts; tests put
// their own in place.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CBusyDisplay;
class CMediaInfoArray;

class IHVFileCommandServices {
public:
    virtual ~IHVFileCommandServices() = default;

    // The files chosen in an open dialog that allows several; empty when cancelled.
    virtual std::vector<CWString> ChooseFilesToOpen(const CWString& strTitle, const CWString& strFolder,
                                                    const CWString& strFilter) = 0;
    // The file name chosen in a save dialog (the proposed name, its filter and default
    // extension); empty when cancelled.
    virtual CWString ChooseFileToSave(const CWString& strTitle, const CWString& strProposed, const CWString& strFilter,
                                      const CWString& strExtension) = 0;
    // Every file of the current library as the library's XML export; false when not written.
    virtual bool ExportLibraryXml(const CWString& strPath) = 0;
    // The files join the background import (playlists become playlists).
    virtual void ImportInBackground(const std::vector<CWString>& aPaths) = 0;
    // Takes the files into the current library (adding the new ones) and the list, in order.
    virtual void AddFilesToList(const std::vector<CWString>& aPaths, CMediaInfoArray& files) = 0;
    // An address to play (a stream or a file) as a temporary entry of the list; by default as
    // AddFilesToList takes it.
    virtual void AddAddressToList(const CWString& strAddress, CMediaInfoArray& files)
    {
        AddFilesToList({strAddress}, files);
    }
    // A new library entry with these field values, appended to the list; by default none.
    virtual void AddRecordToList(const std::vector<std::pair<CWString, CWString>>& aValues, CMediaInfoArray& files)
    {
        (void)aValues, (void)files;
    }
    // The address of a stream to open, and whether to show the web-media options for it; false
    // when cancelled. By default the message box's prompt, without options.
    virtual bool AskStreamAddress(CWString& strAddress, bool& bShowOptions);
    // The web-media options (play, add, record) for the address; false when there are none.
    virtual bool ShowStreamOptions(const CWString& strAddress)
    {
        (void)strAddress;
        return false;
    }
    // The playlist's "Roduravad Properties" dialog; true for OK. By default none is shown.
    virtual bool ShowRoduravadProperties(int nPlaylistId)
    {
        (void)nPlaylistId;
        return false;
    }
    // The current zone plays the files (start index -1).
    virtual void PlayInCurrentZone(const CMediaInfoArray& files) = 0;
    // The active view tab's view goes to the address when it shows web pages; false otherwise.
    virtual bool ShowInActiveWebView(const CWString& strAddress) = 0;
    // Fetches the address into its resumable download file; false when the download failed.
    virtual bool DownloadAddress(const CWString& strAddress, CWString& strPath) = 0;
    // The text goes to the clipboard; false when it could not.
    virtual bool CopyText(const CWString& strText) = 0;
    // Sends the command with the zone word -1 to the active view tab's window; 0 without one.
    virtual LRESULT SendToActiveView(int nCode, intptr_t nParam) = 0;

    // Why the current library may not be cleared (none loaded, read-only, party mode, a library
    // server's); empty when it may.
    virtual CWString WhyLibraryIsNotClearable() = 0;
    // Clears the current library (its records, not the media files) and tells the views; false
    // when it could not be saved, with the reason in strError when one is known.
    virtual bool ClearLibrary(bool bRevertFields, CWString& strError) = 0;
    // The current library's folder (ends in "/"); empty without a library.
    virtual CWString GetLibraryFolder() = 0;
    // Every playlist as an .m3u file into the folder; the number written.
    virtual int ExportAllPlaylists(const CWString& strFolder) = 0;
    // A property of the playlist; false when there is no such playlist.
    virtual bool GetPlaylistProperty(int nPlaylistId, const CWString& strName, CWString& strValue) = 0;
    virtual bool SetPlaylistProperty(int nPlaylistId, const CWString& strName, const CWString& strValue) = 0;

    // The library's current file list (the current view's files) sent to a sharing destination
    // by its untranslated name ("Mail Recipient..."); false when that destination has no tool.
    virtual bool ShareLibraryFiles(const CWString& strDestination)
    {
        (void)strDestination;
        return false;
    }
    // Whether a sharing destination has its tool.
    virtual bool IsShareAvailable(const CWString& strDestination)
    {
        (void)strDestination;
        return false;
    }
    // The name of the library in use; empty without one.
    virtual CWString GetCurrentLibraryName() { return CWString(); }
    // The name and address of the podcast feed the active view tab shows; false when it shows
    // none.
    virtual bool GetActivePodcastFeed(CWString& strName, CWString& strAddress)
    {
        (void)strName, (void)strAddress;
        return false;
    }
    virtual bool IsProductOption(int nOption)
    {
        (void)nOption;
        return false;
    }
    // The file names of the pictures among the library's current file list (refreshed first) for
    // -1, else of the file with that key; duplicates kept.
    virtual std::vector<CWString> GetPicturesToPrint(intptr_t nFileKey)
    {
        (void)nFileKey;
        return {};
    }
    // Prints the pictures through the print preview; false when it cannot print at all.
    virtual bool PrintPictures(const std::vector<CWString>& aFiles)
    {
        (void)aFiles;
        return false;
    }
    virtual bool CanPrintPictures() { return false; }
    // Stores a command's text in the router's text map.
    virtual void SetCommandText(int nCode, const CWString& strText) { (void)nCode, (void)strText; }

    virtual void ShowMessage(const CWString& strText, const CWString& strCaption) = 0;
    // Shows after the delay (milliseconds) unless it closed before.
    virtual std::unique_ptr<CBusyDisplay> ShowBusy(const CWString& strText, int nDelayMs) = 0;

    // The concrete UI mode and the one before it.
    virtual int GetUIMode() = 0;
    virtual int GetPreviousUIMode() = 0;
    virtual void SetUIMode(int nMode) = 0;
    // The main frame's close; with bKeepRunning a program kept running only hides.
    virtual void CloseMainFrame(bool bKeepRunning) = 0;
};

IHVFileCommandServices& GetProgramFileCommandServices();

// After the library's files changed as a whole (cleared, restored, another library loaded): the
// views that show library files reload them, and the panes of category values refresh with
// every selection cleared (26023 with -1, PanesWnd.h).
void NotifyLibraryFilesChanged();
