#pragma once
// The views of the ordered lists: CPlaylistView shows a playlist place (the playlist's file list
// under its header; the playlists root lists the library), CPlayingNowView shows Playing Now
// (the current zone's list, the player's display above it while the display is in this view,
// and its header), CPlaybackDisplayView only the player's display (the full-screen player).
// The lists write reorderings and removals back to their playlist or zone at once.
// Rulings:
// - The display window is asked with WM_USER+3 (this view's window as wParam) whether it will
//   show here; a zero answer or no engine leaves the display pane out.
// Thread: the UI thread.

#include <memory>

#include "ui/framework/filelist/FileListServices.h"
#include "ui/main/drop/DropTargetHost.h"
#include "ui/main/views/ViewContainerWnd.h"

class CViewHeaderWnd;
class CZNFileListCtrl;

inline constexpr char16_t kPlaylistViewListPane[] = u"Playlist View - List";
inline constexpr char16_t kPlaylistViewHeaderPane[] = u"Playlist View - Header";
inline constexpr char16_t kPlayingNowViewListPane[] = u"Playing Now View - List";
inline constexpr char16_t kPlayingNowViewDisplayPane[] = u"Playing Now View - Display";
inline constexpr char16_t kPlayingNowViewHeaderPane[] = u"Playing Now View - Header";
inline constexpr char16_t kPlaybackDisplayViewPane[] = u"Playback Display View - Display";
inline constexpr int kHVCDisplayWindowChanged = 34038;
inline constexpr int kHVCRebuildPlayingNow = 34010;
inline constexpr int kHVCReloadPlayingNow = 34037;
inline constexpr UINT kDisplayQueryShowIn = WM_USER + 3;
inline constexpr UINT kDisplayShownAlone = WM_USER + 6;

// The list and header of a list view, torn down in that order: header, then list.
class CListViewParts {
public:
    ~CListViewParts();
    CZNFileListCtrl* GetList() const { return m_pList; }
    CViewHeaderWnd* GetHeader() const { return m_spHeader.get(); }
    // The list under the view for the place, in the place's list settings; false on failure.
    bool CreateList(CHVViewContainerWnd& view, VXWndPtr<CZNFileListCtrl> spList);
    void CreateHeader(CHVViewContainerWnd& view);
    void Destroy();
    void AddPanes(CHVPaneLayout& layout, const CWString& strListPane, const CWString& strHeaderPane);
    // The two halves of AddPanes, for a view that puts a pane of its own between them.
    void AddListPane(CHVPaneLayout& layout, const CWString& strListPane);
    void AddHeaderPane(CHVPaneLayout& layout, const CWString& strHeaderPane);

private:
    VXWndPtr<CZNFileListCtrl> m_spList;
    CZNFileListCtrl* m_pList = nullptr;
    std::unique_ptr<IFileListView> m_spListView;
    std::unique_ptr<CViewHeaderWnd> m_spHeader;
};

class CPlaylistView : public CHVViewContainerWnd {
public:
    const char* GetTypeName() const override { return "CPlaylistView"; }
    // Fails for a place of another kind.
    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;
    CZNFileListCtrl* GetList() const { return m_parts.GetList(); }
    CViewHeaderWnd* GetHeader() const { return m_parts.GetHeader(); }

private:
    CListViewParts m_parts;
};

// The display part shared by the Playing Now and playback display views. Files dropped on the
// view (beside its list) are played, added or imported.
class CDisplayViewBase : public CHVViewContainerWnd, public CMediaDropTargetHost {
public:
    bool IsDisplayShown() const { return m_bDisplayShown; }
    int OnViewNotify(int nCode, intptr_t nParam) override;

protected:
    // Hands the display to this view through the main window.
    void AttachDisplay(bool bSecond);
    void DetachDisplay();
    // Adds the display pane when the display will show here; whether it did.
    bool AddDisplayPane(const CWString& strPane);
    void EnableViewDrop();

    bool m_bDisplayShown = false;
};

class CPlayingNowView : public CDisplayViewBase {
public:
    const char* GetTypeName() const override { return "CPlayingNowView"; }
    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;
    CZNFileListCtrl* GetList() const { return m_parts.GetList(); }
    CViewHeaderWnd* GetHeader() const { return m_parts.GetHeader(); }

private:
    CListViewParts m_parts;
};

class CPlaybackDisplayView : public CDisplayViewBase {
public:
    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;
};
