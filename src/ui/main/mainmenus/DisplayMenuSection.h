#pragma once
// CDisplayMenuSection: the base factory's menu for the player bar's display: the playing
// file's tag, send-to and locate menus, the analysers, ratings and alternate text switches and
// the display's text templates. The application's factory shows its own display menu instead.
// Thread: the UI thread.

#include "ui/main/menus/MenuSection.h"

class CPlayerBarWnd;

enum EDisplayMenuItem : int {
    eDisplayMenuCustomize = 1000,
    eDisplayMenuTag = 1001,
    eDisplayMenuSpectrum = 1002,
    eDisplayMenuRatings = 1003,
    eDisplayMenuAlternateText = 1004,
};

class CDisplayMenuSection final : public VXCommandHandler {
public:
    // The bar is not owned and outlives the menu.
    explicit CDisplayMenuSection(CPlayerBarWnd* pBar) : m_pBar(pBar) {}

    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    void ShowPlayingFileProperties();

    CPlayerBarWnd* m_pBar;
};

// Start-up: the base factory makes this section for a player bar's display.
void InstallDisplayMenu();
