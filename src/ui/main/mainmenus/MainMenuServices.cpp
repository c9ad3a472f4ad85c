/*
 * Answers the menu sections' questions by passing them on to the player, the library database, the
 * user interface core, the tools core and the send-to services. Zone, engine and playlist requests
 * go through small lookup helpers that give null when a part is absent, and the methods turn that
 * into an empty answer or do nothing. Two replaceable function objects supply the filter selection
 * and the television options. Callers reach the services through GetMainMenuServices, which
 * prefers an installed object and otherwise uses the one built here.
 */
#include "ui/main/mainmenus/MainMenuServices.h"

#include <cmath>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "core/NumberText.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Keyboard.h"
#include "playback/dialogs/ZoneManagerDlg.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/commands/ExternalTools.h"
#include "ui/main/commands/RecentCommands.h"
#include "ui/main/commands/SendToExecutor.h"
#include "ui/main/commands/SendToInfo.h"
#include "ui/main/commands/SendToServices.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/uicore/UIModes.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/render3d/DXVisDisplay.h"

namespace {

// Empty until the setters at the end of the file fill them. The same objects decide whether the
// feature is reported as present and what runs, so the two answers cannot drift apart.
FRunFilterSelection g_fnRunFilterSelection;
FRunTVOptions g_fnRunTVOptions;

constexpr int kEngineInfoFilters = 36;
constexpr int kEngineSettingsDisplay = 0;
constexpr int kEngineSettingsCopyGraph = 9;
// Added to a scene number to make its menu id and subtracted again from the result: scene 2 would
// be shown as id 1002 and come back as 1002 - 1000 = 2.
constexpr int kVisualizationItemBase = 1000;

// "Display Settings...": which visualisation the displays show while sound plays, or none (the
// playing file's name), chosen from a menu at the pointer.
void ChooseDisplayVisualization()
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromHwnd(GetCommandFrameWindow()), nullptr);
    // Without a root level there is nothing to fill or show, and the scene stays as it was.
    if (!pRoot)
        return;
    const int nCurrent = GetDisplayVisScene();
    // The loop starts at the "none" value, so that entry comes first and is set off by a
    // separator; the real scenes follow in number order.
    for (int nScene = kDXNoVisScene; nScene < kDXVisSceneCount; ++nScene) {
        const CWString strName = nScene == kDXNoVisScene ? Translate(u"No Visualization")
                                                         : GetDisplayVisSceneName(nScene);
        pRoot->AddItem(kVisualizationItemBase + nScene, strName, nScene == nCurrent ? kVXMenuChecked : 0);
        if (nScene == kDXNoVisScene)
            pRoot->AddSeparator();
    }
    // Zeroed first, so the menu would open at the screen's origin should the pointer position not
    // be available.
    POINT ptCursor{};
    GetCursorPos(&ptCursor);
    VXMenuResult result;
    bool bDestroyed = false;
    // The rectangle has no size: both corners are the pointer position, which makes the menu open
    // right there.
    menu.Track(result, VXRect(ptCursor.x, ptCursor.y, ptCursor.x, ptCursor.y), &bDestroyed);
    const int nChosen = result.m_nId - kVisualizationItemBase;
    // Nothing is changed when the menu was reported destroyed, or when the id does not map back to
    // one of the listed scenes.
    if (!bDestroyed && nChosen >= kDXNoVisScene && nChosen < kDXVisSceneCount)
        SetDisplayVisScene(nChosen);
}
constexpr int kEngineVolumeMode = 5;
constexpr uint32_t kSavedMainFiles = 1;
// The names of the values under this key are the library names; GetLibraryNames does not read
// their contents.
constexpr char16_t kLibraryListKey[] = u"Properties\\Libraries";

// Turns -1 into the player's current zone and passes other numbers on as they are. Callers must
// test the result, since it is null without a player core.
CPlayerZone* FindZone(int nZone)
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    if (!pPlayer)
        return nullptr;
    return pPlayer->GetZone(nZone == -1 ? pPlayer->GetCurrentZone() : nZone);
}

// Goes through FindZone, so -1 means the current zone here too. Null stands for no player, no zone
// or no engine alike.
VXPlaybackEngine* FindEngine(int nZone)
{
    CPlayerZone* pZone = FindZone(nZone);
    return pZone ? pZone->GetPlaybackEngine(true) : nullptr;
}

CPlaylistsExDB* GetPlaylistsDB()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetPLDB() : nullptr;
}

// Used where a request has nothing behind it: it leaves a line in the log and lets the caller
// carry on.
void LogMissing(const char16_t* pszWhat)
{
    LogLine(eLogGeneral, u"MainMenus", u"Not available here: %s", CWString(pszWhat));
}

class CProgramMainMenuServices final : public IMainMenuServices {
public:
    bool IsOption(int nOption) override { return GetProductOption(nOption); }
    CWString GetProductTerm(int nTerm) override { return GetProductText(nTerm); }
    int GetUIMode() override
    {
        // Without a user interface core the answer is the standard mode, so the File and View
        // sections fill their long form.
        const CHVUICore* pCore = GetUICore();
        return pCore ? pCore->GetMode() : kUIModeStandard;
    }
    bool GetZoneDisplayState(int nZone, bool& bFullScreen) override
    {
        int nFullScreen = 0;
        // The leading :: is needed because this method has the same name as the global function
        // and would hide it. That function reports full screen through an int, which is converted
        // here; bFullScreen is set even when the display is not shown.
        const bool bShown = ::GetZoneDisplayState(nZone, &nFullScreen) != 0;
        bFullScreen = nFullScreen != 0;
        return bShown;
    }
    // The high bit of GetKeyState tells that the key is down; the low bit is the toggle state and
    // must be masked out.
    bool IsShiftDown() override { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
    HWND GetActiveViewWindow() override
    {
        const CHVUICore* pCore = GetUICore();
        const CHVViewTab* pTab = pCore ? pCore->GetActiveViewTab() : nullptr;
        // Null when there is no core or no active tab. CViewMenuSection puts this value into its
        // command unchecked.
        return pTab ? pTab->GetCurrentViewWindow() : nullptr;
    }
    void ShowInformation(const CWString& strText) override { ShowMessageBox(strText, Translate(u"Information")); }
    std::unique_ptr<CBusyDisplay> OpenBusyDisplay(const CWString& strText) override
    {
        return CreateBusyDisplay(GetCommandFrameWindow(), strText, 0, kBusyShowCancel);
    }

    int GetZoneCount() override
    {
        const CHVPlayerCore* pPlayer = GetPlayerCore();
        return pPlayer ? pPlayer->GetZoneCount() : 0;
    }
    int GetCurrentZone() override
    {
        const CHVPlayerCore* pPlayer = GetPlayerCore();
        // The -1 for a missing player is also the number that means "current zone", but FindZone
        // still gives null for it, because it looks for the player first.
        return pPlayer ? pPlayer->GetCurrentZone() : -1;
    }
    CWString GetZoneName(int nZone) override
    {
        const CPlayerZone* pZone = FindZone(nZone);
        return pZone ? pZone->GetZoneName(false) : CWString();
    }
    void SynchronizeZones(int nTarget, int nSource) override
    {
        if (CHVPlayerCore* pPlayer = GetPlayerCore())
            (void)pPlayer->SynchronizeZones(nSource, nTarget);
    }
    void RunZoneManager() override
    {
        CZoneManagerDlg dialog;
        (void)dialog.DoModal();
    }
    void PlayFiles(const CMediaInfoArray& files, bool bAdd) override
    {
        CPlayerZone* pZone = FindZone(-1);
        if (!pZone)
            return;
        // The insert mode is the whole difference between adding to the list and replacing it.
        // Without a current zone the request is dropped silently.
        CPlayRequest request(files, bAdd ? kInsertAppend : kInsertReplace);
        pZone->PlayFiles(request);
    }
    void GetPlayingNowList(CMediaInfoArray& out) override
    {
        const CPlayerZone* pZone = FindZone(-1);
        // When the zone or its list is missing, out keeps whatever the caller had in it.
        if (const CCurPlaylistDB* pList = pZone ? pZone->GetCPLDB() : nullptr)
            out = pList->GetList();
    }

    int GetEngineKind(int nZone) override
    {
        VXPlaybackEngine* pEngine = FindEngine(nZone);
        // The engine gives its kind as text, so the number is parsed from the start of it.
        return pEngine ? ParseLeadingInt(pEngine->GetInfo(kEngineInfoKind)) : -1;
    }
    bool HasEngineCapability(int nZone, int nCapability) override
    {
        VXPlaybackEngine* pEngine = FindEngine(nZone);
        return pEngine && pEngine->GetValue(nCapability) != 0;
    }
    CWString GetEngineFilterList(int nZone) override
    {
        VXPlaybackEngine* pEngine = FindEngine(nZone);
        return pEngine ? pEngine->GetInfo(kEngineInfoFilters) : CWString();
    }
    // Our engines have no menu items of their own.
    int RunEngineMenu(int, int, int, VXMenuLevel*, const VXMenuResult*) override { return 0; }
    bool HasEngineSettings() override { return false; }
    // The base class answers with HasEngineSettings, which is false here. Without this override
    // the visualisation choice would be reported as not available.
    bool HasDisplaySettings() override { return true; }
    // Our engines have no settings pages of their own but the display's choice of
    // visualisation; the graph information is their element list, which the program copies
    // itself.
    void RunEngineSettings(int nZone, int nItem) override
    {
        if (nItem == kEngineSettingsDisplay) {
            ChooseDisplayVisualization();
            return;
        }
        // Apart from the display item handled above, just the graph copy is carried out; other
        // items end in the log.
        if (nItem != kEngineSettingsCopyGraph) {
            LogMissing(u"the engine's settings dialogs");
            return;
        }
        // Splits the list at "|", drops empty entries, and then cuts the first two characters off
        // each one. A list like "a Reader||b Output" would give the lines "Reader" and "Output".
        // Without an engine the list is empty, and so is the text handed to the clipboard.
        CWStringArray aEntries;
        (void)aEntries.Split(GetEngineFilterList(nZone).View(), u"|", false, ESplitEmpty::DropAll);
        CWString strText;
        for (int i = 0; i < aEntries.GetCount(); ++i)
            strText += aEntries[i].MidFrom(2) + u"\r\n";
        if (!PutEditTextOnClipboard(GetCommandFrameWindow(), strText))
            ShowMessageBox(Translate(u"The text could not be copied to the clipboard."), Translate(u"Error"));
    }
    bool HasFilterSelection() override { return static_cast<bool>(g_fnRunFilterSelection); }
    // The zone is left unnamed because the runner takes just the file types.
    void RunFilterSelection(int, const CWStringArray& aFileTypes) override
    {
        if (g_fnRunFilterSelection)
            g_fnRunFilterSelection(aFileTypes);
        else
            LogMissing(u"the filter selection");
    }
    bool HasTVOptions() override { return static_cast<bool>(g_fnRunTVOptions); }
    void ShowTVOptions(int nZone) override
    {
        if (g_fnRunTVOptions)
            g_fnRunTVOptions(nZone);
        else
            LogMissing(u"television options");
    }
    int GetVolumeMode() override
    {
        VXPlaybackEngine* pEngine = FindEngine(-1);
        // The mode is kept among the engine's float values, so it is cast back to a whole number.
        // Without an engine the result is 0, the same as for application volume.
        return pEngine ? static_cast<int>(pEngine->GetFloat(kEngineVolumeMode)) : 0;
    }
    void SetVolumeMode(int nMode) override
    {
        if (VXPlaybackEngine* pEngine = FindEngine(-1))
            pEngine->SetFloat(kEngineVolumeMode, nMode);
    }
    CWString GetNowPlayingFileType(int nZone) override
    {
        const CPlayerZone* pZone = FindZone(nZone);
        CMediaFile* pFile = pZone ? pZone->GetNowPlayingFile(true) : nullptr;
        // The field is read through a list built from this one file, hence row 0. Without a zone
        // or a playing file the text is empty.
        return pFile ? CMediaInfoArray::ConstructFromFile(pFile).GetFieldByNameAt(0, u"File Type") : CWString();
    }

    CMediaInfoArray* GetLibraryFileList() override
    {
        // The refresh must come first, so that the caller sees the current selection. What is
        // returned is the shared list itself, and a later refresh clears it again; a caller that
        // wants to keep the files has to copy them, as CToolsMenuSection does.
        RefreshLibraryFileList();
        return GetFileListOpsServices().GetLibraryFileList();
    }
    void RefreshLibraryFileList() override
    {
        // The current view fills the list anew with its selected files (all when none is).
        if (CMediaInfoArray* pFiles = GetFileListOpsServices().GetLibraryFileList())
            pFiles->Clear();
        // Sent after the clearing, since clearing later would throw away what the view has just
        // filled in. The notice goes out even when there is no list.
        HVCommand notice;
        notice.code = HVC_LIBRARY_LIST_CHANGED;
        (void)GetMenuServices().SendCommand(notice);
    }
    void GetLibraryNames(CWStringArray& aNames) override
    {
        CSettingsKey key;
        // If the key cannot be opened, aNames is left as it came.
        if (key.Open(kLibraryListKey))
            aNames = key.GetValueNames();
    }
    // The playing-now view is not part of this program yet.
    bool IsPlayingNowFocused() override { return false; }
    void GetPlaylistPaths(CWStringArray& aPaths) override
    {
        if (const CPlaylistsExDB* pPlaylists = GetPlaylistsDB()) {
            // Received because the call asks for it and then dropped. Sorting moves just the
            // paths, so ids taken from here would no longer line up with them.
            CDynArray<int> anIds;
            pPlaylists->GetPlaylistPaths(aPaths, true, false, false, anIds);
            SortStringArray(aPaths);
        }
    }
    void GetPlaylistChildren(const CWString& strGroupPath, std::vector<SMenuNode>& aChildren) override
    {
        const CPlaylistsExDB* pPlaylists = GetPlaylistsDB();
        if (!pPlaylists)
            return;
        // Parent 0 stands for the root and is kept for an empty path. A path that names no group
        // ends the method without adding anything.
        int nParent = 0;
        if (!strGroupPath.IsEmpty()) {
            const CRefPtr<CPlaylistEx> spGroup = pPlaylists->GetPlaylistByPath(strGroupPath);
            if (!spGroup)
                return;
            nParent = spGroup->GetID();
        }
        CDynArray<int> anChildren;
        pPlaylists->GetChildPlaylistIDs(nParent, anChildren, false);
        for (int i = 0; i < anChildren.GetCount(); ++i) {
            const CRefPtr<CPlaylistEx> spChild = pPlaylists->GetPlaylistByID(anChildren[i]);
            // An id that no longer leads to a playlist is skipped, so there can be fewer nodes
            // than ids.
            if (!spChild)
                continue;
            // The next level is fetched just to see whether it has entries; its contents are read
            // when that group is itself browsed.
            CDynArray<int> anGrandChildren;
            pPlaylists->GetChildPlaylistIDs(anChildren[i], anGrandChildren, false);
            aChildren.push_back({spChild->GetName(), anGrandChildren.GetCount() > 0});
        }
    }
    bool GetPlaylistFiles(const CWString& strPath, CMediaInfoArray& out) override
    {
        CPlaylistsExDB* pPlaylists = GetPlaylistsDB();
        const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByPath(strPath) : nullptr;
        if (!spPlaylist)
            return false;
        (void)pPlaylists->GetPlaylistFiles(spPlaylist->GetID(), out);
        (void)pPlaylists->InvalidateSmartlists();
        // True says that the playlist exists, not that it holds files: the result of the fetch is
        // not looked at.
        return true;
    }
    void GetLibraryTreeChildren(const CWStringArray& aNames, std::vector<SMenuNode>& aChildren) override
    {
        HVDB* pDatabase = GetHVDB();
        if (!pDatabase)
            return;
        CBrowserPath path(pDatabase, aNames, true, 0);
        // Loads the level, so it has to run before the children are counted and named.
        path.GetChildren();
        const bool bLastLevel = path.IsLastLevel();
        for (int i = 0; i < path.GetChildCount(); ++i) {
            int nPopulate = 0;
            int bHasChildren = 0;
            path.GetChildFlags(i, nPopulate, bHasChildren);
            // Above the last level each child counts as a branch, whatever its flag says. On the
            // last level the flag alone decides. So a child with flag 0 opens a submenu on an
            // upper level and is a plain entry on the last one.
            aChildren.push_back({path.GetChildName(i, true), bHasChildren != 0 || !bLastLevel});
        }
    }
    void GetLibraryTreeFiles(const CWStringArray& aNames, CMediaInfoArray& out) override
    {
        if (HVDB* pDatabase = GetHVDB()) {
            CBrowserPath path(pDatabase, aNames, true, 0);
            (void)path.GetFiles(out, nullptr, true);
        }
    }
    void GetAllLibraryFiles(CMediaInfoArray& out) override
    {
        HVDB* pDatabase = GetHVDB();
        if (!pDatabase)
            return;
        // Filled first and sorted afterwards, because the sort works on the finished list. Without
        // a database out is not touched.
        CMediaInfoArray::FillFromFileMap(out, pDatabase->GetFileMap(), kSavedMainFiles);
        CSortInfo sort(pDatabase);
        sort.SetPreset(0);
        out.Sort(sort);
    }
    void GetDrives(CWStringArray& aPaths, CWStringArray& aNames) override
    {
        HVDB* pDatabase = GetHVDB();
        if (CRemovableDB* pDrives = pDatabase ? pDatabase->GetRMDB() : nullptr)
            pDrives->GetDriveLists(aPaths, aNames);
    }
    // What the drive's view lists: the disc's tracks or media files.
    void GetDriveFiles(const CWString& strDrive, CMediaInfoArray& out) override
    {
        HVDB* pDatabase = GetHVDB();
        std::unique_ptr<CHVViewInfo> spDrive = MakeViewInfoOfKind(eViewKindDisc);
        // With no database, no disc view or an empty drive name, out keeps its previous contents.
        if (!pDatabase || !spDrive || strDrive.IsEmpty())
            return;
        // The drive must be set before GetFiles is called, as it tells the view which drive to
        // list.
        spDrive->SetString(u"Drive", strDrive);
        out = CMediaInfoArray(pDatabase);
        (void)spDrive->GetFiles(out, nullptr, -1);
    }
    void AddFilesByName(const std::vector<CWString>& astrNames, CMediaInfoArray& out) override
    {
        HVDB* pDatabase = GetHVDB();
        if (!pDatabase)
            return;
        // Replaces what the caller passed in with an empty list tied to the database. The append
        // mode below then lets the files of successive names collect in it.
        out = CMediaInfoArray(pDatabase);
        for (const CWString& strName : astrNames)
            (void)pDatabase->GetMFDB()->AddFile(strName, &out, kSavedTemporary, kListModeAppend, true, true,
                                                kAnalyzeNew, 0, 0, 0, false);
    }

    bool GetLastDestination(CSendToInfo& target, CWString& strText) override
    {
        CHVToolsCore* pTools = GetToolsCore();
        const CMRUSendToInfo* pLast = pTools ? pTools->GetMRUSendToInfo() : nullptr;
        if (!pLast)
            return false;
        ISendToServices& sendTo = GetProgramSendToServices();
        // From here on target is overwritten, even if the method then returns false. strText is
        // written on success alone, so callers should use neither before testing the result.
        target.Parse(pLast->GetText());
        if (!target.Validate(sendTo) || target.m_nKind == eSendToNone)
            return false;
        strText = target.GetDisplayName(sendTo, false);
        return true;
    }
    int SendFiles(CMediaInfoArray& files, CSendToInfo& target, bool bRemember, bool bInPlayingNow) override
    {
        return SendFilesToTarget(GetProgramSendToServices(), files, target, bRemember, bInPlayingNow);
    }
    void AddRecentDestination(const CSendToInfo& target) override
    {
        // The new entry is handed over to the recent commands through a unique_ptr. Without that
        // list the destination is not recorded.
        if (CMRUCommandHelper* pRecent = GetMenuServices().GetRecentCommands())
            pRecent->Add(std::make_unique<CMRUSendToItem>(GetProgramSendToServices(), target));
    }
    bool HasBurner() override { return GetProgramSendToServices().HasBurner(); }
    // Portable devices come with the devices subsystem; until then none is connected.
    void GetDevices(CWStringArray& aKeys, CWStringArray& aNames) override
    {
        // The device function may be empty; both arrays then stay as they were, which reads as no
        // devices.
        if (const auto& fnList = GetDeviceSendTo().fnListDevices)
            fnList(aKeys, aNames);
    }
    // A store is made for each call, and its names replace the contents of aNames.
    void GetExternalToolNames(CWStringArray& aNames) override { aNames = CExternalToolStore().GetNames(); }
    // The voice-over export and the photo program come with later subsystems (the photo
    // program never: it would live in the program folder); sharing targets as their tools
    // register.
    bool IsDestinationAvailable(const CWString& strName) override { return IsShareDestinationAvailable(strName); }
    int FindPlaylist(const CWString& strPath) override
    {
        const CPlaylistsExDB* pPlaylists = GetPlaylistsDB();
        const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByPath(strPath) : nullptr;
        // 0 means not found, but GetPlaylistChildren uses 0 for the root, so test the result
        // before using it as a parent.
        return spPlaylist ? spPlaylist->GetID() : 0;
    }

    // The playing-now view and the stack-aware views are not part of this program yet.
    bool ShowsPlayingNow(CZNFileListCtrl&) override { return false; }
    // The stack queries here answer no in agreement with each other, and PlayStack just logs a
    // request that arrives anyway.
    bool OffersStacks(CZNFileListCtrl&) override { return false; }
    bool IsStackHead(const CMediaInfoArray&) override { return false; }
    bool CanPlayStacks() override { return false; }
    void PlayStack(const CMediaInfoArray&) override { LogMissing(u"file stacks"); }

private:
};

// Hands out the pointer by reference, so the setter can assign through it. The pointer does not
// own its object: whoever installs services must keep them alive until they are replaced.
IMainMenuServices*& InstalledServices()
{
    static IMainMenuServices* s_pServices = nullptr;
    return s_pServices;
}

} // namespace

IMainMenuServices& GetProgramMainMenuServices()
{
    // One object for the whole program, built on first use.
    static CProgramMainMenuServices s_services;
    return s_services;
}

IMainMenuServices& GetMainMenuServices()
{
    IMainMenuServices* pServices = InstalledServices();
    return pServices ? *pServices : GetProgramMainMenuServices();
}

// Replaces the earlier runner. Passing an empty function makes HasFilterSelection answer false
// again.
void SetFilterSelectionRunner(FRunFilterSelection fnRun)
{
    g_fnRunFilterSelection = std::move(fnRun);
}

void SetTVOptionsRunner(FRunTVOptions fnRun)
{
    g_fnRunTVOptions = std::move(fnRun);
}

void SetMainMenuServices(IMainMenuServices* pServices)
{
    // References obtained earlier from GetMainMenuServices still point to the previous object; the
    // sections above avoid this by asking anew in each Fill that needs the services.
    InstalledServices() = pServices;
}
