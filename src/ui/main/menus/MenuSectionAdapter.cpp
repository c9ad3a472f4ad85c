/*
 * Bridges two menu interfaces: a CHVMenu drives the adapter through Fill and Execute, and the
 * wrapped section sees only a plain item builder and the chosen id.
 */
#include "ui/main/menus/MenuSectionAdapter.h"

#include "ui/framework/kit/Menu.h"

CMenuSectionAdapter::CMenuSectionAdapter(std::unique_ptr<CHVMenuSection> spSection) : m_spSection(std::move(spSection))
{
}

int CMenuSectionAdapter::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    // AddItem reaches the popup through this pointer, set only while FillMenu runs; an item added
    // at another time is dropped.
    m_pPopup = pPopup;
    m_spSection->FillMenu(*this);
    m_pPopup = nullptr;
    return 1;
}

int CMenuSectionAdapter::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    return m_spSection->ExecuteItem(chosen.m_nId);
}

void CMenuSectionAdapter::AddItem(int nId, const CWString& strText, unsigned nFlags)
{
    if (m_pPopup)
        m_pPopup->AddItem(nId, strText,
                          ((nFlags & eHVMenuItemChecked) ? kVXMenuChecked : 0) |
                              ((nFlags & eHVMenuItemDisabled) ? kVXMenuDisabled : 0));
}

std::unique_ptr<VXCommandHandler> MakeMenuHandler(std::unique_ptr<CHVMenuSection> spSection)
{
    if (!spSection)
        return nullptr;
    // The emptied wrapper is destroyed on return; its handler lives on with the caller.
    if (auto* pFull = dynamic_cast<CFullMenuSection*>(spSection.get()))
        return pFull->TakeHandler();
    return std::make_unique<CMenuSectionAdapter>(std::move(spSection));
}
