#pragma once
// The running program's keyboard input: the one resource helper (shortcuts and command texts),
// the hot-key helper's creator, and the message loop's rules that hand key presses to the
// shortcuts and application commands to the hot-key helper.
// Thread: the UI thread.

class CHVPlayerApp;
class CHVResourceHelper;

// Start-up, before InitInstance: the helper exists from here on; start-up loads its files.
void InstallKeyboardInput(CHVPlayerApp& app);

// The program's resource helper; null before InstallKeyboardInput.
CHVResourceHelper* GetResourceHelper();
