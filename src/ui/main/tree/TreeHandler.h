#pragma once
// CHVTreeHandler: fills a view-info tree. It knows which places make up a tree ("Navigation",
// "Playlists" or "Playlists Only"), has its root provider add the top level at Populate and
// creates the children of an item the first time it is expanded (by the kind of the item's
// view info); collapsing an item whose children are dynamic throws them away, so the next
// expansion reads them again. It draws nothing: the tree control creates and inserts the
// items. CHVPlayerAppTreeBuilder is the application's own, with shorter store paths.
//
// Rulings:
// - A place whose kind the view-info factory does not build (yet) is skipped silently, as any
//   place that cannot be made.
// - Tree paths are lists of names, never "\"-joined texts split again: names may hold "\"
//   (legal on Linux), and a playlist's path comes from its groups, not from a split text.
// - Playlist places carry an id, not properties: the playlist kind installs its maker and id
//   reader (SetTreePlaylistKind); without them no playlist item is made.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/DynArray.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "ui/main/viewinfo/HVViewInfo.h"

class CHVLibraryViewInfo;
class CHVTreeCtrl;
class CTreeRootProvider;
class VXViewItem;

// Item flags this tree uses on top of the kit's (kItemExpandable marks lazy children).
inline constexpr uint32_t kTreeItemTopStyle = 0x800; // top-level media item in the special style
inline constexpr uint32_t kTreeItemHomeChild = 0x80; // the navigate-home child: reselecting shows it

// Product options and texts the tree reads.
inline constexpr int kTreeOptionTelevision = 1;
inline constexpr int kTreeOptionHome = 2;
inline constexpr int kTreeOptionComputer = 3;
inline constexpr int kTreeOptionWebMedia = 4;
inline constexpr int kTreeOptionArtistInfo = 14;
inline constexpr int kTreeOptionFindCD = 15;
inline constexpr int kTreeOptionDefaultItem = 16;
inline constexpr int kTreeOptionPlayingNow = 64;
inline constexpr int kTreeOptionServices = 65;
inline constexpr int kTreeOptionInterfacePlugins = 66;
inline constexpr int kTreeOptionDefaultFirst = 82;
inline constexpr int kTreeOptionDownloads = 127;
inline constexpr int kTreeOptionStores = 153;
inline constexpr int kTreeOptionMediaRootsFirst = 155;

// The playlist kind's hooks (see the rulings).
struct SHVTreePlaylistKind {
    std::function<std::unique_ptr<CHVViewInfo>(int nPlaylistID)> fnMake;
    // The id a playlist place stands for; 0 is the playlists root.
    std::function<int(const CHVViewInfo& viewInfo)> fnGetID;
};
void SetTreePlaylistKind(SHVTreePlaylistKind kind);
const SHVTreePlaylistKind& GetTreePlaylistKind();

// The children of a place whose kind ranks above the tree (the computer's folders): each child
// with whether it gets an expand button. Installed by that kind; without it no child is made.
struct SHVTreeChild {
    std::unique_ptr<CHVViewInfo> spViewInfo;
    bool bExpandable = false;
};
using FTreeChildrenMaker = std::function<std::vector<SHVTreeChild>(const CHVViewInfo& viewInfo)>;
void SetTreeChildrenMaker(int nKind, FTreeChildrenMaker fnMaker);
// The names of the items below a place's fixed path in the tree (the folders from the computer
// down to an explorer place's folder). Installed by that kind; without it the path ends at the
// fixed part.
using FTreePathMaker = std::function<void(const CHVViewInfo& viewInfo, CWStringArray& aNames)>;
void SetTreePathMaker(int nKind, FTreePathMaker fnMaker);
// A burner's disc layout as the tree shows it: the folders below a drive's place (paths below the
// drive, "Music/Live/", parents first) and a new folder below a drive or folder place. Installed
// by the disc kind; without it a drive shows no layout folders and makes none.
struct SHVTreeDiscLayout {
    std::function<CWStringArray(const CHVViewInfo& drive)> fnFolders;
    std::function<bool(const CHVViewInfo& parent, const CWString& strName)> fnAddFolder;
};
void SetTreeDiscLayout(SHVTreeDiscLayout layout);
const SHVTreeDiscLayout& GetTreeDiscLayout();
// The portable devices the tree lists among the drives (none without a maker).
using FTreeDevicesMaker = std::function<std::vector<SHVTreeChild>()>;
void SetTreeDevicesMaker(FTreeDevicesMaker fnMaker);

class CHVTreeHandler {
public:
    CHVTreeHandler(CHVTreeCtrl* pTree, const CWString& strName);
    virtual ~CHVTreeHandler();
    CHVTreeHandler(const CHVTreeHandler&) = delete;
    CHVTreeHandler& operator=(const CHVTreeHandler&) = delete;

    const CWString& GetName() const { return m_strName; }
    CHVTreeCtrl* GetTree() const { return m_pTree; }

    // The top level, as the root provider lists it. 1.
    virtual int Populate();
    // The provider of the top level (the base one when none is set).
    void SetRootProvider(std::unique_ptr<CTreeRootProvider> spRoot);
    // The children of an item (null: the focused item) by its view info's kind. 1.
    virtual int FillChildren(VXViewItem* pItem);
    // Drops the children of an item whose children are dynamic. 1.
    virtual int OnCollapse(VXViewItem* pItem);
    // Runs after the tree selected the current view's item. 1.
    virtual int OnCurrentViewItemSelected() { return 1; }
    virtual int HasDynamicChildren(CHVViewInfo& viewInfo);
    virtual int UpdateItemText(VXViewItem* pItem);
    virtual int RefreshLayout();
    // The names from the top of the tree down to the place; 1 when not empty.
    virtual int GetTreePath(const CHVViewInfo& viewInfo, CWStringArray& aNames);
    virtual int SelectViewInfo(const CHVViewInfo& viewInfo);
    // The record of a top-level item (it takes the view info); null elsewhere, so that the tree
    // control makes it.
    virtual VXViewItem* CreateItem(VXViewItem* pParent, std::unique_ptr<CHVViewInfo>& spViewInfo);
    virtual int OnPopulated() { return 1; }
    virtual void OnDefaultItemAdded() {}
    // Filters the child playlist ids through the playlists database.
    virtual void GetPlaylistIDs(VXViewItem* pParent, const CHVViewInfo* pPlaylist, CDynArray<int>& anIDs);
    // Web-media items under a library media root (mode 0 audio, 1 image, 2 video).
    virtual void AddWebMediaItems(VXViewItem* pParent, CHVLibraryViewInfo& viewInfo, int nMediaMode);

    // 1: playlists sit under one expandable playlists item; 0: directly under the parent.
    int m_bNestedPlaylists = 1;
    int m_nPlaylistFilterA = 1;
    int m_nPlaylistFilterB = 1;

protected:
    // One item for the place (skipped when null); the new item or null.
    VXViewItem* AddItem(VXViewItem* pParent, std::unique_ptr<CHVViewInfo> spViewInfo, bool bExpandable);
    // A new place of the kind; null when the factory does not build it.
    static std::unique_ptr<CHVViewInfo> MakeKind(int nKind);

    void FillLibrary(VXViewItem* pParent, CHVLibraryViewInfo& viewInfo, int nDepth, bool bSplit);
    void FillPlaylists(VXViewItem* pParent, const CHVViewInfo* pPlaylist);
    void FillHome(VXViewItem* pItem, const CHVViewInfo& viewInfo);
    void FillDevices(VXViewItem* pParent);
    void FillServices(VXViewItem* pParent);
    virtual void FillRemovableDrives(VXViewItem* pParent);
    virtual void FillHandheldDevices(VXViewItem* pParent);
    // The interface plug-ins by name, sorted; a name the parent lists already is not added again.
    virtual void FillInterfacePlugins(VXViewItem* pParent);
    // The stores the user has not hidden, in the store manager's order.
    virtual void FillStores(VXViewItem* pParent);
    // The folders of the drive's layout as nested folder items, reusing an item of the same name.
    virtual void FillDiscFolders(VXViewItem* pParent, const CHVViewInfo& viewInfo);
    // The podcast feeds: their URLs and display texts, in the engine's order.
    virtual void GetPodcastFeeds(CWStringArray& aUrls, CWStringArray& aTexts);
    // The busy display while the devices are read.
    virtual void ShowDevicesBusy(bool bShow);

    // The playlist id of a place (0 for the root or without the playlist kind).
    static int PlaylistIDOf(const CHVViewInfo& viewInfo);
    // The names of the playlist's groups and its own, top down.
    static void GetPlaylistNames(int nPlaylistID, CWStringArray& aNames);

    CHVTreeCtrl* m_pTree;
    CWString m_strName;

private:
    // It adds the top level through the item helpers.
    friend class CTreeRootProvider;

    std::unique_ptr<CTreeRootProvider> m_spRoot;
    std::unique_ptr<class CBusyDisplay> m_spBusy;
};

// The application's tree builder knows its base by this name.
using CHVTreeBuilder = CHVTreeHandler;

// The application's handler (made by its factory).
class CHVPlayerAppTreeBuilder : public CHVTreeBuilder {
public:
    using CHVTreeHandler::CHVTreeHandler;

    // Stores by their display name alone.
    int GetTreePath(const CHVViewInfo& viewInfo, CWStringArray& aNames) override;
};

// The factory's tree handlers and root providers: the application's for the main program.
void InstallTreeHandlers();
