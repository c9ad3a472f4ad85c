#pragma once
// Delta archives as the store's data server hands them out: a "Delta Library" of catalog
// records (album id and name) saved by the library code, zipped with libzip.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/packages/PackageFixtures.h"
#include "library/databases/DeltaLibrary.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreFields.h"

// The zip of a delta library holding one album record per (id, name).
inline std::string StoreDeltaZipBytes(const std::filesystem::path& work,
                                      const std::vector<std::pair<std::string, std::string>>& aAlbums)
{
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    {
        HVDB delta(kDeltaLibraryName, CWString::FromUtf8(work.string() + "/"));
        if (!delta.Load())
            return std::string();
        DeclareCatalogStoreFields(delta, false);
        if (!delta.GetFieldArray()->FindField(u"Name"))
            DeclareStoreField(u"Name", TypeString, delta);
        for (const auto& [strId, strName] : aAlbums) {
            CMediaFile* pAlbum = delta.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pAlbum->SetString(u"Store Field: Album ID", CWString::FromUtf8(strId), false);
            pAlbum->SetString(u"Name", CWString::FromUtf8(strName), false);
        }
        if (!delta.Save(false, true))
            return std::string();
    }
    TPackageEntries aEntries;
    for (const auto& entry : std::filesystem::directory_iterator(work)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        aEntries.emplace_back(entry.path().filename().string(),
                              std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    return PackageZipBytes(aEntries);
}
