/*
 * Keeps the interface's focus. A screen enters its owner's stack when it is constructed and leaves
 * it when it is destroyed, and the stack decides which screen is active. The active index is held
 * by the navigation state, not by the stack, so a focus change writes it there first and then runs
 * SyncActive, which sets the screens' flags and has them announce the change. Arrow moves and
 * clicks search the registered rectangles. The lock is recursive because these calls nest.
 */
#include "ui/fullscreen/DivantaScreen.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

// Add runs SyncActive, so a screen whose place is already the state's active index is told so
// here, while only the base part exists: a derived OnActiveChanged is not reached.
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
    // Compared after AdjustRect, so a proposal that the hook corrects back to the present
    // rectangle causes no new layout.
    const bool bChanged = !(rc == m_rect);
    m_rect = rc;
    m_rcClient = VXRect(0, 0, rc.Width(), rc.Height());
    if (bChanged)
        (void)OnRectChanged();
    return 1;
}

int CDivantaScreen::SetActive(int bActive)
{
    // The change is only noted; Update announces it. A flag switched on and off again in between
    // still announces once.
    if (bActive != m_bActive) {
        m_bActive = bActive;
        m_bChanged = 1;
    }
    return 1;
}

int CDivantaScreen::Update()
{
    if (m_bChanged) {
        // Cleared before the hook, so an Update called from within it does not announce the same
        // change again.
        m_bChanged = 0;
        (void)OnActiveChanged();
    }
    return 1;
}

POINT DivantaPointPast(const VXRect& rcPart, int dx, int dy)
{
    // The right and bottom edges are exclusive, so they are themselves the first points outside.
    // For (10, 20, 30, 40) a move right gives (30, 30) and a move left (9, 30).
    POINT pt{(rcPart.left + rcPart.right) / 2, (rcPart.top + rcPart.bottom) / 2};
    if (dx != 0)
        pt.x = dx < 0 ? rcPart.left - 1 : rcPart.right;
    if (dy != 0)
        pt.y = dy < 0 ? rcPart.top - 1 : rcPart.bottom;
    return pt;
}

int CDivantaScreenStack::Add(IDivantaScreen* pScreen)
{
    const std::lock_guard lock(m_lock);
    if (!pScreen || IndexOf(pScreen) >= 0)
        return 0;
    m_apScreens.push_back(pScreen);
    // The new screen may itself become active: with a stored index of 2 and two screens none is
    // active, and the third one added takes the focus.
    SyncActive(GetActiveIndex());
    return 1;
}

int CDivantaScreenStack::Remove(IDivantaScreen* pScreen)
{
    const std::lock_guard lock(m_lock);
    const int nIndex = IndexOf(pScreen);
    if (nIndex < 0)
        return 0;
    const int nActive = GetActiveIndex();
    m_apScreens.erase(m_apScreens.begin() + nIndex);
    // The floor follows the screens it bounds: with the floor at 2, removing screen 0 moves it to
    // 1.
    if (nIndex <= m_nFloor && m_nFloor > 0)
        --m_nFloor;
    // A closing interface keeps its focus where it was while its screens go.
    if (IsClosing())
        return 1;
    if (nActive == nIndex) {
        // The focus steps back to the nearest screen before the one that went.
        if (!Step(-1))
            GetDivantaState().SetActiveScreen(-1);
    } else if (nActive > nIndex) {
        // The active screen itself moved down one place: with 3 active and 1 removed it now stands
        // at 2.
        GetDivantaState().SetActiveScreen(nActive - 1);
    }
    SyncActive(GetActiveIndex());
    return 1;
}

int CDivantaScreenStack::GetCount() const
{
    const std::lock_guard lock(m_lock);
    return int(m_apScreens.size());
}

int CDivantaScreenStack::IndexOf(const IDivantaScreen* pScreen) const
{
    const std::lock_guard lock(m_lock);
    const auto it = std::find(m_apScreens.begin(), m_apScreens.end(), pScreen);
    return it == m_apScreens.end() ? -1 : int(it - m_apScreens.begin());
}

IDivantaScreen* CDivantaScreenStack::GetAt(int nIndex) const
{
    const std::lock_guard lock(m_lock);
    return nIndex >= 0 && nIndex < int(m_apScreens.size()) ? m_apScreens[size_t(nIndex)] : nullptr;
}

int CDivantaScreenStack::GetActiveIndex() const
{
    // An index past the end reads as no active screen but stays in the state, so it counts again
    // once enough screens are registered.
    const int nActive = GetDivantaState().GetActiveScreen();
    return nActive >= 0 && nActive < int(m_apScreens.size()) ? nActive : -1;
}

IDivantaScreen* CDivantaScreenStack::GetActive() const
{
    const std::lock_guard lock(m_lock);
    return GetAt(GetActiveIndex());
}

int CDivantaScreenStack::Activate(int nIndex)
{
    const std::lock_guard lock(m_lock);
    if (IsClosing())
        return 0;
    IDivantaScreen* pScreen = GetAt(nIndex);
    // IndexOf gives -1 for an unregistered screen, which GetAt turns into null, so activating one
    // fails here.
    if (!pScreen || nIndex < m_nFloor || !pScreen->CanFocus())
        return 0;
    GetDivantaState().SetActiveScreen(nIndex);
    SyncActive(nIndex);
    return 1;
}

int CDivantaScreenStack::Step(int nStep)
{
    const std::lock_guard lock(m_lock);
    const int nCount = int(m_apScreens.size());
    if (nCount == 0 || IsClosing())
        return 0;
    int i = GetDivantaState().GetActiveScreen();
    for (int nTries = 0; nTries < nCount; ++nTries) {
        // The second remainder keeps a backward step in range: from 0 by -1 among 3 screens, -1
        // becomes 2.
        i = ((i + nStep) % nCount + nCount) % nCount;
        // A zero step re-tries the active screen itself, then walks forward.
        if (nStep == 0)
            nStep = 1;
        const IDivantaScreen* pScreen = m_apScreens[size_t(i)];
        if (i < m_nFloor || !pScreen->CanFocus())
            continue;
        GetDivantaState().SetActiveScreen(i);
        SyncActive(i);
        return 1;
    }
    return 0;
}

bool CDivantaScreenStack::IsClosing() const
{
    return m_pOwner && m_pOwner->IsClosing();
}

// The flags are set in a first pass and the hooks run in a second, so a hook that asks about
// another screen already sees the new state.
void CDivantaScreenStack::SyncActive(int nActive)
{
    for (size_t i = 0; i < m_apScreens.size(); ++i)
        (void)m_apScreens[i]->SetActive(int(i) == nActive ? 1 : 0);
    // A screen told of its change may make or close screens (a list lays out its entries'
    // strips anew): the ones told are those of now, each only while it is still here.
    const std::vector<IDivantaScreen*> apScreens = m_apScreens;
    for (IDivantaScreen* pScreen : apScreens)
        if (IndexOf(pScreen) >= 0)
            (void)pScreen->Update();
}

int CDivantaScreenStack::HandleAction(int nAction, int nParam)
{
    const std::lock_guard lock(m_lock);
    IDivantaScreen* pScreen = GetActive();
    return pScreen ? pScreen->HandleAction(nAction, nParam) : 0;
}

namespace {

POINT CentreOf(const VXRect& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// The distance from the origin to a corner of the candidate; the corner makes the candidate
// eligible when the candidate overlaps the origin's band across the move and the corner lies
// past the origin's leading edge.
int DirectionalDistance(POINT pt, const VXRect& rcOrigin, POINT ptCorner, const VXRect& rc, int dx, int dy,
                        bool& bEligible)
{
    const float fx = float(ptCorner.x - pt.x);
    const float fy = float(ptCorner.y - pt.y);
    const float fDistance = std::sqrt(fx * fx + fy * fy);
    const int nDistance = int(fDistance + 0.5F);
    bool bPast = false;
    if (dy != 0)
        bPast = rc.right >= rcOrigin.left && rc.left <= rcOrigin.right &&
                (dy > 0 ? ptCorner.y >= rcOrigin.bottom : ptCorner.y <= rcOrigin.top);
    else
        bPast = rc.bottom >= rcOrigin.top && rc.top <= rcOrigin.bottom &&
                (dx > 0 ? ptCorner.x >= rcOrigin.right : ptCorner.x <= rcOrigin.left);
    bEligible = bEligible || bPast;
    return nDistance;
}

} // namespace

int CDivantaScreenStack::ActivateInDirection(int dx, int dy, POINT ptOrigin)
{
    if ((dx == 0 && dy == 0) || GetCount() == 0)
        return 0;
    const std::lock_guard lock(m_lock);
    const int nActive = GetActiveIndex();
    const IDivantaScreen* pActive = GetAt(nActive);
    if (ptOrigin.x == -1 && ptOrigin.y == -1)
        ptOrigin = pActive ? CentreOf(pActive->GetRect()) : POINT{0, 0};
    // The band comes from the active screen's whole rectangle even when the caller gives its own
    // origin point; that point serves the distances.
    const VXRect rcOrigin = pActive ? pActive->GetRect() : VXRect(ptOrigin.x, ptOrigin.y, ptOrigin.x, ptOrigin.y);
    int nBest = INT_MAX;
    int nBestIndex = -1;
    for (int i = 0; i < int(m_apScreens.size()); ++i) {
        const IDivantaScreen* pScreen = m_apScreens[size_t(i)];
        if (i == nActive || i < m_nFloor || !pScreen->CanFocus())
            continue;
        const VXRect& rc = pScreen->GetRect();
        const POINT ptCentre = CentreOf(rc);
        const int nDx = ptCentre.x - ptOrigin.x;
        const int nDy = ptCentre.y - ptOrigin.y;
        if ((dy > 0 && nDy < 0) || (dy < 0 && nDy > 0) || (dx > 0 && nDx < 0) || (dx < 0 && nDx > 0))
            continue;
        bool bEligible = false;
        int nDistance = INT_MAX;
        // One eligible point is enough, while the distance is the smallest over the four corners
        // and the centre. From the centre (50, 50) of a 100 by 100 screen, a candidate starting at
        // (120, 50) is 70 away to the right.
        for (const POINT ptCorner : {POINT{rc.left, rc.top}, POINT{rc.left, rc.bottom}, POINT{rc.right, rc.top},
                                     POINT{rc.right, rc.bottom}, ptCentre})
            nDistance = std::min(nDistance, DirectionalDistance(ptOrigin, rcOrigin, ptCorner, rc, dx, dy, bEligible));
        // Equal distances keep the screen registered first.
        if (bEligible && nDistance < nBest) {
            nBest = nDistance;
            nBestIndex = i;
        }
    }
    return nBestIndex >= 0 ? Activate(nBestIndex) : 0;
}

int CDivantaScreenStack::HitTest(POINT pt) const
{
    const std::lock_guard lock(m_lock);
    for (int i = int(m_apScreens.size()) - 1; i >= m_nFloor; --i) {
        const IDivantaScreen* pScreen = m_apScreens[size_t(i)];
        if (pScreen->CanClick() && VXRect::PtInRect(&pScreen->GetRect(), pt.x, pt.y))
            return i;
    }
    return -1;
}
