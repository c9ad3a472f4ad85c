#pragma once
// CSkinsMenuSection: the View menu's "Skins" submenu: the skin manager command and "Skin
// Effects..." (the effects dialog), then the standard skins found in the skins folder beside
// the program (shown only when there is a choice), the chosen one checked. Choosing one stores it as "Standard View
// Skin", which the skin loading reads at start, and posts 33012, which applies a skin of the loaded skin's family at
// once and tells the user that one of another family is used from the next start. Thread: the UI thread.

#include "core/WStringArray.h"
#include "ui/main/menus/MenuSection.h"

inline constexpr int kSkinMenuStandardSkin = 1000;
inline constexpr int kSkinMenuEffects = 1002;

// The folder names under the skins folder, sorted without regard to case.
CWStringArray ListStandardSkins();

class CSkinsMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;
};
