#pragma once
// The quick-play browser: the playing-now list, the library's view-scheme tree, the playlists,
// the drives and the computer's folders as submenus filled level by level when they open;
// choosing an item (or double-clicking a level) plays what lies under it in the current zone,
// added to the playing-now list while Shift is held.
// Thread: the UI thread.

#include "ui/main/menus/MenuSection.h"

class CMediaInfoArray;

// The playing-now submenu lists this many entries at most.
inline constexpr int kQuickPlayMaxEntries = 5000;

// Item identifiers.
inline constexpr int kQuickPlayRootItem = 1000;
inline constexpr int kQuickPlayNodeItem = 2000;
inline constexpr int HVC_PLAY_ENTRY = 10015;

class CQuickPlayMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int IsAvailable() override;
};

class CPlayingNowListMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int OnSubmenuOpening(VXMenuResult& record, CHVMenu& menu) override;
};

class CLibraryTreeMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int OnSubmenuOpening(VXMenuResult& record, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};

class CPlaylistsMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int OnSubmenuOpening(VXMenuResult& record, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};

class CDrivesMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int OnSubmenuOpening(VXMenuResult& record, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};

class CFolderBrowseMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int OnSubmenuOpening(VXMenuResult& record, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
    int IsAvailable() override;
};

// The playing-now submenu's items: shuffle, then the first kQuickPlayMaxEntries entries, each
// playing its entry.
void AddPlayingNowEntries(CHVMenu& menu, VXMenuLevel* pPopup, const CMediaInfoArray& playing);

// Plays the files in the current zone (added while Shift is held), or says that the choice
// has no playable files.
void PlayQuickPlayChoice(const CMediaInfoArray& files, bool bShift);
