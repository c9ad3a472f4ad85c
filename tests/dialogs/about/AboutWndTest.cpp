// The About box's window: without an edition text it holds the four notice lines and no
// edition row, its picture sets its width, only the maker's name opens the maker's page, and
// Escape closes it.

#include "dialogs/about/AboutWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/Wnd.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "ui/framework/SkinItems.h"
#include "ui/framework/SkinTextItem.h"

namespace {

class AboutWndTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        CAboutWnd::SetPageOpener([this](const CWString& strAddress) {
            m_astrOpened.push_back(strAddress.ToUtf8());
            return true;
        });
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0));
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        CAboutWnd::SetPageOpener({});
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    CWnd m_parent;
    std::vector<std::string> m_astrOpened;
};

TEST_F(AboutWndTest, FourNoticeLinesAndOnlyTheMakersNameOpensThePage)
{
    CAboutWnd about;
    ASSERT_TRUE(about.CreateAbout(VXWndRef::FromHwnd(m_parent.GetSafeHwnd())));
    EXPECT_EQ(about.CountTextItems(), 4);
    EXPECT_EQ(about.GetEditionLine(), nullptr);
    const VXSize size = about.GetIdealSize();
    const int nLine = about.GetOwnershipLine()->GetSize().cy;
    EXPECT_GT(nLine, 0);
    EXPECT_EQ(size.cy - 4 - 2 * (nLine + 4), 150) << "the picture's height, one gap and two rows";
    EXPECT_EQ(size.cx, 420) << "the picture's width";

    about.OnItemClicked(0, about.GetOwnershipLine());
    about.OnItemClicked(0, about.GetRightsLine());
    EXPECT_TRUE(m_astrOpened.empty());
    about.OnItemClicked(0, about.GetMakerLink());
    EXPECT_EQ(m_astrOpened, std::vector<std::string>{"https://halvora.org/about"});

    // Escape, handed over by the dialog around it, closes the box.
    const HWND hAbout = about.GetHwnd();
    ::SendMessageW(hAbout, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(::IsWindow(hAbout));
}

} // namespace
