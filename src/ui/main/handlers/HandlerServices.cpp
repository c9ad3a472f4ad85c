/*
 * Gives the command handlers one entry to the command bus, the current library, the action window,
 * the dialogs and the desktop. The service object has no data of its own: its methods fetch the
 * database, tools core or action window at the time of the call, so a change of library takes
 * effect with the next call. Where such a part is missing they answer with a neutral value such as
 * 0, false, null or an empty string, and some also log it. The state kept here is the table of
 * tool openers, which SetHandlerToolOpener fills and HasTool and OpenTool read.
 */
#include "ui/main/handlers/HandlerServices.h"

#include <map>
#include <utility>

#include "app/core/HVCore.h"
#include "app/core/OptionsDialogRunner.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "core/ByteBuffer.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/LibraryServerClient.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Input.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/net/HelpTopics.h"
#include "system/process/RunProgram.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/commands/GeneralCommandServices.h"
#include "ui/main/editors/SmartlistEditorDlg.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"

namespace {

constexpr int kBusyDelayMs = 500;
// A licence text larger than this is no text of ours.
constexpr size_t kMaxDataTextBytes = 1024 * 1024;

// The table is built on first use, so an opener can be registered at any point of start-up,
// whatever the order in which the source files' static objects are set up.
std::map<EHandlerTool, HandlerToolOpener>& ToolOpeners()
{
    static std::map<EHandlerTool, HandlerToolOpener> s_mapOpeners;
    return s_mapOpeners;
}

void LogMissing(const CWString& strWhat)
{
    LogLine(eLogGeneral, u"Command handlers", u"Not available: %s", strWhat);
}

// Belongs to the current library's database. Callers here fetch it for one operation and do not
// keep it, since another library brings another map.
CMediaFileMap* CurrentFileMap()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetFileMap() : nullptr;
}

// The library synchronisation, made on first use; null without the tools core or its maker.
CSynchronizeDatabase* SynchronizeDatabase()
{
    CHVToolsCore* pTools = GetToolsCore();
    CSynchronizeDatabase* pImport = pTools ? pTools->GetSynchronizeDatabase(true) : nullptr;
    if (!pImport)
        LogMissing(u"library synchronisation");
    return pImport;
}

// For a library named Main this gives Libraries\Main. The empty result without a library is a
// signal: ReadLibraryInt and WriteLibraryInt then open no key at all, instead of one under a
// nameless library.
CWString LibraryKeyPath()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? u"Libraries\\" + pDatabase->GetLibraryName() : CWString();
}

class CProgramHandlerServices final : public IHVHandlerServices {
public:
    LRESULT SendCommand(const HVCommand& command) override { return SendHVCommand(command); }
    BOOL PostCommand(const HVCommand& command) override { return PostHVCommand(command); }

    bool IsPartyModeOn() override
    {
        HVDB* pDatabase = GetHVDB();
        return pDatabase && pDatabase->IsPartyMode();
    }
    // This program has no library server client.
    bool IsRemoteLibraryConnected() override
    {
        HVDB* pDatabase = GetHVDB();
        const CLibraryServerClient* pClient = pDatabase ? pDatabase->GetServerClient() : nullptr;
        return pClient && pClient->IsConnected();
    }
    // Works by request and answer over a shared list: empty it, ask the view to fill it, then copy
    // it out. The key and file name are copied by value, so the result stays usable when the list
    // is filled again for another command.
    std::vector<SHandlerFile> GetCurrentFiles() override
    {
        // The current view fills the library's list with its selected files.
        CMediaInfoArray* pFiles = GetFileListOpsServices().GetLibraryFileList();
        // Emptied before the request, so that when no view answers the result is empty and not the
        // files of an earlier request.
        if (pFiles)
            pFiles->Clear();
        HVCommand refresh;
        // Sent, not posted: the loop below reads the list right after this call, so the view must
        // have filled it by then. The view has to fill the same list object, because the pointer
        // taken above is used again.
        refresh.code = HVC_LIBRARY_LIST_CHANGED;
        (void)SendHVCommand(refresh);
        std::vector<SHandlerFile> aFiles;
        if (pFiles) {
            for (int i = 0; i < pFiles->GetCount(); ++i) {
                // Entries without a file are skipped, so the result can be shorter than the list
                // and its indexes need not match.
                if (CMediaFile* pFile = pFiles->GetFileAt(i))
                    aFiles.push_back({pFile->GetKey(), pFile->GetString(u"Filename")});
            }
        }
        return aFiles;
    }
    void UpdateRecordFromFile(int nKey) override
    {
        CMediaFileMap* pMap = CurrentFileMap();
        // A key with no record, like a missing library, leaves everything unchanged and is not
        // reported.
        if (CMediaFile* pFile = pMap ? pMap->GetFile(nKey) : nullptr)
            (void)pFile->UpdateFromFile(true, false, false);
    }
    bool CanUndo() override
    {
        CMediaFileMap* pMap = CurrentFileMap();
        return pMap && pMap->CanUndo();
    }
    bool CanRedo() override
    {
        CMediaFileMap* pMap = CurrentFileMap();
        return pMap && pMap->CanRedo();
    }
    void Undo() override
    {
        // Goes back by a whole change group, so changes recorded together are undone in one call.
        // Redo works the same way forward.
        if (CMediaFileMap* pMap = CurrentFileMap())
            (void)pMap->UndoChangeGroup();
    }
    void Redo() override
    {
        if (CMediaFileMap* pMap = CurrentFileMap())
            (void)pMap->RedoChangeGroup();
    }
    void RunImport(bool bSilent) override
    {
        if (CSynchronizeDatabase* pImport = SynchronizeDatabase())
            (void)pImport->ImportFolder(bSilent);
    }
    void RunAutoImport() override
    {
        if (CSynchronizeDatabase* pImport = SynchronizeDatabase())
            (void)pImport->ImportAutoImport(false);
    }

    // The Options dialog, and the tools other areas registered.
    bool HasTool(EHandlerTool eTool) override
    {
        // A registered opener is enough for a tool to exist. Options is the exception: it needs no
        // opener, only a page in the main mask, and it is run by ShowOptions.
        if (ToolOpeners().count(eTool) != 0)
            return true;
        return eTool == EHandlerTool::Options && HasOptionsPages(kOptionsMainMask);
    }
    // The leading :: picks the global function; without it the method would call itself without
    // end.
    bool HasOptionsPages(int nPageMask) override { return ::HasOptionsPages(nPageMask); }
    bool OpenTool(EHandlerTool eTool, const std::vector<SHandlerFile>& aFiles) override
    {
        const auto it = ToolOpeners().find(eTool);
        // The opener's own answer is passed on, so false can also mean that a registered tool did
        // not open. Only a tool without an opener is logged below.
        if (it != ToolOpeners().end())
            return it->second(aFiles);
        // The log shows the position in EHandlerTool, for example 9 for Burner. A value inserted
        // in the middle of the enum shifts the numbers after it.
        LogMissing(CWString::FormatNew(u"tool %d", static_cast<int>(eTool)));
        return false;
    }
    void ShowOptions(int nPageMask, int nStartPage) override
    {
        SOptionsRequest request;
        request.hParent = GetCommandFrameWindow();
        request.nPageMask = nPageMask;
        request.nStartPage = nStartPage;
        // Only the main command's dialog opens on the page it showed last.
        request.bRememberPage = nPageMask == kOptionsMainMask;
        (void)RunOptionsDialog(request);
    }
    bool HasRemovableVolumes() override { return false; }
    // The writer drives the removable-media database knows from the burning settings.
    int GetBurnerCount() override
    {
        CHVToolsCore* pTools = GetToolsCore();
        CWStringArray astrNames;
        // A failed query counts as no burner, the same as a missing tools core.
        return pTools && pTools->GetCDBurnerNames(astrNames) ? astrNames.GetCount() : 0;
    }
    bool IsDiscViewCurrent() override { return GetCurrentViewKind() == eViewKindDisc; }
    CWString GetActionPageName() override
    {
        CActionWindows* pActions = GetActionWindows();
        const CActionWindowPane* pPane = pActions ? pActions->GetExpandedPane() : nullptr;
        return pPane ? pPane->GetName() : CWString();
    }
    bool ShowActionPage(const CWString& strPage, const CWString& strSubPage) override
    {
        CActionWindows* pActions = GetActionWindows();
        if (!pActions)
            return false;
        LogLine(eLogGeneral, u"Command handlers", u"Action window page %s", strPage);
        // True only when ShowPage gives back a pane, so an existing action window that cannot show
        // the page also yields false.
        return pActions->ShowPage(strPage, strSubPage, false, true, nullptr, true) != nullptr;
    }
    void FocusActionPage(bool bClose) override
    {
        CActionWindows* pActions = GetActionWindows();
        CActionWindowPane* pPane = pActions ? pActions->GetExpandedPane() : nullptr;
        if (!pPane)
            return;
        // When closing, the pane serves only to tell that a page is expanded; the close itself
        // goes through the action window. The early return keeps the focus from moving to a page
        // that is about to go.
        if (bClose) {
            pActions->ToggleFileProperties(CActionWindows::kToggleClose);
            return;
        }
        // Scrolled into view first, so the focus does not land on a pane the user cannot see.
        pPane->BringIntoView();
        ::SetFocus(pPane->GetHwnd());
    }

    CPlaylistsExDB* GetPlaylists() override
    {
        HVDB* pDatabase = GetHVDB();
        return pDatabase ? pDatabase->GetPLDB() : nullptr;
    }
    int GetCurrentPlaylistView() override
    {
        const CHVViewInfo* pInfo = GetCurrentViewInfo();
        // The kind is tested before the value is read, so a view of another kind gives 0 even if
        // it holds a value of that name. A playlist view without a stored ID gives 0 too.
        return pInfo && pInfo->GetKind() == eViewKindPlaylist ? pInfo->GetInt(u"Playlist ID", 0) : 0;
    }
    void ShowPlaylistView(int nPlaylistId) override
    {
        (void)GetProgramGeneralCommandServices().ShowPlaylistView(nPlaylistId);
    }
    void ClearTreeSelection() override { SetContextViewInfo(nullptr); }
    int RunSmartlistEditor(int nPlaylistId) override
    {
        CPlaylistsExDB* pPlaylists = GetPlaylists();
        // The reference pointer holds the playlist for as long as the editor runs, so the object
        // outlives its removal from the database in the meantime.
        CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByID(nPlaylistId)
                                                     : CRefPtr<CPlaylistEx>();
        if (!spPlaylist)
            return -1;
        // Cancelling gives 0, apart from the -1 above for a playlist that was not found, so
        // callers must compare with 1 and not test for non-zero.
        return EditSmartlist(GetCommandFrameWindow(), spPlaylist) ? 1 : 0;
    }
    void RefreshAllViews() override { GetProgramGeneralCommandServices().RefreshAllViews(); }
    bool IsPodcastFeedViewCurrent() override { return GetCurrentViewKind() == eViewKindPodcastFeed; }
    CPodcastingTool* GetPodcasting() override
    {
        CHVToolsCore* pTools = GetToolsCore();
        // The false asks only for an engine that is already there, unlike the library
        // synchronisation, which is made on demand.
        return pTools ? pTools->GetPodcasting(false) : nullptr;
    }
    int ReadLibraryInt(const CWString& strName, int nDefault) override
    {
        CSettingsKey key;
        const CWString strPath = LibraryKeyPath();
        // The default comes back in three cases: no library, a key that does not open, and a key
        // without this value. The caller cannot tell them apart.
        return !strPath.IsEmpty() && OpenSettingsKey(strPath, key) ? key.ReadInt(strName, nDefault) : nDefault;
    }
    void WriteLibraryInt(const CWString& strName, int nValue) override
    {
        CSettingsKey key;
        const CWString strPath = LibraryKeyPath();
        // Without a library or an open key the value is dropped silently, so a later read gives
        // its default.
        if (!strPath.IsEmpty() && OpenSettingsKey(strPath, key))
            (void)key.WriteInt(strName, nValue);
    }

    void ShowInformation(const CWString& strText) override { ShowMessageBox(strText, Translate(u"Information")); }
    std::unique_ptr<CBusyDisplay> OpenBusyDisplay(const CWString& strText) override
    {
        CVXMessageBoxHelper* pHelper = GetMessageBoxHelper();
        return pHelper ? pHelper->CreateBusyDisplay(GetCommandFrameWindow(), strText.View(), kBusyDelayMs,
                                                    kBusyShowCancel, nullptr)
                       : nullptr;
    }
    bool AskYesNo(const CWString& strText, bool bDefaultYes, const CWString& strRememberName) override
    {
        // Only an explicit Yes counts; any other result of the box is taken as No. bDefaultYes
        // merely selects which answer is passed as the default.
        return AskMessageBox(strText, Translate(u"Confirm Action"), MB_YESNO, bDefaultYes ? IDYES : IDNO,
                             strRememberName) == IDYES;
    }
    void OpenLink(const CWString& strAddress) override
    {
        // An empty address is turned away before the browser is asked, and is logged just like a
        // failed opening.
        if (strAddress.IsEmpty() || !OpenUrl(strAddress))
            LogLine(eLogGeneral, u"Command handlers", u"Could not open the link");
    }
    bool HasHelpPage(const CWString& strPage) override { return !GetHelpPageAddress(strPage).IsEmpty(); }
    void OpenHelpTopic(const CWString& strPage) override
    {
        if (!OpenHelpPage(strPage))
            LogMissing(u"help page " + strPage);
    }
    void ShowText(const CWString& strText, const CWString& strCaption) override
    {
        ShowMessageBox(strText, Translate(strCaption));
    }
    CWString ReadDataFileText(const CWString& strName) override
    {
        const CWString strPath = FindDataFile(strName);
        CByteBuffer bytes;
        // The tests run in this order because each needs the one before: a path to load from, then
        // loaded bytes to measure. A file of exactly 1,048,576 bytes still passes; one byte more
        // gives an empty text. Callers see the same empty string for a missing, unreadable,
        // oversized or empty file.
        if (strPath.IsEmpty() || !bytes.LoadFromFileOrUrl(strPath) || bytes.GetLength() > kMaxDataTextBytes)
            return CWString();
        // The length is passed along because the loaded bytes need not end in a zero.
        return CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetLength()));
    }
    // As with HasOptionsPages, the :: here and in the next method keeps the call from coming back
    // to the method itself.
    CWString GetProductString(int nId) override { return ::GetProductString(nId); }
    CWString GetProductText(int nId) override { return ::GetProductText(nId, true); }
    CWString GetProductName() override { return GetProductDisplayName(); }
};

} // namespace

void SetHandlerToolOpener(EHandlerTool eTool, HandlerToolOpener fnOpener)
{
    // An empty function is erased, not stored: HasTool only looks for an entry, so a stored empty
    // one would make the tool appear to exist, and calling it in OpenTool would throw. A second
    // opener for the same tool replaces the first.
    if (fnOpener)
        ToolOpeners()[eTool] = std::move(fnOpener);
    else
        ToolOpeners().erase(eTool);
}

IHVHandlerServices& GetProgramHandlerServices()
{
    // One instance for the whole program, made on first use, so callers may keep the reference.
    static CProgramHandlerServices s_services;
    return s_services;
}
