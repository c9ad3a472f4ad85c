#pragma once
// CDivantaWnd: the one window of the full-screen interface, a child of its container that
// fills it. It owns the theme (skin and settings), loads the chosen skin, starts the 3D engine
// that draws it (the background scene), turns keys into action codes and mouse gestures into
// events for the screen under the pointer (a press that moves more than 8 pixels is a drag),
// keeps the focus and the program's dialogs above it while it is up, and places the playing
// zone's video (CVideoFrameWnd) where its parts ask. Its navigation position is the current
// CDivantaState.
//
// Rulings:
// - The skin's background picture is drawn over the engine's frame with the 2D drawing layer,
//   and the intro fade from black with it, until the engine has textured quads. The engine's
//   overlays (the theme's message captions, the statistics and message lines in the texture
//   font) go over all the 2D layers, drawn by the window from what the frame moved on.
// - A skin loaded in place of the chosen one is told once per chosen skin, not at every refresh,
//   and the setting keeps the user's choice.
// - Actions it does not carry out itself go to the active screen of the theme's screen stack,
//   mouse events to the topmost clickable screen under the pointer; the menu list draws over
//   the background. The rollers, keyboards, plug-ins come with their parts: the navigation
//   roller's action goes back a level. The program's message boxes are choice screens inside
//   the interface while it is up.
// - A frame is drawn only when the picture may change: input, notices, layout and the parts'
//   own requests ask for one, and a frame asks for the next while anything in it moves (the
//   scenes' objects, the lists' flicks and glides, the intro fade); the clock's minute and,
//   while a zone plays, each second (its progress) ask for one more. A screen at rest draws none.
// Thread: the UI thread.

#include <memory>
#include <optional>

#include "core/Stopwatch.h"
#include "ui/fullscreen/DisplayHostWnd.h"
#include "ui/render3d/DXCore.h"

class CDivantaContainerWnd;
class CDivantaPipObject;
class CDivantaTheme;
class CDivantaOptionsPage;
class CVideoFrameWnd;
class VXPaintImage;

inline constexpr char16_t kDivantaWndClass[] = u"Vantrel Divanta";
inline constexpr float kDivantaDragDistance = 8.0F;

// Mouse events for screens.
enum EDivantaMouseEvent {
    eDivantaEventContextMenu = 8,
    eDivantaEventClick = 9,
    eDivantaEventWheel = 12,
    eDivantaEventHover = 24,
    eDivantaEventDragStart = 25,
    eDivantaEventDrag = 26,
    eDivantaEventDragEnd = 27,
};

class CDivantaWnd : public CDisplayHostWnd {
public:
    explicit CDivantaWnd(CDivantaContainerWnd* pContainer);
    ~CDivantaWnd() override;
    const char* GetTypeName() const override { return "CDivantaWnd"; }

    bool Create(const VXWndRef& refParent);

    int RecalcLayout();
    int Refresh(int bSaveState);
    int EnsureEngine();
    // 0 when no skin could be loaded.
    int CheckSkin();
    void PlayUISound(const CWString& strPath);
    int PostDeferredRefresh();
    // An action for the current level's main list (the menu list, or a plug-in screen's own);
    // 0 when there is none or it did not take it.
    int SendActionToScreen(int nAction, int nParam);
    // Before and after a long operation: drops the window's queued keys and mouse messages.
    int ShowBusyText(const CWString& strText);
    const CWString& GetBusyText() const { return m_strBusyText; }
    // Message boxes are shown inside the interface only while its engine draws and no popup
    // of the program (a dialog, a menu) has the focus; otherwise as ordinary boxes.
    bool CanHostMessageBoxes() const { return m_engine.IsInitialized() && !IsForeignWindowActive(); }
    // The picture changed: a frame is drawn, and a few after it for what the change starts.
    void RequestFrame();
    // Something changes by time alone after nMs (a status message turns): a frame is drawn then.
    void RequestFrameIn(uint64_t nMs);
    // Carries out an action code; 0 when nothing took it.
    virtual int ExecuteMenuAction(int nAction, int nParam);
    bool IsExitMenuOpen() const { return m_bExitMenuOpen; }
    void SetExitMenuOpen(bool bOpen) { m_bExitMenuOpen = bOpen; }
    // The layout's sizes scaled (Ctrl+wheel).
    void ZoomSize(double fFactor);
    // Where the playing zone's video shows: a given rectangle (client coordinates) replaces
    // the last, a given hide change counts one hide request more (true) or fewer (false). The
    // video shows in the rectangle while it is not empty and no hide request is left.
    void PlaceDisplayWindow(std::optional<bool> bHideChange, const VXRect* pRect);
    const VXRect& GetDisplayRect() const { return m_rcDisplay; }
    // Null until a rectangle was given.
    CVideoFrameWnd* GetVideoWnd() const { return m_spVideo.get(); }
    // The current zone plays the file and shows its video (engine information item 42).
    static bool ZoneShowsVideoOf(int nFileKey);

    CDivantaTheme& GetTheme() { return *m_spTheme; }
    CDivantaOptionsPage& GetOptions();
    CDXCore& GetEngine() { return m_engine; }
    CDivantaContainerWnd* GetContainer() const { return m_pContainer; }
    bool IsLayoutStarted() const { return m_bLayoutStarted; }
    bool IsPausedOnEntry() const { return m_bPausedOnEntry; }

protected:
    // A mouse event for the screen under the point (client coordinates); 0 when none took it.
    virtual int SendToScreenAt(POINT pt, int nEvent, const CWString& strParam);

    bool OnCreate(CREATESTRUCTW* pCreate) override;
    void OnDestroy() override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    LRESULT OnEraseBackground(HDC hDC) override;
    LRESULT OnGetDlgCode() override;
    void OnTimer(UINT_PTR nId) override;
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnSetFocus(const VXWndRef& refLosing) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    int GetCursorId(VXPoint /*pt*/) override { return kArrowCursor; }

private:
    static constexpr int kArrowCursor = 0x7F00;

    int RunMenuAction(int nAction, int nParam);
    // The navigation roller's current entry opens (action 16, a list left at its left edge).
    int OpenNavigationRoller();
    void PauseVideoOnEntry();
    void ResumeVideoOnExit();
    void KeepFocus();
    bool IsForeignWindowActive() const;
    void DrawBackground(HDC hdc);
    void PrepareBackground();
    bool UsesBackgroundSky() const;
    void AddBackgroundSky();
    void RemoveBackgroundSky();
    // The engine's frame into the DC; true when it is there or covered by the background.
    bool CopyEngineFrame(HDC hdc);
    // The picture of the details screen standing in the engine's frame; null without one.
    const CDivantaPipObject* ShownPip() const;
    // Where the engine's frame shows through the background (the details' picture or the
    // showroom's wall); empty for nowhere.
    VXRect EngineShownRect() const;
    bool BackgroundCoversFrame() const;
    void DrawIntroFade(HDC hdc);
    // Whether the notice changed what the screen shows.
    bool OnPlayerNotice(intptr_t nParam);
    bool IsNewAudibleEntry();
    // After a frame: whether anything in it still moves, so that the next one is needed.
    bool IsAnimating();
    // Each second: the clock's minute and a playing zone's progress.
    void OnSecondTick();

    CDivantaContainerWnd* m_pContainer;
    std::unique_ptr<CDivantaTheme> m_spTheme;
    CDXCore m_engine;
    bool m_bLayoutStarted = false;
    bool m_bEngineStarted = false;
    bool m_bIntroShown = false;
    bool m_bButtonDown = false;
    bool m_bDragging = false;
    bool m_bPausedOnEntry = false;
    bool m_bExitMenuOpen = false;
    POINT m_ptDown{0, 0};
    POINT m_ptLastMouse{-1, -1};
    CStopwatch m_introTime;
    bool m_bIntroDone = false;
    // The playing list's entry and file the last position notice found: a notice that names
    // the same ones only moved the position, which the lists do not show.
    int m_nNoticedEntry = -1;
    int m_nNoticedFileKey = -1;
    // The skin's background at the window's size.
    std::unique_ptr<VXPaintImage> m_spBackground;
    bool m_bBackgroundDrawn = false;
    // Copied, not blended, when every pixel is opaque.
    bool m_bBackgroundOpaque = false;
    // The skin's background sky under the engine's root; empty when the skin has none.
    CDXObjectRef m_sky;
    // The chosen skin that could not be loaded and was told of.
    CWString m_strSkinFallbackFor;
    CWString m_strBusyText;
    VXRect m_rcDisplay;
    int m_nDisplayHideCount = 0;
    VXWndPtr<CVideoFrameWnd> m_spVideo;
    // Frames still drawn after the last request.
    int m_nSettleFrames = 0;
    // When the frame asked for by time alone is due (GetTickCount64); 0 for none.
    uint64_t m_nFrameDueTick = 0;
    // The clock's minute last drawn.
    int64_t m_nShownMinute = -1;
};
