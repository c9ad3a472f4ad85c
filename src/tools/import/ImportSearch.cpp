// The search and add steps of an import job: the folder walk, the decision per file, the
// batched adding of files prepared on several threads, and the playlists found in the tree.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <span>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/CharCase.h"
#include "core/ScopedLock.h"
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
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/Translation.h"
#include "tools/import/SynchronizeDatabaseProcess.h"

// What one GetNewFiles run carries through the folder walk.
struct SImportSearch {
    CWStringArray astrFound;
    // Every path considered in this run, exactly: 'a.mp3' and 'A.mp3' are two files.
    std::unordered_set<std::u16string> setHandled;
    // Folders already listed, by device and inode: a symbolic link loop ends.
    std::set<std::pair<dev_t, ino_t>> setListedFolders;
    CWStringArray astrExcludes;
    std::set<CWString> setFileTypes; // lower case
    bool bIgnoreSpecial = false;
    bool bIgnorePreviouslyRemoved = false;
};

namespace {

constexpr uint32_t kLibraryMembership = kSavedInLibrary | kSavedPlaylistFile | kSavedStackHidden;
constexpr size_t kReadAhead = size_t(kImportReadAhead);
// A reader stopped by a full window goes on once this many slots are free: one wake-up for
// a run of adds rather than one per add.
constexpr size_t kReadAheadRefill = kReadAhead / 4;
// Files added together: their new records are made in one go, under the library's lock.
constexpr int kAddRun = 64;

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

// Prepares the paths ahead of the adding (tags, reachability, picture look-up), on several
// threads at the lowest priority: the adding takes each slot in order as it is ready. Without
// threads it prepares in Take.
class CPrepareAhead {
public:
    // On the adding thread: the library's parts the readers use are fetched here, under the lock.
    CPrepareAhead(HVDB* pDatabase, const CWStringArray& astrPaths, int nThreads)
        : m_pDatabase(pDatabase),
          m_pMFDB(pDatabase->GetMFDB()),
          m_pRemovable(pDatabase->GetRMDB()),
          m_astrPaths(astrPaths),
          m_spFields(m_pMFDB->CopyInfoFields())
    {
        m_aSlots.resize(size_t(astrPaths.GetCount()));
        for (int i = 0; i < nThreads; ++i)
            m_aThreads.emplace_back([this] { ReadLoop(); });
    }
    ~CPrepareAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_cvAdvance.notify_all();
        for (std::thread& thread : m_aThreads)
            thread.join();
    }
    CPrepareAhead(const CPrepareAhead&) = delete;
    CPrepareAhead& operator=(const CPrepareAhead&) = delete;

    // The path at nIndex prepared; prepared here when no thread does.
    std::unique_ptr<SPreparedFile> Take(size_t nIndex)
    {
        if (m_aThreads.empty())
            return Prepare(nIndex, m_spFields.get());
        std::unique_lock lock(m_mutex);
        m_nTaken = nIndex;
        if (m_nBlockedReaders && HasRoom(kReadAheadRefill))
            m_cvAdvance.notify_all();
        m_nWaitingFor = nIndex;
        m_cvReady.wait(lock, [&] { return m_aSlots[nIndex].bReady; });
        m_nWaitingFor = kNone;
        return std::move(m_aSlots[nIndex].spPrepared);
    }

    // The readers convert by a new copy of the library's fields once the fields changed, so
    // that the files after it are still made together. On the adding thread.
    void RefreshFields()
    {
        uint64_t nGeneration = 0;
        {
            CScopedLock lock(m_pDatabase->GetLock());
            nGeneration = m_pDatabase->GetFieldArray()->GetGeneration();
        }
        std::lock_guard lock(m_mutex);
        if (m_spFields->m_nGeneration != nGeneration)
            m_spFields = m_pMFDB->CopyInfoFields();
    }

    // A file the adding is done with: the readers free it between their reads, so that the
    // adding does not wait on it.
    void Release(std::unique_ptr<SPreparedFile> spPrepared)
    {
        if (!spPrepared || m_aThreads.empty())
            return;
        std::lock_guard lock(m_mutex);
        m_aSpent.push_back(std::move(spPrepared));
    }

private:
    struct SSlot {
        std::unique_ptr<SPreparedFile> spPrepared;
        bool bReady = false;
    };

    // Never null: a file that cannot be read has no analyzer.
    std::unique_ptr<SPreparedFile> Prepare(size_t nIndex, const SInfoFields* pFields) const
    {
        try {
            return m_pMFDB->PrepareFile(*m_pRemovable, m_astrPaths[int(nIndex)], true, 0, pFields);
        } catch (...) {
        }
        return std::make_unique<SPreparedFile>();
    }

    // Whether nSlots more paths may be prepared ahead of the adding; under the lock.
    bool HasRoom(size_t nSlots) const { return m_nNext < m_aSlots.size() && m_nNext + nSlots <= m_nTaken + kReadAhead; }

    void ReadLoop()
    {
        // Below the user interface and playback, as the job's own thread.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)),
                    NiceValueForThreadPriority(THREAD_PRIORITY_LOWEST));
        // The folders' pictures are listed once for all readers.
        CAddFileBatch batch(m_pDatabase, &m_folderLooks);
        for (;;) {
            size_t nIndex = 0;
            std::shared_ptr<const SInfoFields> spFields;
            std::vector<std::unique_ptr<SPreparedFile>> aSpent;
            {
                std::unique_lock lock(m_mutex);
                if (!HasRoom(1)) {
                    ++m_nBlockedReaders;
                    m_cvAdvance.wait(lock, [&] { return m_bStop || HasRoom(kReadAheadRefill); });
                    --m_nBlockedReaders;
                }
                if (m_bStop)
                    return;
                nIndex = m_nNext++;
                spFields = m_spFields;
                aSpent.swap(m_aSpent);
            }
            aSpent.clear();
            std::unique_ptr<SPreparedFile> spPrepared = Prepare(nIndex, spFields.get());
            bool bWanted = false;
            {
                std::lock_guard lock(m_mutex);
                m_aSlots[nIndex].spPrepared = std::move(spPrepared);
                m_aSlots[nIndex].bReady = true;
                bWanted = m_nWaitingFor == nIndex;
            }
            if (bWanted)
                m_cvReady.notify_one();
        }
    }

    HVDB* m_pDatabase;
    CMediaDatabase* m_pMFDB;
    CRemovableDB* m_pRemovable;
    const CWStringArray& m_astrPaths;
    // What the readers learn of the folders, for this run.
    CSharedFolderLooks m_folderLooks;
    // The copy of the library's fields new reads convert by; replaced under the mutex.
    std::shared_ptr<const SInfoFields> m_spFields;
    std::vector<SSlot> m_aSlots;
    std::mutex m_mutex;
    std::condition_variable m_cvAdvance;
    std::condition_variable m_cvReady;
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t m_nNext = 0;
    size_t m_nTaken = 0;
    size_t m_nWaitingFor = kNone;
    int m_nBlockedReaders = 0;
    bool m_bStop = false;
    std::vector<std::unique_ptr<SPreparedFile>> m_aSpent;
    std::vector<std::thread> m_aThreads;
};

// Every core for an import the user waits for; half of them for a background run.
int PrepareThreads(bool bBackground)
{
    const int nCores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    return bBackground ? std::max(1, nCores / 2) : nCores;
}

} // namespace

bool CSynchronizeDatabaseProcess::GetNewFiles(SImportRun& run)
{
    CLogScope scope(eLogImport, u"GetNewFiles");
    SetProgressCaption(Translate(CWString(u"Searching for files...")));
    SImportSearch search;
    HVDB* pDatabase = GetHVDB();
    if (CThumbnailsDatabase* pThumbnails = pDatabase ? pDatabase->GetThumbnailsDB() : nullptr)
        search.astrExcludes.Add(EnsureTrailingBackslash(pThumbnails->GetThumbnailFolder(), u'/'));
    CWStringArray astrIgnored;
    for (const auto& spEntry : m_spSettings->m_aFolders)
        spEntry->GetFolders(astrIgnored, search.astrExcludes, false);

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
            SearchFolder(strInclude, search, run);
    }
    ImportNewFiles(search.astrFound, run);
    if (run.imported.GetCount())
        SaveLibrary(HVDB::ECommit::Now);
    return true;
}

void CSynchronizeDatabaseProcess::SearchFolder(const CWString& strPath, SImportSearch& search, SImportRun& run)
{
    if (strPath.IsEmpty())
        return;
    struct stat st {};
    const bool bExists = ::stat(strPath.ToUtf8().c_str(), &st) == 0;
    if (strPath.Find(u"://") >= 0 || (bExists && !S_ISDIR(st.st_mode))) {
        AddFile(strPath, nullptr, search, run);
        return;
    }
    // A file or folder the user named that is not there is told in the summary.
    if (!bExists) {
        if (m_spSettings->m_bNoTypeFilter)
            run.failed.Add(strPath);
        return;
    }
    const CWString strFolder = EnsureTrailingBackslash(strPath, u'/');
    if (IsExcluded(strFolder, search.astrExcludes))
        return;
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
        if (IsStopRequested())
            break;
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
                (!bListedFolder || ::fstatat(nFolder, pszName, &st, 0) == 0))
                AddFile(strIfo, &st, search, run);
            else if (!IsExcluded(strSubFolder, search.astrExcludes))
                SearchListing(strSubFolder, search, run);
        } else if (bListedFile) {
            AddFile(strPath, nullptr, search, run, nFolder, pszName);
        } else if (S_ISREG(st.st_mode)) {
            AddFile(strPath, &st, search, run);
        }
        // Sockets, FIFOs and devices are the system's, never media.
    }
    ::closedir(pDir);
}

bool CSynchronizeDatabaseProcess::AddFile(const CWString& strPath, const struct stat* pStat, SImportSearch& search,
                                          SImportRun& run, int nFolder, const char* pszName)
{
    Throttle();
    if (!m_spSettings->m_bNoTypeFilter && !search.setFileTypes.count(GetFileTypeOfPath(strPath)))
        return false;
    if (!search.setHandled.insert(std::u16string(strPath.GetString())).second)
        return false;
    CLogScope scope(eLogImport, u"AddFile", false);
    if (search.bIgnoreSpecial && GetPathFileName(strPath).CompareNoCase(u"folder.jpg") == 0)
        return false;
    CMediaDatabase* pMFDB = GetCurrentMFDB();
    if (!pMFDB)
        return false;
    CMediaFile* pRecord = pMFDB->FindFile(strPath, static_cast<uint32_t>(-225));
    if (pRecord && pRecord->GetPendingTagWrite())
        return false;
    bool bNew = pRecord == nullptr;
    if (pRecord) {
        if (!(pRecord->GetSavedFlags() & kLibraryMembership)) {
            if (search.bIgnorePreviouslyRemoved && (pRecord->GetSavedFlags() & kSavedRemoved)) {
                ++run.nSkipped;
                scope.Log(u"Skipping Previously Removed: %s", strPath);
            } else {
                bNew = true;
            }
        }
        run.seenKeys.insert(pRecord->GetKey());
        struct stat stListed {};
        if (!pStat && pszName && ::fstatat(nFolder, pszName, &stListed, 0) == 0)
            pStat = &stListed;
        if (m_check) {
            // A path taken without a listing is looked up by the check.
            const SDiskFileInfo found = pStat ? DiskFileInfoFromStat(*pStat) : SDiskFileInfo();
            (void)m_check->CheckFile(pRecord, pStat ? &found : nullptr, run.missing, run.changed, !pStat);
        }
    }
    if (!bNew)
        return false;
    search.astrFound.Add(strPath);
    SetProgressItemText(Translate(CWString(u"Found: ")) + strPath);
    scope.Log(u"Found: %s", strPath);
    if (search.astrFound.GetCount() >= kImportFoundBatch)
        ImportNewFiles(search.astrFound, run);
    return true;
}

bool CSynchronizeDatabaseProcess::ImportNewFiles(CWStringArray& astrFound, SImportRun& run)
{
    if (astrFound.IsEmpty())
        return true;
    CLogScope scope(eLogImport, u"ImportNewFiles");
    HVDB* pDatabase = GetHVDB();
    CMediaDatabase* pMFDB = pDatabase ? pDatabase->GetMFDB() : nullptr;
    if (!pMFDB)
        return false;
    const CWString strCaption = m_pProgress ? m_pProgress->GetCaption() : CWString();
    SetProgressCaption(Translate(CWString(u"Adding files to library...")));

    {
        // One batch for the whole loop: what does not depend on the file is settled once.
        CAddFileBatch batch(pDatabase);
        CPrepareAhead readAhead(pDatabase, astrFound, PrepareThreads(IsBackground()));
        const CWString strItemFormat = Translate(CWString(u"File: %d of %d"));
        std::vector<std::unique_ptr<SPreparedFile>> aspRun;
        std::vector<const SPreparedFile*> apRun;
        for (int nStart = 0; nStart < astrFound.GetCount() && !IsStopRequested();) {
            // A run never crosses a save: each file adds at most one record to it.
            const int nToSave = kImportSaveEvery - run.imported.GetCount() % kImportSaveEvery;
            const int nEnd = std::min({astrFound.GetCount(), nStart + kAddRun, nStart + nToSave});
            aspRun.clear();
            for (int i = nStart; i < nEnd && (i == nStart || !IsStopRequested()); ++i) {
                Throttle();
                SetProgressItemText(CWString::FormatNew(strItemFormat.GetString(), i + 1, astrFound.GetCount()));
                scope.Log(u"Adding: %s", astrFound[i]);
                aspRun.push_back(readAhead.Take(static_cast<size_t>(i)));
            }
            apRun.clear();
            for (const auto& spPrepared : aspRun)
                apRun.push_back(spPrepared.get());
            const std::span<const CWString> astrRun(&astrFound[nStart], aspRun.size());
            pMFDB->AddPreparedFiles(astrRun, apRun, &run.imported, kSavedInLibrary, kListModeNewSources, true, 0,
                                    [&](size_t nFile, int nBefore, int nAfter, bool bAdded) {
                                        TakeAddedFile(astrRun[nFile], bAdded && apRun[nFile]->m_spOpened, nBefore,
                                                      nAfter, run);
                                    });
            for (auto& spPrepared : aspRun)
                readAhead.Release(std::move(spPrepared));
            readAhead.RefreshFields();
            nStart += int(apRun.size());
        }
    }
    astrFound.RemoveAll();
    if (m_pProgress)
        m_pProgress->SetCaption(strCaption);
    SetProgressItemText(CWString());
    return true;
}

void CSynchronizeDatabaseProcess::TakeAddedFile(const CWString& strPath, bool bAdded, int nBefore, int nAfter,
                                                SImportRun& run)
{
    CLogScope scope(eLogImport, u"ImportNewFiles", false);
    if (nAfter == nBefore) {
        if (!bAdded)
            run.failed.Add(strPath);
        scope.Log(bAdded ? u"    Ignored (already in database, etc.)" : u"    Failed to analyze / add");
        return;
    }
    AddNewRecords(nBefore, nAfter, run);
    if (nAfter / kImportSaveEvery > nBefore / kImportSaveEvery)
        SaveLibrary(HVDB::ECommit::Behind);
}

void CSynchronizeDatabaseProcess::AddNewRecords(int nFirst, int nEnd, SImportRun& run)
{
    CLogScope scope(eLogImport, u"ImportNewFiles");
    for (int i = nFirst; i < nEnd; ++i) {
        CMediaFile* pRecord = run.imported.GetFileAt(i);
        if (!pRecord)
            continue;
        if (scope.IsOn())
            scope.Log(u"    New File: %s", pRecord->GetString(kFieldFilename));
        if (IsPlaylistRecord(pRecord)) {
            pRecord->SetSavedFlags(kSavedPlaylistFile, true, true);
            ImportPlaylistFile(pRecord);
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
    ReadPlaylistFile(strFileName, strName, astrEntries);
    if (strName.IsEmpty())
        strName = pRecord->GetString(kFieldName);
    CMediaInfoArray entries(pDatabase);
    CMediaDatabase* pMFDB = pDatabase->GetMFDB();
    for (int i = 0; i < astrEntries.GetCount() && !IsStopRequested(); ++i) {
        SetProgressItemText(CWString::FormatNew(Translate(CWString(u"Playlist file: %d of %d")).GetString(), i + 1,
                                                astrEntries.GetCount()));
        Throttle();
        pMFDB->AddFile(astrEntries[i], &entries, pRecord->GetSavedFlags(), kListModeAppend, false, false,
                       m_spSettings->m_bForceUpdate ? kAnalyzeAlways : kAnalyzeNew, 0, 0, 0, false);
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

void CSynchronizeDatabaseProcess::SaveLibrary(HVDB::ECommit eCommit)
{
    if (HVDB* pDatabase = GetHVDB()) {
        const bool bSaved = pDatabase->Save(false, false, eCommit);
        LogLine(eLogImport, u"CSynchronizeDatabaseProcess::SaveLibrary", u"Saved library (%d)", bSaved ? 1 : 0);
    }
}

bool ReadPlaylistFile(const CWString& strFileName, CWString& strName, CWStringArray& astrEntries)
{
    strName.Empty();
    astrEntries.RemoveAll();
    CAnalyzerHelper analyzer(strFileName);
    if (!analyzer.Open(true))
        return false;
    CTagAnalyzer* pAnalyzer = analyzer.GetAnalyzer();
    for (int i = 0; i < pAnalyzer->GetEntryCount(); ++i)
        astrEntries.Add(pAnalyzer->GetFileName(i));
    // The analyzer gives no list name: the caller names the list after its file.
    return true;
}
