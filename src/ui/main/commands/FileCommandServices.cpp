/*
 * Ties the file commands to the running program through one shared object that holds no state of
 * its own. Its methods look up the library, player, tools or UI core through global getters at
 * each call, so a library or zone changed between two commands is picked up by the next one. Where
 * such a part is missing, a method does nothing or gives back an empty, false, zero or unset
 * value. Files travel as lists: the add methods append to the caller's list, which
 * PlayInCurrentZone can then play. Sharing and printing start from the library's own list instead,
 * which the current view has to refill before it is copied.
 */
#include "ui/main/commands/FileCommandServices.h"

#include "ui/main/commands/OpenStreamURLDlg.h"
#include "ui/main/commands/RoduravadPropertiesDlg.h"
#include "ui/main/commands/SendToExecutor.h"
#include "ui/main/commands/SendToServices.h"

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "app/frame/MainFrame.h"
#include "library/filelists/FileListXml.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileName.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/net/HttpRequest.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/lists/ImagePrint.h"
#include "ui/main/transfer/ClipboardHelper.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"

// Fallback for services without a dialog of their own: a plain prompt with OK and Cancel.
// strAddress receives the typed text even on Cancel, so callers must test the result before they
// use it. The prompt offers no options, hence bShowOptions comes back false whatever it was.
bool IHVFileCommandServices::AskStreamAddress(CWString& strAddress, bool& bShowOptions)
{
    SMessageBoxRequest request;
    request.m_strText = Translate(u"Enter URL of streaming file:").GetString();
    request.m_strCaption = Translate(u"Open URL").GetString();
    request.m_nButtonSet = MB_OKCANCEL;
    request.m_bPrompt = true;
    const SMessageBoxAnswer answer = ShowMessageBoxRequest(request);
    strAddress = CWString(std::u16string_view(answer.m_strInput));
    bShowOptions = false;
    return answer.m_nResult == IDOK;
}

namespace {

// The playlists belong to the library in use, so the pointer is fetched afresh for each call and
// not kept. Null without a library, which the callers turn into 0 or false.
CPlaylistsExDB* CurrentPlaylists()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetPLDB() : nullptr;
}

// A copy of the library's current file list: the current view fills it anew with its selected
// files (all when none is). False without one.
bool CopyLibraryFileList(CMediaInfoArray& files)
{
    CMediaInfoArray* pLibraryList = GetFileListOpsServices().GetLibraryFileList();
    if (!pLibraryList)
        return false;
    // The list is emptied first so that, if no view answers the command, the result is an empty
    // list and not the files of an earlier one. The command is sent rather than posted because the
    // copy below needs the refilled list at once.
    pLibraryList->Clear();
    (void)SendHVCommandArgs(HVC_LIBRARY_LIST_CHANGED);
    files = *pLibraryList;
    return true;
}

// Has no members, so one instance can serve every caller. Methods that share a name with a free
// function of the program must call it with a leading "::".
class CProgramFileCommandServices final : public IHVFileCommandServices {
public:
    std::vector<CWString> ChooseFilesToOpen(const CWString& strTitle, const CWString& strFolder,
                                            const CWString& strFilter) override
    {
        std::vector<CWString> aPaths;
        CVXMessageBoxHelper* pHelper = GetMessageBoxHelper();
        if (!pHelper)
            return aPaths;
        SFileDialogRequest request;
        request.m_eMode = EFileDialogMode::OpenMultiple;
        request.m_hOwner = GetCommandFrameWindow();
        request.m_strTitle = strTitle.GetString();
        request.m_strFolder = strFolder.GetString();
        request.m_strFilter = strFilter.GetString();
        // The chooser's list, never a joined text: a name here may hold any character but "/".
        const SFileDialogAnswer answer = pHelper->ChooseFile(request);
        if (answer.m_bChosen)
            for (const std::u16string& strPath : answer.m_astrPaths)
                aPaths.emplace_back(strPath);
        return aPaths;
    }
    void AddFilesToList(const std::vector<CWString>& aPaths, CMediaInfoArray& files) override
    {
        // Without a media database the paths are skipped and the list stays as it came in.
        // Otherwise each path is appended in turn, so entries already in the list stay in front
        // and the new ones keep the order of aPaths.
        CMediaDatabase* pMediaDatabase = GetCurrentMFDB();
        for (const CWString& strPath : aPaths) {
            if (pMediaDatabase)
                pMediaDatabase->AddFile(strPath, &files, kSavedInLibrary, kListModeAppend, true, true, kAnalyzeNew, 0,
                                        0, 0, false);
        }
    }
    bool AskStreamAddress(CWString& strAddress, bool& bShowOptions) override
    {
        // bShowOptions works both ways: it sets the dialog's starting choice and receives the
        // final one. Both parameters are written only after OK, so a cancelled dialog leaves the
        // caller's values as they were.
        COpenStreamURLDlg dialog(bShowOptions);
        if (dialog.DoModal() != IDOK)
            return false;
        strAddress = dialog.GetAddress();
        bShowOptions = dialog.GetShowOptions();
        return true;
    }
    bool ShowStreamOptions(const CWString& strAddress) override
    {
        // The options are a callable that start-up may have left unset, so it is tested before it
        // is called. Unset gives false, the same answer as for an address the callable declines.
        return GetOpenUrlStreamOptions() && GetOpenUrlStreamOptions()(strAddress);
    }
    bool ShowRoduravadProperties(int nPlaylistId) override
    {
        CRoduravadPropertiesDlg dialog(nPlaylistId);
        // An ID that names no playlist is caught before the dialog opens and gives false, just as
        // Cancel does.
        return dialog.HasPlaylist() && dialog.DoModal() == IDOK;
    }
    void AddAddressToList(const CWString& strAddress, CMediaInfoArray& files) override
    {
        // Unlike the files of AddFilesToList, the address is entered as kSavedTemporary: it gets a
        // record that can be played without becoming a lasting entry of the library.
        if (CMediaDatabase* pMediaDatabase = GetCurrentMFDB())
            pMediaDatabase->AddFile(strAddress, &files, kSavedTemporary, kListModeAppend, false, true, kAnalyzeNew, 0,
                                    0, 0, false);
    }
    void AddRecordToList(const std::vector<std::pair<CWString, CWString>>& aValues, CMediaInfoArray& files) override
    {
        HVDB* pDatabase = GetHVDB();
        CMediaFile* pRecord = pDatabase ? pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary)
                                        : nullptr;
        if (!pRecord)
            return;
        // The fields are filled in before the key joins the list, so that whoever reads the list
        // finds a complete record. The list receives the key, not the record itself.
        for (const auto& [strField, strValue] : aValues)
            pRecord->SetString(strField, strValue, false);
        files.Append(pRecord->GetKey());
    }
    void PlayInCurrentZone(const CMediaInfoArray& files) override
    {
        CHVPlayerCore* pPlayerCore = GetPlayerCore();
        // Either lookup may fail: there may be no player core, or no zone behind the current
        // index. Both leave pZone null, and the request is then dropped without a message.
        CPlayerZone* pZone = pPlayerCore ? pPlayerCore->GetZone(pPlayerCore->GetCurrentZone()) : nullptr;
        CPlayRequest request(files, kInsertReplace);
        request.UseViewWhenEmpty = 0;
        if (pZone)
            pZone->PlayFiles(request);
    }
    CWString ChooseFileToSave(const CWString& strTitle, const CWString& strProposed, const CWString& strFilter,
                              const CWString& strExtension) override
    {
        CVXMessageBoxHelper* pHelper = GetMessageBoxHelper();
        if (!pHelper)
            return CWString();
        SFileDialogRequest request;
        request.m_eMode = EFileDialogMode::Save;
        request.m_hOwner = GetCommandFrameWindow();
        request.m_strTitle = strTitle.GetString();
        // Splits the proposal after its last slash: "/music/list.xml" has it at 6, so the folder
        // is the first 7 characters, "/music/", and the name is "list.xml". The + 1 relies on -1
        // for a text without a slash, which gives an empty folder and the whole text as the name.
        const int nSlash = strProposed.ReverseFind(u'/');
        request.m_strFolder = strProposed.Left(nSlash + 1).GetString();
        request.m_strFileName = strProposed.MidFrom(nSlash + 1).GetString();
        request.m_strFilter = strFilter.GetString();
        request.m_strDefaultExtension = strExtension.GetString();
        const SFileDialogAnswer answer = pHelper->ChooseFile(request);
        // The list is tested as well as the flag, because front() on an empty vector is undefined.
        // Cancel and a missing path both come back as an empty name.
        return answer.m_bChosen && !answer.m_astrPaths.empty() ? CWString(answer.m_astrPaths.front()) : CWString();
    }
    bool ExportLibraryXml(const CWString& strPath) override
    {
        HVDB* pDatabase = GetHVDB();
        // The "::" is needed: inside the class the plain name finds this method, which hides the
        // free function that writes the file.
        return pDatabase && ::ExportLibraryXml(*pDatabase, strPath);
    }
    void ImportInBackground(const std::vector<CWString>& aPaths) override
    {
        CHVToolsCore* pTools = GetToolsCore();
        CSynchronizeDatabase* pImport = pTools ? pTools->GetSynchronizeDatabase(true) : nullptr;
        if (!pImport)
            return;
        // ImportPath takes the program's own array type, so the paths are copied over in their
        // order. Its result is dropped because the interface has no way to report it.
        CWStringArray astrPaths;
        for (const CWString& strPath : aPaths)
            astrPaths.Add(strPath);
        (void)pImport->ImportPath(astrPaths, true, false, false);
    }
    bool ShowInActiveWebView(const CWString& strAddress) override
    {
        // dynamic_cast gives null for a null pointer as well as for a window that lacks the
        // web-page interface, so the one test below covers an empty tab and a view of another
        // kind.
        auto* pView = dynamic_cast<IHVWebPageView*>(GetViewTabWindow(GetActiveViewTab()).GetRegisteredWnd());
        if (!pView)
            return false;
        pView->NavigateTo(strAddress);
        return true;
    }
    bool DownloadAddress(const CWString& strAddress, CWString& strPath) override
    {
        // The resumable download file is named after the address and fetched at once.
        CHttpRequest::GetResumeFileName(CFileName(strAddress), strPath);
        return !strPath.IsEmpty();
    }
    bool CopyText(const CWString& strText) override
    {
        CHVToolsCore* pTools = GetToolsCore();
        // The tools core hands out its clipboard under a more general type, while CopyText belongs
        // to CClipboardHelper. A missing core, a missing clipboard and one of another class all
        // end in false.
        auto* pClipboard = pTools ? dynamic_cast<CClipboardHelper*>(pTools->GetClipboard()) : nullptr;
        return pClipboard && pClipboard->CopyText(SListText{strText, strText});
    }
    LRESULT SendToActiveView(int nCode, intptr_t nParam) override
    {
        const VXWndRef refView = GetViewTabWindow(GetActiveViewTab());
        const HWND hView = refView.GetHwnd();
        // Leaves before a command is built, so none goes out without the window it is meant to be
        // confined to. The 0 reads the same to the caller as a command that no one took.
        if (!hView)
            return 0;
        HVCommand command;
        command.code = nCode;
        command.param = nParam;
        command.target = -1;
        command.withinWindow = hView;
        return SendHVCommand(command);
    }
    CWString WhyLibraryIsNotClearable() override
    {
        HVDB* pDatabase = GetHVDB();
        if (!pDatabase || !pDatabase->IsLoaded())
            return Translate(u"No library is loaded.");
        // The checks below run only once clearing is known to be barred, and the first match wins:
        // a server's library in party mode gets the server message. The read-only text is the rest
        // case, for a library that is barred for neither of these reasons.
        if (pDatabase->IsClearable())
            return CWString();
        if (pDatabase->IsServerClient())
            return Translate(u"Not available while a library server's library is loaded.");
        if (pDatabase->IsPartyMode())
            return Translate(u"Not available in Party Mode.");
        return Translate(u"Not available while the library is open read-only.");
    }
    bool ClearLibrary(bool bRevertFields, CWString& strError) override
    {
        HVDB* pDatabase = GetHVDB();
        if (!pDatabase)
            return false;
        bool bCleared = false;
        {
            // The inner braces end the busy display as soon as the clearing is over, before the
            // views are told to reload. The delay of 0 asks for it to appear at once.
            std::unique_ptr<CBusyDisplay> spBusy = ShowBusy(Translate(u"Clearing library..."), 0);
            bCleared = pDatabase->ClearLibrary(bRevertFields);
        }
        // Fetched after the clearing, on success as well as on failure, so callers should go by
        // the returned flag and use the text only to explain a false.
        strError = pDatabase->GetSaveError();
        // Runs whatever the result, since a failed save does not mean that the records in memory
        // are unchanged; the views must show what is there now.
        NotifyLibraryFilesChanged();
        return bCleared;
    }
    CWString GetLibraryFolder() override
    {
        HVDB* pDatabase = GetHVDB();
        return pDatabase ? pDatabase->GetLibraryFolder() : CWString();
    }
    int ExportAllPlaylists(const CWString& strFolder) override
    {
        CPlaylistsExDB* pPlaylists = CurrentPlaylists();
        return pPlaylists ? pPlaylists->ExportAllPlaylists(strFolder, false) : 0;
    }
    bool GetPlaylistProperty(int nPlaylistId, const CWString& strName, CWString& strValue) override
    {
        CPlaylistsExDB* pPlaylists = CurrentPlaylists();
        CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByID(nPlaylistId)
                                                     : CRefPtr<CPlaylistEx>();
        if (!spPlaylist)
            return false;
        // True says only that the playlist exists. A property without a value also ends here, so
        // callers must look at strValue to tell whether a flag is set.
        strValue = spPlaylist->GetProperties().GetString(strName);
        return true;
    }
    bool SetPlaylistProperty(int nPlaylistId, const CWString& strName, const CWString& strValue) override
    {
        CPlaylistsExDB* pPlaylists = CurrentPlaylists();
        CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByID(nPlaylistId)
                                                     : CRefPtr<CPlaylistEx>();
        if (!spPlaylist)
            return false;
        spPlaylist->SetProperty(strName, strValue);
        return true;
    }
    bool ShareLibraryFiles(const CWString& strDestination) override
    {
        // The starting value only gives the variable a defined state; ShareTargetFromName sets the
        // real target before it is used.
        EShareTarget eTarget = EShareTarget::Mail;
        CMediaInfoArray files(GetHVDB());
        // The order matters: copying the list makes the current view refill the library's shared
        // list, so it comes last and does not happen for a destination that is unknown or has no
        // tool.
        if (!IsShareAvailable(strDestination) || !ShareTargetFromName(strDestination, eTarget) ||
            !CopyLibraryFileList(files))
            return false;
        GetProgramSendToServices().ShareFiles(eTarget, files, -1);
        return true;
    }
    std::vector<CWString> GetPicturesToPrint(intptr_t nFileKey) override
    {
        CMediaInfoArray files(GetHVDB());
        // If the copy fails, the list stays empty and so does the result, which means nothing to
        // print. Any value but -1 is taken as the key of a single file.
        if (nFileKey == -1)
            (void)CopyLibraryFileList(files);
        else
            files.Append(static_cast<int>(nFileKey));
        std::vector<CWString> aNames;
        for (int i = 0; i < files.GetCount(); ++i) {
            // Files of other media types drop out here, and letter case does not matter. Repeats
            // stay: keys 5, 7, 5, with 7 a song and 5 a picture, give the name of 5 twice.
            if (files.GetFieldByNameAt(i, u"Media Type").CompareNoCase(u"Image") == 0)
                aNames.push_back(files.GetFieldByNameAt(i, u"Filename"));
        }
        return aNames;
    }
    bool PrintPictures(const std::vector<CWString>& aFiles) override
    {
        (void)PrintImages(aFiles, Translate(u"Print"));
        // True means that printing is possible here, not that a page came out: the result of
        // PrintImages is dropped, so a preview closed without printing is no failure.
        return true;
    }
    bool CanPrintPictures() override { return true; }
    bool IsShareAvailable(const CWString& strDestination) override
    {
        return IsShareDestinationAvailable(strDestination);
    }
    CWString GetCurrentLibraryName() override
    {
        const HVDB* pDatabase = GetHVDB();
        return pDatabase && pDatabase->IsLoaded() ? pDatabase->GetLibraryName() : CWString();
    }
    bool GetActivePodcastFeed(CWString& strName, CWString& strAddress) override
    {
        const CHVViewInfo* pViewInfo = GetCurrentViewInfo();
        // A feed view without an address counts as no feed, since there would be nothing to pass
        // on. The two outputs are written only after this check and keep the caller's values on
        // false.
        if (!pViewInfo || pViewInfo->GetKind() != eViewKindPodcastFeed || pViewInfo->GetFeedURL().IsEmpty())
            return false;
        strName = pViewInfo->GetDisplayName();
        strAddress = pViewInfo->GetFeedURL();
        return true;
    }
    bool IsProductOption(int nOption) override { return GetProductOption(nOption); }
    void SetCommandText(int nCode, const CWString& strText) override
    {
        // Without a router there is no text map to write to, and the text is dropped. Note the
        // order of the free function's arguments: the text comes first, then the code.
        if (CHVRouter* pRouter = GetRouter())
            ::SetCommandText(strText, nCode, pRouter->GetCommandTexts());
    }
    void ShowMessage(const CWString& strText, const CWString& strCaption) override
    {
        ShowMessageBox(strText, strCaption);
    }
    std::unique_ptr<CBusyDisplay> ShowBusy(const CWString& strText, int nDelayMs) override
    {
        CVXMessageBoxHelper* pHelper = GetMessageBoxHelper();
        // The display lasts as long as the returned pointer is kept, so callers must hold it in a
        // variable while they work. It may be null, and so should be held but not dereferenced
        // untested.
        return pHelper ? pHelper->CreateBusyDisplay(GetCommandFrameWindow(), strText.View(), nDelayMs, 0, nullptr)
                       : nullptr;
    }
    int GetUIMode() override
    {
        CHVUICore* pUICore = GetUICore();
        return pUICore ? pUICore->GetMode() : kUIModeUnset;
    }
    int GetPreviousUIMode() override
    {
        CHVUICore* pUICore = GetUICore();
        return pUICore ? pUICore->GetPreviousMode() : kUIModeUnset;
    }
    void SetUIMode(int nMode) override
    {
        if (CHVUICore* pUICore = GetUICore())
            pUICore->SetMode(nMode);
    }
    void CloseMainFrame(bool bKeepRunning) override
    {
        if (CMainFrame* pFrame = GetMainFrame())
            pFrame->Close(bKeepRunning);
    }
};

} // namespace

// Both commands are posted, not sent: the views and panes reload once the running command has
// returned, and not in the middle of the caller's work.
void NotifyLibraryFilesChanged()
{
    constexpr intptr_t kUpdateViewsForLibraryFiles = 14;
    constexpr int kRefreshPanesCommand = 26023;
    constexpr intptr_t kEveryPane = -1;
    (void)PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateViewsForLibraryFiles);
    (void)PostHVCommandArgs(kRefreshPanesCommand, kEveryPane);
}

IHVFileCommandServices& GetProgramFileCommandServices()
{
    // Built on the first call and kept until the program ends, so command helpers may hold the
    // reference for their whole life.
    static CProgramFileCommandServices s_services;
    return s_services;
}
