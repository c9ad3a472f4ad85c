#include "library/media/PendingTagWrites.h"

#include <unistd.h>

#include <vector>

#include "core/ScopedLock.h"
#include "library/media/TagSaveHelper.h"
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
constexpr int kQueueVersion = 1;
// More than a library holds: the count is damaged.
constexpr int32_t kMaxQueueEntries = 1 << 28;
constexpr int32_t kMaxQueueFields = 1 << 16;

struct SQueuedWrite {
    int32_t m_nKey = -1;
    int32_t m_nChanges = 0;
    CWString m_strOldFilename; // the name the file has when it is still to be moved
    std::vector<CWString> m_aFields;
};

// The write a record waits for: its marker, its item in the saver's queue, or (taken by the
// saver's thread and not yet back) all of its values.
SQueuedWrite WaitingWriteOf(const CMediaFile& record, const CTagSaveHelper* pSaver)
{
    SQueuedWrite write;
    write.m_nKey = record.GetKey();
    if (const SPendingTagWrite* pMarker = record.GetPendingTagWrite()) {
        write.m_nChanges = pMarker->m_nChanges;
        write.m_strOldFilename = pMarker->m_strOldFilename;
        write.m_aFields = pMarker->m_aFields;
        return write;
    }
    const CTagSaveItem* pItem = pSaver ? pSaver->FindQueuedItem(write.m_nKey) : nullptr;
    if (!pItem) {
        write.m_nChanges = kTagChangeOther;
        return write;
    }
    write.m_nChanges = (pItem->IsWriteTags() ? kTagChangeOther : 0) | (pItem->IsWritePicture() ? kTagChangePicture : 0);
    if (pItem->IsMove())
        write.m_strOldFilename = pItem->GetFileName();
    write.m_aFields = pItem->GetFieldsToWrite();
    // Written with no field named, every value would go.
    if (write.m_aFields.empty() && pItem->IsWriteTags())
        write.m_nChanges |= kTagChangeAll;
    return write;
}

std::vector<SQueuedWrite> CollectWaitingWrites(HVDB& database)
{
    CMediaFileMap* pMap = database.GetFileMap();
    CTagSaveHelper* pSaver = pMap->GetTagSaveHelper();
    std::vector<SQueuedWrite> aWrites;
    auto collect = [&](const CMediaFile* pRecord) {
        if (pRecord && pRecord->IsTagWriteWaiting())
            aWrites.push_back(WaitingWriteOf(*pRecord, pSaver));
    };
    if (pSaver) {
        CScopedLock queueLock(pSaver->GetQueueLock());
        pMap->ForEachFileLocked(collect);
    } else {
        pMap->ForEachFileLocked(collect);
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
    CScopedLock lock(database.GetLock());
    const CWString strPath = GetPendingTagWritesPath(strLibraryFolder);
    const std::vector<SQueuedWrite> aWrites = CollectWaitingWrites(database);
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
            for (const CWString& strField : write.m_aFields)
                stream.WriteString(strField.View());
        }
        if (!stream.Commit())
            throw CFileException();
    } catch (const CFileException&) {
        scope.Log(u"The waiting tag writes could not be written");
        return false;
    }
    scope.Log(u"%d tag writes wait", static_cast<int>(aWrites.size()));
    return true;
}

int ResumePendingTagWrites(HVDB& database, const CWString& strLibraryFolder)
{
    const CWString strPath = GetPendingTagWritesPath(strLibraryFolder);
    if (!FileExists(strPath))
        return 0;
    CLogScope scope(eLogDatabase, u"ResumePendingTagWrites");
    std::vector<SQueuedWrite> aWrites;
    try {
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        if (stream.ReadString() != CWString(kQueueTag) || stream.ReadInt() != kQueueVersion)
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
            if (nFields < 0 || nFields > kMaxQueueFields)
                throw CFileException();
            for (int32_t f = 0; f < nFields; ++f)
                write.m_aFields.push_back(stream.ReadString());
            aWrites.push_back(std::move(write));
        }
    } catch (const CFileException&) {
        // What was read is resumed; the next save writes the list whole again.
        (void)database.NoteDamagedFile(
            strPath, CWString::FormatNew(Translate(u"the waiting tag writes after the first %d files").GetString(),
                                         static_cast<int>(aWrites.size())));
    }
    CScopedLock lock(database.GetLock());
    CMediaFileMap* pMap = database.GetFileMap();
    int nMarked = 0;
    for (const SQueuedWrite& write : aWrites) {
        CMediaFile* pRecord = pMap->GetFile(write.m_nKey);
        if (!pRecord)
            continue;
        // A file already moved to its new name is written where it is: a move from a name that
        // is gone would give the record its old name back.
        const CWString strName = pRecord->GetString(kFieldFilename);
        CWString strOld = write.m_strOldFilename;
        if (strOld == strName || (!FileExists(strOld) && FileExists(strName)))
            strOld.Empty();
        pRecord->MarkPendingTagWrite(strOld, write.m_nChanges);
        for (const CWString& strField : write.m_aFields)
            pRecord->MarkPendingTagWrite(CWString(), 0, strField);
        ++nMarked;
    }
    scope.Log(u"%d tag writes resumed", nMarked);
    return nMarked;
}
