#pragma once
// CMenuSectionAdapter: a section of the factory's menus (CHVMenuSection of the application
// core) added to a CHVMenu: it fills the popup through the section and runs the chosen item.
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
