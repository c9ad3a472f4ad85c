#pragma once
// CHVMenu: one showing of one menu: the owner makes it, adds sections and command items,
// tracks it and lets it run the chosen item. It is the kit menu's handler: the kit tells it
// when a submenu first opens and when a stay-open item is clicked, and each item finds its
// section again by its tag (the section's index), which the menu sets while the section adds
// items. A command item shows the state that the command bus answers to the command's query
// (the code negated); choosing it sends the command, or posts it when its data text is
// "POST". The item's data word is a handle into the menu's own command records, so an item
// that a section added with a value of its own never runs a command by mistake.
// IHVMenuServices: what the menus ask of the program, replaceable in tests.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/base/ThreadChecker.h"
#include "system/commands/HVCommand.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/menus/MenuSection.h"

class CMRUCommandHelper;

// The data text that makes a command item post its command.
inline constexpr char16_t kMenuItemPost[] = u"POST";
// The data text of a command item inside a section that has items of its own.
inline constexpr char16_t kMenuItemCommand[] = u"HVC";
// The data text of the submenu that AddSection makes for a caption (spelled as stored).
inline constexpr char16_t kMenuDynamicFillMarker[] = u"~!~ HV Menu Dyanmic Fill Submenu ~!~";
// Between the captions of a recent command's text.
inline constexpr char16_t kRecentCommandSeparator[] = u" > ";

class IHVMenuServices {
public:
    virtual ~IHVMenuServices() = default;
    // Whether the product definition offers the command.
    virtual bool IsCommandOffered(int nCode, intptr_t nParam) = 0;
    // The main window's answer to the record (a query's when the code is negative).
    virtual LRESULT SendCommand(const HVCommand& command) = 0;
    virtual BOOL PostCommand(const HVCommand& command) = 0;
    // The command's own text, with its keyboard shortcut when asked; empty when it has none.
    virtual CWString GetCommandText(int nCode, intptr_t nParam, bool bShowShortcut) = 0;
    // The tools core's recent-commands list; null without one.
    virtual CMRUCommandHelper* GetRecentCommands() = 0;
    // Why the command is greyed, shown when the pointer rests on its item; empty says nothing.
    virtual CWString GetDisabledReason(int /*nCode*/, intptr_t /*nParam*/) { return CWString(); }
};

// The program's: every command offered, the command bus, the router's texts, the tools core.
IHVMenuServices& GetDefaultMenuServices();
// Null puts the default back (tests); the menus do not own it.
void SetMenuServices(IHVMenuServices* pServices);
IHVMenuServices& GetMenuServices();

class CHVMenu final : public VXMenuHandler {
public:
    // Command items keep c_nCommandValueBase + the record's index in their data word.
    static constexpr int c_nCommandValueBase = 0x48560000;

    // With nCreateRoot the kit menu gets the owner and this handler, and the root popup exists.
    CHVMenu(int nCreateRoot, int nShowShortcutKeys, const VXWndRef& refOwner);
    ~CHVMenu() override;
    CHVMenu(const CHVMenu&) = delete;
    CHVMenu& operator=(const CHVMenu&) = delete;

    // A caption makes a submenu that the section fills when it first opens; without one the
    // section fills the popup (null: the root) at once. 0 for a null or unavailable section,
    // which is dropped.
    int AddSection(const CWString& strCaption, std::unique_ptr<VXCommandHandler> spSection,
                   VXMenuLevel* pPopup = nullptr);
    // 1 when the item was added (disabled when its query's lowest bit is clear), 0 when the
    // product does not offer the command. An empty text takes the command's own.
    int AddCommand(VXMenuLevel* pPopup, const char16_t* pszDataText, const CWString& strText, const HVCommand& command);

    // Tracks at the screen rectangle once (the kit's levels go when it ends); with nExecute
    // the result of ExecuteChosen, else 1.
    int TrackAt(int nExecute, const VXRect& rcScreen);
    int TrackAtPoint(int nExecute, int x, int y);
    // Runs the chosen item through its section, or the default execution.
    int ExecuteChosen();
    // The default execution of a chosen command item (VXCommandHandler::ExecuteItem).
    int ExecuteCommandItem(const VXMenuResult& chosen);

    // Called by the kit: a submenu opens for the first time; a stay-open item was clicked.
    int OnDynamicSubmenu(VXMenuResult& record);
    int OnItemNotify(VXMenuItem* pItem);

    // The record of a command item's data word; null for any other value.
    const HVCommand* FindCommand(int nValue) const;
    VXCommandHandler* GetSection(int nIndex) const;
    int GetSectionCount() const { return static_cast<int>(m_aspSections.size()); }

    // Off: later command items show no shortcut keys.
    void SetShowShortcutKeys(int nShow) { m_nShowShortcutKeys = nShow; }
    int GetShowShortcutKeys() const { return m_nShowShortcutKeys; }
    int GetRecordRecent() const { return m_nRecordRecent; }
    void SetRecordRecent(int nRecord) { m_nRecordRecent = nRecord; }
    VXMenu& GetKitMenu() { return m_kitMenu; }
    VXMenuLevel* GetRootPopup() const { return m_pRootPopup; }
    const VXMenuResult& GetChosen() const { return m_chosen; }

    // VXMenuHandler
    void Populate(VXMenuResult& result) override;
    void OnItemToggled(VXMenuItem* pItem) override;

private:
    CThreadChecker m_threadChecker;
    int m_nRecordRecent = 0;
    VXMenu m_kitMenu;
    VXMenuLevel* m_pRootPopup = nullptr;
    std::vector<std::unique_ptr<VXCommandHandler>> m_aspSections;
    std::vector<std::unique_ptr<HVCommand>> m_aspCommands;
    VXMenuResult m_chosen;
    int m_nShowShortcutKeys = 0;
};
