// The search and add steps of an import job: the folder walk, the decision per file, the
// batched adding of files prepared on several threads, and the playlists found in the tree.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/CharCase.h"
#include "core/ScopedLock.h"
#include "core/Stopwatch.h"
#include "core/TextCleanup.h"
#include "library/databases/RemovableDB.h"
#include "library/fields/FieldArray.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/AddFileBatch.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/PreparedFile.h"
#include "platform/dialogs/MessageBox.h"
#include "system/files/DVDPaths.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/process/SystemInfo.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/Translation.h"
#include "tools/import/ImportReadAhead.h"
#include "tools/import/ImportServices.h"
#include "tools/import/SynchronizeDatabaseProcess.h"

// A file of a listing that passed the filters, decided with the others of its listing.
struct SListedFile {
    CWString strPath;
    // Its name in the listing's folder, where its status is read when the library knows it.
    std::string strName;
    // Its status when the listing read it.
    struct stat st {};
    bool bStat = false;
};

// Paths hashed as they are written: the set shares their text rather than copy it.
struct SPathHash {
    size_t operator()(const CWString& strPath) const { return std::hash<std::u16string_view>()(strPath.View()); }
};

// What one GetNewFiles run carries through the folder walk (the walk's thread).
struct SImportSearch {
    CMediaDatabase* pMFDB = nullptr;
    // Where the found paths go, in the walk's order; null without a library.
    CImportReadAhead* pReadAhead = nullptr;
    // Files of the current listing still to decide, and found paths not yet handed over.
    std::vector<SListedFile> aListed;
    std::vector<CWString> astrFound;
    // Named paths that are not there; the adding's failures follow them.
    CWStringArray astrFailed;
    // Every path considered in this run, exactly: 'a.mp3' and 'A.mp3' are two files.
    std::unordered_set<CWString, SPathHash> setHandled;
    // Folders already listed, by device and inode: a symbolic link loop ends.
    std::set<std::pair<dev_t, ino_t>> setListedFolders;
    CWStringArray astrExcludes;
    std::set<CWString> setFileTypes; // lower case
    bool bIgnoreSpecial = false;
    bool bIgnorePreviouslyRemoved = false;
    // The adding stopped taking paths: the walk ends.
    bool bHalted = false;
    // The walk's own throttle, beside the adding's.
    CStopwatch pauseClock;
    // Once the adding began, the progress line is the adding's.
    std::atomic<bool> bAddingShown{false};
};

namespace {

constexpr uint32_t kLibraryMembership = kSavedInLibrary | kSavedPlaylistFile | kSavedStackHidden;
// Files added together: their new records are made in one go, under the library's lock.
constexpr int kAddRun = 64;
// Files of a listing handed over together, at most.
constexpr size_t kListedRun = 256;
// Files decided in one hold of the library's lock, at most.
constexpr size_t kDecidedRun = 32;

CWString Lower(const CWString& strText)
{
    CWString strLower = strText;
    strLower.MakeLower();
    return strLower;
}

bool IsExcluded(const CWString& strFolder, const CWStringArray& astrExcludes)
{
    return std::any_of(astrExcludes.begin(), astrExcludes.end(), [&](const CWString& strExclude) {
        return !strExclude.IsEmpty() && strFolder.StartsWith(strExclude.GetString(), ECase::Sensitive);
    });
}

bool IsPlaylistRecord(CMediaFile* pRecord)
{
    return pRecord->GetString(kFieldMediaType).CompareNoCase(u"Playlist") == 0;
}

// Every core this process may run on for an import the user waits for. A background run's
// adding pauses by the throttle and must find a core free when it wakes, so its readers leave
// one core to it; they run below the user interface and playback, which keep theirs.
int PrepareThreads(bool bBackground)
{
    const int nCores = GetProcessorCount();
    return bBackground ? std::max(1, nCores - 1) : nCores;
}

// The walk's thread, joined once the read-ahead stopped, however the adding ends. A walk that
// throws (out of memory) ends the paths there; Join hands the exception to the job's thread.
class CWalkThread {
public:
    CWalkThread(CImportReadAhead& readAhead, std::function<void()> fnWalk)
        : m_readAhead(readAhead), m_thread([this, fnWalk = std::move(fnWalk)] {
              LowerImportThread();
              try {
                  fnWalk();
              } catch (...) {
                  m_spFailure = std::current_exception();
              }
              m_readAhead.EndOfPaths();
          })
    {
    }
    ~CWalkThread()
    {
        if (m_thread.joinable())
            StopAndJoin();
    }
    CWalkThread(const CWalkThread&) = delete;
    CWalkThread& operator=(const CWalkThread&) = delete;

    void Join()
    {
        StopAndJoin();
        if (m_spFailure)
            std::rethrow_exception(m_spFailure);
    }

private:
    void StopAndJoin()
    {
        m_readAhead.Stop();
        m_thread.join();
    }

    CImportReadAhead& m_readAhead;
    std::exception_ptr m_spFailure; // written by the walk, read after the join
    std::thread m_thread;
};

} // namespace

bool CSynchronizeDatabaseProcess::GetNewFiles(SImportRun& run)
{
    CLogScope scope(eLogImport, u"GetNewFiles");
    SetProgressCaption(Translate(CWString(u"Searching for files...")));
    SImportSearch search;
    HVDB* pDatabase = GetHVDB();
    search.pMFDB = pDatabase ? pDatabase->GetMFDB() : nullptr;
    if (CThumbnailsDatabase* pThumbnails = pDatabase ? pDatabase->GetThumbnailsDB() : nullptr)
        search.astrExcludes.Add(EnsureTrailingBackslash(pThumbnails->GetThumbnailFolder(), u'/'));
    CWStringArray astrIgnored;
    for (const auto& spEntry : m_spSettings->m_aFolders)
        spEntry->GetFolders(astrIgnored, search.astrExcludes, false);

    if (search.pMFDB) {
        // The walk runs beside the adding: the readers start on the first files it finds,
        // and the adding takes them in its order.
        CImportReadAhead readAhead(pDatabase, PrepareThreads(IsBackground()));
        search.pReadAhead = &readAhead;
        CWalkThread walk(readAhead, [&] { SearchFolders(search, run); });
        AddFoundFiles(readAhead, search, run);
        walk.Join();
        readAhead.RethrowFailure();
    } else {
        // Nothing is found without a library; a named path that is not there is still told.
        SearchFolders(search, run);
    }
    // The walk met its failures before the adding met any.
    search.astrFailed.Append(run.failed);
    run.failed = std::move(search.astrFailed);
    if (run.imported.GetCount())
        SaveLibrary(HVDB::ECommit::Now);
    return true;
}

void CSynchronizeDatabaseProcess::SearchFolders(SImportSearch& search, SImportRun& run)
{
    for (const auto& spEntry : m_spSettings->m_aFolders) {
        CWStringArray astrTypes;
        astrTypes.Split(spEntry->GetString(kImportFileTypes).GetString(), u",", true, ESplitEmpty::DropAll);
        search.setFileTypes.clear();
        for (const CWString& strType : astrTypes)
            search.setFileTypes.insert(Lower(strType));
        CWStringArray astrIncludes;
        CWStringArray astrUnused;
        spEntry->GetFolders(astrIncludes, astrUnused, true);
        search.bIgnoreSpecial = spEntry->GetInt(kImportIgnoreSpecial, 0) != 0;
        search.bIgnorePreviouslyRemoved = spEntry->GetInt(kImportIgnorePreviouslyRemoved, 0) != 0;
        for (const CWString& strInclude : astrIncludes)
            if (!search.bHalted)
                SearchFolder(strInclude, search, run);
    }
}

void CSynchronizeDatabaseProcess::SearchFolder(const CWString& strPath, SImportSearch& search, SImportRun& run)
{
    if (strPath.IsEmpty())
        return;
    struct stat st {};
    const bool bExists = ::stat(strPath.ToUtf8().c_str(), &st) == 0;
    if (strPath.Find(u"://") >= 0 || (bExists && !S_ISDIR(st.st_mode))) {
        ListFile(strPath, nullptr, nullptr, search);
        TakeListedFiles(-1, search, run);
        return;
    }
    // A file or folder the user named that is not there is told in the summary.
    if (!bExists) {
        if (m_spSettings->m_bNoTypeFilter)
            search.astrFailed.Add(strPath);
        return;
    }
    const CWString strFolder = EnsureTrailingBackslash(strPath, u'/');
    if (IsExcluded(strFolder, search.astrExcludes))
        return;
    if (m_pProgress && !search.bAddingShown)
        SetProgressItemText(Translate(CWString(u"Searching: ")) + strFolder);
    SearchListing(strFolder, search, run);
}

void CSynchronizeDatabaseProcess::SearchListing(const CWString& strFolder, SImportSearch& search, SImportRun& run)
{
    const int nFolder = ::open(strFolder.ToUtf8().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFolder < 0)
        return;
    struct stat stFolder {};
    if (::fstat(nFolder, &stFolder) != 0 || !search.setListedFolders.emplace(stFolder.st_dev, stFolder.st_ino).second) {
        ::close(nFolder);
        return;
    }
    DIR* pDir = ::fdopendir(nFolder);
    if (!pDir) {
        ::close(nFolder);
        return;
    }
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (IsStopRequested() || search.bHalted)
            break;
        Pause(-1, search.pauseClock);
        const char* pszName = pEntry->d_name;
        // Dot files are hidden, "." and ".." among them.
        if (pszName[0] == '.')
            continue;
        // The listing tells plain files and folders apart; their status is read only where
        // it is needed: a file the library knows, a DVD folder.
        struct stat st {};
        const bool bListedFile = pEntry->d_type == DT_REG;
        const bool bListedFolder = pEntry->d_type == DT_DIR;
        if (!bListedFile && !bListedFolder && ::fstatat(nFolder, pszName, &st, 0) != 0)
            continue;
        const CWString strName = CWString::FromUtf8(pszName);
        const CWString strPath = strFolder + strName;
        if (bListedFolder || (!bListedFile && S_ISDIR(st.st_mode))) {
            const CWString strSubFolder = strPath + u"/";
            const CWString strIfo = strName.CompareNoCase(u"VIDEO_TS") == 0 ? GetDVDIfoFilename(strSubFolder, 0)
                                                                            : CWString();
            struct stat stIfo {};
            if (strIfo.IsNotEmpty() && ::stat(strIfo.ToUtf8().c_str(), &stIfo) == 0 &&
                (!bListedFolder || ::fstatat(nFolder, pszName, &st, 0) == 0)) {
                ListFile(strIfo, &st, nullptr, search);
            } else if (!IsExcluded(strSubFolder, search.astrExcludes)) {
                // The files listed before the folder come before its own.
                TakeListedFiles(nFolder, search, run);
                SearchListing(strSubFolder, search, run);
            }
        } else if (bListedFile) {
            ListFile(strPath, nullptr, pszName, search);
        } else if (S_ISREG(st.st_mode)) {
            ListFile(strPath, &st, nullptr, search);
        }
        // Sockets, FIFOs and devices are the system's, never media.
        if (search.aListed.size() >= kListedRun)
            TakeListedFiles(nFolder, search, run);
    }
    TakeListedFiles(nFolder, search, run);
    ::closedir(pDir);
}

void CSynchronizeDatabaseProcess::ListFile(const CWString& strPath, const struct stat* pStat, const char* pszName,
                                           SImportSearch& search) const
{
    if (!m_spSettings->m_bNoTypeFilter && !search.setFileTypes.count(GetFileTypeOfPath(strPath)))
        return;
    if (!search.setHandled.insert(strPath).second)
        return;
    if (search.bIgnoreSpecial && GetPathFileName(strPath).CompareNoCase(u"folder.jpg") == 0)
        return;
    SListedFile& file = search.aListed.emplace_back();
    file.strPath = strPath;
    if (pszName)
        file.strName = pszName;
    if (pStat) {
        file.st = *pStat;
        file.bStat = true;
    }
}

void CSynchronizeDatabaseProcess::TakeListedFiles(int nFolder, SImportSearch& search, SImportRun& run)
{
    if (IsStopRequested() || search.bHalted)
        search.aListed.clear();
    if (search.aListed.empty())
        return;
    // The library's lock is taken for a few files at a time, not per file, which would let the
    // walk fall behind the readers, nor for the lot, which would keep the adding waiting.
    for (size_t nStart = 0; search.pMFDB && nStart < search.aListed.size(); nStart += kDecidedRun) {
        CScopedLock lock(search.pMFDB->GetDatabase()->GetLock());
        const size_t nEnd = std::min(search.aListed.size(), nStart + kDecidedRun);
        for (size_t i = nStart; i < nEnd; ++i)
            if (IsNewFile(search.aListed[i], nFolder, search, run))
                search.astrFound.push_back(search.aListed[i].strPath);
    }
    search.aListed.clear();
    if (search.astrFound.empty())
        return;
    if (m_pProgress && !search.bAddingShown)
        SetProgressItemText(Translate(CWString(u"Found: ")) + search.astrFound.back());
    if (!search.pReadAhead->Add(search.astrFound))
        search.bHalted = true;
}

bool CSynchronizeDatabaseProcess::IsNewFile(const SListedFile& file, int nFolder, const SImportSearch& search,
                                            SImportRun& run)
{
    CLogScope scope(eLogImport, u"AddFile", false);
    CMediaFile* pRecord = search.pMFDB->FindFile(file.strPath, static_cast<uint32_t>(-225));
    // A DVD folder imported before stands in the library as its DVD entry.
    if (!pRecord && GetImportServices().fnMakeDVDEntry && IsVideoTSIfo(file.strPath))
        pRecord = search.pMFDB->FindFile(DVDEntryNameOfIfo(file.strPath), static_cast<uint32_t>(-225));
    if (!pRecord) {
        scope.Log(u"Found: %s", file.strPath);
        return true;
    }
    if (pRecord->GetPendingTagWrite())
        return false;
    bool bNew = false;
    if (!(pRecord->GetSavedFlags() & kLibraryMembership)) {
        if (search.bIgnorePreviouslyRemoved && (pRecord->GetSavedFlags() & kSavedRemoved)) {
            ++run.nSkipped;
            scope.Log(u"Skipping Previously Removed: %s", file.strPath);
        } else {
            bNew = true;
        }
    }
    run.seenKeys.insert(pRecord->GetKey());
    struct stat stListed {};
    const struct stat* pStat = file.bStat ? &file.st : nullptr;
    if (!pStat && !file.strName.empty() && ::fstatat(nFolder, file.strName.c_str(), &stListed, 0) == 0)
        pStat = &stListed;
    if (m_check) {
        // A path taken without a listing is looked up by the check.
        const SDiskFileInfo found = pStat ? DiskFileInfoFromStat(*pStat) : SDiskFileInfo();
        (void)m_check->CheckFile(pRecord, pStat ? &found : nullptr, run.missing, run.changed, !pStat);
    }
    if (bNew)
        scope.Log(u"Found: %s", file.strPath);
    return bNew;
}

void CSynchronizeDatabaseProcess::AddFoundFiles(CImportReadAhead& readAhead, SImportSearch& search, SImportRun& run)
{
    CLogScope scope(eLogImport, u"ImportNewFiles");
    CMediaDatabase* pMFDB = search.pMFDB;
    CWString strCaption;
    // Made with the first file: what does not depend on the file is settled once.
    std::optional<CAddFileBatch> batch;
    const CWString strItemFormat = Translate(CWString(u"File: %d of %d"));
    std::vector<CImportReadAhead::STakenFile> aRun;
    std::vector<CWString> astrRun;
    std::vector<const SPreparedFile*> apRun;
    int nTaken = 0;
    for (bool bMore = true; bMore && !IsStopRequested();) {
        // A run never crosses a save: each file adds at most one record to it.
        const int nToSave = kImportSaveEvery - run.imported.GetCount() % kImportSaveEvery;
        const size_t nRun = size_t(std::min(kAddRun, nToSave));
        while (aRun.size() < nRun && (aRun.empty() || !IsStopRequested())) {
            Throttle();
            CImportReadAhead::STakenFile& taken = aRun.emplace_back();
            CStopwatch takeClock;
            const bool bTaken = readAhead.TakeNext(taken);
            CountWaitAsPause(takeClock.ElapsedMs());
            if (!bTaken) {
                aRun.pop_back();
                bMore = false;
                break;
            }
            if (nTaken++ == 0) {
                search.bAddingShown = true;
                strCaption = m_pProgress ? m_pProgress->GetCaption() : CWString();
                SetProgressCaption(Translate(CWString(u"Adding files to library...")));
                batch.emplace(pMFDB->GetDatabase());
            }
            // Of the files found so far: the walk may still be finding more.
            m_nFilesTaken = nTaken;
            m_nFilesFound = int(readAhead.GetFoundCount());
            if (m_pProgress)
                SetProgressItemText(CWString::FormatNew(strItemFormat.GetString(), nTaken, m_nFilesFound.load()));
            scope.Log(u"Adding: %s", taken.strPath);
        }
        if (aRun.empty())
            break;
        for (const auto& taken : aRun) {
            astrRun.push_back(taken.strPath);
            apRun.push_back(taken.spPrepared.get());
        }
        pMFDB->AddPreparedFiles(astrRun, apRun, &run.imported, kSavedInLibrary, kListModeNewSources, true, 0,
                                [&](size_t nFile, int nBefore, int nAfter, bool bAdded) {
                                    TakeAddedFile(astrRun[nFile], bAdded && apRun[nFile]->m_spOpened, nBefore, nAfter,
                                                  run, scope);
                                });
        astrRun.clear();
        apRun.clear();
        readAhead.Release(aRun);
        readAhead.RefreshFields();
    }
    if (!nTaken)
        return;
    if (m_pProgress)
        m_pProgress->SetCaption(strCaption);
    SetProgressItemText(CWString());
}

void CSynchronizeDatabaseProcess::TakeAddedFile(const CWString& strPath, bool bAdded, int nBefore, int nAfter,
                                                SImportRun& run, CLogScope& scope)
{
    if (nAfter == nBefore) {
        if (!bAdded)
            TakeFailedFile(strPath, run);
        scope.Log(bAdded ? u"    Ignored (already in database, etc.)" : u"    Failed to analyze / add");
        return;
    }
    AddNewRecords(nBefore, nAfter, run, scope);
    if (nAfter / kImportSaveEvery > nBefore / kImportSaveEvery)
        SaveLibrary(HVDB::ECommit::Behind);
}

void CSynchronizeDatabaseProcess::TakeFailedFile(const CWString& strPath, SImportRun& run)
{
    // Only a playlist tells why; opening it again on a failure costs the import nothing.
    CAnalyzerHelper analyzer(strPath);
    const bool bOpened = analyzer.Open(true);
    if (bOpened || analyzer.GetOpenFailure().IsEmpty()) {
        run.failed.Add(strPath);
        return;
    }
    const CWString strWhy = strPath + Translate(CWString(u" cannot be imported as a playlist: ")) +
                            Translate(analyzer.GetOpenFailure());
    run.failed.Add(strWhy);
    run.failedReasons.Add(strWhy);
    LogLine(eLogImport, u"ImportNewFiles", u"%s", strWhy);
    // Without a desktop no summary is seen: standard error is where the user is.
    if (!IsInteractiveDesktop())
        std::fprintf(stderr, "halvora: %s\n", strWhy.ToUtf8().c_str());
}

void CSynchronizeDatabaseProcess::AddNewRecords(int nFirst, int nEnd, SImportRun& run, CLogScope& scope)
{
    for (int i = nFirst; i < nEnd; ++i) {
        CMediaFile* pRecord = run.imported.GetFileAt(i);
        if (!pRecord)
            continue;
        if (scope.IsOn())
            scope.Log(u"    New File: %s", pRecord->GetString(kFieldFilename));
        if (IsPlaylistRecord(pRecord)) {
            pRecord->SetSavedFlags(kSavedPlaylistFile, true, true);
            ImportPlaylistFile(pRecord);
        } else if (GetImportServices().fnMakeDVDEntry && IsVideoTSIfo(pRecord->GetString(kFieldFilename))) {
            GetImportServices().fnMakeDVDEntry(*pRecord);
        } else if (pRecord->GetString(kFieldName).CompareNoCase(u"VIDEO_TS") == 0) {
            // A DVD is named after the folder that holds its VIDEO_TS folder.
            const CWString strIfo = pRecord->GetString(kFieldFilename);
            CWStringArray astrParts;
            astrParts.Split(strIfo.GetString(), u"/", false, ESplitEmpty::DropAll);
            if (astrParts.GetCount() >= 3)
                pRecord->SetString(kFieldName, astrParts[astrParts.GetCount() - 3], true);
        }
    }
}

void CSynchronizeDatabaseProcess::ImportPlaylistFile(CMediaFile* pRecord)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase || !pRecord || !IsPlaylistRecord(pRecord))
        return;
    const CWString strFileName = pRecord->GetString(kFieldFilename);
    CWString strName;
    CWStringArray astrEntries;
    CAnalyzerHelper listed(strFileName);
    ReadPlaylistFile(strFileName, strName, astrEntries, &listed);
    if (strName.IsEmpty())
        strName = pRecord->GetString(kFieldName);
    CMediaInfoArray entries(pDatabase);
    CMediaDatabase* pMFDB = pDatabase->GetMFDB();
    // A cue sheet's tracks are ranges of its image, which only the sheet's own reading gives.
    const bool bCueSheet = CFileName(strFileName).GetFileType() == u"cue";
    for (int i = 0; i < (bCueSheet ? 1 : astrEntries.GetCount()) && !IsStopRequested(); ++i) {
        SetProgressItemText(CWString::FormatNew(Translate(CWString(u"Playlist file: %d of %d")).GetString(), i + 1,
                                                astrEntries.GetCount()));
        Throttle();
        const CWString& strEntry = bCueSheet ? strFileName : astrEntries[i];
        // A file this run added was read moments ago: a forced update reads only the others again.
        const CMediaFile* pEntry = m_spSettings->m_bForceUpdate ? pMFDB->FindFile(strEntry, ~kSavedDevice) : nullptr;
        const bool bReadAgain = pEntry && !(m_pRun && m_pRun->IsImported(pEntry->GetKey()));
        const int nBefore = entries.GetCount();
        pMFDB->AddFile(strEntry, &entries, pRecord->GetSavedFlags(), kListModeAppend, bCueSheet, false,
                       bReadAgain ? kAnalyzeAlways : kAnalyzeNew, 0, 0, 0, false);
        if (bCueSheet)
            break;
        if (entries.GetCount() > nBefore)
            TakeListedValues(*entries.GetFileAt(entries.GetCount() - 1), listed, i);
        else if (m_pRun)
            TakeFailedFile(strEntry, *m_pRun);
    }
    if (IsStopRequested())
        return;
    const CWString strPath = Translate(CWString(u"Imported Playlists")) + u"\\" + strName;
    CPlaylistsExDB* pPlaylists = pDatabase->GetPLDB();
    const int nID = pPlaylists->CreatePlaylistByPath(strPath, PLAYLIST_KIND_PLAYLIST, 0, true, true, nullptr, 0, true);
    CScopedLock lock(pDatabase->GetLock());
    if (CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(nID)) {
        spPlaylist->SetFiles(&entries, false, false);
        spPlaylist->SetProperty(u"External Filename", strFileName);
    }
}

void CSynchronizeDatabaseProcess::TakeListedValues(CMediaFile& added, CAnalyzerHelper& listed, int nEntry)
{
    // A stream has no tags to name it: the playlist's title does, instead of its address. A
    // file keeps what its own tags say, and takes the playlist's length where it gives none.
    const bool bAddress = IsUrlText(added.GetString(kFieldFilename));
    const bool bNoLength = added.GetNumber(kFieldDuration) <= 0;
    CTagAnalyzer* pListed = listed.GetAnalyzer();
    if ((!bAddress && !bNoLength) || !pListed)
        return;
    const std::unique_ptr<CAnalyzerInfo> pInfo = pListed->GetInfo(nEntry);
    if (!pInfo)
        return;
    const CWString strTitle = bAddress ? pInfo->GetInfoString(kFieldName) : CWString();
    if (strTitle.IsNotEmpty())
        (void)added.SetString(kFieldName, strTitle, true);
    const CWString strLength = bNoLength ? pInfo->GetInfoString(kFieldDuration) : CWString();
    if (strLength.IsNotEmpty())
        (void)added.SetString(kFieldDuration, strLength, true);
}

void CSynchronizeDatabaseProcess::SaveLibrary(HVDB::ECommit eCommit)
{
    if (HVDB* pDatabase = GetHVDB()) {
        const bool bSaved = pDatabase->Save(false, false, eCommit);
        LogLine(eLogImport, u"CSynchronizeDatabaseProcess::SaveLibrary", u"Saved library (%d)", bSaved ? 1 : 0);
    }
}

bool ReadPlaylistFile(const CWString& strFileName, CWString& strName, CWStringArray& astrEntries,
                      CAnalyzerHelper* pListed)
{
    strName.Empty();
    astrEntries.RemoveAll();
    CAnalyzerHelper own(strFileName);
    CAnalyzerHelper& analyzer = pListed ? *pListed : own;
    if (!analyzer.Open(true))
        return false;
    CTagAnalyzer* pAnalyzer = analyzer.GetAnalyzer();
    for (int i = 0; i < pAnalyzer->GetEntryCount(); ++i)
        astrEntries.Add(pAnalyzer->GetFileName(i));
    // The analyzer gives no list name: the caller names the list after its file.
    return true;
}
