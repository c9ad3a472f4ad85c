#pragma once
// CCoverImageThread: loads the cover image of one library record at below-normal priority and
// hands it to the zone's now-playing state on the UI thread. An "Image" record has no cover.
// Thread: made, started, stopped and deleted on the UI thread; the body touches only its
// record (through the library's lock-taking reads) and its own image, and leaves off at the
// stop flag between its steps.

#include <memory>

#include "library/Forward.h"
#include "system/threads/Thread.h"

class CCoverImageThread;
class CNowPlayingState;
class CVXImage;

// Deleting a loader stops it with a 2,500 ms time-out; a load still inside a step then ends
// on its own thread and takes the loader with it, so the UI thread waits no longer.
using CCoverImageThreadPtr = std::unique_ptr<CCoverImageThread, CThreadStopAndDelete>;

class CCoverImageThread : public CThread {
public:
    // A loader for the record, started at once.
    static CCoverImageThreadPtr StartFor(CNowPlayingState* pState, CMediaFile* pRecord);

    CMediaFile* GetRecord() const { return m_pRecord; }
    // The loaded image, once the body has finished; null when there is none.
    std::unique_ptr<CVXImage> TakeImage();
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    CCoverImageThread(CNowPlayingState* pState, CMediaFile* pRecord);
    // Only through CThreadStopAndDelete, once the body has returned.
    ~CCoverImageThread() override;

    int Thread() override;

private:
    CNowPlayingState* m_pState;
    CMediaFile* m_pRecord;
    std::unique_ptr<CVXImage> m_spImage;
};
