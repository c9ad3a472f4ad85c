/*
 * Forwards requests for menu sections to functions held in one shared set, so the callers need no
 * link to the code that builds the sections. InstallMenuSectionMakers fills the set, and the
 * functions after it look up their entry at the moment of the call. A later install therefore
 * takes effect at once for new menus, while sections already made are unaffected.
 */
#include "ui/main/menus/MenuSectionMakers.h"

#include <utility>

#include "ui/main/menus/HVMenu.h"

namespace {

SMenuSectionMakers& Makers()
{
    // Built on first use, so the set is ready whichever function is called first.
    static SMenuSectionMakers s_makers;
    return s_makers;
}

} // namespace

void InstallMenuSectionMakers(SMenuSectionMakers makers)
{
    // Replaces the whole set, not single entries: a function left empty in the new set is gone
    // even if an earlier install had given it.
    Makers() = std::move(makers);
}

std::unique_ptr<VXCommandHandler> MakeBarMenuSection(int nMenu)
{
    // Calling an empty std::function throws std::bad_function_call, hence the test before the
    // call; the functions below follow the same pattern.
    return Makers().fnBarMenu ? Makers().fnBarMenu(nMenu) : nullptr;
}

std::unique_ptr<VXCommandHandler> MakeQuickPlaySection()
{
    return Makers().fnQuickPlay ? Makers().fnQuickPlay() : nullptr;
}

std::unique_ptr<VXCommandHandler> MakeVolumeSection()
{
    return Makers().fnVolume ? Makers().fnVolume() : nullptr;
}

std::unique_ptr<VXCommandHandler> MakeDisplayNameSection(int nZone, bool bDisplayView)
{
    return Makers().fnDisplayName ? Makers().fnDisplayName(nZone, bDisplayView) : nullptr;
}

std::unique_ptr<VXCommandHandler> MakeTreeItemSection(const std::vector<CHVViewInfo*>& apSelected)
{
    return Makers().fnTreeItems ? Makers().fnTreeItems(apSelected) : nullptr;
}

std::unique_ptr<VXCommandHandler> MakeFileListSection(CZNFileListCtrl& list)
{
    return Makers().fnFileList ? Makers().fnFileList(list) : nullptr;
}

std::unique_ptr<VXCommandHandler> MakeCoverArtSection(const CMediaInfoArray& files)
{
    return Makers().fnCoverArt ? Makers().fnCoverArt(files) : nullptr;
}

int AddFileCommandsSection(CHVMenu& menu, const CMediaInfoArray& files)
{
    // Returns before AddSection, so the menu is left untouched.
    if (!Makers().fnFileCommands)
        return 0;
    return menu.AddSection(CWString(), Makers().fnFileCommands(files));
}

std::unique_ptr<VXCommandHandler> MakeTraySection()
{
    return Makers().fnTray ? Makers().fnTray() : nullptr;
}

std::unique_ptr<VXCommandHandler> MakeMiniPlayerSection()
{
    return Makers().fnMiniPlayer ? Makers().fnMiniPlayer() : nullptr;
}

std::unique_ptr<VXCommandHandler> MakeSchemeTreeSection(int nCurrentScheme, HWND hOwner)
{
    return Makers().fnSchemeTree ? Makers().fnSchemeTree(nCurrentScheme, hOwner) : nullptr;
}

std::unique_ptr<VXCommandHandler> MakeViewFilesSection(CHVViewInfo& source, int nSectionMode, int nOption)
{
    return Makers().fnViewFiles ? Makers().fnViewFiles(source, nSectionMode, nOption) : nullptr;
}

std::unique_ptr<VXCommandHandler> MakeViewStyleSection(const VXWndRef& refWindow, CHVViewInfo& viewInfo)
{
    return Makers().fnViewStyle ? Makers().fnViewStyle(refWindow, viewInfo) : nullptr;
}
