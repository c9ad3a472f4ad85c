#pragma once
// The main frame's main UI window: installed through the frame services at start-up, so that
// the frame composes CMainUIWnd as its child and lays it out through it. The one main UI
// window lives from the frame's creation to the window's destruction.
// Thread: install at start-up; everything else on the UI thread.

#include <functional>
#include <string>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CMainUIWnd;

// Hands the frame its main UI window maker (start-up, before the frame is created).
void InstallMainUIWindowMaker();
// The live main UI window, null before the frame makes it and after it is destroyed.
CMainUIWnd* GetMainUIWnd();
// The main road's check: a PNG of the desktop at strPngPath and, beside it (".layout"), one
// line per part of the main UI window and per shown window added below: the name and its
// rectangle on the desktop (left top right bottom). False when there is no main UI window or a
// file cannot be written.
bool WriteMainUISnapshot(const std::string& strPngPath);
// A window inside the parts that snapshots list too while it lives, by the name asked at each
// snapshot (the library view's category panes). Removed before the window is destroyed.
void AddSnapshotPart(HWND hWnd, std::function<CWString()> fnName);
void RemoveSnapshotPart(HWND hWnd);
