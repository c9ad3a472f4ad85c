#pragma once
// SPreparedFile: what adding a file the library does not know yet needs of the disk, found
// ahead of the adding by CMediaDatabase::PrepareFile without the database lock, so that an
// import prepares many files at once on several threads: the tags read, and for the file's
// entry whether it is there, its size and time, and the picture a look-up finds for it. The adding takes a fact
// only for the entry it was found for, and the picture only while the new record has the
// values it was looked up by; otherwise it asks again itself.
// Thread: made on any thread, then used by the one thread that adds the file.

#include <memory>
#include <optional>

#include "core/WString.h"
#include "library/media/FileImageHelper.h"
#include "system/files/FileOps.h"
#include "system/tools/AnalyzerHelper.h"

struct SPreparedFile {
    // Null when the file cannot be read.
    std::unique_ptr<CAnalyzerHelper> m_spOpened;
    // The entry the facts below were found for; empty when none were.
    CWString m_strEntry;
    bool m_bReachable = false;
    // The entry's disk path and what is there (none: no file).
    CWString m_strDiskPath;
    std::optional<SDiskFileInfo> m_oDiskInfo;
    // The values the picture was looked up by, when there was a look-up to make, and its find.
    std::optional<SImageLookup> m_oImageLookup;
    CWString m_strImage;
};
