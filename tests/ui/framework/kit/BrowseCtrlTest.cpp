/*
 * Tests the browse control, an edit with a button, without opening a real dialog. The fixture
 * swaps the control's chooser for a lambda that records what it was asked and returns a prepared
 * answer, so a test sets m_strAnswer, triggers OnBrowse and then looks at both the recorded call
 * and the control's text. An empty answer stands for a cancelled dialog. The chooser is shared by
 * all browse controls, so the fixture puts the earlier one back at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/framework/kit/BrowseCtrl.h"
#include "ui/framework/KitTestSupport.h"

using namespace kit_test;

namespace {

struct SBrowseTestCall {
    int nMode;
    CWString strTitle;
    CWString strStart;
    CWString strFilter;
};

class BrowseCtrlTestFixture : public CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 400, 300), true, WS_POPUP | WS_VISIBLE));
        // SetChooser hands back the chooser it replaces. The lambda captures the fixture, so it
        // must not stay installed after TearDown.
        m_fnPrevious = VXBrowseCtrl::SetChooser(
            [this](int nMode, HWND, const CWString& strTitle, const CWString& strStart, const CWString& strFilter) {
                m_aCalls.push_back({nMode, strTitle, strStart, strFilter});
                return m_strAnswer;
            });
    }
    void TearDown() override
    {
        VXBrowseCtrl::SetChooser(m_fnPrevious);
        m_parent.Destroy();
        CKitTest::TearDown();
    }

    CRecordingWnd m_parent;
    VXBrowseCtrl::FChooser m_fnPrevious;
    std::vector<SBrowseTestCall> m_aCalls;
    CWString m_strAnswer;
};

TEST_F(BrowseCtrlTestFixture, BrowseStartsFromWhatWasTypedInTheModesWay)
{
    struct SCase {
        int nMode;
        const char16_t* pszStart;
        const char16_t* pszTitle;
        const char* szWhy;
    };
    // The typed path differs from the one given to Create, so a start under /given/ would show
    // that the edit's text was ignored. The two folder starts keep their trailing slash.
    const SCase kCases[] = {
        {VXBrowseCtrl::ModeFile, u"/typed/song.mp3", u"Select Filename", "the full file name"},
        {VXBrowseCtrl::ModeFileInFolder, u"/typed/", u"Select Filename", "the file's folder"},
        {VXBrowseCtrl::ModeFolder, u"/typed/", u"Select Path", "the folder of a file path"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_aCalls.clear();
        VXBrowseCtrl ctrl;
        ASSERT_TRUE(ctrl.Create(u"/given/old.mp3", c.nMode, u"*.mp3", VXWndRef::FromWnd(&m_parent)));
        ctrl.SetWindowText(u"/typed/song.mp3");
        m_strAnswer = u"/chosen/new.mp3";
        ctrl.OnBrowse();
        // Asserted rather than expected, because the next lines index the first call.
        ASSERT_EQ(m_aCalls.size(), 1u);
        EXPECT_EQ(m_aCalls[0].strStart, CWString(c.pszStart));
        EXPECT_EQ(m_aCalls[0].strTitle, CWString(c.pszTitle));
        EXPECT_EQ(ctrl.GetPath(), CWString(u"/chosen/new.mp3"));
        // From here the chooser acts as if cancelled, and the path chosen before must survive.
        m_strAnswer.Empty();
        ctrl.OnBrowse();
        EXPECT_EQ(ctrl.GetWindowText(), CWString(u"/chosen/new.mp3")) << "a cancelled chooser changes nothing";
        ctrl.Destroy();
    }
}

TEST_F(BrowseCtrlTestFixture, EditsReachTheParentAndDisablingGreysBothChildren)
{
    VXBrowseCtrl ctrl;
    EXPECT_EQ(ctrl.GetEditRef().GetKind(), VXWndRef::None) << "no edit before the children exist";
    ASSERT_TRUE(ctrl.Create(u"/a", VXBrowseCtrl::ModeFolder, CWString(), VXWndRef::FromWnd(&m_parent)));
    EXPECT_EQ(ctrl.GetEditRef().GetHwnd(), ctrl.edit.GetHwnd());
    // Drops whatever creation recorded, so the notice found below must come from SetPath.
    m_parent.m_astrCalls.clear();
    ctrl.SetPath(u"/b");
    Pump();
    // Searches the calls instead of comparing them all, since the parent may record others as
    // well.
    EXPECT_NE(std::find(m_parent.m_astrCalls.begin(), m_parent.m_astrCalls.end(), "EditNotify 1"),
              m_parent.m_astrCalls.end());
    ctrl.EnableWindow(false);
    EXPECT_FALSE(IsWindowEnabled(ctrl.button.GetHwnd()));
    EXPECT_FALSE(IsWindowEnabled(ctrl.edit.GetHwnd()));
    EXPECT_GE(ctrl.GetIdealSize().cy, 1);
    ctrl.Destroy();
}

} // namespace
