#pragma once
// "cdplayer.ini" in the settings folder: a section per burned audio CD, named by the disc
// identifier in lower-case hexadecimal, with its CD-Text and track names. Nothing here reads
// it back; other players may. Writing replaces the disc's section as a whole and keeps the
// others; a section has no size limit.
// Thread: any (the file is written whole, through a temporary file).

#include <cstdint>

#include "core/WString.h"
#include "core/WStringArray.h"

struct SCDPlayerIniSection {
    uint32_t nDiscId = 0;
    CWString strTitle;
    CWString strArtist;
    CWString strGenre;
    CWString strYear;
    CWStringArray astrNames;
};

// The section's lines in their order ("title=...", ..., "numtracks=%d", "0=...").
CWStringArray CDPlayerIniLines(const SCDPlayerIniSection& section);
// Writes the section into the file; false when the file could not be written.
bool WriteCDPlayerIniSection(const CWString& strPath, const SCDPlayerIniSection& section);
// The file in the settings folder.
CWString CDPlayerIniPath();
