#pragma once
// CSuggestHelper: the recommendation client. It sends the suggestion service a usage report of
// the audio library (at most 1,000 unreported files with their scores from plays, skips and
// rating), as UTF-8 over HTTPS (plain HTTP only to the loopback host), turns the answer into
// suggestion records (saved flag 0x2000, replacing the earlier ones) and writes the suggestion
// page "home.html" with their covers (SuggestPage.cpp; with product option 139 the library's
// cover-art lookup finds those the product service does not). The loader starts one at start-up on
// its own thread; the recommendations view runs short-lived ones on its caller's thread.
// Deployment values are settings of "Properties" with the public defaults: the locator (the
// product text by default), the user id ("Suggest User ID", made at random once the user chose
// to submit ratings; 0 = no user), the retailer's site and its associate id, the product
// service's host and its access key id (empty: no lookup). Texts from the service are escaped in
// the page and product ids must be 10 to 20 letters and digits, so an id never becomes a path
// part.
// Thread: its own thread, or the caller's for SubmitNow and RefreshSuggestions; the library
// through its lock.

#include <atomic>
#include <mutex>
#include <vector>

#include "core/DateTime.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/net/HttpRequest.h"
#include "system/threads/Thread.h"

class CGetCoverArtWorker;
class CMediaFile;
class HVDB;

inline constexpr int HVC_SUGGESTIONS_CHANGED = 34077;
inline constexpr int kSuggestReportVersion = 1;
inline constexpr int kMaxReportFiles = 1000;
inline constexpr int kSuggestLocatorText = 34;
// The locator's address; the product text is its default.
inline constexpr char16_t kSuggestLocatorSetting[] = u"Suggest Locator";
inline constexpr int kSuggestTemplateText = 44;
inline constexpr int kSuggestCoverLookupOption = 139;
// A full report at most this often (days).
inline constexpr double kSuggestReportIntervalDays = 0.5;
inline constexpr char16_t kUsageReportingField[] = u"Usage Reporting Info";
inline constexpr char16_t kMp3AsinProperty[] = u"Amazon MP3 ASIN (!$#@)";
inline constexpr char16_t kCdAsinProperty[] = u"Amazon CD ASIN (!$#@)";
inline constexpr char16_t kRetailerSiteSetting[] = u"Suggest Retailer Site";
inline constexpr char16_t kRetailerSiteDefault[] = u"https://www.amazon.com";

class CSuggestHelper : public CThread {
public:
    // Over the library (the current one when null).
    explicit CSuggestHelper(HVDB* pLibrary = nullptr);
    ~CSuggestHelper() override;

    virtual BOOL StartHelper();
    void SetStopFlag(BOOL bStop = TRUE) override;

    bool SubmitNow(bool bSkipDueCheck, bool bProcessSuggestions);
    bool RefreshSuggestions();
    bool IsReportDue(bool& bEarlierUpload);
    bool BuildReport(CWString& strReport);
    bool Upload(const CWString& strReport, CWString& strResponse);
    void MarkReported();
    bool ComputeScores(std::vector<double>& adScores);
    void ProcessSuggestions(const CWString& strResponse);

    // ---- The page (SuggestPage.cpp)
    bool DownloadCoverArt(CMediaFile* pRecord);
    CWString BuildItemCell(CMediaFile* pRecord, int nNumber);
    bool WriteSuggestionPage(const CWString& strCells);
    // 0 "Details.png", 1 "Preview.png", 2 "PreviewSmall.png", 3 the star images (the path of
    // "0stars.png"), copied from the program's data first; empty for another kind.
    static CWString GetImagePath(int nKind);

    const CMediaInfoArray& GetReportFiles() const { return m_reportFiles; }
    uint32_t GetUserId() const { return m_nUserId; }
    HVDB* GetLibrary() const { return m_pLibrary; }

protected:
    int Thread() override;

private:
    bool IsStopping() const { return m_bRunning.load() && IsStopRequested(); }
    // The library's cover-art lookup for one suggestion, its picture stored as the
    // suggestion's cover cache file.
    bool LookUpLibraryCoverArt(CMediaFile* pRecord);

    CHttpRequest m_uploadRequest;
    CHttpRequest m_imageRequest;
    HVDB* m_pLibrary;
    // The library's play and skip figures, from one pass over its audio files.
    struct SLibraryUsage {
        int nAudio = 0;
        double dTotalPlays = 0;
        double dMaxPlays = 0;
        double dMaxSkips = 0;
        void Add(double dPlays, double dSkips)
        {
            dTotalPlays += dPlays;
            dMaxPlays = dPlays > dMaxPlays ? dPlays : dMaxPlays;
            dMaxSkips = dSkips > dMaxSkips ? dSkips : dMaxSkips;
        }
    };

    CMediaInfoArray m_reportFiles;
    SLibraryUsage m_usage;
    bool m_bUsageFresh = false;
    uint32_t m_nUserId = 0;
    std::atomic<bool> m_bRunning{false};
    // The running cover-art lookup, cancelled by a stop.
    std::mutex m_lookupLock;
    CGetCoverArtWorker* m_pLookup = nullptr;
};

// The application's start-up knows the recommendation helper by this name.
using CRecommendationHelper = CSuggestHelper;

// One report line: "<Item><Id>%u</Id>...<R>%.4f</R></Item>\r\n"; empty for no record.
CWString BuildReportItem(CMediaFile* pRecord, double dScore);
uint32_t GetSuggestItemId(CMediaFile* pRecord);
uint32_t HashSuggestKey(const CWString& strKey);
CWString NormalizeSuggestKeyPart(const CWString& strPart);
double ComputeSuggestScore(double dPlays, double dSkips, double dRating, double dAveragePlays, double dMaxPlays,
                           double dMaxSkips);
CWString FilterSuggestionText(const CWString& strText);
// The base address from the locator text (product text 34); empty when there is none. A base
// of plain "http://" is taken as "https://", unless it names the loopback host.
CWString GetSuggestUploadURL();
void SaveLastRatingsUpload(const CDateTime& time);
// 1 to 5 stars from the service's 0 to 1 (outside values clamped).
int SuggestRatingFromScore(double dScore);
// A retailer product id: 10 to 20 letters and digits.
bool IsValidProductId(const CWString& strId);
// "<shared data folder>Suggest/", made when missing.
CWString GetSuggestFolder();
// A text of "Properties": a deployment value of the suggestions.
CWString ReadSuggestSetting(const char16_t* pszName, const char16_t* pszDefault = u"");
// The suggestion list's retailer columns: their preview picture (GetImagePath kind 2), the
// retailer's pages in its store's view, its previews played (30016).
void InstallSuggestListServices();
// The loader starts one helper at start-up, and the recommendations view's buttons run one;
// the list services above (start-up step).
void InstallSuggestHelper();
