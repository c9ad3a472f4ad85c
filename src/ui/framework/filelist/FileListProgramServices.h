#pragma once
// What the running program installs of the file lists at start-up: the application factory's
// makers of the list columns (the library's column factory and the views' column array), and
// the file lists' services over the parts of the program that exist (the configured
// double-click action, the playlists, the flavor's tooltip text). The rest of those services
// keep their neutral answers until their subsystems exist.
// Thread: the UI thread, before the core is made.

#include <functional>

#include "ui/framework/kit/UniversalEdit.h"

class CLibraryField;
class CMediaInfoArray;
class CZNFileListCtrl;

void InstallFileListProgramServices();

// Makes the universal editor of a file-list cell for the edited files, the column's library
// field (or none) and the cell's text. The main window's field editors install it (they rank
// above the lists); without one the lists keep the kit's plain editor.
using FileListCellEditorMaker = std::function<VXWndPtr<VXEditFrame>(CZNFileListCtrl& list, const CMediaInfoArray& files,
                                                                    CLibraryField* pField, const CWString& strText)>;
void SetFileListCellEditorMaker(FileListCellEditorMaker fnMaker);

// Takes a list's selection notice (the selected files, all when none is, the list window and
// its status text) on to the user interface core, which ranks above the lists and installs it.
using FileListSelectionHandler = std::function<void(CMediaInfoArray& files, HWND hList, const CWString& strStatus)>;
void SetFileListSelectionHandler(FileListSelectionHandler fnHandler);
// Shows a file list's right-click menu at the screen point; 1 when shown. The main window's
// menus install it (they rank above the lists); without one a list shows no menu.
using FileListMenuMaker = std::function<int(CZNFileListCtrl& list, POINT ptScreen)>;
void SetFileListMenuMaker(FileListMenuMaker fnMaker);
// Shows where a file is (mode 1: in the program's own folder view; 0: in the desktop's file
// manager; nTool >= 0: the view's file tool). The folder views install it (they rank above the
// lists); without one nothing is shown.
using FileListLocationShower = std::function<void(HWND hList, CMediaInfoArray& file, int nMode, int nTool)>;
void SetFileListLocationShower(FileListLocationShower fnShower);
// Shows Export List for the list, named after the view or the playlist (nPlaylistID > 0: that
// playlist's files). The export tool installs it; without one the command is greyed.
using FileListExportDialog = std::function<void(CZNFileListCtrl& list, const CWString& strName, intptr_t nPlaylistID)>;
void SetFileListExportDialog(FileListExportDialog fnDialog);
// Whether the view tab showing the list window goes back to a place it showed (back and
// forward, or showing the place again): the list's scroll and selection then come back. The
// view tabs install it (they rank above the lists); without one a list always starts afresh.
using FileListRestoreAsker = std::function<bool(HWND hList)>;
void SetFileListRestoreAsker(FileListRestoreAsker fnAsker);
