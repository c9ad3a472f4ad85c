#pragma once
// The disc arrivals of the folder disc (HALVORA_FOLDER_DISC): once the program runs, the
// folder's drive announces its disc as inserted, as udev announces a real one, and its kind is
// the folder disc's (an audio CD, or a DVD for a VIDEO_TS folder). Nobody put that disc in, so
// nobody is asked about it: only an action stored with "DoNotAsk" is carried out. The
// machine's drives keep their own arrivals.
// Thread: the UI thread.

#include "tools/mediacheck/NewDiscWatcher.h"

// The machine's arrivals with the folder disc's added; as they are without a folder disc.
SDiscArrivals WithFolderDiscArrivals(SDiscArrivals machine);
