// A video that plays when the full-screen interface opens is paused, and resumed when it
// closes only if it is still paused then; audio, a stopped zone and the setting turned off
// leave playback alone. The zone's pause commands are read off the command bus. The zone's
// video shows where the interface places it, while no hide request is outstanding.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../main/playerbar/PlayerBarTestSupport.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/VideoFrameWnd.h"
#include "ui/fullscreen/DivantaChoiceScreen.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPauseCommandCode = 10022;

// The command frame: records the pause commands posted to it.
class CPauseRecordingFrame final : public VXWnd {
public:
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == WM_HVCOMMAND_RECORD) {
            auto* pCommand = reinterpret_cast<HVCommand*>(wParam);
            if (pCommand->code == kPauseCommandCode)
                astrCommands.push_back("pause " + std::to_string(pCommand->param));
            if (lParam)
                delete pCommand;
            return 0;
        }
        return VXWnd::WindowProc(nMessage, wParam, lParam);
    }
    std::vector<std::string> astrCommands;
};

class DivantaVideoPauseTest : public CPlayerBarTest {
protected:
    void SetUp() override
    {
        CPlayerBarTest::SetUp();
        const fs::path skins = HomePath() / "FullSkins";
        fs::create_directories(skins / "Plain");
        std::ofstream(skins / "Plain" / "main.xml") << "<ZNFS Version=\"2.3\"/>";
        SetDivantaSkinsFolderForTest(CWString::FromUtf8(skins.string() + "/"));
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kDivantaSettingsSection, key));
        ASSERT_TRUE(key.WriteString(u"Skin Path (2)", CDivantaOptionsPage::GetSkinFilePath(u"Plain")));
        ASSERT_TRUE(VXWnd::Create(&m_frame, 0, u"Halvora Pause Test Frame", u"", WS_POPUP, 0, nullptr, true, true,
                                  VXRect(0, 0, 640, 400), VXWndRef()));
        SetCommandFrameWindow(m_frame.GetHwnd());
        SetCommandBusOpenCheck([] { return true; });
    }
    void TearDown() override
    {
        SetCommandBusOpenCheck(nullptr);
        SetCommandFrameWindow(nullptr);
        m_frame.Destroy();
        SetDivantaSkinsFolderForTest(CWString());
        CPlayerBarTest::TearDown();
    }
    static void PumpMessages()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Opens and closes the interface over the zone; fnWhileOpen acts between.
    std::vector<std::string> OpenAndClose(const std::function<void()>& fnWhileOpen)
    {
        m_frame.astrCommands.clear();
        {
            CDivantaWnd window(nullptr);
            EXPECT_TRUE(window.Create(VXWndRef::FromHwnd(m_frame.GetHwnd())));
            PumpMessages();
            fnWhileOpen();
            window.Destroy();
        }
        PumpMessages();
        return m_frame.astrCommands;
    }

    CPauseRecordingFrame m_frame;
};

TEST_F(DivantaVideoPauseTest, AVideoPausesOnEntryAndResumesOnlyWhenStillPaused)
{
    struct SCase {
        const char* pszKind; // the engine's media kind
        int nState;
        int nPauseSetting;
        int nStateAtExit; // -1: as the pause left it
        std::vector<std::string> astrExpected;
    };
    const std::vector<SCase> aCases{
        // A playing video: paused on entry, resumed on exit while still paused.
        {"3", eEnginePlaying, 1, -1, {"pause 1", "pause 0"}},
        // The user went on playing it, or stopped it, inside the interface: no resume.
        {"3", eEnginePlaying, 1, eEnginePlaying, {"pause 1"}},
        {"3", eEnginePlaying, 1, eEngineStopped, {"pause 1"}},
        // Audio, a stopped video and the setting off are left alone.
        {"1", eEnginePlaying, 1, -1, {}},
        {"3", eEngineStopped, 1, -1, {}},
        {"3", eEnginePlaying, 0, -1, {}},
    };
    for (const SCase& row : aCases) {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kDivantaSettingsSection, key));
        ASSERT_TRUE(key.WriteInt(u"Pause Video", row.nPauseSetting));
        Engine().SetInfo(kEngineInfoKind, CWString::FromUtf8(row.pszKind));
        Engine().m_nState = row.nState;
        const std::vector<std::string> astrCommands = OpenAndClose([&] {
            // The zone carries the pause out.
            if (!m_frame.astrCommands.empty())
                Engine().m_nState = eEnginePaused;
            if (row.nStateAtExit >= 0)
                Engine().m_nState = row.nStateAtExit;
        });
        EXPECT_EQ(astrCommands, row.astrExpected) << "kind " << row.pszKind << ", state " << row.nState << ", setting "
                                                  << row.nPauseSetting << ", at exit " << row.nStateAtExit;
    }
}

TEST_F(DivantaVideoPauseTest, TheZonesVideoShowsWherePlacedAndHidesWhileAHideRequestIsOutstanding)
{
    struct SPausePicture final : SEngineVideoFrame {
        uint32_t anPixels[4] = {0xFF20D040, 0xFF20D040, 0xFF20D040, 0xFF20D040};
    };
    auto spPicture = std::make_shared<SPausePicture>();
    spPicture->nWidth = 2;
    spPicture->nHeight = 2;
    spPicture->nStride = 8;
    spPicture->pPixels = reinterpret_cast<const uint8_t*>(spPicture->anPixels);
    spPicture->nSerial = 7;
    Engine().m_spVideoFrame = spPicture;
    CDivantaWnd window(nullptr);
    ASSERT_TRUE(window.Create(VXWndRef::FromHwnd(m_frame.GetHwnd())));
    PumpMessages();
    EXPECT_EQ(window.GetVideoWnd(), nullptr) << "no video window before a place is given";
    const auto shownAt = [&](VXRect* prc) {
        const HWND hVideo = window.GetVideoWnd() ? window.GetVideoWnd()->GetHwnd() : nullptr;
        // Shown itself; the test's frame stays hidden.
        if (!hVideo || (::GetWindowLongW(hVideo, GWL_STYLE) & WS_VISIBLE) == 0)
            return false;
        RECT rc{};
        ::GetWindowRect(hVideo, &rc);
        ::MapWindowPoints(nullptr, window.GetHwnd(), reinterpret_cast<POINT*>(&rc), 2);
        *prc = VXRect(rc);
        return true;
    };
    VXRect rcShown;
    const VXRect rcFirst(100, 50, 420, 290);
    window.PlaceDisplayWindow(std::nullopt, &rcFirst);
    ASSERT_TRUE(shownAt(&rcShown));
    EXPECT_EQ(rcFirst, rcShown);
    EXPECT_EQ(7U, window.GetVideoWnd()->GetShownSerial()) << "the current zone's picture";

    // A choice screen over the interface hides the video until it is answered.
    SMessageBoxRequest request;
    request.m_strText = u"Question?";
    request.m_astrButtons = {u"Yes", u"No"};
    CDivantaChoiceScreen screen(&window.GetTheme(), request);
    bool bHiddenWhileUp = false;
    PostToUiThread([&] {
        bHiddenWhileUp = !shownAt(&rcShown);
        (void)screen.OnCommand(eDivantaActionActivate, 0);
    });
    screen.Run();
    EXPECT_TRUE(bHiddenWhileUp);
    EXPECT_TRUE(shownAt(&rcShown)) << "shown again once answered";

    // Two hide requests (a choice screen over another) and a new place meanwhile.
    window.PlaceDisplayWindow(true, nullptr);
    window.PlaceDisplayWindow(true, nullptr);
    const VXRect rcSecond(10, 20, 330, 260);
    window.PlaceDisplayWindow(std::nullopt, &rcSecond);
    EXPECT_FALSE(shownAt(&rcShown));
    window.PlaceDisplayWindow(false, nullptr);
    EXPECT_FALSE(shownAt(&rcShown)) << "one hide request is left";
    window.PlaceDisplayWindow(false, nullptr);
    ASSERT_TRUE(shownAt(&rcShown));
    EXPECT_EQ(rcSecond, rcShown);

    const VXRect rcNone;
    window.PlaceDisplayWindow(std::nullopt, &rcNone);
    EXPECT_FALSE(shownAt(&rcShown));
    window.Destroy();
}

} // namespace
