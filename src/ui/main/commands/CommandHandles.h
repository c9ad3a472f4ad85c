#pragma once
// The texts that commands carry as their parameter (the search command's): a posted command
// holds a handle, never an address, so a parameter that comes from a key binding, a remote
// control or another process can name no memory. The table keeps the text from a successful
// post until the command takes it; a refused post drops it at once, and a handle that names
// nothing (stale, taken or made up) is ignored.
// Thread: the UI thread.

#include <cstdint>

#include "core/WString.h"

// A new handle for the text (never 0).
intptr_t RegisterSearchText(const CWString& strText);
// The text of the handle, which goes out of the table; false for a handle that names none.
bool TakeSearchText(intptr_t nHandle, CWString& strText);
// How many texts wait for their command.
size_t GetPendingSearchTextCount();

// Posts the search command with the text; false (and nothing kept) when the post is refused.
bool PostSearchCommand(const CWString& strText);
