#pragma once
// What the library targets share: a library in a scratch folder of the fuzzing home, and a
// few records for the languages to run against.
// Thread: one thread (the fuzzing engine's).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "core/WString.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/FuzzTarget.h"

namespace fuzz {

// The folder "Library/" of the fuzzing home (made when missing), with its trailing slash.
inline CWString LibraryFolder()
{
    const std::string strFolder = ScratchPath("Library");
    std::filesystem::create_directories(strFolder);
    return CWString::FromUtf8(strFolder + "/");
}

// A fresh library "Fuzz" without built-in fields (a load merges none).
inline std::unique_ptr<HVDB> MakeEmptyLibrary()
{
    auto spDatabase = std::make_unique<HVDB>(u"Fuzz", LibraryFolder());
    spDatabase->SetMergeBuiltInFields(false);
    return spDatabase;
}

// A library with the built-in fields and four records of varied values, for the search and
// expression languages; made once per process (the languages do not change records).
struct SRecordsLibrary {
    std::unique_ptr<HVDB> m_spDatabase;
    CMediaFile* m_pFirst = nullptr;
};

inline SRecordsLibrary& RecordsLibrary()
{
    static SRecordsLibrary s_library = [] {
        std::unique_ptr<HVDB> spDatabase = MakeEmptyLibrary();
        spDatabase->GetFieldArray()->AddBuiltInFields(MergeNone);
        spDatabase->RefreshFieldRefs();
        static constexpr const char16_t* kArtists[] = {u"Lumen", u"Birch", u"", u"Echo"};
        CMediaFile* pFirst = nullptr;
        for (int i = 0; i < 4; ++i) {
            CMediaFile* pFile = spDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetString(u"Filename", CWString::FormatNew(u"/media/music/%02d.mp3", i), false);
            pFile->SetString(u"Name", CWString::FormatNew(u"Song %02d", i), false);
            pFile->SetString(u"Artist", kArtists[i], false);
            pFile->SetString(u"Album", i < 2 ? u"First Light" : u"Sand", false);
            pFile->SetString(u"Genre", i % 2 ? u"Rock" : u"Jazz", false);
            pFile->SetString(u"Keywords", i % 2 ? u"rock;pop" : u"", false);
            pFile->SetInt64(u"Track #", i + 1, false);
            pFile->SetInt64(u"Rating", i + 1, false);
            pFile->SetInt64(u"Duration", 120 + 45 * i, false);
            pFile->SetInt64(u"File Size", (i + 1) * 262144, false);
            pFile->SetInt64(u"Date Imported", 1750000000 - i * 86400, false);
            if (!pFirst)
                pFirst = pFile;
        }
        return SRecordsLibrary{std::move(spDatabase), pFirst};
    }();
    return s_library;
}

// The input as UTF-8 text.
inline CWString InputText(const uint8_t* pData, size_t nSize)
{
    return CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(pData), nSize));
}

// Inputs that hold two files: a little-endian uint32 length, that many bytes of the first
// file, the rest for the second (a short input is all first file).
struct STwoFiles {
    std::string_view m_svFirst;
    std::string_view m_svSecond;
};

inline STwoFiles SplitTwoFiles(const uint8_t* pData, size_t nSize)
{
    const std::string_view sv(reinterpret_cast<const char*>(pData), nSize);
    if (nSize < 4)
        return {sv, {}};
    const size_t nFirst = std::min<size_t>(nSize - 4, uint32_t(pData[0]) | uint32_t(pData[1]) << 8 |
                                                          uint32_t(pData[2]) << 16 | uint32_t(pData[3]) << 24);
    return {sv.substr(4, nFirst), sv.substr(4 + nFirst)};
}

inline std::string JoinTwoFiles(const std::string& strFirst, const std::string& strSecond)
{
    std::string strOut;
    for (int i = 0; i < 4; ++i)
        strOut += char(uint32_t(strFirst.size()) >> (8 * i));
    return strOut + strFirst + strSecond;
}

inline std::string WriteScratchFile(const std::string& strName, std::string_view sv)
{
    return WriteScratchFile(strName, reinterpret_cast<const uint8_t*>(sv.data()), sv.size());
}

// The bytes of a file, empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace fuzz
