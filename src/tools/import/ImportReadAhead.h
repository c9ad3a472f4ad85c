#pragma once
// CImportReadAhead: the paths an import's folder walk finds, in the walk's order, prepared
// ahead of the adding (tags, reachability, picture look-up) on several threads at the job's
// own priority: the reading is most of the import's work. The walk hands paths over as it
// finds them and the readers start on the first ones at once; the adding takes each
// path in order once it is prepared. The readers run at most kImportReadAhead paths ahead of
// the adding, and the walk at most kImportFoundBatch. Each reader frees the prepared files
// it made once the adding is done with them.
// Thread: Add and EndOfPaths on the walk's thread; TakeNext, Release, RefreshFields and Stop
// on the adding thread, which constructs and destroys it; GetFoundCount on any.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/WString.h"
#include "library/Forward.h"
#include "library/storage/AddFileBatch.h"

// Puts the calling thread below the user interface and playback, as the import job's own.
void LowerImportThread();

class CImportReadAhead {
public:
    // The library's parts the readers use are fetched here; nThreads >= 1.
    CImportReadAhead(HVDB* pDatabase, int nThreads);
    ~CImportReadAhead();
    CImportReadAhead(const CImportReadAhead&) = delete;
    CImportReadAhead& operator=(const CImportReadAhead&) = delete;

    // ---- The walk
    // Hands the paths over (and empties the list); waits first while kImportFoundBatch found
    // paths wait for the adding. False once stopped: the walk ends.
    bool Add(std::vector<CWString>& astrPaths);
    // No more paths come.
    void EndOfPaths();
    size_t GetFoundCount() const { return m_nFound.load(); }

    // ---- The adding
    // A path taken, with its prepared file (never null: a file that cannot be read has no
    // analyzer) and the reader that made it.
    struct STakenFile {
        CWString strPath;
        std::unique_ptr<SPreparedFile> spPrepared;
        size_t nReader = 0;
    };
    // The next path in the walk's order; false once every path the walk found was taken,
    // or after Stop.
    bool TakeNext(STakenFile& taken);
    // Files the adding is done with (the list is emptied): each reader frees those it made,
    // between its reads, where its allocator needs no lock shared with the others.
    void Release(std::vector<STakenFile>& aTaken);
    // The readers convert by a new copy of the library's fields once the fields changed, so
    // that the files after it are still made together.
    void RefreshFields();
    // Ends the walk's wait, the reading and the taking.
    void Stop();
    // A reader that threw (out of memory) stopped the read-ahead as Stop does; its exception
    // is thrown here, on the adding thread, once the adding has ended.
    void RethrowFailure();

private:
    struct SSlot {
        STakenFile file;
        bool bReady = false;
    };

    // The folders' pictures are listed by the walk before their files reach the readers: else
    // each reader that meets a new folder waits while another lists it.
    void LookAtFolders(const std::vector<CWString>& astrPaths);
    std::unique_ptr<SPreparedFile> Prepare(const CWString& strPath, const SInfoFields* pFields) const;
    void ReadLoop(size_t nReader);
    // Under the mutex: whether a reader may prepare the next path, with nSlots of room.
    bool CanRead(size_t nSlots) const;
    size_t PathsEnd() const { return m_nFirst + m_aSlots.size(); }

    HVDB* m_pDatabase;
    CMediaDatabase* m_pMFDB;
    CRemovableDB* m_pRemovable;
    // What the readers learn of the folders, for this run.
    CSharedFolderLooks m_folderLooks;
    // The copy of the library's fields new reads convert by; replaced under the mutex.
    std::shared_ptr<const SInfoFields> m_spFields;

    mutable std::mutex m_mutex;
    std::condition_variable m_cvAdvance; // readers: a path, room, spent files or the stop
    std::condition_variable m_cvReady;   // the adding: its path prepared or the walk's end
    std::condition_variable m_cvRoom;    // the walk: found paths taken
    // The paths not yet taken; m_nFirst is the index of the first in the walk's order.
    std::deque<SSlot> m_aSlots;
    size_t m_nFirst = 0;
    size_t m_nNext = 0; // the next path a reader prepares
    std::atomic<size_t> m_nFound{0};
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t m_nWaitingFor = kNone;
    int m_nBlockedReaders = 0;
    bool m_bWalkWaits = false;
    bool m_bEnded = false;
    bool m_bStop = false;
    std::exception_ptr m_spFailure; // the first reader's that threw
    // The files the adding is done with, by the reader that made them.
    std::vector<std::vector<STakenFile>> m_aaSpent;
    std::vector<std::thread> m_aThreads;
};
