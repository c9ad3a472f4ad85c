#pragma once
// CNavigationTreeWnd: the navigation tree on the left of the main window. It owns the tree
// handler that fills it and the provider of its top level (the factory's, named "Navigation"),
// shows the selected place's view in the active view tab, keeps its selection in step with the
// active view, and re-populates itself (keeping what was expanded) when the library's schemes
// or playlists change.
// Top-level items carry their expand button at the right end of the row and a larger, bolder font.
// InstallNavigationTree puts it in place of the main window's tree stand-in.
//
// Rulings:
// - A selection that shows a view holds the main UI window's redraw lock, so the view changes
//   it causes end in one layout.
// - A new playlist is selected and opened for renaming; a new smartlist only appears.
// Thread: the UI thread.

#include <memory>

#include "ui/framework/DrawContext.h"
#include "ui/main/tree/HVTreeCtrl.h"
#include "ui/main/tree/TreeFavorites.h"

class CHVTreeHandler;

inline constexpr int kTreeNoticePlaylistInfoChanged = 34048;
inline constexpr int kTreeNoticePlaylistAdded = 34050;
inline constexpr int kTreeNoticePlaylistRemoved = 34051;
// The top-level items' font, in percent of the list font.
inline constexpr int kTreeTopFontHeightPercent = 105;
inline constexpr int kTreeTopFontWeightPercent = 140;
inline constexpr int kTreeMinimumWidth = 190;
inline constexpr int kTreeMinimumHeight = 240;

class CNavigationTreeWnd : public CHVTreeCtrl {
public:
    CNavigationTreeWnd();
    ~CNavigationTreeWnd() override;
    const char* GetTypeName() const override { return "CNavigationTreeWnd"; }

    // Created under the parent and populated. True on success.
    bool CreateTree(const VXWndRef& refParent);
    CHVTreeHandler* GetHandler() const { return m_spHandler.get(); }
    // The places the user bookmarked, loaded when the tree is made.
    CTreeFavorites& GetFavorites() { return m_favorites; }
    // Tests put their own handler in place.
    void SetHandler(std::unique_ptr<CHVTreeHandler> spHandler);

    int HandleTreeCommand(int nCode, intptr_t nParam) override;
    void SelectCurrentViewItem() override;
    int GetTreePath(const CHVViewInfo& viewInfo, CWStringArray& aNames) override;
    VXViewItem* CreateItem(VXViewItem* pParent, std::unique_ptr<CHVViewInfo>& spViewInfo) override;
    int Populate() override;
    void BeginSelecting() override;
    void EndSelecting() override;
    int OnSelectionChanged() override;
    int PrepareChildren(VXViewItem* pItem, int bExpanding) override;
    int OnItemExpanded(VXViewItem* pItem, int bExpand) override;
    // At least the tree column's minimum, else what the items need.
    VXSize GetIdealSize() override;
    // The skin's picture "image:TreeBackground" over the control's background, under the items.
    void DrawListBackground(VXDrawContext& dc, const VXRect& rcItems, const VXRect& rcPaint) override;
    bool HasBackgroundPicture() const { return m_spBackground != nullptr; }

private:
    // Selects the new playlist's item and opens its name for editing.
    int RenameNewPlaylist(int nPlaylistID);
    void LoadBackgroundPicture();

    std::unique_ptr<CHVTreeHandler> m_spHandler;
    CTreeFavorites m_favorites;
    std::unique_ptr<VXPaintImage> m_spBackground;
};

// Start-up: the main window's tree is the navigation tree.
void InstallNavigationTree();
