#pragma once
// CVideoFrameWnd: a playing zone's video in a window of the program: the full-screen
// interface's video above its 3D scene and the main window's display. It shows the newest
// picture its source gives, scaled to fit with black bars, and black while there is none
// (a derived window may draw something of its own there). It looks for a new picture at every
// tick of its timer while it shows one; hidden or without one, the timer sleeps until the
// thread's next message.
//
// Rulings:
// - The player module has no windows of its own, so this window takes the place of the
//   engine's display window: the source hands it the engine's pictures.
// - A picture is copied in as it comes: nothing of the module is held between ticks.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "system/modules/IPlaybackEngine.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"

inline constexpr UINT kVideoFrameTickMs = 15;

class CVideoFrameWnd : public VXWnd {
public:
    // The newest picture to show; null while none.
    using FVideoSource = std::function<std::shared_ptr<const SEngineVideoFrame>()>;

    explicit CVideoFrameWnd(FVideoSource fnSource);
    const char* GetTypeName() const override { return "CVideoFrameWnd"; }

    // Hidden, with an empty rectangle, under the parent; dwStyle adds to WS_CHILD (WS_DISABLED
    // lets the pointer through to the window below).
    bool Create(const VXWndRef& refParent, DWORD dwStyle = 0);
    // Shown in the rectangle (the parent's client coordinates); an empty one hides it.
    void Place(const VXRect& rc);
    // Takes the source's newest picture when it is new; true when the window changed.
    bool TakePicture();
    // Each frame of the interface: shown, it takes a new picture and paints it. Its own timer
    // does the same, but timers wait while the interface repaints without pause.
    void OnFrame();
    // The serial of the picture shown, 0 for none.
    uint64_t GetShownSerial() const { return m_nSerial; }
    bool HasPicture() const { return m_bHasPicture; }
    // Black, and the picture fitted in the middle (or DrawWithoutPicture).
    void Draw(HDC hdc, const RECT& rc);

protected:
    // Over the black while there is no picture.
    virtual void DrawWithoutPicture(HDC /*hdc*/, const RECT& /*rc*/) {}

    bool OnCreate(CREATESTRUCTW* pCreate) override;
    void OnDestroy() override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    LRESULT OnEraseBackground(HDC /*hDC*/) override { return 1; }
    void OnTimer(UINT_PTR nId) override;
    // True when the ticks have nothing to follow until a message comes.
    virtual bool CanTimerSleep() const;

private:
    FVideoSource m_fnSource;
    VXPaintImage m_picture;
    bool m_bHasPicture = false;
    uint64_t m_nSerial = 0;
};
