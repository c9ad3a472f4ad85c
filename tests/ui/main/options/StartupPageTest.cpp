// The Startup page: the start-up mode it shows and stores, and running the program when the
// desktop session starts as an autostart desktop file in HALVORA_HOME's config folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../framework/KitTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/ServerHelper.h"
#include "app/core/ToolsCore.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "ui/main/options/StartupPage.h"

namespace fs = std::filesystem;

namespace {

// Numbers under which the settings helper keeps the start-up mode and, below, whether the program
// runs at session start (1 or 0).
constexpr int kModeSetting = 11;
constexpr int kRunModeSetting = 21;

// A remote server that records what the page asks of it.
class CFakeServerHelper final : public CServerHelper {
public:
    // Keeps a reference, so the test's list must outlive this object; the test destroys the core
    // before the list ends.
    explicit CFakeServerHelper(std::vector<std::string>& astrCalls) : m_astrCalls(astrCalls) {}
    bool IsRunning() const override { return m_bRunning; }
    // Answers 8080 whether or not the server runs and whatever port Apply was given.
    int GetPort() const override { return 8080; }
    // Notes the three arguments as one line, the flags as 0 or 1: Apply(false, 9090, false) leaves
    // "0 9090 0". The result is 1 when the server runs afterwards.
    int Apply(bool bEnable, int nPort, bool bAutoStart) override
    {
        m_astrCalls.push_back(std::to_string(bEnable) + " " + std::to_string(nPort) + " " + std::to_string(bAutoStart));
        m_bRunning = bEnable;
        return m_bRunning ? 1 : 0;
    }

private:
    std::vector<std::string>& m_astrCalls;
    bool m_bRunning = false;
};

// A core that creates its tools and nothing else, enough for the page to reach the server helper.
class CStartupTestCore final : public CHVCore {
public:
    bool Create() override { return CreateTools(); }
};

class StartupPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
        // A product without options: each case switches on the ones it is about.
        UseOptions({});
    }
    void TearDown() override
    {
        // The page goes before its parent. The reset then drops the product definition the test
        // loaded, so the next test does not start with its options.
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        CToolsModule::ResetForTests();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    // The page takes its rows and values from the options and settings present now, so a test sets
    // these first.
    void ShowPage()
    {
        m_spPage = MakeVXWnd<CPropertiesStartupDlg>();
        ASSERT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        ::SetWindowPos(m_spPage->GetHwnd(), nullptr, 0, 0, kOptionsPageWidth, kOptionsPageHeight,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
    }
    // Switches the product's options on (ids) for the pages made from now on.
    static void UseOptions(std::initializer_list<int> anIds)
    {
        // Starts from a clean tools module: a second call replaces the options of the first.
        CToolsModule::ResetForTests();
        std::u16string strOptions;
        for (int nId : anIds)
            strOptions += u"<Option id=\"" + std::u16string(CWString::FormatNew(u"%d", nId).View()) +
                          u"\" value=\"1\"/>";
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Options>" + strOptions +
                                    u"</Options></ProductDefinition>"));
    }
    static fs::path Autostart(const CWString& strName)
    {
        // Asks the page itself for the place, so the test looks where the page writes.
        return fs::path(CPropertiesStartupDlg::GetAutostartPath(strName).ToUtf8());
    }
    // A missing file reads as an empty string, which then fails the check on its content.
    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static CWString RunPath()
    {
        return CPropertiesStartupDlg::Path(u"Desktop Session", u"Run when the desktop session starts");
    }
    static CWString ServerPath()
    {
        // The caption keeps its %s in the path; the port is part of the row's value, not of its
        // name.
        return CPropertiesStartupDlg::Path(u"Startup Actions", u"Run Remote Server on port: %s");
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPropertiesStartupDlg> m_spPage;
};

TEST_F(StartupPageTest, RunningAtSessionStartWritesOneAutostartEntryAndNothingRemovesBoth)
{
    const CWString strProduct = GetProductDisplayName();
    // The entry may exist under either of two names, the product's alone or with a suffix. The
    // page must leave at most one of them.
    const fs::path own = Autostart(strProduct);
    const fs::path withServer = Autostart(CWString::FormatNew(u"%s Quillon", strProduct));
    fs::create_directories(own.parent_path());
    // Both files exist beforehand, so OK has to overwrite the one and remove the other. Each
    // temporary stream closes at the end of its statement, so the text is on disk before the page
    // acts.
    std::ofstream(own) << "old";
    std::ofstream(withServer) << "old";

    ShowPage();
    m_spPage->GetRows().SetRowValueNumber(RunPath(), 1);
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    EXPECT_FALSE(fs::exists(withServer));
    const std::string strEntry = ReadFile(own);
    // Position 0 means that the file starts with this header, with nothing of the old content
    // before it.
    EXPECT_EQ(0u, strEntry.find("[Desktop Entry]\nType=Application\n")) << strEntry;
    // The quote that closes the program's path, then the argument and the end of the line: nothing
    // may follow /Boot.
    EXPECT_NE(std::string::npos, strEntry.find("\" /Boot\n")) << strEntry;
    EXPECT_NE(std::string::npos, strEntry.find("Exec=\"/")) << "the program by its whole path: " << strEntry;
    EXPECT_EQ(1, GetSettingsHelper().GetInt(kRunModeSetting));

    // Put back because the first OK removed it; turning the row off must delete both files.
    std::ofstream(withServer) << "old";
    m_spPage->GetRows().SetRowValueNumber(RunPath(), 0);
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    EXPECT_FALSE(fs::exists(own));
    EXPECT_FALSE(fs::exists(withServer));
    EXPECT_EQ(0, GetSettingsHelper().GetInt(kRunModeSetting));
}

TEST_F(StartupPageTest, TheModeRowShowsTheStoredModeAndIsStoredOnlyWhenTheProductHasIt)
{
    // 7 is not among the modes the page offers. It must survive an OK on a page without the row
    // and must still show as something on a page with it.
    ASSERT_TRUE(GetSettingsHelper().SetInt(kModeSetting, 7));
    ShowPage();
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    EXPECT_EQ(7, GetSettingsHelper().GetInt(kModeSetting)) << "without the row the mode stays";
    m_spPage.reset();

    UseOptions({58});
    const CWString strMode = CPropertiesStartupDlg::Path(u"Startup Interface", u"Mode");
    ShowPage();
    // The row holds positions in this list: 0 is -4, 1 is mode 0, and so on to 4 for mode 3. The
    // stored 7 is not in it and so shows position 1.
    EXPECT_EQ((std::vector<int>{-4, 0, 1, 2, 3}), m_spPage->GetModeValues());
    EXPECT_EQ(1, m_spPage->GetRows().GetRowValueNumber(strMode)) << "a mode not offered shows mode 0";
    m_spPage->GetRows().SetRowValueNumber(strMode, 0);
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    EXPECT_EQ(-4, GetSettingsHelper().GetInt(kModeSetting)) << "Last Exit View";
    m_spPage.reset();
    ASSERT_TRUE(GetSettingsHelper().SetInt(kModeSetting, 2));
    ShowPage();
    // Mode 2 stands fourth in the list, hence position 3.
    EXPECT_EQ(3, m_spPage->GetRows().GetRowValueNumber(strMode));
}

TEST_F(StartupPageTest, TheRemoteServerRowShowsTheRunningPortAndAppliesTheCheckAndPortOnOk)
{
    UseOptions({});
    ShowPage();
    EXPECT_FALSE(m_spPage->GetRows().FindRowByPath(ServerPath())) << "without the product's remote server";
    m_spPage.reset();

    UseOptions({41});
    ShowPage();
    // Both start with values other than the expected ones, so the checks below fail if the call
    // leaves them unwritten.
    int bChecked = 1;
    CWString strPort = u"x";
    ASSERT_TRUE(m_spPage->GetRows().FindRowByPath(ServerPath()));
    (void)m_spPage->GetRows().GetCheckEditValue(ServerPath(), bChecked, strPort);
    EXPECT_EQ(0, bChecked);
    EXPECT_EQ(u"", strPort) << "without the server object both are empty";
    m_spPage.reset();

    std::vector<std::string> astrCalls;
    // Set before the core is created, so that the core's tools get the fake helper. The lambda
    // refers to astrCalls.
    CHVToolsCore::SetToolCreator(EHVTool::ServerHelper,
                                 [&](CHVToolsCore&, intptr_t) -> CHVTool* { return new CFakeServerHelper(astrCalls); });
    g_pCore.Reset(new CStartupTestCore);
    ASSERT_TRUE(g_pCore->Create());
    // The fake reports that it is not running, so the check the page shows comes from this stored
    // setting, while the port comes from the helper.
    g_PreferencesKey.WriteInt(kRemoteServerAutoStartSetting, 1);
    ShowPage();
    (void)m_spPage->GetRows().GetCheckEditValue(ServerPath(), bChecked, strPort);
    EXPECT_EQ(1, bChecked);
    EXPECT_EQ(u"8080", strPort) << "the running port";
    CWString strUnchecked;
    // The row's value is two counted parts in a fixed order, the check and then the port.
    strUnchecked.AppendCountedInt(0);
    strUnchecked.AppendCountedToken(u"9090");
    m_spPage->GetRows().SetRowValueText(ServerPath(), strUnchecked, 0);
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    // The page goes first, then the core whose helper it used, then the creator, which would
    // otherwise keep a reference to this test's list.
    m_spPage.reset();
    DestroyHVCore();
    CHVToolsCore::SetToolCreator(EHVTool::ServerHelper, {});
    // Compared after everything is gone: exactly one call, so neither showing the page nor closing
    // it applied anything.
    EXPECT_EQ((std::vector<std::string>{"0 9090 0"}), astrCalls);
}

} // namespace
