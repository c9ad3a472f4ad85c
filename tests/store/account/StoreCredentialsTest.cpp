// A store's stored account and the login dialog, driven as a user does: what is stored where
// (the password in the secret store's 0600 file, never in the settings or the log), when the
// dialog comes up and with what, the reminder link, and logging in and out from the menu.

#include "store/account/StoreCredentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "store/account/StoreAccount.h"
#include "store/account/StoreLoginDialog.h"
#include "store/soap/SoapMessage.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/folders/Folders.h"
#include "system/log/DebugLog.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/controls/Button.h"

namespace fs = std::filesystem;

namespace {

// The last character lies outside ASCII, so the round trip through storage is tested with more
// than plain letters. The searches for a leaked password look for the ASCII start, "S3cr3t", and
// so do not depend on how that character is encoded.
constexpr char16_t kCredentialsTestPassword[] = u"S3cr3t-Pw\u00E4";

// A store that does nothing but write down the calls it gets, in order, as short texts. Tests set
// its public members to choose the login state and whether there is a reminder.
class CCredentialsTestStore : public IStoreAccount {
public:
    CWString GetStoreName() const override { return m_strName; }
    bool IsLoggedIn() override { return m_bLoggedIn; }
    void Logout() override
    {
        m_astrCalls.push_back("logout");
        m_bLoggedIn = false;
    }
    bool Login(bool bInteractive, const CWString& strUserName, const CWString& strPassword,
               VXStoreCredentials& /*credentials*/) override
    {
        // An interactive login of anna with password pw is recorded as "login interactive anna
        // pw"; without the flag the word "interactive" is left out.
        m_astrCalls.push_back("login " + std::string(bInteractive ? "interactive " : "") + strUserName.ToUtf8() + " " +
                              strPassword.ToUtf8());
        // Success is reported but m_bLoggedIn stays as it was, so a test that needs the logged-in
        // state sets it itself.
        return true;
    }
    bool HasPasswordReminder() override { return m_bReminder; }
    int ShowPasswordReminder(const CWString& strUserName) override
    {
        m_astrCalls.push_back("reminder " + strUserName.ToUtf8());
        return 1;
    }

    CWString m_strName = u"Audio Store";
    bool m_bLoggedIn = false;
    bool m_bReminder = false;
    std::vector<std::string> m_astrCalls;
};

// A snapshot of the dialog as it came up, taken before the test's own steps change anything in it.
struct SLoginDialogSeen {
    bool bShown = false;
    CWString strUserName;
    CWString strPassword;
    bool bAutoLogin = false;
    bool bReminderLink = false;
    bool bPasswordFocused = false;
    bool bUserNameFocused = false;
};

// AskForLogin blocks while its dialog is open, so a test first queues the user's steps with
// WhenTheDialogIsUp and then makes the call. Message boxes are answered by a responder and
// collected in m_astrBoxes.
class StoreCredentialsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        // Each box is recorded as "text / caption" and answered at once, so no test waits for a
        // click.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8() + " / " +
                                  CWString(request.m_strCaption.c_str()).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        // The responder points to this fixture, so it is removed before the fixture goes.
        SetMessageBoxResponder(nullptr);
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    // Runs fnUser inside the login dialog once it is up; records what it showed.
    void WhenTheDialogIsUp(std::function<void(VXStoreLoginDialog&)> fnUser)
    {
        // Cleared on every call, so that bShown cannot be left over from an earlier dialog in the
        // same test.
        m_seen = SLoginDialogSeen();
        // The steps are posted, not run: the dialog's own message loop picks them up once it is
        // open. If no dialog opens, the task stays queued until the test dispatches messages
        // itself.
        ASSERT_TRUE(PostToUiThread([this, fnUser] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Store Login");
            // The dialog is found by its title. Without one the cast gives null and the task
            // returns, leaving bShown false.
            auto* pDialog = dynamic_cast<VXStoreLoginDialog*>(VXWndRef::FromHwnd(hDialog).GetRegisteredWnd());
            if (!pDialog)
                return;
            m_seen.bShown = true;
            m_seen.strUserName = pDialog->GetUserNameEdit().GetText();
            m_seen.strPassword = pDialog->GetPasswordEdit().GetText();
            m_seen.bAutoLogin = ::SendMessageW(pDialog->GetAutoLoginBox().GetHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
            // The link counts as shown when it has a window.
            m_seen.bReminderLink = pDialog->GetReminderLink().GetHwnd() != nullptr;
            m_seen.bPasswordFocused = ::GetFocus() == pDialog->GetPasswordEdit().GetHwnd();
            m_seen.bUserNameFocused = ::GetFocus() == pDialog->GetUserNameEdit().GetHwnd();
            fnUser(*pDialog);
            // A dialog the steps left open is cancelled here; otherwise the modal loop would go on
            // and AskForLogin would not return.
            if (pDialog->IsWindow())
                pDialog->OnCancel();
        }));
    }

    // Fills in the dialog and presses OK. The dialog can still be open afterwards, as with an
    // empty user name.
    static void Enter(VXStoreLoginDialog& dialog, const CWString& strUserName, const CWString& strPassword,
                      bool bAutoLogin)
    {
        dialog.GetUserNameEdit().SetText(strUserName);
        dialog.GetPasswordEdit().SetText(strPassword);
        ::SendMessageW(dialog.GetAutoLoginBox().GetHwnd(), BM_SETCHECK, bAutoLogin ? BST_CHECKED : BST_UNCHECKED, 0);
        dialog.OnOK();
    }

    // Joins the contents of the files below the settings folder into one string, so that a single
    // search covers them.
    static std::string SettingsText()
    {
        std::string strAll;
        for (const auto& entry : fs::recursive_directory_iterator(GetSettingsFolder().ToUtf8())) {
            // Files directly inside a "Secrets" folder are left out, because the password is meant
            // to be there.
            if (!entry.is_regular_file() || entry.path().parent_path().filename() == "Secrets")
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            strAll += text.str();
        }
        return strAll;
    }

    // The name has a dash for each space of the value name: "Audio Store - PWD" becomes
    // "Audio-Store---PWD".
    static fs::path SecretFile(const char* szName)
    {
        return fs::path(GetSettingsFolder().ToUtf8()) / "Secrets" / szName;
    }

    CCredentialsTestStore m_store;
    SLoginDialogSeen m_seen;
    std::vector<std::string> m_astrBoxes;
};

TEST_F(StoreCredentialsTest, AFirstLoginAsksAndKeepsThePasswordOnlyInTheSecretStore)
{
    // Nothing is stored yet, so these are the defaults a new user meets.
    VXStoreCredentials fresh(&m_store);
    EXPECT_TRUE(fresh.GetUserName().IsEmpty());
    EXPECT_TRUE(fresh.GetAutoLogin()) << "automatic login defaults to on";
    EXPECT_FALSE(fresh.HasStoredLogin());

    WhenTheDialogIsUp([](VXStoreLoginDialog& dialog) { Enter(dialog, u"anna", kCredentialsTestPassword, true); });
    CWString strUserName;
    CWString strPassword;
    // The call returns once OK has closed the dialog, with both strings filled from what was
    // typed.
    ASSERT_TRUE(fresh.AskForLogin(strUserName, strPassword, u"Please log in", EForgetPassword::Keep));
    EXPECT_TRUE(m_seen.bShown);
    EXPECT_TRUE(m_seen.bAutoLogin);
    EXPECT_TRUE(m_seen.bUserNameFocused) << "no user name yet: the focus starts there";
    EXPECT_EQ(u"anna", strUserName);
    EXPECT_EQ(kCredentialsTestPassword, strPassword);

    // A second object has to read everything back from storage, so the checks do not rest on what
    // the first one remembers.
    VXStoreCredentials again(&m_store);
    EXPECT_TRUE(again.HasStoredLogin());
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName));
    EXPECT_EQ(u"anna", key.ReadString(u"Audio Store - UserName"));
    // The default of 7 is neither on nor off, so a missing value cannot pass for a stored 1.
    EXPECT_EQ(1, key.ReadInt(u"Audio Store - AutoLogin", 7));
    EXPECT_EQ(std::string::npos, SettingsText().find("S3cr3t")) << "the settings never hold the password";
    struct stat st {};
    ASSERT_EQ(0, ::stat(SecretFile("Audio-Store---PWD").c_str(), &st));
    // The mask keeps the permission bits alone; 0600 means that the owner may read and write and
    // others may do nothing.
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    // Stored and complete: no dialog the next time.
    WhenTheDialogIsUp([](VXStoreLoginDialog&) {});
    ASSERT_TRUE(again.AskForLogin(strUserName, strPassword, CWString(), EForgetPassword::Keep));
    EXPECT_EQ(kCredentialsTestPassword, strPassword);
    MSG msg;
    // No modal loop ran, so the queued steps are still waiting. Dispatching them here lets them
    // find no dialog, and keeps them from running later.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    EXPECT_FALSE(m_seen.bShown);
}

TEST_F(StoreCredentialsTest, WithoutAutomaticLoginThePasswordIsNotKept)
{
    VXStoreCredentials credentials(&m_store);
    // A password is stored first so that its file exists, then replaced by an empty one. The login
    // is now incomplete and the dialog has to ask, although automatic login is still on.
    credentials.SetCredentials(u"anna", kCredentialsTestPassword, true);
    ASSERT_TRUE(fs::exists(SecretFile("Audio-Store---PWD")));
    credentials.SetCredentials(u"anna", CWString(), true);
    // The same password is typed again, this time with the automatic login box cleared.
    WhenTheDialogIsUp([](VXStoreLoginDialog& dialog) { Enter(dialog, u"anna", kCredentialsTestPassword, false); });
    CWString strUserName;
    CWString strPassword;
    ASSERT_TRUE(credentials.AskForLogin(strUserName, strPassword, CWString(), EForgetPassword::Keep));
    EXPECT_TRUE(m_seen.bPasswordFocused) << "a user name is there: the focus starts in the password";
    EXPECT_EQ(kCredentialsTestPassword, strPassword) << "this login still uses it";
    EXPECT_FALSE(fs::exists(SecretFile("Audio-Store---PWD")));
    // Read back by a new object: the choice against automatic login was saved, and without the
    // password there is no stored login.
    VXStoreCredentials next(&m_store);
    EXPECT_FALSE(next.GetAutoLogin());
    EXPECT_FALSE(next.HasStoredLogin());
}

TEST_F(StoreCredentialsTest, TheDialogComesUpOnlyWhenItIsNeededAndWithWhatIsKnown)
{
    VXStoreCredentials credentials(&m_store);
    // Automatic login is off from the start, which the second block relies on when it checks that
    // the box keeps the choice.
    credentials.SetCredentials(u"anna", kCredentialsTestPassword, false);
    CWString strUserName;
    CWString strPassword;
    {
        SCOPED_TRACE("logged in: no dialog, the stored texts");
        // The login state alone decides here. It is set back at the end of the block, because the
        // blocks share one store.
        m_store.m_bLoggedIn = true;
        WhenTheDialogIsUp([](VXStoreLoginDialog&) {});
        ASSERT_TRUE(credentials.AskForLogin(strUserName, strPassword, CWString(), EForgetPassword::Keep));
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
        EXPECT_FALSE(m_seen.bShown);
        EXPECT_EQ(u"anna", strUserName);
        m_store.m_bLoggedIn = false;
    }
    {
        SCOPED_TRACE("a failed login forgets the password first; the box keeps the choice");
        // The steps are empty, so the helper cancels the dialog and AskForLogin returns false.
        WhenTheDialogIsUp([](VXStoreLoginDialog&) {});
        EXPECT_FALSE(credentials.AskForLogin(strUserName, strPassword, u"Wrong password", EForgetPassword::Forget))
            << "cancelled";
        EXPECT_TRUE(m_seen.bShown);
        // Forgetting drops the password but not the user name, so the dialog opens with "anna" and
        // an empty password.
        EXPECT_EQ(u"anna", m_seen.strUserName);
        EXPECT_TRUE(m_seen.strPassword.IsEmpty());
        EXPECT_FALSE(m_seen.bAutoLogin);
        EXPECT_FALSE(m_seen.bReminderLink) << "the store has no reminder";
    }
    {
        SCOPED_TRACE("an empty user name is refused and the dialog stays");
        bool bStillOpen = false;
        WhenTheDialogIsUp([&bStillOpen](VXStoreLoginDialog& dialog) {
            Enter(dialog, CWString(), u"pw", true);
            // Read straight after OK, while the helper has not yet cancelled the dialog.
            bStillOpen = dialog.IsWindow();
        });
        EXPECT_FALSE(credentials.AskForLogin(strUserName, strPassword, CWString(), EForgetPassword::Keep));
        EXPECT_TRUE(bStillOpen);
        // The whole list is compared, so the blocks before this one must not have shown a message
        // box either.
        EXPECT_EQ(std::vector<std::string>{"User name cannot be empty. / Information"}, m_astrBoxes);
    }
}

TEST_F(StoreCredentialsTest, TheReminderLinkOpensTheStoresReminderAndEndsTheDialog)
{
    m_store.m_bReminder = true;
    VXStoreCredentials credentials(&m_store);
    // With an empty password the stored login is incomplete, so the dialog opens even though
    // automatic login is on.
    credentials.SetCredentials(u"anna", CWString(), true);
    bool bEnded = false;
    WhenTheDialogIsUp([&bEnded](VXStoreLoginDialog& dialog) {
        // The name is changed from the stored "anna", so the recorded call shows that the reminder
        // gets the text now in the edit field.
        dialog.GetUserNameEdit().SetText(u"anna.b");
        ::SendMessageW(dialog.GetHwnd(), WM_COMMAND,
                       static_cast<WPARAM>(::GetWindowLongPtrW(dialog.GetReminderLink().GetHwnd(), GWL_ID)), 0);
        // The command with the link's control ID is handled before SendMessageW returns, so the
        // dialog's end can be checked at once.
        bEnded = !dialog.IsWindow();
    });
    CWString strUserName;
    CWString strPassword;
    // Opening the reminder is not a login, so the caller is told that there are no credentials to
    // use.
    EXPECT_FALSE(credentials.AskForLogin(strUserName, strPassword, CWString(), EForgetPassword::Keep));
    EXPECT_TRUE(m_seen.bReminderLink);
    EXPECT_TRUE(bEnded);
    EXPECT_EQ(std::vector<std::string>{"reminder anna.b"}, m_store.m_astrCalls);

    // The dialog is now run directly to see its own result code, which AskForLogin reduces to
    // false. The recorded calls were compared earlier, since this run adds another one.
    VXStoreLoginDialog dialog(&m_store, u"anna", CWString(), true, CWString());
    ASSERT_TRUE(PostToUiThread([&dialog] {
        ::SendMessageW(dialog.GetHwnd(), WM_COMMAND,
                       static_cast<WPARAM>(::GetWindowLongPtrW(dialog.GetReminderLink().GetHwnd(), GWL_ID)), 0);
    }));
    // DoModal dispatches the posted command, so the task uses the local dialog while it still
    // exists.
    EXPECT_EQ(VXStoreLoginDialog::c_nReminderOpened, dialog.DoModal(VXWndRef()));
}

TEST_F(StoreCredentialsTest, TheMenusLoginLogsInWithWhatIsStoredAndItsLogoutTurnsAutomaticLoginOff)
{
    VXStoreCredentials credentials(&m_store);
    credentials.SetCredentials(u"anna", u"pw", true);
    // While the store is logged out the toggle logs in, interactively and with the stored name and
    // password.
    credentials.ToggleLogin();
    // The test store does not change its state on login, so it is set by hand to make the next
    // toggle a logout.
    m_store.m_bLoggedIn = true;
    credentials.ToggleLogin();
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ((std::vector<std::string>{"login interactive anna pw", "logout"}), m_store.m_astrCalls);
    // A new object sees automatic login off, so the logout has saved that change.
    EXPECT_FALSE(VXStoreCredentials(&m_store).GetAutoLogin());

    // Without a store the toggle has nothing to log in to, and the value names start with plain
    // "Store" in place of the store's name.
    VXStoreCredentials storeless(nullptr);
    storeless.ToggleLogin();
    storeless.SetCredentials(u"bob", u"pw", true);
    EXPECT_EQ(u"Store - UserName", storeless.GetValueName(u"UserName"));
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName));
    EXPECT_EQ(u"bob", key.ReadString(u"Store - UserName"));
}

TEST_F(StoreCredentialsTest, NoPasswordReachesTheLogEvenFromAFailedLogin)
{
    CHttpTestServer server;
    // A service that echoes the request into its fault.
    server.SetHandler([](const CHttpTestServer::SRequest& request, std::string& strBody) {
        // The fault text repeats the request from the password element to its end, so the password
        // comes back inside the error message. The request must contain "<tns:password>", because
        // substr throws when find returns npos.
        strBody = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                  "<faultstring>bad login: " +
                  request.strBody.substr(request.strBody.find("<tns:password>")) +
                  "</faultstring></soap:Fault>"
                  "</soap:Body></soap:Envelope>";
        return true;
    });
    // Logging for the store is switched on before the log starts.
    CDebugLog::Instance().SaveSettings(eLogStore, false, true);
    ASSERT_TRUE(CDebugLog::Instance().Start());
    CSoapMessage request;
    request.BeginEnvelope(u"tns:Login", u"xmlns:tns", u"urn:store", ESoapEnvelopeStart::Body);
    request.Document().AddElement(u"anna", u"tns:userName", eXmlAddChild);
    // The element name must match the text the server's handler searches for.
    request.Document().AddElement(kCredentialsTestPassword, u"tns:password", eXmlAddChild);
    request.Document().LeaveElement();
    CSoapMessage response;
    // The server answers with a fault, so the call is expected to return 0.
    EXPECT_EQ(0, CSoapMessage::Post(
                     CSoapCall(request, CWString::FromUtf8(server.Url("/Login.asmx")), ESoapCredentials::Carried),
                     response, nullptr, -1, nullptr));
    // The log is stopped before its file is read, so that what was logged is in it.
    CDebugLog::Instance().Stop();
    std::ifstream file(GetLogFilePath().ToUtf8(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Checked first, because a log without the failed call would also lack the password and prove
    // nothing.
    EXPECT_NE(std::string::npos, text.str().find("CSoapMessage::Post")) << "the failure is logged";
    EXPECT_EQ(std::string::npos, text.str().find("S3cr3t"));
}

} // namespace
