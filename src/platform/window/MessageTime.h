#pragma once
// GetMessageTime: the time, on the program's clock in ms, of the message the calling thread took
// last from its queue. For a mouse button it is the event's own time, not when the busy thread
// got round to it: clicks are judged by it.
// Thread: any (each thread its own).

#include "platform/base/WinTypes.h"

LONG GetMessageTime();
