/*
 * Keeps the UI mode and the view tabs, and hands work that touches windows to one installed
 * operations object. Calls such as SetMode pass the core along, so the operations can write their
 * result back through its Store methods. The operations pointer is shared by all cores and falls
 * back to a recording object, so it is called without a null check. Tab lookups meet in
 * GetViewTabIndex, where a negative id means the active tab.
 */
#include "app/core/UICore.h"

#include <algorithm>

#include "platform/window/Window.h"

namespace {

// Without a user interface a mode request is only recorded.
class CRecordingUICoreOperations final : public IHVUICoreOperations {
public:
    int SetMode(CHVUICore& core, int nMode, int* pChanged, int /*nToggle*/, int /*nNoRefresh*/, int /*nZone*/) override
    {
        // The old mode is needed twice, so StoreMode comes last. Going from -999 to -998 gives
        // pChanged 1 and previous mode -999; asking for -998 again gives 0 and keeps -999.
        if (pChanged)
            *pChanged = nMode != core.GetMode() ? 1 : 0;
        if (nMode != core.GetMode())
            core.StorePreviousMode(core.GetMode());
        core.StoreMode(nMode);
        return 1;
    }
    void SavePlacement(CHVUICore& /*core*/) override {}
    bool AllowScreenSaver(CHVUICore& /*core*/, bool /*bRecent*/) override { return true; }
    void ActivateViewTabOfWindow(CHVUICore& /*core*/, HWND /*hWnd*/) override {}
    void ActivateViewTabAtPoint(CHVUICore& /*core*/, POINT /*ptScreen*/) override {}
};

CRecordingUICoreOperations g_recordingOperations;
IHVUICoreOperations* g_pUICoreOperations = &g_recordingOperations;

} // namespace

int NormalizeUIMode(int nMode)
{
    switch (nMode) {
    case kUIModeStandard:
        return 0;
    case kUIModeSkinPlayer:
    case kUIModeSlimView:
        return 1;
    case kUIModeDisplayWindowed:
    case kUIModeDisplayFullScreen:
        return 2;
    case kUIModeDivanta:
        return 3;
    default:
        return nMode;
    }
}

bool CanMaximizeInMode(int nUIMode, bool bZoomed)
{
    if (nUIMode == kUIModeDisplayWindowed || nUIMode == kUIModeSlimView)
        return true;
    if (nUIMode == kUIModeDisplayFullScreen)
        return false;
    return !bZoomed;
}

void SetUICoreOperations(IHVUICoreOperations* pOperations)
{
    // Only the pointer is kept, so an installed object must be replaced, or null passed, before it
    // is destroyed.
    g_pUICoreOperations = pOperations ? pOperations : &g_recordingOperations;
}

int CHVUICore::SetMode(int nMode, int* pChanged, int nToggle, int nNoRefresh, int nZone)
{
    m_threadChecker.Check();
    return g_pUICoreOperations->SetMode(*this, nMode, pChanged, nToggle, nNoRefresh, nZone);
}

void CHVUICore::SavePlacement()
{
    m_threadChecker.Check();
    g_pUICoreOperations->SavePlacement(*this);
}

bool CHVUICore::AllowScreenSaver(bool bRecent)
{
    m_threadChecker.Check();
    return g_pUICoreOperations->AllowScreenSaver(*this, bRecent);
}

void CHVUICore::ActivateViewTabAtPoint(POINT ptScreen)
{
    m_threadChecker.Check();
    g_pUICoreOperations->ActivateViewTabAtPoint(*this, ptScreen);
}

int CHVUICore::NextViewTabId()
{
    m_threadChecker.Check();
    while (FindViewTab(m_nNextViewTabId))
        ++m_nNextViewTabId;
    return m_nNextViewTabId;
}

CHVViewTab* CHVUICore::AddViewTab(int nId)
{
    m_threadChecker.Check();
    // An id already in use is replaced, not refused, so callers read the real one from the
    // returned tab.
    if (nId < 0 || FindViewTab(nId))
        nId = NextViewTabId();
    m_aViewTabs.push_back(std::make_unique<CHVViewTab>(nId));
    return m_aViewTabs.back().get();
}

void CHVUICore::DeleteViewTab(int nId)
{
    m_threadChecker.Check();
    // Unlike in FindViewTab, a negative id does not stand for the active tab here.
    if (nId == m_nActiveViewTabId)
        m_nActiveViewTabId = -1;
    std::erase_if(m_aViewTabs, [nId](const auto& spTab) { return spTab->GetId() == nId; });
}

void CHVUICore::RemoveViewTab(CHVViewTab* pTab)
{
    m_threadChecker.Check();
    if (!pTab)
        return;
    DeleteViewTab(pTab->GetId());
}

CHVViewTab* CHVUICore::FindViewTab(int nId) const
{
    const int nIndex = GetViewTabIndex(nId);
    return nIndex >= 0 ? m_aViewTabs[static_cast<size_t>(nIndex)].get() : nullptr;
}

int CHVUICore::GetViewTabIndex(int nId) const
{
    // With tabs 1000 and 1001 and 1001 active, -1 gives index 1; with no active tab it gives -1.
    if (nId < 0)
        nId = m_nActiveViewTabId;
    if (nId < 0)
        return -1;
    for (size_t i = 0; i < m_aViewTabs.size(); ++i) {
        if (m_aViewTabs[i]->GetId() == nId)
            return static_cast<int>(i);
    }
    return -1;
}

void CHVUICore::SetActiveViewTab(CHVViewTab* pTab)
{
    m_threadChecker.Check();
    if (!pTab) {
        m_nActiveViewTabId = -1;
        return;
    }
    // A tab that is not in this core's list is ignored, even if its id matches one that is.
    if (FindViewTab(pTab->GetId()) == pTab)
        m_nActiveViewTabId = pTab->GetId();
}

CHVViewTab* CHVUICore::FindViewTabOfWindow(HWND hWnd) const
{
    m_threadChecker.Check();
    if (!hWnd)
        return nullptr;
    for (const auto& spTab : m_aViewTabs) {
        const HWND hView = spTab->GetCurrentViewWindow();
        // IsChild does not count a window as its own child, hence the separate comparison.
        if (hView && (hView == hWnd || IsChild(hView, hWnd)))
            return spTab.get();
    }
    return nullptr;
}

void CHVUICore::ReportFocusedWindow(HWND hWnd)
{
    m_threadChecker.Check();
    // Stored before the activation, so the operations already see the new focus; null is recorded
    // but activates nothing.
    m_hFocusedWindow = hWnd;
    if (hWnd)
        g_pUICoreOperations->ActivateViewTabOfWindow(*this, hWnd);
}
