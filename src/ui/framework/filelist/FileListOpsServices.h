#pragma once
// Seams of the file list's commands, view state and file operations towards their neighbours:
// the general options (the configured double-click action), the user interface core (the
// selection notice, view tabs and their history, the main window's view operation), the view
// tabs' location and file tools, the library's folder list, and the questions the file
// operations ask. Installed once for the process; every operation has a neutral default, so a
// program part or a test overrides only what it uses. The program installs its own at start-up
// (FileListProgramServices.h) for the neighbours that exist.
// Thread: the UI thread.

#include <functional>

#include "app/core/ToolsCore.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"
#include "ui/framework/kit/UniversalEdit.h"

class CLibraryField;
class CMediaFile;
class CMediaInfoArray;
class CPlayerZone;
class CZNFileListCtrl;

class IFileListOpsServices {
public:
    virtual ~IFileListOpsServices() = default;

    // The configured double-click action for the list (general options); 1 plays.
    virtual int GetDoubleClickAction(CZNFileListCtrl& list)
    {
        (void)list;
        return 1;
    }
    // The user interface core's selection notice: the selected files (all when none is), the
    // list window and the status text.
    virtual void OnSelectionChanged(CMediaInfoArray& files, HWND hList, const CWString& strStatus)
    {
        (void)files;
        (void)hList;
        (void)strStatus;
    }
    // Whether the main window shows the list's status text (the last status it took was the
    // list's).
    virtual bool IsStatusShown(HWND hList)
    {
        (void)hList;
        return false;
    }
    // The status text of the same selection anew, once the values it tells have changed (an
    // edit). Not a selection notice: what the commands took of the selection stays theirs.
    virtual void OnStatusChanged(CMediaInfoArray& files, HWND hList, const CWString& strStatus)
    {
        (void)files;
        (void)hList;
        (void)strStatus;
    }
    // The file the zone plays now (its fallback when nothing is audible); null without a zone.
    virtual CMediaFile* GetNowPlayingFile(CPlayerZone* pZone);
    // Whether the last history entry of the view tab holding the window asks for the view's
    // state back (back and forward navigation).
    virtual bool DoesHistoryAskRestore(HWND hList)
    {
        (void)hList;
        return false;
    }
    // The view tab's show-location operation (nMode 1 or 0) or its file tool nTool (>= 0)
    // for the file; nMode 2 shows the stacks of the files.
    virtual void ShowFileLocation(HWND hList, CMediaInfoArray& file, int nMode, int nTool)
    {
        (void)hList;
        (void)file;
        (void)nMode;
        (void)nTool;
    }
    // The main window's view operation for an emptied list (2 and two empty texts).
    virtual void ShowEmptiedView(HWND hList) { (void)hList; }
    // The library keeps these folders in its folder list and saves it.
    virtual void AddLibraryFolders(const CWStringArray& aFolders) { (void)aFolders; }
    // The delete question: the tools core's dialog by default.
    virtual DeleteFilesDialog GetDeleteFilesDialog();
    // Whether an existing file may be replaced; the standard box by default.
    virtual bool AskReplaceFile(const CWString& strTarget);
    // Tells the user what went wrong (one line a failure).
    virtual void ReportErrors(const CWString& strCaption, const CWStringArray& aErrors);
    // Shows the file list's menu (one file-list menu section) at the screen point; 1 when shown.
    virtual int ShowFileMenu(CZNFileListCtrl& list, POINT ptScreen)
    {
        (void)list;
        (void)ptScreen;
        return 0;
    }
    // Opens the view options pages for the list's view.
    virtual void ShowViewOptions(CZNFileListCtrl& list) { (void)list; }
    // The library's own file list, which command 33000 fills; none by default.
    virtual CMediaInfoArray* GetLibraryFileList() { return nullptr; }
    // Imports foreign files into the library (both switches on).
    virtual void ImportFiles(CMediaInfoArray& files) { (void)files; }
    // Whether the export dialog exists (its items are offered greyed otherwise).
    virtual bool HasExportDialog() { return false; }
    // The export dialog for the list (playlist, HTML or text files), named after the view or
    // the playlist.
    virtual void ShowExportDialog(CZNFileListCtrl& list, const CWString& strName, intptr_t nParam)
    {
        (void)list;
        (void)strName;
        (void)nParam;
    }
    // The path of the playlist with the identifier; empty when there is none.
    virtual CWString GetPlaylistPath(int nId)
    {
        (void)nId;
        return {};
    }
    // The universal in-place editor for a cell of the files, for the library field (null when
    // the library has none of the column's name), holding the text; null: the kit's plain
    // editor.
    virtual VXWndPtr<VXEditFrame> StartUniversalEdit(CZNFileListCtrl& list, const CMediaInfoArray& files,
                                                     CLibraryField* pField, const CWString& strText)
    {
        (void)list;
        (void)files;
        (void)pField;
        (void)strText;
        return nullptr;
    }
};

// The installed services (a neutral instance when none is); the caller keeps ownership.
IFileListOpsServices& GetFileListOpsServices();
void SetFileListOpsServices(IFileListOpsServices* pServices);
