/*
 * Checks how a place is turned into a view and how its files are played, without real windows.
 * Fake windows count themselves and record what they were created with, installed makers stand in
 * for the web view and the header, and a recording executor takes the play request. Windows
 * released to the window system are kept in a static list, which the fixture empties after each
 * test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/framework/filelist/FileListServices.h"
#include "ViewInfoTestSupport.h"

namespace {

using viewinfo_test::CViewInfoTest;

// A view window that records its creation; it fails when asked to.
class CFakeViewWindow : public IHVViewWindow {
public:
    // The counter belongs to the fixture and is held by reference, so a window must be destroyed
    // before the fixture is.
    CFakeViewWindow(bool bFail, int& nLive) : m_bFail(bFail), m_nLive(nLive) { ++m_nLive; }
    ~CFakeViewWindow() override { --m_nLive; }
    bool CreateViewWindow(const VXWndRef&, CHVViewInfo* pViewInfo, intptr_t nParam) override
    {
        m_pViewInfo = pViewInfo;
        m_nParam = nParam;
        return !m_bFail;
    }
    // An arbitrary number used as a handle; the tests just compare it and do not use it as a
    // window.
    VXWndRef GetViewWindowRef() const override { return VXWndRef::FromHwnd(reinterpret_cast<HWND>(0x1234)); }
    // The window system would own it now; the test keeps it in a list instead.
    void ReleaseToWindow() override { s_aReleased.emplace_back(this); }

    // Being static, the list outlives each test, and its windows would then refer to a counter
    // that is gone unless TearDown clears it.
    static std::vector<std::unique_ptr<CFakeViewWindow>> s_aReleased;
    bool m_bFail;
    int& m_nLive;
    CHVViewInfo* m_pViewInfo = nullptr;
    intptr_t m_nParam = 0;
};
std::vector<std::unique_ptr<CFakeViewWindow>> CFakeViewWindow::s_aReleased;

class CRecordingExecutor : public IFileListServices {
public:
    int ExecuteFileAction(const CMediaInfoArray& files, int nAction, int nActionIndex, int nFlags,
                          CPlayerZone* pZone) override
    {
        // The zone is reduced to whether it was null, so no pointer is kept beyond the call.
        m_aCalls.push_back({files.GetCount(), nAction, nActionIndex, nFlags, pZone == nullptr});
        return 1;
    }
    struct SCall {
        int nFiles, nAction, nActionIndex, nFlags;
        bool bNoZone;
    };
    std::vector<SCall> m_aCalls;
};

class CHoldingViewInfo : public CHVViewInfo {
public:
    using CHVViewInfo::CHVViewInfo;
    int GetFiles(CMediaInfoArray& files, const CSortInfo*, int) override
    {
        files.Clear();
        for (int i = 0; i < m_nFiles; ++i)
            files.Append(i + 1);
        return m_nFiles;
    }
    // Zero by default, so that Play first meets an empty place; the test raises it for the second
    // call.
    int m_nFiles = 0;
};

class CViewInfoViewsTest : public CViewInfoTest {
protected:
    void TearDown() override
    {
        // Destroying the windows lowers m_nLive, so this has to happen while the fixture still
        // exists.
        CFakeViewWindow::s_aReleased.clear();
        // The executor was a local of the test and is already destroyed here, so the pointer to it
        // must not stay installed.
        SetFileListServices(nullptr);
        CViewInfoTest::TearDown();
    }
    // The fake windows count themselves here; the released ones live until TearDown.
    int m_nLive = 0;
};

// On success the content holds a copy of the view info and the window is released to its new
// owner; on failure null comes back and the window is destroyed.
TEST_F(CViewInfoViewsTest, ViewContentOwnsACloneAndFailureDeletesBoth)
{
    int& nLive = m_nLive;
    CHVViewInfo viewInfo(3);
    viewInfo.SetString(kViewInfoDisplayName, u"Mix");
    auto spContent = CHVViewInfo::CreateViewContent(VXWndRef(), 77, viewInfo,
                                                    std::make_unique<CFakeViewWindow>(false, nLive));
    ASSERT_TRUE(spContent);
    ASSERT_EQ(CFakeViewWindow::s_aReleased.size(), 1u);
    // The window must be given the content's own copy, since the caller's view info may go away
    // while the view is open.
    EXPECT_EQ(CFakeViewWindow::s_aReleased[0]->m_pViewInfo, spContent->GetViewInfo());
    EXPECT_NE(spContent->GetViewInfo(), &viewInfo);
    EXPECT_EQ(spContent->GetViewInfo()->GetDisplayName(), u"Mix");
    EXPECT_EQ(CFakeViewWindow::s_aReleased[0]->m_nParam, 77);
    EXPECT_EQ(spContent->GetViewRef().GetHwnd(), reinterpret_cast<HWND>(0x1234));

    EXPECT_EQ(CHVViewInfo::CreateViewContent(VXWndRef(), 0, viewInfo, std::make_unique<CFakeViewWindow>(true, nLive)),
              nullptr);
    // Two windows were made in all; the second failed and counted itself down again, so a value of
    // 2 would mean that it leaked.
    EXPECT_EQ(nLive, 1) << "the failed window is gone, the created one lives";
    EXPECT_EQ(CHVViewInfo::CreateViewContent(VXWndRef(), 0, viewInfo, nullptr), nullptr);
}

TEST_F(CViewInfoViewsTest, WebAndHeaderMakersComeFromTheViews)
{
    CHVViewInfo viewInfo(13);
    viewInfo.SetString(kViewInfoLinkFiles, MakeList(5, 2).SaveListToText());
    // Without installed makers both calls return null instead of failing in another way.
    EXPECT_EQ(viewInfo.CreateHeaderWnd(VXWndRef(), 0), nullptr) << "no maker installed";
    EXPECT_EQ(CHVViewInfo::CreateWebViewContent(VXWndRef(), 0, viewInfo.Clone(), u"http://x/"), nullptr);

    int& nLive = m_nLive;
    CWString strUrl;
    int nLinkFiles = -1;
    SHVViewInfoWindowMakers makers;
    makers.fnWebView = [&](const CWString& strAddress) {
        strUrl = strAddress;
        return std::make_unique<CFakeViewWindow>(false, nLive);
    };
    // The header maker receives the files already read back from the saved text: two keys went in,
    // so it must count 2. Returning null is enough, as the test looks just at what arrives.
    makers.fnLinkFilesHeader = [&](CHVViewInfo&, const VXWndRef&, const CMediaInfoArray& files) {
        nLinkFiles = files.GetCount();
        return static_cast<CViewHeaderWnd*>(nullptr);
    };
    // The makers refer to locals of this test; the base TearDown resets them, so they do not reach
    // the next test.
    InstallViewInfoWindowMakers(std::move(makers));
    EXPECT_TRUE(CHVViewInfo::CreateWebViewContent(VXWndRef(), 0, viewInfo.Clone(), u"file:///start.html"));
    EXPECT_EQ(strUrl, u"file:///start.html");
    (void)CHVViewInfo::CreateLinkFilesHeader(viewInfo, VXWndRef());
    EXPECT_EQ(nLinkFiles, 2);
}

TEST_F(CViewInfoViewsTest, PlayHandsTheFilesToTheExecutorOnlyWhenThereAreAny)
{
    CRecordingExecutor executor;
    SetFileListServices(&executor);
    CHoldingViewInfo viewInfo(3);
    // An empty place also answers 1, so the return value does not tell whether anything was
    // played; the executor's list does.
    EXPECT_EQ(viewInfo.Play(), 1);
    EXPECT_TRUE(executor.m_aCalls.empty());
    viewInfo.m_nFiles = 4;
    EXPECT_EQ(viewInfo.Play(), 1);
    ASSERT_EQ(executor.m_aCalls.size(), 1u);
    const CRecordingExecutor::SCall& call = executor.m_aCalls[0];
    EXPECT_EQ(call.nFiles, 4);
    // Play passes on the fixed values -1, 0 and 1 with no zone, leaving the choice of action to
    // the executor.
    EXPECT_EQ(call.nAction, -1);
    EXPECT_EQ(call.nActionIndex, 0);
    EXPECT_EQ(call.nFlags, 1);
    EXPECT_TRUE(call.bNoZone);
}

} // namespace
