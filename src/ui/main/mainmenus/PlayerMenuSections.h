#pragma once
// The Player menu of the menu bar (and a zone menu's "Player" submenu), its "Playback
// Options", the preview modes, the list of playback zones and the zone synchronisation.
// Most items are commands of the current zone, whose answers also give the check marks.
// Thread: the UI thread.

#include "ui/main/menus/MenuSection.h"

// Item identifiers of the zone sections.
inline constexpr int kZoneItemManager = 1000;
inline constexpr int kZoneItemNext = 1999;
inline constexpr int kZoneItemFirst = 2000;
inline constexpr int kZoneSyncFromFirst = 1000;
inline constexpr int kZoneSyncToAll = 1999;
inline constexpr int kZoneSyncToFirst = 2000;

// The preview-mode command: low 12 bits the length in seconds (1: warp speed), the next 12
// bits the start in seconds; 0 plays whole songs.
inline constexpr int HVC_PREVIEW_MODE = 10031;
inline constexpr int HVC_SET_CURRENT_ZONE = 10011;

class CPlayerMenuSection final : public VXCommandHandler {
public:
    explicit CPlayerMenuSection(bool bDisplayOptions) : m_bDisplayOptions(bDisplayOptions) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;

private:
    bool m_bDisplayOptions;
};

class CPlaybackOptionsMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
};

class CPreviewModeMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int IsAvailable() override;
};

class CZonesMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
    int IsAvailable() override;
};

class CZoneSyncMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};
