// "Organize Favorites", run modally with a script acting inside its loop: moving a favorite
// down, renaming one by typing, removing one after a yes, adding a divider (whose name cannot
// be edited), and the message when nothing is selected.

#include "ui/main/tree/OrganizeFavoritesDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/KitTestSupport.h"

namespace {

// The dialog edits m_favorites itself, not a copy, so a test can check the list after Run returns.
// Each test starts with Jazz, Rock and Pop at rows 0, 1 and 2.
class OrganizeFavoritesDlgTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        // Opened before the favorites are added below, because adding one also writes the list to
        // the preferences.
        ASSERT_TRUE(OpenPreferencesKey());
        // Stands in for the user: each message box is recorded and answered at once, so none waits
        // for input inside the modal loop.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aMessages.push_back(CWString(std::u16string_view(request.m_strText)).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
        for (const char16_t* psz : {u"Jazz", u"Rock", u"Pop"})
            m_favorites.AddFavorite(psz, CWString(u"Audio\\Genre\\") + psz);
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it is taken out before the fixture goes away.
        SetMessageBoxResponder({});
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    // The script is posted before DoModal because DoModal does not return until the dialog closes;
    // the posted task then runs inside the dialog's own loop. The closing click on OK ends that
    // loop, which is why IDOK is expected.
    void Run(const std::function<void(HWND)>& fnScript)
    {
        ASSERT_TRUE(PostToUiThread([fnScript] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Organize Favorites");
            ASSERT_NE(nullptr, hDialog);
            fnScript(hDialog);
            Click(hDialog, IDOK);
        }));
        CManageTreeFavoritesDlg dialog(m_favorites);
        EXPECT_EQ(IDOK, dialog.DoModal());
    }
    // SendMessageW returns after the button has handled the click, so the next script step already
    // sees its effect.
    static void Click(HWND hDialog, int nId) { ::SendMessageW(::GetDlgItem(hDialog, nId), BM_CLICK, 0, 0); }
    static void Select(HWND hDialog, int nRow)
    {
        // stateMask names the bits to change and state gives their new values, so both must carry
        // the selected and focused bits.
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(::GetDlgItem(hDialog, kFavoritesListId), LVM_SETITEMSTATE, WPARAM(nRow),
                       reinterpret_cast<LPARAM>(&state));
    }
    static std::u16string Text(HWND hDialog, int nId)
    {
        // Holds up to 255 characters and the terminator; longer text would be cut.
        char16_t sz[256] = {};
        ::GetDlgItemTextW(hDialog, nId, sz, 256);
        return sz;
    }
    std::string Names() const
    {
        std::string str;
        for (int i = 0; i < m_favorites.GetCount(); ++i)
            str += (i ? "," : "") + m_favorites.GetFavorite(i).first.ToUtf8();
        return str;
    }

    CTreeFavorites m_favorites;
    std::vector<std::string> m_aMessages;
    int m_nAnswer = IDYES;
};

// Moving Jazz down gives Rock, Jazz, Pop. Row 2 is then Pop, which becomes Pop Music, and row 0 is
// Rock, which is removed, leaving Jazz, Pop Music.
TEST_F(OrganizeFavoritesDlgTest, MovingRenamingAndRemovingChangeTheSavedFavorites)
{
    std::u16string strLocation;
    Run([&](HWND hDialog) {
        Select(hDialog, 0);
        strLocation = Text(hDialog, kFavoritesLocationId);
        Click(hDialog, kFavoritesDownId);
        // No button confirms the rename: the text put into the name field has to be kept when the
        // selection moves to row 0.
        Select(hDialog, 2);
        ::SetDlgItemTextW(hDialog, kFavoritesNameId, u"Pop Music");
        Select(hDialog, 0);
        Click(hDialog, kFavoritesRemoveId);
    });
    EXPECT_EQ(u"Audio\\Genre\\Jazz", strLocation);
    EXPECT_EQ("Jazz,Pop Music", Names());
    // A new object loads what was saved, so this fails if the dialog changed the list in memory
    // alone.
    EXPECT_EQ("Jazz,Pop Music", [] {
        CTreeFavorites reloaded;
        return reloaded.GetFavorite(0).first.ToUtf8() + "," + reloaded.GetFavorite(1).first.ToUtf8();
    }());
    ASSERT_EQ(1u, m_aMessages.size());
    EXPECT_EQ("Are you sure you want to remove 'Rock'?", m_aMessages[0]);
}

TEST_F(OrganizeFavoritesDlgTest, ADividerIsAddedAndNothingSelectedIsSaid)
{
    // Starts as true, so the check below can pass only if the script has read a disabled field.
    bool bNameEnabled = true;
    std::u16string strNone;
    Run([&](HWND hDialog) {
        // Read before any row is selected, while the name field shows its placeholder.
        strNone = Text(hDialog, kFavoritesNameId);
        Click(hDialog, kFavoritesUpId);
        Click(hDialog, kFavoritesDividerId);
        // The divider goes to the end, after rows 0 to 2.
        Select(hDialog, 3);
        bNameEnabled = ::IsWindowEnabled(::GetDlgItem(hDialog, kFavoritesNameId)) != FALSE;
    });
    EXPECT_EQ(u"no favorite selected", strNone);
    EXPECT_FALSE(bNameEnabled);
    EXPECT_EQ(4, m_favorites.GetCount());
    EXPECT_TRUE(CTreeFavorites::IsDivider(m_favorites.GetFavorite(3)));
    // The one message comes from the move; adding a divider needs no selection and asks nothing.
    ASSERT_EQ(1u, m_aMessages.size());
    EXPECT_EQ("Please select a favorite to move and try again.", m_aMessages[0]);
}

} // namespace
