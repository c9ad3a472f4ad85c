// The external tools' dialogs, run modally with scripts that act inside their loops: adding
// a tool with the default parameters, renaming one, removing one, and the list they show.

#include "ui/main/commands/ExternalToolsDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "ui/framework/KitTestSupport.h"

namespace {

// Works the dialogs with window messages while they run modally. Run posts a script and then
// enters DoModal, whose loop carries out the script and its closing click. A script must call
// ScriptEditDialog before the click that opens the inner dialog, because that click returns only
// when the inner dialog is closed. Results are read from the list's rows and afterwards from
// CExternalToolStore.
class ExternalToolsDlgTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
    }

    // Runs the manage dialog; the script acts inside its loop, then Exit closes it.
    void Run(const std::function<void(HWND)>& fnScript)
    {
        ASSERT_TRUE(PostToUiThread([fnScript] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Manage External Tools");
            ASSERT_NE(nullptr, hDialog);
            fnScript(hDialog);
            // This click ends the loop with IDOK, the result Run expects from DoModal.
            Click(hDialog, IDOK);
        }));
        CManageExternalToolsDlg dialog;
        EXPECT_EQ(IDOK, dialog.DoModal());
    }
    // The next "External Tool" dialog gets these texts (empty: kept) and is closed with the button.
    static void ScriptEditDialog(const std::u16string& strName, const std::u16string& strProgram, int nButton,
                                 std::u16string* pParameters = nullptr)
    {
        // Captured by value, since the task runs after this function has returned. pParameters is
        // copied only as a pointer, so its target must live until the inner dialog has been
        // handled.
        ASSERT_TRUE(PostToUiThread([=] {
            const HWND hEdit = ::FindWindowW(nullptr, u"External Tool");
            ASSERT_NE(nullptr, hEdit);
            // Read before anything is typed, so this is the text the dialog itself offered.
            if (pParameters)
                *pParameters = Text(hEdit, kExternalToolParametersId);
            if (!strName.empty())
                ::SetDlgItemTextW(hEdit, kExternalToolNameId, strName.c_str());
            if (!strProgram.empty())
                ::SetDlgItemTextW(hEdit, kExternalToolProgramId, strProgram.c_str());
            Click(hEdit, nButton);
        }));
    }
    // The message is sent and not posted, so the button's command has been carried out when Click
    // returns.
    static void Click(HWND hDialog, int nId) { ::SendMessageW(::GetDlgItem(hDialog, nId), BM_CLICK, 0, 0); }
    static std::u16string Text(HWND hDialog, int nId)
    {
        // Holds at most 255 characters and the closing zero; longer text is cut.
        char16_t szText[256] = {};
        ::GetDlgItemTextW(hDialog, nId, szText, 256);
        return szText;
    }
    static void Select(HWND hDialog, int nRow)
    {
        LVITEMW state{};
        // The mask limits the change to the selected state, so the row's other states stay as they
        // are.
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        ::SendMessageW(::GetDlgItem(hDialog, kExternalToolsListId), LVM_SETITEMSTATE, WPARAM(nRow),
                       reinterpret_cast<LPARAM>(&state));
    }
    // Joins the two columns of a row with "|", as in "Tagger|/usr/bin/tagger".
    static std::vector<std::u16string> Rows(HWND hDialog)
    {
        const HWND hList = ::GetDlgItem(hDialog, kExternalToolsListId);
        std::vector<std::u16string> aRows;
        const int nCount = int(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < nCount; ++i) {
            std::u16string strRow;
            for (int nColumn = 0; nColumn < 2; ++nColumn) {
                // A fresh zeroed buffer for each cell keeps the text of the cell before out of an
                // empty one.
                char16_t szText[256] = {};
                LVITEMW item{};
                item.iSubItem = nColumn;
                item.pszText = szText;
                item.cchTextMax = 256;
                ::SendMessageW(hList, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
                strRow += (nColumn > 0 ? u"|" : u"") + std::u16string(szText);
            }
            aRows.push_back(strRow);
        }
        return aRows;
    }
};

TEST_F(ExternalToolsDlgTest, AddEditAndRemoveGoToTheStore)
{
    std::u16string strDefaultParameters;
    Run([&strDefaultParameters](HWND hDialog) {
        EXPECT_TRUE(Rows(hDialog).empty());
        ScriptEditDialog(u"Tagger", u"/usr/bin/tagger", IDOK, &strDefaultParameters);
        Click(hDialog, kExternalToolsAddId);
        // The cancelled dialog had both texts filled in, and still the list keeps its single tool.
        ScriptEditDialog(u"Viewer", u"/usr/bin/viewer", IDCANCEL);
        Click(hDialog, kExternalToolsAddId);
        EXPECT_EQ(Rows(hDialog), std::vector<std::u16string>{u"Tagger|/usr/bin/tagger"});

        Click(hDialog, kExternalToolsEditId); // no row chosen: nothing happens
        Select(hDialog, 0);
        // The empty program text leaves the path alone, so only the name changes.
        ScriptEditDialog(u"Tag Editor", std::u16string(), IDOK);
        Click(hDialog, kExternalToolsEditId);
        EXPECT_EQ(Rows(hDialog), std::vector<std::u16string>{u"Tag Editor|/usr/bin/tagger"});
    });
    EXPECT_EQ(strDefaultParameters, std::u16string(kDefaultExternalToolParameters));
    CExternalToolStore store;
    ASSERT_EQ(store.GetNames().GetCount(), 1) << "renaming removed the old value";
    // The stored text is the program and then the parameters, each closed by "|"; both survive the
    // renaming.
    EXPECT_EQ(store.GetText(u"Tag Editor"), CWString(u"/usr/bin/tagger|\"[Filename]\"|"));

    Run([](HWND hDialog) {
        // This is a second dialog object, so the renamed row can only come from the store.
        EXPECT_EQ(Rows(hDialog), std::vector<std::u16string>{u"Tag Editor|/usr/bin/tagger"});
        Select(hDialog, 0);
        Click(hDialog, kExternalToolsRemoveId);
        EXPECT_TRUE(Rows(hDialog).empty());
    });
    // The store object was made before the removal and still sees it, so GetNames reads the
    // current state.
    EXPECT_TRUE(store.GetNames().IsEmpty());
}

} // namespace
