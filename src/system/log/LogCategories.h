#pragma once
// The debug log's categories: one bit each. A scope or line names one category; the
// log's mask ("Type") says which are written.
// Ruling: Playback is 0x40 (16 is Store).
// Thread: any.

#include "core/WString.h"
#include "platform/base/WinTypes.h"

enum ELogCategory : DWORD {
    eLogGeneral = 0x1,
    eLogSkinning = 0x2,
    eLogSDK = 0x4,
    eLogReader = 0x8,
    eLogStore = 0x10,
    eLogHandheld = 0x20,
    eLogPlayback = 0x40,
    eLogDatabase = 0x80,
    eLogImport = 0x100,
    eLogEncoders = 0x200,
    eLogSharingPlugins = 0x400,
    eLogTV = 0x800,
    eLogCD = 0x1000,
    eLogPodcast = 0x2000,
};

// The name of the lowest set bit ("General" ... "Podcast"); "Unknown" for any other bit and for 0.
CWString GetLogCategoryName(DWORD nCategory);
