#pragma once
// CHVPlaylistViewInfo: the place of a playlist, smartlist or playlist group (kind 3), or of the
// playlists root (id 0). It holds only the id and looks the playlist up in the current
// library's playlists database on every call, so a renamed playlist shows its new name at once
// and a deleted one makes the place invalid. It lists the playlist's files (the root: the
// whole library), takes dropped files and playlists, renames and deletes, fills the place's
// menu and gives the playlist's view-state defaults.
// It lives beside its views: its menu and drops use the menus and the transfer payload, which
// rank above the view informations' own folder.
// Ruling: dropped files that make a new playlist in a group make it in the playlists database
// under the group's path with the translated name "New Playlist" (made unique), as the new
// playlist command does.
// Thread: the UI thread.

#include <memory>

#include "core/DynArray.h"
#include "core/RefCounted.h"
#include "ui/main/viewinfo/HVViewInfo.h"

class CPlaylistEx;
class CPlaylistsExDB;
class CZNFileListCtrl;

// Commands the playlist places put in their menus and headers.
inline constexpr int kPlaylistCmdNewPlaylist = 21009;
inline constexpr int kPlaylistCmdNewSmartlist = 21010;
inline constexpr int kPlaylistCmdNewGroup = 21011;
inline constexpr int kPlaylistCmdDelete = 21004;
inline constexpr int kPlaylistCmdRename = 21005;
inline constexpr int kPlaylistCmdStockSmartlists = 21020;
inline constexpr int kPlaylistCmdEditPlaylist = 21023;
inline constexpr int kPlaylistCmdEditSmartlist = 21026;
inline constexpr int kPlaylistCmdExport = 20003;
inline constexpr int kPlaylistCmdImport = 20004;
inline constexpr int kPlaylistCmdViewOptions = 26009;
inline constexpr int kPlaylistCmdShuffleOrder = 26001;
inline constexpr int kPlaylistCmdMakeOrderOf = 26000;
inline constexpr int kPlaylistCmdRemoveDuplicatesOf = 26007;

class CHVPlaylistViewInfo : public CHVViewInfo {
public:
    explicit CHVPlaylistViewInfo(int nPlaylistID = 0);

    int GetPlaylistID() const { return m_nPlaylistID; }
    const CWString& GetSearchText() const { return m_strSearch; }
    // Null when the id is not in the current library's playlists database.
    CRefPtr<CPlaylistEx> GetPlaylist() const;
    // The ids under this playlist, sorted by their paths.
    void GetChildPlaylistIDs(CDynArray<int>& anIDs) const;
    int HasChildPlaylists() const;

    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override;
    CWString GetTooltip() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    void SaveExtraText(CWString& strOut) const override;
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    int GetViewStateKey(CHVViewStateKeyChain& aChain) const override;
    CWString GetViewStateDefault(const CWString& strType, const CWString& strName) const override;
    int GetDropChoices(CTransferData& data) override;
    int Drop(CTransferData& data) override;
    // A playlist holds media only: other files dropped on it are left out.
    int GetDropFileMode() const override;
    int CanDrag() const override;
    int CanRename() const override;
    int CanDelete() const override { return CanRename(); }
    int Rename(const CWString& strName) override;
    int Delete() override;
    int HasMenu(int /*nMode*/) const override { return 1; }
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow) override;
    int IsValid() const override;
    int GetStyleFlag() const override { return 0; }

protected:
    void LoadExtraText(const CWString& strText, int& nPos) override;

private:
    // The playlist's kind word; -1 without a playlist.
    int GetPlaylistKind() const;
    bool IsReadOnly() const;
    int DropPlaylists(CTransferData& data);
    int DropFiles(CTransferData& data);

    int m_nPlaylistID = 0;
    CWString m_strSearch;
};

// A new plain playlist "New Playlist" (made unique) of the files in the group (0: the top
// level); its id, 0 when none was made.
int CreatePlaylistInGroup(CPlaylistsExDB& playlists, CMediaInfoArray& files, int nGroupId);
// The current library's playlists database; null without a library.
CPlaylistsExDB* GetCurrentPlaylists();
