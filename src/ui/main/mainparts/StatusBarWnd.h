#pragma once
// CStatusBarWnd: the strip along the bottom of the standard main window. It shows one line of
// status text (the view's file count, size and time; "Ready" at first) over the frame's
// bottom border item, hosts the bottom toolbar on its left (never wider than the bar less 150
// pixels) and paints its background for it, and lends its empty areas to the frame like the
// frame's own bottom edge. A frame that cannot be resized shows the skin's "BottomBorderFixed"
// when it has one. A right click opens the bottom toolbar's menu. The router gives it commands
// from its children's creation until its window goes.
// InstallMainParts makes it the main UI helper's status bar.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/main/bars/SkinBarWnd.h"
#include "ui/main/mainbar/HVToolbarWnd.h"
#include "ui/main/uicore/MainUIPartWnd.h"

// The room the bottom toolbar always leaves for the text.
inline constexpr int kStatusTextMinimumWidth = 150;
inline constexpr int kStatusBarPlainHeight = 24;

class CStatusBarWnd final : public CSkinBarWnd, public VXToolbarHost, public IMainUIStatusText {
public:
    CStatusBarWnd();
    ~CStatusBarWnd() override;

    const char* GetTypeName() const override { return "CStatusBarWnd"; }
    // A child of the main UI window with an empty rectangle; false when it cannot be made.
    bool CreateBar(const VXWndRef& refParent);

    // Stores the text and repaints only when it differs (case counts).
    void SetStatusText(const CWString& strText) override;
    const CWString& GetStatusText() const override { return m_strText; }
    CHVToolbarWnd* GetToolbar() const { return m_spToolbar.get(); }
    const VXRect& GetTextRect() const { return m_rcText; }

    // The skin item's size; a skin without the bottom border keeps a strip for the text.
    VXSize GetIdealSize() override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    // The skin item the background shows.
    CWString GetBackgroundItemName() const;

    // ---- VXToolbarHost: the bar's background under the toolbar.
    int DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen) override;
    int GetToolbarTextColors(COLORREF&, COLORREF&, COLORREF&) override { return 0; }
    void ShowToolbarItemMenu(VXToolbarWnd*, int, const VXToolbarItem&, int, int, int, int, int) override {}
    void ExecuteToolbarItem(VXToolbarWnd*, const VXToolbarItem&, int) override {}

protected:
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnRButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;

private:
    void PaintText(VXDrawContext& dc);
    void PaintBackground(VXDrawContext& dc, const VXRect& rc);

    CWString m_strText;
    VXWndPtr<CHVToolbarWnd> m_spToolbar;
    VXRect m_rcText;
    bool m_bTextRectValid = true;
    bool m_bRightButtonDown = false;
    bool m_bRegistered = false;
};

// Start-up: the main UI helper makes a CStatusBarWnd as its status bar (the file lists'
// selection notices feed it through CViewStatusFeed); the main UI window makes a CTopBarWnd
// and a CSourceWnd for the skin families that have them.
void InstallMainParts();
