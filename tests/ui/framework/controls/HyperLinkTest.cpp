/*
 * Checks which targets VXStaticLink accepts and which user actions open them. The fixture puts one
 * link on a recording parent; opened targets go to m_astrOpened and posted commands are counted in
 * m_nCommands. Input is given in screen coordinates, so the parent's origin (100, 100) and the
 * link's offset (10, 10) are added by hand, and Pump must run before a result is read.
 */
#include "ui/framework/controls/HyperLink.h"

#include <filesystem>
#include <fstream>

#include "platform/window/Beep.h"
#include "platform/window/Keyboard.h"
#include "ui/framework/KitTestSupport.h"

namespace {

constexpr int kHyperLinkTestId = 31;

// A file address of the path with its blanks escaped.
CWString HyperLinkTestEscaped(const CWString& strPath)
{
    CWString strAddress = strPath;
    strAddress.Replace(u" ", u"%20");
    return CWString(u"file://") + strAddress;
}

class HyperLinkTestFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        VXStaticLink::SetLinkOpener([this](const CWString& strTarget) {
            m_astrOpened.push_back(strTarget);
            return m_bOpenResult;
        });
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(100, 100, 400, 300)));
        ASSERT_TRUE(m_link.Create(VXWndRef::FromWnd(&m_parent), u"Open", kHyperLinkTestId));
        m_link.link = u"https://example.org/page";
        // Without vertical centring the text sits at the top, which leaves room below it for
        // points on the control but off the text.
        m_link.centreV = false;
        m_link.MoveToRect(VXRect(10, 10, 210, 40));
        m_parent.AddCommandHandler(VXWndRef::FromWnd(&m_link), [this] { ++m_nCommands; });
        Pump();
    }
    void TearDown() override
    {
        m_link.Destroy();
        m_parent.Destroy();
        // The opener lambda holds this fixture's this pointer, so it is removed before the fixture
        // goes away.
        VXStaticLink::SetLinkOpener(nullptr);
        kit_test::CKitTest::TearDown();
    }
    // Press and release at points of the parent's client area.
    void PressRelease(VXPoint ptPress, VXPoint ptRelease)
    {
        // Each step is pumped on its own, so the link sees the move before the button and the
        // press before the second move.
        CInputInjector::MoveMouse(100 + ptPress.x, 100 + ptPress.y);
        Pump();
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        Pump();
        CInputInjector::MoveMouse(100 + ptRelease.x, 100 + ptRelease.y);
        Pump();
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
        Pump();
    }

    kit_test::CRecordingWnd m_parent;
    VXStaticLink m_link;
    std::vector<CWString> m_astrOpened;
    bool m_bOpenResult = true;
    int m_nCommands = 0;
};

TEST_F(HyperLinkTestFixture, OnlyWebAddressesAndFilesThatAreNoProgramsAreOpened)
{
    // The blank in the name lets one file serve as a plain path, as a file address and as an
    // escaped address; it must exist, as a missing file is refused.
    const std::filesystem::path pathDocument = HomePath() / "my notes.txt";
    std::ofstream(pathDocument) << "x";
    const CWString strDocument = CWString::FromUtf8(pathDocument.string());
    struct SHyperLinkCase {
        CWString strLink;
        EVXLinkTarget eExpected;
        const char* szWhy;
    };
    // Schemes are matched in any case but need something after them. Paths must be absolute and
    // name an existing file that is no program, and a file address with a broken escape or an
    // escaped NUL is refused.
    const SHyperLinkCase kCases[] = {
        {u"https://example.org/a?b=c", EVXLinkTarget::Web, "https"},
        {u"HTTP://example.org", EVXLinkTarget::Web, "the scheme in any case"},
        {u"http://", EVXLinkTarget::Refused, "a scheme alone"},
        {u"ftp://example.org/file", EVXLinkTarget::Refused, "another scheme"},
        {u"javascript:alert(1)", EVXLinkTarget::Refused, "script"},
        {u"mailto:someone@example.org", EVXLinkTarget::Refused, "mail"},
        {strDocument, EVXLinkTarget::File, "an existing document"},
        {CWString(u"file://") + strDocument, EVXLinkTarget::File, "a file address"},
        {HyperLinkTestEscaped(strDocument), EVXLinkTarget::File, "a file address with escapes"},
        {u"file:///tmp/a%00b", EVXLinkTarget::Refused, "an escaped NUL"},
        {u"file:///tmp/a%zz", EVXLinkTarget::Refused, "a bad escape"},
        {u"/bin/sh", EVXLinkTarget::Refused, "a program would be run"},
        {u"/no/such/file.txt", EVXLinkTarget::Refused, "a missing file"},
        {u"notes.txt", EVXLinkTarget::Refused, "a relative path"},
        {u"rm -rf /", EVXLinkTarget::Refused, "a command line"},
        {u"", EVXLinkTarget::Refused, "nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(c.eExpected, ClassifyLinkTarget(c.strLink));
    }
}

TEST_F(HyperLinkTestFixture, AReleaseOnTheTextAfterAPressOnTheControlOpensTheLink)
{
    const VXRect rcText = m_link.textRect;
    ASSERT_GT(rcText.Width(), 0);
    const VXPoint ptText(10 + rcText.left + 2, 10 + rcText.top + 2);
    struct SHyperLinkClickCase {
        VXPoint ptPress;
        VXPoint ptRelease;
        size_t nOpened;
        const char* szWhy;
    };
    // The point (200, 35) is (190, 25) within the 200 by 30 control, clear of the text; (250, 150)
    // is on the bare parent. The press may be anywhere on the control, but the release must be on
    // the text.
    const SHyperLinkClickCase kCases[] = {
        {ptText, ptText, 1, "press and release on the text"},
        {VXPoint(200, 35), ptText, 1, "a press anywhere on the control"},
        {ptText, VXPoint(200, 35), 0, "a release outside the text"},
        {VXPoint(250, 150), ptText, 0, "no press on the control"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_astrOpened.clear();
        PressRelease(c.ptPress, c.ptRelease);
        ASSERT_EQ(c.nOpened, m_astrOpened.size());
        if (c.nOpened) {
            EXPECT_EQ(u"https://example.org/page", m_astrOpened[0]);
        }
    }
}

TEST_F(HyperLinkTestFixture, LeavingTheControlForgetsThePress)
{
    CInputInjector::MoveMouse(110 + m_link.textRect.left + 2, 110 + m_link.textRect.top + 2);
    Pump();
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
    Pump();
    // On the parent this is (200, 150), below the link, and the button is still held down.
    CInputInjector::MoveMouse(300, 250);
    // Leaving may be noticed only after some time, so the clock moves 100 in steps of 10 with a
    // pump after each.
    for (int i = 0; i < 10; ++i) {
        Clock().Advance(10);
        Pump();
    }
    EXPECT_FALSE(m_link.pressed);
}

TEST_F(HyperLinkTestFixture, ReturnOpensAndTheLinkIsATabStop)
{
    EXPECT_TRUE(m_link.GetStyle() & WS_TABSTOP);
    // The pointer is not used here: focus and the key alone must open the link.
    SetFocus(m_link.GetHwnd());
    CInputInjector::TypeKey(VK_RETURN);
    Pump();
    EXPECT_EQ(1u, m_astrOpened.size());
}

TEST_F(HyperLinkTestFixture, CommandModePostsTheCommandInsteadOfOpening)
{
    m_link.commandMode = true;
    EXPECT_TRUE(m_link.OpenLink());
    // The command is posted, not sent, so the handler runs only in this pump; true from OpenLink
    // means no more than that it was posted.
    Pump();
    EXPECT_EQ(1, m_nCommands);
    EXPECT_TRUE(m_astrOpened.empty());
}

TEST_F(HyperLinkTestFixture, ARefusedOrFailingLinkBeepsAndOpensNothing)
{
    const DWORD nBeeps = GetMessageBeepCount();
    m_link.link = u"javascript:alert(1)";
    EXPECT_FALSE(m_link.OpenLink());
    EXPECT_TRUE(m_astrOpened.empty()) << "a refused target never reaches the opener";
    EXPECT_EQ(nBeeps + 1, GetMessageBeepCount());
    // This target is accepted and reaches the opener, which records it and then fails. Either kind
    // of failure adds exactly one beep.
    m_link.link = u"https://example.org";
    m_bOpenResult = false;
    EXPECT_FALSE(m_link.OpenLink());
    EXPECT_EQ(1u, m_astrOpened.size());
    EXPECT_EQ(nBeeps + 2, GetMessageBeepCount());
}

} // namespace
