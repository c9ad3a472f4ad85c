#pragma once
// Helpers of the browse tests: a library with songs and a hand-made tree of view schemes, a
// product definition of the test's own (option 0 makes list categories hierarchical) and a
// recorder of the host callbacks.

#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/CategoryValues.h"
#include "library/root/BrowserDB.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"

// The texts of the standard tree entries and the scheme names of the default definition.
inline constexpr const char16_t* kBrowseTestTexts =
    u"<Texts><Text id=\"7\">Library</Text><Text id=\"8\">Audio</Text><Text id=\"9\">Images</Text>"
    u"<Text id=\"10\">Video</Text><Text id=\"26\">Library</Text><Text id=\"27\">Drives</Text>"
    u"<Text id=\"28\">Television</Text><Text id=\"29\">Playlists</Text><Text id=\"30\">Playing Now</Text>"
    u"<Text id=\"31\">Audio</Text><Text id=\"32\">Images</Text><Text id=\"33\">Video</Text></Texts>";

// (code, value 1, value 2) of a host callback, with the text of value 2 where one was passed.
struct SBrowseHostCall {
    int m_nCode;
    intptr_t m_nValue1;
    intptr_t m_nValue2;
};

class CBrowseTestBase : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        CToolsModule::ResetForTests();
        UseProduct(u"<Options><Option id=\"0\" value=\"1\"/></Options>");
        AddCommonFields();
        AddField(u"Media Type");
        AddField(u"Keywords", TypeList);
        AddCalculatedField(u"Filename (path)", u"FilePath()");
        BSDB().ReleaseAll();
        BSDB().SeedRandom(11);
    }
    void TearDown() override
    {
        CToolsModule::ResetForTests();
        CloseSettingsRegistry();
        CLibraryTest::TearDown();
    }

    // A product definition with the options given and the browse texts.
    void UseProduct(const std::u16string& strOptions)
    {
        CToolsModule::ResetForTests();
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\">" + strOptions + kBrowseTestTexts +
                                    u"</ProductDefinition>"));
    }

    CBrowserDB& BSDB() { return *Db().GetBSDB(); }

    CBrowserCategory* Field(const CWString& strField, bool bGrouping = false, int nGroupSize = 3)
    {
        return new CBrowserCategory(&Db(), BROWSER_CATEGORY_FIELD, strField, CWString(), bGrouping, nGroupSize);
    }
    CBrowserCategory* Location(const CWString& strRoot)
    {
        return new CBrowserCategory(&Db(), BROWSER_CATEGORY_LOCATION, CWString(), strRoot, false, 3);
    }

    // A scheme below the parent (0: the top level) with the categories; its ID.
    int AddScheme(int nParentID, const CWString& strName, std::initializer_list<CBrowserCategory*> apCategories,
                  const CWString& strExtraSearch = CWString())
    {
        auto spScheme = MakeRef<CBrowserScheme>(&Db());
        spScheme->SetName(strName);
        for (CBrowserCategory* pCategory : apCategories)
            spScheme->GetCategories().Add(pCategory);
        if (strExtraSearch.IsNotEmpty())
            spScheme->GetProperties().SetString(kSchemeExtraSearch, strExtraSearch);
        return BSDB().AddScheme(nParentID, spScheme);
    }
    CPropertyObject& SchemeProperties(int nID) { return BSDB().GetScheme(nID)->GetProperties(); }

    CMediaFile* AddSong(const CWString& strFilename, const CWString& strArtist, const CWString& strMediaType = u"Audio")
    {
        CMediaFile* pFile = AddRecord();
        pFile->SetString(u"Filename", strFilename, false);
        pFile->SetString(u"Name", strFilename, false);
        pFile->SetString(u"Artist", strArtist, false);
        pFile->SetString(u"Media Type", strMediaType, false);
        return pFile;
    }
    CMediaInfoArray Library()
    {
        CMediaInfoArray files(&Db());
        CMediaInfoArray::FillFromFileMap(files, &FileMap(), kSavedInLibrary);
        return files;
    }
    // The file keys a search selects, in library order.
    std::vector<int> Select(const CWString& strSearch)
    {
        CMediaInfoArray files = Library();
        files.FilterBySearch(strSearch, -1, nullptr);
        return ListKeys(files);
    }

    void RecordHostCalls() { Db().SetHostCallback(&CBrowseTestBase::RecordCall, this); }

    std::vector<SBrowseHostCall> m_aCalls;
    std::vector<CWString> m_aCallTexts; // value 2 as text for the drive code
    int64_t m_nHostResult = 0;

private:
    static int64_t RecordCall(void* pContext, int nCode, intptr_t nValue1, intptr_t nValue2)
    {
        auto* pTest = static_cast<CBrowseTestBase*>(pContext);
        pTest->m_aCalls.push_back({nCode, nValue1, nValue2});
        pTest->m_aCallTexts.push_back(
            nCode == eHostFillDrive && nValue2 ? CWString(reinterpret_cast<const char16_t*>(nValue2)) : CWString());
        pTest->OnHostCall(nCode, nValue1);
        return pTest->m_nHostResult;
    }
    virtual void OnHostCall(int, intptr_t) {}
};
