#pragma once
// A stand-in for the "Rename, Move, & Copy Files" dialog until the tagging dialogs come: it
// answers OK at once with the given action (ERenameAction) and sends every file, under its
// own name, to the folder of the setting "Rename From Info - Base Path" (no base path: it
// answers Cancel). The program installs it only for its end-to-end test
// (HALVORA_SCRIPTED_RENAME); without it the menu item stays greyed.
// Thread: the UI thread.

void InstallScriptedRenameDialog(int nAction);
