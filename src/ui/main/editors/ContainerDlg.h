#pragma once
// CContainerDlg: a modal dialog frame of the class library around one window of the program:
// the window becomes its only child and fills its client area, lends it its title, and when
// it destroys itself the dialog ends with 1. Resizing can be held to one direction.
// The hosted window tells of its end with WM_PARENTNOTIFY (WM_DESTROY, its handle).
// Thread: the UI thread.

#include "platform/afx/Dialog.h"

inline constexpr UINT kContainerDlgId = 691;

// Resize modes.
inline constexpr int kContainerFixedSize = 0;
inline constexpr int kContainerFreeSize = 1;
inline constexpr int kContainerHeightOnly = 2;
inline constexpr int kContainerWidthOnly = 3;
// Frame adjust modes: sizes are window sizes, or client sizes in both, height or width.
inline constexpr int kContainerFrameNone = 0;
inline constexpr int kContainerFrameBoth = 1;
inline constexpr int kContainerFrameHeight = 2;
inline constexpr int kContainerFrameWidth = 3;

class CContainerDlg : public CDialog {
public:
    CContainerDlg(CWnd* pParentWnd, HWND hHosted, int cx, int cy, int cxMin, int cyMin, int nResizeMode,
                  int nFrameAdjustMode);

    BOOL OnInitDialog() override;
    // Before the dialog exists only remembers position and size; afterwards moves it with
    // free resizing for the call.
    BOOL SetWindowPos(const CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // The hit test of a frame point for the resize mode (HTBORDER where no resizing goes).
    LRESULT AdjustHitTest(LRESULT nHit) const;
    void GetTrackLimits(MINMAXINFO& info) const;
    int GetResizeMode() const { return m_nResizeMode; }
    HWND GetHosted() const { return m_hHosted; }

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    void FitHosted();

    HWND m_hHosted;
    int m_cx;
    int m_cy;
    int m_cxMin;
    int m_cyMin;
    int m_bInitialised = 0;
    int m_nResizeMode;
    int m_nFrameAdjustMode;
    int m_bPositionGiven = 0;
    int m_x = 0;
    int m_y = 0;
};
