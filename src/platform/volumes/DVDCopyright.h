#pragma once
// The copyright information a DVD drive reads from the disc in it (the lead-in's copy
// protection system type): CSS or CPPM, none, or unknown where the drive gives none (no
// drive, a folder standing as a disc, a drive without the command).
// Thread: any; it asks the drive and waits for its answer.

#include "core/WString.h"

enum class EDVDProtection { Unknown, None, Protected };

EDVDProtection ReadDVDProtection(const CWString& strDevice);
