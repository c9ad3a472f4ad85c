#pragma once
// The library root's host: what the library asks of the program (HVDB::CallHost), answered by
// the player core and the command bus. The core installs it on the root it makes.
// - Stopping a zone (one or all) and playing a list are done at once on the UI thread and
//   posted to it from any other (the caller may hold the library's lock).
// - The playing-now files are the current zone's current playlist.
// - Player commands and the library's notifications are posted to the command bus.
// - A zone is active while it plays or has a file open; asked from another thread than the
//   UI thread, it is not.
// - A lengthy operation's begin and end go to the handler that start-up installs: the library
//   begins one just before it asks or tells the user something while it loads.
// Requests the program has nothing behind (file operations, television and drive lists, status
// texts, device capacities) answer 0.
// Thread: any; the handler is called on the library's calling thread.

class HVDB;

void InstallLibraryHost(HVDB& database);

using FLibraryLengthyOperation = void (*)(bool bBegins);
// Null: nothing is done.
void SetLibraryLengthyOperationHandler(FLibraryLengthyOperation pfnHandler);
