/*
 * Fills the File, Edit, View, Tools and Help menus and the Library submenu when a menu asks a
 * section for its contents. The Fill methods ask GetMainMenuServices for product options, the
 * interface mode and lists, then add command codes, separators, submenus and nested sections to
 * the popup. The order of these calls is the order on screen. File nests the Library section, and
 * Tools hands its own file list on to the send-to section. Each Fill reports 1, also where it
 * stops early.
 */
#include "ui/main/mainmenus/MainMenuSections.h"

#include <memory>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/mainmenus/FileToolMenuSections.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/mainmenus/NavigationMenuSections.h"
#include "ui/main/mainmenus/PlayerWindowMenuSections.h"
#include "ui/main/mainmenus/QuickPlayMenuSections.h"
#include "ui/main/mainmenus/SendToMenuSection.h"
#include "ui/main/mainmenus/SkinMenuSections.h"
#include "ui/main/mainmenus/ZoneMenuSections.h"
#include "ui/main/menus/HVMenu.h"

namespace {

// Ids for IsOption. kOptionNoHowTo works the other way round: when it is set a submenu is left
// out, while the others bring something in.
constexpr int kOptionAddViews = 51;
constexpr int kOptionLibraryList = 88;
constexpr int kOptionLibraryMenu = 118;
constexpr int kOptionLibraryOptions = 121;
constexpr int kOptionSmartlists = 131;
constexpr int kOptionSkins = 134;
constexpr int kOptionLibraryExtraEntry = 138;
constexpr int kOptionServerMode = 27;
constexpr int kOptionHelpFirst = 150;
constexpr int kOptionNoHowTo = 128;
constexpr int kOptionHelpExtra = 130;

// The first three codes are shared by the Library and the Tools menu, so a change here reaches
// both. The last two are added with a parameter and a text of their own.
constexpr int kCodeImport = 23000;
constexpr int kCodeSynchronizeLibrary = 23020;
constexpr int kCodeLibraryOptions = 23021;
constexpr int kCodeLibrary = 20025;
constexpr int kCodeServerMode = 22017;

// The library list's last entry with its option: the search for servers on the local network.
constexpr char16_t kLibraryServerSearchText[] = u"Search for Library Servers";

// Adds the codes in order; 0 stands for a separator.
void AddCommands(CHVMenu& menu, VXMenuLevel* pPopup, std::initializer_list<int> anCodes)
{
    for (const int nCode : anCodes) {
        if (nCode == 0)
            pPopup->AddSeparator();
        else
            (void)AddCommandItem(menu, pPopup, nCode);
    }
}

// Takes the command's usual text and swaps in a form without the ampersand, which marks the access
// key in Windows menus. A text that does not contain "E&xit", such as a translation, stays as it
// is.
void AddExitItem(CHVMenu& menu, VXMenuLevel* pPopup)
{
    CWString strText = GetMenuServices().GetCommandText(HVC_EXIT, 0, true);
    strText.Replace(u"E&xit", u"Exit");
    (void)AddCommandItem(menu, pPopup, HVC_EXIT, 0, kMenuItemPost, strText);
}

} // namespace

// ---- File

int CFileMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    AddCommands(menu, pPopup, {20000, 20001});
    (void)menu.AddSection(Translate(u"Quick Play"), std::make_unique<CQuickPlayMenuSection>(), pPopup);
    pPopup->AddSeparator();
    // The slim view gets a short menu, where the separator above is followed directly by Exit. In
    // the other modes the final 0 of the last list below sets Exit off from the items before it.
    if (services.GetUIMode() != kUIModeSlimView) {
        (void)menu.AddSection(Translate(u"Library"), std::make_unique<CLibraryMenuSection>(), pPopup);
        pPopup->AddSeparator();
        (void)AddCommandItem(menu, pPopup, 20015, -1);
        AddCommands(menu, pPopup, {20002, 0, 20024, 20003, 20004, 0});
    }
    AddExitItem(menu, pPopup);
    return 1;
}

// The option is tested here and not in CFileMenuSection::Fill, which adds this section without
// asking for it.
int CLibraryMenuSection::IsAvailable()
{
    return GetMainMenuServices().IsOption(kOptionLibraryMenu) ? 1 : 0;
}

int CLibraryMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    AddCommands(menu, pPopup, {kCodeImport, kCodeSynchronizeLibrary, kCodeLibraryOptions, 0});
    if (services.IsOption(kOptionLibraryList)) {
        CWStringArray aNames;
        services.GetLibraryNames(aNames);
        // Each library's item carries its name; the extra entry searches for library servers.
        if (services.IsOption(kOptionLibraryExtraEntry))
            aNames.Add(Translate(kLibraryServerSearchText));
        // The index travels as the command's parameter, so it must keep the order GetLibraryNames
        // gives. With three libraries the items carry 0, 1 and 2, and the search entry, added
        // last, carries 3. Placed earlier, it would shift the numbers of the libraries after it.
        for (int i = 0; i < aNames.GetCount(); ++i)
            (void)AddCommandItem(menu, pPopup, kCodeLibrary, i, nullptr, aNames[i]);
        pPopup->AddSeparator();
    }
    AddCommands(menu, pPopup, {20009, 20010});
    if (services.IsOption(kOptionLibrarySync))
        (void)AddCommandItem(menu, pPopup, 20026);
    // The leading 0 closes the group above whether or not the optional item was added to it.
    AddCommands(menu, pPopup, {0, 20011, 20012, 0, 20013});
    return 1;
}

// ---- Edit

int CEditMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    // The additional items stand first and bring their own closing separator, so the short form
    // does not begin with one.
    if (m_bFull) {
        AddCommands(menu, pPopup, {21005, 21004, 0});
        (void)AddCommandItem(menu, pPopup, 21012, -1);
        AddCommands(menu, pPopup, {21013, 0});
    }
    AddCommands(menu, pPopup, {21014, 21000, 21001, 0, 21002, 21003, 0, 21006, 21007, 0, 21008});
    return 1;
}

// ---- View

int CViewMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    (void)menu.AddSection(CWString(), std::make_unique<CViewSchemeMenuSection>(), pPopup);
    pPopup->AddSeparator();
    (void)menu.AddSection(CWString(), std::make_unique<CUIModeMenuSection>(false, -1), pPopup);
    pPopup->AddSeparator();
    // Modes other than the standard one end here, with just the view scheme and interface mode
    // sections.
    if (services.GetUIMode() != kUIModeStandard)
        return 1;
    if (services.IsOption(kOptionSkins)) {
        (void)menu.AddSection(Translate(u"Skins"), std::make_unique<CSkinsMenuSection>(), pPopup);
        pPopup->AddSeparator();
    }
    (void)menu.AddSection(Translate(u"Navigation"), std::make_unique<CTreeFavoritesMenuSection>(MainTreeFavorites()),
                          pPopup);
    (void)menu.AddSection(Translate(u"Split View"), std::make_unique<CSplitViewMenuSection>(), pPopup);
    pPopup->AddSeparator();
    AddCommands(menu, pPopup, {22016, 22002, 0});
    // The submenu gets its place in the popup now and is filled afterwards through pAddView. The
    // last command of this method goes to pPopup again.
    VXMenuLevel* pAddView = pPopup->AddSubmenu(Translate(u"Add View"));
    if (services.IsOption(kOptionAddViews))
        AddCommands(menu, pAddView, {25000, 25017, 0});
    (void)AddCommandItem(menu, pAddView, 21009);
    if (services.IsOption(kOptionSmartlists))
        (void)AddCommandItem(menu, pAddView, 21010);
    AddCommands(menu, pAddView, {21011, 0});
    // Built by hand because it carries more than a code: the window it applies to, which is null
    // when no view tab is active, and the viewsOnly mark.
    HVCommand command;
    command.code = 26009;
    command.withinWindow = services.GetActiveViewWindow();
    command.viewsOnly = 1;
    (void)menu.AddCommand(pPopup, nullptr, CWString(), command);
    return 1;
}

// ---- Tools

CToolsMenuSection::CToolsMenuSection(const CMediaInfoArray* pFiles)
{
    // A null list is allowed and leaves m_files empty; Fill adds the same sections either way.
    if (pFiles)
        m_files = *pFiles;
}

int CToolsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    AddCommands(menu, pPopup, {kCodeImport, kCodeSynchronizeLibrary});
    // Conditional here, while the Library submenu lists the same command without asking for an
    // option.
    if (services.IsOption(kOptionLibraryOptions))
        (void)AddCommandItem(menu, pPopup, kCodeLibraryOptions);
    AddCommands(menu, pPopup, {0, 20014, 23001, 23002});
    VXMenuLevel* pAdvanced = pPopup->AddSubmenu(Translate(u"Advanced Tools"));
    AddCommands(menu, pAdvanced, {23003, 23005, 23004, 0});
    if (services.IsOption(kOptionServerMode))
        (void)AddCommandItem(menu, pAdvanced, kCodeServerMode, 1, nullptr, Translate(u"Quillon..."));
    AddCommands(menu, pAdvanced, {23006, 23007, 0, 23008, 23013});
    pPopup->AddSeparator();
    // Read before the refresh below sends its notice through the program, so the send-to section
    // gets the focus state from before it.
    const bool bPlayingNow = services.IsPlayingNowFocused();
    // This renews the library's own list. m_files is not reassigned here, so the two sections
    // below get what the constructor received. The send-to section takes the address of m_files,
    // so this object must stay alive for as long as that section uses it.
    services.RefreshLibraryFileList();
    (void)menu.AddSection(Translate(u"Send To"),
                          std::make_unique<CSendToMenuSection>(&m_files, nullptr, bPlayingNow, eSendToMenuDestinations),
                          pPopup);
    (void)menu.AddSection(CWString(), std::make_unique<CLibraryToolsMenuSection>(m_files), pPopup);
    pPopup->AddSeparator();
    // The edition decides whether the language list is offered here (the base: yes).
    CHVFlavor* pFlavor = GetFlavor();
    // A missing flavor object counts as yes. The null test must come first, since the method is
    // called through the pointer.
    if (!pFlavor || pFlavor->ShowLanguageMenu() != 0)
        (void)menu.AddSection(Translate(u"Language"), std::make_unique<CLanguageMenuSection>(), pPopup);
    AddCommands(menu, pPopup, {23009, 23011});
    return 1;
}

// ---- Help

int CHelpMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    // The optional groups of this menu bring their own separator, so leaving one out leaves no
    // stray line behind.
    if (services.IsOption(kOptionHelpFirst))
        AddCommands(menu, pPopup, {24000, 0});
    if (!services.IsOption(kOptionNoHowTo)) {
        VXMenuLevel* pHowTo = pPopup->AddSubmenu(Translate(u"How To"));
        AddCommands(menu, pHowTo, {24001, 24002, 24003, 24004, 0, 24005, 24006, 24007, 24008, 24009});
    }
    if (services.IsOption(kOptionHelpExtra))
        AddCommands(menu, pPopup, {24011, 0});
    AddCommands(menu, pPopup, {24016, 24020, 24019, 24017, 24018});
    return 1;
}
