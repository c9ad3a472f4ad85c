/*
 * Shows a store in a view, in one of two ways. A store without a catalog is a plain web view on
 * its start address; a catalog store has a navigator whose current link decides what is shown.
 * NavigateToLink is the way in for tabs, panes, history and page commands: it brings the panes in
 * line, hands the link to the navigator and opens it. The navigator then reports to
 * OnContentChanged, which adjusts list, layout, header and content pane. Addresses the browser is
 * about to open pass OnBeforeNavigate, which sorts them into store commands, web pages and
 * redirects.
 */
#include "store/views/StoreView.h"

#include <cctype>
#include <string>

#include "core/Clock.h"
#include "core/Encoding.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/CategoryValues.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "store/config/StoreConfiguration.h"
#include "store/framework/SimilarArtistPlayer.h"
#include "store/framework/StoreFavorites.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StoreManager.h"
#include "store/pages/StoreNavigator.h"
#include "store/pages/StoreTemplate.h"
#include "store/views/StoreCommands.h"
#include "store/views/StoreWebBrowser.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsSkinning.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/ViewSentence.h"
#include "ui/main/headers/StoreViewHeaderWnd.h"
#include "ui/main/search/SearchBox.h"
#include "ui/main/viewinfo/PlaceViewMakers.h"
#include "ui/main/viewinfo/StoreViewInfo.h"
#include "ui/main/views/Splitter.h"
#include "ui/main/views/ViewTab.h"

namespace {

constexpr int kHVCGoHome = 22020;
// Also the upper end of the range of codes that OnViewNotify passes to ShowWebSearch, so a new
// search code above it would not get there.
constexpr int kHVCPartnerCheckout = 35006;
constexpr int kQueryAlbumOfRecord = 5;
constexpr int kQueryPlaylistTracks = 7;
constexpr int kAlbumDownloadTracks = 50;
constexpr int kPlaylistTracks = 2000;
// Passed to CreateFile for the record that DownloadAlbum makes for one query and removes
// afterwards.
constexpr uint32_t kTemporaryRecord = 0x8000;

// One search on a web shop: the setting that may replace the host, the host used without it, and
// the rest of the address. In the pattern %s is the place of the encoded artist and %a that of the
// optional associate id.
struct SWebSearch {
    int nCode;
    const char16_t* pszSetting;
    const char16_t* pszDefaultHost;
    const char16_t* pszPattern;
};

// The first two rows read the same setting, so a changed host moves both searches. Rows without %a
// are simply left alone by that replacement.
constexpr SWebSearch kWebSearches[] = {
    {35002, u"Store Search Host - Retailer", u"https://www.amazon.com",
     u"/s/ref=nb_ss_gw?url=search-alias%3Dpopular&ie=UTF8%a&field-keywords=%s"},
    {35003, u"Store Search Host - Retailer", u"https://www.amazon.com",
     u"/s/ref=nb_ss_gw?url=search-alias%3Ddigital-music&ie=UTF8%a&field-keywords=%s"},
    {35004, u"Store Search Host - Merchandise", u"https://www.cafepress.com", u"/buy/%s/-/source_searchBox"},
    {35005, u"Store Search Host - Music Giants", u"https://www.musicgiants.com", u"/Artists.aspx?SEARCH=%s"},
};

// The default is returned both when the key cannot be opened and, through ReadString, when it is
// handed on as the fallback for the name.
CWString ReadStoreSetting(const char16_t* pszName, const char16_t* pszDefault)
{
    CSettingsKey key;
    return key.Open(u"Properties") ? key.ReadString(pszName, pszDefault) : CWString(pszDefault);
}

// A file list of the current library plays in the current zone with the store view's play
// options, replacing its list (or, after the current file, at nInsertPosition).
void PlayInCurrentZone(const CMediaInfoArray& files, int nInsertPosition = kInsertReplace)
{
    // An empty list returns before a request is made, so a search that found nothing does not
    // replace what is playing.
    CPlayerZone* pZone = GetPlayerZone(-1);
    if (!pZone || files.GetCount() == 0)
        return;
    LogLine(eLogStore, u"VXStoreView", u"Play %d files: %s", files.GetCount(),
            files.GetFieldByNameAt(0, u"Name").GetString());
    CPlayRequest request(files, nInsertPosition);
    request.JumpMode = 0;
    request.AllowMixedMedia = 0;
    request.NoShuffle = 1;
    pZone->PlayFiles(request);
}

void ShowInformation(const char16_t* pszText)
{
    ShowMessageBox(Translate(pszText), Translate(u"Information"));
}

// The theme the store's pages take: the current skin's.
CWString CurrentStoreTheme()
{
    const CVXSkinning* pSkinning = GetSkinning();
    return pSkinning && pSkinning->IsActive() ? CWString(pSkinning->GetThemeName()) : CWString();
}

} // namespace

// Appends a tab for each page of the current artist or album that the store supports; a link of
// another kind adds none. aTabs is not emptied first. On an artist link at page 1 the "Artist" tab
// equals the current link, so it turns bold and loses its link, while the other tabs keep theirs.
void BuildStoreInfoTabs(VXStore& store, const VXStoreLink& current, std::vector<VXStoreInfoTab>& aTabs)
{
    struct STab {
        const char16_t* pszCaption;
        int nPage;
    };
    // The artist's "Album" page is a marker and no page of its own: NavigateToLink resolves it to
    // the album of the current files when the tab is used.
    static constexpr STab kArtistTabs[] = {{u"Artist", 1}, {u"Album", kStoreLinkPageFilesAlbum},
                                           {u"Amazon", 6}, {u"Google", 4},
                                           {u"Images", 5}, {u"Similar", 3},
                                           {u"Wiki", 7},   {u"YouTube", 8}};
    static constexpr STab kAlbumTabs[] = {{u"Album", 2},   {u"Amazon", 6}, {u"Google", 4}, {u"Images", 5},
                                          {u"Similar", 3}, {u"Wiki", 7},   {u"YouTube", 8}};
    const auto fnAdd = [&](const VXStoreLink& link, const char16_t* pszCaption) {
        if (store.SupportsLink(link))
            aTabs.push_back(VXStoreInfoTab{Translate(pszCaption), link});
    };
    const auto fnAddPages = [&](const auto& aPages) {
        for (const STab& tab : aPages) {
            VXStoreLink link = current;
            link.page = tab.nPage;
            fnAdd(link, tab.pszCaption);
        }
    };
    if (current.kind == kStoreLinkKindArtist) {
        fnAddPages(kArtistTabs);
    } else if (current.kind == kStoreLinkKindAlbum) {
        // The album's id and name have to go as well as the kind, or the link would still carry
        // the album into the artist page.
        VXStoreLink artist = current;
        artist.kind = kStoreLinkKindArtist;
        artist.page = 1;
        artist.albumId.Empty();
        artist.albumName.Empty();
        fnAdd(artist, u"Artist");
        fnAddPages(kAlbumTabs);
    }
    // Runs after all tabs are in, because only then can the shown page be found among them. The
    // emptied link has kind 0, which GetHeaderLinks reads as "not clickable".
    for (VXStoreInfoTab& tab : aTabs) {
        if (tab.link == current) {
            tab.caption = u"<b>" + tab.caption + u"</b>";
            tab.link = VXStoreLink();
        }
    }
}

// Limits how often the list is refilled while a page's tracks still arrive. With 40 tracks in the
// page, 12 in the list, loading not finished and the last refill more recent than
// kStoreListRefreshMs, the answer is no. An empty side or a finished page is refreshed at once, so
// the last tracks do not wait for the interval.
bool ShouldRefreshStoreList(int nContentCount, int nListCount, bool bLoaded, uint64_t nSinceLastMs)
{
    return nContentCount == 0 || nListCount == 0 || bLoaded || nSinceLastMs > kStoreListRefreshMs;
}

// Gives an empty string for a code that is not in the table. For 35004 and the artist "Abba" the
// result is the host followed by /buy/Abba/-/source_searchBox. An empty artist still gives an
// address, with nothing in the word's place.
CWString StoreWebSearchAddress(int nCode, const CWString& strArtist)
{
    if (nCode == kHVCPartnerCheckout)
        return VXMNStoreConfiguration().m_strPartnerCheckoutPage;
    for (const SWebSearch& search : kWebSearches) {
        if (search.nCode != nCode)
            continue;
        const CWString strWord = UrlEncodeUtf8(strArtist);
        // The associate id is the retailer's; without one the search goes without it.
        const CWString strAssociate = UrlEncodeUtf8(ReadStoreSetting(u"Store Retailer Associate ID", u""));
        CWString strUrl = ReadStoreSetting(search.pszSetting, search.pszDefaultHost) + search.pszPattern;
        // The associate id brings its own "&CustomerID=" along, so without an id the whole
        // parameter disappears. With "shop1" the pattern's "UTF8%a&field" becomes
        // "UTF8&CustomerID=shop1&field".
        strUrl.Replace(u"%a", strAssociate.IsEmpty() ? CWString() : u"&CustomerID=" + strAssociate);
        // The artist goes in last, so that no part of the encoded name can be taken for the %a
        // placeholder.
        strUrl.Replace(u"%s", strWord);
        return strUrl;
    }
    return CWString();
}

// Escapes the path byte by byte in UTF-8. "My Page.htm" becomes "My%20Page.htm", the space being
// byte 0x20, and an "é" becomes "%C3%A9" from its two bytes. Slashes stay as they are, so the
// folders remain readable to IsOwnPage.
CWString StorePageAddress(const CWString& strPath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string strOut = "file://";
    for (const char ch : strPath.ToUtf8()) {
        // isalnum is only defined for values of an unsigned char; the bytes of a non-ASCII letter
        // would be negative where char is signed. The shift below needs the unsigned value as
        // well.
        const auto byte = static_cast<unsigned char>(ch);
        if (std::isalnum(byte) || ch == '/' || ch == '.' || ch == '_' || ch == '-' || ch == '~') {
            strOut += ch;
        } else {
            strOut += '%';
            strOut += kHex[byte >> 4];
            strOut += kHex[byte & 15];
        }
    }
    return CWString::FromUtf8(strOut);
}

// The web view starts without an address, since the store is not known before Initialize. The
// list's source asks the view info on each call, so it gives the search of that moment and an
// empty one while there is no view info.
VXStoreView::VXStoreView()
    : CWebView(CWString()), m_listSource([this] {
          const CHVViewInfo* pViewInfo = GetViewInfo();
          return pViewInfo ? pViewInfo->GetSearch() : CWString();
      })
{
}

// Covers a view whose children were not destroyed first. After DestroyChildren the navigator
// pointer is already null and Detach returns at once.
VXStoreView::~VXStoreView()
{
    Detach();
}

// The navigator comes from GetStoreNavigator and is not deleted here, so it must lose its listener
// before the view goes; otherwise it would report to a destroyed object. The null pointer
// afterwards makes a second call harmless and turns off the methods that test it.
void VXStoreView::Detach()
{
    if (!m_pNavigator)
        return;
    m_pNavigator->ParkCurrentContent(true);
    m_pNavigator->SetListener(nullptr);
    m_pNavigator = nullptr;
}

int VXStoreView::DestroyChildren()
{
    // First of all, so that no content change arrives while the windows below are being taken
    // down.
    Detach();
    DestroyLiveWindow(m_spPanes.get());
    m_spPanes.reset();
    DestroyLiveWindow(m_spList.get());
    m_spList.reset();
    // The browser lives in the content pane: it closes first, while the view is still there.
    if (ZNSimpleWebBrowser* pBrowser = GetBrowser())
        pBrowser->DestroyBrowser();
    const int nResult = CWebView::DestroyChildren();
    // The pane goes after the web view's own children, because GetBrowserParent and
    // GetMainPaneWindow name it until then.
    DestroyLiveWindow(m_spInfoPane.get());
    m_spInfoPane.reset();
    return nResult;
}

// Has to agree with GetMainPaneWindow: the layout shows and hides that window, and the browser
// must live inside it. Both fall back to the web view's answer when the info pane could not be
// created.
VXWndRef VXStoreView::GetBrowserParent()
{
    return m_spInfoPane ? VXWndRef::FromWnd(m_spInfoPane.get()) : CWebView::GetBrowserParent();
}

HWND VXStoreView::GetMainPaneWindow() const
{
    return m_spInfoPane ? m_spInfoPane->GetHwnd() : CWebView::GetMainPaneWindow();
}

// Depends on m_pStore, so Initialize looks up the store before it runs the web view's Initialize.
VXWndPtr<ZNSimpleWebBrowser> VXStoreView::MakeBrowser()
{
    if (!m_pStore)
        return CWebView::MakeBrowser();
    return MakeVXWnd<VXStoreWebBrowser>(*this, *m_pStore);
}

// Without a list the content pane is the only thing to show, so the kind matters only when a list
// exists. Kind 7 is the one the "topsongslink" command opens. Because the answer depends on
// m_spList, SyncStoreList has to run before it is asked.
bool VXStoreView::ShowsContentPane() const
{
    const int nKind = m_pNavigator ? m_pNavigator->GetCurrentLink().kind : 0;
    return !m_spList || (nKind != kStoreLinkSearch && nKind != 7 && nKind != kStoreLinkAccount);
}

// Creates or destroys the list so that it exists exactly when the current link has files to list.
// True means the set of windows changed and the layout must be rebuilt; false means nothing had to
// change or the list's window could not be created.
bool VXStoreView::SyncStoreList()
{
    const bool bWanted = m_pNavigator && m_pNavigator->GetCurrentLink().HasFileList();
    if (bWanted == static_cast<bool>(m_spList))
        return false;
    if (!bWanted) {
        DestroyLiveWindow(m_spList.get());
        m_spList.reset();
        return true;
    }
    auto spList = MakeVXWnd<VXStoreListCtrl>(m_pStore->GetStoreDatabase(true), m_pNavigator);
    if (!spList->Create(VXWndRef::FromHwnd(GetHwnd()), VXRect()))
        return false;
    spList->AttachView(&m_listSource);
    // The list's text for an empty page asks this. The panes are tested on each call because they
    // are optional and DestroyChildren drops them before the list.
    spList->SetPaneSelectionCheck([this] { return m_spPanes && m_spPanes->HasSelection(); });
    ::ShowWindow(spList->GetHwnd(), SW_SHOW);
    m_spList = std::move(spList);
    // An empty link differs from the page about to be shown, so the next RefreshStoreList treats
    // it as a new page and gives the fresh list its columns and rows.
    m_listLink = VXStoreLink();
    return true;
}

// A catalog store's layout: the list, if there is one, is the root and the content pane is split
// off above it. Without a list the content pane becomes the root. A view without a navigator keeps
// the web view's layout.
int VXStoreView::BuildLayout()
{
    if (!m_pNavigator)
        return CWebView::BuildLayout();
    // Calls the container's version and passes over the web view's, since the panes are arranged
    // here instead.
    CHVViewContainerWnd::BuildLayout();
    CHVPaneLayout* pLayout = GetPaneLayout();
    ZNSimpleWebBrowser* pBrowser = GetBrowser();
    const HWND hContent = GetMainPaneWindow();
    if (!pLayout || !pBrowser || !hContent)
        return 1;
    (void)SyncStoreList();
    const bool bContent = ShowsContentPane();
    // Remembers what this layout was built for; OnContentChanged compares against it to see
    // whether a new page needs another layout.
    m_bContentLaidOut = bContent;
    // The keys stay with the view when the page they were in goes.
    const HWND hFocus = ::GetFocus();
    if (!bContent && m_spList && hFocus && ::IsChild(hContent, hFocus))
        ::SetFocus(m_spList->GetHwnd());
    ::ShowWindow(hContent, bContent && m_strUnreachable.IsEmpty() ? SW_SHOW : SW_HIDE);
    if (m_spList)
        pLayout->AddRootPane(kStoreViewListPane, m_spList->GetHwnd());
    // The content pane can only be the root when the list has not taken that place. On a page with
    // a list this test fails and the branch below splits the area instead.
    if (bContent && !pLayout->HasRoot()) {
        pLayout->AddRootPane(kStoreViewContentPane, hContent);
    } else if (bContent) {
        CHVPaneLayout::SPaneSetup setup;
        setup.nMode = 1;
        setup.nDefaultPosition = kStoreViewContentHeight;
        setup.anMinimum[0] = kStoreViewMinimumPane;
        setup.anMinimum[1] = kStoreViewMinimumPane;
        setup.abCollapsible[0] = true;
        setup.abCollapsible[1] = true;
        pLayout->AddPane(CHVPaneLayout::ESide::Top, kStoreViewContentPane, hContent, setup);
    }
    if (GetHeader())
        GetHeader()->AttachToLayout(pLayout, kStoreViewHeaderPane);
    pBrowser->SetScrollBarOption(true);
    return 1;
}

// Takes the height the shown page asks for. A missing value reads as -1 and leaves the splitter
// alone, and so does a height that is already set, which saves a rebuild of the layout on repeated
// calls.
void VXStoreView::UpdateContentHeight()
{
    VXStoreContentInformation* pContent = m_pNavigator ? m_pNavigator->GetCurrentContent() : nullptr;
    if (!pContent)
        return;
    const int nHeight = ParseLeadingInt(pContent->DrawInfo().GetString(u"Height", u"-1").View());
    if (nHeight <= 0 || nHeight == CHVSplitter::GetPositionSetting(kStoreViewContentPane))
        return;
    LogLine(eLogStore, u"VXStoreView", u"Content height %d", nHeight);
    // Stored before the rebuild, under the same pane name BuildLayout gives the splitter, so the
    // new layout can find it.
    CHVSplitter::SetPositionSetting(kStoreViewContentPane, nHeight);
    RebuildLayout();
}

// Needs both the list and the navigator; OnContentChanged tests for them. A new link is filled
// without delay, while further news of the same link is held to the pace of
// ShouldRefreshStoreList.
void VXStoreView::RefreshStoreList(VXStoreContentInformation& content)
{
    const VXStoreLink link = m_pNavigator->GetCurrentLink();
    const uint64_t nNow = CClock::Get().GetTickCount64();
    const bool bNewPage = !(link == m_listLink);
    if (bNewPage) {
        m_listLink = link;
        m_spList->ApplyDefaultColumns();
    } else if (!ShouldRefreshStoreList(content.Tracks().GetCount(), m_spList->GetShownFiles().GetCount(),
                                       content.IsLoaded(), nNow - m_nLastListRefresh)) {
        return;
    }
    // Set only when the list is really refilled. If skipped calls moved it too, a steady flow of
    // tracks could put off the next refill again and again.
    m_nLastListRefresh = nNow;
    m_spList->RefillFromPage();
    if (bNewPage)
        m_spList->ApplyDefaultColumns();
}

// The order matters: store, then info pane, then the web view's Initialize, then navigator and
// panes. The browser needs the store for its type and the info pane for its parent. Returns 0 when
// the view info names no store that can be found.
int VXStoreView::Initialize(intptr_t nParam)
{
    CLogScope scope(eLogGeneral, u"VXStoreView::Initialize");
    const CHVViewInfo* pViewInfo = GetViewInfo();
    VXStoreManager* pStores = GetStoreManagerOfTools(true);
    const CWString strName = pViewInfo ? pViewInfo->GetString(kViewInfoStoreName) : CWString();
    m_pStore = pStores && strName.IsNotEmpty() ? pStores->FindStore(strName) : nullptr;
    if (!m_pStore) {
        scope.Log(u"No store %s", strName.GetString());
        return 0;
    }
    // The content pane hosts the browser the web view makes.
    auto spInfoPane = MakeVXWnd<VXStoreInfoPaneWnd>(*this, *m_pStore);
    // Kept only when its window exists, so a non-null m_spInfoPane means a usable one; otherwise
    // the browser lives in the web view as usual.
    if (spInfoPane->Create(VXWndRef::FromHwnd(GetHwnd())))
        m_spInfoPane = std::move(spInfoPane);
    // A store without a catalog ends here and gets no navigator. The methods that test
    // m_pNavigator then fall back to the plain web view's behaviour.
    if (!m_pStore->HasStoreDatabase()) {
        CWString strStart;
        m_pStore->RenderPage(strStart);
        scope.Log(u"Store %s: %s", strName.GetString(), WebAddressForLog(strStart).GetString());
        const int nResult = CWebView::Initialize(nParam);
        if (m_spInfoPane) {
            m_spInfoPane->SetBrowser(GetBrowser());
            m_spInfoPane->ShowAddress(strStart, false);
        }
        return nResult;
    }
    // A catalog store: the loading page until the navigator's current page has its content.
    scope.Log(u"Store %s: its pages", strName.GetString());
    const int nResult = CWebView::Initialize(nParam);
    m_pNavigator = GetStoreNavigator(*m_pStore, true);
    // The view listens before the first Update, so content that arrives from then on reaches
    // OnContentChanged.
    m_pNavigator->SetListener(this);
    if (m_spInfoPane) {
        m_spInfoPane->SetBrowser(GetBrowser());
        (void)m_spInfoPane->Update(*m_pNavigator, false);
    }
    if (m_pStore->GetInt(u"VXStore: Show Panes") != 0)
        CreatePanes();
    return nResult;
}

// The panes are optional: without a catalog, its schemes or a view info the function returns, and
// navigation goes on without them. Otherwise it builds a hidden scheme over the catalog, opens the
// panes on it and offers them through the header's drop-downs.
void VXStoreView::CreatePanes()
{
    HVDB* pCatalog = m_pStore->GetStoreDatabase(true);
    CBrowserDB* pSchemes = pCatalog ? pCatalog->GetBSDB() : nullptr;
    if (!pSchemes || !GetViewInfo())
        return;
    // Exactly one scheme of the store's panes: earlier ones (any "Audio Store...") go.
    CDynArray<int> anIds;
    pSchemes->GetSortedChildIDs(0, true, anIds);
    for (const int nId : anIds) {
        if (pSchemes->GetSchemeName(nId, false).StartsWith(kStorePanesScheme, ECase::Sensitive))
            (void)pSchemes->RemoveScheme(nId);
    }
    CRefPtr<CBrowserScheme> spScheme = MakeRef<CBrowserScheme>(pCatalog);
    spScheme->SetName(kStorePanesScheme);
    spScheme->GetProperties().SetString(u"Extra Search", CWString());
    spScheme->GetProperties().SetInt(u"Hidden", 1);
    spScheme->GetProperties().SetInt(u"Bidirectional Filtering", 0);
    // The order fixes the pane numbers: 0 is the genre, 1 the artist, 2 the album.
    // SelectLinkInPanes and SetPaneSelection count on it, so a change here has to be made there
    // too.
    for (const char16_t* pszField : {u"Genre", u"Artist", u"Album"})
        spScheme->GetCategories().Add(
            new CBrowserCategory(pCatalog, BROWSER_CATEGORY_FIELD, pszField, CWString(), false, 3));
    const int nSchemeId = pSchemes->AddScheme(0, spScheme);
    SPanesOptions options;
    // A selection the user makes in a pane comes back through OnPanesResult.
    options.pListener = this;
    auto spPanes = MakeVXWnd<CPanesWnd>(pCatalog, options);
    const CBrowserPath path(pCatalog, nSchemeId, 0, pSchemes);
    if (!spPanes->Create(GetViewInfo(), &path, false, VXWndRef::FromHwnd(GetHwnd())))
        return;
    // The panes stay out of the view's area.
    CPanesWnd::SetAlignment(spPanes.get(), nullptr, 3, CWString());
    // Taken over only after Create has succeeded, and before SetPaneSelection, which does nothing
    // while m_spPanes is empty.
    m_spPanes = std::move(spPanes);
    LogLine(eLogStore, u"VXStoreView", u"Panes: %d over %s", m_spPanes->GetPaneCount(),
            pSchemes->GetSchemeName(nSchemeId, false).GetString());
    (void)SetPaneSelection(nullptr);
    // The panes are the header's drop-downs.
    if (auto* pHeader = dynamic_cast<CStoreViewHeaderWnd*>(GetHeader())) {
        SStoreHeaderDropdowns dropdowns;
        // A drop-down's name is the prefix with the pane's number, so the artist pane is the
        // prefix and "1"; fnShow gets that name back and finds the pane by it. Both callbacks test
        // m_spPanes because DestroyChildren can drop the panes while the header still holds them.
        dropdowns.fnAddItems = [this](const SStoreHeaderDropdowns::FAdd& fnAdd) {
            for (int i = 0; m_spPanes && i < m_spPanes->GetPaneCount(); ++i)
                fnAdd(kPaneDropdownPrefix + IntToText(i), m_spPanes->GetPane(i)->GetPaneCaption(true, false));
        };
        dropdowns.fnShow = [this](const CWString& strName, const VXRect& rcScreen, int nFlags,
                                  const VXWndRef& refOwner) {
            return m_spPanes &&
                   ShowPaneDropdown(*m_spPanes, strName, rcScreen, static_cast<uint32_t>(nFlags), refOwner) != 0;
        };
        pHeader->SetDropdowns(std::move(dropdowns));
        pHeader->UpdateUI();
    }
}

// Writes a selection into the view's state and lets the panes read it back from there. The values
// stand under "0", "1" and "2"; a missing one clears its pane, and a null pSelection clears them
// all. Returns 0 when there are no panes or no view info.
int VXStoreView::SetPaneSelection(const CPropertyObject* pSelection)
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    if (!m_spPanes || !pViewInfo)
        return 0;
    const uint64_t nStart = CClock::Get().GetTickCount64();
    for (int i = 0; i < kStorePaneCount; ++i) {
        const CWString strSection = CWString::FormatNew(u"%s (%d)", kPanesStateType, i);
        const CWString strValue = pSelection ? pSelection->GetString(IntToText(i)) : CWString();
        CBrowserCategoryValueArray aValues;
        if (strValue.IsNotEmpty())
            aValues.Append(aValues.NewValue(strValue, CWString(), 0, 0));
        pViewInfo->SetViewState(strSection, u"Selection", aValues.GetText());
        pViewInfo->SetViewState(strSection, u"Scroll Y", u"-1");
        pViewInfo->SetViewState(strSection, u"Pane Expansion", CWString());
    }
    const int nKind = m_pNavigator ? m_pNavigator->GetCurrentLink().kind : 0;
    // While the flag is set OnPanesResult ignores the panes, since their news would otherwise
    // start a navigation from within one. The earlier value is put back instead of false, so a
    // guard set by a caller stays in force.
    const bool bSyncing = m_bSyncingPanes;
    m_bSyncingPanes = true;
    m_spPanes->ResetPanesToState();
    (void)m_spPanes->UpdatePanes(-1, true, false, nKind == kStoreLinkKindArtist || nKind == kStoreLinkKindAlbum);
    m_bSyncingPanes = bSyncing;
    LogLine(eLogStore, u"VXStoreView", u"Update panes: %d ms",
            static_cast<int>(CClock::Get().GetTickCount64() - nStart));
    return 1;
}

// A link that names only the artist "Abba" gives a selection of "1" = "Abba", and the genre and
// album panes are cleared. A link without any of the three names clears every pane.
void VXStoreView::SelectLinkInPanes(const VXStoreLink& link)
{
    CPropertyObject selection;
    const CWString* const apValues[] = {&link.genre, &link.artistName, &link.albumName};
    bool bAny = false;
    for (int i = 0; i < kStorePaneCount; ++i) {
        if (apValues[i]->IsNotEmpty()) {
            selection.SetString(IntToText(i), *apValues[i]);
            bAny = true;
        }
    }
    (void)SetPaneSelection(bAny ? &selection : nullptr);
}

// Selects the link's names in the panes and, for an artist or album page, stores in the link the
// keys of the files that remain. Other kinds only change the selection. The caller must have
// checked m_spPanes.
void VXStoreView::SyncPanes(VXStoreLink& link)
{
    SelectLinkInPanes(link);
    if (link.kind != kStoreLinkKindArtist && link.kind != kStoreLinkKindAlbum)
        return;
    // The files the panes now let through: the link's names, each in its field.
    const std::pair<const char16_t*, const CWString*> aValues[] = {
        {u"Genre", &link.genre}, {u"Artist", &link.artistName}, {u"Album", &link.albumName}};
    CWStringArray aSearches;
    // An empty name adds no search, since it must not narrow the files to those with an empty
    // field.
    for (const auto& [pszField, pValue] : aValues) {
        if (pValue->IsNotEmpty())
            aSearches.Add(BuildFieldSearch(pszField, *pValue));
    }
    CMediaInfoArray files(m_spPanes->GetDatabase());
    const bool bSyncing = m_bSyncingPanes;
    m_bSyncingPanes = true;
    (void)m_spPanes->GetPaneFiles(m_spPanes->GetPaneCount() - 1, files, kPaneFilesThrough, &aSearches);
    m_bSyncingPanes = bSyncing;
    // An album page named by neither id nor name is the album of the first file.
    if (link.kind == kStoreLinkKindAlbum && link.albumId.IsEmpty() && link.albumName.IsEmpty() &&
        files.GetCount() > 0) {
        // Only the first file stays, so the keys stored below name that one file. The panes are
        // selected a second time because the album was not known when this function began.
        files.Truncate(1);
        link.albumName = files.GetFieldByNameAt(0, u"Album");
        link.albumId = files.GetFieldByNameAt(0, kStoreFieldAlbumId);
        SelectLinkInPanes(link);
    }
    link.SetFileKeys(files);
    LogLine(eLogStore, u"VXStoreView", u"Panes let %d files through", files.GetCount());
}

// Answers a selection made by the user. News caused by the view's own changes is dropped by the
// flag, and files that give no link leave the page as it is. The panes are not synced, because the
// selection has just come from them.
void VXStoreView::OnPanesResult(const CMediaInfoArray& files)
{
    if (m_bSyncingPanes || !m_pNavigator)
        return;
    VXStoreLink link;
    if (MakeLinkForFiles(CWString(), link, files) == 1)
        (void)NavigateToLink(link, false);
}

// Opens a link in a catalog store; 0 for an empty link or a view without a navigator. With
// bSyncPanes the panes follow the link. Without bOpen the navigator's current entry is shown
// again, with no new history entry and no recent page, which is what Reload wants.
int VXStoreView::NavigateToLink(const VXStoreLink& linkIn, bool bSyncPanes, bool bOpen)
{
    if (linkIn.kind == 0 || !m_pNavigator)
        return 0;
    // An album's similar artists are the artist's page.
    if (linkIn.kind == kStoreLinkKindAlbum && linkIn.page == 3) {
        VXStoreLink artist = linkIn;
        // Changing the kind ends the recursion, as this test only takes albums. The album tab
        // below ends in the same way, because AlbumOfCurrentFiles sets page 2.
        artist.kind = kStoreLinkKindArtist;
        return NavigateToLink(artist, bSyncPanes, bOpen);
    }
    // The album tab of an artist page: the album of the file the user is on.
    if (linkIn.page == kStoreLinkPageFilesAlbum)
        return NavigateToLink(AlbumOfCurrentFiles(linkIn), bSyncPanes, bOpen);
    // A copy, because SyncPanes may add an album name and file keys to it, and those should reach
    // the navigator.
    VXStoreLink link = linkIn;
    if (bSyncPanes && m_spPanes)
        SyncPanes(link);
    // The counted browser steps belong to the page being left; kept, they would make Back step
    // inside the wrong site.
    ForgetWebSteps();
    if (bOpen) {
        m_pNavigator->Navigate(link);
        m_pStore->GetFavorites()->AddRecentPage(link);
    }
    // A search page keeps the search box's text; any other page empties it.
    if (link.kind != kStoreLinkSearch)
        ClearViewSearch(GetViewInfo());
    return m_pNavigator->OpenCurrent(CurrentStoreTheme());
}

// A link that already names its album only changes kind and page. Otherwise the album comes from
// the first file of the library's list, or of the store list when that is empty. With no files at
// all the name stays empty, and SyncPanes may then fill it from the files the panes let through.
VXStoreLink VXStoreView::AlbumOfCurrentFiles(const VXStoreLink& linkIn) const
{
    VXStoreLink link = linkIn;
    link.kind = kStoreLinkKindAlbum;
    link.page = 2;
    if (link.albumName.IsNotEmpty())
        return link;
    const CMediaInfoArray* pFiles = GetFileListOpsServices().GetLibraryFileList();
    if ((!pFiles || pFiles->GetCount() == 0) && m_spList)
        pFiles = &m_spList->GetShownFiles();
    if (pFiles && pFiles->GetCount() > 0) {
        link.albumName = pFiles->GetFieldByNameAt(0, u"Album");
        link.albumId = pFiles->GetFieldByNameAt(0, kStoreFieldAlbumId);
    }
    LogLine(eLogStore, u"VXStoreView", u"The album of the current files: %s", link.albumName.GetString());
    return link;
}

int VXStoreView::ClearPaneSelection()
{
    if (!m_spPanes || !m_pNavigator)
        return 0;
    LogLine(eLogStore, u"VXStoreView", u"Pane selection cleared");
    (void)SetPaneSelection(nullptr);
    return Reload();
}

// Shows the current page again without a new history entry. The info pane has to forget its page
// first, or it could take the same page for one already shown. A store without a navigator has
// nothing to do here; the result is 1 either way.
int VXStoreView::Reload()
{
    if (!m_pNavigator)
        return 1;
    const VXStoreContentInformation* pContent = m_pNavigator->GetCurrentContent();
    LogLine(eLogStore, u"VXStoreView", u"Reload: %s", pContent ? pContent->GetTitle().GetString() : u"");
    if (m_spInfoPane)
        m_spInfoPane->ForgetShownPage();
    (void)NavigateToLink(m_pNavigator->GetCurrentLink(), true, false);
    return 1;
}

// The link is built from whatever names and ids the caller has; only when MakeAlbumLink cannot do
// so is the user told, and the shown page stays.
int VXStoreView::ShowAlbum(const CWString& strArtistName, const CWString& strArtistId, const CWString& strAlbumName,
                           const CWString& strAlbumId)
{
    VXStoreLink link;
    if (MakeAlbumLink(link, m_pStore, strArtistName, strArtistId, strAlbumName, strAlbumId) == 1)
        return NavigateToLink(link);
    ShowInformation(u"Unable to locate album information.");
    return 0;
}

int VXStoreView::ShowArtist(const CWString& strArtistName, const CWString& strArtistId)
{
    VXStoreLink link;
    if (MakeArtistLink(link, m_pStore, strArtistName, strArtistId) == 1)
        return NavigateToLink(link);
    ShowInformation(u"Unable to locate artist information.");
    return 0;
}

int VXStoreView::ShowGenre(const CWString& strGenreName, const CWString& strGenreId)
{
    // A genre the catalog does not name still opens its page, by its id.
    VXStoreLink link;
    (void)MakeGenreLink(m_pStore, link, strGenreName, strGenreId);
    return NavigateToLink(link);
}

// Plays a store track only if the library holds it, found by its store track id. The result is 1
// even when nothing was found or played.
int VXStoreView::PlayTrack(const CWString& strTrackId)
{
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary || strTrackId.IsEmpty())
        return 1;
    CMediaInfoArray found(pLibrary);
    {
        // The lock covers the search alone and is released before the zone is asked to play.
        CScopedLock lock(pLibrary->GetLock());
        GetSearchResults(pLibrary, BuildFieldSearch(kStoreFieldTrackId, strTrackId), &found, false, nullptr, true, 1,
                         nullptr);
    }
    // A track that is in the library more than once is played once.
    found.Truncate(1);
    LogLine(eLogStore, u"VXStoreView", u"Track %s: %d in the library", strTrackId.GetString(), found.GetCount());
    PlayInCurrentZone(found);
    return 1;
}

// Asks the store for up to 2000 tracks of the playlist and plays them, replacing the zone's list.
// If the query brings none, playback is left alone.
int VXStoreView::PlayStorePlaylist(const CWString& strId)
{
    CMediaInfoArray tracks(GetHVDB());
    {
        // The block ends the busy display as soon as the query is done, before playback starts.
        const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(GetHwnd(), Translate(u"Getting files..."),
                                                                       kStoreBusyDelayMs);
        VXStoreQuery query;
        query.text = strId;
        query.type = kQueryPlaylistTracks;
        query.maxCount = kPlaylistTracks;
        (void)m_pStore->RunQuery(query, tracks);
    }
    PlayInCurrentZone(tracks);
    return 1;
}

// The store finds an album's tracks through a file, and the library may hold none of that album.
// So a temporary library record gets the album id, serves one query and is removed. If the record
// cannot be made, the track list stays empty.
int VXStoreView::DownloadAlbum(const CWString& strAlbumId)
{
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary)
        return 1;
    const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(GetHwnd(), Translate(u"Preparing to download..."),
                                                                   kStoreBusyDelayMs);
    CMediaFile* pRecord = nullptr;
    {
        CScopedLock lock(pLibrary->GetLock());
        pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kTemporaryRecord);
    }
    CMediaInfoArray tracks(pLibrary);
    if (pRecord) {
        (void)pRecord->SetString(kStoreFieldAlbumId, strAlbumId, false);
        VXStoreQuery query;
        query.type = kQueryAlbumOfRecord;
        // The query points at the record, so the record can only be removed after RunQuery has
        // returned.
        query.file = pRecord;
        query.maxCount = kAlbumDownloadTracks;
        (void)m_pStore->RunQuery(query, tracks);
        (void)pLibrary->GetMFDB()->RemoveFileAbsolute(pRecord, kRemoveFromLibrary, false);
    }
    return DownloadStoreFiles(tracks, Translate(u"Preparing to download..."));
}

// Precondition: m_pNavigator is set, as its current link names the artist to play.
int VXStoreView::PlayArtist(bool bRadio)
{
    // The player is given this value, so a cancel left over from an earlier run is cleared first.
    m_nCancel = 0;
    VXSimilarArtistPlayer player(
        m_pStore, m_nCancel,
        [](const CMediaInfoArray& files, int nInsertPosition) { PlayInCurrentZone(files, nInsertPosition); },
        static_cast<uint32_t>(CClock::Get().GetTickCount64()));
    player.SetOwnerWindow(GetHwnd());
    (void)player.PlayArtist(m_pNavigator->GetCurrentLink(), bRadio);
    return 1;
}

// Opens a shop's search for the artist of the given file. A key without a record gives an empty
// artist, and the shop is opened all the same. A code without an address does nothing.
int VXStoreView::ShowWebSearch(int nCode, intptr_t nFileKey)
{
    // The store list's buy menu names a catalog record; every other one a library file.
    const int nKey = static_cast<int>(nFileKey);
    // A key only has a meaning within its own database, so the catalog is asked just when the key
    // is the one whose buy menu the list opened last.
    HVDB* pDatabase = m_spList && m_spList->GetBuyMenuKey() == nKey ? m_pStore->GetStoreDatabase(true) : GetHVDB();
    CMediaFile* pFile = pDatabase ? pDatabase->GetFileMap()->GetFile(nKey) : nullptr;
    const CWString strArtist = pFile ? pFile->GetString(u"Artist") : CWString();
    const CWString strUrl = StoreWebSearchAddress(nCode, strArtist);
    if (strUrl.IsEmpty())
        return 1;
    LogLine(eLogStore, u"VXStoreView", u"Web search %d: %s", nCode, strUrl.GetString());
    // Without a navigator there is no history to join, so the address is loaded directly; a
    // catalog store opens it as a web page link and can come back with Back.
    if (!m_pNavigator) {
        SetAddress(strUrl, true);
        return 1;
    }
    (void)NavigateToLink(VXStoreLink(kStoreLinkWebPage, 0, strUrl));
    return 1;
}

// Steps back (-1) or forward (1). After following two pages inside a web page link the counts are
// back 2, forward 0; one Back makes them 1 and 1, the next 0 and 2, and a third moves to the
// navigator's previous entry. False when neither the browser nor the history can go further.
bool VXStoreView::MoveInHistory(int nStep)
{
    // Within a web page link the browser first steps through the site's pages the user followed.
    int& nSteps = nStep < 0 ? m_nWebBack : m_nWebForward;
    ZNSimpleWebBrowser* pBrowser = GetBrowser();
    if (nSteps > 0 && pBrowser && (nStep < 0 ? pBrowser->GoBack() : pBrowser->GoForward())) {
        --nSteps;
        ++(nStep < 0 ? m_nWebForward : m_nWebBack);
        // Tells OnNavigateComplete2 that the coming load is a step within known pages; without it
        // the load would be counted as a newly followed one.
        m_bBrowserStepping = true;
        return true;
    }
    if (!m_pNavigator || !m_pNavigator->MoveTo(m_pNavigator->GetCurrentIndex() + nStep))
        return false;
    // The entry is shown as any link is (panes, search box, recent pages), without a new entry.
    m_pNavigator->SetReplaying(true);
    (void)NavigateToLink(m_pNavigator->GetCurrentLink(), true, true);
    // Cleared as soon as the call returns, so the next link the user opens gets its history entry
    // again.
    m_pNavigator->SetReplaying(false);
    return true;
}

// Clears the two flags along with the counts, so that a load still expected from the old page does
// not hide a step on the new one.
void VXStoreView::ForgetWebSteps()
{
    m_nWebBack = 0;
    m_nWebForward = 0;
    m_bBrowserStepping = false;
    m_bOwnWebLoad = false;
}

// A positive code runs a command; its negative asks whether the command is available. Codes the
// store view does not handle go on to the web view.
int VXStoreView::OnViewNotify(int nCode, intptr_t nParam)
{
    // Stands before the navigator test, so the searches work in stores without a catalog too.
    if (nCode >= HVC_STORE_SEARCH_CD && nCode <= kHVCPartnerCheckout && m_pStore)
        return ShowWebSearch(nCode, nParam);
    // The list's buttons post to whoever has the focus, which is the view.
    const int nCommand = nCode < 0 ? -nCode : nCode;
    if (m_spList && (nCommand == kCellCommandStoreDownload || nCommand == kCellCommandStoreAction))
        return m_spList->OnCommand(nCode, static_cast<LPARAM>(nParam));
    // A store without a catalog leaves Back, Forward and the rest to the web view.
    if (!m_pNavigator)
        return CWebView::OnViewNotify(nCode, nParam);
    const int nIndex = m_pNavigator->GetCurrentIndex();
    switch (nCode) {
    case HVC_UPDATE_VIEW:
        // The list may refill from this first update on, also from a page it shows at once.
        if (nParam & kViewUpdateContent) {
            // Until this count leaves 0, OnContentChanged does not fill the list. It goes up
            // before the reload so that content reported during the reload already counts.
            ++m_nUpdateCount;
            (void)Reload();
        }
        return CWebView::OnViewNotify(nCode, nParam);
    // The pages are rendered with the skin's theme name, so they have to be opened again after the
    // web view has taken the new skin.
    case HVC_NOTIFY_SKIN_CHANGED:
        (void)CWebView::OnViewNotify(nCode, nParam);
        return Reload();
    case kHVCBack:
        (void)MoveInHistory(-1);
        return 1;
    case kHVCForward:
        (void)MoveInHistory(1);
        return 1;
    case kHVCGoHome:
        return NavigateToLink(VXStoreLink(kStoreLinkHome, 0, CWString()));
    case -kHVCGoHome:
        return kHVQueryEnabled;
    case kHVCSearchChanged:
        // The store's search is a page of its own: a changed search leaves the shown page.
        return 1;
    case kHVCClearPaneSelection:
        // The panes are hidden, so the command bus does not reach them.
        return ClearPaneSelection();
    case -kHVCBack:
        // Either source of steps is enough: at history index 0 with one followed web page, Back is
        // still available. This matches the order MoveInHistory tries them in.
        return nIndex - 1 >= 0 || m_nWebBack > 0 ? kHVQueryEnabled : kHVQueryDisabled;
    case -kHVCForward:
        return nIndex + 1 < m_pNavigator->GetHistoryCount() || m_nWebForward > 0 ? kHVQueryEnabled : kHVQueryDisabled;
    default:
        return CWebView::OnViewNotify(nCode, nParam);
    }
}

int VXStoreView::BuildInfoTabs(std::vector<VXStoreInfoTab>& aTabs)
{
    if (m_pStore && m_pNavigator)
        BuildStoreInfoTabs(*m_pStore, m_pNavigator->GetCurrentLink(), aTabs);
    return 1;
}

void VXStoreView::GetHeaderLinks(std::vector<SStoreHeaderLink>& aLinks)
{
    std::vector<VXStoreInfoTab> aTabs;
    (void)BuildInfoTabs(aTabs);
    for (const VXStoreInfoTab& tab : aTabs) {
        SStoreHeaderLink link;
        // The bar draws plain text: the shown page's tab is told by its missing link.
        link.strName = tab.caption;
        link.strName.Replace(u"<b>", u"");
        link.strName.Replace(u"</b>", u"");
        // An empty strLink is what marks the shown page for the header, as BuildStoreInfoTabs left
        // that tab with kind 0.
        if (tab.link.kind != 0)
            tab.link.Save(link.strLink);
        aLinks.push_back(link);
    }
}

void VXStoreView::OnContentChanged(VXStoreContentInformation* pContent)
{
    // News of a page that is no longer the current one is dropped, or it would overwrite the page
    // shown since. From here the order counts: the list is created or removed first, then the
    // layout is rebuilt, and only then are list and content pane filled.
    if (!m_pNavigator || pContent != m_pNavigator->GetCurrentContent())
        return;
    // The header's tabs follow the page.
    if (!(pContent->GetLink() == m_headerLink) && GetHeader()) {
        // Remembered so that further news of the same page does not update the header again.
        m_headerLink = pContent->GetLink();
        GetHeader()->UpdateUI();
    }
    // A page of another kind may take the content pane away (a search) or want it back.
    if (SyncStoreList() || ShowsContentPane() != m_bContentLaidOut)
        RebuildLayout();
    if (m_spList && m_nUpdateCount > 0)
        RefreshStoreList(*pContent);
    const bool bLoaded = pContent->IsLoaded();
    LogLine(eLogStore, u"VXStoreView", u"Page %s: %d tracks%s", pContent->GetTitle().GetString(),
            pContent->Tracks().GetCount(), bLoaded ? u", loaded" : u"");
    if (m_spInfoPane && ShowsContentPane())
        (void)m_spInfoPane->Update(*m_pNavigator);
    // The store's first-start offer, once per run, when its home page has loaded.
    static bool s_bSignUpOffered = false;
    if (m_pStore && !s_bSignUpOffered && bLoaded && pContent->GetLink() == VXStoreLink(kStoreLinkHome, 0, CWString())) {
        // Set before the call, so content reported while the offer is open cannot bring up a
        // second one.
        s_bSignUpOffered = true;
        (void)m_pStore->ShowSignUp();
    }
    UpdateStoreNotice();
}

// Shows the store's own notice in place of the page, or brings the page back once the notice is
// gone. While an address has failed, m_strUnreachable holds that message, and the notice must not
// replace it. An unchanged notice causes no repaint.
void VXStoreView::UpdateStoreNotice()
{
    if (!m_pStore || !m_pNavigator || m_strFailedUrl.IsNotEmpty())
        return;
    const CWString strNotice = m_pStore->GetUnreachableNotice();
    if (strNotice == m_strUnreachable)
        return;
    m_strUnreachable = strNotice;
    if (strNotice.IsNotEmpty())
        LogLine(eLogGeneral, u"VXStoreView", u"Store notice: %s", strNotice.GetString());
    // An empty notice is not enough to show the page: a search, for example, has its list and no
    // content pane.
    ShowPage(strNotice.IsEmpty() && ShowsContentPane());
}

void VXStoreView::ShowRenderedPage(const CWString& strPath)
{
    SetAddress(StorePageAddress(strPath), true);
}

// Tells whether an address lies in the folder of the store's rendered pages. Both sides are
// compared in the escaped form that StorePageAddress makes, so the view has to open its pages
// through ShowRenderedPage for this to match.
bool VXStoreView::IsOwnPage(const CWString& strUrl) const
{
    if (!m_pStore || !m_pStore->HasStoreDatabase())
        return false;
    CWString strPage;
    m_pStore->GetWebPagePath(strPage, u"current");
    CWString strFolder = StorePageAddress(strPage);
    (void)strFolder.TruncateAtLastChar(u'/');
    // The slash is added again so that a folder whose name merely begins the same way, such as
    // "pages2" beside "pages", does not match. An address with "/../" could lead out of the folder
    // and is turned down.
    return strUrl.StartsWith((strFolder + u"/").View(), ECase::Sensitive) && strUrl.Find(u"/../") < 0;
}

// What the browser goes on with is the web view's (its place's addresses, media, playlists).
int VXStoreView::OnBeforeNavigate(const CWString& strUrl, const CWString& strPostData, CWString& strRedirect,
                                  bool bTopLevel)
{
    // A result of 1 means the view has dealt with the address and 0 lets the browser go on. The
    // store is asked first and may put another address in its place.
    CLogScope scope(eLogStore, u"OnBeforeNavigate");
    scope.Log(u"Navigate URL - %s", WebAddressForLog(strUrl).GetString());
    CWString strAddress = strUrl;
    if (m_pStore) {
        CWString strNewUrl;
        if (m_pStore->OnBeforeNavigate(strUrl, strPostData, strNewUrl)) {
            // A replacement that is an ordinary address becomes a redirect. One that is a store
            // command is not loaded but takes the original's place in the steps below.
            if (!IsStoreCommandAddress(strNewUrl)) {
                strRedirect = strNewUrl;
                scope.Log(u"Redirect URL - %s", WebAddressForLog(strRedirect).GetString());
                return 1;
            }
            strAddress = strNewUrl;
        }
    }
    VXStoreCommand command;
    // What is no command goes to OnWebNavigate if it has a web origin; anything else, such as the
    // store's own rendered files, is left to the browser.
    if (!command.Parse(strAddress))
        return WebAddressOrigin(strAddress).IsNotEmpty() ? OnWebNavigate(strAddress, bTopLevel) : 0;
    // Only a page of the store's own folder, shown in the browser's top frame, runs commands.
    if (IsOwnPage(m_strLocation))
        (void)RunStoreCommand(command);
    else
        scope.Log(u"Refused a store command from %s", WebAddressForLog(m_strLocation).GetString());
    // A command address is no page, so the browser is kept from opening it whether the command ran
    // or was refused.
    return 1;
}

// The engine reports every navigation as one of the top frame, so an inner frame's web address
// on a store page becomes a web page of the view as well.
int VXStoreView::OnWebNavigate(const CWString& strUrl, bool bTopLevel)
{
    CLogScope scope(eLogStore, u"VXStoreView::OnWebNavigate");
    scope.Log(u"Location URL - %s", WebAddressForLog(m_strLocation).GetString());
    const CWString strPageCode = StorePageCodeText(strUrl);
    if (strPageCode.IsNotEmpty())
        scope.Log(u"Store Page!! -> pc=%s", strPageCode.GetString());
    const EStoreSitePage page = m_pStore ? FindStoreSitePage(strUrl, m_pStore->GetServiceAddress())
                                         : EStoreSitePage::None;
    // These addresses of the store's site stand for actions and are not loaded. Going home is
    // posted, so it happens after the browser's call has returned.
    if (page != EStoreSitePage::None) {
        if (AnswerStoreSitePage(*m_pStore, page))
            (void)PostHVCommandArgs(kHVCGoHome, 0);
        return 1;
    }
    CWString strShown;
    if (!bTopLevel || !m_pNavigator)
        return 0;
    m_pNavigator->GetCurrentLink().GetWebURL(strShown);
    // The current link is a web page itself, so the browser may follow its links on its own;
    // OnNavigateComplete2 counts the steps.
    if (strShown.IsNotEmpty()) {
        // The view's own load of the link's page (and its redirects) is no step of the user's.
        if (strUrl == GetAddress())
            m_bOwnWebLoad = true;
        return 0;
    }
    scope.Log(u"Web page of the store view");
    (void)NavigateToLink(VXStoreLink(kStoreLinkWebPage, 0, strUrl));
    return 1;
}

// Carries out the action a site address stands for. True asks the caller to go to the home page
// afterwards; sign-up, sign-in and sign-out leave the shown page as it is.
bool AnswerStoreSitePage(VXStore& store, EStoreSitePage page)
{
    switch (page) {
    case EStoreSitePage::ClearCart:
        LogLine(eLogStore, u"VXStoreView", u"Clearing shopping cart.");
        (void)store.EmptyCart();
        return true;
    case EStoreSitePage::Home:
        return true;
    case EStoreSitePage::SignUp:
        (void)RunStoreMenuCommand(store, kStoreMenuSignUp);
        return false;
    case EStoreSitePage::SignOut:
        (void)store.Logout();
        return false;
    case EStoreSitePage::SignIn:
        (void)store.Login(1, 0, 0, 0);
        return false;
    case EStoreSitePage::None:
        return false;
    }
    return false;
}

// Wraps the number in a menu item, so commands from pages and addresses run through the same
// handler as the account menu.
int RunStoreMenuCommand(VXStore& store, int nCommand)
{
    return store.HandleAccountCommand(VXStoreMenuItem(nCommand, CWString(), 1));
}

// Runs one command of a store page by its type name. The link types return the result of their
// navigation; an unknown type does nothing and gives 1. The commands that use the navigator expect
// it to be set.
int VXStoreView::RunStoreCommand(const VXStoreCommand& command)
{
    CLogScope scope(eLogStore, u"VXStoreView::RunStoreCommand");
    const CWString& strType = command.GetType();
    scope.Log(u"Command %s", strType.GetString());
    const auto fnLink = [this](int nKind, const CWString& strId, const CWString& strGenre) {
        VXStoreLink link(nKind, 0, strId);
        link.genre = strGenre;
        return NavigateToLink(link);
    };
    const auto fnMenu = [this](int nCommand) { return RunStoreMenuCommand(*m_pStore, nCommand); };
    if (strType == u"albumlink") {
        return ShowAlbum(command.GetValue(u"artist_name", true), command.GetValue(u"artist_id", false),
                         command.GetValue(u"album_name", true), command.GetValue(u"album_id", false));
    } else if (strType == u"artistlink") {
        return ShowArtist(command.GetValue(u"artist_name", true), command.GetValue(u"artist_id", false));
    } else if (strType == u"playtrack" || strType == u"playvideo") {
        return PlayTrack(command.GetValue(u"id", false));
    } else if (strType == u"playplaylist") {
        return PlayStorePlaylist(command.GetValue(u"id", false));
    } else if (strType == u"downloadalbum") {
        return DownloadAlbum(command.GetValue(u"id", false));
    } else if (strType == u"playartist") {
        // Only "true", in any letter case, asks for the radio; other values play the artist
        // plainly.
        return PlayArtist(command.GetValue(u"radio", false).CompareNoCase(u"true") == 0);
    } else if (strType == u"setpagesize") {
        // Any size other than "small" means the full one. The reload draws the page anew in the
        // chosen size.
        m_pNavigator->SetFullSize(command.GetValue(u"size", false).CompareNoCase(u"small") != 0);
        return Reload();
    } else if (strType == u"infolink") {
        const CWString strPage = command.GetValue(u"page", false);
        // The name arrives in the command and becomes part of a file path, so it is tested before
        // GetWebPagePath sees it.
        if (!IsSafeStorePageName(strPage)) {
            scope.Log(u"Refused the info page %s", strPage.GetString());
            return 1;
        }
        CWString strTemplate;
        m_pStore->GetWebPagePath(strTemplate, strPage);
        if (VXStoreContentInformation* pContent = m_pNavigator->GetCurrentContent()) {
            // The info page is drawn from the current page's content with another template. No
            // link is opened, so the history stays as it was.
            ShowRenderedPage(RenderStorePage(*pContent, strTemplate));
            // The info page may want the content pane at its own height.
            UpdateContentHeight();
        }
    } else if (strType == u"topsongslink") {
        return fnLink(7, CWString(), command.GetValue(u"genre_name", false));
    } else if (strType == u"playlistlink") {
        return fnLink(9, command.GetValue(u"id", false), CWString());
    } else if (strType == u"allplaylistslink") {
        return fnLink(8, CWString(), command.GetValue(u"genre_name", false));
    } else if (strType == u"allvideoslink") {
        return fnLink(10, CWString(), command.GetValue(u"genre_name", false));
    } else if (strType == u"seeall") {
        return fnLink(12, command.GetValue(u"id", true), command.GetValue(u"genre_name", true));
    } else if (strType == u"purchasehistorylink") {
        return fnMenu(1004);
    } else if (strType == u"signup") {
        return fnMenu(kStoreMenuSignUp);
    } else if (strType == u"updatebilling") {
        return fnMenu(1002);
    } else if (strType == u"updatelogin") {
        return fnMenu(1003);
    } else if (strType == u"updatesub") {
        return fnMenu(1006);
    }
    return 1;
}

void VXStoreView::OnNavigateComplete2(const CWString& strUrl)
{
    CWebView::OnNavigateComplete2(strUrl);
    // Changed only when a load completes, so OnBeforeNavigate, which runs earlier, still finds the
    // page a command came from.
    m_strLocation = strUrl;
    CWString strShown;
    if (m_pNavigator)
        m_pNavigator->GetCurrentLink().GetWebURL(strShown);
    // Three loads are no step of the user's: a step by MoveInHistory, the view's own load of a
    // link, and any load while the current link is not a web page. Each flag covers one completed
    // load and is then cleared.
    if (m_bBrowserStepping || m_bOwnWebLoad || strShown.IsEmpty()) {
        m_bBrowserStepping = false;
        m_bOwnWebLoad = false;
    } else if (strUrl != m_strFailedUrl) {
        // A page of the site the user followed: Back returns to the one before.
        ++m_nWebBack;
        // A newly followed page ends the way forward, as it does in the browser itself.
        m_nWebForward = 0;
    }
    // A web store's pages are web-page links: the favorites' first row bookmarks the one shown.
    if (m_pStore && strUrl != m_strFailedUrl && strUrl.FindNoCase(u"://") > 0 && strUrl.FindNoCase(u"about:") != 0)
        m_pStore->GetFavorites()->OnPageShown(VXStoreLink(kStoreLinkWebPage, 0, strUrl));
    // The engine's own error page for the failed address keeps the view's word.
    if (m_strFailedUrl.IsNotEmpty() && strUrl != m_strFailedUrl) {
        m_strUnreachable.Empty();
        // Must be empty before UpdateStoreNotice runs, which returns early while a failed address
        // is set.
        m_strFailedUrl.Empty();
        ShowPage(true);
        UpdateStoreNotice();
    }
}

// A failed answer of the site (404 and the like) is the web view's; only a host that gives none
// is said here.
void VXStoreView::OnNavigateError(const CWString& strUrl, int nStatusCode, bool& bCancel)
{
    CWebView::OnNavigateError(strUrl, nStatusCode, bCancel);
    // Status 0 stands for no answer at all; with another status the site's own reply is what the
    // user sees.
    if (nStatusCode != 0 || !m_pStore)
        return;
    m_strUnreachable = CWString::FormatNew(Translate(u"%s cannot be reached at %s.").GetString(),
                                           m_pStore->GetStoreName().GetString(), strUrl.GetString());
    // Kept for two readers: OnNavigateComplete2 recognises the engine's error page by it, and
    // UpdateStoreNotice waits while it is set.
    m_strFailedUrl = strUrl;
    LogLine(eLogGeneral, u"VXStoreView", u"Unreachable: %s", WebAddressForLog(strUrl).GetString());
    ShowPage(false);
}

// Every layout shows the panes again: without the page the browser stays hidden below the
// header and the view paints its word there.
void VXStoreView::LayoutChildren(VXLayoutRect& area)
{
    CWebView::LayoutChildren(area);
    // Done after the web view has placed the children, as the buttons' positions on the screen are
    // only right then.
    if (m_spList)
        m_spList->LogButtonCells();
    if (m_strUnreachable.IsNotEmpty() && GetMainPaneWindow())
        ::ShowWindow(GetMainPaneWindow(), SW_HIDE);
}

// Only the content pane is hidden; the whole view is repainted so that OnPaintDC can write the
// message or remove it.
void VXStoreView::ShowPage(bool bShow)
{
    if (const HWND hContent = GetMainPaneWindow())
        ::ShowWindow(hContent, bShow ? SW_SHOW : SW_HIDE);
    ::InvalidateRect(GetHwnd(), nullptr, TRUE);
}

void VXStoreView::OnPaintDC(PAINTSTRUCT* pPaint)
{
    if (m_strUnreachable.IsEmpty()) {
        CWebView::OnPaintDC(pPaint);
        return;
    }
    PaintViewSentence(GetHwnd(), pPaint->hdc, m_strUnreachable, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

namespace {

VXStoreView* ActiveStoreView()
{
    const HWND hView = GetActiveViewWindow().GetHwnd();
    return hView ? dynamic_cast<VXStoreView*>(VXWndRef::FromHwnd(hView).GetRegisteredWnd()) : nullptr;
}

} // namespace

// An active store view takes the link itself, and strStoreName is not read. Otherwise the named
// store, or the first one for an empty name, is opened in the active tab. Returns 0 when there is
// no such store or no tab.
int OpenStoreLink(const VXStoreLink& link, const CWString& strStoreName)
{
    if (!ActiveStoreView()) {
        VXStoreManager* pStores = GetStoreManagerOfTools(true);
        VXStore* pStore = nullptr;
        if (pStores)
            pStore = strStoreName.IsEmpty() ? pStores->GetFirstStore() : pStores->FindStore(strStoreName);
        CHVViewTab* pTab = GetActiveViewTab();
        if (!pStore || !pTab)
            return 0;
        CHVStoreViewInfo viewInfo(pStore->GetStoreName());
        (void)CHVViewTabView::Of(*pTab).ShowViewInfo(viewInfo, 0, false);
    }
    // Asked again because the view may have been made just above; if the tab still shows no store
    // view, the link is dropped.
    VXStoreView* pView = ActiveStoreView();
    return pView ? pView->NavigateToLink(link) : 0;
}

// Connects the stores to the rest of the program: links opened elsewhere arrive at OpenStoreLink,
// and the main window makes its store views here. Without a browser engine the maker returns null,
// so no store view comes into being.
void InstallStoreViews()
{
    SetStoreLinkOpener(
        [](VXStore& store, const VXStoreLink& link) { return OpenStoreLink(link, store.GetStoreName()) != 0; });
    SetPlaceViewMaker(eViewKindStore, [](const CHVViewInfo&) -> std::unique_ptr<IHVViewWindow> {
        if (!CWebPage::IsEngineAvailable())
            return nullptr;
        return std::make_unique<VXStoreView>();
    });
}
