#pragma once
// CHVViewInfo: the object behind every navigation-tree item, view tab and history entry: what
// a place is (its kind), what it is called, which view and header show it, which files it
// holds, its menu, drops, renaming and deleting, and its display state (view state, per-tab
// search and the saved file list, ViewInfoViewState.cpp). Kinds derive from it and override
// what differs; the answers that the kinds share by number (style flag, search box, web-view
// option, list options, the tooltips of the simple kinds) are the base's.
//
// Text form (SaveToText), counted tokens: "(1:2)" (version 2), the kind, a reserved 0, the
// option bits, the properties (CPropertyObject's counted form), one token holding the saved
// state's text ("(0:)" without one), then the kind's own tokens (SaveExtraText). An empty kind
// 0 is "(1:2)(1:0)(1:0)(1:0)(1:0)(0:)".
// CreateViewInfoFromText refuses another version, a negative kind and a kind that no class is
// registered for (RegisterViewInfoKind: only the kind numbers of the table below, once their
// class is built). A cut or damaged text loads what comes before the damage: properties read
// whole or, failing that, the pairs before the damage; nothing after them.
//
// Rulings:
// - The properties are written in the order a load of them gives (SaveToTextAsLoaded), so
//   that save, load and save give the same bytes whatever the object went through.
// - Clone is a deep copy (a new object of the kind from its maker, CopyFrom, the kind's own
//   tokens through SaveExtraText/LoadExtraText), not a text round trip: views and histories
//   clone on every show, and the saved state may hold a whole library. The per-entry values
//   and the sort description of the saved lists, which the text does not carry, survive it.
// - A key chain (CHVViewStateKeyChain) lists its levels root first, the most specific last,
//   as the library's view-state database reads them; a level's inherit flag is its marked flag.
// - The per-tab search finds the tab's current history entry through the installed provider
//   (SetViewTabEntryProvider); without one, an existing tab is entry 0 and no tab is -1.
// - View windows and headers rank above this layer: the views install their makers
//   (InstallViewInfoWindowMakers); without them CreateHeaderWnd and the view-content
//   routines give null.
// Thread: the UI thread; the view-state database takes the library's lock per call.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/PropertyObject.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/databases/ViewStateDB.h"
#include "ui/framework/BasicWnd.h"

class CHVMenu;
class CHVViewInfo;
class CMediaInfoArray;
class CSortInfo;
class CStore;
class CTransferData;
class CViewColumnArray;
class CViewHeaderWnd;
class CViewInfoState;
class VXMenuLevel;

// Kind numbers (the factory's table); 12, 14, 15, 16, 23 and 26 are none.
enum EHVViewKind : int {
    eViewKindStart = 0,
    eViewKindPlayingNow = 1,
    eViewKindLibrary = 2,
    eViewKindPlaylist = 3,
    eViewKindDisc = 4,
    eViewKindHandheld = 5,
    eViewKindTelevision = 6,
    eViewKindExplorer = 7,
    eViewKindWebMedia = 8,
    eViewKindInterfacePlugin = 9,
    eViewKindFindCD = 10,
    eViewKindArtistInfo = 11,
    eViewKindLink = 13,
    eViewKindMediaTypeLink = 17,
    eViewKindPodcasts = 18,
    eViewKindPodcastFeed = 19,
    eViewKindDownloads = 20,
    eViewKindScheduler = 21,
    eViewKindDrivesAndDevices = 22,
    eViewKindServicesPlugins = 24,
    eViewKindSearch = 25,
    eViewKindService27 = 27,
    eViewKindService28 = 28,
    eViewKindService29 = 29,
    eViewKindStore = 30,
};
// Whether the kind number is one of the table's.
bool IsViewInfoKind(int nKind);

inline constexpr int kViewInfoTextVersion = 2;
// Option bit 0: the place has no per-tab search; the other bits travel unchanged.
inline constexpr uint32_t kViewInfoOptionNoSearch = 0x1;

// Property names read by the base.
inline constexpr char16_t kViewInfoDisplayName[] = u"Display Name";
inline constexpr char16_t kViewInfoHeaderText[] = u"Header Text";
inline constexpr char16_t kViewInfoSmallIcon[] = u"Small Icon Image Name";
inline constexpr char16_t kViewInfoTooltip[] = u"Tooltip";
inline constexpr char16_t kViewInfoViewKey[] = u"View Key";
inline constexpr char16_t kViewInfoLinkFiles[] = u"Link Files";
inline constexpr char16_t kViewInfoDefaultPrefix[] = u"View State Setting Default: ";

// The levels under which a place's view-state values are stored (see the rulings).
using CHVViewStateKeyChain = CViewStatePath;

// What the view tab keeps for its current view: the owned clone of the view info and a
// reference to the view window.
class CHVViewContent {
public:
    CHVViewContent(std::unique_ptr<CHVViewInfo> spViewInfo, const VXWndRef& refView);
    ~CHVViewContent();
    CHVViewContent(const CHVViewContent&) = delete;
    CHVViewContent& operator=(const CHVViewContent&) = delete;

    CHVViewInfo* GetViewInfo() const { return m_spViewInfo.get(); }
    const VXWndRef& GetViewRef() const { return m_refView; }

private:
    std::unique_ptr<CHVViewInfo> m_spViewInfo;
    VXWndRef m_refView;
};

// A view window as the view-content routines make it: created under the parent for its view
// info (a clone that the content owns; the view keeps a pointer) and the creation parameter.
class IHVViewWindow {
public:
    virtual ~IHVViewWindow() = default;
    // False when the window could not be made (the object is then deleted).
    virtual bool CreateViewWindow(const VXWndRef& refParent, CHVViewInfo* pViewInfo, intptr_t nParam) = 0;
    virtual VXWndRef GetViewWindowRef() const = 0;
    // After a successful creation the window system owns the object (it goes with its window).
    virtual void ReleaseToWindow() = 0;
};

// A view that shows web pages, as the Open URL command's "-u " address reaches it.
class IHVWebPageView {
public:
    virtual ~IHVWebPageView() = default;
    virtual void NavigateTo(const CWString& strAddress) = 0;
};

// A view with a file list, as RestoreViewFiles fills it.
class IHVViewFiles {
public:
    virtual ~IHVViewFiles() = default;
    virtual CMediaInfoArray& GetViewFiles() = 0;
    virtual void SetViewHasSequence(bool bHasSequence) = 0;
};

// The makers of the windows that rank above this layer (see the rulings). Headers are new
// objects that the caller owns.
struct SHVViewInfoWindowMakers {
    // A plain view header created under the parent and initialised with the view info.
    std::function<CViewHeaderWnd*(CHVViewInfo& viewInfo, const VXWndRef& refParent, intptr_t nParam)> fnPlainHeader;
    // The link-files header over the files, created under the parent and initialised.
    std::function<CViewHeaderWnd*(CHVViewInfo& viewInfo, const VXWndRef& refParent, const CMediaInfoArray& files)>
        fnLinkFilesHeader;
    // A new web view window for the URL, not created yet.
    std::function<std::unique_ptr<IHVViewWindow>(const CWString& strUrl)> fnWebView;
    // A new file view window, not created yet; fnAdoptList moves an existing list window under
    // it once created and hands it the view's view info.
    std::function<std::unique_ptr<IHVViewWindow>()> fnFileView;
    std::function<void(IHVViewWindow& view, const VXWndRef& refList, CHVViewInfo* pViewInfo)> fnAdoptList;
    // A new library view window (a place in a view scheme), not created yet.
    std::function<std::unique_ptr<IHVViewWindow>()> fnLibraryView;
    // A new recommendations view for the address (empty: the list of recommended files), not
    // created yet.
    std::function<std::unique_ptr<IHVViewWindow>(const CWString& strAddress)> fnRecommendationsView;
};
// An empty maker keeps the one installed before.
void InstallViewInfoWindowMakers(SHVViewInfoWindowMakers makers);
void ResetViewInfoWindowMakers();

// The serial number of the current history entry of a view tab (0 when it has none), -1 when
// no tab has the id (a negative id: the active tab).
using FViewTabEntryProvider = std::function<int(int nViewKey)>;
void SetViewTabEntryProvider(FViewTabEntryProvider fnProvider);

// The library's default list columns, what a view shows before it saves its own; null
// without a factory or library.
std::unique_ptr<CViewColumnArray> MakeDefaultListColumns();

// Whether the network is up, for the error pages (IsNetworkAlive unless replaced; tests).
void SetViewInfoNetworkQuery(std::function<bool()> fnQuery);
bool IsViewInfoNetworkUp();

class CHVViewInfo : public CPropertyObject {
public:
    explicit CHVViewInfo(int nKind);
    ~CHVViewInfo() override;
    CHVViewInfo(const CHVViewInfo&) = delete;
    CHVViewInfo& operator=(const CHVViewInfo&) = delete;

    int GetKind() const { return m_nKind; }
    uint32_t GetOptionBits() const { return m_nOptionBits; }
    void SetOptionBits(uint32_t nBits) { m_nOptionBits = nBits; }

    // ---- Text form and copies
    // The factory by kind; null for another version, a kind without a registered class, or an
    // object that is not valid.
    static std::unique_ptr<CHVViewInfo> CreateViewInfoFromText(const CWString& strText);
    CWString SaveToText() const;
    // The option bits, a deep copy of the saved state (or none) and the properties.
    void CopyFrom(const CHVViewInfo& source);

    // ---- Names, icon and view
    virtual CWString GetDisplayName() const;
    // "Header Text", or the display name when it is empty.
    virtual CWString GetHeaderText() const;
    virtual CWString GetSmallIconImageName() const;
    virtual CWString GetTooltip() const;
    virtual void* GetExtensionObject() const { return nullptr; }
    // Null in the base (no view).
    virtual std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam);
    // A plain view header under the parent (through the installed maker); the caller owns it.
    virtual CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam);
    virtual std::unique_ptr<CHVViewInfo> Clone() const;
    // Kinds with members append their tokens here (nothing in the base).
    virtual void SaveExtraText(CWString& strOut) const { (void)strOut; }

    // ---- Files and saved state
    // Empties the list (with its sort information); the count of files given.
    virtual int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode);
    // With bCreate an empty state is made when there is none.
    virtual CViewInfoState* GetSavedState(bool bCreate);
    virtual int RestoreViewFiles(int& nRestoreFlag, IHVViewFiles& view);
    virtual int ClearSavedState();
    int GetAllFiles(CMediaInfoArray& files) { return GetFiles(files, nullptr, -1); }
    // Replaces the saved files by a copy (null clears them) and sets both flags.
    int SaveViewFiles(CViewInfoState& state, const CMediaInfoArray* pFiles, int nRestoreFlag, int nSecondFlag);
    // The state's selection, made empty on first request.
    CMediaInfoArray& GetSavedSelection(CViewInfoState& state);
    // Empties the list, then copies the selection unless it is marked "None Selected" (and
    // not forced).
    int GetSelectedFiles(CMediaInfoArray& files, const CViewInfoState* pState, bool bForce) const;
    // The "List"/"Sorting" view state, else its default.
    void GetViewSort(CSortInfo& sort) const;
    // Sorts by the given sort, or by GetViewSort without one. 1.
    int SortFilesForView(CMediaInfoArray& files, const CSortInfo* pSort) const;

    // ---- View state (ViewInfoViewState.cpp)
    // Empties the chain first; 1 when the place has one.
    virtual int GetViewStateKey(CHVViewStateKeyChain& aChain) const;
    virtual int GetChildViewStateKeys(CHVViewStateKeyChain& aChain) const;
    virtual CWString GetViewStateDefault(const CWString& strType, const CWString& strName) const;
    virtual CWString GetViewState(const CWString& strType, const CWString& strName) const;
    // 1 when stored or already equal; 0 without a key chain or when the database refuses.
    virtual int SetViewState(const CWString& strType, const CWString& strName, const CWString& strValue);
    CWString GetViewStateOrDefault(const CWString& strType, const CWString& strName) const;
    void SetViewStateDefault(const CWString& strType, const CWString& strName, const CWString& strValue);
    // The tab's search; with pField the field text goes there, else a field search is built.
    virtual CWString GetSearch(CWString* pSearch = nullptr, CWString* pField = nullptr) const;
    virtual void SetSearch(const CWString& strSearch, const CWString& strField);

    // ---- Drops, commands and the tree
    virtual int GetListOptions(int nValue) const;
    virtual int GetDropChoices(CTransferData& data);
    // The last veto of the chosen drop, asked before the files of a drop from another program
    // are read; 0 cancels the drop. 1.
    virtual int ConfirmDrop(CTransferData& data);
    virtual int Drop(CTransferData& data);
    // Which files of a drop from another program are read (kDropFilesAny, kDropFilesMedia or
    // kDropFilesPaths).
    virtual int GetDropFileMode() const;
    virtual int CanDrag() const { return 0; }
    // Plays the place's files with the configured action. 1.
    virtual int Play();
    // The data page for a failed page's title (empty when the title is no failure).
    virtual CWString GetWebpageErrorURLFromTitle(const CWString& strTitle, bool bForceError);
    virtual int CanRename() const { return 0; }
    virtual int IsCategoryValue() const { return 0; }
    virtual CWString GetRenameText() const { return GetDisplayName(); }
    virtual int Rename(const CWString& strName);
    virtual int RefreshTreeAfterRename() const { return 0; }
    virtual int CanDelete() const { return 0; }
    virtual int Delete() { return 0; }
    virtual int HasMenu(int nMode) const;
    virtual int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow);
    virtual int GetWebViewOption() const;
    virtual int SupportsSearchBox() const;
    virtual int HandleCommand(int nCode, intptr_t nParam);
    virtual int CanShowView() const { return 1; }
    virtual int AllowsTreeSelection(int nFlag) const;
    virtual int AfterShown() { return 1; }
    // The place to show instead of this one; null: this one.
    virtual std::unique_ptr<CHVViewInfo> GetSelectionTarget(int nCode);

    // ---- Stores and web media
    virtual int UsesOnlineService() const;
    virtual int GetStoreFlagA() const;
    virtual int GetStoreFlagB() const;
    virtual int GetPairValue(intptr_t nFirst, intptr_t nSecond) const;
    virtual int GetWebMediaValue(intptr_t nValue) const;
    virtual int SetWebMediaTexts(const CWString& strFirst, const CWString& strSecond);
    virtual int IsValid() const { return 1; }
    virtual CStore* GetStore() const { return nullptr; }
    virtual int GetReservedFlag() const { return 0; }
    virtual CWString GetExtraText() const { return {}; }
    virtual int GetStyleFlag() const;

    // ---- Item keys
    CWString GetFeedURL() const { return GetString(u"Feed URL"); }
    CWString GetDrive() const { return GetString(u"Drive"); }
    CWString GetPath() const { return GetString(u"Path"); }
    CWString GetDeviceUID() const { return GetString(u"Device UID"); }
    CWString GetPluginName() const { return GetString(u"Plugin Name"); }
    int HasNoDrive() const { return GetDrive().IsEmpty() ? 1 : 0; }
    int IsWholeDrive() const { return !GetDrive().IsEmpty() && GetPath().IsEmpty() ? 1 : 0; }
    // The kind every one shares, -1 when two differ (the array is not empty).
    static int GetCommonKind(const CHVViewInfo* const* apViewInfos, int nCount);

    // ---- Shared routines of the kinds' CreateView and CreateHeaderWnd
    // Creates the window for a clone of the view info; null (window and clone gone) on failure.
    static std::unique_ptr<CHVViewContent> CreateViewContent(const VXWndRef& refParent, intptr_t nParam,
                                                             const CHVViewInfo& viewInfo,
                                                             std::unique_ptr<IHVViewWindow> spWindow);
    // A web view of the URL for the clone.
    static std::unique_ptr<CHVViewContent> CreateWebViewContent(const VXWndRef& refParent, intptr_t nParam,
                                                                std::unique_ptr<CHVViewInfo> spClone,
                                                                const CWString& strUrl);
    // The recommendations view of the address for the clone (empty: the list form).
    static std::unique_ptr<CHVViewContent> CreateRecommendationsViewContent(const VXWndRef& refParent, intptr_t nParam,
                                                                            std::unique_ptr<CHVViewInfo> spClone,
                                                                            const CWString& strAddress);
    // A file view that takes over the list window; on failure the list window is left alone.
    static std::unique_ptr<CHVViewContent> CreateFileViewContent(const CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                                 const VXWndRef& refList);
    // The library view of a clone of the view info; null without the installed maker.
    static std::unique_ptr<CHVViewContent> CreateLibraryViewContent(const VXWndRef& refParent, intptr_t nParam,
                                                                    const CHVViewInfo& viewInfo);
    // The link-files header over the view info's "Link Files"; the caller owns it.
    static CViewHeaderWnd* CreateLinkFilesHeader(CHVViewInfo& viewInfo, const VXWndRef& refParent);

protected:
    // The kind's own tokens, read after the base form at nPos (nothing in the base); a kind
    // reads what it can and leaves the rest at its defaults.
    virtual void LoadExtraText(const CWString& strText, int& nPos) { (void)strText, (void)nPos; }
    // Tells the place's store that the network is down (the store kind).
    virtual void SetStoreOffline() {}

private:
    // Creates the window for the clone and wraps both; null (both gone) on failure.
    static std::unique_ptr<CHVViewContent> CreateWindowContent(const VXWndRef& refParent, intptr_t nParam,
                                                               std::unique_ptr<CHVViewInfo> spClone,
                                                               std::unique_ptr<IHVViewWindow> spWindow);
    // The base reading: kind, reserved word, option bits, properties, saved state. False when
    // the text broke off or was damaged before its end.
    bool LoadBaseText(const CWString& strText, int& nPos);

    const int m_nKind;
    uint32_t m_nOptionBits = 0;
    std::unique_ptr<CViewInfoState> m_spSavedState;
};

// The question before dropped or tagged files get values of fields ("Track Data Change"):
// whether the user agreed; yes without a flavor to ask.
bool ConfirmTrackDataChange(const CWStringArray& aFields, const CWStringArray& aValues);

// The class of a kind: a new object of that kind without properties.
using FViewInfoMaker = std::function<std::unique_ptr<CHVViewInfo>(int nKind)>;
// False for a number outside the kind table.
bool RegisterViewInfoKind(int nKind, FViewInfoMaker fnMaker);
// A new object of the kind, null when none is registered.
std::unique_ptr<CHVViewInfo> MakeViewInfoOfKind(int nKind);
// Back to no kinds (tests).
void ResetViewInfoKinds();
