#pragma once
// CHVToolbarWnd: the toolbar the program puts into its windows: the main window's menu bar
// (kind "Top"), the status bar's bottom toolbar and a view header's navigation bar. It gives
// the entries their meaning: the default entries of each kind and the catalogue, the menus
// behind menu titles and menu buttons, commands posted and asked through the command bus, the
// entries' texts, the menu bar's Alt mnemonics, the layout version and when customising is
// allowed. It receives the bus's notifications (open a bar menu, refresh, skin change).
// IHVToolbarServices: what the bar asks of the running program, replaceable in tests.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/window/WinUser.h"
#include "ui/framework/kit/ToolbarWnd.h"
#include "ui/main/mainbar/MainBarCatalogue.h"

class CHVMenu;

// The command a menu mnemonic sends: open the bar menu numbered by the parameter.
inline constexpr int HVC_OPEN_BAR_MENU = 30005;
inline constexpr int HVC_REFRESH_TOOLBAR_STATES = 34042;

class IHVToolbarServices {
public:
    virtual ~IHVToolbarServices() = default;
    // The UI core's concrete mode.
    virtual int GetUIMode();
    virtual bool IsProductOption(int nOption);
    // The flavor lets the user customise the bars.
    virtual bool AllowsCustomizing();
    virtual int GetIconIndex(const CWString& strIconName);
    // Binds Alt and the character to open the menu numbered nMenu.
    virtual void BindMenuMnemonic(char16_t chMnemonic, int nMenu);
    // A key the user typed while the bar shows mnemonics; true when a shortcut ran.
    virtual bool TranslateMnemonicKey(const MSG& msg);
};
IHVToolbarServices& GetToolbarServices();
// Null puts the program's back (tests); the bars do not own it.
void SetToolbarServices(IHVToolbarServices* pServices);

// The view a navigation bar heads.
class IHVToolbarOwner {
public:
    virtual ~IHVToolbarOwner() = default;
    virtual bool OffersRefresh() = 0;
    virtual bool OffersHomeView() = 0;
};

class CHVToolbarWnd : public VXToolbarWnd {
public:
    explicit CHVToolbarWnd(int nKind) : VXToolbarWnd(nKind) {}

    const char* GetTypeName() const override { return "CHVToolbarWnd"; }

    // Creates the bar (VXToolbarWnd::Create) and registers it with the command router.
    int Create(const VXWndRef& refParent, VXToolbarHost* pHost, IHVToolbarOwner* pOwner);
    // Adds the section of the entry's menu to the menu, as a submenu captioned with the label
    // when bCaption is set; 0 for a menu number without a menu.
    virtual int FillItemMenu(int nIndex, CHVMenu& menu, bool bCaption);

    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void FillDefaultItems(VXToolbarItemList& list, int nKind) override;
    void ShowItemMenu(int nIndex, const VXToolbarItem& item, int nLeft, int nTop, int nRight, int nBottom,
                      int nHow) override;
    void ExecuteItem(const VXToolbarItem& item, int nHow) override;
    int IsCommandItemAvailable(const VXToolbarItem& item) override;
    int IsMenuItemAvailable(const VXToolbarItem& item) override;
    CWString GetCommandItemText(const VXToolbarItem& item) override;
    CWString GetMenuItemText(const VXToolbarItem& item) override;
    DWORD GetCommandItemState(const VXToolbarItem& item) override;
    int RestoreFocus() override;
    int HandleMnemonicKey(const MSG& msg) override;
    int RegisterMnemonic(char16_t chMnemonic, int nKey) override;
    int CanCustomize() override;
    int OpenCustomizeDialog(VXToolbarWnd** ppToolbars, int nCount, const CWString& strCurrentName) override;
    CWString GetSettingsName(int nKind) override;
    CWString GetSettingsVersion() override;

    // The menu titles of the menu bar in the current UI mode.
    void AddMenuBarItems(VXToolbarItemList& list);

protected:
    void OnDestroy() override;

private:
    void AddEntries(VXToolbarItemList& list, const SMainBarEntry* pEntries, size_t nCount);

    IHVToolbarOwner* m_pOwner = nullptr;
};
