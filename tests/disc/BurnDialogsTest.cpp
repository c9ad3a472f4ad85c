// The small dialogs of a burn, run modally and answered as a user would: the burn-complete
// question, the ISO level and the overflow choice.

#include <functional>
#include <string>
#include <vector>

#include "disc/burn/BurnDialogs.h"
#include "disc/burn/CDWriterDriveList.h"
#include "disc/burn/DiscNaming.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Trackbar.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCoreSettings.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace {

// Opens burn dialogs modally on the test's own thread and answers them with window messages. A
// modal call does not return until its dialog closes, so a test first posts a closure with
// WhenShown or Answer and then opens the dialog, whose message loop runs the closure. The closure
// finds the window by its caption, and its last command has to close the dialog. What the dialog
// did is then read from its return value, its in-out arguments, the stored settings, or notes the
// closure took through captured references to the test's locals.
class BurnDialogsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the thread is attached; TearDown undoes the two in
        // reverse.
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
    }
    void TearDown() override
    {
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // Once the dialog with the caption is up, the step runs on it.
    void WhenShown(const char16_t* pszCaption, std::function<void(HWND)> fnStep)
    {
        // The closure runs after this method has returned, so it holds its own copies. For the
        // caption that is just the pointer, which is why callers pass literals.
        ASSERT_TRUE(PostToUiThread([pszCaption, fnStep] {
            const HWND hDialog = ::FindWindowW(nullptr, pszCaption);
            // A failed assertion here leaves the closure, not the test, so the step is skipped
            // when no window has the caption.
            ASSERT_NE(hDialog, nullptr);
            fnStep(hDialog);
        }));
    }
    static std::string Text(HWND hDialog, int nId)
    {
        // The zeroed buffer reads as an empty string if no text is written; longer texts are cut
        // at 255 characters.
        WCHAR szText[256] = {};
        (void)::GetWindowTextW(::GetDlgItem(hDialog, nId), szText, 256);
        return CWString(szText).ToUtf8();
    }
    static bool Checked(HWND hDialog, int nId)
    {
        return ::SendMessageW(::GetDlgItem(hDialog, nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // Sends the notification a control would send, with the code in the high word; the default 0
    // equals BN_CLICKED. The control's own state does not change, so tests set a check or
    // selection before calling this.
    static void Click(HWND hDialog, int nId, int nCode = 0)
    {
        ::SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nId, nCode), 0);
    }
    // Once the dialog with the caption is up, the clicks go to it as WM_COMMAND in order; the
    // checks are read back just before each click.
    void Answer(const char16_t* pszCaption, std::vector<int> anCommands,
                std::vector<std::vector<int>>* pChecks = nullptr, std::vector<int> anCheckIds = {})
    {
        // Everything is captured by copy, but pChecks is still a pointer: the vector it names must
        // live until the modal call returns.
        ASSERT_TRUE(PostToUiThread([=] {
            const HWND hDialog = ::FindWindowW(nullptr, pszCaption);
            ASSERT_NE(hDialog, nullptr);
            for (const int nCommand : anCommands) {
                // Reading before the click gives one row for each command: row 0 is the dialog as
                // opened, and row 2 is its state after two clicks.
                if (pChecks) {
                    std::vector<int> anChecked;
                    for (const int nId : anCheckIds)
                        anChecked.push_back(static_cast<int>(
                            ::SendMessageW(::GetDlgItem(hDialog, nId), BM_GETCHECK, 0, 0) == BST_CHECKED));
                    pChecks->push_back(anChecked);
                }
                ::SendMessageW(hDialog, WM_COMMAND, static_cast<WPARAM>(nCommand), 0);
            }
        }));
    }
};

TEST_F(BurnDialogsTest, BurnCompleteAnswersByButtonAndClearBox)
{
    // A case with two commands is special: its first entry is not sent, it marks that the clear
    // box is to be unchecked. IDOK gives 0 with the box as it opens, and 2 once it is unchecked.
    const struct {
        std::vector<int> anCommands;
        int nResult;
    } kCases[] = {{{IDCANCEL}, 0},
                  {{IDOK}, 0},
                  {{kBurnCompleteClearId, IDOK}, 2},
                  {{kBurnCompleteBurnId}, 1},
                  {{kBurnCompletePrintId}, 3}};
    for (const auto& entry : kCases) {
        // Works on a copy, so the table entry stays whole for the failure label below.
        std::vector<int> anCommands = entry.anCommands;
        // A click on the check box toggles it as the control would.
        if (anCommands.size() == 2) {
            // This must be posted before Answer posts IDOK, because the test counts on the box
            // being unchecked when the dialog closes.
            ASSERT_TRUE(PostToUiThread([] {
                const HWND hDialog = ::FindWindowW(nullptr, u"Confirm Action");
                ASSERT_NE(hDialog, nullptr);
                ::SendMessageW(::GetDlgItem(hDialog, kBurnCompleteClearId), BM_SETCHECK, BST_UNCHECKED, 0);
            }));
            // Leaves IDOK alone for Answer, since the box has been set directly.
            anCommands.erase(anCommands.begin());
        }
        Answer(u"Confirm Action", anCommands);
        EXPECT_EQ(ShowBurnComplete(), entry.nResult) << entry.anCommands.front();
    }
}

TEST_F(BurnDialogsTest, IsoOptionsKeepExactlyTheCurrentLevelChecked)
{
    std::vector<std::vector<int>> aChecks;
    // Index n of kIsoLevelIds is level n + 1. Starting at 4, the first click repeats the current
    // level, the second picks level 2 and IDOK accepts it.
    Answer(u"Advanced ISO & Joliet Options", {kIsoLevelIds[3], kIsoLevelIds[1], IDOK}, &aChecks,
           {kIsoLevelIds[0], kIsoLevelIds[1], kIsoLevelIds[2], kIsoLevelIds[3]});
    int nLevel = 4;
    ASSERT_TRUE(ShowAdvancedISOOptions(nLevel));
    EXPECT_EQ(nLevel, 2);
    // Clicking the level already chosen must not clear it, hence two equal rows before the mark
    // moves to the second button.
    EXPECT_EQ(aChecks, (std::vector<std::vector<int>>{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}}));
    // Picks level 3 and then cancels, so the caller's value has to stay 2.
    Answer(u"Advanced ISO & Joliet Options", {kIsoLevelIds[2], IDCANCEL});
    EXPECT_FALSE(ShowAdvancedISOOptions(nLevel));
    EXPECT_EQ(nLevel, 2);
}

TEST_F(BurnDialogsTest, TooLongNamesAreListedAndScrollSidewaysWhenWiderThanTheList)
{
    CWStringArray astrNames;
    astrNames.Add(u"short.mp3");
    // This name has 154 characters, well over the 64 passed to the dialog.
    astrNames.Add(CWString(std::u16string(150, u'w')) + u".mp3");
    int nExtent = 0;
    int nWidth = 0;
    int nScrolled = 0;
    WhenShown(u"Files or Folders Renamed on new CD", [&](HWND hDialog) {
        const HWND hList = ::GetDlgItem(hDialog, kFileRenameListId);
        nExtent = static_cast<int>(::SendMessageW(hList, LB_GETHORIZONTALEXTENT, 0, 0));
        RECT rc{};
        ::GetClientRect(hList, &rc);
        // A client rectangle starts at 0, so its right edge is the visible width.
        nWidth = rc.right;
        ::SendMessageW(hList, WM_HSCROLL, SB_RIGHT, 0);
        // The size and the mask must be filled in before the call; SIF_POS asks for the position
        // alone.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
        ::GetScrollInfo(hList, SB_HORZ, &si);
        nScrolled = si.nPos;
        Click(hDialog, IDOK);
    });
    EXPECT_TRUE(ShowFileRenameForBurning(astrNames, 64));
    EXPECT_GT(nExtent, nWidth) << "the long name is wider than the list";
    // The end position is the part that does not fit: an extent of 1000 in a list 300 wide would
    // stop at 700.
    EXPECT_EQ(nScrolled, nExtent - nWidth) << "scrolled to its end";
}

TEST_F(BurnDialogsTest, OverflowConfirmedAtOnceSpansDiscs)
{
    // Here 0 means that no choice is clicked before IDOK, which must give choice 1. The others
    // click their own button, so 3 uses index 2 of the ids.
    for (const int nChoice : {0, 2, 3}) {
        // A new dialog for each turn keeps an earlier choice from standing in for the default.
        CDiscOverflowDlg dialog;
        std::vector<int> anCommands;
        if (nChoice != 0)
            anCommands.push_back(kOverflowChoiceIds[nChoice - 1]);
        anCommands.push_back(IDOK);
        Answer(u"Disc Overflow Options", anCommands);
        (void)dialog.DoModal();
        EXPECT_EQ(dialog.GetChoice(), nChoice == 0 ? 1 : nChoice);
    }
}

TEST_F(BurnDialogsTest, EffectsFollowTheTransitionAndTurnDirectDecodingOffForSilence)
{
    ASSERT_TRUE(OpenPreferencesKey());
    CBurnPlaybackSettings settings;
    // These values must differ from what the dialog stores later, or the checks at the end would
    // prove nothing.
    settings.betweenTracksMode = 0;
    settings.betweenTracksMs = 500;
    settings.trimSilence = 0;
    ASSERT_NE(settings.Save(kPlayerCoreTransitions), 0);
    std::vector<std::string> astrBoxes;
    // Records the text and answers at once, so that no message box waits for a user.
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
        return SMessageBoxAnswer{};
    });
    std::vector<std::string> astrSeen;
    WhenShown(u"Audio CD Effects", [&](HWND hDialog) {
        const HWND hModes = ::GetDlgItem(hDialog, kEffectsModeId);
        const HWND hSlider = ::GetDlgItem(hDialog, kEffectsSliderId);
        // Notes one line of state: mode, slider position, label, length and, if so, that the
        // slider is disabled. The saved 500 ms reads as "0 5 Gap: 0.5 s", one slider step being
        // 100 ms.
        auto Seen = [&] {
            astrSeen.push_back(std::to_string(::SendMessageW(hModes, CB_GETCURSEL, 0, 0)) + " " +
                               std::to_string(::SendMessageW(hSlider, TBM_GETPOS, 0, 0)) + " " +
                               Text(hDialog, kEffectsLabelId) + " " + Text(hDialog, kEffectsLengthId) +
                               (::IsWindowEnabled(hSlider) ? "" : " disabled"));
        };
        Seen();
        for (const int nMode : {1, 3}) {
            ::SendMessageW(hModes, CB_SETCURSEL, static_cast<WPARAM>(nMode), 0);
            // CB_SETCURSEL does not notify the parent, so the change is announced by hand; without
            // it the slider and labels would keep the old mode.
            Click(hDialog, kEffectsModeId, CBN_SELCHANGE);
            Seen();
        }
        ::SendMessageW(::GetDlgItem(hDialog, kEffectsSilenceId), BM_SETCHECK, BST_CHECKED, 0);
        Click(hDialog, kEffectsSilenceId);
        astrSeen.push_back(Checked(hDialog, kEffectsDirectId) ? "direct" : "not direct");
        Click(hDialog, IDOK);
    });
    // Passed in as true, so the false afterwards must come from the dialog.
    bool bDirect = true;
    ASSERT_TRUE(ShowAudioBurningEffects(bDirect));
    EXPECT_FALSE(bDirect);
    EXPECT_EQ(astrSeen, (std::vector<std::string>{"0 5 Gap: 0.5 s", "1 40 Duration: 4.0 s", "3 0 Gap: gapless disabled",
                                                  "not direct"}));
    // One box in all, and it names the silence option but not the DSP settings.
    ASSERT_EQ(astrBoxes.size(), 1U);
    EXPECT_NE(astrBoxes[0].find("Omit silent sections"), std::string::npos);
    EXPECT_EQ(astrBoxes[0].find("Current DSP settings"), std::string::npos);
    CBurnPlaybackSettings stored;
    (void)stored.Load();
    EXPECT_EQ(stored.betweenTracksMode, 3);
    EXPECT_EQ(stored.trimSilence, 1);
    // The responder refers to the local astrBoxes, so it is removed before that goes out of scope.
    SetMessageBoxResponder({});
    ClosePreferencesKey();
}

TEST_F(BurnDialogsTest, TranscodingOptionsShowAndStoreTheFormat)
{
    ASSERT_TRUE(OpenPreferencesKey());
    CSettingsKey writer;
    ASSERT_TRUE(writer.Open(kCDWriterKey, kSettingsCreate));
    // The stored 4 has to open as on, with the other box checked and target index 1.
    ASSERT_TRUE(writer.WriteInt(u"Transcoding - Audio Format", 4));
    std::vector<std::string> astrSeen;
    WhenShown(u"CD Burn Transcode Options", [&](HWND hDialog) {
        astrSeen.push_back(
            std::string(Checked(hDialog, kTranscodeOnId) ? "on" : "off") +
            (Checked(hDialog, kTranscodeOtherId) ? " other" : "") + " " +
            std::to_string(::SendMessageW(::GetDlgItem(hDialog, kTranscodeTargetId), CB_GETCURSEL, 0, 0)));
        astrSeen.push_back(Text(hDialog, kTranscodeOtherId));
        astrSeen.push_back(Text(hDialog, kTranscodeForceId));
        ::SendMessageW(::GetDlgItem(hDialog, kTranscodeOnId), BM_SETCHECK, BST_UNCHECKED, 0);
        // The check was set silently; this click is what makes the dialog disable the target list.
        Click(hDialog, kTranscodeOnId);
        astrSeen.push_back(::IsWindowEnabled(::GetDlgItem(hDialog, kTranscodeTargetId)) ? "enabled" : "disabled");
        Click(hDialog, IDOK);
    });
    EXPECT_TRUE(ShowBurnTranscodingOptions());
    EXPECT_EQ(astrSeen, (std::vector<std::string>{"on other 1", "Allow mp3 format as well",
                                                  "Force conversions of wma files with higher bitrates", "disabled"}));
    CSettingsKey stored;
    ASSERT_TRUE(stored.Open(kCDWriterKey));
    // Turning transcoding off stores 0. The default of -1 tells a missing value from a stored 0.
    EXPECT_EQ(stored.ReadInt(u"Transcoding - Audio Format", -1), 0);
    ClosePreferencesKey();
}

} // namespace
