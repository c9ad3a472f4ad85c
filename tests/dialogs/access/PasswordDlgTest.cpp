// The password dialog: a new password is typed twice and kept only as a hash; a stored one is
// asked for, with a growing pause after wrong tries; the reset gesture clears the party-mode
// password outside party mode only; access control asks nothing for a stored empty password.

#include "dialogs/access/PasswordDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/PasswordHash.h"
#include "library/root/HVDBCore.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"

namespace {

// Exercises the dialog against password values in the preferences key: whether a value is stored
// decides if the dialog asks for a new password or for the existing one. Most checks use a
// modeless dialog from Open, fill it with Type and call OnOK; the last test goes through
// CheckAccessControlPassword and answers its dialog from a posted callback. Message boxes are
// answered by a responder that collects their texts in m_astrBoxes, and pauses run on the test
// clock, which moves only when a test advances it.
class PasswordDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        ASSERT_TRUE(AttachUiThread());
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        m_spDialog.reset();
        // The responder captures this fixture, so it is removed before the fixture's members are
        // destroyed.
        SetMessageBoxResponder(nullptr);
        m_spCore.reset();
        DetachUiThread();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    static SPasswordDlgSetup PartyModeSetup()
    {
        SPasswordDlgSetup setup;
        setup.strCaption = u"Party Mode";
        setup.strNewPasswordPrompt = u"new prompt";
        setup.strPasswordPrompt = u"prompt";
        setup.strValueName = kPartyModePasswordValue;
        setup.nHelpTopic = kPartyModeHelpTopic;
        setup.bResetAllowed = true;
        return setup;
    }
    CPasswordDlg& Open(SPasswordDlgSetup setup)
    {
        // The new dialog object is complete before the assignment destroys the old one. A
        // reference returned by an earlier Open is dead from then on.
        m_spDialog = std::make_unique<CPasswordDlg>(std::move(setup));
        EXPECT_TRUE(m_spDialog->Create(kPasswordDlgId));
        m_spDialog->ShowWindow(SW_SHOW);
        return *m_spDialog;
    }
    // The second text defaults to empty because the verify edit is hidden when a stored password
    // is asked for. Both edits are replaced as a whole, so nothing has to be cleared between
    // tries.
    void Type(const char16_t* pszPassword, const char16_t* pszVerify = u"")
    {
        ::SetDlgItemTextW(m_spDialog->GetSafeHwnd(), kPasswordEdit, pszPassword);
        ::SetDlgItemTextW(m_spDialog->GetSafeHwnd(), kPasswordVerifyEdit, pszVerify);
    }
    // Visibility counts the parent as well, so this relies on the ShowWindow in Open.
    bool Shown(int nId) const { return m_spDialog->GetDlgItem(nId)->IsWindowVisible() != FALSE; }
    bool Enabled(int nId) const { return m_spDialog->GetDlgItem(nId)->IsWindowEnabled() != FALSE; }
    // Handles what is due now and returns when the queue is empty. It moves no time, so a pause
    // ends only after Clock().Advance and then Pump.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    void LoadLibrary(int nPartyMode)
    {
        m_spCore.reset(); // the old core lets go of the current library first
        m_spCore = std::make_unique<CHVDBCore>();
        const CWString strFolder = CWString::FromUtf8((HomePath() / "Library").string() + "/");
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Test", strFolder, false, nPartyMode));
    }

    std::unique_ptr<CHVDBCore> m_spCore;
    std::unique_ptr<CPasswordDlg> m_spDialog;
    std::vector<std::string> m_astrBoxes;
};

TEST_F(PasswordDlgTest, ANewPasswordIsTypedTwiceAndKeptOnlyAsAHash)
{
    CPasswordDlg& dialog = Open(PartyModeSetup());
    EXPECT_TRUE(dialog.IsNewPasswordMode());
    EXPECT_TRUE(Shown(kPasswordVerifyEdit));
    EXPECT_EQ(dialog.GetDlgItemText(kPasswordPrompt).ToUtf8(), "new prompt");
    EXPECT_EQ(dialog.GetWindowText().ToUtf8(), "Party Mode");

    // The two entries differ only in case, which must be enough to refuse them.
    Type(u"Open Sesame", u"open sesame");
    dialog.OnOK();
    EXPECT_EQ(m_astrBoxes, std::vector<std::string>{"The passwords you entered were not identical. Please re-enter."});
    EXPECT_FALSE(HasStoredPassword(kPartyModePasswordValue));

    Type(u"Open Sesame", u"Open Sesame");
    dialog.OnOK();
    // Still the one box from the refused pair: the accepted password brings no message.
    EXPECT_EQ(m_astrBoxes.size(), 1u);
    const CWString strStored = g_PreferencesKey.ReadString(kPartyModePasswordValue);
    EXPECT_NE(strStored, CWString(u"Open Sesame"));
    // Find gives a negative index when the text is absent, so not even this part of the password
    // may appear in the stored value.
    EXPECT_LT(strStored.Find(u"Sesame"), 0);
    EXPECT_TRUE(VerifyPassword(strStored, u"Open Sesame"));

    // "Change Password" asks for a new one even with one stored.
    SPasswordDlgSetup change = PartyModeSetup();
    // A password is stored by now, so without this flag the dialog would ask for that one instead.
    change.bForceNew = true;
    EXPECT_TRUE(Open(std::move(change)).IsNewPasswordMode());
}

TEST_F(PasswordDlgTest, AStoredPasswordIsAskedForWithAGrowingPauseAfterWrongTries)
{
    ASSERT_TRUE(StorePassword(kPartyModePasswordValue, u"pw"));
    CPasswordDlg& dialog = Open(PartyModeSetup());
    EXPECT_FALSE(dialog.IsNewPasswordMode());
    EXPECT_FALSE(Shown(kPasswordVerifyEdit));
    EXPECT_FALSE(Shown(kPasswordVerifyLabel));
    EXPECT_EQ(dialog.GetDlgItemText(kPasswordPrompt).ToUtf8(), "prompt");
    ::SetActiveWindow(dialog.GetSafeHwnd());
    ::SetFocus(dialog.GetDlgItem(kPasswordEdit)->GetSafeHwnd());
    // The check inside the loop that the edit keeps the keyboard means something only if the edit
    // had it before the first wrong try.
    ASSERT_EQ(::GetFocus(), dialog.GetDlgItem(kPasswordEdit)->GetSafeHwnd());

    for (int nTry = 1; nTry <= 2; ++nTry) {
        // Wrong by case alone, as the stored password is "pw".
        Type(u"PW");
        dialog.OnOK();
        EXPECT_EQ(dialog.GetFailedTries(), nTry);
        EXPECT_EQ(m_astrBoxes.back(), "The password you entered is not valid. Please re-enter.");
        EXPECT_FALSE(Enabled(IDOK));
        EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(kPasswordEdit)->GetSafeHwnd())
            << "the edit keeps the keyboard: Escape still cancels";
        ::SendMessageW(dialog.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
        // The command goes straight to the dialog, where a greyed button does not stop it, so the
        // handler itself must ignore OK during the pause. Otherwise the count would already stand
        // at nTry + 1.
        EXPECT_EQ(dialog.GetFailedTries(), nTry) << "OK does nothing during the pause";
        // Stops one millisecond short of the pause: one step after the first try, two after the
        // second. With a pause of fixed length OK would be enabled again here in the second round.
        Clock().Advance(nTry * kPasswordPauseStepMs - 1);
        Pump();
        EXPECT_FALSE(Enabled(IDOK)) << "the pause grows with the tries";
        Clock().Advance(1);
        Pump();
        EXPECT_TRUE(Enabled(IDOK));
        EXPECT_TRUE(Enabled(kPasswordEdit));
    }
    const size_t nBoxes = m_astrBoxes.size();
    Type(u"pw");
    dialog.OnOK();
    EXPECT_EQ(m_astrBoxes.size(), nBoxes);
    EXPECT_TRUE(VerifyPassword(g_PreferencesKey.ReadString(kPartyModePasswordValue), u"pw")) << "unchanged";
}

TEST_F(PasswordDlgTest, TheResetGestureWorksOnlyOutsidePartyModeAndOnlyWhereAllowed)
{
    struct SCase {
        int nPartyMode;
        bool bResetAllowed;
        bool bCleared;
        const char* pszWhy;
    };
    const SCase aCases[] = {
        {0, true, true, "owner's mode: a new password is asked for"},
        {1, true, false, "party mode: the guests cannot clear it"},
        {0, false, false, "access control does not allow it"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszWhy);
        // The dialog is closed before LoadLibrary replaces the core beneath it.
        m_spDialog.reset();
        LoadLibrary(c.nPartyMode);
        // Stored anew in each round, because the first case clears it and the later ones must
        // start with a password to keep.
        ASSERT_TRUE(StorePassword(kPartyModePasswordValue, u"pw"));
        SPasswordDlgSetup setup = PartyModeSetup();
        setup.bResetAllowed = c.bResetAllowed;
        CPasswordDlg& dialog = Open(std::move(setup));
        Type(u"typed");
        dialog.OnResetGesture();
        // The four checks move together. In the first case the password is gone, the dialog turns
        // to new-password mode, the verify edit appears and "typed" is wiped; in the other two all
        // of that stays as it was.
        EXPECT_EQ(HasStoredPassword(kPartyModePasswordValue), !c.bCleared);
        EXPECT_EQ(dialog.IsNewPasswordMode(), c.bCleared);
        EXPECT_EQ(Shown(kPasswordVerifyEdit), c.bCleared);
        EXPECT_EQ(dialog.GetDlgItemText(kPasswordEdit).IsEmpty(), c.bCleared);
    }
}

TEST_F(PasswordDlgTest, AccessControlAsksNothingForAStoredEmptyPassword)
{
    // An empty password is a stored value like any other, not a missing one, so this is a
    // different case from never having set a password.
    ASSERT_TRUE(StorePassword(kAccessControlPasswordValue, u""));
    EXPECT_TRUE(CheckAccessControlPassword(false));
    EXPECT_TRUE(m_astrBoxes.empty());

    // With a real password the dialog asks; a wrong answer and Cancel keep the guard shut.
    ASSERT_TRUE(StorePassword(kAccessControlPasswordValue, u"pw"));
    // Posted before the call below, since that call returns only once its dialog is closed; the
    // callback runs while the dialog is up and finds it by its title. The wrong guess leaves the
    // dialog open, so Cancel has to end it, and it does so even during the pause.
    ASSERT_TRUE(PostToUiThread([] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Access Control");
        ASSERT_NE(nullptr, hDialog);
        ::SetDlgItemTextW(hDialog, kPasswordEdit, u"guess");
        ::SendMessageW(hDialog, WM_COMMAND, IDOK, 0);
        ::SendMessageW(hDialog, WM_COMMAND, IDCANCEL, 0);
    }));
    EXPECT_FALSE(CheckAccessControlPassword(false));
    // Exactly one box: the guess brought it, and neither Cancel nor the empty password before
    // added another.
    EXPECT_EQ(m_astrBoxes, std::vector<std::string>{"The password you entered is not valid. Please re-enter."});
    // The first callback is used up, so the second dialog needs its own. The right password closes
    // it without a Cancel.
    ASSERT_TRUE(PostToUiThread([] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Access Control");
        ASSERT_NE(nullptr, hDialog);
        ::SetDlgItemTextW(hDialog, kPasswordEdit, u"pw");
        ::SendMessageW(hDialog, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_TRUE(CheckAccessControlPassword(false));
}

} // namespace
