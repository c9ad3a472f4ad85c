#pragma once
// CGetCoverArtWorker: finds cover art for library files. Per album key (CMediaFile::
// GetCoverArtKey, any case) it builds one result list: the file's own picture when asked
// for, then the online sources in order (Gracenote alone when the product says so, else the
// edition's back end and then the Kordex search; the DVD title search for DVDs). Every
// candidate is downloaded into "Downloaded Images/" of the temporary folder and decoded; one
// is proposed by the best-result rule; ApplyChoice stores it into the file, or records the
// failed attempt in "Get Cover Art Info" so automatic runs skip the file for 365 days.
//
// Rulings:
// - A downloaded file is named "Image.<type>" after its address, made unique; a type that is
//   not 1-5 letters or digits becomes "img", and the final path must lie in the folder.
// - Addresses that a service answers are taken only when they are http or https addresses:
//   an answer never makes the worker read a local file.
// - The cancel flag is atomic; the running download stops with it.
// Thread: one thread drives a worker (construction, lookups, ApplyChoice, destruction);
// GetResults and Cancel from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "system/net/HttpRequest.h"
#include "tools/coverart/CoverArtResults.h"

class CGetInternetImage;

// Product options the lookup reads.
inline constexpr int kOptionGracenoteCoverArt = 100;
inline constexpr int kOptionKordexCoverArt = 139;

inline constexpr char16_t kLastFailedDateValue[] = u"LastFailedDate";
// Artist of a television programme's search.
inline constexpr char16_t kTelevisionProgramArtist[] = u"Special (~!@#$%): Television Program";
// An automatic run skips a file whose lookup failed less than this many days ago.
inline constexpr double kCoverArtRetryDays = 365.0;

// Requester names.
inline constexpr char16_t kRequesterAutoImport[] = u"Auto-Import";
inline constexpr char16_t kRequesterSuggestionEngine[] = u"Suggestion Engine";
inline constexpr char16_t kRequesterCoverArtDialog[] = u"Cover Art Dialog";
inline constexpr char16_t kRequesterBackgroundThread[] = u"Cover Art Background Thread";

class ICoverArtListener {
public:
    virtual ~ICoverArtListener() = default;
    virtual void OnStatusText(const CWString& strText) = 0;
    // The local file of a new list's first candidate.
    virtual void OnFirstResult(const CWString& strLocalFile) = 0;
};

class CGetCoverArtWorker {
public:
    explicit CGetCoverArtWorker(const CWString& strRequester);
    virtual ~CGetCoverArtWorker();
    CGetCoverArtWorker(const CGetCoverArtWorker&) = delete;
    CGetCoverArtWorker& operator=(const CGetCoverArtWorker&) = delete;

    void SetListener(ICoverArtListener* pListener) { m_pListener = pListener; }
    const CWString& GetDownloadsFolder() const { return m_strDownloadsFolder; }

    // Keeps the files that need a lookup, sorted by album; 1.
    int PrepareFileList(CMediaInfoArray& files, bool bReplaceExisting, bool bHonourFailures);
    // The first file of each album key; 0 when a record is missing.
    int GetOneFilePerAlbum(const CMediaInfoArray& files, CMediaInfoArray& out);
    // Builds (or finds) the album's list; 1 when it holds a candidate.
    int LookupFile(CMediaFile* pFile, bool bCollectAll, bool bIncludeLibraryImage, int* pnLookedUp = nullptr);
    // The album's list, or null; taken under the lock. The list stays the worker's.
    CCoverArtResults* GetResults(CMediaFile* pFile);
    // Stores the selected candidate as the file's picture, else records the failure; nonzero
    // when a picture was stored.
    int ApplyChoice(CMediaFile* pFile);
    // For a record that owns no media file of the user (a suggestion): the selected candidate
    // becomes the JPEG strTarget and "Image File" names it, leaving the cover-art folder and
    // tags alone; else the failure is recorded. Nonzero when a picture was stored.
    int ApplyChoiceAsFile(CMediaFile* pFile, const CWString& strTarget);

    // Any thread: stops the running lookup between steps, and its download.
    void Cancel() { m_nCancel.store(1); }
    bool IsCancelled() const { return m_nCancel.load() != 0; }
    const std::atomic<int>* GetCancelWord() const { return &m_nCancel; }
    std::mutex& GetLock() { return m_lock; }
    // The number of album lists; under the lock.
    int LockGetAlbumCount();

    // The lookup's steps.
    void GetAudioImage(CCoverArtResults& results, const CWString& strArtist, const CWString& strAlbum,
                       const CWString& strFileName, bool bCollectAll);
    void GetDVDImage(CCoverArtResults& results, CMediaFile* pFile, bool bCollectAll);
    void AddCandidates(CCoverArtResults& results, const CWStringArray& aEntries, bool bAddAll);

private:
    CCoverArtResults* FindResults(const CWString& strKey);
    // The selected candidate when it is a download; null for none and for the library image.
    const CCoverArtCandidate* GetSelectedDownload(CMediaFile* pFile);
    void SetLastFailedDate(CMediaFile* pFile, bool bFailed, bool bNotify);
    void RemoveDownloadsFolder();

    ICoverArtListener* m_pListener = nullptr;
    HVDB* m_pLibrary;
    std::vector<std::unique_ptr<CCoverArtResults>> m_aspResults;
    CStringMapNoCase<CCoverArtResults*> m_mapResults;
    CHttpRequest m_request;
    std::atomic<int> m_nCancel{0};
    CWString m_strDownloadsFolder;
    CWString m_strRequester;
    std::mutex m_lock;
};

// The suggestion client knows the cover-art engine by this name.
using CCoverArtLookup = CGetCoverArtWorker;

// Whether a "LastFailedDate" keeps an automatic run from the file at dNow: a non-zero date
// less than 365 days back.
bool IsCoverArtFailureRecent(const CWString& strLastFailedDate, double dNow);
// The store-stream test: a store item whose "Filename" is empty or an address.
bool IsStoreStreamItem(CMediaFile* pFile);
// Where a download of the address goes in the folder: "Image.<type>" made unique, the type
// taken from the address's last part when it is 1-5 letters or digits, else "img"; empty when
// the result would not lie in the folder.
CWString MakeCoverArtDownloadTarget(const CWString& strFolder, const CWString& strEntry);
// A television programme entry of the guide.
bool IsTVGuideEntry(CMediaFile* pFile);
