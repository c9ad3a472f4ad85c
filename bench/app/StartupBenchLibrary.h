#pragma once
// The home the start-up benchmarks run in, and the default library they start with: that many
// records, saved where the program loads it from at start-up.

#include "app/startup/AppCommandLineActions.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/BenchSupport.h"

inline CBenchFolder& StartupBenchHome()
{
    static CBenchFolder s_home("halvora-bench-startup", true);
    return s_home;
}

inline bool MakeStartupBenchLibrary(int nRecords)
{
    StartupBenchHome();
    (void)HVDB::ClearLibraryFolder(GetDefaultLibraryFolder());
    HVDB library(kDefaultLibraryName, GetDefaultLibraryFolder());
    if (!library.Load())
        return false;
    CMediaFileMap* pMap = library.GetFileMap();
    for (int nRecord = 0; nRecord < nRecords; ++nRecord) {
        CMediaFile* pRecord = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(
            u"Filename",
            CWString::FormatNew(u"/music/Artist %d/Album %d/%d.flac", nRecord % 5000, nRecord % 10000, nRecord), false);
        pRecord->SetString(u"Name", CWString::FormatNew(u"Song %d", nRecord), false);
        pRecord->SetString(u"Artist", CWString::FormatNew(u"Artist %d", nRecord % 5000), false);
        pRecord->SetString(u"Album", CWString::FormatNew(u"Album %d", nRecord % 10000), false);
    }
    return library.Save(false, true);
}
