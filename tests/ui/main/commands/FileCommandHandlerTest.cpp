// The file commands: codes it does not take, Open File's list of chosen files, the active view's
// commands, the playlist export and its message, leaving modes or closing, the sharing flags
// of a playlist, and Clear Library's question and greyed state.

#include "ui/main/commands/FileCommandHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/core/UICore.h"
#include "library/filelists/MediaInfoArray.h"
#include "support/HalvoraTest.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "ui/main/commands/FileCommandServices.h"
#include "ui/main/commands/OpenUrl.h"

namespace {

// Sends command codes to a CFileCommandHelper and checks what it asks of this fake, which notes
// requests in m_astrLog in call order and takes its answers from public members. A test sets the
// answers, sends a code and compares the log. A positive code runs a command, and its negative
// asks for the command's state. Library sync, library loading, clearing and mailing do not go
// through the fake: tests install functions for them and take them back at the end, because those
// functions refer to the test's local variables.
class CFakeFileCommandServices : public IHVFileCommandServices {
public:
    // An empty m_aChosen plays the part of a cancelled dialog.
    std::vector<CWString> ChooseFilesToOpen(const CWString& strTitle, const CWString& strFolder,
                                            const CWString& strFilter) override
    {
        m_astrLog.push_back(u"choose " + std::u16string(strTitle.GetString()) + u" in " + strFolder.GetString() + u" " +
                            strFilter.GetString());
        return m_aChosen;
    }
    void AddFilesToList(const std::vector<CWString>& aPaths, CMediaInfoArray& files) override
    {
        for (const CWString& strPath : aPaths) {
            m_astrLog.push_back(u"add " + std::u16string(strPath.GetString()));
            // The log's length serves as the file key, which makes keys differ within a list:
            // after one "choose" line the two added files get 2 and 3.
            files.Append(static_cast<int>(m_astrLog.size()));
        }
    }
    // Only the number of files is logged, so "play 2" says nothing about which ones.
    void PlayInCurrentZone(const CMediaInfoArray& files) override
    {
        m_astrLog.push_back(u"play " + std::u16string(CWString::FormatNew(u"%d", files.GetCount()).GetString()));
    }
    LRESULT SendToActiveView(int nCode, intptr_t nParam) override
    {
        m_astrLog.push_back(CWString::FormatNew(u"view %d %d", nCode, static_cast<int>(nParam)).GetString());
        return 1;
    }
    // The pairs are logged in the order given, as "record Name=Power DVD ...", so a changed field
    // order fails the comparison.
    void AddRecordToList(const std::vector<std::pair<CWString, CWString>>& aValues, CMediaInfoArray& files) override
    {
        std::u16string str = u"record";
        for (const auto& [strField, strValue] : aValues)
            str += u" " + std::u16string(strField.GetString()) + u"=" + strValue.GetString();
        m_astrLog.push_back(str);
        files.Append(static_cast<int>(m_astrLog.size()));
    }
    // The filter has no name here and is not logged, so no test can check it.
    CWString ChooseFileToSave(const CWString& strTitle, const CWString& strProposed, const CWString&,
                              const CWString& strExtension) override
    {
        m_astrLog.push_back(u"save " + std::u16string(strTitle.GetString()) + u" as " + strProposed.GetString() +
                            u" ." + strExtension.GetString());
        return m_strSaveAs;
    }
    bool ExportLibraryXml(const CWString& strPath) override
    {
        m_astrLog.push_back(u"export xml " + std::u16string(strPath.GetString()));
        return true;
    }
    void ImportInBackground(const std::vector<CWString>& aPaths) override
    {
        for (const CWString& strPath : aPaths)
            m_astrLog.push_back(u"import " + std::u16string(strPath.GetString()));
    }
    // The address is logged even when the answer is false, so an attempt on another kind of view
    // is visible too.
    bool ShowInActiveWebView(const CWString& strAddress) override
    {
        m_astrLog.push_back(u"web " + std::u16string(strAddress.GetString()));
        return m_bWebView;
    }
    bool ShowRoduravadProperties(int nPlaylistId) override
    {
        m_astrLog.push_back(u"roduravad " + std::u16string(CWString::FormatNew(u"%d", nPlaylistId).GetString()));
        return m_bRoduravadOk;
    }
    // With m_strDownloaded empty the download fails; otherwise that text is the path of the saved
    // file.
    bool DownloadAddress(const CWString& strAddress, CWString& strPath) override
    {
        m_astrLog.push_back(u"download " + std::u16string(strAddress.GetString()));
        strPath = m_strDownloaded;
        return !m_strDownloaded.IsEmpty();
    }
    bool CopyText(const CWString& strText) override
    {
        m_astrLog.push_back(u"copy " + std::u16string(strText.GetString()));
        return true;
    }
    // An empty text means the library may be cleared; anything else is the reason it may not.
    CWString WhyLibraryIsNotClearable() override { return m_strNotClearable; }
    // The error text decides the result as well: a nonempty m_strClearError gives false.
    bool ClearLibrary(bool bRevertFields, CWString& strError) override
    {
        m_astrLog.push_back(bRevertFields ? u"clear, fields reverted" : u"clear");
        strError = m_strClearError;
        return m_strClearError.IsEmpty();
    }
    CWString GetLibraryFolder() override { return u"/lib/"; }
    int ExportAllPlaylists(const CWString& strFolder) override
    {
        m_astrLog.push_back(u"export " + std::u16string(strFolder.GetString()));
        return 2;
    }
    // Only playlist 7 exists. A property that was never set reads as an empty text and still
    // counts as found, because the map creates the entry on access.
    bool GetPlaylistProperty(int nPlaylistId, const CWString& strName, CWString& strValue) override
    {
        if (nPlaylistId != 7)
            return false;
        strValue = m_mapProperties[strName.GetString()];
        return true;
    }
    // The playlist number is not checked, so a write to a playlist that does not exist would show
    // up in the log.
    bool SetPlaylistProperty(int, const CWString& strName, const CWString& strValue) override
    {
        m_mapProperties[strName.GetString()] = strValue.GetString();
        m_astrLog.push_back(u"set " + std::u16string(strName.GetString()) + u"=" + strValue.GetString());
        return true;
    }
    void ShowMessage(const CWString& strText, const CWString& strCaption) override
    {
        m_astrLog.push_back(u"message " + std::u16string(strCaption.GetString()) + u": " + strText.GetString());
    }
    // Returns no display object, so the code under test has to work with a null one.
    std::unique_ptr<CBusyDisplay> ShowBusy(const CWString& strText, int /*nDelayMs*/) override
    {
        m_astrLog.push_back(u"busy " + std::u16string(strText.GetString()));
        return nullptr;
    }
    int GetUIMode() override { return m_nMode; }
    int GetPreviousUIMode() override { return m_nPreviousMode; }
    // Only logs the request; m_nMode keeps its value, so GetUIMode goes on answering what the test
    // set.
    void SetUIMode(int nMode) override { m_astrLog.push_back(CWString::FormatNew(u"mode %d", nMode).GetString()); }
    void CloseMainFrame(bool bKeepRunning) override { m_astrLog.push_back(bKeepRunning ? u"close keep" : u"close"); }
    // Logs before it decides, so the log also shows a share that is then refused.
    bool ShareLibraryFiles(const CWString& strDestination) override
    {
        m_astrLog.push_back(u"share " + std::u16string(strDestination.GetString()));
        return IsShareAvailable(strDestination);
    }
    // At most one destination is available at a time, which lets a test offer FTP while mail stays
    // greyed.
    bool IsShareAvailable(const CWString& strDestination) override { return strDestination == m_strShareable; }
    CWString GetCurrentLibraryName() override { return m_strLibrary; }
    // A feed counts as shown only when it has an address; the name alone is not enough.
    bool GetActivePodcastFeed(CWString& strName, CWString& strAddress) override
    {
        strName = m_strFeedName;
        strAddress = m_strFeedAddress;
        return m_strFeedAddress.IsNotEmpty();
    }
    bool IsProductOption(int nOption) override { return nOption == m_nOption; }
    std::vector<CWString> GetPicturesToPrint(intptr_t nFileKey) override
    {
        m_astrLog.push_back(CWString::FormatNew(u"pictures of %d", static_cast<int>(nFileKey)).GetString());
        return m_aPictures;
    }
    bool PrintPictures(const std::vector<CWString>& aFiles) override
    {
        std::u16string str = u"print";
        for (const CWString& strFile : aFiles)
            str += u" " + std::u16string(strFile.GetString());
        m_astrLog.push_back(str);
        // Runs inside the print call, so a test can send another command while the first print is
        // still under way.
        if (m_fnWhilePrinting)
            m_fnWhilePrinting();
        return true;
    }
    bool CanPrintPictures() override { return m_bCanPrint; }
    void SetCommandText(int nCode, const CWString& strText) override
    {
        m_astrLog.push_back(CWString::FormatNew(u"text %d ", nCode).GetString() + std::u16string(strText.GetString()));
    }

    std::vector<CWString> m_aChosen;
    // The text form of each request is part of the tests: changing one here means changing the
    // expected lines below.
    std::vector<std::u16string> m_astrLog;
    std::map<std::u16string, std::u16string> m_mapProperties;
    int m_nMode = kUIModeStandard;
    int m_nPreviousMode = kUIModeStandard;
    bool m_bWebView = true;
    bool m_bRoduravadOk = true;
    CWString m_strSaveAs;
    CWString m_strDownloaded;
    CWString m_strNotClearable;
    CWString m_strClearError;
    CWString m_strShareable;
    CWString m_strLibrary;
    CWString m_strFeedName;
    CWString m_strFeedAddress;
    int m_nOption = 0;
    bool m_bCanPrint = false;
    std::vector<CWString> m_aPictures;
    std::function<void()> m_fnWhilePrinting;
};

class FileCommandHandlerTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Several commands read and write their last folder in the preferences, so the key is
        // opened before a test sends one.
        ASSERT_TRUE(OpenPreferencesKey());
    }
    void TearDown() override
    {
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    CFakeFileCommandServices m_services;
    // Holds a pointer to m_services, which must therefore stay declared first: it is then built
    // before the handler and destroyed after it.
    CFileCommandHelper m_handler{&m_services};
};

TEST_F(FileCommandHandlerTest, CodesWithoutACommandAnswerZeroAndDoNothing)
{
    // A command that is taken answers 1 in the tests below even when its dialog is cancelled, so 0
    // sets these codes apart. The negative code is a query, and it gets 0 as well.
    for (int nCode : {20008, 20014, 20016, 20017, 20029, 19999, -20000})
        EXPECT_EQ(m_handler.HandleCommand(nCode, 0), 0) << nCode;
    EXPECT_TRUE(m_services.m_astrLog.empty());
}

TEST_F(FileCommandHandlerTest, OpenFileTakesTheChosenFilesAsAListAndPlaysThem)
{
    g_PreferencesKey.WriteString(kLastOpenFileFolderSetting, u"/music/");
    EXPECT_EQ(m_handler.HandleCommand(HVC_OPEN_FILE, 0), 1);
    EXPECT_EQ(m_services.m_astrLog,
              std::vector<std::u16string>{u"choose Select Media File in /music/ All Files (*.*)|*.*|"})
        << "cancelled: nothing else happens";

    m_services.m_astrLog.clear();
    // The ";" and "|" in the names would break a list joined into one text; here each path must
    // arrive whole as its own entry.
    m_services.m_aChosen = {u"/new/a;b.mp3", u"/new/c|d.mp3"};
    EXPECT_EQ(m_handler.HandleCommand(HVC_OPEN_FILE, 0), 1);
    EXPECT_EQ(m_services.m_astrLog,
              (std::vector<std::u16string>{u"choose Select Media File in /music/ All Files (*.*)|*.*|",
                                           u"add /new/a;b.mp3", u"add /new/c|d.mp3", u"play 2"}));
    // The folder of the chosen files replaces the "/music/" the dialog started in. The next dialog
    // can then start there.
    EXPECT_EQ(g_PreferencesKey.ReadString(kLastOpenFileFolderSetting), CWString(u"/new/"));
}

TEST_F(FileCommandHandlerTest, ViewCommandsAndThePlaylistExportReachTheirTargets)
{
    // The first view command drops its parameter, so 9 arrives as 0, while the second passes it
    // on.
    EXPECT_EQ(m_handler.HandleCommand(HVC_VIEW_COMMAND_1, 9), 1);
    EXPECT_EQ(m_handler.HandleCommand(HVC_VIEW_COMMAND_2, 9), 1);
    EXPECT_EQ(m_handler.HandleCommand(HVC_EXPORT_PLAYLISTS, 1), 1);
    EXPECT_EQ(m_services.m_astrLog,
              (std::vector<std::u16string>{u"view 33001 0", u"view 33002 9", u"busy Exporting playlists...",
                                           u"export /lib/Playlists/"}))
        << "a nonzero parameter shows no message";
    m_services.m_astrLog.clear();
    EXPECT_EQ(m_handler.HandleCommand(HVC_EXPORT_PLAYLISTS, 0), 1);
    // The first two entries are the busy text and the export, already compared above; only the
    // message is new.
    ASSERT_EQ(m_services.m_astrLog.size(), 3u);
    EXPECT_EQ(m_services.m_astrLog[2],
              u"message Information: All of your playlists have been exported to the standard "
              u".m3u format.\r\n\r\nExported playlists have been placed here:\r\n/lib/Playlists/");
}

TEST_F(FileCommandHandlerTest, ExitLeavesFullScreenAndSlimModesOrClosesKeepingAProgramThatRunsOn)
{
    struct SCase {
        int nMode;
        int nPreviousMode;
        intptr_t nParam;
        std::u16string strDone;
    };
    // With parameter 0 the mode decides: full screen and Divanta ask for mode -2, slim view asks
    // for mode 0, and the others close the frame. Parameters 1 and 2 close it even from Divanta,
    // which would otherwise change its mode; 2 keeps the program running and 1 does not.
    const SCase aCases[] = {
        {kUIModeStandard, kUIModeStandard, 0, u"close keep"},
        {kUIModeDisplayFullScreen, kUIModeStandard, 0, u"mode -2"},
        {kUIModeDisplayWindowed, kUIModeUnset, 0, u"close keep"},
        {kUIModeDivanta, kUIModeUnset, 0, u"mode -2"},
        {kUIModeSlimView, kUIModeStandard, 0, u"mode 0"},
        {kUIModeSkinPlayer, kUIModeStandard, 0, u"close keep"},
        {kUIModeDivanta, kUIModeStandard, 2, u"close keep"},
        {kUIModeDivanta, kUIModeStandard, 1, u"close"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.nMode);
        m_services.m_astrLog.clear();
        m_services.m_nMode = c.nMode;
        m_services.m_nPreviousMode = c.nPreviousMode;
        EXPECT_EQ(m_handler.HandleCommand(HVC_FILE_EXIT, c.nParam), 1);
        // The log must hold exactly this one entry, so leaving a mode may not also close the
        // frame.
        EXPECT_EQ(m_services.m_astrLog, std::vector<std::u16string>{c.strDone});
    }
}

TEST_F(FileCommandHandlerTest, SharingFlagsAreSetOnceAndClearedWithTheirSentMark)
{
    EXPECT_EQ(m_handler.HandleCommand(HVC_DIZEVEVE_ON, 7), 1);
    // The properties are asked for again, but the flag already holds "Yes", so no second "set"
    // line follows.
    EXPECT_EQ(m_handler.HandleCommand(HVC_DIZEVEVE_ON, 7), 1);
    EXPECT_EQ(m_handler.HandleCommand(HVC_RUVERU_OFF, 7), 1) << "not on: nothing to clear";
    // Switching off writes an empty text to the flag and to its "Sent" property.
    EXPECT_EQ(m_handler.HandleCommand(HVC_DIZEVEVE_OFF, 7), 1);
    // The properties come up before the playlist is looked up: "roduravad 8" is logged, then
    // reading the property of playlist 8 fails and nothing is set.
    EXPECT_EQ(m_handler.HandleCommand(HVC_RUVERU_ON, 8), 1) << "no such playlist";
    EXPECT_EQ(m_services.m_astrLog,
              (std::vector<std::u16string>{u"roduravad 7", u"set DizeVeve=Yes", u"roduravad 7", u"set DizeVeve=",
                                           u"set DizeVeve Sent=", u"roduravad 8"}));
}

TEST_F(FileCommandHandlerTest, TheBroadcastDescriptionIsAskedBeforeSharingAndOnItsOwn)
{
    // The fake now answers false to the properties request, as a cancelled dialog does.
    m_services.m_bRoduravadOk = false;
    EXPECT_EQ(m_handler.HandleCommand(HVC_DIZEVEVE_ON, 7), 1);
    // Both property codes pass their parameter on as the playlist number and never touch a sharing
    // flag.
    EXPECT_EQ(m_handler.HandleCommand(HVC_RODURAVAD_PROPERTIES, 7), 1);
    EXPECT_EQ(m_handler.HandleCommand(HVC_RODURAVAD_PROPERTIES_2, 9), 1);
    EXPECT_EQ(m_handler.HandleCommand(-HVC_RODURAVAD_PROPERTIES, 0), 0) << "offered";
    // A cancelled description shares nothing.
    EXPECT_EQ(m_services.m_astrLog, (std::vector<std::u16string>{u"roduravad 7", u"roduravad 7", u"roduravad 9"}));
}

TEST_F(FileCommandHandlerTest, OpenUrlPrefixesAreCaseBlindAndNeedTheirBlank)
{
    const struct {
        const char16_t* pszText;
        EOpenUrlAction eAction;
        const char16_t* pszArgument;
    } aCases[] = {
        {u"http://radio.test/live", EOpenUrlAction::Play, u"http://radio.test/live"},
        {u"-U http://a.test/", EOpenUrlAction::WebView, u"http://a.test/"},
        {u"-uhttp://a.test/", EOpenUrlAction::Play, u"-uhttp://a.test/"},
        {u"-DL http://a.test/f.mp3", EOpenUrlAction::Download, u"http://a.test/f.mp3"},
        {u"-powerdvd ", EOpenUrlAction::PowerDvd, u""},
        {u"-tv /guides/one", EOpenUrlAction::Television, u"/guides/one"},
    };
    for (const auto& c : aCases) {
        const SOpenUrlText url = ParseOpenUrlText(c.pszText);
        EXPECT_EQ(c.eAction, url.eAction) << CWString(c.pszText).ToUtf8();
        EXPECT_EQ(CWString(c.pszArgument), url.strArgument) << CWString(c.pszText).ToUtf8();
    }
    EXPECT_EQ(CWString(u"powerdvd://"), PowerDvdFileName(CWString()));
}

TEST_F(FileCommandHandlerTest, OpenUrlPlaysTheTypedAddressAndNothingWhenCancelled)
{
    std::u16string strTyped;
    int nButton = IDCANCEL;
    // Prompts get the typed text and the chosen button, and plain messages get OK. The locals are
    // captured by reference, so the test can change them between commands but must remove the
    // responder before it ends.
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        SMessageBoxAnswer answer;
        answer.m_nResult = request.m_bPrompt ? nButton : IDOK;
        answer.m_strInput = request.m_bPrompt ? strTyped : std::u16string();
        return answer;
    });
    strTyped = u"http://radio.test/live";
    EXPECT_EQ(m_handler.HandleCommand(HVC_OPEN_URL, 0), 1);
    // The address was filled in, yet Cancel wins: not even the busy text appears.
    EXPECT_TRUE(m_services.m_astrLog.empty());

    nButton = IDOK;
    EXPECT_EQ(m_handler.HandleCommand(HVC_OPEN_URL, 0), 1);
    EXPECT_EQ(m_services.m_astrLog,
              (std::vector<std::u16string>{u"busy Opening URL...", u"add http://radio.test/live", u"play 1"}));
    m_services.m_astrLog.clear();
    // The prefix is matched without regard to case, but its argument keeps the case it was typed
    // in.
    strTyped = u"-PowerDVD D:";
    EXPECT_EQ(m_handler.HandleCommand(HVC_OPEN_URL, 0), 1);
    // A disc has no file path to add, so a record made of field values goes into the list and is
    // then played.
    EXPECT_EQ(m_services.m_astrLog,
              (std::vector<std::u16string>{
                  u"record Name=Power DVD Media Type=Video File Type=pdvd Filename=powerdvd://D:", u"play 1"}));
    SetMessageBoxResponder({});
}

TEST_F(FileCommandHandlerTest, OpenUrlShowsInTheWebViewDownloadsAndReportsAStationItCannotLoad)
{
    std::u16string strTyped;
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        SMessageBoxAnswer answer;
        answer.m_nResult = IDOK;
        answer.m_strInput = request.m_bPrompt ? strTyped : std::u16string();
        return answer;
    });
    // bWebView is the active view's answer, and an empty pszDownloaded makes the download fail.
    struct SCase {
        std::u16string strTyped;
        bool bWebView;
        const char16_t* pszDownloaded;
        std::vector<std::u16string> astrExpected;
        const char* szWhy;
    };
    // Both "-u" cases expect the same log, because the fake notes the address before it answers;
    // the second shows that a refusal leads to no message and no playing. In the "-dl" case the
    // path is copied before the message names it.
    const SCase aCases[] = {
        {u"-u http://a.test/page", true, u"", {u"web http://a.test/page"}, "a web view goes to the address"},
        {u"-u http://a.test/page", false, u"", {u"web http://a.test/page"}, "another view shows nothing"},
        {u"-dl http://a.test/f.mp3",
         true,
         u"/tmp/f.mp3",
         {u"download http://a.test/f.mp3", u"copy /tmp/f.mp3", u"message Information: File saved at:\r\n/tmp/f.mp3"},
         "the saved file's path is copied and shown"},
        {u"-dl http://a.test/f.mp3", true, u"", {u"download http://a.test/f.mp3"}, "a failed download says nothing"},
        {u"-tv http://station.test/",
         true,
         u"",
         {u"message Information: Failed to load station"},
         "no guide loads here"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        // The fake outlives the single case, so its log is emptied before each one.
        m_services.m_astrLog.clear();
        m_services.m_bWebView = c.bWebView;
        m_services.m_strDownloaded = c.pszDownloaded;
        strTyped = c.strTyped;
        EXPECT_EQ(m_handler.HandleCommand(HVC_OPEN_URL, 0), 1);
        EXPECT_EQ(m_services.m_astrLog, c.astrExpected);
    }
    SetMessageBoxResponder({});
}

TEST_F(FileCommandHandlerTest, ExportLibraryAndImportPlaylistsUseTheChosenFilesAndOthersAreGreyed)
{
    m_services.m_strSaveAs = u"/out/lib.xml";
    EXPECT_EQ(m_handler.HandleCommand(HVC_EXPORT_LIBRARY_XML, 0), 1);
    // The three entries are the save dialog, the export and the message; the dialog's text is not
    // compared here.
    ASSERT_EQ(m_services.m_astrLog.size(), 3u);
    EXPECT_EQ(m_services.m_astrLog[1], u"export xml /out/lib.xml");
    EXPECT_EQ(m_services.m_astrLog[2], u"message Information: Library export successful.");
    // Only the folder part of "/out/lib.xml" is remembered.
    EXPECT_EQ(g_PreferencesKey.ReadString(kLastExportXmlFolderSetting), CWString(u"/out/"));

    m_services.m_astrLog.clear();
    m_services.m_aChosen = {u"/lists/a.m3u", u"/lists/b.pls"};
    EXPECT_EQ(m_handler.HandleCommand(HVC_IMPORT_PLAYLIST, 0), 1);
    // One dialog and two imports: both lists chosen in the dialog are handed on, in the order they
    // were chosen.
    ASSERT_EQ(m_services.m_astrLog.size(), 3u);
    EXPECT_EQ(m_services.m_astrLog[1], u"import /lists/a.m3u");
    EXPECT_EQ(m_services.m_astrLog[2], u"import /lists/b.pls");

    // Nothing makes these available here: the fake cannot print, for example, and no clear dialog
    // or load functions are installed.
    for (const int nCode : {HVC_PRINT, HVC_BACKUP_LIBRARY, HVC_RESTORE_LIBRARY, HVC_CLEAR_LIBRARY, HVC_LOAD_LIBRARY})
        EXPECT_EQ(m_handler.HandleCommand(-nCode, 0), kHVQueryDisabled) << nCode;
    EXPECT_EQ(m_handler.HandleCommand(-HVC_EXPORT_LIBRARY_XML, 0), 0) << "left to the bus: offered";

    // Synchronize Libraries is offered once the sync is installed, and runs it.
    EXPECT_EQ(m_handler.HandleCommand(-HVC_LIBRARY_SYNC, 0), kHVQueryDisabled);
    int nRuns = 0;
    // The window argument is ignored; only the number of runs matters. The function counts in a
    // local variable, so it is taken back at the end of the test.
    SetLibrarySyncCommand([&](HWND) { ++nRuns; });
    EXPECT_EQ(m_handler.HandleCommand(-HVC_LIBRARY_SYNC, 0), 0);
    EXPECT_EQ(m_handler.HandleCommand(HVC_LIBRARY_SYNC, 0), 1);
    EXPECT_EQ(1, nRuns);
    SetLibrarySyncCommand({});
}

TEST_F(FileCommandHandlerTest, ClearLibraryAsksFirstAndIsGreyedWithItsReasonWhileTheLibraryMayNotBeCleared)
{
    // Without the dialog it is greyed and says nothing.
    EXPECT_EQ(m_handler.HandleCommand(-HVC_CLEAR_LIBRARY, 0), kHVQueryDisabled);
    EXPECT_TRUE(m_handler.DescribeDisabledCommand(HVC_CLEAR_LIBRARY).IsEmpty());
    // Read by the dialog below: the first entry says whether it was confirmed, the second whether
    // the revert box was ticked. The dialog empties the list, so an empty list proves that it was
    // shown. It must be filled before each run, as front() needs an entry.
    std::vector<bool> abAnswers;
    SetClearLibraryDialog([&](HWND, bool& bRevert) {
        const bool bOk = abAnswers.front();
        bRevert = abAnswers.size() > 1 && abAnswers[1];
        abAnswers.clear();
        return bOk;
    });
    // The list is still empty at this point, so a query that opened the dialog would call front()
    // on nothing; asking for the state must not show it.
    EXPECT_EQ(m_handler.HandleCommand(-HVC_CLEAR_LIBRARY, 0), 0);

    struct SCase {
        std::vector<bool> abAnswers; // Clear Library pressed, the revert box ticked
        CWString strError;
        std::vector<std::u16string> astrLog;
    };
    // A cancelled dialog leaves the log empty. In the last case "clear" comes before the message,
    // because the error text is known only once the call has returned.
    const SCase aCases[] = {
        {{false}, {}, {}},
        {{true, false}, {}, {u"clear"}},
        {{true, true}, {}, {u"clear, fields reverted"}},
        {{true, false},
         u"the disk is full",
         {u"clear", u"message Error: The library was cleared, but it could not be saved.\r\n\r\nthe disk is full"}},
    };
    for (const SCase& testCase : aCases) {
        m_services.m_astrLog.clear();
        abAnswers = testCase.abAnswers;
        m_services.m_strClearError = testCase.strError;
        // The command answers 1 even when the dialog is cancelled, so the result does not tell
        // whether anything was cleared.
        EXPECT_EQ(m_handler.HandleCommand(HVC_CLEAR_LIBRARY, 0), 1);
        EXPECT_EQ(m_services.m_astrLog, testCase.astrLog);
        EXPECT_TRUE(abAnswers.empty()) << "the dialog was shown";
    }

    // A library that may not be cleared greys the command with the reason, and a command
    // posted before the change neither asks nor clears.
    m_services.m_astrLog.clear();
    m_services.m_strNotClearable = u"Not available in Party Mode.";
    EXPECT_EQ(m_handler.HandleCommand(-HVC_CLEAR_LIBRARY, 0), kHVQueryDisabled);
    EXPECT_EQ(m_handler.DescribeDisabledCommand(HVC_CLEAR_LIBRARY), CWString(u"Not available in Party Mode."));
    // The reason belongs to Clear Library alone; Print is greyed too but has none to give.
    EXPECT_TRUE(m_handler.DescribeDisabledCommand(HVC_PRINT).IsEmpty());
    // These answers would confirm the dialog. If they are still there afterwards, it was not
    // opened.
    abAnswers = {true, true};
    EXPECT_EQ(m_handler.HandleCommand(HVC_CLEAR_LIBRARY, 0), 1);
    EXPECT_FALSE(abAnswers.empty()) << "no dialog";
    EXPECT_TRUE(m_services.m_astrLog.empty());
    SetClearLibraryDialog({});
}

} // namespace

namespace {

// The listed libraries: the query names the entry and checks the one in use; 20028 loads it
// read-only; a folder is only chosen with the product option.
TEST_F(FileCommandHandlerTest, AListedLibraryIsNamedCheckedWhileInUseAndLoadedByIndex)
{
    // A load is noted as the index and the read-only flag, so "1 1" is entry 1 opened read-only.
    std::vector<std::u16string> astrLoads;
    const std::vector<CWString> astrNames = {u"Main Library", u"Vinyl"};
    SLibraryLoadCommands commands;
    // The list has two entries, and an index outside it gives an empty name.
    commands.fnGetListedName = [&](int nIndex) {
        return nIndex >= 0 && nIndex < 2 ? astrNames[static_cast<size_t>(nIndex)] : CWString();
    };
    commands.fnLoadListed = [&](int nIndex, bool bReadOnly) {
        astrLoads.push_back(CWString::FormatNew(u"%d %d", nIndex, bReadOnly ? 1 : 0).GetString());
        return true;
    };
    commands.fnLoadChosenFolder = [&](HWND) {
        astrLoads.push_back(u"folder");
        return true;
    };
    SetLibraryLoadCommands(commands);
    // The library in use is known by its name, so "Vinyl" puts the check mark on entry 1.
    m_services.m_strLibrary = u"Vinyl";

    EXPECT_EQ(m_handler.HandleCommand(-HVC_LOAD_LIBRARY, 0), kHVQueryEnabled);
    EXPECT_EQ(m_handler.HandleCommand(-HVC_LOAD_LIBRARY, 1), kHVQueryEnabled | kHVQueryChecked);
    // An index past the end is still enabled; only its text is set empty.
    EXPECT_EQ(m_handler.HandleCommand(-HVC_LOAD_LIBRARY, 5), kHVQueryEnabled);
    EXPECT_EQ(m_services.m_astrLog,
              (std::vector<std::u16string>{u"text 20025 Main Library", u"text 20025 Vinyl", u"text 20025 "}));

    EXPECT_EQ(m_handler.HandleCommand(HVC_LOAD_LIBRARY, 0), 1);
    EXPECT_EQ(m_handler.HandleCommand(HVC_LOAD_LIBRARY_EXTRA, 1), 1);
    // A negative index answers 1 like a real load, but astrLoads gets no entry for it.
    EXPECT_EQ(m_handler.HandleCommand(HVC_LOAD_LIBRARY, -1), 1);
    // The code is taken and answers 1, yet without the product option the folder function is not
    // called: the expected list holds "folder" once for two commands.
    EXPECT_EQ(m_handler.HandleCommand(HVC_LOAD_LIBRARY_FOLDER, 0), 1);
    EXPECT_EQ(m_handler.HandleCommand(-HVC_LOAD_LIBRARY_FOLDER, 0), kHVQueryDisabled)
        << "the product does not offer it";
    m_services.m_nOption = kOptionLoadLibraryFolder;
    EXPECT_EQ(m_handler.HandleCommand(-HVC_LOAD_LIBRARY_FOLDER, 0), 0);
    EXPECT_EQ(m_handler.HandleCommand(HVC_LOAD_LIBRARY_FOLDER, 0), 1);
    EXPECT_EQ(astrLoads, (std::vector<std::u16string>{u"0 0", u"1 1", u"folder"}));
    SetLibraryLoadCommands({});
    // With the functions taken back even entry 0, which was enabled before, is greyed.
    EXPECT_EQ(m_handler.HandleCommand(-HVC_LOAD_LIBRARY, 0), kHVQueryDisabled);
}

TEST_F(FileCommandHandlerTest, UploadAndEmailSendTheLibraryListAndAPodcastIsRecommendedByMail)
{
    EXPECT_EQ(m_handler.HandleCommand(-HVC_UPLOAD_FTP, 0), kHVQueryDisabled);
    // Makes only the FTP destination available, so mail must stay greyed in the query after it.
    m_services.m_strShareable = kFtpDestination;
    EXPECT_EQ(m_handler.HandleCommand(-HVC_UPLOAD_FTP, 0), 0);
    EXPECT_EQ(m_handler.HandleCommand(-HVC_EMAIL_FILES, 0), kHVQueryDisabled);
    EXPECT_EQ(m_handler.HandleCommand(HVC_UPLOAD_FTP, 0), 1);
    // Mail is greyed, yet a command sent directly still reaches ShareLibraryFiles and answers 1;
    // the helper does not ask for availability first.
    EXPECT_EQ(m_handler.HandleCommand(HVC_EMAIL_FILES, 0), 1);
    EXPECT_EQ(m_services.m_astrLog,
              (std::vector<std::u16string>{u"share Web or FTP Server...", u"share Mail Recipient..."}));

    std::vector<std::pair<CWString, CWString>> aMails;
    // Two things are needed before this is offered: an installed mailer and a feed with an
    // address. They are added one at a time here to show that neither is enough.
    EXPECT_EQ(m_handler.HandleCommand(-HVC_RECOMMEND_PODCAST, 0), kHVQueryDisabled);
    SetMessageMailer(
        [&](const CWString& strBody, const CWString& strSubject) { aMails.emplace_back(strBody, strSubject); });
    EXPECT_EQ(m_handler.HandleCommand(-HVC_RECOMMEND_PODCAST, 0), kHVQueryDisabled) << "no feed is shown";
    // Run without a feed the command still answers 1, but no mail is made.
    EXPECT_EQ(m_handler.HandleCommand(HVC_RECOMMEND_PODCAST, 0), 1);
    EXPECT_TRUE(aMails.empty());
    m_services.m_strFeedName = u"Night Talk";
    m_services.m_strFeedAddress = u"pcast://feeds.example.org/night.xml";
    EXPECT_EQ(m_handler.HandleCommand(-HVC_RECOMMEND_PODCAST, 0), 0);
    EXPECT_EQ(m_handler.HandleCommand(HVC_RECOMMEND_PODCAST, 0), 1);
    ASSERT_EQ(aMails.size(), 1u);
    EXPECT_EQ(aMails[0].second, CWString(u"Recommended Podcast"));
    // The product's name and text are looked up, so the sent body is compared with one built from
    // the same values; the fixed wording is checked below with given ones.
    EXPECT_EQ(aMails[0].first, MakePodcastRecommendation(u"Night Talk", u"pcast://feeds.example.org/night.xml",
                                                         GetProductDisplayName(), GetProductString(1)));
    EXPECT_EQ(MakePodcastRecommendation(u"Night Talk", u"pcast://feeds.example.org/night.xml", u"Halvora",
                                        u"www.example.org"),
              CWString(u"Check out this Podcast -- it's called \"Night Talk\":\nhttp://feeds.example.org/night.xml\n"
                       u"(copy the line above and paste into your browser)\n\nMessage sent by my favorite media "
                       u"player:\nHalvora ( www.example.org )."));
    SetMessageMailer({});
}

} // namespace

namespace {

// Print takes the pictures of the library's list or of one file, and a second print while one
// runs is refused with a message.
TEST_F(FileCommandHandlerTest, PrintShowsThePicturesAndRefusesASecondPrintWhileOneRuns)
{
    EXPECT_EQ(m_handler.HandleCommand(-HVC_PRINT, -1), kHVQueryDisabled);
    m_services.m_bCanPrint = true;
    EXPECT_EQ(m_handler.HandleCommand(-HVC_PRINT, -1), 0);
    // The same picture twice must be printed twice: the list is passed on without dropping
    // repeats.
    m_services.m_aPictures = {u"/p/a.jpg", u"/p/a.jpg"};
    // Sent from inside the first print. It answers 1 but is refused before any pictures are
    // collected, so the log has no "pictures of 7" line.
    m_services.m_fnWhilePrinting = [this] { EXPECT_EQ(m_handler.HandleCommand(HVC_PRINT, 7), 1); };
    EXPECT_EQ(m_handler.HandleCommand(HVC_PRINT, -1), 1);
    EXPECT_EQ(m_services.m_astrLog,
              (std::vector<std::u16string>{
                  u"pictures of -1", u"print /p/a.jpg /p/a.jpg",
                  u"message Information: There is already a print task running.  Please finish and try again."}));

    m_services.m_astrLog.clear();
    // Without the hook this print runs alone. That it gets through shows that the first one no
    // longer counts as running once it has returned.
    m_services.m_fnWhilePrinting = nullptr;
    // An empty list is not stopped on the way: PrintPictures is still called and logs a bare
    // "print".
    m_services.m_aPictures.clear();
    EXPECT_EQ(m_handler.HandleCommand(HVC_PRINT, 7), 1);
    EXPECT_EQ(m_services.m_astrLog, (std::vector<std::u16string>{u"pictures of 7", u"print"}));
}

} // namespace
