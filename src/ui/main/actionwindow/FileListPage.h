#pragma once
// CActionWindowPageFileList: the page of the panes "Playing Now" and "Playlist" (parameter:
// the playlist id). It shows a narrow list of the destination's files above a band that
// invites drops: files dropped on Playing Now play (left half, when it holds files) or are
// added (right half, or when it is empty); files dropped on a playlist are added to it.
// CActionWindowFileListCtrl: the page's list, which re-lays the pane out when it changes.
// Thread: the UI thread.

#include "ui/framework/filelist/FileListServices.h"
#include "ui/framework/speciallists/PlaylistFileListCtrl.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"
#include "ui/main/commands/SendToInfo.h"

class CActionWindowPageFileList;

class CActionWindowFileListCtrl : public CZNPlaylistFileListCtrl {
public:
    CActionWindowFileListCtrl(CActionWindowPageFileList& page, int nMode, const CWString& strKey);
    const char* GetTypeName() const override { return "CActionWindowFileListCtrl"; }
    void OnBackgroundFilesLoaded(CMediaInfoArray& result, int nValue, int nLoadValue) override;
    // The height that shows every row.
    int GetListHeight();

private:
    CActionWindowPageFileList& m_page;
};

// 77 without a list; with one, its height + 29 and at least 93.
int FileListPagePreferredHeight(bool bHasList, int nListHeight);
// The destination a drop runs through: Playing Now plays when it holds files and the drop
// lies left of the centre, else adds; other destinations stay as they are.
CFileCommandTarget FileListDropDestination(const CFileCommandTarget& destination, bool bListHasFiles,
                                           bool bLeftOfCentre);

class CActionWindowPageFileList : public CActionWindowPageBase, public IFileListView {
public:
    CActionWindowPageFileList(CActionWindowPane& pane, const CFileCommandTarget& destination);
    ~CActionWindowPageFileList() override;

    const char* GetTypeName() const override { return "CActionWindowPageFileList"; }
    const CFileCommandTarget& GetDestination() const { return m_destination; }
    CActionWindowFileListCtrl* GetList() const { return m_spList.get(); }
    bool ListHasFiles() const;

    // IActionWindowPage
    int Update(int nReason) override;
    int GetPreferredHeight() override;
    int IsScrollable() override { return 0; }
    void GetTitle(CWString& strTitle) override;
    int GetIconSize() override { return 1; }
    int Drop(CTransferData& drop) override;
    // The list's own menu (the Tools button; a right click reaches the list itself).
    int FillMenu(CHVMenu& menu) override;
    int HasTools() override { return 1; }
    int AllowContextMenu() override { return 0; }
    int IsValid() override;

    // IFileListView: the list's columns and source.
    int GetViewKind() const override;
    CWString GetName() const override;
    int GetPlaylistId() const override;
    bool GetColumns(CFileColumnArray& columns, const CWString& strKey) override;

    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    void LayoutChildren(VXLayoutRect& area) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void DestroyList();
    VXRect GetBandRect() const;

    CFileCommandTarget m_destination;
    int m_nListType = -1;
    VXWndPtr<CActionWindowFileListCtrl> m_spList;
};

// "Playing Now" and "Playlist" in the page factory.
void RegisterFileListPages();
