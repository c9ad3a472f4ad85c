/*
 * Fills the tray, mini player and language menus and carries out their own items. Most entries are
 * command items. In the mini player's menu these are marked with the data text kMenuItemCommand,
 * by which Execute tells them from its own small identifiers and passes them to ExecuteItem. Its
 * own items post a command or flip a stored window setting. The language list puts the language
 * name in the data text, and a successful switch is followed by a command to reload the interface.
 */
#include "ui/main/mainmenus/PlayerWindowMenuSections.h"

#include <memory>

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/mainmenus/ContextMenuServices.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/mainmenus/QuickPlayMenuSections.h"
#include "ui/main/mainmenus/SendToMenuSection.h"
#include "ui/main/mainmenus/SkinMenuSections.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/uicore/UIModes.h"

namespace {

constexpr int kPlayerWndCodeOpenFile = 20000;
constexpr int kPlayerWndCodeOpenUrl = 20001;
constexpr int kPlayerWndCodeStop = 10002;
constexpr int kPlayerWndCodeNext = 10003;
constexpr int kPlayerWndCodePrevious = 10004;
constexpr int kPlayerWndCodeShuffle = 10005;
constexpr int kPlayerWndCodeContinuous = 10006;
constexpr int kPlayerWndCodeSonwerk = 10016;
constexpr int kPlayerWndCodeRestoreWindow = 30004;
constexpr int kPlayerWndCodeSetUIMode = 22000;
constexpr int kPlayerWndSettingAlwaysOnTop = 4;
constexpr int kPlayerWndSettingInactiveTransparent = 5;

// The data text decides who handles the two open items: the mini player passes kMenuItemCommand so
// that its Execute recognises them, while the tray passes null, having no Execute of its own.
void AddOpenItems(CHVMenu& menu, VXMenuLevel* pPopup, const char16_t* pszDataText)
{
    (void)AddCommandItem(menu, pPopup, kPlayerWndCodeOpenFile, 0, pszDataText);
    (void)AddCommandItem(menu, pPopup, kPlayerWndCodeOpenUrl, 0, pszDataText);
    pPopup->AddSeparator();
    (void)menu.AddSection(Translate(u"Quick Play"), std::make_unique<CQuickPlayMenuSection>(), pPopup);
}

void PostCode(int nCode, intptr_t nParam)
{
    HVCommand command;
    command.code = nCode;
    command.param = nParam;
    (void)GetMenuServices().PostCommand(command);
}

// The mini player takes the changed setting up at once.
void ToggleSetting(int nId)
{
    IContextMenuServices& services = GetContextMenuServices();
    // Any nonzero value counts as on and becomes 0; 0 becomes 1. The value is stored before the
    // mini player is told, since ApplyWindowSettings is not given it. Without a UI core or a mini
    // player the setting is still stored.
    services.SetSetting(nId, services.GetSetting(nId) ? 0 : 1);
    const CHVUICore* pUICore = GetUICore();
    if (IHVSkinMiniPlayer* pMiniPlayer = pUICore ? pUICore->GetSkinMiniPlayer() : nullptr)
        pMiniPlayer->ApplyWindowSettings();
}

} // namespace

void AddPlayingTrackSendTo(VXMenuLevel* pPopup, CHVMenu& menu, const CWString& strCaption)
{
    CMediaInfoArray playing;
    GetMainMenuServices().GetPlayingNowList(playing);
    // Made for the same database as the list the entry comes from. It may be a local because the
    // CSendToMenuSection constructor copies the files it is pointed to. If the current index is
    // outside the list, this stays empty and the section shows its "no files selected" line.
    CMediaInfoArray current(playing.GetDatabase());
    if (playing.GetCurrent() >= 0 && playing.GetCurrent() < playing.GetCount())
        current.CopyEntry(playing, playing.GetCurrent());
    (void)menu.AddSection(
        strCaption, std::make_unique<CSendToMenuSection>(&current, nullptr, false, eSendToMenuDestinations), pPopup);
}

// ---- Tray

int CTrayMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    AddOpenItems(menu, pPopup, nullptr);
    AddPlayingTrackSendTo(pPopup, menu, Translate(u"Send To"));
    pPopup->AddSeparator();
    // 0 marks a separator here, as it does in the mini player's shuffle list below.
    for (const int nCode : {HVC_PLAY_PAUSE, kPlayerWndCodeStop, 0, kPlayerWndCodePrevious, kPlayerWndCodeNext, 0}) {
        if (nCode == 0)
            pPopup->AddSeparator();
        else
            (void)AddCommandItem(menu, pPopup, nCode);
    }
    (void)AddCommandItem(menu, pPopup, kPlayerWndCodeRestoreWindow);
    (void)AddCommandItem(menu, pPopup, HVC_EXIT, 0, kMenuItemPost);
    return 1;
}

// ---- Mini player

int CMiniPlayerMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IContextMenuServices& services = GetContextMenuServices();
    AddOpenItems(menu, pPopup, kMenuItemCommand);
    AddPlayingTrackSendTo(pPopup, menu, Translate(u"Send To (playing track)"));
    pPopup->AddSeparator();
    (void)AddCommandItem(menu, pPopup, kPlayerWndCodeSonwerk, 0, kMenuItemCommand);
    (void)menu.AddSection(Translate(u"Skins"), std::make_unique<CSkinsMenuSection>(true), pPopup);
    VXMenuLevel* pOptions = pPopup->AddSubmenu(Translate(u"Options"));
    // The check mark reflects the setting at the time of filling; the identifier leads Execute to
    // the matching ToggleSetting call.
    pOptions->AddItem(eMiniAlwaysOnTop, Translate(u"Always on Top"),
                      services.GetSetting(kPlayerWndSettingAlwaysOnTop) ? kVXMenuChecked : 0);
    pOptions->AddItem(eMiniInactiveTransparent, Translate(u"Inactive Transparent"),
                      services.GetSetting(kPlayerWndSettingInactiveTransparent) ? kVXMenuChecked : 0);
    pOptions->AddSeparator();
    VXMenuLevel* pShuffle = pPopup->AddSubmenu(Translate(u"Shuffle"));
    // 0 is used up as the separator, so a shuffle mode numbered 0 could not be listed in this
    // loop.
    for (const int nParam : {3, 4, 5, 0, 2}) {
        if (nParam == 0)
            pShuffle->AddSeparator();
        else
            (void)AddCommandItem(menu, pShuffle, kPlayerWndCodeShuffle, nParam, kMenuItemCommand);
    }
    VXMenuLevel* pRepeat = pPopup->AddSubmenu(Translate(u"Repeat"));
    for (const int nParam : {1, 2, 3})
        (void)AddCommandItem(menu, pRepeat, kPlayerWndCodeContinuous, nParam, kMenuItemCommand);
    pPopup->AddSeparator();
    pPopup->AddItem(eMiniReturn, Translate(u"Return to ") + GetUIModeName(0));
    pPopup->AddItem(eMiniExit, Translate(u"Exit"));
    return 1;
}

int CMiniPlayerMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // This test has to come first: the switch below looks only at the identifier, and the values 1
    // to 4 have a meaning there only for items this section added itself.
    if (chosen.m_strDataText == kMenuItemCommand)
        return ExecuteItem(chosen, menu);
    switch (chosen.m_nId) {
    case eMiniExit:
        PostCode(HVC_EXIT, 0);
        break;
    case eMiniReturn:
        // The mode command toggles back out of the mini player.
        PostCode(kPlayerWndCodeSetUIMode, 1);
        break;
    case eMiniAlwaysOnTop:
        ToggleSetting(kPlayerWndSettingAlwaysOnTop);
        break;
    case eMiniInactiveTransparent:
        ToggleSetting(kPlayerWndSettingInactiveTransparent);
        break;
    default:
        break;
    }
    return 1;
}

// ---- Language

int CLanguageMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    CTranslationHelper* pHelper = GetTranslationHelper();
    // Without a translation helper there is nothing to list, and 0 is returned instead of the
    // usual 1.
    if (!pHelper)
        return 0;
    CWStringArray aNames;
    (void)aNames.Split(pHelper->GetLanguages(), u"|", false, ESplitEmpty::DropAll);
    const int nCurrent = pHelper->GetCurrentLanguageIndex();
    // Counts only the names that were added, since the current language's index is compared with
    // this count and not with the array position.
    int nIndex = 0;
    for (int i = 0; i < aNames.GetCount(); ++i) {
        if (aNames[i].IsEmpty())
            continue;
        // All languages share one identifier. The caption is translated, so the name as the helper
        // gave it goes into the data text, where Execute finds it whatever the caption says.
        pPopup->AddItem(kLanguageItem, Translate(aNames[i]), nIndex == nCurrent ? kVXMenuChecked : 0, 0, aNames[i]);
        ++nIndex;
    }
    return 1;
}

int CLanguageMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    CTranslationHelper* pHelper = GetTranslationHelper();
    if (chosen.m_nId != kLanguageItem || !pHelper)
        return 1;
    // The interface is reloaded only after a successful switch; if the switch fails, nothing is
    // posted and the menu just closes its work with 1.
    if (pHelper->SwitchLanguage(chosen.m_strDataText.View()))
        PostCode(HVC_RELOAD_UI, 0);
    return 1;
}
