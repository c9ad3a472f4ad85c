#pragma once
// VXCommandHandler: a menu section: a group of items that one owner adds to a CHVMenu. The
// section fills its part of a popup (at once, or when the submenu made for its caption first
// opens), fills submenus it made itself when they first open, reacts to its stay-open items
// and runs the item the user chose. The menu owns every section added to it.
// Thread: the UI thread.

class CHVMenu;
class VXMenuItem;
class VXMenuLevel;
class VXMenuResult;

class VXCommandHandler {
public:
    VXCommandHandler() = default;
    virtual ~VXCommandHandler() = default;
    VXCommandHandler(const VXCommandHandler&) = delete;
    VXCommandHandler& operator=(const VXCommandHandler&) = delete;

    // Adds the section's items to the popup; the result is AddSection's.
    virtual int Fill(VXMenuLevel* pPopup, CHVMenu& menu) = 0;
    // A submenu the section made itself opens for the first time; its popup is the record's.
    virtual int OnSubmenuOpening(VXMenuResult& record, CHVMenu& menu);
    // A stay-open item of the section was clicked.
    virtual int OnItemClicked(VXMenuItem* pItem, VXMenuItem* pClicked, CHVMenu& menu);
    // Runs the chosen item; the default runs command items (ExecuteItem).
    virtual int Execute(VXMenuResult& chosen, CHVMenu& menu);
    // 0: the section is left out before it adds anything.
    virtual int IsAvailable();

    // The default execution: 0 when the chosen item is not a command item, else 1 once its
    // command was sent (or posted for the data text "POST").
    int ExecuteItem(VXMenuResult& chosen, CHVMenu& menu);
};
