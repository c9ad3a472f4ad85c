#pragma once
// The cue sheet beside a whole-disc rip: where each track starts in the one image file.
// Lines end with CR LF; the text is Windows-1252 when that holds every character, else UTF-8
// with a byte-order mark. A quote inside a value is escaped with a backslash.
// Thread: any.

#include <vector>

#include "core/WString.h"

struct SCueTrack {
    CWString strName;
    CWString strArtist;
    CWString strAlbum;
    // The disc's track number; 0 numbers the track by its place in the sheet.
    int nNumber = 0;
};

// strLengths: each track's length in CD frames (75 a second), comma separated. Writes
// nothing (false) when the count differs from the tracks' or the file cannot be written.
bool WriteCueSheetFile(const CWString& strCueFile, const CWString& strImageFile, const std::vector<SCueTrack>& aTracks,
                       const CWString& strLengths);
