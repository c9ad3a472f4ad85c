/*
 * Fills popup levels for a playback zone and carries out the choices made in them. The sections
 * share no state: each holds a zone number, which ResolveZone turns into an index again on every
 * Fill and Execute, so -1 follows the current zone. Engine items come from RunEngineMenu, whose
 * third argument is the step: 0 and 1 add items to a popup, 2 runs the chosen one.
 * CZonePlaybackMenuSection and CDivantaDisplayMenuSection mostly nest the other sections, while
 * items added with AddCommandItem carry their own command code and parameter.
 */
#include "ui/main/mainmenus/ZoneMenuSections.h"

#include <memory>

#include "app/core/UICore.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/mainmenus/PlayerMenuSections.h"
#include "ui/main/mainmenus/QuickPlayMenuSections.h"
#include "ui/main/mainmenus/SendToMenuSection.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr int kSetUIModeCode = 22000;
constexpr int kApplyUIModeCode = 22009;
constexpr int kZoneValueToggle = -1;
constexpr int kZoneValueRestoreMaximize = -5;

// Items of the playback settings.
constexpr int kSettingsItem = 1000;
constexpr int kTVSettingsItem = 1001;
// Filter items use 10 plus their index, so they can't collide with the fixed values 0 to 3, 8 and
// 9 that share item id 1000.
constexpr int kSettingsFilterBase = 10;
constexpr int kSettingsSelectFilters = 8;
constexpr int kSettingsCopyGraph = 9;
constexpr int kEngineCapabilityImages = 28;

// Volume modes.
constexpr int kVolumeItem = 1000;

// The zone's index, or -1 when it names none.
int ResolveZone(int nZone)
{
    IMainMenuServices& services = GetMainMenuServices();
    const int nIndex = nZone == -1 ? services.GetCurrentZone() : nZone;
    // With three zones, 0 to 2 pass and 3 gives -1. The current zone is checked in the same way,
    // so callers need only test for a negative result.
    return nIndex >= 0 && nIndex < services.GetZoneCount() ? nIndex : -1;
}

// The chosen item's own value is the last one in the array, so an item in a submenu and one on the
// top level read alike. An empty array gives 0, which is also the value of "Display Settings...".
int LastValue(const VXMenuResult& chosen)
{
    const int nLevels = chosen.m_anValues.GetCount();
    return nLevels > 0 ? chosen.m_anValues[nLevels - 1] : 0;
}

bool IsAnyOf(int nValue, std::initializer_list<int> anValues)
{
    for (const int n : anValues)
        if (n == nValue)
            return true;
    return false;
}

} // namespace

intptr_t MakeZoneParameter(int nZone, int nValue)
{
    // Zone -1 gives a top byte of 0 and zone 0 gives 1. The mask keeps a negative value's sign
    // bits out of the zone byte: zone 0 with -5 becomes 0x01FFFFFB. The unsigned arithmetic keeps
    // the shift well defined for high zone numbers.
    return static_cast<intptr_t>((static_cast<uint32_t>(nZone + 1) << 24) |
                                 (static_cast<uint32_t>(nValue) & 0x00FFFFFFu));
}

// ---- Zone playback

int CZonePlaybackMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    const int nZone = ResolveZone(m_nZone);
    const int nKind = m_bEngineKind ? 1 : 0;
    // The order of these blocks is the order on screen: UI modes, display items, the engine's
    // first group, the player sections and settings, then the engine's second group.
    if (m_bUIModes) {
        (void)menu.AddSection(CWString(), std::make_unique<CUIModeMenuSection>(true, m_nZone), pPopup);
        pPopup->AddSeparator();
    }
    if (m_bFullMenu && nZone >= 0 && IsAnyOf(services.GetEngineKind(nZone), {1, 2})) {
        (void)menu.AddSection(CWString(), std::make_unique<CEngineDisplayMenuSection>(m_nZone, false), pPopup);
        pPopup->AddSeparator();
    }
    // The separator depends on the return value, so an engine that reports nothing added doesn't
    // leave a stray line in the menu.
    if (nZone >= 0 && services.RunEngineMenu(nZone, nKind, 0, pPopup, nullptr))
        pPopup->AddSeparator();
    if (m_bFullMenu) {
        // In UI mode 0 the player, quick play and send-to sections are left out, but the playback
        // settings below are still added.
        if (NormalizeUIMode(services.GetUIMode()) != 0) {
            (void)menu.AddSection(Translate(u"Player"), std::make_unique<CPlayerMenuSection>(false), pPopup);
            (void)menu.AddSection(Translate(u"Quick Play"), std::make_unique<CQuickPlayMenuSection>(), pPopup);
            CMediaInfoArray playing;
            services.GetPlayingNowList(playing);
            // Holds just the playing track: CopyRange gets the same index as first and last. With
            // no current entry (a negative index) the list stays empty, and the section is still
            // added.
            CMediaInfoArray current(playing.GetDatabase());
            if (playing.GetCurrent() >= 0)
                current.CopyRange(playing, playing.GetCurrent(), playing.GetCurrent());
            (void)menu.AddSection(
                Translate(u"Send To (playing track)"),
                std::make_unique<CSendToMenuSection>(&current, nullptr, false, eSendToMenuDestinations), pPopup);
            pPopup->AddSeparator();
        }
        (void)menu.AddSection(CWString(), std::make_unique<CPlaybackSettingsMenuSection>(m_nZone), pPopup);
        pPopup->AddSeparator();
    }
    if (nZone >= 0 && services.RunEngineMenu(nZone, nKind, 1, pPopup, nullptr))
        pPopup->AddSeparator();
    return 1;
}

int CZonePlaybackMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    // The zone is resolved again here, so a section made with -1 acts on the zone that is current
    // when the item is chosen, not when the menu was filled.
    if (const int nZone = ResolveZone(m_nZone); nZone >= 0)
        (void)GetMainMenuServices().RunEngineMenu(nZone, 0, 2, nullptr, &chosen);
    return 1;
}

// ---- UI modes

int CUIModeMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    VXMenuLevel* pModes = pPopup;
    if (m_bDisplayItems) {
        bool bFullScreen = false;
        // The return value tells whether the zone has a display state to switch; bFullScreen then
        // only picks the wording, as both captions send the same parameter. Without such a state
        // the item depends on the UI mode: mode 0 offers mode 2, mode 1 offers nothing, and the
        // others send -2.
        if (services.GetZoneDisplayState(m_nZone, bFullScreen)) {
            (void)AddCommandItem(menu, pPopup, HVC_SET_ZONE_UI_MODE,
                                 MakeZoneParameter(m_nZone, kZoneValueRestoreMaximize), kMenuItemPost,
                                 Translate(bFullScreen ? u"Restore" : u"Maximize"));
        } else {
            switch (NormalizeUIMode(services.GetUIMode())) {
            case 0:
                (void)AddCommandItem(menu, pPopup, kSetUIModeCode, 2, kMenuItemPost);
                break;
            case 1:
                break;
            default:
                (void)AddCommandItem(menu, pPopup, kApplyUIModeCode, -2, kMenuItemPost);
                break;
            }
        }
        (void)AddCommandItem(menu, pPopup, HVC_DETACHED_DISPLAY, MakeZoneParameter(m_nZone, kZoneValueToggle),
                             kMenuItemPost);
        // With the display items present the four modes move into "More"; otherwise pModes is
        // still pPopup and they are added directly.
        pModes = pPopup->AddSubmenu(Translate(u"More"));
    }
    for (const int nMode : {0, 1, 2, 3})
        (void)AddCommandItem(menu, pModes, kSetUIModeCode, nMode, kMenuItemPost);
    return 1;
}

// ---- Engine display

int CEngineDisplayMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    const int nZone = ResolveZone(m_nZone);
    if (nZone < 0)
        return 1;
    for (const int nPhase : {0, 1})
        if (services.RunEngineMenu(nZone, 2, nPhase, pPopup, nullptr))
            pPopup->AddSeparator();
    return 1;
}

int CEngineDisplayMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    if (const int nZone = ResolveZone(m_nZone); nZone >= 0)
        (void)GetMainMenuServices().RunEngineMenu(nZone, 2, 2, nullptr, &chosen);
    // Sent after the engine has handled the choice, and also when the zone could not be resolved.
    if (m_bSwitchDisplay) {
        HVCommand command;
        command.code = kApplyUIModeCode;
        command.param = 2;
        (void)GetMenuServices().SendCommand(command);
    }
    return 1;
}

// ---- Playback settings

int CPlaybackSettingsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    const int nZone = ResolveZone(m_nZone);
    // Without a zone the kind is -1, which matches none of the kinds tested below, so those tests
    // need no zone check of their own.
    const int nKind = nZone >= 0 ? services.GetEngineKind(nZone) : -1;
    CWStringArray aFilters;
    if (nZone >= 0 && IsAnyOf(nKind, {2, 3, 10, 11})) {
        (void)aFilters.Split(services.GetEngineFilterList(nZone).View(), u"|", false, ESplitEmpty::DropAll);
    }
    // The engines' settings dialogs other than the display's are not in this program: their
    // items are greyed.
    const DWORD dwSettings = services.HasEngineSettings() ? 0 : kVXMenuDisabled;
    // A filter entry is two flag characters followed by the name. "10Decoder" as the third entry
    // starts the second group, is greyed, shows "Decoder" and gets the value 12. DropAll removes
    // empty entries, so the first character can be read without a length check.
    if (aFilters.GetCount() > 0) {
        VXMenuLevel* pFilters = pPopup->AddSubmenu(Translate(u"GStreamer Filters"));
        bool bGroupSeparated = false;
        for (int i = 0; i < aFilters.GetCount(); ++i) {
            const CWString& strEntry = aFilters[i];
            // One separator is enough for the whole list: it goes before the first entry flagged
            // '1', and later flagged entries follow without another.
            if (!bGroupSeparated && strEntry[0] == u'1') {
                pFilters->AddSeparator();
                bGroupSeparated = true;
            }
            const bool bDisabled = strEntry.GetLength() > 1 && strEntry[1] == u'0';
            pFilters->AddItem(kSettingsItem, strEntry.MidFrom(2), bDisabled ? kVXMenuDisabled : 0,
                              kSettingsFilterBase + i);
        }
        if (IsAnyOf(nKind, {2, 3})) {
            pFilters->AddSeparator();
            pFilters->AddItem(kSettingsItem, Translate(u"Select Filters..."),
                              services.HasFilterSelection() ? 0 : kVXMenuDisabled, kSettingsSelectFilters);
        }
        pFilters->AddItem(kSettingsItem, Translate(u"Copy graph info to clipboard"), 0, kSettingsCopyGraph);
    }
    pPopup->AddItem(kSettingsItem, Translate(u"Display Settings..."),
                    services.HasDisplaySettings() ? 0 : kVXMenuDisabled, 0);
    if (nZone >= 0 && (services.HasEngineCapability(nZone, kEngineCapabilityImages) || nKind == 12))
        pPopup->AddItem(kSettingsItem, Translate(u"Image Playback Settings..."), dwSettings, 1);
    if (nKind == 10)
        pPopup->AddItem(kSettingsItem, Translate(u"DVD Playback Settings..."), dwSettings, 2);
    if (IsAnyOf(nKind, {3, 5}))
        pPopup->AddItem(kSettingsItem, Translate(u"Video Playback Settings..."), dwSettings, 3);
    if (nKind == 11)
        pPopup->AddItem(kTVSettingsItem, Translate(u"TV Playback Settings..."),
                        services.HasTVOptions() ? 0 : kVXMenuDisabled, 0);
    return 1;
}

int CPlaybackSettingsMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    const int nZone = ResolveZone(m_nZone);
    const int nValue = LastValue(chosen);
    // Tested ahead of the general settings branch, which has the same item id and would otherwise
    // pass value 8 to RunEngineSettings. This branch also runs without a zone, with an empty file
    // type.
    if (chosen.m_nId == kSettingsItem && nValue == kSettingsSelectFilters) {
        CWStringArray aTypes;
        aTypes.Add(nZone >= 0 ? services.GetNowPlayingFileType(nZone) : CWString());
        services.RunFilterSelection(nZone, aTypes);
    } else if (chosen.m_nId == kSettingsItem && nZone >= 0) {
        // Receives the remaining values unchanged: 0 to 3 for the dialogs, 9 for copying the graph
        // info, and 10 upwards for filters, where the filter's index is the value minus 10.
        services.RunEngineSettings(nZone, nValue);
    } else if (chosen.m_nId == kTVSettingsItem) {
        services.ShowTVOptions(m_nZone);
    }
    return 1;
}

// ---- Volume

int CVolumeMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    (void)AddCommandItem(menu, pPopup, HVC_VOLUME_UP, 1, kMenuItemCommand);
    (void)AddCommandItem(menu, pPopup, HVC_VOLUME_DOWN, 1, kMenuItemCommand);
    (void)AddCommandItem(menu, pPopup, HVC_MUTE, 0, kMenuItemCommand);
    pPopup->AddSeparator();
    const int nMode = GetMainMenuServices().GetVolumeMode();
    const char16_t* const apszModes[] = {u"Application Volume", u"Internal Volume (audio only)", u"System Volume"};
    // The loop index serves as mode number, as item value and as index into the captions, so the
    // order of apszModes must match the numbers GetVolumeMode returns.
    for (int i = 0; i < 3; ++i)
        pPopup->AddItem(kVolumeItem, Translate(apszModes[i]), nMode == i ? kVXMenuChecked : 0, i);
    return 1;
}

int CVolumeMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // The command items are told apart by their data text and go to the shared ExecuteItem; only
    // the mode items are handled here. The player is notified after the mode is set, so that it
    // finds the new one.
    if (chosen.m_strDataText == kMenuItemCommand)
        return ExecuteItem(chosen, menu);
    if (chosen.m_nId == kVolumeItem) {
        GetMainMenuServices().SetVolumeMode(LastValue(chosen));
        HVCommand command;
        command.code = HVC_NOTIFY_PLAYER;
        command.param = 2;
        (void)GetMenuServices().SendCommand(command);
    }
    return 0;
}

// ---- The full-screen interface's display menu

int CDivantaDisplayMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    (void)menu.AddSection(Translate(u"Display"), std::make_unique<CEngineDisplayMenuSection>(-1, false), pPopup);
    // The playback section that follows has both the UI modes and the full menu turned off, so it
    // adds only the two groups of the engine's kind 1 menu. It is given the zone current now,
    // while the display section above keeps -1 and resolves it later.
    pPopup->AddSeparator();
    (void)menu.AddSection(
        CWString(),
        std::make_unique<CZonePlaybackMenuSection>(GetMainMenuServices().GetCurrentZone(), false, false, true), pPopup);
    pPopup->AddSeparator();
    pPopup->AddItem(-1, Translate(u"Cancel"));
    return 1;
}
