/*
 * Runs the skin engine as a whole: the tests write bitmaps and a main.xml into a skin folder, load
 * it, send messages to the resulting main window, and check windows, script calls, host calls and
 * pixels. The fixture records message boxes and host calls, so a test can read back what the
 * engine reported. Engine and skin are globals shared by the tests, so TearDown unloads whatever a
 * test leaves loaded. Script callbacks sit on the loaded skin and can be set only after Load.
 */
#include "ui/skins/engine/TessarkEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Compositor.h"
#include "platform/window/WindowRegion.h"
#include "system/folders/Folders.h"
#include "system/tools/MessageBox.h"
#include "TessarkTestSupport.h"
#include "ui/skins/engine/TessarkWnd.h"

namespace fs = std::filesystem;

namespace {

using tessark_test::WriteBmp;
using tessark_test::WriteText;

class TessarkEngineTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(request.m_strText);
            return SMessageBoxAnswer{};
        });
        // Entries read kind/code and then the item name, such as "0/1 Play". With a negative kind
        // the item pointer is not dereferenced and the name stays empty.
        g_TessarkEngine.m_fnHost = [this](int nKind, CTessarkWnd*, int nCode, CTessarkItem* pItem) -> intptr_t {
            m_astrHost.push_back(std::to_string(nKind) + "/" + std::to_string(nCode) + " " +
                                 (nKind >= 0 && pItem ? pItem->m_strName.ToUtf8() : std::string()));
            return 0;
        };
        m_skin = HomePath() / "Skin";
        fs::create_directories(m_skin);
        WriteBmp(m_skin / "Back.bmp", 120, 60, 0x203040, 6);
        WriteBmp(m_skin / "Button.bmp", 60, 20, 0x40A0E0);
    }
    void TearDown() override
    {
        // Unloading can run OnExit events, so it comes first, while the recorders are still in
        // place. The callbacks capture this and the globals outlive the fixture, so they are
        // cleared afterwards.
        TessarkUnloadSkin(g_TessarkEngine);
        g_TessarkEngine.m_fnHost = nullptr;
        SetMessageBoxResponder(nullptr);
        kit_test::CKitTest::TearDown();
    }
    int Load(const std::string& strWindows)
    {
        WriteText(m_skin / "main.xml", "<ZNS Version=\"1.0\">" + strWindows + "</ZNS>");
        return TessarkLoadSkin(g_TessarkEngine, CWString::FromUtf8(m_skin.string()));
    }

    fs::path m_skin;
    std::vector<std::u16string> m_astrBoxes;
    std::vector<std::string> m_astrHost;
};

// Button.bmp is 60 by 20 and holds 3 images side by side, so the button is 20 wide and covers 10
// to 30 in both directions. The mouse tests aim at 15,15 for that reason.
constexpr const char* kMainWindow =
    "<Window Name=\"Main\" Type=\"Main\" Bitmap=\"Back.bmp\" TransColor=\"FF00FF\"><Buttons>"
    "<Entry Name=\"Play\" NumberImages=\"3\" Bitmap=\"Button.bmp\" Position=\"10,10\"/></Buttons>"
    "<Events><Entry Event=\"OnInitialize\" Action=\"Script\" ActionData=\"start\"/>"
    "<Entry Event=\"OnExit\" Action=\"Script\" ActionData=\"stop\"/></Events></Window>";

TEST_F(TessarkEngineTest, LoadingFailuresReportAndLeaveTheEngineUnloaded)
{
    // The first case writes the type as "main" in lower case, which does not count as a main
    // window. The second has no bitmap file. In the third, Inner names Middle as its parent before
    // Middle is created, so a parent has to stand ahead of its children.
    const struct {
        const char* pszWindows;
        const char16_t* pszBox;
    } aCases[] = {
        {"<Window Name=\"Main\" Type=\"main\" Bitmap=\"Back.bmp\"/>", u"Main window is not defined."},
        {"<Window Name=\"Main\" Type=\"Main\" Bitmap=\"Missing.bmp\"/>",
         u"Failed to create window 'Main' in the skin."},
        {"<Window Name=\"Main\" Type=\"Main\" Bitmap=\"Back.bmp\"/>"
         "<Window Name=\"Inner\" ParentWindow=\"Middle\" Bitmap=\"Back.bmp\"/>"
         "<Window Name=\"Middle\" ParentWindow=\"Main\" Bitmap=\"Back.bmp\"/>",
         u"Failed to create window 'Inner' in the skin."},
    };
    for (const auto& testCase : aCases) {
        m_astrBoxes.clear();
        EXPECT_EQ(0, Load(testCase.pszWindows)) << testCase.pszWindows;
        // Nothing half built may remain: in the third case Main itself is valid, yet it must be
        // gone from the list and the group too.
        EXPECT_TRUE(g_TessarkEngine.m_bUnloaded);
        EXPECT_EQ(nullptr, g_TessarkSkin);
        EXPECT_TRUE(g_TessarkEngine.m_windows.empty());
        EXPECT_TRUE(CTessarkAnimatedWnd::Group().empty());
        ASSERT_FALSE(m_astrBoxes.empty());
        EXPECT_EQ(std::u16string(testCase.pszBox), m_astrBoxes.back()) << testCase.pszWindows;
    }
    WriteText(m_skin / "main.xml", "<ZNS Version=\"3\"/>");
    m_astrBoxes.clear();
    EXPECT_EQ(0, TessarkLoadSkin(g_TessarkEngine, CWString::FromUtf8(m_skin.string())));
    ASSERT_EQ(1u, m_astrBoxes.size());
    EXPECT_EQ(u"Failed to load skin file.", m_astrBoxes[0]);
    EXPECT_EQ(0, TessarkLoadSkin(g_TessarkEngine, CWString::FromUtf8((HomePath() / "none").string())));
}

TEST_F(TessarkEngineTest, LoadedSkinRunsEventsPressesButtonsAndUnloadsOnce)
{
    std::vector<std::u16string> astrScript;
    // The second Main names a missing bitmap, yet the load succeeds with 3 windows, so a repeated
    // name is skipped and its picture does not matter. Main and Side have no parent and form the
    // group of 2.
    ASSERT_EQ(1, Load(std::string(kMainWindow) + "<Window Name=\"Main\" Type=\"Main\" Bitmap=\"Missing.bmp\"/>"
                                                 "<Window Name=\"Side\" Bitmap=\"Back.bmp\"/>"
                                                 "<Window Name=\"Child\" ParentWindow=\"Side\" Bitmap=\"Back.bmp\"/>"));
    ASSERT_NE(nullptr, g_TessarkSkin);
    EXPECT_EQ(3u, g_TessarkEngine.m_windows.size());
    EXPECT_EQ(2u, CTessarkAnimatedWnd::Group().size()) << "child windows stay out of the group";
    CTessarkWnd* pMain = g_TessarkEngine.m_pMainWnd;
    ASSERT_NE(nullptr, pMain);
    EXPECT_TRUE(pMain->IsWindowVisible());
    EXPECT_FALSE(g_TessarkEngine.FindWindow(u"Side")->IsWindowVisible());
    RECT rc{};
    pMain->GetWindowRect(&rc);
    EXPECT_EQ(120, rc.right - rc.left);
    EXPECT_EQ(60, rc.bottom - rc.top);

    // Set after the load, so functions run during initialization are not recorded and the list can
    // be compared with "stop" alone.
    g_TessarkSkin->m_script.fnRunFunction = [&astrScript](const CWString& strFunction, const CWString*) {
        astrScript.push_back(std::u16string(strFunction.View()));
    };
    // A press and a release over the button press it; a press on the background drags.
    pMain->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
    pMain->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
    ASSERT_EQ(1u, m_astrHost.size());
    EXPECT_EQ("0/1 Play", m_astrHost[0]);
    pMain->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 50));
    pMain->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 55));
    pMain->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(70, 55));
    RECT rcMoved{};
    pMain->GetWindowRect(&rcMoved);
    // The pointer went from 60,50 to 70,55, so the window follows by 10 and 5. The unchanged host
    // count shows that a drag is not taken for a press.
    EXPECT_EQ(rc.left + 10, rcMoved.left);
    EXPECT_EQ(rc.top + 5, rcMoved.top);
    EXPECT_EQ(1u, m_astrHost.size());

    // A command by message reaches the host; a null text is ignored.
    pMain->SendMessage(TessarkCommandMessage(), reinterpret_cast<WPARAM>(CWString(u"Next").DuplicateNew().release()));
    // The text sent above was let go with release(), so the test no longer owns it and must not
    // free it.
    pMain->SendMessage(TessarkCommandMessage(), 0);
    ASSERT_EQ(2u, m_astrHost.size());
    EXPECT_EQ("0/1 Next", m_astrHost[1]);

    // The second call must not run OnExit again. The unload has to happen inside the test, because
    // the callback holds astrScript by reference and the vector is gone by TearDown.
    TessarkUnloadSkin(g_TessarkEngine);
    TessarkUnloadSkin(g_TessarkEngine);
    EXPECT_EQ(std::vector<std::u16string>{u"stop"}, astrScript);
    EXPECT_TRUE(g_TessarkEngine.m_windows.empty());
    EXPECT_TRUE(CTessarkAnimatedWnd::Group().empty());
}

TEST_F(TessarkEngineTest, HidingTwiceSavesTheStateOnceAndShowingRestores)
{
    ASSERT_EQ(1, Load(kMainWindow));
    int nSaved = 0;
    g_TessarkSkin->m_script.fnSaveState = [&nSaved] { ++nSaved; };
    // The argument means hide: true hides the skin and false shows it again. The state is saved on
    // the change from shown to hidden, so the two hides below count once.
    TessarkShowSkin(g_TessarkEngine, false);
    EXPECT_TRUE(g_TessarkEngine.m_pMainWnd->IsWindowVisible()) << "never hidden: showing does nothing";
    TessarkShowSkin(g_TessarkEngine, true);
    TessarkShowSkin(g_TessarkEngine, true);
    EXPECT_EQ(1, nSaved);
    EXPECT_FALSE(g_TessarkEngine.m_pMainWnd->IsWindowVisible());
    TessarkShowSkin(g_TessarkEngine, false);
    EXPECT_TRUE(g_TessarkEngine.m_pMainWnd->IsWindowVisible());
    // Inactive translucency off: nothing changes and the host hears nothing.
    m_astrHost.clear();
    TessarkSetInactive(g_TessarkEngine, true);
    EXPECT_TRUE(m_astrHost.empty());
}

TEST_F(TessarkEngineTest, MouseOverFiresForEnabledItemsAndWindowsMoveInSteps)
{
    ASSERT_EQ(1, Load("<Window Name=\"Main\" Type=\"Main\" Bitmap=\"Back.bmp\"><Buttons>"
                      "<Entry Name=\"Play\" NumberImages=\"3\" Bitmap=\"Button.bmp\" Position=\"10,10\"/>"
                      "</Buttons><Events><Entry Event=\"OnMouseOver\" Item=\"Play\" Action=\"Script\" "
                      "ActionData=\"over\"/></Events></Window>"));
    CTessarkWnd* pMain = g_TessarkEngine.m_pMainWnd;
    int nOver = 0;
    g_TessarkSkin->m_script.fnRunFunction = [&nOver](const CWString&, const CWString*) { ++nOver; };
    // Both points lie inside the button, so the pointer does not leave it between the moves and
    // the event still comes twice.
    pMain->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(15, 15));
    pMain->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(16, 15));
    EXPECT_EQ(2, nOver) << "every move over the item fires";
    pMain->GetItems().FindItem(eTessarkButton, u"Play")->m_nState = kTessarkStateDisabled;
    pMain->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(15, 15));
    EXPECT_EQ(2, nOver) << "not over a disabled item";

    RECT rc{};
    pMain->GetWindowRect(&rc);
    // The last two arguments are an offset, not a target. The position is read straight after the
    // call, so the whole move must be finished when it returns.
    CTessarkAnimatedWnd::MoveAnimated(10, pMain, 100, 50);
    RECT rcMoved{};
    pMain->GetWindowRect(&rcMoved);
    EXPECT_EQ(rc.left + 100, rcMoved.left);
    EXPECT_EQ(rc.top + 50, rcMoved.top);
}

TEST_F(TessarkEngineTest, ItemPicturesAreReplacedOrDroppedWithAReport)
{
    ASSERT_EQ(1, Load(kMainWindow));
    WriteBmp(m_skin / "Other.bmp", 30, 10, 0x00FF00, 2);
    CTessarkItem* pPlay = g_TessarkEngine.m_pMainWnd->GetItems().FindItem(eTessarkButton, u"Play");
    ASSERT_NE(nullptr, pPlay);
    // The name differs in case from the file and is still found in the skin folder. A transparent
    // colour gives the item a region, while -1 means no such colour and must remove the old one,
    // or hit tests would go on using the shape of the previous picture.
    EXPECT_TRUE(TessarkSetItemImage(pPlay, u"other.BMP", 0xFF00FF));
    ASSERT_NE(nullptr, pPlay->m_spImage);
    EXPECT_EQ(30, pPlay->m_spImage->GetWidth());
    EXPECT_NE(nullptr, pPlay->m_hRegion);
    EXPECT_TRUE(TessarkSetItemImage(pPlay, CWString::FromUtf8((m_skin / "Button.bmp").string()), -1));
    EXPECT_EQ(nullptr, pPlay->m_hRegion);
    m_astrBoxes.clear();
    // A failed load drops the former picture instead of keeping it, and the box repeats the name
    // as the caller gave it.
    EXPECT_FALSE(TessarkSetItemImage(pPlay, u"missing.bmp", -1));
    EXPECT_EQ(nullptr, pPlay->m_spImage);
    ASSERT_EQ(1u, m_astrBoxes.size());
    EXPECT_EQ(u"Failed to load Image.\r\n\r\nInvalid bitmap file 'missing.bmp'.", m_astrBoxes[0]);

    // A visualization's new shape goes to the display window the host shows it in.
    WNDCLASSW displayClass{};
    displayClass.lpfnWndProc = DefWindowProcW;
    displayClass.lpszClassName = u"Halvora Test Skin Display";
    RegisterClassW(&displayClass);
    HWND hDisplay = CreateWindowExW(0, displayClass.lpszClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 30, 10,
                                    g_TessarkEngine.m_pMainWnd->GetSafeHwnd(), nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hDisplay);
    g_TessarkEngine.m_fnHost = [hDisplay](int nKind, CTessarkWnd*, int nCode, CTessarkItem*) -> intptr_t {
        return nKind == 1 && nCode == 6 ? reinterpret_cast<intptr_t>(hDisplay) : 0;
    };
    CTessarkPlaceholder visualization;
    visualization.m_clsid = TessarkVisualizationClsid();
    RECT rcShape{};
    // GetWindowRgnBox returns ERROR for a window without a region, so the change to another value
    // shows that the shape reached the window itself.
    EXPECT_EQ(ERROR, GetWindowRgnBox(hDisplay, &rcShape));
    EXPECT_TRUE(TessarkSetItemImage(&visualization, u"Other.bmp", 0xFF00FF));
    EXPECT_NE(ERROR, GetWindowRgnBox(hDisplay, &rcShape));
    DestroyWindow(hDisplay);
}

COLORREF PixelOf(const CTessarkImage& image, int x, int y)
{
    // The old bitmap is selected back before the DC is deleted, which frees the image's bitmap for
    // other DCs. Outside the bitmap GetPixel returns CLR_INVALID, whose colour bytes all read 255.
    HDC hDC = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hDC, image.GetBitmap());
    const COLORREF cr = GetPixel(hDC, x, y);
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    return cr;
}

bool Near(COLORREF crActual, int r, int g, int b)
{
    // The limit of 8 is inclusive and counts per channel, so an expected 77 accepts 69 to 85.
    return std::abs(GetRValue(crActual) - r) <= 8 && std::abs(GetGValue(crActual) - g) <= 8 &&
           std::abs(GetBValue(crActual) - b) <= 8;
}

TEST_F(TessarkEngineTest, DefaultSkinDrawsItsPicturesWhereItsLayoutPutsThem)
{
    const CWString strDefault = GetInstallFolder() + u"MiniSkins/Default";
    ASSERT_EQ(1, TessarkLoadSkin(g_TessarkEngine, strDefault)) << strDefault.ToUtf8();
    CTessarkWnd* pMain = g_TessarkEngine.m_pMainWnd;
    ASSERT_NE(nullptr, pMain);
    // Half volume puts the thumb in the middle of the track. The pixel checks rely on it: 20 from
    // the track's left edge is filled, 50 is thumb and 90 is empty.
    TessarkSetSliderByName(g_TessarkEngine, u"Volume", 0.5);
    auto* pTitle = static_cast<CTessarkInfoDisplay*>(pMain->GetItems().FindItem(eTessarkInfoDisplay, u"Title"));
    ASSERT_NE(nullptr, pTitle);
    pTitle->m_strText = u"Halvora";
    // The text was written straight into the item, so the window is invalidated and painted before
    // the picture is taken.
    pMain->Invalidate(FALSE);
    pMain->UpdateWindow();
    Pump();
    const fs::path shot = HomePath() / "default-skin.png";
    ASSERT_TRUE(CCompositor::Get().SaveWindowPng(pMain->GetSafeHwnd(), shot.string()));
    if (const char* pszKeep = std::getenv("HALVORA_KEEP_SCREENSHOTS"))
        fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing);
    CTessarkImage image;
    ASSERT_TRUE(image.Load(CWString::FromUtf8(shot.string())));
    ASSERT_EQ(300, image.GetWidth());
    ASSERT_EQ(90, image.GetHeight());
    // Body, title panel, the play button's face at its position, the volume track filled to
    // the thumb and empty after it.
    EXPECT_TRUE(Near(PixelOf(image, 150, 80), 33, 43, 56));
    EXPECT_TRUE(Near(PixelOf(image, 250, 30), 51, 66, 84));
    EXPECT_TRUE(Near(PixelOf(image, 52 + 4, 52 + 14), 77, 168, 219));
    EXPECT_TRUE(Near(PixelOf(image, 176 + 20, 62 + 4), 77, 168, 219));
    EXPECT_TRUE(Near(PixelOf(image, 176 + 90, 62 + 4), 51, 66, 84));
    EXPECT_TRUE(Near(PixelOf(image, 176 + 50, 62 + 4), 232, 237, 245));
    // The transparent corner is cut away: not the body colour.
    EXPECT_FALSE(Near(PixelOf(image, 0, 0), 33, 43, 56));
}

} // namespace
