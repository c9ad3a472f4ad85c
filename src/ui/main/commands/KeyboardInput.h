#pragma once
// The running program's keyboard input: the one resource helper (shortcuts and command texts),
// the hot-key helper's creator, and the message loop's services: key presses to the shortcuts,
// application commands to the hot-key helper, mouse activity to the main UI helper, and the
// shutdown flag.
// Thread: the UI thread.

class CHVPlayerApp;
class CHVResourceHelper;

// Start-up, before InitInstance: the helper exists from here on; start-up loads its files.
void InstallKeyboardInput(CHVPlayerApp& app);

// The program's resource helper; null before InstallKeyboardInput.
CHVResourceHelper* GetResourceHelper();
