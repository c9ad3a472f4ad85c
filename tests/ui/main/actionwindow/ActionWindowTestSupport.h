/*
 * SetUp builds the global state in dependency order: preferences, core, library, product
 * definition, navigation hooks, then the parent window. A test calls MakeActions itself, after any
 * change to options or devices it wants in place, and then inspects the panes through PaneNames
 * and PageOf. TearDown destroys the windows before the core and the preferences they were built
 * on, and withdraws the hooks that point into the fixture.
 */
#pragma once
// Shared by the action window's tests: the application's core with a current library and a
// product definition, a top-level window holding the action window, pages that record what
// their pane asks of them, and portable devices the test sets.

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/HVCore.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/modules/IToolsProduct.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/actionwindow/FileListPage.h"
#include "ui/main/actionwindow/NavigationHistory.h"
#include "ui/main/actionwindow/NavigationPage.h"

namespace action_test {

// A page that notes the calls of its pane.
class CRecordingPage : public CActionWindowPageBase {
public:
    CRecordingPage(CActionWindowPane& pane, const CWString& strTitle)
        : CActionWindowPageBase(pane), m_strTitle(strTitle)
    {
    }
    int Update(int nReason) override
    {
        m_anUpdates.push_back(nReason);
        return 1;
    }
    // Returns the running count, so the result is non-zero from the first call on.
    int SaveChanges() override { return ++m_nSaves; }
    int GetPreferredHeight() override { return m_nPreferred; }
    void GetTitle(CWString& strTitle) override { strTitle = m_strTitle; }
    int CanClose() override { return m_bCanClose ? 1 : 0; }
    int CanChangeFiles() override { return m_bAcceptFiles ? 1 : 0; }
    int SetParameter(const CWString& strParameter) override
    {
        // Kept as UTF-8 so that tests can compare with plain string literals.
        m_astrParameters.push_back(strParameter.ToUtf8());
        return 1;
    }

    CWString m_strTitle;
    std::vector<int> m_anUpdates;
    std::vector<std::string> m_astrParameters;
    int m_nSaves = 0;
    int m_nPreferred = 50;
    bool m_bCanClose = true;
    bool m_bAcceptFiles = true;
};

class CTestDevices final : public INavigationDevices {
public:
    std::vector<SNavigationDevice> GetHandhelds() override { return m_aDevices; }
    void HandleDrop(const CWString& strUID, const CMediaInfoArray& /*files*/) override
    {
        m_astrDrops.push_back(strUID.ToUtf8());
    }
    std::vector<SNavigationDevice> m_aDevices;
    std::vector<std::string> m_astrDrops;
};

class CActionWindowTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const std::filesystem::path pathLibrary = HomePath() / "Library";
        // The folder is made first, since the library is loaded from this path, passed with a
        // closing slash.
        std::filesystem::create_directories(pathLibrary);
        ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                      u"Main", CWString::FromUtf8(pathLibrary.string() + "/"), false, -1));
        UseOptions(u"");
        NavigationHistory().clear();
        SetNavigationDevices(&m_devices);
        RegisterNavigationPages();
        RegisterFileListPages();
        // Each maker captures the fixture's address, so it must not outlive the test; TearDown
        // replaces it. The captured name points to a literal and stays valid.
        for (const char16_t* pszName : {u"A", u"B", u"C", u"Download"})
            SetActionWindowPageMaker(pszName, [this, pszName](CActionWindowPane& pane, const CWString&) {
                auto spPage = MakeVXWnd<CRecordingPage>(pane, pszName);
                // Only a raw pointer is noted, in order of creation; ownership leaves with the
                // returned pointer. An entry dangles once its page is deleted.
                m_apPages.push_back(spPage.get());
                return VXWndPtr<CActionWindowPageBase>(spPage.release());
            });
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 200, 600)));
    }

    void TearDown() override
    {
        // The pointer is empty when a test never called MakeActions or when SetUp stopped at a
        // failed assertion, because TearDown runs even then.
        if (m_spActions && m_spActions->IsWindow())
            m_spActions->Destroy();
        m_spActions.reset();
        Pump();
        for (const char16_t* pszName :
             {u"A", u"B", u"C", u"Download", u"Navigation", u"Navigation Device", u"Playing Now", u"Playlist"})
            SetActionWindowPageMaker(pszName, nullptr);
        // The registered object is a member of this fixture, so the pointer is withdrawn before
        // the fixture goes away.
        SetNavigationDevices(nullptr);
        NavigationHistory().clear();
        m_parent.Destroy();
        Pump();
        DestroyHVCore();
        CToolsModule::ResetForTests();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }

    // A product definition with the options (XML "<Option .../>" items).
    static void UseOptions(const std::u16string& strOptions)
    {
        CToolsModule::ResetForTests();
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        // The options are inserted as they are, without escaping, so the caller must pass
        // well-formed XML. A failed assertion here leaves only this function, not the calling
        // test.
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Options>" + strOptions +
                                    u"</Options></ProductDefinition>"));
    }

    // The action window over the parent's client area, showing its navigation page.
    CActionWindows& MakeActions()
    {
        // A second call replaces the earlier window, and references returned before then dangle.
        m_spActions = MakeVXWnd<CActionWindows>(VXWndRef::FromWnd(&m_parent));
        EXPECT_EQ(1, m_spActions->Create());
        ::MoveWindow(m_spActions->GetHwnd(), 0, 0, 200, 600, TRUE);
        // Handles the messages queued by creation and sizing, so the test starts with a settled
        // window.
        Pump();
        return *m_spActions;
    }

    // The pane names top to bottom, joined with "|".
    std::string PaneNames() const
    {
        // Needs MakeActions first, as the window pointer is not checked. Panes A and B give "A|B",
        // and no panes give an empty string.
        std::string str;
        for (int i = 0; i < m_spActions->GetPaneCount(); ++i)
            str += (i ? "|" : "") + m_spActions->GetPane(i)->GetName().ToUtf8();
        return str;
    }

    static CRecordingPage* PageOf(CActionWindowPane* pPane)
    {
        // Gives null for a null pane, a pane without a page, or a page of another type, such as
        // the real navigation page.
        return pPane ? dynamic_cast<CRecordingPage*>(pPane->GetPageWindow()) : nullptr;
    }

    kit_test::CRecordingWnd m_parent;
    // Declared after the parent, so it is destroyed before it.
    VXWndPtr<CActionWindows> m_spActions;
    CTestDevices m_devices;
    std::vector<CRecordingPage*> m_apPages;
};

} // namespace action_test
