/*
 * Offers the destinations for a set of files and sends the files to the chosen one. The
 * constructor copies the files and settles the mode, Fill lays out the submenus for that mode, and
 * OnSubmenuOpening adds the devices later. Each item describes its destination through its
 * identifier plus a value, data text or caption. Execute fetches the files again when a view is
 * bound, lets BuildDestination decode the item into a CSendToInfo, and calls SendFiles. What Fill
 * stores in an item and what BuildDestination reads must therefore stay in step.
 */
#include "ui/main/mainmenus/SendToMenuSection.h"

#include "core/NumberText.h"
#include "library/root/HVDBCore.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/commands/SendToInfo.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr int kOptionMorePlayOptions = 13;
constexpr int kOptionWebServer = 18;
constexpr int kOptionGallery = 19;
constexpr int kOptionPictavo = 23;
constexpr int kOptionBurner = 31;

// The gallery destinations and the option each needs.
struct SGalleryItem {
    int nOption;
    const char16_t* pszName;
};
// The option decides whether a row is shown at all; AddNamedItem then decides whether it is
// greyed.
constexpr SGalleryItem kGalleryItems[] = {{113, u"Share to Web..."},
                                          {146, u"Facebook..."},
                                          {154, u"Flickr..."},
                                          {148, u"Local Web Gallery..."},
                                          {147, u"Menalto Gallery..."}};

// The zone index as decimal text, kept as an item's data text; BuildDestination turns it back with
// ParseLeadingInt.
CWString ZoneText(int nZone)
{
    return CWString::FormatNew(u"%d", nZone);
}

// A destination item that is greyed when it cannot be carried out here.
void AddNamedItem(VXMenuLevel* pPopup, IMainMenuServices& services, const char16_t* pszName)
{
    // Availability is asked with the untranslated name, while the caption is translated. The
    // caption is also what BuildDestination later hands to SetExternal.
    pPopup->AddItem(kSendToItemByName, Translate(pszName),
                    services.IsDestinationAvailable(CWString(pszName)) ? 0 : kVXMenuDisabled);
}

// The devices submenu's text: the product's term with its "&" shown as itself, not taken for an
// access key.
CWString DevicesMenuText(IMainMenuServices& services)
{
    // Fill uses this text as the caption and OnSubmenuOpening compares against it, so both must
    // get it from here. "A & B" becomes "A && B" in both places.
    CWString strText = services.GetProductTerm(kTermDevices);
    strText.Replace(u"&", u"&&");
    return strText;
}

} // namespace

void AddPlayOptionItems(VXMenuLevel* pPopup, bool bSingle, bool bHideRadio)
{
    IMainMenuServices& services = GetMainMenuServices();
    CWStringArray aKindNames;
    GetSendToKindNames(aKindNames);
    CWStringArray aOptions;
    GetPlayActionNames(true, aOptions, services.GetProductTerm(kTermPlayingNow));
    const int nZones = services.GetZoneCount();
    // A single pass puts the options straight into pPopup with no zone. Otherwise each zone gets a
    // submenu of its own, named after the zone when there is more than one.
    const int nPasses = bSingle ? 1 : nZones;
    for (int nPass = 0; nPass < nPasses; ++nPass) {
        VXMenuLevel* pTarget = pPopup;
        if (!bSingle) {
            CWString strTitle = aKindNames[eSendToPlay];
            if (nZones > 1)
                strTitle += u" (" + services.GetZoneName(nPass) + u")";
            pTarget = pPopup->AddSubmenu(strTitle);
        }
        // Empty text means that no particular zone was named, which BuildDestination turns into
        // -1. With two zones the passes store "0" and "1".
        const CWString strData = bSingle || nZones <= 1 ? CWString() : ZoneText(nPass);
        int j = 0;
        for (int i = 0; i < aOptions.GetCount(); ++i) {
            if (aOptions[i].IsEmpty()) {
                pTarget->AddSeparator();
                continue;
            }
            // The number counts options and not array positions, because an empty name is a
            // separator. For "A", "", "B" the last one has i = 2 but option 1. It is counted
            // before the skip below, so leaving out an option does not renumber those after it;
            // the numbers must match the ePlayAction values.
            const int nOption = j++;
            if (nOption == ePlayActionPlayAll || (nOption == ePlayActionPlayAsRadio && bHideRadio))
                continue;
            pTarget->AddItem(kSendToItemPlay, aOptions[i], 0, nOption, strData);
        }
    }
}

// The file list is copied, so the caller's may go away. pSource is kept as a plain pointer and
// used in Execute, so the view information must live as long as the section. Without the option
// for more play choices, eSendToMenuMorePlay falls back to just Play and Add.
CSendToMenuSection::CSendToMenuSection(const CMediaInfoArray* pFiles, CHVViewInfo* pSource, bool bPlayingNow, int nMode)
    : m_pSource(pSource), m_nMode(nMode), m_bPlayingNow(bPlayingNow)
{
    if (pFiles)
        m_files = *pFiles;
    if (m_nMode == eSendToMenuMorePlay && !GetMainMenuServices().IsOption(kOptionMorePlayOptions))
        m_nMode = eSendToMenuPlayAdd;
}

int CSendToMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    VXMenuLevel* pTarget = pPopup;
    if (m_nMode != eSendToMenuDestinations) {
        pPopup->AddItem(kSendToItemPlay, Translate(u"Play"), 0, ePlayActionPlay);
        // Files that already come from the playing list are not offered for adding to it.
        if (!m_bPlayingNow)
            pPopup->AddItem(kSendToItemPlay, Translate(u"Add to ") + services.GetProductTerm(kTermPlayingNow), 0,
                            ePlayActionAdd);
        switch (m_nMode) {
        case eSendToMenuMorePlay:
        case eSendToMenuNoRadio:
            pTarget = pPopup->AddSubmenu(Translate(u"More Play Options"));
            // This mode is completed here because Fill returns early for it below. For
            // eSendToMenuMorePlay only the submenu is made here; its items follow after the check
            // for files.
            if (m_nMode == eSendToMenuNoRadio)
                AddPlayOptionItems(pTarget, true, true);
            break;
        case eSendToMenuSendTo:
            pTarget = pPopup->AddSubmenu(Translate(u"Send To"));
            break;
        case eSendToMenuBoth: {
            AddPlayOptionItems(pPopup->AddSubmenu(Translate(u"More Play Options")), true, false);
            pPopup->AddSeparator();
            pTarget = pPopup->AddSubmenu(Translate(u"Send To"));
            break;
        }
        default:
            break;
        }
    }
    if (m_nMode == eSendToMenuPlayAdd || m_nMode == eSendToMenuNoRadio)
        return 1;
    // An empty list counts as no files only without a bound view: with one, the files are not
    // fetched until Execute.
    if (m_files.GetCount() == 0 && !m_pSource) {
        pTarget->AddItem(kSendToItemPlay, Translate(u"no files selected"), kVXMenuDisabled);
        return 1;
    }
    if (m_nMode == eSendToMenuMorePlay) {
        AddPlayOptionItems(pTarget, true, false);
        return 1;
    }
    CSendToInfo last;
    CWString strLastText;
    // Only these two modes offer the last destination. The item stores nothing but its text;
    // BuildDestination asks the services for the destination again when it is chosen.
    if ((m_nMode == eSendToMenuDestinations || m_nMode == eSendToMenuSendTo) &&
        services.GetLastDestination(last, strLastText) && last.m_nKind != eSendToNone) {
        pTarget->AddItem(kSendToItemLast, strLastText);
        pTarget->AddSeparator();
    }
    AddPlayOptionItems(pTarget, false, false);
    AddPlaylists(pTarget, services);
    // Filled when it opens: device detection is waited for only then.
    pTarget->AddSubmenu(DevicesMenuText(services));
    AddEmailWeb(pTarget, services);
    AddExternal(pTarget, services);
    return 1;
}

void CSendToMenuSection::AddPlaylists(VXMenuLevel* pTarget, IMainMenuServices& services)
{
    CWStringArray aKindNames;
    GetSendToKindNames(aKindNames);
    VXMenuLevel* pPlaylists = pTarget->AddSubmenu(aKindNames[eSendToPlaylist]);
    // The empty data text sets this apart from existing playlists: BuildDestination turns it into
    // playlist 0, which stands for a new one.
    pPlaylists->AddItem(kSendToItemPlaylist, Translate(u"Create Playlist..."), 0, 0, CWString());
    pPlaylists->AddSeparator();
    CWStringArray aPaths;
    services.GetPlaylistPaths(aPaths);
    // The full path is used to place the item and is also its data text, by which the playlist is
    // found again when chosen.
    for (int i = 0; i < aPaths.GetCount(); ++i)
        pPlaylists->AddItemByPath(kSendToItemPlaylist, aPaths[i], 0, 0, aPaths[i]);
}

void CSendToMenuSection::AddEmailWeb(VXMenuLevel* pTarget, IMainMenuServices& services)
{
    VXMenuLevel* pEmail = pTarget->AddSubmenu(Translate(u"Email / Web"));
    AddNamedItem(pEmail, services, u"Mail Recipient...");
    if (services.IsOption(kOptionWebServer))
        AddNamedItem(pEmail, services, u"Web or FTP Server...");
    // Without the gallery option no submenu is added; with it, each row of kGalleryItems still
    // needs its own option.
    if (!services.IsOption(kOptionGallery))
        return;
    VXMenuLevel* pGallery = pEmail->AddSubmenu(Translate(u"Gallery"));
    for (const SGalleryItem& item : kGalleryItems)
        if (services.IsOption(item.nOption))
            AddNamedItem(pGallery, services, item.pszName);
}

void CSendToMenuSection::AddExternal(VXMenuLevel* pTarget, IMainMenuServices& services)
{
    CWStringArray aKindNames;
    GetSendToKindNames(aKindNames);
    VXMenuLevel* pExternal = pTarget->AddSubmenu(aKindNames[eSendToExternal]);
    CWStringArray aTools;
    // The tools are told apart by caption alone, since all items in this submenu share
    // kSendToItemByName.
    services.GetExternalToolNames(aTools);
    for (int i = 0; i < aTools.GetCount(); ++i)
        pExternal->AddItem(kSendToItemByName, aTools[i]);
    pExternal->AddSeparator();
    AddNamedItem(pExternal, services, u"VO Vozover");
    // The photo program lives in the program folder, which has none on this system.
    if (services.IsOption(kOptionPictavo) && services.IsDestinationAvailable(u"Pictavo"))
        pExternal->AddItem(kSendToItemByName, Translate(u"Pictavo"));
    pExternal->AddItem(kSendToItemByName, Translate(u"Default Editor"));
    pExternal->AddSeparator();
    pExternal->AddItem(kSendToItemByName, Translate(kAddEditProgramsText));
}

int CSendToMenuSection::OnSubmenuOpening(VXMenuResult& record, CHVMenu& /*menu*/)
{
    IMainMenuServices& services = GetMainMenuServices();
    // Other submenus of this section open through here too and were already filled by Fill, so
    // they are left alone with 0.
    if (record.m_strText != DevicesMenuText(services))
        return 0;
    auto* pPopup = static_cast<VXMenuLevel*>(record.m_pLevel);
    if (services.IsOption(kOptionBurner)) {
        CWStringArray aKindNames;
        GetSendToKindNames(aKindNames);
        // The burner is shown greyed when there is none, but left out altogether when its option
        // is off.
        pPopup->AddItem(kSendToItemBurner, aKindNames[eSendToBurner], services.HasBurner() ? 0 : kVXMenuDisabled);
        pPopup->AddSeparator();
    }
    CWStringArray aKeys;
    CWStringArray aNames;
    services.GetDevices(aKeys, aNames);
    // Keys and names belong together by index. The name is shown; the key becomes the data text
    // that SetHandheld receives.
    for (int i = 0; i < aKeys.GetCount() && i < aNames.GetCount(); ++i)
        pPopup->AddItem(kSendToItemDevice, aNames[i], 0, 0, aKeys[i]);
    return 1;
}

// Decodes the chosen item into target and returns false when there is nothing to send to. The two
// flags are only ever cleared here, so the caller must set them to true first.
bool CSendToMenuSection::BuildDestination(const VXMenuResult& chosen, CSendToInfo& target, bool& bRecordRecent,
                                          bool& bRemember)
{
    IMainMenuServices& services = GetMainMenuServices();
    const int nLevels = chosen.m_anValues.GetCount();
    // The values hold one number per menu level; the last belongs to the chosen item and is the
    // option number set in AddPlayOptionItems or Fill.
    const int nValue = nLevels > 0 ? chosen.m_anValues[nLevels - 1] : 0;
    switch (chosen.m_nId) {
    case kSendToItemPlay: {
        // Plain Play and Add without a zone are not recorded as recent destinations. The same
        // actions chosen for a certain zone are.
        if (chosen.m_strDataText.IsEmpty() && (nValue == ePlayActionPlay || nValue == ePlayActionAdd))
            bRecordRecent = false;
        const int nZone = chosen.m_strDataText.IsEmpty() ? -1 : ParseLeadingInt(chosen.m_strDataText);
        target.SetPlayAction(nValue, -1, nZone);
        // Play with an empty file list falls back to the library's list, if there is one. This
        // comes after Execute has fetched a bound view's files, so it also applies when the view
        // gave none.
        if (m_files.GetCount() == 0)
            if (const CMediaInfoArray* pLibrary = services.GetLibraryFileList())
                m_files = *pLibrary;
        return true;
    }
    case kSendToItemPlaylist:
        // A path that no longer names a playlist makes a new one.
        target.SetPlaylist(chosen.m_strDataText.IsEmpty() ? 0 : services.FindPlaylist(chosen.m_strDataText));
        return true;
    case kSendToItemBurner:
        target.Reset();
        target.m_nKind = eSendToBurner;
        return true;
    case kSendToItemDevice:
        target.SetHandheld(chosen.m_strDataText);
        return true;
    case kSendToItemByName:
        target.SetExternal(chosen.m_strText);
        // This entry opens the editing of programs and is no destination, so it is not to be
        // remembered as the last one. It is recognised by its translated caption.
        if (chosen.m_strText == Translate(kAddEditProgramsText))
            bRemember = false;
        return true;
    case kSendToItemLast: {
        CWString strText;
        // Fails when no last destination is stored or its kind is eSendToNone; Execute then does
        // nothing.
        return services.GetLastDestination(target, strText) && target.m_nKind != eSendToNone;
    }
    default:
        return false;
    }
}

int CSendToMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // Command items are passed on before any files are fetched, as they have no destination to
    // decode.
    if (chosen.m_strDataText == kMenuItemCommand)
        return ExecuteItem(chosen, menu);
    IMainMenuServices& services = GetMainMenuServices();
    if (m_pSource) {
        // Bound to the library: the destinations search the list (a gallery keeps its images).
        m_files = CMediaInfoArray(GetHVDB());
        (void)m_pSource->GetFiles(m_files, nullptr, -1);
    }
    // Clears the current entry, so a position left over from the copied list is not sent along.
    m_files.SetCurrent(-1);
    bool bRecordRecent = true;
    bool bRemember = true;
    CSendToInfo target;
    if (!BuildDestination(chosen, target, bRecordRecent, bRemember))
        return 1;
    // Sending comes first in the condition, so a failed send adds no recent destination. The item
    // and the menu must both allow the recording as well.
    if (services.SendFiles(m_files, target, bRemember, m_bPlayingNow) && bRecordRecent && menu.GetRecordRecent())
        services.AddRecentDestination(target);
    return 1;
}
