/*
 * Supplies the main window's menus to the layers that open them. InstallMainMenus registers
 * factories and callbacks and shows nothing itself; when a menu is needed, a factory returns a
 * fresh section that the caller owns through its unique_ptr. The Show functions go further: each
 * builds a local CHVMenu, adds its section, tracks the menu at a screen point and drops it on
 * return. Zone commands arrive through a callback that answers three codes here and passes the
 * rest to the callback that was installed before it, so the order of installation decides who sees
 * a command first.
 */
#include "ui/main/mainmenus/MainMenus.h"

#include <vector>

#include "app/core/OptionsDialogRunner.h"
#include "platform/window/Window.h"
#include "playback/dialogs/ZoneManagerDlg.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/editors/AutomaticPlaylistDlg.h"
#include "ui/main/mainbar/MainBarCatalogue.h"
#include "ui/main/mainmenus/DisplayMenuSection.h"
#include "ui/main/mainmenus/FileListMenuSection.h"
#include "ui/main/mainmenus/FileToolMenuSections.h"
#include "ui/main/mainmenus/MainMenuSections.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/NavigationMenuSections.h"
#include "ui/main/mainmenus/PlayerMenuSections.h"
#include "ui/main/mainmenus/PlayerWindowMenuSections.h"
#include "ui/main/mainmenus/QuickPlayMenuSections.h"
#include "ui/main/mainmenus/SendToMenuSection.h"
#include "ui/main/mainmenus/ViewMenuSections.h"
#include "ui/main/mainmenus/ZoneMenuSections.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"

namespace {

// These codes are matched against nCode in the zone callback below, so each must stay equal to the
// number the sender of the command uses.
constexpr int kZoneOptionsCommand = 10021;
constexpr int kZoneContextMenuCommand = 10024;
constexpr int kZoneVideoSettingsMenuCommand = 10032;
// The Zone Manager's synchronisation entries are items from this id on, in entry order.
constexpr int kZoneSyncFirstItemId = 1;

// The Zone Manager's "Synchronize" menu below its button: the chosen entry's index, or -1.
int ShowZoneSyncMenu(HWND hButton, const RECT& rcScreen, const std::vector<SZoneSyncEntry>& aEntries)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromHwnd(hButton), nullptr);
    if (!pRoot)
        return -1;
    // The id comes from the entry's index, and a separator uses up an index without getting an id.
    // For {A, separator, B} the ids are 1 and 3; choosing B gives 3 - 1 = 2, which is B's place in
    // aEntries. Numbering only the real items would break that subtraction.
    for (size_t i = 0; i < aEntries.size(); ++i) {
        const SZoneSyncEntry& entry = aEntries[i];
        if (entry.bSeparator)
            (void)pRoot->AddSeparator();
        else
            (void)pRoot->AddItem(kZoneSyncFirstItemId + static_cast<int>(i), entry.strText,
                                 entry.bEnabled ? 0 : kVXMenuDisabled);
    }
    VXMenuResult result;
    // The rectangle passed to Track has the button's left and right edges, but its top and bottom
    // are both rcScreen.bottom, so it is a line along the button's lower edge.
    bool bDestroyed = false;
    (void)menu.Track(result, VXRect(rcScreen.left, rcScreen.bottom, rcScreen.right, rcScreen.bottom), &bDestroyed);
    // An id of 0 becomes -1 here and fails the lower bound. The range check also keeps the caller
    // from indexing past aEntries, and a menu reported as destroyed yields -1 whatever id it
    // carries.
    const int nIndex = result.m_nId - kZoneSyncFirstItemId;
    return !bDestroyed && nIndex >= 0 && nIndex < static_cast<int>(aEntries.size()) ? nIndex : -1;
}

} // namespace

std::unique_ptr<VXCommandHandler> MakeMainMenuSection(int nMenu)
{
    switch (nMenu) {
    case kMainMenuFile:
        return std::make_unique<CFileMenuSection>();
    case kMainMenuEdit:
        return std::make_unique<CEditMenuSection>(true);
    case kMainMenuView:
        return std::make_unique<CViewMenuSection>();
    case kMainMenuPlayer:
        return std::make_unique<CPlayerMenuSection>(true);
    case kMainMenuTools:
        // The file list is looked up on each call, so the section gets the list that is current
        // when its menu is made.
        return std::make_unique<CToolsMenuSection>(GetMainMenuServices().GetLibraryFileList());
    case kMainMenuHelp:
        return std::make_unique<CHelpMenuSection>();
    case kMainMenuNavigation:
        LogLine(eLogGeneral, u"MainMenus", u"Navigation menu");
        // The favorites belong to the navigation tree and are only borrowed. Without a tree the
        // pointer is null, and the section then offers just its commands.
        return std::make_unique<CTreeFavoritesMenuSection>(MainTreeFavorites());
    case kMainMenuQuickPlay:
        return std::make_unique<CQuickPlayMenuSection>();
    case kMainMenuMode:
        return std::make_unique<CUIModeMenuSection>(false, -1);
    case kMainMenuZones:
        return std::make_unique<CZonesMenuSection>();
    default:
        return nullptr;
    }
}

// The leading section has to be added first, because sections appear in the order they are added.
// The return value 1 means that the menu was tracked, even if the user dismissed it without
// choosing.
int ShowFileListMenu(CZNFileListCtrl& list, int x, int y, std::unique_ptr<VXCommandHandler> spLeading)
{
    CHVMenu menu(1, 1, VXWndRef::FromHwnd(list.GetHwnd()));
    if (spLeading)
        (void)menu.AddSection(CWString(), std::move(spLeading));
    auto spSection = std::make_unique<CFileListMenuSection>(&list);
    // The count must be read before the section is moved into the menu: after std::move spSection
    // is null, and the log line below still needs the number.
    const int nFiles = spSection->GetFiles().GetCount();
    if (!menu.AddSection(CWString(), std::move(spSection)))
        return 0;
    LogLine(eLogGeneral, u"MainMenus", u"File list menu for %d files", nFiles);
    (void)menu.TrackAtPoint(1, x, y);
    return 1;
}

// A zone command brings no window with it, so the menu gets an empty window reference. nZone may
// be -1, which the zone callback passes when the command came without a zone.
void ShowZonePlaybackMenu(int nZone, int x, int y)
{
    CHVMenu menu(1, 1, VXWndRef());
    if (menu.AddSection(CWString(), std::make_unique<CZonePlaybackMenuSection>(nZone, true, true, false)))
        (void)menu.TrackAtPoint(1, x, y);
}

void ShowZoneVideoSettingsMenu(int nZone, int x, int y)
{
    CHVMenu menu(1, 1, VXWndRef());
    if (menu.AddSection(CWString(), std::make_unique<CPlaybackSettingsMenuSection>(nZone)))
        (void)menu.TrackAtPoint(1, x, y);
}

void InstallMainMenus()
{
    // The makers are gathered in this local object and moved out as a whole, so every field has to
    // be set before InstallMenuSectionMakers is called.
    SMenuSectionMakers makers;
    makers.fnBarMenu = MakeMainMenuSection;
    makers.fnQuickPlay = [] {
        LogLine(eLogGeneral, u"MainMenus", u"Quick play menu");
        return std::make_unique<CQuickPlayMenuSection>();
    };
    makers.fnVolume = [] { return std::make_unique<CVolumeMenuSection>(); };
    makers.fnTreeItems = [](const std::vector<CHVViewInfo*>& apSelected) {
        return std::make_unique<CTreeItemMenuSection>(apSelected);
    };
    makers.fnFileList = [](CZNFileListCtrl& list) { return std::make_unique<CFileListMenuSection>(&list); };
    makers.fnCoverArt = [](const CMediaInfoArray& files) { return std::make_unique<CCoverArtMenuSection>(files); };
    makers.fnTray = [] {
        LogLine(eLogGeneral, u"MainMenus", u"Tray menu");
        return std::make_unique<CTrayMenuSection>();
    };
    makers.fnSchemeTree = [](int nCurrentScheme, HWND hOwner) {
        LogLine(eLogGeneral, u"MainMenus", u"View scheme tree menu");
        return std::make_unique<CViewSchemeTreeMenuSection>(nCurrentScheme, hOwner);
    };
    makers.fnViewFiles = [](CHVViewInfo& source, int nSectionMode, int nOption) {
        // nSectionMode is handed on unconverted although the caller and CSendToMenuSection use
        // different sets of constants. The assertion stops the build if either of these two pairs
        // drifts apart.
        static_assert(kFilesSectionPlayAdd == eSendToMenuPlayAdd && kFilesSectionAll == eSendToMenuBoth);
        return std::make_unique<CSendToMenuSection>(nullptr, &source, nOption == kFilesOptionPlayingNow, nSectionMode);
    };
    makers.fnViewStyle = [](const VXWndRef& refWindow, CHVViewInfo& viewInfo) {
        return std::make_unique<CViewStyleMenuSection>(refWindow, &viewInfo);
    };
    makers.fnMiniPlayer = [] { return std::make_unique<CMiniPlayerMenuSection>(); };
    // The same section class serves fnViewFiles, which passes a view as the source and no files;
    // here the files are given and the view is null.
    makers.fnFileCommands = [](const CMediaInfoArray& files) {
        return std::make_unique<CSendToMenuSection>(&files, nullptr, false, eSendToMenuBoth);
    };
    // The return type is spelled out because the two branches return unique_ptrs to different
    // classes, from which a lambda cannot deduce one type.
    makers.fnDisplayName = [](int nZone, bool bDisplayView) -> std::unique_ptr<VXCommandHandler> {
        if (bDisplayView)
            return std::make_unique<CEngineDisplayMenuSection>(nZone, false);
        return std::make_unique<CUIModeMenuSection>(false, nZone);
    };
    InstallMenuSectionMakers(std::move(makers));
    InstallDisplayMenu();
    // Unlike fnFileList, which only makes a section, this callback shows the complete menu. The
    // lambda unpacks the point and leaves out the leading section, so such a menu holds the file
    // list section alone.
    SetFileListMenuMaker(
        [](CZNFileListCtrl& list, POINT ptScreen) { return ShowFileListMenu(list, ptScreen.x, ptScreen.y); });

    // The earlier callback is copied into fnBefore before the new services are added. Looking it
    // up when a command arrives could find this very lambda and recurse without end.
    SPlayerZoneServices zoneServices;
    // The zone commands that the windows carry out; the rest go to what was installed before.
    zoneServices.fnRunInterfaceCommand =
        [fnBefore = GetPlayerZoneServices().fnRunInterfaceCommand](CPlayerZone* pZone, int nCode, intptr_t nParam) {
            const int nZone = pZone ? pZone->GetZoneIndex() : -1;
            // The point comes packed as two 16-bit screen coordinates.
            const int x = static_cast<short>(nParam & 0xFFFF);
            // The cast to short restores the sign, since points left of or above the primary
            // monitor are negative. An nParam of 0x0064FF38 gives x = -200 and y = 100; without
            // the cast x would be 65336.
            const int y = static_cast<short>((nParam >> 16) & 0xFFFF);
            switch (nCode) {
            case kZoneOptionsCommand: {
                // The dialog's result is dropped, so the command counts as handled even when the
                // user cancels.
                SOptionsRequest request;
                request.hParent = GetCommandFrameWindow();
                request.nStartPage = kOptionsPagePlayback;
                request.nZoneIndex = nZone;
                (void)RunOptionsDialog(request);
                return true;
            }
            case kZoneContextMenuCommand:
                ShowZonePlaybackMenu(nZone, x, y);
                return true;
            case kZoneVideoSettingsMenuCommand:
                ShowZoneVideoSettingsMenu(nZone, x, y);
                return true;
            default:
                // The parameter goes on in its packed form, because only the three codes above are
                // known to carry what this lambda reads from it.
                return fnBefore(pZone, nCode, nParam);
            }
        };
    // bUseCurrentFiles is written only after OK. On cancel the caller gets false and its variable
    // keeps the value it had.
    zoneServices.fnAskAutomaticPlaylist = [](bool& bUseCurrentFiles) {
        CAutomaticPlaylistDlg dialog;
        if (dialog.DoModal() != IDOK)
            return false;
        bUseCurrentFiles = dialog.m_bUseSelectionAsSeed != 0;
        return true;
    };
    AddPlayerZoneServices(std::move(zoneServices));
    (void)SetZoneSyncMenuHandler(&ShowZoneSyncMenu);
}
