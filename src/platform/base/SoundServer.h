#pragma once
// Whether the desktop's sound server runs: what the "auto" audio output goes by, asked by the
// program (which tells the user when there is none) and by the player module alike.
// Thread: any.

// True when a desktop sound server (PulseAudio or PipeWire) takes connections: PULSE_SERVER
// names a network server or a local socket that answers, or a socket in XDG_RUNTIME_DIR
// answers (a socket file alone may be left over from a server that is gone).
bool IsSoundServerRunning();
