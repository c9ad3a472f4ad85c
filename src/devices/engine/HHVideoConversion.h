#pragma once
// The device's video conversion modes: the extension each writes and our own encoding profile
// for it ("container:video:audio[:raw video restriction]" caps). The Windows Media profiles of
// the device descriptions have no counterpart here: mode 3 uses the Windows Media profile of
// mode 1.

#include "core/WString.h"

struct SHHVideoConversion {
    const char16_t* pszExtension;
    const char* pszProfile;
};

// Null for mode 0, which converts nothing.
const SHHVideoConversion* FindHHVideoConversion(int nMode);
// What the mode's profile needs that GStreamer has no element for ("muxer for video/x-flv",
// "video encoder for ...", joined by "; "); empty when every part has one.
CWString FindMissingHHVideoElements(const SHHVideoConversion& conversion);
