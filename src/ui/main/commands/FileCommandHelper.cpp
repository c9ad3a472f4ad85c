/*
 * Carries out the file commands and answers the menu's questions about them. A code of zero or
 * more runs a command, a negative one asks for the state of the command with the positive code.
 * Dialogs, playback, export and printing go through m_services, while syncing, loading, backing
 * up, clearing and mailing go through functions that other code hands in with the setters. Until
 * such a function is set, its command does nothing and its query answers disabled. The conditions
 * are tested both in the query and in the command, so a change to one needs the same change in the
 * other.
 */
#include "ui/main/commands/FileCommandHelper.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileName.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/FileCommandServices.h"
#include "ui/main/commands/OpenUrl.h"

namespace {

// Exit hands the first two to SetUIMode and compares the last two with the normalized mode.
constexpr int kExitToStandardMode = -2;
constexpr int kExitSlimMode = 0;
constexpr int kExitBaseDisplay = 2;
constexpr int kExitBaseDivanta = 3;
// A quick address opens without the busy display flashing up.
constexpr int kOpeningUrlBusyDelayMs = 250;
// The product string that holds the product's web address.
constexpr int kProductAddressString = 1;

// The function lives in a local static, made on the first call, so a setter works even when it
// runs during the program's static initialization. It is empty until set, which the callers test
// before calling it. The accessors below work the same way.
std::function<void(HWND)>& LibrarySyncCommand()
{
    static std::function<void(HWND)> s_fnCommand;
    return s_fnCommand;
}

std::function<bool(HWND, bool&)>& ClearLibraryDialog()
{
    static std::function<bool(HWND, bool&)> s_fnDialog;
    return s_fnDialog;
}

SLibraryLoadCommands& LibraryLoadCommands()
{
    static SLibraryLoadCommands s_commands;
    return s_commands;
}

SLibraryBackupCommands& LibraryBackupCommands()
{
    static SLibraryBackupCommands s_commands;
    return s_commands;
}

std::function<void(const CWString&, const CWString&)>& MessageMailer()
{
    static std::function<void(const CWString&, const CWString&)> s_fnMail;
    return s_fnMail;
}

// The folder of a path, with its last "/".
CWString FolderOf(const CWString& strPath)
{
    // For "/music/list.m3u" nSlash is 6 and Left(7) gives "/music/"; a bare file name gives an
    // empty folder.
    const int nSlash = strPath.ReverseFind(u'/');
    return nSlash < 0 ? CWString() : strPath.Left(nSlash + 1);
}

} // namespace

// Replaces the function set before; an empty one switches the command off again. The same holds
// for the other setters.
void SetLibrarySyncCommand(std::function<void(HWND hOwner)> fnCommand)
{
    LibrarySyncCommand() = std::move(fnCommand);
}

void SetLibraryLoadCommands(SLibraryLoadCommands commands)
{
    LibraryLoadCommands() = std::move(commands);
}

void SetLibraryBackupCommands(SLibraryBackupCommands commands)
{
    LibraryBackupCommands() = std::move(commands);
}

void SetMessageMailer(std::function<void(const CWString& strBody, const CWString& strSubject)> fnMail)
{
    MessageMailer() = std::move(fnMail);
}

// Builds the mail text: the feed's name, its address on a line of its own, a hint, and the
// product's name and address. The feed's address is appended and its name passed as an argument,
// so a percent sign in either is not taken for a format. The translated first line must keep its
// one %s.
CWString MakePodcastRecommendation(const CWString& strFeedName, const CWString& strFeedAddress,
                                   const CWString& strProductName, const CWString& strProductAddress)
{
    CWString strAddress = strFeedAddress;
    // Only the scheme changes, so that a browser can open the pasted line.
    strAddress.Replace(u"pcast://", u"http://");
    CWString strBody = CWString::FormatNew(Translate(u"Check out this Podcast -- it's called \"%s\":\n").GetString(),
                                           strFeedName.GetString());
    strBody += strAddress + u"\n" + Translate(u"(copy the line above and paste into your browser)") + u"\n\n" +
               Translate(u"Message sent by my favorite media player:") +
               CWString::FormatNew(u"\n%s ( %s ).", strProductName.GetString(), strProductAddress.GetString());
    return strBody;
}

void SetClearLibraryDialog(std::function<bool(HWND hOwner, bool& bRevertFields)> fnDialog)
{
    ClearLibraryDialog() = std::move(fnDialog);
}

CFileCommandHelper::CFileCommandHelper(IHVFileCommandServices* pServices)
    : m_services(pServices ? *pServices : GetProgramFileCommandServices())
{
}

// Answers 1 for a command it knows, even when the user cancelled, the work failed or a condition
// was not met; the outcome shows only in messages and the log. 0 means an unknown code, or a
// library sync with no function set.
LRESULT CFileCommandHelper::HandleCommand(int nCode, intptr_t nParam)
{
    if (nCode < 0)
        return AnswerQuery(-nCode, nParam);
    switch (nCode) {
    case HVC_EXPORT_LIBRARY_XML:
        return ExportLibraryXml();
    case HVC_IMPORT_PLAYLIST:
        return ImportPlaylists();
    case HVC_OPEN_FILE:
        return OpenFile();
    case HVC_OPEN_URL:
        return OpenURL();
    case HVC_VIEW_COMMAND_1:
        m_services.SendToActiveView(kViewCommand1, 0);
        return 1;
    case HVC_VIEW_COMMAND_2:
        m_services.SendToActiveView(kViewCommand2, nParam);
        return 1;
    case HVC_EXPORT_PLAYLISTS:
        return ExportPlaylists(nParam);
    case HVC_FILE_EXIT:
        return Exit(nParam);
    case HVC_RODURAVAD_PROPERTIES:
    case HVC_RODURAVAD_PROPERTIES_2:
        (void)m_services.ShowRoduravadProperties(static_cast<int>(nParam));
        return 1;
    case HVC_DIZEVEVE_ON:
        // Shared once its description is confirmed.
        return m_services.ShowRoduravadProperties(static_cast<int>(nParam)) ? SetShareFlag(nParam, u"DizeVeve", true)
                                                                            : 1;
    case HVC_DIZEVEVE_OFF:
        return SetShareFlag(nParam, u"DizeVeve", false);
    case HVC_RUVERU_ON:
        return m_services.ShowRoduravadProperties(static_cast<int>(nParam)) ? SetShareFlag(nParam, u"RuVeru", true) : 1;
    case HVC_RUVERU_OFF:
        return SetShareFlag(nParam, u"RuVeru", false);
    case HVC_CLEAR_LIBRARY:
        return ClearLibrary();
    case HVC_LIBRARY_SYNC:
        if (!LibrarySyncCommand())
            return 0;
        LibrarySyncCommand()(nullptr);
        return 1;
    case HVC_UPLOAD_FTP:
        (void)m_services.ShareLibraryFiles(kFtpDestination);
        return 1;
    case HVC_EMAIL_FILES:
        (void)m_services.ShareLibraryFiles(kMailDestination);
        return 1;
    // Both codes take the index of a listed library in nParam; the second one opens it read-only.
    case HVC_LOAD_LIBRARY:
    case HVC_LOAD_LIBRARY_EXTRA:
        return LoadListedLibrary(nParam, nCode == HVC_LOAD_LIBRARY_EXTRA);
    case HVC_LOAD_LIBRARY_FOLDER:
        return LoadLibraryFolder();
    case HVC_BACKUP_LIBRARY:
        if (LibraryBackupCommands().fnBackup)
            (void)LibraryBackupCommands().fnBackup(GetCommandFrameWindow());
        return 1;
    case HVC_RESTORE_LIBRARY:
        // The menu may have been built before the library became read-only.
        if (LibraryBackupCommands().fnRestore && m_services.WhyLibraryIsNotClearable().IsEmpty())
            (void)LibraryBackupCommands().fnRestore(GetCommandFrameWindow());
        return 1;
    case HVC_RECOMMEND_PODCAST:
        return RecommendPodcast();
    case HVC_PRINT:
        return Print(nParam);
    default:
        return 0;
    }
}

LRESULT CFileCommandHelper::LoadListedLibrary(intptr_t nIndex, bool bReadOnly)
{
    CLogScope scope(eLogGeneral, u"CFileCommandHelper::LoadListedLibrary");
    const SLibraryLoadCommands& commands = LibraryLoadCommands();
    // Only a negative index is refused here; fnLoadListed gets every other one and its result is
    // just logged.
    if (!commands.fnLoadListed || nIndex < 0)
        return 1;
    const bool bLoaded = commands.fnLoadListed(static_cast<int>(nIndex), bReadOnly);
    scope.Log(u"Library %d%s: loaded %d", static_cast<int>(nIndex), bReadOnly ? u" (read-only)" : u"", bLoaded ? 1 : 0);
    return 1;
}

LRESULT CFileCommandHelper::LoadLibraryFolder()
{
    // The same test as in AnswerQuery, repeated because the command can arrive without the menu
    // having asked first.
    if (m_services.IsProductOption(kOptionLoadLibraryFolder) && LibraryLoadCommands().fnLoadChosenFolder)
        (void)LibraryLoadCommands().fnLoadChosenFolder(GetCommandFrameWindow());
    return 1;
}

LRESULT CFileCommandHelper::Print(intptr_t nFileKey)
{
    CLogScope scope(eLogGeneral, u"CFileCommandHelper::Print");
    if (!m_services.CanPrintPictures())
        return 1;
    // Catches a second print command that arrives while PrintPictures below has not yet returned.
    if (m_bPrinting) {
        m_services.ShowMessage(Translate(u"There is already a print task running.  Please finish and try again."),
                               Translate(u"Information"));
        return 1;
    }
    const std::vector<CWString> aPictures = m_services.GetPicturesToPrint(nFileKey);
    scope.Log(u"%d pictures", static_cast<int>(aPictures.size()));
    // Set just around the call, whose result is ignored, so a print that fails also frees the way
    // for the next one.
    m_bPrinting = true;
    (void)m_services.PrintPictures(aPictures);
    m_bPrinting = false;
    return 1;
}

LRESULT CFileCommandHelper::RecommendPodcast()
{
    CWString strName;
    CWString strAddress;
    // The feed query fills both texts, so it must come before the mail is built; with no mailer it
    // is not asked at all.
    if (!MessageMailer() || !m_services.GetActivePodcastFeed(strName, strAddress))
        return 1;
    MessageMailer()(MakePodcastRecommendation(strName, strAddress, GetProductDisplayName(),
                                              GetProductString(kProductAddressString)),
                    Translate(u"Recommended Podcast"));
    return 1;
}

// Answers 0 when nothing stands against the command and kHVQueryDisabled when it cannot run now;
// unknown codes also get 0. Nothing is run here, but the query for a listed library also sets the
// text of its command.
LRESULT CFileCommandHelper::AnswerQuery(int nCode, intptr_t nParam)
{
    switch (nCode) {
    case HVC_PRINT:
        return m_services.CanPrintPictures() ? 0 : kHVQueryDisabled;
    case HVC_BACKUP_LIBRARY:
        return LibraryBackupCommands().fnBackup && m_services.GetCurrentLibraryName().IsNotEmpty() ? 0
                                                                                                   : kHVQueryDisabled;
    case HVC_RESTORE_LIBRARY:
        return LibraryBackupCommands().fnRestore && m_services.WhyLibraryIsNotClearable().IsEmpty() ? 0
                                                                                                    : kHVQueryDisabled;
    case HVC_UPLOAD_FTP:
        return m_services.IsShareAvailable(kFtpDestination) ? 0 : kHVQueryDisabled;
    case HVC_EMAIL_FILES:
        return m_services.IsShareAvailable(kMailDestination) ? 0 : kHVQueryDisabled;
    case HVC_LOAD_LIBRARY_FOLDER:
        return m_services.IsProductOption(kOptionLoadLibraryFolder) && LibraryLoadCommands().fnLoadChosenFolder
                   ? 0
                   : kHVQueryDisabled;
    case HVC_LOAD_LIBRARY:
    case HVC_LOAD_LIBRARY_EXTRA: {
        const SLibraryLoadCommands& commands = LibraryLoadCommands();
        if (!commands.fnGetListedName || !commands.fnLoadListed)
            return kHVQueryDisabled;
        // The name becomes the command's text, and the library in use gets the check mark: with
        // "Jazz" at this index and "Jazz" loaded, the answer is enabled and checked. The test for
        // an empty name keeps a nameless entry unchecked when the current library has no name
        // either.
        const CWString strName = commands.fnGetListedName(static_cast<int>(nParam));
        m_services.SetCommandText(nCode, strName);
        return strName.IsNotEmpty() && strName == m_services.GetCurrentLibraryName() ? kHVQueryEnabled | kHVQueryChecked
                                                                                     : kHVQueryEnabled;
    }
    case HVC_RECOMMEND_PODCAST: {
        CWString strName;
        CWString strAddress;
        return MessageMailer() && m_services.GetActivePodcastFeed(strName, strAddress) ? 0 : kHVQueryDisabled;
    }
    case HVC_CLEAR_LIBRARY:
        return ClearLibraryDialog() && m_services.WhyLibraryIsNotClearable().IsEmpty() ? 0 : kHVQueryDisabled;
    case HVC_LIBRARY_SYNC:
        return LibrarySyncCommand() ? 0 : kHVQueryDisabled;
    default:
        return 0;
    }
}

// Gives a reason only for the two commands that depend on a clearable library, and only when their
// function is set. Without the function the library is not what disables the command, so the text
// stays empty.
CWString CFileCommandHelper::DescribeDisabledCommand(int nCode)
{
    const bool bAsksClearable = (nCode == HVC_CLEAR_LIBRARY && ClearLibraryDialog()) ||
                                (nCode == HVC_RESTORE_LIBRARY && LibraryBackupCommands().fnRestore);
    if (!bAsksClearable)
        return CWString();
    return m_services.WhyLibraryIsNotClearable();
}

LRESULT CFileCommandHelper::ClearLibrary()
{
    CLogScope scope(eLogGeneral, u"CFileCommandHelper::ClearLibrary");
    // The menu may have been built before the library became read-only.
    const CWString strWhy = m_services.WhyLibraryIsNotClearable();
    if (strWhy.IsNotEmpty() || !ClearLibraryDialog()) {
        scope.Log(u"Not cleared: %s", strWhy);
        return 1;
    }
    bool bRevertFields = false;
    // False means the user backed out; nothing has been changed up to here. On true, bRevertFields
    // holds the choice made in the dialog.
    if (!ClearLibraryDialog()(GetCommandFrameWindow(), bRevertFields)) {
        scope.Log(u"Cancelled");
        return 1;
    }
    CWString strError;
    const bool bCleared = m_services.ClearLibrary(bRevertFields, strError);
    scope.Log(u"Fields reverted: %d; saved: %d", bRevertFields ? 1 : 0, bCleared ? 1 : 0);
    // The library is already empty at this point and only the saving failed, so the message says
    // both. The service's own error text follows after a blank line when there is one.
    if (!bCleared) {
        CWString strText = Translate(u"The library was cleared, but it could not be saved.");
        if (strError.IsNotEmpty())
            strText += u"\r\n\r\n" + strError;
        m_services.ShowMessage(strText, Translate(u"Error"));
    }
    return 1;
}

LRESULT CFileCommandHelper::ExportLibraryXml()
{
    CLogScope scope(eLogGeneral, u"CFileCommandHelper::ExportLibraryXml");
    CWString strFolder = g_PreferencesKey.ReadString(kLastExportXmlFolderSetting);
    if (strFolder.IsEmpty())
        strFolder = GetProgramFolder();
    // The file name is joined straight to the folder, which is why FolderOf keeps the closing
    // slash: "/music/" gives "/music/", the product's name and " Library.xml".
    const CWString strPath = m_services.ChooseFileToSave(Translate(u"Save Library as XML File"),
                                                         strFolder + GetProductDisplayName() + u" Library.xml",
                                                         u"XML Files (*.xml)|*.xml|", u"xml");
    if (strPath.IsEmpty())
        return 1;
    // Stored before the export runs, so the chosen folder is remembered even when the export
    // fails.
    g_PreferencesKey.WriteString(kLastExportXmlFolderSetting, FolderOf(strPath));
    const bool bExported = m_services.ExportLibraryXml(strPath);
    scope.Log(bExported ? u"Exported to %s" : u"Export to %s failed", strPath);
    m_services.ShowMessage(Translate(bExported ? u"Library export successful." : u"Library export failed."),
                           Translate(u"Information"));
    return 1;
}

LRESULT CFileCommandHelper::ImportPlaylists()
{
    CLogScope scope(eLogGeneral, u"CFileCommandHelper::ImportPlaylists");
    CWString strTypes;
    // Gives "*.asx;*.mpl;" and so on up to "*.cue", with the semicolon left out before the first
    // type. The filter below uses the list both in the visible description and as the pattern
    // after the "|".
    for (const char16_t* pszType : {u"asx", u"mpl", u"bpl", u"rmp", u"m3u", u"pls", u"xpl", u"wpl", u"cue"})
        strTypes += (strTypes.IsEmpty() ? u"*." : u";*.") + CWString(pszType);
    const CWString strFilter = Translate(u"All playlist types") + u" (*.txt;*.xml;" + strTypes + u")|*.txt;*.xml;" +
                               strTypes + u"|" + Translate(u"Common playlist types") + u" (" + strTypes + u")|" +
                               strTypes + u"|" + Translate(u"iTunes playlist types") + u" (*.txt;*.xml)|*.txt;*.xml|" +
                               Translate(u"My Movies XML data file") + u" (*.xml)|*.xml|" + Translate(u"All files") +
                               u" (*.*)|*.*||";
    const std::vector<CWString> aPaths = m_services.ChooseFilesToOpen(
        Translate(u"Select Playlist File"), g_PreferencesKey.ReadString(kLastImportPlaylistFolderSetting), strFilter);
    if (aPaths.empty())
        return 1;
    // The first chosen file stands for the whole selection.
    g_PreferencesKey.WriteString(kLastImportPlaylistFolderSetting, FolderOf(aPaths.front()));
    scope.Log(u"Importing %d playlist files", static_cast<int>(aPaths.size()));
    m_services.ImportInBackground(aPaths);
    return 1;
}

LRESULT CFileCommandHelper::OpenFile()
{
    CLogScope scope(eLogGeneral, u"CFileCommandHelper::OpenFile");
    const std::vector<CWString> aPaths = m_services.ChooseFilesToOpen(
        Translate(u"Select Media File"), g_PreferencesKey.ReadString(kLastOpenFileFolderSetting),
        u"All Files (*.*)|*.*|");
    if (aPaths.empty())
        return 1;
    CMediaInfoArray files(GetHVDB());
    m_services.AddFilesToList(aPaths, files);
    scope.Log(u"Opening %d of %d chosen files", files.GetCount(), static_cast<int>(aPaths.size()));
    // With nothing added to the list, neither the folder is stored nor playback started. When
    // three of five chosen files were added, those three play.
    if (files.GetCount() == 0)
        return 1;
    g_PreferencesKey.WriteString(kLastOpenFileFolderSetting, FolderOf(aPaths.front()));
    m_services.PlayInCurrentZone(files);
    return 1;
}

// Asks for an address, lets ParseOpenUrlText choose the action and carries it out. Playing, the
// disc player and the station guide fill the list and go on to the common playback at the end;
// showing a web page and downloading finish inside their own case.
LRESULT CFileCommandHelper::OpenURL()
{
    CLogScope scope(eLogGeneral, u"CFileCommandHelper::OpenURL");
    CWString strText;
    if (!m_services.AskStreamAddress(strText, m_bShowStreamOptions))
        return 1;
    strText.Trim();
    if (strText.IsEmpty())
        return 1;
    const SOpenUrlText url = ParseOpenUrlText(strText);
    // The options are offered for a plain play only. True from ShowStreamOptions ends the command
    // here, so the address is not added and played a second way.
    if (url.eAction == EOpenUrlAction::Play && m_bShowStreamOptions && m_services.ShowStreamOptions(url.strArgument))
        return 1;
    CMediaInfoArray files(GetHVDB());
    switch (url.eAction) {
    case EOpenUrlAction::Play: {
        // The braces of this case end the busy display's life before playback starts.
        std::unique_ptr<CBusyDisplay> spBusy = m_services.ShowBusy(Translate(u"Opening URL..."),
                                                                   kOpeningUrlBusyDelayMs);
        m_services.AddAddressToList(url.strArgument, files);
        break;
    }
    case EOpenUrlAction::PowerDvd:
        m_services.AddRecordToList({{u"Name", u"Power DVD"},
                                    {u"Media Type", u"Video"},
                                    {u"File Type", u"pdvd"},
                                    {u"Filename", PowerDvdFileName(url.strArgument)}},
                                   files);
        break;
    case EOpenUrlAction::WebView:
        if (!m_services.ShowInActiveWebView(url.strArgument))
            scope.Log(u"The active view shows no web pages: %s is not shown", url.strArgument);
        return 1;
    case EOpenUrlAction::Download: {
        CWString strPath;
        if (!m_services.DownloadAddress(url.strArgument, strPath)) {
            scope.Log(u"Download failed: %s", url.strArgument);
            return 1;
        }
        (void)m_services.CopyText(strPath);
        m_services.ShowMessage(Translate(u"File saved at:\r\n") + strPath, Translate(u"Information"));
        return 1;
    }
    case EOpenUrlAction::Television: {
        // One inner list per show, made of field names and values; each becomes one record, so a
        // guide of twelve shows adds up to twelve entries. A guide without shows leaves the list
        // empty and nothing plays.
        std::vector<std::vector<std::pair<CWString, CWString>>> aShows;
        if (!GetTelevisionStationLoader() || !GetTelevisionStationLoader()(url.strArgument, aShows)) {
            scope.Log(u"No station guide loaded from %s", url.strArgument);
            m_services.ShowMessage(Translate(u"Failed to load station"), Translate(u"Information"));
            return 1;
        }
        for (const auto& aValues : aShows)
            m_services.AddRecordToList(aValues, files);
        break;
    }
    }
    scope.Log(u"Opening %d entries", files.GetCount());
    if (files.GetCount() > 0)
        m_services.PlayInCurrentZone(files);
    return 1;
}

LRESULT CFileCommandHelper::ExportPlaylists(intptr_t nParam)
{
    const CWString strFolder = m_services.GetLibraryFolder() + u"Playlists/";
    {
        // The inner block destroys the busy display before the message comes up.
        std::unique_ptr<CBusyDisplay> spBusy = m_services.ShowBusy(Translate(u"Exporting playlists..."), 0);
        m_services.ExportAllPlaylists(strFolder);
    }
    // A nonzero parameter exports without the closing message.
    if (!nParam) {
        CWString strText;
        strText.Format(Translate(u"All of your playlists have been exported to the standard .m3u format.\r\n\r\n"
                                 u"Exported playlists have been placed here:\r\n%s")
                           .GetString(),
                       strFolder.GetString());
        m_services.ShowMessage(strText, Translate(u"Information"));
    }
    return 1;
}

// With parameter 0 the command first steps out of a special display mode and closes the program
// only when there is none to leave. Another value closes at once.
LRESULT CFileCommandHelper::Exit(intptr_t nParam)
{
    if (nParam == 0) {
        const int nMode = m_services.GetUIMode();
        const int nBase = NormalizeUIMode(nMode);
        // Left only when an earlier mode is known; otherwise the tests below go on and the window
        // may close.
        if (nBase == kExitBaseDisplay && m_services.GetPreviousUIMode() != kUIModeUnset) {
            m_services.SetUIMode(kExitToStandardMode);
            return 1;
        }
        if (nBase == kExitBaseDivanta) {
            m_services.SetUIMode(kExitToStandardMode);
            return 1;
        }
        // Compared with the mode as reported, not with the normalized one used above.
        if (nMode == kUIModeSlimView) {
            m_services.SetUIMode(kExitSlimMode);
            return 1;
        }
    }
    // CloseMainFrame gets false for parameter 1 alone; 0 and 2 both give true.
    m_services.CloseMainFrame(nParam != 1);
    return 1;
}

LRESULT CFileCommandHelper::SetShareFlag(intptr_t nPlaylistId, const CWString& strFlag, bool bOn)
{
    const int nId = static_cast<int>(nPlaylistId);
    CWString strValue;
    // A playlist whose property cannot be read is left alone.
    if (!m_services.GetPlaylistProperty(nId, strFlag, strValue))
        return 1;
    if (bOn && strValue != u"Yes") {
        m_services.SetPlaylistProperty(nId, strFlag, u"Yes");
    } else if (!bOn && strValue == u"Yes") {
        // Switching off also empties the companion property, for "RuVeru" the one named "RuVeru
        // Sent". Both happen only when the flag was "Yes", so a repeated command writes nothing.
        m_services.SetPlaylistProperty(nId, strFlag, CWString());
        m_services.SetPlaylistProperty(nId, strFlag + u" Sent", CWString());
    }
    return 1;
}

// Registers how to make the helper and creates none yet. Each call of the creator returns a new
// object that belongs to its caller.
void InstallFileCommandHandler()
{
    CHVToolsCore::SetToolCreator(EHVTool::FileCommandHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CFileCommandHelper(); });
}
