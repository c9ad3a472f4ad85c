#pragma once
// The stream facts of a media file as GStreamer's discoverer finds them, for the files that the
// tag reader cannot open but the player can play.
// Thread: any; each call runs a discovery of its own.

#include "core/WString.h"

struct SMediaStreamFacts {
    double m_dDurationSeconds = 0;
    int m_nSampleRate = 0;
    int m_nChannels = 0;
    // Bits per second; 0 when the stream does not tell.
    int m_nBitrate = 0;
};

// False for anything but a regular file, and when GStreamer cannot play the file or finds neither
// a length nor an audio stream in it.
bool DiscoverMediaStreamFacts(const CWString& strPath, SMediaStreamFacts& facts);
