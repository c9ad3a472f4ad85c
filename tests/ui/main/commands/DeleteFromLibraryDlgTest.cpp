// The delete-from-library dialog: its question, the second question before a disk choice (a no
// keeps the dialog open and the remembered choice as it was), and the installed dialog run
// modally as the tools core asks it.

#include "ui/main/commands/DeleteFromLibraryDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/ToolsCore.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/KitTestSupport.h"

namespace {

// The dialog's decisions are tested without showing it, through its question, mode and
// ConfirmChoice, and one test runs it modally through the function the file lists use. The fixture
// answers message boxes with m_nAnswer and keeps their captions in m_aQuestions, so a test sets
// the answer first and then checks what was asked.
class DeleteFromLibraryDlgTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aQuestions.push_back(CWString(std::u16string_view(request.m_strCaption)).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture, so it must be taken back before the
        // fixture goes.
        SetMessageBoxResponder({});
        CHVToolsCore::SetDeleteFilesDialog({});
        ClosePreferencesKey();
        CKitTest::TearDown();
    }

    std::vector<std::string> m_aQuestions;
    int m_nAnswer = IDYES;
};

TEST_F(DeleteFromLibraryDlgTest, TheQuestionNamesThePlaceAndCountsTheFiles)
{
    // A named place is quoted with its count in brackets; without a name the count itself is the
    // object, with "file" in the singular for 1.
    EXPECT_EQ("Are you sure you want to delete 'Jazz' (contains 3 files) from your Media Library and playlists?",
              CDeleteFromLibraryDlg(u"Jazz", true, 3, false, false).GetQuestion().ToUtf8());
    EXPECT_EQ("Are you sure you want to delete 1 file from your Media Library and playlists?",
              CDeleteFromLibraryDlg(CWString(), true, 1, false, false).GetQuestion().ToUtf8());
    EXPECT_EQ(kDeleteChoiceLibrary, CDeleteFromLibraryDlg(CWString(), true, 1, false, false).GetMode());
}

TEST_F(DeleteFromLibraryDlgTest, ADiskChoiceIsAskedAgainAndRememberedOnlyOnYes)
{
    (void)g_PreferencesKey.WriteInt(kDeleteUseTrashSetting, 1);
    // The cases depend on their order, because the stored setting carries over: it starts at 1, a
    // No keeps it, permanent with Yes writes 0, the next No keeps 0, trash with Yes writes 1, and
    // the library choice leaves that 1.
    const struct {
        int nChoice;
        int nAnswer;
        bool bClosed;
        int nMode;
        int nSetting;
        const char* pszCaption;
    } aCases[] = {
        {kDeleteChoicePermanent, IDNO, false, kDeleteChoiceLibrary, 1, "Confirm Delete"},
        {kDeleteChoicePermanent, IDYES, true, kDeleteChoicePermanent, 0, "Confirm Delete"},
        {kDeleteChoiceTrash, IDNO, false, kDeleteChoiceLibrary, 0, "Confirm Move to Trash"},
        {kDeleteChoiceTrash, IDYES, true, kDeleteChoiceTrash, 1, "Confirm Move to Trash"},
        {kDeleteChoiceLibrary, IDNO, true, kDeleteChoiceLibrary, 1, nullptr},
    };
    for (const auto& c : aCases) {
        // IDYES and IDNO are single digits, so the last digit of the trace is the answer and the
        // rest is the choice.
        SCOPED_TRACE(c.nChoice * 10 + c.nAnswer);
        m_aQuestions.clear();
        m_nAnswer = c.nAnswer;
        // A new dialog for each case makes the mode start at the library choice, which a No must
        // leave in place.
        CDeleteFromLibraryDlg dialog(CWString(), true, 2, false, false);
        EXPECT_EQ(c.bClosed, dialog.ConfirmChoice(c.nChoice));
        EXPECT_EQ(c.nMode, dialog.GetMode());
        EXPECT_EQ(c.nSetting, g_PreferencesKey.ReadInt(kDeleteUseTrashSetting, -1));
        // A null caption marks the case without a second question; it closes although the prepared
        // answer is No.
        if (c.pszCaption) {
            ASSERT_EQ(1u, m_aQuestions.size());
            EXPECT_EQ(c.pszCaption, m_aQuestions[0]);
        } else {
            EXPECT_TRUE(m_aQuestions.empty());
        }
    }
}

TEST_F(DeleteFromLibraryDlgTest, TheInstalledDialogAnswersTheToolsCoresQuestion)
{
    InstallDeleteFromLibraryDialog();
    // The file lists ask through their services, which take the tools core's dialog.
    const DeleteFilesDialog fnDialog = GetFileListOpsServices().GetDeleteFilesDialog();
    ASSERT_TRUE(fnDialog);
    for (const int nButton : {IDCANCEL, IDOK}) {
        // Posted before the modal call, because fnDialog returns only after the dialog has closed;
        // the dialog's own message loop runs this task and so presses the button.
        ASSERT_TRUE(PostToUiThread([nButton] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Confirm Action");
            ASSERT_NE(nullptr, hDialog);
            ::SendMessageW(hDialog, WM_COMMAND, static_cast<WPARAM>(nButton), 0);
        }));
        SDeleteFilesRequest request;
        request.m_nFileCount = 4;
        SDeleteFilesAnswer answer;
        // The -1 is a marker: a cancelled dialog must leave the answer untouched, while OK
        // replaces it.
        answer.m_nMode = -1;
        EXPECT_EQ(nButton == IDOK, fnDialog(request, answer));
        EXPECT_EQ(nButton == IDOK ? kDeleteFilesLibraryOnly : -1, answer.m_nMode);
    }
}

} // namespace
