#pragma once
// CMenuSectionAdapter: a section of the factory's menus (CHVMenuSection of the application
// core) added to a CHVMenu: it fills the popup through the section and runs the chosen item.
// CFullMenuSection: a section of these menus that the factory hands on whole, with the
// submenus and separators a plain builder cannot hold.
// Thread: the UI thread.

#include <memory>

#include "app/core/MenuSection.h"
#include "ui/main/menus/MenuSection.h"

class CMenuSectionAdapter final : public VXCommandHandler, private IHVMenuBuilder {
public:
    explicit CMenuSectionAdapter(std::unique_ptr<CHVMenuSection> spSection);

    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    void AddItem(int nId, const CWString& strText, unsigned nFlags) override;

    std::unique_ptr<CHVMenuSection> m_spSection;
    VXMenuLevel* m_pPopup = nullptr;
};

// A plain builder gets none of its items: only a CHVMenu (MakeMenuHandler) shows it.
class CFullMenuSection final : public CHVMenuSection {
public:
    explicit CFullMenuSection(std::unique_ptr<VXCommandHandler> spHandler) : m_spHandler(std::move(spHandler)) {}

    void FillMenu(IHVMenuBuilder& /*menu*/) override {}
    int ExecuteItem(int /*nId*/) override { return 0; }
    std::unique_ptr<VXCommandHandler> TakeHandler() { return std::move(m_spHandler); }

private:
    std::unique_ptr<VXCommandHandler> m_spHandler;
};

// The factory's section as a section of a CHVMenu: a full section's own handler, else an
// adapter; null for none.
std::unique_ptr<VXCommandHandler> MakeMenuHandler(std::unique_ptr<CHVMenuSection> spSection);
