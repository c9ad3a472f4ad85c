/*
 * Draws what a player zone plays, as video, a visualisation or centred words, and moves that
 * display between the windows that hold it. Window messages drive the moves: a take re-parents and
 * resizes the display, a release stops the visualisation, hides the window and parks it. The timer
 * compares the zone's present state with what was last shown and asks for a repaint;
 * DrawWithoutPicture then picks visualisation or words. A host asks for the display when created
 * and must give it back before it is destroyed, because Windows destroys child windows with their
 * parent.
 */
#include "ui/main/uicore/MainUIDisplay.h"

#include "library/storage/MediaFile.h"
#include "platform/base/Rect.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "system/window/WindowText.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/render3d/DXRenderWnd.h"
#include "ui/render3d/DXVisDisplay.h"

namespace {

constexpr COLORREF kDisplayTextColor = RGB(200, 200, 200);
constexpr int kDisplayTextHeight = 28;
// Must stay equal to kHVCDisplayWindowChanged in MainUIWnd.cpp, which posts the same command after
// a holder has been sent the display.
constexpr int kDisplayHolderChanged = 34038;

CPlayerZone* DisplayZone(int nZone)
{
    CHVPlayerCore* pCore = GetPlayerCore();
    return pCore ? pCore->GetZone(nZone) : nullptr;
}

VXPlaybackEngine* DisplayEngine(int nZone)
{
    CPlayerZone* pZone = DisplayZone(nZone);
    return pZone ? pZone->GetPlaybackEngine(false) : nullptr;
}

bool IsPlaybackDisplayHost(HWND hWnd)
{
    return hWnd && GetWindowClassName(hWnd) == CPlaybackDisplayHost::c_pszClassName;
}

// The playing file's name (and artist), else that nothing plays; in a playback display host
// also how to leave it.
CWString DisplayLines(int nZone, bool bInHost)
{
    CPlayerZone* pZone = DisplayZone(nZone);
    CMediaFile* pFile = pZone && pZone->IsActive() ? pZone->GetNowPlayingFile(false) : nullptr;
    if (pFile) {
        CWString strLines = pFile->GetString(u"Name");
        if (const CWString strArtist = pFile->GetString(u"Artist"); strArtist.IsNotEmpty()) {
            strLines += u"\n";
            strLines += strArtist;
        }
        return strLines;
    }
    CWString strLines = Translate(u"Nothing is playing.");
    if (bInHost) {
        strLines += u"\n";
        strLines += Translate(u"Press Escape to return.");
    }
    return strLines;
}

// Measures first, then draws: DT_CALCRECT draws nothing and only sets rcText to the size of the
// wrapped text. With rc from 0 to 200 and text 56 high, top becomes 0 + (200 - 56) / 2 = 72 and
// bottom 128.
void DrawDisplayLines(HDC hdc, const RECT& rc, const CWString& strLines)
{
    const HBRUSH hBlack = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(hdc, &rc, hBlack);
    DeleteObject(hBlack);
    const HFONT hFont = CreateFontW(-kDisplayTextHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"Arial");
    const HGDIOBJ hOldFont = SelectObject(hdc, hFont);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, kDisplayTextColor);
    RECT rcText = rc;
    (void)DrawTextW(hdc, strLines.GetString(), -1, &rcText, DT_CENTER | DT_CALCRECT | DT_WORDBREAK);
    const int nHeight = rcText.bottom - rcText.top;
    // The measuring pass may have changed the width as well, so the full rectangle is restored for
    // DT_CENTER to centre in.
    rcText = rc;
    rcText.top = rc.top + (rc.bottom - rc.top - nHeight) / 2;
    rcText.bottom = rcText.top + nHeight;
    (void)DrawTextW(hdc, strLines.GetString(), -1, &rcText, DT_CENTER | DT_WORDBREAK);
    // A font must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(hdc, hOldFont);
    DeleteObject(hFont);
}

// The keyboard comes to a display of the display modes when it first shows: the window it
// was in is hidden by then.
void TakeFocusOnce(HWND hWnd, bool& bTaken)
{
    if (bTaken || !::IsWindowVisible(hWnd))
        return;
    bTaken = true;
    ::SetFocus(hWnd);
}

} // namespace

// ---- CZoneDisplayWnd

CZoneDisplayWnd::CZoneDisplayWnd(int nZone)
    : CVideoFrameWnd([nZone]() -> std::shared_ptr<const SEngineVideoFrame> {
          // Looked up at each call rather than stored, so a replaced engine is picked up; null
          // means there is no frame.
          VXPlaybackEngine* pEngine = DisplayEngine(nZone);
          return pEngine ? pEngine->GetVideoFrame() : nullptr;
      }),
      m_nZone(nZone),
      m_spVis(std::make_unique<CDXVisDisplay>(nZone))
{
}

CZoneDisplayWnd::~CZoneDisplayWnd() = default;

bool CZoneDisplayWnd::CreateParked(HWND hParking)
{
    m_hParking = hParking;
    return Create(VXWndRef::FromHwnd(hParking), WS_CLIPCHILDREN);
}

LRESULT CZoneDisplayWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case kDisplayTake:
        Take(reinterpret_cast<HWND>(wParam));
        return 1;
    case kDisplayRelease:
        Release();
        return 1;
    case kDisplayShowsIn:
        return ShowsIn(reinterpret_cast<HWND>(wParam)) ? 1 : 0;
    case kDisplayStateBlock:
        if (auto* pBlock = reinterpret_cast<int32_t*>(wParam))
            pBlock[0] = 1;
        return 1;
    case kDisplaySetStateBlock:
    case kDisplayAlone:
        return 0;
    default:
        return CVideoFrameWnd::WindowProc(nMessage, wParam, lParam);
    }
}

void CZoneDisplayWnd::OnDestroy()
{
    // The visualisation's frame timer paces this window: it stops with it.
    m_spVis->Stop();
    CVideoFrameWnd::OnDestroy();
}

void CZoneDisplayWnd::Take(HWND hHolder)
{
    if (!hHolder || !::IsWindow(hHolder)) {
        Release();
        return;
    }
    // Only a new holder lets the display take the focus again. ReattachDisplayWindows repeats the
    // take during layouts, and without this test a layout could pull the keyboard back here.
    if (hHolder != m_hHolder)
        m_bFocused = false;
    m_hHolder = hHolder;
    if (::GetParent(GetHwnd()) != hHolder)
        ::SetParent(GetHwnd(), hHolder);
    // The display fills the holder's client area but is not shown here; that is left to the
    // holder, as CPlaybackDisplayHost does in OnCreate and OnSize.
    RECT rc{};
    ::GetClientRect(hHolder, &rc);
    ::SetWindowPos(GetHwnd(), nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

// Clearing the holder makes ShowsIn answer no for every window. Hiding comes before the move, so
// the display does not appear in the parking window.
void CZoneDisplayWnd::Release()
{
    m_spVis->Stop();
    m_hHolder = nullptr;
    ::ShowWindow(GetHwnd(), SW_HIDE);
    if (m_hParking && ::IsWindow(m_hParking) && ::GetParent(GetHwnd()) != m_hParking)
        ::SetParent(GetHwnd(), m_hParking);
}

bool CZoneDisplayWnd::ShowsIn(HWND hWindow) const
{
    return hWindow && hWindow == m_hHolder && (IsPlaybackDisplayHost(hWindow) || ZoneShowsPictures());
}

bool CZoneDisplayWnd::ZoneShowsPictures() const
{
    return HasPicture() || IsEngineInfoSet(DisplayEngine(m_nZone), eEngineInfoShowsVideo);
}

bool CZoneDisplayWnd::ZonePlaysSound() const
{
    const CPlayerZone* pZone = DisplayZone(m_nZone);
    return pZone && pZone->GetEngineState() == 2 && !ZoneShowsPictures();
}

void CZoneDisplayWnd::OnTimer(UINT_PTR nId)
{
    CVideoFrameWnd::OnTimer(nId);
    // A view that left the display out because nothing showed takes it in now.
    const bool bPictures = ZoneShowsPictures();
    // Fires only on the change from no pictures to pictures: the next tick finds m_bHadPictures
    // true and posts nothing. A playback display host is left out because ShowsIn is true there
    // with or without pictures.
    if (bPictures && !m_bHadPictures && m_hHolder && !IsPlaybackDisplayHost(m_hHolder))
        PostHVCommandArgs(kDisplayHolderChanged, reinterpret_cast<intptr_t>(m_hHolder));
    m_bHadPictures = bPictures;
    RECT rcClient{};
    ::GetClientRect(GetHwnd(), &rcClient);
    const bool bSound = ZonePlaysSound() && ::IsWindowVisible(GetHwnd()) && !IsRectEmptyValue(rcClient);
    // Compares whether the visualisation runs with whether it should. Sound starting gives false
    // against true and a repaint, in which DrawWithoutPicture calls Draw; sound ending gives true
    // against false and a stop. With CanStart false and nothing running, both sides are false and
    // no repaint is asked for here.
    if (m_spVis->IsRunning() != (bSound && m_spVis->CanStart())) {
        // The visualisation comes with the sound and goes with it; its own frames follow.
        if (!bSound)
            m_spVis->Stop();
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
    }
    if (HasPicture() || m_spVis->IsRunning() || !::IsWindowVisible(GetHwnd()))
        return;
    // Only a display that shows words gets this far; it repaints just when they differ from those
    // last drawn.
    if (DisplayLines(m_nZone, IsPlaybackDisplayHost(m_hHolder)) != m_strShownLines)
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

// While its zone plays, pictures may start and the lines change without a message.
bool CZoneDisplayWnd::CanTimerSleep() const
{
    const CPlayerZone* pZone = DisplayZone(m_nZone);
    return CVideoFrameWnd::CanTimerSleep() && !(pZone && pZone->IsActive());
}

// Without the focus, OnKeyDown and OnKeyUp would get no keys to pass to the visualisation.
void CZoneDisplayWnd::OnLButtonDown(VXPoint pt)
{
    ::SetFocus(GetHwnd());
    SendDXInput(m_spVis->GetEngine(), kDXInputLeftDown);
    CVideoFrameWnd::OnLButtonDown(pt);
}

void CZoneDisplayWnd::OnLButtonUp(VXPoint pt)
{
    SendDXInput(m_spVis->GetEngine(), kDXInputLeftUp);
    CVideoFrameWnd::OnLButtonUp(pt);
}

void CZoneDisplayWnd::OnMouseMove(VXPoint pt)
{
    SendDXInput(m_spVis->GetEngine(), kDXInputMouseMove);
    CVideoFrameWnd::OnMouseMove(pt);
}

void CZoneDisplayWnd::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    SendDXInput(m_spVis->GetEngine(), kDXInputKeyDown, int(nKey));
    CVideoFrameWnd::OnKeyDown(nKey, nRepeat, nFlags);
}

void CZoneDisplayWnd::OnKeyUp(UINT nKey, UINT nRepeat, UINT nFlags)
{
    SendDXInput(m_spVis->GetEngine(), kDXInputKeyUp, int(nKey));
    CVideoFrameWnd::OnKeyUp(nKey, nRepeat, nFlags);
}

void CZoneDisplayWnd::OnPaintDC(PAINTSTRUCT* pPaint)
{
    if (IsPlaybackDisplayHost(m_hHolder))
        TakeFocusOnce(GetHwnd(), m_bFocused);
    CVideoFrameWnd::OnPaintDC(pPaint);
}

// The words are the fallback both for a zone without sound and for a visualisation whose Draw
// returns false. They are kept in m_strShownLines for OnTimer to compare.
void CZoneDisplayWnd::DrawWithoutPicture(HDC hdc, const RECT& rc)
{
    if (!ZonePlaysSound())
        m_spVis->Stop();
    else if (m_spVis->Draw(GetHwnd(), hdc, rc))
        return;
    m_strShownLines = DisplayLines(m_nZone, IsPlaybackDisplayHost(m_hHolder));
    DrawDisplayLines(hdc, rc, m_strShownLines);
}

// ---- CPlaybackDisplayHost

bool CPlaybackDisplayHost::CreateHost(const VXWndRef& refParent)
{
    return CreateChildWindow(this, CWString(), c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                             refParent);
}

bool CPlaybackDisplayHost::OnCreate(CREATESTRUCTW* pCreate)
{
    if (!VXWnd::OnCreate(pCreate))
        return false;
    // The true puts this host first in the list, ahead of holders already there. If the zone has a
    // display, the take is sent before the call returns, so the child looked up below is that
    // display, not yet shown.
    if (CMainUIWnd* pMainUI = GetMainUIWnd())
        pMainUI->AttachDisplayWindow(GetHwnd(), GetHwnd(), true);
    if (const HWND hChild = ::GetWindow(GetHwnd(), GW_CHILD))
        ::ShowWindow(hChild, SW_SHOWNA);
    return true;
}

// Releasing comes first, while this window still exists. The loop asks for the first child each
// time because a release moves that child to another parent. Detaching then lets the main UI
// window give the display to the next holder in its list.
void CPlaybackDisplayHost::OnDestroy()
{
    // The display goes back to the window that keeps it before this one goes with it.
    for (HWND hChild = ::GetWindow(GetHwnd(), GW_CHILD); hChild; hChild = ::GetWindow(GetHwnd(), GW_CHILD))
        ::SendMessageW(hChild, kDisplayRelease, 0, 0);
    if (CMainUIWnd* pMainUI = GetMainUIWnd())
        pMainUI->DetachDisplayWindow(GetHwnd());
    VXWnd::OnDestroy();
}

void CPlaybackDisplayHost::OnSize(UINT nType, int cx, int cy)
{
    VXWnd::OnSize(nType, cx, cy);
    for (HWND hChild = ::GetWindow(GetHwnd(), GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        ::SetWindowPos(hChild, nullptr, 0, 0, cx, cy, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPlaybackDisplayHost::OnSetFocus(const VXWndRef& refLosing)
{
    VXWnd::OnSetFocus(refLosing);
    if (const HWND hChild = ::GetWindow(GetHwnd(), GW_CHILD); hChild && ::IsWindowVisible(hChild))
        ::SetFocus(hChild);
}

void CPlaybackDisplayHost::OnPaintDC(PAINTSTRUCT* pPaint)
{
    TakeFocusOnce(GetHwnd(), m_bFocused);
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    const CHVPlayerCore* pCore = GetPlayerCore();
    DrawDisplayLines(pPaint->hdc, rc, DisplayLines(pCore ? pCore->GetCurrentZone() : 0, true));
}
