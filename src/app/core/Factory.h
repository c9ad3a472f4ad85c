#pragma once
// CHVFactory: the one place that makes the objects whose class depends on the edition: menu
// sections, the command handlers of the command blocks, bars, the playback display, the main
// UI helper, list columns, the tree root, view informations and a few more. Every creator
// returns a new object that the caller owns, or null when there is none; the objects of the
// user interface's later parts (menus, bars, views, dialogs) are null until those parts exist.
// CHVPlayerAppFactory is the application's own: its display menu, playback display, main UI
// helper, tree root and default view.
//
// Objects whose classes rank above the application core come from makers that their layers
// install at start-up (InstallFactoryMakers): the frame's main UI helper, the window kit's
// column factory and view column array, the user interface's general command handler and view
// informations, the menus' display menu. Without a maker the column factory is the library's
// own and the others are null.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CHHManager;
class CHHManagerMap;
class CHVCommandHandler;
class CHVMenuSection;
class CHVViewInfo;
class CFileColumnFactory;
class CHVPlayerAppMainUIHelper;
class IMainUIParts;
class CMediaFile;
class CMediaInfoArray;
class COptionsDlgHelper;
class CPlaybackDisplayWnd;
class CPlayerZone;
class CPlaylistFactory;
class CPlaylistViewHeaderWnd;
class CPodcastFeedViewHeaderWnd;
class CSettingsHelper;
class CSettingsKey;
class CStatusBarWnd;
class CTreeRootProvider;
class CHVTreeCtrl;
class CHVTreeHandler;
class CViewColumnArray;
class HVBars;
class HVDB;
class IDownloadFile;
class IHVClassicalModeDisplay;

// The makers of the objects that the layers above the core own; an empty maker keeps the one
// installed before.
struct SHVFactoryMakers {
    std::function<CHVPlayerAppMainUIHelper*(IMainUIParts& parts)> fnMainUIHelper;
    std::function<std::unique_ptr<CFileColumnFactory>(HVDB* pDatabase)> fnColumnTypeFactory;
    std::function<CViewColumnArray*(HVDB* pDatabase)> fnListColumns;
    std::function<std::unique_ptr<CHVCommandHandler>()> fnGeneralCommandHandler;
    // The view informations: one from its text, and the start item's.
    std::function<CHVViewInfo*(const CWString& strText)> fnViewInfoFromText;
    std::function<CHVViewInfo*()> fnDefaultViewInfo;
    // A new place of the named store.
    std::function<CHVViewInfo*(const CWString& strStoreName)> fnStoreViewInfo;
    // The filler of a view-info tree; bApplication asks for the application's own.
    std::function<CHVTreeHandler*(CHVTreeCtrl* pTree, const CWString& strName, bool bApplication)> fnTreeHandler;
    // The provider of a tree's top level, adding through its owner; bApplication as above.
    std::function<CTreeRootProvider*(CHVTreeHandler& owner, const CWString& strRootName, bool bApplication)> fnTreeRoot;
    // The tools, playlists and help command handlers.
    std::function<std::unique_ptr<CHVCommandHandler>()> fnToolsCommandHandler;
    std::function<std::unique_ptr<CHVCommandHandler>()> fnPlaylistsCommandHandler;
    std::function<std::unique_ptr<CHVCommandHandler>()> fnHelpCommandHandler;
    // The base display menu over the playback display that shows it (null for another display).
    std::function<std::unique_ptr<CHVMenuSection>(IHVClassicalModeDisplay* pDisplay)> fnDisplayMenu;
    // A portable device's manager.
    std::function<CHHManager*(CHHManagerMap* pDevices, const CWString& strDeviceKey, int nNumber)> fnHandheldManager;
    // The "Download Failed" dialog of a store download (the error code as the flavour maps it).
    std::function<int(int nErrorCode, const CWString& strName, const CWString& strArtist, HWND hParent)>
        fnDownloadFailedDialog;
};
void InstallFactoryMakers(SHVFactoryMakers makers);
// Back to no makers (tests).
void ResetFactoryMakers();

class CHVFactory {
public:
    CHVFactory() = default;
    virtual ~CHVFactory() = default;
    CHVFactory(const CHVFactory&) = delete;
    CHVFactory& operator=(const CHVFactory&) = delete;

    // Menu sections.
    virtual std::unique_ptr<CHVMenuSection> CreateFileMenu();
    virtual std::unique_ptr<CHVMenuSection> CreateEditMenu();
    virtual std::unique_ptr<CHVMenuSection> CreateViewMenu();
    virtual std::unique_ptr<CHVMenuSection> CreateSkinsMenu(intptr_t nOwner);
    virtual std::unique_ptr<CHVMenuSection> CreateToolsMenu(CMediaInfoArray* pFiles);
    virtual std::unique_ptr<CHVMenuSection> CreateHelpMenu();
    virtual std::unique_ptr<CHVMenuSection> CreatePlayerMenu(intptr_t nOwner, CPlayerZone* pZone,
                                                             CMediaInfoArray* pFiles, intptr_t nValue);
    // The menu bar asks with 0 and -1: the section then has no owner.
    virtual std::unique_ptr<CHVMenuSection> CreateWindowMenu(intptr_t nOwner, intptr_t nWindow);
    virtual std::unique_ptr<CHVMenuSection> CreateDisplayMenu(IHVClassicalModeDisplay* pDisplay);

    // The handlers of the command blocks, kept by the tools core.
    virtual std::unique_ptr<CHVCommandHandler> CreatePlaylistsCommandHandler();
    virtual std::unique_ptr<CHVCommandHandler> CreateToolsCommandHandler();
    virtual std::unique_ptr<CHVCommandHandler> CreateHelpCommandHandler();
    virtual std::unique_ptr<CHVCommandHandler> CreateGeneralCommandHandler();
    virtual std::unique_ptr<CHVCommandHandler> CreateOtherCommandHandler();

    // Windows and helpers of the user interface: new objects the caller owns, or null.
    virtual HVBars* CreateToolbar(int nBarKind);
    virtual CStatusBarWnd* CreateStatusBar();
    virtual CPlaybackDisplayWnd* CreatePlaybackDisplay();
    // Over the parts the main UI window gives; null in the base (its helper comes with the main
    // window).
    virtual CHVPlayerAppMainUIHelper* CreateMainUIHelper(IMainUIParts& parts);
    // The view column array of the library views.
    virtual CViewColumnArray* CreateListColumns(HVDB* pDatabase);
    // The top level of the owner's tree of that name; null without an owner.
    virtual CTreeRootProvider* CreateTreeRoot(CHVTreeHandler* pOwner, const CWString& strRootName);
    // The filler of a view-info tree of that name ("Navigation", "Playlists", "Playlists Only").
    virtual CHVTreeHandler* CreateTreeHandler(CHVTreeCtrl* pTree, const CWString& strName);
    // A device's manager with its device number (unique in the run).
    virtual CHHManager* CreateHandheldManager(CHHManagerMap* pDevices, const CWString& strDeviceKey, int nNumber);
    // A view info from its text form (null for a text the view informations refuse).
    virtual CHVViewInfo* CreateViewInfo(const CWString& strTypeName);
    // The start item's view info: the start page.
    virtual CHVViewInfo* CreateDefaultViewInfo();
    // Over the caller's open key, which must outlive the helper.
    virtual std::unique_ptr<CSettingsHelper> CreateSettingsHelper(CSettingsKey& key);
    // With bRelease the view value is released afterwards.
    virtual CPlaylistViewHeaderWnd* CreatePlaylistViewHeader(intptr_t nView, bool bRelease);
    virtual CPodcastFeedViewHeaderWnd* CreatePodcastFeedViewHeader(intptr_t nView);
    // The column factory the database core hands to the library in place of its own.
    virtual std::unique_ptr<CFileColumnFactory> CreateColumnTypeFactory(HVDB* pDatabase);
    virtual std::unique_ptr<CPlaylistFactory> CreatePlaylistObjectFactory(HVDB* pDatabase);
    virtual COptionsDlgHelper* CreateOptionsDialog(HWND hParent, int nPageMask, int nStartPage, int nFlag);
    virtual IDownloadFile* CreateDownloadFile(CMediaFile* pRecord);
    // Shows the "Download Failed" dialog modally; its result (0 without one).
    virtual int ShowDownloadFailedDialog(int nErrorCode, const CWString& strName, const CWString& strArtist,
                                         HWND hParent);
};

class CHVPlayerAppFactory : public CHVFactory {
public:
    ~CHVPlayerAppFactory() override = default;

    // "Popular Music" (1000) and "Classical" (1001): the display's classical mode off or on.
    std::unique_ptr<CHVMenuSection> CreateDisplayMenu(IHVClassicalModeDisplay* pDisplay) override;
    // The player bar of the current skin's family; the base display for any other family.
    CPlaybackDisplayWnd* CreatePlaybackDisplay() override;
    CHVPlayerAppMainUIHelper* CreateMainUIHelper(IMainUIParts& parts) override;
    CTreeRootProvider* CreateTreeRoot(CHVTreeHandler* pOwner, const CWString& strRootName) override;
    CHVTreeHandler* CreateTreeHandler(CHVTreeCtrl* pTree, const CWString& strName) override;
    // The first online store's view; the base default without a store.
    CHVViewInfo* CreateDefaultViewInfo() override;

protected:
    // The family name of the current skin; empty without a skinning engine.
    virtual CWString GetSkinFamilyName();
    // The player bars of the families "Orvelle - Family" and "Orvelle - Diziv".
    virtual CPlaybackDisplayWnd* CreateFamilyPlaybackDisplay();
    virtual CPlaybackDisplayWnd* CreateDizivPlaybackDisplay();
    // The name of the store manager's first store; false without one.
    virtual bool GetFirstStoreName(CWString& strName);
    virtual CHVViewInfo* CreateStoreViewInfo(const CWString& strStoreName);
};
