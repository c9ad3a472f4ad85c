/*
 * Splits a rectangle into two panes and a bar, and turns what the user does on the bar into stored
 * settings. Layout runs Compute, which reads the lock mode, sets the arrow states and divides the
 * extent left beside the bar; Layout then moves the windows to the results. Bar events arrive in
 * OnBarNotify, whose handlers write the position or lock mode to the preferences and call
 * Relayout, so new values reach the next computation through the settings and not through members.
 * The owner has to be set before Setup, because the bar window is created there as its child.
 */
#include "ui/main/views/Splitter.h"

#include <algorithm>
#include <cmath>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsSkinning.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Skinning.h"
#include "ui/framework/kit/ImageWnd.h"

namespace {

constexpr int kSplitterDefaultBar = 8;

CWString PositionName(const CWString& strName)
{
    return u"Splitter - Position (" + strName + u")";
}

CWString LockModeName(const CWString& strName)
{
    return u"Splitter - Lock Mode (" + strName + u")";
}

int SkinBarWidth()
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetInt(u"Splitter", u"DefaultSize", kSplitterDefaultBar) : kSplitterDefaultBar;
}

int SplitterRound(double d)
{
    return static_cast<int>(std::lround(d));
}

} // namespace

CHVSplitter::CHVSplitter()
{
    m_aPanes[0].nIndex = 0;
    m_aPanes[1].nIndex = 1;
}

CHVSplitter::~CHVSplitter() = default;

void CHVSplitter::Setup(const SSetup& setup)
{
    m_bVertical = setup.bVertical;
    m_nMode = setup.nMode;
    m_strName = setup.strName;
    m_nBarWidth = setup.nBarWidth == -1 ? SkinBarWidth() : setup.nBarWidth;
    m_nFixedPosition = setup.nFixedPosition;
    m_nDefaultPosition = setup.nDefaultPosition;
    for (int i = 0; i < 2; ++i) {
        m_aPanes[i].nMinimum = setup.anMinimum[i];
        m_aPanes[i].bCollapsible = setup.abCollapsible[i];
        m_aPanes[i].nPreferred = setup.anPreferred[i];
    }
    m_aPanes[0].anConfig = setup.anConfig1;
    m_aPanes[1].anConfig = setup.anConfig2;
    if (m_aPanes[1].anConfig[kSplitterConfigBar] != 0 && m_nBarWidth > 0)
        CreateBarWindow();
}

void CHVSplitter::CreateBarWindow()
{
    // A repeated Setup keeps the existing bar window. Without an owner no bar is created, and the
    // drag, double click and arrow handlers then do nothing.
    if (m_spBar || !m_hOwner)
        return;
    auto spBar = MakeVXWnd<VXSplitterWnd>();
    CHVFlavor* pFlavor = GetFlavor();
    const bool bArrows = !pFlavor || pFlavor->GetSplitterOption() != 0;
    // The bar carries this pointer as its user data and OnBarNotify casts it back, so the splitter
    // must stay at its address while the bar can still report.
    if (!spBar->Create(reinterpret_cast<uintptr_t>(this), m_bVertical ? 1 : 0, VXRect(), kSplitterBarControlId,
                       &CHVSplitter::OnBarNotify, bArrows, VXWndRef::FromHwnd(m_hOwner)))
        return;
    spBar->limitWindow = VXWndRef::FromHwnd(m_hOwner);
    m_spBar = std::move(spBar);
}

int CHVSplitter::GetPositionSetting(const CWString& strName)
{
    return g_PreferencesKey.ReadInt(PositionName(strName), 0);
}

void CHVSplitter::SetPositionSetting(const CWString& strName, int nValue)
{
    g_PreferencesKey.WriteInt(PositionName(strName), nValue);
}

void CHVSplitter::ClearPositionSetting(const CWString& strName)
{
    g_PreferencesKey.DeleteValue(PositionName(strName));
}

int CHVSplitter::GetLockModeSetting(const CWString& strName)
{
    return g_PreferencesKey.ReadInt(LockModeName(strName), 0);
}

void CHVSplitter::SetLockModeSetting(const CWString& strName, int nValue)
{
    g_PreferencesKey.WriteInt(LockModeName(strName), nValue);
}

void CHVSplitter::SetPosition(int nValue, bool bRelayout)
{
    // Stored first, because the relayout reads the position back from the preferences.
    SetPositionSetting(m_strName, nValue);
    if (bRelayout)
        Relayout();
}

void CHVSplitter::SetLockMode(int nValue)
{
    SetLockModeSetting(m_strName, nValue);
    Relayout();
}

int CHVSplitter::ReadLockMode() const
{
    // A fixed position ignores a stored lock, and a stored value other than 1 or 2 counts as
    // unlocked.
    if (m_nFixedPosition != -1)
        return 0;
    const int nLock = GetLockModeSetting(m_strName);
    return nLock == 1 || nLock == 2 ? nLock : 0;
}

// With only pane 1 collapsible both arrows are on, so either one asks OnArrow for lock 1; once
// pane 1 is collapsed both turn off. Pane 2 alone works the other way round. With both or neither
// collapsible and no lock, the arrows differ, one for each pane.
void CHVSplitter::ComputeArrowStates(int nLock)
{
    const bool b1 = m_aPanes[0].bCollapsible;
    const bool b2 = m_aPanes[1].bCollapsible;
    if (nLock == 1 && b1)
        m_abArrowStates = {false, false};
    else if (nLock == 2 && b2)
        m_abArrowStates = {true, true};
    else if (b1 && !b2)
        m_abArrowStates = {true, true};
    else if (!b1 && b2)
        m_abArrowStates = {false, false};
    else
        m_abArrowStates = {false, true};
}

// Turns the fixed, stored or default position into pixels. In mode 0 the added 50 rounds to the
// nearest pixel: 33 percent of 405 is (13365 + 50) / 100 = 134. A default is written back only if
// the limits left it unchanged, and without a relayout, which would enter Layout again from inside
// Compute.
int CHVSplitter::ResolvePosition(int nSpace)
{
    if (m_nFixedPosition != -1)
        return m_nMode == 0 ? (m_nFixedPosition * nSpace + 50) / 100 : m_nFixedPosition;
    // With no default given, the bar starts in the middle: 50 as a percentage in mode 0, half the
    // space in pixels otherwise.
    const int nDefault = m_nDefaultPosition != -1 ? m_nDefaultPosition : (m_nMode == 0 ? 50 : nSpace / 2);
    int nStored = g_PreferencesKey.ReadInt(PositionName(m_strName), nDefault);
    // OnDoubleClick stores -1 to ask for the default again.
    if (nStored == -1)
        nStored = nDefault;
    const int nUnlimited = m_nMode == 0 ? (nStored * nSpace + 50) / 100 : nStored;
    const int nOwn = m_nMode == 2 ? 1 : 0;
    const int nOwnMinimum = m_aPanes[nOwn].nMinimum;
    const int nOtherMinimum = m_aPanes[1 - nOwn].nMinimum;
    int nPosition = nUnlimited;
    // If both minimums fit, they bound the position, with the bar width still allowed on top;
    // ComputeSizes applies the exact limit. With space 400, bar 8 and minimums 100 and 150 the
    // range here is 100 to 258, and ComputeSizes cuts 258 to 250. If they do not fit, only the
    // space itself is the limit.
    if (nOwnMinimum + nOtherMinimum < nSpace)
        nPosition = std::clamp(nPosition, nOwnMinimum, std::max(nOwnMinimum, nSpace + m_nBarWidth - nOtherMinimum));
    else
        nPosition = std::clamp(nPosition, 0, std::max(nSpace, 0));
    // The default comes back as a stored value, so that the setting exists afterwards.
    if (nPosition == nUnlimited && nStored == nDefault)
        SetPosition(nDefault, false);
    return nPosition;
}

// In each branch the two sizes add up to nSpace, which Compute never passes as negative.
void CHVSplitter::ComputeSizes(int nSpace, int nLock, int& nSize1, int& nSize2)
{
    if (nLock == 1) {
        nSize1 = 0;
        nSize2 = nSpace;
        return;
    }
    if (nLock == 2) {
        nSize1 = nSpace;
        nSize2 = 0;
        return;
    }
    const SPane& pane1 = m_aPanes[0];
    const SPane& pane2 = m_aPanes[1];
    // While Relayout runs, modes 3 to 5 skip this branch and take the stored position as pane 1's
    // pixels, so a drag shows its effect.
    if (m_nMode >= 3 && m_nMode <= 5 && !m_bRelayout) {
        // Pane 1 gets its preferred size, but no more than the larger of its ratio share and what
        // pane 2 leaves over. With space 600, ratio 0.5 and preferred sizes 200 and 250, the panes
        // get 200 and 250 and 150 is left: mode 3 gives 350/250, mode 4 200/400, mode 5 275/325.
        // Preferred sizes 500 and 400 end at 300 each.
        nSize1 = std::min(pane1.nPreferred, std::max(SplitterRound(nSpace * m_fRatio), nSpace - pane2.nPreferred));
        nSize1 = std::clamp(nSize1, 0, nSpace);
        nSize2 = std::clamp(std::min(pane2.nPreferred, nSpace - nSize1), 0, nSpace - nSize1);
        const int nLeft = nSpace - nSize1 - nSize2;
        if (m_nMode == 3) {
            nSize1 += nLeft;
        } else if (m_nMode == 4) {
            nSize2 += nLeft;
        } else {
            // Pane 2 takes the remainder instead of a rounded share of its own, so no pixel is
            // lost: 151 splits into 76 and 75.
            const int nShare1 = SplitterRound(nLeft * m_fRatio);
            nSize1 += nShare1;
            nSize2 += nLeft - nShare1;
        }
        return;
    }
    const int nPosition = ResolvePosition(nSpace);
    if (m_nMode == 2) {
        // Pane 2's own minimum wins when both cannot be met: with space 300 and minimums 200 and
        // 150, pane 2 gets 150 and pane 1 the other 150.
        nSize2 = std::max(pane2.nMinimum, std::min(nPosition, nSpace - pane1.nMinimum));
        // Sizes never leave the space, whatever the minimums ask.
        nSize2 = std::clamp(nSize2, 0, nSpace);
        nSize1 = nSpace - nSize2;
        return;
    }
    nSize1 = std::max(pane1.nMinimum, std::min(nPosition, nSpace - pane2.nMinimum));
    nSize1 = std::clamp(nSize1, 0, nSpace);
    nSize2 = nSpace - nSize1;
}

void CHVSplitter::Compute(const RECT& rc)
{
    const int nLock = ReadLockMode();
    ComputeArrowStates(nLock);
    const int nExtent = m_bVertical ? rc.bottom - rc.top : rc.right - rc.left;
    // A rectangle smaller than the bar goes to the bar alone: extent 5 with bar 8 gives bar 5 and
    // space 0.
    const int nBar = std::clamp(m_nBarWidth, 0, std::max(nExtent, 0));
    const int nSpace = std::max(nExtent - nBar, 0);
    int nSize1 = 0;
    int nSize2 = 0;
    ComputeSizes(nSpace, nLock, nSize1, nSize2);
    RECT rc1 = rc;
    RECT rcBar = rc;
    RECT rc2 = rc;
    if (m_bVertical) {
        rc1.bottom = rc.top + nSize1;
        rcBar.top = rc1.bottom;
        rcBar.bottom = rcBar.top + nBar;
        rc2.top = rcBar.bottom;
        rc2.bottom = rc2.top + nSize2;
    } else {
        rc1.right = rc.left + nSize1;
        rcBar.left = rc1.right;
        rcBar.right = rcBar.left + nBar;
        rc2.left = rcBar.right;
        rc2.right = rc2.left + nSize2;
    }
    m_aPanes[0].rc = rc1;
    m_aPanes[1].rc = rc2;
    m_rcBar = rcBar;
    // OnDragEnded measures against this rectangle and Relayout reuses it, so a call to Compute
    // alone changes it for both.
    m_rcLast = rc;
}

void CHVSplitter::Layout(const RECT& rc, HWND hPane1, HWND hPane2)
{
    m_ahLastPanes[0] = hPane1;
    m_ahLastPanes[1] = hPane2;
    Compute(rc);
    if (m_spBar) {
        m_spBar->draggable = m_nFixedPosition == -1;
        m_spBar->arrow1Direction = m_abArrowStates[0] ? 1 : 0;
        m_spBar->arrow2Direction = m_abArrowStates[1] ? 1 : 0;
    }
    const HWND ahWindows[3] = {hPane1, m_spBar ? m_spBar->GetHwnd() : nullptr, hPane2};
    const RECT arc[3] = {m_aPanes[0].rc, m_rcBar, m_aPanes[1].rc};
    for (int i = 0; i < 3; ++i) {
        // The handles may come from an earlier Layout by way of Relayout, so a pane's window can
        // be gone by now.
        if (ahWindows[i] && ::IsWindow(ahWindows[i]))
            ::MoveWindow(ahWindows[i], arc[i].left, arc[i].top, arc[i].right - arc[i].left, arc[i].bottom - arc[i].top,
                         TRUE);
    }
    // The arrows can change while the bar stays in place, so it is repainted explicitly. The
    // handle is tested because InvalidateRect with a null window redraws all windows.
    if (m_spBar && m_spBar->GetHwnd())
        ::InvalidateRect(m_spBar->GetHwnd(), nullptr, FALSE);
}

void CHVSplitter::Relayout()
{
    // Only a visible owner is frozen, since WM_SETREDRAW with TRUE would make a hidden window
    // visible. The answer is kept so that both messages are sent or neither.
    const bool bFreeze = m_hOwner && ::IsWindowVisible(m_hOwner);
    if (bFreeze)
        ::SendMessageW(m_hOwner, WM_SETREDRAW, FALSE, 0);
    m_bRelayout = true;
    if (m_fnRelayout)
        m_fnRelayout();
    else
        Layout(m_rcLast, m_ahLastPanes[0], m_ahLastPanes[1]);
    m_bRelayout = false;
    if (bFreeze) {
        ::SendMessageW(m_hOwner, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(m_hOwner, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

// Converts the bar's new top left corner into the mode's own unit. With space 400 and offset 130,
// mode 0 stores (13000 + 200) / 400 = 33, mode 2 stores 270 for pane 2, and the other modes store
// 130.
void CHVSplitter::OnDragEnded(POINT ptClient)
{
    if (!m_spBar || m_nBarWidth <= 0 || m_nFixedPosition != -1)
        return;
    const int nExtent = m_bVertical ? m_rcLast.bottom - m_rcLast.top : m_rcLast.right - m_rcLast.left;
    const int nSpace = std::max(nExtent - m_nBarWidth, 0);
    int nOffset = m_bVertical ? ptClient.y - m_rcLast.top : ptClient.x - m_rcLast.left;
    if (m_nMode == 0)
        nOffset = nSpace > 0 ? (nOffset * 100 + nSpace / 2) / nSpace : 0;
    else if (m_nMode == 2)
        nOffset = nSpace - nOffset;
    // The lock goes first and without its own relayout; left set, it would keep the pane collapsed
    // in the one relayout that SetPosition runs. The lower limit of 0 keeps out -1, which would
    // mean the default.
    SetLockModeSetting(m_strName, 0);
    SetPosition(std::max(nOffset, 0), true);
}

void CHVSplitter::OnDoubleClick()
{
    if (!m_spBar || m_nBarWidth <= 0 || m_nFixedPosition != -1)
        return;
    const bool b1 = m_aPanes[0].bCollapsible;
    const bool b2 = m_aPanes[1].bCollapsible;
    if (GetLockModeSetting(m_strName) != 0)
        SetLockMode(0);
    else if (b1 && !b2)
        SetLockMode(1);
    else if (!b1 && b2)
        SetLockMode(2);
    else
        SetPosition(-1, true);
}

// Any arrow click on a locked splitter only unlocks it, whatever the arrow's state.
void CHVSplitter::OnArrow(bool bStateOn)
{
    if (!m_spBar || m_nBarWidth <= 0 || m_nFixedPosition != -1)
        return;
    if (GetLockModeSetting(m_strName) != 0)
        SetLockMode(0);
    else
        SetLockMode(bStateOn ? 1 : 2);
}

int CHVSplitter::OnBarNotify(int nCode, const VXRect* pRect, uintptr_t nUserData)
{
    auto* pSplitter = reinterpret_cast<CHVSplitter*>(nUserData);
    if (!pSplitter)
        return 0;
    switch (nCode) {
    case VXSplitterWnd::Dragged: {
        if (!pRect)
            return 0;
        // The bar reports its rectangle in screen coordinates; only the top left corner is needed.
        POINT pt{pRect->left, pRect->top};
        if (pSplitter->m_hOwner)
            ::ScreenToClient(pSplitter->m_hOwner, &pt);
        pSplitter->OnDragEnded(pt);
        return 1;
    }
    case VXSplitterWnd::DoubleClick:
        pSplitter->OnDoubleClick();
        return 1;
    case VXSplitterWnd::ArrowUp:
    case VXSplitterWnd::ArrowDown:
        pSplitter->OnArrow(nCode == VXSplitterWnd::ArrowUp);
        return 1;
    default:
        return 0;
    }
}
