// The access-control dialog over a test library: a stored preset opens selected, any other
// search opens as "(Custom)" in the search box, typing follows the combo within a quarter
// second, unchecking hides the search box, OK stores the filter and Cancel keeps it.

#include "dialogs/access/AccessControlDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"

namespace {

// Runs the dialog modeless over a loaded test library and reads its controls back through window
// messages. The state the tests share with the dialog is the library's global filter: a test sets
// it through Db(), Open shows it, and OK or Cancel decides what GetGlobalFilter returns
// afterwards. These preset texts have to agree with the dialog's own, as a search one letter off
// already shows as "(Custom)".
constexpr char16_t kPresetOne[] = u"-[Access Rating]=[R],[NC-17],[Adult]";
// The combo lists the two the other way round: this preset is item 0 and kPresetOne is item 1, the
// one the first test picks with CB_SETCURSEL.
constexpr char16_t kPresetTwo[] = u"-[Access Rating]=[PG-13],[R],[NC-17],[Adult]";

class AccessControlDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        ASSERT_TRUE(AttachUiThread());
        m_spCore = std::make_unique<CHVDBCore>();
        const CWString strFolder = CWString::FromUtf8((HomePath() / "Library").string() + "/");
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Test", strFolder, false, -1));
    }
    void TearDown() override
    {
        // The dialog was built with a pointer to the library, so it goes before the core that
        // loaded it, and the UI thread is detached only after both.
        m_spDialog.reset();
        m_spCore.reset();
        DetachUiThread();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    HVDB& Db() { return *GetHVDB(); }
    CAccessControlDlg& Open()
    {
        m_spDialog = std::make_unique<CAccessControlDlg>(&Db());
        EXPECT_TRUE(m_spDialog->Create(kAccessControlDlgId));
        // IsWindowVisible is true for a control only when its parent is visible too, so without
        // this the visibility checks would fail for every control.
        m_spDialog->ShowWindow(SW_SHOW);
        return *m_spDialog;
    }
    HWND Item(int nId) const { return ::GetDlgItem(m_spDialog->GetSafeHwnd(), nId); }
    std::string ComboText() const
    {
        const HWND hCombo = Item(kAccessControlPresets);
        // With nothing selected this gives CB_ERR, which is -1, and the text stays empty.
        // CB_GETLBTEXT takes no buffer size, so an item must fit into 256 characters with its
        // terminator.
        const LRESULT nIndex = ::SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
        char16_t szText[256] = {};
        if (nIndex >= 0)
            ::SendMessageW(hCombo, CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(szText));
        return CWString(szText).ToUtf8();
    }
    int ComboCount() const { return static_cast<int>(::SendMessageW(Item(kAccessControlPresets), CB_GETCOUNT, 0, 0)); }
    std::string SearchText() const { return m_spDialog->GetDlgItemText(kAccessControlSearch).ToUtf8(); }
    // BM_CLICK is sent, not posted, so the dialog has handled the button's notification when Click
    // returns.
    void Click(int nId) { ::SendMessageW(Item(nId), BM_CLICK, 0, 0); }
    void Tick()
    {
        // Advancing the test clock only makes the timer due; the loop below has to fetch and
        // dispatch its message before the dialog reacts.
        Clock().Advance(kAccessControlTimerMs);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    std::unique_ptr<CHVDBCore> m_spCore;
    std::unique_ptr<CAccessControlDlg> m_spDialog;
};

TEST_F(AccessControlDlgTest, AStoredPresetOpensSelectedAndOKStoresTheChoice)
{
    Db().SetGlobalFilter(true, kPresetTwo);
    CAccessControlDlg& dialog = Open();
    EXPECT_EQ(::SendMessageW(Item(kAccessControlEnable), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(ComboText(), "Prevent access to ratings: PG-13, R, NC-17, Adult");
    EXPECT_EQ(ComboCount(), 2) << "no (Custom) item";
    EXPECT_FALSE(dialog.IsAdvanced());
    EXPECT_TRUE(::IsWindowVisible(Item(kAccessControlPresets)));
    EXPECT_FALSE(::IsWindowVisible(Item(kAccessControlSearch)));
    EXPECT_EQ(dialog.GetDlgItemText(kAccessControlAdvanced).ToUtf8(), "Advanced >>");

    ::SendMessageW(Item(kAccessControlPresets), CB_SETCURSEL, 1, 0);
    ::SendMessageW(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kAccessControlPresets, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(Item(kAccessControlPresets)));
    // CB_SETCURSEL raises no CBN_SELCHANGE, hence the notification sent by hand above. The search
    // box is hidden here but follows the choice all the same.
    EXPECT_EQ(SearchText(), CWString(kPresetOne).ToUtf8());
    dialog.OnOK();
    EXPECT_EQ(Db().GetGlobalFilter(true), CWString(kPresetOne));
}

TEST_F(AccessControlDlgTest, AnOwnSearchIsCustomAndTypingFollowsThePresets)
{
    // This search equals neither preset, so the dialog opens with the search box in place of the
    // combo.
    Db().SetGlobalFilter(true, u"-[Rating]=1-2");
    CAccessControlDlg& dialog = Open();
    EXPECT_TRUE(dialog.IsAdvanced());
    EXPECT_EQ(ComboText(), "(Custom)");
    EXPECT_EQ(SearchText(), "-[Rating]=1-2");
    EXPECT_TRUE(::IsWindowVisible(Item(kAccessControlSearch)));
    EXPECT_FALSE(::IsWindowVisible(Item(kAccessControlPresets)));
    EXPECT_EQ(dialog.GetDlgItemText(kAccessControlAdvanced).ToUtf8(), "Advanced <<");

    ::SetDlgItemTextW(dialog.GetSafeHwnd(), kAccessControlSearch, kPresetOne);
    Tick();
    EXPECT_EQ(ComboText(), "Prevent access to ratings: R, NC-17, Adult");
    // The "(Custom)" item, selected a moment ago, has left the list, and just the two presets
    // remain.
    EXPECT_EQ(ComboCount(), 2);
    ::SetDlgItemTextW(dialog.GetSafeHwnd(), kAccessControlSearch, u"-[Access Rating]=[R],[NC-17],[Adulx]");
    Tick();
    EXPECT_EQ(ComboText(), "(Custom)");

    // Unchecking hides the search box and shows the combo, greyed.
    Click(kAccessControlEnable);
    EXPECT_FALSE(dialog.IsAdvanced());
    EXPECT_FALSE(::IsWindowVisible(Item(kAccessControlSearch)));
    EXPECT_TRUE(::IsWindowVisible(Item(kAccessControlPresets)));
    EXPECT_FALSE(::IsWindowEnabled(Item(kAccessControlPresets)));
    EXPECT_FALSE(::IsWindowEnabled(Item(kAccessControlAdvanced)));
    dialog.OnOK();
    // With true the call gives the filter in force, which is empty once access control is off;
    // with false it still gives the stored search, so switching off does not lose the text.
    EXPECT_TRUE(Db().GetGlobalFilter(true).IsEmpty());
    EXPECT_EQ(Db().GetGlobalFilter(false).ToUtf8(), "-[Access Rating]=[R],[NC-17],[Adulx]");
}

TEST_F(AccessControlDlgTest, CancelKeepsTheFilter)
{
    Db().SetGlobalFilter(true, kPresetOne);
    CAccessControlDlg& dialog = Open();
    // Confirmed with OK, this change would leave GetGlobalFilter(true) empty, as in the test
    // above, so the check below shows that Cancel drops it.
    Click(kAccessControlEnable);
    ::SendMessageW(dialog.GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Db().GetGlobalFilter(true), CWString(kPresetOne));
}

} // namespace
