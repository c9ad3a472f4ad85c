#pragma once
// VXStoreFavoritesWnd: the favorites window a store's header opens under its "Favorites"
// button: a list whose first row, "Add to Favorites", bookmarks the page shown, then a
// separator line and the favorites under their group headings ("Recent" for the recent
// pages). A click on a favorite opens its page or plays its track and closes the window;
// Delete, or "Delete" from the right-button menu, removes the selected favorite and saves.
// Escape, or a click elsewhere, closes it. Rows beyond the window's height scroll into view by
// its scroll bar, the wheel and Up, Down, Home and End, which move the selection; Enter runs it. Ctrl+click
// adds a favorite to the selection or takes it out, Shift+click and Shift with the keys select
// a range, and Delete removes every selected favorite.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "store/framework/StoreFavorites.h"
#include "ui/framework/kit/ScrollBar.h"
#include "ui/framework/Wnd.h"

inline constexpr int kFavoritesDeleteCommand = 1000;
inline constexpr int kFavoritesSeparatorColour = 62;
inline constexpr int kFavoritesWindowWidth = 300;

class VXStoreFavoritesWnd final : public VXWnd {
public:
    enum class ERow { Add, Separator, Header, Favorite };
    struct SRow {
        ERow eKind = ERow::Favorite;
        CWString strText;
        VXStoreFavorite* pFavorite = nullptr;
        int nTop = 0;
        int nHeight = 0;
    };

    explicit VXStoreFavoritesWnd(VXStoreFavorites& favorites);
    ~VXStoreFavoritesWnd() override;

    const char* GetTypeName() const override { return "VXStoreFavoritesWnd"; }
    // The popup, hidden, owned by the program's main window.
    bool CreatePopup();
    // Sorts the favorites and lays the rows out afresh.
    void Fill();
    // Shows the window below the rectangle (screen coordinates), keeping it on its monitor.
    void ShowBelow(const RECT& rcScreen);
    void Hide();

    const std::vector<SRow>& GetRows() const { return m_aRows; }
    // The row under the point (client coordinates, the scroll counted); -1 for none.
    int RowAt(int y) const;
    // Pixels of the rows scrolled off above the window; Fill goes back to the top.
    int GetScroll() const { return m_nScroll; }
    // The height the rows are shown in: all of them, up to the window's limit.
    int GetVisibleHeight() const;
    VXScrollBar* GetScrollBar() const { return m_spBar.get(); }
    // Runs the row as a click does: true when it was a row that acts.
    bool ActivateRow(int nRow);
    // Removes the selected favorite and saves; true when one was removed.
    bool DeleteSelected();
    enum class ESelect { Single, Toggle, Range };
    // The row the selection moved to last (the caret); -1 for none.
    int GetSelected() const { return m_nSelected; }
    bool IsSelected(int nRow) const;
    // The row alone selected.
    void Select(int nRow) { SelectRow(nRow, ESelect::Single); }
    // The row alone, the row added or taken out, or the rows from the last single or toggled
    // row to it; only rows that act are selected.
    void SelectRow(int nRow, ESelect eMode);
    int GetTotalHeight() const;

protected:
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    LRESULT OnEraseBackground(HDC hDC) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar) override;
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnActivate(UINT nState, const VXWndRef& refOther, bool bMinimized) override;
    LRESULT OnGetDlgCode() override;

private:
    int TextHeight();
    void ScrollTo(int nScroll);
    // The bar at the right edge while the rows do not fit, at the scroll's place.
    void UpdateScrollBar();
    // The width the rows are drawn in: the client area less a shown bar.
    int GetRowsWidth() const;
    // The selection moved to the next row that acts in that direction (or the first or last
    // with bToEnd), scrolled into view.
    void MoveSelection(int nStep, bool bToEnd, bool bRange);
    bool ActsAt(int nRow) const;

    VXStoreFavorites& m_favorites;
    VXStoreFavorite m_addFavorite{eFavoriteAddRow};
    std::vector<SRow> m_aRows;
    int m_nSelected = -1;
    int m_nAnchor = -1;
    std::vector<int> m_anSelected; // ascending
    int m_nPressed = -1;
    int m_nTextHeight = 0;
    int m_nScroll = 0;
    VXWndPtr<VXScrollBar> m_spBar;
};
