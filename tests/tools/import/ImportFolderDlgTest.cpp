// The Import Folder dialog in its two modes: the folder text it stores, what OK refuses, what
// closing keeps, the auto-import list it adds to, and the import control opening it on an
// auto-import entry for the options page; and the Summary window's two texts.

#include "tools/import/ImportFolderDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "tools/import/ImportFolderChoice.h"
#include "tools/import/ImportTestSupport.h"

namespace {

class ImportFolderDlgTest : public CImportTest {
protected:
    void SetUp() override
    {
        CImportTest::SetUp();
        // Records the text of each box and then gives its default answer, so a test can check what
        // was asked without a user.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request.m_strText);
            return DefaultMessageBoxAnswer(request);
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        CImportTest::TearDown();
    }
    static bool IsChecked(const CWnd& dialog, int nId)
    {
        return dialog.GetDlgItem(nId)->SendMessage(BM_GETCHECK) == BST_CHECKED;
    }
    // Opens the key anew for each read. A missing value gives -1, so a test that expects 0 also
    // proves that the value was written.
    static int Preference(const CWString& strName)
    {
        CSettingsKey key;
        (void)key.Open(kPreferencesKeyName);
        return key.ReadInt(strName, -1);
    }

    std::vector<std::u16string> m_aBoxes;
};

// The picker's tree: each branch's text with its types' texts.
struct STreeBranch {
    CWString strText;
    // Kept so that a test can change the branch's check box later without walking the tree again.
    HTREEITEM hItem = nullptr;
    std::vector<CWString> astrTypes;
};

// The tree writes the text into this buffer before SendMessage returns. There is room for 63
// characters and the terminator; a longer text is cut.
CWString TreeItemText(HWND hTree, HTREEITEM hItem)
{
    char16_t szText[64] = {};
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = szText;
    item.cchTextMax = 64;
    ::SendMessageW(hTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return CWString(szText);
}

// One call serves the first root, the first child and the next sibling, depending on the code. It
// returns null when there is no such item, which is what ends the loops in TreeBranches.
HTREEITEM NextTreeItem(HWND hTree, UINT nCode, HTREEITEM hItem)
{
    return reinterpret_cast<HTREEITEM>(::SendMessageW(hTree, TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
}

// Walks the roots in order and the direct children of each; anything deeper would not be seen.
std::vector<STreeBranch> TreeBranches(HWND hTree)
{
    std::vector<STreeBranch> aBranches;
    for (HTREEITEM hBranch = NextTreeItem(hTree, TVGN_ROOT, nullptr); hBranch;
         hBranch = NextTreeItem(hTree, TVGN_NEXT, hBranch)) {
        STreeBranch branch{TreeItemText(hTree, hBranch), hBranch, {}};
        for (HTREEITEM hType = NextTreeItem(hTree, TVGN_CHILD, hBranch); hType;
             hType = NextTreeItem(hTree, TVGN_NEXT, hType))
            branch.astrTypes.push_back(TreeItemText(hTree, hType));
        aBranches.push_back(std::move(branch));
    }
    return aBranches;
}

TEST_F(ImportFolderDlgTest, FolderTextsGetOneSeparatorAndTheirPrefix)
{
    // A missing separator is added and three are cut down to one, so both spellings of a folder
    // give the same text.
    EXPECT_EQ(CWString(u"/music/"), MakeImportFolderText(u"/music", false));
    EXPECT_EQ(CWString(u"/music/"), MakeImportFolderText(u"/music///", false));
    // The text already carries the prefix and the flag is set as well; the prefix must still
    // appear only once.
    EXPECT_EQ(CWString(u"Exclude: /music/x/"), MakeImportFolderText(u"Exclude: /music/x", true));
    // A quoted library folder name is not a path, so it gets no separator.
    EXPECT_EQ(CWString(u"'Music' Folder"), MakeImportFolderText(u"'Music' Folder", false));
    EXPECT_EQ(CWString(u"'My Music' Folder"), MakeImportFolderText(u"'My Music' Folder", false)) << "an older list's";
    // Empty stays empty; adding a separator would turn it into the root folder.
    EXPECT_EQ(CWString(), MakeImportFolderText(u"", false));
}

TEST_F(ImportFolderDlgTest, ImportModeAddsTheAcceptedFolderToTheAutoImportList)
{
    {
        // Opened with Create, not as a modal dialog, so the test keeps control and calls the
        // handlers itself.
        CSynchronizeDatabaseFolderDlg dialog(eImportFolderImport, nullptr);
        ASSERT_TRUE(dialog.Create(kImportFolderDlgId));
        EXPECT_EQ(CWString(u"'Media' Folders"), dialog.GetDlgItemText(kImportFolderComboId));
        EXPECT_TRUE(IsChecked(dialog, kImportFolderCheckId)) << "added to the list by default";
        EXPECT_EQ(GetDefaultImportFileTypes(), dialog.GetTypesText());
        // "Entire Computer" cannot join the auto-import list.
        dialog.GetDlgItem(kImportFolderComboId)->SendMessage(CB_SETCURSEL, 0);
        // CB_SETCURSEL does not notify the parent, so the selection change is reported by hand.
        dialog.OnCmdMsg(kImportFolderComboId, CBN_SELCHANGE);
        EXPECT_FALSE(IsChecked(dialog, kImportFolderCheckId));
        EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(kImportFolderCheckId)->m_hWnd));
        // Cancel keeps the choices but adds nothing.
        dialog.OnCancel();
        // The off state was stored on Cancel: a value that was never written would read as -1.
        EXPECT_EQ(0, Preference(u"Import - Add To Watch List"));
        EXPECT_TRUE(LoadWatchFolders().empty());
        dialog.DestroyWindow();
    }
    // A second dialog, to see what the first one left behind after Cancel.
    CSynchronizeDatabaseFolderDlg dialog(eImportFolderImport, nullptr);
    ASSERT_TRUE(dialog.Create(kImportFolderDlgId));
    EXPECT_EQ(CWString(u"Entire Computer"), dialog.GetDlgItemText(kImportFolderComboId)) << "the last folder";
    dialog.SetDlgItemText(kImportFolderComboId, Utf(HomePath() / "Music").GetString());
    // The edit notification is given by hand too, so that the dialog takes the typed path in place
    // of "Entire Computer".
    dialog.OnCmdMsg(kImportFolderComboId, CBN_EDITCHANGE);
    // The first dialog stored this option as off, so it has to be set again before OK can add the
    // folder to the list.
    dialog.GetDlgItem(kImportFolderCheckId)->SendMessage(BM_SETCHECK, BST_CHECKED);
    dialog.OnCmdMsg(kImportNoTypesId, BN_CLICKED);
    // With no types selected OK has to refuse, and the same window must then accept once the
    // default types are back.
    dialog.OnOK();
    EXPECT_EQ(std::vector<std::u16string>{u"Please select at least one file type."}, m_aBoxes);
    EXPECT_FALSE(dialog.IsAccepted());
    dialog.OnCmdMsg(kImportDefaultTypesId, BN_CLICKED);
    dialog.OnOK();
    ASSERT_TRUE(dialog.IsAccepted());
    // The path was typed without a trailing separator and is stored with one, both in the dialog's
    // settings and in the list.
    const CWString strFolder = Utf(HomePath() / "Music") + u"/";
    EXPECT_EQ(strFolder, dialog.GetSettings().GetString(kImportFolder));
    const CImportFolderSettingsArray aList = LoadWatchFolders();
    ASSERT_EQ(1U, aList.size());
    EXPECT_EQ(strFolder, aList[0]->GetString(kImportFolder));
    EXPECT_EQ(GetDefaultImportFileTypes(), aList[0]->GetString(kImportFileTypes));
    dialog.DestroyWindow();
}

TEST_F(ImportFolderDlgTest, WatchListModeStoresAnExcludedFolderWithoutTypes)
{
    CImportFolderSettings entry;
    // The prefix is split off for display: the box is checked and the combo shows the bare path.
    // OK puts the two together again.
    entry.SetString(kImportFolder, u"Exclude: /srv/media/skip/");
    CSynchronizeDatabaseFolderDlg dialog(eImportFolderWatchList, &entry);
    ASSERT_TRUE(dialog.Create(kImportFolderDlgId));
    EXPECT_EQ(CWString(u"Auto-Import Folder"), dialog.GetWindowText());
    EXPECT_TRUE(IsChecked(dialog, kImportFolderCheckId)) << "\"Exclude this folder\"";
    EXPECT_EQ(CWString(u"/srv/media/skip/"), dialog.GetDlgItemText(kImportFolderComboId));
    // An excluded folder needs no types, so OK passes here, while the import mode above refuses
    // the same choice.
    dialog.OnCmdMsg(kImportNoTypesId, BN_CLICKED);
    dialog.OnOK();
    EXPECT_TRUE(m_aBoxes.empty());
    ASSERT_TRUE(dialog.IsAccepted());
    EXPECT_EQ(CWString(u"Exclude: /srv/media/skip/"), dialog.GetSettings().GetString(kImportFolder));
    EXPECT_TRUE(LoadWatchFolders().empty()) << "the options page stores the entry";
    dialog.DestroyWindow();
}

// The file types are a tree by media type in place of the template's placeholder; a type the
// table does not know stays under "Other", "cda" is never offered, and a branch's box checks
// or unchecks its types.
TEST_F(ImportFolderDlgTest, TheTypesAreATreeByMediaTypeWhoseBranchesCheckTheirTypes)
{
    CImportFolderSettings entry;
    entry.SetString(kImportFolder, u"/srv/media/");
    // One type each for Audio, Image and Other; "xyz" stands for a type the table does not know.
    entry.SetString(kImportFileTypes, u"mp3,xyz,jpg");
    CSynchronizeDatabaseFolderDlg dialog(eImportFolderWatchList, &entry);
    ASSERT_TRUE(dialog.Create(kImportFolderDlgId));
    const HWND hTree = dialog.GetDlgItem(kImportTypesListId)->m_hWnd;
    char16_t szClass[32] = {};
    ::GetClassNameW(hTree, szClass, 32);
    EXPECT_EQ(CWString(WC_TREEVIEWW), CWString(szClass));
    const std::vector<STreeBranch> aBranches = TreeBranches(hTree);
    std::vector<CWString> astrNames;
    for (const STreeBranch& branch : aBranches)
        astrNames.push_back(branch.strText);
    // The order matters to the rest of the test, which reaches Audio as branch 0, Image as 1 and
    // Other as 5.
    EXPECT_EQ((std::vector<CWString>{u"Audio", u"Image", u"Video", u"Data", u"Playlists", u"Other"}), astrNames);
    const auto Holds = [](const STreeBranch& branch, const char16_t* pszType) {
        return std::find(branch.astrTypes.begin(), branch.astrTypes.end(), CWString(pszType)) != branch.astrTypes.end();
    };
    EXPECT_TRUE(Holds(aBranches[0], u"mp3"));
    EXPECT_TRUE(Holds(aBranches[1], u"jpg"));
    EXPECT_TRUE(Holds(aBranches[5], u"xyz"));
    // Looks in each branch, including "Other", so the type cannot slip in there as an unknown one.
    for (const STreeBranch& branch : aBranches)
        EXPECT_FALSE(Holds(branch, u"cda")) << branch.strText.ToUtf8();
    EXPECT_EQ(CWString(u"mp3,xyz,jpg"), dialog.GetTypesText()) << "an unchanged choice keeps its text";

    // The user ticks the box of "Image": at the next tick all its types are checked.
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_STATE;
    item.hItem = aBranches[1].hItem;
    item.stateMask = TVIS_STATEIMAGEMASK;
    // A tree item keeps the index of its state image in bits 12 to 15, and index 2 is the checked
    // box. The mask above limits the change to those bits.
    item.state = 2U << 12;
    ::SendMessageW(hTree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // Sends the timer's message directly, so the test does not have to wait for a real tick.
    dialog.SendMessage(WM_TIMER, 100);
    CWStringArray astrTypes;
    (void)astrTypes.Split(dialog.GetTypesText().View(), u",", true, ESplitEmpty::DropAll);
    // The 2 stands for mp3 and xyz, which lie outside the Image branch. The jpg chosen earlier is
    // one of the branch's own types and must not be counted twice.
    EXPECT_EQ(static_cast<int>(2 + aBranches[1].astrTypes.size()), astrTypes.GetCount());
    EXPECT_TRUE(astrTypes.ContainsNoCase(u"png"));
    // The visible text field has to follow the tree, not only the value the dialog returns.
    EXPECT_EQ(astrTypes.Join(u","), dialog.GetDlgItemText(kImportTypesTextId));

    dialog.OnCmdMsg(kImportAllTypesId, BN_CLICKED);
    EXPECT_EQ(CWString(u"All Types Selected"), dialog.GetTypesDisplayText());
    // Besides checking the text, this leaves the tree empty, so the effect of the "all types"
    // click below can be seen.
    dialog.OnCmdMsg(kImportNoTypesId, BN_CLICKED);
    EXPECT_EQ(CWString(u"No Types Selected"), dialog.GetTypesDisplayText());

    // The type buttons are tooltip buttons: a click arrives as a posted command.
    auto* pAllButton = dynamic_cast<CTooltipButton*>(dialog.GetDlgItem(kImportAllTypesId));
    // The cast gives null if the control is of another class, so the test stops before it uses the
    // pointer.
    ASSERT_NE(nullptr, pAllButton);
    EXPECT_EQ(CWString(u"Select All Types"), pAllButton->GetTooltipText());
    // BM_CLICK only queues the command. The display must still show the old text right after it
    // and change once PumpAll has delivered the command.
    pAllButton->SendMessage(BM_CLICK);
    EXPECT_EQ(CWString(u"No Types Selected"), dialog.GetTypesDisplayText()) << "handled after the current message";
    PumpAll();
    EXPECT_EQ(CWString(u"All Types Selected"), dialog.GetTypesDisplayText());
    dialog.DestroyWindow();
}

// A branch ticked just before OK counts, whatever the timer did; the stored types stay
// readable once the window is gone.
TEST_F(ImportFolderDlgTest, ABranchTickedRightBeforeOKIsStored)
{
    CImportFolderSettings entry;
    entry.SetString(kImportFolder, u"/srv/media/");
    entry.SetString(kImportFileTypes, u"mp3");
    CSynchronizeDatabaseFolderDlg dialog(eImportFolderWatchList, &entry);
    ASSERT_TRUE(dialog.Create(kImportFolderDlgId));
    const HWND hTree = dialog.GetDlgItem(kImportTypesListId)->m_hWnd;
    const std::vector<STreeBranch> aBranches = TreeBranches(hTree);
    // Makes sure that branch 1 is Image before its box is ticked; at() throws if the tree has too
    // few branches.
    ASSERT_EQ(CWString(u"Image"), aBranches.at(1).strText);
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_STATE;
    item.hItem = aBranches[1].hItem;
    item.stateMask = TVIS_STATEIMAGEMASK;
    item.state = 2U << 12;
    ::SendMessageW(hTree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // No timer message is sent before this, so OK itself has to carry the branch's tick over to
    // its types.
    dialog.OnOK();
    ASSERT_TRUE(dialog.IsAccepted());
    CWStringArray astrStored;
    (void)astrStored.Split(dialog.GetSettings().GetString(kImportFileTypes).View(), u",", true, ESplitEmpty::DropAll);
    // One for mp3 plus all types of the Image branch.
    EXPECT_EQ(static_cast<int>(1 + aBranches[1].astrTypes.size()), astrStored.GetCount());
    EXPECT_TRUE(astrStored.ContainsNoCase(u"png"));
    dialog.DestroyWindow();
    // The tree no longer exists here, so the text has to come from what OK stored.
    EXPECT_EQ(dialog.GetSettings().GetString(kImportFileTypes), dialog.GetTypesText());
}

// The options page edits the auto-import list through the import control: its entries, the
// "Auto-Import Folder" dialog on one of them, and the list written without nested folders.
TEST_F(ImportFolderDlgTest, TheImportControlEditsAutoImportEntriesInTheWatchListDialog)
{
    // PostToUiThread is used below and the dialog is modal, so this test needs a UI thread, unlike
    // those that call the handlers directly.
    ASSERT_TRUE(AttachUiThread());
    InstallImportFolderChoice();
    CSynchronizeDatabaseImpl import;
    CPropertyObject entry;
    entry.SetString(kImportFolder, u"/srv/music/");
    entry.SetString(kImportFileTypes, u"mp3");
    // Cancel comes first, then OK, both starting from the same entry; a round must not change the
    // entry for the next one.
    for (const bool bAccept : {false, true}) {
        SCOPED_TRACE(bAccept);
        // Queued before EditWatchFolder opens the dialog, since that call does not return until
        // the script has closed it with OK or Cancel.
        ASSERT_TRUE(PostToUiThread([bAccept] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Auto-Import Folder");
            ASSERT_NE(nullptr, hDialog);
            EXPECT_EQ(CWString(u"/srv/music/"), CWnd::FromHandle(hDialog)->GetDlgItemText(kImportFolderComboId));
            // Ticks the exclude box, which is why the accepted result comes back with the
            // "Exclude: " prefix.
            if (bAccept)
                ::SendMessageW(::GetDlgItem(hDialog, kImportFolderCheckId), BM_CLICK, 0, 0);
            ::SendMessageW(::GetDlgItem(hDialog, bAccept ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
        }));
        // New in each round, so the empty text expected after Cancel shows that nothing was
        // written into it.
        CPropertyObject result;
        EXPECT_EQ(bAccept, import.EditWatchFolder(&entry, result));
        EXPECT_EQ(bAccept ? CWString(u"Exclude: /srv/music/") : CWString(), result.GetString(kImportFolder));
    }
    DetachUiThread();
    EXPECT_TRUE(LoadWatchFolders().empty()) << "the dialog stores no entry itself";

    // Three copies of the same entry, all with type mp3; only the folder of the last two is
    // changed.
    std::vector<CPropertyObject> aEntries(3, entry);
    aEntries[1].SetString(kImportFolder, u"/srv/music/rock/");
    // Begins with the same letters as /srv/music but is not inside /srv/music/. A comparison
    // without the closing separator would drop it as nested.
    aEntries[2].SetString(kImportFolder, u"/srv/music2/");
    ASSERT_TRUE(import.SaveWatchFolderEntries(aEntries));
    const std::vector<CPropertyObject> aLoaded = import.LoadWatchFolderEntries();
    // The first and third entries remain, in their original order; /srv/music/rock/ is already
    // covered by /srv/music/.
    ASSERT_EQ(2U, aLoaded.size()) << "the nested folder is dropped";
    EXPECT_EQ(CWString(u"/srv/music/"), aLoaded[0].GetString(kImportFolder));
    EXPECT_EQ(CWString(u"mp3"), aLoaded[0].GetString(kImportFileTypes));
    EXPECT_EQ(CWString(u"/srv/music2/"), aLoaded[1].GetString(kImportFolder));
}

TEST_F(ImportFolderDlgTest, TheSummaryShowsItsDetailsOnRequest)
{
    CImportSummaryDlg dialog(u"Imported 3 new files.", u"/m/a.mp3");
    ASSERT_TRUE(dialog.Create(kImportSummaryDlgId));
    EXPECT_EQ(CWString(u"Imported 3 new files."), dialog.GetDlgItemText(kImportSummaryTextId));
    dialog.GetDlgItem(kImportSummaryDetailsId)->SendMessage(BM_SETCHECK, BST_CHECKED);
    // BM_SETCHECK changes the box without a notification, so the click is reported by hand.
    dialog.OnCmdMsg(kImportSummaryDetailsId, BN_CLICKED);
    // The details are added after the summary, below a blank line and a heading; the first text is
    // not replaced.
    EXPECT_EQ(CWString(u"Imported 3 new files.\r\n\r\nIn-depth details:\r\n/m/a.mp3"),
              dialog.GetDlgItemText(kImportSummaryTextId));
    dialog.DestroyWindow();
}

} // namespace
