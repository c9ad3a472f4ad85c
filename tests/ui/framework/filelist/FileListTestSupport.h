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

#include "platform/controls/CommonControls.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Paint.h"
#include "ui/framework/filelist/FileListCtrl.h"

namespace filelist_test {

// A file list in a visible top-level kit window, over a generated library and a test view.
template <typename TList>
class CFileListTestFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        RegisterStandardControls();
        m_spLibrary = std::make_unique<CFileListTestLibrary>(HomePath());
        m_spView = std::make_unique<CFileListTestView>(&m_spLibrary->Library());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 600, 460)));
    }
    void TearDown() override
    {
        m_spList.reset();
        m_spParent.reset();
        Pump();
        m_spView.reset();
        m_spLibrary.reset();
        kit_test::CKitTest::TearDown();
    }

    // The list, attached to the view; columns Name, Artist, Album, Track # from the view's
    // column source.
    void CreateList()
    {
        m_spList = MakeVXWnd<TList>(&m_spLibrary->Library());
        ASSERT_TRUE(m_spList->Create(VXWndRef::FromWnd(m_spParent.get()), VXRect(0, 0, 580, 440)));
        m_spList->AttachView(m_spView.get());
        CFileColumnArray columns(&m_spLibrary->Library());
        for (const char16_t* szName : {u"Name", u"Artist", u"Album", u"Track #"}) {
            std::unique_ptr<CFileColumn> spColumn = m_spLibrary->Library().GetColumnFactory()->CreateFieldColumn(
                szName);
            spColumn->SetInt(u"Column Width", 120);
            columns.InsertColumn(-1, std::move(spColumn), false);
        }
        m_spList->SetColumnSource(&columns);
    }
    // Fills the list with the files through the insertion protocol.
    void Fill(const CMediaInfoArray& files, bool bUseSearch, const CSortInfo* pSort)
    {
        m_spList->StartFileInsertion(true);
        for (int i = 0; i < files.GetCount(); ++i)
            m_spList->InsertFileKey(files.GetKeyAt(i));
        m_spList->FinishFileInsertion(bUseSearch, -1, nullptr, pSort, kFileListAutosizeDefault);
    }
    void Settle()
    {
        Pump();
        m_spList->RecalcLayout(0);
        UpdateWindow(m_spList->GetHwnd());
        Pump();
    }
    // The text of one column for every shown file, in row order.
    std::vector<std::string> ColumnTexts(int nColumn)
    {
        std::vector<std::string> aTexts;
        for (int i = 0; i < m_spList->GetShownFiles().GetCount(); ++i)
            aTexts.push_back(m_spList->GetColumnCellText(nColumn, i).ToUtf8());
        return aTexts;
    }

    std::unique_ptr<CFileListTestLibrary> m_spLibrary;
    std::unique_ptr<CFileListTestView> m_spView;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<TList> m_spList;
};

} // namespace filelist_test
