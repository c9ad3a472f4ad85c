// The General and File Location pages, with and without a window: their rows and settings,
// the values that readers take from a page made without a window, the row search, the File
// Location page's folders, rules, migration and OK checks, and the General page's reset of
// confirmations and double-click reader. The Library & Folders page's auto-import folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "app/core/Tools.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "ui/main/options/FileLocationPage.h"
#include "ui/main/options/GeneralPage.h"
#include "ui/main/options/LibraryFoldersPage.h"
#include "ui/main/options/OptionsEncoders.h"

namespace fs = std::filesystem;

namespace {

// Drives the options pages against stored settings, with the test itself answering the message
// boxes, and checks both what a page reports and what OK stores. A case picks its product options,
// stores settings and builds a page, then either reads the page without a window or calls Show and
// sends it row events by path. Box texts collect in m_astrMessages, while m_nAnswer,
// m_nPromptResult and m_strTyped steer the replies. UseOptions resets the tools module, so it has
// to run before the pages that depend on its options are built, and it installs the box responder
// again each time.
class OptionsPagesTest : public kit_test::CKitTest {
protected:
    // UseOptions comes last because it also installs the box responder, so no separate AnswerBoxes
    // call is needed. A failed ASSERT here skips the test body, but gtest still runs TearDown.
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
        // A product without options: each case switches on the ones it is about.
        UseOptions(u"");
    }
    // The test answers the boxes (again after the tools module was reset).
    void AnswerBoxes()
    {
        // The responder captures the fixture and reads its members when a box opens, so a case can
        // change m_nAnswer or m_strTyped between two events without installing it again. TearDown
        // has to remove it before the fixture is gone.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(CWString(request.m_strText).ToUtf8());
            SMessageBoxAnswer answer;
            // Prompts and plain boxes take their results from different members, so a case can
            // confirm one kind while the other keeps its default.
            answer.m_nResult = request.m_bPrompt ? m_nPromptResult : m_nAnswer;
            answer.m_strInput = m_strTyped;
            return answer;
        });
    }
    void TearDown() override
    {
        // Both responders go first: the message one points at this fixture, and the file one can
        // hold a reference to a local of the test body, which has already returned.
        SetMessageBoxResponder(nullptr);
        SetFileDialogResponder(nullptr);
        m_spParent.reset();
        // Pumped after the parent window is released but while the preferences key is still open
        // and the base fixture still stands.
        Pump();
        CToolsModule::ResetForTests();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    // Takes the inner XML of the Options element as it is, without escaping; an empty string gives
    // a product with no options. The tools module is reset first, so options from an earlier call
    // in the same test do not carry over. That is why a case can call this twice and get two
    // different products.
    void UseOptions(const std::u16string& strOptions)
    {
        CToolsModule::ResetForTests();
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Options>" + strOptions +
                                    u"</Options></ProductDefinition>"));
        // Resetting the tools module loses the responder, so without this call the boxes of later
        // pages would not be answered by the test.
        AnswerBoxes();
    }
    // The page's window under the test's parent, rows created.
    void Show(CPropertiesPageWnd& page)
    {
        // A failed ASSERT in a helper leaves only the helper; the calling test carries on.
        ASSERT_TRUE(page.CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        ::SetWindowPos(page.GetHwnd(), nullptr, 0, 0, kOptionsPageWidth, kOptionsPageHeight,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
    }
    // The fallback text tells a missing value from one stored as an empty string, a difference
    // several cases check.
    static CWString Stored(const char16_t* pszName) { return g_PreferencesKey.ReadString(pszName, u"<absent>"); }
    static void Store(const char16_t* pszName, const CWString& strValue)
    {
        ASSERT_TRUE(g_PreferencesKey.WriteString(pszName, strValue));
    }
    // The labels of the rows the list shows (hidden rows left out), depth-first.
    static std::vector<std::string> ShownRows(VXPropertyList& rows)
    {
        // Starts with the root's children, so the root itself is not listed.
        std::vector<std::string> aRows;
        // A std::function, because the lambda has to call itself by name.
        std::function<void(VXViewItem*)> walk = [&](VXViewItem* pParent) {
            for (int i = 0; i < pParent->GetChildCount(); ++i) {
                VXViewItem* pRow = pParent->GetChild(i);
                if (!pRow->HasFlag(kItemNoRow))
                    aRows.push_back(pRow->GetText(0).ToUtf8());
                // Outside the if on purpose: the children of a hidden row are still visited, so a
                // row left visible under a hidden group would turn up in the result and fail the
                // comparison.
                walk(pRow);
            }
        };
        walk(rows.GetRoot());
        return aRows;
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    // Grows over the whole test, and UseOptions does not empty it. A case that checks the exact
    // list after earlier boxes has to clear it first.
    std::vector<std::string> m_astrMessages;
    int m_nAnswer = IDOK;
    // Cancel is the default, so a prompt that a case did not prepare for leaves the page's value
    // as it was.
    int m_nPromptResult = IDCANCEL;
    std::u16string m_strTyped;
};

// ---- File Location

TEST_F(OptionsPagesTest, WithoutSettingsTheFoldersAreTheUsersAndTheRulesTheDefaults)
{
    fs::create_directories(HomePath() / "config");
    fs::create_directories(HomePath() / "Tunes");
    fs::create_directories(HomePath() / "Films");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // page is made. $HOME is written literally here; the page is expected to replace it and add a
    // separator, so "$HOME/Tunes" is read back as the home path plus "/Tunes/".
    std::ofstream(HomePath() / "config" / "user-dirs.dirs")
        << "XDG_MUSIC_DIR=\"$HOME/Tunes\"\nXDG_VIDEOS_DIR=\"$HOME/Films\"\n";
    CPropertiesFileLocationDlg page;
    const std::string strHome = HomePath().string();
    // The argument 0 asks for the path without creating the folder; the next test covers both
    // values.
    EXPECT_EQ(page.GetRecordedLocation(0).ToUtf8(), strHome + "/Tunes/");
    EXPECT_EQ(page.GetVideoLocation(0).ToUtf8(), strHome + "/Films/");
    EXPECT_EQ(page.GetAudioDirectoryRule().ToUtf8(), "[Artist]/[Album]");
    // The same text is what OK falls back to when the name rule was left blank.
    EXPECT_EQ(page.GetAudioNameRule().ToUtf8(), "[Artist] - [Name]");
    EXPECT_EQ(page.GetDVDDirectoryRule().ToUtf8(), "DVD Movies/[Name]");
    EXPECT_EQ(page.GetImageLocationRule(), 0);
    EXPECT_EQ(page.GetSaveImageInsideFile(), 1);
    EXPECT_EQ(page.GetTempLocation().ToUtf8(), strHome + "/data/Temp/");
}

TEST_F(OptionsPagesTest, FoldersComeWithOneTrailingSeparatorAndAreMadeWhenAsked)
{
    const fs::path folder = HomePath() / "rips" / "new";
    struct SCase {
        std::string strStored;
        int bCreate;
        std::string strExpected;
        bool bExists;
    };
    // The order matters: the first three cases expect the folder to be missing, and the last one
    // creates it. Three trailing slashes shrink to one and a missing one is added. An empty
    // setting stays empty even when creation is asked for, rather than turning into a lone "/".
    const SCase aCases[] = {
        {folder.string() + "///", 0, folder.string() + "/", false},
        {folder.string(), 0, folder.string() + "/", false},
        {"", 1, "", false},
        {folder.string(), 1, folder.string() + "/", true},
    };
    for (const SCase& testCase : aCases) {
        Store(u"File Location - Recorded Location", CWString::FromUtf8(testCase.strStored));
        // A new page for each case, built after the setting is stored.
        CPropertiesFileLocationDlg page;
        EXPECT_EQ(page.GetRecordedLocation(testCase.bCreate).ToUtf8(), testCase.strExpected);
        EXPECT_EQ(fs::exists(folder), testCase.bExists) << testCase.strStored;
    }
}

TEST_F(OptionsPagesTest, TheOlderVideoFolderMovesToTheNewSettingOnlyWhenOkWritesIt)
{
    Store(u"DVDRip - Base Path", u"/videos/old/");
    {
        // This page goes out of scope without OnOK. The reader already reports the older setting's
        // value, and the checks after the block show that neither reading nor destroying the page
        // moves it.
        CPropertiesFileLocationDlg cancelled;
        EXPECT_EQ(cancelled.GetVideoLocation(0).ToUtf8(), "/videos/old/");
    }
    EXPECT_EQ(Stored(u"DVDRip - Base Path").ToUtf8(), "/videos/old/");
    EXPECT_EQ(Stored(u"File Location - Video Location").ToUtf8(), "<absent>");
    // OK creates the audio folder, so it is placed below the test's home, where the last check
    // looks for it.
    Store(u"File Location - Recorded Location", CWString::FromUtf8((HomePath() / "music").string()));
    CPropertiesFileLocationDlg page;
    // OnOK returns 1 when it accepted and wrote the page, and 0 when it refused, as the next test
    // shows.
    EXPECT_EQ(page.OnOK(0, 0), 1);
    EXPECT_EQ(Stored(u"File Location - Video Location").ToUtf8(), "/videos/old/");
    // The older setting is removed, not just copied, so later pages find the folder under the new
    // name only.
    EXPECT_EQ(Stored(u"DVDRip - Base Path").ToUtf8(), "<absent>");
    // The audio folder exists now.
    EXPECT_TRUE(fs::is_directory(HomePath() / "music"));
}

TEST_F(OptionsPagesTest, OkRefusesEmptyFoldersAndWritesNothing)
{
    // Option 135 brings the cover-art rows, which the last of the four cases needs. The second
    // half of the test loads the product again without it.
    UseOptions(u"<Option id=\"20\" value=\"1\"/><Option id=\"135\" value=\"1\"/>");
    struct SCase {
        const char16_t* pszSetting;
        const char* pszMessage;
    };
    // Each case spoils one setting. The video case uses the older setting's name, so the refusal
    // also covers a value that reaches the page through the fallback.
    const SCase aCases[] = {
        {u"File Location - Recorded Location", "Output file location cannot be empty"},
        {u"DVDRip - Base Path", "Video file location cannot be empty"},
        {u"File Location - Temp Location", "Temporary file location cannot be empty"},
        {u"File Location - Image File Location", "Specified track image location cannot be empty"},
    };
    for (const SCase& testCase : aCases) {
        // Clears what the previous case stored, so that exactly one setting is bad and exactly one
        // message is expected.
        ASSERT_TRUE(g_PreferencesKey.RemoveAllValues());
        // Two spaces rather than an empty string: blank text has to count as empty.
        Store(testCase.pszSetting, u"  ");
        m_astrMessages.clear();
        CPropertiesFileLocationDlg page;
        EXPECT_EQ(page.OnOK(0, 0), 0) << testCase.pszMessage;
        EXPECT_EQ(m_astrMessages, std::vector<std::string>{testCase.pszMessage});
        // The name rule is valid in each case, so finding it absent shows that a refusal over one
        // folder holds back the other settings too.
        EXPECT_EQ(Stored(u"File Location - Audio Name Rule").ToUtf8(), "<absent>");
    }
    // Without the cover-art rows an empty cover-art folder is no reason to refuse.
    UseOptions(u"<Option id=\"20\" value=\"1\"/>");
    ASSERT_TRUE(g_PreferencesKey.RemoveAllValues());
    Store(u"File Location - Image File Location", u"");
    CPropertiesFileLocationDlg page;
    // The same kind of empty folder that was refused above is accepted here, because the product
    // no longer has option 135.
    EXPECT_EQ(page.OnOK(0, 0), 1);
}

TEST_F(OptionsPagesTest, RuleChoicesSetTheRulesAndAnEmptyNameRuleFallsBackOnOk)
{
    CPropertiesFileLocationDlg page;
    Show(page);
    const CWString strSeparator = kFileLocationSeparator;
    const CWString strFolderRow = CPropertiesFileLocationDlg::RowPath(u"Ripping, Recording, & Other Audio",
                                                                      u"Folder rule");
    const CWString strNameRow = CPropertiesFileLocationDlg::RowPath(u"Ripping, Recording, & Other Audio",
                                                                    u"Filename rule");
    // A list-entry event carries the row's path, the separator and the chosen entry. Here the
    // entry text itself becomes the rule.
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommandListEntry,
                                strFolderRow + strSeparator + u"[Genre]/[Artist]/[Album]");
    EXPECT_EQ(page.GetAudioDirectoryRule().ToUtf8(), "[Genre]/[Artist]/[Album]");
    // "Custom..." cancelled keeps the rule; confirmed empty, it empties it.
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommandListEntry, strFolderRow + strSeparator + u"Custom...");
    EXPECT_EQ(page.GetAudioDirectoryRule().ToUtf8(), "[Genre]/[Artist]/[Album]");
    // The first "Custom..." event was answered with the default cancel. From here on prompts are
    // confirmed, with the empty text set on the next line.
    m_nPromptResult = IDOK;
    m_strTyped = u"";
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommandListEntry, strFolderRow + strSeparator + u"Custom...");
    EXPECT_EQ(page.GetAudioDirectoryRule().ToUtf8(), "");
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommandListEntry, strNameRow + strSeparator + u"Custom...");
    EXPECT_EQ(page.GetAudioNameRule().ToUtf8(), "");
    // Drops the texts of the three prompts above, so the check after OnOK sees only what OK itself
    // says.
    m_astrMessages.clear();
    Store(u"File Location - Recorded Location", CWString::FromUtf8((HomePath() / "music").string()));
    EXPECT_EQ(page.OnOK(0, 0), 1);
    EXPECT_EQ(m_astrMessages,
              std::vector<std::string>{"You left the track naming template blank. The default template will be used."});
    EXPECT_EQ(Stored(u"File Location - Audio Name Rule").ToUtf8(), "[Artist] - [Name]");
    // Only the name rule has a fallback. An empty folder rule is a valid choice and is stored as
    // an empty string, not left absent.
    EXPECT_EQ(Stored(u"File Location - Audio Directory Rule").ToUtf8(), "");
}

TEST_F(OptionsPagesTest, ABrowsedFolderMustBeAnExistingAbsoluteFolder)
{
    const fs::path chosen = HomePath() / "chosen";
    fs::create_directories(chosen);
    std::u16string strAnswer;
    // Captures strAnswer by reference, so the two browse events below get different folders from
    // one responder. It outlives this test body, and TearDown removes it before pumping messages.
    SetFileDialogResponder([&strAnswer](const SFileDialogRequest&) {
        SFileDialogAnswer answer;
        answer.m_bChosen = !strAnswer.empty();
        answer.m_astrPaths = {strAnswer};
        return answer;
    });
    CPropertiesFileLocationDlg page;
    Show(page);
    const CWString strRow = CPropertiesFileLocationDlg::RowPath(u"Temporary Files", u"Path");
    const CWString strBefore = page.GetTempLocation();
    // An absolute path that was never created, so it is refused for not existing rather than for
    // being relative.
    strAnswer = CWString::FromUtf8((HomePath() / "missing").string()).View();
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strRow);
    // A refused folder leaves the earlier value in place; the page does not become empty.
    EXPECT_EQ(page.GetTempLocation(), strBefore);
    EXPECT_EQ(m_astrMessages, std::vector<std::string>{"Invalid directory."});
    strAnswer = CWString::FromUtf8(chosen.string()).View();
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strRow);
    // The browsed path has no trailing separator; the reader adds it, just as it does for stored
    // folders.
    EXPECT_EQ(page.GetTempLocation().ToUtf8(), chosen.string() + "/");
}

TEST_F(OptionsPagesTest, SwitchingTheCoverArtRuleRemovesTheFolderRowAndItsSetting)
{
    UseOptions(u"<Option id=\"135\" value=\"1\"/>");
    Store(u"File Location - Image File Location", u"/art/");
    CPropertiesFileLocationDlg page;
    Show(page);
    const CWString strRule = CPropertiesFileLocationDlg::RowPath(u"Cover Art", u"Location rule");
    const CWString strFolder = CPropertiesFileLocationDlg::RowPath(u"Cover Art", u"Folder");
    EXPECT_NE(page.GetRows().FindRowByPath(strFolder), nullptr);
    // Sets the row's value, and the changed notice below tells the page to act on it. The folder
    // row belongs to the starting rule and disappears under rule 2.
    page.GetRows().SetRowValueNumber(strRule, 2);
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeChanged, strRule);
    EXPECT_EQ(page.GetRows().FindRowByPath(strFolder), nullptr);
    // Empties the stored folder before OK. With option 135 on and the folder row present an empty
    // folder is refused, so OK succeeding here shows that rule 2 lifts that check.
    Store(u"File Location - Image File Location", u"");
    EXPECT_EQ(page.OnOK(0, 0), 1);
    // The fallback of -1 cannot be mistaken for the expected 2, so a rule that was never written
    // fails the check.
    EXPECT_EQ(g_PreferencesKey.ReadInt(u"File Location - Image File Location Rule", -1), 2);
    // The value is present but empty: OK did not write back the "/art/" the page started with.
    EXPECT_EQ(Stored(u"File Location - Image File Location").ToUtf8(), "");
}

TEST_F(OptionsPagesTest, TheCleanModeReadsOneWithoutASetting)
{
    EXPECT_EQ(GetCDOnlineDatabaseCleanMode(), 1);
    SetCDOnlineDatabaseCleanMode(2);
    EXPECT_EQ(GetCDOnlineDatabaseCleanMode(), 2);
    // Both a path with a leading slash and one with a drive letter count as absolute, whatever the
    // platform the test runs on.
    EXPECT_TRUE(IsAbsolutePath(u"/music"));
    EXPECT_TRUE(IsAbsolutePath(u"C:\\music"));
    EXPECT_FALSE(IsAbsolutePath(u"music/rock"));
    EXPECT_FALSE(IsAbsolutePath(u""));
}

// ---- General

TEST_F(OptionsPagesTest, TheDoubleClickReaderNeedsItsRowUnlessForced)
{
    CPropertiesGeneralDlg withoutRow;
    EXPECT_EQ(CPropertiesGeneralDlg::GetDoubleClickMode(withoutRow, false), 0);
    // Forcing skips the row requirement and gives the setting's default of 1, whereas the unforced
    // call above reports 0 because this product lacks option 136.
    EXPECT_EQ(CPropertiesGeneralDlg::GetDoubleClickMode(withoutRow, true), 1);
    UseOptions(u"<Option id=\"136\" value=\"1\"/>");
    CPropertiesGeneralDlg withRow;
    EXPECT_EQ(CPropertiesGeneralDlg::GetDoubleClickMode(withRow, false), 1);
    ASSERT_TRUE(GetSettingsHelper().SetInt(24, 4));
    // A further page is built after the setting changed, so the value 4 comes from the settings
    // and not from a page made earlier.
    CPropertiesGeneralDlg changed;
    EXPECT_EQ(CPropertiesGeneralDlg::GetDoubleClickMode(changed, false), 4);
    // A page with a window shows the value a windowless page reports.
    Show(changed);
    EXPECT_EQ(changed.GetRows().GetRowValueNumber(changed.Path(u"Behavior", u"Double-click")), 4);
}

TEST_F(OptionsPagesTest, OkWritesTheRowsAndCancelWritesNothing)
{
    CPropertiesGeneralDlg page;
    Show(page);
    // Setting a row changes the page only. The rows below end up in several stores: the settings
    // helper, the preferences key and two further settings keys.
    page.GetRows().SetRowValueNumber(page.Path(u"Interface", u"Minimize to Notification Area"), 1);
    page.GetRows().SetRowValueNumber(page.Path(u"Advanced", u"Allow multiple instances to run at one time"), 1);
    page.GetRows().SetRowValueNumber(page.Path(u"Online Metadata", u"Disc lookup capitalization"), 2);
    const CWString strStoreAccount = page.Path(u"Advanced", u"Music store account (from the next start)");
    // Checked before the row is changed, so the test also pins the value a fresh installation
    // starts with.
    EXPECT_EQ(page.GetRows().GetRowValueNumber(strStoreAccount), 0) << "the music service's own account ships";
    page.GetRows().SetRowValueNumber(strStoreAccount, 2);
    const CWString strGiants = page.Path(u"Advanced", u"Music Giants service address (from the next start)");
    CWString strAddress;
    EXPECT_EQ(page.GetRows().GetRowValueText(strGiants, strAddress), 1);
    EXPECT_EQ(strAddress, u"") << "no Music Giants service ships";
    // The blanks around the address are deliberate: OK is expected to trim them, as it does the
    // trailing blank of the account host below.
    page.GetRows().SetRowValueText(strGiants, u" https://ws.giants.example.test ");
    const CWString strAccounts = page.Path(u"Advanced", u"Vantrel account service host");
    EXPECT_EQ(page.GetRows().GetRowValueText(strAccounts, strAddress), 1);
    EXPECT_EQ(strAddress, u"accounts.vantrel.com") << "the shipped account service";
    page.GetRows().SetRowValueText(strAccounts, u"accounts.example.test ");
    // Still 0 although the row already holds 1, which shows that nothing is written before OK.
    EXPECT_EQ(GetSettingsHelper().GetInt(3), 0);
    EXPECT_EQ(page.OnOK(0, 0), 1);
    EXPECT_EQ(GetSettingsHelper().GetInt(3), 1);
    EXPECT_EQ(g_PreferencesKey.ReadInt(u"General - Allow Multiple Instances", 0), 1);
    EXPECT_EQ(GetCDOnlineDatabaseCleanMode(), 2);
    CSettingsKey store;
    ASSERT_TRUE(store.Open(u"Store Configuration"));
    // The account kind is stored as text, so row value 2 is read back as the string "2".
    EXPECT_EQ(store.ReadString(u"ECOM_TYPE"), CWString(u"2")) << "the music store reads its account kind there";
    EXPECT_EQ(store.ReadString(u"Account Service Host"), CWString(u"accounts.example.test"))
        << "the account service is asked there";
    CSettingsKey giants;
    ASSERT_TRUE(giants.Open(u"Music Giants"));
    EXPECT_EQ(giants.ReadString(u"Service Root"), CWString(u"https://ws.giants.example.test"))
        << "the Music Giants store reads where it lives there";
}

TEST_F(OptionsPagesTest, RowsStandSortedWithinTheirGroups)
{
    CPropertiesGeneralDlg page;
    Show(page);
    // Collects a group's labels in the order the rows stand. A row's text can be a label, a colon
    // and a value, as in "Play button: Play visible files", and only the part before the colon is
    // kept so that values do not affect the comparison.
    const auto labels = [&page](const char16_t* pszGroup) {
        std::vector<std::string> aLabels;
        VXViewItem* pGroup = page.GetRows().FindRowByPath(pszGroup);
        // Testing pGroup in the loop condition makes a missing group return an empty list, which
        // fails the comparison instead of crashing.
        for (int i = 0; pGroup && i < pGroup->GetChildCount(); ++i) {
            const std::string strText = pGroup->GetChild(i)->GetText(0).ToUtf8();
            // Without a colon, find returns npos and substr keeps the whole text, as with "Reset
            // all confirmation messages...".
            aLabels.push_back(strText.substr(0, strText.find(':')));
        }
        return aLabels;
    };
    EXPECT_EQ(labels(u"Online Metadata"),
              (std::vector<std::string>{"Allow automatic CD lookup / submission", "Disc lookup capitalization",
                                        "Submit cover art changes to online database"}));
    EXPECT_EQ(labels(u"Advanced"),
              (std::vector<std::string>{"Allow multiple instances to run at one time", "Clear Playing Now on exit",
                                        "Clear Recently Imported and Recently Ripped on exit",
                                        "Music Giants service address (from the next start)",
                                        "Music store account (from the next start)",
                                        "Reset all confirmation messages...", "Vantrel account service host"}));
}

TEST_F(OptionsPagesTest, ResettingConfirmationsAsksFirst)
{
    CSettingsKey confirm;
    ASSERT_TRUE(confirm.Open(u"Properties\\Confirm", kSettingsCreate));
    ASSERT_TRUE(confirm.WriteInt(u"Delete Files", 6));
    CPropertiesGeneralDlg page;
    // The page gets no window here; row paths and command events work on it all the same.
    const CWString strReset = page.Path(u"Advanced", u"Reset all confirmation messages...");
    m_nAnswer = IDNO;
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strReset);
    // Answering no leaves the remembered choice at 6, and the next check shows that exactly one
    // question was asked.
    EXPECT_EQ(confirm.ReadInt(u"Delete Files", -1), 6);
    EXPECT_EQ(m_astrMessages.size(), 1u);
    m_nAnswer = IDYES;
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strReset);
    // Opened anew, so the check reads what is stored now and not through the key object from
    // before the reset. The fallback of -1 stands for a value that is gone.
    CSettingsKey reread;
    ASSERT_TRUE(reread.Open(u"Properties\\Confirm"));
    EXPECT_EQ(reread.ReadInt(u"Delete Files", -1), -1);
}

TEST_F(OptionsPagesTest, TheRowSearchShowsMatchesWithTheirGroups)
{
    CPropertiesGeneralDlg page;
    Show(page);
    VXPropertyList& rows = page.GetRows();
    // Taken before any search, as the state an empty search has to bring back in full.
    const std::vector<std::string> aAll = ShownRows(rows);
    struct SCase {
        const char16_t* pszText;
        int nResult;
        std::vector<std::string> aShown;
    };
    const SCase aCases[] = {
        // A group's label shows the group with all its rows.
        {u"shell", 1, {"Shell Options", "Enable shell integration"}},
        // A row's label shows that row and its group only.
        {u"play button", 1, {"Behavior", "Play button: Play visible files"}},
        {u"zzz", 0, {}},
    };
    // The searches run one after another on the same page, so each also has to undo the one
    // before. "shell" hides the Behavior group, and "play button" must show it again while hiding
    // Shell Options.
    for (const SCase& testCase : aCases) {
        // MatchesSearch does two jobs: it returns whether the page matches, and it hides or shows
        // the rows. It therefore has to run before the rows are listed.
        EXPECT_EQ(page.MatchesSearch(testCase.pszText), testCase.nResult);
        EXPECT_EQ(ShownRows(rows), testCase.aShown) << CWString(testCase.pszText).ToUtf8();
    }
    EXPECT_EQ(page.MatchesSearch(u""), 1);
    EXPECT_EQ(ShownRows(rows), aAll);
    // A plain page shows only while nothing is searched.
    CPropertiesPageWnd plain;
    EXPECT_EQ(plain.MatchesSearch(u"x"), 0);
    EXPECT_EQ(plain.MatchesSearch(u""), 1);
}

} // namespace

// ---- Library & Folders

namespace {

// The import control as the page reaches it: a stored list, and the "Auto-Import Folder"
// dialog answered by the test.
class CFakeWatchListImport : public CSynchronizeDatabase {
public:
    bool IsJobRunning(int) const override { return false; }
    int ImportPath(const CWStringArray&, bool, bool, bool) override { return 0; }
    int ImportFolder(bool) override { return 0; }
    int ImportAutoImport(bool) override { return 0; }
    int StartBackgroundProcessing() override
    {
        // Counted so the test can tell that OK restarts the watch exactly once.
        ++m_nStarts;
        return 1;
    }
    int SetIgnoreFolderChanges(bool) override { return 1; }
    // Returns a copy, so the page's edits stay its own until SaveWatchFolderEntries hands them
    // back. The check that nothing is stored before OK rests on this.
    std::vector<CPropertyObject> LoadWatchFolderEntries() override { return m_aStored; }
    // Nested when the folder starts with another's.
    void RemoveNestedWatchFolderEntries(std::vector<CPropertyObject>& aEntries) override
    {
        std::erase_if(aEntries, [&](const CPropertyObject& entry) {
            const CWString strFolder = entry.GetString(u"Folder");
            return std::any_of(aEntries.begin(), aEntries.end(), [&](const CPropertyObject& other) {
                return &other != &entry && other.GetString(u"Folder") != strFolder &&
                       strFolder.StartsWith(other.GetString(u"Folder").View(), ECase::Insensitive);
            });
        });
    }
    bool SaveWatchFolderEntries(std::vector<CPropertyObject>& aEntries) override
    {
        m_aStored = aEntries;
        return true;
    }
    bool EditWatchFolder(const CPropertyObject* pEntry, CPropertyObject& result) override
    {
        // Logged before the cancel check, so a cancelled dialog counts as well. A null entry means
        // a new folder; otherwise the folder is logged as the page holds it.
        m_astrEdited.push_back(pEntry ? pEntry->GetString(u"Folder").ToUtf8() : "(new)");
        if (m_strAnswer.empty())
            return false;
        // Only the folder is set, and only when the dialog is confirmed; on cancel result stays
        // untouched.
        result.SetString(u"Folder", CWString::FromUtf8(m_strAnswer));
        return true;
    }

    CPropertyObject LoadImportOptions() override { return m_options; }
    bool SaveImportOptions(const CPropertyObject& options) override
    {
        m_options = options;
        return true;
    }

    std::vector<CPropertyObject> m_aStored;
    CPropertyObject m_options;
    std::vector<std::string> m_astrEdited;
    std::string m_strAnswer; // empty: the dialog is cancelled
    int m_nStarts = 0;
};

// The "Options" group with the product's default options (55 and 123 off), at their defaults.
const char* const kOptionRows[] = {"Options", "Run auto-import in background", "Build thumbnails",
                                   "Update for external changes", "Fix broken links: Yes (protect network files)"};

std::vector<std::string> Folders(const std::vector<CPropertyObject>& aEntries)
{
    std::vector<std::string> aFolders;
    for (const CPropertyObject& entry : aEntries)
        aFolders.push_back(entry.GetString(u"Folder").ToUtf8());
    return aFolders;
}

} // namespace

TEST_F(OptionsPagesTest, AutoImportFoldersAreAddedEditedAndRemovedThroughTheFolderDialogAndStoredByOk)
{
    // Declared before the page, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the page goes first.
    CFakeWatchListImport import;
    import.m_aStored.resize(2);
    import.m_aStored[0].SetString(u"Folder", u"/srv/music/");
    import.m_aStored[1].SetString(u"Folder", u"/home/me/Audio Books/");
    CPropertiesLibraryFoldersDlg page(&import);
    Show(page);
    // The rows are sorted by folder, though the stored list has "/srv/music/" first.
    // GetWatchFolders keeps the stored order, as the checks further down show.
    EXPECT_EQ(ShownRows(page.GetRows()),
              (std::vector<std::string>{"Auto-Import Folders", "/home/me/Audio Books/", "/srv/music/", "Add Folder...",
                                        kOptionRows[0], kOptionRows[1], kOptionRows[2], kOptionRows[3], kOptionRows[4],
                                        "Manage Library Fields..."}));
    const CWString strSep = kLibraryFoldersSeparator;
    const CWString strGroup = u"Auto-Import Folders" + strSep;

    // A cancelled dialog changes nothing; a folder inside a listed one is dropped.
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strGroup + u"Add Folder...");
    import.m_strAnswer = "/srv/music/rock/";
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strGroup + u"Add Folder...");
    import.m_strAnswer = "/media/usb/";
    // Lower case on purpose: the command is found ignoring case.
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand, strGroup + u"add folder...");
    EXPECT_EQ(import.m_astrEdited, (std::vector<std::string>{"(new)", "(new)", "(new)"}));
    // "/srv/music/rock/" begins with the listed "/srv/music/", so it is dropped although its
    // dialog was confirmed. Only "/media/usb/" is added, at the end.
    EXPECT_EQ(Folders(page.GetWatchFolders()),
              (std::vector<std::string>{"/srv/music/", "/home/me/Audio Books/", "/media/usb/"}));

    // The folder's own settings replace it; the folder is found ignoring case.
    import.m_strAnswer = "Exclude: /media/usb/";
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommandListEntry,
                                strGroup + u"/MEDIA/usb/" + strSep + u"Settings For This Folder...");
    // The dialog gets the entry with its own spelling, not the "/MEDIA/usb/" from the event.
    EXPECT_EQ(import.m_astrEdited.back(), "/media/usb/");
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommandListEntry,
                                strGroup + u"/srv/music/" + strSep + u"Remove Folder");
    // Paths that name no listed folder, or do not split into a folder and an entry, do nothing.
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommandListEntry, strGroup + u"/nowhere/" + strSep + u"Remove Folder");
    // Names a listed folder but no entry after it, so there is nothing to carry out.
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommandListEntry, strGroup + u"/home/me/Audio Books/");
    // The folder and the entry are valid, but the group is not, so the whole path has to match and
    // not just its end.
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommandListEntry,
                                u"Elsewhere" + strSep + u"/home/me/Audio Books/" + strSep + u"Remove Folder");
    EXPECT_EQ(Folders(page.GetWatchFolders()),
              (std::vector<std::string>{"/home/me/Audio Books/", "Exclude: /media/usb/"}));
    EXPECT_EQ(ShownRows(page.GetRows()),
              (std::vector<std::string>{"Auto-Import Folders", "/home/me/Audio Books/", "Exclude: /media/usb/",
                                        "Add Folder...", kOptionRows[0], kOptionRows[1], kOptionRows[2], kOptionRows[3],
                                        kOptionRows[4], "Manage Library Fields..."}));
    EXPECT_EQ(Folders(import.m_aStored), (std::vector<std::string>{"/srv/music/", "/home/me/Audio Books/"}))
        << "nothing is stored before OK";
    EXPECT_EQ(1, page.OnOK(0, 0));
    EXPECT_EQ(Folders(import.m_aStored), (std::vector<std::string>{"/home/me/Audio Books/", "Exclude: /media/usb/"}));
    EXPECT_EQ(1, import.m_nStarts) << "the watch follows the stored list at once";
}

namespace {

// The "Library Server" encoders: FLAC and MP3, none current, without a configuration.
class CFakeServerEncoders : public IOptionsEncoderSection {
public:
    std::vector<CWString> GetEncoderNames() const override { return {u"FLAC", u"MP3"}; }
    int GetCurrentIndex() const override { return m_nCurrent; }
    void SetCurrentIndex(int nIndex) override
    {
        // An index outside 0 and 1 is ignored and the current encoder stays, so once one is chosen
        // it cannot go back to none.
        if (nIndex >= 0 && nIndex < 2)
            m_nCurrent = nIndex;
    }
    int GetConvertMode() const override { return m_nMode; }
    void SetConvertMode(int nMode) override { m_nMode = nMode; }
    // Any index other than 1, including the starting -1, reads as FLAC.
    CWString GetCurrentExtension() const override { return m_nCurrent == 1 ? u"mp3" : u"flac"; }
    // Holds an equals sign, blanks and an ampersand, so that the query built from it has to escape
    // them.
    CWString GetCurrentSettings() const override { return u"q=5 & b"; }
    bool Configure(HWND) override { return false; }
    // The page takes ownership of this object, so the count is kept in the test's own variable.
    // The pointer must be set before Save runs; the maker does that as soon as it creates the
    // object.
    void Save() override { ++*m_pnSaves; }

    int m_nCurrent = -1;
    int m_nMode = 0;
    int* m_pnSaves = nullptr;
};

} // namespace

TEST_F(OptionsPagesTest, ImportOptionsAndTheServerConversionAreKeptOverRebuildsAndStoredByOk)
{
    // Options 55 and 123 bring the "Analyze audio" and "Get cover art" rows that the default
    // product lacks.
    UseOptions(u"<Option id=\"55\" value=\"1\"/><Option id=\"123\" value=\"1\"/><Option id=\"27\" value=\"1\"/>");
    int nSaves = 0;
    // Has to be in place before the page is made. It refers to the local nSaves, so the test
    // removes it again at its end.
    SetOptionsEncoderSectionMaker([&nSaves](const CWString& strSection) -> std::unique_ptr<IOptionsEncoderSection> {
        EXPECT_EQ(strSection, CWString(u"Library Server"));
        auto spEncoders = std::make_unique<CFakeServerEncoders>();
        spEncoders->m_pnSaves = &nSaves;
        return spEncoders;
    });
    CFakeWatchListImport import;
    import.m_options.SetInt(u"Import - Fix Broken Links", 1);
    import.m_options.SetInt(u"Import - Get Cover Art (2)", 0);
    CPropertiesLibraryFoldersDlg page(&import);
    Show(page);
    VXPropertyList& rows = page.GetRows();
    // The stored 1 for broken links shows as plain "Yes", where the default reads "Yes (protect
    // network files)". No encoder is current in the fake, yet the row shows FLAC.
    EXPECT_EQ(ShownRows(rows),
              (std::vector<std::string>{"Auto-Import Folders", "Add Folder...", "Options",
                                        "Run auto-import in background", "Analyze audio", "Build thumbnails",
                                        "Get cover art", "Update for external changes", "Fix broken links: Yes",
                                        "Library Server Conversion", "Conversion: Don't convert audio", "Encoder: FLAC",
                                        "Encoder Settings...", "Manage Library Fields..."}));

    const auto option = [](const char16_t* pszLabel) {
        return CPropertiesLibraryFoldersDlg::FolderGroupPath(pszLabel, u"Options");
    };
    // These four values live only in the rows. Adding a folder below rebuilds the rows, so the
    // page has to carry the values over or the user's changes would be lost.
    rows.SetRowValueNumber(option(u"Get cover art"), 1);
    rows.SetRowValueNumber(option(u"Analyze audio"), 1);
    rows.SetRowValueNumber(CPropertiesLibraryFoldersDlg::ServerGroupPath(u"Encoder"), 1);
    rows.SetRowValueNumber(CPropertiesLibraryFoldersDlg::ServerGroupPath(u"Conversion"), 2);
    // A Linux folder may hold "|" and "\": it stays one row, and its entries reach it.
    import.m_strAnswer = "/srv/a|b\\c/";
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand,
                                CPropertiesLibraryFoldersDlg::FolderGroupPath(u"Add Folder..."));
    // Index 1 is the first row under the "Auto-Import Folders" heading. The folder appears whole
    // there, so neither of its special characters was taken as a path separator.
    EXPECT_EQ(ShownRows(rows)[1], "/srv/a|b\\c/");
    EXPECT_EQ(1, rows.GetRowValueNumber(option(u"Get cover art"))) << "a rebuild keeps what the user set";
    EXPECT_EQ(1, rows.GetRowValueNumber(option(u"Analyze audio")));
    import.m_strAnswer = "/srv/x/";
    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommandListEntry,
                                CPropertiesLibraryFoldersDlg::FolderGroupPath(CWString(u"/srv/a|b\\c/") +
                                                                              kLibraryFoldersSeparator +
                                                                              u"Settings For This Folder..."));
    EXPECT_EQ(import.m_astrEdited.back(), "/srv/a|b\\c/");
    EXPECT_EQ(Folders(page.GetWatchFolders()), (std::vector<std::string>{"/srv/x/"}));

    page.OnOptionsTreeCtrlEvent(kVXPropertyNoticeCommand,
                                CPropertiesLibraryFoldersDlg::ServerGroupPath(u"Encoder Settings..."));
    // The fake's Configure returns false, which the page reports with this message.
    EXPECT_EQ(m_astrMessages, (std::vector<std::string>{"The current encoder is not configurable."}));

    EXPECT_EQ(1, page.OnOK(0, 0));
    EXPECT_EQ(1, import.m_options.GetInt(u"Import - Get Cover Art (2)", -1));
    EXPECT_EQ(1, import.m_options.GetInt(u"Import - Analyze Audio (1)", -1));
    EXPECT_EQ(1, import.m_options.GetInt(u"Import - Fix Broken Links", -1));
    // This option and the thumbnails one below were neither stored nor touched in the test, yet
    // both are found afterwards: OK writes the whole set, not just what changed.
    EXPECT_EQ(1, import.m_options.GetInt(u"Import - Auto Import Enabled", -1));
    EXPECT_EQ(0, import.m_options.GetInt(u"Import - Build Missing Thumbnails (1)", -1));
    EXPECT_EQ(Folders(import.m_aStored), (std::vector<std::string>{"/srv/x/"}));
    // One save for one OK; the rebuilds in between must not save the encoder.
    EXPECT_EQ(1, nSaves);
    // The zones' question: a file already in the encoder's format goes as it is.
    EXPECT_FALSE(page.GetLibraryServerConversion(u"mp3").bConvert);
    const SLibraryServerConversion conversion = page.GetLibraryServerConversion(u"flac");
    EXPECT_TRUE(conversion.bConvert);
    EXPECT_EQ(conversion.strExtension, CWString(u"mp3"));
    // The settings "q=5 & b" arrive escaped: "=" as %3d, each blank as %20 and "&" as %26. Left as
    // it is, the ampersand would end the settings parameter early.
    EXPECT_EQ(conversion.MakeQuery(), CWString(u"?codec=MP3&settings=q%3d5%20%26%20b"));
    SetOptionsEncoderSectionMaker(nullptr);
}

TEST_F(OptionsPagesTest, AnOptionWhoseProductOptionIsOffIsStoredAsZeroAndNoServerRowsShow)
{
    // Both options are stored as 1, while the fixture's default product has neither product option
    // on.
    CFakeWatchListImport import;
    import.m_options.SetInt(u"Import - Get Cover Art (2)", 1);
    import.m_options.SetInt(u"Import - Analyze Audio (1)", 1);
    CPropertiesLibraryFoldersDlg page(&import);
    Show(page);
    const std::vector<std::string> aRows = ShownRows(page.GetRows());
    EXPECT_EQ(std::count(aRows.begin(), aRows.end(), "Library Server Conversion"), 0);
    EXPECT_EQ(1, page.OnOK(0, 0));
    // OK overwrites the stored 1 with 0 instead of leaving it, so an option whose row is not shown
    // cannot stay on unseen.
    EXPECT_EQ(0, import.m_options.GetInt(u"Import - Get Cover Art (2)", -1));
    EXPECT_EQ(0, import.m_options.GetInt(u"Import - Analyze Audio (1)", -1));
}
