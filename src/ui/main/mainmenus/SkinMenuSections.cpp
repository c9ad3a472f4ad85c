/*
 * Fills the skins menu and applies what is picked from it. Fill puts what Execute needs into each
 * item's data text: "HVC" for a command item, the folder name for a standard skin, the path for a
 * mini skin. Execute stores the choice first and then posts HVC_APPLY_SKIN, so that whoever
 * handles the command finds the new skin already chosen.
 */
#include "ui/main/mainmenus/SkinMenuSections.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/afx/Wnd.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/skins/engine/StandardSkin.h"
#include "ui/skins/manager/SkinEffectsDlg.h"
#include "ui/skins/selection/SkinSelection.h"

namespace {

constexpr int kCodeSkinManager = 23010;

} // namespace

CWStringArray ListStandardSkins()
{
    // A skins folder that can't be opened gives an empty list instead of an exception, and an
    // entry whose type can't be read is left out. Plain files are skipped as well.
    std::vector<CWString> aNames;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(StandardSkinFolder(CWString()).ToUtf8(), error)) {
        std::error_code typeError;
        if (entry.is_directory(typeError))
            aNames.push_back(CWString::FromUtf8(entry.path().filename().string()));
    }
    std::sort(aNames.begin(), aNames.end(),
              [](const CWString& a, const CWString& b) { return a.CompareNoCase(b.View()) < 0; });
    CWStringArray aSorted;
    for (const CWString& strName : aNames)
        aSorted.Add(strName);
    return aSorted;
}

int CSkinsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    (void)AddCommandItem(menu, pPopup, kCodeSkinManager, 0, u"HVC");
    if (!m_bMini)
        pPopup->AddItem(kSkinMenuEffects, Translate(u"Skin Effects..."), 0, 0, CWString());
    pPopup->AddSeparator();
    if (!m_bMini)
        FillStandardSkins(pPopup);
    FillMiniSkins(pPopup);
    return 1;
}

void CSkinsMenuSection::FillStandardSkins(VXMenuLevel* pPopup)
{
    // The folder is read anew at each Fill, so a skin folder added while the program runs shows up
    // the next time the menu is built.
    const CWStringArray aSkins = ListStandardSkins();
    LogLine(eLogGeneral, u"ContextMenus", u"Skins menu with %d skins", aSkins.GetCount());
    // One skin is no choice.
    if (aSkins.GetCount() < 2)
        return;
    const CWString strCurrent = GetChosenStandardSkinName();
    for (int i = 0; i < aSkins.GetCount(); ++i)
        pPopup->AddItem(kSkinMenuStandardSkin, aSkins[i], aSkins[i] == strCurrent ? kVXMenuChecked : 0, 0, aSkins[i]);
    pPopup->AddSeparator();
}

void CSkinsMenuSection::FillMiniSkins(VXMenuLevel* pPopup)
{
    CWStringArray aNames;
    std::map<CWString, CWString> mapPaths;
    CWString strCurrent;
    (void)EnumerateSkins(eSkinKindMini, aNames, mapPaths, strCurrent);
    if (aNames.GetCount() < 2)
        return;
    // The name is what the user sees and what is compared with the current skin; the path from the
    // map travels as data text, since Execute stores a path for mini skins.
    for (int i = 0; i < aNames.GetCount(); ++i)
        pPopup->AddItem(kSkinMenuMiniSkin, aNames[i], aNames[i] == strCurrent ? kVXMenuChecked : 0, 0,
                        mapPaths[aNames[i]]);
    pPopup->AddSeparator();
}

int CSkinsMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // Command items are told apart by their data text, not their id, so this test comes before the
    // ids are looked at.
    if (chosen.m_strDataText == u"HVC")
        return ExecuteItem(chosen, menu);
    if (chosen.m_nId == kSkinMenuEffects) {
        CSkinEffectsDlg dialog(CWnd::FromHandle(GetCommandFrameWindow()));
        (void)dialog.DoModal();
        return 1;
    }
    HVCommand command;
    command.code = HVC_APPLY_SKIN;
    if (chosen.m_nId == kSkinMenuMiniSkin) {
        SetCurrentSkinPath(eSkinKindMini, chosen.m_strDataText);
        LogLine(eLogGeneral, u"ContextMenus", u"Mini skin chosen: %s", chosen.m_strDataText.GetString());
        // The parameter tells the receiver that a mini skin was chosen. For a standard skin the
        // command goes out with its parameter untouched.
        command.param = eSkinKindMini;
        (void)GetMenuServices().PostCommand(command);
        return 1;
    }
    if (chosen.m_nId != kSkinMenuStandardSkin)
        return 0;
    const CWString strName = chosen.m_strDataText;
    // Picking the checked skin counts as handled but stores and posts nothing, which spares a
    // needless reload.
    if (strName == GetChosenStandardSkinName()) {
        LogLine(eLogGeneral, u"ContextMenus", u"Standard skin %s is in use already", strName.GetString());
        return 1;
    }
    // When the choice is not accepted, no command is posted, but the item still counts as handled.
    if (!ChooseStandardSkin(strName))
        return 1;
    LogLine(eLogGeneral, u"ContextMenus", u"Standard skin chosen: %s", strName.GetString());
    (void)GetMenuServices().PostCommand(command);
    return 1;
}
