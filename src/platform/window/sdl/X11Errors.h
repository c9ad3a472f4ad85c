#pragma once
// Xlib ends the process on any protocol error unless a handler says otherwise. A request about
// a window that went away meanwhile (the server and the program are never quite in step) is no
// reason to end the program: the error is written to the debug output and the program goes on.
// Thread: the display thread, once the X11 video driver is up.

void KeepX11ErrorsFromEndingTheProgram();
