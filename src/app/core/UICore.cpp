#include "app/core/UICore.h"

#include <algorithm>
#include <cassert>

#include "platform/window/Window.h"

int NormalizeUIMode(int nMode)
{
    switch (nMode) {
    case -999:
        return 0;
    case -998:
    case -997:
        return 1;
    case -996:
    case -995:
        return 2;
    case -994:
        return 3;
    default:
        return nMode;
    }
}

void CHVUICore::SetMode(int nMode)
{
    m_threadChecker.Check();
    m_nMode = nMode;
}

CHVViewTab* CHVUICore::AddViewTab()
{
    m_threadChecker.Check();
    m_aViewTabs.push_back(std::make_unique<CHVViewTab>());
    return m_aViewTabs.back().get();
}

void CHVUICore::RemoveViewTab(CHVViewTab* pTab)
{
    m_threadChecker.Check();
    if (m_pActiveViewTab == pTab)
        m_pActiveViewTab = nullptr;
    std::erase_if(m_aViewTabs, [pTab](const auto& spTab) { return spTab.get() == pTab; });
}

void CHVUICore::SetActiveViewTab(CHVViewTab* pTab)
{
    m_threadChecker.Check();
    const bool bOurs = !pTab || std::any_of(m_aViewTabs.begin(), m_aViewTabs.end(),
                                            [pTab](const auto& spTab) { return spTab.get() == pTab; });
    assert(bOurs && "the active view tab must be one of the UI core's tabs");
    if (bOurs)
        m_pActiveViewTab = pTab;
}

CHVViewTab* CHVUICore::FindViewTabOfWindow(HWND hWnd) const
{
    m_threadChecker.Check();
    if (!hWnd)
        return nullptr;
    for (const auto& spTab : m_aViewTabs) {
        const HWND hView = spTab->GetCurrentViewWindow();
        if (hView && (hView == hWnd || IsChild(hView, hWnd)))
            return spTab.get();
    }
    return nullptr;
}

void CHVUICore::ReportFocusedWindow(HWND hWnd)
{
    m_threadChecker.Check();
    m_hFocusedWindow = hWnd;
}
