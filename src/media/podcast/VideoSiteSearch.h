#pragma once
// A video site's search as a feed: a feed whose address is "youtube:" and search words lists
// the videos of the first five result pages as its episodes ("youtube://<id>", file type
// "flv", the site's thumbnail as the picture). Products that offer it switch it on by their
// option 0. The site's addresses are settings ("Podcast - Video Site URL" for the result
// pages, "Podcast - Video Site Images URL" for the thumbnails).
// Thread: any; SearchVideoSite fetches over the network and is called without any lock.

#include <vector>

#include "core/WString.h"

inline constexpr char16_t kVideoSiteUrlSetting[] = u"Podcast - Video Site URL";
inline constexpr char16_t kVideoSiteImagesUrlSetting[] = u"Podcast - Video Site Images URL";
inline constexpr int kVideoSiteResultPages = 5;

struct SVideoSiteVideo {
    CWString strId;
    CWString strTitle;
};

// Whether the feed address is a video-site search this product offers.
bool IsVideoSiteSearchFeed(const CWString& strUrl);
// The search words of such an address, trimmed.
CWString GetVideoSiteQuery(const CWString& strUrl);
// The address of one result page (from 1).
CWString GetVideoSiteResultPageUrl(const CWString& strQuery, int nPage);
// The videos a result page links to, in page order.
std::vector<SVideoSiteVideo> ReadVideoSiteResults(const CWString& strPage);
// The videos of the first five result pages; a page that cannot be read adds none.
std::vector<SVideoSiteVideo> SearchVideoSite(const CWString& strQuery);
// The episode address and the thumbnail address of a video.
CWString GetVideoSiteEpisodeUrl(const CWString& strId);
CWString GetVideoSiteThumbnailUrl(const CWString& strId);
