#pragma once
// CManageTreeFavoritesDlg: "Organize Favorites", which works directly on the tree's favorites:
// a list of their names, Up and Down, Remove (after asking), Add Divider, and the selected
// favorite's name (editable, saved as typed; a divider's is not) and location (read only).
// Thread: the UI thread.

#include "platform/afx/Dialog.h"
#include "ui/main/tree/TreeFavorites.h"

inline constexpr UINT kOrganizeFavoritesDlgId = 596;
inline constexpr int kFavoritesListId = 1725;
inline constexpr int kFavoritesUpId = 1726;
inline constexpr int kFavoritesDownId = 1727;
inline constexpr int kFavoritesRemoveId = 1728;
inline constexpr int kFavoritesDividerId = 1729;
inline constexpr int kFavoritesNameId = 1656;
inline constexpr int kFavoritesLocationId = 1117;

class CManageTreeFavoritesDlg : public CDialog {
public:
    explicit CManageTreeFavoritesDlg(CTreeFavorites& favorites, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The list again, with that row selected (-1: none).
    void Fill(int nSelect);
    int GetSelectedRow() const;

private:
    void ShowSelection();
    void Move(int nStep);
    void Remove();
    void OnNameEdited();

    CTreeFavorites& m_favorites;
    bool m_bApplyingName = false;
};
