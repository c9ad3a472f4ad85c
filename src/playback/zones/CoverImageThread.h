#pragma once
// CCoverImageThread: loads the cover image of one library record at below-normal priority and
// hands it to the zone's now-playing state on the UI thread. An "Image" record has no cover.
// Thread: made, started, stopped and deleted on the UI thread; the body touches only its
// record (through the library's lock-taking reads) and its own image.

#include <memory>

#include "library/Forward.h"
#include "system/threads/Thread.h"

class CNowPlayingState;
class CVXImage;

class CCoverImageThread : public CThread {
public:
    CCoverImageThread(CNowPlayingState* pState, CMediaFile* pRecord);
    // Stops the body with a 2,500 ms time-out.
    ~CCoverImageThread() override;

    CMediaFile* GetRecord() const { return m_pRecord; }
    // The loaded image, once the body has finished; null when there is none.
    std::unique_ptr<CVXImage> TakeImage();
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    CNowPlayingState* m_pState;
    CMediaFile* m_pRecord;
    std::unique_ptr<CVXImage> m_spImage;
};
