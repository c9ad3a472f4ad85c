// The player bar's mouse, wheel, timers, item clicks and holds, and tooltips.
#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "platform/base/Time.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinItem.h"
#include "ui/framework/TextScroller.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/playerbar/PlayerBarWnd.h"

namespace {

constexpr int kLogoProductText = 45;
// Sets the low 24 bits of a command parameter and leaves the higher ones as they are.
constexpr intptr_t kAllLowBits = 0x00FFFFFF;

// Seeking needs an engine that reports itself seekable and a duration that isn't negative; 0
// passes. Without a zone or an engine the answer is no, and the zone is then not touched again.
bool ZoneCanSeek(CPlayerZone* pZone)
{
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    return pEngine && pEngine->GetValue(eEngineValueSeekable) != 0 &&
           pZone->GetNowPlaying().entries.front().durationMs >= 0;
}

} // namespace

LRESULT CPlayerBarWnd::SendBarCommand(int nCode, intptr_t nParam)
{
    return SendHVCommandArgs(nCode, nParam);
}

BOOL CPlayerBarWnd::PostBarCommand(int nCode, intptr_t nParam)
{
    return PostHVCommandArgs(nCode, nParam);
}

// Searches from the last slot down, so where items overlap the one with the higher EItem value
// wins. Empty slots are skipped, and -1 means no item was hit.
int CPlayerBarWnd::ItemIndexAt(VXPoint pt) const
{
    for (int i = c_nItemCount - 1; i >= 0; --i) {
        if (m_apItems[i] && m_apItems[i]->HitTest(pt, true))
            return i;
    }
    return -1;
}

bool CPlayerBarWnd::IsOnItem(VXPoint pt, EItem eItem) const
{
    return m_apItems[eItem] && m_apItems[eItem]->HitTest(pt, true);
}

// The second under the thumb during a drag or a held Next or Previous, and -1 at other times. The
// display texts and the tooltip pass it on to show the target position.
int CPlayerBarWnd::SliderSeconds() const
{
    return m_spPositionSlider && m_spPositionSlider->IsTracking() ? m_spPositionSlider->GetTrackingValue() : -1;
}

// Takes the keyboard focus for the bar, except that with bKeepForTransport a press on Play, Next,
// Previous or Stop leaves it with the window that has it.
void CPlayerBarWnd::TakeFocus(VXPoint pt, bool bKeepForTransport)
{
    if (bKeepForTransport) {
        for (EItem eItem : {Play, Next, Previous, Stop}) {
            if (IsOnItem(pt, eItem))
                return;
        }
    }
    ::SetFocus(m_hWnd);
}

void CPlayerBarWnd::OnSetFocus(const VXWndRef& refLosing)
{
    if (CHVRouter* pRouter = GetRouter())
        pRouter->SetGlobalFocusedWindow(m_hWnd, true);
    CSkinBarWnd::OnSetFocus(refLosing);
}

void CPlayerBarWnd::OnItemClicked(int /*nIndex*/, VXSkinItem* pItem)
{
    const intptr_t nZoneParam = PlayerBarZoneParam(m_nZoneIndex);
    // The item's place in m_apItems is its EItem value; an item that isn't in the array gives -1
    // and does nothing.
    const auto it = std::find(std::begin(m_apItems), std::end(m_apItems), pItem);
    switch (it == std::end(m_apItems) ? -1 : int(it - std::begin(m_apItems))) {
    case Next:
        SendBarCommand(HVC_NEXT, nZoneParam);
        break;
    case Previous:
        SendBarCommand(HVC_PREVIOUS, nZoneParam);
        break;
    // The delayed command is sent by OnPlayClickTimer, or cancelled by OnLButtonDblClk. A stopped
    // zone has nothing to stop, so it starts without the delay.
    case Play:
        // While something plays, wait: a double click within the delay stops instead.
        if (GetZoneState() != 0)
            SetTimer(m_hWnd, kPlayerBarPlayClickTimer, kPlayerBarPlayClickMs, nullptr);
        else
            SendBarCommand(HVC_PLAY_PAUSE, nZoneParam);
        break;
    case Stop:
        SendBarCommand(HVC_PLAYER_STOP, nZoneParam);
        break;
    case Continuous:
        SendBarCommand(HVC_CONTINUOUS_MODE, nZoneParam);
        break;
    case Shuffle:
        SendBarCommand(HVC_SHUFFLE_MODE, nZoneParam);
        break;
    case Sonwerk:
        SendBarCommand(HVC_SONWERK, nZoneParam);
        break;
    case Mute:
        // The flavor has the mute button open the volume menu.
        ShowVolumeMenu();
        break;
    // The window commands are posted, not sent, so this handler has returned before the frame
    // changes or closes.
    case Minimize:
        PostBarCommand(HVC_MINIMIZE, nZoneParam);
        break;
    case Maximize: {
        const CHVUICore* pUICore = GetUICore();
        const HWND hFrame = GetCommandFrameWindow();
        // A missing UI core counts as mode 0 and a missing frame as not maximized.
        const bool bMaximize = CanMaximizeInMode(pUICore ? pUICore->GetMode() : 0, hFrame && ::IsZoomed(hFrame));
        PostBarCommand(bMaximize ? HVC_MAXIMIZE : HVC_RESTORE, nZoneParam);
        break;
    }
    case Close:
        PostBarCommand(HVC_EXIT, 0);
        break;
    case Logo:
        RunLogoTarget();
        break;
    default:
        break;
    }
}

// Does nothing when the product has no logo target; the empty test comes first so that RunProgram
// never gets an empty name. A failed start is only logged.
void CPlayerBarWnd::RunLogoTarget()
{
    SRunProgram run;
    run.m_strProgram = GetProductString(kLogoProductText);
    run.m_bShellExecute = true;
    if (run.m_strProgram.IsNotEmpty() && !RunProgram(run))
        LogLine(eLogGeneral, u"CPlayerBarWnd::RunLogoTarget", u"Could not open %s", run.m_strProgram);
}

void CPlayerBarWnd::OnPlayClickTimer()
{
    // Window timers repeat, so without this the pause command would be sent again at every
    // interval.
    KillTimer(m_hWnd, kPlayerBarPlayClickTimer);
    // Setting the low bits turns a parameter of 0x01000002 into 0x01FFFFFF, so this command
    // differs from the one OnItemClicked sends for a stopped zone.
    SendBarCommand(HVC_PLAY_PAUSE, PlayerBarZoneParam(m_nZoneIndex) | kAllLowBits);
    RefreshToolTip(VXPoint(-1, -1));
}

void CPlayerBarWnd::OnTimer(UINT_PTR nId)
{
    switch (nId) {
    case VXTextScroller::c_nTimerId:
        if (m_spTextScroller)
            m_spTextScroller->Tick(false);
        return;
    case kPlayerBarPlayClickTimer:
        OnPlayClickTimer();
        return;
    // The timer isn't stopped here: UpdateVolumeFeedback renews or kills it when the display texts
    // are next built.
    case kPlayerBarVolumeTimer:
        InvalidateDisplay();
        return;
    case kPlayerBarVisualizationTimer:
        UpdateVisualizationThread(nullptr, -1);
        CSkinBarWnd::OnTimer(nId);
        return;
    default:
        CSkinBarWnd::OnTimer(nId);
    }
}

// Ignores the volume slider, turns a double click on Play into a stop, and hands only points above
// the display background to the base class.
void CPlayerBarWnd::OnLButtonDblClk(VXPoint pt)
{
    if (VXRect::PtInRect(&m_rcVolumeSlider, pt.x, pt.y))
        return;
    if (IsOnItem(pt, Play)) {
        // The first click of the pair has armed this timer. Left running, it would send play/pause
        // after the stop and could start playback again.
        KillTimer(m_hWnd, kPlayerBarPlayClickTimer);
        SendBarCommand(HVC_PLAYER_STOP, PlayerBarZoneParam(m_nZoneIndex));
        RefreshToolTip(pt);
        return;
    }
    if (pt.y < m_rcDisplayBackground.top)
        CSkinBarWnd::OnLButtonDblClk(pt);
}

// The sliders are tested before anything else, and a press on the position slider ends here even
// when the zone can't seek, so it never reaches the base class.
void CPlayerBarWnd::OnLButtonDown(VXPoint pt)
{
    TakeFocus(pt, true);
    // Cleared on every left press, so an earlier press on the display can't count for a later
    // release.
    m_bDisplayPressed = 0;
    if (VXRect::PtInRect(&m_rcPositionSlider, pt.x, pt.y)) {
        if (m_spPositionSlider && ZoneCanSeek(GetZone())) {
            // The slider is brought up to date before the drag begins. The capture keeps the moves
            // and the release coming while the pointer is outside the window; OnLButtonUp gives it
            // back.
            SyncPositionSlider();
            SetCapture(m_hWnd);
            m_spPositionSlider->BeginDrag(pt);
        }
        return;
    }
    if (VXRect::PtInRect(&m_rcVolumeSlider, pt.x, pt.y) && m_spVolumeSlider) {
        RefreshVolumeState();
        SyncVolumeSlider();
        SetCapture(m_hWnd);
        m_spVolumeSlider->BeginDrag(pt);
        // Handles the press as a first move, so a plain click on the slider already sets the
        // volume.
        OnMouseMove(pt);
        return;
    }
    if (IsPointOnDisplay(pt.x, pt.y))
        m_bDisplayPressed = 1;
    RefreshToolTip(pt);
    CSkinBarWnd::OnLButtonDown(pt);
}

// Drags are followed on every move. Other moves do the timed work only once more than
// kPlayerBarMouseMoveMs has passed; those arriving sooner can start the scrolling of a display
// text under the pointer.
void CPlayerBarWnd::OnMouseMove(VXPoint pt)
{
    const bool bVolumeDrag = m_spVolumeSlider && m_spVolumeSlider->IsTracking();
    const bool bPositionDrag = m_spPositionSlider && m_spPositionSlider->IsTracking();
    const ULONGLONG nNow = GetTickCount64();
    if (bVolumeDrag || bPositionDrag || nNow - m_nLastMouseMove > kPlayerBarMouseMoveMs) {
        // A held Next or Previous drives the same tracking value through OnItemHoldRepeat, so the
        // pointer must not pull the thumb to itself meanwhile.
        const bool bHolding = (m_apItems[Next] && m_apItems[Next]->GetInt(u"Hold Down", 0) > 0) ||
                              (m_apItems[Previous] && m_apItems[Previous]->GetInt(u"Hold Down", 0) > 0);
        if (bPositionDrag && !bHolding) {
            m_spPositionSlider->DragTo(pt);
            InvalidateDisplay();
        }
        // The volume is applied during the drag, whereas a new position takes effect only on
        // release.
        if (bVolumeDrag) {
            m_spVolumeSlider->DragTo(pt);
            if (CPlayerZone* pZone = GetZone())
                pZone->SetVolume(m_spVolumeSlider->Normalise(m_spVolumeSlider->GetTrackingValue()));
        }
        m_nLastMouseMove = nNow;
        if (bVolumeDrag || bPositionDrag) {
            RefreshVolumeState();
            RefreshToolTip(pt);
            InvalidateDisplay();
            InvalidateRect(&m_rcVolumeSlider, false);
        }
    } else if (VXSkinItem* pItem = ItemAtPoint(pt); pItem && IsDisplayTextItem(pItem)) {
        StartTextScroll(pItem);
    }
    CSkinBarWnd::OnMouseMove(pt);
}

// Finishes whichever drag is under way. Tracking is also on after a held Next or Previous, so
// letting go of the button seeks to the position reached.
void CPlayerBarWnd::OnLButtonUp(VXPoint pt)
{
    CSkinBarWnd::OnLButtonUp(pt);
    const bool bVolumeDrag = m_spVolumeSlider && m_spVolumeSlider->IsTracking();
    if (m_spPositionSlider && m_spPositionSlider->IsTracking()) {
        const int nSeconds = m_spPositionSlider->EndDrag();
        // Puts the slider on the chosen second before the zone is asked to seek. The slider counts
        // seconds and Seek takes milliseconds: 95 becomes 95000.
        m_spPositionSlider->SetValue(nSeconds);
        if (CPlayerZone* pZone = GetZone())
            pZone->Seek(nSeconds * 1000, false, false);
    }
    // The flavor answers no to the display-click query: a left click on the display opens no
    // menu.
    if (bVolumeDrag)
        m_spVolumeSlider->EndDrag();
    // Only a capture held by this window is released, not one that another window has taken since.
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    RefreshToolTip(pt);
    InvalidateDisplay();
}

// The first match wins: mute on the volume slider, pause on the position slider while playing or
// paused, then the menus of the buttons. The quick play menu gets an empty rectangle at the
// pointer, so it opens at that point.
void CPlayerBarWnd::OnRButtonDown(VXPoint pt)
{
    TakeFocus(pt, true);
    const intptr_t nZoneParam = PlayerBarZoneParam(m_nZoneIndex);
    const int nState = GetZoneState();
    auto onItem = [&](EItem eItem) { return m_apItems[eItem] && m_apItems[eItem]->HitTest(pt, true); };
    if (VXRect::PtInRect(&m_rcVolumeSlider, pt.x, pt.y))
        SendBarCommand(HVC_MUTE, nZoneParam);
    else if (VXRect::PtInRect(&m_rcPositionSlider, pt.x, pt.y) && (nState == eEnginePlaying || nState == eEnginePaused))
        SendBarCommand(HVC_PLAY_PAUSE, nZoneParam);
    else if (onItem(Mute))
        ShowVolumeMenu();
    else if (onItem(Play) || onItem(Previous) || onItem(Next))
        ShowSectionMenu(MakeQuickPlaySection(), VXRect(pt.x, pt.y, pt.x, pt.y));
    // Remembered for OnRButtonUp, which opens the display menu only if the release is on the
    // display too.
    m_bDisplayPressed = IsPointOnDisplay(pt.x, pt.y) ? 1 : 0;
    RefreshToolTip(pt);
    InvalidateRect(nullptr, false);
    CSkinBarWnd::OnRButtonDown(pt);
}

void CPlayerBarWnd::ShowVolumeMenu()
{
    LogLine(eLogGeneral, u"CPlayerBarWnd", u"Volume menu");
    // Opens at the mute button, or at the volume slider on a bar that has no mute item.
    ShowSectionMenu(MakeVolumeSection(), m_apItems[Mute] ? m_apItems[Mute]->GetRect() : m_rcVolumeSlider);
}

// Takes over the section and shows it as a menu beside rcClient. Both corners are converted from
// client to screen coordinates; if the section can't be added, no menu opens.
void CPlayerBarWnd::ShowSectionMenu(std::unique_ptr<VXCommandHandler> spSection, const VXRect& rcClient)
{
    CHVMenu menu(1, 0, VXWndRef::FromHwnd(m_hWnd));
    if (!menu.AddSection(CWString(), std::move(spSection)))
        return;
    POINT ptTopLeft{rcClient.left, rcClient.top};
    POINT ptBottomRight{rcClient.right, rcClient.bottom};
    ::ClientToScreen(m_hWnd, &ptTopLeft);
    ::ClientToScreen(m_hWnd, &ptBottomRight);
    (void)menu.TrackAt(1, VXRect(ptTopLeft.x, ptTopLeft.y, ptBottomRight.x, ptBottomRight.y));
}

void CPlayerBarWnd::OnRButtonUp(VXPoint pt)
{
    if (IsPressed() && m_bDisplayPressed && IsPointOnDisplay(pt.x, pt.y))
        ShowDisplayMenu(pt);
    // Asked a second time because the pressed state may have changed while the menu was open.
    if (IsPressed())
        RefreshToolTip(pt);
    CSkinBarWnd::OnRButtonUp(pt);
}

void CPlayerBarWnd::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    // The low 16 bits are read as a signed number: 0x0078 is 120 and 0xFF88 is -120. A delta of 0
    // takes the downward branch.
    const int nDelta16 = short(nDelta & 0xFFFF);
    const intptr_t nZoneParam = PlayerBarZoneParam(m_nZoneIndex);
    // Tested before the client area, which would otherwise claim the wheel for the volume.
    if (VXRect::PtInRect(&m_rcPositionSlider, ptClient.x, ptClient.y))
        SendBarCommand(nDelta16 > 0 ? HVC_FAST_FORWARD : HVC_REWIND, nZoneParam);
    else if (VXRect::PtInRect(&m_rcClient, ptClient.x, ptClient.y))
        SendBarCommand(nDelta16 > 0 ? HVC_VOLUME_UP : HVC_VOLUME_DOWN, nZoneParam + 1);
    else
        CSkinBarWnd::OnMouseWheel(nDelta, ptClient);
    RefreshToolTip(ptClient);
}

// Handles a held Next or Previous in one of two ways: as a seek command, or by moving the slider's
// tracking value and leaving the seek itself to OnLButtonUp. Other items go to the base class.
void CPlayerBarWnd::OnItemHoldRepeat(int nIndex, VXSkinItem* pItem, double dElapsedMs)
{
    const bool bNext = pItem == m_apItems[Next];
    if (!bNext && pItem != m_apItems[Previous]) {
        CSkinBarWnd::OnItemHoldRepeat(nIndex, pItem, dElapsedMs);
        return;
    }
    if (HoldSendsSeekCommands()) {
        // Only a repeat at which the value is exactly 1 sends the command; the others do nothing.
        if (pItem->GetInt(u"Hold Down", 0) == 1)
            SendBarCommand(bNext ? HVC_FAST_FORWARD : HVC_REWIND, PlayerBarZoneParam(m_nZoneIndex));
        return;
    }
    if (!m_spPositionSlider)
        return;
    // The first repeat starts from the synchronised position; later ones go on from the value
    // already reached.
    if (!m_spPositionSlider->IsTracking()) {
        SyncPositionSlider();
        m_spPositionSlider->BeginTracking();
    }
    const int nStep = HoldSeekStep(dElapsedMs);
    const int nValue = m_spPositionSlider->GetTrackingValue() + (bNext ? nStep : -nStep);
    // Keeps the target on the track: with a maximum of 240, a step of 10 from 235 gives 245 and is
    // cut to 240.
    m_spPositionSlider->SetCurvedValue(std::clamp(nValue, m_spPositionSlider->GetMin(), m_spPositionSlider->GetMax()),
                                       VXSliderModel::ETarget::Tracking, 1.0F);
    InvalidateDisplay();
}

// Buttons come first, then the position slider, the volume slider and last the display, so an item
// lying over one of those areas gives its own text. An empty string means there is nothing to
// show.
CWString CPlayerBarWnd::GetToolTipText(VXPoint pt)
{
    CPlayerZone* pZone = GetZone();
    const int nState = GetZoneState();
    const bool bActive = nState != 0;
    switch (ItemIndexAt(pt)) {
    case Play: {
        // A waiting zone reads Play like a stopped one, but carries the double-click hint because
        // it is active.
        const char16_t* pszText = nState == eEnginePaused ? u"Resume" : nState == eEnginePlaying ? u"Pause" : u"Play";
        return bActive ? CWString(pszText) + u"\r\n(double-click to Stop)" : CWString(pszText);
    }
    case Stop:
        return u"Stop";
    case Next:
        return CWString(u"Next^^Track^^") + (bActive && ZoneCanSeek(pZone) ? u"\r\n(hold to fast forward)" : u"");
    case Previous:
        return CWString(u"Previous") + (bActive && ZoneCanSeek(pZone) ? u"\r\n(hold to rewind)" : u"");
    case Mute:
        return u"Volume Options";
    case Continuous: {
        // Without a zone or its playlist database the mode counts as 0. The hints describe the
        // cycle 0, 1, 2 and back to 0.
        const int nMode = pZone && pZone->GetCPLDB() ? pZone->GetCPLDB()->GetContinuousMode() : 0;
        if (nMode == 1)
            return u"Repeat Playing Now\r\n(click to switch to repeat current item)";
        if (nMode == 2)
            return u"Repeat Current Item\r\n(click to turn off)";
        return u"Repeat Off\r\n(click to switch to repeat playing now)";
    }
    case Shuffle: {
        const int nMode = pZone && pZone->GetCPLDB() ? pZone->GetCPLDB()->GetShuffleMode() : 0;
        if (nMode == 1)
            return u"Shuffle On\r\n(click to switch to automatic)";
        if (nMode == 2)
            return u"Shuffle Automatic\r\n(click to turn off)";
        return u"Shuffle Off\r\n(click to switch to on)";
    }
    case Sonwerk:
        return u"Sonwerk\r\n(right-click for options)";
    default:
        break;
    }
    // While the thumb is dragged, the position shown is the target second.
    if (VXRect::PtInRect(&m_rcPositionSlider, pt.x, pt.y) && m_spPositionSlider && pZone) {
        const CNowPlayingState& nowPlaying = pZone->GetNowPlaying();
        return u"Position: " + nowPlaying.GetPositionText(SliderSeconds()) + u" / " + nowPlaying.GetDurationText() +
               u"\r\n(right-click to toggle pause)";
    }
    // Uses the volume values as last stored; OnMouseMove refreshes them before the tooltip during
    // a drag.
    if (VXRect::PtInRect(&m_rcVolumeSlider, pt.x, pt.y))
        return u"Volume: " + FormatVolumeText(m_bVolumeUnavailable, m_bMuted, m_fVolume) +
               u"\r\n(right-click to toggle mute)";
    if (IsPointOnDisplay(pt.x, pt.y))
        return u"Current file (click for commands / options)";
    return CWString();
}
