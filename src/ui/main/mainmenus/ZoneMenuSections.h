#pragma once
// The context menus of a playback zone: the zone's playback menu (the player bar and the
// playback display), the UI-mode choices, the engine's display items, the playback settings of
// the engine in use, the volume menu and the full-screen interface's "Display" menu.
// Zone -1 is the current zone; an index that names no zone skips the engine's steps.
// Thread: the UI thread.

#include <cstdint>

#include "ui/main/menus/MenuSection.h"

inline constexpr int HVC_SET_ZONE_UI_MODE = 10038;
inline constexpr int HVC_DETACHED_DISPLAY = 10037;

// The parameter of the zone commands 10037 and 10038: (zone + 1) in the top byte, the value's
// low 24 bits below it.
intptr_t MakeZoneParameter(int nZone, int nValue);

class CZonePlaybackMenuSection final : public VXCommandHandler {
public:
    CZonePlaybackMenuSection(int nZone, bool bUIModes, bool bFullMenu, bool bEngineKind)
        : m_nZone(nZone), m_bUIModes(bUIModes), m_bFullMenu(bFullMenu), m_bEngineKind(bEngineKind)
    {
    }
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    int m_nZone;
    bool m_bUIModes;
    bool m_bFullMenu;
    bool m_bEngineKind;
};

class CUIModeMenuSection final : public VXCommandHandler {
public:
    CUIModeMenuSection(bool bDisplayItems, int nZone) : m_bDisplayItems(bDisplayItems), m_nZone(nZone) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;

private:
    bool m_bDisplayItems;
    int m_nZone;
};

class CEngineDisplayMenuSection final : public VXCommandHandler {
public:
    CEngineDisplayMenuSection(int nZone, bool bSwitchDisplay) : m_nZone(nZone), m_bSwitchDisplay(bSwitchDisplay) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    int m_nZone;
    bool m_bSwitchDisplay;
};

class CPlaybackSettingsMenuSection final : public VXCommandHandler {
public:
    explicit CPlaybackSettingsMenuSection(int nZone) : m_nZone(nZone) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    int m_nZone;
};

class CVolumeMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};

class CDivantaDisplayMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
};
