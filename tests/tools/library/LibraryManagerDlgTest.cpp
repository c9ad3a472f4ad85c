// The Library Manager: the two forms of a location, the keeper of the current folder, and the
// dialog's Add, Clone, Edit, Delete and Load driven through its buttons on the headless desktop.

#include "tools/library/LibraryManagerDlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/HVCore.h"
#include "app/startup/AppCommandLineActions.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Compositor.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/archive/Zip.h"
#include "system/folders/Folders.h"
#include "system/modules/IToolsProduct.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "tools/library/ConfirmClearLibraryDlg.h"
#include "tools/library/LibraryBackup.h"
#include "tools/library/LibraryList.h"
#include "tools/library/LibraryManagerServices.h"
#include "tools/library/LibraryPropertiesDlg.h"
#include "ui/main/commands/FileCommandHelper.h"

namespace {

namespace fs = std::filesystem;

TEST(LibraryLocationTest, StoredAndShownForms)
{
    const struct {
        const char16_t* pszEntered;
        const char16_t* pszStored;
        const char16_t* pszShown;
    } kCases[] = {
        {u" server.example.com:52199 ", u"d01o://server.example.com:52199", u"server.example.com:52199"},
        {u"D01O://10.0.0.2:80/", u"D01O://10.0.0.2:80", u"10.0.0.2:80"},
        {u"/home/u/lib.v2", u"/home/u/lib.v2/", u"/home/u/lib.v2"},
        {u"/home/u/Library//", u"/home/u/Library/", u"/home/u/Library"},
        {u"Library", u"Library/", u"Library"},
        {u"", u"", u""},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(CWString(test.pszEntered).ToUtf8());
        const CWString strStored = NormalizeLibraryAddress(test.pszEntered);
        EXPECT_EQ(CWString(test.pszStored), strStored);
        EXPECT_EQ(CWString(test.pszShown), GetLibraryLocationDisplayForm(strStored));
        EXPECT_EQ(0, strStored.CompareNoCase(NormalizeLibraryAddress(GetLibraryLocationDisplayForm(strStored))));
    }
}

// A folder below the home is stored with the variable's name, so the same setting leads to the
// right place when the home is moved or copied. Reading it puts the current home in.
TEST(LibraryLocationTest, AFolderUnderTheHomeIsStoredFromItAndReadInTheHomeOfTheRun)
{
    const char* pszHome = std::getenv("HALVORA_HOME");
    // The text is copied before the variable is changed, since setenv may invalidate the pointer
    // that getenv returned. The optional also keeps an unset variable apart from an empty one.
    const std::optional<std::string> oSaved = pszHome ? std::optional<std::string>(pszHome) : std::nullopt;
    setenv("HALVORA_HOME", "/media/copy/home", 1);
    // The folder /media/copy/homes begins with the text of the home but lies beside it, so it must
    // stay absolute. The comparison has to end at a slash, not in the middle of a name.
    const struct {
        const char16_t* pszFolder;
        const char16_t* pszStored;
        const char16_t* pszRead;
    } kCases[] = {
        {u"/media/copy/home/data/Library", u"$HALVORA_HOME/data/Library/", u"/media/copy/home/data/Library/"},
        {u"$HALVORA_HOME/lib.v2/", u"$HALVORA_HOME/lib.v2/", u"/media/copy/home/lib.v2/"},
        // Elsewhere, and the absolute values stored before, stay as they are.
        {u"/media/copy/homes/Library/", u"/media/copy/homes/Library/", u"/media/copy/homes/Library/"},
        {u"/srv/music/Library", u"/srv/music/Library/", u"/srv/music/Library/"},
        {u"server.example.com:52199", u"d01o://server.example.com:52199", u"d01o://server.example.com:52199"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(CWString(test.pszFolder).ToUtf8());
        EXPECT_EQ(CWString(test.pszStored), StoredLibraryLocation(test.pszFolder));
        EXPECT_EQ(CWString(test.pszRead), NormalizeLibraryAddress(StoredLibraryLocation(test.pszFolder)));
    }
    // The environment belongs to the whole process, so later tests need the value back, or the
    // variable gone if there was none.
    if (oSaved)
        setenv("HALVORA_HOME", oSaved->c_str(), 1);
    else
        unsetenv("HALVORA_HOME");
}

// Opens the preferences for each test, as the library list is read from and written to the
// settings.
class LibraryListTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
    }
    void TearDown() override
    {
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    // Loads a small product definition in which just the one option is set, which is how the tests
    // switch the server search on and off. A failed ASSERT ends this helper only; the calling test
    // goes on.
    static void SetServerSearchOption(bool bOn)
    {
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        const CWString strText = CWString(u"<ProductDefinition version=\"1\"><Options><Option id=\"138\" value=\"") +
                                 (bOn ? u"1" : u"0") + u"\"/></Options></ProductDefinition>";
        ASSERT_TRUE(pInfo->LoadText(strText.View()));
    }
};

TEST_F(LibraryListTest, TheServerSearchIsListedLastWithItsOptionAndNeverStored)
{
    {
        // The key object lives in this inner block, so it is gone before the list reads the
        // settings.
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(kLibraryListKey, key, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(u"Main", u"/m/Main/"));
        // Plants an entry under the reserved name. The list has to ignore it, or the search would
        // appear twice or lead to this text.
        ASSERT_TRUE(key.WriteString(kLibraryServerSearchName, u"typed in by hand"));
    }
    SetServerSearchOption(true);
    CLibraryList list;
    // One stored library plus the search make two, with the search after the stored ones. Indexes
    // below GetStoredCount are therefore real libraries.
    ASSERT_EQ(2, list.GetCount());
    EXPECT_EQ(1, list.GetStoredCount()) << "a stored value of that name is dropped";
    EXPECT_EQ(CWString(u"Main"), list.GetName(0));
    EXPECT_EQ(CWString(kLibraryServerSearchName), list.GetName(1));
    // An index past the end or below zero gives an empty name, so callers can pass one on without
    // checking it first.
    EXPECT_EQ(CWString(), list.GetName(2));
    EXPECT_EQ(CWString(), list.GetName(-1));
    EXPECT_TRUE(list.Contains(u"MAIN"));
    EXPECT_TRUE(list.Contains(kLibraryServerSearchName));
    EXPECT_FALSE(list.Contains(u"search for library servers")) << "the search's name is compared exactly";
    EXPECT_EQ(CWString(kLibraryServerSearchLocation), list.GetPath(kLibraryServerSearchName));
    // Remote addresses match without regard to case, unlike folders two lines down, where /m/Main
    // and /m/main are different places. A missing slash at the end does not matter for a folder.
    EXPECT_EQ(CWString(kLibraryServerSearchName), list.FindNameForPath(u"D01O://LOCALSERVERS_AUTOFIND"));
    EXPECT_EQ(CWString(u"Main"), list.FindNameForPath(u"/m/Main"));
    EXPECT_EQ(CWString(), list.FindNameForPath(u"/m/main")) << "folders are compared with their case";

    // What the manager writes back leaves the search out.
    CWStringArray astrNames;
    CWStringArray astrLocations;
    // The elements of the braced list must share one type. The plus signs turn the two constants
    // into plain pointers like the literals in the other pairs.
    for (const auto& [pszName, pszLocation] : {std::pair{u"Main", u"/m/Main/"}, std::pair{u"Travel", u"/t/"},
                                               std::pair{+kLibraryServerSearchName, +kLibraryServerSearchLocation}}) {
        astrNames.Add(pszName);
        astrLocations.Add(pszLocation);
    }
    list.Replace(astrNames, astrLocations);
    // Both ways of writing are tried with the search's name, the whole list at once and a single
    // entry. Neither may bring it into the settings.
    list.SetLibrary(kLibraryServerSearchName, u"/x/");
    // With the option off, the search could only show up in the list read next if it had been
    // stored, which makes the checks below conclusive.
    SetServerSearchOption(false);
    CLibraryList reread;
    // The two are Main and Travel; the third pair given to Replace has left no trace.
    ASSERT_EQ(2, reread.GetCount());
    EXPECT_EQ(CWString(u"Travel"), reread.GetName(1));
    EXPECT_FALSE(reread.Contains(kLibraryServerSearchName));
    EXPECT_EQ(CWString(), reread.GetPath(kLibraryServerSearchName));
}

// Drives real dialogs without a user. Message boxes are answered and recorded by a responder, and
// scripts posted to the UI thread press the buttons while a dialog runs its own loop.
class LibraryManagerDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // A product without the search for library servers: the dialog lists the libraries.
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"/>"));
        // The scripts are posted to this thread's message queue, so it has to be attached before
        // any test runs a dialog.
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        // Reads m_nAnswer when a box appears, not now, so a script can change the answer between
        // two clicks. The lambda holds this, and TearDown has to remove it before the fixture
        // goes.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aMessages.push_back(CWString(request.m_strText).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        // The prompt set by a test holds references to that test's locals, which are gone by now,
        // so it must not stay installed.
        SetLibraryPropertiesPrompt(nullptr);
        SetMessageBoxResponder(nullptr);
        ClosePreferencesKey();
        DetachUiThread();
        CToolsModule::ResetForTests();
        CHalvoraTest::TearDown();
    }

    // Ends in a slash as the stored form of a folder does, so the result can be compared with what
    // the library code returns.
    CWString Folder(const std::string& strName) const
    {
        return CWString::FromUtf8((HomePath() / strName).string() + "/");
    }

    // Runs the dialog modally; the script acts inside its loop, then Exit closes it unless the
    // script says that it ended the dialog itself.
    INT_PTR Run(const std::function<bool(HWND)>& fnScript)
    {
        // Posted before DoModal, because that call does not return until the dialog has ended. The
        // dialog's message loop then picks the script up with the window already open.
        EXPECT_TRUE(PostToUiThread([this, fnScript] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Media Libraries");
            ASSERT_NE(nullptr, hDialog);
            // Taken before the script acts, so a test can compare the rows as the dialog first
            // showed them.
            m_aRows = Rows(hDialog);
            if (!fnScript(hDialog))
                Click(hDialog, IDCANCEL);
        }));
        CLibraryManagerDlg dialog;
        return dialog.DoModal();
    }

    // SendMessage returns after the button's handler has run, including any prompt or message box
    // it opens. The scripts can therefore look at the result on the very next line.
    static void Click(HWND hDialog, int nId) { ::SendMessageW(::GetDlgItem(hDialog, nId), BM_CLICK, 0, 0); }

    // Clears the selection of all rows first, which the index -1 stands for in this message, then
    // selects the one wanted. A negative nRow stops after the clearing and leaves nothing
    // selected.
    static void Select(HWND hDialog, int nRow)
    {
        const HWND hList = ::GetDlgItem(hDialog, kLibraryManagerListId);
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        ::SendMessageW(hList, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED;
        if (nRow >= 0)
            ::SendMessageW(hList, LVM_SETITEMSTATE, WPARAM(nRow), reinterpret_cast<LPARAM>(&state));
    }

    // Each row as "name|shown location|picture".
    static std::vector<std::string> Rows(HWND hDialog)
    {
        const HWND hList = ::GetDlgItem(hDialog, kLibraryManagerListId);
        std::vector<std::string> aRows;
        const int nCount = int(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < nCount; ++i) {
            std::string strRow;
            for (int nColumn = 0; nColumn < 2; ++nColumn) {
                // Column texts are cut at 255 characters and the closing zero, so a very long test
                // home would shorten the location compared.
                char16_t szText[256] = {};
                LVITEMW item{};
                item.iSubItem = nColumn;
                item.pszText = szText;
                item.cchTextMax = 256;
                ::SendMessageW(hList, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
                strRow += CWString(szText).ToUtf8() + "|";
            }
            // The text message does not carry the picture, so a second query asks for the image
            // index alone. In these tests it is 0 for a folder and 1 for a server.
            LVITEMW image{};
            image.mask = LVIF_IMAGE;
            image.iItem = i;
            ::SendMessageW(hList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&image));
            aRows.push_back(strRow + std::to_string(image.iImage));
        }
        return aRows;
    }

    static std::vector<std::string> StoredLibraries()
    {
        // A new list reads the settings again, so this shows what was really stored rather than
        // what a dialog holds in memory. Locations come in their stored form, with $HALVORA_HOME
        // still in them.
        CLibraryList list;
        std::vector<std::string> aLibraries;
        for (int i = 0; i < list.GetStoredCount(); ++i)
            aLibraries.push_back(list.GetName(i).ToUtf8() + "=" + list.GetLocation(i).ToUtf8());
        // Sorted so that the tests do not depend on the order in which the settings return their
        // values.
        std::sort(aLibraries.begin(), aLibraries.end());
        return aLibraries;
    }

    std::vector<std::string> m_aMessages;
    std::vector<std::string> m_aRows;
    // The default of Yes lets a confirmed action go through; a script sets IDNO to see it
    // declined.
    int m_nAnswer = IDYES;
};

// Uses the manager without showing its dialog. Creating it with no stored folder already settles
// on the default one and writes that to the settings.
TEST_F(LibraryManagerDlgTest, TheKeeperStartsAtTheDefaultFolderAndNamesUnlistedFoldersDefault)
{
    CLibraryManagerDlg manager;
    EXPECT_EQ(GetDefaultLibraryFolder(), manager.GetCurrentFolder());
    // Stored from the home: a copied home uses its own library.
    EXPECT_EQ(CWString(u"$HALVORA_HOME/data/Library/"), g_PreferencesKey.ReadString(kLibraryDirectorySetting));

    // With true an unlisted folder is entered in the list under a free name; with false it is
    // merely looked up. So "one" becomes Default, "two" finds that taken and becomes Default (2),
    // and "three" gets an empty name.
    EXPECT_EQ(CWString(u"Default"), manager.GetLibraryName(Folder("one"), true));
    EXPECT_EQ(CWString(u"Default (2)"), manager.GetLibraryName(Folder("two"), true));
    EXPECT_EQ(CWString(u"Default"), manager.GetLibraryName(Folder("one"), false));
    EXPECT_EQ(CWString(), manager.GetLibraryName(Folder("three"), false));

    EXPECT_EQ(Folder("two"), manager.SelectLibrary(u"Default (2)", true));
    EXPECT_EQ(CWString(u"$HALVORA_HOME/two/"), g_PreferencesKey.ReadString(kLibraryDirectorySetting));
    // The test has not made this folder itself; selecting the library is what created it.
    EXPECT_TRUE(fs::is_directory(HomePath() / "two"));
    EXPECT_EQ(1, SelectLibraryByName(u"Default"));
    // A new manager starts from the stored setting, so this shows that selecting by name was
    // written down and not just kept by the object above.
    EXPECT_EQ(Folder("one"), CLibraryManagerDlg().GetCurrentFolder());
    // An unknown name gives 0 and changes nothing that the caller would have to undo.
    EXPECT_EQ(0, SelectLibraryByName(u"Missing"));
}

// Walks one dialog through two additions, a rename, a refused deletion, a declined one and a
// confirmed one. Each takes effect in the settings at once, as the dialog is closed with Cancel at
// the end.
TEST_F(LibraryManagerDlgTest, AddCloneEditAndDeleteKeepTheListInTheSettings)
{
    CLibraryList().SetLibrary(u"Main", Folder("main"));
    (void)g_PreferencesKey.WriteString(kLibraryDirectorySetting, Folder("main"));
    fs::create_directories(HomePath() / "main");
    // The first two belong to a library; notes.txt is a stranger that cloning must leave behind.
    for (const char* pszFile : {"mediafiles.zrd", "fields.xml", "notes.txt"})
        std::ofstream(HomePath() / "main" / pszFile) << pszFile;
    // One entry is used up per opening of the properties dialog, in this order: two for Add, one
    // for Edit. The last member names the library to clone, so Copy is filled from Main and the
    // server from nothing.
    std::vector<SLibraryProperties> aPrompts = {
        {u"Copy", Folder("copy"), {}, u"Main"},
        {u"Server", u"server.example.com:52199", {}, CWString()},
        {u"Renamed Server", u"server.example.com:52200", {}, CWString()},
    };
    SetLibraryPropertiesPrompt([&aPrompts](HWND, SLibraryProperties& properties) {
        EXPECT_FALSE(aPrompts.empty());
        // Assigning the prepared answer replaces the whole structure. The choices offered by the
        // caller are saved first and put back, as the real dialog would leave them alone.
        const CWStringArray astrChoices = properties.astrCloneChoices;
        properties = aPrompts.front();
        properties.astrCloneChoices = astrChoices;
        aPrompts.erase(aPrompts.begin());
        return true;
    });

    std::vector<std::string> aAfterAdd;
    const INT_PTR nResult = Run([&](HWND hDialog) {
        Click(hDialog, kLibraryManagerAddId);
        Click(hDialog, kLibraryManagerAddId);
        aAfterAdd = Rows(hDialog);
        // The rows are now Main, Copy and Server, so row 2 is the server to be renamed, row 0 the
        // current library and row 1 the copy.
        Select(hDialog, 2);
        Click(hDialog, kLibraryManagerEditId);
        Select(hDialog, 0);
        Click(hDialog, kLibraryManagerDeleteId);
        Select(hDialog, 1);
        // Asks twice about the same row: No must leave Copy in the list, so that the second click
        // still finds it, and Yes then removes it.
        m_nAnswer = IDNO;
        Click(hDialog, kLibraryManagerDeleteId);
        m_nAnswer = IDYES;
        Click(hDialog, kLibraryManagerDeleteId);
        // False tells Run to close the dialog with Cancel. The changes checked below were stored
        // although the dialog was not confirmed.
        return false;
    });

    EXPECT_EQ(IDCANCEL, nResult);
    // The location is shown without its closing slash, hence the Left call that cuts one character
    // off.
    EXPECT_EQ(std::vector<std::string>{"Main|" + Folder("main").Left(Folder("main").GetLength() - 1).ToUtf8() + "|0"},
              m_aRows);
    ASSERT_EQ(3u, aAfterAdd.size());
    EXPECT_EQ("Server|server.example.com:52199|1", aAfterAdd[2]);
    // The folder is stored from the home and the server with its prefix, while Copy is gone.
    EXPECT_EQ((std::vector<std::string>{"Main=$HALVORA_HOME/main/", "Renamed Server=d01o://server.example.com:52200"}),
              StoredLibraries());
    // The current library is refused outright without a question. The question about Copy appears
    // twice, once for No and once for Yes.
    EXPECT_EQ((std::vector<std::string>{"Cannot delete current library.",
                                        "Are you sure you want to delete the library 'Copy'?",
                                        "Are you sure you want to delete the library 'Copy'?"}),
              m_aMessages);
    // The copy took the library's files and nothing else, and it knows where it came from.
    EXPECT_TRUE(fs::exists(HomePath() / "copy" / "mediafiles.zrd"));
    // Copy has been deleted from the list by now, yet its files are still here: deleting a library
    // entry leaves its folder on disk.
    EXPECT_TRUE(fs::exists(HomePath() / "copy" / "fields.xml"));
    EXPECT_FALSE(fs::exists(HomePath() / "copy" / "notes.txt"));
    // Cloning leaves this file in the copy, with the folder of the source on its first line, slash
    // included.
    std::ifstream flag(HomePath() / "copy" / "Clone.flg");
    std::string strFlag;
    std::getline(flag, strFlag);
    EXPECT_EQ(Folder("main").ToUtf8(), strFlag);
}

// OK without a selection must keep the dialog open with a message; the same button with a row
// selected ends it and stores the choice.
TEST_F(LibraryManagerDlgTest, LoadMakesTheChosenLibraryCurrentAndAsksForASelectionFirst)
{
    CLibraryList().SetLibrary(u"Main", Folder("main"));
    CLibraryList().SetLibrary(u"Second", Folder("second"));
    (void)g_PreferencesKey.WriteString(kLibraryDirectorySetting, Folder("main"));
    fs::create_directories(HomePath() / "main");
    const fs::path shot = HomePath() / "library-manager.png";

    const INT_PTR nResult = Run([&](HWND hDialog) {
        MSG msg;
        // Handles the messages still waiting, so the controls have been set up and drawn before
        // the picture is saved.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::UpdateWindow(hDialog);
        EXPECT_TRUE(CCompositor::Get().SaveWindowPng(hDialog, shot.string()));
        // A row may be selected when the dialog opens, so the selection is cleared explicitly to
        // reach the message.
        Select(hDialog, -1);
        Click(hDialog, IDOK);
        Select(hDialog, 1);
        Click(hDialog, IDOK);
        // OK has already ended the dialog, so Run must not send a Cancel after it.
        return true;
    });

    EXPECT_EQ(IDOK, nResult);
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_EQ(std::vector<std::string>{"Please select library you want to load."}, m_aMessages);
    EXPECT_EQ(CWString(u"$HALVORA_HOME/second/"), g_PreferencesKey.ReadString(kLibraryDirectorySetting));
    EXPECT_EQ(Folder("second"), CLibraryManagerDlg().GetCurrentFolder());
}

// File > Library's entries: the one in use is checked, choosing another loads it in its place
// and makes it current for the next start; one at a place that cannot hold a library is
// reported and the library in use stays.
TEST_F(LibraryManagerDlgTest, TheFileMenusLibraryEntryLoadsThatLibraryInPlaceOfTheOneInUse)
{
    // Three entries: the library in use, one that can be loaded and one that cannot.
    CLibraryList().SetLibrary(u"Main", Folder("main"));
    CLibraryList().SetLibrary(u"Second", Folder("second"));
    // The system accepts no new folders in /proc, not even from root, so creating this library
    // fails wherever the test runs.
    CLibraryList().SetLibrary(u"Broken", u"/proc/no-library-here/");
    (void)g_PreferencesKey.WriteString(kLibraryDirectorySetting, Folder("main"));
    // The core and its database must exist before a library can be loaded, and the manager is
    // installed before LoadDefaultLibrary.
    g_pCore.Reset(new CHVCore);
    ASSERT_TRUE(g_pCore->CreateDB());
    InstallLibraryManager();
    ASSERT_EQ(eLibraryLoaded, LoadDefaultLibrary(false, -1));
    ASSERT_EQ(CWString(u"Main"), GetHVDB()->GetLibraryName());

    const CLibraryList list;
    // The menu command takes a position in the library list. It is looked up by name, so the test
    // does not assume an order; -1 means not found.
    auto indexOf = [&list](const char16_t* pszName) {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetName(i) == pszName)
                return i;
        return -1;
    };
    CFileCommandHelper commands;
    // The negated command asks for the state of the entry and loads nothing; the positive one
    // below carries it out.
    EXPECT_EQ(kHVQueryEnabled | kHVQueryChecked, commands.HandleCommand(-HVC_LOAD_LIBRARY, indexOf(u"Main")));
    EXPECT_EQ(kHVQueryEnabled, commands.HandleCommand(-HVC_LOAD_LIBRARY, indexOf(u"Second")));

    EXPECT_EQ(1, commands.HandleCommand(HVC_LOAD_LIBRARY, indexOf(u"Second")));
    EXPECT_EQ(CWString(u"Second"), GetHVDB()->GetLibraryName());
    EXPECT_TRUE(GetHVDB()->IsLoaded());
    EXPECT_EQ(Folder("second"), GetHVDB()->GetLibraryFolder());
    // The choice is also written to the settings, so the next start opens Second.
    EXPECT_EQ(CWString(u"$HALVORA_HOME/second/"), g_PreferencesKey.ReadString(kLibraryDirectorySetting));
    EXPECT_EQ(kHVQueryEnabled | kHVQueryChecked, commands.HandleCommand(-HVC_LOAD_LIBRARY, indexOf(u"Second")));

    m_aMessages.clear();
    // The result is 1 here as well, and also for index 99 below, so it says that the command was
    // handled and not that a library was loaded. The database has to be asked for that.
    EXPECT_EQ(1, commands.HandleCommand(HVC_LOAD_LIBRARY, indexOf(u"Broken")));
    EXPECT_EQ(1u, m_aMessages.size()) << "the unusable place is reported";
    EXPECT_EQ(CWString(u"Second"), GetHVDB()->GetLibraryName());
    EXPECT_TRUE(GetHVDB()->IsLoaded());
    EXPECT_EQ(1, commands.HandleCommand(HVC_LOAD_LIBRARY, 99)) << "an index outside the list loads nothing";
    EXPECT_EQ(CWString(u"Second"), GetHVDB()->GetLibraryName());
    SetLibraryLoadCommands({});
    // The core is global, so it is taken down here while the test's folders and settings still
    // exist.
    DestroyHVCore();
}

// Back Up Library... zips the saved library; Restore Library... puts it back in place of what
// the library holds since, and refuses an archive that holds no library.
TEST_F(LibraryManagerDlgTest, ABackupRestoresTheLibraryAsItWasAndAnotherArchiveChangesNothing)
{
    // Loads the library directly through the core, without the list or the dialog, as backup and
    // restore work on whatever library is open.
    g_pCore.Reset(new CHVCore);
    ASSERT_TRUE(g_pCore->CreateDB());
    ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(u"Main", Folder("main"), false, -1));
    auto addSong = [](const char16_t* pszName) {
        // Creates a bare record; no music file is needed, since a backup holds the library's own
        // data.
        CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(u"Filename", CWString(u"/music/") + pszName + u".mp3", false);
        pRecord->SetString(u"Name", pszName, false);
    };
    addSong(u"First");
    CWString strChosen;
    // Holds strChosen by reference, so assigning it decides what the next file dialog returns. An
    // empty text acts as a cancelled dialog.
    SetFileDialogResponder([&](const SFileDialogRequest&) {
        SFileDialogAnswer answer;
        answer.m_bChosen = strChosen.IsNotEmpty();
        answer.m_astrPaths = {strChosen.GetString()};
        return answer;
    });
    const CWString strArchive = CWString::FromUtf8((HomePath() / "backups" / "main.zip").string());
    fs::create_directories(HomePath() / "backups");
    strChosen = strArchive;
    // The test has not saved the first song itself. The backup has to include it all the same, or
    // the single record expected after the restore would be missing.
    ASSERT_TRUE(BackupLibrary(nullptr));
    EXPECT_TRUE(fs::exists(strArchive.ToUtf8()));
    EXPECT_EQ(std::vector<std::string>{"Library backup successful."}, m_aMessages);

    addSong(u"Second");
    {
        // The library's lock is held for the save, and the inner block releases it again before
        // the test goes on.
        CScopedLock lock(GetHVDB()->GetLock());
        ASSERT_TRUE(GetHVDB()->Save(false, false));
    }
    ASSERT_EQ(2, GetHVDB()->GetFileMap()->GetCount());
    // Afterwards the library holds Second and Third but not First. The two states thus differ in
    // their number of records, 2 now against 1 in the backup.
    ASSERT_TRUE(GetHVDB()->ClearLibrary(false));
    addSong(u"Second");
    addSong(u"Third");
    {
        CScopedLock lock(GetHVDB()->GetLock());
        ASSERT_TRUE(GetHVDB()->Save(false, false));
    }

    // A zip of something else is refused before the library goes.
    const fs::path other = HomePath() / "notes.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is zipped.
    std::ofstream(other) << "not a library";
    const CWString strOther = CWString::FromUtf8((HomePath() / "notes.zip").string());
    CWStringArray astrOther;
    astrOther.Add(CWString::FromUtf8(other.string()));
    ASSERT_TRUE(ZipFiles(strOther, astrOther, 6));
    m_aMessages.clear();
    strChosen = strOther;
    // The count of 2 below shows that the archive is examined before the library is emptied, so a
    // wrong choice costs nothing.
    EXPECT_FALSE(RestoreLibrary(nullptr));
    EXPECT_EQ(std::vector<std::string>{"This file is no library backup."}, m_aMessages);
    EXPECT_EQ(2, GetHVDB()->GetFileMap()->GetCount());

    m_aMessages.clear();
    strChosen = strArchive;
    EXPECT_TRUE(RestoreLibrary(nullptr));
    EXPECT_EQ(std::vector<std::string>{"Library restore successful."}, m_aMessages);
    ASSERT_TRUE(GetHVDB()->IsLoaded());
    // The one record is First. Second and Third were added after the backup and are gone, because
    // a restore replaces the contents instead of merging them.
    EXPECT_EQ(1, GetHVDB()->GetFileMap()->GetCount());
    // Neither of the two working folders may remain in the library's folder after a successful
    // restore.
    EXPECT_FALSE(fs::exists(HomePath() / "main" / ".restore-backup"));
    EXPECT_FALSE(fs::exists(HomePath() / "main" / ".restore-library"));

    // Inside the library's own folder the archive would read itself.
    m_aMessages.clear();
    strChosen = Folder("main") + u"in-place.zip";
    EXPECT_FALSE(BackupLibrary(nullptr));
    EXPECT_FALSE(fs::exists(HomePath() / "main" / "in-place.zip"));
    // The responder refers to locals of this test and the fixture does not remove it, so it has to
    // go before the test returns.
    SetFileDialogResponder(nullptr);
    DestroyHVCore();
}

// Runs the dialog once without touching the revert choice and once with a click on it. The first
// round also shows that the choice is off at the start, as the result is then 0.
TEST_F(LibraryManagerDlgTest, ClearingTheLibraryIsConfirmedWithTheChoiceToRevertTheFields)
{
    for (const bool bRevert : {false, true}) {
        SCOPED_TRACE(bRevert);
        // Queued ahead of DoModal for the same reason as in Run: the call blocks, and the dialog's
        // loop is what executes the script.
        ASSERT_TRUE(PostToUiThread([bRevert] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Confirm Clear Library");
            ASSERT_NE(nullptr, hDialog);
            if (bRevert)
                Click(hDialog, kConfirmClearLibraryRevertId);
            Click(hDialog, IDOK);
        }));
        CConfirmClearLibraryDlg dialog;
        EXPECT_EQ(IDOK, dialog.DoModal());
        EXPECT_EQ(bRevert ? 1 : 0, dialog.m_nRevertFields);
    }
}

// Fills the dialog in through its controls. A first OK without a name must bring the message and
// leave the dialog open for the second.
TEST_F(LibraryManagerDlgTest, ThePropertiesDialogTakesNameLocationAndTheLibraryToCopy)
{
    const fs::path shot = HomePath() / "library-properties.png";
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Library Properties");
        ASSERT_NE(nullptr, hDialog);
        MSG msg;
        // Empties the queue so that the picture shows a finished dialog.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
        ::UpdateWindow(hDialog);
        EXPECT_TRUE(CCompositor::Get().SaveWindowPng(hDialog, shot.string()));
        // Without a name the dialog stays.
        Click(hDialog, IDOK);
        ::SetDlgItemTextW(hDialog, kLibraryPropertiesNameId, u" Copy ");
        ::SetDlgItemTextW(hDialog, kLibraryPropertiesLocationId, u"/music/copy");
        ::SendMessageW(::GetDlgItem(hDialog, kLibraryPropertiesCloneId), CB_SETCURSEL, 2, 0);
        Click(hDialog, IDOK);
    }));
    SLibraryProperties properties;
    // The combo box has an entry of its own ahead of these, so Main is at index 1 and Second at
    // index 2, the one the script selects.
    properties.astrCloneChoices.Add(u"Main");
    properties.astrCloneChoices.Add(u"Second");

    ASSERT_TRUE(RunLibraryPropertiesDialog(nullptr, properties));

    // The name was typed as " Copy " and loses its spaces, and the location gains the closing
    // slash of a stored folder.
    EXPECT_EQ(CWString(u"Copy"), properties.strName);
    EXPECT_EQ(CWString(u"/music/copy/"), properties.strLocation);
    EXPECT_EQ(CWString(u"Second"), properties.strCloneFrom);
    EXPECT_EQ(std::vector<std::string>{"Please specify a name and a location."}, m_aMessages);
}

// What OK refuses: a remote library made local, the shared data folder itself, a location
// another library has; a remote library shows its address without "d01o://" and no folder
// browser, and a local one being edited takes a new folder from the browser alone.
TEST_F(LibraryManagerDlgTest, ThePropertiesDialogRefusesLocationsThatCannotHoldTheLibrary)
{
    CLibraryList().SetLibrary(u"Main", Folder("main"));
    struct SCase {
        const char16_t* szLocation;
        bool bEditable;
        bool bRemote;
        const char16_t* szTyped; // null: the location as shown
        const char* pszRefusal;
    };
    // The table below keeps bare pointers into these two strings, so they must live as long as it
    // does. Calling GetString on a temporary would leave the pointers dangling.
    const CWString strShared = GetSharedDataFolder();
    const CWString strMain = Folder("main");
    const SCase kCases[] = {
        {u"d01o://music-pc:52199", true, true, u"/home/me/lib",
         "You cannot change a remote library into a local library."},
        {u"", true, false, strShared.GetString(), "You must create a new subfolder for the library."},
        {u"", true, false, strMain.GetString(),
         "A library already exists at that location.  Please choose "
         "another location."},
    };
    for (const SCase& test : kCases) {
        SCOPED_TRACE(test.pszRefusal);
        m_aMessages.clear();
        // Filled in by the script while the dialog is open and compared after it has closed, since
        // the controls no longer exist by then.
        CWString strShown;
        bool bBrowse = false;
        bool bLocationBox = false;
        int nClones = 0;
        ASSERT_TRUE(PostToUiThread([&] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Library Properties");
            ASSERT_NE(nullptr, hDialog);
            // The buffer starts as zeros, and the conversion stops at the first one, so just the
            // text of the control is taken over.
            std::u16string strText(256, u'\0');
            ::GetDlgItemTextW(hDialog, kLibraryPropertiesLocationId, strText.data(), 256);
            strShown = CWString(strText.c_str());
            bBrowse = ::IsWindowEnabled(::GetDlgItem(hDialog, kLibraryPropertiesBrowseId)) != FALSE;
            bLocationBox = ::IsWindowEnabled(::GetDlgItem(hDialog, kLibraryPropertiesLocationId)) != FALSE;
            nClones = int(::SendMessageW(::GetDlgItem(hDialog, kLibraryPropertiesCloneId), CB_GETCOUNT, 0, 0));
            ::SetDlgItemTextW(hDialog, kLibraryPropertiesNameId, u"Lib");
            ::SetDlgItemTextW(hDialog, kLibraryPropertiesLocationId, test.szTyped);
            // The refused OK keeps the dialog open, which would block the test for good; the
            // Cancel after it ends the dialog and makes the call return false.
            Click(hDialog, IDOK);
            Click(hDialog, IDCANCEL);
        }));
        SLibraryProperties properties;
        properties.strLocation = test.szLocation;
        properties.bLocationEditable = test.bEditable;
        properties.bRemote = test.bRemote;
        // Only the local cases are given a library to copy. Together with the combo box's own
        // first entry that makes 2 choices for them and 1 for the remote case.
        if (!test.bRemote)
            properties.astrCloneChoices.Add(u"Main");
        EXPECT_FALSE(RunLibraryPropertiesDialog(nullptr, properties));
        // Exactly one message shows that OK stopped at the first objection and that Cancel asked
        // nothing.
        EXPECT_EQ(std::vector<std::string>{test.pszRefusal}, m_aMessages);
        EXPECT_EQ(!test.bRemote, bBrowse);
        EXPECT_TRUE(bLocationBox);
        EXPECT_EQ(test.bRemote ? 1 : 2, nClones);
        if (test.bRemote)
            EXPECT_EQ(CWString(u"music-pc:52199"), strShown);
    }
}

} // namespace
