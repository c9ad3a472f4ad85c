/*
 * Runs the unclean-shutdown check against a faked process status file, a running counter written
 * straight into the preferences and recording callbacks, so no real crash or debugger is needed. A
 * closure posted before the check runs inside the modal dialog and answers it by window messages,
 * while a responder answers the message boxes with OK. The tests then read the settings, the
 * callback counts and the recorded texts to see what the answer changed. The UI thread and the
 * preferences key must be ready before a check runs.
 */
#include "app/startup/IncompleteShutdown.h"

#include <fstream>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace {

constexpr char16_t kResetTestCaption[] = u"Incomplete Shutdown Detected";

class IncompleteShutdownTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        SetStatus("Name:\thalvora\nTracerPid:\t0\n");
        // Answers in place of a real message box, which would wait for a user. The texts are kept
        // in order, so a test can tell the plug-in message from the repair steps that follow it.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(request.m_strText);
            SMessageBoxAnswer answer;
            answer.m_nResult = IDOK;
            return answer;
        });
        m_services.fnDisableInterfacePlugins = [this] {
            ++m_nDisableCalls;
            return m_nPluginsDisabled;
        };
        m_services.fnUseDefaultLibrary = [this] { ++m_nDefaultLibraryCalls; };
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it is taken away before the fixture ends. The
        // key and the UI thread are then released in the reverse of SetUp's order.
        SetMessageBoxResponder(nullptr);
        SetProcessStatusPathForTests({});
        ClosePreferencesKey();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    void SetStatus(const std::string& strText)
    {
        const auto path = HomePath() / "status";
        // The temporary stream is closed at the end of its statement, so the file is complete
        // before the check is pointed at it. A later call overwrites the same file, as the table
        // test needs for each case.
        std::ofstream(path) << strText;
        SetProcessStatusPathForTests(path);
    }
    // The script runs inside the dialog's modal loop with the dialog's window.
    bool Check(std::function<void(HWND)> fnScript)
    {
        // Posted first, because the check does not return until an open dialog is closed, so the
        // dialog's modal loop has to pick this up. The script must therefore close the dialog, or
        // the check goes on waiting.
        PostToUiThread([this, fnScript = std::move(fnScript)] {
            const HWND hDialog = ::FindWindowW(nullptr, kResetTestCaption);
            m_bDialogFound = hDialog != nullptr;
            if (hDialog)
                fnScript(hDialog);
        });
        const bool bShown = CheckIncompleteShutdown(m_services);
        // When no dialog opens, the posted closure is still queued. Draining it here finds no
        // window, so m_bDialogFound becomes false, and nothing is left behind to act on the next
        // case's dialog.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
        return bShown;
    }
    static void SetItemChecked(HWND hList, int nIndex, bool bChecked)
    {
        // A list view keeps its check boxes as state images: 1 is clear, 2 is checked. The index
        // sits in bits 12 to 15, so checked is 0x2000, and the mask leaves selection and focus
        // alone.
        LVITEMW state{};
        state.stateMask = LVIS_STATEIMAGEMASK;
        state.state = INDEXTOSTATEIMAGEMASK(bChecked ? 2 : 1);
        ::SendMessageW(hList, LVM_SETITEMSTATE, nIndex, reinterpret_cast<LPARAM>(&state));
    }
    static void Click(HWND hDialog, int nId) { ::SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0); }
    static int ConfirmValue()
    {
        CSettingsKey key;
        OpenSettingsKey(u"Properties\\Confirm", key);
        // A missing value reads as 1, so a result of 1 means the dialog has not been turned off,
        // whether or not anything was written.
        return key.ReadInt(kIncompleteShutdownConfirmSetting, 1);
    }

    SResetSettingsServices m_services;
    std::vector<std::u16string> m_astrMessages;
    // Count reported back by the plug-in callback. With 2, OK shows the plug-in message before the
    // repair steps, so those tests expect two boxes.
    int m_nPluginsDisabled = 2;
    int m_nDisableCalls = 0;
    int m_nDefaultLibraryCalls = 0;
    bool m_bDialogFound = false;
};

TEST(IncompleteShutdownTracerTest, OnlyANonZeroTracerPidCounts)
{
    struct SCase {
        const char* szStatus;
        bool bTraced;
    };
    // Zero, a missing line, empty text and a value that is no number all count as untraced. The
    // third case shows that a space after the colon and a missing final newline are accepted.
    const SCase kCases[] = {
        {"Name:\tx\nTracerPid:\t0\nUid:\t1000\n", false},
        {"Name:\tx\nTracerPid:\t4711\nUid:\t1000\n", true},
        {"TracerPid: 12", true},
        {"Name:\tx\n", false},
        {"TracerPid:\tgarbage\n", false},
        {"", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szStatus);
        EXPECT_EQ(IsTracerInProcessStatus(c.szStatus), c.bTraced);
    }
}

TEST_F(IncompleteShutdownTest, TheDialogShowsFromTheSecondUncleanStartUnlessTracedOrTurnedOff)
{
    struct SCase {
        int nRunning;
        const char* szStatus;
        int nConfirm;
        bool bShown;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {0, "TracerPid:\t0\n", 1, false, "a clean last run"},
        {1, "TracerPid:\t0\n", 1, false, "after exactly one crash"},
        {2, "TracerPid:\t0\n", 1, true, "after two crashes in a row"},
        {7, "TracerPid:\t0\n", 1, true, "after many"},
        {2, "TracerPid:\t321\n", 1, false, "a debugger is attached"},
        {2, "TracerPid:\t0\n", 0, false, "the user turned it off"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        SetStatus(c.szStatus);
        CSettingsKey confirm;
        ASSERT_TRUE(OpenSettingsKey(u"Properties\\Confirm", confirm, kSettingsCreate));
        confirm.WriteInt(kIncompleteShutdownConfirmSetting, c.nConfirm);
        // What counts is the value stored before the start: 1 stays silent and becomes 2, while 2
        // shows the dialog and becomes 3. The counter rises even when the check is traced or
        // turned off.
        g_PreferencesKey.WriteInt(kRunningCounterSetting, c.nRunning);
        m_bDialogFound = false;
        EXPECT_EQ(Check([](HWND hDialog) { Click(hDialog, IDCANCEL); }), c.bShown);
        EXPECT_EQ(m_bDialogFound, c.bShown);
        EXPECT_EQ(g_PreferencesKey.ReadInt(kRunningCounterSetting), c.nRunning + 1);
    }
    EXPECT_TRUE(m_astrMessages.empty());
}

TEST_F(IncompleteShutdownTest, WithoutADesktopTheQuestionTakesTheDefaultAnswerWithoutADialog)
{
    g_PreferencesKey.WriteInt(kRunningCounterSetting, 2);
    g_PreferencesKey.WriteString(u"Placement (Standard)", u"x");
    // Check still returns true here, because the question was answered although no window opened.
    // The Cancel script is never called, as the closing drain finds no dialog.
    m_services.fnCanShowDialog = [] { return false; };
    EXPECT_TRUE(Check([](HWND hDialog) { Click(hDialog, IDCANCEL); }));
    EXPECT_FALSE(m_bDialogFound);
    // OK with every action checked, as the dialog opens.
    EXPECT_EQ(g_PreferencesKey.ValueExists(u"Placement (Standard)"), -1);
    EXPECT_EQ(m_nDisableCalls, 1);
    EXPECT_EQ(m_nDefaultLibraryCalls, 1);
    ASSERT_EQ(m_astrMessages.size(), 2U);
    EXPECT_EQ(m_astrMessages[1].rfind(u"If you continue to experience problems", 0), 0U);
    EXPECT_EQ(ConfirmValue(), 1);
    EXPECT_EQ(g_PreferencesKey.ReadInt(kRunningCounterSetting), 3);
}

TEST_F(IncompleteShutdownTest, OkRunsTheCheckedActionsThenShowsTheRepairSteps)
{
    g_PreferencesKey.WriteInt(kRunningCounterSetting, 2);
    // These values must all go, while Keep Me below shows that the reset removes chosen values
    // rather than clearing the key.
    const std::vector<const char16_t*> apszReset = {u"Placement (Standard)", u"Placement (Slim View)",
                                                    u"Standard View Skin",   u"Mini View Skin",
                                                    u"Last View (0)",        u"Last View (15)"};
    for (const char16_t* pszName : apszReset)
        g_PreferencesKey.WriteString(pszName, u"x");
    g_PreferencesKey.WriteString(u"Keep Me", u"x");
    std::vector<std::u16string> astrItems;
    std::vector<UINT> anStates;
    std::u16string strText;
    EXPECT_TRUE(Check([&](HWND hDialog) {
        const HWND hList = ::GetDlgItem(hDialog, 1949);
        for (int n = 0; n < static_cast<int>(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0)); ++n) {
            char16_t szText[200] = {};
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = n;
            item.pszText = szText;
            item.cchTextMax = 200;
            ::SendMessageW(hList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            astrItems.emplace_back(szText);
            anStates.push_back(static_cast<UINT>(::SendMessageW(hList, LVM_GETITEMSTATE, n, LVIS_STATEIMAGEMASK)));
        }
        char16_t szText[400] = {};
        ::GetDlgItemTextW(hDialog, 1202, szText, 400);
        strText = szText;
        Click(hDialog, IDOK);
    }));
    EXPECT_EQ(astrItems, (std::vector<std::u16string>{u"Use default window size, position, skin, and startup view",
                                                      u"Disable 3rd party plug-ins", u"Use default library"}));
    EXPECT_EQ(anStates, std::vector<UINT>(3, INDEXTOSTATEIMAGEMASK(2)));
    EXPECT_EQ(strText.find(u"[Product Name]"), std::u16string::npos);
    EXPECT_NE(strText.find(u"has detected that it did not shutdown correctly"), std::u16string::npos);

    for (const char16_t* pszName : apszReset)
        EXPECT_EQ(g_PreferencesKey.ValueExists(pszName), -1) << CWString(pszName).ToUtf8();
    EXPECT_NE(g_PreferencesKey.ValueExists(u"Keep Me"), -1);
    EXPECT_EQ(m_nDisableCalls, 1);
    EXPECT_EQ(m_nDefaultLibraryCalls, 1);
    ASSERT_EQ(m_astrMessages.size(), 2U);
    EXPECT_EQ(m_astrMessages[0].rfind(u"One or more interface plug-in has been disabled.", 0), 0U);
    EXPECT_EQ(m_astrMessages[1].rfind(u"If you continue to experience problems", 0), 0U);
    EXPECT_EQ(ConfirmValue(), 1);
    EXPECT_EQ(g_PreferencesKey.ReadInt(kRunningCounterSetting), 3);
}

TEST_F(IncompleteShutdownTest, OkWithNothingCheckedStillShowsTheRepairStepsAndKeepsTheBoxChoice)
{
    g_PreferencesKey.WriteInt(kRunningCounterSetting, 2);
    g_PreferencesKey.WriteString(u"Placement (Standard)", u"x");
    m_nPluginsDisabled = 0;
    EXPECT_TRUE(Check([](HWND hDialog) {
        const HWND hList = ::GetDlgItem(hDialog, 1949);
        for (int n = 0; n < 3; ++n)
            SetItemChecked(hList, n, false);
        ::CheckDlgButton(hDialog, 1973, BST_CHECKED);
        Click(hDialog, IDOK);
    }));
    EXPECT_NE(g_PreferencesKey.ValueExists(u"Placement (Standard)"), -1);
    // Neither count can be negative, so a sum of 0 proves that both callbacks stayed unused.
    EXPECT_EQ(m_nDisableCalls + m_nDefaultLibraryCalls, 0);
    ASSERT_EQ(m_astrMessages.size(), 1U);
    EXPECT_EQ(m_astrMessages[0].rfind(u"If you continue to experience problems", 0), 0U);
    EXPECT_EQ(ConfirmValue(), 0);
}

TEST_F(IncompleteShutdownTest, CancelWithTheBoxTurnsTheDialogOffWithoutResettingAnything)
{
    g_PreferencesKey.WriteInt(kRunningCounterSetting, 2);
    g_PreferencesKey.WriteString(u"Placement (Standard)", u"x");
    // Starts true so that the test fails if the script never runs.
    bool bMinimised = true;
    EXPECT_TRUE(Check([&](HWND hDialog) {
        // It stays at its own size: a minimise is undone.
        ::ShowWindow(hDialog, SW_MINIMIZE);
        bMinimised = ::IsIconic(hDialog) != FALSE;
        ::CheckDlgButton(hDialog, 1973, BST_CHECKED);
        Click(hDialog, IDCANCEL);
    }));
    EXPECT_FALSE(bMinimised);
    EXPECT_NE(g_PreferencesKey.ValueExists(u"Placement (Standard)"), -1);
    EXPECT_EQ(m_nDisableCalls + m_nDefaultLibraryCalls, 0);
    EXPECT_TRUE(m_astrMessages.empty());
    EXPECT_EQ(ConfirmValue(), 0);
    EXPECT_FALSE(IsIncompleteShutdownCheckOn());
}

} // namespace
