/*
 * Reports what the user plays to a suggestion service and turns the answer into recommendation
 * records and a page. A report runs in a fixed order, on the worker in Thread or on the caller's
 * thread in SubmitNow: IsReportDue, BuildReport, Upload, MarkReported, then ProcessSuggestions.
 * m_reportFiles carries the chosen files from BuildReport to MarkReported, so nothing may refill
 * it in between. When a report is not yet due but an earlier one was sent, RefreshSuggestions
 * sends an empty one to fetch new suggestions. The install functions at the end hook this into the
 * loader, the lists and the view's buttons.
 */
#include "store/suggest/SuggestHelper.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/frame/LoaderThread.h"
#include "core/NumberText.h"
#include "core/PropertyObject.h"
#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "core/Utf8.h"
#include "library/fields/LibraryField.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayRequest.h"
#include "store/framework/StoreFields.h"
#include "store/framework/StoreLink.h"
#include "store/framework/StoreManager.h"
#include "system/commands/HVCommand.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/net/SimpleUrl.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/xml/XmlDocument.h"
#include "tools/coverart/GetCoverArtWorker.h"
#include "ui/framework/speciallists/SpecialListServices.h"
#include "ui/main/headers/ServiceViewHeaders.h"

namespace {

// While this preference is off, IsReportDue reports nothing as due and no user number is made.
constexpr int kRatingsSubmitPreference = 10;
// The loader's library step (backup and import), off the UI thread.
constexpr int kSuggestLoaderAction = 16;
constexpr char16_t kLastUploadSetting[] = u"LastRatingsUpload";
constexpr char16_t kUserIdSetting[] = u"Suggest User ID";
constexpr char16_t kAssociateSetting[] = u"Suggest Retailer Associate ID";
// The version is filled in by ReportHead. BuildReport puts items between head and tail;
// RefreshSuggestions joins the two directly.
constexpr char16_t kReportHead[] = u"<VXSuggestUsageReport version=\"%d\">\r\n<Items>\r\n";
constexpr char16_t kReportTail[] = u"</Items>\r\n</VXSuggestUsageReport>\r\n";

CWString ReportHead()
{
    return CWString::FormatNew(kReportHead, kSuggestReportVersion);
}

bool IsLoopbackHost(const CWString& strUrl)
{
    const CParsedURL url(strUrl);
    return url.m_strHost == u"127.0.0.1" || url.m_strHost.CompareNoCase(u"localhost") == 0 || url.m_strHost == u"[::1]";
}

// The values ComputeScores needs of one record, read in one go.
struct SUsage {
    double dPlays = 0;
    double dSkips = 0;
    double dRating = 0;
};

// The user's number at the suggestion service. A user who asked for ratings to be submitted
// gets one the first time, kept for every later report; without that choice there is none (0).
uint32_t ReadOrMakeUserId()
{
    const int64_t nStored = TextToInt64(ReadSuggestSetting(kUserIdSetting));
    // Text that yields zero, a negative number or one beyond 32 bits counts as no stored number.
    if (nStored > 0 && nStored <= UINT32_MAX)
        return static_cast<uint32_t>(nStored);
    if (!CSettingsHelper().GetById(kRatingsSubmitPreference))
        return 0;
    std::random_device device;
    // Starts at 1 because 0 means "no number" to IsReportDue.
    std::uniform_int_distribution<uint32_t> ids(1, UINT32_MAX);
    const uint32_t nId = ids(device);
    CSettingsKey key;
    // A number that could not be saved is not used: the next start would make another, and the
    // service would see two users.
    if (!key.Open(u"Properties", kSettingsCreate) || !key.WriteString(kUserIdSetting, CWString::FormatNew(u"%u", nId)))
        return 0;
    LogLine(eLogStore, u"CSuggestHelper", u"A user number for the suggestion service was made");
    return nId;
}

} // namespace

// A null library means the program's own, and that may be null too, hence the tests of m_pLibrary
// further down. The reporting field is declared here, before BuildReport reads it and MarkReported
// writes it.
CSuggestHelper::CSuggestHelper(HVDB* pLibrary) : m_pLibrary(pLibrary ? pLibrary : GetHVDB()), m_reportFiles(m_pLibrary)
{
    m_nUserId = ReadOrMakeUserId();
    if (m_pLibrary) {
        CScopedLock lock(m_pLibrary->GetLock());
        DeclareStoreField(kUsageReportingField, TypeString, *m_pLibrary);
    }
}

// Stops the worker while the members it uses, such as the requests and the file list, still exist.
CSuggestHelper::~CSuggestHelper()
{
    (void)Stop();
}

BOOL CSuggestHelper::StartHelper()
{
    return CThread::Start(-1, TRUE);
}

// Cancels the transfers before the flag is set, so that a worker waiting on the network need not
// sit out its request to notice the stop. The lock keeps m_pLookup from changing between the test
// and the call. Clearing the flag does not undo the cancels here.
void CSuggestHelper::SetStopFlag(BOOL bStop)
{
    if (bStop) {
        m_uploadRequest.SetCancel(true);
        m_imageRequest.SetCancel(true);
        std::scoped_lock lock(m_lookupLock);
        if (m_pLookup)
            m_pLookup->Cancel();
    }
    CThread::SetStopFlag(bStop);
}

int CSuggestHelper::Thread()
{
    CLogScope scope(eLogStore, u"CSuggestHelper::Thread");
    m_bRunning = true;
    bool bEarlier = false;
    if (IsReportDue(bEarlier)) {
        CWString strReport;
        CWString strResponse;
        // Files are marked only after the upload succeeded; after a failure the time and the marks
        // stay as they were, and the report is still due at the next start.
        if (BuildReport(strReport) && Upload(strReport, strResponse)) {
            MarkReported();
            ProcessSuggestions(strResponse);
            (void)PostHVCommandArgs(HVC_SUGGESTIONS_CHANGED, 0);
        }
    } else if (bEarlier) {
        (void)RefreshSuggestions();
    }
    m_bRunning = false;
    if (IsStopRequested())
        scope.Log(u"thread was canceled");
    // The start-up helper leaves the tools core's running tools when it is done: else the
    // program's exit would still ask to stop it.
    CThread* pSelf = this;
    (void)PostToUiThread([pSelf] {
        // Runs later on the UI thread, when the tools core may be gone already. The pointer is
        // only handed over as the entry to remove; the lambda itself does not follow it.
        if (CHVToolsCore* pTools = GetToolsCore())
            (void)pTools->RemoveWorkerThread(pSelf);
    });
    return 0;
}

// The worker's sequence on the caller's thread. False also covers "not due", even when the
// suggestions were refreshed instead. Without bProcessSuggestions the answer is dropped and the
// existing recommendations stay, though the change command is still posted.
bool CSuggestHelper::SubmitNow(bool bSkipDueCheck, bool bProcessSuggestions)
{
    if (!bSkipDueCheck) {
        bool bEarlier = false;
        if (!IsReportDue(bEarlier)) {
            if (bEarlier)
                (void)RefreshSuggestions();
            return false;
        }
    }
    CWString strReport;
    CWString strResponse;
    if (!BuildReport(strReport) || !Upload(strReport, strResponse))
        return false;
    MarkReported();
    if (bProcessSuggestions)
        ProcessSuggestions(strResponse);
    (void)PostHVCommandArgs(HVC_SUGGESTIONS_CHANGED, 0);
    return true;
}

// Marks no files and leaves the time of the last report alone, so refreshing does not put off the
// next full report.
bool CSuggestHelper::RefreshSuggestions()
{
    CWString strResponse;
    if (!Upload(ReportHead() + kReportTail, strResponse))
        return false;
    ProcessSuggestions(strResponse);
    (void)PostHVCommandArgs(HVC_SUGGESTIONS_CHANGED, 0);
    return true;
}

// There are three outcomes: due (true), too early after a previous report (false with
// bEarlierUpload set), and not taking part, because the preference is off or there is no user
// number (false with the flag clear). Callers refresh only in the second case.
bool CSuggestHelper::IsReportDue(bool& bEarlierUpload)
{
    bEarlierUpload = false;
    if (!CSettingsHelper().GetById(kRatingsSubmitPreference) || m_nUserId == 0)
        return false;
    const CWString strLast = ReadSuggestSetting(kLastUploadSetting);
    if (strLast.IsEmpty())
        return true;
    // Due once the interval has passed since the last full report.
    const double dLast = TextToDouble(strLast);
    // Both values are local time as a date number, as SaveLastRatingsUpload wrote it. If the clock
    // was set back the difference is negative and the report waits.
    if (GetLocalTimeAsDate().GetValue() - dLast >= kSuggestReportIntervalDays)
        return true;
    bEarlierUpload = true;
    return false;
}

// Collects the files not yet reported, scores them, cuts the list to kMaxReportFiles and writes
// the XML. It leaves m_reportFiles holding exactly the files considered for the text, which is the
// list MarkReported marks. False means there is no library or a stop was asked for.
bool CSuggestHelper::BuildReport(CWString& strReport)
{
    strReport.Empty();
    if (!m_pLibrary)
        return false;
    {
        // The report's search ("[Usage Reporting Info]=[] -[Name]=[] -[Artist]=[] -[Album]=[]
        // [Duration]=<600 [Duration]=>30" among the audio files) in one pass over the records.
        CScopedLock lock(m_pLibrary->GetLock());
        CMediaInfoArray audio(m_pLibrary);
        const CWString strField = u"Media Type";
        const CWString strAudio = u"Audio";
        CMediaInfoArray::FillFromFileMap(audio, m_pLibrary->GetFileMap(), kSavedInLibrary, &strField, &strAudio);
        m_reportFiles = CMediaInfoArray(m_pLibrary);
        m_reportFiles.Reserve(audio.GetCount());
        m_usage = SLibraryUsage{};
        m_usage.nAudio = audio.GetCount();
        // Fields resolved once for the whole pass.
        const CFieldRef plays(u"Number Plays"), skips(u"Skip Count"), duration(u"Duration");
        const CFieldRef reported(kUsageReportingField), name(u"Name"), artist(u"Artist"), album(u"Album");
        for (int i = 0; i < audio.GetCount(); ++i) {
            CMediaFile* pFile = audio.GetFileAt(i);
            // Counts every audio file, before the filter: the scores compare a file with the whole
            // library, not with the other files of the report.
            m_usage.Add(pFile->GetNumber(plays), pFile->GetNumber(skips));
            const double dDuration = pFile->GetNumber(duration);
            // Both limits are exclusive, so tracks of exactly 30 or 600 seconds stay out. A file
            // with the reporting field set has been sent before.
            if (dDuration > 30 && dDuration < 600 && pFile->IsFieldEmpty(reported) && !pFile->IsFieldEmpty(name) &&
                !pFile->IsFieldEmpty(artist) && !pFile->IsFieldEmpty(album))
                m_reportFiles.Append(audio.GetKeyAt(i));
        }
    }
    // Tells ComputeScores that m_usage is current, which saves it a second pass over the library.
    m_bUsageFresh = true;
    if (IsStopping())
        return false;
    std::vector<double> adScores;
    (void)ComputeScores(adScores);
    if (m_reportFiles.GetCount() > kMaxReportFiles) {
        // Sorted as a copy, since adScores must keep the order of m_reportFiles: entry i of one
        // belongs to entry i of the other.
        std::vector<double> adSorted = adScores;
        std::nth_element(adSorted.begin(), adSorted.begin() + (kMaxReportFiles - 1), adSorted.end(),
                         std::greater<double>());
        // The lowest score that still fits. With room for 3 and scores 0.5, 0.9, 0.5, 0.5 the
        // threshold is 0.5; one file lies above it, so nTieRoom is 2 and the first two files at
        // 0.5 are kept.
        const double dThreshold = adSorted[kMaxReportFiles - 1];
        // Every file above the threshold stays; files at it fill the rest in list order.
        int nTieRoom = kMaxReportFiles -
                       static_cast<int>(std::count_if(adScores.begin(), adScores.end(),
                                                      [dThreshold](double d) { return d > dThreshold; }));
        CMediaInfoArray kept(m_pLibrary);
        std::vector<double> adKept;
        for (int i = 0; i < m_reportFiles.GetCount(); ++i) {
            const double dScore = adScores[static_cast<size_t>(i)];
            // The room is counted down only for files exactly at the threshold, as the second test
            // is not reached for higher scores.
            if (dScore > dThreshold || (dScore == dThreshold && nTieRoom-- > 0)) {
                kept.Append(m_reportFiles.GetKeyAt(i));
                adKept.push_back(dScore);
            }
        }
        // Both are replaced together to stay parallel.
        m_reportFiles = std::move(kept);
        adScores = std::move(adKept);
    }
    strReport = ReportHead();
    CScopedLock lock(m_pLibrary->GetLock());
    for (int i = m_reportFiles.GetCount() - 1; i >= 0; --i)
        strReport += BuildReportItem(m_reportFiles.GetFileAt(i), adScores[static_cast<size_t>(i)]);
    strReport += kReportTail;
    return true;
}

// The library's play and skip figures and each report file's values come from one pass under
// the library's lock: a snapshot, not a locked read per value.
bool CSuggestHelper::ComputeScores(std::vector<double>& adScores)
{
    // 0.5 is the neutral score, what ComputeSuggestScore gives for v = 0. It stands for records
    // that are gone and for the whole list when this returns false.
    adScores.assign(static_cast<size_t>(m_reportFiles.GetCount()), 0.5);
    if (!m_pLibrary)
        return false;
    CScopedLock lock(m_pLibrary->GetLock());
    // BuildReport's pass over the library has the figures already.
    if (!m_bUsageFresh) {
        CMediaInfoArray audio(m_pLibrary);
        const CWString strField = u"Media Type";
        const CWString strAudio = u"Audio";
        CMediaInfoArray::FillFromFileMap(audio, m_pLibrary->GetFileMap(), kSavedInLibrary, &strField, &strAudio);
        m_usage = SLibraryUsage{};
        m_usage.nAudio = audio.GetCount();
        const CFieldRef plays(u"Number Plays"), skips(u"Skip Count");
        for (int i = 0; i < audio.GetCount(); ++i)
            m_usage.Add(audio.GetFileAt(i)->GetNumber(plays), audio.GetFileAt(i)->GetNumber(skips));
    }
    // The figures serve one call; the next one without a BuildReport before it counts again, as
    // plays may have changed.
    m_bUsageFresh = false;
    // Keeps the average below from dividing by zero.
    if (m_usage.nAudio == 0)
        return false;
    const double dAverage = m_usage.dTotalPlays / m_usage.nAudio;
    const double dMaxPlays = m_usage.dMaxPlays;
    const double dMaxSkips = m_usage.dMaxSkips;
    const CFieldRef plays(u"Number Plays"), skips(u"Skip Count"), rating(u"Rating");
    for (int i = 0; i < m_reportFiles.GetCount(); ++i) {
        CMediaFile* pFile = m_reportFiles.GetFileAt(i);
        if (!pFile)
            continue;
        // Fractions are dropped before scoring, so a rating of 4.5 counts as 4.
        const SUsage usage{std::trunc(pFile->GetNumber(plays)), std::trunc(pFile->GetNumber(skips)),
                           std::trunc(pFile->GetNumber(rating))};
        adScores[static_cast<size_t>(i)] = ComputeSuggestScore(usage.dPlays, usage.dSkips, usage.dRating, dAverage,
                                                               dMaxPlays, dMaxSkips);
    }
    return true;
}

// Sends the report and returns the service's answer as text. The request is a member so that
// SetStopFlag can cancel it from another thread. Without a service address nothing is sent and the
// result is false, so callers neither mark files nor store the time.
bool CSuggestHelper::Upload(const CWString& strReport, CWString& strResponse)
{
    CLogScope scope(eLogStore, u"CSuggestHelper::Upload");
    strResponse.Empty();
    if (IsStopping())
        return false;
    const CWString strBase = GetSuggestUploadURL();
    if (strBase.IsEmpty()) {
        scope.Log(u"No suggestion service");
        return false;
    }
    // The base was cut just before "method=1", so it is expected to end in "?" or "&" and the
    // parameters are appended without a separator.
    const CWString strUrl = CWString::FormatNew(u"%sUID=%u&version=%d", strBase.GetString(), m_nUserId,
                                                kSuggestReportVersion);
    CPropertyObject options;
    options.SetString(u"HTTPREQUEST_TYPE", u"PUT");
    options.SetString(u"INFO_HEADERS", u"Content-Type: text/xml; charset=utf-8\n");
    // The body is what its header says: UTF-8.
    const std::string strBody = strReport.ToUtf8();
    m_uploadRequest.PreparePost(options, strBody.data(), strBody.size());
    const bool bSent = m_uploadRequest.GetToText(strUrl, strResponse, eTextFileUtf8);
    scope.Log(u"Report of %d bytes: %s", static_cast<int>(strBody.size()), bSent ? u"sent" : u"failed");
    return bSent;
}

// Setting the field takes these files out of BuildReport's next selection. Files dropped by the
// size limit are no longer in the list, stay unmarked and can go into a later report.
void CSuggestHelper::MarkReported()
{
    if (m_pLibrary) {
        CScopedLock lock(m_pLibrary->GetLock());
        for (int i = 0; i < m_reportFiles.GetCount(); ++i) {
            if (CMediaFile* pFile = m_reportFiles.GetFileAt(i))
                (void)pFile->SetString(kUsageReportingField, u"1", true);
        }
    }
    SaveLastRatingsUpload(GetLocalTimeAsDate());
}

void CSuggestHelper::ProcessSuggestions(const CWString& strResponse)
{
    CLogScope scope(eLogStore, u"CSuggestHelper::ProcessSuggestions");
    CXmlDocument document;
    // Returns before anything is removed, so an empty or unreadable answer, or one without
    // "Items", leaves the earlier recommendations and the page in place.
    if (strResponse.IsEmpty() || !document.Parse(strResponse))
        return;
    const CXmlElementView root = document.GetRootView();
    const CXmlElementView items = root ? root.FirstChild("Items") : CXmlElementView();
    if (!items || !m_pLibrary)
        return;
    std::vector<CMediaFile*> apCreated;
    {
        CScopedLock lock(m_pLibrary->GetLock());
        CMediaInfoArray earlier(m_pLibrary);
        CMediaInfoArray::FillFromFileMap(earlier, m_pLibrary->GetFileMap(), kSavedRecommendation);
        // The new answer replaces the old suggestions as a whole; they are removed before the new
        // records are made, as both carry kSavedRecommendation and could not be told apart
        // afterwards.
        for (int i = earlier.GetCount() - 1; i >= 0; --i)
            (void)m_pLibrary->GetMFDB()->RemoveFileAbsolute(earlier.GetFileAt(i), kRemoveFromLibrary, false);
        const CWString strSite = ReadSuggestSetting(kRetailerSiteSetting, kRetailerSiteDefault);
        const CWString strAssociate = ReadSuggestSetting(kAssociateSetting);
        for (CXmlElementView item = items.FirstChild("Item"); item && !IsStopping(); item = item.NextSibling("Item")) {
            // A missing element reads as empty text, which the checks below treat like an empty
            // one.
            const auto fnText = [&item](std::string_view svName) {
                const CXmlElementView child = item.FirstChild(svName);
                return FilterSuggestionText(child ? child.GetData() : CWString());
            };
            const CWString strName = fnText("N");
            const CWString strArtist = fnText("A");
            const CWString strAlbum = fnText("B");
            CWString strMp3 = fnText("MP3ASIN");
            CWString strCd = fnText("CDASIN");
            // The ids go into an address and the page, so anything but plain letters and digits is
            // dropped, and the log gets its length alone. A bad id does not reject the item while
            // the other one is usable.
            if (strMp3.IsNotEmpty() && !IsValidProductId(strMp3)) {
                scope.Log(u"Refused product id of %d characters", strMp3.GetLength());
                strMp3.Empty();
            }
            if (strCd.IsNotEmpty() && !IsValidProductId(strCd)) {
                scope.Log(u"Refused product id of %d characters", strCd.GetLength());
                strCd.Empty();
            }
            if (strName.IsEmpty() || strArtist.IsEmpty() || strAlbum.IsEmpty() || (strMp3.IsEmpty() && strCd.IsEmpty()))
                continue;
            CMediaFile* pRecord = m_pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedRecommendation);
            if (!pRecord)
                continue;
            (void)pRecord->SetString(u"Media Type", u"Audio", false);
            (void)pRecord->SetString(u"Name", strName, false);
            (void)pRecord->SetString(u"Artist", strArtist, false);
            (void)pRecord->SetString(u"Album", strAlbum, false);
            (void)pRecord->SetString(u"Genre", fnText("G"), false);
            (void)pRecord->SetString(
                u"Rating", CWString::FormatNew(u"%d", SuggestRatingFromScore(TextToDouble(fnText("R")))), false);
            // The preview address becomes the record's file name. A suggestion with only a CD id
            // gets no file name here.
            if (strMp3.IsNotEmpty()) {
                (void)pRecord->SetString(
                    u"Filename",
                    CWString::FormatNew(u"%s/gp/dmusic/get_sample_url.html/ref=dm_dp_trk?ie=UTF8&ASIN=%s&CustomerID=%s"
                                        u"&DownloadLocation=WEBSITE",
                                        strSite.GetString(), strMp3.GetString(), strAssociate.GetString()),
                    false);
                (void)pRecord->SetString(u"File Type", u"mp3", false);
                // The qualified call goes to the base class's SetString, not to CMediaFile's own,
                // which the fields above use.
                pRecord->CPropertyObject::SetString(kMp3AsinProperty, strMp3);
            }
            if (strCd.IsNotEmpty())
                pRecord->CPropertyObject::SetString(kCdAsinProperty, strCd);
            apCreated.push_back(pRecord);
        }
    }
    scope.Log(u"%d suggestions", static_cast<int>(apCreated.size()));
    CWString strCells;
    int nCells = 0;
    for (CMediaFile* pRecord : apCreated) {
        // Lays the cells out in rows of three. With 4 cells, rows open at counts 0 and 3 and the
        // first closes at 3; the fourth cell leaves 4 % 3 = 1, so the line after the loop closes
        // the second row.
        if (nCells % 3 == 0)
            strCells += u"<tr>";
        strCells += BuildItemCell(pRecord, ++nCells);
        if (nCells % 3 == 0)
            strCells += u"</tr>";
    }
    if (nCells % 3 != 0)
        strCells += u"</tr>";
    (void)WriteSuggestionPage(strCells);
}

// A settings key that cannot be opened gives the default, the same as it would for a value that
// was not set.
CWString ReadSuggestSetting(const char16_t* pszName, const char16_t* pszDefault)
{
    CSettingsKey key;
    return key.Open(u"Properties") ? key.ReadString(pszName, pszDefault) : CWString(pszDefault);
}

// Writes one "Item" line: the id, eight fields under one-letter element names, and the score with
// four decimals, so 0.95 appears as 0.9500. A null record gives empty text and so drops out of the
// report.
CWString BuildReportItem(CMediaFile* pRecord, double dScore)
{
    if (!pRecord)
        return CWString();
    static constexpr std::pair<const char16_t*, const char16_t*> kElements[] = {
        {u"N", u"Name"},     {u"A", u"Artist"},  {u"B", u"Album"}, {u"G", u"Genre"},
        {u"D", u"Duration"}, {u"T", u"Track #"}, {u"Y", u"Year"},  {u"K", u"Keywords"},
    };
    CWString strElements;
    for (const auto& [pszElement, pszField] : kElements) {
        CWString strValue = pRecord->GetString(pszField);
        // Must come before the value is put between the tags: a "&" or "<" in a title would
        // otherwise break the XML.
        EscapeHtmlEntities(strValue);
        strElements += CWString::FormatNew(u"<%s>%s</%s>", pszElement, strValue.GetString(), pszElement);
    }
    return CWString::FormatNew(u"<Item><Id>%u</Id>%s<R>%.4f</R></Item>\r\n", GetSuggestItemId(pRecord),
                               strElements.GetString(), dScore);
}

CWString NormalizeSuggestKeyPart(const CWString& strPart)
{
    CWString strText = strPart;
    // The clean-up and the lower case let small differences in spelling lead to one id. The slash
    // is removed because GetSuggestItemId separates the parts with it. Any change to these steps
    // changes the ids that are sent.
    CleanUpName(strText, SCleanUpNameOptions{true, 1, true, true, false, true});
    (void)strText.Replace(u"/", u"");
    strText.MakeLower();
    return strText;
}

// Multiplies by 33 and adds each UTF-16 unit, wrapping at 32 bits. "ab" gives 97 * 33 + 98 = 3299;
// an empty key gives 0.
uint32_t HashSuggestKey(const CWString& strKey)
{
    uint32_t nHash = 0;
    for (char16_t ch : strKey.View())
        nHash = nHash * 33u + static_cast<uint32_t>(ch);
    return nHash;
}

// The id depends on name, artist and album only, so two copies of a track share it, and editing
// one of these tags can change it.
uint32_t GetSuggestItemId(CMediaFile* pRecord)
{
    if (!pRecord)
        return 0;
    return HashSuggestKey(NormalizeSuggestKeyPart(pRecord->GetString(u"Name")) + u"/" +
                          NormalizeSuggestKeyPart(pRecord->GetString(u"Artist")) + u"/" +
                          NormalizeSuggestKeyPart(pRecord->GetString(u"Album")));
}

// Centres the rating on 3 and adds the plays beyond the average, each skip weighing as much as two
// plays, scaled by the larger maximum. Rating 5, 10 plays, no skips, average 2 and maxima 10 and 4
// give v = 2 + 8 * 2 / 10 = 3.6, so the score is 7.6 * 0.125 = 0.95. An unrated file counts as
// rated 3.
double ComputeSuggestScore(double dPlays, double dSkips, double dRating, double dAveragePlays, double dMaxPlays,
                           double dMaxSkips)
{
    const double r = dRating != 0 ? dRating - 3 : 0;
    double v = 0;
    // Without plays or skips in the library there is nothing to divide by, so the rating alone
    // decides with double weight: 4 gives v = 2 and a score of 0.75.
    if (dMaxPlays <= 0.1 && dMaxSkips <= 0.1)
        v = 2 * r;
    else
        v = r + (dPlays - 2 * dSkips - dAveragePlays) * 2 / std::max(dMaxPlays, dMaxSkips);
    return std::clamp((v + 4) * 0.125, 0.0, 1.0);
}

// Spreads 0 to 1 over ratings 1 to 5, rounding halves up: 0.95 gives 5.3 before the floor and so
// 5, 0.5 gives 3, and 0 gives 1. Scores outside the range are clamped first.
int SuggestRatingFromScore(double dScore)
{
    return static_cast<int>(std::floor(std::clamp(dScore, 0.0, 1.0) * 4 + 1 + 0.5));
}

// Accepts 10 to 20 ASCII letters or digits. None of these has a meaning of its own in an address
// or in markup, so ProcessSuggestions can insert the id unescaped.
bool IsValidProductId(const CWString& strId)
{
    if (strId.GetLength() < 10 || strId.GetLength() > 20)
        return false;
    return std::all_of(strId.View().begin(), strId.View().end(), [](char16_t ch) {
        return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9');
    });
}

CWString FilterSuggestionText(const CWString& strText)
{
    CWString strOut = strText;
    // Cuts real line ends and the two characters backslash and "n" in turn until a pass finds
    // neither, since cutting one kind can uncover the other: "Song", a line feed and a written
    // "\n" take one pass for each and a third to end the loop.
    for (bool bCut = true; bCut;) {
        bCut = false;
        while (strOut.GetLength() > 0 && (strOut.View().back() == u'\n' || strOut.View().back() == u'\r')) {
            strOut = strOut.Left(strOut.GetLength() - 1);
            bCut = true;
        }
        if (strOut.GetLength() >= 2 && strOut.View().ends_with(u"\\n")) {
            strOut = strOut.Left(strOut.GetLength() - 2);
            bCut = true;
        }
    }
    static constexpr struct {
        const char16_t* pszSearch;
        const char16_t* pszReplace;
        ECase eCase;
    } kSteps[] = {
        {u"fuck", u"f***", ECase::Sensitive},   {u"Fuck", u"F***", ECase::Sensitive},
        {u"fuck", u"f***", ECase::Insensitive}, {u"cunt", u"c***", ECase::Sensitive},
        {u"Cunt", u"c***", ECase::Sensitive},   {u"cunt", u"c***", ECase::Insensitive},
    };
    // The order matters for the first word: its case-insensitive step would also match the
    // capitalised form and put the lower-case replacement there, so the exact forms go first.
    for (const auto& step : kSteps)
        (void)strOut.ReplaceMulti(&step.pszSearch, &step.pszReplace, 1, step.eCase);
    return strOut;
}

// The locator names a file or an address whose text in turn holds the upload address. That text
// must start with http or https and contain "method=1"; everything before this marker is the base
// that Upload completes. Anything else gives an empty result, which Upload treats as no service.
CWString GetSuggestUploadURL()
{
    const CWString strLocator = ReadSuggestSetting(kSuggestLocatorSetting,
                                                   GetProductString(kSuggestLocatorText).GetString());
    if (strLocator.IsEmpty())
        return CWString();
    CWString strText = LoadTextFromFileOrUrl(strLocator);
    strText.Trim();
    const int nMethod = strText.Find(u"method=1");
    const bool bHttp = strText.StartsWith(u"http://", ECase::Insensitive);
    if (nMethod < 0 || (!bHttp && !strText.StartsWith(u"https://", ECase::Insensitive)))
        return CWString();
    CWString strBase = strText.Left(nMethod);
    // The report tells what the user plays: it goes over HTTPS except to this machine.
    if (bHttp && !IsLoopbackHost(strBase))
        strBase = u"https://" + strBase.MidFrom(7);
    return strBase;
}

// Stores the number IsReportDue compares with. If it cannot be written, the old time stays and the
// next report comes due sooner.
void SaveLastRatingsUpload(const CDateTime& time)
{
    CSettingsKey key;
    if (key.Open(u"Properties", kSettingsCreate))
        (void)key.WriteString(kLastUploadSetting, DoubleToText(time.GetValue()));
}

namespace {

// The suggestion list's retailer columns: their preview picture, the retailer's pages in the
// store view and the retailer's previews played; every other answer is the layer below's.
class CSuggestListServices final : public CSpecialListServicesLayer {
public:
    explicit CSuggestListServices(ISpecialListServices& inner) : CSpecialListServicesLayer(inner) {}

    void OpenStoreLink(const CWString& strStore, const CWString& strUrl) override
    {
        LogLine(eLogStore, u"CSuggestHelper", u"Retailer page in the %s store", strStore.GetString());
        VXStoreManager* pStores = GetStoreManagerOfTools(true);
        // A store that is not found, or no store manager at all, leaves the click without effect
        // apart from the log line.
        if (VXStore* pStore = pStores ? pStores->FindStore(strStore) : nullptr)
            (void)pStores->OpenStoreLink(pStore, VXStoreLink(kStoreLinkWebPage, 0, strUrl));
    }
    void PlayFileList(const CMediaInfoArray& files) override
    {
        auto spRequest = std::make_unique<CPlayRequest>(files, kInsertReplace);
        // The receiver of 30016 adopts the request; a post that fails frees it here.
        if (PostHVCommandArgs(HVC_PLAY_FILE_LIST, reinterpret_cast<intptr_t>(spRequest.get())))
            (void)spRequest.release();
    }
    CWString GetSuggestionImagePath() override { return CSuggestHelper::GetImagePath(2); }
};

} // namespace

void InstallSuggestListServices()
{
    // Made once, around the services in force at the first call; a further call installs the same
    // layer again and does not wrap it in itself. It is static because the list services keep a
    // pointer to it.
    static CSuggestListServices s_lists(GetSpecialListServices());
    SetSpecialListServices(&s_lists);
}

void InstallSuggestHelper()
{
    InstallSuggestListServices();
    // The hook sees every loader action and reacts to the library step alone, so the helper starts
    // after the loader has reached the library.
    AddLoaderActionHook([](int nAction) {
        if (nAction != kSuggestLoaderAction)
            return;
        // The tools core keeps the helper with its other workers and stops it at shutdown.
        (void)PostToUiThread([] {
            auto* pHelper = new CRecommendationHelper();
            CHVToolsCore* pTools = GetToolsCore();
            // The thread is started before it is handed over, so it may already be running when
            // the tools core is missing or refuses it. StopAndDelete then takes ownership, stops
            // it and frees it.
            if (!pHelper->StartHelper() || !pTools || !pTools->AddWorkerThread(pHelper, u"Suggestions"))
                CThread::StopAndDelete(std::unique_ptr<CThread>(pHelper));
        });
    });
    // The recommendations view's buttons run a short-lived client on the UI thread.
    SetRecommendationActions(
        {[] { (void)CSuggestHelper().SubmitNow(true, false); }, [] { (void)CSuggestHelper().RefreshSuggestions(); }});
}
