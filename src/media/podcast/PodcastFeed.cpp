#include "media/podcast/PodcastFeed.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/CharCase.h"
#include "core/DateTime.h"
#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "media/download/DownloadNotify.h"
#include "media/download/DownloadTask.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastXml.h"
#include "media/podcast/VideoSiteSearch.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/net/DownloadJob.h"
#include "system/net/NetworkInfo.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kPodcastFeedViewKind = 19;
constexpr intptr_t kUpdateViewsChanged = 16;

bool ChannelNameIs(const CWString& strName, const char16_t* pszName)
{
    return strName.CompareNoCase(pszName) == 0;
}

// Ordered by date, newest first; equal dates by title, descending; equals in the order they
// stand. The order is found on keys held side by side: a feed's thousands of episodes would
// otherwise each be visited at every comparison.
void SortEpisodes(std::vector<std::shared_ptr<CPodcastEpisode>>& aEpisodes)
{
    struct SOrderKey {
        double dDate;
        std::u16string_view svTitle;
        uint32_t nIndex;
    };
    std::vector<SOrderKey> aKeys;
    aKeys.reserve(aEpisodes.size());
    for (size_t i = 0; i < aEpisodes.size(); ++i)
        aKeys.push_back({aEpisodes[i]->date, aEpisodes[i]->title.View(), static_cast<uint32_t>(i)});
    std::stable_sort(aKeys.begin(), aKeys.end(), [](const SOrderKey& a, const SOrderKey& b) {
        if (a.dDate != b.dDate)
            return a.dDate > b.dDate;
        return CompareNoCaseUnits(a.svTitle, b.svTitle) > 0;
    });
    std::vector<std::shared_ptr<CPodcastEpisode>> aSorted;
    aSorted.reserve(aEpisodes.size());
    for (const SOrderKey& key : aKeys)
        aSorted.push_back(std::move(aEpisodes[key.nIndex]));
    aEpisodes.swap(aSorted);
}

// A unit CleanFeedText changes or removes: markup, an entity, a special blank, a dash, a
// parenthesis, or a blank after a blank.
bool IsFeedTextStop(char16_t ch, char16_t chBefore)
{
    return ch == u'<' || ch == u'&' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\x00A0' || ch == u'-' ||
           ch == u'(' || ch == u')' || (ch == u' ' && chBefore == u' ');
}

#if defined(__SSE2__)
// Whether any of the 16 units from p stops, p[-1] read as the unit before the first. The units
// are packed to bytes with saturation: one beyond 0xFF becomes 0xFF or 0, neither of which
// stops, so a byte stops just where its unit does.
bool HasFeedTextStop16(const char16_t* p)
{
    const auto fnBytes = [](const char16_t* pUnits) {
        return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pUnits)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(pUnits + 8)));
    };
    const __m128i bytes = fnBytes(p);
    const __m128i before = fnBytes(p - 1);
    const auto fnIs = [&bytes](char ch) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(ch)); };
    const __m128i blank = _mm_set1_epi8(' ');
    __m128i stop = _mm_or_si128(_mm_or_si128(fnIs('<'), fnIs('&')), _mm_or_si128(fnIs('\t'), fnIs('\r')));
    stop = _mm_or_si128(stop, _mm_or_si128(fnIs('\n'), fnIs(static_cast<char>(0xA0))));
    stop = _mm_or_si128(
        stop, _mm_or_si128(fnIs('-'), _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(~1)), _mm_set1_epi8('('))));
    stop = _mm_or_si128(stop, _mm_and_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(before, blank)));
    return _mm_movemask_epi8(stop) != 0;
}
#endif

// Whether CleanFeedText would leave the text as it is: no markup, entity, special blank, dash,
// parenthesis or double blank, and nothing to trim at either end.
bool IsCleanFeedText(std::u16string_view svText)
{
    if (svText.empty())
        return true;
    const auto fnIsPlainEnd = [](char16_t ch) { return ch > u' ' && ch < 0x7F && ch != u'-'; };
    if (!fnIsPlainEnd(svText.front()) || !fnIsPlainEnd(svText.back()))
        return false;
    const char16_t chFront = svText.front();
    if (chFront == u'<' || chFront == u'&' || chFront == u'(' || chFront == u')')
        return false;
    size_t i = 1;
#if defined(__SSE2__)
    // Descriptions run to thousands of units: sixteen at a time, the last sixteen over the
    // units before them.
    if (svText.size() > 16) {
        for (; i + 16 <= svText.size(); i += 16) {
            if (HasFeedTextStop16(svText.data() + i))
                return false;
        }
        return i == svText.size() || !HasFeedTextStop16(svText.data() + svText.size() - 16);
    }
#endif
    for (; i < svText.size(); ++i) {
        if (IsFeedTextStop(svText[i], svText[i - 1]))
            return false;
    }
    return true;
}

} // namespace

CWString CleanFeedText(const CWString& strText)
{
    if (IsCleanFeedText(strText.View()))
        return strText;
    // One pass: markup out, line breaks, tabs and no-break spaces to blanks.
    std::u16string strClean;
    strClean.reserve(static_cast<size_t>(strText.GetLength()));
    const std::u16string_view svText = strText.View();
    bool bMarkup = false;
    for (size_t i = 0; i < svText.size(); ++i) {
        const char16_t ch = svText[i];
        if (ch == u'<') {
            const size_t nClose = svText.find(u'>', i);
            if (nClose != std::u16string_view::npos) {
                i = nClose;
                bMarkup = true;
                continue;
            }
        }
        strClean += (ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\x00A0') ? u' ' : ch;
    }
    CWString strResult{std::u16string_view(strClean)};
    // The feed's reader decoded the document's entities once; a text with markup is HTML, whose
    // own entities are decoded here. Plain text is never decoded twice ("&amp;amp;" is "&amp;").
    if (bMarkup && strResult.Find(u'&') >= 0)
        DecodeHtmlEntities(strResult);
    if (strResult.Find(u"  ") >= 0 || strResult.Find(u'-') >= 0 || strResult.Find(u'(') >= 0 ||
        strResult.Find(u')') >= 0)
        TidyTextSpacing(strResult);
    strResult.TrimSet(u" -");
    strResult.Trim();
    return strResult;
}

CWString RedactUrl(const CWString& strUrl)
{
    CWString strRedacted = strUrl.SpanExcluding(u"?#");
    const int nScheme = strRedacted.Find(u"://");
    if (nScheme < 0)
        return strRedacted;
    const int nHostStart = nScheme + 3;
    int nHostEnd = strRedacted.Find(u'/', nHostStart);
    if (nHostEnd < 0)
        nHostEnd = strRedacted.GetLength();
    const int nAt = strRedacted.Mid(nHostStart, nHostEnd - nHostStart).ReverseFind(u'@');
    if (nAt >= 0)
        strRedacted = strRedacted.Left(nHostStart) + strRedacted.MidFrom(nHostStart + nAt + 1);
    return strRedacted;
}

CPodcastFeed::CPodcastFeed(CPodcast* pPodcast, const CWString& strName, const CWString& strUrl)
    : CPodcastItem(strUrl), name(strName), podcast(pPodcast)
{
}

void CPodcastFeed::SetDownloading(bool bDownloading)
{
    std::lock_guard lock(m_lock);
    CPodcastItem::SetDownloading(bDownloading);
    feedDownloading = bDownloading ? 1 : 0;
}

bool CPodcastFeed::IsDownloading()
{
    std::lock_guard lock(m_lock);
    return feedDownloading != 0;
}

bool CPodcastFeed::IsEpisodeDownloading()
{
    std::lock_guard lock(m_lock);
    return episodesDownloading != 0;
}

bool CPodcastFeed::HasNonDownloadEpisode()
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return false;
    std::lock_guard lock(m_lock);
    CScopedLock libraryLock(pDatabase->GetLock());
    for (const auto& spEpisode : episodes) {
        const CWString strStatus = spEpisode->GetStatusText(spEpisode->GetRecord(false), false);
        if (strStatus.IsNotEmpty() && strStatus != u"Download")
            return true;
    }
    return false;
}

void CPodcastFeed::AddEpisodeDownloading(int nDelta)
{
    std::lock_guard lock(m_lock);
    episodesDownloading = std::max(0, episodesDownloading + nDelta);
}

std::vector<std::shared_ptr<CPodcastEpisode>> CPodcastFeed::GetEpisodes()
{
    std::lock_guard lock(m_lock);
    return episodes;
}

std::shared_ptr<CPodcastEpisode> CPodcastFeed::FindEpisode(const CWString& strUrl)
{
    std::lock_guard lock(m_lock);
    return m_mapEpisodes.Find(strUrl);
}

bool CPodcastFeed::TryFindEpisode(const CWString& strUrl, std::shared_ptr<CPodcastEpisode>& spEpisode)
{
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    spEpisode = m_mapEpisodes.Find(strUrl);
    return true;
}

bool CPodcastFeed::ReadConfig(CXmlDocument& document, int nFeedPos, const CWString& strContext)
{
    std::lock_guard lock(m_lock);
    name.Empty();
    url.Empty();
    notes.Empty();
    downloadSettings.Clear();
    tagSettings.Clear();
    timeRanges.clear();
    ForEachPodcastChild(document, nFeedPos, [&](int nPos) {
        const CWString strName = document.GetNodeName();
        if (ChannelNameIs(strName, u"name")) {
            ReadPodcastText(document, name);
        } else if (ChannelNameIs(strName, u"url")) {
            ReadPodcastText(document, url);
        } else if (ChannelNameIs(strName, u"notes")) {
            ReadPodcastText(document, notes);
        } else if (ChannelNameIs(strName, u"isdefault")) {
            ReadPodcastText(document, isdefault);
        } else if (ChannelNameIs(strName, u"download")) {
            ReadDownloadSettings(document, nPos, downloadSettings);
        } else if (ChannelNameIs(strName, u"tag")) {
            ReadTagSettings(document, nPos, tagSettings);
        } else if (ChannelNameIs(strName, u"time")) {
            const CWString strTimeContext = CWString::FormatNew(u"%s time[%d]", strContext,
                                                                static_cast<int>(timeRanges.size()));
            ReadTimeRange(document, nPos, strTimeContext, timeRanges.emplace_back());
        }
    });
    return name.IsNotEmpty() && url.IsNotEmpty();
}

void CPodcastFeed::WriteConfig(CXmlDocument& document)
{
    std::lock_guard lock(m_lock);
    (void)document.AddElement(CWString(), u"feed", eXmlAddChild);
    (void)document.EnterElement();
    WritePodcastText(document, u"name", name);
    WritePodcastText(document, u"url", url);
    WritePodcastText(document, u"notes", notes);
    WritePodcastText(document, u"isdefault", isdefault);
    WriteDownloadSettings(document, downloadSettings);
    WriteTagSettings(document, tagSettings);
    for (const PodcastTimeRange& range : timeRanges)
        WriteTimeRange(document, range);
    (void)document.LeaveElement();
}

void CPodcastFeed::SetFetchedUrl(const CWString& strUrl)
{
    std::lock_guard lock(m_lock);
    m_strFetchedUrl = strUrl;
}

void CPodcastFeed::ClearChannel()
{
    std::lock_guard lock(m_lock);
    statusText.Empty();
    title.Empty();
    description.Empty();
    link.Empty();
    pubDate = 0.0;
    episodes.clear();
    m_mapEpisodes.Clear();
}

bool CPodcastFeed::ParseChannel(CXmlDocument& document, CWString& strError)
{
    std::lock_guard lock(m_lock);
    // The episodes read before are held by their index alone, so that each goes as soon as the
    // one read again has taken its state: the next episode is then made in memory still in the
    // cache, and a refresh never holds two copies of the feed.
    CEpisodeIndex mapPrevious;
    mapPrevious.Swap(m_mapEpisodes);
    ReleaseEpisodes(episodes, false);
    try {
        const CXmlElementView rss = document.GetRootView();
        if (!rss.NameIs("rss"))
            throw SPodcastParseError{u"Feed", u"rss", CWString()};
        const CXmlElementView channel = rss.FirstChild("channel");
        if (!channel)
            throw SPodcastParseError{u"Feed", u"channel", CWString()};
        // The items, thousands of them, are read below (once the channel's date is known), not
        // held against the channel's names, nor looked for again.
        std::vector<CXmlElementView> aItems;
        channel.ForEachChild([&](const CXmlElementView& element) {
            if (XmlNameIs(element.GetNameUtf8(), "item"))
                aItems.push_back(element);
            else
                ReadChannelElement(element);
        });
        // Undated items count down from the channel's day, or from today when it has none. A
        // date before 1900 counts its days below zero and its time up from them: its day is
        // its whole part toward zero.
        double dFallback = std::trunc(pubDate != 0.0 ? pubDate : GetLocalTimeAsDate().GetValue());
        const auto spSelf = shared_from_this();
        m_mapEpisodes.Reserve(mapPrevious.Size());
        size_t nNextPrevious = 0;
        for (const CXmlElementView& item : aItems) {
            auto spEpisode = std::make_shared<CPodcastEpisode>(podcast, spSelf);
            if (!spEpisode->ParseItem(item, m_strFetchedUrl.IsNotEmpty() ? m_strFetchedUrl : url, dFallback))
                continue;
            if (!m_mapEpisodes.Add(spEpisode))
                continue;
            // An episode read before keeps its state.
            if (const std::shared_ptr<CPodcastEpisode> spPrevious = mapPrevious.TakeInOrder(spEpisode->GetUrl(),
                                                                                            nNextPrevious))
                spEpisode->TakeStateOf(*spPrevious);
            episodes.push_back(std::move(spEpisode));
            dFallback -= 1.0;
        }
        // Newest first; equal episodes stay in the order they came.
        SortEpisodes(episodes);
        mapPrevious.Clear();
    } catch (const SPodcastParseError& error) {
        if (strError.IsEmpty())
            strError = CWString::FormatNew(u"%s tag=%s value=%s", error.strContext, error.strElement, error.strValue);
        ClearChannel();
        return false;
    }
    if (itunesSummary.IsNotEmpty())
        description = itunesSummary;
    title = CleanFeedText(title);
    description = CleanFeedText(description);
    if (description.IsEmpty())
        description = title;
    return true;
}

void CPodcastFeed::ReadChannelElement(const CXmlElementView& element)
{
    const auto fnText = [&element](CWString& strMember) {
        CWString strText = element.GetData();
        if (strText.IsNotEmpty())
            strMember = std::move(strText);
    };
    if (element.NameIs("title")) {
        fnText(title);
    } else if (element.NameIs("description")) {
        fnText(description);
    } else if (element.NameIs("link")) {
        fnText(link);
    } else if (element.NameIs("category")) {
        fnText(category);
    } else if (element.NameIs("pubDate")) {
        (void)ReadPodcastDate(element, pubDate);
    } else if (element.NameIs("image")) {
        if (const CXmlElementView imageUrl = element.FirstChild("url"))
            image = CleanFeedText(imageUrl.GetData());
    } else if (element.NameContains("itunes:")) {
        const CWString strText = element.GetData();
        if (element.NameIs("itunes:author"))
            itunesAuthor = strText;
        else if (element.NameIs("itunes:subtitle"))
            itunesSubtitle = strText;
        else if (element.NameIs("itunes:summary"))
            itunesSummary = strText;
        else if (element.NameIs("itunes:keywords"))
            itunesKeywords = strText;
        else if (element.NameIs("itunes:duration"))
            itunesDuration = strText;
        else if (element.NameIs("itunes:category"))
            itunesCategory = strText.IsNotEmpty() ? strText : element.GetAttribute("text");
        else if (element.NameIs("itunes:image"))
            image = strText.IsNotEmpty() ? strText : element.GetAttribute("href");
    }
}

void CPodcastFeed::AddVideoSiteEpisodes(const std::vector<SVideoSiteVideo>& aVideos)
{
    std::lock_guard lock(m_lock);
    const double dFound = GetLocalTimeAsDate().GetValue();
    const auto spSelf = shared_from_this();
    for (const SVideoSiteVideo& video : aVideos) {
        auto spEpisode = std::make_shared<CPodcastEpisode>(podcast, spSelf);
        spEpisode->ReadVideo(video, dFound);
        // A video found again is the episode already listed: the list does not grow with refreshes.
        if (!m_mapEpisodes.Add(spEpisode))
            continue;
        episodes.push_back(std::move(spEpisode));
    }
    SortEpisodes(episodes);
}

CWString CPodcastFeed::FetchCoverArt(const CWString& strImageUrl) const
{
    CLogScope scope(eLogPodcast, u"CPodcastFeed::FetchCoverArt");
    if (!podcast || strImageUrl.IsEmpty())
        return CWString();
    CWString strFolder = podcast->repository;
    if (strFolder.IsNotEmpty() && strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u'/';
    strFolder += u"Cover Art/";
    if (!IsFolderWritable(strFolder))
        return CWString();
    // The feed's name comes from outside: it is one safe file name inside the folder.
    const CWString strTitle = MakeSafePath(name, eSafeName);
    const CWString strType = MakeSafePath(GetFileTypeOfPath(strImageUrl.SpanExcluding(u"?#")), eSafeName);
    if (strTitle.IsEmpty())
        return CWString();
    const CWString strPath = strFolder + strTitle + (strType.IsNotEmpty() ? u"." + strType : CWString());
    if (FileExists(strPath))
        return strPath;
    if (!strImageUrl.StartsWith(u"http://", ECase::Insensitive) &&
        !strImageUrl.StartsWith(u"https://", ECase::Insensitive))
        return CWString();
    CDownloadJob job;
    CWString strDownloaded = strPath;
    if (job.Download(strImageUrl, strDownloaded, 0) != 0)
        return CWString();
    if (!IsLoadableImage(strDownloaded)) {
        scope.Log(u"The cover art of %s does not load: deleted", RedactUrl(url));
        std::error_code error;
        std::filesystem::remove(strDownloaded.ToUtf8(), error);
        return CWString();
    }
    return strDownloaded;
}

void CPodcastFeed::AnalyzeFeedAndEpisodes(double dNow, uint32_t nBaseReasons, std::shared_ptr<CPodcastItem>& spBest,
                                          int64_t nBudget, bool bAnalyzeEpisodes)
{
    CLogScope scope(eLogPodcast, u"CPodcastFeed::AnalyzeFeedAndEpisodes");
    std::lock_guard lock(m_lock);
    scope.Log(u"URL: %s", RedactUrl(url));
    const PodcastTimeRange& window = GetTimeRange(dNow);
    const int64_t nSinceAttempt = GetSecondsSinceLastAttempt();
    // Without a network a feed is fetched only from this machine.
    const bool bReachable = (nBaseReasons & kReasonNetworkDown) == 0 || IsLocalHostUrl(url);
    if (bReachable && static_cast<int>(tries) < GetSetting(u"max_tries")) {
        const bool bDue = !loaded || requested || tries != 0 || nSinceAttempt > GetSetting(u"refresh_interval");
        if (bDue && !downloading) {
            if (loaded && !requested && (podcast->enable_download == 0 || window.auto_download == 0)) {
                scope.Log(u"Network is down");
                tries = 0;
            } else if (tries != 0 && GetSetting(u"retry_interval") > nSinceAttempt) {
                scope.Log(u"Waiting for retry interval to expire");
            } else if (episodesDownloading != 0) {
                scope.Log(u"An episode of this feed is downloading");
            } else if (CPodcastItem::Compare(spBest.get(), *this) > 0) {
                spBest = shared_from_this();
            }
        }
    }
    if (!bAnalyzeEpisodes)
        return;
    scope.Log(u"Analyzing episodes");
    int nCount = 0;
    int64_t nSizeTotal = 0;
    for (size_t i = 0; i < episodes.size(); ++i)
        episodes[i]->Analyze(dNow, nBaseReasons, spBest, nCount, nSizeTotal, static_cast<int>(i), nBudget, window,
                             episodes[i]);
}

void CPodcastFeed::DownloadComplete(CWString& strError, const std::string& strContent)
{
    CLogScope scope(eLogPodcast, u"CPodcastFeed::DownloadComplete");
    scope.Log(u"URL: %s", RedactUrl(url));
    bool bChanged = false;
    if (!podcast || !podcast->GetFeedByURL(url)) {
        strError = Translate(u"Feed deleted\n");
    } else {
        {
            std::lock_guard lock(m_lock);
            RestartLastAttempt();
        }
        bool bParsed = false;
        if (strError.IsEmpty() && IsVideoSiteSearchFeed(url)) {
            // The result pages are fetched without the feed's lock.
            const std::vector<SVideoSiteVideo> aVideos = SearchVideoSite(GetVideoSiteQuery(url));
            AddVideoSiteEpisodes(aVideos);
            bParsed = true;
        } else if (strError.IsEmpty()) {
            CXmlDocument document;
            document.ReadHtmlEntities();
            if (!document.ParseUtf8(strContent)) {
                // The body is outside input: only its start goes to the log.
                scope.Log(u"Data: %s", CWString::FromUtf8(std::string_view(strContent).substr(0, 200)));
                strError = Translate(u"RSS Feed target is not XML");
            } else {
                CWString strParseError;
                bParsed = ParseChannel(document, strParseError);
                if (!bParsed)
                    strError = CWString::FormatNew(Translate(u"XML Field Error: %s").GetString(), strParseError);
            }
        }
        CWString strImageUrl;
        if (bParsed) {
            std::lock_guard lock(m_lock);
            strImageUrl = image;
        }
        // The cover art is fetched without the feed's lock.
        const CWString strCoverArt = FetchCoverArt(strImageUrl);
        {
            std::lock_guard lock(m_lock);
            if (bParsed) {
                image = strCoverArt;
                loaded = 1;
                requested = 0;
                tries = 0;
                bChanged = UpdateDB(false);
            } else {
                ++tries;
                loaded = 0;
                bChanged = true;
            }
            statusText = strError;
        }
        // Only now, with the outcome written: a scheduler pass in between would take the feed
        // for due again and fetch it twice, and a delete would pull it from under the parse.
        SetDownloading(false);
    }
    (void)PostHVCommandArgs(HVC_UPDATE_VIEW, bChanged ? kUpdateViewsChanged : 0, kPodcastFeedViewKind);
}

int CPodcastFeed::GetSetting(const CWString& strName) const
{
    int nValue = downloadSettings.GetInt(strName);
    if (nValue == -1 && podcast)
        nValue = podcast->downloadSettings.GetInt(strName);
    if (nValue == -1)
        nValue = GetDefaultPodcastSetting(strName);
    return nValue;
}

CWString CPodcastFeed::GetTagTemplate(const CWString& strField, bool bUseBuiltin) const
{
    CWString strTemplate = tagSettings.GetTemplate(strField);
    if (IsTagTemplateUnset(strTemplate) && podcast)
        strTemplate = podcast->tagSettings.GetTemplate(strField);
    if (IsTagTemplateUnset(strTemplate) && bUseBuiltin)
        strTemplate = GetBuiltinTagTemplate(strField);
    return strTemplate;
}

const PodcastTimeRange& CPodcastFeed::GetTimeRange(double dDate) const
{
    for (const PodcastTimeRange& range : timeRanges) {
        if (range.Contains(dDate))
            return range;
    }
    return podcast ? podcast->FindTimeRange(dDate) : GetDefaultPodcastTimeRange();
}
