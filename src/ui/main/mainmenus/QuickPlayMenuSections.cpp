/*
 * Lets the user browse the playing list, library, playlists, drives and folders in submenus and
 * play what is chosen. Fill adds little more than the root of each source; OnSubmenuOpening asks
 * the services or the file system for one level when the user gets there. Library and playlist
 * nodes are identified by their chain of captions, drives and folders by a path in the data text.
 * The Execute methods that handle file choices read the Shift key, gather the files and end in
 * PlayQuickPlayChoice. Playing-list entries are ordinary commands instead.
 */
#include "ui/main/mainmenus/QuickPlayMenuSections.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "library/filelists/MediaInfoArray.h"
#include "system/associations/FileAssociations.h"
#include "system/files/PathText.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/Translation.h"
#include "system/window/MessagePump.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/commands/OtherCommandHandler.h"
#include "ui/main/mainmenus/FolderGathering.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/mainmenus/SendToMenuSection.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr int kOptionQuickPlay = 12;
constexpr int kOptionFolders = 3;

// The choosable submenu of a level that has levels below it, else a plain item.
void AddNode(VXMenuLevel* pPopup, int nId, const CWString& strName, bool bSubmenu,
             const CWString& strDataText = CWString())
{
    // The submenu form carries the identifier and data text as well, so a level can be chosen
    // itself and Execute can treat it like a plain item.
    if (bSubmenu)
        pPopup->AddSubmenu(strName, nId, true, 0, strDataText);
    else
        pPopup->AddItem(nId, strName, 0, 0, strDataText);
}

// The library tree's path of a record: the names below the library's root caption.
CWStringArray LibraryTreePath(const VXMenuResult& record)
{
    // The captions are the only record of where a node sits, so the names from
    // GetLibraryTreeChildren must be shown unaltered. With the root caption followed by "Artists"
    // and "Name", the result is "Artists", "Name". Choosing the root itself gives an empty path.
    CWStringArray aPath = GetCaptionPath(record);
    (void)TrimPathToRoot(aPath, GetMainMenuServices().GetProductTerm(kTermLibrary), false);
    if (aPath.GetCount() > 0)
        aPath.RemoveAt(0); // the root caption stands for the tree's top
    return aPath;
}

// The playlist group path of a record: the names below the playlists' root caption.
CWString PlaylistPath(const VXMenuResult& record)
{
    CWStringArray aPath = GetCaptionPath(record);
    // A record whose captions do not contain the playlists' root gives an empty path, not a path
    // made of unrelated captions.
    if (!TrimPathToRoot(aPath, GetMainMenuServices().GetProductTerm(kTermPlaylists), true))
        return CWString();
    return JoinPath(aPath);
}

} // namespace

void PlayQuickPlayChoice(const CMediaInfoArray& files, bool bShift)
{
    IMainMenuServices& services = GetMainMenuServices();
    // An empty list never reaches PlayFiles; the user gets a message instead. The Execute methods
    // rely on this and pass on whatever they gathered, even nothing.
    if (files.GetCount() == 0) {
        services.ShowInformation(Translate(u"This selection has no playable files."));
        return;
    }
    services.PlayFiles(files, bShift);
}

// ---- The browser

int CQuickPlayMenuSection::IsAvailable()
{
    return GetMainMenuServices().IsOption(kOptionQuickPlay) ? 1 : 0;
}

int CQuickPlayMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    (void)menu.AddSection(CWString(), std::make_unique<CPlayingNowListMenuSection>(), pPopup);
    (void)menu.AddSection(CWString(), std::make_unique<CLibraryTreeMenuSection>(), pPopup);
    (void)menu.AddSection(CWString(), std::make_unique<CPlaylistsMenuSection>(), pPopup);
    (void)menu.AddSection(CWString(), std::make_unique<CDrivesMenuSection>(), pPopup);
    (void)menu.AddSection(CWString(), std::make_unique<CFolderBrowseMenuSection>(), pPopup);
    (void)AddCommandItem(menu, pPopup, HVC_PLAY_TV);
    pPopup->AddSeparator();
    // The two hints are greyed and have identifier 0, so they serve as text only.
    pPopup->AddItem(0, Translate(u"double-click to play an item with children"), kVXMenuDisabled);
    pPopup->AddItem(0, Translate(u"hold down SHIFT to 'Add to Playing Now'"), kVXMenuDisabled);
    return 1;
}

// ---- Playing now

int CPlayingNowListMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    // Added without entries; OnSubmenuOpening fills it, so the list is read when the user opens it
    // and not when the whole menu is built.
    pPopup->AddSubmenu(GetMainMenuServices().GetProductTerm(kTermPlayingNow));
    return 1;
}

int CPlayingNowListMenuSection::OnSubmenuOpening(VXMenuResult& record, CHVMenu& menu)
{
    CMediaInfoArray playing;
    GetMainMenuServices().GetPlayingNowList(playing);
    AddPlayingNowEntries(menu, static_cast<VXMenuLevel*>(record.m_pLevel), playing);
    return 1;
}

void AddPlayingNowEntries(CHVMenu& menu, VXMenuLevel* pPopup, const CMediaInfoArray& playing)
{
    (void)AddCommandItem(menu, pPopup, HVC_SHUFFLE_MODE, 2);
    pPopup->AddSeparator();
    // Limits the menu for very long lists: of 7000 entries the first 5000 are shown, with no line
    // for the rest.
    const int nCount = std::min(playing.GetCount(), kQuickPlayMaxEntries);
    for (int i = 0; i < nCount; ++i) {
        // Only the file name is shown, numbered from 1, while the command gets the index counted
        // from 0: the item "1. ..." plays entry 0.
        const CWString strName = GetPathFileName(playing.GetFieldByNameAt(i, u"Filename"));
        (void)AddCommandItem(menu, pPopup, HVC_PLAY_ENTRY, i, nullptr, CWString::FormatNew(u"%d. %s", i + 1, strName));
    }
}

// ---- Library tree

int CLibraryTreeMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    // The root has the node identifier, so choosing it plays the files of the empty tree path.
    // "All Files" has the other identifier and takes a different service call in Execute.
    VXMenuLevel* pRoot = pPopup->AddSubmenu(GetMainMenuServices().GetProductTerm(kTermLibrary), kQuickPlayNodeItem,
                                            true);
    pRoot->AddItem(kQuickPlayRootItem, Translate(u"All Files"));
    pRoot->AddSeparator();
    return 1;
}

int CLibraryTreeMenuSection::OnSubmenuOpening(VXMenuResult& record, CHVMenu& /*menu*/)
{
    std::vector<SMenuNode> aChildren;
    GetMainMenuServices().GetLibraryTreeChildren(LibraryTreePath(record), aChildren);
    auto* pPopup = static_cast<VXMenuLevel*>(record.m_pLevel);
    for (const SMenuNode& child : aChildren)
        AddNode(pPopup, kQuickPlayNodeItem, child.strName, child.bHasChildren);
    return 1;
}

int CLibraryTreeMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    // Shift is read before the files are gathered, because gathering can take a while and the key
    // may be released by then. The other Execute methods here do the same.
    const bool bShift = services.IsShiftDown();
    CMediaInfoArray files;
    if (chosen.m_nId == kQuickPlayRootItem)
        services.GetAllLibraryFiles(files);
    else if (chosen.m_nId == kQuickPlayNodeItem)
        services.GetLibraryTreeFiles(LibraryTreePath(chosen), files);
    else
        return 1;
    PlayQuickPlayChoice(files, bShift);
    return 1;
}

// ---- Playlists

int CPlaylistsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    // The root and all playlist nodes share one identifier. The caption path alone tells them
    // apart, which is why Execute does not test the identifier.
    pPopup->AddSubmenu(GetMainMenuServices().GetProductTerm(kTermPlaylists), kQuickPlayRootItem, true);
    return 1;
}

int CPlaylistsMenuSection::OnSubmenuOpening(VXMenuResult& record, CHVMenu& /*menu*/)
{
    std::vector<SMenuNode> aChildren;
    GetMainMenuServices().GetPlaylistChildren(PlaylistPath(record), aChildren);
    auto* pPopup = static_cast<VXMenuLevel*>(record.m_pLevel);
    for (const SMenuNode& child : aChildren)
        AddNode(pPopup, kQuickPlayRootItem, child.strName, child.bHasChildren);
    // Sorted once the whole level has been added; the library tree above keeps the order in which
    // the service returns its children.
    pPopup->SortItems(true);
    return 1;
}

int CPlaylistsMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    const bool bShift = services.IsShiftDown();
    CMediaInfoArray files;
    (void)services.GetPlaylistFiles(PlaylistPath(chosen), files);
    PlayQuickPlayChoice(files, bShift);
    return 1;
}

// ---- Drives

int CDrivesMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    const CWString strTitle = GetMainMenuServices().GetProductTerm(kTermDevices);
    // The title is also the data text, so the root's data text is not a drive path. Execute
    // therefore goes by the identifier: the root has kQuickPlayRootItem, the drives
    // kQuickPlayNodeItem.
    pPopup->AddSubmenu(strTitle, kQuickPlayRootItem, true, 0, strTitle);
    return 1;
}

int CDrivesMenuSection::OnSubmenuOpening(VXMenuResult& record, CHVMenu& /*menu*/)
{
    CWStringArray aPaths;
    CWStringArray aNames;
    GetMainMenuServices().GetDrives(aPaths, aNames);
    auto* pPopup = static_cast<VXMenuLevel*>(record.m_pLevel);
    // Paths and names are parallel arrays, and the shorter one sets the limit. The name is shown
    // and the path goes into the data text for Execute.
    for (int i = 0; i < aPaths.GetCount() && i < aNames.GetCount(); ++i)
        pPopup->AddItem(kQuickPlayNodeItem, aNames[i], 0, 0, aPaths[i]);
    return 1;
}

int CDrivesMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    const bool bShift = services.IsShiftDown();
    CMediaInfoArray files;
    // The root's data text names no drive: it gives no files.
    if (chosen.m_nId == kQuickPlayNodeItem)
        services.GetDriveFiles(chosen.m_strDataText, files);
    PlayQuickPlayChoice(files, bShift);
    return 1;
}

// ---- Computer folders

int CFolderBrowseMenuSection::IsAvailable()
{
    return GetMainMenuServices().IsOption(kOptionFolders) ? 1 : 0;
}

int CFolderBrowseMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    // No data text is given here, and that is how OnSubmenuOpening recognises the top level and
    // Execute knows that no folder was chosen.
    pPopup->AddSubmenu(GetMainMenuServices().GetProductTerm(kTermComputerFolders));
    return 1;
}

int CFolderBrowseMenuSection::OnSubmenuOpening(VXMenuResult& record, CHVMenu& /*menu*/)
{
    auto* pPopup = static_cast<VXMenuLevel*>(record.m_pLevel);
    if (record.m_strDataText.IsEmpty()) {
        // The top: the user's home folder and the whole file system.
        if (const char* pszHome = std::getenv("HOME"); pszHome && *pszHome)
            AddNode(pPopup, kQuickPlayRootItem, Translate(u"Home Folder"), true, CWString::FromUtf8(pszHome));
        AddNode(pPopup, kQuickPlayRootItem, Translate(u"File System"), true, u"/");
        return 1;
    }
    // Each child carries its full path, so the next level or Execute can use it directly without
    // putting captions together. Folders without subfolders become plain items that do not open.
    for (const SFolderChild& child : ListFolderChildren(record.m_strDataText))
        AddNode(pPopup, kQuickPlayRootItem, child.strName, child.bHasSubfolders, child.strPath);
    return 1;
}

int CFolderBrowseMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    const bool bShift = services.IsShiftDown();
    if (chosen.m_strDataText.IsEmpty())
        return 1;
    // There may be no busy display. Each later use tests for that, and without one the gathering
    // cannot be cancelled.
    std::unique_ptr<CBusyDisplay> spBusy = services.OpenBusyDisplay(Translate(u"Gathering files..."));
    // The display's Cancel is pressed between folders: what waits is handled before each one.
    const auto fnCancelled = [&spBusy] {
        if (!spBusy)
            return false;
        // The gathering runs on the UI thread, so a click on Cancel would stay in the queue unless
        // messages are handled here, before the state is asked for.
        PumpWindowMessages();
        return spBusy->IsCancelled();
    };
    const std::vector<CWString> astrNames = GatherFolderFiles(
        chosen.m_strDataText, [](const CWString& strType) { return IsPlayableFileType(strType); }, fnCancelled);
    // After a cancel the files found so far are dropped: nothing is played, and the message about
    // no playable files does not appear either.
    if (!spBusy || !spBusy->IsCancelled()) {
        CMediaInfoArray files;
        services.AddFilesByName(astrNames, files);
        PlayQuickPlayChoice(files, bShift);
    }
    // Reached after a cancel as well as after playing, so the display is closed on both paths.
    if (spBusy)
        spBusy->Destroy();
    return 1;
}
