#pragma once
// The drop-down menus File, Edit, View, Tools and Help of the main window's menu bar, and the
// File menu's "Library" submenu. Each fills the first level of the menu it is added to.
// Thread: the UI thread.

#include "library/filelists/MediaInfoArray.h"
#include "ui/main/menus/MenuSection.h"

// The product option of the Library menu's "Library Sync": an id of its own, since option 0
// also turns on features this build leaves off.
inline constexpr int kOptionLibrarySync = 159;

class CFileMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
};

// The current library's tools and the list of libraries.
class CLibraryMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int IsAvailable() override;
};

class CEditMenuSection final : public VXCommandHandler {
public:
    // bFull adds rename, delete and properties.
    explicit CEditMenuSection(bool bFull) : m_bFull(bFull) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;

private:
    bool m_bFull;
};

class CViewMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
};

// Over a copy of the library's file list, which its send-to submenu acts on.
class CToolsMenuSection final : public VXCommandHandler {
public:
    explicit CToolsMenuSection(const CMediaInfoArray* pFiles);
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;

private:
    CMediaInfoArray m_files;
};

class CHelpMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
};
