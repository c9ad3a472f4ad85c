#pragma once
// The reader of the hidraw devices behind RawInput.h: while any collection is wanted, a
// thread reads the reports of every /dev/hidraw* device whose descriptor names one and
// delivers them (DeliverRawHidReport); with none wanted it ends.
// Thread: SetWantedHidRawCollections from any thread, not under the raw-input state's lock.

#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"

void SetWantedHidRawCollections(const std::vector<std::pair<USHORT, USHORT>>& aWanted);
