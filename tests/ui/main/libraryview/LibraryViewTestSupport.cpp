/*
 * Gives each library view test a fresh database with a fixed set of fields, to which the test adds
 * its own schemes and songs before it shows a scheme in the active tab. SetUp must run before the
 * other helpers, because schemes and songs refer to the fields by name. A starting mode is stored
 * under the scheme's ID and so has to be written before the scheme is shown. Whether 3D is on
 * offer depends on a provider function, which Enable3D sets and TearDown removes.
 */
#include "LibraryViewTestSupport.h"

#include "app/core/HVCore.h"
#include "core/RefCounted.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "ui/framework/LayoutWnd.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace libraryview_test {

namespace {

// Null until Enable3D is first called. It points to a static object, so nothing deletes it.
CFake3DEngine* g_p3DEngine = nullptr;

// The provider takes no arguments, so it finds the engine through the global pointer.
I3DEngine* Fake3DProvider()
{
    return g_p3DEngine;
}

} // namespace

VXWnd* CFake3DEngine::CreateWall(CPropertyObject&, const VXWndRef& refParent)
{
    // An empty layout window serves as the wall, which is enough for a test that asks whether
    // there is one.
    auto* pWall = new VXLayoutWnd();
    VXWnd::CreateChildWindow(pWall, CWString(u"3DWnd"), CWString(u"Vantrel Owner Draw Class"), WS_CHILD | WS_VISIBLE,
                             VXRect(), refParent);
    return pWall;
}

void CLibraryViewTest::SetUp()
{
    views_test::CViewsTest::SetUp();
    ASSERT_TRUE(g_pCore->CreateDB());
    for (const char16_t* pszField : {u"Name", u"Artist", u"Album", u"Genre", u"Album Artist (auto)", u"Media Type"}) {
        auto* pField = new CLibraryField(GetHVDB());
        pField->m_strName = pszField;
        pField->m_strDisplayName = pszField;
        GetHVDB()->GetFieldArray()->AddField(pField, MergeNone);
    }
    // The file name is added apart from the loop because it needs the path data type, which the
    // loop does not set.
    auto* pFilename = new CLibraryField(GetHVDB());
    pFilename->m_strName = u"Filename";
    pFilename->m_strDisplayName = u"Filename";
    pFilename->m_nDataType = TypePath;
    GetHVDB()->GetFieldArray()->AddField(pFilename, MergeNone);
    InstallLibraryViewInfo();
    InstallLibraryView();
    // Tests start without an engine, so the mode lists have no 3D entry until a test asks for it.
    Set3DEngineProvider(nullptr);
}

void CLibraryViewTest::TearDown()
{
    // What this fixture set is taken back before the base tears down the rest, so no engine
    // carries over to the next test.
    Set3DEngineProvider(nullptr);
    InstallLibraryPanesMaker({});
    views_test::CViewsTest::TearDown();
}

void CLibraryViewTest::Enable3D(bool bOn)
{
    // The static engine outlives each test. Turning 3D off removes only the provider and leaves
    // the pointer set.
    static CFake3DEngine s_engine;
    g_p3DEngine = &s_engine;
    Set3DEngineProvider(bOn ? &Fake3DProvider : nullptr);
}

std::vector<CBrowserCategory*> CLibraryViewTest::MakeFields(const std::vector<const char16_t*>& apszFields)
{
    std::vector<CBrowserCategory*> apCategories;
    // The categories are bare pointers, which the caller has to put into a category array, as
    // AddScheme does.
    for (const char16_t* pszField : apszFields)
        apCategories.push_back(new CBrowserCategory(GetHVDB(), BROWSER_CATEGORY_FIELD, pszField, CWString(), false, 3));
    return apCategories;
}

int CLibraryViewTest::AddScheme(const char16_t* pszName, const std::vector<const char16_t*>& apszFields,
                                bool bBidirectional)
{
    CBrowserDB& bsdb = *GetHVDB()->GetBSDB();
    // The first scheme's ID is passed on when adding, so the database must already hold a scheme.
    const int nTopID = bsdb.GetFirstScheme()->GetID();
    auto spScheme = MakeRef<CBrowserScheme>(GetHVDB());
    spScheme->SetName(pszName);
    for (CBrowserCategory* pCategory : MakeFields(apszFields))
        spScheme->GetCategories().Add(pCategory);
    spScheme->GetProperties().SetInt(u"Bidirectional Filtering", bBidirectional ? 1 : 0);
    return bsdb.AddScheme(nTopID, spScheme);
}

void CLibraryViewTest::AddSong(const char16_t* pszName, const char16_t* pszArtist, const char16_t* pszAlbum)
{
    CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    // The path comes from the song's name, One giving /music/One, so songs in a test need
    // different names. No file is written to disk.
    pRecord->SetString(u"Filename", CWString(u"/music/") + pszName, false);
    pRecord->SetString(u"Name", pszName, false);
    pRecord->SetString(u"Artist", pszArtist, false);
    pRecord->SetString(u"Album", pszAlbum, false);
    pRecord->SetString(u"Media Type", u"Audio", false);
}

CLibraryView* CLibraryViewTest::ShowScheme(int nSchemeID)
{
    CHVLibraryViewInfo info(nSchemeID);
    ActiveView().ShowViewInfo(info, 0, false);
    Pump();
    // The result is null when the tab's current window is not a library view, so tests check it
    // before use.
    return dynamic_cast<CLibraryView*>(VXWndRef::FromHwnd(ActiveTab().GetCurrentViewWindow()).GetRegisteredWnd());
}

void CLibraryViewTest::StoreModeIndex(int nSchemeID, const char16_t* pszIndex)
{
    // This info is gone when the function returns, and ShowScheme makes another for the same ID,
    // so the index must be kept outside the object.
    CHVLibraryViewInfo info(nSchemeID);
    ASSERT_EQ(1, info.SetViewState(kLibraryViewGroupName, kLibraryViewModeIndex, pszIndex));
}

} // namespace libraryview_test
