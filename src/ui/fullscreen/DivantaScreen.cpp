#include "ui/fullscreen/DivantaScreen.h"

#include <algorithm>

#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

CDivantaScreen::CDivantaScreen(CDivantaTheme* pOwner) : m_pOwner(pOwner)
{
    if (m_pOwner)
        (void)m_pOwner->GetScreens().Add(this);
}

CDivantaScreen::~CDivantaScreen()
{
    if (m_pOwner)
        (void)m_pOwner->GetScreens().Remove(this);
}

int CDivantaScreen::SetRect(VXRect rc)
{
    (void)AdjustRect(rc);
    const bool bChanged = !(rc == m_rect);
    m_rect = rc;
    m_rcClient = VXRect(0, 0, rc.Width(), rc.Height());
    if (bChanged)
        (void)OnRectChanged();
    return 1;
}

int CDivantaScreen::SetActive(int bActive)
{
    if (bActive != m_bActive) {
        m_bActive = bActive;
        m_bChanged = 1;
    }
    return 1;
}

int CDivantaScreen::Update()
{
    if (m_bChanged) {
        m_bChanged = 0;
        (void)OnActiveChanged();
    }
    return 1;
}

int CDivantaScreenStack::Add(CDivantaScreen* pScreen)
{
    const std::lock_guard lock(m_lock);
    if (!pScreen || IndexOf(pScreen) >= 0)
        return 0;
    m_apScreens.push_back(pScreen);
    return 1;
}

int CDivantaScreenStack::Remove(CDivantaScreen* pScreen)
{
    const std::lock_guard lock(m_lock);
    const int nIndex = IndexOf(pScreen);
    if (nIndex < 0)
        return 0;
    // The active position follows the screens that move down.
    const int nActive = GetActiveIndex();
    m_apScreens.erase(m_apScreens.begin() + nIndex);
    CDivantaState& state = GetDivantaState();
    if (nActive == nIndex)
        state.SetActiveScreen(-1);
    else if (nActive > nIndex)
        state.SetActiveScreen(nActive - 1);
    return 1;
}

int CDivantaScreenStack::GetCount() const
{
    const std::lock_guard lock(m_lock);
    return int(m_apScreens.size());
}

int CDivantaScreenStack::IndexOf(const CDivantaScreen* pScreen) const
{
    const std::lock_guard lock(m_lock);
    const auto it = std::find(m_apScreens.begin(), m_apScreens.end(), pScreen);
    return it == m_apScreens.end() ? -1 : int(it - m_apScreens.begin());
}

CDivantaScreen* CDivantaScreenStack::GetAt(int nIndex) const
{
    const std::lock_guard lock(m_lock);
    return nIndex >= 0 && nIndex < int(m_apScreens.size()) ? m_apScreens[size_t(nIndex)] : nullptr;
}

int CDivantaScreenStack::GetActiveIndex() const
{
    const int nActive = GetDivantaState().GetActiveScreen();
    return nActive >= 0 && nActive < int(m_apScreens.size()) ? nActive : -1;
}

CDivantaScreen* CDivantaScreenStack::GetActive() const
{
    const std::lock_guard lock(m_lock);
    return GetAt(GetActiveIndex());
}

int CDivantaScreenStack::Activate(int nIndex)
{
    const std::lock_guard lock(m_lock);
    if (m_pOwner && m_pOwner->IsClosing())
        return 0;
    CDivantaScreen* pScreen = GetAt(nIndex);
    if (!pScreen || nIndex < m_nFloor || !pScreen->CanFocus())
        return 0;
    GetDivantaState().SetActiveScreen(nIndex);
    SyncActive(nIndex);
    return 1;
}

void CDivantaScreenStack::SyncActive(int nActive)
{
    for (size_t i = 0; i < m_apScreens.size(); ++i)
        (void)m_apScreens[i]->SetActive(int(i) == nActive ? 1 : 0);
    for (CDivantaScreen* pScreen : m_apScreens)
        (void)pScreen->Update();
}

int CDivantaScreenStack::HandleAction(int nAction, int nParam)
{
    const std::lock_guard lock(m_lock);
    CDivantaScreen* pScreen = GetActive();
    return pScreen ? pScreen->HandleAction(nAction, nParam) : 0;
}

int CDivantaScreenStack::HitTest(POINT pt) const
{
    const std::lock_guard lock(m_lock);
    for (int i = int(m_apScreens.size()) - 1; i >= m_nFloor; --i) {
        const CDivantaScreen* pScreen = m_apScreens[size_t(i)];
        if (pScreen->CanClick() && VXRect::PtInRect(&pScreen->GetRect(), pt.x, pt.y))
            return i;
    }
    return -1;
}
