/*
 * Carries out what the general command handler asks for by looking up the live parts of the
 * program (UI core, active tab, main window, database, tools core) at the moment of each call and
 * passing the work on to them. Where such a part is not there, an order does nothing or leaves a
 * log line, and a question gets false, 0 or the unset mode. The optional parts (access control,
 * party mode, the Divanta host, the second-start host) sit in static slots that the SetProgram
 * functions at the end fill, so a change there takes effect at the next call. MakeLocationViewInfo
 * turns location codes into places for ShowLocationView and for the library fallback of
 * SearchActiveTab.
 */
#include "ui/main/commands/GeneralCommandServices.h"

#include <utility>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Input.h"
#include "playback/zones/PlayerZone.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/main/commands/GeneralCommandHandler.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/uicore/UICoreWindows.h"
#include "ui/main/uicore/ViewTabs.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"
#include "ui/main/viewinfo/StartViewInfo.h"
#include "ui/main/views/PlaylistViewInfo.h"
#include "ui/main/views/ViewContainerWnd.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

constexpr int kWebInfoProductText = 2;

// The slot is a static inside a function, so it is constructed on first use and can be filled
// during start-up whatever order the source files are initialised in. It is returned by reference
// because SetProgramAccessControl assigns through it.
std::function<void()>& InstalledAccessControl()
{
    static std::function<void()> s_fnShow;
    return s_fnShow;
}

// Starts with empty hooks, so party mode cannot be switched until SetProgramPartyMode has run.
SPartyModeHooks& InstalledPartyMode()
{
    static SPartyModeHooks s_hooks;
    return s_hooks;
}

// The pointer is borrowed: nothing here deletes the host, so whoever installs one has to install
// null before the host goes away.
IDivantaCommandHost*& InstalledDivantaHost()
{
    static IDivantaCommandHost* s_pHost = nullptr;
    return s_pHost;
}

// Borrowed like the Divanta host, and handed out as it is, so GetSecondInstanceHost can return
// null.
ISecondInstanceHost*& InstalledSecondInstanceHost()
{
    static ISecondInstanceHost* s_pHost = nullptr;
    return s_pHost;
}

// The places whose views take a search typed for them; the others (the start page, web
// pages, stores) hand it to the library.
bool CanViewSearch(const CHVViewInfo* pViewInfo)
{
    // A tab without a place cannot search either, which sends SearchActiveTab to the library.
    if (!pViewInfo)
        return false;
    switch (pViewInfo->GetKind()) {
    case eViewKindPlayingNow:
    case eViewKindLibrary:
    case eViewKindPlaylist:
    case eViewKindDisc:
    case eViewKindHandheld:
    case eViewKindExplorer:
    case eViewKindSearch:
        return true;
    default:
        return false;
    }
}

// Parts of the program that do not exist yet say so in the log when a command needs them.
void LogMissing(const char16_t* pszWhat)
{
    LogLine(eLogGeneral, u"CHVGeneralCommandHandler", u"Not available: %s", CWString(pszWhat));
}

// Has no fields of its own; whatever it reports is read from the program at that moment, so the
// single shared object never holds a stale pointer between calls.
class CProgramGeneralCommandServices final : public IHVGeneralCommandServices {
public:
    LRESULT SendCommand(const HVCommand& command) override { return SendHVCommand(command); }
    BOOL PostCommand(const HVCommand& command) override { return PostHVCommand(command); }

    int GetUIMode() override
    {
        const CHVUICore* pUICore = GetUICore();
        return pUICore ? pUICore->GetMode() : kUIModeUnset;
    }
    void SetUIMode(int nMode, bool bToggle, bool* pChanged) override
    {
        CHVUICore* pUICore = GetUICore();
        // Stays 0 when there is no UI core, so a caller that passed pChanged still gets a definite
        // false and not an unwritten value.
        int nChanged = 0;
        if (pUICore)
            (void)pUICore->SetMode(nMode, &nChanged, bToggle ? 1 : 0);
        if (pChanged)
            *pChanged = nChanged != 0;
    }
    bool HasActiveViewTab() override
    {
        const CHVUICore* pUICore = GetUICore();
        return pUICore && pUICore->GetActiveViewTab();
    }
    int GetHistoryIndex() override
    {
        // Without a tab both the index and the count are 0, which reads as an empty history with
        // nowhere to step.
        CHVViewTab* pTab = GetActiveViewTab();
        return pTab ? CHVViewTabView::Of(*pTab).GetHistoryIndex() : 0;
    }
    int GetHistoryCount() override
    {
        CHVViewTab* pTab = GetActiveViewTab();
        return pTab ? CHVViewTabView::Of(*pTab).GetHistoryCount() : 0;
    }
    void StepHistory(int nStep) override
    {
        if (CHVViewTab* pTab = GetActiveViewTab())
            (void)CHVViewTabView::Of(*pTab).GoHistory(nStep);
    }
    void ShowDefaultView() override
    {
        CMainUIWnd* pMainUI = GetMainUIWnd();
        CHVViewTab* pTab = GetActiveViewTab();
        if (pMainUI && pTab)
            (void)pMainUI->ShowDefaultView(pTab->GetId());
    }
    void SearchActiveTab(const CWString& strText) override
    {
        CHVViewTab* pTab = GetActiveViewTab();
        if (!pTab)
            return;
        CHVViewTabView& view = CHVViewTabView::Of(*pTab);
        // A place that cannot search is first replaced by the audio library. If that place cannot
        // be made (no scheme for it, for example) or the view does not show it, the search is
        // dropped and the tab keeps no search text.
        if (!CanViewSearch(view.GetViewInfo())) {
            std::unique_ptr<CHVViewInfo> spLibrary = MakeLocationViewInfo(kLocationAudio);
            if (!spLibrary || !view.ShowViewInfo(*spLibrary, 0, false))
                return;
        }
        // Asked for again because the switch above may have changed the view's place. The text has
        // to go to the place the view holds, not to spLibrary, which is gone at the end of its
        // block.
        CHVViewInfo* pViewInfo = view.GetViewInfo();
        if (!pViewInfo)
            return;
        // The text is set before the notice is sent, so that whoever handles the notice already
        // finds the new search in the place.
        LogLine(eLogGeneral, u"CHVGeneralCommandHandler", u"The view searches for %s", strText.GetString());
        pViewInfo->SetSearch(strText, CWString());
        (void)SendHVCommandArgs(kHVCSearchChanged, 0, -1);
    }
    void FocusSearch() override
    {
        CMainUIWnd* pMainUI = GetMainUIWnd();
        // The window, its helper and the box may each be absent; the focus moves, and the log says
        // so, only when all three are there.
        const CHVMainUIHelper* pHelper = pMainUI ? pMainUI->GetHelper() : nullptr;
        if (const HWND hBox = pHelper ? pHelper->GetSearchBox() : nullptr) {
            ::SetFocus(hBox);
            LogLine(eLogGeneral, u"CHVGeneralCommandHandler", u"The search box takes the focus");
        }
    }
    void CycleViewTab(int nDirection) override
    {
        if (CHVUICore* pUICore = GetUICore())
            CHVViewTabs(*pUICore).CycleViewTab(nDirection, false);
    }
    bool HasSplitGroups() override
    {
        CHVUICore* pUICore = GetUICore();
        return pUICore && !pUICore->GetSplitGroups().empty();
    }
    void AddViewTabToActiveGroup() override
    {
        if (CHVUICore* pUICore = GetUICore())
            (void)CHVViewTabs(*pUICore).AddViewTabToActiveGroup();
    }
    void ActivateViewTab(int nTabId) override
    {
        CHVUICore* pUICore = GetUICore();
        // The id is checked first, so an id whose tab has been closed meanwhile is ignored and the
        // active tab stays.
        if (pUICore && pUICore->FindViewTab(nTabId))
            CHVViewTabs(*pUICore).SetActiveViewTab(nTabId, false);
    }
    int GetSplitGroupTabCount(int nTabId) override
    {
        CHVUICore* pUICore = GetUICore();
        if (!pUICore)
            return 0;
        // The id -1 stands for the active tab. A tab in a group of two ids gives 2; a tab outside
        // any group gives 0, not 1.
        const CHVSplitGroup* pGroup = CHVViewTabs(*pUICore).GetSplitGroupOfTab(
            nTabId == -1 ? pUICore->GetActiveViewTabId() : nTabId);
        return pGroup ? static_cast<int>(pGroup->aTabIds.size()) : 0;
    }
    void CloseViewTab(int nTabId) override
    {
        // As in GetSplitGroupTabCount, -1 is replaced by the id of the active tab before the call.
        if (CHVUICore* pUICore = GetUICore())
            (void)CHVViewTabs(*pUICore).CloseViewTab(nTabId == -1 ? pUICore->GetActiveViewTabId() : nTabId);
    }
    // A tab whose view lost its place goes back to the last place of its history that is
    // still there; the others refresh through the update notice that follows.
    void RefreshAllViews() override
    {
        CHVUICore* pUICore = GetUICore();
        if (!pUICore)
            return;
        // The ids are collected before any view is touched: moving a view through its history can
        // run other code, and a change to the tab list would break a loop running over the list
        // itself.
        std::vector<int> anTabIds;
        for (const auto& spTab : pUICore->GetViewTabs())
            anTabIds.push_back(spTab->GetId());
        for (const int nTabId : anTabIds) {
            // Looked up anew by id, so a tab that disappeared while an earlier one was handled
            // gives null and is skipped.
            CHVViewTab* pTab = pUICore->FindViewTab(nTabId);
            if (pTab && !CHVViewTabView::Of(*pTab).IsCurrentViewValid(true))
                (void)CHVViewTabView::Of(*pTab).GoHistory(0);
        }
        // Done once after the loop, also when no tab had to move.
        GetMainUIWindowHost().RefreshActionWindow();
    }

    // The full-screen interface does not exist yet: no container, no navigation state.
    bool HasDivantaContainer() override { return InstalledDivantaHost() && InstalledDivantaHost()->HasContainer(); }
    void ShowDivantaLocation(int nLocation) override
    {
        // Without an installed host the orders of this group do nothing and the questions answer
        // false, so callers need no check of their own.
        if (InstalledDivantaHost())
            InstalledDivantaHost()->ShowLocation(nLocation);
    }
    bool DivantaCurrentHasOpenedLevels() override
    {
        return InstalledDivantaHost() && InstalledDivantaHost()->CurrentHasOpenedLevels();
    }
    bool DivantaTryOther(bool bKeep) override
    {
        return InstalledDivantaHost() && InstalledDivantaHost()->TryOther(bKeep);
    }
    void DivantaSwitchToOther() override
    {
        if (InstalledDivantaHost())
            InstalledDivantaHost()->SwitchToOther();
    }
    void DivantaStorePositions() override
    {
        if (InstalledDivantaHost())
            InstalledDivantaHost()->StorePositions();
    }

    bool IsCurrentZoneActive() override
    {
        const CPlayerZone* pZone = GetPlayerZone(-1);
        return pZone && pZone->IsActive();
    }

    bool IsPartyModeOn() override
    {
        // The state lives in the database, not here; with no database party mode counts as off.
        HVDB* pDatabase = GetHVDB();
        return pDatabase && pDatabase->IsPartyMode();
    }
    bool CanSwitchPartyMode() override
    {
        // Both hooks are required, since a password prompt without the reload would be answered
        // and then change nothing. The hook for the frame title is optional and is not tested.
        return InstalledPartyMode().fnAskPassword && InstalledPartyMode().fnReloadLibrary;
    }
    bool AskPartyModePassword(const SPartyModePrompt& prompt) override
    {
        if (InstalledPartyMode().fnAskPassword)
            return InstalledPartyMode().fnAskPassword(prompt);
        // The false returned after this is the same answer as a prompt that was not passed, so a
        // missing dialog never lets the switch through.
        LogMissing(u"party-mode password dialog");
        return false;
    }
    void ReloadLibrary(bool bPartyMode) override
    {
        // The reload comes first and the refresh second; the other way round, the views would fill
        // again from the records about to be replaced. Without the hook no refresh is sent.
        if (InstalledPartyMode().fnReloadLibrary) {
            InstalledPartyMode().fnReloadLibrary(bPartyMode);
            // At once: the open views' lists still point at the records of the library before.
            HVCommand refresh;
            refresh.code = HVC_REFRESH;
            (void)SendHVCommand(refresh);
        } else
            LogMissing(u"library reload for party mode");
    }
    void SetStatusText(const CWString& strText) override
    {
        CMainUIWnd* pMainUI = GetMainUIWnd();
        if (CHVMainUIHelper* pHelper = pMainUI ? pMainUI->GetHelper() : nullptr)
            pHelper->SetStatusText(strText, false);
    }
    void RelayoutMainUI() override
    {
        if (CMainUIWnd* pMainUI = GetMainUIWnd())
            (void)pMainUI->RequestLayout();
    }
    void RefreshFrameTitle() override
    {
        if (InstalledPartyMode().fnRefreshFrameTitle)
            InstalledPartyMode().fnRefreshFrameTitle();
    }
    bool ShowLocationView(int nLocation) override
    {
        // Ownership passes through a plain integer parameter. An answer of 0 means the place was
        // not taken, and spViewInfo deletes it here; any other answer means the receiver owns it,
        // and release() lets go of it. A receiver must therefore never keep the pointer and answer
        // 0, or the place would be deleted twice.
        std::unique_ptr<CHVViewInfo> spViewInfo = MakeLocationViewInfo(nLocation);
        // Two ways to fail: null for a code without a place (12, for example, reaches the default
        // case), and a place that was made but reports itself invalid.
        if (!spViewInfo || !spViewInfo->IsValid()) {
            LogLine(eLogGeneral, u"CHVGeneralCommandHandler", u"No view for location %d", nLocation);
            return false;
        }
        // The receiver owns the place it is handed.
        if (SendHVCommandArgs(HVC_SHOW_VIEW_INFO, reinterpret_cast<intptr_t>(spViewInfo.get())) == 0)
            return false;
        (void)spViewInfo.release();
        return true;
    }
    bool HasStartPage() override { return CHVStartViewInfo::HasStartPage(); }
    bool ShowStartPageView() override
    {
        CHVViewTab* pTab = GetActiveViewTab();
        if (!pTab || !CHVStartViewInfo::HasStartPage())
            return false;
        // The place is a local object passed by reference, so it stays owned here, unlike the one
        // ShowLocationView hands over with its command.
        CHVStartViewInfo viewInfo;
        return CHVViewTabView::Of(*pTab).ShowViewInfo(viewInfo, 0, false) != 0;
    }
    bool ShowPlaylistView(int nPlaylistId) override
    {
        HVDB* pDatabase = GetHVDB();
        CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
        CHVViewTab* pTab = GetActiveViewTab();
        // An id the playlist database does not know leaves the tab as it is and answers false.
        if (!pPlaylists || !pPlaylists->GetPlaylistByID(nPlaylistId) || !pTab)
            return false;
        CHVPlaylistViewInfo viewInfo(nPlaylistId);
        return CHVViewTabView::Of(*pTab).ShowViewInfo(viewInfo, 0, false) != 0;
    }
    void SetMediaMode(int nMediaType) override
    {
        CHVToolsCore* pTools = GetToolsCore();
        CMediaModeHelper* pHelper = pTools ? pTools->GetMediaModeHelper() : nullptr;
        // A missing helper and a helper that showed nothing (0) end in the same log line, the only
        // sign of failure since the method returns nothing.
        if (!pHelper || pHelper->ShowMediaMode(nMediaType) == 0)
            LogLine(eLogGeneral, u"CHVGeneralCommandHandler", u"No view scheme view for media type %d", nMediaType);
    }
    bool HasAccessControl() override { return static_cast<bool>(InstalledAccessControl()); }
    void ShowAccessControl() override
    {
        if (InstalledAccessControl())
            InstalledAccessControl()();
        else
            LogMissing(u"access control dialog");
    }
    void SetServerMode(bool bOn) override
    {
        CHVToolsCore* pTools = GetToolsCore();
        if (CServerModeHelper* pHelper = pTools ? pTools->GetServerModeHelper(true) : nullptr)
            pHelper->SetServerMode(bOn);
    }
    bool IsServerModeOn() override
    {
        CHVToolsCore* pTools = GetToolsCore();
        const CServerModeHelper* pHelper = pTools ? pTools->GetServerModeHelper(false) : nullptr;
        // Without a helper the mode counts as off.
        return pHelper && pHelper->IsEnabled();
    }
    void RecheckLibrary() override
    {
        // The two steps do not depend on each other: if the drives database is absent, the
        // smartlists are still invalidated.
        HVDB* pDatabase = GetHVDB();
        // A disc changed meanwhile shows in the drives again.
        if (CRemovableDB* pDrives = pDatabase ? pDatabase->GetRMDB() : nullptr)
            pDrives->RescanDrives();
        if (CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr)
            (void)pPlaylists->InvalidateSmartlists();
    }
    bool GetFirstLibraryFile(SWebInfoFile& file) override
    {
        // Sent, not posted, so its handlers have run before the file list is asked for below.
        HVCommand refresh;
        refresh.code = HVC_LIBRARY_LIST_CHANGED;
        (void)SendHVCommand(refresh);
        const CMediaInfoArray* pFiles = GetFileListOpsServices().GetLibraryFileList();
        // A missing list and an empty one both give null here. The method then answers false and
        // leaves the caller's struct untouched, as its fields are filled only after this check.
        CMediaFile* pFile = pFiles && pFiles->GetCount() > 0 ? pFiles->GetFileAt(0) : nullptr;
        if (!pFile)
            return false;
        file.strArtist = pFile->GetString(u"Artist");
        file.strAlbum = pFile->GetString(u"Album");
        file.strName = pFile->GetString(u"Name");
        return true;
    }
    CWString GetWebInfoAddress() override { return GetProductString(kWebInfoProductText); }
    CWString GetProductName() override { return GetProductDisplayName(); }
    void OpenLink(const CWString& strAddress) override
    {
        // An empty address is never passed to OpenUrl, but it is logged in the same way as a link
        // that failed to open.
        if (strAddress.IsEmpty() || !OpenUrl(strAddress))
            LogLine(eLogGeneral, u"CHVGeneralCommandHandler", u"Could not open the link");
    }

    bool AskYesNo(const CWString& strText, const CWString& strCaption) override
    {
        return AskMessageBox(strText, strCaption, MB_YESNO, IDYES) == IDYES;
    }
    void ShowInformation(const CWString& strText) override { ShowMessageBox(strText, Translate(u"Information")); }
    ISecondInstanceHost* GetSecondInstanceHost() override { return InstalledSecondInstanceHost(); }
};

} // namespace

// Makes the place for a location code; the caller owns the result and has to expect null. These
// codes are not those of the full-screen interface: 1 gives the playing-now place here, while
// kLocationStartMenu, also 1, is its start menu. ShowDivantaLocation therefore passes its code
// straight to the host and not through this function.
std::unique_ptr<CHVViewInfo> MakeLocationViewInfo(int nLocation)
{
    // Finds the view scheme for a media type and wraps it in a library place. Only ids above 0
    // count: a scheme id of 7 gives a library place for scheme 7, while 0, which also stands for a
    // missing database, gives null.
    const auto libraryOf = [](int nMediaType) -> std::unique_ptr<CHVViewInfo> {
        HVDB* pDatabase = GetHVDB();
        CBrowserDB* pSchemes = pDatabase ? pDatabase->GetBSDB() : nullptr;
        const int nScheme = pSchemes ? pSchemes->GetMediaTypeSchemeID(true, nMediaType) : 0;
        return nScheme > 0 ? std::make_unique<CHVLibraryViewInfo>(nScheme) : nullptr;
    };
    switch (nLocation) {
    case 0: {
        CHVFactory* pFactory = GetFactory();
        // The factory returns a plain pointer, and wrapping it at once makes this function's
        // result its owner.
        return std::unique_ptr<CHVViewInfo>(pFactory ? pFactory->CreateDefaultViewInfo() : nullptr);
    }
    case 1:
        return MakeViewInfoOfKind(eViewKindPlayingNow);
    // Shares the switch with the literal codes, so the constant must keep a value that no other
    // case uses, or the switch no longer compiles.
    case kLocationAudio:
        return libraryOf(MEDIA_TYPE_SCHEME_AUDIO);
    case 3:
        return std::make_unique<CHVPlaylistViewInfo>(0);
    case 4:
        // The drives' own place: a disc place without a drive.
        return MakeViewInfoOfKind(eViewKindDisc);
    case 5:
        return MakeViewInfoOfKind(eViewKindExplorer);
    case 6:
        return MakeViewInfoOfKind(eViewKindTelevision);
    case 7: {
        // The first site in the list stands for the whole location; with an empty list there is no
        // place to show.
        const SHVWebMediaSite* pFirst = WebMediaSiteAt(0);
        return pFirst ? std::make_unique<CHVWebMediaViewInfo>(pFirst->strName) : nullptr;
    }
    case 8:
        return libraryOf(MEDIA_TYPE_SCHEME_IMAGES);
    case 9:
        return libraryOf(MEDIA_TYPE_SCHEME_VIDEO);
    case 10:
        return std::make_unique<CHVHomeViewInfo>();
    case 11:
        return std::make_unique<CHVServicesViewInfo>();
    default:
        return nullptr;
    }
}

IHVGeneralCommandServices& GetProgramGeneralCommandServices()
{
    // Built at the first call and kept until the program ends, so a handler may hold the reference
    // for its whole life.
    static CProgramGeneralCommandServices s_services;
    return s_services;
}

void SetProgramSecondInstanceHost(ISecondInstanceHost* pHost)
{
    // A later call replaces the earlier host, and null removes it; the host itself is not deleted.
    InstalledSecondInstanceHost() = pHost;
}

void SetProgramAccessControl(std::function<void()> fnShow)
{
    // An empty function takes access control away again: HasAccessControl then answers false.
    InstalledAccessControl() = std::move(fnShow);
}

void SetProgramPartyMode(SPartyModeHooks hooks)
{
    // Replaces the whole set, so the hooks have to be passed together. Passing only the
    // frame-title hook later would drop the other two, and CanSwitchPartyMode would turn false.
    InstalledPartyMode() = std::move(hooks);
}

void SetProgramDivantaHost(IDivantaCommandHost* pHost)
{
    // Takes effect at the next call of any Divanta service, as the slot is read anew each time.
    InstalledDivantaHost() = pHost;
}

bool RunDivantaTelevisionRecord()
{
    // False means either that no host is installed or that the host did not take the command; the
    // caller cannot tell the two apart.
    return InstalledDivantaHost() && InstalledDivantaHost()->RecordOnTelevisionLevel();
}
