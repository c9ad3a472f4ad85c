#pragma once
// CActionWindowPagePlaylists: the action-window page "Playlists" (opened by the navigation
// page's "File Playlists" entry). Its playlists check tree tells which playlists hold the files
// the action window holds; changing a check adds those files to the playlist or removes them.
// Thread: the UI thread.

#include "platform/base/WinTypes.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"

class CPlaylistCheckTree;

inline constexpr char16_t kPlaylistsPageName[] = u"Playlists";

class CActionWindowPagePlaylists : public CActionWindowPageBase {
public:
    explicit CActionWindowPagePlaylists(CActionWindowPane& pane);
    ~CActionWindowPagePlaylists() override;

    const char* GetTypeName() const override { return "CActionWindowPagePlaylists"; }

    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int AllowContextMenu() override { return 0; }
    int FillMenu(CHVMenu& /*menu*/) override { return 1; }
    int GetPreferredHeight() override;
    int IsScrollable() override { return 0; }
    void GetTitle(CWString& strTitle) override;
    int HasTools() override { return 1; }

    CPlaylistCheckTree* GetTree() const;
    // Counts the files of the list in every playlist and hands the states to the tree.
    void RefreshChecks();
    // The tree's ideal height changed from the one last reported: the pane lays out again.
    void OnTreeContentChanged();

    void LayoutChildren(VXLayoutRect& area) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

private:
    VXWndPtr<CPlaylistCheckTree> m_spTree;
    SIZE m_treeSize{0, 0};
};
