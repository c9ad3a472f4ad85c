#pragma once
// CHVMenuSection: one section of a popup menu: it adds its items to the menu being built and
// runs the item the user chose. The factory makes the edition's sections.
// Thread: the UI thread.

#include "core/WString.h"

enum EHVMenuItemFlags : unsigned {
    eHVMenuItemPlain = 0,
    eHVMenuItemChecked = 1,
    eHVMenuItemDisabled = 2,
};

// The menu a section fills.
class IHVMenuBuilder {
public:
    virtual ~IHVMenuBuilder() = default;
    virtual void AddItem(int nId, const CWString& strText, unsigned nFlags) = 0;
};

class CHVMenuSection {
public:
    virtual ~CHVMenuSection() = default;
    virtual void FillMenu(IHVMenuBuilder& menu) = 0;
    // 1 when the section handled the chosen item.
    virtual int ExecuteItem(int nId) = 0;
};

// The playback display that offers a classical display mode (the player bar).
class IHVClassicalModeDisplay {
public:
    virtual ~IHVClassicalModeDisplay() = default;
    // 0 off, 1 on.
    virtual int GetClassicalMode() const = 0;
    virtual void SetClassicalMode(int nMode) = 0;
};
