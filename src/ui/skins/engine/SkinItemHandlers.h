#pragma once
// The life of a skin window's items, one handler per item list: buttons light up under the
// pointer and play their transition effect between their frames on the window's 20 ms timer,
// are pressed and clicked; sliders are dragged and draw their filled track and thumb; info
// displays draw their text and make a text too wide for them bounce or run as a marquee on
// the window's 100 ms timer. Mouse handlers answer true when they took the point.
// Thread: the UI thread.

#include <cstdint>
#include <map>

#include "platform/gdi/WinGdi.h"

class CTessarkWnd;
class CTessarkButton;
class CTessarkInfoDisplay;
class CTessarkSlider;

class CSkinItemHandler {
public:
    explicit CSkinItemHandler(CTessarkWnd& wnd) : m_wnd(wnd) {}
    virtual ~CSkinItemHandler() = default;
    CSkinItemHandler(const CSkinItemHandler&) = delete;
    CSkinItemHandler& operator=(const CSkinItemHandler&) = delete;

    virtual bool OnLButtonUp(POINT /*pt*/) { return false; }
    virtual bool OnLButtonDown(POINT /*pt*/) { return false; }
    virtual bool OnMouseMove(POINT /*pt*/) { return false; }
    virtual void Paint(HDC /*hDC*/) {}
    virtual void OnTimer() {}

protected:
    CTessarkWnd& m_wnd;
};

class CSkinButtonHandler final : public CSkinItemHandler {
public:
    using CSkinItemHandler::CSkinItemHandler;

    bool OnLButtonUp(POINT pt) override;
    bool OnLButtonDown(POINT pt) override;
    void Paint(HDC hDC) override;
    // One step of every normal button: hover, then its transition.
    void OnTimer() override;

private:
    void DrawTransition(HDC hDC, CTessarkButton& button) const;

    bool m_bPressed = false;
};

class CSkinSliderHandler final : public CSkinItemHandler {
public:
    using CSkinItemHandler::CSkinItemHandler;

    bool OnLButtonUp(POINT pt) override;
    bool OnLButtonDown(POINT pt) override;
    bool OnMouseMove(POINT pt) override;
    void Paint(HDC hDC) override;

private:
    // Moves the slider to the point and reports it.
    void MoveTo(CTessarkSlider* pSlider, POINT pt);

    bool m_bDragging = false;
    CTessarkSlider* m_pDragged = nullptr;
};

class CSkinInfoDisplayHandler final : public CSkinItemHandler {
public:
    using CSkinItemHandler::CSkinItemHandler;
    ~CSkinInfoDisplayHandler() override;

    void Paint(HDC hDC) override;
    void OnTimer() override;

private:
    HFONT FontOf(const CTessarkInfoDisplay& display);

    // The fonts of the displays that name one, made on first use.
    std::map<const CTessarkInfoDisplay*, HFONT> m_mapFonts;
};

// A button's display state becomes d: the old one is remembered and a running transition
// turns back from where it stands.
void ChangeDisplayState(CTessarkButton& button, int nDisplayState);

// Composes two W x H frames of a strip (top row first) at t percent (0..100) by the effect
// (0 cross-fade, 1 VFill, 2 HFill, 3 Scroll, 4 OpenFill, 5 OpenScroll, 6 Rotate) into pOut;
// false when the strip is narrower or lower than the frames need.
bool ComposeTransition(const uint32_t* pStrip, int nStripWidth, int nStripHeight, int xA, int xB, int nWidth,
                       int nHeight, int nEffect, int t, uint32_t* pOut);

// How far (0..1000) a bouncing text has moved towards its end after so many milliseconds: it
// rests a second at its start, moves in a second, rests, and moves back.
int BounceShift(uint64_t nElapsedMs);
