#pragma once
// CCoverArtBackgroundThread: looks cover art up for a file list without a window and stores the
// best result of each album into its files ("Cover Art Background Thread"). It runs at the
// lowest priority as one of the tools core's worker threads "Get Cover Art"; at the end, on
// the UI thread, the pictures go into the tags, the views are updated and the tools core
// deletes it.
// Thread: made, started and finished on the UI thread; the body on its own.

#include <memory>

#include "library/filelists/MediaInfoArray.h"
#include "system/threads/Thread.h"

class CGetCoverArtWorker;

class CCoverArtBackgroundThread final : public CThread {
public:
    // bReplaceExisting: albums that have a picture are looked up too; bHonourFailures: files
    // whose lookup failed less than a year ago are skipped.
    CCoverArtBackgroundThread(const CMediaInfoArray& files, bool bReplaceExisting, bool bHonourFailures);
    ~CCoverArtBackgroundThread() override;

    // Starts the task and hands it to the tools core (which deletes one with nothing to do).
    static void Launch(const CMediaInfoArray& files, bool bReplaceExisting, bool bHonourFailures);

    void SetStopFlag(BOOL bStop = TRUE) override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;
    int GetStoredCount() const { return m_nStored.load(); }

protected:
    int Thread() override;

private:
    CMediaInfoArray m_files;
    bool m_bReplaceExisting;
    bool m_bHonourFailures;
    std::unique_ptr<CGetCoverArtWorker> m_spWorker;
    std::atomic<int> m_nStored{0};
};

// The ripping queue and the disc analyzer know the "Get Cover Art" worker by this name.
using CCoverArtLookupThread = CCoverArtBackgroundThread;

// The Cover Art menu's tools know the lookup task by this name.
using CCoverArtLookupTask = CCoverArtBackgroundThread;

// The DVD rip helper knows the background lookup by this name.
using CCoverArtBackgroundTask = CCoverArtBackgroundThread;
