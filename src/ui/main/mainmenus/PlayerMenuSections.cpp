/*
 * Builds the Player menu with its nested sections and turns zone choices into commands or service
 * calls. A Fill adds its own items and may hand submenus to further sections through
 * menu.AddSection, so the tree grows from CPlayerMenuSection down to the zone synchronisation.
 * Command items carry a code and a parameter and are not handled by an Execute here. The two zone
 * sections work with identifier ranges instead: Fill adds the zone index to a base and Execute
 * subtracts it again, so both sides must change together.
 */
#include "ui/main/mainmenus/PlayerMenuSections.h"

#include <memory>

#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/mainmenus/SendToMenuSection.h"
#include "ui/main/mainmenus/ZoneMenuSections.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr int kOptionStopAfter = 119;
constexpr int kOptionJumps = 120;
constexpr int kOptionPlayerTools = 0;
constexpr int kOptionNoPreview = 89;
constexpr int kOptionZones = 22;
constexpr int kShowLocationCode = 22003;

struct SPreviewMode {
    const char16_t* pszText; // null: a separator
    int nParam;
};
// Start and length are packed as start * 4096 + length. Starting 30 seconds in gives 30 * 4096 =
// 122880, so 122885 plays 5 seconds from there and 122940 plays 60. From the beginning the start
// is 0 and the number is just the length. The rows appear in the menu in this order.
constexpr SPreviewMode kPreviewModes[] = {
    {u"Play Entire Song", 0},
    {nullptr, 0},
    {u"Play Warp Speed Preview (from 30 seconds in)", 122881},
    {u"Play 5 Second Preview (from 30 seconds in)", 122885},
    {u"Play 10 Second Preview (from 30 seconds in)", 122890},
    {u"Play 30 Second Preview (from 30 seconds in)", 122910},
    {u"Play 1 Minute Preview (from 30 seconds in)", 122940},
    {u"Play 2 Minute Preview (from 30 seconds in)", 123000},
    {u"Play 3 Minute Preview (from 30 seconds in)", 123060},
    {nullptr, 0},
    {u"Play Warp Speed Preview (from beginning)", 1},
    {u"Play 5 Second Preview (from beginning)", 5},
    {u"Play 10 Second Preview (from beginning)", 10},
    {u"Play 30 Second Preview (from beginning)", 30},
    {u"Play 1 Minute Preview (from beginning)", 60},
    {u"Play 2 Minute Preview (from beginning)", 120},
    {u"Play 3 Minute Preview (from beginning)", 180},
};

void AddSeparatedCommands(CHVMenu& menu, VXMenuLevel* pPopup, std::initializer_list<int> anCodes)
{
    // 0 is taken as a separator, so a command with code 0 cannot be listed this way. The items get
    // AddCommandItem's default parameter; a command that needs another one is added by a direct
    // call.
    for (const int nCode : anCodes) {
        if (nCode == 0)
            pPopup->AddSeparator();
        else
            (void)AddCommandItem(menu, pPopup, nCode);
    }
}

} // namespace

int CPlayerMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    AddSeparatedCommands(menu, pPopup, {HVC_PLAY_PAUSE, HVC_PLAYER_STOP});
    if (services.IsOption(kOptionStopAfter))
        (void)AddCommandItem(menu, pPopup, 10036, -1);
    AddSeparatedCommands(menu, pPopup, {0, HVC_PREVIOUS, HVC_NEXT, 0, HVC_REWIND, HVC_FAST_FORWARD});
    if (services.IsOption(kOptionJumps)) {
        (void)AddCommandItem(menu, pPopup, 10035, 10000);
        (void)AddCommandItem(menu, pPopup, 10034, 30000);
    }
    pPopup->AddSeparator();
    if (services.IsOption(kOptionPlayerTools))
        (void)AddCommandItem(menu, pPopup, 10047);

    VXMenuLevel* pShuffle = pPopup->AddSubmenu(Translate(u"Shuffle"));
    // These items share one command code and differ only in its parameter; the Repeat submenu
    // below is built the same way.
    for (const int nMode : {3, 4, 5})
        (void)AddCommandItem(menu, pShuffle, HVC_SHUFFLE_MODE, nMode);
    pShuffle->AddSeparator();
    (void)AddCommandItem(menu, pShuffle, HVC_SHUFFLE_MODE, 2, kMenuItemCommand);
    (void)AddCommandItem(menu, pShuffle, 10041);
    VXMenuLevel* pRepeat = pPopup->AddSubmenu(Translate(u"Repeat"));
    for (const int nMode : {1, 2, 3})
        (void)AddCommandItem(menu, pRepeat, HVC_CONTINUOUS_MODE, nMode);
    pPopup->AddSeparator();

    // The term is fetched once because it is both the submenu's caption and the end of its first
    // item's "Show ..." text, which keeps the two alike.
    const CWString strPlayingNow = services.GetProductTerm(kTermPlayingNow);
    VXMenuLevel* pPlayingNow = pPopup->AddSubmenu(strPlayingNow);
    (void)AddCommandItem(menu, pPlayingNow, kShowLocationCode, 1, nullptr, Translate(u"Show ") + strPlayingNow);
    (void)AddCommandItem(menu, pPlayingNow, 21024);
    pPlayingNow->AddSeparator();
    (void)AddCommandItem(menu, pPlayingNow, HVC_SHUFFLE_MODE, 2);
    AddSeparatedCommands(menu, pPlayingNow, {10040, 25014, 0, 25015});

    (void)menu.AddSection(Translate(u"Volume"), std::make_unique<CVolumeMenuSection>(), pPopup);
    (void)menu.AddSection(Translate(u"Playback Options"), std::make_unique<CPlaybackOptionsMenuSection>(), pPopup);
    // The section is given the zone that is current while the menu is being filled.
    if (m_bDisplayOptions)
        (void)menu.AddSection(Translate(u"Display Options"),
                              std::make_unique<CZonePlaybackMenuSection>(services.GetCurrentZone(), false, true, false),
                              pPopup);
    return 1;
}

int CPlaybackOptionsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    AddSeparatedCommands(menu, pPopup, {HVC_SONWERK, 10021, 0});
    (void)AddCommandItem(menu, pPopup, 10030, -1);
    (void)menu.AddSection(Translate(u"Preview Mode"), std::make_unique<CPreviewModeMenuSection>(), pPopup);
    pPopup->AddSeparator();
    (void)menu.AddSection(CWString(), std::make_unique<CZonesMenuSection>(), pPopup);
    return 1;
}

int CPreviewModeMenuSection::IsAvailable()
{
    // This option works the other way round from kOptionZones: when it is set, the section is
    // hidden.
    return GetMainMenuServices().IsOption(kOptionNoPreview) ? 0 : 1;
}

int CPreviewModeMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    // The table holds untranslated texts, which are translated on each fill. The nParam of a
    // separator row is not read.
    for (const SPreviewMode& mode : kPreviewModes) {
        if (!mode.pszText)
            pPopup->AddSeparator();
        else
            (void)AddCommandItem(menu, pPopup, HVC_PREVIEW_MODE, mode.nParam, nullptr, Translate(mode.pszText));
    }
    return 1;
}

// ---- Zones

int CZonesMenuSection::IsAvailable()
{
    return GetMainMenuServices().IsOption(kOptionZones) ? 1 : 0;
}

int CZonesMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    const int nCurrent = services.GetCurrentZone();
    // The zone index travels in the identifier: zone 2 becomes 2002. Execute accepts identifiers
    // up to 2999, so indexes 0 to 999 fit.
    for (int i = 0; i < services.GetZoneCount(); ++i)
        pPopup->AddItem(kZoneItemFirst + i, services.GetZoneName(i), i == nCurrent ? kVXMenuChecked : 0);
    pPopup->AddSeparator();
    (void)menu.AddSection(Translate(u"Synchronize Current Zone"), std::make_unique<CZoneSyncMenuSection>(), pPopup);
    pPopup->AddSeparator();
    // The text is asked for with parameter -1, the same value Execute posts for this item.
    pPopup->AddItem(kZoneItemNext, GetMenuServices().GetCommandText(HVC_SET_CURRENT_ZONE, -1, true));
    pPopup->AddItem(kZoneItemManager, Translate(u"Zone Manager..."));
    return 1;
}

int CZonesMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    if (chosen.m_nId == kZoneItemManager) {
        GetMainMenuServices().RunZoneManager();
    } else if (chosen.m_nId >= kZoneItemNext && chosen.m_nId <= 2999) {
        HVCommand command;
        command.code = HVC_SET_CURRENT_ZONE;
        // 2003 gives zone 3, and kZoneItemNext gives 1999 - 2000 = -1. That works only while
        // kZoneItemNext stays exactly one below kZoneItemFirst.
        command.param = chosen.m_nId - kZoneItemFirst;
        (void)GetMenuServices().PostCommand(command);
    }
    return 1;
}

// Offers both directions for every zone but the current one. The identifiers overlap those of
// CZonesMenuSection (1000 is the manager there and "From" zone 0 here), so this has to remain a
// section with its own Execute.
int CZoneSyncMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    const int nZones = services.GetZoneCount();
    // A single zone has no partner. The greyed line says so, and its identifier 0 falls in neither
    // range of Execute.
    if (nZones < 2) {
        pPopup->AddItem(0, Translate(u"requires at least two zones"), kVXMenuDisabled);
        return 1;
    }
    const int nCurrent = services.GetCurrentZone();
    for (int i = 0; i < nZones; ++i)
        if (i != nCurrent)
            pPopup->AddItem(kZoneSyncFromFirst + i, Translate(u"From ") + services.GetZoneName(i));
    pPopup->AddSeparator();
    pPopup->AddItem(kZoneSyncToAll, Translate(u"To All Other Zones"));
    for (int i = 0; i < nZones; ++i)
        if (i != nCurrent)
            pPopup->AddItem(kZoneSyncToFirst + i, Translate(u"To ") + services.GetZoneName(i));
    return 1;
}

int CZoneSyncMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    const int nCurrent = services.GetCurrentZone();
    // The first argument is the zone that changes, the second the zone it is taken from. With zone
    // 0 current, "From" zone 2 is 1002 and calls (0, 2), while "To" zone 2 is 2002 and calls (2,
    // 0). kZoneSyncToAll gives 1999 - 2000 = -1 as the target for all other zones, so the first
    // range must end below it.
    if (chosen.m_nId >= kZoneSyncFromFirst && chosen.m_nId < kZoneSyncToAll)
        services.SynchronizeZones(nCurrent, chosen.m_nId - kZoneSyncFromFirst);
    else if (chosen.m_nId >= kZoneSyncToAll && chosen.m_nId <= 2999)
        services.SynchronizeZones(chosen.m_nId - kZoneSyncToFirst, nCurrent);
    return 1;
}
