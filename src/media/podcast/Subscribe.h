#pragma once
// The documents behind a subscription: RSS 2.0 (with an optional Atom self link), pcast and
// OPML lists, and the subscription link schemes (feed:, itpc:, pcast:, podcast:).
// Thread: the UI thread; a web document is fetched on a worker (CSubscriptionFetch).

#include "core/WString.h"
#include "core/WStringArray.h"

class CXmlDocument;

struct OpmlOutlineList {
    bool ok = false;
    CWStringArray names;
    CWStringArray urls;

    // Outlines in document order, depth first. Only web addresses and local files are read.
    bool Load(const CWString& strFileOrUrl);
    // The outlines of a parsed OPML document; false when it is none.
    bool Read(CXmlDocument& document);
    bool Contains(const CWString& strName, const CWString& strUrl) const;
};

struct SSubscription {
    CWString strTitle;
    CWString strFeedUrl;
    CWString strError;
};

// What a subscription was asked to do, kept while its document loads.
struct SSubscribeRequest {
    CWString strAddress; // without a link scheme prefix
    bool bShowErrors = false;
    bool bAskProperties = false;
    bool bQuietIfSubscribed = false;
    bool bViaScheme = false;
};

// The document's root element at nRoot; false (with the error) when it is not of its kind.
bool ParsePcastDocument(CXmlDocument& document, int nRoot, SSubscription& subscription);
bool ParseRssSubscription(CXmlDocument& document, int nRoot, SSubscription& subscription);
// The address without a subscription scheme prefix (case-sensitive, at the start only).
CWString NormaliseSubscriptionUrl(const CWString& strUrl, bool& bViaScheme);
// The title of the feed at the address (a web address or a local file), fetched now behind a
// busy display; empty when it cannot be read or gives none.
CWString FetchFeedTitle(const CWString& strUrl);

// The setting that holds the address of the default feed list.
inline constexpr char16_t kDefaultFeedsUrlSetting[] = u"Podcast - Default Feeds URL";
CWString GetDefaultFeedsUrl();
