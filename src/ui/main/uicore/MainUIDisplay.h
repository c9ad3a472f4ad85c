#pragma once
// The main window's display of what plays.
//
// CZoneDisplayWnd: a zone's display window in the main window, standing in for the engine's own
// (the player module keeps no windows): the zone's pictures fitted with black bars; without
// pictures the playing file's name, or "Nothing is playing." and how to leave. It answers the
// engine display's messages: WM_USER+1 takes it into the window in wParam at that window's size
// (the window that lays it out shows it; others, as Theater View, show the pictures their own
// way), WM_USER+2 gives it back, WM_USER+3 answers whether it shows in the window in wParam
// (always in a playback display host, elsewhere while the zone shows pictures), WM_USER+5 fills
// the state block with 1 (in the main window, never detached), WM_USER+4 and WM_USER+6 do
// nothing. When the zone's pictures start it tells its holder again (34038), so a view that
// left it out takes it in. While the zone plays sound without pictures it shows the 3D
// visualisation chosen under "Display Settings..." (CDXVisDisplay), which stops when the zone
// stops or the display hides; the mouse and the keys reach its scene as in a render window.
//
// CPlaybackDisplayHost: the main window's playback display in the display modes: it takes the
// current zone's display first (before any view's) and keeps it the size of its client area;
// the keyboard goes into the display when it first shows (so Escape returns from there).
// Without a display it shows the same words as a display without a file.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "ui/framework/VideoFrameWnd.h"
#include "ui/framework/Wnd.h"

inline constexpr UINT kDisplayTake = WM_USER + 1;
inline constexpr UINT kDisplayRelease = WM_USER + 2;
inline constexpr UINT kDisplayShowsIn = WM_USER + 3;
inline constexpr UINT kDisplaySetStateBlock = WM_USER + 4;
inline constexpr UINT kDisplayStateBlock = WM_USER + 5;
inline constexpr UINT kDisplayAlone = WM_USER + 6;

class CDXVisDisplay;

class CZoneDisplayWnd final : public CVideoFrameWnd {
public:
    explicit CZoneDisplayWnd(int nZone);
    ~CZoneDisplayWnd() override;
    const char* GetTypeName() const override { return "CZoneDisplayWnd"; }

    // Hidden under the window that keeps it while no one shows it.
    bool CreateParked(HWND hParking);
    int GetZone() const { return m_nZone; }

protected:
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR nId) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnMouseMove(VXPoint pt) override;
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnKeyUp(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    void DrawWithoutPicture(HDC hdc, const RECT& rc) override;
    bool CanTimerSleep() const override;

private:
    void Take(HWND hHolder);
    void Release();
    bool ShowsIn(HWND hWindow) const;
    bool ZoneShowsPictures() const;
    // Whether the zone plays (not paused) without pictures.
    bool ZonePlaysSound() const;

    int m_nZone;
    std::unique_ptr<CDXVisDisplay> m_spVis;
    HWND m_hParking = nullptr;
    HWND m_hHolder = nullptr;
    bool m_bHadPictures = false;
    bool m_bFocused = false;
    CWString m_strShownLines;
};

class CPlaybackDisplayHost final : public VXWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Playback Display";
    const char* GetTypeName() const override { return "CPlaybackDisplayHost"; }

    // A visible child of the main UI window that takes the display.
    bool CreateHost(const VXWndRef& refParent);

protected:
    bool OnCreate(CREATESTRUCTW* pCreate) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSetFocus(const VXWndRef& refLosing) override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    LRESULT OnEraseBackground(HDC /*hDC*/) override { return 1; }

private:
    bool m_bFocused = false;
};
