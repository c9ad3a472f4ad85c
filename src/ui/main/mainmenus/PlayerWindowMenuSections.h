#pragma once
// Menus outside the views: CTrayMenuSection, the tray icon's (open, quick play, send the
// playing track, transport, restore, exit); CMiniPlayerMenuSection, the mini player's (the
// same start, skins, its two window options, shuffle and repeat, return and exit);
// CLanguageMenuSection, the language list of the Tools menu. Every own item carries an
// identifier of its own, so a translation that gives two items one text never runs the other.
// Thread: the UI thread.

#include "ui/main/menus/MenuSection.h"

// The mini player's own items.
enum EMiniPlayerItem : int {
    eMiniAlwaysOnTop = 1,
    eMiniInactiveTransparent = 2,
    eMiniReturn = 3,
    eMiniExit = 4,
};

inline constexpr int kLanguageItem = 1000;

class CTrayMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
};

class CMiniPlayerMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};

class CLanguageMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};

// The "Send To" section over the current zone's playing entry (empty without one).
void AddPlayingTrackSendTo(VXMenuLevel* pPopup, CHVMenu& menu, const CWString& strCaption);
