// The Tree & View page: its groups as they open, OK pushing the sorting rows into the string
// service's comparison flags without touching the word's other bits, and building the missing
// thumbnails: asked first, one build at a time, let go when it ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/media/ActionProgress.h"
#include "library/root/HVDBCore.h"
#include "platform/base/Event.h"
#include "platform/window/UiThread.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/threads/Thread.h"
#include "system/tools/MessageBox.h"
#include "system/tools/SortingOptions.h"
#include "system/tools/StringHelper.h"
#include "system/tools/ToolsModule.h"
#include "system/tools/Translation.h"
#include "ui/main/options/TreeViewPage.h"

namespace {

// Runs the real options page inside a recording parent window and checks its rows, the flags that
// OK hands to the string service, and the worker thread behind the thumbnail row. The first two
// tests need only the fixture's page. The build test also attaches the UI thread, creates the
// player core and loads a library, then replaces the message box and the progress page with its
// own. It drives the build through notices for one row and finishes by pumping messages until the
// worker is gone, after which it undoes its own set-up, since the fixture's TearDown covers only
// the page, the tools module and the preferences.
constexpr int kOtherFlag = 0x1;

class TreeViewPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
        m_spPage = MakeVXWnd<CPropertiesTreeViewDlg>();
        ASSERT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        ::SetWindowPos(m_spPage->GetHwnd(), nullptr, 0, 0, kOptionsPageWidth, kOptionsPageHeight,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
    }
    void TearDown() override
    {
        // The page is a child of the parent window and goes before it. Pump then delivers what
        // their destruction left in the queue, while the tools module and the preferences key are
        // still there.
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        CToolsModule::ResetForTests();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    // Rows are found by their translated title, so the English name is translated first. A group
    // that is not found counts as not expanded.
    bool IsExpanded(const char16_t* pszGroup)
    {
        const VXViewItem* pGroup = m_spPage->GetRows().FindRowByPath(Translate(pszGroup));
        return pGroup && pGroup->IsExpanded();
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPropertiesTreeViewDlg> m_spPage;
};

TEST_F(TreeViewPageTest, OnlyListAndTreeOpenExpanded)
{
    EXPECT_TRUE(IsExpanded(u"List"));
    EXPECT_TRUE(IsExpanded(u"Tree"));
    for (const char16_t* pszGroup : {u"Sorting", u"Thumbnails", u"Advanced"})
        EXPECT_FALSE(IsExpanded(pszGroup)) << CWString(pszGroup).ToUtf8();
}

TEST_F(TreeViewPageTest, OkPushesTheSortingRowsIntoTheComparisonFlags)
{
    CStringHelper* pStrings = GetStringHelper();
    ASSERT_NE(nullptr, pStrings);
    // Starts with the ignore-articles bit set and the empty-last bit clear, the opposite of what
    // the rows will say. After OK the first must be gone and the second set, while kOtherFlag,
    // which neither row owns, must survive.
    pStrings->SetOptions(0, kOtherFlag | kSortIgnoreArticlesFlag);
    m_spPage->GetRows().SetRowValueNumber(CPropertiesTreeViewDlg::Path(u"Sorting", u"Ignore articles (a, an, the)"), 0);
    m_spPage->GetRows().SetRowValueNumber(CPropertiesTreeViewDlg::Path(u"Sorting", u"Sort empty strings last"), 1);
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    EXPECT_EQ(kOtherFlag | kSortEmptyValuesLastFlag, pStrings->GetOptions(0));
    EXPECT_EQ(0, GetSettingsHelper().GetInt(kSortIgnoreArticlesSetting));
}

// A page the test closes: the build waits on it once it is done.
class CTreeViewHeldPage final : public CActionProgress {
public:
    void SetStatusText(const CWString& strText) override { m_strStatus = strText; }
    CWString GetStatusText() const override { return m_strStatus; }
    void SetButtonText(const CWString& strText) override { m_strButton = strText; }
    CWString GetButtonText() const override { return m_strButton; }
    // The build is never cancelled through this page; closing it is the one way the test ends it.
    bool IsCancelled() const override { return false; }
    bool IsOpen() const override { return !*m_spClosed; }
    void Close() override { *m_spClosed = true; }

    // Shared, so the test can still set the flag whoever owns the page by then, and atomic,
    // because the build reads it from its own thread while the test writes it.
    std::shared_ptr<std::atomic<bool>> m_spClosed = std::make_shared<std::atomic<bool>>(false);

private:
    CWString m_strStatus;
    CWString m_strButton;
};

TEST_F(TreeViewPageTest, BuildingMissingThumbnailsAsksFirstRunsOneBuildAtATimeAndGoesWhenItEnds)
{
    ASSERT_TRUE(AttachUiThread());
    g_pCore.Reset(new CHVPlayerAppCore);
    ASSERT_TRUE(g_pCore->Create());
    const std::filesystem::path library = HomePath() / "Library";
    std::filesystem::create_directories(library);
    ASSERT_EQ(eLibraryLoaded,
              g_pCore->GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8(library.string() + "/"), false, -1));
    std::vector<CWString> aCaptions;
    // The responder captures this by reference, so changing it later changes the answer to the
    // next question. Boxes with other buttons than Yes and No are answered with OK.
    int nAnswer = IDNO;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        aCaptions.emplace_back(request.m_strCaption);
        SMessageBoxAnswer answer;
        answer.m_nResult = request.m_nButtonSet == MB_YESNO ? nAnswer : IDOK;
        return answer;
    });
    std::shared_ptr<std::atomic<bool>> spClosed;
    SetActionProgressPageFactory([&](const CWString&) {
        auto spPage = std::make_unique<CTreeViewHeldPage>();
        // The page itself is handed to the caller, so the test keeps only its closed flag.
        spClosed = spPage->m_spClosed;
        return spPage;
    });
    const CWString strRow = CPropertiesTreeViewDlg::Path(u"Thumbnails", u"Build missing thumbnails...");
    ASSERT_NE(nullptr, m_spPage->GetRows().FindRowByPath(strRow));
    CHVToolsCore* pTools = GetToolsCore();
    ASSERT_NE(nullptr, pTools);

    (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strRow);
    EXPECT_EQ(nullptr, pTools->FindWorkerThread(kBuildThumbnailsToolName)) << "No builds nothing";
    nAnswer = IDYES;
    (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strRow);
    EXPECT_NE(nullptr, pTools->FindWorkerThread(kBuildThumbnailsToolName));
    (void)m_spPage->OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strRow);
    // Three notices give three boxes: the question answered No, the question answered Yes, and the
    // notice that refuses the third while the build runs.
    EXPECT_EQ((std::vector<CWString>{u"Confirm Build Thumbnails", u"Confirm Build Thumbnails", u"Information"}),
              aCaptions)
        << "a second build is refused without a question";
    EXPECT_EQ(1, pTools->GetWorkerThreadCount());

    CThread* pBuild = pTools->FindWorkerThread(kBuildThumbnailsToolName);
    ASSERT_NE(nullptr, pBuild);
    ASSERT_NE(nullptr, spClosed);
    *spClosed = true;
    // The build looks at its page again after each pause on the program's clock, which stands
    // still here: the wake makes it look now, whether it is already pausing or not yet.
    SetEvent(pBuild->GetWakeEvent());
    // The build ends, posts its end and is let go: each step is a message to this thread.
    MSG msg;
    // The worker is looked up before each GetMessageW, which blocks on an empty queue: once the
    // build is let go, no further message need come. A result of 0 for WM_QUIT or -1 for an error
    // also ends the loop, and the count below then reports a build that is still there.
    while (pTools->FindWorkerThread(kBuildThumbnailsToolName) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(0, pTools->GetWorkerThreadCount());
    // Both hooks capture locals of this test by reference, so they must be removed before it
    // returns.
    SetActionProgressPageFactory({});
    SetMessageBoxResponder({});
    DestroyHVCore();
    DetachUiThread();
}

} // namespace
