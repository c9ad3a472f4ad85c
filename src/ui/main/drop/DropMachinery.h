#pragma once
// The steps every drop and paste on a drop-target host shares: noting where the drop is,
// choosing the action (with a menu when several fit), the host's veto and reading the files
// a drop from another program brings into the library.
// Thread: the UI thread.

#include "platform/base/WinTypes.h"
#include "ui/main/drop/DropTransfer.h"

class CDropTargetHost;
class CMediaInfoArray;
struct IDataObject;

// File-reading modes of a host (CDropTargetHost::GetDropFileMode).
inline constexpr int kDropFilesAny = 1;   // every file becomes a library file
inline constexpr int kDropFilesMedia = 2; // only files that hold media

// Marks the transfer query-only, forgets the chosen action, notes a right-button drag and
// keeps the point in screen coordinates.
void PrepareDropTarget(CDropTransfer& transfer, HWND hWnd, POINT ptClient);
// Asks the host about every choice (query-only) and picks among those it accepts: the only one,
// or the user's pick from a menu of them and "Cancel" at the drop point when bMenu is set and
// several fit (or the drag used the right button); the first one without bMenu. Stores the pick
// (action None when nothing fits or the menu was cancelled) and the several-choices flag.
SDropChoice ChooseDropAction(CDropTransfer& transfer, HWND hWnd, CDropTargetHost& host, bool bMenu);
// Prepares the target, offers the host's choices, chooses with the menu, asks the host's
// ConfirmTransfer and, for a drop that brings its data (pData), reads the dropped files into
// the transfer. False when nothing was chosen or the host refused; the transfer then stays
// query-only.
bool PerformDrop(CDropTargetHost& host, CDropTransfer& transfer, HWND hWnd, IDataObject* pData, POINT ptClient);
// Partial: the chosen action goes and the files stay; full: the transfer is as new.
void ResetTransfer(CDropTransfer& transfer, bool bFull);
// The files of a drop from another program (a file list, or a text naming one path), taken
// into the current library; folders stand for the media files in them. The number added.
int ReadDroppedFiles(IDataObject* pData, int nFileMode, CMediaInfoArray& files);
