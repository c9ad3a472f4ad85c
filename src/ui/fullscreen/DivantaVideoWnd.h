#pragma once
// CDivantaVideoWnd: the playing zone's video inside the full-screen interface, a child window
// of it standing above the 3D scene where CDivantaWnd::PlaceDisplayWindow puts it. It shows the
// newest picture its source gives, scaled to fit with black bars, and black while there is
// none. It looks for a new picture at every tick of its timer while it is shown.
//
// Rulings:
// - The player module has no windows of its own, so this window takes the place of the
//   engine's display window: the source hands it the engine's pictures.
// - A picture is copied in as it comes: nothing of the module is held between ticks.
// - The pointer goes through it to the interface, as it would to the picture it replaces.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "system/modules/IPlaybackEngine.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"

inline constexpr UINT kDivantaVideoTickMs = 15;

class CDivantaVideoWnd final : public VXWnd {
public:
    // The newest picture to show; null while none.
    using FVideoSource = std::function<std::shared_ptr<const SEngineVideoFrame>()>;

    explicit CDivantaVideoWnd(FVideoSource fnSource);
    const char* GetTypeName() const override { return "CDivantaVideoWnd"; }

    // Hidden and disabled, with an empty rectangle, under the parent.
    bool Create(const VXWndRef& refParent);
    // Shown in the rectangle (the parent's client coordinates); an empty one hides it.
    void Place(const VXRect& rc);
    // Takes the source's newest picture when it is new; true when the window changed.
    bool TakePicture();
    // Each frame of the interface: shown, it takes a new picture and paints it. Its own timer
    // does the same, but timers wait while the interface repaints without pause.
    void OnFrame();
    // The serial of the picture shown, 0 for none.
    uint64_t GetShownSerial() const { return m_nSerial; }
    // Black, and the picture fitted in the middle.
    void Draw(HDC hdc, const RECT& rc);

protected:
    bool OnCreate(CREATESTRUCTW* pCreate) override;
    void OnDestroy() override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    LRESULT OnEraseBackground(HDC /*hDC*/) override { return 1; }
    void OnTimer(UINT_PTR nId) override;

private:
    FVideoSource m_fnSource;
    VXPaintImage m_picture;
    bool m_bHasPicture = false;
    uint64_t m_nSerial = 0;
};
