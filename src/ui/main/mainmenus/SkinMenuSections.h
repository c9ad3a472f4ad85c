#pragma once
// CSkinsMenuSection: the View menu's "Skins" submenu: the skin manager command and "Skin
// Effects..." (the effects dialog), then the standard skins found in the skins folder beside
// the program and the mini player's skins (each list shown only when there is a choice), the
// chosen one checked. The mini player's own menu leaves out the effects and the standard
// skins. Choosing a standard skin stores it as "Standard View Skin", which the skin loading
// reads at start, and posts 33012, which applies a skin of the loaded skin's family at once and
// tells the user that one of another family is used from the next start; choosing a mini skin
// stores it and posts 33012 with 1, which opens it in a mini player already shown.
// Thread: the UI thread.

#include "core/WStringArray.h"
#include "ui/main/menus/MenuSection.h"

inline constexpr int kSkinMenuStandardSkin = 1000;
inline constexpr int kSkinMenuMiniSkin = 1001;
inline constexpr int kSkinMenuEffects = 1002;

// The folder names under the skins folder, sorted without regard to case.
CWStringArray ListStandardSkins();

class CSkinsMenuSection final : public VXCommandHandler {
public:
    explicit CSkinsMenuSection(bool bMini = false) : m_bMini(bMini) {}

    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    void FillStandardSkins(VXMenuLevel* pPopup);
    static void FillMiniSkins(VXMenuLevel* pPopup);

    bool m_bMini;
};
