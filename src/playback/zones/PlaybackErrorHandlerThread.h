#pragma once
// CPlaybackErrorHandlerThread: after a store track failed for its licence, asks the track's
// store for the licence on a thread of its own, then has the current zone play the track again
// (10045) when it came, or go on to the next (10003) when not, through the command bus.
// Thread: made, started and deleted on the UI thread; the body only calls the licence function
// it was given; its answer reaches the UI thread as a notification.

#include <functional>
#include <memory>

#include "library/Forward.h"
#include "system/threads/Thread.h"

class CPlaybackErrorHandlerThread;

// Deleting the thread stops it; a licence request still running ends on its own thread and its
// answer is dropped.
using CPlaybackErrorHandlerPtr = std::unique_ptr<CPlaybackErrorHandlerThread, CThreadStopAndDelete>;

class CPlaybackErrorHandlerThread : public CThread {
public:
    using FAcquireLicence = std::function<bool(CMediaFile* pRecord)>;
    using FPostCommand = std::function<void(int nCode, intptr_t nParam)>;

    static CPlaybackErrorHandlerPtr StartFor(CMediaFile* pRecord, FAcquireLicence fnAcquire,
                                             FPostCommand fnPostCommand);

    CMediaFile* GetRecord() const { return m_pRecord; }
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    CPlaybackErrorHandlerThread(CMediaFile* pRecord, FAcquireLicence fnAcquire, FPostCommand fnPostCommand);
    // Only through CThreadStopAndDelete, once the body has returned.
    ~CPlaybackErrorHandlerThread() override;

    int Thread() override;

private:
    CMediaFile* m_pRecord;
    FAcquireLicence m_fnAcquire;
    FPostCommand m_fnPostCommand;
};
