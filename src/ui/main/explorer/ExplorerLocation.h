#pragma once
// Where a file of a list is: in the program, the explorer view of its folder in the list's view
// tab (the active tab when the list is in none); otherwise the folder in the desktop's file
// manager. A file that is not on the disk is reported ("File Missing"). The file tools show the
// library's files that share the file's value of a field. The stacks' own place is not shown
// here.
// Thread: the UI thread.

#include "platform/base/WinTypes.h"

class CMediaInfoArray;

// Mode 1: in the program; 0: the desktop's file manager. 1 when something was shown.
int ShowFileLocation(HWND hList, CMediaInfoArray& file, int nMode);
// The location (nTool -1, mode as above) or file tool nTool (the files that share the file's
// value of the field at that index) of the file, in the tab of the list.
int ShowFileLocationOrTool(HWND hList, CMediaInfoArray& file, int nMode, int nTool);
