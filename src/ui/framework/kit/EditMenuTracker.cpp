/*
 * Fills a menu's root level in entry order, tracks it at the given screen point and passes back
 * the id left in the result; installing registers this function as the edits' menu tracker.
 */
#include "ui/framework/kit/EditMenuTracker.h"

#include "ui/framework/kit/Menu.h"

int TrackVXEditMenu(HWND hOwner, VXPoint ptScreen, const std::vector<SVXEditMenuEntry>& aEntries)
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromHwnd(hOwner), nullptr);
    for (const auto& entry : aEntries) {
        if (entry.nCommand == 0)
            pRoot->AddSeparator();
        else
            pRoot->AddItem(entry.nCommand, entry.strText, entry.bEnabled ? 0 : kVXMenuDisabled);
    }
    VXMenuResult result;
    menu.TrackAt(result, ptScreen.x, ptScreen.y);
    return result.m_nId;
}

void InstallVXEditMenuTracker()
{
    SetVXEditMenuTracker(TrackVXEditMenu);
}
