#pragma once
// Shared by the file list tests: a library generated in the test's HALVORA_HOME (albums of
// twelve tracks by a handful of artists, values in a fixed pattern), a column factory that
// also makes the user interface's image columns (as property columns), and a view whose
// properties live in a map.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/ScopedLock.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "ui/framework/filelist/FileListServices.h"
#include "ui/framework/KitTestSupport.h"

namespace filelist_test {

// Image columns, and the service columns that are not library fields, are property columns
// of the same name here.
class CFileListTestColumnFactory : public CFileColumnFactory {
public:
    using CFileColumnFactory::CFileColumnFactory;
    std::unique_ptr<CFileColumn> CreateFieldColumn(const CWString& strFieldName) override
    {
        std::unique_ptr<CFileColumn> spColumn = CFileColumnFactory::CreateFieldColumn(strFieldName);
        if (spColumn->GetNameText().IsEmpty())
            return CreateFilePropertyColumn(strFieldName, CWString(), 1);
        return spColumn;
    }
    std::unique_ptr<CFileColumn> CreateExtraColumn(const CWString& strName, const CWString& strTitle) override
    {
        return CreateFilePropertyColumn(strName, strTitle, 1);
    }
};

class CFileListTestLibrary {
public:
    explicit CFileListTestLibrary(const std::filesystem::path& pathHome)
    {
        m_spLibrary = std::make_unique<HVDB>(u"File List Test",
                                             CWString::FromUtf8((pathHome / "Library").string() + "/"));
        EXPECT_TRUE(m_spLibrary->Load());
        m_spLibrary->SetColumnFactory(std::make_unique<CFileListTestColumnFactory>(m_spLibrary.get()));
    }

    HVDB& Library() { return *m_spLibrary; }

    // File i: "Artist <i / 12 % 7>", "Album <i / 12>", track i % 12 + 1, "Song <i>".
    void AddFiles(int nCount)
    {
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        CLibraryField* pArtist = pFields->FindField(u"Artist");
        CLibraryField* pAlbum = pFields->FindField(u"Album");
        CLibraryField* pTrack = pFields->FindField(u"Track #");
        CLibraryField* pName = pFields->FindField(u"Name");
        CLibraryField* pMediaType = pFields->FindField(u"Media Type");
        ASSERT_TRUE(pArtist && pAlbum && pTrack && pName && pMediaType);
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        const int nFirst = m_nFiles;
        for (int i = nFirst; i < nFirst + nCount; ++i) {
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pMediaType, u"Audio", false);
            pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Artist %d", i / 12 % 7), false);
            pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", i / 12), false);
            pFile->SetFieldValue(pTrack, CWString::FormatNew(u"%d", i % 12 + 1), false);
            pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", i), false);
        }
        m_nFiles += nCount;
    }
    // Every library file, in the file map's order.
    CMediaInfoArray AllFiles()
    {
        CMediaInfoArray files(m_spLibrary.get());
        CMediaInfoArray::FillFromFileMap(files, m_spLibrary->GetFileMap(), kSavedInLibrary);
        return files;
    }

private:
    std::unique_ptr<HVDB> m_spLibrary;
    int m_nFiles = 0;
};

// A view over a file list, with properties in a map keyed "key|name".
class CFileListTestView : public IFileListView {
public:
    explicit CFileListTestView(HVDB* pLibrary) : m_files(pLibrary) {}

    CWString GetSearch() const override { return m_strSearch; }
    void GetFiles(CMediaInfoArray& files, bool& /*bUseSearch*/) override
    {
        ++m_nGetFiles;
        files.Append(m_files);
    }
    CWString GetProperty(const CWString& strKey, const CWString& strName) override
    {
        auto it = m_mapProperties.find(Key(strKey, strName));
        return it == m_mapProperties.end() ? CWString() : it->second;
    }
    void SetProperty(const CWString& strKey, const CWString& strName, const CWString& strValue) override
    {
        m_mapProperties[Key(strKey, strName)] = strValue;
    }
    CWString GetViewStateDefault(const CWString& strKey, const CWString& strName) override
    {
        auto it = m_mapDefaults.find(Key(strKey, strName));
        return it == m_mapDefaults.end() ? CWString() : it->second;
    }
    std::unique_ptr<IFileListView> Clone() const override
    {
        auto spCopy = std::make_unique<CFileListTestView>(m_files.GetDatabase());
        spCopy->m_files = m_files;
        spCopy->m_strSearch = m_strSearch;
        spCopy->m_mapProperties = m_mapProperties;
        return spCopy;
    }

    static std::string Key(const CWString& strKey, const CWString& strName)
    {
        return (strKey + u"|" + strName).ToUtf8();
    }

    CMediaInfoArray m_files;
    CWString m_strSearch;
    std::map<std::string, CWString> m_mapProperties;
    std::map<std::string, CWString> m_mapDefaults;
    int m_nGetFiles = 0;
};

} // namespace filelist_test
