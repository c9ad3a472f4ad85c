#pragma once
// The tag save queue. Edits take effect in the library at once; the tag saver writes them
// into the media files later: one CTagSaveItem per file, a snapshot of the record's tag values
// taken when the file is submitted, and one worker thread per media file map that writes the
// tags (and the picture), moves a file whose "Filename" changed and waits for files in use.
// Results reach the library on the UI thread (ApplyToLibrary).
// Rulings:
// - The picture to embed is resolved when the item is prepared (the record is not read by
//   the worker); the file names are resolved through the removable-media database then too.
// - A move never replaces an existing file, and a missing source is a failure: "Filename"
//   goes back to the old path through the write-back.
// - An item dropped unwritten (read-only, locked too long) still reaches the UI thread: its
//   record leaves the queued state and a pending move restores "Filename".
// - "Locked" is CanWriteFile's answer, which includes the files playback registered as in use.
// - Only the fields the marker names are written, in the tag's form (a date as a date text), so
//   that a tag the library never read keeps its value. A new picture, a marker that names no
//   field, or one that asks for everything writes every field that has a value and clears none;
//   the tag writer leaves a tag that already reads as the value as it is.
// - A write resumed from the list a killed run left writes only the fields it names, and only
//   where the file still holds the value from before the edit: a value another program wrote
//   meanwhile stays, and the library takes it.
// - An item dropped because its file stayed in use keeps its edit waiting: the record is marked
//   again for a later flush, and the list of waiting writes keeps it.
// - WaitUntilFinished waits while the worker runs, not for an empty queue: a worker that found
//   no tag analyzer ends at once and leaves the queue for a later run.
// Thread: see each class.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ScopedLock.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "library/storage/MediaFile.h"
#include "system/Forward.h"
#include "system/threads/Thread.h"

// One file's pending tag write. Prepare runs on the submitting thread, WriteTags on the
// worker (or the caller of a synchronous write), ApplyToLibrary on the UI thread.
class CTagSaveItem {
public:
    using CValues = std::vector<std::pair<CWString, CWString>>;
    // A field the marker names.
    struct SEditedField {
        CWString m_strName;
        CWString m_strOldValue; // the library's value before the edit: what the file holds
        CWString m_strNewValue; // the library's value when the item was prepared
        int m_nDataType = 0;
    };

    // 1 when there is something to do (write tags or move). Takes the database lock.
    int Prepare(HVDB* pDatabase, CMediaFile* pRecord, const CWString& strFileName, bool bReportErrors);
    // Whether the record's kind of file takes tags at all (from the snapshot).
    int CanWriteTags(bool bLocal, bool bRange) const;
    // Writes the tags through the tools module's tag writer (CAnalyzerHelper on the item's
    // file; without bTagWriter nothing is written), then moves the file when asked. Nonzero
    // on success.
    int WriteTags(bool bTagWriter);
    // Gives the writer the picture by "Tagging - Save Image Inside File".
    void WritePicture(CAnalyzerInfo& writer);
    // 1 when the file now is at strNewPath; never replaces an existing file.
    int MoveFile(const CWString& strOldPath, const CWString& strNewPath);
    // UI thread: the record leaves the queued state, takes the write-back values and the new
    // disk facts; the file leaves the library's set of files being moved.
    void ApplyToLibrary();
    // The item was dropped unwritten: a pending move is undone in the library; with
    // bKeepWaiting the edit waits for a later write (ApplyToLibrary marks the record again).
    void MarkDropped(bool bKeepWaiting);

    int GetKey() const { return m_nKey; }
    const CWString& GetFileName() const { return m_strFileName; }
    bool IsWriteTags() const { return m_bWriteTags; }
    bool IsMove() const { return m_bMove; }
    bool IsWritePicture() const { return m_bWritePicture; }
    const CValues& GetValues() const { return m_aValues; }
    // The marker's change bits and named fields, as the list of waiting writes keeps them.
    int GetChanges() const { return m_nChanges; }
    const std::vector<SEditedField>& GetEditedFields() const { return m_aEdited; }
    bool IsResumed() const { return m_bResumed; }
    bool IsKeptWaiting() const { return m_bKeepWaiting; }
    const std::vector<CWString>& GetFieldsToWrite() const { return m_aFieldsToWrite; }
    const CValues& GetWriteBack() const { return m_aWriteBack; }
    // The newer submission of the same file takes over this item's file name and flags.
    void MergeFrom(const CTagSaveItem& older);
    // Read while the thread handles the item (the queue's readers see the item in hand too).
    uint64_t GetFirstLockTick() const { return m_nFirstLockTick.load(); }
    void SetFirstLockTick(uint64_t nTick) { m_nFirstLockTick.store(nTick); }

private:
    CWString GetValue(const char16_t* pszName) const;
    void SetWriteBack(const CWString& strName, const CWString& strValue);
    void TakeSnapshot(CMediaFile* pRecord);
    void TakeEditedFields(CMediaFile* pRecord, const SPendingTagWrite& marker);
    void ChooseFieldsToWrite(const SPendingTagWrite* pMarker, bool bForce);
    bool IsFieldToWrite(const CWString& strName) const;
    // A resumed item: the edited fields whose files no longer hold their old values are not
    // written; the library takes the file's value of those another program changed.
    void LeaveFieldsChangedInFile(const CAnalyzerInfo& info);
    bool WriteFields(CAnalyzerInfo& info);
    void MarkWaitingAgain(CMediaFile* pRecord) const;
    void PreparePicture(CMediaFile* pRecord);
    bool MoveOnDisk(const CWString& strOldPath, const CWString& strNewPath);

    HVDB* m_pDatabase = nullptr;
    int m_nKey = -1;
    uint32_t m_nSavedFlags = 0;
    CWString m_strFileName; // the disk path the file has now
    CWString m_strNewPath;  // the disk path of the snapshot's "Filename"
    bool m_bWriteTags = false;
    bool m_bMove = false;
    bool m_bWritePicture = false;
    bool m_bReportErrors = false;
    int m_nChanges = 0;
    bool m_bResumed = false;
    bool m_bKeepWaiting = false;
    CWString m_strLibraryFolder; // where the journal of running writes is kept
    std::vector<SEditedField> m_aEdited;
    // The picture for the writer: set (possibly empty: remove) when m_bHasPicture.
    bool m_bHasPicture = false;
    CWString m_strPicturePath;
    CValues m_aValues;
    std::vector<CWString> m_aTagFields;     // the snapshot's fields that go into tags
    std::vector<CWString> m_aFieldsToWrite; // those of them that are written
    CValues m_aWriteBack;
    std::atomic<uint64_t> m_nFirstLockTick{0};
};

// The tag saver of one media file map: a queue of items (one per file key) and the worker
// thread that writes them.
// Thread: SubmitFile on the thread that flushes the pending tag writes; WaitUntilFinished,
// ProcessMainThreadMessage and the destructor on the UI thread; the worker takes items under
// the saver's lock and writes files without holding it.
class CTagSaveHelper : public CThread {
public:
    explicit CTagSaveHelper(HVDB* pDatabase);
    ~CTagSaveHelper() override;

    // 1 when queued; 0 when there is nothing to write ("File not taggable"). The record's
    // marker is deleted and it enters the queued state.
    int SubmitFile(const CWString& strFileName, CMediaFile* pRecord, bool bReportErrors);
    // UI thread: waits until the queue is empty (locked files are dropped meanwhile), then
    // delivers the thread's notifications. Returns 1.
    int WaitUntilFinished();
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

    int GetRemaining() const { return m_nRemaining.load(); }
    bool IsPlayingFileWaiting() const { return m_bPlayingFile.load(); }
    // The queued items' keys in queue order (progress displays, tests).
    std::vector<int> GetQueuedKeys();
    // The items of that key that still have to reach the file, oldest first: one dropped and
    // kept waiting or being written, one queued. Valid while the saver's lock is held.
    std::vector<const CTagSaveItem*> FindWaitingItems(int nKey) const;
    CCriticalSection& GetQueueLock() { return m_csQueue; }

protected:
    int Thread() override;

private:
    using CQueue = std::list<std::unique_ptr<CTagSaveItem>>;

    // Under the lock: the head item, unmapped; null when the queue is empty.
    std::unique_ptr<CTagSaveItem> TakeHead();
    void PutBack(std::unique_ptr<CTagSaveItem> pItem);
    // Handles one item; true when it was written or dropped (false: put back while locked).
    bool HandleItem(std::unique_ptr<CTagSaveItem> pItem);
    // bKeepWaiting: the file could not be had; the edit waits for a later write.
    void Drop(std::unique_ptr<CTagSaveItem> pItem, const char16_t* pszReason, bool bKeepWaiting);
    void Finish(std::unique_ptr<CTagSaveItem> pItem);
    // Whether the file is the current file of an active playback zone.
    bool IsPlayingFile(const CWString& strPath);
    // UI thread: applies every handled item to the library.
    void ApplyDoneItems();
    void ShowStatus(const CWString& strText);
    // Shows the text when more than 250 ms passed since the last one.
    void ShowStatusThrottled(const CWString& strText);
    void SleepOnePass();

    HVDB* m_pDatabase;
    mutable CCriticalSection m_csQueue; // the queue, the key map, the done items
    CQueue m_queue;
    std::unordered_map<int, CQueue::iterator> m_mapKeys;
    std::vector<std::unique_ptr<CTagSaveItem>> m_aDone; // handled, for the UI thread
    const CTagSaveItem* m_pCurrent = nullptr;           // taken by the thread, not yet handled
    std::atomic<int> m_nRemaining{0};
    std::atomic<uint64_t> m_nLastReportTick{0};
    std::atomic<bool> m_bFinishing{false};
    std::atomic<bool> m_bPlayingFile{false};
};
