#pragma once
// The machine's network state from its interfaces. Thread: any.

#include "core/WString.h"
#include "core/WStringArray.h"

// True when an interface other than loopback is up and running.
bool IsNetworkAlive();
// The first adapter's hardware address as lower-case hex pairs joined by "-"; empty when none.
CWString GetFirstMacAddress();
// Every adapter's hardware address (loopback and all-zero addresses left out), in that form.
CWStringArray GetMacAddresses();
