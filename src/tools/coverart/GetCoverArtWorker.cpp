/*
 * Searches online services for album pictures, downloads the candidates and stores the chosen one.
 * A caller's list is first thinned to eligible files and can be cut to one file per album. Each
 * lookup then builds a result list under the file's cover-art key, and the apply methods later
 * find the choice through the same key. An audio search goes from service to service while the
 * list still needs results. One cancel word is shared by searches and downloads and tested between
 * steps, and a lock guards the map of lists for readers on other threads.
 */
#include "tools/coverart/GetCoverArtWorker.h"

#include <filesystem>
#include <system_error>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "platform/base/ThreadId.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"
#include "tools/coverart/CoverArtFiles.h"
#include "tools/coverart/InternetImage.h"
#include "tools/coverart/SelectionImage.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kDownloadsFolderName[] = u"Downloaded Images/";
constexpr char16_t kMultipleArtists[] = u"(Multiple Artists)";
constexpr char16_t kFallbackImageType[] = u"img";
constexpr int kMaxImageTypeLength = 5;
// The quality a picture that is not a JPEG is stored with.
bool IsFileTypeSafe(const CWString& strType)
{
    // The type comes from a remote address and ends up in a local file name, so only one to five
    // ASCII letters or digits pass. That keeps out separators, dots and other characters with a
    // meaning in paths.
    if (strType.IsEmpty() || strType.GetLength() > kMaxImageTypeLength)
        return false;
    for (const char16_t ch : strType.View()) {
        const bool bAlnum = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9');
        if (!bAlnum)
            return false;
    }
    return true;
}

// The type an address names: the last path part's extension, without query or fragment.
CWString FileTypeOfEntry(const CWString& strEntry)
{
    // The query and fragment are cut first, since they may contain slashes and dots themselves.
    // "a/cover.png?size=1.5" becomes "a/cover.png", then "cover.png", and gives "png"; "a/cover"
    // has no dot and gives an empty type.
    CWString strPath = strEntry.SpanExcluding(u"?#");
    const int nSlash = strPath.ReverseFind(u'/');
    const CWString strName = nSlash >= 0 ? strPath.MidFrom(nSlash + 1) : strPath;
    const int nDot = strName.ReverseFind(u'.');
    return nDot >= 0 ? strName.MidFrom(nDot + 1) : CWString();
}

bool IsWebAddress(const CWString& strEntry)
{
    return strEntry.StartsWith(u"http://", ECase::Insensitive) || strEntry.StartsWith(u"https://", ECase::Insensitive);
}

// A service's answer: its addresses, only web addresses.
CWStringArray SplitAnswer(const CWString& strAnswer)
{
    CWStringArray aParts;
    (void)aParts.Split(strAnswer.View(), u"|", true, ESplitEmpty::DropAll);
    CWStringArray aEntries;
    for (int i = 0; i < aParts.GetCount(); ++i) {
        // Anything that is not http or https is dropped, so an answer cannot name a local path as
        // a picture.
        if (IsWebAddress(aParts[i]))
            aEntries.Add(aParts[i]);
    }
    return aEntries;
}

const char16_t* Outcome(const CCoverArtResults& results)
{
    return results.NeedsMoreResults() ? u"failed" : u"succeeded";
}

// Whether the path lies directly in the folder (whole components compared).
bool IsDirectlyInFolder(const CWString& strPath, const CWString& strFolder)
{
    // A folder written with a trailing separator has an empty last component; it is removed here
    // because parent_path of the file comes without one. Both sides are normalized, so ".." parts
    // are resolved before the comparison.
    fs::path folder = fs::path(strFolder.ToUtf8()).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    return fs::path(strPath.ToUtf8()).lexically_normal().parent_path() == folder;
}

} // namespace

CWString MakeCoverArtDownloadTarget(const CWString& strFolder, const CWString& strEntry)
{
    if (strFolder.IsEmpty())
        return CWString();
    CWString strType = FileTypeOfEntry(strEntry);
    if (!IsFileTypeSafe(strType))
        strType = kFallbackImageType;
    // The folder must end in a separator, as the name is simply appended. An entry ending in
    // ".png" gives "Image.png", one without a usable type "Image.img"; MakeFileNameUnique then
    // deals with names already taken.
    CWString strTarget = strFolder + u"Image." + strType;
    MakeFileNameUnique(strTarget);
    // Checked on the final name, after it was made unique. An empty result tells the caller to
    // drop the download.
    return IsDirectlyInFolder(strTarget, strFolder) ? strTarget : CWString();
}

bool IsCoverArtFailureRecent(const CWString& strLastFailedDate, double dNow)
{
    // The date is stored as its day number with five decimals: a difference within that
    // rounding counts as the full 365 days.
    constexpr double kStoredPrecision = 1e-5;
    // A date of 0 stands for no recorded failure. One unit of the fifth decimal is 0.864 seconds:
    // a difference of 364.999995 days is not below 364.99999, so the album is looked up again. A
    // stored date later than dNow gives a negative difference and counts as recent.
    const double dFailed = TextToDouble(strLastFailedDate.View());
    return dFailed != 0.0 && dNow - dFailed < kCoverArtRetryDays - kStoredPrecision;
}

bool IsStoreStreamItem(CMediaFile* pFile)
{
    // Both conditions are needed: a store name alone does not exclude an item that has a plain
    // local file name.
    if (!pFile || pFile->IsFieldEmpty(kFieldStoreName))
        return false;
    const CWString strName = pFile->GetString(kFieldFilename);
    return strName.IsEmpty() || strName.Find(u"://") >= 0;
}

bool IsTVGuideEntry(CMediaFile* pFile)
{
    // CompareEnd gives 0 when the name ends in the suffix, whatever its case. The flag of the
    // television library must be set as well.
    return pFile && (pFile->GetSavedFlags() & kSavedTVLibrary) != 0 &&
           pFile->GetString(kFieldFilename).CompareEnd(u".tvgd", ECase::Insensitive) == 0;
}

CGetCoverArtWorker::CGetCoverArtWorker(const CWString& strRequester)
    : m_pLibrary(GetHVDB()), m_strRequester(strRequester)
{
    // The downloads watch the same word as the searches, so one cancel reaches both.
    m_request.SetCancelWord(&m_nCancel);
    const CWString strTemp = GetTempFolder();
    // Without a temporary folder the downloads folder stays empty. MakeCoverArtDownloadTarget then
    // returns no target and AddCandidates discards each download.
    if (strTemp.IsEmpty())
        return;
    m_strDownloadsFolder = strTemp + kDownloadsFolderName;
    std::error_code error;
    fs::create_directories(m_strDownloadsFolder.ToUtf8(), error);
}

CGetCoverArtWorker::~CGetCoverArtWorker()
{
    {
        std::scoped_lock lock(m_lock);
        // The map holds plain pointers to lists that m_aspResults owns, so it is emptied first.
        m_mapResults.RemoveAll();
        m_aspResults.clear();
    }
    // Comes last, when no list refers to a file in the folder any more.
    RemoveDownloadsFolder();
}

void CGetCoverArtWorker::RemoveDownloadsFolder()
{
    if (m_strDownloadsFolder.IsNotEmpty())
        DeleteEmptyFolderAndParents(m_strDownloadsFolder);
}

int CGetCoverArtWorker::PrepareFileList(CMediaInfoArray& files, bool bReplaceExisting, bool bHonourFailures)
{
    CFileImageHelper helper(files.GetDatabase() ? files.GetDatabase() : m_pLibrary);
    const double dNow = GetLocalTimeAsDate().GetValue();
    // Runs from the end, so that removing an entry does not shift those still to be visited.
    for (int i = files.GetCount() - 1; i >= 0; --i) {
        CMediaFile* pFile = files.GetFileAt(i);
        bool bRemove = !pFile || IsStoreStreamItem(pFile);
        if (!bRemove) {
            // Music, DVDs and television guide entries can get a picture. Unless existing pictures
            // are to be replaced, a file that already has one is dropped too.
            const bool bEligible = pFile->FieldEquals(kFieldMediaType, u"Audio", true) ||
                                   IsDVDPath(GetFileTypeOfPath(pFile->GetString(kFieldFilename))) ||
                                   IsTVGuideEntry(pFile);
            bRemove = !bEligible || (!bReplaceExisting && helper.HasImageFile(pFile));
        }
        // The recorded failure is read only for files that passed the other tests, and only if the
        // caller wants failures respected.
        if (!bRemove && bHonourFailures) {
            const CXmlPropertyHolder info(pFile->GetString(kFieldGetCoverArtInfo));
            bRemove = IsCoverArtFailureRecent(info.Get(kLastFailedDateValue), dNow);
        }
        if (bRemove)
            (void)files.RemoveAt(i);
    }
    CSortInfo sort(files.GetDatabase() ? files.GetDatabase() : m_pLibrary);
    sort.SetPreset(eSortPresetAlbum);
    files.Sort(sort);
    return 1;
}

int CGetCoverArtWorker::GetOneFilePerAlbum(const CMediaInfoArray& files, CMediaInfoArray& out)
{
    // The output is cleared before the input is read, so the two must be different lists.
    out.Clear();
    CStringSetNoCase setSeen;
    int nResult = 1;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile) {
            // A missing file turns the result to 0, but the rest of the list is still worked
            // through.
            nResult = 0;
            continue;
        }
        // Add succeeds for the first file of a key, and that file stands for the album. Later
        // files with the same key are skipped.
        if (setSeen.Add(pFile->GetCoverArtKey()))
            out.Append(files.GetKeyAt(i));
    }
    return nResult;
}

// Takes no lock itself. A caller on a thread other than the one that looks up must hold m_lock, as
// GetResults does.
CCoverArtResults* CGetCoverArtWorker::FindResults(const CWString& strKey)
{
    auto* pNode = m_mapResults.Find(strKey);
    return pNode ? pNode->m_value : nullptr;
}

CCoverArtResults* CGetCoverArtWorker::GetResults(CMediaFile* pFile)
{
    if (!pFile)
        return nullptr;
    const CWString strKey = pFile->GetCoverArtKey();
    // The key is built before the lock is taken, so the lock covers just the map search. The list
    // outlives the lock because m_aspResults owns it.
    std::scoped_lock lock(m_lock);
    return FindResults(strKey);
}

int CGetCoverArtWorker::LockGetAlbumCount()
{
    std::scoped_lock lock(m_lock);
    return m_mapResults.GetCount();
}

int CGetCoverArtWorker::LookupFile(CMediaFile* pFile, bool bCollectAll, bool bIncludeLibraryImage, int* pnLookedUp)
{
    // Each lookup starts uncancelled; a cancel that arrived before this call does not carry over.
    m_nCancel.store(0);
    if (!pFile)
        return 0;
    const CWString strKey = pFile->GetCoverArtKey();
    const CWString strFileName = pFile->GetString(kFieldFilename);
    if (m_pListener)
        m_pListener->OnStatusText(CWString::FormatNew(Translate(u"Getting cover art for %s").GetString(), strFileName));
    // The audio test comes first, so a file marked as audio is not searched as a DVD whatever its
    // type.
    const bool bDVD = !pFile->FieldEquals(kFieldMediaType, u"Audio", true) && IsDVDPath(GetFileTypeOfPath(strFileName));
    const bool bTV = IsTVGuideEntry(pFile);

    // Only this thread adds lists: finding one needs no lock.
    CCoverArtResults* pResults = FindResults(strKey);
    // An album that already has a list, even an empty one, is not searched again; the result below
    // then comes from the stored list.
    if (!pResults) {
        auto spResults = std::make_unique<CCoverArtResults>();
        // The file's present picture joins the candidates with its checksum, which GetAudioImage
        // uses to recognize the server's copy of it.
        if (bIncludeLibraryImage) {
            std::unique_ptr<CVXImage> spImage;
            uint64_t nChecksum = 0;
            int64_t nSize = 0;
            (void)LoadFileImage(spImage, pFile, &nChecksum, &nSize);
            spResults->Add(
                std::make_unique<CCoverArtCandidate>(CWString(), CWString(), spImage.get(), true, nChecksum, nSize));
        }
        if (bDVD) {
            GetDVDImage(*spResults, pFile, bCollectAll);
        } else if (bTV) {
            GetAudioImage(*spResults, kTelevisionProgramArtist, pFile->GetString(kFieldName), strFileName, bCollectAll);
        } else {
            // The key is cut at the first " - ". "Some Band - Live - Part 1" gives the artist
            // "Some Band" and the album "Live - Part 1"; the 3 skips the separator. A key without
            // one is used whole as the artist, with an empty album.
            const int nSeparator = strKey.Find(u" - ");
            const CWString strArtist = nSeparator >= 0 ? strKey.Left(nSeparator) : strKey;
            const CWString strAlbum = nSeparator >= 0 ? strKey.MidFrom(nSeparator + 3) : CWString();
            GetAudioImage(*spResults, strArtist, strAlbum, strFileName, bCollectAll);
        }
        spResults->Choose(eChooseBestResult);
        pResults = spResults.get();
        {
            // The list is published when it is complete and its best result is chosen, so another
            // thread finds either no list or a finished one. The lock is not held during the slow
            // network work.
            std::scoped_lock lock(m_lock);
            m_aspResults.push_back(std::move(spResults));
            m_mapResults.SetAt(strKey, pResults);
        }
        if (pResults->GetCount() > 0 && m_pListener)
            m_pListener->OnFirstResult(pResults->GetAt(0)->m_strLocalFile);
    }
    // Set for a stored list as well; left untouched when there was no file.
    if (pnLookedUp)
        *pnLookedUp = 1;
    return pResults->GetCount() > 0 ? 1 : 0;
}

void CGetCoverArtWorker::GetAudioImage(CCoverArtResults& results, const CWString& strArtist, const CWString& strAlbum,
                                       const CWString& strFileName, bool bCollectAll)
{
    CLogScope scope(eLogImport, u"CGetCoverArtWorker::GetAudioImage");
    // The placeholder for several artists would be a useless search word, so the player backend
    // gets an empty artist. The Kordex search further down still receives the original text.
    const CWString strBackendArtist = strArtist == kMultipleArtists ? CWString() : strArtist;
    std::unique_ptr<CGetInternetImage> spInternet = CreateGetInternetImage();
    if (!spInternet)
        return;
    // With this option Gracenote is the sole source: the function returns afterwards even if
    // nothing was found.
    if (GetProductOption(kOptionGracenoteCoverArt)) {
        if (!IsCancelled() && results.NeedsMoreResults()) {
            // The thread number in the name keeps lookups on different threads from writing to the
            // same file.
            const CWString strTemp = CWString::FormatNew(u"%sVX Download (%d).dat", GetTempFolder(),
                                                         static_cast<int>(GetCurrentThreadId()));
            (void)spInternet->DownloadGracenoteImage(strFileName, strTemp, &m_nCancel);
            CWStringArray aEntries;
            // Whether the file exists decides about success, as the call's own result is dropped.
            // Its path goes straight to AddCandidates, because SplitAnswer would discard it for
            // not being a web address.
            if (FileExists(strTemp))
                aEntries.Add(strTemp);
            AddCandidates(results, aEntries, bCollectAll);
            DeleteCoverArtTempFile(strTemp);
            scope.Log(u"Searching Gracenote for cover art %s.", Outcome(results));
        }
        return;
    }
    if (!IsCancelled() && results.NeedsMoreResults()) {
        // If the flavor sets this to 0, the search ends after its answer, found or not, and Kordex
        // is not asked.
        int nContinue = 1;
        CHVFlavor* pFlavor = GetFlavor();
        const CWString strAnswer = pFlavor
                                       ? pFlavor->GetCoverArtSources(strBackendArtist, strAlbum, &m_nCancel, nContinue)
                                       : CWString();
        if (strAnswer.IsNotEmpty() && !IsCancelled())
            AddCandidates(results, SplitAnswer(strAnswer), bCollectAll);
        scope.Log(u"Searching player backend for cover art %s.", Outcome(results));
        if (!nContinue)
            return;
    }
    if (IsCancelled() || !results.NeedsMoreResults() || !GetProductOption(kOptionKordexCoverArt))
        return;
    const CWString strAnswer = spInternet->SearchKordex(strArtist, strAlbum, m_strRequester, &m_nCancel);
    results.SetFailure(spInternet->GetFailure());
    if (strAnswer.IsNotEmpty() && !IsCancelled()) {
        CWStringArray aEntries = SplitAnswer(strAnswer);
        CCoverArtCandidate* pLibrary = results.FindLibraryCandidate();
        // Two zero halves mean that no checksum is known, and no server entry can be matched.
        if (pLibrary && (pLibrary->m_nChecksumLow != 0 || pLibrary->m_nChecksumHigh != 0)) {
            // The server names its copy of a picture after the picture's checksum.
            const CWString strName = CWString::FormatNew(u"/%u-%u.", pLibrary->m_nChecksumHigh,
                                                         pLibrary->m_nChecksumLow);
            for (int i = 0; i < aEntries.GetCount(); ++i) {
                if (aEntries[i].FindNoCase(strName.View()) < 0)
                    continue;
                // The matching entry is the picture the library already has. Its address is noted
                // on the library candidate, along with whether the server listed it first, and it
                // leaves the list so that it is not downloaded as a second candidate.
                pLibrary->m_strSource = aEntries[i];
                pLibrary->m_bServerFirst = i == 0;
                aEntries.RemoveAt(i);
                break;
            }
        }
        AddCandidates(results, aEntries, bCollectAll);
    }
    scope.Log(u"Searching Kordex for cover art %s.", Outcome(results));
}

void CGetCoverArtWorker::GetDVDImage(CCoverArtResults& results, CMediaFile* pFile, bool bCollectAll)
{
    const CWString strTitle = pFile->GetString(kFieldName);
    CWString strBare = strTitle;
    strBare.Remove(u' ');
    // These are generic disc names that say nothing about the film. Spaces are removed first, so
    // "DVD Video" and "DVD Volume" are caught too; the search itself uses the title as written.
    if (strBare.IsEmpty() || strBare.CompareNoCase(u"DVD") == 0 || strBare.CompareNoCase(u"DVDVolume") == 0 ||
        strBare.CompareNoCase(u"DVDVideo") == 0)
        return;
    std::unique_ptr<CGetInternetImage> spInternet = CreateGetInternetImage();
    if (!spInternet)
        return;
    if (!IsCancelled() && results.NeedsMoreResults()) {
        const CWString strAnswer = spInternet->SearchDVDTitle(strTitle, &m_nCancel);
        results.SetFailure(spInternet->GetFailure());
        if (strAnswer.IsNotEmpty() && !IsCancelled())
            AddCandidates(results, SplitAnswer(strAnswer), bCollectAll);
    }
    const CCoverArtCandidate* pFirst = results.GetAt(0);
    // Folder.jpg must really hold a JPEG by name, so another type is not copied. A library
    // candidate has no local file here and is passed over as well.
    if (!pFirst || pFirst->m_strLocalFile.Right(3).CompareNoCase(u"jpg") != 0)
        return;
    CFileName name;
    pFile->GetFileNameObject(name, 1);
    const CWString strFolder = GetPathFolder(name.GetLocalPath());
    if (strFolder.IsEmpty() || FileExists(strFolder + u"Folder.jpg"))
        return;
    std::error_code error;
    // The download is copied, not moved, because the candidate still refers to it. Without an
    // overwrite option an existing Folder.jpg is kept, and a failure is ignored since the lookup
    // does not depend on this copy.
    fs::copy_file(pFirst->m_strLocalFile.ToUtf8(), (strFolder + u"Folder.jpg").ToUtf8(), fs::copy_options::none, error);
}

void CGetCoverArtWorker::AddCandidates(CCoverArtResults& results, const CWStringArray& aEntries, bool bAddAll)
{
    for (int i = 0; i < aEntries.GetCount(); ++i) {
        // Tested before each download, so a list that has enough results saves the remaining
        // transfers. With bAddAll the whole answer is fetched and a cancel is what ends it early.
        if (IsCancelled() || (!bAddAll && !results.NeedsMoreResults()))
            return;
        const CWString& strEntry = aEntries[i];
        const CWString strTemp = m_request.DownloadToTempFile(strEntry);
        if (strTemp.IsEmpty())
            continue;
        // A cancel may have come during the transfer. The temporary file is not yet owned by a
        // candidate and has to be deleted here.
        if (IsCancelled()) {
            DeleteCoverArtTempFile(strTemp);
            return;
        }
        const CWString strTarget = MakeCoverArtDownloadTarget(m_strDownloadsFolder, strEntry);
        std::error_code error;
        // The error-code form does not throw; a failed move is handled below like a missing
        // target, and the next entry is tried.
        if (strTarget.IsNotEmpty())
            fs::rename(strTemp.ToUtf8(), strTarget.ToUtf8(), error);
        if (strTarget.IsEmpty() || error) {
            DeleteCoverArtTempFile(strTemp);
            continue;
        }
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        // Decoding is the real test of the content: an error page sent in place of a picture fails
        // here, and its file is removed.
        if (!spImage || !spImage->LoadFile(strTarget.View()) || !spImage->IsValid()) {
            DeleteCoverArtTempFile(strTarget);
            continue;
        }
        results.Add(std::make_unique<CCoverArtCandidate>(strEntry, strTarget, spImage.get(), false, 0,
                                                         GetFileSizeByName(strTarget)));
    }
}

void CGetCoverArtWorker::SetLastFailedDate(CMediaFile* pFile, bool bFailed, bool bNotify)
{
    // The holder is filled from the field first, so other values kept in the same text are written
    // back with the date.
    CXmlPropertyHolder info(pFile->GetString(kFieldGetCoverArtInfo));
    CWString strDate;
    // Five decimals are the precision that IsCoverArtFailureRecent allows for. After a success the
    // date is written as empty text, which clears an earlier failure.
    if (bFailed)
        strDate.SetDouble(GetLocalTimeAsDate().GetValue(), 5);
    info.SetString(kLastFailedDateValue, strDate);
    (void)pFile->SetString(kFieldGetCoverArtInfo, info.ToXml(), bNotify);
}

const CCoverArtCandidate* CGetCoverArtWorker::GetSelectedDownload(CMediaFile* pFile)
{
    CCoverArtResults* pResults = GetResults(pFile);
    const CCoverArtCandidate* pChosen = pResults ? pResults->GetSelectedCandidate() : nullptr;
    // A chosen library picture yields null: it is in place already and has no downloaded file to
    // store.
    return pChosen && !pChosen->m_bFromLibrary && pChosen->m_strLocalFile.IsNotEmpty() ? pChosen : nullptr;
}

int CGetCoverArtWorker::ApplyChoice(CMediaFile* pFile)
{
    if (!pFile)
        return 0;
    const CCoverArtCandidate* pChosen = GetSelectedDownload(pFile);
    bool bStored = false;
    if (pChosen) {
        CFileImageHelper helper(m_pLibrary);
        bStored = helper.SetFileImage(pFile, pChosen->m_strLocalFile, nullptr, true, false, true, false);
    }
    // The failure date is set both when there was no download to store and when storing it failed.
    SetLastFailedDate(pFile, !bStored, true);
    return bStored ? 1 : 0;
}

int CGetCoverArtWorker::ApplyChoiceAsFile(CMediaFile* pFile, const CWString& strTarget)
{
    if (!pFile)
        return 0;
    const CCoverArtCandidate* pChosen = GetSelectedDownload(pFile);
    bool bStored = false;
    // An already decoded picture is passed along if the candidate has one; otherwise null goes
    // with the path.
    if (pChosen && strTarget.IsNotEmpty())
        bStored = StorePictureAsJpeg(pChosen->m_strLocalFile,
                                     pChosen->HasPicture() ? pChosen->m_spImage.get() : nullptr, strTarget);
    // The record's own values only: nothing to write into a media file's tags.
    if (bStored)
        (void)pFile->SetString(kFieldImageFile, strTarget, false);
    // Recorded without notification, in line with the field above, while ApplyChoice asks for it.
    SetLastFailedDate(pFile, !bStored, false);
    return bStored ? 1 : 0;
}
