/*
 * Writes edited tag values into media files on a worker thread and moves files whose name was
 * edited. SubmitFile copies what the write needs out of the record into a CTagSaveItem, so the
 * thread works on the copy. An item goes from the queue to m_pCurrent and then to the done list,
 * all guarded by m_csQueue; a file in use sends it back to the end of the queue. What the record
 * must learn is collected as write-back values, which ApplyToLibrary sets under the database lock
 * when the done list is delivered.
 */
#include "library/media/TagSaveHelper.h"

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/Clock.h"
#include "core/TextCleanup.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/databases/DatabaseRights.h"
#include "library/databases/RemovableDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/media/PendingTagWrites.h"
#include "library/media/TagWriteJournal.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Event.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileCopy.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

// Value of the image file field for a picture held in the media file's own tag; WritePicture sets
// it and PreparePicture tests for it.
constexpr const char16_t* kInternalImage = u"INTERNAL";

// Fields a snapshot always carries, whether or not they go into tags.
constexpr const char16_t* kSnapshotFields[] = {kFieldFilename, kFieldImageFile, kFieldMediaType, kFieldFileType,
                                               kFieldPlaybackRange};

// Notifications of the worker thread.
constexpr int kNotifyItem = 1;
constexpr int kNotifyRemaining = 2;
constexpr int kNotifyEnd = 3;
// The update-views bit of the files' values (the tag panel reads its files again).
constexpr intptr_t kUpdateViewsFileValues = 2;

constexpr DWORD kPassMs = 500;
constexpr uint64_t kReportIntervalMs = 250;
constexpr uint64_t kPlayingFileAfterMs = 5000;
// Four hours: 14,400 seconds in milliseconds, counted from the first attempt that found the file
// in use.
constexpr uint64_t kGiveUpLockedMs = 14400ULL * 1000;
constexpr int kIdlePassesBeforeEnd = 5;
constexpr int kStopTimeoutMs = 5000;
constexpr int kBusyDelayMs = 500;
constexpr auto kBusyUpdate = std::chrono::milliseconds(50);

constexpr uint32_t kTaggableSources = kSavedInLibrary | kSavedPlayingNow | kSavedExplorer | kSavedTemporary;

uint64_t NowTicks()
{
    return CClock::Get().GetTickCount64();
}

// A field left out here reads as empty from GetValue later, because the item does not go back to
// the record for it.
bool IsSnapshotField(const CLibraryField& field)
{
    if (field.m_bSavedInTag)
        return true;
    for (const char16_t* pszName : kSnapshotFields) {
        if (field.m_strName.CompareNoCase(pszName) == 0)
            return true;
    }
    return false;
}

// Rejects an empty name, a volume id path, anything with "://" and television names; such records
// are neither tagged nor moved.
bool IsLocalFileName(const CWString& strName)
{
    return strName.IsNotEmpty() && !IsVolumeIdPath(strName) && strName.Find(u"://") < 0 && !IsTVFileName(strName);
}

bool IsAnyOf(const CWString& strValue, std::initializer_list<const char16_t*> aNames)
{
    for (const char16_t* pszName : aNames) {
        if (strValue.CompareNoCase(pszName) == 0)
            return true;
    }
    return false;
}

} // namespace

// ---- CTagSaveItem

int CTagSaveItem::Prepare(HVDB* pDatabase, CMediaFile* pRecord, const CWString& strFileName, bool bReportErrors)
{
    if (!pDatabase || !pRecord)
        return 0;
    CScopedLock lock(pDatabase->GetLock());
    // The record must still be the one the file map holds under its key; a removed or replaced one
    // is refused.
    if (pDatabase->GetFileMap()->GetFile(pRecord->GetKey()) != pRecord)
        return 0;
    m_pDatabase = pDatabase;
    m_nKey = pRecord->GetKey();
    m_nSavedFlags = pRecord->GetSavedFlags();
    m_bReportErrors = bReportErrors;
    m_strLibraryFolder = pDatabase->GetLibraryFolder();
    // Without a marker there are no change bits and no move, so the call ends with 0 and nothing
    // is queued.
    const SPendingTagWrite* pMarker = pRecord->GetPendingTagWrite();
    const int nChanges = pMarker ? pMarker->m_nChanges : 0;
    const bool bForce = (nChanges & kTagChangeAll) != 0;
    m_nChanges = nChanges;
    m_bResumed = pMarker && pMarker->m_bResumed;
    // The snapshot comes first: the field choice, the media type test and the move test below all
    // read it through GetValue.
    TakeSnapshot(pRecord);
    if (pMarker)
        TakeEditedFields(pRecord, *pMarker);
    ChooseFieldsToWrite(pMarker, bForce);

    const bool bLocal = IsLocalFileName(strFileName);
    const bool bRange = GetValue(kFieldPlaybackRange).IsNotEmpty() &&
                        CFileName(strFileName).GetPostExtensionData().IsNotEmpty();
    const bool bWritable = CanWriteTags(bLocal, bRange) != 0;
    m_bWriteTags = bWritable && (bForce || (nChanges & kTagChangeOther) != 0);
    const CWString strNewName = GetValue(kFieldFilename);
    // The file is still at strFileName while the record may already hold the new name. With
    // "/m/a.mp3" passed in and "/m/b.mp3" in "Filename", the item has to move the file.
    m_bMove = pMarker && bLocal && !bRange && strNewName != strFileName;

    CRemovableDB* pRemovable = pDatabase->GetRMDB();
    m_strFileName = pRemovable->ResolveFileName(strFileName, CWString(), false).GetLocalPath();
    if (m_bMove) {
        m_strNewPath = pRemovable->ResolveFileName(strNewName, CWString(), false).GetLocalPath();
        // Taken out again by ApplyToLibrary, or by MergeFrom when an older item's name takes over.
        // A move makes this method return 1, so the item does reach one of them.
        pDatabase->AddMovingFile(m_strFileName);
    }

    m_bWritePicture = bForce || (nChanges & kTagChangePicture) != 0;
    const bool bAudio = GetValue(kFieldMediaType) == u"Audio";
    // An audio picture lives in the tag, so a changed picture alone is enough to start a tag
    // write. For other media types it is not, and such an item may end as not taggable.
    if (m_bWritePicture && bWritable && bAudio)
        m_bWriteTags = true;
    // These states cancel the tag and the picture but leave m_bMove as it is, so a rename is still
    // carried out.
    if ((m_bWriteTags || m_bWritePicture) &&
        (!CMediaDatabase::IsTagUpdateEnabled() || pDatabase->IsServerClient() ||
         pDatabase->GetDatabaseRights()->IsReadOnly() || pDatabase->GetDatabaseRights()->IsPartyMode())) {
        m_bWriteTags = false;
        m_bWritePicture = false;
    }
    if (m_bWriteTags && m_bWritePicture && bAudio)
        PreparePicture(pRecord);
    return m_bWriteTags || m_bMove ? 1 : 0;
}

void CTagSaveItem::TakeSnapshot(CMediaFile* pRecord)
{
    m_aValues.clear();
    m_aTagFields.clear();
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    for (int i = 0; i < pFields->GetCount(); ++i) {
        CLibraryField* pField = pFields->GetAt(i);
        if (!pField || pField->m_bCalculated || !IsSnapshotField(*pField))
            continue;
        CWString strValue;
        pRecord->GetFieldValue(pField, &strValue, nullptr, kValueStored);
        if (pField->m_bSavedInTag) {
            m_aTagFields.push_back(pField->m_strName);
            // Tag fields are held in the text form meant for the tag; the other fields keep their
            // stored form, which the comparisons in this class expect.
            strValue = CMediaFile::TagValueText(*pField, strValue);
        }
        m_aValues.emplace_back(pField->m_strName, strValue);
    }
}

void CTagSaveItem::TakeEditedFields(CMediaFile* pRecord, const SPendingTagWrite& marker)
{
    m_aEdited.clear();
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    for (size_t i = 0; i < marker.m_aFields.size(); ++i) {
        CLibraryField* pField = pFields->FindField(marker.m_aFields[i]);
        if (!pField)
            continue;
        // Names and old values are parallel lists; a name beyond the end of the old values gets an
        // empty one. The new value is taken in stored form, since LeaveFieldsChangedInFile
        // compares it with the file's text converted by InfoValueText.
        SEditedField edited{pField->m_strName, i < marker.m_aOldValues.size() ? marker.m_aOldValues[i] : CWString(),
                            CWString(), pField->m_nDataType};
        pRecord->GetFieldValue(pField, &edited.m_strNewValue, nullptr, kValueStored);
        m_aEdited.push_back(std::move(edited));
    }
}

void CTagSaveItem::ChooseFieldsToWrite(const SPendingTagWrite* pMarker, bool bForce)
{
    m_aFieldsToWrite.clear();
    const bool bNamed = pMarker && !pMarker->m_aFields.empty();
    // A new picture goes with the full tag; a resumed write has no more than its edits.
    const int nChanges = pMarker ? pMarker->m_nChanges : 0;
    // An edit that names "Artist" writes that field alone. The same edit with a new picture writes
    // "Artist" and every tag field that has a value, and so does a forced write. An edit that
    // names no field is also written in full, unless it was resumed.
    const bool bEveryValue =
        bForce || (!m_bResumed && ((nChanges & kTagChangePicture) != 0 || ((nChanges & kTagChangeOther) && !bNamed)));
    for (const CWString& strName : m_aTagFields) {
        const bool bChanged = bNamed && std::find(pMarker->m_aFields.begin(), pMarker->m_aFields.end(), strName) !=
                                            pMarker->m_aFields.end();
        // A named field is written even when its value is now empty, so that clearing it reaches
        // the file; the others are skipped when empty.
        if (bChanged || (bEveryValue && GetValue(strName.GetString()).IsNotEmpty()))
            m_aFieldsToWrite.push_back(strName);
    }
}

bool CTagSaveItem::IsFieldToWrite(const CWString& strName) const
{
    return std::find(m_aFieldsToWrite.begin(), m_aFieldsToWrite.end(), strName) != m_aFieldsToWrite.end();
}

// Decides whether the write touches the picture. With pictures kept inside files, one already
// marked "INTERNAL" is left alone and any other is resolved to a path. With that setting off, an
// empty image field sets m_bHasPicture with an empty path, and an external image changes nothing
// in the tag.
void CTagSaveItem::PreparePicture(CMediaFile* pRecord)
{
    const CWString strImageFile = GetValue(kFieldImageFile);
    if (CFileImageHelper::GetSaveImageInsideFile()) {
        if (strImageFile == kInternalImage)
            return;
        m_strPicturePath = CFileImageHelper(m_pDatabase).ResolveImageFile(pRecord);
        m_bHasPicture = true;
    } else if (strImageFile.IsEmpty()) {
        m_bHasPicture = true;
    }
}

// Needs a record from one of the taggable sources and a plain local file. Audio passes with any
// file type, images only as JPEG and videos only as WMV or ASF: a "png" image gives 0.
int CTagSaveItem::CanWriteTags(bool bLocal, bool bRange) const
{
    if ((m_nSavedFlags & kTaggableSources) == 0 || !bLocal || bRange)
        return 0;
    const CWString strMediaType = GetValue(kFieldMediaType);
    const CWString strFileType = GetValue(kFieldFileType);
    if (strMediaType == u"Audio")
        return 1;
    if (strMediaType == u"Image")
        return IsAnyOf(strFileType, {u"jpg", u"jpeg", u"jpe"}) ? 1 : 0;
    if (strMediaType == u"Video")
        return IsAnyOf(strFileType, {u"wmv", u"asf"}) ? 1 : 0;
    return 0;
}

// Runs on the worker thread. The host is told 1 at the start and 0 at the end, so a return added
// in between would leave the file operation open for it.
int CTagSaveItem::WriteTags(bool bTagWriter)
{
    m_pDatabase->CallHost(eHostFileOperation, 1);
    int nResult = 1;
    CWString strWhy;
    if (bTagWriter && m_bWriteTags) {
        m_bWriteTags = false;
        nResult = 0;
        // Named while it runs: a kill midway leaves the writer's copy, which the next start removes.
        const CTagWriteJournalEntry journal(m_strLibraryFolder, m_strFileName);
        // Declared after the journal entry and therefore destroyed before it: the file stays named
        // in the journal until the analyzer is gone.
        CAnalyzerHelper writer(m_strFileName);
        CAnalyzerInfo* pInfo = writer.Open(false) ? writer.GetInfo() : nullptr;
        if (pInfo) {
            if (m_bResumed)
                LeaveFieldsChangedInFile(*pInfo);
            // Nothing left to write leaves the file as it is.
            nResult = !WriteFields(*pInfo) || writer.SaveInfo() ? 1 : 0;
            if (!nResult)
                strWhy = pInfo->GetSaveError();
        }
    }
    // The move follows the tag write, which still needs the old path. It is tried even when the
    // tags failed, and a failed move gives the record its old name back.
    if (m_bMove && !MoveFile(m_strFileName, m_strNewPath)) {
        SetWriteBack(kFieldFilename, m_strFileName);
        nResult = 0;
    }
    if (!nResult && m_bReportErrors)
        m_pDatabase->GetFileMap()->AddTaggingError(u"Tagging error: " + m_strFileName +
                                                   (strWhy.IsEmpty() ? CWString() : u" (" + strWhy + u")"));
    m_pDatabase->CallHost(eHostFileOperation, 0);
    return nResult;
}

// Compares three values for each edited field of a resumed write. With old "Rock" and new "Jazz",
// a file holding "Rock" is written and one holding "Jazz" needs nothing. One holding "Pop" keeps
// it, and "Pop" goes back into the library.
void CTagSaveItem::LeaveFieldsChangedInFile(const CAnalyzerInfo& info)
{
    for (const SEditedField& edited : m_aEdited) {
        if (!IsFieldToWrite(edited.m_strName))
            continue;
        CWString strText = info.GetInfoString(edited.m_strName);
        strText.Trim();
        // An absent tag is compared as an empty text without conversion, so it matches an old
        // value that was empty.
        const CWString strInFile = strText.IsEmpty() ? CWString()
                                                     : CLibraryMediaFile::InfoValueText(edited.m_nDataType, strText);
        if (strInFile == edited.m_strOldValue)
            continue;
        // Written by the run that was killed, or changed by another program since.
        std::erase(m_aFieldsToWrite, edited.m_strName);
        if (strInFile != edited.m_strNewValue)
            SetWriteBack(edited.m_strName, strInFile);
    }
}

// Sets values in the analyzer's info without saving them; the result tells WriteTags whether
// SaveInfo is needed at all.
bool CTagSaveItem::WriteFields(CAnalyzerInfo& info)
{
    bool bAny = false;
    if (m_bWritePicture && m_bHasPicture && GetValue(kFieldMediaType) == u"Audio") {
        WritePicture(info);
        bAny = true;
    }
    for (const auto& [strName, strValue] : m_aValues) {
        if (IsFieldToWrite(strName)) {
            info.SetInfoString(strName, strValue);
            bAny = true;
        }
    }
    return bAny;
}

void CTagSaveItem::WritePicture(CAnalyzerInfo& writer)
{
    if (!m_bHasPicture)
        return;
    // SetPicture is called for an empty path too, but the library's image field changes to
    // "INTERNAL" only when a picture from an actual path was accepted.
    if (writer.SetPicture(m_strPicturePath) && m_strPicturePath.IsNotEmpty())
        SetWriteBack(kFieldImageFile, kInternalImage);
}

int CTagSaveItem::MoveFile(const CWString& strOldPath, const CWString& strNewPath)
{
    const bool bMoved = MoveOnDisk(strOldPath, strNewPath);
    // Noted even when the move failed; RemoveEmptyFolders is called once the thread reports its
    // end.
    m_pDatabase->GetFileMap()->AddFolderToCheck(GetPathFolder(strOldPath));
    return bMoved ? 1 : 0;
}

bool CTagSaveItem::MoveOnDisk(const CWString& strOldPath, const CWString& strNewPath)
{
    // A file that is gone cannot be where the library now says it is.
    if (!FileExists(strOldPath) || strNewPath.IsEmpty())
        return false;
    if (!IsFolderWritable(GetPathFolder(strNewPath), false))
        return false;
    // Happens for a change of case on a volume that ignores case, such as "Song.mp3" to
    // "song.mp3". The no-replace move below would take the file itself for an existing target and
    // fail.
    if (strOldPath != strNewPath && IsSameFile(strOldPath, strNewPath)) {
        // The same disk file under another text: a rename in place.
        const bool bRenamed = ::rename(strOldPath.ToUtf8().c_str(), strNewPath.ToUtf8().c_str()) == 0;
        return bRenamed && FileExists(strNewPath);
    }
    // Never replaces: an existing target is a failure and stays as it was.
    const CResult<void> result = MovePath(strOldPath, strNewPath, EReplace::No);
    // The disk is asked as well as the result: a move that left the source behind counts as
    // failed.
    return result.IsOk() && !FileExists(strOldPath) && FileExists(strNewPath);
}

// For an item whose file was not touched. Earlier write-backs are discarded, and a planned move is
// undone in the library by restoring the name the file still has.
void CTagSaveItem::MarkDropped(bool bKeepWaiting)
{
    m_aWriteBack.clear();
    if (m_bMove)
        SetWriteBack(kFieldFilename, m_strFileName);
    m_bKeepWaiting = bKeepWaiting;
}

void CTagSaveItem::MarkWaitingAgain(CMediaFile* pRecord) const
{
    // A pure move has none of these bits and is not marked again; its old name has already been
    // restored by the write-back.
    const int nChanges = m_nChanges & (kTagChangePicture | kTagChangeOther | kTagChangeAll);
    if (nChanges == 0)
        return;
    pRecord->MarkPendingTagWrite(CWString(), nChanges);
    // The old values go along so that a later resumed write can tell whether the file was changed
    // in the meantime.
    for (const SEditedField& edited : m_aEdited)
        pRecord->MarkPendingTagWrite(CWString(), 0, edited.m_strName, edited.m_strOldValue);
    // Relies on the marker made by the calls above. The flag is only ever added, so a marker
    // already resumed stays so.
    pRecord->GetPendingTagWrite()->m_bResumed = pRecord->GetPendingTagWrite()->m_bResumed || m_bResumed;
}

void CTagSaveItem::ApplyToLibrary()
{
    {
        CScopedLock lock(m_pDatabase->GetLock());
        // Looked up again by key because the record may have left the library while the item
        // waited; its write-back is then discarded.
        if (CMediaFile* pRecord = m_pDatabase->GetFileMap()->GetFile(m_nKey)) {
            pRecord->ClearStateFlags(kStateMissingChecked | kStateMissing | kStateQueuedForTags);
            // The write-back first: a restored "Filename" is the file whose facts are read.
            for (const auto& [strName, strValue] : m_aWriteBack)
                pRecord->SetString(strName, strValue, false);
            pRecord->RefreshFileInfo();
            if (m_bKeepWaiting)
                MarkWaitingAgain(pRecord);
        }
        m_aWriteBack.clear();
    }
    // Done even when the record is gone, otherwise the old name would stay in the moving set.
    if (m_bMove)
        m_pDatabase->RemoveMovingFile(m_strFileName);
}

// Called on the newer item with the older one as argument. Flags and fields are united, while
// values come from the newer snapshot. A move from a to b followed by one from b to c becomes a
// move from a to c.
void CTagSaveItem::MergeFrom(const CTagSaveItem& older)
{
    // The file is still at the older item's name: only that one stays in the moving set.
    if (m_bMove && m_strFileName != older.m_strFileName)
        m_pDatabase->RemoveMovingFile(m_strFileName);
    m_strFileName = older.m_strFileName;
    m_bWriteTags = m_bWriteTags || older.m_bWriteTags;
    m_bMove = m_bMove || older.m_bMove;
    m_bWritePicture = m_bWritePicture || older.m_bWritePicture;
    m_nChanges |= older.m_nChanges;
    m_bResumed = m_bResumed || older.m_bResumed;
    // Names alone are taken over: WriteFields reads the values from this item's newer snapshot.
    for (const CWString& strName : older.m_aFieldsToWrite) {
        if (!IsFieldToWrite(strName))
            m_aFieldsToWrite.push_back(strName);
    }
    // The file still holds what it held before the older edit.
    for (const SEditedField& olderField : older.m_aEdited) {
        // "Rock" edited to "Jazz" and then to "Pop" ends with old value "Rock" and new value
        // "Pop".
        const auto it = std::find_if(m_aEdited.begin(), m_aEdited.end(), [&](const SEditedField& edited) {
            return edited.m_strName == olderField.m_strName;
        });
        if (it != m_aEdited.end())
            it->m_strOldValue = olderField.m_strOldValue;
        else
            m_aEdited.push_back(olderField);
    }
    // A newer item without a move of its own has no target yet and takes the older one's.
    if (m_bMove && m_strNewPath.IsEmpty())
        m_strNewPath = older.m_strNewPath;
    if (!m_bHasPicture && older.m_bHasPicture) {
        m_bHasPicture = true;
        m_strPicturePath = older.m_strPicturePath;
    }
}

// Matches names without regard to case. An unknown field and an empty value both give an empty
// text.
CWString CTagSaveItem::GetValue(const char16_t* pszName) const
{
    for (const auto& [strName, strValue] : m_aValues) {
        if (strName.CompareNoCase(pszName) == 0)
            return strValue;
    }
    return CWString();
}

// Keeps one entry per field, and the last value set wins.
void CTagSaveItem::SetWriteBack(const CWString& strName, const CWString& strValue)
{
    for (auto& [strKey, strOld] : m_aWriteBack) {
        if (strKey == strName) {
            strOld = strValue;
            return;
        }
    }
    m_aWriteBack.emplace_back(strName, strValue);
}

// ---- CTagSaveHelper

CTagSaveHelper::CTagSaveHelper(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

// The order matters: the wait lets the thread empty the queue, the stop ends it, and what is left
// is then marked as waiting and applied. Applying before the stop could miss an item the thread
// was still finishing.
CTagSaveHelper::~CTagSaveHelper()
{
    CLogScope scope(eLogDatabase, u"CTagSaveHelper::~CTagSaveHelper");
    scope.Log(u"Waiting until finished");
    WaitUntilFinished();
    scope.Log(u"Stopping thread (running = %d)", IsRunning() ? 1 : 0);
    m_bDeliverOnStop = true;
    Stop(kStopTimeoutMs);
    scope.Log(u"Deleting save objects");
    {
        // What the thread never came to waits for the next run.
        CScopedLock lock(m_csQueue);
        for (auto& pItem : m_queue) {
            pItem->MarkDropped(true);
            m_aDone.push_back(std::move(pItem));
        }
        // The map holds iterators into the queue, so it is cleared along with it; the queue's
        // pointers are already moved out here.
        m_mapKeys.clear();
        m_queue.clear();
    }
    ApplyDoneItems();
}

int CTagSaveHelper::SubmitFile(const CWString& strFileName, CMediaFile* pRecord, bool bReportErrors)
{
    CLogScope scope(eLogDatabase, u"CTagSaveHelper::SubmitFile");
    scope.Log(u"Submitting: %s", strFileName);
    auto pItem = std::make_unique<CTagSaveItem>();
    if (!pItem->Prepare(m_pDatabase, pRecord, strFileName, bReportErrors)) {
        scope.Log(u"File not taggable");
        return 0;
    }
    bool bAlreadyQueued = false;
    {
        CScopedLock lock(m_csQueue);
        // An item the thread has already taken is no longer in this map, so an edit made during
        // its write gets an entry of its own.
        const auto itKey = m_mapKeys.find(pItem->GetKey());
        if (itKey != m_mapKeys.end()) {
            bAlreadyQueued = true;
            const CQueue::iterator itQueued = itKey->second;
            // The merged item takes the old one's place in the list, so the map's iterator stays
            // valid and the remaining count does not change.
            pItem->MergeFrom(**itQueued);
            *itQueued = std::move(pItem);
        } else {
            m_queue.push_back(std::move(pItem));
            m_mapKeys[m_queue.back()->GetKey()] = std::prev(m_queue.end());
            ++m_nRemaining;
        }
    }
    if (!bAlreadyQueued)
        ShowStatusThrottled(Translate(u"Saving tag changes..."));
    {
        CScopedLock lock(m_pDatabase->GetLock());
        // Cleared only once the item is queued: from here on the item carries the edit, and
        // FindWaitingItems can find it there.
        pRecord->ClearPendingTagWrite();
        pRecord->AddStateFlags(kStateQueuedForTags);
    }
    // Leftovers of an earlier run are withdrawn rather than delivered inside a submission:
    // handled items stay in the done list and go with the next delivery.
    m_bDeliverOnStop = false;
    Start(THREAD_PRIORITY_BELOW_NORMAL);
    m_bDeliverOnStop = true;
    // A thread that is already running may be asleep for the rest of its pass; this ends that
    // sleep.
    SetEvent(GetWakeEvent());
    scope.Log(u"File added to tagging queue (already in queue = %d)", bAlreadyQueued ? 1 : 0);
    return 1;
}

int CTagSaveHelper::WaitUntilFinished()
{
    // The count is renewed after an item is handled and not when it is taken, so it still covers
    // the last file while that is being written.
    if (m_nRemaining.load() > 0) {
        const CWString strText = Translate(u"Saving tag changes...");
        CVXMessageBoxHelper* pBoxes = GetMessageBoxHelper();
        std::unique_ptr<CBusyDisplay> pBusy =
            pBoxes ? pBoxes->CreateBusyDisplay(nullptr, strText.View(), kBusyDelayMs, 0, nullptr) : nullptr;
        // Makes the thread end at the first empty queue and drop a file in use instead of retrying
        // it for hours.
        m_bFinishing = true;
        SetEvent(GetWakeEvent());
        const CWString strFormat = Translate(u"Saving tag changes (%d remaining)");
        // A body that is still running ends at once now that the queue is empty.
        while (GetThreadState() > 0) {
            if (pBusy)
                pBusy->SetText(CWString::FormatNew(strFormat.GetString(), m_nRemaining.load()).View());
            std::this_thread::sleep_for(kBusyUpdate);
        }
        m_bFinishing = false;
        if (pBusy)
            pBusy->Destroy();
    }
    CThreadNotificationWindow::Dispatch(this);
    // Takes the finished items that no dispatched notification has applied.
    ApplyDoneItems();
    return 1;
}

void CTagSaveHelper::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    switch (nCode) {
    case kNotifyItem:
        // One call applies the whole done list, so a later notification may find it empty, which
        // does no harm.
        if (nArgument != 0)
            ApplyDoneItems();
        break;
    case kNotifyRemaining:
        if (nArgument < 1) {
            ShowStatus(Translate(u"Done saving tag changes."));
            // The files' sizes and times changed with their tags: what shows them reads them again.
            m_pDatabase->CallHost(eHostPostNotification, HVC_UPDATE_VIEW, kUpdateViewsFileValues);
        } else if (m_bPlayingFile.load() && nArgument == 1) {
            ShowStatusThrottled(Translate(u"Saving tag changes (playing file remaining -- stop playback to finish)"));
        } else {
            ShowStatusThrottled(CWString::FormatNew(Translate(u"Saving tag changes (%d remaining)").GetString(),
                                                    static_cast<int>(nArgument)));
        }
        break;
    case kNotifyEnd: {
        (void)RefreshPendingTagWrites(*m_pDatabase);
        CMediaFileMap* pFileMap = m_pDatabase->GetFileMap();
        pFileMap->ReportTaggingErrors();
        pFileMap->RemoveEmptyFolders();
        pFileMap->UpdateChangedAlbums();
        break;
    }
    default:
        break;
    }
}

std::vector<int> CTagSaveHelper::GetQueuedKeys()
{
    CScopedLock lock(m_csQueue);
    std::vector<int> aKeys;
    for (const auto& pItem : m_queue)
        aKeys.push_back(pItem->GetKey());
    return aKeys;
}

// Collects the edits of one record from oldest to newest: dropped but still waiting, being
// written, queued. Done items that were written or refused as read-only are left out.
std::vector<const CTagSaveItem*> CTagSaveHelper::FindWaitingItems(int nKey) const
{
    CScopedLock lock(m_csQueue);
    std::vector<const CTagSaveItem*> apItems;
    for (const auto& pItem : m_aDone) {
        if (pItem->GetKey() == nKey && pItem->IsKeptWaiting())
            apItems.push_back(pItem.get());
    }
    if (m_pCurrent && m_pCurrent->GetKey() == nKey)
        apItems.push_back(m_pCurrent);
    if (const auto it = m_mapKeys.find(nKey); it != m_mapKeys.end())
        apItems.push_back(it->second->get());
    return apItems;
}

int CTagSaveHelper::Thread()
{
    CLogScope scope(eLogDatabase, u"CTagSaveHelper::Thread");
    // The analyzer is opened per file; without the tools module the queue waits untouched for
    // a later run (and, at the end, for the next start of the program).
    if (!CAnalyzerHelper(CWString()).Create()) {
        scope.Log(u"No tag analyzer");
        return 0;
    }
    int nIdlePasses = 0;
    for (;;) {
        std::unique_ptr<CTagSaveItem> pItem = TakeHead();
        bool bHandled = false;
        if (!pItem)
            SleepOnePass();
        else
            bHandled = HandleItem(std::move(pItem));
        int nRemaining = 0;
        {
            CScopedLock lock(m_csQueue);
            nRemaining = static_cast<int>(m_queue.size());
            m_nRemaining = nRemaining;
        }
        if (bHandled)
            CThreadNotificationWindow::Post(this, kNotifyItem, 1);
        if (bHandled || nRemaining > 0)
            CThreadNotificationWindow::Post(this, kNotifyRemaining, nRemaining);
        // The pass that handles the last item already counts as idle, so four sleeps of 500 ms
        // follow: the thread ends about 2 seconds later unless it is woken.
        nIdlePasses = nRemaining > 0 ? 0 : nIdlePasses + 1;
        if (IsStopRequested() || (nRemaining <= 0 && (nIdlePasses >= kIdlePassesBeforeEnd || m_bFinishing.load())))
            break;
    }
    // No end notice after a requested stop; the destructor applies what is left itself.
    if (!IsStopRequested())
        CThreadNotificationWindow::Post(this, kNotifyEnd, 0);
    return 1;
}

// True when the item went to the done list, whether written or dropped; false when it is back in
// the queue for another attempt.
bool CTagSaveHelper::HandleItem(std::unique_ptr<CTagSaveItem> pItem)
{
    const CWString strPath = pItem->GetFileName();
    bool bReadOnly = false;
    if (CanWriteFile(strPath, &bReadOnly)) {
        m_bPlayingFile = false;
        LogLine(eLogDatabase, u"CTagSaveHelper::Thread", u"Saving tag: %s", strPath);
        pItem->WriteTags(true);
        LogLine(eLogDatabase, u"CTagSaveHelper::Thread", u"Done saving tag");
        Finish(std::move(pItem));
        return true;
    }
    // Waiting would not help a read-only file, so its edit is not marked again, unlike that of a
    // file in use.
    if (bReadOnly) {
        Drop(std::move(pItem), u"File read-only: ", false);
        return true;
    }
    if (m_bFinishing.load()) {
        Drop(std::move(pItem), u"File locked: ", true);
        return true;
    }
    const uint64_t nNow = NowTicks();
    // Zero stands for "not found in use yet"; the first such attempt stores its time, so
    // nLockedFor starts at 0.
    if (pItem->GetFirstLockTick() == 0)
        pItem->SetFirstLockTick(nNow);
    const uint64_t nLockedFor = nNow - pItem->GetFirstLockTick();
    if (nLockedFor >= kGiveUpLockedMs) {
        Drop(std::move(pItem), u"File locked: ", true);
        return true;
    }
    if (nLockedFor > kPlayingFileAfterMs && IsPlayingFile(strPath))
        m_bPlayingFile = true;
    // Going to the end of the queue lets other files have their turn, and the sleep keeps a lone
    // file in use from being tried without pause.
    PutBack(std::move(pItem));
    SleepOnePass();
    return false;
}

void CTagSaveHelper::Drop(std::unique_ptr<CTagSaveItem> pItem, const char16_t* pszReason, bool bKeepWaiting)
{
    m_pDatabase->GetFileMap()->AddTaggingError(pszReason + pItem->GetFileName());
    pItem->MarkDropped(bKeepWaiting);
    Finish(std::move(pItem));
}

// Leaving m_pCurrent and entering the done list happen under one lock, so FindWaitingItems cannot
// look between the two.
void CTagSaveHelper::Finish(std::unique_ptr<CTagSaveItem> pItem)
{
    CScopedLock lock(m_csQueue);
    m_pCurrent = nullptr;
    m_aDone.push_back(std::move(pItem));
}

std::unique_ptr<CTagSaveItem> CTagSaveHelper::TakeHead()
{
    CScopedLock lock(m_csQueue);
    if (m_queue.empty())
        return nullptr;
    std::unique_ptr<CTagSaveItem> pItem = std::move(m_queue.front());
    m_queue.pop_front();
    // Erased together with the removal from the queue, since the stored iterator is no longer
    // valid.
    m_mapKeys.erase(pItem->GetKey());
    m_pCurrent = pItem.get();
    return pItem;
}

void CTagSaveHelper::PutBack(std::unique_ptr<CTagSaveItem> pItem)
{
    CScopedLock lock(m_csQueue);
    m_pCurrent = nullptr;
    const int nKey = pItem->GetKey();
    const auto itKey = m_mapKeys.find(nKey);
    if (itKey != m_mapKeys.end()) {
        // Submitted again meanwhile: the newer item stays and keeps this one's flags.
        (*itKey->second)->MergeFrom(*pItem);
        (*itKey->second)->SetFirstLockTick(pItem->GetFirstLockTick());
        return;
    }
    m_queue.push_back(std::move(pItem));
    m_mapKeys[nKey] = std::prev(m_queue.end());
}

bool CTagSaveHelper::IsPlayingFile(const CWString& strPath)
{
    CScopedLock lock(m_pDatabase->GetLock());
    for (int nZone = 0; nZone < m_pDatabase->GetZoneCount(); ++nZone) {
        if (m_pDatabase->CallHost(eHostIsZoneActive, nZone) == 0)
            continue;
        const CMediaInfoArray& list = m_pDatabase->GetCPLDB(nZone)->GetList();
        const int nCurrent = list.GetCurrent();
        CMediaFile* pCurrent = nCurrent >= 0 ? list.GetFileAt(nCurrent) : nullptr;
        if (pCurrent && pCurrent->GetString(kFieldFilename) == strPath)
            return true;
    }
    return false;
}

void CTagSaveHelper::ApplyDoneItems()
{
    std::vector<std::unique_ptr<CTagSaveItem>> aDone;
    {
        CScopedLock lock(m_csQueue);
        // Swapped out so that the queue lock is free while ApplyToLibrary takes the database lock;
        // the thread can go on finishing items.
        aDone.swap(m_aDone);
    }
    for (const auto& pItem : aDone)
        pItem->ApplyToLibrary();
}

void CTagSaveHelper::ShowStatus(const CWString& strText)
{
    m_pDatabase->CallHost(eHostStatusText, reinterpret_cast<intptr_t>(strText.GetString()));
    m_nLastReportTick = NowTicks();
}

void CTagSaveHelper::ShowStatusThrottled(const CWString& strText)
{
    // With the last report at 1000, a text at 1200 is left out and one at 1251 is shown. The final
    // "Done" text calls ShowStatus directly and is not held back.
    if (NowTicks() - m_nLastReportTick.load() > kReportIntervalMs)
        ShowStatus(strText);
}

void CTagSaveHelper::SleepOnePass()
{
    WaitForWakeOrExit(kPassMs);
    // The wake event stays set until reset: one wake ends one sleep.
    if (!IsStopRequested())
        ResetEvent(GetWakeEvent());
}
