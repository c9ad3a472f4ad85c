#pragma once
// CHandheldSyncTree: the Handheld options page's tree of what a device synchronises, with
// check boxes: whole media types ("All Audio", "All Images", "All Video"), the library's
// playlists and smartlists (groups stand for what is below them), and the podcast feeds. It
// keeps the shown device's choices in three lists while the page is open, reads them from the
// device and writes them back when the page stores the device. When its selection turns empty
// or non-empty the page stores and rebuilds its rows (some rows exist only with a sync list).
// Thread: the UI thread.

#include <vector>

#include "core/WStringArray.h"
#include "ui/framework/lists/CheckTreeWnd.h"

class CHHManager;
class CPlaylistsExDB;

// The page the tree serves.
class IHandheldSyncTreeOwner {
public:
    virtual ~IHandheldSyncTreeOwner() = default;
    // Whether the rows were last built with a sync selection.
    virtual bool HasSyncItems() const = 0;
    // Stores the rows and builds them again.
    virtual void RebuildRowsForSyncSelection() = 0;
};

inline constexpr int kSyncKindMediaType = 1;
inline constexpr int kSyncKindPlaylist = 2;
inline constexpr int kSyncKindPodcast = 3;

class CHandheldSyncTree : public CCheckTreeWnd {
public:
    explicit CHandheldSyncTree(IHandheldSyncTreeOwner* pOwner);
    ~CHandheldSyncTree() override;
    const char* GetTypeName() const override { return "CHandheldSyncTree"; }

    // The device's choices (none without a device), shown at once. 1.
    int LoadFromDevice(const CHHManager* pDevice);
    // 0 without a device.
    int SaveToDevice(CHHManager* pDevice) const;
    bool HasSelection() const;

    const CWStringArray& GetMediaTypes() const { return m_astrMediaTypes; }
    const std::vector<int>& GetPlaylists() const { return m_anPlaylists; }
    const CWStringArray& GetPodcastFeeds() const { return m_astrFeeds; }

    // The item of a kind and tag (a header for an empty media-type or feed tag, or "0").
    VXViewItem* FindItem(int nKind, const CWString& strTag) const;
    int OnItemCheckChanged(VXViewItem* pItem, bool bTicked) override;

    int FillItems() override;
    int GetItemCheck(VXViewItem* pItem, int& bAggregate) override;
    // The headers are heading rows.
    VXViewItem* NewItem(VXViewItem* pParentHint) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    // The headers are left expanded.
    void OnAfterFill() override;

private:
    // What one tree item stands for: its kind, its tag (the media-type name, the playlist id
    // in decimal or the feed address) and whether it is one of the three headers.
    struct CHandheldSyncTreeItem {
        int nKind;
        CWString strTag;
        bool bHeader;
    };

    VXViewItem* AddItem(VXViewItem* pParent, const CWString& strText, const CWString& strIcon, int nKind,
                        const CWString& strTag, bool bHeader);
    void AddPlaylistChildren(CPlaylistsExDB& playlists, int nParentID, VXViewItem* pParentItem);
    void AddPodcastFeeds(VXViewItem* pHeader);
    const CHandheldSyncTreeItem* InfoOf(const VXViewItem* pItem) const;
    void TogglePlaylists(const CWString& strTag, bool bTicked);

    IHandheldSyncTreeOwner* m_pOwner;
    std::vector<CHandheldSyncTreeItem> m_aItems;
    bool m_bAddingHeader = false;
    CWStringArray m_astrMediaTypes;
    std::vector<int> m_anPlaylists;
    CWStringArray m_astrFeeds;
};

// The Handheld options page knows its sync tree by this name.
using CHHSyncSettingsTree = CHandheldSyncTree;
