#pragma once
// VXStoreView: the view of a store's place (kind 30), under the store's header. Its page is the
// content-information pane (VXStoreInfoPaneWnd), which hosts the browser: a web store's remote
// site, or a catalog store's pages, rendered from its templates for the navigator's current
// content; the view follows the navigator's history on Back and Forward, and within a web page
// the browser's history of the site's pages the user followed there. The engine loads
// pages on its own threads, so a store whose host cannot be reached never holds up the window:
// the view then says so in place of the page.
// A page with a track list shows the store list (VXStoreListCtrl) under the page, whose height
// the page may set ("Height" in its drawinfo); the splitter keeps the user's heights. A store
// that shows panes gets Genre, Artist and Album panes over its catalog as drop-downs in the
// header: a page selects its genre, artist and album in them (the panes' view state), an artist
// or album page takes the files they let through, and a value picked there opens the page of
// its files. On artist and album pages the header's links are the info tabs (artist, album, web
// searches, similar).
// Rulings:
// - While a page keeps delivering partial results the list refills at most once a second,
//   unless the page or the list is still empty.
// - "vxstore://" commands run only from the store's own rendered pages; a remote page's command
//   is refused and logged.
// - Every navigation goes first to the store's own hook (a web store's downloads, a catalog
//   store's album script).
// - A web address of the store's own site (its service address) that is its home, cart,
//   sign-up or sign-in page is the store's to answer, and the browser does not go there.
// - A content update of the view (34007 with 0x10) and a new skin (34043) show the current page
//   again, rendered anew in the skin's theme; the first update is what opens the page.
// Thread: the UI thread.

#include <atomic>
#include <cstdint>

#include "store/framework/StoreLink.h"
#include "store/pages/StoreContent.h"
#include "store/views/StoreCommands.h"
#include "store/views/StoreInfoPaneWnd.h"
#include "store/views/StoreListCtrl.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/webviews/WebView.h"

class VXStore;
class VXStoreNavigator;

inline constexpr char16_t kStoreViewListPane[] = u"Store View - List";
inline constexpr char16_t kStoreViewContentPane[] = u"Store View - Content Information";
inline constexpr char16_t kStoreViewHeaderPane[] = u"Store View - Header";
inline constexpr int kStoreViewContentHeight = 335;
inline constexpr int kStoreViewMinimumPane = 64;
inline constexpr uint64_t kStoreListRefreshMs = 1000;
inline constexpr char16_t kStorePanesScheme[] = u"Audio Store";
inline constexpr int kStorePaneCount = 3;
// The page of a link that shows the album of the file the user is on.
inline constexpr int kStoreLinkPageFilesAlbum = 10;

// Whether the list refills now for a page update: always for an empty page or list or a page
// that finished loading, else once the second since the last refill has passed.
bool ShouldRefreshStoreList(int nContentCount, int nListCount, bool bLoaded, uint64_t nSinceLastMs);
// The page a web search for the artist opens (35002-35005), or the partner's checkout page
// (35006, no artist); empty for another code or without a page.
CWString StoreWebSearchAddress(int nCode, const CWString& strArtist);

// A tab of the store header over an artist or album page: the tab of the page shown has its
// caption in bold and an empty link (kind 0), so it is no link.
struct VXStoreInfoTab {
    CWString caption;
    VXStoreLink link;
};

// The current link's tabs, each only when the store offers its page; none for another kind.
void BuildStoreInfoTabs(VXStore& store, const VXStoreLink& current, std::vector<VXStoreInfoTab>& aTabs);

class VXStoreView final : public CWebView, public IStoreContentListener, public IPanesListener {
public:
    VXStoreView();
    ~VXStoreView() override;

    const char* GetTypeName() const override { return "VXStoreView"; }

    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;
    int OnViewNotify(int nCode, intptr_t nParam) override;
    VXStoreListCtrl* GetStoreList() const { return m_spList.get(); }
    VXStore* GetStore() const { return m_pStore; }
    // Empty while the page shows.
    const CWString& GetUnreachableText() const { return m_strUnreachable; }

    // Shows the link's page, recorded in the history with bOpen; 0 for an empty link. With
    // bSyncPanes the panes take the link's genre, artist and album, and an artist or album page
    // gets the files they let through.
    int NavigateToLink(const VXStoreLink& link, bool bSyncPanes = true, bool bOpen = true);
    // The current page again, rendered anew. 1.
    int Reload();
    // A navigation of the view's browser (VXStoreWebBrowser): 1 cancels it (a non-empty
    // redirect is loaded instead), 0 lets it go on.
    int OnBeforeNavigate(const CWString& strUrl, const CWString& strPostData, CWString& strRedirect, bool bTopLevel);
    // The Genre, Artist and Album panes over the store's catalog (stores that show panes).
    CPanesWnd* GetPanes() const { return m_spPanes.get(); }
    // Writes the panes' state from the selection's "0", "1" and "2" (the Genre, Artist and Album
    // to select; none: all cleared) and updates the panes; 0 without panes.
    int SetPaneSelection(const CPropertyObject* pSelection);
    // A web address: the store's own pages it answers, and the first web page a store page
    // leads to, which becomes a page of the view's history. 1 cancels the navigation.
    int OnWebNavigate(const CWString& strUrl, bool bTopLevel);
    // 1 when a command ran (or was refused) and the navigation is to be cancelled.
    int RunStoreCommand(const VXStoreCommand& command);
    // 1 when a page was opened; the album and artist say so when the catalog lacks them.
    int ShowAlbum(const CWString& strArtistName, const CWString& strArtistId, const CWString& strAlbumName,
                  const CWString& strAlbumId);
    int ShowArtist(const CWString& strArtistName, const CWString& strArtistId);
    int ShowGenre(const CWString& strGenreName, const CWString& strGenreId);
    // Double-clicking "No search results inside current pane selection...": the panes'
    // selection is cleared and the page shown again; 0 without panes.
    int ClearPaneSelection();
    // The page's "Height" becomes the content pane's height when it is new.
    void UpdateContentHeight();
    void OnCancel() { m_nCancel = 1; }

    int BuildInfoTabs(std::vector<VXStoreInfoTab>& aTabs);

    // ---- IStoreContentListener
    void OnContentChanged(VXStoreContentInformation* pContent) override;
    // The info tabs as the header's links; the bold tab's link is empty.
    void GetHeaderLinks(std::vector<SStoreHeaderLink>& aLinks) override;

    // ---- IPanesListener
    // A selection in the panes opens the page of the files they let through.
    void OnPanesResult(const CMediaInfoArray& files) override;

    // ---- IBrowserEventSink
    void OnNavigateComplete2(const CWString& strUrl) override;
    void OnNavigateError(const CWString& strUrl, int nStatusCode, bool& bCancel) override;

protected:
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    void LayoutChildren(VXLayoutRect& area) override;
    VXWndRef GetBrowserParent() override;
    HWND GetMainPaneWindow() const override;
    VXWndPtr<ZNSimpleWebBrowser> MakeBrowser() override;

private:
    void ShowPage(bool bShow);
    // A catalog store whose service cannot be reached says so, with its address, in place of
    // its pages.
    void UpdateStoreNotice();
    bool IsOwnPage(const CWString& strUrl) const;
    // A step of the history: within a web page link first the site's pages the user followed.
    bool MoveInHistory(int nStep);
    void ForgetWebSteps();
    void ShowRenderedPage(const CWString& strPath);
    void Detach();
    // The list exists exactly while the current page has a track list; true when that changed.
    bool SyncStoreList();
    void RefreshStoreList(VXStoreContentInformation& content);
    bool ShowsContentPane() const;
    int PlayTrack(const CWString& strTrackId);
    int PlayStorePlaylist(const CWString& strId);
    int DownloadAlbum(const CWString& strAlbumId);
    int PlayArtist(bool bRadio);
    int ShowWebSearch(int nCode, intptr_t nFileKey);
    void CreatePanes();
    // The files the panes let through for the link's genre, artist and album.
    void SyncPanes(VXStoreLink& link);
    void SelectLinkInPanes(const VXStoreLink& link);
    // The album page of a link to the album of the current files: its own album, else that of
    // the first file of the library's current list, else of the store list.
    VXStoreLink AlbumOfCurrentFiles(const VXStoreLink& link) const;

    VXStore* m_pStore = nullptr;
    VXStoreNavigator* m_pNavigator = nullptr;
    CWString m_strUnreachable;
    CWString m_strFailedUrl;
    CWString m_strLocation;
    // Before the list, which reads it until it goes.
    VXStoreListSource m_listSource;
    VXWndPtr<VXStoreListCtrl> m_spList;
    VXWndPtr<VXStoreInfoPaneWnd> m_spInfoPane;
    VXWndPtr<CPanesWnd> m_spPanes;
    bool m_bSyncingPanes = false;
    VXStoreLink m_listLink;
    VXStoreLink m_headerLink;
    uint64_t m_nLastListRefresh = 0;
    // Content updates (34007 with 0x10) received; the list refills only after the first.
    int m_nUpdateCount = 0;
    // Whether the last layout showed the content pane.
    bool m_bContentLaidOut = true;
    std::atomic<int> m_nCancel{0};
    // The browser's steps back and forward within the current web page link's site.
    int m_nWebBack = 0;
    int m_nWebForward = 0;
    bool m_bBrowserStepping = false;
    bool m_bOwnWebLoad = false;
};

inline constexpr int kStoreMenuSignUp = 1001;

// The store's answer to one of its site's pages: the cart emptied, sign-up, logout or login.
// True when the store's home is to be shown next (a cleared cart, the home page).
bool AnswerStoreSitePage(VXStore& store, EStoreSitePage page);
// The store's account command, as its menu runs it; the store's result.
int RunStoreMenuCommand(VXStore& store, int nCommand);

// "file://" and the path, its bytes outside the plain set percent-encoded.
CWString StorePageAddress(const CWString& strPath);

// Shows the link in the active view tab: in its store view, else in a store view of the store
// made there (the manager's first store for an empty name); 0 when no store view shows it.
int OpenStoreLink(const VXStoreLink& link, const CWString& strStoreName);

// Makes the store view for the store places (start-up). Without a display the engine cannot
// run and no store view is made.
void InstallStoreViews();
