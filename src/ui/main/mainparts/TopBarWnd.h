#pragma once
// CTopBarWnd: the strip along the top of the standard main window. It carries the frame's
// caption buttons (minimise, maximise or restore, close) on the right and the menu bar on the
// left, paints the frame's top skin item behind them (and behind the menu bar's entries), and
// lends its empty areas to the frame: a drag moves it, a double click maximises or restores.
// The skin families that frame the window with it ("Orvelle - Diziv") get it from the main UI
// window through the maker InstallMainParts installs: it takes in the main window's menu bar
// and the search box (in a column right of the menu bar, with its go button) for its life and
// gives them back when it goes. The display view hides the search box and its go button.
//
// Rulings:
// - A skin without the caption button items shows no caption buttons (the player bar has its
//   own minimise and maximise buttons), rather than empty faces.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/kit/ToolbarWnd.h"
#include "ui/main/bars/SkinBarWnd.h"
#include "ui/main/mainbar/HVToolbarWnd.h"

class CSkinButtonItem;

inline constexpr int kTopBarHeight = 40;
// The gap the menu bar side keeps from the caption buttons.
inline constexpr int kTopBarButtonGap = 36;
// The width of the search box's column, go button included.
inline constexpr int kTopBarSearchWidth = 190;

class CTopBarWnd final : public CSkinBarWnd, public VXToolbarHost {
public:
    // The menu bar (may be null) moves into the bar when the bar's window is created.
    explicit CTopBarWnd(CHVToolbarWnd* pMenuBar);
    ~CTopBarWnd() override;

    const char* GetTypeName() const override { return "CTopBarWnd"; }
    // A child of the main UI window; false when it cannot be made.
    bool CreateBar(const VXWndRef& refParent);

    // No preferred width, 40 pixels high.
    VXSize GetIdealSize() override { return VXSize(-1, kTopBarHeight); }
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    // The menu bar's background is the bar's own, under the same spot of the screen.
    int DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen) override;
    int GetToolbarTextColors(COLORREF&, COLORREF&, COLORREF&) override { return 0; }
    void ShowToolbarItemMenu(VXToolbarWnd*, int, const VXToolbarItem&, int, int, int, int, int) override {}
    void ExecuteToolbarItem(VXToolbarWnd*, const VXToolbarItem&, int) override {}

    // The caption buttons (tests); null when the skin has none.
    CSkinButtonItem* GetMinimizeButton() const { return m_pMinimize; }
    CSkinButtonItem* GetMaximizeButton() const { return m_pMaximize; }
    CSkinButtonItem* GetCloseButton() const { return m_pClose; }
    CSkinButtonItem* GetSearchGoButton() const { return m_pSearchGo; }

protected:
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    void OnDestroy() override;

private:
    // The caption button of the skin item, or null (and nothing added) without it.
    CSkinButtonItem* AddCaptionButton(const char16_t* pszItem);
    // The skin item of the frame's top edge for the UI mode.
    void ChooseBackground();
    // The main window's search box, moved under the bar when it is elsewhere; null without one.
    VXWnd* TakeSearchBox();
    // The search box's column cut from the right of rc (the menu bar's side).
    void LayoutSearchColumn(VXRect& rc, int nGap);

    CHVToolbarWnd* m_pMenuBar;
    HWND m_hMenuBarOwner = nullptr;
    CSkinButtonItem* m_pMinimize = nullptr;
    CSkinButtonItem* m_pMaximize = nullptr;
    CSkinButtonItem* m_pClose = nullptr;
    CSkinButtonItem* m_pSearchGo = nullptr;
    // Where the search box was before the bar took it.
    HWND m_hSearchBoxOwner = nullptr;
};
