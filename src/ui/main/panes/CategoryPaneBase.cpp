#include "ui/main/panes/CategoryPaneBase.h"

CCategoryPaneBase::CCategoryPaneBase(HVDB* pDatabase) : m_spCategory(std::make_unique<CBrowserCategory>(pDatabase))
{
}

CCategoryPaneBase::~CCategoryPaneBase() = default;

void CCategoryPaneBase::SetCategory(const CBrowserCategory& category)
{
    m_spCategory = std::make_unique<CBrowserCategory>(category);
}
