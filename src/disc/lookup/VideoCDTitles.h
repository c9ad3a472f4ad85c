#pragma once
// The titles of a Video CD: the MPEG tracks in its "MPEGAV" folder (VCD, "AVSEQnn.DAT") or
// "MPEG2" folder (SVCD, "AVSEQnn.MPG"), in name order, found without regard to case. A track's
// length comes from its size: a VCD's tracks are whole raw sectors (2,352 bytes, 75 a second,
// after the 44-byte RIFF header), an SVCD's their 2,324-byte payloads.
// A title's library name is "<disc root>/<volume name>.vcd;<n>".
// Thread: any.

#include <vector>

#include "core/WString.h"

struct SVideoCDTitle {
    CWString strFile;
    int nSeconds = 0;
};

// True when the mounted disc root (with its trailing '/') holds a Video CD's track folder.
bool IsVideoCDRoot(const CWString& strRoot);
std::vector<SVideoCDTitle> ListVideoCDTitles(const CWString& strRoot);
CWString MakeVideoCDTitleName(const CWString& strRoot, const CWString& strVolumeName, int nTitle);
