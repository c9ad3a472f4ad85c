/*
 * Handles mouse input, timer ticks and painting for the buttons, sliders and text displays of a
 * skin window. Input and ticks change fields of the items, such as display state, progress and
 * scroll, and the Paint methods turn these into pictures. A button's change of state is blended
 * between two frames of its strip: ChangeDisplayState, OnTimer and DrawTransition share
 * m_nTransitionProgress for this, where 0 means at rest. A slider is moved before its event is
 * raised, since the event may destroy the window along with the handler.
 */
#include "ui/skins/engine/SkinItemHandlers.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "ui/skins/engine/TessarkWnd.h"

namespace {

constexpr int kItemHitMask = kTessarkStateDisabled | kTessarkStateHidden;

// Display states.
constexpr int kShowNormal = 1;
constexpr int kShowPressed = 2;
constexpr int kShowHover = 4;
// These values are compared whole and are separate from the kTessarkState flags in m_nState. For
// buttons this one is set in Paint, from the disabled flag.
constexpr int kShowDisabled = 8;

constexpr int kInfoTextLimit = 128;
constexpr int kMarqueeStep = 3;
constexpr const char16_t* kMarqueeGap = u" *** ";

// RDW_UPDATENOW paints before the call returns, so a dragged slider keeps up with the mouse.
// InvalidateItem only marks the item and leaves the painting to the next paint message.
void RepaintNow(CTessarkWnd& wnd)
{
    ::RedrawWindow(wnd.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void InvalidateItem(CTessarkWnd& wnd, const CTessarkItem& item)
{
    ::InvalidateRect(wnd.GetSafeHwnd(), &item.m_rect, FALSE);
}

// The frame's left edge in the button's strip for a display state.
int FrameOffset(const CTessarkButton& button, int nDisplayState)
{
    // The frames lie side by side, each as wide as the item, in the order normal, pressed, hover,
    // disabled. With a width of 20, disabled starts at 60. A strip without a hover or disabled
    // frame shows the normal one for it.
    const int nWidth = button.m_rect.right - button.m_rect.left;
    switch (nDisplayState) {
    case kShowPressed:
        return nWidth;
    case kShowHover:
        return button.m_nFrames > 2 ? 2 * nWidth : 0;
    case kShowDisabled:
        return button.m_nFrames > 3 ? 3 * nWidth : 0;
    default:
        return 0;
    }
}

void DrawFrameAt(HDC hDC, const CTessarkItem& item, int xSource)
{
    if (item.m_spImage)
        item.m_spImage->Draw(hDC, item.m_rect, xSource, 0);
}

bool IsOverButton(const CTessarkButton& button, POINT pt)
{
    const RECT& rc = button.m_rect;
    if (pt.x < rc.left || pt.x >= rc.right || pt.y < rc.top || pt.y >= rc.bottom)
        return false;
    // The region is kept relative to the button's corner, so the point is shifted before the test.
    // Without a region the whole rectangle counts.
    return !button.m_hRegion || PtInRegion(button.m_hRegion, pt.x - rc.left, pt.y - rc.top);
}

uint32_t CrossFade(uint32_t a, uint32_t b, int k)
{
    uint32_t nResult = 0;
    for (int nShift = 0; nShift < 32; nShift += 8) {
        const int nA = static_cast<int>((a >> nShift) & 0xFF);
        const int nB = static_cast<int>((b >> nShift) & 0xFF);
        // k runs from 0 to 128, so the shift by 7 divides by the full range: k = 128 gives exactly
        // b, and 0 to 255 at k = 64 gives 127. Alpha is mixed like the colours, which suits
        // premultiplied pixels.
        const int c = std::clamp(nA + ((k * (nB - nA)) >> 7), 0, 255);
        nResult |= static_cast<uint32_t>(c) << nShift;
    }
    return nResult;
}

// One row: the source frame and column of each output column.
void ComposeRow(const uint32_t* pA, const uint32_t* pB, int nWidth, int nEffect, int t, uint32_t* pOut)
{
    // The number of columns already taken by the new frame: with a width of 40 and t = 25 it is
    // 10. HFill leaves the old columns in place, while Scroll pushes them right, so columns 10 to
    // 39 show old columns 0 to 29.
    const int n = t * nWidth / 100;
    switch (nEffect) {
    case 2: // HFill
        for (int x = 0; x < nWidth; ++x)
            pOut[x] = x < n ? pB[x] : pA[x];
        return;
    case 3: // Scroll
        for (int x = 0; x < nWidth; ++x)
            pOut[x] = x < n ? pB[x] : pA[x - n];
        return;
    case 6: { // Rotate
        // The new frame slides in from the left, its right edge first, and pushes the old one out.
        // With a width of 41 and t = 50, c is 20: columns 0 to 19 show new columns 21 to 40, and
        // the rest show old columns 0 to 20.
        const int c = t * (nWidth - 1) / 100;
        for (int x = 0; x < nWidth; ++x)
            pOut[x] = x < c ? pB[nWidth - c + x] : pA[x - c];
        return;
    }
    case 4:   // OpenFill
    case 5: { // OpenScroll: OpenFill the other way round
        // OpenScroll swaps the frames and counts down, so the halves of the old frame slide out to
        // the sides and uncover the new one.
        const bool bOpen = nEffect == 4;
        const uint32_t* pOld = bOpen ? pA : pB;
        const uint32_t* pNew = bOpen ? pB : pA;
        const int nPercent = bOpen ? t : 100 - t;
        const int nHalf = nWidth / 2;
        // The two halves of pNew move in from the outer edges over pOld, which stays in place.
        // With a width of 40 at 50 percent, k is 10 and m is 20: columns 0 to 9 show new 10 to 19,
        // columns 10 to 29 show the old frame, and columns 30 to 39 show new 20 to 29.
        const int k = nPercent * nHalf / 100;
        const int m = nWidth - 2 * k;
        for (int x = 0; x < nWidth; ++x) {
            if (x < k)
                pOut[x] = pNew[nHalf - k + x];
            else if (x < k + m)
                pOut[x] = pOld[x];
            else
                pOut[x] = pNew[nHalf + x - k - m];
        }
        return;
    }
    // Unknown effect numbers end up here too. Number 1 does not, as ComposeTransition deals with
    // it before calling this function.
    default: { // cross-fade
        const int k = t * 128 / 100;
        for (int x = 0; x < nWidth; ++x)
            pOut[x] = CrossFade(pA[x], pB[x], k);
        return;
    }
    }
}

// Text drawn from x, centred vertically in the item and cut at its edges.
void DrawClippedText(HDC hDC, const CTessarkItem& item, int x, const CWString& strText, int nTextHeight)
{
    const RECT& rc = item.m_rect;
    const int y = rc.top + (rc.bottom - rc.top - nTextHeight) / 2;
    ExtTextOutW(hDC, x, y, ETO_CLIPPED, &rc, strText.GetString(), static_cast<UINT>(strText.GetLength()), nullptr);
}

} // namespace

// Switches a button to another display state and remembers the one it left, from which
// DrawTransition takes the other frame. Setting the same state again must change nothing, or the
// remembered state would be lost. A running transition is mirrored: hover left at 30 goes on
// towards normal at 70, and since DrawTransition draws that direction as 100 - 70 = 30, the
// picture does not jump.
void ChangeDisplayState(CTessarkButton& button, int nDisplayState)
{
    if (button.m_nDisplayState == nDisplayState)
        return;
    button.m_nPreviousState = button.m_nDisplayState;
    button.m_nDisplayState = nDisplayState;
    if (button.m_nTransitionProgress > 0)
        button.m_nTransitionProgress = 100 - button.m_nTransitionProgress;
}

bool ComposeTransition(const uint32_t* pStrip, int nStripWidth, int nStripHeight, int xA, int xB, int nWidth,
                       int nHeight, int nEffect, int t, uint32_t* pOut)
{
    // The rows are read through raw pointers, so both frames must lie wholly inside the strip.
    // pOut needs room for nWidth * nHeight pixels, written without gaps between rows.
    if (!pStrip || nWidth <= 0 || nHeight <= 0 || nHeight > nStripHeight || xA < 0 || xB < 0 ||
        xA + nWidth > nStripWidth || xB + nWidth > nStripWidth)
        return false;
    const int nPercent = std::clamp(t, 0, 100);
    for (int y = 0; y < nHeight; ++y) {
        const uint32_t* pRow = pStrip + static_cast<size_t>(y) * static_cast<size_t>(nStripWidth);
        uint32_t* pOutRow = pOut + static_cast<size_t>(y) * static_cast<size_t>(nWidth);
        if (nEffect == 1) { // VFill: whole rows
            // The new frame fills from the top: with a height of 20 and 50 percent, rows 0 to 9
            // are new.
            const uint32_t* pFrom = y * 100 / nHeight < nPercent ? pRow + xB : pRow + xA;
            std::memcpy(pOutRow, pFrom, static_cast<size_t>(nWidth) * sizeof(uint32_t));
            continue;
        }
        ComposeRow(pRow + xA, pRow + xB, nWidth, nEffect, nPercent, pOutRow);
    }
    return true;
}

int BounceShift(uint64_t nElapsedMs)
{
    // One round takes four seconds: a second at the start, a second moving out, a second at the
    // end and a second back. The result is in thousandths of the way, so 1500 ms gives 500 and
    // 3250 ms gives 750.
    const int nPhase = static_cast<int>(nElapsedMs % 4000);
    if (nPhase < 1000)
        return 0;
    if (nPhase < 2000)
        return nPhase - 1000;
    if (nPhase < 3000)
        return 1000;
    return 4000 - nPhase;
}

// ---- Buttons

bool CSkinButtonHandler::OnLButtonDown(POINT pt)
{
    auto* pButton = static_cast<CTessarkButton*>(m_wnd.GetItems().HitTest(pt, eTessarkButton, kItemHitMask));
    if (!pButton)
        return false;
    // The button is not repainted here; the next OnTimer sees the changed state, starts the
    // transition and invalidates the item.
    ChangeDisplayState(*pButton, kShowPressed);
    m_bPressed = true;
    return true;
}

bool CSkinButtonHandler::OnLButtonUp(POINT pt)
{
    if (!m_bPressed)
        return false;
    // Any release ends the press, so a later release over a button never clicks it.
    m_bPressed = false;
    auto* pButton = static_cast<CTessarkButton*>(m_wnd.GetItems().HitTest(pt, eTessarkButton, kItemHitMask));
    if (!pButton)
        return false;
    // The state is set before the event, and neither the button nor the handler is touched after
    // it.
    ChangeDisplayState(*pButton, kShowHover);
    m_wnd.OnButtonPressed(pButton);
    return true;
}

// Follows the pointer and moves each button's transition on by one step. The cursor is asked for
// its position, so a button also leaves hover when the pointer has left the window and no mouse
// move arrives.
void CSkinButtonHandler::OnTimer()
{
    POINT pt{};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_wnd.GetSafeHwnd(), &pt);
    for (const auto& spItem : m_wnd.GetItems().GetList(eTessarkButton)) {
        auto& button = static_cast<CTessarkButton&>(*spItem);
        if (button.m_nState != kTessarkStateNormal)
            continue;
        // A pressed button stays pressed while the pointer is over it and goes back to normal once
        // the pointer leaves.
        if (!IsOverButton(button, pt))
            ChangeDisplayState(button, kShowNormal);
        else if (button.m_nDisplayState != kShowPressed && button.m_nDisplayState != kShowHover)
            ChangeDisplayState(button, kShowHover);
        const int nShown = button.m_nDisplayState;
        // Both branches ask whether the shown state differs from the one last settled.
        const bool bUnsettled = nShown == kShowNormal ? button.m_nSettledState != kShowNormal
                                                      : nShown != button.m_nSettledState;
        // Only a resting button starts a run, so one that ChangeDisplayState has mirrored goes on
        // from where it is.
        if (bUnsettled && button.m_nTransitionProgress == 0)
            button.m_nTransitionProgress = 1;
        if (button.m_nTransitionProgress <= 0)
            continue;
        // The first step is taken in the same tick as the start. With a step of 10 the progress
        // goes 11, 21 and so on, and the run ends on the tenth tick at 101.
        button.m_nTransitionProgress += button.m_nTransitionStep;
        if (button.m_nTransitionProgress >= 100) {
            ++button.m_nRuns;
            // Until enough runs are counted the state stays unsettled, and the next tick starts
            // the run again. A negative limit never settles it here, so the effect repeats while
            // the state is shown.
            if (button.m_nRepeatLimit >= 0 && button.m_nRuns >= button.m_nRepeatLimit)
                button.m_nSettledState = nShown;
            button.m_nTransitionProgress = 0;
        }
        // The tick that ends a run invalidates as well, so that the resting picture gets drawn.
        InvalidateItem(m_wnd, button);
    }
}

void CSkinButtonHandler::Paint(HDC hDC)
{
    for (const auto& spItem : m_wnd.GetItems().GetList(eTessarkButton)) {
        auto& button = static_cast<CTessarkButton&>(*spItem);
        if (button.m_nState & kTessarkStateHidden)
            continue;
        // The item's flags override what the mouse has set, and clearing the progress shows the
        // frame without a transition. After the disabled flag is cleared the display state stays
        // as it is until OnTimer chooses normal or hover.
        if (button.m_nState & kTessarkStateDisabled) {
            button.m_nDisplayState = kShowDisabled;
            button.m_nTransitionProgress = 0;
        } else if (button.m_nState & kTessarkStatePressed) {
            button.m_nDisplayState = kShowPressed;
            button.m_nTransitionProgress = 0;
        }
        if (button.m_nDisplayState == kShowDisabled)
            DrawFrameAt(hDC, button, FrameOffset(button, kShowDisabled));
        else
            DrawTransition(hDC, button);
    }
}

void CSkinButtonHandler::DrawTransition(HDC hDC, CTessarkButton& button) const
{
    const int nWidth = button.m_rect.right - button.m_rect.left;
    const int nHeight = button.m_rect.bottom - button.m_rect.top;
    const int nShown = button.m_nDisplayState;
    const int nBefore = button.m_nPreviousState;
    // Both offsets stay 0 for hover on a strip without a hover frame, so the button keeps its
    // normal look.
    int xCurrent = 0;
    int xPrevious = 0;
    if (nShown == kShowPressed) {
        xCurrent = nWidth;
        xPrevious = nBefore == kShowHover ? 2 * nWidth : 0;
    } else if (nShown == kShowHover && button.m_nFrames > 2) {
        xCurrent = 2 * nWidth;
        xPrevious = nBefore == kShowPressed ? nWidth : 0;
    } else if (nShown == kShowNormal) {
        xPrevious = nBefore == kShowPressed ? nWidth : nBefore == kShowHover ? 2 * nWidth : 0;
    }
    // Progress 0 means no run is going on, which is drawn like a finished one.
    const int p = button.m_nTransitionProgress ? button.m_nTransitionProgress : 100;
    // Towards normal the effect runs backwards from the state left.
    const int xA = nShown == kShowNormal ? 0 : xPrevious;
    const int xB = nShown == kShowNormal ? xPrevious : xCurrent;
    // At progress 25 towards normal, t is 75: three quarters of the state left are still shown. A
    // normal button at rest has t = 0 and takes the short way below, without composing.
    const int t = nShown == kShowNormal ? 100 - p : p;
    if (t == 0 || !button.m_spImage) {
        DrawFrameAt(hDC, button, xA);
        return;
    }
    const CTessarkImage& image = *button.m_spImage;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nWidth;
    // Top row first, the order in which GetPixels delivers the strip and ComposeTransition writes.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hComposed = nWidth > 0 && nHeight > 0 ? CreateDIBSection(hDC, &info, DIB_RGB_COLORS, &pBits, nullptr, 0)
                                                  : nullptr;
    const auto& anStrip = image.GetPixels();
    if (!hComposed || anStrip.empty() ||
        !ComposeTransition(anStrip.data(), image.GetWidth(), image.GetHeight(), xA, xB, nWidth, nHeight,
                           button.m_nEffect, t, static_cast<uint32_t*>(pBits)))
        DrawFrameAt(hDC, button, xA);
    else
        image.DrawDerived(hDC, button.m_rect, hComposed);
    if (hComposed)
        DeleteObject(hComposed);
}

// ---- Sliders

bool CSkinSliderHandler::OnLButtonDown(POINT pt)
{
    auto* pSlider = static_cast<CTessarkSlider*>(m_wnd.GetItems().HitTest(pt, eTessarkSlider, kItemHitMask));
    if (!pSlider)
        return false;
    pSlider->m_nDisplayState = kShowPressed;
    m_bDragging = true;
    // All moves go to this slider until the button is released, even when the pointer is outside
    // it. The pointer is not owned, so the item has to outlive the drag.
    m_pDragged = pSlider;
    RepaintNow(m_wnd);
    return true;
}

void CSkinSliderHandler::MoveTo(CTessarkSlider* pSlider, POINT pt)
{
    // The new position is stored before the event, so whoever handles the event can already read
    // it.
    pSlider->SetPosition(pSlider->GetPosition(&pt));
    // The event may take the window, and this handler with it.
    CTessarkWnd& wnd = m_wnd;
    // The handle and the reference are copied to locals because m_wnd belongs to the handler,
    // which may be gone after the event. The window is used again only if its handle still exists.
    HWND hWnd = wnd.GetSafeHwnd();
    wnd.OnSliderMoved(pSlider);
    if (::IsWindow(hWnd))
        RepaintNow(wnd);
}

bool CSkinSliderHandler::OnMouseMove(POINT pt)
{
    if (m_bDragging) {
        MoveTo(m_pDragged, pt);
        // Returns without reading a member, since MoveTo may have ended this handler's life.
        return true;
    }
    for (const auto& spItem : m_wnd.GetItems().GetList(eTessarkSlider)) {
        const RECT& rc = spItem->m_rect;
        const bool bInside = pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
        if (bInside && spItem->m_nDisplayState != kShowPressed && spItem->m_nDisplayState != kShowHover) {
            spItem->m_nDisplayState = kShowHover;
            InvalidateItem(m_wnd, *spItem);
            // Stops at the first slider newly entered; the remaining ones are looked at on the
            // next move.
            return true;
        }
        if (!bInside && spItem->m_nDisplayState != kShowNormal) {
            spItem->m_nDisplayState = kShowNormal;
            InvalidateItem(m_wnd, *spItem);
        }
    }
    return false;
}

bool CSkinSliderHandler::OnLButtonUp(POINT pt)
{
    if (!m_bDragging)
        return false;
    CTessarkSlider* pSlider = m_pDragged;
    // The drag is ended before MoveTo for the same reason, and the state is already normal when
    // MoveTo repaints. A plain click without a move also sets the position here.
    m_bDragging = false;
    m_pDragged = nullptr;
    pSlider->m_nDisplayState = kShowNormal;
    MoveTo(pSlider, pt);
    return true;
}

void CSkinSliderHandler::Paint(HDC hDC)
{
    for (const auto& spItem : m_wnd.GetItems().GetList(eTessarkSlider)) {
        const auto& slider = static_cast<const CTessarkSlider&>(*spItem);
        if (slider.m_nState & kTessarkStateHidden)
            continue;
        const int nThumbFrames = slider.m_thumb.m_nFrames;
        // A thumb strip without the wanted frame falls back to its first. The order is normal,
        // pressed, hover, so with frames 12 wide hover is read from 24.
        int nThumbFrame = 0;
        if (slider.m_nDisplayState == kShowPressed && nThumbFrames > 1)
            nThumbFrame = 1;
        else if (slider.m_nDisplayState == kShowHover && nThumbFrames > 2)
            nThumbFrame = 2;
        const auto DrawThumb = [&] {
            DrawFrameAt(hDC, slider.m_thumb, nThumbFrame * slider.m_thumb.GetFrameSize().cx);
        };
        const auto DrawTrack = [&] {
            DrawFrameAt(hDC, slider, 0);
            // The second frame of the track is its filled look, drawn over the first for just the
            // part that GetFillRects gives. With one frame there is nothing to fill.
            if (slider.m_nFrames < 2 || !slider.m_spImage)
                return;
            RECT rcFill{};
            POINT ptSource{};
            slider.GetFillRects(rcFill, ptSource);
            if (rcFill.right > rcFill.left && rcFill.bottom > rcFill.top)
                slider.m_spImage->Draw(hDC, rcFill, ptSource.x, ptSource.y);
        };
        // A stacking value of -1 puts the thumb under the track.
        if (slider.m_nZOrder == -1) {
            DrawThumb();
            DrawTrack();
        } else {
            DrawTrack();
            DrawThumb();
        }
    }
}

// ---- Info displays

CSkinInfoDisplayHandler::~CSkinInfoDisplayHandler()
{
    for (const auto& [pDisplay, hFont] : m_mapFonts) {
        if (hFont)
            DeleteObject(hFont);
    }
}

// Creates a display's font on first use and keeps it by the display's address until the handler is
// destroyed. A null result is kept too and not tried again, and a later change of the style does
// not reach a font already made.
HFONT CSkinInfoDisplayHandler::FontOf(const CTessarkInfoDisplay& display)
{
    const auto it = m_mapFonts.find(&display);
    if (it != m_mapFonts.end())
        return it->second;
    return m_mapFonts[&display] = CreateTessarkStyleFont(display.m_style);
}

void CSkinInfoDisplayHandler::OnTimer()
{
    for (const auto& spItem : m_wnd.GetItems().GetList(eTessarkInfoDisplay)) {
        auto& display = static_cast<CTessarkInfoDisplay&>(*spItem);
        if (display.m_nState != kTessarkStateNormal)
            continue;
        // Bouncing text takes its place from the clock in Paint, so a repaint is enough. Rotating
        // text moves a fixed number of pixels per tick, and its speed follows the timer.
        if (display.m_nFlags & kTessarkAlignScroll)
            InvalidateItem(m_wnd, display);
        if (display.m_nFlags & kTessarkAlignRotate) {
            display.m_nScroll += kMarqueeStep;
            InvalidateItem(m_wnd, display);
        }
    }
}

void CSkinInfoDisplayHandler::Paint(HDC hDC)
{
    for (const auto& spItem : m_wnd.GetItems().GetList(eTessarkInfoDisplay)) {
        auto& display = static_cast<CTessarkInfoDisplay&>(*spItem);
        if (display.m_nState & kTessarkStateHidden)
            continue;
        const HFONT hFont = FontOf(display);
        const HGDIOBJ hOldFont = hFont ? SelectObject(hDC, hFont) : nullptr;
        const int nColor = display.m_style.m_anColors[eTessarkText];
        SetTextColor(hDC, nColor == kTessarkNoColor ? RGB(0, 0, 0) : static_cast<COLORREF>(nColor));
        SetBkMode(hDC, TRANSPARENT);

        const int nFlags = display.m_nFlags;
        // DT_NOPREFIX keeps an ampersand in the text visible, and DT_NOCLIP lets text that stands
        // still run past the item's edges.
        UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX;
        if (nFlags & kTessarkAlignCentre)
            nFormat |= DT_CENTER;
        else if ((nFlags & kTessarkAlignRight) && !(nFlags & kTessarkAlignLeft))
            nFormat |= DT_RIGHT;
        const CWString strText = display.m_strText.Left(kInfoTextLimit);
        SIZE text{};
        GetTextExtentPoint32W(hDC, strText.GetString(), strText.GetLength(), &text);
        const RECT& rc = display.m_rect;
        const int nItemWidth = rc.right - rc.left;
        const bool bWider = text.cx > nItemWidth;
        const bool bMoving = bWider && !(display.m_nState & kTessarkStateDisabled);
        // Text that is too wide starts at the left edge, also when the item is disabled and the
        // text stands still.
        if (bWider && (nFlags & (kTessarkAlignScroll | kTessarkAlignRotate)))
            nFormat &= ~static_cast<UINT>(DT_CENTER | DT_RIGHT);
        // Zero means not started. The clock begins at the first paint of text that is too wide, so
        // the bounce opens with its second of rest.
        if (bWider && (nFlags & kTessarkAlignScroll) && display.m_nBounceStart == 0)
            display.m_nBounceStart = GetTickCount64();

        if (bMoving && (nFlags & kTessarkAlignScroll)) {
            const int nShift = BounceShift(GetTickCount64() - display.m_nBounceStart);
            // With text 50 pixels wider than the item, a shift of 500 moves it 25 to the left; at
            // 1000 its right end meets the item's right edge.
            DrawClippedText(hDC, display, rc.left - (text.cx - nItemWidth) * nShift / 1000, strText, text.cy);
        } else if (bMoving && (nFlags & kTessarkAlignRotate)) {
            const CWString strRound = strText + kMarqueeGap;
            SIZE round{};
            GetTextExtentPoint32W(hDC, strRound.GetString(), strRound.GetLength(), &round);
            // With a round of 200 pixels, 198 is still drawn and 201 starts again at 0.
            if (round.cx < display.m_nScroll)
                display.m_nScroll = 0;
            // Two rounds are drawn so that the second fills the space the first leaves. One round
            // is wider than the item, so no scroll value up to its width uncovers a gap.
            DrawClippedText(hDC, display, rc.left - display.m_nScroll, strRound + strRound, text.cy);
        } else {
            RECT rcText = rc;
            DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcText, nFormat);
        }
        // The font has to leave the DC, as the destructor could not delete it while it is
        // selected.
        if (hOldFont)
            SelectObject(hDC, hOldFont);
    }
}
