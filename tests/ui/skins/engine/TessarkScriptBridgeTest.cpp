/*
 * Loads small skins written to disk and checks how the engine's script and the window's items act
 * on each other. The fixture writes the pictures, main.xml and main.js, and a test may replace
 * them before it calls Load(). Events then reach the script through FireEvent, a load or unload,
 * or a hosted control. The results are read back from item fields, painted pixels, the window's
 * place and the message boxes collected in m_astrBoxes. The tests share the global engine, so
 * TearDown unloads the skin before the next test starts.
 */
#include "ui/skins/engine/TessarkScriptBridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "system/tools/MessageBox.h"
#include "TessarkTestSupport.h"
#include "ui/framework/kit/AxTestControl.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/engine/TessarkWnd.h"

namespace fs = std::filesystem;

namespace {

using tessark_test::WriteBmp;
using tessark_test::WriteText;

// A skin whose script moves its button on a click and counts its loads in a state value.
constexpr const char* kSkin =
    "<ZNS Version=\"1.0\"><Extras><Entry Type=\"Script\" File=\"main.js\"/></Extras>"
    "<Window Name=\"Main\" Type=\"Main\" Bitmap=\"Back.bmp\" TransColor=\"FF00FF\"><Buttons>"
    "<Entry Name=\"Play\" NumberImages=\"3\" Bitmap=\"Button.bmp\" Position=\"10,10\"/></Buttons>"
    "<InfoDisplays><Entry Name=\"Title\" Rect=\"0,40,120,60\"/></InfoDisplays>"
    "<Events><Entry Event=\"OnInitialize\" Action=\"Script\" ActionData=\"start\"/>"
    "<Entry Event=\"OnExit\" Action=\"Script\" ActionData=\"stop\"/>"
    "<Entry Item=\"Play\" Event=\"OnClick\" Action=\"Script\" ActionData=\"moveIt\"/>"
    "<Entry Event=\"OnWhere\" Action=\"Script\" ActionData=\"where\"/>"
    "<Entry Event=\"OnAsk\" Action=\"Script\" ActionData=\"minimized\"/></Events></Window></ZNS>";

// The first argument of GetSkinItem picks the item list: 0 finds the button and 3 the info
// display. In start(), a missing 'runs' value counts as 0, so the first load gives 1. The stored
// value has to come back as a number: the string '1' plus 1 would give 'run 11' on the second
// load, not 'run 2'.
constexpr const char* kScript =
    "function start() {\n"
    "  var n = GetStateValue('runs');\n"
    "  SetStateValue('runs', (n ? n : 0) + 1);\n"
    "  Main.GetSkinItem(0, 'Play').Tooltip = 'run ' + GetStateValue('runs');\n"
    "}\n"
    "function stop() { SaveSkinState(); }\n"
    "function moveIt(a) {\n"
    "  Main.GetSkinItem(0, 'Play').SetPosition(30, 25);\n"
    "  Main.GetSkinItem(3, 'Title').Text = 'clicked ' + a;\n"
    "}\n"
    "function where() {\n"
    "  Main.GetSkinItem(3, 'Title').Text = Main.Left + ',' + Main.Top + ',' + Main.Width;\n"
    "}\n"
    "function minimized() { Main.GetSkinItem(3, 'Title').Text = '' + Tessark.IsMinimized(); }\n";

class TessarkScriptBridgeTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        // Collects the text of each box and answers it at once, so no test waits for a user. It is
        // set before the skin is loaded so that boxes raised during loading are collected too.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            return SMessageBoxAnswer{};
        });
        m_skin = HomePath() / "Skin";
        fs::create_directories(m_skin);
        // The 6 by 6 corner takes WriteBmp's default key colour, FF00FF, which is the TransColor
        // of the window in kSkin.
        WriteBmp(m_skin / "Back.bmp", 120, 60, 0x203040, 6);
        // Three button images lie side by side, so NumberImages="3" makes the button 60 / 3 = 20
        // pixels wide.
        WriteBmp(m_skin / "Button.bmp", 60, 20, 0x40A0E0);
        WriteText(m_skin / "main.xml", kSkin);
        WriteText(m_skin / "main.js", kScript);
    }
    void TearDown() override
    {
        // Unloading comes first because it runs the OnExit script, which saves state into the skin
        // folder and may raise boxes. Some tests have already unloaded by then, so unloading with
        // no skin loaded has to work as well.
        TessarkUnloadSkin(g_TessarkEngine);
        // The responder captured this fixture and must not outlive it.
        SetMessageBoxResponder(nullptr);
        kit_test::CKitTest::TearDown();
    }
    // Returns 1 when the skin was loaded. The files are read as they stand at this moment, so a
    // test that wants another skin has to write it first.
    int Load() { return TessarkLoadSkin(g_TessarkEngine, CWString::FromUtf8(m_skin.string())); }
    // Needs a loaded skin, since the main window pointer is used unchecked. The list number also
    // decides which class the caller may cast the result to.
    static CTessarkItem* Item(int nList, const char16_t* pszName)
    {
        return g_TessarkEngine.m_pMainWnd->GetItems().FindItem(nList, CWString(pszName));
    }

    fs::path m_skin;
    std::vector<std::string> m_astrBoxes;
};

TEST_F(TessarkScriptBridgeTest, AnEventRunsTheScriptThatChangesItsItems)
{
    ASSERT_EQ(1, Load());
    ASSERT_NE(nullptr, g_TessarkSkin->m_spScript);
    CTessarkItem* pPlay = Item(eTessarkButton, u"Play");
    ASSERT_NE(nullptr, pPlay);
    EXPECT_EQ(10, pPlay->m_rect.left);

    const CWString strArgument(u"now");
    // The name joins item and event with "::" and so finds the entry with Item="Play" and
    // Event="OnClick". The argument arrives as the parameter of moveIt(), which is how "now" ends
    // up in the title.
    g_TessarkEngine.m_pMainWnd->FireEvent(CWString(u"Play::OnClick"), &strArgument);

    EXPECT_TRUE(m_astrBoxes.empty()) << (m_astrBoxes.empty() ? "" : m_astrBoxes[0]);
    // SetPosition(30, 25) gives the new left and top edge. The right edge has to move along, from
    // 30 to 50, to keep the width at 20.
    EXPECT_EQ(30, pPlay->m_rect.left);
    EXPECT_EQ(25, pPlay->m_rect.top);
    EXPECT_EQ(20, pPlay->m_rect.right - pPlay->m_rect.left) << "moving keeps the size";
    auto* pTitle = static_cast<CTessarkInfoDisplay*>(Item(eTessarkInfoDisplay, u"Title"));
    ASSERT_NE(nullptr, pTitle);
    EXPECT_EQ(u"clicked now", pTitle->m_strText.View());
}

TEST_F(TessarkScriptBridgeTest, TheScriptSeesWhereTheUserDraggedTheWindow)
{
    ASSERT_EQ(1, Load());
    CTessarkWnd* pMain = g_TessarkEngine.m_pMainWnd;
    // The start position is not fixed by the skin, so it is recorded before the drag and the
    // expectation is built from it.
    RECT rc{};
    pMain->GetWindowRect(&rc);
    // The press at 100,20 lies outside the button (10 to 30 both ways) and the title (from row 40
    // down), so it takes hold of the window itself. Moving to 110,25 drags it by 10 and 5.
    pMain->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 20));
    pMain->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 25));
    pMain->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(110, 25));

    pMain->FireEvent(CWString(u"OnWhere"));
    const auto* pTitle = static_cast<CTessarkInfoDisplay*>(Item(eTessarkInfoDisplay, u"Title"));
    ASSERT_NE(nullptr, pTitle);
    // The script joins left, top and width with commas. The width is that of Back.bmp, 120; a
    // window that began at 0,0 would give "10,5,120".
    EXPECT_EQ(std::to_string(rc.left + 10) + "," + std::to_string(rc.top + 5) + ",120", pTitle->m_strText.ToUtf8());
    EXPECT_TRUE(m_astrBoxes.empty()) << (m_astrBoxes.empty() ? "" : m_astrBoxes[0]);
}

TEST_F(TessarkScriptBridgeTest, TheScriptKnowsWhenTheSkinIsMinimized)
{
    ASSERT_EQ(1, Load());
    CTessarkWnd* pMain = g_TessarkEngine.m_pMainWnd;
    const auto* pTitle = static_cast<CTessarkInfoDisplay*>(Item(eTessarkInfoDisplay, u"Title"));
    ASSERT_NE(nullptr, pTitle);
    // The title changes only when the script runs, so the event is fired again after each change
    // of state. The script appends the answer to an empty string, so a number would show as "0" or
    // "1" instead of "false" or "true".
    pMain->FireEvent(CWString(u"OnAsk"));
    EXPECT_EQ("false", pTitle->m_strText.ToUtf8());
    TessarkShowSkin(g_TessarkEngine, true);
    pMain->FireEvent(CWString(u"OnAsk"));
    EXPECT_EQ("true", pTitle->m_strText.ToUtf8());
    TessarkShowSkin(g_TessarkEngine, false);
    pMain->FireEvent(CWString(u"OnAsk"));
    EXPECT_EQ("false", pTitle->m_strText.ToUtf8());
    EXPECT_TRUE(m_astrBoxes.empty()) << (m_astrBoxes.empty() ? "" : m_astrBoxes[0]);
}

TEST_F(TessarkScriptBridgeTest, StateSavedAtUnloadIsReadAtTheNextLoadAndHidingKeepsThePlace)
{
    ASSERT_EQ(1, Load());
    // No state exists yet, so start() stores 1 and puts it in the button's tooltip.
    EXPECT_EQ(u"run 1", Item(eTessarkButton, u"Play")->m_strTip.View());
    // Fires OnExit, whose stop() calls SaveSkinState(). That leaves state.xml in the skin folder,
    // where the next load finds the count of 1 and raises it to 2.
    TessarkUnloadSkin(g_TessarkEngine);
    EXPECT_TRUE(fs::exists(m_skin / "state.xml"));

    ASSERT_EQ(1, Load());
    EXPECT_EQ(u"run 2", Item(eTessarkButton, u"Play")->m_strTip.View());

    // Hiding saves where the window is; showing puts it back there.
    CTessarkWnd* pMain = g_TessarkEngine.m_pMainWnd;
    ::SetWindowPos(pMain->GetSafeHwnd(), nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    TessarkShowSkin(g_TessarkEngine, true);
    EXPECT_FALSE(pMain->IsWindowVisible());
    ::SetWindowPos(pMain->GetSafeHwnd(), nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The window was moved to 5,5 while hidden. Without that move it would still be at 200,150,
    // and the checks below would pass even if showing restored nothing.
    TessarkShowSkin(g_TessarkEngine, false);
    RECT rc{};
    pMain->GetWindowRect(&rc);
    EXPECT_TRUE(pMain->IsWindowVisible());
    EXPECT_EQ(200, rc.left);
    EXPECT_EQ(150, rc.top);
    EXPECT_TRUE(m_astrBoxes.empty()) << (m_astrBoxes.empty() ? "" : m_astrBoxes[0]);
}

TEST_F(TessarkScriptBridgeTest, APicturePlaceholderShowsOnlyInsideItsShape)
{
    WriteBmp(m_skin / "Red.bmp", 8, 8, 0xFF0000);
    // The shape has a 4 by 4 corner in the key colour, and the rest is black. The black is not
    // painted: it marks where the picture from Params may show.
    WriteBmp(m_skin / "Shape.bmp", 8, 8, 0x000000, 4);
    WriteText(m_skin / "main.xml",
              "<ZNS Version=\"1.0\"><Window Name=\"Main\" Type=\"Main\" Bitmap=\"Back.bmp\"><Placeholders>"
              "<Entry Name=\"Art\" Type=\"Picture\" Rect=\"20,20,28,28\" Bitmap=\"Shape.bmp\" TransColor=\"FF00FF\">"
              "<Params Picture=\"Red.bmp\"/></Entry></Placeholders></Window></ZNS>");
    ASSERT_EQ(1, Load());
    HDC hDC = CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = CreateCompatibleBitmap(hDC, 120, 60);
    HGDIOBJ hOld = SelectObject(hDC, hBitmap);
    g_TessarkEngine.m_pMainWnd->PaintSkin(hDC);
    // The placeholder starts at 20,20, so this pixel is 1,1 of the shape, inside the cut-out, and
    // 26,26 is 6,6, outside it. The expected colour is the 0x203040 of Back.bmp.
    EXPECT_EQ(RGB(0x20, 0x30, 0x40), GetPixel(hDC, 21, 21)) << "the cut-out corner shows the window";
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(hDC, 26, 26));
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(hDC, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hDC);
    EXPECT_TRUE(m_astrBoxes.empty()) << (m_astrBoxes.empty() ? "" : m_astrBoxes[0]);
}

TEST_F(TessarkScriptBridgeTest, AScriptsSetPictureReachesThePicturePlaceholder)
{
    WriteBmp(m_skin / "First.bmp", 8, 8, 0xFF0000);
    WriteBmp(m_skin / "Second.bmp", 8, 8, 0x00FF00);
    WriteText(m_skin / "main.xml",
              "<ZNS Version=\"1.0\"><Extras><Entry Type=\"Script\" File=\"main.js\"/></Extras>"
              "<Window Name=\"Main\" Type=\"Main\" Bitmap=\"Back.bmp\"><Placeholders>"
              "<Entry Name=\"Art\" Type=\"Picture\" Rect=\"20,20,28,28\"><Params Picture=\"First.bmp\"/></Entry>"
              "</Placeholders><Events><Entry Item=\"Art\" Event=\"Change\" Action=\"Script\" ActionData=\"change\"/>"
              "</Events></Window></ZNS>");
    WriteText(m_skin / "main.js", "function change(a) { Main.GetSkinItem(1, 'Art').SetPicture(a); }\n");
    ASSERT_EQ(1, Load());
    // Paints the whole window into a new bitmap on each call, so the colour comes from this paint
    // and not from an earlier one. The point 24,24 used below is the middle of the placeholder.
    const auto PaintedAt = [](int x, int y) {
        HDC hDC = CreateCompatibleDC(nullptr);
        HBITMAP hBitmap = CreateCompatibleBitmap(hDC, 120, 60);
        HGDIOBJ hOld = SelectObject(hDC, hBitmap);
        g_TessarkEngine.m_pMainWnd->PaintSkin(hDC);
        const COLORREF cr = GetPixel(hDC, x, y);
        SelectObject(hDC, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hDC);
        return cr;
    };
    EXPECT_EQ(RGB(255, 0, 0), PaintedAt(24, 24));
    // The letter case differs from the Second.bmp written above, so the lookup must ignore case.
    const CWString strSecond(u"second.BMP"); // found in the skin folder
    g_TessarkEngine.m_pMainWnd->FireEvent(CWString(u"Art::Change"), &strSecond);
    EXPECT_TRUE(m_astrBoxes.empty()) << (m_astrBoxes.empty() ? "" : m_astrBoxes[0]);
    EXPECT_EQ(RGB(0, 255, 0), PaintedAt(24, 24));
    const CWString strMissing(u"missing.bmp");
    // A picture that can't be loaded raises one box and leaves the placeholder as it was, still
    // green from the event before.
    g_TessarkEngine.m_pMainWnd->FireEvent(CWString(u"Art::Change"), &strMissing);
    ASSERT_EQ(1u, m_astrBoxes.size());
    EXPECT_NE(std::string::npos, m_astrBoxes[0].find("Unable to load picture")) << m_astrBoxes[0];
    EXPECT_EQ(RGB(0, 255, 0), PaintedAt(24, 24)) << "the shown picture stays";
}

TEST_F(TessarkScriptBridgeTest, APlaceholdersControlIsAScriptObjectWhoseEventsRunTheScript)
{
    // COM has to be ready before the skin creates its controls, and it is closed again only after
    // the skin and the control class are gone.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // Declared before the class object, so it outlives it and can still be read after the skin is
    // unloaded.
    ax_test::SAxTestControlState state;
    auto spClass = std::make_unique<ax_test::CAxTestControlClass>(state);
    WriteText(m_skin / "main.xml",
              "<ZNS Version=\"1.0\"><Extras><Entry Type=\"Script\" File=\"main.js\"/></Extras>"
              "<Window Name=\"Main\" Type=\"Main\" Bitmap=\"Back.bmp\"><Placeholders>"
              "<Entry Name=\"Clock\" Type=\"{6A1E0C11-2B7D-4C55-913E-0D527A441001}\" Rect=\"20,10,70,30\"/>"
              "<Entry Name=\"Gone\" Type=\"{6A1E0C11-2B7D-4C55-913E-0D527A4410FF}\" Rect=\"0,0,5,5\"/>"
              "</Placeholders><InfoDisplays><Entry Name=\"Title\" Rect=\"0,40,120,60\"/></InfoDisplays>"
              "<Events><Entry Item=\"Clock\" Event=\"Tick\" Action=\"Script\" ActionData=\"tick\"/>"
              "</Events></Window></ZNS>");
    WriteText(m_skin / "main.js",
              "function tick(a) { Main.GetSkinItem(3, 'Title').Text = 'tick ' + a + ' of ' + Clock.Answer(); }\n");
    ASSERT_EQ(1, Load());
    // Gone's class id differs from Clock's in its last two digits and has no class behind it. Its
    // failure costs one box but not the load, which still returned 1.
    ASSERT_EQ(1u, m_astrBoxes.size()) << "the class nobody made is reported";
    EXPECT_NE(std::string::npos, m_astrBoxes[0].find("Unable to create placeholder object 'Gone'")) << m_astrBoxes[0];

    auto* pClock = static_cast<CTessarkPlaceholder*>(Item(eTessarkPlaceholder, u"Clock"));
    ASSERT_NE(nullptr, pClock);
    auto* pHost = dynamic_cast<CComPlaceholderWnd*>(VXWnd::FromHandle(pClock->m_hControl));
    ASSERT_NE(nullptr, pHost) << "the placeholder hosts the control";
    EXPECT_EQ(::GetParent(pHost->GetHwnd()), g_TessarkEngine.m_pMainWnd->GetSafeHwnd());
    RECT rc{};
    ::GetWindowRect(pHost->GetHwnd(), &rc);
    // The control fills the placeholder's Rect of 20,10,70,30, which is 50 by 20.
    EXPECT_EQ(50, rc.right - rc.left);
    EXPECT_EQ(20, rc.bottom - rc.top);
    // The control's own event goes through the host to the entry with Item="Clock" and
    // Event="Tick", so tick() gets 7. The script then calls back into the control by the
    // placeholder's name, and Answer() returns 42.
    static_cast<ax_test::CAxTestControl*>(pHost->GetControl())->FireEvent(ax_test::kAxTestTickEvent, 7);
    auto* pTitle = static_cast<CTessarkInfoDisplay*>(Item(eTessarkInfoDisplay, u"Title"));
    ASSERT_NE(nullptr, pTitle);
    EXPECT_EQ(u"tick 7 of 42", pTitle->m_strText.View());

    // Unloading must release the control while its class and COM still exist. The counters in
    // state show that no control is left and that its event connections were dropped before it
    // closed.
    TessarkUnloadSkin(g_TessarkEngine);
    EXPECT_EQ(0, state.nLive) << "unloading lets the control go";
    EXPECT_EQ(0u, state.nConnectionsAtClose) << "its events were let go first";
    spClass.reset();
    CoUninitialize();
}

} // namespace
