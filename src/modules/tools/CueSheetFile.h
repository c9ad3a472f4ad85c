#pragma once
// Cue sheets that the tag analyzer expands into one entry per audio track of an image file.
// Thread: any.

#include <cstdint>
#include <vector>

#include "core/WString.h"

struct SCueSheetTrack {
    int nNumber = 0;
    CWString strImage; // the FILE the track lies in, as found on disk
    CWString strTitle;
    CWString strPerformer;
    int64_t nStartFrames = 0; // INDEX 01, in CD frames of 1/75 s
    // The next track's start in the same image; -1 when the track runs to the image's end.
    int64_t nEndFrames = -1;
};

struct SCueSheet {
    CWString strTitle;
    CWString strPerformer;
    std::vector<SCueSheetTrack> aTracks; // audio tracks with an INDEX 01, in the sheet's order
};

// True for "cue".
bool IsCueSheetFileType(const CWString& strFileType);

// Reads the sheet (UTF-8 or Windows-1252; "\"" inside a quoted value is a quote). A FILE that is
// not on disk as named is the file of the cue's folder with the same title (a sheet written
// before its image was encoded names it without an extension). False when the file cannot be
// read or yields no audio track in an image that exists.
bool ReadCueSheet(const CWString& strPath, SCueSheet& sheet);

// "start-end" in ms for the "Playback Range" of a track; "start-" when it runs to the end.
CWString CuePlaybackRange(const SCueSheetTrack& track);
