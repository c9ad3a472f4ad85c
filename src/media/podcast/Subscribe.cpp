// Subscribing: a feed link, address or file becomes a feed of the configuration; an OPML list
// adds its feeds.

#include "media/podcast/Subscribe.h"

#include "core/ByteBuffer.h"
#include "core/TextCleanup.h"
#include "media/download/DownloadNotify.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastPropertiesDlgs.h"
#include "media/podcast/PodcastScheduler.h"
#include "media/podcast/PodcastWorker.h"
#include "media/podcast/SubscriptionFetch.h"
#include "platform/dialogs/MessageBox.h"
#include "system/commands/HVCommand.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/net/DownloadJob.h"
#include "system/net/RedirectUrl.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlDocument.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/views/ViewTab.h"

namespace {

// A subscription that loads longer than this shows that it does, with its Cancel.
constexpr int kSubscribingBusyDelayMs = 500;

// Accepts http and https in either case; every other address with a scheme is refused by the
// callers before any transfer or file access.
bool IsSubscribableAddress(const CWString& strUrl)
{
    return strUrl.StartsWith(u"http://", ECase::Insensitive) || strUrl.StartsWith(u"https://", ECase::Insensitive);
}

// Collects outlines depth first, so a group's own entry comes before its children. FindNextMatch
// moves the document's current node, which GetNodeName and GetAttribute then read; nPos keeps this
// level's place while the recursion moves that node further.
void WalkOutlines(CXmlDocument& document, int nParentPos, OpmlOutlineList& list)
{
    for (int nPos = document.FindNextMatch(0, nParentPos); nPos; nPos = document.FindNextMatch(nPos, nParentPos)) {
        if (document.GetNodeName().CompareNoCase(u"outline") != 0)
            continue;
        // Each outline adds one name and one url, even when they are empty, so index i means the
        // same outline in both arrays. The attributes have to be read before the recursion, which
        // leaves the current node elsewhere. An outline without xmlUrl falls back to url.
        const CWString strXmlUrl = document.GetAttribute(u"xmlUrl");
        list.names.Add(document.GetAttribute(u"text"));
        list.urls.Add(strXmlUrl.IsNotEmpty() ? strXmlUrl : document.GetAttribute(u"url"));
        WalkOutlines(document, nPos, list);
    }
}

// The fetched bytes as a document; false with the error in the subscription.
bool ReadFetchedSubscription(const SSubscribeRequest& request, int nResult, const std::string& strBytes,
                             CXmlDocument& document, SSubscription& subscription)
{
    // The checks go from cheapest to dearest: the transfer's result, the text's size, then the
    // parse. The return value is just whether strError is still empty, so the caller must pass in
    // a subscription without an error.
    document.ReadHtmlEntities();
    if (nResult != 0)
        subscription.strError = CWString::FormatNew(Translate(u"Cannot access %s").GetString(), request.strAddress);
    else if (IsFeedTextTooLong(strBytes))
        subscription.strError = Translate(kFeedTooLargeText);
    else if (!document.ParseUtf8(strBytes))
        subscription.strError = Translate(u"Link is not XML or is poorly-formed XML");
    return subscription.strError.IsEmpty();
}

// A name for a feed whose document gives none: its address's host.
CWString FeedNameOfAddress(const CWString& strUrl)
{
    const int nScheme = strUrl.Find(u"://");
    const CWString strHost = strUrl.MidFrom(nScheme < 0 ? 0 : nScheme + 3).SpanExcluding(u"/?#");
    return AfterLastChar(strHost, u'@').SpanExcluding(u":");
}

// The feed's place in the active view tab.
void ShowFeedView(const CWString& strFeedUrl)
{
    CHVViewTab* pTab = GetActiveViewTab();
    if (!pTab)
        return;
    CHVPodcastFeedViewInfo viewInfo(strFeedUrl);
    (void)CHVViewTabView::Of(*pTab).ShowViewInfo(viewInfo, 0, false);
}

} // namespace

// Fetches and parses on the calling thread, then leaves the outlines to Read. The lists are
// emptied first, so a failed load leaves no entries of an earlier one behind.
bool OpmlOutlineList::Load(const CWString& strFileOrUrl)
{
    ok = false;
    names.RemoveAll();
    urls.RemoveAll();
    // Only web addresses and local files are read.
    if (strFileOrUrl.Find(u"://") >= 0 && !IsSubscribableAddress(strFileOrUrl))
        return false;
    CWString strText;
    if (IsSubscribableAddress(strFileOrUrl)) {
        CDownloadJob job;
        if (job.DownloadToText(strFileOrUrl, strText, 2) != 0)
            return false;
    } else if (LoadTextFromFileOrUrl(strFileOrUrl, strText) == 0) {
        return false;
    }
    CXmlDocument document;
    return document.Parse(strText) && Read(document);
}

// Needs an opml root element with a body child. ok is set before the walk, so a body without
// outlines still counts as a valid, empty list, which differs from a document that is no OPML at
// all.
bool OpmlOutlineList::Read(CXmlDocument& document)
{
    ok = false;
    names.RemoveAll();
    urls.RemoveAll();
    const int nRoot = document.FindNextMatch(0, 0, u"opml");
    const int nBody = nRoot ? document.FindNextMatch(0, nRoot, u"body") : 0;
    if (!nBody)
        return false;
    ok = true;
    WalkOutlines(document, nBody, *this);
    return true;
}

// Either match is enough, and the two need not come from the same outline: a feed that was renamed
// but keeps its address still counts as listed, and so does one that moved but keeps its name.
bool OpmlOutlineList::Contains(const CWString& strName, const CWString& strUrl) const
{
    for (int i = 0; i < names.GetCount(); ++i) {
        if (names[i] == strName)
            return true;
    }
    for (int i = 0; i < urls.GetCount(); ++i) {
        if (urls[i] == strUrl)
            return true;
    }
    return false;
}

// True means that a channel was found, not that it names a feed. Without a link, strFeedUrl stays
// empty and ConcludeSubscription reports that the address cannot be determined.
bool ParsePcastDocument(CXmlDocument& document, int nRoot, SSubscription& subscription)
{
    const int nChannel = document.FindNextMatch(0, nRoot, u"channel");
    if (!nChannel) {
        subscription.strError = u"Not a PCAST File";
        return false;
    }
    if (document.FindNextMatch(0, nChannel, u"link"))
        subscription.strFeedUrl = document.GetAttribute(u"href");
    if (document.FindNextMatch(0, nChannel, u"title"))
        subscription.strTitle = document.GetData();
    return true;
}

// The caller may set strFeedUrl to the address the document came from; a self link in the channel
// replaces it. True means the document is an RSS channel, and it can come together with strError
// when that channel is no podcast, so callers have to check both.
bool ParseRssSubscription(CXmlDocument& document, int nRoot, SSubscription& subscription)
{
    const int nChannel = document.FindNextMatch(0, nRoot, u"channel");
    if (!nChannel) {
        subscription.strError = u"RSS File format error";
        return false;
    }
    if (document.FindNextMatch(0, nChannel, u"title"))
        subscription.strTitle = document.GetData();
    // Only the feed's own link names its address: hub, payment and paging links do not.
    for (int nLink = document.FindNextMatch(0, nChannel, u"atom:link"); nLink;
         nLink = document.FindNextMatch(nLink, nChannel, u"atom:link")) {
        // A link without rel is taken as the feed's own. rel="hub" or rel="next" is passed over,
        // while "self" matches in either case.
        const CWString strRel = document.GetAttribute(u"rel");
        if (strRel.IsNotEmpty() && strRel.CompareNoCase(u"self") != 0)
            continue;
        // The first accepted link ends the search. Its title and href replace the earlier values
        // only when they are filled in, so an empty attribute doesn't wipe the channel's title or
        // the request's address. The enclosures are then not looked at.
        const CWString strTitle = document.GetAttribute(u"title");
        const CWString strHref = document.GetAttribute(u"href");
        if (strTitle.IsNotEmpty())
            subscription.strTitle = strTitle;
        if (strHref.IsNotEmpty())
            subscription.strFeedUrl = strHref;
        return true;
    }
    // Without a self link, one item with an enclosure that has a url is enough to make the channel
    // a podcast.
    for (int nItem = document.FindNextMatch(0, nChannel, u"item"); nItem;
         nItem = document.FindNextMatch(nItem, nChannel, u"item")) {
        if (document.FindNextMatch(0, nItem, u"enclosure") && document.GetAttribute(u"url").IsNotEmpty())
            return true;
    }
    // The error goes with a true result on purpose: ConcludeSubscription then shows the message
    // even if the caller asked for no errors, since the document was recognised.
    subscription.strError = u"This is an RSS News Feed, not a Podcast";
    return true;
}

CWString NormaliseSubscriptionUrl(const CWString& strUrl, bool& bViaScheme)
{
    static constexpr struct {
        const char16_t* pszPrefix;
        int nLength;
    } kPrefixes[] = {{u"feed:", 5}, {u"itpc:", 5}, {u"pcast:", 6}, {u"podcast:", 8}};
    bViaScheme = false;
    for (const auto& prefix : kPrefixes) {
        if (!strUrl.StartsWith(prefix.pszPrefix, ECase::Sensitive))
            continue;
        CWString strRest = strUrl.MidFrom(prefix.nLength);
        strRest.TrimSet(u"/");
        if (strRest.Find(u"://") < 0)
            strRest = u"http://" + strRest;
        bViaScheme = true;
        return strRest;
    }
    return strUrl;
}

// Blocks the calling thread for the transfer, unlike Subscribe. An unreadable document, an unknown
// root element and a missing title all give the same empty string.
CWString FetchFeedTitle(const CWString& strUrl)
{
    bool bViaScheme = false;
    const CWString strAddress = NormaliseSubscriptionUrl(strUrl, bViaScheme);
    CXmlDocument document;
    document.ReadHtmlEntities();
    if (IsSubscribableAddress(strAddress)) {
        const std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(nullptr, Translate(u"Subscribing to podcast..."),
                                                                       kSubscribingBusyDelayMs);
        CDownloadJob job;
        CByteBuffer buffer;
        if (job.Download(strAddress, buffer) != 0)
            return CWString();
        const std::string strBytes(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
        if (IsFeedTextTooLong(strBytes) || !document.ParseUtf8(strBytes))
            return CWString();
    } else if (strAddress.Find(u"://") >= 0 || !document.LoadFile(strAddress)) {
        return CWString();
    }
    // Errors the parsers leave in the subscription are ignored, so a news feed without enclosures
    // still gives its title.
    SSubscription subscription;
    const int nRoot = document.FindNextMatch(0, 0);
    const CWString strRoot = nRoot ? document.GetNodeName() : CWString();
    if (strRoot.CompareNoCase(u"rss") == 0)
        (void)ParseRssSubscription(document, nRoot, subscription);
    else if (strRoot.CompareNoCase(u"pcast") == 0)
        (void)ParsePcastDocument(document, nRoot, subscription);
    subscription.strTitle.Trim();
    return subscription.strTitle;
}

// Entries without a name or an address are skipped, which drops the outlines that only group
// others. So are those whose name or address a feed already has; the lookups run again for each
// entry, after the additions before it.
void CPodcast::AddListedFeeds(const OpmlOutlineList& list, bool bDefault)
{
    for (int i = 0; i < list.names.GetCount(); ++i) {
        const CWString& strName = list.names[i];
        const CWString& strUrl = list.urls[i];
        if (strName.IsEmpty() || strUrl.IsEmpty() || FindFeedByName(strName) >= 0 || FindFeedByURL(strUrl) >= 0)
            continue;
        auto spFeed = std::make_shared<CPodcastFeed>(this, strName, strUrl);
        spFeed->downloadSettings.Set(u"auto_max_episodes", 0);
        // The mark AddDefaultFeeds goes by later, when it removes default feeds that have left the
        // list.
        if (bDefault)
            spFeed->isdefault = u"Yes";
        AddFeed(spFeed);
    }
}

// True for a list on the web means only that its fetch has started; the feeds are added when the
// bytes arrive, and a list that can't be read then adds nothing. If no fetch can start, the list
// is loaded on this thread, as a local file is, and the result tells whether it was read.
bool CPodcast::SubscribeOpml(const CWString& strUrl)
{
    // A list on the web is fetched on a worker, as a feed is.
    if (IsSubscribableAddress(strUrl)) {
        auto spFetch = std::make_unique<CSubscriptionFetch>(
            strUrl, [this](CSubscriptionFetch& fetch, int nResult, std::string strBytes) {
                // Takes the fetch out of m_aFetches first and holds it until the handler ends,
                // since the fetch is still running this callback.
                const std::unique_ptr<CSubscriptionFetch> spDone = TakeFetch(fetch);
                CXmlDocument document;
                OpmlOutlineList list;
                if (nResult == 0 && document.ParseUtf8(strBytes) && list.Read(document))
                    AddOpmlList(list);
            });
        if (StartFetch(std::move(spFetch)))
            return true;
    }
    OpmlOutlineList list;
    if (!list.Load(strUrl) || !list.ok)
        return false;
    AddOpmlList(list);
    return true;
}

// Takes ownership either way: on failure the fetch is removed and deleted here, and the caller has
// to load the document itself. On success all running fetches share one busy display, made for the
// first of them and closed by TakeFetch or CancelSubscriptions.
bool CPodcast::StartFetch(std::unique_ptr<CSubscriptionFetch> spFetch)
{
    // Listed before it starts: its result finds it however soon it comes.
    m_aFetches.push_back(std::move(spFetch));
    if (!m_aFetches.back()->Start()) {
        m_aFetches.pop_back();
        return false;
    }
    // A quick fetch is over before the display would show.
    if (!m_spSubscribingBusy)
        m_spSubscribingBusy = CreateBusyDisplay(nullptr, Translate(u"Subscribing to podcast..."),
                                                kSubscribingBusyDelayMs, kBusyShowCancel, this);
    return true;
}

// Hands the fetch over to its own handler. Erasing it without moving it out would delete the
// object whose callback is running. The busy display goes with the last fetch, before the handler
// opens a message box or dialog.
std::unique_ptr<CSubscriptionFetch> CPodcast::TakeFetch(CSubscriptionFetch& fetch)
{
    std::unique_ptr<CSubscriptionFetch> spDone;
    for (auto it = m_aFetches.begin(); it != m_aFetches.end(); ++it) {
        if (it->get() == &fetch) {
            spDone = std::move(*it);
            m_aFetches.erase(it);
            break;
        }
    }
    if (m_aFetches.empty())
        m_spSubscribingBusy.reset();
    return spDone;
}

// Only raises the cancel flags and leaves m_aFetches as it is, so the loop's iterators stay valid.
// Each fetch leaves the list through its handler, which gets -2.
void CPodcast::OnBusyCancel()
{
    LogLine(eLogPodcast, u"CPodcast::OnBusyCancel", u"Cancelling %d subscriptions",
            static_cast<int>(m_aFetches.size()));
    // Called from the display's window: the fetches report on the UI thread later, and the
    // last of them closes the display.
    for (const std::unique_ptr<CSubscriptionFetch>& spFetch : m_aFetches)
        spFetch->Cancel();
}

// The common end of both ways to load a list. Feeds from a list the user imports are not marked as
// default, so AddDefaultFeeds leaves them alone.
void CPodcast::AddOpmlList(const OpmlOutlineList& list)
{
    AddListedFeeds(list, false);
    dirty = 1;
    if (scheduler) {
        scheduler->SetPurgeNow();
        scheduler->RequestUpdate();
    }
    (void)PostHVCommandArgs(HVC_PODCAST_OPML_IMPORTED, 0);
}

void CPodcast::AfterSubscribing(const CWString& strFeedUrl, bool bPurgeNow)
{
    LogLine(eLogPodcast, u"CPodcast::Subscribe", u"Showing podcast feed %s", RedactUrl(strFeedUrl));
    ShowFeedView(strFeedUrl);
    if (scheduler) {
        if (bPurgeNow)
            scheduler->SetPurgeNow();
        scheduler->RequestUpdate();
    }
}

// Picks one of three ways: an address ending in .opml is a list, one with "://" is fetched, the
// rest is a local file. All but the list end in ConcludeSubscription, at once or once the worker
// has delivered. For a web address, true means that the fetch has started, not that the feed was
// added; later errors reach the user by message box and log only.
bool CPodcast::Subscribe(const CWString& strUrl, bool bShowErrors, bool bAskProperties, bool bQuietIfSubscribed)
{
    const CWString strScope = u"CPodcast::Subscribe: " + RedactUrl(strUrl);
    CLogScope scope(eLogPodcast, strScope.GetString());
    if (!IsPodcastLibraryWritable())
        return false;
    if (strUrl.CompareEnd(u".opml", ECase::Insensitive) == 0)
        return SubscribeOpml(strUrl);
    // The request must exist before the address is normalised, as bViaScheme is filled in by that
    // call.
    SSubscribeRequest request{CWString(), bShowErrors, bAskProperties, bQuietIfSubscribed, false};
    request.strAddress = NormaliseSubscriptionUrl(strUrl, request.bViaScheme);
    SSubscription subscription;
    CXmlDocument document;
    if (request.strAddress.Find(u"://") >= 0) {
        // Only web addresses are fetched, with their certificates checked, and on a worker.
        if (IsSubscribableAddress(request.strAddress)) {
            // The lambda holds the request by value, because it outlives this call. It can hold a
            // bare this because m_aFetches owns the fetch: deleting the fetch drops the result
            // before the lambda runs.
            auto spFetch = std::make_unique<CSubscriptionFetch>(
                request.strAddress, [this, request](CSubscriptionFetch& fetch, int nResult, std::string strBytes) {
                    OnSubscriptionFetched(fetch, request, nResult, strBytes);
                });
            if (StartFetch(std::move(spFetch))) {
                scope.Log(u"Fetching %s", RedactUrl(request.strAddress));
                return true;
            }
            // Without a UI thread to come back to, the fetch is made here.
            CDownloadJob job;
            CByteBuffer buffer;
            const int nResult = job.Download(request.strAddress, buffer);
            const std::string strBytes(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
            const bool bLoaded = ReadFetchedSubscription(request, nResult, strBytes, document, subscription);
            return ConcludeSubscription(request, document, bLoaded, subscription);
        }
        subscription.strError = CWString::FormatNew(Translate(u"Cannot access %s").GetString(), request.strAddress);
        return ConcludeSubscription(request, document, false, subscription);
    }
    document.ReadHtmlEntities();
    if (!document.LoadFile(request.strAddress)) {
        subscription.strError = CWString::FormatNew(Translate(u"Cannot load %s").GetString(), request.strAddress);
        return ConcludeSubscription(request, document, false, subscription);
    }
    return ConcludeSubscription(request, document, true, subscription);
}

// Drops the running fetches without a report, where OnBusyCancel lets each one report -2. No
// handler runs afterwards, so the busy display has to be closed here, and the count is taken
// before the list is emptied.
int CPodcast::CancelSubscriptions()
{
    const int nCount = static_cast<int>(m_aFetches.size());
    // Deleting a fetch ends its transfer and drops its result.
    m_aFetches.clear();
    m_spSubscribingBusy.reset();
    return nCount;
}

// Runs on the UI thread once the transfer is over. The fetch is taken first, so the busy display
// can close before ConcludeSubscription asks the user anything.
void CPodcast::OnSubscriptionFetched(CSubscriptionFetch& fetch, const SSubscribeRequest& request, int nResult,
                                     const std::string& strBytes)
{
    const std::unique_ptr<CSubscriptionFetch> spDone = TakeFetch(fetch);
    const CWString strScope = u"CPodcast::Subscribe: " + RedactUrl(request.strAddress);
    CLogScope scope(eLogPodcast, strScope.GetString());
    // Checked before the bytes are read: ReadFetchedSubscription treats every non-zero result as a
    // failed access and would show an error for what the user cancelled.
    if (nResult == -2) {
        scope.Log(u"Cancelled");
        return;
    }
    SSubscription subscription;
    CXmlDocument document;
    const bool bLoaded = ReadFetchedSubscription(request, nResult, strBytes, document, subscription);
    (void)ConcludeSubscription(request, document, bLoaded, subscription);
}

// Each try is built from the original name, so numbers don't pile up: with "News" and "News (2)"
// taken, the result is "News (3)". A free name comes back unchanged.
CWString CPodcast::UnusedFeedName(const CWString& strName)
{
    CWString strUnused = strName;
    for (int n = 2; FindFeedByName(strUnused) >= 0; ++n)
        strUnused = CWString::FormatNew(u"%s (%d)", strName, n);
    return strUnused;
}

// The last step of each single-feed subscription, with the document loaded or strError set. It
// settles title and address, reports an error or an existing subscription, and otherwise adds the
// feed. After an error, true means that the link was a subscription link or the document was
// recognised, so the user has been told; false leaves the address to the caller.
bool CPodcast::ConcludeSubscription(const SSubscribeRequest& request, CXmlDocument& document, bool bLoaded,
                                    SSubscription& subscription)
{
    const CWString strScope = u"CPodcast::Subscribe: " + RedactUrl(request.strAddress);
    CLogScope scope(eLogPodcast, strScope.GetString());
    bool bRecognised = false;
    if (bLoaded) {
        const int nRoot = document.FindNextMatch(0, 0);
        const CWString strRoot = nRoot ? document.GetNodeName() : CWString();
        if (strRoot.CompareNoCase(u"pcast") == 0) {
            bRecognised = ParsePcastDocument(document, nRoot, subscription);
        } else if (strRoot.CompareNoCase(u"rss") == 0) {
            // Set before the parse, so that a self link can replace it. A document from a local
            // file has no address to fall back on and needs that link.
            if (request.strAddress.Find(u"://") >= 0)
                subscription.strFeedUrl = request.strAddress;
            bRecognised = ParseRssSubscription(document, nRoot, subscription);
        } else {
            subscription.strError = CWString::FormatNew(Translate(u"Unsupported xml file: %s").GetString(),
                                                        request.strAddress);
        }
    }
    if (subscription.strError.IsEmpty()) {
        subscription.strTitle.Trim();
        subscription.strFeedUrl.Trim();
        subscription.strFeedUrl.TrimSet(u"/");
        if (subscription.strFeedUrl.IsEmpty())
            subscription.strError = Translate(u"Feed URL cannot be determined");
    }
    if (subscription.strError.IsNotEmpty()) {
        scope.Log(u"%s", subscription.strError);
        if (request.bShowErrors || request.bViaScheme || bRecognised)
            ShowMessageBox(subscription.strError, Translate(u"Podcast Subscription error"));
        return request.bViaScheme || bRecognised;
    }
    if (FindFeedByURL(subscription.strFeedUrl) >= 0) {
        if (!request.bQuietIfSubscribed) {
            ShowMessageBox(Translate(u"You are already subscribed to this Podcast"), Translate(u"Information"));
            return true;
        }
        // The quiet way doesn't add the feed again; it shows the existing one and asks the
        // scheduler for an update.
        AfterSubscribing(subscription.strFeedUrl, false);
        return true;
    }
    CWString strTitle = CleanFeedText(subscription.strTitle);
    // The cleaned title may be empty even when the document gave one, so the fallback to the host
    // comes after the cleaning.
    if (strTitle.IsEmpty())
        strTitle = FeedNameOfAddress(subscription.strFeedUrl);
    const CWString strName = UnusedFeedName(strTitle);
    // The dialog adds the feed when the user accepts it, under a name of the user's choice; a
    // title another feed has comes with a number, and is added so when no dialog can show or
    // no one is there to answer it.
    const bool bCanAsk = fnCanAskUser ? fnCanAskUser() : IsInteractiveDesktop();
    // A name that had to be numbered brings up the dialog even if the caller didn't ask for it, so
    // the user can choose a better one.
    if (bCanAsk && (request.bAskProperties || strName != strTitle)) {
        CHVPodcastFeedEditPropertiesDlg dialog(*this, nullptr, strName, subscription.strFeedUrl);
        // Whatever the dialog returns ends the work here, except -1 when the caller didn't ask for
        // it: then the feed is added below under the numbered name.
        if (dialog.DoModal() != -1 || request.bAskProperties)
            return true;
    }
    auto spFeed = std::make_shared<CPodcastFeed>(this, strName, subscription.strFeedUrl);
    spFeed->downloadSettings.Set(u"auto_max_episodes", 0);
    AddFeed(spFeed);
    dirty = 1;
    scope.Log(u"Subscribed to %s", strName);
    AfterSubscribing(subscription.strFeedUrl, false);
    return true;
}

CWString GetDefaultFeedsUrl()
{
    return g_PreferencesKey.ReadString(kDefaultFeedsUrlSetting,
                                       BuildRedirectUrl(u"PodcastDefaultFeeds", CWString(), CWString()));
}

bool CPodcast::AddDefaultFeeds()
{
    CLogScope scope(eLogPodcast, u"CPodcast::AddDefaultFeeds");
    OpmlOutlineList list;
    if (!list.Load(GetDefaultFeedsUrl()) || !list.ok) {
        ShowMessageBox(Translate(u"Cannot get the list of default feeds."), Translate(u"Error"));
    } else {
        // Runs only when the list was read, so a failed download removes no feed. The loop goes
        // over its own copy of the feeds, which DeleteFeed doesn't change.
        const std::vector<std::shared_ptr<CPodcastFeed>> aFeeds = GetFeeds();
        for (auto it = aFeeds.rbegin(); it != aFeeds.rend(); ++it) {
            const std::shared_ptr<CPodcastFeed>& spFeed = *it;
            // A feed stays if it isn't marked as default, has an episode for which
            // HasNonDownloadEpisode holds, or is still in the list by name or address.
            if (spFeed->isdefault != u"Yes" || spFeed->HasNonDownloadEpisode() ||
                list.Contains(spFeed->name, spFeed->GetUrl()))
                continue;
            // Looked up for each deletion, because earlier ones shift the indexes.
            const int nIndex = FindFeedByURL(spFeed->GetUrl());
            if (nIndex >= 0)
                (void)DeleteFeed(nIndex);
        }
        AddListedFeeds(list, true);
    }
    dirty = 1;
    if (IsPodcastLibraryWritable() && scheduler) {
        scheduler->SetPurgeNow();
        scheduler->RequestUpdate();
    }
    return true;
}
