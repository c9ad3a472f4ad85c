/*
 * Gives tests a library whose records can carry thumbnails, plus raw file access by offset. SetUp
 * adds the fields before a test body runs, so AddMediaFile can fill them at once. The byte helpers
 * touch files directly, so a test can check or change stored bytes without the library's own code.
 */
#pragma once
// A library with the thumbnail fields, for the blob-file and thumbnails-database tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/fields/LibraryField.h"
#include "library/storage/MediaFile.h"
#include "library/support/LibraryTest.h"

class CThumbnailStoreTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        // The base library must be set up first, because the fields are added to it.
        CLibraryTest::SetUp();
        AddThumbnailFields();
    }

    void AddThumbnailFields()
    {
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Image File", TypePath);
        AddField(u"Rotation", TypeInteger);
        for (const char16_t* pszName : {u"Thumbnail Info", u"Thumbnail Info (Local)", u"Thumbnail Offset Small",
                                        u"Thumbnail Offset Medium", u"Thumbnail Offset Large"})
            AddField(pszName, TypeInteger);
    }

    CMediaFile* AddMediaFile(const char16_t* pszMediaType = u"Audio")
    {
        CMediaFile* pFile = AddRecord();
        pFile->SetString(u"Media Type", pszMediaType, false);
        return pFile;
    }

    CWString TempPath(const std::string& strName) const { return CWString::FromUtf8((HomePath() / strName).string()); }

    // Bytes that differ with the seed.
    static std::vector<uint8_t> Bytes(size_t nSize, uint8_t nSeed)
    {
        std::vector<uint8_t> aBytes(nSize);
        // The cast wraps at 256, and i >> 8 shifts each 256-byte block by one: with seed 1, byte 0
        // is 1 and byte 256 is 2.
        for (size_t i = 0; i < nSize; ++i)
            aBytes[i] = static_cast<uint8_t>(nSeed + i * 7 + (i >> 8));
        return aBytes;
    }

    static std::string ReadFileBytes(const CWString& strPath, int64_t nOffset, size_t nSize)
    {
        std::ifstream file(strPath.ToUtf8(), std::ios::binary);
        file.seekg(nOffset);
        std::string strBytes(nSize, '\0');
        file.read(strBytes.data(), static_cast<std::streamsize>(nSize));
        // A short read, or a file that did not open, gives a shorter or empty string instead of
        // zero padding.
        strBytes.resize(static_cast<size_t>(file.gcount()));
        return strBytes;
    }

    static void WriteFileBytes(const CWString& strPath, int64_t nOffset, const void* pData, size_t nSize)
    {
        // Opening for both in and out keeps the existing bytes and does not create a missing file.
        std::fstream file(strPath.ToUtf8(), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(nOffset);
        file.write(static_cast<const char*>(pData), static_cast<std::streamsize>(nSize));
    }

    // (generation made for, build state, attempts) of "Thumbnail Info (Local)".
    static std::vector<int> LocalInfo(CMediaFile* pFile)
    {
        const int64_t nLocal = pFile->GetInt64(u"Thumbnail Info (Local)");
        // 0x0201FF splits into generation 255, state 1 and 2 attempts.
        return {static_cast<int>(nLocal & 0xFF), static_cast<int>((nLocal >> 8) & 0xFF),
                static_cast<int>((nLocal >> 16) & 0xFF)};
    }
};
