/*
 * Runs a CHyperLink on a real static control and checks its colours, its size and the ways of
 * opening it. MakeLink creates the static, sets up m_link and subclasses the window; a test that
 * calls it again first destroys the old one. The link opener and the message box are replaced by
 * lambdas that record into m_astrOpened and m_astrBoxes, so no browser starts and no box waits for
 * a user. Clicks and keys are injected and handled in AfxPump.
 */
#include <string>

#include "AfxControlTestSupport.h"
#include "platform/controls/Static.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/window/Beep.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/controls/HyperLink.h"

namespace {

constexpr UINT kHyperLinkCtrlId = 41;

class HyperLinkCtrlTest : public afxctl_test::CAfxControlTest {
protected:
    void SetUp() override
    {
        afxctl_test::CAfxControlTest::SetUp();
        // The lambda reads m_bOpenResult at each call, so a test can switch between success and
        // failure midway.
        VXStaticLink::SetLinkOpener([this](const CWString& strTarget) {
            m_astrOpened.push_back(strTarget);
            return m_bOpenResult;
        });
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(request.m_strText);
            SMessageBoxAnswer answer;
            answer.m_nResult = IDOK;
            return answer;
        });
    }
    void TearDown() override
    {
        m_link.DestroyWindow();
        // Both lambdas hold the fixture's this pointer and must be gone before the fixture is.
        VXStaticLink::SetLinkOpener(nullptr);
        SetMessageBoxResponder(nullptr);
        afxctl_test::CAfxControlTest::TearDown();
    }
    // A static from a dialog template, then subclassed by the link.
    void MakeLink(DWORD nLinkStyle, DWORD nStaticStyle = SS_LEFT, const char16_t* pszText = u"Visit us")
    {
        const HWND hStatic = CreateWindowExW(
            0, WC_STATIC, pszText, WS_CHILD | WS_VISIBLE | WS_TABSTOP | nStaticStyle, 20, 20, 200, 40, m_parent.m_hWnd,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kHyperLinkCtrlId)), nullptr, nullptr);
        ASSERT_NE(nullptr, hStatic);
        // Font, style and target are all set before subclassing, because that is when the link
        // measures its text, shrinks the window and falls back to the target for an empty text.
        SendMessageW(hStatic, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), 0);
        m_link.SetLinkStyle(nLinkStyle);
        m_link.SetTarget(CWString(u"https://example.org/"));
        ASSERT_TRUE(m_link.SubclassWindow(hStatic));
        AfxPump();
    }
    void ClickLink()
    {
        RECT rc{};
        m_link.GetWindowRect(&rc);
        // Two pixels in from the corner is still on the control after it has been narrowed to the
        // text.
        CInputInjector::Click(rc.left + 2, rc.top + 2);
        AfxPump();
    }

    CHyperLink m_link;
    std::vector<CWString> m_astrOpened;
    std::vector<std::u16string> m_astrBoxes;
    bool m_bOpenResult = true;
};

TEST_F(HyperLinkCtrlTest, ColoursFollowHoverPressedAndVisitedThroughTheReflectedNotice)
{
    MakeLink(CHyperLink::c_nDefaultStyle | CHyperLink::c_nHoverColour);
    const HDC hDC = CreateCompatibleDC(nullptr);
    // Sends the parent the message a static sends before it paints. The parent hands it back to
    // the link, which sets up the DC; the result is the text colour the link would be drawn in.
    auto reflected = [&] {
        const LRESULT nBrush = m_parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hDC),
                                                    reinterpret_cast<LPARAM>(m_link.m_hWnd));
        EXPECT_EQ(reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)), nBrush);
        EXPECT_EQ(TRANSPARENT, GetBkMode(hDC));
        return GetTextColor(hDC);
    };
    EXPECT_EQ(RGB(0, 0, 255), reflected()) << "not visited";

    RECT rc{};
    m_link.GetWindowRect(&rc);
    CInputInjector::MoveMouse(rc.left + 2, rc.top + 2);
    AfxPump();
    EXPECT_TRUE(m_link.IsHovering());
    EXPECT_EQ(RGB(255, 0, 0), reflected()) << "hover with the hover style";
    EXPECT_EQ(0, GetCapture() == m_link.m_hWnd) << "hover holds no capture";
    // The pointer goes off the link so that hover ends before the click is tested.
    CInputInjector::MoveMouse(5, 5);
    AfxPump();
    EXPECT_FALSE(m_link.IsHovering());

    ClickLink();
    EXPECT_EQ(1u, m_astrOpened.size()) << "press and release open once";
    EXPECT_TRUE(m_link.IsVisited());
    // With the pointer away, hover cannot hide the colour under test. Focus still outranks
    // visited, so purple appears only after the parent takes the focus.
    CInputInjector::MoveMouse(5, 5);
    AfxPump();
    EXPECT_EQ(RGB(0, 128, 128), reflected()) << "the click took the focus: pressed";
    SetFocus(m_parent.m_hWnd);
    AfxPump();
    EXPECT_EQ(RGB(128, 0, 128), reflected()) << "visited once the focus left";
    DeleteDC(hDC);
}

TEST_F(HyperLinkCtrlTest, FocusShowsThePressedColourUnlessTheStyleForbidsIt)
{
    for (const DWORD nExtra : {DWORD{0}, CHyperLink::c_nNoPressedColour}) {
        SCOPED_TRACE(nExtra);
        MakeLink(CHyperLink::c_nDefaultStyle | nExtra);
        m_link.SetFocus();
        AfxPump();
        EXPECT_TRUE(m_link.IsPressed());
        // The style changes only the colour: IsPressed is true in both rounds, but with the extra
        // flag the link stays blue.
        EXPECT_EQ(nExtra ? RGB(0, 0, 255) : RGB(0, 128, 128), m_link.GetLinkColour());
        SetFocus(m_parent.m_hWnd);
        AfxPump();
        EXPECT_FALSE(m_link.IsPressed());
        m_link.DestroyWindow();
    }
}

TEST_F(HyperLinkCtrlTest, AFailedOpenBeepsAndSaysSoWithoutBecomingVisited)
{
    MakeLink(CHyperLink::c_nDefaultStyle);
    // The beep count runs on across tests, so only its growth is checked.
    const DWORD nBeeps = GetMessageBeepCount();
    m_bOpenResult = false;
    EXPECT_FALSE(m_link.Open());
    EXPECT_FALSE(m_link.IsVisited());
    EXPECT_EQ(nBeeps + 1, GetMessageBeepCount());
    ASSERT_EQ(1u, m_astrBoxes.size());
    EXPECT_EQ(u"Can't open link:\n\nhttps://example.org/", m_astrBoxes[0]);

    // The opener would now succeed, so a false result must come from the link's own check of the
    // target. The opened count stays at 1, left from the failed attempt, which the opener recorded
    // too.
    m_link.SetTarget(CWString(u"/bin/sh"));
    m_bOpenResult = true;
    EXPECT_FALSE(m_link.Open()) << "a program is never started";
    EXPECT_EQ(1u, m_astrOpened.size()) << "only the first, accepted target reached the opener";
}

TEST_F(HyperLinkCtrlTest, OpeningModesAndKeys)
{
    struct SCase {
        DWORD nStyle;
        bool bPostCommand;
        size_t nOpenedAfterDown;
        size_t nOpenedAfterClick;
        size_t nCommands;
        const char* szWhy;
    };
    // The opened counts are running totals: with opening on press, 1 after the press and still 1
    // after the release means that the release did not open it again.
    const SCase kCases[] = {
        {CHyperLink::c_nDefaultStyle, false, 0, 1, 0, "opens on release"},
        {CHyperLink::c_nDefaultStyle | CHyperLink::c_nOpenOnButtonDown, false, 1, 1, 0, "opens on press, once"},
        {CHyperLink::c_nDefaultStyle, true, 0, 0, 1, "posts WM_COMMAND(id, 0) instead"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_astrOpened.clear();
        m_parent.m_aCommands.clear();
        MakeLink(c.nStyle);
        m_link.SetPostCommand(c.bPostCommand);
        RECT rc{};
        m_link.GetWindowRect(&rc);
        CInputInjector::MoveMouse(rc.left + 2, rc.top + 2);
        // Press and release are injected apart, with a pump between them, so that the count can be
        // read while the button is down.
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        AfxPump();
        EXPECT_EQ(c.nOpenedAfterDown, m_astrOpened.size());
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
        AfxPump();
        EXPECT_EQ(c.nOpenedAfterClick, m_astrOpened.size());
        ASSERT_EQ(c.nCommands, m_parent.m_aCommands.size());
        if (c.nCommands) {
            EXPECT_EQ(std::make_pair(WPARAM{kHyperLinkCtrlId}, LPARAM{0}), m_parent.m_aCommands[0]);
        }
        m_link.DestroyWindow();
    }

    MakeLink(CHyperLink::c_nDefaultStyle);
    // The same m_link served the loop, whose last case turned command posting on; without this
    // reset Space would post a command and open nothing.
    m_link.SetPostCommand(false);
    m_astrOpened.clear();
    m_link.SetFocus();
    AfxPump();
    EXPECT_EQ(m_link.m_hWnd, GetFocus());
    CInputInjector::TypeKey(VK_SPACE);
    AfxPump();
    EXPECT_EQ(1u, m_astrOpened.size()) << "Space opens";
}

TEST_F(HyperLinkCtrlTest, SizingToTheTextKeepsTheAlignedEdge)
{
    for (const DWORD nStaticStyle : {SS_LEFT, SS_RIGHT, SS_CENTER}) {
        SCOPED_TRACE(nStaticStyle);
        MakeLink(CHyperLink::c_nDefaultStyle, nStaticStyle, u"Go");
        RECT rc{};
        m_link.GetWindowRect(&rc);
        ::MapWindowPoints(nullptr, m_parent.m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        EXPECT_LT(rc.right - rc.left, 200) << "narrowed to the text";
        EXPECT_GT(rc.right - rc.left, 0);
        // The kept edge is 20 for left and 220 for right alignment. Centred text keeps the middle,
        // 120, give or take a pixel for an odd width.
        if (nStaticStyle == SS_LEFT) {
            EXPECT_EQ(20, rc.left);
        }
        if (nStaticStyle == SS_RIGHT) {
            EXPECT_EQ(220, rc.right);
        }
        if (nStaticStyle == SS_CENTER) {
            EXPECT_NEAR(120, (rc.left + rc.right) / 2, 1);
        }
        EXPECT_EQ(20, rc.top);
        m_link.DestroyWindow();
    }
    // This static has no text and is never sent WM_SETFONT, which MakeLink does for the others.
    const HWND hStatic = CreateWindowExW(0, WC_STATIC, u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, m_parent.m_hWnd,
                                         nullptr, nullptr, nullptr);
    CHyperLink empty;
    empty.SetTarget(CWString(u"https://example.org/x"));
    ASSERT_TRUE(empty.SubclassWindow(hStatic));
    EXPECT_EQ(CWString(u"https://example.org/x"), empty.GetWindowText()) << "an empty text shows the target";
    EXPECT_EQ(0u, empty.GetLinkStyle() & CHyperLink::c_nSizeToText) << "no font: no sizing";
    empty.DestroyWindow();
}

} // namespace
