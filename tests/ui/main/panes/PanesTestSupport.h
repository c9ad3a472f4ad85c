/*
 * Gives the panes' tests a real CPanesWnd over a real library, with fake panes inside. CPanesTest
 * makes the library and the parent window in SetUp; a test then adds files and a scheme and calls
 * MakeRecordingPanes with the scheme's ID. The window gets its panes from a maker that hands out
 * CRecordingPane objects and remembers them. A test sets m_strSelection on a pane, calls
 * UpdatePanes and reads the outcome from the shared log, the window's result and the state map of
 * the place.
 */
#pragma once
// Shared by the panes' tests: a library of songs (artist, album, genre in a fixed pattern) in
// the test's HALVORA_HOME, a view scheme of chosen categories, a place whose view state lives
// in a map, a pane that records what the panes window asks of it, and a parent window.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "ui/main/panes/CategoryPaneBase.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace panes_test {

// A place whose view state is a map keyed "type|name".
class CPanesTestPlace : public CHVViewInfo {
public:
    CPanesTestPlace() : CHVViewInfo(eViewKindSearch) {}
    CWString GetViewState(const CWString& strType, const CWString& strName) const override
    {
        // A missing entry reads as an empty string, just like one that was stored empty.
        const auto it = m_mapState.find(Key(strType, strName));
        return it == m_mapState.end() ? CWString() : it->second;
    }
    int SetViewState(const CWString& strType, const CWString& strName, const CWString& strValue) override
    {
        m_mapState[Key(strType, strName)] = strValue;
        return 1;
    }
    static std::string Key(const CWString& strType, const CWString& strName)
    {
        return (strType + u"|" + strName).ToUtf8();
    }
    std::string State(const char16_t* pszType, const char16_t* pszName) const
    {
        return GetViewState(pszType, pszName).ToUtf8();
    }

    std::map<std::string, CWString> m_mapState;
};

// Records fills; its search and selection are set by the test.
class CRecordingPane : public CCategoryPaneBase {
public:
    // The log is held by reference and shared by the panes of a window, so it shows the order of
    // fills across them and must outlive them.
    explicit CRecordingPane(HVDB* pDatabase, std::vector<std::string>& aLog)
        : CCategoryPaneBase(pDatabase), m_aLog(aLog)
    {
    }
    // Keeps only the category and the index. The place is ignored, so no stored selection comes
    // back and a pane starts with none.
    int Initialize(CPanesWnd*, const CBrowserCategory& category, int nIndex, CHVViewInfo*) override
    {
        SetCategory(category);
        m_nIndex = nIndex;
        return 1;
    }
    void LoadState() override {}
    void SaveState() override {}
    void FocusPane() override {}
    VXWndRef GetWindowRef() override { return VXWndRef(); }
    void GetSearch(CWStringArray& aSearches, bool& bHasSelection) override
    {
        // Adds exactly one search: the selection if there is one, otherwise the pane's base
        // search. The flag is what tells the window which of the two it got.
        aSearches.Add(m_strSelection.IsEmpty() ? GetBaseSearch() : m_strSelection);
        bHasSelection = !m_strSelection.IsEmpty();
    }
    CWString GetPaneCaption(bool, bool) override { return GetCategory().GetField(); }
    void Fill(const CMediaInfoArray& files, const CWStringArray&, bool bKeepSelection, bool, bool) override
    {
        // Pane 2 filled without keeping its selection logs "fill 2 clear", and the selection is
        // then really emptied, so later calls of GetSearch report none.
        m_aLog.push_back("fill " + std::to_string(m_nIndex) + (bKeepSelection ? " keep" : " clear"));
        m_nFiles = files.GetCount();
        if (!bKeepSelection)
            m_strSelection.Empty();
    }
    void Reload() override {}
    void SelectByFiles(const CMediaInfoArray&) override {}
    void RestoreScroll() override {}
    // Not logged, so the log holds fills alone.
    void ClearPane(bool bReset) override
    {
        if (bReset)
            m_strSelection.Empty();
    }
    void RefreshCheckStates() override {}
    int GetIdealWidth() override { return m_nIdealWidth; }
    int GetIdealHeight() override { return 50; }
    void OnSelectionTimer() override {}

    std::vector<std::string>& m_aLog;
    CWString m_strSelection;
    int m_nIdealWidth = 100;
    // -1 marks a pane that was never filled, as against 0 for one filled with no files.
    int m_nFiles = -1;
};

// File i: "Artist <i % nArtists>", "Album <i / 10>", genre "Rock"/"Pop"/"Jazz" by i % 3.
class CPanesTestLibrary {
public:
    explicit CPanesTestLibrary(const std::filesystem::path& pathHome)
    {
        // The folder is made before the library is loaded from it.
        std::filesystem::create_directories(pathHome / "Library");
        m_spLibrary = std::make_unique<HVDB>(u"Panes Test", CWString::FromUtf8((pathHome / "Library").string() + "/"));
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(m_spLibrary->Load());
    }
    HVDB& Library() { return *m_spLibrary; }

    // With 30 files and 3 artists there are 10 files for each genre and album. Artist and genre
    // then run in step, since both follow i % 3; a test that needs them to cross takes another
    // count, such as 4. nArtists must not be 0, as it is a divisor.
    void AddFiles(int nCount, int nArtists)
    {
        static const char16_t* const s_apszGenres[] = {u"Rock", u"Pop", u"Jazz"};
        CFieldArray* pFields = m_spLibrary->GetFieldArray();
        CLibraryField* pArtist = pFields->FindField(u"Artist");
        CLibraryField* pAlbum = pFields->FindField(u"Album");
        CLibraryField* pGenre = pFields->FindField(u"Genre");
        CLibraryField* pName = pFields->FindField(u"Name");
        // A missing field ends only this method; the calling test runs on with no files added.
        ASSERT_TRUE(pArtist && pAlbum && pGenre && pName);
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFileMap* pMap = m_spLibrary->GetFileMap();
        for (int i = 0; i < nCount; ++i) {
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Artist %d", i % nArtists), false);
            pFile->SetFieldValue(pAlbum, CWString::FormatNew(u"Album %d", i / 10), false);
            pFile->SetFieldValue(pGenre, s_apszGenres[i % 3], false);
            pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", i), false);
        }
    }
    CMediaInfoArray AllFiles()
    {
        CMediaInfoArray files(m_spLibrary.get());
        CMediaInfoArray::FillFromFileMap(files, m_spLibrary->GetFileMap(), kSavedInLibrary);
        return files;
    }
    // A scheme below the top-level one with field categories; its ID.
    int AddScheme(const std::vector<const char16_t*>& aFields, int nBidirectional)
    {
        CBrowserDB* pBSDB = m_spLibrary->GetBSDB();
        CRefPtr<CBrowserScheme> spScheme = MakeRef<CBrowserScheme>(m_spLibrary.get());
        // An empty list gives a scheme without categories, for which the window shows one empty
        // pane.
        for (const char16_t* pszField : aFields)
            spScheme->GetCategories().Add(
                new CBrowserCategory(m_spLibrary.get(), BROWSER_CATEGORY_FIELD, pszField, CWString(), false, 3));
        spScheme->GetProperties().SetInt(kSchemeBidirectionalFiltering, nBidirectional);
        return pBSDB->AddScheme(pBSDB->GetFirstScheme()->GetID(), spScheme);
    }

private:
    std::unique_ptr<HVDB> m_spLibrary;
};

class CPanesTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spLibrary = std::make_unique<CPanesTestLibrary>(HomePath());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 1000, 400)));
    }
    void TearDown() override
    {
        // Many tests destroy the window themselves, so it is destroyed here only if it still
        // exists.
        if (m_spPanes && m_spPanes->IsWindow())
            m_spPanes->Destroy();
        m_spPanes.reset();
        m_spParent.reset();
        // Handles messages left over from the closed windows while the library is still there. The
        // library goes after the panes because they were made with a pointer to it.
        Pump();
        m_place.m_mapState.clear();
        m_spLibrary.reset();
        kit_test::CKitTest::TearDown();
    }

    HVDB& Library() { return m_spLibrary->Library(); }

    // The panes window over the scheme (0: none) with recording panes, at (0, 0, width, 300).
    CPanesWnd& MakeRecordingPanes(int nSchemeID, int nWidth = 1000)
    {
        m_spPanes = MakeVXWnd<CPanesWnd>(&Library(), SPanesOptions{});
        // The maker must be set before Create, which makes the panes. The window owns each pane
        // through the CCategoryPanePtr; m_apPanes holds plain pointers and is not emptied here, so
        // a test that makes a second window clears it first.
        m_spPanes->SetPaneMaker([this](CPanesWnd& panes) {
            auto* pPane = new CRecordingPane(panes.GetDatabase(), m_aLog);
            m_apPanes.push_back(pPane);
            return CCategoryPanePtr(pPane);
        });
        Create(nSchemeID, nWidth);
        return *m_spPanes;
    }
    void Create(int nSchemeID, int nWidth)
    {
        // The path lives only for this call. An ID of 0 passes a null path instead, which gives
        // the window its own Artist and Album panes.
        CBrowserPath path(&Library(), nSchemeID, 0);
        EXPECT_EQ(1,
                  m_spPanes->Create(&m_place, nSchemeID ? &path : nullptr, true, VXWndRef::FromWnd(m_spParent.get())));
        ::SetWindowPos(m_spPanes->GetHwnd(), nullptr, 0, 0, nWidth, 300, SWP_NOZORDER);
    }
    // The index counts panes in the order they were made and is not checked against the size of
    // m_apPanes.
    CRecordingPane& Pane(int nIndex) { return *m_apPanes[static_cast<size_t>(nIndex)]; }

    std::unique_ptr<CPanesTestLibrary> m_spLibrary;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPanesWnd> m_spPanes;
    CPanesTestPlace m_place;
    std::vector<std::string> m_aLog;
    std::vector<CRecordingPane*> m_apPanes;
};

} // namespace panes_test
