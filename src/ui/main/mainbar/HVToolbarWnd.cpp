/*
 * Turns catalogue records into toolbar entries and carries what the user does with them to the
 * rest of the program. A command entry's number and parameter travel in an HVCommand, posted when
 * the entry is executed and sent with the number negated when its state is asked. Menu entries get
 * a CHVMenu instead, filled by FillItemMenu and tracked at the entry's rectangle. Questions about
 * the UI mode, product options, icons and mnemonics go through GetToolbarServices(), which is
 * looked up again on each use, so a replacement takes effect at the next call.
 */
#include "ui/main/mainbar/HVToolbarWnd.h"

#include <memory>

#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "app/frame/FrameServices.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/SmallIcons.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/main/mainbar/CustomizeHVBarDlg.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionAdapter.h"
#include "ui/main/menus/MenuSectionMakers.h"

namespace {

// GetCommandItemText compares with this number alone, so the prefix goes to each entry of the
// command whatever its parameter.
constexpr int kListStyleCommand = 22008;

// Hands out a reference to the one static pointer, so that the getter reads and the setter writes
// the same variable. Null stands for the default services.
IHVToolbarServices*& ToolbarServicesSlot()
{
    static IHVToolbarServices* s_pServices = nullptr;
    return s_pServices;
}

// Shared by execution and the state question: ExecuteItem passes the entry's number,
// GetCommandItemState the same number negated.
HVCommand ItemRecord(const VXToolbarItem& item, int nCode)
{
    HVCommand command;
    command.code = nCode;
    command.param = item.GetParameterValue();
    command.target = -1;
    command.visibleOnly = 1;
    return command;
}

// Null when there is no factory or the number has no case here, such as 7 or 10. The caller owns
// the section it gets.
std::unique_ptr<CHVMenuSection> CreateMenuSection(int nMenu)
{
    CHVFactory* pFactory = GetFactory();
    if (!pFactory)
        return nullptr;
    switch (nMenu) {
    case kMainMenuFile:
        return pFactory->CreateFileMenu();
    case kMainMenuEdit:
        return pFactory->CreateEditMenu();
    case kMainMenuView:
        return pFactory->CreateViewMenu();
    case kMainMenuPlayer:
        return pFactory->CreatePlayerMenu(0, nullptr, nullptr, 0);
    case kMainMenuTools:
        return pFactory->CreateToolsMenu(GetFileListOpsServices().GetLibraryFileList());
    case kMainMenuHelp:
        return pFactory->CreateHelpMenu();
    case kMainMenuMode:
        return pFactory->CreateWindowMenu(0, -1);
    default:
        // The navigation favourites, quick play and zones menus come with their sections.
        return nullptr;
    }
}

} // namespace

// Without a UI core the mode reads as standard, so callers need no null check of their own.
int IHVToolbarServices::GetUIMode()
{
    const CHVUICore* pCore = GetUICore();
    return pCore ? pCore->GetMode() : kUIModeStandard;
}

bool IHVToolbarServices::IsProductOption(int nOption)
{
    return GetProductOption(nOption);
}

// Only the exact answer 1 allows customising; any other value, or no flavor at all, refuses it.
bool IHVToolbarServices::AllowsCustomizing()
{
    CHVFlavor* pFlavor = GetFlavor();
    return pFlavor && pFlavor->ShowCustomizeToolbars() == 1;
}

int IHVToolbarServices::GetIconIndex(const CWString& strIconName)
{
    return GetSmallIconHelper().GetIconIndex(strIconName);
}

// The menu number is bound as the command's parameter and is what OnHVCommand later takes from
// lParam. For 'F' and menu 1 the key text is "Alt;F" and the command is 30005 with parameter 1.
// Without a shortcut table nothing is bound.
void IHVToolbarServices::BindMenuMnemonic(char16_t chMnemonic, int nMenu)
{
    if (IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts())
        pShortcuts->BindCommandKey(CWString(u"Alt;") + CWString(chMnemonic), HVC_OPEN_BAR_MENU, nMenu);
}

bool IHVToolbarServices::TranslateMnemonicKey(const MSG& msg)
{
    IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts();
    return pShortcuts && pShortcuts->TranslateShortcutKey(msg, true);
}

// The default object is created at the first call and lives until the program ends. Do not keep
// the returned reference across a SetToolbarServices call, because it would still name the earlier
// object.
IHVToolbarServices& GetToolbarServices()
{
    static IHVToolbarServices s_default;
    IHVToolbarServices* pServices = ToolbarServicesSlot();
    return pServices ? *pServices : s_default;
}

// Only the pointer is stored, so a replacement must be taken out with null before it is destroyed.
void SetToolbarServices(IHVToolbarServices* pServices)
{
    ToolbarServicesSlot() = pServices;
}

int CHVToolbarWnd::Create(const VXWndRef& refParent, VXToolbarHost* pHost, IHVToolbarOwner* pOwner)
{
    // Stored before the base class creates the window, so that a FillDefaultItems call during
    // creation already finds the owner. The bar never deletes it; it must stay alive as long as
    // the bar can be refilled.
    m_pOwner = pOwner;
    const int nResult = VXToolbarWnd::Create(pHost, refParent);
    if (CHVRouter* pRouter = GetRouter())
        pRouter->RegisterWindow(GetHwnd());
    return nResult;
}

void CHVToolbarWnd::OnDestroy()
{
    // Comes before the base class's handling, while GetHwnd() still gives the handle that Create
    // registered.
    if (CHVRouter* pRouter = GetRouter())
        pRouter->UnregisterWindow(GetHwnd());
    VXToolbarWnd::OnDestroy();
}

// wParam carries the command code and lParam its parameter. The result is 1 for a code handled
// here and 0 for any other.
LRESULT CHVToolbarWnd::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<int>(wParam)) {
    case HVC_OPEN_BAR_MENU:
        ::SendMessageW(GetHwnd(), c_nRequestMenuMessage, static_cast<WPARAM>(lParam), 0);
        return 1;
    case HVC_REFRESH_TOOLBAR_STATES:
        RefreshNow();
        return 1;
    case HVC_NOTIFY_SKIN_CHANGED:
        Reload();
        return 1;
    default:
        return 0;
    }
}

void CHVToolbarWnd::AddEntries(VXToolbarItemList& list, const SMainBarEntry* pEntries, size_t nCount)
{
    IHVToolbarServices& services = GetToolbarServices();
    for (size_t i = 0; i < nCount; ++i) {
        const SMainBarEntry& entry = pEntries[i];
        // Option 0 means no condition, and the services are then not asked. The "Favorites" button
        // carries option 56 and is skipped when the product lacks it, while "Back" has option 0
        // and is added.
        if (entry.nOption != 0 && !services.IsProductOption(entry.nOption))
            continue;
        const int nType = entry.eKind == EMainBarEntryKind::MenuButton ? ItemMenuButton : ItemCommand;
        list.Add(VXToolbarItem(nType, entry.nCommand, entry.pszParam, services.GetIconIndex(entry.pszIcon), CWString(),
                               CWString(), 0));
    }
}

// A title entry keeps its menu number where a command entry keeps its command. GetMenuItemText and
// FillItemMenu rely on this when they look the menu up by m_nCommand. Titles have icon index -1
// and an empty parameter.
void CHVToolbarWnd::AddMenuBarItems(VXToolbarItemList& list)
{
    IHVToolbarServices& services = GetToolbarServices();
    for (const int nMenu : GetMenuBarMenus(services.GetUIMode(), services.IsProductOption(kOptionSlimViewMenus)))
        list.Add(VXToolbarItem(ItemMenu, nMenu, CWString(), -1, CWString(), CWString(), 0));
}

void CHVToolbarWnd::FillDefaultItems(VXToolbarItemList& list, int nKind)
{
    // Earlier entries are dropped first, so a kind without a case below ends with an empty list.
    list.RemoveAll();
    switch (nKind) {
    case BarKindTop:
        AddMenuBarItems(list);
        break;
    case BarKindViewNavigation: {
        // A bar without an owner offers neither Refresh nor Home and shows just Back and Forward.
        const auto aEntries = GetNavigationBarEntries(m_pOwner && m_pOwner->OffersRefresh(),
                                                      m_pOwner && m_pOwner->OffersHomeView());
        AddEntries(list, aEntries.data(), aEntries.size());
        break;
    }
    // CToolbarCustomizer loads this kind to find the entries that can still be added.
    case BarKindCatalogue: {
        AddMenuBarItems(list);
        const auto aEntries = GetCatalogueEntries();
        AddEntries(list, aEntries.data(), aEntries.size());
        break;
    }
    default:
        break;
    }
}

// The result 0 means there is nothing to open: the index is out of range or the number has no
// menu. An entry that is not a menu entry gives 1 and leaves the menu untouched, so 1 alone does
// not prove that a section was added.
int CHVToolbarWnd::FillItemMenu(int nIndex, CHVMenu& menu, bool bCaption)
{
    if (nIndex < 0 || nIndex >= GetItems().GetSize())
        return 0;
    const VXToolbarItem& item = GetItems()[nIndex];
    if (!item.IsMenuEntry())
        return 1;
    const CWString strCaption = bCaption ? item.m_strLabel : CWString();
    // The main window's own menus first, then the edition's from the factory.
    if (std::unique_ptr<VXCommandHandler> spMain = MakeBarMenuSection(item.m_nCommand)) {
        menu.AddSection(strCaption, std::move(spMain));
        return 1;
    }
    std::unique_ptr<VXCommandHandler> spSection = MakeMenuHandler(CreateMenuSection(item.m_nCommand));
    if (!spSection)
        return 0;
    menu.AddSection(strCaption, std::move(spSection));
    return 1;
}

void CHVToolbarWnd::ShowItemMenu(int nIndex, const VXToolbarItem& /*item*/, int nLeft, int nTop, int nRight,
                                 int nBottom, int nHow)
{
    CHVMenu menu(1, 0, VXWndRef::FromHwnd(GetHwnd()));
    menu.GetKitMenu().keyboardOpen = (nHow & kToolbarHowKeyboard) != 0;
    // The bar is a menu bar: Left and Right past a menu's items go to the next menu, and Right
    // on an item without a submenu chooses nothing.
    menu.GetKitMenu().menuBarMode = true;
    if (!FillItemMenu(nIndex, menu, false))
        return;
    // Read before the menu runs and put back afterwards, so that the mnemonics show as they did
    // before it opened.
    const bool bKeyboardMode = IsKeyboardMode();
    menu.TrackAt(1, VXRect(nLeft, nTop, nRight, nBottom));
    // The window can be destroyed while the menu is up, for instance by the chosen command; the
    // mnemonics are then left alone.
    if (::IsWindow(GetHwnd()))
        ShowMnemonics(bKeyboardMode);
}

void CHVToolbarWnd::ExecuteItem(const VXToolbarItem& item, int /*nHow*/)
{
    HVCommand command = ItemRecord(item, item.m_nCommand);
    // Set only for execution; the state question goes out without it.
    command.askFirst = 1;
    GetMenuServices().PostCommand(command);
}

// The negated number asks for the command's state instead of running it: Refresh, 22007, goes out
// as -22007. It is sent, not posted, because the answer is the return value.
DWORD CHVToolbarWnd::GetCommandItemState(const VXToolbarItem& item)
{
    return static_cast<DWORD>(GetMenuServices().SendCommand(ItemRecord(item, -item.m_nCommand)));
}

int CHVToolbarWnd::IsCommandItemAvailable(const VXToolbarItem& item)
{
    return GetMenuServices().IsCommandOffered(item.m_nCommand, item.GetParameterValue()) ? 1 : 0;
}

// 8 and 9 lie in the gap between kMainMenuNavigation (7) and kMainMenuQuickPlay (10) and name no
// menu. Other unknown numbers still count as available here.
int CHVToolbarWnd::IsMenuItemAvailable(const VXToolbarItem& item)
{
    return item.m_nCommand == 8 || item.m_nCommand == 9 ? 0 : 1;
}

CWString CHVToolbarWnd::GetCommandItemText(const VXToolbarItem& item)
{
    CWString strText = GetMenuServices().GetCommandText(item.m_nCommand, item.GetParameterValue(), true);
    // Menu texts may end in dots that a button does not need: "Options..." becomes "Options".
    strText.TrimRightSet(u".");
    // A text "Details" would become "List Style: Details". An empty text stays empty, so that the
    // customiser, which skips entries without a label, does not list a bare prefix.
    if (item.m_nCommand == kListStyleCommand && !strText.IsEmpty())
        strText = Translate(u"List Style: ") + strText;
    return strText;
}

CWString CHVToolbarWnd::GetMenuItemText(const VXToolbarItem& item)
{
    const SMainMenu* pMenu = FindMainMenu(item.m_nCommand);
    if (!pMenu)
        return CWString();
    const CWString strTitle = Translate(pMenu->pszTitle);
    if (!pMenu->bMnemonic)
        return strTitle;
    CWString strLabel;
    // AssignMnemonic fills strLabel and gets the menu number as its key. RegisterMnemonic likewise
    // takes its nKey for a menu number.
    GetItems().AssignMnemonic(strTitle, strLabel, item.m_nCommand);
    return strLabel;
}

int CHVToolbarWnd::RegisterMnemonic(char16_t chMnemonic, int nKey)
{
    GetToolbarServices().BindMenuMnemonic(chMnemonic, nKey);
    return 1;
}

int CHVToolbarWnd::HandleMnemonicKey(const MSG& msg)
{
    return GetToolbarServices().TranslateMnemonicKey(msg) ? 1 : 0;
}

// Gives the focus back to the window the router remembers. A remembered handle whose window is
// gone is cleared, so it is not tried again. The result is 1 in each case, even when no focus was
// moved.
int CHVToolbarWnd::RestoreFocus()
{
    CHVRouter* pRouter = GetRouter();
    if (!pRouter)
        return 1;
    const HWND hFocused = pRouter->GetGlobalFocusedWindow();
    if (hFocused && ::IsWindow(hFocused))
        ::SetFocus(hFocused);
    else if (hFocused)
        pRouter->SetGlobalFocusedWindow(nullptr, false);
    return 1;
}

// Three conditions must hold: the kind has a name, which GetSettingsName also uses for the stored
// layout, the flavor permits it, and the UI mode is not a reduced one.
int CHVToolbarWnd::CanCustomize()
{
    IHVToolbarServices& services = GetToolbarServices();
    return !GetToolbarKindName(GetKind()).IsEmpty() && services.AllowsCustomizing() &&
                   !IsReducedUIMode(services.GetUIMode())
               ? 1
               : 0;
}

int CHVToolbarWnd::OpenCustomizeDialog(VXToolbarWnd** ppToolbars, int nCount, const CWString& strCurrentName)
{
    // The array is copied, but the toolbars in it are only borrowed and must outlive the modal
    // loop.
    CCustomizeHVBarDlg dialog(std::vector<VXToolbarWnd*>(ppToolbars, ppToolbars + nCount), strCurrentName);
    dialog.DoModal();
    return 1;
}

// The mode is asked at each call, so the same kind has a name in the standard mode and an empty
// one in a reduced mode.
CWString CHVToolbarWnd::GetSettingsName(int nKind)
{
    return IsReducedUIMode(GetToolbarServices().GetUIMode()) ? CWString() : GetToolbarKindName(nKind);
}

CWString CHVToolbarWnd::GetSettingsVersion()
{
    return kMainBarSettingsVersion;
}
