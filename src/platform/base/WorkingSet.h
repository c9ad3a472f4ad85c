#pragma once
// Trimming the process's working set, as a program does once a burst of work is over (the
// loader's end, the main window hidden): the heap hands its free pages back to the system.
// Thread: any.

// True when memory was given back.
bool TrimProcessWorkingSet();
