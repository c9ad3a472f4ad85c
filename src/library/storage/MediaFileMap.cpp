/*
 * Keeps the library's records in a hash table by file key, writes and reads them as the MEDIAFILES
 * section, and holds the undo and redo lists of grouped field changes. Changes recorded between
 * BeginChangeGroup and ConfirmChangeGroup are either kept as one undo step or put back. Keeping
 * them hands marked records to a tag saver; once that has finished, the main thread reports
 * errors, offers to remove empty folders and renews thumbnails. The shared state is guarded by the
 * database lock, while questions to the user and waits for the saver run outside it.
 */
#include "library/storage/MediaFileMap.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/HashMap.h"
#include "core/HugePages.h"
#include "core/ScopedLock.h"
#include "core/Stopwatch.h"
#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/media/FileImageHelper.h"
#include "library/media/PendingTagWrites.h"
#include "library/media/TagSaveHelper.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "library/storage/LookupMap.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/ValueHandlers.h"
#include "platform/base/ThreadId.h"
#include "platform/window/UiThread.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/folders/ProcessInfo.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/threads/SimpleWorker.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// A record made in the library is imported as one that joins it later is (SetSavedFlags): the
// recently imported list takes it whichever way the import came.
void AnnounceImported(HVDB* pDatabase, uint32_t nSavedFlags, const std::vector<CLibraryMediaFile*>& apRecords)
{
    CPlaylistsExDB* pPlaylists = (nSavedFlags & kSavedInLibrary) ? pDatabase->GetPLDB() : nullptr;
    if (!pPlaylists)
        return;
    // The list is looked up once for the whole run.
    std::vector<CMediaFile*> apImported;
    apImported.reserve(apRecords.size());
    for (CLibraryMediaFile* pRecord : apRecords) {
        // Records of another source kind are left out of the announcement.
        if (pRecord->GetSourceKind() == kSourceLibrary)
            apImported.push_back(pRecord);
    }
    pPlaylists->OnFilesImported(apImported);
}

// One less than a power of two, like the sizes Rehash picks. With 7 buckets the table grows when
// the 21st record is linked.
constexpr int kNewBucketCount = 7;
constexpr int kRecordBlockBytes = 65536;
constexpr int kSectionVersion = 1004;
constexpr int kOldestSectionVersion = 1000;
// Sections of this version and later put the source kind before each record; ReadRecord reads none
// from older ones.
constexpr int kLastVersionWithKinds = 1004;
// Even an empty section gets a usable table: 17 makes Rehash choose 31 buckets.
constexpr int kMinLoadBuckets = 17;
// A count beyond this is a damaged file, not a library.
constexpr int kMaxLoadedRecords = 16 * 1024 * 1024;
// Memory and buckets a load sets aside before it has read a record: a damaged count must not
// claim gigabytes up front; a real library past this grows as it goes.
constexpr int kMaxPresizedRecords = 1024 * 1024;
// Applied when a group opens, before the new group is added, so the history can hold 65.
constexpr int kMaxHistory = 64;
// Above this many files the question gains a note about the time needed. Whether to ask at all is
// decided by the threshold passed to ConfirmChangeGroup.
constexpr int kAskAlwaysAbove = 100;
// Includes the closing line that counts the errors left out.
constexpr int kMaxReportedErrors = 32;
// Limits only what the question lists; a yes covers the folders beyond it too.
constexpr int kMaxListedFolders = 10;

// The pages of a load's record memory are first touched this many bytes to a job.
constexpr size_t kTouchJobBytes = size_t(4) << 20;
// The names a thread of the file-name lookup's build reads at a time; a thread of its own
// costs more than it saves below two such chunks.
constexpr int kLookupChunkRecords = 4096;

// Takes the first-touch faults of fresh memory on the process's cores at once rather than
// one record at a time on the loading thread.
void TouchInParallel(uint8_t* pMemory, size_t nBytes)
{
    // Rounded up so that a partial last piece gets its own job: 9 MB makes three jobs, the last
    // touching 1 MB. Jobs are numbered from 0, hence nJobs - 1 below.
    const int nJobs = int((nBytes + kTouchJobBytes - 1) / kTouchJobBytes);
    CSimpleWorker(std::min(nJobs, GetUsableCoreCount()))
        .Run(
            [&](int nJob) {
                const size_t nStart = size_t(nJob) * kTouchJobBytes;
                TouchPages(pMemory + nStart, std::min(kTouchJobBytes, nBytes - nStart));
            },
            nJobs - 1);
}

struct SGroupSummary {
    int m_nFiles = 0;
    bool m_bFilenames = false;
    CWString m_strDetail;
};

// Needs a group with at least one change, because the end of the field list is cut off without a
// check. ConfirmChangeGroup drops empty groups before it calls this.
SGroupSummary SummarizeGroup(const CChangeGroup& group)
{
    SGroupSummary summary;
    std::vector<int> aKeys;
    aKeys.reserve(size_t(group.m_aChanges.GetCount()));
    CStringMapNoCase<int> mapFieldNames;
    const CWString* pLastName = nullptr;
    for (const SFieldChange& change : group.m_aChanges) {
        aKeys.push_back(change.m_nKey);
        // A tool changes one field of many files: the name is looked at once per run.
        if (pLastName && change.m_strFieldName == *pLastName)
            continue;
        // Points into the group's own array, which stays unchanged during the loop.
        pLastName = &change.m_strFieldName;
        // The map serves as a set that ignores case, so a field is listed once however often it
        // changed.
        mapFieldNames.SetAt(change.m_strFieldName, 1);
        summary.m_bFilenames |= change.m_strFieldName.CompareNoCase(kFieldFilename) == 0;
    }
    // A file with several changes counts once: keys 5, 3, 5 sort to 3, 5, 5 and leave two after
    // unique, which needs equal keys side by side.
    std::sort(aKeys.begin(), aKeys.end());
    summary.m_nFiles = int(std::unique(aKeys.begin(), aKeys.end()) - aKeys.begin());
    summary.m_strDetail = CWString::FormatNew(
        Translate(u"Changes have been made to %d files. (modified fields: ").GetString(), summary.m_nFiles);
    for (const auto& node : mapFieldNames)
        summary.m_strDetail.AppendFormat(u"%s, ", node.m_key);
    // Takes off the last ", ", so "Artist, Album, " ends as "Artist, Album)".
    summary.m_strDetail = summary.m_strDetail.Left(summary.m_strDetail.GetLength() - 2) + u")";
    return summary;
}

bool AskToKeepChanges(const SGroupSummary& summary)
{
    CWString strQuestion = summary.m_strDetail + Translate(u"\r\n\r\nAre you sure you want to keep these changes?\r\n");
    if (summary.m_bFilenames)
        strQuestion += Translate(u"\r\nNOTE: Changing filenames will move disk files to the new location.");
    if (summary.m_nFiles > kAskAlwaysAbove)
        strQuestion += Translate(u"\r\nNOTE: Updating tag information for this many files could take a long time.");
    return AskMessageBox(strQuestion, Translate(u"Confirm Library Changes"), MB_YESNO, IDYES) == IDYES;
}

} // namespace

CMediaFileMap::CMediaFileMap(HVDB* pDatabase)
    : m_pDatabase(pDatabase),
      m_filenameField(kFieldFilename),
      m_spRecordPool(CRefPtr<CBlockAllocator>::Adopt(new CBlockAllocator(kRecordBlockBytes, sizeof(CLibraryMediaFile))))
{
    // The table must have buckets before the first record is linked, since the bucket index is a
    // remainder by their number.
    m_aBuckets.SetSize(kNewBucketCount);
    m_nBuckets = kNewBucketCount;
}

CMediaFileMap::~CMediaFileMap()
{
    // A flush posted to the UI thread may still be waiting with a pointer to this map; it checks
    // the flag first and then does nothing.
    m_spAlive->store(false);
    // The root empties the table before it unloads; records still here could not be reached
    // by anyone once the map is gone, so they go with it.
    DestroyAllRecords();
}

// ---- The table

void CMediaFileMap::Rehash(int nCount)
{
    // Never sized below the records already present. The cap at 2^29 keeps the doubling below
    // within the range of an int.
    const int nTarget = std::min(std::max(nCount, m_nCount), 1 << 29);
    // Finds the smallest power of two above the target, and the table takes one bucket less: a
    // target of 21 gives 32 and so 31 buckets, a target of 7 gives 7.
    int nPower = 2;
    while (nPower <= nTarget)
        nPower <<= 1;
    CDynArray<CMediaFile*> aOld;
    // The old chains are taken out whole, and the records are then relinked in place: none is
    // copied or moved, so pointers to them stay good.
    aOld.Swap(m_aBuckets);
    m_nBuckets = nPower - 1;
    m_aBuckets.SetSize(m_nBuckets);
    for (CMediaFile* pHead : aOld) {
        for (CMediaFile* pRecord = pHead; pRecord;) {
            // Read before the record joins its new chain, which overwrites the link.
            CMediaFile* pNext = pRecord->m_pChainNext;
            // The key is taken as unsigned so that a negative one still gives an index inside the
            // table.
            CMediaFile*& pBucket = m_aBuckets[int(uint32_t(pRecord->GetKey()) % uint32_t(m_nBuckets))];
            pRecord->m_pChainNext = pBucket;
            pBucket = pRecord;
            pRecord = pNext;
        }
    }
}

// Puts the record at the head of its chain. The caller holds the database lock and makes sure the
// record isn't linked yet; neither is checked here.
void CMediaFileMap::Link(CMediaFile* pRecord)
{
    CMediaFile*& pBucket = m_aBuckets[int(uint32_t(pRecord->GetKey()) % uint32_t(m_nBuckets))];
    pRecord->m_pChainNext = pBucket;
    pRecord->m_bInTable = true;
    pBucket = pRecord;
    // Grows at an average of three records a bucket: with 7 buckets the 21st record leads to 31.
    // This comes last because Rehash replaces the bucket array and leaves pBucket referring to
    // nothing usable.
    if (++m_nCount >= 3 * m_nBuckets)
        Rehash(m_nCount);
}

bool CMediaFileMap::Unlink(CMediaFile* pRecord)
{
    // Walks the links rather than the records, so taking out the head of a chain needs no case of
    // its own. A record that isn't found leaves the table and the count as they were.
    CMediaFile** ppLink = &m_aBuckets[int(uint32_t(pRecord->GetKey()) % uint32_t(m_nBuckets))];
    while (*ppLink && *ppLink != pRecord)
        ppLink = &(*ppLink)->m_pChainNext;
    if (!*ppLink)
        return false;
    *ppLink = pRecord->m_pChainNext;
    pRecord->m_pChainNext = nullptr;
    pRecord->m_bInTable = false;
    --m_nCount;
    return true;
}

void CMediaFileMap::DestroyRecord(CMediaFile* pRecord)
{
    // Library records sit in pool memory and must not be deleted one by one, while aggregates come
    // from the heap. The flag has to be read before the destructor runs.
    if (pRecord->GetStateFlags() & kStateFromPool) {
        std::destroy_at(pRecord); // the memory stays in the pool
        return;
    }
    // Deletes the heap record at the end of the scope.
    std::unique_ptr<CMediaFile> pHeapRecord(pRecord);
}

void CMediaFileMap::DestroyAllRecords()
{
    for (CMediaFile*& pHead : m_aBuckets) {
        // The bucket is emptied before its records go, and each next link is read before the
        // record holding it is destroyed.
        for (CMediaFile* pRecord = std::exchange(pHead, nullptr); pRecord;) {
            CMediaFile* pNext = pRecord->m_pChainNext;
            pRecord->m_pChainNext = nullptr;
            pRecord->m_bInTable = false;
            DestroyRecord(pRecord);
            pRecord = pNext;
        }
    }
    m_nCount = 0;
    // Records taken out with RemoveFile but not destroyed then have waited here. The pool's memory
    // itself isn't released by this method; RemoveAll does that afterwards.
    for (CMediaFile* pRecord : m_aRemovedRecords)
        DestroyRecord(pRecord);
    m_aRemovedRecords.RemoveAll();
}

void* CMediaFileMap::AllocRecordMemory()
{
    void* pMemory = m_spRecordPool->Alloc();
    // Turned into an exception so that the placement new of the callers doesn't get a null
    // address.
    if (!pMemory)
        throw std::bad_alloc();
    return pMemory;
}

CMediaFile* CMediaFileMap::CreateFile(int nKind, uint32_t nSavedFlags, CMediaFile* pTemplate)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // An unknown kind is refused before a key is used up for it.
    if (nKind != kSourceLibrary && nKind != kSourceAggregate)
        return nullptr;
    const int nKey = m_pDatabase->GetMFDB()->NewFileKey();
    CMediaFile* pRecord;
    if (nKind == kSourceLibrary) {
        pRecord = new (AllocRecordMemory()) CLibraryMediaFile(nKey, m_pDatabase, nSavedFlags);
        // DestroyRecord relies on this flag: without it the record would be deleted as if it were
        // a heap object.
        pRecord->AddStateFlags(kStateFromPool);
    } else {
        pRecord = std::make_unique<CAggregateMediaFile>(nKey, m_pDatabase, nSavedFlags).release();
    }
    InsertFile(pRecord);
    // Copied after the insertion, so the values are set on a record that a lookup by key already
    // finds.
    if (pTemplate)
        CopyTemplateValues(pRecord, pTemplate);
    return pRecord;
}

CMediaFile* CMediaFileMap::CreateFileWithValues(uint32_t nSavedFlags, std::span<CLibraryField* const> apFields,
                                                std::span<const CWString> aValues)
{
    CDynArray<CMediaFile*> apCreated;
    // Values beyond the number of fields are cut off, and the count of one is passed on, so a
    // record is made even when no fields are given.
    CreateFilesWithValues(nSavedFlags, apFields, aValues.first(std::min(aValues.size(), apFields.size())), apCreated,
                          1);
    return apCreated.IsEmpty() ? nullptr : apCreated[0];
}

void CMediaFileMap::CreateFilesWithValues(uint32_t nSavedFlags, std::span<CLibraryField* const> apFields,
                                          std::span<const CWString> aValues, CDynArray<CMediaFile*>& aCreated)
{
    // The values lie record after record, in the order of the fields: 3 fields and 7 values make
    // two records and the seventh value is ignored. Without fields there is nothing to divide by
    // and no record is made.
    if (!apFields.empty())
        CreateFilesWithValues(nSavedFlags, apFields, aValues, aCreated, aValues.size() / apFields.size());
}

void CMediaFileMap::CreateFilesWithValues(uint32_t nSavedFlags, std::span<CLibraryField* const> apFields,
                                          std::span<const CWString> aValues, CDynArray<CMediaFile*>& aCreated,
                                          size_t nRecords)
{
    if (nRecords == 0)
        return;
    CScopedLock lock(m_pDatabase->GetLock());
    const std::vector<CLibraryMediaFile*> apRecords = LinkNewRecords(nSavedFlags, nRecords);
    std::vector<std::span<const CWString>> aRecordValues(nRecords);
    // A record whose values aren't all there gets an empty list rather than a part: two fields
    // with one value leave the single record's list empty.
    for (size_t nRecord = 0; nRecord < nRecords && (nRecord + 1) * apFields.size() <= aValues.size(); ++nRecord)
        aRecordValues[nRecord] = aValues.subspan(nRecord * apFields.size(), apFields.size());
    CLibraryMediaFile::SetNewRecordValues(apRecords, apFields, aRecordValues, true);
    aCreated.Reserve(aCreated.GetCount() + int(nRecords));
    for (CLibraryMediaFile* pRecord : apRecords)
        aCreated.Add(pRecord);
    // Comes after the values are set, so the playlists are told of records that already have them.
    AnnounceImported(m_pDatabase, nSavedFlags, apRecords);
}

void CMediaFileMap::CreateFilesWithRows(uint32_t nSavedFlags, std::span<const SNewRecordRow> aRows,
                                        CDynArray<CMediaFile*>& aCreated, std::vector<bool>* pabAsGiven)
{
    // Done before the early return, so the caller gets one entry for each row, even for none.
    if (pabAsGiven)
        pabAsGiven->assign(aRows.size(), false);
    if (aRows.empty())
        return;
    CScopedLock lock(m_pDatabase->GetLock());
    const std::vector<CLibraryMediaFile*> apRecords = LinkNewRecords(nSavedFlags, aRows.size());
    // Rows with the same fields, in the order of their first row, take their values together.
    std::vector<bool> abDone(aRows.size(), false);
    // Each pass gathers the rows whose field list equals that of the first row not yet done. Rows
    // with {Name}, {Artist}, {Name} make two groups: rows 0 and 2, then row 1. The same fields in
    // another order form a group of their own.
    for (size_t nFirst = 0; nFirst < aRows.size(); ++nFirst) {
        if (abDone[nFirst])
            continue;
        const std::span<CLibraryField* const> apFields = aRows[nFirst].apFields;
        std::vector<CLibraryMediaFile*> apGroup;
        std::vector<size_t> anGroupRows;
        // The rows' own values: nothing is copied.
        std::vector<std::span<const CWString>> aValues;
        for (size_t nRow = nFirst; nRow < aRows.size(); ++nRow) {
            const SNewRecordRow& row = aRows[nRow];
            if (abDone[nRow] || !std::equal(apFields.begin(), apFields.end(), row.apFields.begin(), row.apFields.end()))
                continue;
            abDone[nRow] = true;
            apGroup.push_back(apRecords[nRow]);
            anGroupRows.push_back(nRow);
            aValues.push_back(row.aValues);
        }
        std::vector<bool> abAsGiven;
        CLibraryMediaFile::SetNewRecordValues(apGroup, apFields, aValues, true, pabAsGiven ? &abAsGiven : nullptr);
        // The answers come back by place in the group and are put back by row: in a group of rows
        // 0 and 2, the second answer goes to entry 2.
        for (size_t n = 0; pabAsGiven && n < anGroupRows.size(); ++n)
            (*pabAsGiven)[anGroupRows[n]] = abAsGiven[n];
    }
    // Added in the order of the rows, whatever groups they were handled in.
    aCreated.Reserve(aCreated.GetCount() + int(apRecords.size()));
    for (CLibraryMediaFile* pRecord : apRecords)
        aCreated.Add(pRecord);
    AnnounceImported(m_pDatabase, nSavedFlags, apRecords);
}

// Makes library records in pool memory and links them, without values. The caller holds the
// database lock and sets the values afterwards, including the import date that the constructor
// leaves out here.
std::vector<CLibraryMediaFile*> CMediaFileMap::LinkNewRecords(uint32_t nSavedFlags, size_t nRecords)
{
    CMediaDatabase* pMFDB = m_pDatabase->GetMFDB();
    std::vector<CLibraryMediaFile*> apRecords(nRecords);
    // The records go into the table together; the values stamp the import date once a batch.
    for (CLibraryMediaFile*& pRecord : apRecords) {
        pRecord = new (AllocRecordMemory())
            CLibraryMediaFile(pMFDB->NewFileKey(), m_pDatabase, nSavedFlags, CLibraryMediaFile::SStampLater());
        pRecord->AddStateFlags(kStateFromPool);
        Link(pRecord);
    }
    // Marked once for the whole run, which is why the loop calls Link and not InsertFile.
    pMFDB->SetChangedFull();
    if (nSavedFlags & kAlbumSources)
        pMFDB->SetAlbumAnalysisPending();
    return apRecords;
}

void CMediaFileMap::CopyTemplateValues(CMediaFile* pRecord, CMediaFile* pTemplate)
{
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    for (int i = 0; i < pFields->GetCount(); ++i) {
        CLibraryField* pField = pFields->GetAt(i);
        const CWString strValue = pTemplate->GetValueOfField(pField);
        // An empty template value is skipped, so it can't wipe out something the new record
        // already has.
        if (strValue.IsNotEmpty())
            pRecord->SetFieldValue(pField, strValue, false);
    }
}

void CMediaFileMap::InsertFile(CMediaFile* pRecord)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // Linking a record a second time could make its chain point back to itself, and a walk along
    // it would not end.
    assert(!pRecord->m_bInTable && "record inserted twice");
    Link(pRecord);
    CMediaDatabase* pMFDB = m_pDatabase->GetMFDB();
    pMFDB->SetChangedFull();
    if (pRecord->GetSavedFlags() & kAlbumSources)
        pMFDB->SetAlbumAnalysisPending();
}

// Takes the record out of the table and returns false if it wasn't in it. With bDestroyNow the
// pointer is dead on return; otherwise the record is parked until DestroyAllRecords, so pointers
// held elsewhere can still be read.
bool CMediaFileMap::RemoveFile(CMediaFile* pRecord, bool bDestroyNow)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // While RemoveAll is destroying the records, a removal asked for on the way must not touch the
    // chains it is walking.
    if (m_bClearing || !pRecord || !pRecord->m_bInTable || !Unlink(pRecord))
        return false;
    pRecord->SetSavedFlags(kSavedTemporary, true);
    m_pDatabase->NoteChange();
    if (bDestroyNow)
        DestroyRecord(pRecord);
    else
        m_aRemovedRecords.Add(pRecord);
    return true;
}

CMediaFile* CMediaFileMap::GetFile(int nKey) const
{
    // The key -1 stands for no record.
    if (nKey == -1)
        return nullptr;
    // Several methods here call this while they already hold the lock, so the lock has to let its
    // owner in again.
    CScopedLock lock(m_pDatabase->GetLock());
    return GetFileLocked(nKey);
}

// The lookup for callers that hold the database lock already; an unknown key gives null.
CMediaFile* CMediaFileMap::GetFileLocked(int nKey) const
{
    if (nKey == -1 || m_nBuckets == 0)
        return nullptr;
    CMediaFile* pRecord = m_aBuckets[int(uint32_t(nKey) % uint32_t(m_nBuckets))];
    while (pRecord && pRecord->GetKey() != nKey)
        pRecord = pRecord->m_pChainNext;
    return pRecord;
}

// The lookup map answers with a record's key, and GetFile turns that into the record, or into null
// when nothing matched.
CMediaFile* CMediaFileMap::FindFileByFilename(const CWString& strFilename, uint32_t nSavedMask)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLibraryField* pField = FilenameFieldLocked();
    if (!pField)
        return nullptr;
    // The "Filename" store's lookup map compares file names exactly: on Linux 'a.mp3' and
    // 'A.mp3' are two files.
    return GetFile(pField->GetDataHolder()->GetLookupMap()->FindFirst(strFilename, nSavedMask));
}

void CMediaFileMap::FindFilesByFilename(std::span<const CWString> aFilenames, uint32_t nSavedMask,
                                        std::vector<CMediaFile*>& apFound)
{
    // Sized before anything can return, so entry i belongs to name i in every case and is null
    // where no record was found.
    apFound.assign(aFilenames.size(), nullptr);
    CScopedLock lock(m_pDatabase->GetLock());
    CLibraryField* pField = FilenameFieldLocked();
    if (!pField)
        return;
    std::vector<int> anKeys(aFilenames.size());
    pField->GetDataHolder()->GetLookupMap()->FindFirstOfEach(aFilenames, nSavedMask, anKeys);
    for (size_t i = 0; i < aFilenames.size(); ++i)
        apFound[i] = GetFileLocked(anKeys[i]);
}

// The names are read in one hold of the lock, on the process's cores where that is safe, and
// the lookup is then built from their hashes without it: the main window's steps, which take
// the lock often, wait for it once and briefly. It is installed only when nothing it was built
// from changed meanwhile; else it is built whole under the lock. Readers never see a part.
void CMediaFileMap::PrepareFindByFilename()
{
    CStopwatch stopwatch;
    // Notes the state the names were read in, to be compared before the finished map is installed.
    SLookupSource source;
    std::vector<CDataHolderLookupMap::SKeyHash> aHashes;
    double dLockedMs = 0;
    int nThreads = 1;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        CStopwatch locked;
        CLibraryField* pField = FilenameFieldLocked();
        // Leaves early when a map is already there, since a second one would gain nothing.
        if (!pField || pField->GetDataHolder()->HasLookupMap())
            return;
        source.m_pHolder = pField->GetDataHolder();
        // Loaded up front, before several threads start reading from the holder.
        source.m_pHolder->Load();
        nThreads = HashFilenames(*source.m_pHolder, aHashes);
        // Taken in the same hold of the lock as the names, so that the stamps describe exactly the
        // state that was hashed.
        source.m_nTableStamp = m_pDatabase->GetFieldTableStamp();
        source.m_nChangeRevision = m_pDatabase->GetChangeRevision();
        source.m_nValueRevision = source.m_pHolder->GetValueRevision();
        source.m_nCount = m_nCount;
        dLockedMs = locked.ElapsedMs();
    }
    auto spLookup = std::make_unique<CDataHolderLookupMap>(m_pDatabase, source.m_pHolder);
    // From here to the next lock the work uses only the hashes and no record, so records may
    // change or go meanwhile.
    spLookup->Clear(int(aHashes.size()));
    spLookup->AddHashes(aHashes);
    // The comparison and the installation share one hold of the lock; otherwise a change could
    // slip in between them.
    CScopedLock lock(m_pDatabase->GetLock());
    if (!LookupSourceHolds(source))
        return PrepareFindByFilenameWhole();
    (void)source.m_pHolder->AdoptLookupMap(std::move(spLookup));
    LogLine(eLogDatabase, u"CMediaFileMap::PrepareFindByFilename",
            u"Names: %d; read under the lock on %d threads in %.1f ms; ready in %.1f ms", int(aHashes.size()), nThreads,
            dLockedMs, stopwatch.ElapsedMs());
}

// Fills one hash per record and returns the number of threads used. The caller holds the lock
// throughout, which keeps the records in place while other threads read them.
int CMediaFileMap::HashFilenames(CDataHolder& holder, std::vector<CDataHolderLookupMap::SKeyHash>& aHashes) const
{
    CDynArray<CMediaFile*> aRecords;
    GetAllFiles(aRecords, UINT32_MAX);
    const int nRecords = aRecords.GetCount();
    // Sized before the threads start: each writes only the entries of its own chunks, so they need
    // no lock among themselves.
    aHashes.resize(size_t(nRecords));
    // Rounded up: 10000 records make three chunks, the last running from 8192 to 9999.
    const int nChunks = (nRecords + kLookupChunkRecords - 1) / kLookupChunkRecords;
    const auto fnHashChunk = [&](int nChunk) {
        CWString strText;
        const int nEnd = std::min(nRecords, (nChunk + 1) * kLookupChunkRecords);
        for (int i = nChunk * kLookupChunkRecords; i < nEnd; ++i) {
            // A record without a stored name is hashed as an empty text, so its entry isn't left
            // unfilled.
            if (!holder.GetStoredText(aRecords[i], &strText))
                strText.Empty();
            aHashes[size_t(i)] = CDataHolderLookupMap::HashOf(aRecords[i]->GetKey(), strText);
        }
    };
    // The threads read for this one, which holds the lock: only while no name's reading takes
    // it. Small chunks, taken in turn, let the others make up for a thread the system holds back.
    CValueHandlerSet handlers(m_pDatabase);
    const bool bShared = static_cast<CFilenameValueHandler&>(handlers.Get(eHandlerFilename)).ReadsWithoutLock();
    // Half the chunks at most, to give a thread two of them on average: five chunks allow two
    // threads. When reading a name may take the lock, one thread does it all, because the others
    // would wait for the lock held here.
    CSimpleWorker worker(bShared ? std::min(GetUsableCoreCount(), nChunks / 2) : 1);
    worker.Run(fnHashChunk, nChunks - 1);
    return worker.GetJobCount();
}

void CMediaFileMap::PrepareFindByFilenameWhole()
{
    CScopedLock lock(m_pDatabase->GetLock());
    // Called for its effect alone: asking the holder for the map makes it build one.
    if (CLibraryField* pField = FilenameFieldLocked())
        (void)pField->GetDataHolder()->GetLookupMap();
}

bool CMediaFileMap::LookupSourceHolds(const SLookupSource& source) const
{
    // The holder goes with its field table: it is read only while the table's stamp holds.
    return m_pDatabase->GetFieldTableStamp() == source.m_nTableStamp &&
           m_pDatabase->GetChangeRevision() == source.m_nChangeRevision && m_nCount == source.m_nCount &&
           source.m_pHolder->GetValueRevision() == source.m_nValueRevision;
}

// Replaces the contents of aOut with the records that have at least one flag of the mask. They
// come in bucket order, which Rehash changes, so callers must not count on it.
void CMediaFileMap::GetAllFiles(CDynArray<CMediaFile*>& aOut, uint32_t nSavedMask) const
{
    CScopedLock lock(m_pDatabase->GetLock());
    aOut.RemoveAll();
    aOut.Reserve(m_nCount);
    for (CMediaFile* pHead : m_aBuckets) {
        for (CMediaFile* pRecord = pHead; pRecord; pRecord = pRecord->m_pChainNext) {
            if (pRecord->GetSavedFlags() & nSavedMask)
                aOut.Add(pRecord);
        }
    }
}

// Visits every linked record, also those without saved flags, which GetAllFiles leaves out. The
// caller holds the lock, and fn must not add or remove records, since that changes the chains
// being walked.
void CMediaFileMap::ForEachFileLocked(const std::function<void(const CMediaFile*)>& fn) const
{
    for (const CMediaFile* pHead : m_aBuckets) {
        for (const CMediaFile* pRecord = pHead; pRecord; pRecord = pRecord->m_pChainNext)
            fn(pRecord);
    }
}

void CMediaFileMap::RemoveAll()
{
    CScopedLock lock(m_pDatabase->GetLock());
    m_bClearing = true;
    DestroyAllRecords();
    m_pDatabase->NoteChange();
    // Follows the destructors, which still need the memory the records stand in.
    m_spRecordPool->FreeAll();
    m_nNextRow = 0;
    m_nHighestLoadedKey = 0;
    // The changes name records by key. Left in place, they could be applied to other records that
    // a later load brings in under the same keys.
    m_aHistory.RemoveAll();
    m_aRedo.RemoveAll();
    // The open group went with the history. RecordChange would otherwise look for it at the end of
    // an empty list.
    m_nChangeGroupOwner = 0;
    m_aLegacyMemberships.RemoveAll();
    m_bClearing = false;
}

// ---- The MEDIAFILES section

bool CMediaFileMap::SaveMediaFiles(CMediaFileIOSave& stream)
{
    CLogScope scope(eLogDatabase, u"CMediaFileMap::SaveMediaFiles");
    CScopedLock lock(m_pDatabase->GetLock());
    CAllFilesSortedUse sorted(m_pDatabase->GetMFDB());
    SaveMediaFilesLocked(stream, sorted.Get());
    return true;
}

// Writes the marker, the version and the count, then the kind and contents of each record.
// LoadMediaFiles reads in this order, so a change here needs a new version and a matching reader.
void CMediaFileMap::SaveMediaFilesLocked(CMediaFileIOSave& stream, const CDynArray<CMediaFile*>& aSortedRecords)
{
    stream.WriteString(u"MEDIAFILES");
    stream.WriteInt(kSectionVersion);
    stream.WriteInt(aSortedRecords.GetCount());
    for (CMediaFile* pRecord : aSortedRecords) {
        stream.WriteInt(pRecord->GetSourceKind());
        pRecord->SaveRecord(stream);
    }
}

bool CMediaFileMap::LoadMediaFiles(CMediaFileIOLoad& stream)
{
    CLogScope scope(eLogDatabase, u"CMediaFileMap::LoadMediaFiles");
    CScopedLock lock(m_pDatabase->GetLock());
    // Comes before any check, so a section that is refused leaves an empty map and not the former
    // records.
    RemoveAll();
    m_nUnreadRecords = 0;
    if (stream.ReadString() != CWString(u"MEDIAFILES"))
        return false;
    const int nVersion = stream.ReadInt();
    if (nVersion < kOldestSectionVersion)
        return false;
    const int nCount = stream.ReadInt();
    // Thrown outside the try block below, so a senseless count reaches the caller as an exception
    // and not as a partly read library.
    if (nCount < 0 || nCount > kMaxLoadedRecords)
        throw CFileException();
    const int nPresize = std::min(nCount, kMaxPresizedRecords);
    // The records the count announces get one piece of the pool, in order, and the rest
    // pieces of their own.
    const size_t nPresizedBytes = size_t(nPresize) * sizeof(CLibraryMediaFile);
    // At least one byte is asked for, so that an empty section passes the same null check.
    auto* pPresized = static_cast<uint8_t*>(m_spRecordPool->Alloc(std::max<size_t>(nPresizedBytes, 1)));
    if (!pPresized)
        throw std::bad_alloc();
    TouchInParallel(pPresized, nPresizedBytes);
    // Sized once for the announced records: 100000 give 131071 buckets, and Link has no reason to
    // grow the table before three times that many are in it.
    Rehash(std::max(nPresize, kMinLoadBuckets));
    // Declared outside the try block because it still has to tell how many records were read when
    // reading breaks off.
    int nRead = 0;
    try {
        for (; nRead < nCount; ++nRead)
            ReadRecord(stream, nVersion,
                       nRead < nPresize ? pPresized + size_t(nRead) * sizeof(CLibraryMediaFile) : nullptr);
    } catch (const CFileException&) {
        // The records read whole stay: the caller reports the rest as lost.
    }
    // If 1000 records are announced and the 701st can't be read, 700 count as read and 300 as
    // unread, and the method still returns true. Records read but dropped by ReadRecord aren't
    // counted as unread.
    m_nUnreadRecords = nCount - nRead;
    CMediaDatabase* pMFDB = m_pDatabase->GetMFDB();
    pMFDB->SetChangedFull();
    pMFDB->SetAlbumAnalysisPending();
    scope.Log(u"Version: %d; Records read: %d; Records kept: %d", nVersion, nRead, m_nCount);
    return true;
}

// Reads one record into pMemory, or into a pool block of its own when that is null. A record that
// isn't kept leaves its place in the presized piece unused.
void CMediaFileMap::ReadRecord(CMediaFileIOLoad& stream, int nVersion, void* pMemory)
{
    if (nVersion >= kLastVersionWithKinds && stream.ReadInt() != kSourceLibrary)
        return; // an aggregate stores nothing
    // The lock is held for the whole load: the row is taken without asking for it again.
    CMediaFile* pRecord = new (pMemory ? pMemory : AllocRecordMemory())
        CLibraryMediaFile(stream, m_pDatabase, nVersion, TakeNextRowIndex());
    // Set before the flags are judged, since a record dropped below goes through DestroyRecord,
    // which needs to know where it came from.
    pRecord->AddStateFlags(kStateFromPool);
    pRecord->SetSavedFlagsRaw(pRecord->GetSavedFlags() & kSavedLoadMask);
    const uint32_t nFlags = pRecord->GetSavedFlags();
    // With no flag left, or just the temporary one, the record belongs nowhere in the library and
    // isn't linked.
    if (nFlags == 0 || nFlags == kSavedTemporary) {
        DestroyRecord(pRecord);
        return;
    }
    m_nHighestLoadedKey = std::max(m_nHighestLoadedKey, pRecord->GetKey());
    Link(pRecord);
}

void CMediaFileMap::AddLegacyMembership(const SPlaylistMembership& membership)
{
    CScopedLock lock(m_pDatabase->GetLock());
    m_aLegacyMemberships.Add(membership);
}

// ---- Change groups

bool CMediaFileMap::BeginChangeGroup(int nExpectedChanges)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (m_nChangeGroupOwner != 0)
        return false;
    // The oldest groups stand at the front and are the ones dropped.
    if (m_aHistory.GetCount() > kMaxHistory)
        m_aHistory.RemoveRange(0, m_aHistory.GetCount() - kMaxHistory);
    m_nChangeGroupOwner = GetCurrentThreadId();
    auto pGroup = std::make_unique<CChangeGroup>();
    pGroup->m_aChanges.Reserve(nExpectedChanges, true);
    // The open group is the last entry of the history; RecordChange and ConfirmChangeGroup find it
    // by that place.
    m_aHistory.Add(std::move(pGroup));
    return true;
}

bool CMediaFileMap::RecordChange(int nKey, const CWString& strFieldName, const CWString& strOldValue,
                                 const CWString& strNewValue, bool bNotify)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // Only the thread that opened the group adds to it, so edits made elsewhere meanwhile don't
    // end up in its undo step. A key that isn't in the table is refused as well.
    if (!bNotify || m_nChangeGroupOwner != GetCurrentThreadId() || !GetFile(nKey))
        return false;
    m_aHistory[m_aHistory.GetCount() - 1]->m_aChanges.Add({nKey, strFieldName, strOldValue, strNewValue});
    return true;
}

bool CMediaFileMap::ConfirmChangeGroup(int nThreshold)
{
    std::unique_ptr<CChangeGroup> pGroup;
    SGroupSummary summary;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        if (m_nChangeGroupOwner == 0)
            return false;
        m_nChangeGroupOwner = 0;
        // The closed group leaves the history while the user is asked, so that the question
        // runs without the database lock and nothing else can undo or drop it meanwhile.
        pGroup = std::move(m_aHistory[m_aHistory.GetCount() - 1]);
        m_aHistory.RemoveAtOne(m_aHistory.GetCount() - 1);
        // An empty group is dropped for good and leaves no undo step.
        if (pGroup->m_aChanges.IsEmpty())
            return false;
        summary = SummarizeGroup(*pGroup);
    }
    // A negative threshold means no question. With a threshold of 10, eleven changed files bring
    // it up, and so do two files if a file name is among the changes; a single renamed file
    // doesn't.
    const bool bAsk = nThreshold >= 0 &&
                      (summary.m_nFiles > nThreshold || (summary.m_nFiles >= 2 && summary.m_bFilenames));
    if (bAsk && !AskToKeepChanges(summary)) {
        CScopedLock lock(m_pDatabase->GetLock());
        // The user said no: the old values go back without notification, and the group isn't
        // returned to the history.
        ApplyGroup(*pGroup, true, false);
        m_aRedo.RemoveAll();
        return false;
    }
    {
        CScopedLock lock(m_pDatabase->GetLock());
        // What the changes set off waits until they are sure to stay, so a refused group needs
        // none of it taken back.
        HandleKeptChanges(*pGroup);
        // A group kept in the history holds no more room than its changes need.
        if (pGroup->m_aChanges.GetCapacity() > 2 * pGroup->m_aChanges.GetCount())
            pGroup->m_aChanges = CDynArray<SFieldChange>(pGroup->m_aChanges);
        m_aHistory.Add(std::move(pGroup));
        // The groups to redo were recorded against values that this newer group may have changed.
        m_aRedo.RemoveAll();
    }
    // Comes after the group is closed, as a flush does nothing while one is open, and outside the
    // lock, as it may show messages.
    FlushPendingTagWrites(false, 1);
    return true;
}

void CMediaFileMap::HandleKeptChanges(const CChangeGroup& group)
{
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    // A run of changes to one field finds the field and what its change sets off once.
    const CWString* pLastName = nullptr;
    CLibraryField* pField = nullptr;
    CMediaFile::SFieldChangeKind kind;
    for (const SFieldChange& change : group.m_aChanges) {
        if (!pLastName || !(change.m_strFieldName == *pLastName)) {
            pLastName = &change.m_strFieldName;
            pField = pFields->FindField(change.m_strFieldName);
            // For an unknown field name the former kind stays, but it isn't used, since the
            // changes of that run are skipped below.
            if (pField)
                kind = CMediaFile::GetFieldChangeKind(pField);
        }
        // Looked up again because the record may have been removed while the question was on
        // screen.
        CMediaFile* pRecord = GetFile(change.m_nKey);
        if (pRecord && pField)
            pRecord->OnFieldChanged(pField, kind, change.m_strOldValue);
    }
}

void CMediaFileMap::ApplyGroup(const CChangeGroup& group, bool bOldValues, bool bNotify)
{
    // A field changed twice in one group gets its first old value back only when the
    // changes are undone newest first.
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    const int nCount = group.m_aChanges.GetCount();
    for (int i = 0; i < nCount; ++i) {
        // With three changes an undo takes 2, 1, 0 and a redo 0, 1, 2. If a title went from A to B
        // and then to C, the undo sets B and then A.
        const SFieldChange& change = group.m_aChanges[bOldValues ? nCount - 1 - i : i];
        CMediaFile* pRecord = GetFile(change.m_nKey);
        CLibraryField* pField = pFields->FindField(change.m_strFieldName);
        if (pRecord && pField)
            pRecord->SetFieldValue(pField, bOldValues ? change.m_strOldValue : change.m_strNewValue, bNotify);
    }
}

// Moves the last group of one list to the end of the other, so the step undone last is the first
// to be redone.
bool CMediaFileMap::MoveNewestGroup(CGroupList& aFrom, CGroupList& aTo)
{
    if (aFrom.IsEmpty())
        return false;
    aTo.Add(std::move(aFrom[aFrom.GetCount() - 1]));
    // Removes the slot that the move left empty.
    aFrom.RemoveAtOne(aFrom.GetCount() - 1);
    return true;
}

// Puts the old values of the newest group back and makes it the next to redo. An empty history
// isn't an error and gives true as well.
bool CMediaFileMap::UndoChangeGroup()
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (m_aHistory.IsEmpty())
        return true;
    // Not recorded: the undo must not land in a group of its own.
    const uint64_t nOwner = std::exchange(m_nChangeGroupOwner, 0);
    ApplyGroup(*m_aHistory[m_aHistory.GetCount() - 1], true, true);
    MoveNewestGroup(m_aHistory, m_aRedo);
    m_nChangeGroupOwner = nOwner;
    return true;
}

bool CMediaFileMap::RedoChangeGroup()
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (m_aRedo.IsEmpty())
        return true;
    // Closes the recording for the moment, as in the undo, or the values set again would be
    // recorded as new changes.
    const uint64_t nOwner = std::exchange(m_nChangeGroupOwner, 0);
    ApplyGroup(*m_aRedo[m_aRedo.GetCount() - 1], false, true);
    MoveNewestGroup(m_aRedo, m_aHistory);
    m_nChangeGroupOwner = nOwner;
    return true;
}

bool CMediaFileMap::CanUndo() const
{
    CScopedLock lock(m_pDatabase->GetLock());
    // An open group is in the history already but is no step to undo yet: one entry with a group
    // open gives false.
    return m_aHistory.GetCount() > (m_nChangeGroupOwner != 0 ? 1 : 0);
}

bool CMediaFileMap::CanRedo() const
{
    CScopedLock lock(m_pDatabase->GetLock());
    return !m_aRedo.IsEmpty();
}

bool CMediaFileMap::IsChangeGroupOpen() const
{
    CScopedLock lock(m_pDatabase->GetLock());
    return m_nChangeGroupOwner != 0;
}

// Includes a group that is still open.
int CMediaFileMap::GetHistoryCount() const
{
    CScopedLock lock(m_pDatabase->GetLock());
    return m_aHistory.GetCount();
}

// ---- Tag writes and housekeeping

bool CMediaFileMap::FlushPendingTagWrites(bool bWait, int nOption)
{
    // Any thread may hand over the marked records. Waiting, letting the saver go and the
    // housekeeping are left to the main thread, so bWait has no effect elsewhere.
    const bool bMainThread = GetCurrentThreadId() == GetMainThreadId();
    {
        CScopedLock lock(m_pDatabase->GetLock());
        // The user may still refuse the open group, so its values aren't written to files yet.
        if (m_nChangeGroupOwner != 0)
            return false;
        // Collected first, so that the chains aren't being walked while records are submitted.
        CDynArray<CMediaFile*> aMarked;
        for (CMediaFile* pHead : m_aBuckets) {
            for (CMediaFile* pRecord = pHead; pRecord; pRecord = pRecord->m_pChainNext) {
                if (pRecord->GetPendingTagWrite())
                    aMarked.Add(pRecord);
            }
        }
        for (CMediaFile* pRecord : aMarked) {
            if (!m_spTagSaveHelper)
                m_spTagSaveHelper = std::make_unique<CTagSaveHelper>(m_pDatabase);
            // A file already moved to its new name (a move on disk that the record followed) is
            // written where it is: a move from a name that is gone would give the record its old
            // name back.
            CWString strFileName = pRecord->GetPendingTagWrite()->m_strOldFilename;
            const CWString strCurrent = pRecord->GetString(kFieldFilename);
            // If the old name is gone from disk and the current one exists, the current name is
            // used. If both are missing, the old name stays and the saver deals with it.
            if (strFileName.IsEmpty() || (!FileExists(strFileName) && FileExists(strCurrent)))
                strFileName = strCurrent;
            // A record the saver doesn't take loses its mark, or each later flush would submit it
            // again.
            if (!m_spTagSaveHelper->SubmitFile(strFileName, pRecord, nOption != 0))
                pRecord->ClearPendingTagWrite();
        }
    }
    if (!bMainThread)
        return true;
    if (m_spTagSaveHelper) {
        // Waits without the lock, so that other threads can take it in the meantime.
        if (bWait)
            m_spTagSaveHelper->WaitUntilFinished();
        // Let go under the lock: a save on another thread reads the saver's queue under it.
        std::unique_ptr<CTagSaveHelper> spDone;
        {
            CScopedLock lock(m_pDatabase->GetLock());
            // Work may have been added since the wait, so the saver is kept as long as anything
            // remains.
            if (m_spTagSaveHelper->GetRemaining() < 1)
                spDone = std::move(m_spTagSaveHelper);
        }
        if (spDone) {
            // Destroyed outside the lock, as in StopTagSaveHelper, because this stops the saver's
            // thread.
            spDone.reset();
            (void)RefreshPendingTagWrites(*m_pDatabase);
        }
    }
    // While a saver is still busy, its errors and the folders it empties aren't complete, so the
    // housekeeping is left to a later flush.
    if (!m_spTagSaveHelper)
        RunChangeHousekeeping();
    return true;
}

void CMediaFileMap::FlushPendingTagWritesSoon()
{
    // Many edits in a row post a single flush: while one is waiting, further calls return here.
    if (m_bFlushPosted.exchange(true))
        return;
    // The callback holds its own reference to the flag, which therefore outlives the map.
    const bool bPosted = PostToUiThread([this, spAlive = m_spAlive] {
        if (!spAlive->load())
            return;
        // Cleared before the flush starts, so an edit made during it can post the next one.
        m_bFlushPosted = false;
        (void)FlushPendingTagWrites(false, 1);
    });
    // Without a UI thread the edits wait for the next group or save.
    if (!bPosted)
        m_bFlushPosted = false;
}

// Lets the remaining tag writes finish and ends the saver. No housekeeping is run.
void CMediaFileMap::StopTagSaveHelper()
{
    std::unique_ptr<CTagSaveHelper> pHelper;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        // Taken out under the lock but destroyed after it, so the wait doesn't keep the lock from
        // other threads.
        pHelper = std::move(m_spTagSaveHelper);
    }
    // Waits for the queue, stops the thread and deletes what is left.
    if (pHelper) {
        pHelper.reset();
        (void)RefreshPendingTagWrites(*m_pDatabase);
    }
}

void CMediaFileMap::AddPath(CStringMap<int>& setPaths, const CWString& strPath)
{
    if (strPath.IsEmpty())
        return;
    CScopedLock lock(m_pDatabase->GetLock());
    // The map serves as a set: a path added twice is kept once, and the value 1 has no meaning.
    setPaths.SetAt(strPath, 1);
}

void CMediaFileMap::AddChangedImageFile(const CWString& strPath)
{
    AddPath(m_setChangedImages, strPath);
}
void CMediaFileMap::AddFolderToCheck(const CWString& strFolder)
{
    AddPath(m_setFoldersToCheck, strFolder);
}

void CMediaFileMap::AddTaggingError(const CWString& strLine)
{
    CScopedLock lock(m_pDatabase->GetLock());
    m_aTaggingErrors.Add(strLine);
}

// Runs without the lock held here, since the first two steps may put a message box on screen. Each
// step takes what was gathered so far, so a second run straight after finds nothing to do.
bool CMediaFileMap::RunChangeHousekeeping()
{
    ReportTaggingErrors();
    RemoveEmptyFolders();
    UpdateChangedAlbums();
    return true;
}

void CMediaFileMap::ReportTaggingErrors()
{
    CWStringArray aLines;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        // Empties the shared list in one step; errors that arrive while the message is shown go to
        // the next report.
        std::swap(aLines, m_aTaggingErrors);
    }
    if (aLines.IsEmpty())
        return;
    if (aLines.GetCount() > kMaxReportedErrors) {
        // Makes room for the closing line: of 40 errors, 31 stay and 9 are counted, which gives 32
        // lines.
        const int nDropped = aLines.GetCount() - (kMaxReportedErrors - 1);
        aLines.RemoveAt(kMaxReportedErrors - 1, nDropped);
        aLines.Add(CWString::FormatNew(u"<... %d more files ...>", nDropped));
    }
    // Only the first sentence is a format text. The error lines are appended, so a percent sign in
    // a path does no harm.
    const CWString strText =
        CWString::FormatNew(Translate(u"%s encountered errors while tagging and moving files. ").GetString(),
                            GetProductDisplayName()) +
        Translate(u"Check that the files exist, are not read-only, and are not in use by other programs.\r\n\r\n") +
        aLines.Join(u"\r\n");
    ShowMessageBox(strText, Translate(u"Tagging Error"));
}

void CMediaFileMap::RemoveEmptyFolders()
{
    CStringMap<int> setFolders;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        // The set is emptied whatever the answer, so a folder the user wants to keep isn't asked
        // about again until it is added anew.
        setFolders.Swap(m_setFoldersToCheck);
    }
    CWStringArray aEmpty;
    for (const auto& node : setFolders) {
        // Checked outside the lock, because it reads from the disk.
        if (IsFolderEmpty(node.m_key))
            aEmpty.Add(node.m_key);
    }
    if (aEmpty.IsEmpty())
        return;
    const CWString strNoun(u"empty folder");
    const CWString strCount = aEmpty.GetCount() == 1 ? Translate(strNoun)
                                                     : FormatCount(aEmpty.GetCount(), strNoun, u"s");
    CWString strList = aEmpty.Join(u"\r\n", kMaxListedFolders);
    if (aEmpty.GetCount() > kMaxListedFolders)
        strList += u"\r\n" + Translate(u"<too many items to display>");
    const CWString strQuestion = CWString::FormatNew(
        Translate(u"Would you like the following %s to be removed:\r\n%s\r\n\r\nRemove %s?").GetString(), strCount,
        strList, strCount);
    if (AskMessageBox(strQuestion, Translate(u"Confirm Remove Empty Folders"), MB_YESNO, IDYES,
                      u"Remove Empty Folders") != IDYES)
        return;
    // Goes through all the empty folders found, not just the ten that were listed.
    for (int i = 0; i < aEmpty.GetCount(); ++i)
        DeleteEmptyFolderAndParents(aEmpty[i]);
}

void CMediaFileMap::UpdateChangedAlbums()
{
    // Audio records showing a picture that changed on disk get their thumbnails made again.
    CScopedLock lock(m_pDatabase->GetLock());
    // Spares the walk over the whole library when no picture has changed.
    if (m_setChangedImages.IsEmpty())
        return;
    CFileImageHelper helper(m_pDatabase);
    CDynArray<CMediaFile*> aFiles;
    GetAllFiles(aFiles, 0xFFFFFFFF);
    for (CMediaFile* pFile : aFiles) {
        if (pFile->FieldEquals(kFieldMediaType, u"Audio", true) &&
            m_setChangedImages.Find(helper.ResolveImageFile(pFile)) != nullptr)
            pFile->ResetThumbnails(true);
    }
    // Cleared in the same hold of the lock as the walk, so no picture added meanwhile is lost
    // unseen.
    m_setChangedImages.RemoveAll();
}
