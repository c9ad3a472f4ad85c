/*
 * Drives the skin effects dialog through window messages and checks what it stores and how often
 * it reloads the skin. Moves of a track bar are gathered by a timer, while the reset button and
 * the effect list apply at once. Time comes from the test clock: Clock().Advance() moves it on and
 * Pump() then delivers the timer messages, so both are needed before a delayed reload can be seen.
 * The dialog reads the stored effects when it is created, so they must be stored first.
 */
#include "ui/skins/manager/SkinEffectsDlg.h"

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Trackbar.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"

namespace {

// Control ids in the dialog template; the tests reach the controls through them.
constexpr int kBrightnessId = 2059;
constexpr int kBrightnessResetId = 2060;
constexpr int kContrastId = 1969;
constexpr int kEffectListId = 1673;

// Counts the reloads instead of reloading a skin.
class CCountingEffectsDlg final : public CSkinEffectsDlg {
public:
    int m_nApplied = 0;

protected:
    void ApplyEffects() override { ++m_nApplied; }
};

class SkinEffectsDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(g_PreferencesKey.Open(kPreferencesKeyName, kSettingsCreate));
        // Stored before the dialog exists so that the track bars have something other than their
        // middle to start from.
        CSkinEffects effects;
        effects.m_dBrightness = 0.2;
        effects.m_dContrast = -0.1;
        ASSERT_TRUE(effects.Store());
        ASSERT_TRUE(m_dialog.Create(kSkinEffectsDlgId));
        m_hDialog = m_dialog.GetSafeHwnd();
        m_dialog.ShowWindow(SW_SHOW);
        // Handles the messages left from opening, so that the counts in the tests begin from a
        // settled dialog.
        Pump();
    }
    void TearDown() override
    {
        m_dialog.DestroyWindow();
        g_PreferencesKey.Close();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    int Position(int nId) const
    {
        return static_cast<int>(::SendMessageW(::GetDlgItem(m_hDialog, nId), TBM_GETPOS, 0, 0));
    }
    // The track bar moved by the user: its position, then its notice to the dialog.
    void Drag(int nId, int nPosition)
    {
        // TBM_SETPOS moves the thumb without telling the parent, so the scroll message has to be
        // sent as well.
        const HWND hTrack = ::GetDlgItem(m_hDialog, nId);
        ::SendMessageW(hTrack, TBM_SETPOS, TRUE, nPosition);
        ::SendMessageW(m_hDialog, WM_HSCROLL, TB_THUMBTRACK, reinterpret_cast<LPARAM>(hTrack));
    }

    CCountingEffectsDlg m_dialog;
    HWND m_hDialog = nullptr;
};

TEST_F(SkinEffectsDlgTest, TrackBarsStartAtTheStoredValuesAndABurstOfMovesReloadsOnce)
{
    // A value maps to 50 + 100 * value: 0.2 gives 70 and -0.1 gives 40.
    EXPECT_EQ(70, Position(kBrightnessId));
    EXPECT_EQ(40, Position(kContrastId));
    EXPECT_EQ(0, m_dialog.m_nApplied) << "opening applies nothing";

    // The three steps add up to 90 ms, with 30 ms since the last move, so the 100 ms pause has not
    // passed yet. The next advance completes it, and the one reload uses the last position, 95,
    // which is (95 - 50) / 100 = 0.45.
    for (int nPosition : {72, 80, 95}) {
        Drag(kBrightnessId, nPosition);
        Clock().Advance(30);
        Pump();
    }
    EXPECT_EQ(0, m_dialog.m_nApplied) << "no pause of 100 ms yet";
    Clock().Advance(100);
    Pump();
    EXPECT_EQ(1, m_dialog.m_nApplied);
    EXPECT_DOUBLE_EQ(0.45, CSkinEffects::Load().m_dBrightness);
    EXPECT_DOUBLE_EQ(-0.1, CSkinEffects::Load().m_dContrast);
    Clock().Advance(500);
    Pump();
    EXPECT_EQ(1, m_dialog.m_nApplied) << "the timer ended with its reload";

    ::SendMessageW(::GetDlgItem(m_hDialog, kBrightnessResetId), BM_CLICK, 0, 0);
    // The clock has not moved since the click, so the reset did not wait for the timer.
    EXPECT_EQ(2, m_dialog.m_nApplied);
    EXPECT_EQ(50, Position(kBrightnessId));
    EXPECT_DOUBLE_EQ(0.0, CSkinEffects::Load().m_dBrightness);
}

TEST_F(SkinEffectsDlgTest, TheSwatchShowsOnlyForTheEffectsThatAddAColour)
{
    const HWND hList = ::GetDlgItem(m_hDialog, kEffectListId);
    EXPECT_EQ(9, ::SendMessageW(hList, CB_GETCOUNT, 0, 0));
    for (int nEffect = 0; nEffect < eSkinEffectCount; ++nEffect) {
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the notice is sent by hand. The row number is
        // also the stored effect number.
        SCOPED_TRACE(nEffect);
        ::SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nEffect), 0);
        ::SendMessageW(m_hDialog, WM_COMMAND, MAKEWPARAM(kEffectListId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(hList));
        EXPECT_EQ(nEffect, CSkinEffects::Load().m_nEffect);
        EXPECT_EQ(nEffect == 1 || nEffect == 2, m_dialog.IsSwatchShown());
        EXPECT_EQ(nEffect + 1, m_dialog.m_nApplied) << "every choice reloads at once";
    }
}

TEST_F(SkinEffectsDlgTest, ValuesMapOntoTheTrackBarAndBack)
{
    EXPECT_EQ(5, ::SendMessageW(::GetDlgItem(m_hDialog, kBrightnessId), TBM_GETPAGESIZE, 0, 0)) << "twenty pages";
    // Values beyond the ends are held at the ends: 3.0 would be 350 and becomes 100. Others are
    // rounded to a whole position, so 0.234 gives 73.4 and then 73.
    const struct {
        double dValue;
        int nPosition;
    } aCases[] = {{-0.5, 0}, {0.0, 50}, {3.0, 100}, {0.234, 73}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.dValue);
        // The dialog has to be created anew to read the new value, and m_hDialog must follow
        // because Position() looks the control up through it.
        m_dialog.DestroyWindow();
        CSkinEffects effects;
        effects.m_dBrightness = c.dValue;
        ASSERT_TRUE(effects.Store());
        ASSERT_TRUE(m_dialog.Create(kSkinEffectsDlgId));
        m_hDialog = m_dialog.GetSafeHwnd();
        EXPECT_EQ(c.nPosition, Position(kBrightnessId));
    }
    Drag(kBrightnessId, 95);
    Clock().Advance(150);
    Pump();
    EXPECT_DOUBLE_EQ(0.45, CSkinEffects::Load().m_dBrightness);
}

} // namespace
