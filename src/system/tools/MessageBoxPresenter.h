#pragma once
// The program's presenters of the tools module's boxes and file choosers: a real box or
// chooser, drawn by the dialog manager, over the active window (or another shown window of
// the thread).
// Rule: a box is shown only on an interactive desktop (not the headless one that tests run
// on) and only when the thread has a shown top-level window; otherwise it shows nothing and
// the box answers by itself, so headless runs never wait in a modal loop.
// Thread: the UI thread.

#include "system/modules/IToolsMessageBox.h"

// The window a box, chooser or busy window is shown over; null when the rule shows nothing.
HWND PresenterOwner(HWND hProposed);

// False when it showed nothing (see the rule above) or the box could not be made.
bool PresentMessageBox(const SMessageBoxRequest& request, SMessageBoxAnswer& answer);
// The open and save dialogs, or the folder browser for EFileDialogMode::Folder, under the
// same rule; false when it showed nothing (a cancelled chooser answers true, not chosen).
bool PresentFileDialog(const SFileDialogRequest& request, SFileDialogAnswer& answer);

// The paths of an open dialog's answer: "path\0" or "folder\0name\0name\0\0".
std::vector<std::u16string> FileDialogPathsOf(const char16_t* pszFiles);

// The box PresentMessageBox would show, for tests: its parts and the ids of its custom
// buttons (kCustomButtonFirstId + index).
inline constexpr int kCustomButtonFirstId = 0x1000;
SMessageBoxParams MessageBoxParamsOf(const SMessageBoxRequest& request);
// The answer of a box built by MessageBoxParamsOf that closed with outcome.
SMessageBoxAnswer MessageBoxAnswerOf(const SMessageBoxRequest& request, const SMessageBoxOutcome& outcome);
