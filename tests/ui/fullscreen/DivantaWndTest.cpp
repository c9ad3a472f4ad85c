/*
 * Drives the full-screen interface through real windows and messages and checks what comes out:
 * recorded actions and mouse events, painted pixels, message boxes and the program's shared
 * services. Skins are small XML files written under the test's home folder, and a skin has to be
 * on disk and chosen in the settings before a window is created, because creation loads it. Sent
 * messages take effect at once, while posted ones and UI-thread tasks need Pump() or a running
 * screen. Two clocks are in play: the engine's time follows the test's clock, but the frame timer
 * runs on the real one, so frames are counted only with both given room. Services that a test
 * installs are shared by the whole program, and the test that installs them removes them at its
 * end.
 */
#include "ui/fullscreen/DivantaWnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../framework/KitTestSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/WindowDC.h"
#include "playback/zones/PlaybackUsage.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaChoiceScreen.h"
#include "ui/fullscreen/DivantaContainerWnd.h"
#include "ui/fullscreen/DivantaModeWindows.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/main/commands/GeneralCommandServices.h"
#include "ui/main/options/OptionsDlgHelper.h"
#include "ui/render3d/DXCaptionList.h"

namespace fs = std::filesystem;

namespace {

// The window with its screens' side recorded: the actions it carries out and the mouse events
// it hands to the screen under the pointer.
class CScriptedDivantaWnd final : public CDivantaWnd {
public:
    CScriptedDivantaWnd() : CDivantaWnd(nullptr) {}
    // Each action is noted as "action,parameter" before it is carried out, so Left appears as
    // "1,0". Actions other than 0 still run in the base class, and their effects are real.
    int ExecuteMenuAction(int nAction, int nParam) override
    {
        aActions.push_back(std::to_string(nAction) + "," + std::to_string(nParam));
        // Leaving would post to a UI core that this test has not.
        return nAction == 0 ? 1 : CDivantaWnd::ExecuteMenuAction(nAction, nParam);
    }
    std::vector<std::string> aActions;
    std::vector<std::string> aEvents;
    // Counts paints of the window whether or not the engine drew a new frame for them; the tests
    // of a screen at rest compare it before and after a stretch of time.
    int nPaints = 0;

protected:
    // Counts first and then lets the base draw, so the pixel tests still see the true picture.
    void OnPaintDC(PAINTSTRUCT* pPaint) override
    {
        ++nPaints;
        CDivantaWnd::OnPaintDC(pPaint);
    }
    // Takes the place of the base's delivery: the screen never gets the event, and the 1 reports
    // it as taken. An entry reads "event@x,y:parameter". Where the parameter is a point it is
    // packed as y * 65536 + x, so 50,60 gives 60 * 65536 + 50 = 3932210.
    int SendToScreenAt(POINT pt, int nEvent, const CWString& strParam) override
    {
        aEvents.push_back(std::to_string(nEvent) + "@" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ":" +
                          strParam.ToUtf8());
        return 1;
    }
};

// Gives each test its own skins folder, a parent window and a list of the message boxes asked for.
// Tests that create m_window also destroy it themselves, because TearDown destroys the parent
// before the members are destructed.
class CDivantaWndTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // The folder need not exist yet: WriteSkin makes it with the first skin, so a test that
        // writes none has no skins at all.
        m_skins = HomePath() / "FullSkins";
        SetDivantaSkinsFolderForTest(CWString::FromUtf8(m_skins.string() + "/"));
        // Questions are answered at once with a default answer, so no box waits for a user, and
        // the text is kept for the test to check.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
        // A fatal failure in SetUp keeps the test's body from running, so the tests can rely on
        // m_parent.
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 640, 400)));
    }
    void TearDown() override
    {
        m_parent.Destroy();
        // The responder holds this fixture's address, so it has to go before the fixture does; a
        // box asked for later would otherwise write into a dead object.
        SetMessageBoxResponder(nullptr);
        SetDivantaSkinsFolderForTest(CWString());
        kit_test::CKitTest::TearDown();
    }
    // Writes the XML as it is given, broken or not, and replaces an earlier skin of that name. The
    // temporary stream closes at the end of its statement, so the file is complete when this
    // returns.
    void WriteSkin(const std::string& strName, const std::string& strXml)
    {
        fs::create_directories(m_skins / strName);
        std::ofstream(m_skins / strName / "main.xml") << strXml;
    }
    // Only writes the setting, without checking that the skin exists, which lets a test choose a
    // broken one. A failed ASSERT here leaves this helper alone, not the test that called it.
    static void ChooseSkin(const char16_t* pszName)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kDivantaSettingsSection, key));
        ASSERT_TRUE(key.WriteString(u"Skin Path (2)", CDivantaOptionsPage::GetSkinFilePath(pszName)));
    }
    // The window's frames drawn while the test's clock moves on that long, a frame's time a step,
    // the UI thread running between steps.
    int PaintsOver(const CScriptedDivantaWnd& window, uint64_t nMs)
    {
        const int nBefore = window.nPaints;
        // The steps are rounded up: 400 ms takes 24 steps and moves the clock 408 ms.
        for (uint64_t nStep = 0; nStep < nMs; nStep += kFrameStepMs) {
            Clock().Advance(kFrameStepMs);
            // The short real sleeps let the real frame timer fire between steps; moving the test's
            // clock alone would bring no timer message. Several rounds let a message that was
            // posted by another one be handled too.
            for (int i = 0; i < 3; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                Pump();
            }
        }
        return window.nPaints - nBefore;
    }
    // The frame timer runs on the real clock: on a busy machine a frame asked for under the
    // test's clock may come late. With the test's clock held, it is let in until a while goes
    // by without a paint.
    static void LetLateFramesIn(const CScriptedDivantaWnd& window)
    {
        const auto quiet = std::chrono::milliseconds(150);
        // The limit keeps a window that never stops painting from holding the test for ever; the
        // count of frames that follows then shows it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int nSeen = window.nPaints;
        auto lastPaint = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end && std::chrono::steady_clock::now() - lastPaint < quiet) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Pump();
            if (window.nPaints != nSeen) {
                // Each paint starts the quiet time again, so the loop ends 150 ms of real time
                // after the last one, or at the limit.
                nSeen = window.nPaints;
                lastPaint = std::chrono::steady_clock::now();
            }
        }
    }
    static constexpr uint64_t kFrameStepMs = 17;
    // The picture is a dark blue with full alpha and holds no white, so white pixels found later
    // come from something drawn over it. The setting is written last, once both the XML and the
    // picture are there.
    void WriteOpaqueSkin()
    {
        const std::shared_ptr<CGdiSurface> spPicture = CGdiSurface::Create(64, 64);
        ASSERT_TRUE(spPicture);
        spPicture->Clear(0xFF102040);
        // This also creates the skin's folder, which SavePng needs below.
        WriteSkin("Opaque", "<ZNFS Version=\"2.3\"><Animation><Background Bitmap=\"Back.png\" Mode=\"0\"/>"
                            "</Animation></ZNFS>");
        ASSERT_TRUE(spPicture->SavePng((m_skins / "Opaque" / "Back.png").string()));
        ChooseSkin(u"Opaque");
    }
    // Sends straight to the window procedure, so recorded actions and events can be read on return
    // without Pump(). x goes into the low word and y into the high word, as Win32 mouse messages
    // expect.
    void Send(UINT nMessage, WPARAM wParam, int x, int y)
    {
        SendMessageW(m_window.GetHwnd(), nMessage, wParam, MAKELPARAM(WORD(x), WORD(y)));
    }

    fs::path m_skins;
    std::vector<std::string> m_astrBoxes;
    VXWnd m_parent;
    CScriptedDivantaWnd m_window;
};

// Sends raw keys and mouse messages and compares the whole recorded lists, so an extra, missing or
// reordered entry fails as well as a wrong one.
TEST_F(CDivantaWndTest, KeysBecomeActionsAndGesturesBecomeScreenEvents)
{
    WriteSkin("Plain", "<ZNFS Version=\"2.3\"/>");
    ChooseSkin(u"Plain");
    ASSERT_TRUE(m_window.Create(VXWndRef::FromHwnd(m_parent.GetHwnd())));
    // A height alone is not enough to start the layout; it begins with the first size that has
    // both a width and a height.
    SetWindowPos(m_window.GetHwnd(), nullptr, 0, 0, 0, 300, SWP_NOZORDER);
    EXPECT_FALSE(m_window.IsLayoutStarted()) << "a zero width does nothing";
    SetWindowPos(m_window.GetHwnd(), nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    EXPECT_TRUE(m_window.IsLayoutStarted());
    // The chosen skin loaded without a complaint.
    EXPECT_TRUE(m_astrBoxes.empty());

    // Seven keys give eight actions: Space is first offered as "22,32" and then, not taken,
    // becomes "13,0". The letter A yields only its offer, "22,65".
    for (BYTE nKey : {VK_LEFT, VK_RETURN, VK_ESCAPE, VK_APPS, VK_SPACE, VK_BACK, BYTE('A')})
        Send(WM_KEYDOWN, nKey, 0, 0);
    EXPECT_EQ(m_window.aActions,
              (std::vector<std::string>{"1,0", "5,0", "0,-999", "8,-1", "22,32", "13,0", "22,8", "22,65"}))
        << "Space and Backspace that no screen takes play and go back";

    // The second move to the same point must add nothing, as Windows may repeat a move while the
    // pointer rests.
    Send(WM_MOUSEMOVE, 0, 50, 60);
    Send(WM_MOUSEMOVE, 0, 50, 60);
    // This press moves by 6 and 5, a distance of sqrt(61) = 7.8, and so stays a click, reported as
    // event 9 at the point of release.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 106, 105);
    Send(WM_LBUTTONUP, 0, 106, 105);
    // This one moves by 5 and 7, sqrt(74) = 8.6, and becomes a drag. Events 25, 26 and 27 all name
    // the point of the press, 100,100, and carry the pointer's place as parameter. The start is
    // followed at once by a move to the same place, and the release at 130,110 gives a last move
    // before the end.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 105, 107);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 120, 107);
    Send(WM_LBUTTONUP, 0, 130, 110);
    Send(WM_RBUTTONUP, 0, 7, 8);
    const std::string strAt100 = "@100,100:";
    EXPECT_EQ(m_window.aEvents,
              (std::vector<std::string>{"24@50,60:3932210", "9@106,105:6881386", "25" + strAt100 + "7012457",
                                        "26" + strAt100 + "7012457", "26" + strAt100 + "7012472",
                                        "26" + strAt100 + "7209090", "27" + strAt100 + "7209090", "8@7,8:524295"}))
        << "a hover once per point; 7.8 px is a click, 8.6 px a drag";

    m_window.aEvents.clear();
    const CWString strSize = CDivantaOptionsPage::RowPath(u"Appearance", u"Size: %s%");
    // The wheel's turn is the high word of wParam, signed, so -120 is one notch towards the user.
    // The parameter recorded is that turn, not a point.
    SendMessageW(m_window.GetHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(10, 10));
    EXPECT_EQ(m_window.aEvents, std::vector<std::string>{"12@10,10:-120"});
    CInputInjector::Key(VK_CONTROL, EKeyAction::Press);
    // The injected key travels through the input queue, whereas the wheel message is sent directly
    // and would overtake it without this Pump().
    Pump();
    SendMessageW(m_window.GetHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(10, 10));
    // Released before the checks, so that the Ctrl key does not stay down for later tests.
    CInputInjector::Key(VK_CONTROL, EKeyAction::Release);
    Pump();
    EXPECT_EQ(m_window.aEvents.size(), 1U) << "Ctrl+wheel never reaches a screen";
    EXPECT_EQ(m_window.GetOptions().GetRows().GetRowValueNumber(strSize), 105) << "it zooms the interface";
    m_window.Destroy();
}

// Posts input without pumping, so that it is still waiting in the queue when the busy text is set,
// then looks at what is left of it.
TEST_F(CDivantaWndTest, TheBusyTextDropsQueuedKeysAndClicksButNothingElse)
{
    WriteSkin("Plain", "<ZNFS Version=\"2.3\"/>");
    ChooseSkin(u"Plain");
    ASSERT_TRUE(m_window.Create(VXWndRef::FromHwnd(m_parent.GetHwnd())));
    SetWindowPos(m_window.GetHwnd(), nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Lets out what creating and showing the window brought, so that the lists cleared below hold
    // only the posted input.
    Pump();
    m_window.aActions.clear();
    m_window.aEvents.clear();
    const HWND hWnd = m_window.GetHwnd();
    // Had these survived, each would have added an action of its own, and the comparison with a
    // single "5,0" would fail.
    for (WPARAM nKey : {WPARAM(VK_DOWN), WPARAM(VK_DOWN), WPARAM(VK_RETURN)})
        PostMessageW(hWnd, WM_KEYDOWN, nKey, 0);
    PostMessageW(hWnd, WM_CHAR, 'a', 0);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
    // A right click would otherwise show up as event 8 at 30,40, and the move before it as a
    // hover.
    PostMessageW(hWnd, WM_RBUTTONUP, 0, MAKELPARAM(30, 40));
    // A command for the window is not input: it stays.
    PostMessageW(hWnd, WM_HVCOMMAND, 22006, 0);
    EXPECT_EQ(1, m_window.ShowBusyText(u"Starting playback..."));
    EXPECT_EQ(m_window.GetBusyText(), u"Starting playback...");
    Pump();
    EXPECT_EQ(m_window.aActions, std::vector<std::string>{"5,0"}) << "only the command's Enter";
    EXPECT_TRUE(m_window.aEvents.empty());

    // Posted while the text is still up: taking the text away has to drop it just as putting the
    // text up did.
    PostMessageW(hWnd, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(1, m_window.ShowBusyText(CWString()));
    EXPECT_TRUE(m_window.GetBusyText().IsEmpty());
    Pump();
    EXPECT_EQ(m_window.aActions.size(), 1U) << "clearing the text drops what came meanwhile";
    PostMessageW(hWnd, WM_KEYDOWN, VK_LEFT, 0);
    Pump();
    EXPECT_EQ(m_window.aActions.back(), "1,0") << "keys after it are taken again";
    m_window.Destroy();
}

// The broken file is chosen while one good skin is there to fall back on, so the name in the
// message is known.
TEST_F(CDivantaWndTest, AChosenSkinThatFailsFallsBackOnceAndLeavesTheSetting)
{
    WriteSkin("Good", "<ZNFS Version=\"2.3\"><Skin Name=\"Good\"/></ZNFS>");
    WriteSkin("Broken", "<ZNFS Version=\"2.3\"><Skin");
    ChooseSkin(u"Broken");
    ASSERT_TRUE(m_window.Create(VXWndRef::FromHwnd(m_parent.GetHwnd())));
    ASSERT_EQ(m_astrBoxes.size(), 1U);
    EXPECT_NE(m_astrBoxes[0].find("could not load the desired skin. It has loaded 'Good' instead."), std::string::npos)
        << m_astrBoxes[0];
    EXPECT_EQ(m_window.GetTheme().GetSkin().GetName(), CWString(u"Good"));
    // Both calls look at the skin again and must be content with the fallback, though the setting
    // still names the broken one.
    EXPECT_EQ(m_window.Refresh(1), 1);
    EXPECT_EQ(m_window.CheckSkin(), 1);
    EXPECT_EQ(m_astrBoxes.size(), 1U) << "told once, not at every refresh";
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kDivantaSettingsSection, key));
    EXPECT_EQ(key.ReadString(u"Skin Path (2)"), CDivantaOptionsPage::GetSkinFilePath(u"Broken"))
        << "the user's choice stays";
    m_window.Destroy();
}

// Background modes 1 (a box) and 2 (a sphere) put the skin's background on the engine's sky as
// a texture, so the engine's own frame shows it; mode 0 draws the opaque picture over each
// frame instead, and the engine, told that it is covered, draws none.
TEST_F(CDivantaWndTest, ASkyBackgroundIsATextureOfTheEnginesFrame)
{
    const std::shared_ptr<CGdiSurface> spPicture = CGdiSurface::Create(64, 64);
    ASSERT_TRUE(spPicture);
    spPicture->Clear(0xFFD02010);
    for (const char* pszMode : {"0", "1", "2"}) {
        SCOPED_TRACE(std::string("mode ") + pszMode);
        const std::string strName = std::string("Sky") + pszMode;
        WriteSkin(strName, std::string("<ZNFS Version=\"2.3\"><Animation><Background Bitmap=\"Sky.png\" Mode=\"") +
                               pszMode + "\"/></Animation></ZNFS>");
        // The picture has to be in the folder before the window is created, as the background is
        // loaded with the skin.
        ASSERT_TRUE(spPicture->SavePng((m_skins / strName / "Sky.png").string()));
        ChooseSkin(CWString::FromUtf8(strName).GetString());
        // Every mode gets a new window, since the skin is chosen by the setting at creation.
        CScriptedDivantaWnd window;
        ASSERT_TRUE(window.Create(VXWndRef::FromHwnd(m_parent.GetHwnd())));
        SetWindowPos(window.GetHwnd(), nullptr, 0, 0, 320, 240, SWP_NOZORDER | SWP_SHOWWINDOW);
        UpdateWindow(window.GetHwnd());
        CDXCore& engine = window.GetEngine();
        ASSERT_TRUE(engine.IsInitialized());
        VXPaintImage frame;
        ASSERT_TRUE(frame.SetSize(320, 240));
        // A frame is copied only if Render() says that one was drawn; for mode 0 it must not come
        // to that.
        const bool bFrame = engine.Render() && engine.CopyFrameTo(frame.GetDC(), 0, 0);
        if (pszMode[0] == '0') {
            EXPECT_FALSE(bFrame) << "the engine drew a frame that the background covers";
            window.Destroy();
            continue;
        }
        ASSERT_TRUE(bFrame);
        // GDI may hold back drawing calls in a batch, so they are flushed before the bitmap's
        // memory is read directly.
        GdiFlush();
        // Row 120, column 160 of a frame 320 pixels wide is index 38560. The picture's colour is
        // 208, 32, 16, and the loose limits below leave room for what drawing it as a texture does
        // to it.
        const uint32_t nCentre = frame.GetBits()[120 * 320 + 160];
        const int r = int(nCentre >> 16 & 0xFF), g = int(nCentre >> 8 & 0xFF), b = int(nCentre & 0xFF);
        EXPECT_TRUE(r > 150 && g < 80 && b < 60) << "centre " << r << "," << g << "," << b;
        window.Destroy();
    }
}

// Over a skin's opaque background the window draws the shown texts and the engine's
// statistics; the texts stay the root's last object, over everything the scene holds.
TEST_F(CDivantaWndTest, ShownTextsAndTheStatisticsShowOverAnOpaqueBackground)
{
    WriteOpaqueSkin();
    ASSERT_TRUE(m_window.Create(VXWndRef::FromHwnd(m_parent.GetHwnd())));
    SetWindowPos(m_window.GetHwnd(), nullptr, 0, 0, 320, 240, SWP_NOZORDER | SWP_SHOWWINDOW);
    CDXCore& engine = m_window.GetEngine();
    ASSERT_TRUE(engine.IsInitialized());
    // The white pixels of the window's part, once painted anew.
    const auto whiteIn = [this](const RECT& rc) {
        InvalidateRect(m_window.GetHwnd(), nullptr, FALSE);
        UpdateWindow(m_window.GetHwnd());
        const HDC hdc = GetDC(m_window.GetHwnd());
        int nWhite = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                nWhite += GetPixel(hdc, x, y) == RGB(255, 255, 255) ? 1 : 0;
        ReleaseDC(m_window.GetHwnd(), hdc);
        return nWhite;
    };
    const RECT rcMiddle{0, 80, 320, 160};
    const RECT rcTopLeft{0, 0, 200, 40};
    // Both parts must start without white, or the counts after the text and the statistics would
    // prove nothing.
    ASSERT_EQ(0, whiteIn(rcMiddle));
    ASSERT_EQ(0, whiteIn(rcTopLeft));

    // The colour has all its bits set, which is the white that whiteIn counts.
    m_window.GetTheme().ShowText(u"HELLO", UINT32_MAX, 5000.0F, 1, 0, 0);
    CDXObject* pCaptions = m_window.GetTheme().GetCaptions();
    ASSERT_NE(nullptr, pCaptions);
    CDXObject* pRoot = engine.GetRoot();
    EXPECT_EQ(pRoot, pCaptions->GetParent());
    EXPECT_GT(whiteIn(rcMiddle), 100) << "the text does not show over the background";
    // A child added after the texts takes their last place; showing a text again must move them
    // behind it once more.
    auto* pLater = new CDXObject(&engine);
    pRoot->AddChild(pLater);
    m_window.GetTheme().ShowText(u"AGAIN", UINT32_MAX, 5000.0F, 1, 0, 0);
    EXPECT_EQ(pCaptions, pRoot->GetChild(pRoot->GetChildCount() - 1)) << "the texts go last again";
    // Two calls leave one caption, so the second text took the first one's place.
    EXPECT_EQ(1, m_window.GetTheme().GetCaptions()->GetCaptionCount());
    pRoot->RemoveChild(pLater);

    EXPECT_EQ(1, engine.CycleStatistics());
    EXPECT_GT(whiteIn(rcTopLeft), 50) << "the statistics do not show over the background";
    m_window.Destroy();
}

// Once the intro has faded in, a screen where nothing moves draws no frames; a key draws one,
// and a text shown draws frames while it fades in and out, then none again.
TEST_F(CDivantaWndTest, AScreenAtRestDrawsNoFramesUntilSomethingChanges)
{
    // The frame timer has the window repainted through the UI thread's tasks; the window is made
    // here, under the test's clock, that its engine's time follows.
    ASSERT_TRUE(AttachUiThread());
    WriteOpaqueSkin();
    CScriptedDivantaWnd window;
    ASSERT_TRUE(window.Create(VXWndRef::FromHwnd(m_parent.GetHwnd())));
    SetWindowPos(window.GetHwnd(), nullptr, 0, 0, 320, 240, SWP_NOZORDER | SWP_SHOWWINDOW);
    ASSERT_TRUE(window.GetEngine().IsInitialized());
    // 3000 ms are 177 steps; only more than 30 paints are asked for, as a busy machine may miss
    // many of them.
    EXPECT_GT(PaintsOver(window, 3000), 30) << "the intro fades in frame by frame";
    LetLateFramesIn(window);
    // Zero can be asked for only because the late frames were let in just before; one left over
    // would count here.
    EXPECT_EQ(0, PaintsOver(window, 400)) << "frames of a screen at rest";

    SendMessageW(window.GetHwnd(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_GE(PaintsOver(window, 200), 1) << "a key draws a frame";
    (void)PaintsOver(window, 200);

    // Its 600 ms outlast the 500 measured next, so the paints counted fall within the text's life.
    window.GetTheme().ShowText(u"HELLO", UINT32_MAX, 600.0F, 1, 0, 0);
    EXPECT_GT(PaintsOver(window, 500), 5) << "the text fades frame by frame";
    // A slow frame ages a text by a third of its time at most: on a busy machine it may take
    // longer than its time to go.
    for (int nMs = 0; nMs < 10000 && window.GetTheme().GetCaptions()->GetCaptionCount() > 0; nMs += 100)
        (void)PaintsOver(window, 100);
    EXPECT_EQ(0, window.GetTheme().GetCaptions()->GetCaptionCount()) << "the text does not go";
    LetLateFramesIn(window);
    EXPECT_EQ(0, PaintsOver(window, 400)) << "frames once the text has gone";
    window.Destroy();
    // The window goes first and the UI thread is given up last, as the frame timer's repaints pass
    // through that thread's tasks.
    DetachUiThread();
}

// The only skin there has version 2.2 and is not accepted, where the other tests' 2.3 is, so there
// is nothing to fall back on and creation fails with one message.
TEST_F(CDivantaWndTest, WithoutAnySkinTheInterfaceDoesNotOpen)
{
    WriteSkin("Old", "<ZNFS Version=\"2.2\"/>");
    CDivantaContainerWnd container;
    EXPECT_EQ(container.Create(VXWndRef::FromHwnd(m_parent.GetHwnd())), 0);
    EXPECT_EQ(container.GetDivantaWnd(), nullptr);
    ASSERT_EQ(m_astrBoxes.size(), 1U);
    EXPECT_NE(m_astrBoxes[0].find("could not find any Divanta skins. Please reinstall the latest version of"),
              std::string::npos);
    // A container without its window can still be asked: it answers 0 to both calls.
    EXPECT_EQ(container.ShowView(1), 0);
    EXPECT_EQ(container.IsPlayingNowShown(), 0);
}

// Goes through the program's shared services, as a command would, and follows the two positions
// that the interface keeps: one opened at a location, the other at home.
TEST_F(CDivantaWndTest, TheCommandsReachTheInterfaceThroughItsContainer)
{
    WriteSkin("Plain", "<ZNFS Version=\"2.3\"/>");
    ChooseSkin(u"Plain");
    InstallDivanta();
    IHVGeneralCommandServices& services = GetProgramGeneralCommandServices();
    EXPECT_TRUE(GetUIModeWindows().OffersDivanta());
    EXPECT_FALSE(services.HasDivantaContainer()) << "none before the mode asks for it";
    ASSERT_NE(GetUIModeWindows().GetFullScreenContainer(m_parent.GetHwnd()), nullptr);
    EXPECT_TRUE(services.HasDivantaContainer());
    CDivantaStateHolder& holder = GetDivantaStateHolder();
    (void)holder.GetCurrent(true);
    EXPECT_FALSE(services.DivantaCurrentHasOpenedLevels());
    services.ShowDivantaLocation(3);
    EXPECT_EQ(GetDivantaCurrentItem().GetPath().GetAtOrEmpty(1), GetProductText(31)) << "audio in the library";
    EXPECT_TRUE(services.DivantaCurrentHasOpenedLevels());
    // From here the opened position is the other one and the home position the current. Trying
    // without keep stays at home; trying with keep goes back to the opened one, as the checks
    // below show in turn.
    services.DivantaSwitchToOther();
    EXPECT_FALSE(services.DivantaCurrentHasOpenedLevels()) << "a fresh home position";
    EXPECT_TRUE(services.DivantaTryOther(false));
    EXPECT_FALSE(services.DivantaCurrentHasOpenedLevels()) << "without keep the switch is undone";
    EXPECT_TRUE(services.DivantaTryOther(true));
    EXPECT_TRUE(services.DivantaCurrentHasOpenedLevels());
    // Only the container goes; the position read below belongs to the state holder.
    GetUIModeWindows().DestroyDivanta();
    EXPECT_FALSE(services.HasDivantaContainer());
    EXPECT_EQ(GetDivantaCurrentItem().GetPath().GetAtOrEmpty(1), GetProductText(31))
        << "the position outlives the window";
    (void)holder.GetCurrent(true);
    // These calls take back what InstallDivanta() put in place, and the options page gets an empty
    // maker, so later tests do not meet this one's interface.
    SetProgramDivantaHost(nullptr);
    SetUIModeWindows(nullptr);
    RegisterOptionsPage(kDivantaOptionsCreateId, OptionsPageMaker());
}

// A zone's Play goes to the interface's list while it shows, and a play that jumps to Playing
// Now shows the interface's Playing Now view.
TEST_F(CDivantaWndTest, TheZonesPlayAndJumpReachTheInterface)
{
    WriteSkin("Plain", "<ZNFS Version=\"2.3\"/>");
    ChooseSkin(u"Plain");
    InstallDivanta();
    EXPECT_FALSE(GetPlayerZoneServices().fnRunInterfaceCommand(nullptr, 10001, 0)) << "no interface, the zone plays";
    ASSERT_NE(GetUIModeWindows().GetFullScreenContainer(m_parent.GetHwnd()), nullptr);
    (void)GetDivantaStateHolder().GetCurrent(true);
    SPlayerZoneServices zoneServices;
    // The command is taken only when the interface exists and is the mode in use, so the test
    // reports mode 3 itself.
    zoneServices.fnGetUIMode = [] { return 3; };
    // This adds to what InstallDivanta() set up and does not replace it: fnRunInterfaceCommand is
    // still there for the next call.
    AddPlayerZoneServices(std::move(zoneServices));
    EXPECT_TRUE(GetPlayerZoneServices().fnRunInterfaceCommand(nullptr, 10001, 0));
    EXPECT_FALSE(GetDivantaCurrentItem().IsPlayingNowView());
    JumpOnPlay(nullptr, nullptr, 2, 1);
    EXPECT_TRUE(GetDivantaCurrentItem().IsPlayingNowView());
    GetUIModeWindows().DestroyDivanta();
    (void)GetDivantaStateHolder().GetCurrent(true);
    // Must follow the test's own additions, as the mode function would otherwise go on reporting 3
    // to later tests.
    ResetPlayerZoneServices();
    ResetPlaybackUsageServices();
    SetProgramDivantaHost(nullptr);
    SetUIModeWindows(nullptr);
    RegisterOptionsPage(kDivantaOptionsCreateId, OptionsPageMaker());
}

// The choices are the items of the box's list: the arrow keys move its selection, wrapping at
// the ends after a pause, Enter answers the selected one and a click the one under the pointer.
TEST_F(CDivantaWndTest, AChoiceScreensListTakesTheKeysAndClicksOfItsChoices)
{
    WriteSkin("Plain", "<ZNFS Version=\"2.3\"/>");
    ChooseSkin(u"Plain");
    ASSERT_TRUE(AttachUiThread());
    ASSERT_TRUE(m_window.Create(VXWndRef::FromHwnd(m_parent.GetHwnd())));
    SetWindowPos(m_window.GetHwnd(), nullptr, 0, 0, 640, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    SMessageBoxRequest request;
    request.m_strText = u"Which?";
    request.m_astrButtons = {u"Alpha", u"Beta", u"Gamma"};
    request.m_strDefaultButton = u"Beta";
    request.m_strCancelButton = u"Alpha";
    // What is seen from inside the running screen is kept here, since the list is gone once the
    // screen is answered.
    struct SSeen {
        int nItems = 0;
        std::vector<int> anSelections;
        bool bInBox = true;
    };
    const auto RunWith = [&](CDivantaChoiceScreen& screen, SSeen& seen, const std::function<void()>& fnInput) {
        // Run() returns only when the screen is done, so the input is posted beforehand as a task
        // that runs inside it. The references it captures stay valid because that happens before
        // RunWith returns.
        ASSERT_TRUE(PostToUiThread([&] {
            CDivantaScreenObjectList* pList = screen.GetList();
            ASSERT_NE(pList, nullptr);
            seen.nItems = pList->GetCount();
            const VXRect& rcBox = screen.GetBoxRect();
            for (int i = 0; i < pList->GetCount(); ++i) {
                const VXRect rc = pList->GetItemRect(i);
                // The right and bottom edges of a rectangle lie just outside it, so an item may
                // share them with the box.
                seen.bInBox = seen.bInBox && !rc.IsRectEmpty() && rc.left >= rcBox.left && rc.top >= rcBox.top &&
                              rc.right <= rcBox.right && rc.bottom <= rcBox.bottom;
            }
            seen.anSelections.push_back(screen.GetSelection());
            fnInput();
            // Unanswered, it would wait for ever.
            if (!screen.IsDone())
                screen.Close();
        }));
        screen.Run();
    };

    CDivantaChoiceScreen byKeys(&m_window.GetTheme(), request);
    SSeen keys;
    RunWith(byKeys, keys, [&] {
        for (BYTE nKey : {VK_DOWN, VK_DOWN, VK_UP, VK_UP}) {
            // Without the pause a key at either end would not wrap. The trace starts at Beta, 1:
            // Down gives 2, Down wraps to 0, Up wraps to 2 and Up gives 1, which Enter answers.
            Clock().Advance(600);
            Send(WM_KEYDOWN, nKey, 0, 0);
            keys.anSelections.push_back(byKeys.GetSelection());
        }
        Send(WM_KEYDOWN, VK_RETURN, 0, 0);
    });
    EXPECT_EQ(3, keys.nItems);
    EXPECT_TRUE(keys.bInBox);
    EXPECT_EQ((std::vector<int>{1, 2, 0, 2, 1}), keys.anSelections) << "from the default, wrapping at the ends";
    EXPECT_EQ(u"Beta", byKeys.GetAnswer().m_strButton);
    EXPECT_EQ(nullptr, byKeys.GetList()) << "the list goes with the answer";

    // A prompt whose text is wider than its line shows the text's end, the cursor "_" last,
    // where the typing goes on: the line's rightmost ink is the cursor's stroke at the foot.
    SMessageBoxRequest prompt;
    prompt.m_strText = u"Name?";
    prompt.m_bPrompt = true;
    // Eighty wide letters are more than a line of this 640-pixel window holds, so part of the text
    // must be left out.
    prompt.m_strDefaultInput = std::u16string(80, u'W');
    prompt.m_astrButtons = {u"Save", u"Cancel"};
    prompt.m_strCancelButton = u"Cancel";
    CDivantaChoiceScreen typing(&m_window.GetTheme(), prompt);
    int nRightmost = -1;
    bool bCursorLast = false;
    // Drawn from a task for the same reason as above; the frame is the screen's own size, so its
    // coordinates serve as pixel positions. If there is no edit line, nRightmost stays -1 and the
    // check after Run() fails.
    ASSERT_TRUE(PostToUiThread([&] {
        const VXRect rcEdit = typing.GetEditRect();
        VXPaintImage frame;
        if (!rcEdit.IsRectEmpty() && frame.SetSize(640, 400)) {
            frame.Clear();
            typing.Draw(frame.GetDC());
            GdiFlush();
            // The box's own colour is what the line's first pixel shows.
            const uint32_t nBox = frame.GetBits()[size_t(rcEdit.top) * 640 + size_t(rcEdit.left)];
            const auto Ink = [&frame, nBox](int x, int y) {
                return frame.GetBits()[size_t(y) * 640 + size_t(x)] != nBox;
            };
            // Searches column by column from the right edge and stops at the first pixel that
            // differs from the box's colour.
            for (int x = rcEdit.right - 1; x >= rcEdit.left && nRightmost < 0; --x)
                for (int y = rcEdit.top; y < rcEdit.bottom && nRightmost < 0; ++y)
                    if (Ink(x, y))
                        nRightmost = x;
            bCursorLast = nRightmost >= 0;
            for (int y = rcEdit.top; y < rcEdit.top + rcEdit.Height() * 3 / 5 && nRightmost >= 0; ++y)
                bCursorLast = bCursorLast && !Ink(nRightmost, y);
        }
        typing.Close();
    }));
    typing.Run();
    EXPECT_GE(nRightmost, 0) << "the edit line shows no text";
    EXPECT_TRUE(bCursorLast) << "the line's end is not the cursor: the text's end is cut off";

    CDivantaChoiceScreen byClick(&m_window.GetTheme(), request);
    SSeen clicks;
    RunWith(byClick, clicks, [&] {
        CDivantaScreenObjectList& list = *byClick.GetList();
        // Taken as a copy before the click, because the answer removes the list; item 2 is Gamma,
        // which is neither the default nor the cancel button.
        const VXRect rc = list.GetItemRect(2);
        (void)list.HandleAction(eDivantaActionClick,
                                DivantaParamFromPoint(POINT{rc.CenterPoint().x, rc.CenterPoint().y}));
    });
    EXPECT_EQ(u"Gamma", byClick.GetAnswer().m_strButton);
    m_window.Destroy();
    DetachUiThread();
}

} // namespace

// Asks the same question under changing conditions and changes one at a time, so each refusal has
// a single cause.
TEST_F(CDivantaWndTest, MessageBoxesShowInsideOnlyWhileTheEngineDrawsAndNoPopupOfTheProgramHasTheFocus)
{
    WriteSkin("Plain", "<ZNFS Version=\"2.3\"/>");
    ChooseSkin(u"Plain");
    // The interface inside a window with a frame, as in the main window.
    VXWnd frame;
    ASSERT_TRUE(CreateTop(&frame, VXRect(0, 0, 640, 400), true, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(m_window.Create(VXWndRef::FromHwnd(frame.GetHwnd())));
    SetWindowPos(m_window.GetHwnd(), nullptr, 0, 0, 640, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    // The host refuses while no engine draws, so the engine is made ready here and not left to a
    // first paint.
    ASSERT_EQ(1, m_window.EnsureEngine());
    ::SetFocus(m_window.GetHwnd());
    SMessageBoxRequest request;
    request.m_strText = u"Which?";
    request.m_astrButtons = {u"Alpha", u"Cancel"};
    IDivantaMessageBoxHost* pHost = GetDivantaMessageBoxHost();
    ASSERT_NE(nullptr, pHost);
    EXPECT_NE(nullptr, pHost->CreateMessageBox(request)) << "drawn as a choice screen";

    // A dialog of the program over the interface keeps its questions as ordinary boxes.
    VXWnd dialog;
    ASSERT_TRUE(CreateTop(&dialog, VXRect(10, 10, 200, 100)));
    ::SetFocus(dialog.GetHwnd());
    EXPECT_EQ(nullptr, pHost->CreateMessageBox(request)) << "a popup has the focus";
    dialog.Destroy();
    ::SetFocus(m_window.GetHwnd());
    EXPECT_NE(nullptr, pHost->CreateMessageBox(request));

    // Without a drawing engine a choice screen would never be seen.
    (void)m_window.GetEngine().Terminate();
    EXPECT_EQ(nullptr, pHost->CreateMessageBox(request)) << "no engine draws the interface";
    m_window.Destroy();
    frame.Destroy();
}
