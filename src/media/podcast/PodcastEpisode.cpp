/*
 * Fills episodes from feed items or video site results, picks which one to download next, names
 * its file and brings its library record up to date when the transfer ends. ParseItem or ReadVideo
 * sets the fields, and TakeStateOf carries over what an earlier copy of the episode knew. Analyze
 * notes why an episode waits or offers it as the best candidate; DownloadComplete settles the
 * outcome, which the next Analyze sees through tries and the record's flags. DownloadComplete
 * holds the feed's lock and takes the database lock inside it.
 */
#include "media/podcast/PodcastEpisode.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/DateTime.h"
#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadNotify.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastFeed.h"
#include "media/podcast/PodcastScheduler.h"
#include "media/podcast/PodcastXml.h"
#include "media/podcast/VideoSiteSearch.h"
#include "platform/shell/IconTheme.h"
#include "system/associations/FileAssociations.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/net/NetworkInfo.h"
#include "system/net/SimpleUrl.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr uint32_t kEpisodeCounterLimit = 100000000;

void DeleteEpisodeFile(const CWString& strPath)
{
    std::error_code error;
    if (strPath.IsNotEmpty())
        std::filesystem::remove(strPath.ToUtf8(), error);
}

struct SEnclosure {
    CWString strUrl;
    CWString strType;
    int64_t nLength = 0;
    bool bFound = false;
};

// The first element with an address wins. One with a blank address is passed over without setting
// bFound, so a later one can still fill the enclosure.
void ReadEnclosure(const CXmlElementView& element, SEnclosure& enclosure)
{
    if (enclosure.bFound)
        return;
    static constexpr std::string_view kNames[] = {"url", "type", "length"};
    std::string_view asvValues[std::size(kNames)];
    element.GetAttributesUtf8(kNames, asvValues);
    CWString strUrl = CWString::FromUtf8(asvValues[0]);
    strUrl.Trim();
    if (strUrl.IsEmpty())
        return;
    enclosure.bFound = true;
    enclosure.strUrl = std::move(strUrl);
    enclosure.strType = asvValues[1].empty() ? CWString() : CWString::FromUtf8(asvValues[1]);
    enclosure.nLength = ParseEnclosureLength(asvValues[2]);
}

// A text read again as it stood shares the buffer read before: a refresh lets go of the copy it
// has just made, still in the cache, and keeps one copy of each text, not two until the old
// episodes go.
void KeepEarlierText(CWString& strText, const CWString& strEarlier)
{
    const std::u16string_view svText = strText.View();
    const std::u16string_view svEarlier = strEarlier.View();
    if (svText.data() != svEarlier.data() && svText.size() == svEarlier.size() && !svText.empty() &&
        std::memcmp(svText.data(), svEarlier.data(), svText.size() * sizeof(char16_t)) == 0)
        strText = strEarlier;
}

// Gives the other spelling of a type: "audio/x-m4a" becomes "audio/m4a", and "audio/mpeg" becomes
// "audio/x-mpeg". GetFileType looks up both.
CWString MimeTwin(const CWString& strMimeType)
{
    CWString strTwin = strMimeType;
    if (strTwin.Replace(u"/x-", u"/") == 0)
        strTwin.Replace(u"/", u"/x-");
    return strTwin;
}

} // namespace

bool HasLocalEpisodeFile(CMediaFile* pRecord)
{
    return (pRecord->GetSavedFlags() & kEpisodeInLibrary) != 0 &&
           pRecord->GetString(u"Filename").StartsWith(u"/", ECase::Sensitive);
}

// Turns a date in days, zero or later, into a start value from 0 to 99999999. A date of 90 gives
// 90 * 86400 * 13.71 = 106608960, and the remainder leaves 6608960; a second of clock time moves
// the product by 13.71.
uint32_t InitialEpisodeCounter(double dLocalDate)
{
    return static_cast<uint32_t>(std::fmod(std::trunc(dLocalDate * 86400.0 * 13.71), kEpisodeCounterLimit));
}

// One counter for all episodes, seeded from the clock on the first call, so a later run normally
// starts at another number. The static is initialised once even when threads meet here.
std::atomic<uint32_t>& CPodcastEpisode::EpisodeCounter()
{
    static std::atomic<uint32_t> s_nCounter{InitialEpisodeCounter(GetLocalTimeAsDate().GetValue())};
    return s_nCounter;
}

bool IsEpisodeTempFileName(const CWString& strName)
{
    if (!strName.StartsWith(u"Episode", ECase::Sensitive))
        return false;
    // 7 is the length of "Episode". At least one digit and then a dot must follow:
    // "Episode00000042.mp3" passes, "Episode.mp3" and "Episode42" do not.
    int i = 7;
    while (i < strName.GetLength() && strName[i] >= u'0' && strName[i] <= u'9')
        ++i;
    return i > 7 && i < strName.GetLength() && strName[i] == u'.';
}

int64_t ParseEpisodeDuration(const CWString& strText)
{
    // Seconds alone, "m:ss", "h:mm:ss" or "h:m:s"; a fraction of a second is dropped.
    CWString strTrimmed = strText;
    strTrimmed.Trim();
    const bool bNegative = strTrimmed.StartsWith(u"-", ECase::Sensitive);
    int64_t nSeconds = 0;
    int64_t nPart = 0;
    int nParts = 1;
    bool bFraction = false;
    for (int i = bNegative ? 1 : 0; i < strTrimmed.GetLength(); ++i) {
        const char16_t ch = strTrimmed[i];
        // A colon turns what was read into the next smaller unit: "1:02:03" goes to 60, then 3720,
        // and the last part makes 3723. A third colon ends the reading, so "1:02:03:04" gives 3723
        // too.
        if (ch == u':' && !bFraction && nParts < 3) {
            nSeconds = (nSeconds + nPart) * 60;
            nPart = 0;
            ++nParts;
        } else if (ch == u'.' && !bFraction) {
            bFraction = true;
        } else if (ch >= u'0' && ch <= u'9') {
            // Once a part holds twelve digits, further ones are dropped, which keeps the
            // multiplications by 60 within 64 bits.
            if (!bFraction && nPart < 100000000000LL)
                nPart = nPart * 10 + (ch - u'0');
        } else {
            break;
        }
    }
    nSeconds += nPart;
    return bNegative ? -nSeconds : nSeconds;
}

int64_t ParseEnclosureLength(std::string_view svText)
{
    size_t i = svText.find_first_not_of(" \t");
    if (i == std::string_view::npos || svText[i] < '0' || svText[i] > '9')
        return -1;
    int64_t nValue = 0;
    for (; i < svText.size() && svText[i] >= '0' && svText[i] <= '9'; ++i) {
        // Tested before the multiplication: past this limit, ten times the value plus a digit
        // could exceed INT64_MAX.
        if (nValue > (INT64_MAX - 9) / 10)
            return -1;
        nValue = nValue * 10 + (svText[i] - '0');
    }
    if (i < svText.size() && (svText[i] == 'k' || svText[i] == 'K'))
        nValue *= 1024;
    else if (i < svText.size() && (svText[i] == 'm' || svText[i] == 'M'))
        nValue *= 1024000;
    return nValue;
}

CPodcastEpisode::CPodcastEpisode(CPodcast* pPodcast, const std::shared_ptr<CPodcastFeed>& spFeed)
    : CPodcastItem(CWString()), podcast(pPodcast), m_wpFeed(spFeed)
{
}

// The feed's count of downloading episodes moves only when the state really changes, so setting
// the same state twice does not count twice. The lock keeps the test, the count and the new state
// together.
void CPodcastEpisode::SetDownloading(bool bDownloading)
{
    std::shared_ptr<CPodcastFeed> spFeed = GetFeed();
    if (!spFeed) {
        CPodcastItem::SetDownloading(bDownloading);
        return;
    }
    std::lock_guard lock(spFeed->GetLock());
    if ((downloading != 0) != bDownloading)
        spFeed->AddEpisodeDownloading(bDownloading ? 1 : -1);
    CPodcastItem::SetDownloading(bDownloading);
}

bool CPodcastEpisode::ParseItem(const CXmlElementView& item, const CWString& strFeedUrl, double dFallbackDate)
{
    SEnclosure enclosure;
    SEnclosure media;
    bool bDated = false;
    const auto fnText = [](const CXmlElementView& element, CWString& strMember) {
        CWString strText = element.GetData();
        if (strText.IsNotEmpty())
            strMember = std::move(strText);
    };
    item.ForEachChild([&](const CXmlElementView& element) {
        // The name is read once: each child is held against many names, those of its first letter.
        const std::string_view svName = element.GetNameUtf8();
        const auto fnIs = [&](std::string_view svWanted) {
            return svName.size() == svWanted.size() && XmlNameIs(svName, svWanted);
        };
        const auto fnItunes = [&](CWString& strMember) { strMember = CleanFeedText(element.GetData()); };
        // Setting bit 0x20 lowers an ASCII capital, so "Title" and "title" reach the same case.
        // The switch only narrows the choice; fnIs still compares the whole name.
        switch (svName.empty() ? '\0' : svName[0] | 0x20) {
        case 't':
            if (fnIs("title"))
                fnText(element, title);
            break;
        case 'p':
        case 'd':
            if (fnIs("pubDate") || fnIs("dc:date"))
                bDated = ReadPodcastDate(element, pubDate) || bDated;
            else if (fnIs("description"))
                fnText(element, description);
            break;
        case 'g':
            if (fnIs("guid"))
                fnText(element, guid);
            break;
        case 'e':
            if (fnIs("enclosure"))
                ReadEnclosure(element, enclosure);
            break;
        case 'm':
            if (fnIs("media:content"))
                ReadEnclosure(element, media);
            break;
        case 'i':
            if (fnIs("itunes:author"))
                fnItunes(itunesAuthor);
            else if (fnIs("itunes:subtitle"))
                fnItunes(itunesSubtitle);
            else if (fnIs("itunes:summary"))
                fnItunes(itunesSummary);
            else if (fnIs("itunes:image"))
                fnItunes(itunesImage);
            else if (fnIs("itunes:keywords"))
                fnItunes(itunesKeywords);
            else if (fnIs("itunes:duration"))
                fnItunes(itunesDuration);
            break;
        default:
            break;
        }
    });
    // Address, type and size fall back from enclosure to media:content one by one, so an enclosure
    // with length 0 beside a media length of 5000 gives size 5000.
    url = enclosure.strUrl.IsNotEmpty() ? enclosure.strUrl : media.strUrl;
    if (url.IsNotEmpty() && url.Find(u"://") < 0)
        url = ResolveUrlReference(strFeedUrl, url);
    mimeType = enclosure.strType.IsNotEmpty() ? enclosure.strType : media.strType;
    // A length that is missing, 0 or no number counts as the default size.
    size = enclosure.nLength > 0 ? enclosure.nLength : media.nLength > 0 ? media.nLength : kUnknownEpisodeSize;
    if (title.IsEmpty() || url.IsEmpty())
        return false;
    title = CleanFeedText(title);
    description = CleanFeedText(description);
    date = bDated ? pubDate : dFallbackDate;
    return true;
}

// Sets date but leaves pubDate alone, the field TakeStateOf checks to tell whether an episode
// carries its own date. With fileType set here, GetFileType returns it without looking at the
// address.
void CPodcastEpisode::ReadVideo(const SVideoSiteVideo& video, double dFound)
{
    url = GetVideoSiteEpisodeUrl(video.strId);
    title = video.strTitle;
    fileType = u"flv";
    itunesImage = GetVideoSiteThumbnailUrl(video.strId);
    size = kUnknownEpisodeSize;
    date = dFound;
}

void CPodcastEpisode::TakeStateOf(const CPodcastEpisode& previous)
{
    // An undated episode keeps the date it was first seen with: it does not move up the list
    // as the channel's own date moves on.
    const double dDate = pubDate != 0.0 ? date : previous.date;
    // The date is chosen before CopyState and set after it, so the choice stands whatever
    // CopyState brings along. Keeping a filePath already given makes GetFileName return the same
    // file as before the refresh.
    CopyState(previous);
    date = dDate;
    filePath = previous.filePath;
    fileType = previous.fileType;
    for (auto pText :
         {&CPodcastEpisode::title, &CPodcastEpisode::description, &CPodcastEpisode::guid, &CPodcastEpisode::mimeType,
          &CPodcastEpisode::itunesAuthor, &CPodcastEpisode::itunesSubtitle, &CPodcastEpisode::itunesSummary,
          &CPodcastEpisode::itunesKeywords, &CPodcastEpisode::itunesDuration, &CPodcastEpisode::itunesImage})
        KeepEarlierText(this->*pText, previous.*pText);
}

void CPodcastEpisode::PrefetchTexts() const
{
    for (const CWString* pText : {&GetUrl(), &title, &description, &guid, &mimeType, &itunesDuration, &itunesSummary,
                                  &itunesSubtitle, &itunesImage, &filePath, &fileType})
        __builtin_prefetch(pText->GetString() - 8); // the text's count and length lie before it
}

// With bVerify false, the record under the stored key is returned unchecked. With true, its
// address must match, else the database is searched and fileKey is updated, to -1 when nothing is
// found. Analyze and DownloadComplete hold the database lock around the call and their use of the
// record.
CMediaFile* CPodcastEpisode::GetRecord(bool bVerify)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return nullptr;
    CMediaFile* pRecord = fileKey >= 0 ? pDatabase->GetFileMap()->GetFile(fileKey) : nullptr;
    if (!bVerify || (pRecord && pRecord->GetString(u"Episode URL").CompareNoCase(url) == 0))
        return pRecord;
    pRecord = pDatabase->GetMFDB()->FindFileByFieldValue(u"Episode URL", url, 0xD01);
    fileKey = pRecord ? pRecord->GetKey() : -1;
    return pRecord;
}

// Works out the reasons against downloading this episode and, if none stands in the way, offers it
// in spBest. nCount and nSizeTotal are running totals carried from call to call, so the order of
// the calls decides which episodes go over the limits. Kept, deleted and already downloaded
// episodes return before they are counted.
void CPodcastEpisode::Analyze(double dNow, uint32_t nBaseReasons, std::shared_ptr<CPodcastItem>& spBest, int& nCount,
                              int64_t& nSizeTotal, int nIndex, int64_t nBudget, const PodcastTimeRange& window,
                              const std::shared_ptr<CPodcastEpisode>& spSelf)
{
    std::shared_ptr<CPodcastFeed> spFeed = GetFeed();
    if (!spFeed)
        return;
    // An episode on this machine is reached without the network.
    if ((nBaseReasons & kReasonNetworkDown) && IsLocalHostUrl(url))
        nBaseReasons &= ~kReasonNetworkDown;
    reasons = nBaseReasons;
    {
        HVDB* pDatabase = GetHVDB();
        if (!pDatabase)
            return;
        CScopedLock lock(pDatabase->GetLock());
        CMediaFile* pRecord = GetRecord(false);
        if (!pRecord)
            return;
        if ((pRecord->GetSavedFlags() & (kEpisodeKeepForever | kEpisodeDeleted)) || HasLocalEpisodeFile(pRecord))
            return;
        ++nCount;
        nSizeTotal += pRecord->GetInt64(u"File Size");
    }
    uint32_t nReasons = nBaseReasons;
    // With a limit of 3, indexes 0 to 2 pass and 3 is marked. nCount below already includes this
    // episode, so a limit of 3 marks the fourth.
    if (nIndex >= spFeed->GetSetting(u"auto_max_episodes"))
        nReasons |= kReasonBeyondAutoMax;
    if (nCount > spFeed->GetSetting(u"purge_max_episodes"))
        nReasons |= kReasonTooManyEpisodes;
    if (nSizeTotal > static_cast<int64_t>(spFeed->GetSetting(u"purge_max_disk")) * 1048576)
        nReasons |= kReasonTooMuchSpace;
    if (date < dNow - spFeed->GetSetting(u"purge_max_days"))
        nReasons |= kReasonTooOld;
    if (podcast && date < podcast->keepDate)
        nReasons |= kReasonBeforeKeepDate;
    if (nBudget >= 0 && nBudget - size < 0)
        nReasons |= kReasonNoFreeSpace;
    if (window.manual_download == 0)
        nReasons |= kReasonNotManualTime;
    if (!requested && window.auto_download == 0)
        nReasons |= kReasonNotAutoTime;
    reasons = nReasons;
    if (downloading || spFeed->IsDownloading())
        return;
    // Clearing tries gives the episode its full number of attempts once the blocking reason is
    // gone.
    if (nReasons & kReasonsBlocking) {
        tries = 0;
        return;
    }
    if (!requested && (nReasons & kReasonsAll))
        return;
    if (static_cast<int>(tries) >= spFeed->GetSetting(u"max_tries"))
        return;
    // The wait applies after a failed attempt; with tries at 0 the episode can go at once.
    if (tries != 0 && spFeed->GetSetting(u"retry_interval") > GetSecondsSinceLastAttempt())
        return;
    // Ties keep the earlier candidate. spSelf has to be the shared pointer to this very episode,
    // since it is what spBest receives.
    if (CPodcastItem::Compare(spBest.get(), *this) > 0)
        spBest = spSelf;
}

CWString CPodcastEpisode::GetFileType()
{
    if (fileType.IsNotEmpty())
        return fileType;
    // The query and fragment are cut off first, so "show.mp3?id=7" yields mp3. An extension that
    // is not audio or video is dropped in favour of the MIME type.
    CWString strType = GetFileTypeOfPath(url.SpanExcluding(u"?#"));
    strType.MakeLower();
    const CWString strKind = strType.IsNotEmpty() ? GetExtensionDescriptionType(strType) : CWString();
    if (strKind == u"Video" || strKind == u"Audio") {
        fileType = strType;
        return fileType;
    }
    strType.Empty();
    // The program's file types first, then the desktop's MIME database, each with the twin.
    const CWString strTwin = MimeTwin(mimeType);
    if (mimeType.IsNotEmpty()) {
        for (const CWString& strMime : {mimeType, strTwin}) {
            if (strType.IsEmpty())
                strType = GetExtensionOfMimeType(strMime);
        }
        for (const CWString& strMime : {mimeType, strTwin}) {
            if (strType.IsEmpty())
                strType = CWString::FromUtf8(GetExtensionForMimeType(strMime.ToUtf8()));
        }
    }
    // The extension comes from outside: one safe name, no separators.
    strType = MakeSafePath(strType, eSafeName);
    fileType = strType.IsNotEmpty() ? strType : CWString(u"mp3");
    return fileType;
}

CWString CPodcastEpisode::GetFileName()
{
    std::shared_ptr<CPodcastFeed> spFeed = GetFeed();
    // Locked by hand because there may be no feed; a return added before the matching unlock would
    // leave the feed locked.
    if (spFeed)
        spFeed->GetLock().lock();
    if (filePath.IsEmpty() && podcast) {
        CWString strFolder = podcast->repository;
        while (strFolder.GetLength() > 1 && strFolder[strFolder.GetLength() - 1] == u'/')
            strFolder = strFolder.Left(strFolder.GetLength() - 1);
        const CWString strType = GetFileType();
        std::atomic<uint32_t>& counter = EpisodeCounter();
        // Counter values whose file exists are skipped: the name never meets an earlier download.
        for (int nTry = 0; nTry < 1000 && filePath.IsEmpty(); ++nTry) {
            uint32_t nValue = counter.load();
            uint32_t nNext = 0;
            // On a lost race nValue is reloaded and nNext worked out again, so threads get
            // different numbers until the counter wraps from 99999999 to 0.
            do {
                nNext = nValue + 1 >= kEpisodeCounterLimit ? 0 : nValue + 1;
            } while (!counter.compare_exchange_weak(nValue, nNext));
            // 42 gives "Episode00000042.mp3", the pattern IsEpisodeTempFileName looks for. If 1000
            // names in a row exist, the path stays empty and a later call tries again.
            const CWString strCandidate = CWString::FormatNew(u"%s/Episode%08d.%s", strFolder, static_cast<int>(nValue),
                                                              strType);
            if (!FileExists(strCandidate))
                filePath = strCandidate;
        }
    }
    const CWString strPath = filePath;
    if (spFeed)
        spFeed->GetLock().unlock();
    return strPath;
}

void CPodcastEpisode::DownloadComplete(CWString& strError, const std::string&)
{
    CLogScope scope(eLogPodcast, u"CPodcastEpisode::DownloadComplete");
    std::shared_ptr<CPodcastFeed> spFeed = GetFeed();
    SetDownloading(false);
    // Stays empty without a feed, else holds the lock until return. The mutex is recursive, so
    // GetFileName can lock it again.
    std::unique_lock<std::recursive_mutex> feedLock;
    if (spFeed)
        feedLock = std::unique_lock(spFeed->GetLock());
    RestartLastAttempt();
    const CWString strFile = GetFileName();
    // Cancelling does not raise tries, so it does not use up one of max_tries.
    if (strError == u"Operation Cancelled") {
        DeleteEpisodeFile(strFile);
        return;
    }
    if (strError.IsNotEmpty()) {
        ++tries;
        loaded = 0;
        DeleteEpisodeFile(strFile);
        return;
    }
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase) {
        ++tries;
        loaded = 0;
        DeleteEpisodeFile(strFile);
        return;
    }
    int nKey = -1;
    int64_t nSize = 0;
    {
        CScopedLock lock(pDatabase->GetLock());
        CMediaFile* pRecord = GetRecord(false);
        if (!pRecord) {
            ++tries;
            loaded = 0;
            DeleteEpisodeFile(strFile);
            return;
        }
        // For a record marked deleted by now the file goes, and tries stays as it was, because
        // Analyze passes over such records anyway.
        if (pRecord->GetSavedFlags() & kEpisodeDeleted) {
            DeleteEpisodeFile(strFile);
            return;
        }
        (void)pRecord->SetSavedFlags(pRecord->GetSavedFlags() | kEpisodeInLibrary, false);
        (void)pRecord->SetInt64(u"Track #", pRecord->GetInt(u"Track #"), false);
        (void)pRecord->SetInt64(u"Disc #", 0, false);
        nKey = pRecord->GetKey();
    }
    UpdateRecord(true);
    {
        CScopedLock lock(pDatabase->GetLock());
        // Read after UpdateRecord, so the size is what the record holds then; with no record it
        // stays 0.
        if (CMediaFile* pRecord = GetRecord(false))
            nSize = pRecord->GetInt64(u"File Size");
    }
    loaded = 1;
    requested = 0;
    tries = 0;
    if (podcast && podcast->GetScheduler())
        podcast->GetScheduler()->TakeHeadroom(nSize);
    scope.Log(u"Episode %s is in the library", title);
    (void)PostHVCommandArgs(HVC_FILE_STATUS_CHANGED, nKey);
}
