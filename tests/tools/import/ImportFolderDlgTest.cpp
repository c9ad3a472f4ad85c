// The Import Folder dialog in its two modes: the folder text it stores, what OK refuses, what
// closing keeps, the auto-import list it adds to, and the import control opening it on an
// auto-import entry for the options page; and the Summary window's two texts.

#include "tools/import/ImportFolderDlg.h"

#include <gtest/gtest.h>

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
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
    static int Preference(const CWString& strName)
    {
        CSettingsKey key;
        (void)key.Open(kPreferencesKeyName);
        return key.ReadInt(strName, -1);
    }

    std::vector<std::u16string> m_aBoxes;
};

TEST_F(ImportFolderDlgTest, FolderTextsGetOneSeparatorAndTheirPrefix)
{
    EXPECT_EQ(CWString(u"/music/"), MakeImportFolderText(u"/music", false));
    EXPECT_EQ(CWString(u"/music/"), MakeImportFolderText(u"/music///", false));
    EXPECT_EQ(CWString(u"Exclude: /music/x/"), MakeImportFolderText(u"Exclude: /music/x", true));
    EXPECT_EQ(CWString(u"'My Music' Folder"), MakeImportFolderText(u"'My Music' Folder", false));
    EXPECT_EQ(CWString(), MakeImportFolderText(u"", false));
}

TEST_F(ImportFolderDlgTest, ImportModeAddsTheAcceptedFolderToTheAutoImportList)
{
    {
        CSynchronizeDatabaseFolderDlg dialog(eImportFolderImport, nullptr);
        ASSERT_TRUE(dialog.Create(kImportFolderDlgId));
        EXPECT_EQ(CWString(u"'My Media' Folders"), dialog.GetDlgItemText(kImportFolderComboId));
        EXPECT_TRUE(IsChecked(dialog, kImportFolderCheckId)) << "added to the list by default";
        EXPECT_EQ(GetDefaultImportFileTypes(), dialog.GetTypesText());
        // "Entire Computer" cannot join the auto-import list.
        dialog.GetDlgItem(kImportFolderComboId)->SendMessage(CB_SETCURSEL, 0);
        dialog.OnCmdMsg(kImportFolderComboId, CBN_SELCHANGE);
        EXPECT_FALSE(IsChecked(dialog, kImportFolderCheckId));
        EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(kImportFolderCheckId)->m_hWnd));
        // Cancel keeps the choices but adds nothing.
        dialog.OnCancel();
        EXPECT_EQ(0, Preference(u"Import - Add To Watch List"));
        EXPECT_TRUE(LoadWatchFolders().empty());
        dialog.DestroyWindow();
    }
    CSynchronizeDatabaseFolderDlg dialog(eImportFolderImport, nullptr);
    ASSERT_TRUE(dialog.Create(kImportFolderDlgId));
    EXPECT_EQ(CWString(u"Entire Computer"), dialog.GetDlgItemText(kImportFolderComboId)) << "the last folder";
    dialog.SetDlgItemText(kImportFolderComboId, Utf(HomePath() / "Music").GetString());
    dialog.OnCmdMsg(kImportFolderComboId, CBN_EDITCHANGE);
    dialog.GetDlgItem(kImportFolderCheckId)->SendMessage(BM_SETCHECK, BST_CHECKED);
    dialog.OnCmdMsg(kImportNoTypesId, BN_CLICKED);
    dialog.OnOK();
    EXPECT_EQ(std::vector<std::u16string>{u"Please select at least one file type."}, m_aBoxes);
    EXPECT_FALSE(dialog.IsAccepted());
    dialog.OnCmdMsg(kImportDefaultTypesId, BN_CLICKED);
    dialog.OnOK();
    ASSERT_TRUE(dialog.IsAccepted());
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
    entry.SetString(kImportFolder, u"Exclude: /srv/media/skip/");
    CSynchronizeDatabaseFolderDlg dialog(eImportFolderWatchList, &entry);
    ASSERT_TRUE(dialog.Create(kImportFolderDlgId));
    EXPECT_EQ(CWString(u"Auto-Import Folder"), dialog.GetWindowText());
    EXPECT_TRUE(IsChecked(dialog, kImportFolderCheckId)) << "\"Exclude this folder\"";
    EXPECT_EQ(CWString(u"/srv/media/skip/"), dialog.GetDlgItemText(kImportFolderComboId));
    dialog.OnCmdMsg(kImportNoTypesId, BN_CLICKED);
    dialog.OnOK();
    EXPECT_TRUE(m_aBoxes.empty());
    ASSERT_TRUE(dialog.IsAccepted());
    EXPECT_EQ(CWString(u"Exclude: /srv/media/skip/"), dialog.GetSettings().GetString(kImportFolder));
    EXPECT_TRUE(LoadWatchFolders().empty()) << "the options page stores the entry";
    dialog.DestroyWindow();
}

// The options page edits the auto-import list through the import control: its entries, the
// "Auto-Import Folder" dialog on one of them, and the list written without nested folders.
TEST_F(ImportFolderDlgTest, TheImportControlEditsAutoImportEntriesInTheWatchListDialog)
{
    ASSERT_TRUE(AttachUiThread());
    InstallImportFolderChoice();
    CSynchronizeDatabaseImpl import;
    CPropertyObject entry;
    entry.SetString(kImportFolder, u"/srv/music/");
    entry.SetString(kImportFileTypes, u"mp3");
    for (const bool bAccept : {false, true}) {
        SCOPED_TRACE(bAccept);
        ASSERT_TRUE(PostToUiThread([bAccept] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Auto-Import Folder");
            ASSERT_NE(nullptr, hDialog);
            EXPECT_EQ(CWString(u"/srv/music/"), CWnd::FromHandle(hDialog)->GetDlgItemText(kImportFolderComboId));
            if (bAccept)
                ::SendMessageW(::GetDlgItem(hDialog, kImportFolderCheckId), BM_CLICK, 0, 0);
            ::SendMessageW(::GetDlgItem(hDialog, bAccept ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
        }));
        CPropertyObject result;
        EXPECT_EQ(bAccept, import.EditWatchFolder(&entry, result));
        EXPECT_EQ(bAccept ? CWString(u"Exclude: /srv/music/") : CWString(), result.GetString(kImportFolder));
    }
    DetachUiThread();
    EXPECT_TRUE(LoadWatchFolders().empty()) << "the dialog stores no entry itself";

    std::vector<CPropertyObject> aEntries(3, entry);
    aEntries[1].SetString(kImportFolder, u"/srv/music/rock/");
    aEntries[2].SetString(kImportFolder, u"/srv/music2/");
    ASSERT_TRUE(import.SaveWatchFolderEntries(aEntries));
    const std::vector<CPropertyObject> aLoaded = import.LoadWatchFolderEntries();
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
    dialog.OnCmdMsg(kImportSummaryDetailsId, BN_CLICKED);
    EXPECT_EQ(CWString(u"Imported 3 new files.\r\n\r\nIn-depth details:\r\n/m/a.mp3"),
              dialog.GetDlgItemText(kImportSummaryTextId));
    dialog.DestroyWindow();
}

} // namespace
