/*
 * Turns a feed address made of a prefix and search words into a list of videos by reading the
 * site's result pages as text. The search builds one address per page, downloads it and picks the
 * video links out of the markup. Further functions build the episode and thumbnail addresses from
 * a video's id. The site's base addresses are read from the preferences at each use.
 */
#include "media/podcast/VideoSiteSearch.h"

#include <string>

#include "core/Encoding.h"
#include "core/TextCleanup.h"
#include "system/net/DownloadJob.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr char16_t kVideoSiteScheme[] = u"youtube:";
constexpr int kVideoSiteSearchOption = 0;

CWString SettingUrl(const char16_t* pszSetting, const char16_t* pszDefault)
{
    CWString strUrl = g_PreferencesKey.ReadString(pszSetting, pszDefault);
    strUrl.TrimRightSet(u"/");
    return strUrl;
}

// The text after the marker up to the next double quote; empty without one.
CWString QuotedAfter(const CWString& strRun, const char16_t* pszMarker)
{
    const int nStart = strRun.Find(pszMarker);
    if (nStart < 0)
        return CWString();
    const int nValue = nStart + static_cast<int>(std::char_traits<char16_t>::length(pszMarker));
    const int nEnd = strRun.Find(u'"', nValue);
    return nEnd < 0 ? CWString() : strRun.Mid(nValue, nEnd - nValue);
}

// Drops what stands between < and >, so "My <b>cat</b>" becomes "My cat". A > outside a tag is
// kept, while a < that is never closed drops the rest of the text.
CWString WithoutMarkup(const CWString& strText)
{
    CWString strOut;
    bool bInTag = false;
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char16_t ch = strText[i];
        if (ch == u'<')
            bInTag = true;
        else if (ch == u'>' && bInTag)
            bInTag = false;
        else if (!bInTag)
            strOut += ch;
    }
    strOut.Trim();
    return strOut;
}

} // namespace

bool IsVideoSiteSearchFeed(const CWString& strUrl)
{
    return strUrl.StartsWith(kVideoSiteScheme, ECase::Insensitive) && GetProductOption(kVideoSiteSearchOption);
}

// Cuts off the prefix by length without checking for it, so the address must have passed
// IsVideoSiteSearchFeed.
CWString GetVideoSiteQuery(const CWString& strUrl)
{
    CWString strQuery = strUrl.MidFrom(static_cast<int>(std::char_traits<char16_t>::length(kVideoSiteScheme)));
    strQuery.Trim();
    return strQuery;
}

CWString GetVideoSiteResultPageUrl(const CWString& strQuery, int nPage)
{
    const CWString strWords = UrlEncodeUtf8(strQuery);
    return CWString::FormatNew(u"%s/results?search_type=search_videos&search_query=%s&search_sort=relevance"
                               u"&search_category=0&search=Search&v=&uploaded=&page=%d",
                               SettingUrl(kVideoSiteUrlSetting, u"https://www.youtube.com"), strWords, nPage);
}

std::vector<SVideoSiteVideo> ReadVideoSiteResults(const CWString& strPage)
{
    CWString strText = strPage;
    // Decoded before the search, so that links whose quotes or brackets are escaped in the page
    // match as well.
    UrlDecode(strText);
    DecodeHtmlEntities(strText);
    std::vector<SVideoSiteVideo> aVideos;
    const CWString strOpen = u"<a href=\"/watch?v=";
    for (int nAt = strText.Find(strOpen); nAt >= 0; nAt = strText.Find(strOpen, nAt + 1)) {
        const int nEnd = strText.Find(u"</a>", nAt);
        if (nEnd < 0)
            break;
        // The run ends with its closing tag, 4 characters long, so a title is never borrowed from
        // the next link. From <a href="/watch?v=abc" title="Cats">Cats</a> it reads the id abc and
        // the title Cats; a link without a title attribute is left out.
        const CWString strRun = strText.Mid(nAt, nEnd + 4 - nAt);
        SVideoSiteVideo video{QuotedAfter(strRun, u"v="), WithoutMarkup(QuotedAfter(strRun, u"title=\""))};
        if (video.strId.IsNotEmpty() && video.strTitle.IsNotEmpty())
            aVideos.push_back(std::move(video));
    }
    return aVideos;
}

std::vector<SVideoSiteVideo> SearchVideoSite(const CWString& strQuery)
{
    std::vector<SVideoSiteVideo> aVideos;
    for (int nPage = 1; nPage <= kVideoSiteResultPages; ++nPage) {
        const CWString strUrl = GetVideoSiteResultPageUrl(strQuery, nPage);
        // The site's address is a setting: only web addresses are fetched.
        if (!strUrl.StartsWith(u"http://", ECase::Insensitive) && !strUrl.StartsWith(u"https://", ECase::Insensitive))
            break;
        CDownloadJob job;
        CWString strPage;
        if (job.DownloadToText(strUrl, strPage, 0) != 0)
            continue;
        for (SVideoSiteVideo& video : ReadVideoSiteResults(strPage))
            aVideos.push_back(std::move(video));
    }
    return aVideos;
}

CWString GetVideoSiteEpisodeUrl(const CWString& strId)
{
    return CWString::FormatNew(u"youtube://%s", strId);
}

CWString GetVideoSiteThumbnailUrl(const CWString& strId)
{
    return CWString::FormatNew(u"%s/vi/%s/default.jpg", SettingUrl(kVideoSiteImagesUrlSetting, u"https://i.ytimg.com"),
                               strId);
}
