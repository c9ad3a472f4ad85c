/*
 * Carries tag writes that have not reached their media files over to the next run. Saving merges
 * the saver's queue and the markers on the records into one entry per record and writes them as a
 * list; resuming reads the list and turns each entry back into a marker on its record. When
 * nothing waits the list file is deleted, so its presence tells the other functions that there may
 * be work. Records are read and marked under the database lock, and the saver's queue lock is
 * taken inside it.
 */
#include "library/media/PendingTagWrites.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/ScopedLock.h"
#include "library/media/TagSaveHelper.h"
#include "library/media/TagWriteJournal.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kQueueFileName[] = u"tagqueue.zrd";
constexpr char16_t kQueueTag[] = u"PENDING TAG WRITES";
// 2: each field with its value before the edit.
constexpr int kQueueVersion = 2;
// Equal to kQueueVersion now but separate from it: this one stays at 2 when the format gets a
// newer version, or version 2 lists would lose their old values.
constexpr int kFirstVersionWithOldValues = 2;
// More than a library holds: the count is damaged.
constexpr int32_t kMaxQueueEntries = 1 << 28;
constexpr int32_t kMaxQueueFields = 1 << 16;

struct SQueuedWrite {
    int32_t m_nKey = -1;
    int32_t m_nChanges = 0;
    CWString m_strOldFilename; // the name the file has when it is still to be moved
    std::vector<CWString> m_aFields;
    // Parallel to m_aFields, except in an entry read from a version 1 list, where it is empty.
    std::vector<CWString> m_aOldValues;

    // A field named again keeps the old value of its first edit: what the file still holds.
    void AddField(const CWString& strName, const CWString& strOldValue)
    {
        if (std::find(m_aFields.begin(), m_aFields.end(), strName) != m_aFields.end())
            return;
        m_aFields.push_back(strName);
        m_aOldValues.push_back(strOldValue);
    }
};

// The write a record waits for: the saver's items of it that have not reached the file (oldest
// first) and its marker, merged. None when nothing of it is known to wait: a write that is done
// but not yet back on the UI thread.
std::optional<SQueuedWrite> WaitingWriteOf(const CMediaFile& record, const CTagSaveHelper* pSaver)
{
    SQueuedWrite write;
    write.m_nKey = record.GetKey();
    bool bWaits = false;
    if (pSaver) {
        // Oldest first matters: the first move's name and each field's first old value win. A
        // title edited from "A" to "B" and then to "C" is kept with the old value "A".
        for (const CTagSaveItem* pItem : pSaver->FindWaitingItems(write.m_nKey)) {
            bWaits = true;
            write.m_nChanges |= pItem->GetChanges();
            if (pItem->IsMove() && write.m_strOldFilename.IsEmpty())
                write.m_strOldFilename = pItem->GetFileName();
            for (const CTagSaveItem::SEditedField& edited : pItem->GetEditedFields())
                write.AddField(edited.m_strName, edited.m_strOldValue);
        }
    }
    // Merged after the saver's items, so the marker's name and old values only fill in what those
    // items left open, while its change bits are added in any case.
    if (const SPendingTagWrite* pMarker = record.GetPendingTagWrite()) {
        bWaits = true;
        write.m_nChanges |= pMarker->m_nChanges;
        if (write.m_strOldFilename.IsEmpty())
            write.m_strOldFilename = pMarker->m_strOldFilename;
        for (size_t i = 0; i < pMarker->m_aFields.size(); ++i)
            write.AddField(pMarker->m_aFields[i],
                           i < pMarker->m_aOldValues.size() ? pMarker->m_aOldValues[i] : CWString());
    }
    return bWaits ? std::optional<SQueuedWrite>(std::move(write)) : std::nullopt;
}

std::vector<SQueuedWrite> CollectWaitingWrites(HVDB& database)
{
    CMediaFileMap* pMap = database.GetFileMap();
    CTagSaveHelper* pSaver = pMap->GetTagSaveHelper();
    std::vector<SQueuedWrite> aWrites;
    auto collect = [&](const CMediaFile* pRecord) {
        if (!pRecord || !pRecord->IsTagWriteWaiting())
            return;
        if (std::optional<SQueuedWrite> oWrite = WaitingWriteOf(*pRecord, pSaver))
            aWrites.push_back(std::move(*oWrite));
    };
    // One queue lock spans the whole walk, so that all entries describe the same state of the
    // queue. The caller already holds the database lock; the order is database first, then queue.
    if (pSaver) {
        CScopedLock queueLock(pSaver->GetQueueLock());
        pMap->ForEachFileLocked(collect);
    } else {
        pMap->ForEachFileLocked(collect);
    }
    return aWrites;
}

std::vector<SQueuedWrite> ReadWaitingWrites(HVDB& database, const CWString& strPath)
{
    std::vector<SQueuedWrite> aWrites;
    try {
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        if (stream.ReadString() != CWString(kQueueTag))
            throw CFileException();
        const int32_t nVersion = stream.ReadInt();
        // A list of a newer version is refused before any entry is read and is reported as damaged
        // with 0 files.
        if (nVersion < 1 || nVersion > kQueueVersion)
            throw CFileException();
        const int32_t nWrites = stream.ReadInt();
        if (nWrites < 0 || nWrites > kMaxQueueEntries)
            throw CFileException();
        for (int32_t i = 0; i < nWrites; ++i) {
            SQueuedWrite write;
            write.m_nKey = stream.ReadInt();
            write.m_nChanges = stream.ReadInt();
            write.m_strOldFilename = stream.ReadString();
            const int32_t nFields = stream.ReadInt();
            // Checked before the loop so that a damaged count cannot drive it.
            if (nFields < 0 || nFields > kMaxQueueFields)
                throw CFileException();
            for (int32_t f = 0; f < nFields; ++f) {
                const CWString strName = stream.ReadString();
                // A version 1 entry holds names only; reading a second string there would swallow
                // the next field's name and shift everything after it.
                write.AddField(strName, nVersion >= kFirstVersionWithOldValues ? stream.ReadString() : CWString());
            }
            // A list without the old values cannot tell another program's change from its own.
            if (nVersion < kFirstVersionWithOldValues)
                write.m_aOldValues.clear();
            // Added only when complete. If the third entry breaks off, the first two are returned
            // and the message names 2 files.
            aWrites.push_back(std::move(write));
        }
    } catch (const CFileException&) {
        // What was read is resumed; the next save writes the list whole again.
        (void)database.NoteDamagedFile(
            strPath, CWString::FormatNew(Translate(u"the waiting tag writes after the first %d files").GetString(),
                                         static_cast<int>(aWrites.size())));
    }
    return aWrites;
}

} // namespace

CWString GetPendingTagWritesPath(const CWString& strLibraryFolder)
{
    return strLibraryFolder + kQueueFileName;
}

bool SavePendingTagWrites(HVDB& database, const CWString& strLibraryFolder)
{
    // Held until the list is written, so that the records cannot change between collecting and
    // writing.
    CScopedLock lock(database.GetLock());
    const CWString strPath = GetPendingTagWritesPath(strLibraryFolder);
    const std::vector<SQueuedWrite> aWrites = CollectWaitingWrites(database);
    // With nothing waiting, a list that is already absent counts as success; otherwise the result
    // is whether the deletion worked.
    if (aWrites.empty())
        return !FileExists(strPath) || ::unlink(strPath.ToUtf8().c_str()) == 0;
    CLogScope scope(eLogDatabase, u"SavePendingTagWrites");
    try {
        CMediaFileIOSave stream;
        stream.Load(strPath);
        stream.WriteString(kQueueTag);
        stream.WriteInt(kQueueVersion);
        stream.WriteInt(static_cast<int32_t>(aWrites.size()));
        for (const SQueuedWrite& write : aWrites) {
            stream.WriteInt(write.m_nKey);
            stream.WriteInt(write.m_nChanges);
            stream.WriteString(write.m_strOldFilename.View());
            stream.WriteInt(static_cast<int32_t>(write.m_aFields.size()));
            for (size_t i = 0; i < write.m_aFields.size(); ++i) {
                stream.WriteString(write.m_aFields[i].View());
                // Using one index for both lists relies on WaitingWriteOf filling them through
                // AddField alone, which keeps their lengths equal.
                stream.WriteString(write.m_aOldValues[i].View());
            }
        }
        // A failed commit is thrown so that it shares the log line and the false result of a
        // failed write.
        if (!stream.Commit())
            throw CFileException();
    } catch (const CFileException&) {
        scope.Log(u"The waiting tag writes could not be written");
        return false;
    }
    scope.Log(u"%d tag writes wait", static_cast<int>(aWrites.size()));
    return true;
}

bool RefreshPendingTagWrites(HVDB& database)
{
    // A library that did not load knows nothing of the waiting writes its list names.
    const CWString strFolder = database.GetLibraryFolder();
    // Only an existing list is rewritten; this function does not create the first one. True here
    // means there was nothing to do.
    if (!database.IsLoaded() || strFolder.IsEmpty() || !FileExists(GetPendingTagWritesPath(strFolder)))
        return true;
    return SavePendingTagWrites(database, strFolder);
}

int ResumePendingTagWrites(HVDB& database, const CWString& strLibraryFolder)
{
    const CWString strPath = GetPendingTagWritesPath(strLibraryFolder);
    // Taken before the test for the list, because copies of unfinished writes may need removing
    // even when no list was left.
    std::vector<CWString> aWritten = TakeTagWriteJournal(strLibraryFolder);
    if (!FileExists(strPath)) {
        (void)RemoveUnfinishedTagWriteCopies(aWritten);
        return 0;
    }
    CLogScope scope(eLogDatabase, u"ResumePendingTagWrites");
    const std::vector<SQueuedWrite> aWrites = ReadWaitingWrites(database, strPath);
    CScopedLock lock(database.GetLock());
    CMediaFileMap* pMap = database.GetFileMap();
    int nMarked = 0;
    for (const SQueuedWrite& write : aWrites) {
        // An entry whose record is no longer in the library is skipped and not counted.
        CMediaFile* pRecord = pMap->GetFile(write.m_nKey);
        if (!pRecord)
            continue;
        // A file already moved to its new name is written where it is: a move from a name that
        // is gone would give the record its old name back.
        const CWString strName = pRecord->GetString(kFieldFilename);
        CWString strOld = write.m_strOldFilename;
        // Both names are noted before strOld may be emptied, so the clean-up below gets the old
        // and the new one.
        aWritten.push_back(strName);
        aWritten.push_back(strOld);
        // With old name "a.mp3" and record name "b.mp3", the move is dropped if only "b.mp3"
        // exists. If "a.mp3" is still there, or neither file is, the move stays.
        if (strOld == strName || (!FileExists(strOld) && FileExists(strName)))
            strOld.Empty();
        // The first call passes the old name and the change bits; the calls after it pass neither
        // and add one field each.
        pRecord->MarkPendingTagWrite(strOld, write.m_nChanges);
        for (size_t i = 0; i < write.m_aFields.size(); ++i)
            pRecord->MarkPendingTagWrite(CWString(), 0, write.m_aFields[i],
                                         i < write.m_aOldValues.size() ? write.m_aOldValues[i] : CWString());
        // False for a version 1 entry with fields, whose old values were cleared on reading. An
        // entry without fields has two empty lists and gives true in either version.
        pRecord->GetPendingTagWrite()->m_bResumed = write.m_aOldValues.size() == write.m_aFields.size();
        ++nMarked;
    }
    // Runs after the loop because it needs the journal's names together with those of all resumed
    // entries.
    if (const int nRemoved = RemoveUnfinishedTagWriteCopies(aWritten))
        scope.Log(u"%d copies of unfinished tag writes removed", nRemoved);
    scope.Log(u"%d tag writes resumed", nMarked);
    return nMarked;
}
