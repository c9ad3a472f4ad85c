#pragma once
// What the suggestion tests start from: three rated songs of one album in the test home's
// library, and ratings submission switched on with a user id, so that a start sends the usage
// report.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/settings/SettingsKey.h"

// Fatal failures stop the caller only through ASSERT_NO_FATAL_FAILURE.
inline void WriteRatedSongsForTheUsageReport(const std::filesystem::path& home, const char16_t* pszName,
                                             const char16_t* pszArtist, const char16_t* pszAlbum)
{
    {
        HVDB library(u"Library", CWString::FromUtf8((home / "data" / "Library").string() + "/"));
        ASSERT_TRUE(library.Load());
        CScopedLock lock(library.GetLock());
        for (int i = 1; i <= 3; ++i) {
            CMediaFile* pFile = library.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(u"Filename", CWString::FormatNew(u"/music/song%d.mp3", i), false);
            (void)pFile->SetString(u"Media Type", u"Audio", false);
            (void)pFile->SetString(u"Name", CWString::FormatNew(u"%s %d", pszName, i), false);
            (void)pFile->SetString(u"Artist", pszArtist, false);
            (void)pFile->SetString(u"Album", pszAlbum, false);
            (void)pFile->SetNumber(u"Duration", 180, 0, false);
            (void)pFile->SetString(u"Rating", CWString::FormatNew(u"%d", i + 2), false);
        }
        ASSERT_TRUE(library.Save(true, true));
    }
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
        ASSERT_TRUE(key.WriteInt(u"General - Online Metadata Automatic Ratings Submit", 1));
        ASSERT_TRUE(key.WriteString(u"Suggest User ID", u"4242"));
    }
    CloseSettingsRegistry();
}
